/*
 * Turns the life layer's JSON into typed tables and gathers a list of issues on the way.
 * load_vida_tables parses the file and hands the document to read_vida_tables, which walks it key
 * by key through one Reader. The Reader's methods return empty values for bad fields and add to
 * its shared issue list, which moves into the result at the end. vida_tables caches the tables of
 * one such load and keeps none of its issues.
 */
#include "vida/vida_tables.h"

#include <utility>

namespace lum {

namespace {

// Small readers that report what is missing or of the wrong kind and fall back to empty.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // An empty result does not tell a bad field from a text written as ""; only the first adds an
  // issue.
  std::string text(const OrderedJson& obj, const char* key, const std::string& id) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) {
      issue(id, std::string("'") + key + "' is missing or not a text");
      return {};
    }
    return it->get<std::string>();
  }

  std::vector<std::string> texts(const OrderedJson& obj, const char* key, const std::string& id) {
    std::vector<std::string> out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) {
      issue(id, std::string("'") + key + "' is missing or not a list");
      return out;
    }
    // A bad entry is skipped and the rest keep their order, so positions in the result can differ
    // from those in the file.
    for (const OrderedJson& v : *it) {
      if (v.is_string())
        out.push_back(v.get<std::string>());
      else
        issue(id, std::string("'") + key + "' holds an entry that is not a text");
    }
    return out;
  }

  // The pointer leads into obj itself, so it is good only while the document lives unchanged.
  const OrderedJson* object(const OrderedJson& obj, const char* key, const std::string& id) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_object()) {
      issue(id, std::string("'") + key + "' is missing or not an object");
      return nullptr;
    }
    return &*it;
  }

  // The two flags say which optional fields this role has. A field not asked for is neither read
  // nor reported: the merchant passes false for both, a visitor has cats but no hello.
  VidaPerson person(const OrderedJson& obj, const std::string& id, bool has_cats, bool has_hello) {
    VidaPerson p;
    p.name = text(obj, "name", id);
    p.spec = text(obj, "spec", id);
    if (has_cats) p.cats = texts(obj, "cats", id);
    if (has_hello) p.hello = text(obj, "hello", id);
    return p;
  }

  // One word table; an entry with a wrong field is reported and left out, so the
  // fallback built from the display name serves it.
  void words(const OrderedJson& doc, const char* key, OrderedMap<VidaWord>& out) {
    const std::string id = std::string("WORDS.") + key;
    const OrderedJson* t = object(doc, key, id);
    if (!t) return;
    for (auto it = t->begin(); it != t->end(); ++it) {
      const std::string wid = id + "." + it.key();
      if (!it->is_object()) {
        issue(wid, "is not an object");
        continue;
      }
      // The issue count serves as the validity flag: every check below adds an issue on failure,
      // so an unchanged count at the end means a clean entry. With "gender": "x" the count goes
      // from, say, 3 to 4 and the word is not stored.
      const std::size_t before = issues.size();
      VidaWord w;
      const std::string g = text(*it, "gender", wid), n = text(*it, "number", wid);
      // A missing gender arrives here as an empty text, so it is reported twice: once by text()
      // and once by this check.
      if (g != "m" && g != "f") issue(wid, "'gender' is not \"m\" or \"f\"");
      if (n != "sg" && n != "pl") issue(wid, "'number' is not \"sg\" or \"pl\"");
      w.feminine = g == "f";
      w.plural = n == "pl";
      w.one = text(*it, "one", wid);
      w.many = text(*it, "many", wid);
      if (w.one.empty() || w.many.empty()) issue(wid, "'one' and 'many' must not be empty");
      if (issues.size() == before) out.set(it.key(), std::move(w));
    }
  }

  void issue(const std::string& id, std::string msg) { issues.push_back({file_, id, std::move(msg)}); }

  std::vector<ContentIssue> issues;

 private:
  std::string file_;
};

}  // namespace

// The result points into this table, so it must not outlive it.
const PhasePeople* VidaTables::people_for(const std::string& phase) const {
  if (const PhasePeople* p = people.find(phase)) return p;
  return people.find("galileia");
}

VidaTablesLoad read_vida_tables(const OrderedJson& doc, const std::string& file) {
  VidaTablesLoad out;
  Reader r(file);
  if (!doc.is_object()) {
    // This issue has an empty id because it concerns the whole document; the tables stay empty.
    r.issue("", "the file is not a JSON object");
    out.issues = std::move(r.issues);
    return out;
  }
  VidaTables& t = out.tables;
  if (const OrderedJson* people = r.object(doc, "PEOPLE", "PEOPLE")) {
    for (auto it = people->begin(); it != people->end(); ++it) {
      const std::string id = "PEOPLE." + it.key();
      if (!it->is_object()) {
        r.issue(id, "is not an object");
        continue;
      }
      // Unlike a word entry, a row with bad fields is still stored with those fields empty.
      // people_for then finds that row and does not fall back to "galileia".
      PhasePeople row;
      if (const OrderedJson* m = r.object(*it, "merchant", id)) row.merchant = r.person(*m, id + ".merchant", false, false);
      if (const OrderedJson* f = r.object(*it, "fixed", id)) row.fixed = r.person(*f, id + ".fixed", true, true);
      auto vis = it->find("visitors");
      if (vis == it->end() || !vis->is_array()) {
        r.issue(id, "'visitors' is missing or not a list");
      } else {
        for (const OrderedJson& v : *vis) {
          // All visitors of a phase report under the same id, so an issue names the phase but not
          // the position in the list.
          if (v.is_object())
            row.visitors.push_back(r.person(v, id + ".visitors", true, false));
          else
            r.issue(id, "'visitors' holds an entry that is not an object");
        }
      }
      row.keywords = r.texts(*it, "keywords", id);
      t.people.set(it.key(), std::move(row));
    }
  }
  t.visitor_hello = r.texts(doc, "VISITOR_HELLO", "VISITOR_HELLO");
  t.visitor_after_quest = r.text(doc, "VISITOR_AFTER_QUEST", "VISITOR_AFTER_QUEST");
  t.encourage_right = r.texts(doc, "ENCOURAGE_RIGHT", "ENCOURAGE_RIGHT");
  t.encourage_retry = r.texts(doc, "ENCOURAGE_RETRY", "ENCOURAGE_RETRY");
  t.encourage_wrong = r.texts(doc, "ENCOURAGE_WRONG", "ENCOURAGE_WRONG");
  auto pr = doc.find("PRAYERS");
  if (pr == doc.end() || !pr->is_array()) {
    r.issue("PRAYERS", "is missing or not a list");
  } else {
    for (const OrderedJson& p : *pr) {
      if (!p.is_object()) {
        r.issue("PRAYERS", "holds an entry that is not an object");
        continue;
      }
      // Braces evaluate from left to right, so a title issue comes before a text issue. The prayer
      // is added even when one of them is empty.
      t.prayers.push_back({r.text(p, "title", "PRAYERS"), r.text(p, "text", "PRAYERS")});
    }
  }
  t.donate_text = r.text(doc, "DONATE_TEXT", "DONATE_TEXT");
  // Without this object the three word tables stay empty, and the word lookups build their forms
  // from the display names.
  if (const OrderedJson* w = r.object(doc, "WORDS", "WORDS")) {
    r.words(*w, "ITEMS", t.item_words);
    r.words(*w, "CROPS", t.crop_words);
    r.words(*w, "STRUCTURES", t.structure_words);
  }
  // This moves the list out of the reader, so it has to follow the last read.
  out.issues = std::move(r.issues);
  return out;
}

VidaTablesLoad load_vida_tables(const std::filesystem::path& file) {
  std::optional<OrderedJson> doc = load_ordered_json(file);
  if (!doc) {
    VidaTablesLoad out;
    out.issues.push_back({file.string(), "", "cannot be read as JSON"});
    return out;
  }
  return read_vida_tables(*doc, file.string());
}

const VidaTables& vida_tables() {
  // A local static is initialised once, on the first call, even if several threads arrive
  // together. The returned reference stays good until the program shuts down.
  static const VidaTables tables = load_vida_tables(content_root() / kVidaFolder / kVidaTablesFile).tables;
  return tables;
}

}  // namespace lum
