/*
 * Validates a phase's quests, dialogues and rules, and the references its places and director
 * make, and returns every problem found as a list of issues instead of stopping at the first. A
 * Checker walks the loaded records, resolves each id against the content tables and appends to one
 * shared list. Content and place references are checked by separate entry points, each with a
 * Checker of its own. Folder functions around it find the phase folders, load them and add issues
 * for files or folders that are absent.
 */
#include "data/content_check.h"

#include <algorithm>
#include <optional>
#include <set>

#include "data/lang.h"
#include "data/phases.h"
#include "engine/io/files.h"

namespace lum {

namespace fs = std::filesystem;

namespace {

// Keeps references to the content and the file names, so both must outlive it. The final call
// moves the issue list out, so each instance serves one pass: either run() or places().
class Checker {
 public:
  Checker(const PhaseContent& c, const ContentFiles& f) : c_(c), f_(f) {
    for (const std::string& t : c.targets) targets_.insert(t);
    for (const char* t : kSharedTargets) targets_.insert(t);
  }

  std::vector<ContentIssue> run() {
    if (!c_.first_quest.empty() && !c_.quests.contains(c_.first_quest))
      add(f_.quests, "FIRST_QUEST", "names the quest '" + c_.first_quest + "' that does not exist");
    for (const std::string& q : c_.order)
      if (!c_.quests.contains(q)) add(f_.quests, "ORDER", "names the quest '" + q + "' that does not exist");
    for (const auto& [id, q] : c_.quests) quest(id, q);
    for (const auto& [id, lines] : c_.dialogues) dialogue(id, lines);
    for (const auto& [npc, rules] : c_.rules) rule_list(npc, rules);
    return std::move(out_);
  }

 private:
  void add(const std::string& file, const std::string& id, std::string msg) {
    out_.push_back({file, id, std::move(msg)});
  }

  void quest_ref(const std::string& file, const std::string& id, const std::string& where, const std::string& q) {
    if (!c_.quests.contains(q)) add(file, id, where + " names the quest '" + q + "' that does not exist");
  }
  void teaching_ref(const std::string& file, const std::string& id, const std::string& where, const std::string& t) {
    if (!c_.teachings.contains(t)) add(file, id, where + " names the teaching '" + t + "' that does not exist");
  }
  void dialogue_ref(const std::string& file, const std::string& id, const std::string& where, const std::string& d) {
    if (!c_.dialogues.contains(d)) add(file, id, where + " names the dialogue '" + d + "' that does not exist");
  }

  // Stages count from 0: in a quest with 3 stages, 0 to 2 pass, while 3 and -1 are reported. An
  // unknown quest yields nothing here, because callers pair this with quest_ref, which already
  // reports it; a second issue would only repeat the first.
  void stage_ref(const std::string& file, const std::string& id, const std::string& where, const std::string& q,
                 int stage) {
    const QuestDef* def = c_.quests.find(q);
    if (def && (stage < 0 || std::size_t(stage) >= def->stages.size()))
      add(file, id, where + " names stage " + std::to_string(stage) + " of the quest '" + q + "', which has " +
                        std::to_string(def->stages.size()) + " stages");
  }

  // A text that does not parse gives one issue and its ids are not looked up. Of the parsed kinds,
  // only Start and Teach have their remainder resolved as an id; the others need only parse.
  void effects(const std::string& file, const std::string& id, const std::string& where,
               const std::vector<std::string>& fx) {
    for (const std::string& text : fx) {
      const Effect e = parse_effect(text);
      const std::string at = where + " effect \"" + text + "\"";
      if (!e.well_formed) {
        add(file, id, at + " does not parse: " + e.problem);
        continue;
      }
      if (e.kind == EffectKind::Start) quest_ref(file, id, at, e.rest);
      if (e.kind == EffectKind::Teach) teaching_ref(file, id, at, e.rest);
    }
  }

  // Each part of the condition is judged separately, so one bad part does not hide problems in the
  // rest. With stage_range set, stage numbers must also lie within their quest. The place checks
  // ask for that, while dialogue rules leave it off and have only the quest's existence checked.
  void condition(const std::string& file, const std::string& id, const std::string& where, const std::string& cond,
                 bool stage_range = false) {
    for (const CondPart& p : parse_condition(cond)) {
      const std::string at = where + " condition \"" + cond + "\"";
      if (!p.well_formed) {
        add(file, id, at + " does not parse: " + p.problem);
        continue;
      }
      switch (p.kind) {
        case CondKind::Active:
        case CondKind::Done:
        case CondKind::Started:
        case CondKind::Stage:
        case CondKind::StageGe:
        case CondKind::Need:
          quest_ref(file, id, at, p.name);
          if (stage_range && (p.kind == CondKind::Stage || p.kind == CondKind::StageGe)) stage_ref(file, id, at, p.name, p.number);
          break;
        default:
          break;
      }
    }
  }

  // Stage numbers in the messages count from 0, matching the numbers that conditions and stage
  // hooks use.
  void quest(const std::string& id, const QuestDef& q) {
    const std::string& file = f_.quests;
    for (std::size_t i = 0; i < q.stages.size(); ++i) {
      const QuestStage& s = q.stages[i];
      const std::string where = "stage " + std::to_string(i);
      if (!s.target.empty() && !targets_.count(s.target))
        add(file, id, where + " names the target '" + s.target + "' that is not in TARGETS");
      if (!s.start_dialogue.empty()) dialogue_ref(file, id, where + " start_dialogue", s.start_dialogue);
      effects(file, id, where, s.fx);
    }
    for (const std::string& t : q.rewards.teachings) teaching_ref(file, id, "rewards", t);
    for (const auto& [v, n] : q.rewards.virtues)
      if (!is_virtue_id(v)) add(file, id, "rewards name the unknown virtue '" + v + "'");
    effects(file, id, "rewards", q.rewards.fx);
    for (const std::string& n : q.next) quest_ref(file, id, "next", n);
  }

  void lines(const std::string& id, const std::vector<DialogueLine>& ls, const std::string& path) {
    const std::string& file = f_.dialogues;
    for (std::size_t i = 0; i < ls.size(); ++i) {
      const DialogueLine& l = ls[i];
      const std::string where = path + "line " + std::to_string(i);
      // Effects are checked only on a line without text, since they are not honoured on a line
      // that has some.
      if (l.is_effect_line()) effects(file, id, where, l.fx);
      else if (!l.t) add(file, id, where + " has neither 't' nor 'fx'");
      if (l.is_question()) {
        // One marked choice makes the line a question, and an unmarked choice then counts as
        // wrong. Marks of true, false and none give one right answer and pass; two false marks
        // give zero and are reported.
        const auto right = std::count_if(l.choices.begin(), l.choices.end(),
                                         [](const DialogueChoice& c) { return c.ok.value_or(false); });
        if (right != 1)
          add(file, id, where + " is a question with " + std::to_string(right) + " right answers (needs exactly one)");
      }
      for (std::size_t k = 0; k < l.choices.size(); ++k) {
        const DialogueChoice& ch = l.choices[k];
        const std::string cw = where + " choice " + std::to_string(k + 1);
        effects(file, id, cw, ch.fx);
        lines(id, ch.reply, cw + " reply ");
      }
    }
  }

  void dialogue(const std::string& id, const std::vector<DialogueLine>& ls) { lines(id, ls, ""); }

  // True only when every part is a well-formed, unnegated Always. The empty check matters because
  // all_of holds for an empty list, which would make a condition without parts count as one that
  // always holds.
  static bool always_holds(const std::string& cond) {
    const std::vector<CondPart> parts = parse_condition(cond);
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const CondPart& p) {
      return p.well_formed && p.kind == CondKind::Always && !p.negate;
    });
  }

  void rule_list(const std::string& npc, const std::vector<DialogueRule>& rules) {
    const std::string& file = f_.dialogues;
    // The first row that holds wins, so a row written below one that always holds (a
    // line for a later moment of the story put after the default) is never used.
    std::optional<std::size_t> closed;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const DialogueRule& r = rules[i];
      const std::string where = "rule " + std::to_string(i);
      // `closed` keeps the first rule that always holds. If rule 1 does, rules 2 and 3 are both
      // reported against rule 1. Such rows still go through the checks below, so their own bad ids
      // show up in the same pass.
      if (closed)
        add(file, npc, where + " is never used: rule " + std::to_string(*closed) + " before it always holds");
      else if (always_holds(r.condition))
        closed = i;
      condition(file, npc, where, r.condition);
      // An empty result is legal and means the character cannot be talked to, so there is no id to
      // resolve.
      if (r.result.empty()) continue;
      // Each alternative may be the one drawn, so all of them must exist: "a|b" looks up both a
      // and b.
      for (const std::string& d : split(r.result, '|')) dialogue_ref(file, npc, where, d);
    }
  }

  // Every effect text of the content, wherever it stands.
  void all_fx(const std::vector<DialogueLine>& ls, std::vector<std::string>& out) const {
    for (const DialogueLine& l : ls) {
      out.insert(out.end(), l.fx.begin(), l.fx.end());
      for (const DialogueChoice& c : l.choices) {
        out.insert(out.end(), c.fx.begin(), c.fx.end());
        // Replies hold full dialogue lines, so effects can sit at any depth below a choice.
        all_fx(c.reply, out);
      }
    }
  }

  // An event that is all a point does must be heard by a quest's task or a director hook, and an event
  // the director hooks must come from a point, an area, an effect, the director itself or the
  // game (talks and dialogues, whose dialogue must exist).
  void events(const PlaceRefs& r, const std::string& file) {
    // Two sets are built before anything is compared: `heard` from the director's hooks and the
    // quest tasks, `emitted` from every source of events. Both must be complete first, since a
    // point may emit what a late quest's task waits for.
    std::set<std::string> heard(r.events.begin(), r.events.end());
    for (const auto& [id, q] : c_.quests)
      for (const QuestStage& st : q.stages)
        for (const QuestTask& t : st.tasks) heard.insert(t.event);
    std::set<std::string> emitted(r.emits.begin(), r.emits.end());
    std::vector<std::string> fx;
    for (const PlacePoint& p : r.points) {
      // A point without an event of its own emits one made from its id: a point "well" counts as
      // "interact:well".
      emitted.insert(p.event.empty() ? "interact:" + p.id : p.event);
      fx.insert(fx.end(), p.fx.begin(), p.fx.end());
    }
    for (const std::string& a : r.areas) emitted.insert("reach:" + a);
    for (const auto& [id, q] : c_.quests) {
      for (const QuestStage& st : q.stages) fx.insert(fx.end(), st.fx.begin(), st.fx.end());
      fx.insert(fx.end(), q.rewards.fx.begin(), q.rewards.fx.end());
    }
    for (const auto& [id, ls] : c_.dialogues) all_fx(ls, fx);
    for (const std::string& text : fx) {
      const Effect e = parse_effect(text);
      // Only well-formed Event effects add a name. Reporting texts that do not parse is left to
      // effects().
      if (e.well_formed && e.kind == EffectKind::Event) emitted.insert(e.rest);
    }
    // A point whose use does nothing else than its event is dead when nobody hears that.
    for (const PlacePoint& p : r.points)
      if (!p.event.empty() && p.fx.empty() && p.dialogue.empty() && !heard.count(p.event))
        add(file, p.id, "point emits the event '" + p.event + "' that no quest task or hook hears");
    // Hooks are sorted by prefix. For "dialog:intro", substr(7) drops the prefix and "intro" must
    // be a known dialogue. A "talk:" hook is accepted as it is, and any other name must be in
    // `emitted`.
    for (const std::string& ev : r.events) {
      if (ev.rfind("dialog:", 0) == 0) {
        dialogue_ref(file, "director", "event hook", ev.substr(7));
      } else if (ev.rfind("talk:", 0) != 0 && !emitted.count(ev)) {
        add(file, "director", "hooks the event '" + ev + "' that nothing emits");
      }
    }
  }

  void place_refs(const PlaceRefs& r, const std::string& file) {
    for (const PlacePoint& p : r.points) {
      condition(file, p.id, "point", p.condition, true);
      effects(file, p.id, "point", p.fx);
      if (!p.dialogue.empty()) dialogue_ref(file, p.id, "point", p.dialogue);
    }
    // Targets are compared in both directions. Registered ones are held against targets_, which
    // includes the shared ids; the way back goes through c_.targets alone, so a shared target that
    // the places do not register raises no issue.
    std::set<std::string> registered;
    for (const std::string& t : r.targets) {
      registered.insert(t);
      if (!targets_.count(t)) add(file, t, "registers the target '" + t + "' that is not in TARGETS");
    }
    for (const std::string& t : c_.targets)
      if (!registered.count(t)) add(f_.quests, t, "TARGETS names the target '" + t + "' that the places never register");
    events(r, file);
    for (const std::string& cond : r.conditions) condition(file, "director", "test", cond, true);
    for (const std::string& d : r.dialogues) dialogue_ref(file, "director", "request", d);
    for (const StageHook& h : r.stages) {
      const std::string at = "stage hook";
      // Both calls are needed: the first reports an unknown quest, the second only a stage outside
      // a known one.
      quest_ref(file, "director", at, h.quest);
      stage_ref(file, "director", at, h.quest, h.stage);
    }
    for (const std::string& q : r.completed) quest_ref(file, "director", "completion hook", q);
  }

 public:
  std::vector<ContentIssue> places(const PlaceRefs& r, const std::string& file) {
    place_refs(r, file);
    return std::move(out_);
  }

 private:
  const PhaseContent& c_;
  const ContentFiles& f_;
  // The phase's own targets together with the shared ones.
  std::set<std::string> targets_;
  std::vector<ContentIssue> out_;
};

}  // namespace

std::vector<ContentIssue> check_content(const PhaseContent& content, const ContentFiles& files) {
  return Checker(content, files).run();
}

std::vector<ContentIssue> check_place_refs(const PhaseContent& content, const PlaceRefs& refs,
                                           const std::string& label) {
  // A named local, because the Checker keeps only a reference to it. Its default names still
  // appear in reports: an unregistered target is filed under the quests file, not under `label`.
  const ContentFiles files;
  return Checker(content, files).places(refs, label);
}

std::vector<ContentIssue> check_phase_dir(const fs::path& dir) {
  // Issues come out in a fixed order: absent files, then the loader's findings, then the content
  // checks. An absent file does not end the run, so ids that it should have defined can be
  // reported as dangling too.
  ContentLoad load = load_phase_content(dir);
  ContentFiles files{(dir / kQuestsFile).string(), (dir / kDialoguesFile).string(),
                     (dir / kTeachingsFile).string()};
  std::vector<ContentIssue> issues;
  // The game reads a missing file as empty tables; a phase folder must have all three.
  for (const std::string& f : {files.quests, files.dialogues, files.teachings}) {
    std::error_code ec;
    if (!fs::exists(f, ec)) issues.push_back({f, "", "is missing"});
  }
  for (ContentIssue& i : load.issues) issues.push_back(std::move(i));
  for (ContentIssue& i : check_content(load.content, files)) issues.push_back(std::move(i));
  return issues;
}

namespace {

// One of the three files is enough. A half-filled folder is therefore still listed by phase_dirs,
// and check_phase_dir can then name the files it lacks. A file system error counts as absent,
// since the error_code form returns false instead of throwing.
bool has_content(const fs::path& d) {
  std::error_code ec;
  return fs::exists(d / kQuestsFile, ec) || fs::exists(d / kDialoguesFile, ec) || fs::exists(d / kTeachingsFile, ec);
}

}  // namespace

std::vector<ContentIssue> check_required_phases(const fs::path& root, const std::vector<std::string>& ids) {
  std::vector<ContentIssue> issues;
  for (const std::string& id : ids) {
    if (!PhaseData::has_phase(id)) {
      issues.push_back({root.string(), id, "is no phase of the phase table"});
      // The folder is looked up from the phase table, so an unknown id must be skipped before that
      // lookup.
      continue;
    }
    const fs::path dir = root / PhaseData::info(id).content_dir;
    if (!has_content(dir))
      issues.push_back({root.string(), id, "is required, but its content folder " + dir.string() + " is missing"});
  }
  return issues;
}

std::vector<fs::path> phase_dirs(const fs::path& root) {
  std::vector<fs::path> out;
  std::error_code ec;
  // A root that is absent or not a folder gives an empty list, not an error.
  if (!fs::is_directory(root, ec)) return out;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (!entry.is_directory(ec)) continue;
    if (has_content(entry.path())) out.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting makes the result the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// Gives "file: id: message". With an empty id the middle part is dropped, so an absent file reads
// as its path followed by ": is missing".
std::string format_issue(const ContentIssue& issue) {
  std::string s = issue.file;
  if (!issue.id.empty()) s += ": " + issue.id;
  return s + ": " + issue.message;
}

}  // namespace lum
