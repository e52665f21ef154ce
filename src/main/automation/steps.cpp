// The step routines the runs move the hero, talk, use objects, play dialogues and wait with.
// Every run steps on a fixed 1/60 s, so a count of frames is a count of game time too.

#include <cmath>
#include <filesystem>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "data/content.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "game/game.h"
#include "main/automation/on_foot.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "ui/game_ui.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {
// Game time that the timed loops below add on each turn, so their limits count steps and don't
// read a clock. A limit of 3.0 seconds is about 180 turns.
constexpr double kStep = SceneTree::PHYSICS_DT;
}  // namespace

Task<void> Main::_frames(int n) {
  for (int i = 0; i < n; ++i) co_await next_frame();
}

// Waits on the tree's physics counter, not on drawn frames. Without a tree, or with n at zero or
// below, it returns at once.
Task<void> Main::_physics_steps(int n) {
  SceneTree* t = tree();
  if (!t || n <= 0) co_return;
  // The target is fixed before the wait starts: at count 100 with n = 1, the wait ends once the
  // counter reads 101 or more.
  const std::uint64_t target = t->physics_frame_count() + std::uint64_t(n);
  co_await wait_until([t, target] { return t->physics_frame_count() >= target; });
}

// The condition is tested before any waiting, so one that already holds costs no step. Running out
// of time is not reported: a caller that cares must test the condition again.
Task<void> Main::_wait_until(std::function<bool()> cond, double seconds) {
  double waited = 0.0;
  while (!cond() && waited < seconds) {
    co_await _physics_steps(1);
    waited += kStep;
  }
}

// Either sign is enough, because the box can be hidden while the game's flag is still set, and the
// flag alone must still hold the runs back.
bool Main::_dialogue_open() const {
  const Game* g = Game::get();
  return (ui && ui->dialogue_shown()) || (g && g->in_dialogue);
}

Task<void> Main::_auto_dialogue() {
  // The cap of 2000 rounds, one frame each, keeps a dialogue that never closes from holding the
  // run forever.
  for (int round = 0; round < 2000 && _dialogue_open(); ++round) {
    if (ui && ui->dialogue_shown()) {
      if (ui->_dlg_waiting_choice()) {
        const DialogueLine* l = ui->_dlg_current();
        const int c = l ? auto_choice(*l) : 0;
        // A negative pick, like a choice with no current line, falls back to the first option, so
        // the dialogue still moves on.
        ui->_choose(c < 0 ? 0 : c);
      } else {
        ui->_advance();
      }
    }
    // While the box is hidden and the flag still set, a dialogue that opens now is played too.
    co_await next_frame();
  }
}

// The watcher gets the first chance to bring the hero there; if there is none, or it answers
// false, the hero is teleported. The id is taken by value because the coroutine still needs it
// after suspending.
Task<void> Main::_pt_reach(std::string area_id) {
  const ReachArea* found = nullptr;
  if (loc)
    for (const ReachArea& a : loc->areas)
      if (a.id == area_id) found = &a;
  bool walked = false;
  if (found && player && world && _step_watcher) {
    const std::string label = "chegar " + area_id;
    Task<bool> t = _step_watcher->before_step(*this, label, found->center, found->radius);
    walked = co_await t;
  }
  if (found && player && world && !walked) {
    const vec3 c = found->center;
    const float y = stand_height(world->get_height(c.x, c.z), c.y);
    player->teleport(vec3(c.x, y + 0.3f, c.z));
  }
  // These waits also run when no area matched the id; the step then only plays whatever dialogue
  // opens.
  co_await _frames(20);
  co_await wait_seconds(0.4);
  co_await _auto_dialogue();
}

// Brings the hero to the character, starts the talk and plays it to its end. A character that is
// absent or can't be spoken to becomes a report error, and the run goes on.
Task<void> Main::_pt_talk(std::string key) {
  NPC* n = loc ? loc->npc(key) : nullptr;
  if (!n || !player) {
    _report.error("PLAYTEST: não dá para falar com " + key);
    co_return;
  }
  bool walked = false;
  if (_step_watcher) {
    const std::string label = "falar " + key;
    Task<bool> t = _step_watcher->before_step(*this, label, n->global_position(), n->interact_radius);
    walked = co_await t;
    // Frames pass while the watcher works and the character may be gone by then, so the pointer is
    // looked up again before it is used.
    n = loc ? loc->npc(key) : nullptr;
    if (!n) {
      _report.error("PLAYTEST: não dá para falar com " + key);
      co_return;
    }
  }
  if (!walked) player->teleport(n->global_position() + vec3(1.5f, 0.3f, 0.0f));
  co_await _frames(5);
  n = loc ? loc->npc(key) : nullptr;  // it may have gone meanwhile
  if (!n || !n->can_interact()) {
    _report.error("PLAYTEST: não dá para falar com " + key);
    co_return;
  }
  n->interact(player);
  co_await _frames(2);
  co_await _auto_dialogue();
  co_await _frames(5);
  // A second pass, five frames after the first, plays a dialogue that opens as a result of the one
  // just closed.
  co_await _auto_dialogue();
}

// Same pattern as the talk: look up, approach, look up again, interact. The error text carries the
// object's condition when the object exists but refuses, and a dash when there is no object.
Task<void> Main::_pt_use(std::string key) {
  Interactable* it = loc ? loc->nodes.node<Interactable>(key) : nullptr;
  if (!it || !player || !world) {
    _report.error("PLAYTEST: não dá para usar " + key + " (cond -)");
    co_return;
  }
  bool walked = false;
  if (_step_watcher) {
    const std::string label = "usar " + key;
    Task<bool> t = _step_watcher->before_step(*this, label, it->global_position(), it->interact_radius);
    walked = co_await t;
    it = loc ? loc->nodes.node<Interactable>(key) : nullptr;
    if (!it) {
      _report.error("PLAYTEST: não dá para usar " + key + " (cond -)");
      co_return;
    }
  }
  const vec3 p = it->global_position();
  // Objects on decks and floors: at most 0.75 m below the object itself.
  const float y = std::max(world->get_height(p.x + 1.0f, p.z), p.y - 0.75f);
  if (!walked) player->teleport(vec3(p.x + 1.0f, y + 0.3f, p.z));
  co_await _frames(5);
  it = loc ? loc->nodes.node<Interactable>(key) : nullptr;
  if (!it || !it->can_interact()) {
    _report.error("PLAYTEST: não dá para usar " + key + " (cond " + (it ? it->condition : std::string("-")) + ")");
    co_return;
  }
  it->interact(player);
  co_await _frames(2);
  co_await _auto_dialogue();
  co_await _frames(3);
}

// Writes the line and also returns the verdict, so the caller decides what a mismatch means. A
// quest that was never started counts as stage -1 and not done.
bool Main::_pt_expect(const std::string& quest, int stage) {
  const Game& g = *Game::get();
  const QuestState* q = g.quests.find(quest);
  const bool done = q && q->done;
  const int cur = q ? q->stage : -1;
  const std::string line = expect_line(quest, stage, done, cur, q ? q->state() : "-");
  _report.line(line);
  return expect_holds(stage, done, cur);
}

// A dialogue that doesn't open within the limit is no error here; the step then just goes on after
// its five frames.
Task<void> Main::_pt_wait_dialogue(double seconds) {
  co_await _wait_until([this] { return _dialogue_open(); }, seconds);
  co_await _auto_dialogue();
  co_await _frames(5);
}

// Only watches: it neither plays dialogues nor closes popups, so one left open holds the wait
// until the limit.
Task<void> Main::_pt_quiet(double seconds) {
  co_await _wait_until(
      [this] {
        return !(player && player->cinematic) && !_dialogue_open() && !(ui && ui->has_pending_popup());
      },
      seconds);
}

// Unlike the plain wait, this one plays dialogues that open along the way, so a condition that
// depends on them can come true.
Task<void> Main::_pt_drain(std::function<bool()> cond, double seconds) {
  double waited = 0.0;
  while (!cond() && waited < seconds) {
    // The time a dialogue takes is not counted.
    if (_dialogue_open()) co_await _auto_dialogue();
    co_await next_frame();
    waited += kStep;
  }
  // Catches a dialogue that opened on the same frame the condition came true or the time ran out.
  co_await _auto_dialogue();
}

Task<void> Main::_pt_settle() {
  co_await _close_popups();
  co_await _pt_drain([this] { return _waited(2.0); }, 3.0);
}

Task<void> Main::_close_popups() {
  // Popups can follow one another, so closing is tried six times with two frames between; the
  // twelve frames pass even when nothing is shown.
  for (int i = 0; i < 6; ++i) {
    co_await _frames(2);
    if (ui && ui->stage_popup_shown()) ui->_close_stage_popup();
  }
}

// The keys are copied out before the first pickup, so the walk doesn't depend on the group's list
// staying as it was while objects are used.
Task<void> Main::_collect_all(std::string group, std::string quest, std::string event) {
  std::vector<std::string> keys;
  if (loc)
    if (const LocList* l = loc->groups.list(group))
      for (const std::any& a : *l)
        if (const auto* e = std::any_cast<PickupEntry>(&a)) keys.push_back(e->key);
  for (const std::string& k : keys) {
    // Asked again before each pickup: if the task needs three and the group holds five, the last
    // two are left alone.
    if (!Game::get()->task_needed(quest, event)) break;
    co_await _pt_use(k);
    co_await _frames(25);
  }
}

// Yaw zero faces negative Z: an offset of (0, 0, -5) gives 0, and (5, 0, 0) gives minus a quarter
// turn. Height plays no part.
float Main::_look_yaw(const vec3& from, const vec3& to) {
  const vec3 d = to - from;
  return std::atan2(-d.x, -d.z);
}

// A tour's picture shows the scene, not the toasts and place names its setting-up left behind.
Task<void> Main::_clear_notices() {
  if (!ui) co_return;
  ui->clear_notices();
  co_await _frames(2);
}

// Returns the path even when writing failed; the failure is known only through the report's error.
std::string Main::_save_shot(const std::string& folder, const std::string& file) {
  const std::string path = folder + "/" + file + ".png";
  std::error_code ec;
  // The error code is not read: a folder that couldn't be made shows up as a failed write on the
  // next line.
  std::filesystem::create_directories(folder, ec);
  if (!render_server().save_frame_png(path)) _report.error("SHOT: não foi possível gravar " + path);
  return path;
}

Task<void> Main::_shot(std::string folder, std::string file, vec3 pos, vec3 look, float pitch, double hour,
                       float zoom) {
  // With a world loaded, the height passed in is replaced by the ground's, so callers only need a
  // correct x and z.
  if (world) pos.y = world->get_height(pos.x, pos.z) + 0.3f;
  if (player) {
    const float yaw = _look_yaw(pos, look);
    player->teleport(pos, yaw);
    player->yaw = yaw;
    player->pitch = pitch;
    player->zoom = zoom;
    if (player->spring) player->spring->spring_length = zoom;
  }
  if (sky) {
    sky->set_time(hour);
    // Stops the clock, so the light stays at the chosen hour through the frames waited below. It
    // is not started again here.
    sky->time_scale = 0.0;
  }
  co_await _frames(30);
  co_await _clear_notices();
  _report.line("SHOT " + _save_shot(folder, file));
}

Task<void> Main::_cine_shot(std::string folder, std::string file, vec3 cam, vec3 look, double hour, int frames) {
  if (director) director->_start_cine(cam, look);
  if (sky) {
    sky->set_time(hour);
    sky->time_scale = 0.0;
  }
  co_await _frames(frames);
  co_await _clear_notices();
  _report.line("SHOT " + _save_shot(folder, file));
  // The cinematic camera is released only after the picture is saved; any earlier and the frame
  // would not show the requested view.
  if (director) director->_end_cine();
}

Task<void> Main::_place_shot(std::string folder, std::string file, vec3 stand, vec3 cam, vec3 look, double hour,
                             int frames, bool raised) {
  if (player) {
    const float ground = world ? world->get_height(stand.x, stand.z) : stand.y;
    // Only a raised stand uses the given height; otherwise the hero is put on the terrain whatever
    // height was passed.
    const float y = raised ? stand_height(ground, stand.y) : ground;
    const vec3 at(stand.x, y + 0.3f, stand.z);
    const float yaw = _look_yaw(at, look);
    player->teleport(at, yaw);
    player->yaw = yaw;
  }
  co_await _frames(30);
  co_await _cine_shot(std::move(folder), std::move(file), cam, look, hour, frames);
}

// Builds a quest log as if the story had been played up to one point. With the order a, b, c,
// current b and stage 2, a is done, b is open at stage 2 and c is absent. If current is not in the
// order, every quest comes out done.
OrderedMap<QuestState> Main::_qs(const std::vector<std::string>& order, const std::string& current, int stage) {
  OrderedMap<QuestState> out;
  for (const std::string& id : order) {
    if (id == current) {
      out.set(id, QuestState{stage, {}, false});
      break;
    }
    out.set(id, QuestState{0, {}, true});
  }
  return out;
}

void Main::_noe_state(const OrderedMap<QuestState>& quests, const std::vector<std::string>& flags) {
  Game& g = *Game::get();
  g.quests = quests;
  // Flags are only added; ones set earlier stay, so a caller that needs a clean slate must start
  // from a new game.
  for (const std::string& f : flags) g.set_flag(f);
  g.tracked.clear();
  // With several unfinished quests the last in order ends up tracked. When none qualifies, the
  // tracked id stays empty.
  for (const auto& [id, q] : quests.entries())
    if (!q.done && id != "aviso") g.tracked = id;
  // Must follow the quests and flags, since the scene is brought in line with them here.
  if (director) director->apply_state();
  if (ui) ui->_refresh_objective();
}

void Main::_run_start() {
  Game& game = *Game::get();
  game.new_game();
  if (director) director->apply_state();
  _begin_play();
}

// Names what the run never reached and returns the exit status for a run stopped by the frame
// limit.
int Main::_cut_short(long long frames) {
  std::string missed;
  if (!assembled_) missed = "a cena pronta";
  for (const std::string& tag : _report.missing()) missed += (missed.empty() ? "" : ", ") + tag;
  if (missed.empty()) missed = "o fim da execução";
  // Before the scene is assembled no dispatch has been recorded, so the run's name is worked out
  // from the arguments and the pending request.
  const Dispatch run = assembled_ ? dispatched_ : dispatch_for(_args, pending);
  _report.line(strf("FALHOU: --frames=%lld encerrou a execução %s antes do fim; não chegou a: %s", frames,
                    dispatch_name(run), missed.c_str()));
  if (_on_cut_short) {
    const std::function<void()> put_back = std::move(_on_cut_short);
    // Moved out and emptied before the call, so the restoring work can't be started a second time.
    _on_cut_short = {};
    put_back();
  }
  return 1;
}

void Main::_finish() {
  // Missing lines are reported before the exit code is asked for, so a check that was expected but
  // never printed still counts.
  for (const std::string& tag : _report.missing()) _report.error("lumarel: a linha " + tag + " não foi impressa");
  if (SceneTree* t = tree()) t->quit(_report.exit_code());
}

}  // namespace lum
