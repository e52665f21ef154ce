// The helpers of the phase directors: cancel counter and waits, time multiplier, moving
// characters, reveals, the altar raise, switches, searches, the cut-scene camera, flames and
// the apply-state opening.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/anim/skeleton.h"
#include "engine/core/tween.h"
#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/render/label3d.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "missions/mission_fixture.h"
#include "phases/eden/eden_props.h"

using namespace lum;
using namespace lum_test;

namespace {

// The scene these tests share: one quest "q", three dialogues, a hero at (0, 5, 0) and a director.
// Time moves only when a test calls seconds() or frames(), so a helper can be stopped halfway
// through a wait and looked at. Dialogue requests are written down with their time and nothing
// more; a test that needs an open dialogue sets game->in_dialogue itself.
class HelpersTest : public MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    PhaseContent c;
    c.first_quest = "q";
    c.order = {"q"};
    c.quests.set("q", quest({{"a", ""}}));
    c.dialogues.set("depois", Dialogue{DialogueLine{"Narrador", std::string("Mais tarde."), {}, {}}});
    for (const char* id : {"agua_dada", "todos_saciados"})
      c.dialogues.set(id, Dialogue{DialogueLine{"Narrador", std::string("Água."), {}, {}}});
    content(c);
    make_scene();
    make_hero(vec3(0, 5, 0));
    make_director();
    // Play has to be on: _tick_targets returns false and re-aims nothing without it.
    game->playing = true;
    game->dialogue_requested.connect([this](std::string id, Node*) { dialogues.emplace_back(id, tree->time()); });
  }
  NPC* npc(const std::string& key, const vec3& at) {
    NPC* n = loc->_npc(key, key, "", Characters::pedro(), at, 0.0f);
    n->set_physics_process(false);  // no ground in this world: it stands where it is put
    return n;
  }
  // Dialogue ids in the order they were asked for, each with the tree time of the request.
  std::vector<std::pair<std::string, double>> dialogues;
};

// ------------------------------------------------------------------ cancel counter, time_mult

// A scene of the kind every phase writes: note the counter, wait, test it, act.
Task<void> scene_of(MissionDirector* d, int* steps) {
  // The counter is copied before the first wait. apply_state and cancel_scenes move the director's
  // counter on, so a scene holding the old number can tell that it is stale.
  const int s = d->_scene;
  for (int i = 0; i < 5; ++i) {
    co_await wait_seconds(0.5, d->time_mult);
    // The test comes after the wait and before the step, because the counter can move while the
    // scene is suspended. Tested before the wait, a cancelled scene would still take one more
    // step.
    if (d->_scene != s) co_return;
    ++*steps;
  }
}

// With the multiplier at 1 the five steps fall at 0.5, 1.0, 1.5, 2.0 and 2.5 s. The scene is
// stopped after two of them and then given far more time than the other three need.
TEST_F(HelpersTest, ScenesStopAtTheirNextStepOnceTheCounterMoves) {
  int steps = 0;
  director->_play(scene_of(director, &steps));
  // 1.1 s takes in the steps at 0.5 and 1.0 s and ends inside the third wait.
  seconds(1.1);
  EXPECT_EQ(steps, 2);
  director->apply_state();
  seconds(5.0);
  EXPECT_EQ(steps, 2);
  // The stale scene returned when it woke; it is not left suspended in the director.
  EXPECT_EQ(director->coroutine_count(), 0u);
  // The return to the title screen does the same.
  int more = 0;
  director->_play(scene_of(director, &more));
  // This relies on _play running the scene up to its first wait at once. If it started later, it
  // would copy the counter already moved by this call and go on to take its steps.
  director->cancel_scenes();
  seconds(3.0);
  EXPECT_EQ(more, 0);
}

class ReloadTest : public HelpersTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, since that is where the scene gets built.
    with_sky = false;
    HelpersTest::SetUp();
  }
};

// The coroutine keeps a raw director pointer and reads d->_scene after each wait, so it must not
// be resumed once the director is gone. The steps counter is a local of the test and outlives the
// reload, which lets it be read afterwards.
TEST_F(ReloadTest, ScenesDieWithTheDirectorOnAReload) {
  int steps = 0;
  director->_play(scene_of(director, &steps));
  // One step, at 0.5 s, is done; the second wait would have ended at 1.0 s.
  seconds(0.6);
  // The new scene is a bare node, so nothing in it could move the counter of steps.
  tree->set_scene_factory([] { return std::make_unique<Node>("Main"); });
  tree->reload_scene();
  seconds(3.0);
  EXPECT_EQ(steps, 1);
}

// Each part runs at a multiplier of 8 and checks whether a wait becomes an eighth or keeps its
// length. Waits that stand for the pace of play are divided; the pause after a popup and the time
// allowed for a dialogue to open are not.
TEST_F(HelpersTest, TimeMultShrinksDividedWaitsOnly) {
  director->time_mult = 8.0;
  // The hour change: fades of 0.6 s and 0.8 s, divided.
  director->_play(director->_change_time(18.0, "Ao entardecer"));
  // The first fade is asked for inside the _play call itself, with no frame in between.
  ASSERT_EQ(ui->fades.size(), 1u);
  EXPECT_DOUBLE_EQ(ui->fades[0].seconds, 0.6 / 8.0);
  // The first fade lasts 0.6 / 8 = 0.075 s, so after 0.1 s the hour is set and the second fade has
  // been requested.
  seconds(0.1);
  EXPECT_NEAR(sky->get_time(), 18.0, 0.01);
  ASSERT_EQ(ui->fades.size(), 2u);
  EXPECT_DOUBLE_EQ(ui->fades[1].seconds, 0.8 / 8.0);
  // _after_popup's 0.6 s is fixed.
  const double t0 = tree->time();
  director->_play(director->_after_popup("depois"));
  seconds(0.5);
  EXPECT_TRUE(dialogues.empty());
  seconds(0.15);
  ASSERT_EQ(dialogues.size(), 1u);
  // A wait ends on a frame, so the request may come up to one 60 Hz frame after the exact 0.6 s.
  EXPECT_NEAR(dialogues[0].second - t0, 0.6, 1.0 / 60.0 + 1e-9);
  // _wait_dialogue gives a dialogue 3 s to open, whatever the multiplier.
  bool result = false, done = false;
  // The lambda captures nothing and takes pointers as parameters. Captures would live in the
  // closure object and not in the coroutine's frame, while parameters are copied into the frame
  // and last as long as the scene does.
  auto wait = [](MissionDirector* d, bool* r, bool* f) -> Task<void> {
    *r = co_await d->_wait_dialogue(d->_scene);
    *f = true;
  };
  director->_play(wait(director, &result, &done));
  seconds(2.9);
  EXPECT_FALSE(done);
  seconds(0.2);
  EXPECT_TRUE(done);
  // No dialogue ever opened, and the result is still true: it tells whether the scene may go on,
  // not whether somebody talked.
  EXPECT_TRUE(result);
  // The grow-in's 0.8 s is divided.
  auto* part = loc->add<Node3D>("Parte");
  part->hide();
  director->_grow_in(part);
  EXPECT_TRUE(part->is_visible());
  // The part starts almost flat, at 0.02 of its height, and not at zero.
  EXPECT_NEAR(part->scale().y, 0.02f, 1e-6);
  // 0.8 / 8 = 0.1 s, so the growth is over by 0.12 s.
  seconds(0.12);
  EXPECT_NEAR(part->scale().y, 1.0f, 1e-5);
}

TEST_F(HelpersTest, HourChangeStopsWhenTheCounterMovesDuringTheFade) {
  sky->set_time(9.0);
  // With the sky paused its clock cannot drift, so the hour can be compared with 9.0 to within
  // 1e-9.
  sky->paused = true;
  director->_play(director->_change_time(20.0, "À noite"));
  // Halfway through the first fade of 0.6 s, before the hour is touched.
  seconds(0.3);
  director->apply_state();
  seconds(2.0);
  EXPECT_NEAR(sky->get_time(), 9.0, 1e-9);
  // Only the first fade was asked for: the stale scene left before setting the hour and before the
  // second fade.
  EXPECT_EQ(ui->fades.size(), 1u);
}

TEST_F(HelpersTest, HourChangeWaitsForTheDialogueToClose) {
  sky->paused = true;
  // The dialogue is open before the hour change starts, so the change has to wait in front of its
  // first fade.
  game->in_dialogue = true;
  director->_play(director->_change_time(6.0, "Amanhece", TimeChange{1.0}));
  seconds(2.0);
  EXPECT_TRUE(ui->fades.empty());
  game->in_dialogue = false;
  seconds(0.1);
  EXPECT_EQ(ui->fades.size(), 1u);
}

// With the multiplier at 8 the times are: popup wait up to 0.3 s, first fade up to 0.375 s, second
// fade up to 0.475 s. The checks stand at 0.25, 0.35, 0.45 and 0.65 s, one inside each stretch and
// one after the end.
TEST_F(HelpersTest, HourChangeAfterPopupsPausesTheSkyReplacesAndTalks) {
  director->time_mult = 8.0;
  bool fading = false;
  int replaced = 0;
  TimeChange how;
  how.wait_popups = true;
  how.sky_paused = true;
  // The flag and the counter are locals that the scene writes through a pointer and a reference,
  // so they must live until it has ended.
  how.fading = &fading;
  how.replace = [&] { ++replaced; };
  how.dialogue_id = "depois";
  director->_play(director->_change_time(23.0, "Noite em Belém", how));
  // The flag goes up as soon as the scene starts, before the popup wait, so a caller can see that
  // an hour change is under way even while no fade is showing.
  EXPECT_TRUE(fading);
  seconds(0.25);
  EXPECT_TRUE(ui->fades.empty());  // its 0.3 s is fixed
  seconds(0.1);
  ASSERT_EQ(ui->fades.size(), 1u);
  // 0.45 s in, the first fade is over: hour, pause and replacement are done behind it, before the
  // second fade ends.
  seconds(0.1);
  EXPECT_NEAR(sky->get_time(), 23.0, 1e-9);
  EXPECT_TRUE(sky->paused);
  EXPECT_EQ(replaced, 1);
  seconds(0.2);
  EXPECT_FALSE(fading);
  ASSERT_EQ(dialogues.size(), 1u);
  EXPECT_EQ(dialogues[0].first, "depois");
}

// Both waits run side by side under one popup. The dialogue wait ends normally and returns true;
// the popup wait is cut short by a new state and returns false, which is the caller's sign to
// leave.
TEST_F(HelpersTest, WaitDialogueAndPopups) {
  struct Out {
    bool done = false, result = false;
  } dlg, pop;
  auto wd = [](MissionDirector* d, Out* o) -> Task<void> {
    o->result = co_await d->_wait_dialogue(d->_scene);
    o->done = true;
  };
  auto wp = [](MissionDirector* d, Out* o) -> Task<void> {
    o->result = co_await d->_wait_popups(d->_scene);
    o->done = true;
  };
  ui->popup = true;
  director->_play(wd(director, &dlg));
  director->_play(wp(director, &pop));
  seconds(0.5);
  game->in_dialogue = true;  // opens within the 3 s
  // The dialogue has opened, so the 3 s allowance no longer matters and the wait now lasts until
  // the dialogue closes.
  seconds(5.0);
  EXPECT_FALSE(dlg.done);
  EXPECT_FALSE(pop.done);
  EXPECT_TRUE(director->_popup_busy());
  game->in_dialogue = false;
  frames(2);
  EXPECT_TRUE(dlg.done);
  EXPECT_TRUE(dlg.result);
  EXPECT_FALSE(pop.done);  // the popup is still up
  // The popup is still up here, so only the moved counter can end the second wait.
  director->apply_state();
  frames(2);
  EXPECT_TRUE(pop.done);
  EXPECT_FALSE(pop.result);
}

// ------------------------------------------------------------------ moving characters

struct NpcToRow {
  const char* what;
  float distance;
  bool walk;
  bool hidden;
  // Chooses the NpcSpot overload of _npc_to in place of the one that takes a bare point and a
  // style.
  bool spot;
  bool refused;
  // The expected outcome: true when the character sets out on foot, false when it is put at the
  // goal at once.
  bool walks;
};

// Whether a character walks depends on the request, the distance, its visibility, the form of the
// call and the style's refusal. The distances that walk are 10 and 44 m; 0.5, 1 and 60 m are
// placed, so 1 m itself still counts as too near.
TEST_F(HelpersTest, NpcToTable) {
  const std::vector<NpcToRow> rows = {
      {"walk 10 m", 10.0f, true, false, false, false, true},
      {"no walk asked", 10.0f, false, false, false, false, false},
      {"0.5 m: placed", 0.5f, true, false, false, false, false},
      {"1 m: placed", 1.0f, true, false, false, false, false},
      {"44 m: walks", 44.0f, true, false, false, false, true},
      {"60 m: placed", 60.0f, true, false, false, false, false},
      {"hidden, point form: walks", 10.0f, true, true, false, false, true},
      {"hidden, spot form: placed", 10.0f, true, true, true, false, false},
      {"spot form, visible: walks", 10.0f, true, false, true, false, true},
      {"walk refused (closed sea)", 10.0f, true, false, false, true, false},
  };
  int k = 0;
  for (const NpcToRow& r : rows) {
    NPC* n = npc("n" + std::to_string(k++), vec3(0, 5, 0));
    n->set_visible(!r.hidden);
    const vec3 goal(r.distance, 5, 0);
    if (r.spot) {
      director->_npc_to(n, NpcSpot{goal, 1.2f}, "sit", "Sit_Floor_Idle", r.walk);
    } else {
      NpcMove style = NpcMove::point();
      // Refuses a walk whose ends lie on different sides of x = 5. From x = 0 to x = 10 that is
      // true, so the character is placed though it was asked to walk.
      if (r.refused) style.refuse = [](const vec3& a, const vec3& b) { return (a.x < 5.0f) != (b.x < 5.0f); };
      director->_npc_to(n, goal, 1.2f, "sit", "Sit_Floor_Idle", r.walk, style);
    }
    // The home is the goal itself in both outcomes, set at once and not on arrival.
    EXPECT_EQ(n->home, goal) << r.what;
    EXPECT_EQ(n->home_yaw, 1.2f) << r.what;
    EXPECT_EQ(n->wander_radius, r.spot ? 5.0f : 2.0f) << r.what;
    EXPECT_EQ(n->has_move_target, r.walks) << r.what;
    if (r.walks) {
      // While walking the mode is "idle"; the asked mode and animation are kept back for
      // on_arrive, or the character would sit while moving.
      EXPECT_EQ(n->mode, "idle") << r.what;
      EXPECT_FLOAT_EQ(n->move_speed, r.spot ? 3.0f : 3.2f) << r.what;
      ASSERT_TRUE(n->on_arrive) << r.what;
      // Physics is switched off for these characters, so they never get there by themselves and
      // the arrival is called by hand.
      n->on_arrive();
      EXPECT_EQ(n->mode, "sit") << r.what;
      EXPECT_EQ(n->idle_anim, "Sit_Floor_Idle") << r.what;
      EXPECT_FLOAT_EQ(n->model->yaw(), 1.2f) << r.what;
    } else {
      EXPECT_EQ(n->mode, "sit") << r.what;
      // A placed character is put 0.1 above the goal, while its home keeps the goal's own height.
      EXPECT_EQ(n->global_position(), goal + vec3(0, 0.1f, 0)) << r.what;
      EXPECT_FLOAT_EQ(n->model->yaw(), 1.2f) << r.what;
    }
  }
}

TEST_F(HelpersTest, PlacingCancelsAWalk) {
  NPC* n = npc("p", vec3(0, 5, 0));
  director->_npc_to(n, vec3(10, 5, 0), 0.0f, "idle", "Idle", true);
  ASSERT_TRUE(n->has_move_target);
  // Placing has to drop the move target of the earlier call, or the character would set off for
  // (10, 5, 0) from its new place.
  director->_npc_to(n, vec3(3, 5, 3), 0.0f, "idle", "Idle", false);
  EXPECT_FALSE(n->has_move_target);
}

// ------------------------------------------------------------------ the altar raise

class AltarTest : public HelpersTest {
 protected:
  void SetUp() override {
    HelpersTest::SetUp();
    // Registers its parts under the name plus a suffix; "altar_stones", "altar_col" and
    // "altar_marca" are read back below.
    loc->_altar_nodes("altar", vec3(10, 5, 10), 0.3f, "Altar");
    // A borrowed pointer into the record held by loc->nodes, as is the collider below: the entries
    // must not be replaced while a test uses them.
    stones = loc->nodes.get<std::vector<AltarStoneNode>>("altar_stones");
    col = loc->nodes.get<ColliderRef>("altar_col");
    ring = loc->nodes.node<Node3D>("altar_marca");
  }
  // True when the stones are shown, at their own places and at full size. A stone that is in place
  // but still shrunk or hidden counts as not home.
  bool all_home() const {
    for (const auto& s : *stones)
      if (!s.mesh->is_visible() || glm::distance(s.mesh->position(), s.home) > 1e-5f ||
          glm::distance(s.mesh->scale(), vec3(1.0f)) > 1e-5f)
        return false;
    return true;
  }
  const std::vector<AltarStoneNode>* stones = nullptr;
  const ColliderRef* col = nullptr;
  Node3D* ring = nullptr;
};

TEST_F(AltarTest, RaiseShowsEveryStoneInTurnThenEnablesTheCollider) {
  bool done = false;
  auto raise = [](MissionDirector* d, bool* f) -> Task<void> {
    co_await d->_build_stones("altar", AltarTiming{false, false});
    *f = true;
  };
  director->_play(raise(director, &done));
  // The first stone starts within the _play call: the ring is hidden, the stone shown 1.6 above
  // its place at 0.6 of its size, and the collider stays off until the end.
  EXPECT_FALSE(ring->is_visible());
  EXPECT_TRUE((*stones)[0].mesh->is_visible());
  EXPECT_FALSE((*stones)[1].mesh->is_visible());
  EXPECT_NEAR((*stones)[0].mesh->position().y, (*stones)[0].home.y + 1.6f, 1e-5);
  EXPECT_NEAR((*stones)[0].mesh->scale().x, 0.6f, 1e-6);
  EXPECT_FALSE(col->enabled());
  // Seven stones with 0.5 s after each make 3.5 s. The checks stand at 3.4 and 3.6 s.
  seconds(0.5 * 7 - 0.1);
  EXPECT_FALSE(done);
  seconds(0.2);
  EXPECT_TRUE(done);
  // The last stone falls for 0.45 s and the pause after it lasts 0.5 s, so it has landed by the
  // time the raise is done.
  EXPECT_TRUE(all_home());
  EXPECT_TRUE(col->enabled());
}

TEST_F(AltarTest, TimingsPerPhase) {
  struct Row {
    const char* what;
    // The first flag divides the fall by the multiplier, the second the pause between stones.
    AltarTiming timing;
    double total;  // seven pauses
    double fall;
  };
  // Divided by 8, the seven pauses take 0.4375 s and a fall 0.05625 s.
  for (const Row r : {Row{"Eden: fixed", {false, false}, 3.5, 0.45}, Row{"Noah: pause divided", {false, true}, 3.5 / 8, 0.45},
                      Row{"Abraham: both divided", {true, true}, 3.5 / 8, 0.45 / 8}}) {
    director->time_mult = 8.0;
    // Hides the stones left standing by the row before; the raise skips visible stones and would
    // otherwise finish at once.
    director->_refresh_altar("altar", false);
    bool done = false;
    auto raise = [](MissionDirector* d, AltarTiming t, bool* f) -> Task<void> {
      co_await d->_build_stones("altar", t);
      *f = true;
    };
    director->_play(raise(director, r.timing, &done));
    // The first stone after half its fall: quadratic ease-in, so a quarter of the drop.
    const double dt = 1.0 / 240.0;
    // The half fall rounded to whole frames: 0.225 s gives 54 frames, and 0.028125 s is 6.75
    // frames and gives 7. The expected height is then worked out from the frames really run, so
    // the rounding does no harm.
    const int n = int(r.fall / 2 / dt + 0.5);
    frames(n, dt);
    const double k = n * dt / r.fall;
    // After half a fall k is 0.5 and the stone is still 1.6 * 0.75 = 1.2 above its place.
    EXPECT_NEAR((*stones)[0].mesh->position().y, (*stones)[0].home.y + 1.6 * (1.0 - k * k), 1e-3) << r.what;
    seconds(r.total - r.fall / 2 - 0.01, dt);
    EXPECT_FALSE(done) << r.what;
    // The extra half second is for Noah's row: its pauses end at 0.4375 s, but the last stone
    // starts at 0.375 s and falls undivided until 0.825 s.
    seconds(0.5, dt);
    EXPECT_TRUE(done) << r.what;
    EXPECT_TRUE(all_home()) << r.what;
  }
}

// The resting place comes from the altar's stone records: a stone caught mid-fall by a new
// state and raised again still lands at its place.
TEST_F(AltarTest, RaiseRestartedMidFallLandsEveryStone) {
  director->_play(director->_build_stones("altar", AltarTiming{false, false}));
  seconds(0.2);  // stone 0 mid-fall
  // Makes sure the stone really is in the air, since the rest of the test would prove nothing with
  // a landed one.
  ASSERT_GT((*stones)[0].mesh->position().y, (*stones)[0].home.y + 0.1f);
  director->apply_state();
  director->cancel_coroutines();  // the caller's scene ended; its raise with it
  (*stones)[0].mesh->hide();       // a phase's refresher hid it without resetting it
  director->_play(director->_build_stones("altar", AltarTiming{false, false}));
  seconds(5.0);
  EXPECT_TRUE(all_home());
}

TEST_F(AltarTest, RefreshSetsTheWholeStateAndRaiseSkipsVisibleStones) {
  director->_refresh_altar("altar", true);
  EXPECT_TRUE(all_home());
  EXPECT_FALSE(ring->is_visible());
  EXPECT_TRUE(col->enabled());
  director->_refresh_altar("altar", false);
  for (const auto& s : *stones) EXPECT_FALSE(s.mesh->is_visible());
  EXPECT_TRUE(ring->is_visible());
  EXPECT_FALSE(col->enabled());
  // The third argument keeps the ring hidden although the altar is unbuilt.
  director->_refresh_altar("altar", false, false);  // Noah before the flood is done
  EXPECT_FALSE(ring->is_visible());
  // Two stones already stand: only the other five are raised (five pauses).
  (*stones)[0].mesh->show();
  (*stones)[3].mesh->show();
  bool done = false;
  auto raise = [](MissionDirector* d, bool* f) -> Task<void> {
    co_await d->_build_stones("altar", AltarTiming{false, false});
    *f = true;
  };
  director->_play(raise(director, &done));
  // A stone that already stands is not lifted again, not even for the first frame.
  EXPECT_EQ((*stones)[0].mesh->position(), (*stones)[0].home);
  // Five pauses of 0.5 s end at 2.5 s; the checks stand at 2.45 and 2.55 s.
  seconds(2.45);
  EXPECT_FALSE(done);
  seconds(0.1);
  EXPECT_TRUE(done);
}

TEST_F(AltarTest, RaiseOverFreedStonesDoesNothingHarmful) {
  director->_play(director->_build_stones("altar", AltarTiming{false, false}));
  seconds(0.2);
  // The stones are children of this root and go with it, while the raise is waiting after its
  // first stone.
  loc->nodes.node<Node3D>("altar_root")->queue_free();
  seconds(5.0);
  // The records stay behind with weak mesh handles that now read null, and the raise has to look
  // at them before use.
  for (const auto& s : *stones) EXPECT_EQ(s.mesh.get(), nullptr);
  EXPECT_EQ(director->coroutine_count(), 0u);
}

// ------------------------------------------------------------------ freed targets

TEST_F(HelpersTest, TweensAndTimersOnFreedNodesDoNothing) {
  auto* part = loc->add<Node3D>("Parte");
  director->_grow_in(part, 2.0f);
  auto* other = loc->add<Node3D>("Outra");
  director->_grow_in(other, 0.0f, GrowStyle::Uniform);
  frames(2);
  // Two frames into a growth of 0.8 s, so both tweens still have most of their work ahead when
  // their nodes go.
  part->queue_free();
  other->queue_free();
  seconds(2.0);  // the sanitizer build watches these steps
  director->_sparkle(vec3(1, 2, 3), Color(1, 1, 1, 1), 12);
  auto* sp = director->find<Particles3D>("Sparkle", false);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->amount(), 12);
  EXPECT_TRUE(sp->one_shot);
  // Freed by hand before its own three-second timer, which then runs out on a node that is no
  // longer there.
  sp->queue_free();
  seconds(4.0);
  EXPECT_EQ(director->find_child("Sparkle", false), nullptr);
}

TEST_F(HelpersTest, SparkleFreesItselfAfterThreeSeconds) {
  director->_sparkle(vec3(1, 2, 3), Color(1, 0.9f, 0.7f, 1), 40);
  auto* sp = director->find<Particles3D>("Sparkle", false);
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->global_position(), vec3(1, 2, 3));
  EXPECT_EQ(sp->emission_shape, EmissionShape::Sphere);
  // The particles live 1.4 s, well within the 3 s after which the node frees itself.
  EXPECT_NEAR(sp->lifetime, 1.4f, 1e-6);
  seconds(2.9);
  EXPECT_NE(director->find_child("Sparkle", false), nullptr);
  seconds(0.2);
  EXPECT_EQ(director->find_child("Sparkle", false), nullptr);
}

// The styles differ in where the node ends. The plain one returns to its own place, DropToOrigin
// gives up the old position, and Uniform scales the three axes together.
TEST_F(HelpersTest, GrowInStyles) {
  auto* parent = loc->add<Node3D>("Casa");
  parent->set_position(vec3(5, 5, 5));
  auto* a = parent->add<Node3D>("A");
  a->set_position(vec3(1, 0, 0));
  director->_grow_in(a, 2.0f);  // falls onto its own place
  EXPECT_NEAR(a->position().y, 2.0f, 1e-6);
  auto* n = parent->add<Node3D>("N");
  n->set_position(vec3(3, 3, 3));
  director->_grow_in(n, 1.0f, GrowStyle::DropToOrigin);  // falls onto its parent's origin
  // The old (3, 3, 3) is dropped at once. Positions are local, so the node comes to rest at the
  // origin of its parent, which stands at (5, 5, 5).
  EXPECT_EQ(n->position(), vec3(0, 1, 0));
  auto* u = parent->add<Node3D>("U");
  u->set_scale(vec3(2.0f));
  director->_grow_in(u, 0.0f, GrowStyle::Uniform);
  // 0.02 of its full scale of 2.
  EXPECT_NEAR(u->scale().x, 0.04f, 1e-6);
  auto* tiny = parent->add<Node3D>("T");
  tiny->set_scale(vec3(0.1f));
  director->_grow_in(tiny, 0.0f, GrowStyle::Uniform);
  seconds(1.0);
  EXPECT_EQ(a->position(), vec3(1, 0, 0));
  EXPECT_EQ(n->position(), vec3(0, 0, 0));
  EXPECT_NEAR(u->scale().x, 2.0f, 1e-5);
  // A scale of 0.1 is not taken as the node's full size: this one ends at 1, while the node that
  // started at 2 returns to 2.
  EXPECT_NEAR(tiny->scale().x, 1.0f, 1e-5);
}

// ------------------------------------------------------------------ switches, searches

TEST_F(HelpersTest, NpcAndAnimalSwitches) {
  NPC* n = npc("maria", vec3(3, 5, 0));
  frames(1);
  // Switching off takes four things away together: sight, processing, the collision layer and the
  // "interactable" group. A character left in one of them could still be bumped into or talked to
  // unseen.
  director->_set_npc_active(n, false);
  EXPECT_FALSE(n->is_visible());
  EXPECT_FALSE(n->is_processing());
  EXPECT_EQ(n->collision_layer(), 0u);
  EXPECT_FALSE(n->is_in_group("interactable"));
  director->_set_npc_active(n, true);
  EXPECT_TRUE(n->is_visible());
  EXPECT_EQ(n->collision_layer(), 4u);
  EXPECT_TRUE(n->is_in_group("interactable"));
  // A follower switched on: layer 4 everywhere but the Nativity.
  n->set_mode("follow");
  director->_set_npc_active(n, true);
  EXPECT_EQ(n->collision_layer(), 4u);
  director->_set_npc_active(n, true, NpcSwitch{true, true});
  EXPECT_EQ(n->collision_layer(), 0u);
  // Not talkable: David and the Nativity leave it out of "interactable".
  NPC* mute = loc->_npc("mudo", "mudo", "", Characters::pedro(), vec3(0, 5, 3), 0.0f, "idle", "Idle", false);
  director->_set_npc_active(mute, true, NpcSwitch{true, false});
  EXPECT_FALSE(mute->is_in_group("interactable"));

  Animal* a = loc->add_child(Animal::make("ovelha", false, world));
  director->_set_animal_active(a, false);
  EXPECT_FALSE(a->is_visible());
  EXPECT_FALSE(a->is_processing());
  director->_set_animal_active(a, true);
  EXPECT_TRUE(a->is_visible());
  EXPECT_TRUE(a->is_processing());
}

TEST_F(HelpersTest, PickupsSearchesAndTargets) {
  // The group list has to exist first, because _pickup adds its record to it.
  loc->groups.set("lenha", LocList{});
  std::vector<PickupEntry> e;
  for (int i = 0; i < 3; ++i)
    e.push_back(loc->_pickup("lenha", "lenha_" + std::to_string(i), EdenProps::stump(), vec3(10.0f * (i + 1), 5, 0),
                             0.0f, "Pegar", "always", "coletar:lenha", "PickUp"));
  EXPECT_EQ(director->_nearest_open("lenha"), e[0].node.get());
  // The flag alone marks a pickup as collected; the node itself is neither hidden nor freed here,
  // and the search still passes over it.
  game->set_flag("col_lenha_0");
  EXPECT_EQ(director->_nearest_open("lenha"), e[1].node.get());
  EXPECT_EQ(director->_open_pickups("lenha"), (std::vector<Node3D*>{e[1].node.get(), e[2].node.get()}));
  game->set_flag("col_lenha_1");
  game->set_flag("col_lenha_2");
  EXPECT_EQ(director->_nearest_open("lenha"), nullptr);
  EXPECT_EQ(director->_nearest({}), nullptr);
  EXPECT_EQ(director->_nearest_open("nao_existe"), nullptr);
  // First of equally near nodes.
  auto* p = loc->add<Node3D>("P");
  auto* q = loc->add<Node3D>("Q");
  p->set_position(vec3(0, 5, 4));
  q->set_position(vec3(4, 5, 0));
  // Both stand 4 m from the hero, so the order of the list decides.
  EXPECT_EQ(director->_nearest({p, q}), p);
  EXPECT_EQ(director->_nearest({q, p}), q);
  // The %d is filled with 0 up to the count less one: three flags are set, and a count of 2 looks
  // at the first two only.
  EXPECT_EQ(director->_count_flags("col_lenha_%d", 3), 3);
  EXPECT_EQ(director->_count_flags("col_lenha_%d", 2), 2);
  EXPECT_EQ(director->_count_flags("porta_%d", 4), 0);
  // Visibility and the shrink of collecting undone.
  e[0].node->set_scale(vec3(0.2f));
  // The argument says that the pickup is collected, so true hides it and false shows it again.
  director->_pickup_visible(e[0], true);
  EXPECT_FALSE(e[0].node->is_visible());
  EXPECT_FALSE(e[0].it->is_visible());
  director->_pickup_visible(e[0], false);
  EXPECT_TRUE(e[0].node->is_visible());
  EXPECT_TRUE(e[0].it->is_visible());
  EXPECT_EQ(e[0].node->scale(), vec3(1.0f));
  // Targets: moving a registered one, ignoring an unknown key.
  loc->_target("lenha", vec3(0, 0, 0));
  director->_set_target("lenha", vec3(7, 5, 7));
  EXPECT_EQ(game->target_position("lenha"), vec3(7, 5, 7));
  // An unknown key is not registered on the fly.
  director->_set_target("nunca_registrado", vec3(1, 1, 1));
  EXPECT_FALSE(game->target_position("nunca_registrado").has_value());
}

TEST_F(HelpersTest, HandItemsRideTheHandBonesHidden) {
  ASSERT_NE(director->_bucket, nullptr);
  EXPECT_EQ(director->_bucket->name(), "BucketSlot");
  EXPECT_FALSE(director->_bucket->is_visible());
  Skeleton* sk = player->model ? player->model->skeleton : nullptr;
  // Gives the bone an item hangs on, or "(hero)" when it is not on a bone attachment.
  auto bone_of = [](Node* n) {
    auto* b = dynamic_cast<BoneAttachment*>(n);
    return b ? b->bone_name : std::string("(hero)");
  };
  // The hand bones come from the loaded model. Without them the item hangs on the player itself,
  // and either outcome is accepted.
  if (sk && sk->find_bone("handslot.r") >= 0) {
    EXPECT_EQ(director->_bucket->parent(), sk);
    EXPECT_EQ(bone_of(director->_bucket), "handslot.r");
  } else {
    EXPECT_EQ(director->_bucket->parent(), player);
  }
  Node3D* staff = director->_left_hand_item("Cajado", EdenProps::stump(), 0.5f, vec3(0, 0.1f, 0));
  ASSERT_NE(staff, nullptr);
  EXPECT_FALSE(staff->is_visible());
  if (sk && sk->find_bone("handslot.l") >= 0) {
    EXPECT_EQ(bone_of(staff), "handslot.l");
  }
  auto* mesh = staff->find<MeshInstance3D>("Mesh", false);
  ASSERT_NE(mesh, nullptr);
  // Offset and scale sit on the mesh inside the holder, and the holder keeps to the hand.
  EXPECT_EQ(mesh->position(), vec3(0, 0.1f, 0));
  EXPECT_NEAR(mesh->scale().x, 0.5f, 1e-6);
  Node3D* tool = director->_hand_item("Enxada", EdenProps::stump(), 1.0f, vec3(0), vec3(0, 90, 0));
  // The turn is given in degrees and stored in radians: 90 becomes PI / 2.
  EXPECT_NEAR(tool->find<MeshInstance3D>("Mesh", false)->rotation().y, float(PI / 2), 1e-5);
}

// A phase's plot record: the director needs only its root on the ground.
struct Plot {
  int index = 0;
  // Weak, so the record does not keep a freed plot alive.
  Weak<Node3D> root;
};

TEST_F(HelpersTest, NearestPlot) {
  EXPECT_EQ(director->_nearest_plot<Plot>(), nullptr);  // no group
  loc->groups.set("plots", LocList{});
  EXPECT_EQ(director->_nearest_plot<Plot>(), nullptr);  // an empty one
  for (int i = 0; i < 3; ++i) {
    auto* root = loc->add<Node3D>("Plot" + std::to_string(i));
    // The plots stand 10, 7 and 4 m from the hero, so the nearest is the last of the three and not
    // the first found.
    root->set_position(vec3(float(10 - 3 * i), 5, 0));
    loc->groups.list("plots")->push_back(Plot{i, Weak<Node3D>(root)});
  }
  auto* twin = loc->add<Node3D>("Twin");
  twin->set_position(vec3(-4, 5, 0));  // as near as plot 2, and later
  // Also 4 m away, on the other side. The earlier record wins a tie, so index 2 is expected and
  // not 3.
  loc->groups.list("plots")->push_back(Plot{3, Weak<Node3D>(twin)});
  const Plot* p = director->_nearest_plot<Plot>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->index, 2);
}

// ------------------------------------------------------------------ camera, flames, frame, opening

TEST_F(HelpersTest, CutSceneCamera) {
  // Nothing has been made yet, so this must cope with a null _cine and leave the player's camera
  // current.
  director->_end_cine();  // before any cut-scene: nothing
  EXPECT_TRUE(player->camera->is_current());
  director->_start_cine(vec3(0, 10, 10), vec3(0, 5, 0));
  ASSERT_NE(director->_cine, nullptr);
  Camera3D* cam = director->_cine;
  EXPECT_EQ(cam->name(), "CenaCamera");
  EXPECT_FLOAT_EQ(cam->fov, 62.0f);
  EXPECT_FLOAT_EQ(cam->far, 900.0f);
  EXPECT_TRUE(cam->is_current());
  director->_end_cine();
  EXPECT_TRUE(player->camera->is_current());
  // Made once; Noah's follow form keeps it turned to its node.
  auto* boat = loc->add<Node3D>("Barco");
  boat->set_position(vec3(20, 5, 0));
  director->_start_cine(vec3(0, 10, 0), vec3(0, 5, 10), boat, 60.0f);
  EXPECT_EQ(director->_cine, cam);
  // The follow turn is done per frame; it is called by hand here, with no frame run in between.
  director->_cine_frame();
  const vec3 f = cam->forward();
  // From (0, 10, 0) to the boat at (20, 5, 0) is (20, -5, 0). The camera was first aimed along +z,
  // so only the follow turn can give this direction.
  EXPECT_GT(glm::dot(f, glm::normalize(vec3(20, -5, 0))), 0.999f);
  director->_end_cine();
  EXPECT_EQ(director->_cine_follow.get(), nullptr);
}

TEST_F(HelpersTest, FlamesFlickerByTheRule) {
  auto* fogo = loc->add<Node3D>("Fogo");
  loc->nodes.set("fogo", static_cast<Node*>(fogo));
  auto* holder = loc->add<Node3D>("Lamparina");
  auto* flame = holder->add<Node3D>("Chama");
  loc->nodes.set("lamparina_luz", static_cast<Node*>(holder));
  // The flicker depends on _t alone, so setting it makes the scale computable.
  director->_t = 1.234;
  director->_flicker(FlameSpec{"fogo", 4.0});
  // The 4 shifts the first sine only, so that flames with different values do not move together.
  // At 1.234 the height comes to about 1.099.
  EXPECT_NEAR(fogo->scale().y, 1.0 + 0.08 * std::sin(13 * 1.234 + 4) + 0.06 * std::sin(7.3 * 1.234), 1e-5);
  EXPECT_EQ(fogo->scale().x, 1.0f);
  // This form scales the child inside the holder, around a base of 0.18 on both axes, and leaves
  // the holder alone.
  director->_flicker(FlameSpec{"lamparina_luz", 0.0, 13.0, 7.3, true, true, 0.18f});
  EXPECT_NEAR(flame->scale().x, 0.18f, 1e-6);
  EXPECT_NEAR(flame->scale().y, 0.18 * (1.0 + 0.08 * std::sin(13 * 1.234) + 0.06 * std::sin(7.3 * 1.234)), 1e-5);
  // Only while visible, when asked; a missing key is nothing.
  fogo->hide();
  fogo->set_scale(vec3(1.0f));
  director->_t = 2.0;
  director->_flicker(FlameSpec{"fogo", 4.0, 13.0, 7.3, true});
  EXPECT_EQ(fogo->scale(), vec3(1.0f));
  director->_flicker(FlameSpec{"nao_existe"});
  // Eden's campfire light.
  const FireNodes fire = loc->_fire(vec3(0, 5, 0), "fogo_eden");
  sky->set_time(12.0);
  director->_flicker_light("fogo_eden_luz");
  // The light swings between 0.8 and 1.0 of a base that follows the hour: 0.9 at noon and 2.2 at
  // 22 h.
  EXPECT_NEAR(fire.light->energy, 0.9 * (0.9 + 0.1 * std::sin(11 * 2.0)), 1e-5);
  sky->set_time(22.0);
  director->_flicker_light("fogo_eden_luz");
  EXPECT_NEAR(fire.light->energy, 2.2 * (0.9 + 0.1 * std::sin(11 * 2.0)), 1e-5);
}

// Counts how often the director re-aims, in place of doing it.
class CountingDirector : public TestDirector {
 public:
  int updates = 0;
  void _update_targets() override { ++updates; }
};

TEST_F(HelpersTest, TargetsReaimEveryHalfSecondOfPlay) {
  auto* d = scene->add<CountingDirector>();
  d->setup(world, loc, player, sky, veg);
  EXPECT_TRUE(d->_tick_targets(0.0));  // the first tick of play re-aims at once
  EXPECT_EQ(d->updates, 1);
  // 29 frames make 0.483 s, just short of the interval; the thirtieth completes the half second.
  for (int i = 0; i < 29; ++i) d->_tick_targets(1.0 / 60.0);
  EXPECT_EQ(d->updates, 1);
  d->_tick_targets(1.0 / 60.0);
  EXPECT_EQ(d->updates, 2);
  game->playing = false;
  // Out of play even a long tick does nothing, and the return value tells the caller so.
  EXPECT_FALSE(d->_tick_targets(5.0));
  EXPECT_EQ(d->updates, 2);
}

// Disturbs what a cut-scene or an earlier state may leave behind, then expects one call to put it
// back: hero, camera, storm, remembered places and sent marks, and the building guard.
TEST_F(HelpersTest, ApplyStateOpeningResets) {
  auto* seat = loc->add<Node3D>("Banco");
  seat->set_position(vec3(4, 5, 4));
  player->sit_on(seat);
  player->cinematic = true;
  player->camera->h_offset = 0.4f;
  player->model->set_glow(0.35f);
  director->_start_cine(vec3(0, 10, 10), vec3(0, 5, 0));
  sky->set_storm(1.0f);
  sky->set_desert_gloom(0.8f);
  director->_inside["poco"] = true;
  director->_sent.insert("agua_1");
  director->_building = true;
  director->time_mult = 8.0;
  const int s = director->_scene;
  director->_open_apply_state();
  EXPECT_EQ(director->_scene, s + 1);
  EXPECT_EQ(player->seated_on.get(), nullptr);
  EXPECT_FALSE(player->cinematic);
  EXPECT_EQ(player->camera->h_offset, 0.0f);
  EXPECT_TRUE(player->camera->is_current());
  EXPECT_TRUE(director->_inside.empty());
  EXPECT_TRUE(director->_sent.empty());
  EXPECT_FALSE(director->_building);
  // The animals' time scale is a static shared by them, so the opening has to bring it in line
  // with the director's multiplier.
  EXPECT_EQ(Animal::time_scale, 8.0);
  // At 5 per second a full storm needs 0.2 s to clear.
  seconds(0.3);
  EXPECT_NEAR(sky->storm, 0.0f, 1e-6);  // 5 per second
  // A phase that keeps its own storm and its reveals' guard.
  sky->set_storm(1.0f, 100.0f);
  frames(30);
  director->_building = true;
  director->_open_apply_state(ApplyOpening{false, true, true, true, true, false});
  EXPECT_TRUE(director->_building);
  frames(1);
  EXPECT_GT(sky->storm, 0.9f);
}

// ------------------------------------------------------------------ people served one by one

TEST_F(HelpersTest, WaterIsGivenOnceAPersonAndTheLastCupEmptiesTheHands) {
  std::vector<std::string> notices;
  game->notify.connect([&notices](std::string text, std::string) { notices.push_back(text); });
  // The middle one is missing from the scene: counted and marked, never cheered.
  const std::vector<NPC*> people{npc("a", vec3(3, 5, 0)), nullptr, npc("c", vec3(-3, 5, 0))};
  game->set_flag("carregando_agua");
  game->set_flag("bebeu_0");
  // One flag is set, so the notice counts 1 of 3, "agua_0" is marked as sent, and the hands stay
  // full because two people are still thirsty.
  director->_give_water_to(people, 3, "Deu água a %d/%d pessoas", "todos_saciados");
  EXPECT_EQ(notices, (std::vector<std::string>{"Deu água a 1/3 pessoas"}));
  ASSERT_EQ(dialogues.size(), 1u);
  EXPECT_EQ(dialogues[0].first, "agua_dada");
  EXPECT_TRUE(game->has_flag("carregando_agua"));
  EXPECT_EQ(director->_sent, (std::set<std::string>{"agua_0"}));
  game->set_flag("bebeu_1");
  game->set_flag("bebeu_2");
  // Two more flags are found in one call. The count reaches the total, so the closing dialogue is
  // asked for and the carrying flag is cleared; "agua_1" is marked although its person is null.
  director->_give_water_to(people, 3, "Deu água a %d/%d pessoas", "todos_saciados");
  EXPECT_EQ(notices.back(), "Deu água a 3/3 pessoas");
  EXPECT_EQ(dialogues.back().first, "todos_saciados");
  EXPECT_FALSE(game->has_flag("carregando_agua"));
  EXPECT_EQ(director->_sent, (std::set<std::string>{"agua_0", "agua_1", "agua_2"}));
  // A flag without its "sent" twin is new once, and only while it is set.
  EXPECT_FALSE(director->_newly_set("bebeu_9", "x"));
  game->set_flag("bebeu_9");
  // The first call after the flag is set returns true and remembers "x", so the same question is
  // answered with false from then on.
  EXPECT_TRUE(director->_newly_set("bebeu_9", "x"));
  EXPECT_FALSE(director->_newly_set("bebeu_9", "x"));
}

TEST_F(HelpersTest, AShrinkingNodeIsHeldUntilItHidesAndARebuildLetsGo) {
  auto* part = loc->add<Node3D>("Parte");
  bool after = false;
  // The two times of 0.2 s add up to 0.4 s: at 0.3 s the node is still held and visible, at 0.6 s
  // it is hidden, let go, and the callback has run.
  director->_shrink_away(part, 0.2, 0.2, [&after] { after = true; });
  seconds(0.3);
  EXPECT_TRUE(director->_held(part));
  EXPECT_TRUE(part->is_visible());
  seconds(0.3);
  EXPECT_FALSE(director->_held(part));
  EXPECT_FALSE(part->is_visible());
  EXPECT_TRUE(after);
  // A rebuild stops the kept tweens and lets go of what they held.
  part->show();
  part->set_scale(vec3(1.0f));
  director->_shrink_away(part, 0.2, 0.2);
  director->_open_apply_state();
  director->_stop_tweens();
  EXPECT_FALSE(director->_held(part));
  // Well past the 0.4 s: the stopped tween must not hide the part that the rebuild has put back.
  seconds(1.0);
  EXPECT_TRUE(part->is_visible());
}

}  // namespace
