// The hero: jumping, running, the camera's limits, click-to-move, the interaction scan and its
// locks, prayer, water, seats and teleporting, on a generated test world.

#include <cmath>

#include "actors/actors_fixture.h"
#include "actors/character_model.h"
#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "world/sky_system.h"

using namespace lum;
using lum_test::ActorTest;

namespace {

float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// Camera yaw that makes "move_forward" walk along +x.
constexpr float FACE_EAST = -float(PI) / 2.0f;

}  // namespace

class PlayerTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    make_world();
    hero = make_player(vec3(0.0f, 1.0f, 0.0f));
    steps(10);  // settle on the ground
  }
  // Steps until the hero stands; returns how many steps that took.
  int land(int max = 200) {
    for (int i = 1; i <= max; ++i) {
      tree->step_fixed();
      if (hero->is_on_floor()) return i;
    }
    return -1;
  }
  Interactable* thing(const std::string& id, const vec3& at, float radius = 2.6f) {
    auto* t = scene->add_child(Interactable::make(id, "Usar", "always", radius));
    t->set_global_position(at);
    return t;
  }
  Player* hero = nullptr;
};

TEST_F(PlayerTest, JumpBufferWaitsForTheFloor) {
  hero->teleport(vec3(0.0f, 6.0f, 0.0f));
  const int landing = land();
  ASSERT_GT(landing, 30);  // long after the coyote time of the first step
  // Pressed k steps before the landing step: carried out on landing while the buffer lasts.
  struct Case {
    int before;
    bool jumps;
  };
  for (Case c : {Case{1, true}, Case{4, true}, Case{7, true}, Case{11, false}, Case{20, false}}) {
    hero->teleport(vec3(0.0f, 6.0f, 0.0f));
    bool jumped = false;
    for (int s = 1; s <= landing + 3; ++s) {
      if (s == landing - c.before + 1) hero->queue_jump();
      tree->step_fixed();
      if (hero->velocity.y > 5.0f) jumped = true;
    }
    EXPECT_EQ(jumped, c.jumps) << "pressed " << c.before << " steps before landing";
    land();
  }
}

TEST_F(PlayerTest, CoyoteTimeAfterLeavingTheFloor) {
  struct Case {
    int step;  // the step before which the jump is pressed; the body leaves the floor in step 1
    bool jumps;
  };
  for (Case c : {Case{2, true}, Case{5, true}, Case{7, true}, Case{10, false}, Case{16, false}}) {
    land();
    hero->teleport(hero->global_position() + vec3(0.0f, 3.0f, 0.0f));  // as if off an edge
    bool jumped = false;
    for (int s = 1; s <= 20; ++s) {
      if (s == c.step) hero->queue_jump();
      tree->step_fixed();
      if (hero->velocity.y > 5.0f) jumped = true;
    }
    EXPECT_EQ(jumped, c.jumps) << "pressed before step " << c.step;
  }
}

TEST_F(PlayerTest, NoJumpWhileLockedOrPraying) {
  land();
  hero->cinematic = true;
  hero->queue_jump();
  steps(3);
  EXPECT_LT(hero->velocity.y, 1.0f);
  hero->cinematic = false;
  input->action_press("pray");
  steps(2);
  ASSERT_TRUE(hero->praying);
  hero->queue_jump();
  steps(3);
  EXPECT_LT(hero->velocity.y, 1.0f);
  input->action_release("pray");
}

TEST_F(PlayerTest, SprintFlipsAlwaysRun) {
  struct Case {
    bool always, sprint, running;
  };
  for (Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
    game->always_run = c.always;
    if (c.sprint) input->action_press("sprint");
    else input->action_release("sprint");
    EXPECT_EQ(hero->is_running(), c.running) << c.always << c.sprint;
  }
  input->action_release("sprint");
  game->always_run = false;
  // A running click-to-move walk runs whatever the keys say.
  hero->has_move_target = true;
  hero->move_run = true;
  EXPECT_TRUE(hero->is_running());
  hero->_cancel_move();
  EXPECT_FALSE(hero->is_running());
}

TEST_F(PlayerTest, WalkAndRunSpeeds) {
  hero->yaw = FACE_EAST;
  input->action_press("move_forward");
  seconds(1.0);
  EXPECT_NEAR(hero->velocity.x, Player::WALK, 0.05f);
  EXPECT_NEAR(hero->velocity.z, 0.0f, 0.05f);
  input->action_press("sprint");
  seconds(1.0);
  EXPECT_NEAR(hero->velocity.x, Player::RUN, 0.05f);
  input->action_release("sprint");
  input->action_release("move_forward");
  seconds(1.0);
  EXPECT_LT(glm::length(hero->velocity), 0.05f);
}

TEST_F(PlayerTest, CameraLimits) {
  // Wheel zoom stops at both ends.
  for (int i = 0; i < 30; ++i) input->dispatch(InputEvent::mouse_wheel(vec2(0, 1), vec2(640, 360)));
  EXPECT_FLOAT_EQ(hero->zoom, Player::ZOOM_MIN);
  for (int i = 0; i < 30; ++i) input->dispatch(InputEvent::mouse_wheel(vec2(0, -1), vec2(640, 360)));
  EXPECT_FLOAT_EQ(hero->zoom, Player::ZOOM_MAX);
  // Mouse look (captured pointer) and the stick stop at the same pitch limits.
  input->set_mouse_mode(MouseMode::Captured);
  input->dispatch(InputEvent::mouse_motion(vec2(640, 360), vec2(0, -5000)));
  EXPECT_FLOAT_EQ(hero->pitch, Player::PITCH_MAX);
  input->dispatch(InputEvent::mouse_motion(vec2(640, 360), vec2(0, 5000)));
  EXPECT_FLOAT_EQ(hero->pitch, Player::PITCH_MIN);
  const float yaw0 = hero->yaw;
  input->dispatch(InputEvent::mouse_motion(vec2(640, 360), vec2(100, 0)));
  EXPECT_NEAR(hero->yaw, yaw0 - 100.0f * float(game->mouse_sens), 1e-5f);  // right turns right
  input->action_press("cam_up");
  game->menu_open = true;
  const float held = hero->pitch;
  seconds(0.5);
  EXPECT_FLOAT_EQ(hero->pitch, held);  // no stick look under a menu
  game->menu_open = false;
  seconds(2.0);
  EXPECT_FLOAT_EQ(hero->pitch, Player::PITCH_MAX);  // stick up raises the view to the limit
  input->action_release("cam_up");
  input->action_press("cam_down");
  seconds(2.0);
  EXPECT_FLOAT_EQ(hero->pitch, Player::PITCH_MIN);
  input->action_release("cam_down");
}

TEST_F(PlayerTest, CameraStaysAboveGroundAndWater) {
  hero->pitch = Player::PITCH_MAX;  // the camera below the pivot, looking up
  hero->zoom = Player::ZOOM_MAX;
  for (const vec3& at : {vec3(0, 1, 0), vec3(45, 1, 0)}) {
    hero->teleport(at);
    for (int i = 0; i < 120; ++i) {
      tree->step_fixed();
      const vec3 c = hero->camera->global_position();
      ASSERT_GE(c.y, std::max(world->get_height(c.x, c.z), 0.0f) + 1.0f - 1e-3f) << "over the grass, at x " << at.x;
    }
  }
}

TEST_F(PlayerTest, ClickRayPicksACharacterOverTheTerrain) {
  auto npc = std::make_unique<NPC>();
  npc->npc_id = "pedro";
  npc->world = world;
  npc->set_position(vec3(0.0f, 1.0f, -7.0f));
  NPC* pedro = scene->add_child(std::move(npc));
  steps(20);
  const vec2 screen = hero->camera->unproject_position(pedro->global_position() + vec3(0, 0.9f, 0),
                                                        hero->viewport_size());
  hero->_click_at(screen, false);
  EXPECT_TRUE(hero->has_move_target);
  EXPECT_EQ(hero->move_target_node.get(), pedro);
  EXPECT_FALSE(hero->marker->is_visible());  // a target goal has no marker
  seconds(4.0);
  // Arrived within clamp(0.6 x 2.4, 1.0, 1.8) = 1.44 m and talked.
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_LE(hdist(hero->global_position(), pedro->global_position()), 1.5f);
  ASSERT_EQ(requests, std::vector<std::string>{"d_pedro"});
}

TEST_F(PlayerTest, ClickOnTheGroundWalksThereWithTheMarker) {
  const vec3 goal = world->ground(3.0f, -6.0f);
  const vec2 screen = hero->camera->unproject_position(goal, hero->viewport_size());
  hero->_click_at(screen, true);
  ASSERT_TRUE(hero->has_move_target);
  EXPECT_TRUE(hero->move_run);
  EXPECT_TRUE(hero->marker->is_visible());
  EXPECT_NEAR(hero->marker->global_position().y, goal.y + 0.06f, 0.05f);
  EXPECT_LT(hdist(hero->move_target, goal), 0.1f);
  // Any move key cancels the walk.
  input->action_press("move_left");
  steps(2);
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_FALSE(hero->marker->is_visible());
  input->action_release("move_left");
  steps(2);
  hero->_click_at(screen, false);
  seconds(4.0);
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_FALSE(hero->marker->is_visible());
  EXPECT_LT(hdist(hero->global_position(), goal), 0.4f);
}

TEST_F(PlayerTest, BlockedWalkGivesUpOrStillInteracts) {
  auto* wall = scene->add<StaticBody3D>("Wall");
  wall->set_position(vec3(0.0f, 1.0f, -2.0f));
  wall->add_box(vec3(0.0f, 1.0f, 0.0f), vec3(6.0f, 2.0f, 0.4f));
  steps(2);
  // A ground goal behind the wall: given up after 0.8 s of standing.
  hero->has_move_target = true;
  hero->move_target = vec3(0.0f, 1.0f, -8.0f);
  seconds(2.0);
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_GT(hero->global_position().z, -2.0f);
  // A target just behind the wall but within its reach is still used.
  auto* well = thing("poco", vec3(0.0f, 1.5f, -3.4f), 3.0f);
  hero->teleport(vec3(0.0f, 1.0f, 0.5f));
  steps(10);
  hero->has_move_target = true;
  hero->move_target_node = well;
  seconds(2.5);
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_EQ(std::count(events.begin(), events.end(), "interact:poco"), 1);
}

TEST_F(PlayerTest, ScanScoresDistanceAndFacing) {
  hero->model->set_yaw(0.0f);  // facing +z
  const vec3 me = hero->global_position();
  auto* behind = thing("tras", me + vec3(0, 0, -1.0f));
  auto* ahead = thing("frente", me + vec3(0, 0, 1.5f));
  std::vector<Node3D*> seen;
  hero->interact_target_changed.connect([&](Node3D* t) { seen.push_back(t); });
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), ahead);
  ASSERT_EQ(seen.size(), 1u);
  hero->_scan_interactables();
  EXPECT_EQ(seen.size(), 1u);  // no change, no signal
  ahead->hide();
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), behind);  // hidden members are skipped
}

TEST_F(PlayerTest, AClickThroughATargetsBodyPicksIt) {
  // A ray that passes through an animal's body strikes the ground 2 m behind it, out of the
  // hit point's own reach; the call riding on it is still picked. A ray 2 m to its side picks
  // nothing, and nor does one passing over a pot on the ground: a pot has no body to go through.
  const vec3 p = hero->global_position() + vec3(0, 0, -6);
  Animal* animal = scene->add_child(Animal::make("cervo", false, nullptr));
  animal->set_global_position(p);
  Interactable* deer = animal->add_child(Interactable::make("cervo", "Chamar", "always", 2.8f));
  deer->set_position(vec3(0, 1.0f, 0));
  Interactable* ground_pot = thing("pote_no_chao", p + vec3(-3, 0, 0));
  const vec3 body = p + vec3(0, 0.8f, 0), back = vec3(0, 2, 5);
  struct Case {
    vec3 side;
    bool picked;
  };
  for (const Case& c : {Case{{0, 0, 0}, true}, Case{{0.5f, 0, 0}, true}, Case{{0, 1.8f, 0}, true},
                        Case{{2, 0, 0}, false}, Case{{0, 3.2f, 0}, false}}) {
    const vec3 from = body + back + c.side, point = body - back * 0.4f + c.side;
    EXPECT_EQ(hero->pick_at(point, nullptr) != nullptr, false) << c.side.x << "," << c.side.y;
    EXPECT_EQ(hero->pick_at(point, nullptr, from) == deer, c.picked) << c.side.x << "," << c.side.y;
  }
  const vec3 over_pot = p + vec3(-3, 0.8f, 0);
  EXPECT_EQ(hero->pick_at(over_pot - back * 0.4f, nullptr, over_pot + back), nullptr);
  ground_pot->queue_free();
  // Nor one passing beside a villager with a body of its own: had it gone through, it would
  // have struck him.
  auto villager = std::make_unique<NPC>();
  villager->world = world;
  NPC* by_ray = scene->add_child(std::move(villager));
  by_ray->set_global_position(p + vec3(3.3f, 0, 0));
  const vec3 beside = p + vec3(3, 0.8f, 0);
  EXPECT_EQ(hero->pick_at(beside - back * 0.4f, nullptr, beside + back), nullptr);
  by_ray->queue_free();
  // What lies by the struck point still comes first.
  auto* pot = thing("pote", body - back * 0.4f + vec3(0.5f, -0.8f, 0));
  EXPECT_EQ(hero->pick_at(body - back * 0.4f, nullptr, body + back), pot);
}

TEST_F(PlayerTest, AClickThroughAnObjectsColliderlessModelPicksIt) {
  // A tent's cloth has no collider: the ray goes through it and strikes the ground 3 m behind,
  // out of reach of the tent's own point.
  const vec3 p = hero->global_position() + vec3(0, 0, -8);
  Interactable* tent = thing("tenda", p + vec3(0, 0.7f, 0), 3.0f);
  auto* cloth = scene->add<MeshInstance3D>("Mesh", make_box_mesh(vec3(3.0f, 2.0f, 3.0f)));
  cloth->set_global_position(p + vec3(0, 1.0f, 0));
  tent->drawn = cloth;
  const vec3 back(0, 2, 5);
  struct Case {
    vec3 aim;  // where the ray passes, beside the cloth's centre
    bool picked;
  };
  for (const Case& c : {Case{{0, 0, 0}, true}, Case{{1.2f, 0.5f, 0}, true}, Case{{2.0f, 0, 0}, false},
                        Case{{0, 2.6f, 0}, false}}) {
    const vec3 at = p + vec3(0, 1.0f, 0) + c.aim;
    const vec3 from = at + back, point = at - back * 0.6f;
    EXPECT_EQ(hero->pick_at(point, nullptr, from) == tent, c.picked) << c.aim.x << "," << c.aim.y;
  }
  // A hidden model is not there to click.
  const vec3 at = p + vec3(0, 1.0f, 0);
  cloth->hide();
  EXPECT_EQ(hero->pick_at(at - back * 0.6f, nullptr, at + back), nullptr);
}

TEST_F(PlayerTest, PastAStruckCharacterTheOneTheRayGoesThroughFirstIsPicked) {
  // A ray struck the body of a character 2 m behind another one it went through (a follower,
  // whose body the ray does not stop at). The one in front is picked; one the ray only grazes
  // leaves the struck character picked.
  auto make = [&](const std::string& id, const vec3& at) {
    auto npc = std::make_unique<NPC>();
    npc->npc_id = id;
    npc->world = world;
    npc->set_position(at);
    return scene->add_child(std::move(npc));
  };
  const vec3 foot = hero->global_position() + vec3(0, 0, -5);
  NPC* back = make("pedro", foot + vec3(0, 0, -2));
  const vec3 toward_camera = vec3(0, 1, 5);
  struct Case {
    float side;
    bool front_picked;
  };
  for (const Case& c : {Case{0.0f, true}, Case{0.3f, true}, Case{0.7f, false}}) {
    NPC* front = make("pedro", foot + vec3(c.side, 0, 0));
    front->set_collision_layer(0);  // a follower: the ray does not stop at it
    const vec3 from = foot + vec3(0, 0.9f, 0) + toward_camera;
    const vec3 point = foot + vec3(0, 0.9f, 0) - toward_camera * 0.35f;  // on the back one's body
    InteractionTarget* picked = hero->pick_at(point, back, from);
    EXPECT_EQ(picked, c.front_picked ? static_cast<InteractionTarget*>(front) : back) << c.side;
    front->queue_free();
    steps(1);
  }
}

TEST_F(PlayerTest, AClickOnTheQuestMarkerWalksToTheGroundUnderIt) {
  const vec3 goal = world->ground(2.0f, -8.0f);
  auto* mark = scene->add<Node3D>("Marcador");
  mark->add_to_group(Player::MARKER_GROUP);
  mark->set_global_position(goal);
  steps(1);
  // The diamond floats 2.2 m up; the ray through it strikes the ground far behind.
  const vec2 screen = hero->camera->unproject_position(goal + vec3(0, 2.2f, 0), hero->viewport_size());
  hero->_click_at(screen, false);
  ASSERT_TRUE(hero->has_move_target);
  EXPECT_LT(hdist(hero->move_target, goal), 0.1f);
  EXPECT_LT(hdist(hero->marker->global_position(), goal), 0.1f);
  // A hidden marker is no goal.
  mark->hide();
  hero->_click_at(screen, false);
  EXPECT_GT(hdist(hero->move_target, goal), 2.0f);
}

TEST_F(PlayerTest, ATargetThatGivesWayIsOfferedOnlyAlone) {
  hero->model->set_yaw(0.0f);  // facing +z
  const vec3 me = hero->global_position();
  auto* passer = thing("visitante", me + vec3(0, 0, 1.0f));
  passer->gives_way = true;
  auto* pot = thing("pote", me + vec3(0, 0, -2.0f));  // behind, farther: it still wins
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), pot);
  scene->remove_child(pot);
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), passer);
}

TEST_F(PlayerTest, AFollowerGivesWayUnlessTheStorySendsTheHeroToIt) {
  hero->model->set_yaw(0.0f);  // facing +z
  const vec3 me = hero->global_position();
  auto npc = std::make_unique<NPC>();
  npc->npc_id = "pedro";
  npc->world = world;
  NPC* pedro = scene->add_child(std::move(npc));
  pedro->set_global_position(me + vec3(0, 0, 1.0f));
  pedro->mode = "follow";
  auto* pot = thing("pote", me + vec3(0, 0, -2.0f));  // behind and farther
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), pot);
  // Told to talk to him, the companion is the nearer one again.
  QuestDef q;
  q.title = "Siga";
  QuestStage st;
  st.target = "pedro";
  st.tasks.push_back({"Falar com Pedro", "talk:pedro", 1});
  q.stages.push_back(st);
  PhaseContent c = lum_test::actor_content();
  c.quests.set("siga", q);
  game->set_phase_content("eden", c);
  game->set_phase("eden");
  game->register_target("pedro", pedro);
  game->start_quest("siga");
  game->tracked = "siga";
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), pedro);
  // One who stays at home never gave way.
  game->tracked.clear();
  pedro->mode = "idle";
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), pedro);
}

TEST_F(PlayerTest, ThePressThatEndsADialogueStartsNoOtherTalk) {
  thing("alvo", hero->global_position() + vec3(0, 0, 1));
  game->in_dialogue = true;
  steps(4);
  // The UI ends the dialogue on the press; the target is back before the next step.
  input->action_press("interact");
  game->in_dialogue = false;
  hero->_scan_interactables();
  ASSERT_NE(hero->interact_target.get(), nullptr);
  steps(1);
  input->action_release("interact");
  // A quick second press of a player skipping lines is still the dialogue's.
  steps(3);
  input->action_press("interact");
  steps(1);
  input->action_release("interact");
  EXPECT_TRUE(events.empty());
  // Once the grace has run out, the key talks again.
  seconds(Player::UNLOCK_GRACE);
  input->action_press("interact");
  steps(1);
  input->action_release("interact");
  EXPECT_EQ(events, std::vector<std::string>{"interact:alvo"});
}

TEST_F(PlayerTest, ScanReachInHeightAndRadius) {
  const vec3 me = hero->global_position();
  struct Case {
    vec3 offset;
    bool found;
  };
  for (Case c : {Case{{0, 3.9f, 1}, true}, Case{{0, -3.9f, 1}, true}, Case{{0, 4.0f, 1}, false},
                 Case{{0, -4.0f, 1}, false}, Case{{2.599f, 0, 0}, true}, Case{{2.6f, 0, 0}, false},
                 Case{{0, 0, -2.6f}, false}}) {
    auto* t = thing("alvo", me + c.offset);
    hero->_scan_interactables();
    EXPECT_EQ(hero->interact_target.get() == t, c.found) << c.offset.x << "," << c.offset.y << "," << c.offset.z;
    scene->remove_child(t);
    hero->_scan_interactables();
  }
}

TEST_F(PlayerTest, EveryLockEmptiesTheScan) {
  thing("alvo", hero->global_position() + vec3(0, 0, 1));
  struct Lock {
    const char* name;
    bool* flag;
    bool locked_value;
  };
  for (Lock l : {Lock{"playing", &game->playing, false}, Lock{"dialogue", &game->in_dialogue, true},
                 Lock{"menu", &game->menu_open, true}, Lock{"placing", &game->placing, true},
                 Lock{"cinematic", &hero->cinematic, true}}) {
    hero->_scan_interactables();
    ASSERT_NE(hero->interact_target.get(), nullptr);
    *l.flag = l.locked_value;
    EXPECT_TRUE(hero->interaction_locked()) << l.name;
    hero->_scan_interactables();
    EXPECT_EQ(hero->interact_target.get(), nullptr) << l.name;
    hero->interact_now();
    *l.flag = !l.locked_value;
  }
  EXPECT_TRUE(events.empty());
  // Within a scan interval of the lock's end the prompt is back.
  steps(8);
  EXPECT_NE(hero->interact_target.get(), nullptr);
}

TEST_F(PlayerTest, PlacementLocksOnlyInteraction) {
  thing("alvo", hero->global_position() + vec3(0, 0, 1));
  game->placing = true;
  EXPECT_TRUE(hero->interaction_locked());
  EXPECT_FALSE(hero->controls_locked());
  const vec3 start = hero->global_position();
  hero->yaw = FACE_EAST;
  input->action_press("move_forward");
  seconds(1.0);
  input->action_release("move_forward");
  EXPECT_GT(hero->global_position().x - start.x, 3.0f);
  EXPECT_EQ(hero->interact_target.get(), nullptr);
  // The other game locks stop moving too.
  game->placing = false;
  game->menu_open = true;
  EXPECT_TRUE(hero->controls_locked());
  game->menu_open = false;
}

TEST_F(PlayerTest, InteractKeyTurnsTheHeroAndUsesTheTarget) {
  thing("alvo", hero->global_position() + vec3(2.0f, 0.0f, 0.0f));
  hero->model->set_yaw(0.0f);
  steps(8);
  ASSERT_NE(hero->interact_target.get(), nullptr);
  input->action_press("interact");
  steps(1);
  input->action_release("interact");
  steps(3);
  EXPECT_EQ(events, std::vector<std::string>{"interact:alvo"});
  EXPECT_NEAR(hero->model->yaw(), float(PI) / 2.0f, 1e-4f);  // facing +x
}

class PrayerTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    sky = scene->add<SkySystem>();
    hero->sky = sky;
    game->notify.connect([this](std::string text, std::string kind) {
      if (kind == "pray") notices.push_back(text);
    });
  }
  int prays() const { return int(std::count(events.begin(), events.end(), "pray")); }
  float glow() const {
    return hero->model->_own_materials.empty() ? -1.0f : hero->model->_own_materials.front()->get_or("glow", 0.0f);
  }
  SkySystem* sky = nullptr;
  std::vector<std::string> notices;
};

TEST_F(PrayerTest, ThreeSecondsCountOnce) {
  input->action_press("pray");
  seconds(2.9);
  EXPECT_TRUE(hero->praying);
  EXPECT_DOUBLE_EQ(sky->time_scale, 40.0);
  EXPECT_EQ(prays(), 0);
  input->action_release("pray");
  steps(1);
  EXPECT_FALSE(hero->praying);
  EXPECT_DOUBLE_EQ(sky->time_scale, 1.0);
  EXPECT_EQ(prays(), 0);
  // Again from 0: exactly at 3 s it counts, and only once however long it lasts.
  input->action_press("pray");
  seconds(2.95);
  EXPECT_EQ(prays(), 0);
  seconds(0.05);
  EXPECT_EQ(prays(), 1);
  seconds(3.0);
  EXPECT_EQ(prays(), 1);
  input->action_release("pray");
  steps(1);
  ASSERT_EQ(notices.size(), 2u);  // one notice at each start
  EXPECT_EQ(notices[0], "Jesus se retira para orar ao Pai. O tempo passa...");
  hero->hero_name = "Adão";
  input->action_press("pray");
  steps(1);
  EXPECT_EQ(notices.back(), "Adão se ajoelha e ora ao Criador. O tempo passa...");
  input->action_release("pray");
}

TEST_F(PrayerTest, GlowAndAura) {
  input->action_press("pray");
  seconds(1.0);
  EXPECT_NEAR(hero->aura->energy, 0.8f, 1e-4f);
  if (glow() >= 0.0f) {
    EXPECT_FLOAT_EQ(glow(), 0.35f);
  }
  input->action_release("pray");
  seconds(1.0);
  EXPECT_NEAR(hero->aura->energy, 0.0f, 1e-4f);
  if (glow() >= 0.0f) {
    EXPECT_FLOAT_EQ(glow(), 0.0f);
  }
  // At night the hero's aura glows softly, unless the hero has none.
  sky->set_time(23.0);
  seconds(1.0);
  EXPECT_NEAR(hero->aura->energy, 0.22f, 1e-4f);
  hero->night_aura = false;
  seconds(1.0);
  EXPECT_NEAR(hero->aura->energy, 0.0f, 1e-4f);
}

TEST_F(PrayerTest, NotInTheAirNorWhileLocked) {
  hero->teleport(vec3(0.0f, 4.0f, 0.0f));
  input->action_press("pray");
  steps(3);
  EXPECT_FALSE(hero->praying);
  land();
  steps(1);
  EXPECT_TRUE(hero->praying);  // from the landing on
  hero->cinematic = true;
  steps(1);
  EXPECT_FALSE(hero->praying);  // a lock ends it
  EXPECT_DOUBLE_EQ(sky->time_scale, 1.0);
  hero->cinematic = false;
  input->action_release("pray");
}

TEST_F(PrayerTest, TakingASeatEndsThePrayer) {
  input->action_press("pray");
  seconds(1.0);
  ASSERT_TRUE(hero->praying);
  auto* seat = scene->add<Node3D>("Seat");
  seat->set_position(vec3(5.0f, 1.0f, 5.0f));
  hero->sit_on(seat);
  EXPECT_FALSE(hero->praying);
  EXPECT_DOUBLE_EQ(sky->time_scale, 1.0);
  if (glow() >= 0.0f) {
    EXPECT_FLOAT_EQ(glow(), 0.0f);
  }
  seconds(4.0);  // the key still held: no prayer while seated
  EXPECT_FALSE(hero->praying);
  EXPECT_EQ(prays(), 0);
  input->action_release("pray");
}

TEST_F(PlayerTest, ShallowWaterSlowsDeepWaterStops) {
  hero->teleport(world->ground(21.0f, 0.0f));
  hero->yaw = FACE_EAST;
  input->action_press("move_forward");
  seconds(0.6);
  EXPECT_NEAR(hero->velocity.x, 0.6f * Player::WALK, 0.05f);
  seconds(5.0);
  EXPECT_LT(hero->global_position().x, 30.0f);  // halted at the brink
  EXPECT_GT(hero->global_position().x, 28.0f);
  EXPECT_NEAR(hero->velocity.x, 0.0f, 0.01f);
  // Walking on water lifts every water rule.
  game->set_flag("andar_sobre_aguas");
  seconds(2.0);
  EXPECT_GT(hero->global_position().x, 33.0f);
  EXPECT_NEAR(hero->velocity.x, Player::WALK, 0.05f);
  input->action_release("move_forward");
}

TEST_F(PlayerTest, PushedIntoDeepWaterGoesBackToTheLastSafePoint) {
  hero->teleport(world->ground(10.0f, 3.0f));
  steps(10);
  const vec3 safe = hero->last_safe_point();
  EXPECT_LT(hdist(safe, world->ground(10.0f, 3.0f)), 0.1f);
  hero->set_global_position(vec3(40.0f, 0.0f, 3.0f));  // a slide, not a teleport
  steps(1);
  EXPECT_LT(hdist(hero->global_position(), safe), 0.1f);
  // Falling out of the world lands on the safe point from 1 m above.
  hero->set_global_position(vec3(10.0f, -25.0f, 3.0f));
  steps(1);
  EXPECT_LT(hdist(hero->global_position(), safe), 0.1f);
  EXPECT_GT(hero->global_position().y, world->get_height(10.0f, 3.0f));
}

TEST_F(PlayerTest, ATeleportIntoDeepWaterNeverBecomesTheSafePoint) {
  hero->teleport(world->ground(10.0f, 3.0f));
  steps(10);
  const vec3 safe = hero->last_safe_point();
  hero->teleport(vec3(40.0f, 0.0f, 3.0f));  // afloat, as a save made in the boat
  EXPECT_EQ(hero->last_safe_point(), safe);
  steps(2);
  EXPECT_LT(hdist(hero->global_position(), safe), 0.1f) << "back ashore, not held in the water";
  // Walking on water, the lake is ground like any other.
  game->set_flag("andar_sobre_aguas");
  hero->teleport(vec3(40.0f, 0.0f, 3.0f));
  EXPECT_EQ(hero->last_safe_point(), vec3(40.0f, 0.0f, 3.0f));
}

TEST_F(PlayerTest, SeatCarriesTheHeroAndStandingUpKeepsTheFacing) {
  auto* boat = scene->add<Node3D>("Boat");
  boat->set_position(vec3(5.0f, 2.0f, 5.0f));
  auto* seat = boat->add<Node3D>("Seat");
  seat->set_position(vec3(0.0f, 0.5f, 1.0f));
  hero->model->set_yaw(0.3f);
  hero->yaw = 0.1f;
  hero->sit_on(seat);
  EXPECT_TRUE(hero->controls_locked());
  for (int i = 0; i < 30; ++i) {
    boat->set_position(boat->position() + vec3(0.05f, 0.0f, 0.0f));
    boat->set_yaw(0.02f * float(i));
    tree->step_fixed();
    const Transform3D a = hero->global_transform(), b = seat->global_transform();
    ASSERT_LT(glm::length(a.origin - b.origin), 1e-4f);
    ASSERT_LT(glm::length(a.basis[2] - b.basis[2]), 1e-4f);
  }
  EXPECT_NEAR(hero->yaw, 0.1f, 1e-6f);  // the camera does not turn with the seat
  const float seat_yaw = 0.02f * 29.0f;
  const float world_facing = hero->model->yaw() + seat_yaw;
  hero->stand_up(vec3(8.0f, 1.0f, 5.0f));
  EXPECT_FALSE(hero->is_seated());
  EXPECT_NEAR(hero->rotation().y, 0.0f, 1e-6f);
  EXPECT_NEAR(hero->model->yaw(), world_facing, 1e-4f);
  EXPECT_NEAR(hero->yaw, 0.1f + seat_yaw, 1e-4f);
  EXPECT_LT(hdist(hero->global_position(), vec3(8.0f, 1.0f, 5.0f)), 1e-4f);
  EXPECT_FALSE(hero->is_shape_disabled(0));
}

TEST_F(PlayerTest, TeleportAndFocus) {
  hero->_click_at(hero->camera->unproject_position(world->ground(2, -4), hero->viewport_size()), false);
  ASSERT_TRUE(hero->has_move_target);
  hero->teleport(vec3(-10.0f, 1.0f, 4.0f), 1.0f);
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_FLOAT_EQ(hero->yaw, 1.0f);
  EXPECT_NEAR(hero->model->yaw(), 1.0f + float(PI), 1e-5f);
  EXPECT_EQ(hero->last_safe_point(), vec3(-10.0f, 1.0f, 4.0f));
  EXPECT_NEAR(hero->pivot->global_position().y, 2.5f, 1e-4f);
  const float model_yaw = hero->model->yaw();
  hero->focus_camera(vec3(-10.0f, 1.0f, -20.0f));  // due north
  EXPECT_NEAR(hero->yaw, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(hero->model->yaw(), model_yaw);
}

TEST_F(PlayerTest, DoubleClickRunsAndAHeldButtonReAims) {
  const vec2 vp = hero->viewport_size();
  const vec2 a = hero->camera->unproject_position(world->ground(2.0f, -12.0f), vp);
  const vec2 b = hero->camera->unproject_position(world->ground(-6.0f, -14.0f), vp);
  input->dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, a, true));
  steps(1);
  ASSERT_TRUE(hero->has_move_target);
  EXPECT_TRUE(hero->move_run);
  EXPECT_TRUE(hero->is_running());
  const vec3 first = hero->move_target;
  EXPECT_LT(hdist(first, world->ground(2.0f, -12.0f)), 0.2f);
  // Held, with the pointer moved: the first re-aim after 0.3 s, still running.
  input->dispatch(InputEvent::mouse_motion(b, b - a));
  steps(17);
  EXPECT_EQ(hero->move_target, first);
  steps(2);
  EXPECT_GT(hdist(hero->move_target, first), 1.0f);
  EXPECT_TRUE(hero->move_run);
  // Then every 0.1 s.
  const vec2 c = hero->camera->unproject_position(world->ground(4.0f, -16.0f), vp);
  input->dispatch(InputEvent::mouse_motion(c, c - b));
  const vec3 second = hero->move_target;
  int changes = 0;
  vec3 last = second;
  for (int i = 0; i < 12; ++i) {
    tree->step_fixed();
    if (hero->move_target != last) ++changes;
    last = hero->move_target;
  }
  EXPECT_GE(changes, 1);
  input->dispatch(InputEvent::mouse_button(MOUSE_LEFT, false, c));
  steps(1);
  const vec3 kept = hero->move_target;
  steps(30);
  EXPECT_TRUE(!hero->has_move_target || hero->move_target == kept);  // released: no more re-aims
}

TEST_F(PlayerTest, PointerCaptureByClickToMoveSetting) {
  // Off: the first press outside a dialogue captures the pointer for mouse look.
  game->click_to_move = false;
  game->in_dialogue = true;
  input->dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, vec2(300, 200)));
  EXPECT_EQ(input->mouse_mode(), MouseMode::Visible);
  game->in_dialogue = false;
  input->dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, vec2(300, 200)));
  EXPECT_EQ(input->mouse_mode(), MouseMode::Captured);
  // On: only a right or middle drag captures it, and the release puts the pointer back.
  input->set_mouse_mode(MouseMode::Visible);
  game->click_to_move = true;
  input->dispatch(InputEvent::mouse_button(MOUSE_LEFT, false, vec2(300, 200)));
  input->dispatch(InputEvent::mouse_button(MOUSE_RIGHT, true, vec2(400, 250)));
  EXPECT_EQ(input->mouse_mode(), MouseMode::Captured);
  const float yaw0 = hero->yaw;
  input->dispatch(InputEvent::mouse_motion(vec2(600, 250), vec2(200, 0)));
  EXPECT_LT(hero->yaw, yaw0);  // the drag turns the camera
  input->dispatch(InputEvent::mouse_button(MOUSE_RIGHT, false, vec2(600, 250)));
  EXPECT_EQ(input->mouse_mode(), MouseMode::Visible);
  EXPECT_EQ(input->mouse_position(), vec2(400, 250));
  // Nothing while a menu is open or play is not running.
  game->menu_open = true;
  EXPECT_FALSE(input->dispatch(InputEvent::mouse_wheel(vec2(0, 1), vec2(1, 1))));
  game->menu_open = false;
  game->playing = false;
  EXPECT_FALSE(input->dispatch(InputEvent::mouse_wheel(vec2(0, 1), vec2(1, 1))));
  game->playing = true;
  // In touch mode the mouse events made up from touches belong to the touch controls.
  game->touch_mode = true;
  InputEvent emulated = InputEvent::mouse_button(MOUSE_RIGHT, true, vec2(10, 10));
  emulated.emulated = true;
  EXPECT_FALSE(input->dispatch(emulated));
  EXPECT_EQ(input->mouse_mode(), MouseMode::Visible);
  game->touch_mode = false;
}

TEST_F(PlayerTest, HoverCursorOverWhatCanBeUsed) {
  auto npc = std::make_unique<NPC>();
  npc->npc_id = "pedro";
  npc->set_position(vec3(0.0f, 1.0f, -7.0f));
  NPC* pedro = scene->add_child(std::move(npc));
  steps(10);
  const vec2 vp = hero->viewport_size();
  const vec2 on = hero->camera->unproject_position(pedro->global_position() + vec3(0, 0.9f, 0), vp);
  input->dispatch(InputEvent::mouse_motion(on, vec2(0)));
  steps(7);
  EXPECT_TRUE(hero->_hovering);
  EXPECT_EQ(input->default_cursor(), CursorShape::PointingHand);
  const vec2 off = hero->camera->unproject_position(world->ground(6.0f, -8.0f), vp);
  input->dispatch(InputEvent::mouse_motion(off, off - on));
  steps(7);
  EXPECT_FALSE(hero->_hovering);
  EXPECT_EQ(input->default_cursor(), CursorShape::Arrow);
}

TEST_F(PlayerTest, ClickOnTheShownTargetUsesItAtOnceAlsoSeated) {
  auto npc = std::make_unique<NPC>();
  npc->npc_id = "pedro";
  npc->set_position(vec3(0.0f, 1.0f, -2.0f));
  NPC* pedro = scene->add_child(std::move(npc));
  auto* seat = scene->add<Node3D>("Seat");
  seat->set_position(vec3(0.0f, 1.0f, 0.0f));
  hero->sit_on(seat);
  steps(10);
  ASSERT_EQ(hero->interact_target.get(), pedro);
  const vec2 at = hero->camera->unproject_position(pedro->global_position() + vec3(0, 0.9f, 0), hero->viewport_size());
  hero->_click_at(at, false);
  EXPECT_EQ(requests, std::vector<std::string>{"d_pedro"});
  EXPECT_FALSE(hero->has_move_target);
  // Seated, a click on the ground starts no walk.
  finish_dialogue();
  steps(20);
  hero->_click_at(hero->camera->unproject_position(world->ground(5, -9), hero->viewport_size()), false);
  EXPECT_FALSE(hero->has_move_target);
}

TEST_F(PlayerTest, ToggleRunKeyFlipsTheSetting) {
  std::vector<std::string> notices;
  game->notify.connect([&](std::string text, std::string) { notices.push_back(text); });
  input->dispatch(InputEvent::key(SDL_SCANCODE_R, true));
  EXPECT_TRUE(game->always_run);
  input->dispatch(InputEvent::key(SDL_SCANCODE_R, false));
  input->dispatch(InputEvent::key(SDL_SCANCODE_R, true));
  EXPECT_FALSE(game->always_run);
  EXPECT_EQ(notices.size(), 2u);
  // The jump key arms the buffer.
  input->dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  steps(2);
  EXPECT_GT(hero->velocity.y, 3.0f);
}

TEST_F(PlayerTest, CrownsHoldTheArmOffOnlyBeyondItsSoftReach) {
  // An arm high over the ground reaching along +z; a crown-like box across it at some distance.
  auto* arm = scene->add<SpringArm3D>("Arm");
  arm->set_position(vec3(0.0f, 30.0f, 0.0f));
  arm->spring_length = 6.5f;
  arm->mask = 1;
  arm->soft_mask = CAMERA_ONLY_LAYER;
  arm->add<Node3D>("Cam");
  struct Case {
    std::uint32_t layer;
    float at;     // the box's near face, metres along the arm
    bool pulled;  // the arm stops short of the box
  };
  for (const Case& c : {Case{CAMERA_ONLY_LAYER, 4.0f, true}, Case{CAMERA_ONLY_LAYER, 1.0f, false},
                        Case{1u, 1.0f, true}, Case{4u, 4.0f, false}}) {
    auto* box = scene->add<StaticBody3D>("Box");
    box->set_collision_layer(c.layer);
    box->add_box(vec3(0.0f, 30.0f, c.at + 0.5f), vec3(4.0f, 4.0f, 1.0f));
    arm->update();
    if (c.pulled)
      EXPECT_LT(arm->hit_length(), c.at) << c.layer << " " << c.at;
    else
      EXPECT_FLOAT_EQ(arm->hit_length(), 6.5f) << c.layer << " " << c.at;
    scene->remove_child(box);
  }
  EXPECT_EQ(hero->spring->soft_mask, CAMERA_ONLY_LAYER);
  EXPECT_EQ(hero->spring->mask & CAMERA_ONLY_LAYER, 0u);
}

TEST_F(PlayerTest, ArmLengthEasesToTheZoomAndTheShakeOffsetShiftsTheCamera) {
  seconds(2.0);
  EXPECT_NEAR(hero->spring->spring_length, hero->zoom, 1e-3f);
  hero->spring->spring_length = 2.0f;  // as the automation runs set it
  steps(1);
  EXPECT_LT(hero->spring->spring_length, 3.0f);
  seconds(2.0);
  EXPECT_NEAR(hero->spring->spring_length, hero->zoom, 1e-3f);
  const vec3 still = hero->camera->global_position();
  hero->camera->h_offset = 0.5f;
  steps(1);
  const vec3 right = hero->camera->global_transform().basis[0];
  EXPECT_NEAR(glm::dot(hero->camera->global_position() - still, right), 0.5f, 0.02f);
  hero->camera->h_offset = 0.0f;
  steps(1);
  EXPECT_LT(glm::length(hero->camera->global_position() - still), 0.02f);
}

// A dialogue's camera looks past the hero: the speaker lies SPEAKER_SIDE off the line through
// the hero, on the side nearer the camera's yaw, and the camera sees it clear of the hero's head.
TEST_F(PlayerTest, DialogueFocusKeepsTheSpeakerBesideTheHero) {
  struct Case {
    vec3 offset;
    float yaw_before, yaw_after;
  };
  const float s = Player::SPEAKER_SIDE, half = float(PI) / 2.0f;
  const Case cases[] = {
      {vec3(0.0f, 0.0f, -3.0f), 0.2f, s},
      {vec3(0.0f, 0.0f, -3.0f), -0.2f, -s},
      {vec3(0.0f, 0.0f, 2.0f), 3.0f, float(PI) - s},  // behind the camera: the turn goes the short way
      {vec3(3.0f, 0.0f, 0.0f), float(PI), -half - s},
      {vec3(-1.5f, 0.0f, 1.5f), 0.0f, 3.0f * float(PI) / 4.0f - s},
  };
  auto wrapped = [](float a) { return float(fposmod(double(a) + PI, TAU) - PI); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.z << " yaw " << c.yaw_before);
    hero->yaw = c.yaw_before;
    const vec3 speaker = hero->global_position() + c.offset;
    hero->focus_on_speaker(speaker);
    EXPECT_NEAR(wrapped(hero->yaw - c.yaw_after), 0.0f, 1e-4f);
    seconds(0.5);
    const vec3 cam = hero->camera->global_position();
    const vec3 head = hero->global_position() + vec3(0.0f, 1.6f, 0.0f);
    const vec3 to_speaker = glm::normalize(speaker + vec3(0.0f, 1.6f, 0.0f) - cam);
    EXPECT_GT(std::acos(glm::dot(to_speaker, glm::normalize(head - cam))), 0.08f) << "hidden behind the hero";
    EXPECT_GT(glm::dot(to_speaker, -vec3(hero->camera->global_transform().basis[2])), 0.9f) << "out of view";
  }
}

// A third person standing between the dialogue camera and the hero sends the camera to the
// speaker's other side; one standing clear leaves it where it was.
TEST_F(PlayerTest, DialogueFocusKeepsAThirdPersonOutOfTheShot) {
  const float s = Player::SPEAKER_SIDE;
  const vec3 me = hero->global_position();
  const vec3 speaker = me + vec3(0.0f, 0.0f, -3.0f);
  // Where the arm reaches at the nearer side's yaw, flat from the hero.
  const vec3 arm = rot_y(s) * vec3(0.0f, 0.0f, hero->zoom * std::cos(hero->pitch));
  struct Case {
    vec3 at;
    float yaw_after;
  };
  for (const Case& c : {Case{me + arm * 0.3f, -s}, Case{me + arm * 0.3f + vec3(2.5f, 0, 0), s}}) {
    auto npc = std::make_unique<NPC>();
    npc->npc_id = "pedro";
    npc->world = world;
    npc->set_position(c.at);
    NPC* third = scene->add_child(std::move(npc));
    hero->yaw = 0.2f;
    hero->focus_on_speaker(speaker);
    EXPECT_NEAR(float(fposmod(double(hero->yaw - c.yaw_after) + PI, TAU) - PI), 0.0f, 1e-4f) << c.at.x;
    third->queue_free();
    steps(1);
  }
}

// A wall close behind pushes the arm, and so the camera, into the hero's head: the figure fades
// and its hair goes, and both come back once the arm is free again.
TEST_F(PlayerTest, CameraPushedIntoTheHeadFadesTheHero) {
  hero->yaw = 0.0f;  // the arm reaches toward +z
  hero->pitch = -0.32f;
  seconds(1.0);
  ASSERT_TRUE(hero->model);
  MeshInstance3D* hair = hero->model->find<MeshInstance3D>("Hair");
  ASSERT_TRUE(hair);
  EXPECT_EQ(hero->model->fade(), 0.0f);
  EXPECT_TRUE(hair->is_visible());
  auto* wall = scene->add<StaticBody3D>("Wall");
  wall->set_position(hero->global_position() + vec3(0.0f, 0.0f, 0.9f));
  wall->add_box(vec3(0.0f, 2.0f, 0.25f), vec3(6.0f, 4.0f, 0.5f));
  seconds(0.5);
  EXPECT_EQ(hero->model->fade(), 1.0f);
  EXPECT_FALSE(hair->is_visible());
  wall->set_collision_layer(0);
  seconds(1.5);
  EXPECT_EQ(hero->model->fade(), 0.0f);
  EXPECT_TRUE(hair->is_visible());
}

// Under a low roof the arm looking down from above meets the roof over the hero's head: the
// view lowers until the arm reaches out beneath it, and rises to the player's pitch outside.
TEST_F(PlayerTest, UnderALowRoofTheViewLowersInsteadOfFoldingIntoTheHead) {
  hero->yaw = 0.0f;
  hero->pitch = -0.6f;
  seconds(1.0);
  const float ground = hero->global_position().y;
  auto* roof = scene->add<StaticBody3D>("Roof");
  roof->set_position(hero->global_position());
  roof->add_box(vec3(0.0f, 2.6f, 0.0f), vec3(16.0f, 0.1f, 16.0f));  // too wide to look past
  seconds(1.5);
  const vec3 cam = hero->camera->global_position();
  EXPECT_GE(glm::length(cam - hero->pivot->global_position()), Player::SHORT_ARM - 0.05f);
  EXPECT_LT(cam.y, ground + 2.55f);  // beneath the roof
  EXPECT_GT(hero->view_pitch(), hero->pitch);
  EXPECT_FLOAT_EQ(hero->pitch, -0.6f);  // the player's own pitch is kept
  EXPECT_EQ(hero->model->fade(), 0.0f);
  roof->set_collision_layer(0);
  seconds(1.5);
  EXPECT_FLOAT_EQ(hero->view_pitch(), hero->pitch);
  EXPECT_GT(glm::length(hero->camera->global_position() - hero->pivot->global_position()), 6.0f);
}

// The hero draws merged too: every new look is merged again, an item held at a hand bone
// stays drawn apart, and the prayer's glow reaches the merged surfaces.
TEST_F(PlayerTest, EveryLookDrawsMergedWithItsHeldItemApart) {
  const struct {
    const char* what;
    std::optional<CharacterSpec> look;
  } cases[] = {{"the first look", std::nullopt},
               {"transplanted head", Characters::abraao()},
               {"hooded with a cape", Characters::sara()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.look) hero->set_character(*c.look, "Outro");
    int models = 0;
    for (const auto& ch : hero->children()) models += dynamic_cast<CharacterModel*>(ch.get()) != nullptr;
    EXPECT_EQ(models, 1);
    SkinnedMeshInstance3D* merged = hero->model->merged();
    ASSERT_TRUE(merged);
    Skeleton* sk = hero->model->skeleton;
    ASSERT_GE(sk->find_bone("handslot.r"), 0);
    auto* slot = sk->add<BoneAttachment>("Balde", "handslot.r");
    auto* item = slot->add<MeshInstance3D>("Mesh", std::make_shared<Mesh>());
    int drawn_skinned = 0;
    hero->walk([&](Node* x) {
      if (auto* sm = dynamic_cast<SkinnedMeshInstance3D*>(x)) drawn_skinned += sm->is_visible_in_tree();
    });
    EXPECT_EQ(drawn_skinned, 1);
    EXPECT_TRUE(item->is_visible_in_tree());
    EXPECT_EQ(hero->model->merged(), merged);
    hero->model->set_glow(0.35f);
    for (std::size_t i = 0; i < merged->mesh->surfaces.size(); ++i)
      EXPECT_FLOAT_EQ(merged->material_for(i)->get_or<float>("glow", -1.0f), 0.35f) << i;
    hero->model->set_glow(0.0f);
  }
}
