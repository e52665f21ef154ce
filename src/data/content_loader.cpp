/*
 * Turns the three JSON files of a content folder into one PhaseContent and collects problems as
 * issues instead of stopping. load_phase_content passes each file through read_doc, which refuses
 * a whole document when it is too deep, malformed or not an object, and hands the rest to the
 * matching read function. Those walk their tables and let Reader build the records: its getters
 * check a value's type, report a bad one and return a fallback, so a damaged record still gives a
 * value. The issues list is shared by reference and grows in reading order.
 */
#include "data/content_loader.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "engine/io/files.h"

#ifndef LUM_DATA_DIR
// Used when the build does not define the folder; being relative, it is looked up from the working
// directory.
#define LUM_DATA_DIR "data"
#endif

namespace lum {

namespace fs = std::filesystem;

namespace {

// Content files are small; anything larger is damaged.
constexpr std::size_t kMaxContentFile = std::size_t{32} << 20;
// Replies within replies add four levels each; far deeper text is damaged (and would
// exhaust the stack when the parsed value is copied).
constexpr std::size_t kMaxContentNesting = 512;

// Borrows the issues list, which must outlive the Reader, and stamps its own copy of the file name
// on each issue. The pointers it returns point into the document, so that must stay alive as well.
struct Reader {
  std::vector<ContentIssue>& issues;
  std::string file;

  void issue(const std::string& id, std::string msg) { issues.push_back({file, id, std::move(msg)}); }

  // Null means that the key is absent or that obj is not an object. A key written with a JSON null
  // is present: it gets a pointer, fails the caller's type test and is reported.
  const OrderedJson* member(const OrderedJson& obj, const char* key) const {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }

  // The required flag matters only for an absent key; a value of the wrong type is reported either
  // way. An empty text passes, even for a required key.
  std::string text(const OrderedJson& obj, const char* key, const std::string& id, bool required,
                   std::string fallback = {}) {
    const OrderedJson* v = member(obj, key);
    if (!v) {
      if (required) issue(id, std::string("missing required key '") + key + "'");
      return fallback;
    }
    if (!v->is_string()) {
      issue(id, std::string("'") + key + "' must be text");
      return fallback;
    }
    return v->get<std::string>();
  }

  // Keeps "not written" apart from "written empty": an absent key gives nullopt, "" gives an empty
  // string.
  std::optional<std::string> opt_text(const OrderedJson& obj, const char* key, const std::string& id) {
    const OrderedJson* v = member(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
      issue(id, std::string("'") + key + "' must be text");
      return std::nullopt;
    }
    return v->get<std::string>();
  }

  bool boolean(const OrderedJson& obj, const char* key, const std::string& id, bool fallback) {
    const OrderedJson* v = member(obj, key);
    if (!v) return fallback;
    if (!v->is_boolean()) {
      issue(id, std::string("'") + key + "' must be true or false");
      return fallback;
    }
    return v->get<bool>();
  }

  // Every key of a record must be one the grammar knows: a misspelt key would
  // otherwise be dropped without a word (a question's "choises" makes it a plain line).
  void known_keys(const OrderedJson& obj, const std::string& id, std::initializer_list<std::string_view> keys) {
    if (!obj.is_object()) return;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool found = false;
      for (std::string_view k : keys) found = found || it.key() == k;
      if (!found) issue(id, "unknown key '" + it.key() + "'");
    }
  }

  // Accepts a number by its value, not its spelling: 3 and 3.0 both give 3, while 3.5, "3" and
  // anything outside the int range give nullopt. Reports nothing itself; the caller words the
  // issue.
  std::optional<int> whole(const OrderedJson& v) const {
    // Unsigned first: a number beyond the signed range would otherwise wrap negative.
    if (v.is_number_unsigned()) {
      const auto n = v.get<uint64_t>();
      if (n <= uint64_t(std::numeric_limits<int>::max())) return int(n);
      return std::nullopt;
    }
    if (v.is_number_integer()) {
      const auto n = v.get<int64_t>();
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
      return std::nullopt;
    }
    if (v.is_number_float()) {
      const double d = v.get<double>();
      // The 2e9 bound keeps the cast inside int, whose maximum is 2147483647; casting a larger
      // double would be undefined behaviour.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 2e9) return int(d);
    }
    return std::nullopt;
  }

  // The result is at least 1: an absent count means 1, and 0, -2 or 1.5 is reported and replaced
  // by 1.
  int count(const OrderedJson& obj, const std::string& id) {
    const OrderedJson* v = member(obj, "count");
    if (!v) return 1;
    std::optional<int> n = whole(*v);
    if (!n || *n < 1) {
      issue(id, "'count' must be a whole number of at least 1");
      return 1;
    }
    return *n;
  }

  double real(const OrderedJson& obj, const char* key, const std::string& id, double fallback) {
    const OrderedJson* v = member(obj, key);
    if (!v) return fallback;
    // The number test must stay first, so that the value is read as a double only once it is known
    // to be numeric.
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
      issue(id, std::string("'") + key + "' must be a number");
      return fallback;
    }
    return v->get<double>();
  }

  // Drops bad elements one by one and keeps the order of the rest: ["a", 3, "b"] gives a and b
  // with one issue. An absent key gives an empty list without an issue.
  std::vector<std::string> text_list(const OrderedJson& obj, const char* key, const std::string& id) {
    std::vector<std::string> out;
    const OrderedJson* v = member(obj, key);
    if (!v) return out;
    if (!v->is_array()) {
      issue(id, std::string("'") + key + "' must be a list of texts");
      return out;
    }
    for (const auto& e : *v) {
      if (e.is_string()) out.push_back(e.get<std::string>());
      else issue(id, std::string("'") + key + "' holds something that is not text");
    }
    return out;
  }

  // Null stands for both an absent key and a wrong type, and only the wrong type is reported here.
  // Callers that require the key follow up with member() to tell the two apart; array_member works
  // the same way.
  const OrderedJson* object_member(const OrderedJson& obj, const char* key, const std::string& id) {
    const OrderedJson* v = member(obj, key);
    if (!v) return nullptr;
    if (!v->is_object()) {
      issue(id, std::string("'") + key + "' must be an object");
      return nullptr;
    }
    return v;
  }

  const OrderedJson* array_member(const OrderedJson& obj, const char* key, const std::string& id) {
    const OrderedJson* v = member(obj, key);
    if (!v) return nullptr;
    if (!v->is_array()) {
      issue(id, std::string("'") + key + "' must be a list");
      return nullptr;
    }
    return v;
  }

  // The caller has already checked that obj is an object; anything else would read as missing both
  // required texts.
  QuestTask task(const OrderedJson& obj, const std::string& id) {
    known_keys(obj, id, {"text", "event", "count"});
    QuestTask t;
    t.text = text(obj, "text", id, true);
    t.event = text(obj, "event", id, true);
    t.count = count(obj, id);
    return t;
  }

  // Accepts two spellings, a 'tasks' list or a single task written on the stage itself, and turns
  // both into s.tasks.
  QuestStage stage(const OrderedJson& obj, const std::string& id) {
    QuestStage s;
    if (!obj.is_object()) {
      issue(id, "a stage must be an object");
      return s;
    }
    known_keys(obj, id, {"tasks", "text", "event", "count", "target", "fx", "start_dialogue", "dialogue_delay"});
    if (const OrderedJson* tasks = array_member(obj, "tasks", id)) {
      // No task would ever count an event: the stage could never finish.
      if (tasks->empty()) issue(id, "has an empty task list");
      for (const auto& t : *tasks) {
        if (!t.is_object()) {
          issue(id, "a task must be an object");
          continue;
        }
        s.tasks.push_back(task(t, id));
      }
    } else if (!member(obj, "tasks")) {
      // The short form, read only when 'tasks' is absent. A 'tasks' of the wrong type has been
      // reported already and leaves the stage without tasks.
      QuestTask t;
      t.text = text(obj, "text", id, false);
      t.event = text(obj, "event", id, false);
      // The event was read as optional because this check has its own message; it also catches an
      // event written as "".
      if (t.event.empty()) issue(id, "has no event (neither 'tasks' nor 'event')");
      t.count = count(obj, id);
      s.tasks.push_back(std::move(t));
    }
    s.target = text(obj, "target", id, false);
    s.fx = text_list(obj, "fx", id);
    s.start_dialogue = text(obj, "start_dialogue", id, false);
    s.dialogue_delay = real(obj, "dialogue_delay", id, 1.2);
    // Zero is allowed; -0.5 is reported and becomes 1.2, the same as an absent key.
    if (s.dialogue_delay < 0) {
      issue(id, "'dialogue_delay' must not be negative");
      s.dialogue_delay = 1.2;
    }
    return s;
  }

  // A value that is not an object gives a default quest, which read_quests_json still stores under
  // its id.
  QuestDef quest(const OrderedJson& obj, const std::string& id) {
    QuestDef q;
    if (!obj.is_object()) {
      issue(id, "a quest must be an object");
      return q;
    }
    known_keys(obj, id, {"title", "ref", "summary", "side", "checklist", "popup", "stages", "rewards", "next"});
    q.title = text(obj, "title", id, true);
    q.ref = text(obj, "ref", id, true);
    q.summary = text(obj, "summary", id, true);
    q.side = boolean(obj, "side", id, false);
    q.checklist = boolean(obj, "checklist", id, false);
    if (const OrderedJson* p = object_member(obj, "popup", id)) {
      known_keys(*p, id, {"title", "text", "ref"});
      QuestPopup pop;
      // The popup borrows the quest's title when it has none, so q.title must be read before this.
      pop.title = text(*p, "title", id, false, q.title);
      pop.text = text(*p, "text", id, false);
      pop.ref = text(*p, "ref", id, false);
      q.popup = std::move(pop);
    }
    if (const OrderedJson* stages = array_member(obj, "stages", id)) {
      int i = 0;
      // Malformed stages are pushed too, as default ones, so later stages keep their index. The id
      // in issues counts from zero in the same way: "abrigo stage 0" is the first stage.
      for (const auto& s : *stages) q.stages.push_back(stage(s, id + " stage " + std::to_string(i++)));
    }
    if (const OrderedJson* r = object_member(obj, "rewards", id)) {
      known_keys(*r, id, {"teachings", "virtues", "flags", "fx"});
      q.rewards.teachings = text_list(*r, "teachings", id);
      if (const OrderedJson* v = object_member(*r, "virtues", id)) {
        // Virtues keep their written order. A bad amount drops only that virtue; negative amounts
        // and unknown names pass through unreported.
        for (auto it = v->begin(); it != v->end(); ++it) {
          std::optional<int> n = whole(it.value());
          if (!n) {
            issue(id, "virtue '" + it.key() + "' must be a whole number");
            continue;
          }
          q.rewards.virtues.emplace_back(it.key(), *n);
        }
      }
      q.rewards.flags = text_list(*r, "flags", id);
      q.rewards.fx = text_list(*r, "fx", id);
    }
    q.next = text_list(obj, "next", id);
    return q;
  }

  // Calls itself for the replies of each choice, with depth 0 for the lines of the dialogue
  // itself. Issues at any depth carry the dialogue's id, not the position of the line.
  DialogueLine line(const OrderedJson& obj, const std::string& id, int depth) {
    DialogueLine l;
    if (!obj.is_object()) {
      issue(id, "a dialogue line must be an object");
      return l;
    }
    known_keys(obj, id, {"s", "t", "choices", "fx"});
    l.s = text(obj, "s", id, false);
    l.t = opt_text(obj, "t", id);
    l.fx = text_list(obj, "fx", id);
    if (const OrderedJson* cs = array_member(obj, "choices", id)) {
      for (const auto& c : *cs) {
        DialogueChoice ch;
        if (!c.is_object()) {
          // A malformed choice is left out, whereas a malformed line stays in the dialogue as a
          // default line.
          issue(id, "a choice must be an object");
          continue;
        }
        known_keys(c, id, {"t", "ok", "reply", "fx"});
        ch.t = text(c, "t", id, true);
        // Without the key, ch.ok keeps the value DialogueChoice starts with; a wrong type is
        // reported and counts as false.
        if (const OrderedJson* ok = member(c, "ok")) {
          if (ok->is_boolean()) ch.ok = ok->get<bool>();
          else {
            issue(id, "'ok' must be true or false");
            ch.ok = false;
          }
        }
        ch.fx = text_list(c, "fx", id);
        if (const OrderedJson* reply = array_member(c, "reply", id)) {
          // Bounds the recursion. A line at depth 64 still has its replies read, at depth 65;
          // theirs are dropped, but the choices themselves stay. This also covers documents given
          // directly to read_dialogues_json, which do not pass the nesting test in read_doc.
          if (depth > 64) {
            issue(id, "replies nested too deeply");
          } else {
            for (const auto& r : *reply) ch.reply.push_back(line(r, id, depth + 1));
          }
        }
        l.choices.push_back(std::move(ch));
      }
    }
    return l;
  }
};

// An empty result has two meanings, told apart by present: false means there is no file, which is
// no issue, and true means the file was refused and an issue says why.
std::optional<OrderedJson> read_doc(const fs::path& path, Reader& r, bool& present) {
  std::error_code ec;
  present = fs::exists(path, ec);
  if (!present) return std::nullopt;
  std::optional<std::string> text = read_file(path, kMaxContentFile);
  if (!text) {
    r.issue("", "cannot be read");
    return std::nullopt;
  }
  // Measured on the raw text before parsing, so a document that is too deep never becomes a nested
  // value. 512 levels pass, 513 are refused.
  if (json_nesting(*text) > kMaxContentNesting) {
    r.issue("", "nests deeper than " + std::to_string(kMaxContentNesting) + " levels");
    return std::nullopt;
  }
  std::vector<JsonDuplicateKey> duplicates;
  std::optional<OrderedJson> doc = parse_ordered_json(*text, duplicates);
  // Repeated keys are reported but do not refuse the document. If the text does not parse, only
  // the syntax issue below is given.
  if (doc)
    for (const JsonDuplicateKey& d : duplicates)
      r.issue(d.key, "is written twice" + (d.parent.empty() ? std::string() : " in '" + d.parent + "'") +
                         "; only the last one is read");
  if (!doc) {
    r.issue("", "is not valid JSON");
    return std::nullopt;
  }
  if (!doc->is_object()) {
    r.issue("", "must hold one JSON object");
    return std::nullopt;
  }
  return doc;
}

}  // namespace

// Can be called without read_doc: a doc that is not an object simply reads as one with its
// required keys missing.
void read_quests_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                      std::vector<ContentIssue>& issues) {
  Reader r{issues, file};
  r.known_keys(doc, "", {"FIRST_QUEST", "ORDER", "TARGETS", "QUESTS"});
  out.first_quest = r.text(doc, "FIRST_QUEST", "FIRST_QUEST", true);
  // text_list says nothing about an absent key, so a required list needs this extra check. TARGETS
  // has none and may be left out.
  if (!r.member(doc, "ORDER")) r.issue("ORDER", "missing required key 'ORDER'");
  out.order = r.text_list(doc, "ORDER", "ORDER");
  out.targets = r.text_list(doc, "TARGETS", "TARGETS");
  if (const OrderedJson* qs = r.object_member(doc, "QUESTS", "QUESTS")) {
    // Each entry is stored, even a malformed one, so its id exists in the table and the order of
    // the file is kept.
    for (auto it = qs->begin(); it != qs->end(); ++it) out.quests.set(it.key(), r.quest(it.value(), it.key()));
  } else if (!r.member(doc, "QUESTS")) {
    // Reached only when the key is absent; a QUESTS of the wrong type was reported by
    // object_member and must not be reported twice.
    r.issue("QUESTS", "missing required key 'QUESTS'");
  }
}

void read_dialogues_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                         std::vector<ContentIssue>& issues) {
  Reader r{issues, file};
  r.known_keys(doc, "", {"DIALOGUES", "RULES"});
  if (const OrderedJson* ds = r.object_member(doc, "DIALOGUES", "DIALOGUES")) {
    for (auto it = ds->begin(); it != ds->end(); ++it) {
      Dialogue d;
      if (!it.value().is_array()) r.issue(it.key(), "a dialogue must be a list of lines");
      else
        for (const auto& l : it.value()) d.push_back(r.line(l, it.key(), 0));
      // A dialogue that is not a list is stored empty, so its id can still be found.
      out.dialogues.set(it.key(), std::move(d));
    }
  } else if (!r.member(doc, "DIALOGUES")) {
    r.issue("DIALOGUES", "missing required key 'DIALOGUES'");
  }
  if (const OrderedJson* rs = r.object_member(doc, "RULES", "RULES")) {
    for (auto it = rs->begin(); it != rs->end(); ++it) {
      std::vector<DialogueRule> rules;
      if (!it.value().is_array()) {
        r.issue(it.key(), "rules must be a list");
      } else {
        for (const auto& rule : it.value()) {
          // The size test must come before rule[0] and rule[1] are read. A bad rule is skipped and
          // the others keep their order; the condition text itself is not parsed here.
          if (!rule.is_array() || rule.size() != 2 || !rule[0].is_string() || !rule[1].is_string()) {
            r.issue(it.key(), "a rule must be a list of two texts (condition, result)");
            continue;
          }
          rules.push_back({rule[0].get<std::string>(), rule[1].get<std::string>()});
        }
      }
      out.rules.set(it.key(), std::move(rules));
    }
  } else if (!r.member(doc, "RULES")) {
    r.issue("RULES", "missing required key 'RULES'");
  }
}

// Four texts are required; a missing one is reported and left empty while the teaching is still
// stored.
void read_teachings_json(const OrderedJson& doc, const std::string& file, PhaseContent& out,
                         std::vector<ContentIssue>& issues) {
  Reader r{issues, file};
  r.known_keys(doc, "", {"TEACHINGS"});
  if (const OrderedJson* ts = r.object_member(doc, "TEACHINGS", "TEACHINGS")) {
    for (auto it = ts->begin(); it != ts->end(); ++it) {
      TeachingDef t;
      const std::string& id = it.key();
      if (!it.value().is_object()) {
        r.issue(id, "a teaching must be an object");
      } else {
        r.known_keys(it.value(), id, {"title", "ref", "text", "reflection"});
        t.title = r.text(it.value(), "title", id, true);
        t.ref = r.text(it.value(), "ref", id, true);
        t.text = r.text(it.value(), "text", id, true);
        t.reflection = r.text(it.value(), "reflection", id, true);
      }
      out.teachings.set(id, std::move(t));
    }
  } else if (!r.member(doc, "TEACHINGS")) {
    r.issue("TEACHINGS", "missing required key 'TEACHINGS'");
  }
}

// The files are independent: one that is absent or refused leaves its own tables empty and the
// next is still read.
ContentLoad load_phase_content(const fs::path& dir) {
  ContentLoad load;
  // Pairs a file name with its reader. The shared signature lets the loop treat them alike, so
  // another content file needs one more Part in the list.
  struct Part {
    const char* name;
    void (*read)(const OrderedJson&, const std::string&, PhaseContent&, std::vector<ContentIssue>&);
  };
  for (const Part& part : {Part{kQuestsFile, &read_quests_json}, Part{kDialoguesFile, &read_dialogues_json},
                           Part{kTeachingsFile, &read_teachings_json}}) {
    const fs::path path = dir / part.name;
    Reader r{load.issues, path.string()};
    bool present = false;
    // Passing r.file gives the reader's issues the same path as those from read_doc.
    if (std::optional<OrderedJson> doc = read_doc(path, r, present)) part.read(*doc, r.file, load.content, load.issues);
  }
  return load;
}

// The environment variable wins over the built-in folder, and one set to an empty text counts as
// unset. It is read on each call, and the folder is not checked for existence.
fs::path content_root() {
  if (const char* d = std::getenv("LUMAREL_CONTENT_DIR"); d && *d) return d;
  return LUM_DATA_DIR;
}

}  // namespace lum
