/*
 * Loads the question bank from JSON and draws rounds of questions from it. load_quiz_bank parses
 * the file, read_quiz_json passes each list entry to a BankReader, and the accepted records become
 * a QuizBank with the problems listed beside it. Quiz::pick_round then chooses questions for a
 * player's level, loosening its filters step by step, and has prepare shuffle the options. The
 * UTF-8 helpers serve keyword matching and the code point count.
 */
#include "vida/quiz.h"

#include <algorithm>
#include <set>

#include "data/vida_data.h"

namespace lum {

namespace {

// Decodes one code point at s[i] and moves i past it; a broken byte is taken alone.
uint32_t next_cp(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length; 0 marks a stray continuation byte or an invalid
  // lead. For é, bytes C3 A9, the length is 2: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return b;
  }
  uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh.
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3Fu);
  }
  i += len;
  return cp;
}

void append_cp(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

uint32_t lower_cp(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;  // Ā..ŷ pairs
  // In these two ranges the capitals are the odd code points, the reverse of the pairs above.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c + 1 : c;
  if (c == 0x178) return 0xFF;  // Ÿ
  return c;
}

class BankReader {
 public:
  explicit BankReader(std::string file) : file_(std::move(file)) {}

  void issue(const std::string& id, std::string msg) { issues.push_back({file_, id, std::move(msg)}); }

  // An early return drops the record. A missing 'q', 'cat' or 'lvl' is reported too, yet the
  // question is kept with the default, an empty text or level 1.
  void record(const OrderedJson& r, std::size_t at, QuizBank& bank) {
    std::string id = "QUESTIONS[" + std::to_string(at) + "]";
    if (!r.is_object()) {
      issue(id, "is not an object");
      return;
    }
    QuizQuestion q;
    auto f = r.find("id");
    if (f == r.end() || !f->is_number_integer()) {
      issue(id, "'id' is missing or not a whole number");
      return;
    }
    q.id = f->get<int64_t>();
    id = "question " + std::to_string(q.id);
    // The id is claimed before the remaining checks, so a later record with the same id is refused
    // even if this one is dropped.
    if (!ids_.insert(q.id).second) {
      issue(id, "the id is used twice");
      return;
    }
    f = r.find("q");
    if (f == r.end() || !f->is_string())
      issue(id, "'q' is missing or not a text");
    else
      q.q = f->get<std::string>();
    f = r.find("o");
    if (f == r.end() || !f->is_array() || f->size() != 4) {
      issue(id, "'o' is not a list of four options");
      return;
    }
    for (const OrderedJson& o : *f) {
      if (!o.is_string()) {
        issue(id, "an option is not a text");
        return;
      }
      q.o.push_back(o.get<std::string>());
    }
    f = r.find("a");
    if (f == r.end() || !f->is_number_integer() || f->get<int64_t>() < 0 || f->get<int64_t>() > 3) {
      issue(id, "'a' is not an option index from 0 to 3");
      return;
    }
    q.a = f->get<int>();
    f = r.find("cat");
    if (f == r.end() || !f->is_string())
      issue(id, "'cat' is missing or not a text");
    else
      q.cat = f->get<std::string>();
    f = r.find("lvl");
    if (f == r.end() || !f->is_number_integer() || f->get<int64_t>() < 1 || f->get<int64_t>() > 3)
      issue(id, "'lvl' is not a level from 1 to 3");
    else
      q.lvl = f->get<int>();
    bank.questions.push_back(std::move(q));
  }

  std::vector<ContentIssue> issues;

 private:
  std::string file_;
  std::set<int64_t> ids_;
};

}  // namespace

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) next_cp(text, i);
  return n;
}

std::vector<std::pair<std::string, int>> QuizBank::count_by_cat() const {
  std::vector<std::pair<std::string, int>> out;
  for (const QuizQuestion& q : questions) {
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == q.cat; });
    if (it == out.end())
      out.emplace_back(q.cat, 1);
    else
      ++it->second;
  }
  return out;
}

QuizBankLoad read_quiz_json(const OrderedJson& doc, const std::string& file) {
  QuizBankLoad out;
  BankReader r(file);
  auto list = doc.is_object() ? doc.find("QUESTIONS") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    r.issue("QUESTIONS", "is missing or not a list");
  } else {
    for (std::size_t i = 0; i < list->size(); ++i) r.record((*list)[i], i, out.bank);
  }
  out.issues = std::move(r.issues);
  return out;
}

QuizBankLoad load_quiz_bank(const std::filesystem::path& file) {
  std::optional<OrderedJson> doc = load_ordered_json(file);
  if (!doc) {
    QuizBankLoad out;
    out.issues.push_back({file.string(), "", "cannot be read as JSON"});
    return out;
  }
  return read_quiz_json(*doc, file.string());
}

const QuizBank& quiz_bank() {
  // The issues are discarded here: a file that cannot be read leaves an empty bank, and pick_round
  // then returns no items.
  static const QuizBank bank = load_quiz_bank(content_root() / "vida" / kQuizFile).bank;
  return bank;
}

std::string Quiz::lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const uint32_t cp = next_cp(text, i);
    // next_cp returns a broken byte as its raw value after one step, which would pass for a
    // Latin-1 letter. A real code point from 0x80 up takes at least two bytes, so the step length
    // tells them apart.
    if (i - start == 1 && cp >= 0x80)
      out += text[start];  // a broken byte stays as it was
    else
      append_cp(out, lower_cp(cp));
  }
  return out;
}

bool Quiz::matches(const QuizQuestion& question, const std::vector<std::string>& lowered_keywords) {
  std::string hay = question.q;
  // The spaces keep the end of one text from joining the start of the next into a false match.
  for (const std::string& o : question.o) hay += " " + o;
  hay = lower(hay);
  for (const std::string& k : lowered_keywords)
    if (!k.empty() && hay.find(k) != std::string::npos) return true;
  return false;
}

std::vector<QuizItem> Quiz::pick_round(const QuizBank& bank, int wisdom, std::span<const int64_t> seen,
                                       const std::vector<std::string>& cats, int count,
                                       const std::vector<std::string>& keywords, Rng* rng) {
  std::vector<QuizItem> out;
  if (count <= 0) return out;
  Rng fresh(0);
  if (!rng) {
    fresh = Rng::from_entropy();
    rng = &fresh;
  }
  wisdom = std::clamp(wisdom, 1, 3);
  const std::set<int64_t> seen_set(seen.begin(), seen.end());
  std::vector<std::string> theme;
  for (const std::string& k : keywords) theme.push_back(lower(k));
  const auto in_cats = [&](const QuizQuestion& q) {
    return cats.empty() || std::find(cats.begin(), cats.end(), q.cat) != cats.end();
  };
  std::set<int64_t> used;
  std::vector<const QuizQuestion*> pool;
  for (int slot = 0; slot < count; ++slot) {
    const double r = rng->randf();
    int want = 1;
    // At wisdom 2, 45% of draws want level 1 and the rest level 2; at wisdom 3 the split is 30%,
    // 50% and 20%.
    if (wisdom == 2) want = r < 0.45 ? 1 : 2;
    if (wisdom == 3) want = r < 0.3 ? 1 : r < 0.8 ? 2 : 3;
    // Odd steps take unseen questions only, even steps allow seen ones. Steps 1 and 2 keep
    // category and level, 3 and 4 drop the category, 5 and 6 also accept any level up to the
    // player's. The first step that finds something wins, so an answered question on topic comes
    // before a fresh one off topic.
    for (int step = 1; step <= 6; ++step) {
      pool.clear();
      const bool fresh_only = step % 2 == 1;
      for (const QuizQuestion& q : bank.questions) {
        if (used.count(q.id)) continue;
        if (step <= 2 && !in_cats(q)) continue;
        if (step <= 4 ? q.lvl != want : q.lvl > std::max(want, wisdom)) continue;
        if (fresh_only && seen_set.count(q.id)) continue;
        pool.push_back(&q);
      }
      if (!pool.empty()) break;
    }
    // No unused question up to the player's level remains, so the round comes out shorter than
    // count.
    if (pool.empty()) continue;
    // The theme narrows the pool the steps settled on and never widens it; without a match the
    // whole pool stands.
    if (slot == 0 && !theme.empty()) {
      std::vector<const QuizQuestion*> themed;
      for (const QuizQuestion* q : pool)
        if (matches(*q, theme)) themed.push_back(q);
      if (!themed.empty()) pool = std::move(themed);
    }
    const QuizQuestion* chosen = rng->pick(pool);
    used.insert(chosen->id);
    out.push_back(prepare(*chosen, *rng));
  }
  return out;
}

QuizItem Quiz::prepare(const QuizQuestion& question, Rng& rng) {
  QuizItem item;
  item.id = question.id;
  item.q = question.q;
  item.cat = question.cat;
  item.lvl = question.lvl;
  if (question.o.empty()) return item;
  const std::size_t right_at = static_cast<std::size_t>(std::clamp(question.a, 0, int(question.o.size()) - 1));
  const std::string& right = question.o[right_at];
  std::vector<std::string> wrong;
  for (std::size_t i = 0; i < question.o.size(); ++i)
    if (i != right_at) wrong.push_back(question.o[i]);
  rng.shuffle(wrong);
  // Cut after the shuffle, so the wrong option that goes is random; the right one is added
  // afterwards and cannot be lost.
  if (question.lvl == 1 && wrong.size() > 2) wrong.resize(2);
  wrong.push_back(right);
  rng.shuffle(wrong);
  item.options = std::move(wrong);
  // Found by its text, which relies on the options all being different.
  item.correct = static_cast<int>(std::find(item.options.begin(), item.options.end(), right) - item.options.begin());
  return item;
}

int Quiz::reward(int lvl, bool second_try) {
  const int coins = VidaData::quiz_reward(lvl);
  return second_try ? (coins + 1) / 2 : coins;
}

std::string Quiz::level_name(int lvl) {
  if (lvl <= 1) return "Fácil";
  if (lvl == 2) return "Médio";
  return "Desafio";
}

}  // namespace lum
