// A scripted walk on the Galilee world, drawn offscreen: the hero walks 20 m on held keys,
// jumps, walks to a clicked ground point, halts at the lake's deep water, and a character with
// a dialogue rule talks and then counts its talk.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/actors_fixture.h"
#include "actors/character_model.h"
#include "actors/npc.h"
#include "engine/render/label3d.h"
#include "engine/render/camera.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/visual.h"
#include "tools/world_view/galilee_view.h"

namespace lum {
namespace {

constexpr int W = 320, H = 180;

float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

class GalileeActors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { window_ = GlWindow::create_offscreen(W, H).release(); }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "no offscreen GL context";
    Game::set_platform("linux");
    view = make_galilee_view(false);
    input = std::make_unique<Input>();
    input->attach(view->tree);
    input->set_window_size(vec2(W, H));
    game = Game::install(view->tree, {}, Game::Config{lum_test::scratch_dir(), "/nonexistent-content"});
    game->set_phase_content("eden", lum_test::actor_content());
    game->set_phase("eden");
    game->playing = true;
    game->click_to_move = true;
    game->dialogue_requested.connect([this](std::string id, Node* speaker) {
      dialogue = id;
      speaker_ = speaker;
      game->in_dialogue = true;
    });
    game->event_emitted.connect([this](std::string ev) { events.push_back(ev); });
    auto p = std::make_unique<Player>();
    p->world = view->world;
    p->sky = view->sky;
    hero = view->scene->add_child(std::move(p));
    game->player = hero;
    start = spawn_point(*view->world) + vec3(0.0f, 0.1f, 0.0f);
    hero->teleport(start, 0.0f);
    steps(30);
  }
  void TearDown() override {
    view.reset();
    input.reset();
    Game::set_platform("");
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) view->tree.step_fixed();
  }
  // Draws a frame through the hero's camera; true when it shows more than one colour.
  bool draw() {
    renderer.render(view->tree, W, H, false);
    Image img = renderer.capture();
    const Color a = img.get_pixel(W / 2, H / 2), b = img.get_pixel(W / 2, H / 8);
    return glm::length(vec3(a) - vec3(b)) > 0.02f;
  }
  // Camera yaw that looks from the hero toward a point.
  float yaw_to(const vec3& p) const {
    const vec3 d = p - hero->global_position();
    return std::atan2(-d.x, -d.z);
  }

  static inline GlWindow* window_ = nullptr;
  std::unique_ptr<GalileeView> view;
  std::unique_ptr<Input> input;
  Renderer renderer;
  Game* game = nullptr;
  Player* hero = nullptr;
  vec3 start{0.0f};
  std::string dialogue;
  Weak<Node> speaker_;
  std::vector<std::string> events;
};

TEST_F(GalileeActors, WalkJumpClickAndTheLakeShore) {
  ASSERT_TRUE(hero->camera->is_current());
  EXPECT_TRUE(draw());

  // 20 m on held keys, toward the lake.
  hero->yaw = yaw_to(vec3(World::LAKE_CENTER.x, 0.0f, World::LAKE_CENTER.y));
  input->action_press("move_forward");
  int n = 0;
  while (hdist(hero->global_position(), start) < 20.0f && n < 60 * 8) {
    view->tree.step_fixed();
    ++n;
  }
  input->action_release("move_forward");
  EXPECT_GE(hdist(hero->global_position(), start), 20.0f);
  EXPECT_LT(n, 60 * 6) << "about 4.3 m/s";
  steps(60);

  // A jump leaves the ground and lands again.
  ASSERT_TRUE(hero->is_on_floor());
  const float ground = view->world->get_height(hero->global_position().x, hero->global_position().z);
  float top = 0.0f;
  hero->queue_jump();
  for (int i = 0; i < 90; ++i) {
    view->tree.step_fixed();
    top = std::max(top, hero->global_position().y - ground);
  }
  EXPECT_GT(top, 0.9f);
  EXPECT_TRUE(hero->is_on_floor());

  // A click on the ground 8 m ahead walks there.
  const vec3 me = hero->global_position();
  const vec3 fwd(-std::sin(hero->yaw), 0.0f, -std::cos(hero->yaw));
  const vec3 goal = view->world->ground(me.x + fwd.x * 8.0f + 2.0f, me.z + fwd.z * 8.0f);
  hero->_click_at(hero->camera->unproject_position(goal, vec2(W, H)), false);
  ASSERT_TRUE(hero->has_move_target);
  EXPECT_TRUE(hero->marker->is_visible());
  EXPECT_TRUE(draw());
  for (int i = 0; i < 60 * 6 && hero->has_move_target; ++i) view->tree.step_fixed();
  EXPECT_FALSE(hero->has_move_target);
  EXPECT_LT(hdist(hero->global_position(), goal), 0.8f);

  // Toward the lake's middle from its western shore: the hero halts where the water deepens.
  const World& w = *view->world;
  vec3 shore(0.0f);
  for (float x = World::LAKE_CENTER.x; x > -200.0f; x -= 0.5f)
    if (w.get_height(x, World::LAKE_CENTER.y) > 0.5f) {
      shore = w.ground(x - 12.0f, World::LAKE_CENTER.y);
      break;
    }
  hero->teleport(shore + vec3(0, 0.1f, 0), -float(PI) / 2.0f);  // looking along +x
  steps(20);
  const vec3 before = hero->last_safe_point();
  input->action_press("move_forward");
  float lowest = 10.0f, furthest = shore.x;
  for (int i = 0; i < 60 * 20; ++i) {
    view->tree.step_fixed();
    const vec3 p = hero->global_position();
    lowest = std::min(lowest, w.get_height(p.x, p.z));
    ASSERT_GE(p.x, furthest - 0.5f) << "carried back ashore";
    furthest = std::max(furthest, p.x);
  }
  input->action_release("move_forward");
  EXPECT_GE(lowest, World::DEEP_WATER);
  EXPECT_LT(lowest, -0.25f) << "it did wade into the shallows";
  EXPECT_LT(glm::length(vec2(hero->velocity.x, hero->velocity.z)), 0.05f);
  EXPECT_NE(hero->last_safe_point(), before);
  EXPECT_TRUE(draw());
}

TEST_F(GalileeActors, ACharacterTalksThenCountsItsTalk) {
  auto n = std::make_unique<NPC>();
  n->npc_id = "pedro";
  n->display_name = "Pedro";
  n->spec = Characters::pedro();
  n->world = view->world;
  const vec3 at = view->world->ground(start.x, start.z - 2.0f);
  n->home = at;
  n->set_position(at + vec3(0, 0.1f, 0));
  NPC* pedro = view->scene->add_child(std::move(n));
  hero->model->set_yaw(float(PI));  // facing -z, toward Pedro
  steps(20);
  ASSERT_EQ(hero->interact_target.get(), pedro);
  EXPECT_TRUE(pedro->label->is_visible());
  EXPECT_TRUE(draw());
  input->action_press("interact");
  steps(1);
  input->action_release("interact");
  ASSERT_EQ(dialogue, "d_pedro");
  steps(30);
  EXPECT_EQ(hero->interact_target.get(), nullptr);  // no prompt during the dialogue
  EXPECT_TRUE(events.empty());
  // The dialogue box's end: the speaker first, then the dialogue's own event.
  InteractionTarget::of(speaker_.get())->dialogue_finished(dialogue);
  game->emit_event("dialog:" + dialogue);
  game->in_dialogue = false;
  EXPECT_EQ(events, (std::vector<std::string>{"talk:pedro", "dialog:d_pedro"}));
  steps(10);
  EXPECT_EQ(hero->interact_target.get(), pedro);
}

}  // namespace
}  // namespace lum
