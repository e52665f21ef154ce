// The flow's steps inside a loaded scene: the order of Continue's restores, what the way back to
// the title ends, the fade's reset, and the system's notices.

#include <gtest/gtest.h>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "engine/render/camera.h"
#include "harness.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/galileia/galileia_places.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;

struct Applied {
  vec3 player;
  double hour;
};
std::vector<Applied> g_applied;

// The base director, noting where the hero stands and the hour each time the state is applied.
struct RecordingDirector : MissionDirector {
  void apply_state() override {
    g_applied.push_back({player ? player->global_position() : vec3(0.0f), sky ? sky->get_time() : -1.0});
    MissionDirector::apply_state();
  }
};

PhaseModule recording_row() {
  PhaseModule row = *find_phase_module("galileia");
  row.director = [] { return std::make_unique<RecordingDirector>(); };
  return row;
}

void start_new_game_here(Harness& h) {
  h.main()->_on_new_game_pressed(h.game->phase, h.game->hero);
  ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
  h.key(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
}

TEST(MainFlow, ContinueAppliesTheDirectorStateTwiceTheSecondAfterPositionAndHour) {
  const PhaseModule row = recording_row();
  Harness h(lum_test::scratch_dir(), {}, &row);
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  // Dry ground in Nazareth (a point in deep water would resume ashore).
  const vec2 at = h.main()->world->place_xz("nazare") + vec2(4.0f, 3.0f);
  const vec3 saved(at.x, h.main()->world->get_height(at.x, at.y) + 1.0f, at.y);
  ASSERT_GE(saved.y - 1.0f, World::DEEP_WATER);
  h.main()->player->teleport(saved);
  h.main()->sky->set_time(21.5);
  ASSERT_TRUE(h.game->save_game());
  h.main()->_to_title();
  h.main()->player->teleport(vec3(-50.0f, 20.0f, -50.0f));
  g_applied.clear();
  h.main()->_on_continue_pressed();
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 10));
  ASSERT_EQ(g_applied.size(), 2u);
  EXPECT_NEAR(g_applied[0].player.x, -50.0f, 1e-3f);  // before the restore
  EXPECT_NEAR(g_applied[1].player.x, saved.x, 1e-3f);
  EXPECT_NEAR(g_applied[1].player.y, saved.y + 0.3f, 1e-3f);
  EXPECT_NEAR(g_applied[1].hour, 21.5, 1e-6);
}

// A save made on the lake during the crossing: Continue puts the hero ashore at the quay, where
// the crossing starts again, and the water rule has dry ground to send him back to.
TEST(MainFlow, ASaveMadeAfloatContinuesAshore) {
  Harness h(lum_test::scratch_dir(), Options({"--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  Main* m = h.main();
  h.game->start_quest("tempestade");
  h.game->quests.find("tempestade")->stage = 2;
  auto* places = dynamic_cast<GalileiaPlaces*>(m->loc);
  ASSERT_TRUE(places);
  const vec3 lake = (places->boat_start + places->boat_end) * 0.5f;
  ASSERT_LT(m->world->get_height(lake.x, lake.z), World::DEEP_WATER);
  m->player->teleport(vec3(lake.x, -0.2f, lake.z));
  ASSERT_TRUE(h.game->save_game());
  m->_to_title();
  m->_on_continue_pressed();
  ASSERT_TRUE(h.until([&] { return h.game->playing; }, 600));
  m = h.main();
  h.step(60);
  const vec3 p = m->player->global_position(), safe = m->player->last_safe_point();
  EXPECT_GE(m->world->get_height(p.x, p.z), World::DEEP_WATER);
  EXPECT_GE(m->world->get_height(safe.x, safe.z), World::DEEP_WATER);
  const ReachArea* quay = nullptr;
  for (const ReachArea& a : m->loc->areas)
    if (a.id == "cais") quay = &a;
  ASSERT_TRUE(quay);
  EXPECT_LT(glm::length(vec2(p.x - quay->center.x, p.z - quay->center.z)), 12.0f);
  EXPECT_EQ(h.game->stage_of("tempestade"), 1);
}

TEST(MainFlow, NewGameAppliesTheDirectorStateOnceAndPlaysTheIntro) {
  const PhaseModule row = recording_row();
  Harness h(lum_test::scratch_dir(), {}, &row);
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  g_applied.clear();
  const Main* before = h.main();
  start_new_game_here(h);
  EXPECT_EQ(h.main(), before);  // same phase and hero: no reload
  EXPECT_EQ(g_applied.size(), 1u);
  EXPECT_NEAR(h.main()->sky->get_time(), h.game->phase_info().start_time, 0.2);
}

TEST(MainFlow, ToTitleEndsScenesTheCutSceneAndABlackFade) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  Main* m = h.main();
  const int scene = m->director->_scene;
  m->player->cinematic = true;
  h.gui()->fade_rect->set_opacity(1.0f);
  h.key(SDL_SCANCODE_ESCAPE);  // the key opens the menu during a cut-scene
  ASSERT_TRUE(h.gui()->pause_shown());
  ASSERT_TRUE(h.click("Menu principal"));
  ASSERT_TRUE(h.gui()->title_shown());
  EXPECT_NE(m->director->_scene, scene);  // running scenes stop at their next step
  EXPECT_FALSE(m->player->cinematic);
  EXPECT_TRUE(m->title_cam->is_current());
  EXPECT_FLOAT_EQ(h.gui()->fade_alpha(), 0.0f);
  // And play begins clear as well.
  h.gui()->fade_rect->set_opacity(1.0f);
  m->_begin_play();
  EXPECT_FLOAT_EQ(h.gui()->fade_alpha(), 0.0f);
  EXPECT_TRUE(m->player->camera->is_current());
}

TEST(MainFlow, TitleCameraOrbitsOnlyWhileUnpaused) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main* m = h.main();
  EXPECT_FLOAT_EQ(m->title_cam->fov, 55.0f);
  EXPECT_FLOAT_EQ(m->title_cam->far, 900.0f);
  const double a = m->title_angle;
  h.step(60);
  EXPECT_NEAR(m->title_angle - a, 0.035, 1e-3);
  const vec3 p = m->title_cam->global_position();
  EXPECT_GE(p.y, m->world->get_height(p.x, p.z) + 6.0f - 1e-3f);
  h.tree->set_paused(true);
  const double b = m->title_angle;
  h.step(30);
  EXPECT_DOUBLE_EQ(m->title_angle, b);
}

TEST(MainFlow, SystemNotices) {
  Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  // The first quest's popup would keep the pause menu shut (a menu is open).
  while (h.gui()->has_pending_popup()) {
    h.gui()->_close_stage_popup();
    h.step(20);
  }
  // Coming back from the background opens the pause menu; going there saves.
  h.input->post(InputEvent::notice(InputType::Background));
  h.step();
  EXPECT_TRUE(h.game->has_save());
  std::filesystem::remove(h.game->save_path());
  h.input->post(InputEvent::notice(InputType::Foreground));
  h.step();
  EXPECT_TRUE(h.gui()->pause_shown());
  h.key(SDL_SCANCODE_ESCAPE);
  // The window's close request saves while playing and ends the program.
  h.input->post(InputEvent::notice(InputType::CloseRequest));
  h.step();
  EXPECT_TRUE(h.game->has_save());
  EXPECT_TRUE(h.tree->quit_requested());
}

TEST(MainFlow, AutomationSwitchesAutosaveOffAndTheCloseRequestDoesNotSave) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--smoke"}));
  ASSERT_TRUE(h.until([&] { return h.main() && h.main()->assembled(); }));
  EXPECT_FALSE(h.game->autosave);
  ASSERT_TRUE(h.until([&] { return h.tree->quit_requested(); }));  // the run ends the program
  EXPECT_EQ(h.tree->exit_code(), 0);
  h.game->playing = true;
  h.game->on_close_request();
  EXPECT_FALSE(h.game->has_save());
}

}  // namespace

namespace {
TEST(MainFlow, NoHoverCursorUnderAMenu) {
  lum_test::Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  h.main()->player->_set_hover(true);
  h.key(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(h.main()->player->_hovering);
}
}  // namespace

namespace {
// Every registered phase starts its own scene from its card, and play begins.
TEST(MainFlow, EveryRegisteredPhaseStartsItsScene) {
  lum_test::Harness h(lum_test::scratch_dir());
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  ASSERT_FALSE(lum::phase_registry().empty());
  for (const lum::PhaseModule& mod : lum::phase_registry()) {
    SCOPED_TRACE(mod.id);
    const lum::Main* before = h.main();
    h.game->start_phase(mod.id, "new", "");
    ASSERT_TRUE(h.until([&] { return h.main() != before && h.gui() && h.gui()->intro_shown(); }));
    EXPECT_EQ(h.game->phase, mod.id);
    EXPECT_EQ(h.main()->module(), &mod);
    EXPECT_EQ(h.gui()->loading->phase_number, lum::PhaseData::info(mod.id).number);
    h.key(SDL_SCANCODE_E);
    ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
  }
}

// A phase of the list whose story is not built yet opens no other phase's land: its card cannot
// be played, and a request for it (an old settings file, the command line) loads the first
// playable phase and shows the title, with no game started.
TEST(MainFlow, APhaseNotBuiltIsNotPlayedOnAnotherPhasesLand) {
  std::vector<std::string> unbuilt;
  for (const std::string& id : lum::PhaseData::order())
    if (!lum::find_phase_module(id)) unbuilt.push_back(id);
  EXPECT_EQ(lum::find_phase_module("atlantida"), nullptr);
  if (unbuilt.empty()) GTEST_SKIP() << "every phase is built";
  const std::string first = lum::playable_phases().front();
  lum_test::Harness h(lum_test::scratch_dir(), lum::Options({"--fase=" + unbuilt.front()}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  EXPECT_EQ(h.game->phase, first);
  EXPECT_EQ(h.main()->module(), lum::find_phase_module(first));
  EXPECT_FALSE(h.game->playing);
  for (const std::string& id : unbuilt) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(h.gui()->is_playable(id));
    const lum::Main* before = h.main();
    h.main()->_on_new_game_pressed(id, lum::PhaseData::info(id).heroes.front());
    h.step(30);
    EXPECT_EQ(h.main(), before);  // no reload
    EXPECT_EQ(h.game->phase, first);
    EXPECT_FALSE(h.game->playing);
    // Asked for anyway (a stale request): the first playable phase's title instead.
    h.game->start_phase(id, "new", "");
    ASSERT_TRUE(h.until([&] { return h.main() != before && h.title_ready(); }));
    EXPECT_EQ(h.game->phase, first);
    EXPECT_FALSE(h.game->playing);
  }
}
}  // namespace

namespace {
// Every registered phase starts the hero on dry ground, not at the origin inside the hills: after
// a second of play the hero stands on the floor at the spawn.
TEST(MainFlow, EveryRegisteredPhaseSpawnsOnTheGround) {
  for (const lum::PhaseModule& mod : lum::phase_registry()) {
    SCOPED_TRACE(mod.id);
    lum_test::Harness h(lum_test::scratch_dir(), lum::Options({"--fase=" + mod.id}));
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    lum::Main* m = h.main();
    const lum::vec3 s = m->loc->spawn_pos;
    EXPECT_GT(glm::length(lum::vec2(s.x, s.z)), 1.0f);
    const float ground = m->world->get_height(s.x, s.z);
    EXPECT_GT(ground, lum::World::WATER_LEVEL + 0.2f);  // dry land, not the lake
    EXPECT_GE(s.y, ground);                             // not under the ground, nor dropped from high
    EXPECT_LT(s.y, ground + 0.5f);
    m->_on_new_game_pressed(mod.id, h.game->hero);
    h.key(SDL_SCANCODE_E);
    ASSERT_TRUE(h.until([&] { return h.playing(); }, 600));
    h.step(60);
    const lum::vec3 p = m->player->global_position();
    EXPECT_TRUE(m->player->is_on_floor());
    EXPECT_LT(glm::length(lum::vec2(p.x - s.x, p.z - s.z)), 0.5f);
    EXPECT_NEAR(p.y, m->world->get_height(p.x, p.z), 0.3f);
  }
}
}  // namespace

namespace {
// Horizontal distance from p to the segment a-b, and where along it p lies (0 at a, 1 at b).
std::pair<float, float> off_segment(lum::vec3 p, lum::vec3 a, lum::vec3 b) {
  const lum::vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
  const float t = glm::dot(ap, ab) / glm::dot(ab, ab);
  const lum::vec2 q = lum::vec2(a.x, a.z) + ab * std::clamp(t, 0.0f, 1.0f);
  return {glm::length(lum::vec2(p.x, p.z) - q), t};
}

// A new game in Galilee opens on Mary: for its first half minute nobody stands between the camera
// and her, beside her or within talking range of the hero (the villager whose point lies on that
// line included), and walking straight up to her, the hero's prompt is hers.
TEST(MainFlow, GalileeOpensOnMaryWithNobodyBetween) {
  lum_test::Harness h(lum_test::scratch_dir(), lum::Options({"--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  start_new_game_here(h);
  lum::Main* m = h.main();
  lum::NPC* maria = m->loc->npc("maria");
  ASSERT_TRUE(maria);
  const lum::vec3 spawn = m->loc->spawn_pos;
  for (int i = 0; i < 1800; ++i) {
    if (h.gui()->stage_popup_shown()) h.gui()->_close_stage_popup();
    const lum::Node3D* target = m->player->interact_target.get();
    ASSERT_TRUE(!target || target == maria) << target->name() << " takes the prompt at frame " << i;
    const lum::vec3 cam = m->player->camera->global_position(), mp = maria->global_position();
    for (lum::Node* n : h.tree->nodes_in_group("interactable")) {
      auto* o = dynamic_cast<lum::NPC*>(n);
      if (!o || o == maria || !o->is_visible()) continue;
      const auto [d, t] = off_segment(o->global_position(), cam, mp);
      if (t > 0.0f && t < 1.0f) ASSERT_GT(d, 1.0f) << o->name() << " in the view at frame " << i;
      // Nobody else within talking range of the hero at the spawn, or of one who stands beside her.
      ASSERT_GT(glm::length(lum::vec2(o->global_position().x - spawn.x, o->global_position().z - spawn.z)), 3.0f)
          << o->name() << " at the spawn at frame " << i;
      ASSERT_GT(glm::length(lum::vec2(o->global_position().x - mp.x, o->global_position().z - mp.z)), 4.5f)
          << o->name() << " beside her at frame " << i;
    }
    h.step();
  }
  // Straight up to her, as a player would walk.
  m->player->teleport(m->loc->spawn_pos, m->loc->spawn_yaw);
  m->player->yaw = m->loc->spawn_yaw;
  h.step(5);
  h.input->action_press("move_forward");
  ASSERT_TRUE(h.until([&] { return glm::length(lum::vec2(m->player->global_position().x - maria->global_position().x, m->player->global_position().z - maria->global_position().z)) < 2.0f; }, 600));
  h.input->action_release("move_forward");
  h.step(10);
  EXPECT_EQ(m->player->interact_target.get(), static_cast<lum::Node3D*>(maria));
}
}  // namespace
