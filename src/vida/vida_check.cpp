/*
 * Checks the quiz bank, the text tables and the built-in constants against fixed expectations, and
 * gathers each breach as a ContentIssue instead of stopping at the first. run_vida_check drives
 * the rest: it loads both files, passes the loaded data through the check functions, prints the
 * combined issues and returns how many there were. The check functions share no mutable state, so
 * their order affects only the order of the report. The expected shape of the bank lives in the
 * constants below, so a planned change to the bank has to be made there too.
 */
#include "vida/vida_check.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "data/phases.h"

namespace lum {

// Each row gives a category, its inclusive id range and its question count for levels 1, 2 and 3.
// The ranges join up without overlap from 0 to 301. The three counts must add up to the ids in the
// range less those in kQuizAbsentIds: Bíblia spans 30 ids, lacks 25, and 7 + 11 + 11 = 29.
const std::array<QuizBlock, 10> kQuizComposition = {{
    {"Bíblia", 0, 29, {7, 11, 11}},
    {"Antigo Testamento", 30, 60, {11, 13, 7}},
    {"Novo Testamento", 61, 90, {12, 12, 6}},
    {"Evangelhos", 91, 120, {6, 2, 22}},
    {"Sacramentos", 121, 150, {7, 6, 16}},
    {"Doutrina", 151, 180, {2, 7, 21}},
    {"Santos", 181, 210, {4, 8, 17}},
    {"Mandamentos", 211, 240, {5, 11, 14}},
    {"História da Igreja", 241, 271, {0, 2, 29}},
    {"Liturgia", 272, 301, {4, 12, 12}},
}};
// Gaps inside the ranges above. Of the 302 ids from 0 to 301 these five are left out, so a
// complete bank has 297 questions. A question that uses one of them is reported as a foreign id.
const std::array<int, 5> kQuizAbsentIds = {25, 143, 190, 273, 288};

namespace {

const char* const kLooks[] = {"anjo", "pastor", "rei", "ancião", "menino", "menina", "mulher", "mercador", "viajante"};
// Compared by position, so the order matters as well as the spelling. The count message in
// check_vida_tables spells out the number 6 and has to change along with this list.
const char* const kPrayerTitles[] = {"Sinal da Cruz", "Pai-Nosso",  "Ave-Maria",
                                     "Glória ao Pai", "Santo Anjo", "Oração de agradecimento"};

bool is_look(const std::string& s) {
  return std::any_of(std::begin(kLooks), std::end(kLooks), [&](const char* l) { return s == l; });
}

// The length test comes first because the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// An empty text counts as blank too, since the search then finds nothing.
bool blank(std::string_view s) { return s.find_first_not_of(" \t\n") == std::string_view::npos; }

// An empty text is not padded; testing that first keeps front() and back() off an empty view. An
// option that is empty is therefore reported once, as empty, while one made of spaces is reported
// both as empty and as padded.
bool padded(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\n' || s.back() == '\n');
}

}  // namespace

std::vector<ContentIssue> check_quiz_bank(const QuizBank& bank, const std::string& file) {
  std::vector<ContentIssue> out;
  auto add = [&](const std::string& id, std::string msg) { out.push_back({file, id, std::move(msg)}); };
  // The ids that must be present: every block range, less the gaps. Being a set, it also makes the
  // missing ids come out in ascending order at the end.
  std::set<int64_t> want;
  for (const QuizBlock& b : kQuizComposition)
    for (int id = b.first_id; id <= b.last_id; ++id) want.insert(id);
  for (int id : kQuizAbsentIds) want.erase(id);

  std::set<int64_t> have;
  // Starts below 0 so that id 0 passes the ascending test.
  int64_t prev = -1;
  for (const QuizQuestion& q : bank.questions) {
    const std::string id = "question " + std::to_string(q.id);
    if (!have.insert(q.id).second) add(id, "the id is used twice");
    if (!want.count(q.id)) add(id, "the id is not one of the bank's ids");
    if (q.id <= prev) add(id, "the ids are not in ascending order");
    // Keeps the highest id so far, not the last one. With ids 5, 3, 4 both 3 and 4 are reported,
    // because each stands after 5. A repeated id is reported as a duplicate and as out of order.
    prev = std::max(prev, q.id);
    if (!VidaData::is_category(q.cat)) add(id, "the category '" + q.cat + "' is not one of the ten");
    const auto block = std::find_if(kQuizComposition.begin(), kQuizComposition.end(),
                                    [&](const QuizBlock& b) { return q.id >= b.first_id && q.id <= b.last_id; });
    // An id outside every range has no block to compare with and was already reported above. A gap
    // id such as 25 still lies in a range, so its category is compared as well.
    if (block != kQuizComposition.end() && q.cat != block->cat)
      add(id, "stands in the block of '" + std::string(block->cat) + "' but its category is '" + q.cat + "'");
    if (q.lvl < 1 || q.lvl > 3) add(id, "the level is not 1, 2 or 3");
    // Length is measured in code points, not bytes, so an accented letter stored as several UTF-8
    // bytes does not use up the limit faster.
    const std::size_t qn = code_points(q.q);
    if (qn > kQuizQuestionMax)
      add(id, "the question is " + std::to_string(qn) + " code points long (at most " +
                  std::to_string(kQuizQuestionMax) + ")");
    if (!ends_with(q.q, "?")) add(id, "the question does not end in a question mark");
    if (padded(q.q)) add(id, "the question starts or ends with a blank");
    if (q.o.size() != 4) {
      add(id, "has " + std::to_string(q.o.size()) + " options, not 4");
      // Without four options the checks on the options and on the answer index are skipped for
      // this question.
      continue;
    }
    for (std::size_t i = 0; i < q.o.size(); ++i) {
      const std::size_t n = code_points(q.o[i]);
      if (blank(q.o[i]))
        add(id, "option " + std::to_string(i) + " is empty");
      else if (n > kQuizOptionMax)
        add(id, "option " + std::to_string(i) + " is " + std::to_string(n) + " code points long (at most " +
                    std::to_string(kQuizOptionMax) + ")");
      if (padded(q.o[i])) add(id, "option " + std::to_string(i) + " starts or ends with a blank");
      // Looking only at earlier options reports each pair once. Case is ignored, so "Pedro" and
      // "pedro" clash; three equal options give three issues.
      for (std::size_t j = 0; j < i; ++j)
        if (Quiz::lower(q.o[i]) == Quiz::lower(q.o[j]))
          add(id, "options " + std::to_string(j) + " and " + std::to_string(i) + " are the same");
    }
    if (q.a < 0 || q.a > 3) add(id, "the answer index " + std::to_string(q.a) + " is not 0 to 3");
  }
  for (int64_t id : want)
    if (!have.count(id)) add("question " + std::to_string(id), "is missing from the bank");

  for (const QuizBlock& b : kQuizComposition) {
    std::array<int, 3> got{};
    // Counts by the category written on the question, not by its id range. One question moved to
    // another category thus upsets two totals, one short and one over. The level test keeps the
    // index within 0 to 2.
    for (const QuizQuestion& q : bank.questions)
      if (q.cat == b.cat && q.lvl >= 1 && q.lvl <= 3) ++got[static_cast<std::size_t>(q.lvl - 1)];
    for (std::size_t l = 0; l < 3; ++l)
      if (got[l] != b.per_level[l])
        add(b.cat, "holds " + std::to_string(got[l]) + " questions of level " + std::to_string(l + 1) + ", not " +
                       std::to_string(b.per_level[l]));
  }
  return out;
}

std::vector<ContentIssue> check_vida_tables(const VidaTables& t, const std::string& file) {
  std::vector<ContentIssue> out;
  auto add = [&](const std::string& id, std::string msg) { out.push_back({file, id, std::move(msg)}); };
  auto cats_ok = [&](const std::string& id, const std::vector<std::string>& cats) {
    for (const std::string& c : cats)
      if (!VidaData::is_category(c)) add(id, "names the category '" + c + "' that is not one of the ten");
  };
  // Only absent phases are reported here. The loop below goes through the rows that exist,
  // including any whose phase is not in this order.
  for (const std::string& phase : PhaseData::order())
    if (!t.people.contains(phase)) add("PEOPLE", "has no row for the phase '" + phase + "'");
  for (const auto& [phase, row] : t.people) {
    const std::string id = "PEOPLE." + phase;
    if (blank(row.merchant.name)) add(id, "the merchant has no name");
    // A merchant may leave the look empty; the quiz-giver and the visitors may not.
    if (!row.merchant.spec.empty() && !is_look(row.merchant.spec))
      add(id, "the merchant's look '" + row.merchant.spec + "' is not a look kind");
    if (blank(row.fixed.name)) add(id, "the quiz-giver has no name");
    if (!is_look(row.fixed.spec)) add(id, "the quiz-giver's look '" + row.fixed.spec + "' is not a look kind");
    if (blank(row.fixed.hello)) add(id, "the quiz-giver has no greeting");
    cats_ok(id, row.fixed.cats);
    if (row.visitors.empty()) add(id, "has no visitor");
    for (const VidaPerson& v : row.visitors) {
      const std::string vid = id + " visitor '" + v.name + "'";
      if (blank(v.name)) add(vid, "has no name");
      if (!is_look(v.spec)) add(vid, "the look '" + v.spec + "' is not a look kind");
      if (v.cats.size() != 3) add(vid, "names " + std::to_string(v.cats.size()) + " categories, not 3");
      cats_ok(vid, v.cats);
    }
    if (row.keywords.empty()) add(id, "has no theme keywords");
    for (const std::string& k : row.keywords)
      if (blank(k)) add(id, "has an empty theme keyword");
  }
  auto count_of = [&](const char* id, const std::vector<std::string>& list, std::size_t n) {
    if (list.size() != n) add(id, "holds " + std::to_string(list.size()) + " texts, not " + std::to_string(n));
    for (const std::string& s : list)
      if (blank(s)) add(id, "holds an empty text");
  };
  count_of("VISITOR_HELLO", t.visitor_hello, 3);
  count_of("ENCOURAGE_RIGHT", t.encourage_right, 5);
  count_of("ENCOURAGE_RETRY", t.encourage_retry, 3);
  count_of("ENCOURAGE_WRONG", t.encourage_wrong, 3);
  {
    const std::string& s = t.visitor_after_quest;
    const std::size_t at = s.find("%s");
    // The first % of the text must be the one that begins %s, and none may follow it. "Oi %s!"
    // passes, while "100% %s" fails because an earlier % comes first.
    if (at == std::string::npos || s.find('%', at + 2) != std::string::npos || s.find('%') != at)
      add("VISITOR_AFTER_QUEST", "must hold exactly one placeholder %s and no other %");
  }
  if (t.prayers.size() != std::size(kPrayerTitles))
    add("PRAYERS", "holds " + std::to_string(t.prayers.size()) + " prayers, not 6");
  // Stops at the shorter of the two lists, so a wrong count, already reported, never leads to
  // reading past either end.
  for (std::size_t i = 0; i < t.prayers.size() && i < std::size(kPrayerTitles); ++i) {
    if (t.prayers[i].title != kPrayerTitles[i])
      add("PRAYERS", "prayer " + std::to_string(i) + " is titled '" + t.prayers[i].title + "', not '" +
                         kPrayerTitles[i] + "'");
    if (!ends_with(t.prayers[i].text, "Amém.") && !ends_with(t.prayers[i].text, "Amém"))
      add("PRAYERS", "the prayer '" + t.prayers[i].title + "' does not end in Amém");
  }
  if (t.donate_text != "\"Tive fome e me destes de comer.\" (Mateus 25:35)")
    add("DONATE_TEXT", "is not the donation line");
  // Every name of the fixed tables has its word, and nothing else does; an item's or a
  // crop's word is its own name in lower case, in the name's number.
  auto words = [&](const char* key, const OrderedMap<VidaWord>& table, const auto& defs, auto id_of, bool same_name) {
    const std::string at = std::string("WORDS.") + key;
    // Collects the ids of the fixed table so that the second loop can find words that belong to
    // none of them.
    std::set<std::string> known;
    for (const auto& d : defs) {
      const std::string id(id_of(d));
      known.insert(id);
      const VidaWord* w = table.find(id);
      if (!w) {
        add(at, "has no word for '" + id + "'");
        continue;
      }
      const std::string name = Quiz::lower(d.name);
      // The form compared depends on the word's plural flag: 'many' when set, otherwise 'one'.
      // Structures pass same_name as false, so their words may differ from their names.
      if (same_name && name != (w->plural ? w->many : w->one))
        add(at + "." + id, "the " + std::string(w->plural ? "'many'" : "'one'") + " form is not the name '" +
                               std::string(d.name) + "' in lower case");
    }
    for (const auto& [id, w] : table)
      if (!known.count(id)) add(at, "names '" + id + "', which is not in the fixed tables");
  };
  words("ITEMS", t.item_words, VidaData::ITEMS, [](const VidaData::ItemDef& d) { return d.id; }, true);
  words("CROPS", t.crop_words, VidaData::CROPS, [](const VidaData::CropDef& d) { return d.id; }, true);
  words("STRUCTURES", t.structure_words, VidaData::STRUCTURES, [](const VidaData::StructureDef& d) { return d.type; },
        false);
  return out;
}

std::vector<ContentIssue> check_vida_constants() {
  namespace VD = VidaData;
  std::vector<ContentIssue> out;
  const std::string file = "vida_data.h";
  auto add = [&](const std::string& id, std::string msg) { out.push_back({file, id, std::move(msg)}); };
  auto item_ok = [&](const std::string& id, std::string_view item) {
    if (!VD::item(item)) add(id, "names the item '" + std::string(item) + "' that does not exist");
  };
  for (const VD::ItemDef& i : VD::ITEMS) {
    // Both sides must agree: a seed without a crop fails, and so does any other kind of item that
    // names one.
    if ((i.kind == "semente") != !i.crop.empty()) add(std::string(i.id), "a seed, and only a seed, names a crop");
    if (!i.crop.empty() && !VD::crop(i.crop)) add(std::string(i.id), "grows the crop '" + std::string(i.crop) + "' that does not exist");
  }
  for (const VD::CropDef& c : VD::CROPS)
    for (const VD::ItemCount& y : c.yield) item_ok(std::string(c.id), y.id);
  for (const VD::StructureDef& s : VD::STRUCTURES)
    for (const VD::ItemCount& k : s.cost) item_ok(std::string(s.type), k.id);
  for (const VD::CookRecipe& r : VD::COOK) {
    item_ok("COOK", r.source);
    item_ok("COOK", r.output);
  }
  for (const VD::ShopTab& tab : VD::SHOP_TABS)
    for (std::string_view id : tab.items) {
      const VD::ItemDef* i = VD::item(id);
      // An unknown item is reported through item_ok and then skipped, because the price and kind
      // tests need its definition.
      if (!i) {
        item_ok(std::string(tab.title), id);
        continue;
      }
      if (i->buy <= 0) add(std::string(tab.title), "offers '" + std::string(id) + "' without a price");
      if (i->kind == "alimento") add(std::string(tab.title), "offers the food '" + std::string(id) + "'");
    }
  std::vector<std::string_view> order(VD::BUILD_ORDER.begin(), VD::BUILD_ORDER.end());
  std::vector<std::string_view> types;
  for (const VD::StructureDef& s : VD::STRUCTURES) types.push_back(s.type);
  // Sorting both lists makes the comparison ignore order but still notice a missing, extra or
  // repeated type.
  std::sort(order.begin(), order.end());
  std::sort(types.begin(), types.end());
  if (order != types) add("BUILD_ORDER", "does not name every structure exactly once");
  return out;
}

// Counts the matching questions per level, with level 1 at index 0. The keywords are lowered once,
// ahead of the loop, and questions with a level outside 1 to 3 are ignored.
std::array<int, 3> keyword_matches(const QuizBank& bank, const std::vector<std::string>& keywords) {
  std::vector<std::string> lowered;
  for (const std::string& k : keywords) lowered.push_back(Quiz::lower(k));
  std::array<int, 3> out{};
  for (const QuizQuestion& q : bank.questions)
    if (q.lvl >= 1 && q.lvl <= 3 && Quiz::matches(q, lowered)) ++out[static_cast<std::size_t>(q.lvl - 1)];
  return out;
}

std::vector<ContentIssue> check_keywords(const QuizBank& bank, const VidaTables& tables, const std::string& file) {
  std::vector<ContentIssue> out;
  for (const auto& [phase, row] : tables.people)
    if (keyword_matches(bank, row.keywords)[0] == 0)
      out.push_back({file, "PEOPLE." + phase, "its theme keywords match no level-1 question"});
  return out;
}

std::size_t run_vida_check(const std::filesystem::path& root, std::FILE* out) {
  const std::filesystem::path dir = root / kVidaFolder;
  std::error_code ec;
  // The error_code overload does not throw on a filesystem error; such an error counts as a
  // missing folder, which ends the run with one issue.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(out, "%s\n",
                 format_issue({root.string(), kVidaFolder, "is required, but its folder " + dir.string() + " is missing"}).c_str());
    return 1;
  }
  const std::filesystem::path quiz_file = dir / kQuizFile, tables_file = dir / kVidaTablesFile;
  QuizBankLoad quiz = load_quiz_bank(quiz_file);
  VidaTablesLoad tables = load_vida_tables(tables_file);
  // Only the issue list is moved out; the bank itself is still used by the checks and the summary
  // below.
  std::vector<ContentIssue> issues = std::move(quiz.issues);
  auto append = [&](std::vector<ContentIssue> more) {
    issues.insert(issues.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(std::move(tables.issues));
  // The checks run even when loading reported issues. An empty bank, for instance, yields 297
  // missing ids and 29 wrong level counts, as only one of the 30 expected counts is 0.
  append(check_quiz_bank(quiz.bank, quiz_file.string()));
  append(check_vida_tables(tables.tables, tables_file.string()));
  append(check_keywords(quiz.bank, tables.tables, tables_file.string()));
  append(check_vida_constants());
  for (const ContentIssue& i : issues) std::fprintf(out, "%s\n", format_issue(i).c_str());

  // Tallies where the right answers sit, for information only: neither this line nor the theme
  // lines add to the returned count.
  std::array<int, 4> spread{};
  for (const QuizQuestion& q : quiz.bank.questions)
    if (q.a >= 0 && q.a < 4) ++spread[static_cast<std::size_t>(q.a)];
  std::fprintf(out, "vida: %zu questions; right answer at 0/1/2/3: %d/%d/%d/%d\n", quiz.bank.total_questions(),
               spread[0], spread[1], spread[2], spread[3]);
  for (const auto& [phase, row] : tables.tables.people) {
    const std::array<int, 3> m = keyword_matches(quiz.bank, row.keywords);
    std::fprintf(out, "vida: theme of %-9s matches level 1: %3d, level 2: %3d, level 3: %3d\n", phase.c_str(), m[0],
                 m[1], m[2]);
  }
  return issues.size();
}

}  // namespace lum
