// Gathering, quails and fishing in a headless scene: the resources with and without the axe, the
// flocks with and without the net, the fishing rolls and the rest of a post, the post search on
// synthetic shores, the cooldowns on the play clock, and the quails' flight from a running hero.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "life_fixture.h"
#include "actors/player.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/visual.h"
#include "engine/ui/ui.h"
#include "ui/vida_ui.h"
#include "vida/quail.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_spot.h"

namespace lum_test {
namespace {

// The controller with the fishing roll given by the test.
class GatherVida : public VidaNoCampo {
 public:
  std::deque<double> rolls;
  int rolled = 0;
  double _fish_roll() override {
    ++rolled;
    if (rolls.empty()) return VidaNoCampo::_fish_roll();
    const double r = rolls.front();
    rolls.pop_front();
    return r;
  }
};

// Land at 5 m; a strip of low shore (1 m) from x = 60 to 63, and a lake 2 m deep beyond x = 64.
float shore(float x, float) { return x < 60.0f ? 5.0f : x < 64.0f ? 1.0f : -2.0f; }
// A pond at (62, 0): 2 m deep within 3 m of its centre, a ring of low shore out to 8 m. Every
// spot fit for a post lies within about 21 m of every other: room for one post only.
float pond(float x, float z) {
  const float d = std::max(std::abs(x - 62.0f), std::abs(z));
  return d < 3.0f ? -2.0f : d < 8.0f ? 1.0f : 5.0f;
}
// The same strip of shore before water too shallow for fish.
float shallows(float x, float) { return x < 60.0f ? 5.0f : x < 64.0f ? 1.0f : -0.3f; }

class GatherTest : public LifeSceneTest {
 protected:
  void SetUp() override {
    LifeSceneTest::SetUp();
    content(PhaseContent{});
  }
  void make_life(FlatWorld::HeightFn fn = [](float, float) { return 5.0f; }) {
    make_scene(std::move(fn));
    make_hero(vec3(0.0f, 5.0f, 0.0f));
    make_director();
    vui = scene->add<VidaUI>();
    vida = scene->add<GatherVida>();
    vida->setup(world, loc, player, sky, director, vui);
    game->playing = true;
  }

  VidaUI* vui = nullptr;
  GatherVida* vida = nullptr;
};

// ---------------------------------------------------------------- wood and stone

TEST_F(GatherTest, TenResourcesWoodFirstEachOnItsOwnReservedDisc) {
  make_life();
  ASSERT_EQ(vida->resources.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const VidaNoCampo::ResourceEntry& r = vida->resources[i];
    EXPECT_EQ(r.kind, i < 5 ? "lenha" : "pedras");
    EXPECT_EQ(r.root->name(), "Vida_" + r.kind);
    EXPECT_TRUE(r.full->is_visible());
    EXPECT_FALSE(r.empty->is_visible());
    EXPECT_EQ(r.spot->name(), "Usar");
    EXPECT_FLOAT_EQ(r.spot->interact_radius, 2.2f);
    EXPECT_EQ(r.spot->anim, i < 5 ? "1H_Melee_Attack_Chop" : "PickUp");
    EXPECT_TRUE(r.spot->can_interact());
    const float d = hdist(r.root->global_position(), vida->hub);
    EXPECT_GE(d, 14.0f - 1e-3f);
    EXPECT_LE(d, 60.0f + 1e-3f);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(hdist(r.root->global_position(), vida->resources[j].root->global_position()), 3.2f - 1e-3f);
    // Its 2 m disc is kept clear of plants.
    const vec3 p = r.root->global_position();
    bool kept_clear = false;
    for (const ExclusionDisc& d : veg->exclusions)
      kept_clear = kept_clear || (glm::length(d.center - vec2(p.x, p.z)) < 1e-3f && d.r == 2.0f);
    EXPECT_TRUE(kept_clear) << i;
  }
}

// A click high on a dead tree, the way the camera looks down on it, lands on its trunk and picks
// its spot, so the walk there chops it; once cut, the stump lets the ray through, and the tree
// takes clicks again when it has grown back.
TEST_F(GatherTest, AClickHighOnADeadTreePicksItsSpot) {
  make_life();
  game->add_item("machado", 1);
  VidaNoCampo::ResourceEntry& tree_ = vida->resources[0];
  PhysicsWorld* w = PhysicsWorld::of(scene);
  ASSERT_NE(w, nullptr);
  const vec3 foot = tree_.root->global_position();
  auto click_at_height = [&](float h) -> InteractionTarget* {
    const vec3 from = foot + vec3(6.0f, 3.6f, 2.0f), at = foot + vec3(0.0f, h, 0.0f);
    const auto hit = w->ray_cast(from, from + (at - from) * 40.0f, 1u | 4u, {player});
    return hit ? player->pick_at(hit->point, hit->body) : nullptr;
  };
  for (float h : {0.6f, 1.4f, 2.1f}) EXPECT_EQ(click_at_height(h), tree_.spot) << h;
  vida->_use_resource(tree_);
  EXPECT_NE(click_at_height(2.1f), tree_.spot);
  seconds(VidaNoCampo::RESPAWN_RES + 1.0, 0.5);
  EXPECT_EQ(click_at_height(2.1f), tree_.spot);
}

TEST_F(GatherTest, WoodNeedsTheAxeStonesNeedNothingAndBothRegrowAfter120Seconds) {
  make_life();
  VidaNoCampo::ResourceEntry& tree_ = vida->resources[0];
  VidaNoCampo::ResourceEntry& heap = vida->resources[5];

  // No axe: only the notice.
  EXPECT_EQ(*tree_.spot->get_prompt(), "Cortar lenha (precisa de machado)");
  tree_.spot->interact(nullptr);
  EXPECT_EQ(last_toast(), "info: Você precisa de um Machado. Compre na loja do mercador.");
  EXPECT_EQ(game->item_count("madeira"), 0);
  EXPECT_TRUE(tree_.spot->can_interact());
  EXPECT_TRUE(tree_.full->is_visible());
  EXPECT_EQ(tree_.timer, 0.0);

  // Stones with no tool at all.
  EXPECT_EQ(*heap.spot->get_prompt(), "Juntar pedras");
  heap.spot->interact(nullptr);
  EXPECT_EQ(last_toast(), "info: +2 pedras");
  EXPECT_EQ(game->item_count("pedra"), 2);
  EXPECT_FALSE(heap.full->is_visible());
  EXPECT_TRUE(heap.empty->is_visible());
  EXPECT_FALSE(heap.spot->can_interact());
  EXPECT_EQ(heap.timer, VidaNoCampo::RESPAWN_RES);

  game->add_item("machado", 1);
  EXPECT_EQ(*tree_.spot->get_prompt(), "Cortar lenha");
  vida->_use_resource(tree_);
  EXPECT_EQ(last_toast(), "info: +2 madeiras");
  EXPECT_EQ(game->item_count("madeira"), 2);
  EXPECT_EQ(game->item_count("machado"), 1);  // a tool is never used up
  EXPECT_FALSE(tree_.full->is_visible());
  EXPECT_TRUE(tree_.empty->is_visible());
  EXPECT_FALSE(tree_.spot->can_interact());
  // A second use while it regrows gives nothing, even asked directly.
  vida->_use_resource(tree_);
  EXPECT_EQ(game->item_count("madeira"), 2);

  // The clock stands while play does not run.
  game->playing = false;
  seconds(200.0, 0.5);
  EXPECT_EQ(tree_.timer, VidaNoCampo::RESPAWN_RES);
  game->playing = true;

  seconds(119.5, 0.5);
  EXPECT_FALSE(tree_.spot->can_interact());
  EXPECT_FALSE(heap.spot->can_interact());
  seconds(1.0, 0.5);
  for (VidaNoCampo::ResourceEntry* r : {&tree_, &heap}) {
    EXPECT_EQ(r->timer, 0.0);
    EXPECT_TRUE(r->full->is_visible());
    EXPECT_FALSE(r->empty->is_visible());
    EXPECT_TRUE(r->spot->can_interact());
  }
  vida->_use_resource(tree_);
  EXPECT_EQ(game->item_count("madeira"), 4);
}

TEST_F(GatherTest, ARebuildLeavesTheCooldownsAsTheyAre) {
  make_life(shore);
  game->add_item("rede_caca", 1);
  game->add_item("rede_pesca", 1);
  ASSERT_FALSE(vida->fish_spots.empty());
  vida->_use_resource(vida->resources[5]);
  vida->_catch_quail(vida->quails[0]);
  vida->rolls = {0.9};
  vida->_fish(vida->fish_spots[0]);
  seconds(5.0, 0.5);
  vida->apply_state();
  EXPECT_NEAR(vida->resources[5].timer, 115.0, 1e-6);
  EXPECT_NEAR(vida->quails[0].timer, 55.0, 1e-6);
  EXPECT_NEAR(vida->fish_spots[0].timer, 15.0, 1e-6);
  EXPECT_FALSE(vida->resources[5].spot->can_interact());
  EXPECT_FALSE(vida->quails[0].spot->can_interact());
}

TEST_F(GatherTest, WhatIsGatheredSurvivesSaveAndLoad) {
  make_life();
  game->add_item("machado", 1);
  vida->_use_resource(vida->resources[0]);
  vida->_use_resource(vida->resources[6]);
  ASSERT_TRUE(game->save_game());
  game->vida = VidaState{};
  game->load_game();
  EXPECT_EQ(game->item_count("madeira"), 2);
  EXPECT_EQ(game->item_count("pedra"), 2);
  EXPECT_EQ(game->item_count("machado"), 1);
}

// ---------------------------------------------------------------- quails

TEST_F(GatherTest, ThreeFlocksOfFourRoundTheirCentres) {
  make_life();
  ASSERT_EQ(vida->quails.size(), 12u);
  for (std::size_t i = 0; i < vida->quails.size(); ++i) {
    const VidaNoCampo::QuailEntry& e = vida->quails[i];
    const vec3 home = e.node->home;
    EXPECT_EQ(home, vida->quails[i / 4 * 4].node->home);  // four to a flock
    const float d = hdist(home, vida->hub);
    EXPECT_GE(d, 25.0f - 1e-3f);
    EXPECT_LE(d, 80.0f + 1e-3f);
    const vec3 p = e.node->global_position();
    EXPECT_LE(std::abs(p.x - home.x), 2.5f);
    EXPECT_LE(std::abs(p.z - home.z), 2.5f);
    EXPECT_EQ(e.spot->parent(), e.node);
    EXPECT_EQ(e.spot->name(), "Codorna");
    EXPECT_FLOAT_EQ(e.spot->interact_radius, 1.8f);
    EXPECT_EQ(e.spot->anim, "PickUp");
    EXPECT_EQ(e.timer, 0.0);
  }
}

TEST_F(GatherTest, AQuailIsCaughtOnlyWithTheNetAndComesBackAMinuteLater) {
  make_life();
  VidaNoCampo::QuailEntry& e = vida->quails[1];
  EXPECT_EQ(*e.spot->get_prompt(), "Apanhar codorna (precisa de rede de caça)");
  e.spot->interact(nullptr);
  EXPECT_EQ(last_toast(), "info: Você precisa de uma Rede de caça. Compre na loja do mercador.");
  EXPECT_EQ(game->item_count("codorna"), 0);
  EXPECT_TRUE(e.node->is_visible());
  EXPECT_TRUE(e.spot->can_interact());

  game->add_item("rede_caca", 1);
  EXPECT_EQ(*e.spot->get_prompt(), "Apanhar codorna");
  e.spot->interact(nullptr);
  EXPECT_EQ(last_toast(), "info: Você apanhou uma codorna com a rede! (+1 codorna)");
  EXPECT_EQ(game->item_count("codorna"), 1);
  EXPECT_EQ(game->item_count("rede_caca"), 1);
  EXPECT_FALSE(e.node->is_visible());
  EXPECT_FALSE(e.node->is_processing());
  EXPECT_FALSE(e.spot->can_interact());
  EXPECT_EQ(e.timer, VidaNoCampo::RESPAWN_QUAIL);
  vida->_catch_quail(e);
  EXPECT_EQ(game->item_count("codorna"), 1);
  // Its neighbours stay free.
  EXPECT_TRUE(vida->quails[0].spot->can_interact());

  const vec3 caught_at = e.node->global_position();
  seconds(59.5, 0.5);
  EXPECT_FALSE(e.node->is_visible());
  EXPECT_EQ(e.node->global_position(), caught_at);  // frozen while caught
  seconds(1.0, 0.5);
  EXPECT_TRUE(e.node->is_visible());
  EXPECT_TRUE(e.node->is_processing());
  EXPECT_TRUE(e.spot->can_interact());
  EXPECT_EQ(e.timer, 0.0);
  // Set down within 2 m of its flock centre, on the ground.
  const vec3 p = e.node->global_position(), home = e.node->home;
  EXPECT_LE(std::abs(p.x - home.x), 2.0f + 0.01f);
  EXPECT_LE(std::abs(p.z - home.z), 2.0f + 0.01f);
  EXPECT_NEAR(p.y, 5.0f, 1e-4f);
}

// A bird of its own with its home at (10, 5, 0), 2 m from a hero standing at (6, 5, 0).
class QuailFlight : public GatherTest {
 protected:
  void SetUp() override {
    GatherTest::SetUp();
    make_scene();
    make_hero(vec3(6.0f, 5.0f, 0.0f));
    auto q = std::make_unique<Quail>();
    q->world = Weak<World>(world);
    q->home = vec3(10.0f, 5.0f, 0.0f);
    q->set_position(vec3(8.0f, 5.0f, 0.0f));
    bird = scene->add_child(std::move(q));
    game->playing = true;
  }
  // The hero's run mode and its speed; it does not move itself.
  void hero(bool run_mode, float speed) {
    game->always_run = run_mode;
    player->velocity = vec3(speed, 0.0f, 0.0f);
  }
  Quail* bird = nullptr;
  const vec3 flight_point{15.0f, 5.0f, 0.0f};  // 5 m from home, away from the hero
};

TEST_F(QuailFlight, ARunningHeroScaresTheBirdToTheFarSideOfItsFlock) {
  hero(true, Player::RUN);
  frames(1);
  EXPECT_NEAR(hdist(bird->target(), flight_point), 0.0f, 1e-4f);
  EXPECT_EQ(bird->wait(), 0.0f);
  float flap = 0.0f;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    flap = std::max(flap, std::abs(bird->wing(0)->rotation().z));
  }
  EXPECT_GT(bird->speed(), 2.5f);
  EXPECT_LE(bird->speed(), Quail::FLEE_SPEED);
  EXPECT_GT(flap, 0.1f);  // the wings beat above 2 m/s
  EXPECT_NEAR(bird->wing(1)->rotation().z, -bird->wing(0)->rotation().z, 1e-6f);
  EXPECT_GT(bird->global_position().x, 8.5f);
  EXPECT_NEAR(bird->global_position().y, 5.0f, 1e-4f);
  // It makes for the point and never runs past it.
  float furthest = 0.0f;
  for (int i = 0; i < 8 * 60; ++i) {
    frames(1);
    furthest = std::max(furthest, bird->global_position().x);
  }
  EXPECT_GT(furthest, flight_point.x - 0.2f);
  EXPECT_LE(furthest, flight_point.x + 1e-4f);
}

TEST_F(QuailFlight, AWalkingOrStandingHeroDoesNotScareIt) {
  struct Case {
    const char* what;
    bool run_mode;
    float speed;
  } cases[] = {
      {"walking", false, Player::WALK},
      {"standing", false, 0.0f},
      // Run mode on while standing still: not running at the bird.
      {"standing in run mode", true, 0.0f},
  };
  for (const Case& c : cases) {
    hero(c.run_mode, c.speed);
    seconds(1.0);
    EXPECT_GT(hdist(bird->target(), flight_point), 0.01f) << c.what;
    EXPECT_LE(bird->speed(), Quail::WALK_SPEED + 1e-4f) << c.what;
    EXPECT_LT(hdist(bird->target(), bird->home), bird->wander_radius) << c.what;
  }
}

TEST_F(QuailFlight, BeyondItsRangeTheBirdIsFrozen) {
  player->teleport(vec3(8.0f + 121.0f, 5.0f, 0.0f));
  const vec3 at = bird->global_position();
  seconds(10.0);
  EXPECT_EQ(bird->global_position(), at);
  EXPECT_EQ(bird->clock(), 0.0);
  player->teleport(vec3(8.0f + 100.0f, 5.0f, 0.0f));
  frames(3);
  EXPECT_GT(bird->clock(), 0.0);
}

// ---------------------------------------------------------------- fishing

TEST_F(GatherTest, TheCastsOutcomeFollowsItsRoll) {
  make_life(shore);
  ASSERT_FALSE(vida->fish_spots.empty());
  game->add_item("rede_pesca", 1);
  VidaNoCampo::FishSpotEntry& post = vida->fish_spots[0];
  const std::string full =
      "teaching: “Lançai a rede à direita do barco e achareis” (João 21:6). A rede veio cheia: +3 peixes!";
  struct Case {
    double roll;
    int fish;
    std::string toast;
  } cases[] = {
      {0.05, 3, full},
      {0.3, 1, "info: Você puxou a rede: +1 peixe!"},
      {0.5, 1, "info: Você puxou a rede: +1 peixe!"},
      {0.51, 2, "info: Você puxou a rede: +2 peixes!"},
      {0.79, 2, "info: Você puxou a rede: +2 peixes!"},
      {0.8, 0, "info: A rede voltou vazia. Tente de novo daqui a pouco!"},
  };
  for (const Case& c : cases) {
    post.timer = 0.0;
    const int64_t before = game->item_count("peixe");
    vida->rolls = {c.roll};
    vida->_fish(post);
    EXPECT_EQ(game->item_count("peixe") - before, c.fish) << c.roll;
    EXPECT_EQ(last_toast(), c.toast) << c.roll;
    EXPECT_EQ(post.timer, VidaNoCampo::FISH_COOLDOWN) << c.roll;
  }
  // Over evenly spread rolls: a tenth bring 3 fish, four tenths 1, three tenths 2, two tenths none.
  int by_count[4] = {0, 0, 0, 0};
  for (int i = 0; i < 1000; ++i) ++by_count[VidaNoCampo::fish_for_roll((i + 0.5) / 1000.0)];
  EXPECT_EQ(by_count[3], 100);
  EXPECT_EQ(by_count[1], 400);
  EXPECT_EQ(by_count[2], 300);
  EXPECT_EQ(by_count[0], 200);
}

TEST_F(GatherTest, APostRestsTwentySecondsAfterACastAndRefusesMeanwhile) {
  make_life(shore);
  ASSERT_FALSE(vida->fish_spots.empty());
  VidaNoCampo::FishSpotEntry& post = vida->fish_spots[0];
  EXPECT_EQ(post.root->name(), "Vida_pesca");
  EXPECT_EQ(post.spot->name(), "Pesca");
  EXPECT_FLOAT_EQ(post.spot->interact_radius, 2.6f);
  EXPECT_EQ(post.spot->anim, "Interact");

  // No net: the notice, and the post does not rest.
  EXPECT_EQ(*post.spot->get_prompt(), "Lançar a rede de pesca (precisa de rede)");
  post.spot->interact(nullptr);
  EXPECT_EQ(last_toast(), "info: Você precisa de uma Rede de pesca. Compre na loja do mercador.");
  EXPECT_EQ(post.timer, 0.0);
  EXPECT_EQ(vida->rolled, 0);

  game->add_item("rede_pesca", 1);
  EXPECT_EQ(*post.spot->get_prompt(), "Lançar a rede de pesca");
  vida->rolls = {0.3};
  post.spot->interact(nullptr);
  EXPECT_EQ(game->item_count("peixe"), 1);
  EXPECT_EQ(game->item_count("rede_pesca"), 1);
  EXPECT_FLOAT_EQ(post.ripple->scale().x, 0.4f);

  seconds(0.5, 0.1);
  EXPECT_EQ(*post.spot->get_prompt(), "Os peixes estão voltando... (20 s)");  // 19.5 rounded up
  vida->rolls = {0.05};
  vida->_fish(post);
  EXPECT_EQ(last_toast(), "info: Espere os peixes voltarem para perto da margem.");
  EXPECT_EQ(game->item_count("peixe"), 1);
  EXPECT_EQ(vida->rolled, 1);  // a refused cast rolls nothing
  EXPECT_TRUE(post.spot->can_interact());  // the spot stays open while the post rests
  EXPECT_NEAR(post.timer, 19.5, 1e-6);

  // The rings: out to 1.6 in 0.8 s, back to 1.0 by 1.2 s.
  seconds(0.3, 0.1);
  EXPECT_NEAR(post.ripple->scale().x, 1.6f, 0.05f);
  seconds(0.5, 0.1);
  EXPECT_NEAR(post.ripple->scale().x, 1.0f, 1e-4f);

  seconds(18.5, 0.5);
  EXPECT_GT(post.timer, 0.0);
  seconds(1.0, 0.5);
  EXPECT_EQ(post.timer, 0.0);
  EXPECT_EQ(*post.spot->get_prompt(), "Lançar a rede de pesca");
  vida->_fish(post);
  EXPECT_EQ(game->item_count("peixe"), 4);
}

TEST_F(GatherTest, PostsStandOnLowShoreNextToDeepWaterAtLeast25MetresApart) {
  make_life(shore);
  ASSERT_EQ(vida->fish_spots.size(), 3u);
  for (std::size_t i = 0; i < vida->fish_spots.size(); ++i) {
    const VidaNoCampo::FishSpotEntry& e = vida->fish_spots[i];
    const vec3 g = e.root->global_position();
    EXPECT_GE(g.y, VidaNoCampo::SHORE_MIN);
    EXPECT_LE(g.y, VidaNoCampo::SHORE_MAX);
    EXPECT_FLOAT_EQ(g.y, world->get_height(g.x, g.z));
    EXPECT_TRUE(vida->_clear_of_avoid(g, 1.0f));
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(hdist(g, vida->fish_spots[j].root->global_position()), VidaNoCampo::FISH_APART);
    // The rings float over deep water 3.5 or 5 m off, just above the still surface.
    const vec3 w = e.ripple->global_position();
    EXPECT_NEAR(w.y, 0.05f, 1e-4f);
    EXPECT_LT(world->get_height(w.x, w.z), VidaNoCampo::FISH_DEEP);
    const float reach = hdist(w, g);
    EXPECT_TRUE(std::abs(reach - 3.5f) < 1e-3f || std::abs(reach - 5.0f) < 1e-3f) << reach;
    // The net arm (the post's +x) points at the water.
    const auto* post = dynamic_cast<const MeshInstance3D*>(e.root->child(0));
    ASSERT_TRUE(post);
    const vec3 arm = post->global_transform().basis * vec3(1.0f, 0.0f, 0.0f);
    EXPECT_GT(glm::dot(glm::normalize(vec2(arm.x, arm.z)), glm::normalize(vec2(w.x - g.x, w.z - g.z))), 0.999f);
  }
}

TEST_F(GatherTest, PostsKeepTheirDistanceAndClearOfTheAvoidList) {
  make_life(pond);
  EXPECT_EQ(vida->fish_spots.size(), 1u);
  for (int i = 0; i < 5; ++i) EXPECT_LE(vida->_find_fish_posts().size(), 1u);
  // A disc over the whole pond leaves no room.
  vida->avoid.push_back({{62.0f, 0.0f, 0.0f}, 15.0f});
  EXPECT_TRUE(vida->_find_fish_posts().empty());
}

TEST_F(GatherTest, WithoutLowShoreByDeepWaterThereAreNoPosts) {
  struct Case {
    const char* what;
    FlatWorld::HeightFn fn;
  } cases[] = {
      {"all dry land", [](float, float) { return 5.0f; }},
      {"shore by shallow water", shallows},
  };
  for (const Case& c : cases) {
    make_life(c.fn);
    EXPECT_TRUE(vida->fish_spots.empty()) << c.what;
    EXPECT_TRUE(vida->_find_fish_posts().empty()) << c.what;
    tree->set_scene(nullptr);
    scene = tree->set_scene(std::make_unique<Node>("Main"));
  }
}

TEST_F(GatherTest, TheLayoutComesOutTheSameEveryTime) {
  make_life(shore);
  std::vector<vec3> first;
  for (const auto& r : vida->resources) first.push_back(r.root->global_position());
  for (const auto& q : vida->quails) first.push_back(q.node->global_position());
  for (const auto& f : vida->fish_spots) first.push_back(f.root->global_position());
  vida->queue_free();
  frames(1);
  auto* again = scene->add<GatherVida>();
  again->setup(world, loc, player, sky, director, vui);
  std::vector<vec3> second;
  for (const auto& r : again->resources) second.push_back(r.root->global_position());
  for (const auto& q : again->quails) second.push_back(q.node->global_position());
  for (const auto& f : again->fish_spots) second.push_back(f.root->global_position());
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace lum_test
