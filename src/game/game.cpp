/*
 * Runs the quest state machine on top of the selected phase's content. emit_event counts an event
 * for the active quests that still need it; a stage whose tasks are all met goes through
 * advance_quest to begin_stage, or to complete_quest after the last one, which grants rewards and
 * starts the follow-up quests. Signals are delivered at once, so handlers can re-enter these
 * methods: state is changed before it is announced, and a local shared pointer holds the content
 * meanwhile. generation_ ties delayed stage dialogues to the play that scheduled them. The rest
 * answers queries on progress, flags, virtues and targets, and measures the frame rate.
 */
#include "game/game.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "data/content_loader.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/files.h"

namespace lum {

namespace {
Game* g_game = nullptr;
// Gives content_ something to point at from construction on, so the accessors can dereference it
// before set_phase has chosen a phase.
const std::shared_ptr<const PhaseContent> kNoContent = std::make_shared<const PhaseContent>();
}  // namespace

Game::Game(const Options& options, Config config)
    : Node("Game"),
      user_dir_(std::move(config.user_dir)),
      content_root_(std::move(config.content_root)),
      content_(kNoContent),
      rng_(Rng::from_entropy()) {
  g_game = this;
  if (user_dir_.empty()) user_dir_ = user_data_dir();
  if (content_root_.empty()) content_root_ = lum::content_root();
  // Game keeps counting (timers, the frame-rate probe's checks) under the pause menu.
  set_process_mode(ProcessMode::Always);
  reset_virtues();
  if (Input* in = Input::current()) register_input_actions(in->actions());
  touch_mode = wants_touch(options);
  vida = vida_default();
  // Has to come before the lines below, which decide from quality whether the frame-rate probe
  // runs and from last_phase which phase is selected.
  load_settings();
  probe_decided_ = quality != "auto";
  set_phase(PhaseData::has_phase(last_phase) ? last_phase : PhaseData::order().front());
}

Game::~Game() {
  // Clears the pointer only if it is still this object's, so destroying an older Game leaves a
  // newer one registered.
  if (g_game == this) g_game = nullptr;
}

Game* Game::get() { return g_game; }

Game* Game::install(SceneTree& tree, const Options& options, Config config) {
  return tree.add_singleton(std::make_unique<Game>(options, std::move(config)));
}

std::string Game::virtue_name(std::string_view id) {
  if (id == "fe") return "Fé";
  if (id == "compaixao") return "Compaixão";
  if (id == "sabedoria") return "Sabedoria";
  return {};
}

void Game::reset_virtues() {
  virtues.clear();
  for (const char* v : VIRTUES) virtues.set(v, 0);
}

// ------------------------------------------------------------------ content and phase

std::shared_ptr<const PhaseContent> Game::content_for(const std::string& phase_id) {
  auto it = content_cache_.find(phase_id);
  if (it != content_cache_.end()) return it->second;
  // Content problems are the checker's business; the game plays what it could read.
  ContentLoad load = load_phase_content(content_root_ / PhaseData::info(phase_id).content_dir);
  auto c = std::make_shared<const PhaseContent>(std::move(load.content));
  content_cache_[phase_id] = c;
  return c;
}

void Game::set_phase_content(const std::string& phase_id, PhaseContent content) {
  // Replaces the cache entry only. If this phase is selected now, content_ still shares the old
  // object, and pointers into it stay valid until set_phase switches over.
  content_cache_[phase_id] = std::make_shared<const PhaseContent>(std::move(content));
}

void Game::set_phase(const std::string& id) {
  const std::string pid = PhaseData::has_phase(id) ? id : PhaseData::order().front();
  phase = pid;
  content_ = content_for(pid);
  const std::vector<std::string>& heroes = PhaseData::info(pid).heroes;
  // The hero carries over when the new phase offers the same one; otherwise the phase's first hero
  // takes the part.
  if (std::find(heroes.begin(), heroes.end(), hero) == heroes.end()) hero = heroes.front();
  targets.clear();
  ++generation_;
}

const PhaseInfo& Game::phase_info(std::string_view id) const { return PhaseData::info(id.empty() ? phase : id); }

std::string Game::hero_name() const { return PhaseData::hero_name(hero); }
std::string Game::partner_id() const { return PhaseData::partner_id(hero); }
std::string Game::partner_name() const { return PhaseData::partner_name(hero); }
std::string Game::hero_look() const { return PhaseData::hero_look(hero); }

void Game::start_phase(const std::string& id, const std::string& mode, const std::string& hero_id) {
  // The request is stored before the reload so that the next scene can collect it with
  // take_pending. hero_id is not applied here: set_phase below only makes sure that the current
  // hero fits the phase.
  pending = PendingRequest{mode, hero_id};
  playing = false;
  in_dialogue = false;
  menu_open = false;
  set_phase(id);
  SceneTree* t = tree() ? tree() : SceneTree::current();
  if (t) {
    t->set_paused(false);
    t->reload_scene();
  }
}

PendingRequest Game::take_pending() {
  PendingRequest p = std::move(pending);
  // A moved-from string has an unspecified value, so the member is reset explicitly; empty() then
  // reliably reports that no request is left.
  pending = {};
  return p;
}

void Game::end_play() {
  playing = false;
  ++generation_;
}

// ------------------------------------------------------------------ quest engine

void Game::reset_state() {
  quests.clear();
  flags.clear();
  teachings.clear();
  reset_virtues();
  tracked.clear();
  vida = vida_default();
  placing = false;
  ++generation_;
  vida_changed.emit();
}

void Game::new_game() {
  reset_state();
  start_quest(first_quest());
}

const QuestDef* Game::quest_def(std::string_view id) const { return content_->quests.find(id); }

const QuestStage* Game::stage_def(std::string_view id, int stage) const {
  const QuestDef* def = quest_def(id);
  if (!def || stage < 0 || stage >= int(def->stages.size())) return nullptr;
  return &def->stages[std::size_t(stage)];
}

void Game::start_quest(const std::string& id) {
  // Finished quests stay in the map too, so a quest named again by another quest's next list does
  // not restart.
  if (quests.contains(id)) return;
  // def points into the content. A handler of the signals below may switch phase and replace
  // content_, and this copy keeps the definition alive until the method returns.
  auto keep = content_;
  const QuestDef* def = quest_def(id);
  if (!def) return;
  quests.set(id, QuestState{});
  // A main quest takes over the tracking at once, while a side quest gets it only when nothing is
  // tracked.
  if (!def->side || tracked.empty()) tracked = id;
  quest_started.emit(id);
  if (def->side) toast("Missão secundária: " + def->title, "side");
  else toast("Nova missão: " + def->title, "quest");
  begin_stage(id, 0);
}

void Game::begin_stage(const std::string& id, int stage) {
  auto keep = content_;
  const QuestStage* s = stage_def(id, stage);
  if (!s) return;
  if (!s->fx.empty()) apply_effects(s->fx);
  if (!s->start_dialogue.empty()) {
    // Read after the stage's effects have run, so a generation change that they cause does not
    // cancel this stage's own dialogue.
    const std::uint64_t gen = generation_;
    const std::string dialogue = s->start_dialogue;
    // Real time, also under pause; a new game, load, phase switch or return to the
    // title in the meantime makes it stale.
    after(
        s->dialogue_delay,
        [this, gen, dialogue] {
          if (gen == generation_) request_dialogue(dialogue, nullptr);
        },
        true);
  }
}

void Game::emit_event(const std::string& ev) {
  event_emitted.emit(ev);
  auto keep = content_;
  // Quests started while this event is handled are not offered it.
  const std::vector<std::string> ids = quests.keys();
  for (const std::string& id : ids) {
    // Looked up anew for each id, since handling the previous quest may have started others or
    // reset the map.
    QuestState* st = quests.find(id);
    if (!st || st->done) continue;
    const QuestStage* stage = stage_def(id, st->stage);
    if (!stage) continue;
    auto counter = [&](const std::string& e) {
      auto it = st->counts.find(e);
      return it == st->counts.end() ? 0 : it->second;
    };
    const int have = counter(ev);
    bool match = false;
    for (const QuestTask& t : stage->tasks)
      if (t.event == ev && have < t.count) match = true;
    if (!match) continue;
    st->counts[ev] = have + 1;
    bool all = true;
    for (const QuestTask& t : stage->tasks)
      if (counter(t.event) < t.count) all = false;
    // Copied out while st is known to be valid; once a handler or advance_quest has run, st may no
    // longer point at this quest's state.
    const int index = st->stage;
    if (all) advance_quest(id);
    else quest_stage_changed.emit(id, index);
  }
}

// Moves on without checking the tasks, so a direct call skips whatever is left of the stage;
// emit_event does that check before calling.
void Game::advance_quest(const std::string& id) {
  auto keep = content_;
  QuestState* st = quests.find(id);
  const QuestDef* def = quest_def(id);
  if (!st || st->done || !def) return;
  st->stage += 1;
  // Counts belong to one stage: an event that was counted in the last stage has to happen again if
  // the new one asks for it.
  st->counts.clear();
  const int stage = st->stage;
  // With 3 stages, leaving stage 2 makes the index 3, which has no definition. done is still false
  // here, as complete_quest requires.
  if (stage >= int(def->stages.size())) {
    complete_quest(id);
    return;
  }
  quest_stage_changed.emit(id, stage);
  begin_stage(id, stage);
}

void Game::complete_quest(const std::string& id) {
  auto keep = content_;
  QuestState* st = quests.find(id);
  const QuestDef* def = quest_def(id);
  if (!st || st->done || !def) return;
  // Set before the signal and the rewards, so that a nested call for the same quest returns at the
  // guard and grants nothing twice.
  st->done = true;
  quest_completed.emit(id);
  toast("Missão concluída: " + def->title, "done");
  const QuestRewards& r = def->rewards;
  for (const std::string& t : r.teachings) unlock_teaching(t);
  for (const auto& [v, n] : r.virtues) add_virtue(v, n);
  for (const std::string& f : r.flags) set_flag(f, true);
  if (!r.fx.empty()) apply_effects(r.fx);
  // Cleared before the follow-ups start, so that the first of them can take the tracking even if
  // it is a side quest. If none does, the first active quest in the content's order is tracked.
  if (tracked == id) tracked.clear();
  for (const std::string& n : def->next) start_quest(n);
  if (tracked.empty()) {
    const std::vector<std::string> active = active_quests();
    if (!active.empty()) tracked = active.front();
  }
  // Saved last, so that the record includes the rewards, the follow-up quests and the tracking
  // chosen above.
  save_game();
}

const QuestStage* Game::current_stage(std::string_view id) const {
  const QuestState* st = quests.find(id);
  if (!st || st->done) return nullptr;
  return stage_def(id, st->stage);
}

std::vector<TaskProgress> Game::stage_tasks(std::string_view id) const {
  std::vector<TaskProgress> out;
  const QuestStage* s = current_stage(id);
  if (!s) return out;
  // The dereference relies on current_stage, which returns a stage only for a quest present in the
  // map.
  const QuestState& st = *quests.find(id);
  for (const QuestTask& t : s->tasks) {
    auto it = st.counts.find(t.event);
    const int c = it == st.counts.end() ? 0 : it->second;
    // The shared counter may exceed this task's need, so it is capped: 3 events against a need of
    // 1 show as 1 of 1.
    TaskProgress p{fill_text(t.text), t.event, std::min(c, t.count), t.count, false};
    p.done = p.have >= p.need;
    out.push_back(std::move(p));
  }
  return out;
}

std::string Game::stage_progress_text(std::string_view id) const {
  std::string out;
  for (const TaskProgress& t : stage_tasks(id)) {
    if (t.done) continue;
    if (!out.empty()) out += " • ";
    out += t.text;
    if (t.need > 1) out += " (" + std::to_string(t.have) + "/" + std::to_string(t.need) + ")";
  }
  return out;
}

std::vector<ChecklistItem> Game::quest_checklist(std::string_view id) const {
  std::vector<ChecklistItem> out;
  const QuestState* st = quests.find(id);
  const QuestDef* def = quest_def(id);
  if (!st || !def) return out;
  for (int i = 0; i < int(def->stages.size()); ++i) {
    for (const QuestTask& t : def->stages[std::size_t(i)].tasks) {
      ChecklistItem item{fill_text(t.text), "todo", 0, t.count};
      if (!st->done && i == st->stage) {
        auto it = st->counts.find(t.event);
        item.have = std::min(it == st->counts.end() ? 0 : it->second, t.count);
        item.state = item.have >= item.need ? "done" : "current";
      } else if (st->done || i < st->stage) {
        item.state = "done";
        item.have = item.need;
      }
      out.push_back(std::move(item));
    }
  }
  return out;
}

std::vector<std::string> Game::active_quests() const {
  std::vector<std::string> out;
  for (const std::string& id : quest_order())
    if (is_active(id)) out.push_back(id);
  return out;
}

std::vector<std::string> Game::completed_quests() const {
  std::vector<std::string> out;
  for (const std::string& id : quest_order())
    if (is_done(id)) out.push_back(id);
  return out;
}

bool Game::is_active(std::string_view id) const {
  const QuestState* st = quests.find(id);
  return st && !st->done;
}

bool Game::is_done(std::string_view id) const {
  const QuestState* st = quests.find(id);
  return st && st->done;
}

int Game::stage_of(std::string_view id) const {
  const QuestState* st = quests.find(id);
  return st ? st->stage : -1;
}

// ------------------------------------------------------------------ flags, virtues, teachings

void Game::set_flag(const std::string& f, bool value) {
  flags.set(f, value);
  flags_changed.emit();
}

bool Game::has_flag(std::string_view f) const {
  const bool* v = flags.find(f);
  return v && *v;
}

int Game::virtue(std::string_view v) const {
  const int* n = virtues.find(v);
  return n ? *n : 0;
}

void Game::add_virtue(const std::string& v, int amount) {
  int* n = virtues.find(v);
  // Virtues exist only once reset_virtues or other code has put them in the map; an unknown name
  // is ignored, with no signal and no message.
  if (!n) return;
  // Saturates: a damaged or edited save may hold a virtue near the limit.
  *n = int(std::clamp<int64_t>(int64_t(*n) + amount, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  virtues_changed.emit();
  toast("+" + std::to_string(amount) + " " + virtue_name(v), "virtue");
}

void Game::unlock_teaching(const std::string& t) {
  if (std::find(teachings.begin(), teachings.end(), t) != teachings.end()) return;
  auto keep = content_;
  const TeachingDef* def = content_->teachings.find(t);
  if (!def) return;
  teachings.push_back(t);
  teaching_unlocked.emit(t);
  toast("Ensinamento: " + def->title, "teaching");
}

// ------------------------------------------------------------------ quest targets

void Game::register_target(const std::string& id, Node3D* node) { targets.set(id, Weak<Node3D>(node)); }

std::optional<vec3> Game::target_position(std::string_view id) const {
  const Weak<Node3D>* w = targets.find(id);
  if (!w) return std::nullopt;
  Node3D* n = w->get();
  if (!n) return std::nullopt;
  return n->global_position();
}

std::optional<vec3> Game::tracked_target() const {
  if (tracked.empty()) return std::nullopt;
  const QuestStage* s = current_stage(tracked);
  if (!s || s->target.empty()) return std::nullopt;
  return target_position(s->target);
}

// ------------------------------------------------------------------ frame-rate probe

void Game::process(double dt) {
  if (quality != "auto" || probe_decided_ || !playing || menu_open || in_dialogue) return;
  if (tree() && tree()->is_paused()) return;
  probe_time_ += dt;
  // Time adds up only during unpaused play outside menus and dialogues. The first 4 seconds are
  // left out of the frame count, to let loading hitches pass.
  if (probe_time_ < 4.0) return;
  probe_frames_ += 1;
  if (probe_time_ < 16.0) return;
  // The divisor is the counted span, about 12 seconds: 240 frames give a rate of 20, which is
  // under 24 and lowers the quality. The probe decides once and then stays off.
  const double rate = double(probe_frames_) / (probe_time_ - 4.0);
  probe_decided_ = true;
  if (rate < 24.0 && quality_level != "baixa") {
    apply_quality("baixa");
    toast("Gráficos ajustados para deixar o jogo mais leve (Menu > Qualidade).", "info");
  }
}

}  // namespace lum
