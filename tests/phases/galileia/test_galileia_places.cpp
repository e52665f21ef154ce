// The Galilee places on the real world: the keys the director and the automation read, with
// their types; the reach areas and targets; the crowds, the groups, the ford and the river;
// and the same layout on every build.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/sheep.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "galileia_scene.h"
#include "world/props.h"

namespace {

using namespace lum;
using namespace lum_test;
using Strings = std::vector<std::string>;

// Checks the layout that one GalileiaScene builds for the whole suite, held in the static s_ and
// read through loc(). The tests look things up by string key, and take many expected positions
// from the world's own place centres and heights, so those follow the terrain instead of fixed
// coordinates. Because the scene is shared, whatever one test changes is seen by the tests after
// it; the one that builds a second layout queues it for freeing and steps a frame before it ends.
class GalileiaPlacesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_ = std::make_unique<GalileiaScene>(false); }
  static void TearDownTestSuite() { s_.reset(); }
  static lum::GalileiaPlaces& loc() { return *s_->loc; }
  static inline std::unique_ptr<GalileiaScene> s_;
};

// Height is left out, so a distance measured over uneven ground still compares with the flat
// radius of a ring.
float flat_dist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

TEST_F(GalileiaPlacesTest, EveryKeyHasItsType) {
  const LocMap& n = loc().nodes;
  for (const char* k : {"maria", "pedro", "andre", "tiago", "joao_ap", "mestre_sala", "menino", "joao", "pastor"})
    EXPECT_NE(loc().npc(k), nullptr) << k;
  for (const char* k : {"maria_home", "maria_cana", "agua_batismo", "joao_home", "deserto_center", "pen_center",
                        "ovelha_home"})
    EXPECT_NE(n.get<vec3>(k), nullptr) << k;
  for (const char* k : {"mesa_pronta", "cesto_mesh"}) EXPECT_NE(n.node<MeshInstance3D>(k), nullptr) << k;
  for (int i = 0; i < 6; ++i) {
    auto* l = n.node<MeshInstance3D>("jar_liquid_" + std::to_string(i));
    ASSERT_NE(l, nullptr) << i;
    EXPECT_FALSE(l->is_visible());
    EXPECT_FALSE(l->cast_shadows);
  }
  const auto* mat = n.get<std::shared_ptr<Material>>("jar_liquid_mat");
  ASSERT_NE(mat, nullptr);
  // This compares the pointers, not the contents: an equal copy of the material would fail.
  EXPECT_EQ(n.node<MeshInstance3D>("jar_liquid_0")->material_override, *mat) << "one material for six jars";
  EXPECT_NE(n.node<Node3D>("barco"), nullptr);
  EXPECT_NE(n.node<Node3D>("target_multidao"), nullptr);
  ASSERT_NE(n.node<Node3D>("doze_cestos"), nullptr);
  EXPECT_FALSE(n.node<Node3D>("doze_cestos")->is_visible());
  EXPECT_EQ(n.node<Node3D>("doze_cestos")->child_count(), 12u);
  EXPECT_FALSE(n.node<Node3D>("mesa_pronta")->is_visible());
  EXPECT_NE(n.node<Sheep>("ovelha_sheep"), nullptr);

  const std::vector<Node3D*> seats = n.node_list<Node3D>("barco_seats");
  ASSERT_EQ(seats.size(), 5u);
  for (Node3D* s : seats) EXPECT_EQ(s->parent(), n.node<Node>("barco"));
  // position() is relative to the parent, so this is 2.0 along the boat's own z axis, wherever the
  // boat stands.
  EXPECT_FLOAT_EQ(seats[0]->position().z, 2.0f);
  EXPECT_FLOAT_EQ(seats[0]->position().y, Props::BOAT_THWART);

  Strings points = {"bancada", "talhas", "poco_cana", "acalmar", "pedra_sermao", "cesto", "ovelha"};
  // These points count from 1, while the jar_liquid_ keys above count from 0.
  for (int i = 1; i <= 6; ++i) points.push_back("talha_" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) points.push_back("grupo_" + std::to_string(i));
  for (const std::string& k : points) EXPECT_NE(n.node<Interactable>(k), nullptr) << k;
  // Being children of the boat and the sheep, these two points move along with them.
  EXPECT_EQ(n.node<Interactable>("acalmar")->parent(), n.node<Node>("barco"));
  EXPECT_EQ(n.node<Interactable>("ovelha")->parent(), n.node<Node>("ovelha_sheep"));

  EXPECT_EQ(loc().groups.node_list<NPC>("crowd_monte").size(), 24u);
  EXPECT_EQ(loc().bread_groups().size(), 5u);
}

TEST_F(GalileiaPlacesTest, ElevenAreasInOrderAndTwentySixTargets) {
  Strings ids;
  for (const ReachArea& a : loc().areas) ids.push_back(a.id);
  // Comparing vectors makes the order of the areas part of the check, not just their ids.
  EXPECT_EQ(ids, (Strings{"nazare", "cana", "cais", "cafarnaum", "monte", "betsaida", "gadara", "agua_batismo",
                          "jordao", "deserto", "pastor"}));
  const Game& g = *s_->game;
  const std::set<std::string> want(g.content().targets.begin(), g.content().targets.end());
  const Strings keys = g.targets.keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), want);
  // The set comparison above would hide a key listed twice; the count on the plain list does not.
  EXPECT_EQ(keys.size(), 26u);
  for (const std::string& k : keys) EXPECT_NE(loc().nodes.node<Node3D>("target_" + k), nullptr) << k;
  EXPECT_EQ(g.targets.find("pastor")->get(), loc().npc("pastor")) << "the shepherd, not the area";
  EXPECT_EQ(g.targets.find("ovelha")->get(), loc().nodes.node<Node3D>("ovelha_sheep"));
  EXPECT_EQ(g.targets.find("barco")->get(), loc().nodes.node<Node3D>("barco"));
}

TEST_F(GalileiaPlacesTest, SpawnLooksAtMaryAndGuestsAreContiguous) {
  // The vec2 of a place holds world x and z, so c.y is a z coordinate throughout these tests.
  const vec2 c = s_->world->place_xz("nazare");
  EXPECT_NEAR(loc().spawn_pos.x, c.x - 5.5f, 1e-4);
  EXPECT_NEAR(loc().spawn_pos.z, c.y - 1.0f, 1e-4);
  EXPECT_NEAR(loc().spawn_pos.y, s_->world->get_height(c.x - 5.5f, c.y - 1.0f) + 0.1f, 1e-4);
  const vec3 m = loc().npc("maria")->global_position();
  const vec3 d = m - loc().spawn_pos;
  // The yaw is the inverse of the look direction below: for Mary at d = (5, 0, 0) it is -pi/2, and
  // (-sin, -cos) of that gives (1, 0), straight at her.
  EXPECT_NEAR(loc().spawn_yaw, std::atan2(-d.x, -d.z), 1e-5);
  // A camera of yaw y looks along (-sin y, -cos y).
  const vec2 look(-std::sin(loc().spawn_yaw), -std::cos(loc().spawn_yaw));
  // A dot product of 0.999 allows about 2.6 degrees of error.
  EXPECT_GT(glm::dot(look, glm::normalize(vec2(d.x, d.z))), 0.999f);

  const int n = loc().guest_count;
  EXPECT_GT(n, 0);
  EXPECT_LE(n, 12);
  // The loop runs past the limit of 12 so that surplus guests show up too. With n = 9, guests 0 to
  // 8 must exist and 9 to 13 must not: no gaps and no extras.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(loc().npc("cana_guest_" + std::to_string(i)) != nullptr, i < n) << i;
  EXPECT_EQ(s_->game->targets.find("multidao")->get()->global_position(),
            loc().bread_groups()[0].node.get()->global_position());
}

TEST_F(GalileiaPlacesTest, MountCrowdSitsInThreeRowsFacingTheRock) {
  const vec2 c = s_->world->place_xz("monte");
  const vec3 cc = s_->world->ground(c.x, c.y);
  // Unit direction from the mount's centre to the lake. The crowd sits on this side of the centre
  // and faces back towards it.
  const vec2 f = glm::normalize(GalileiaWorld::LAKE_CENTER - c);
  const std::vector<NPC*> crowd = loc().groups.node_list<NPC>("crowd_monte");
  ASSERT_EQ(crowd.size(), 24u);
  const int rows[3] = {6, 8, 10};
  const float radii[3] = {5.5f, 7.7f, 9.9f};
  // k runs on across the rows, so the group's order is part of the check: 0 to 5 sit at radius
  // 5.5, 6 to 13 at 7.7 and 14 to 23 at 9.9.
  int k = 0;
  for (int r = 0; r < 3; ++r)
    for (int j = 0; j < rows[r]; ++j, ++k) {
      NPC* p = crowd[std::size_t(k)];
      EXPECT_EQ(p, loc().npc("monte_" + std::to_string(k)));
      EXPECT_EQ(p->npc_id, "multidao_monte");
      EXPECT_EQ(p->mode, "sit");
      const vec3 pos = p->global_position();
      EXPECT_NEAR(flat_dist(pos, cc), radii[r], 0.01f) << k;
      const vec2 dir = glm::normalize(vec2(pos.x - cc.x, pos.z - cc.z));
      // Each sitter lies within 1.06 radians, about 61 degrees, of the lake direction. Rounding
      // can push the dot product just past 1, where acos would return NaN, hence the clamp.
      EXPECT_LE(std::acos(std::clamp(glm::dot(dir, f), -1.0f, 1.0f)), 1.06f + 1e-3f) << k;
      EXPECT_NEAR(p->home_yaw, Locations::yaw_to(pos, cc), 1e-5) << k;
    }
}

TEST_F(GalileiaPlacesTest, FiveBreadGroupsOfFive) {
  const vec2 c = s_->world->place_xz("betsaida");
  const std::vector<BreadGroup> gs = loc().bread_groups();
  ASSERT_EQ(gs.size(), 5u);
  // Counts members across all the groups: the group with id 3 must hold bet_10 to bet_14, in that
  // order.
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    const BreadGroup& g = gs[std::size_t(k)];
    EXPECT_EQ(g.id, k + 1);
    Node3D* node = g.node.get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->name(), "Grupo_" + std::to_string(k + 1));
    // The groups stand 72 degrees apart on a circle of radius 11, turned by 0.5 radians. For k = 1
    // the angle is about 1.757, which puts the node near (-2.03, 10.81) from the centre.
    const float a = float(TAU) * float(k) / 5.0f + 0.5f;
    EXPECT_NEAR(node->global_position().x, c.x + 11.0f * std::cos(a), 1e-3);
    EXPECT_NEAR(node->global_position().z, c.y + 11.0f * std::sin(a), 1e-3);
    ASSERT_EQ(g.members.size(), 5u);
    for (const Weak<NPC>& w : g.members) {
      EXPECT_EQ(w.get(), loc().npc("bet_" + std::to_string(n++)));
      EXPECT_NEAR(flat_dist(w.get()->global_position(), node->global_position()), 1.6f, 1e-3);
    }
    ASSERT_NE(g.food.get(), nullptr);
    EXPECT_FALSE(g.food.get()->is_visible());
  }
  EXPECT_EQ(n, 25);
}

TEST_F(GalileiaPlacesTest, FordStonesBankAndRiverPoints) {
  const World& w = *s_->world;
  // Candidates 28.0, 29.7, ... 60.3: a stone exactly where the bed lies below 0.2.
  std::vector<float> want;
  for (int i = 0; 28.0f + 1.7f * float(i) < 62.0f; ++i) {
    // Computed from i rather than summed, so rounding does not build up from step to step.
    const float x = 28.0f + 1.7f * float(i);
    if (w.get_height(x, GalileiaWorld::FORD_Z) < 0.2f) want.push_back(x);
  }
  // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
  ASSERT_EQ(loc().ford_stones.size(), want.size());
  EXPECT_FALSE(want.empty());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const vec3& p = loc().ford_stones[i];
    EXPECT_FLOAT_EQ(p.x, want[i]);
    EXPECT_GE(p.y, -0.6f);
    EXPECT_NEAR(p.z, GalileiaWorld::FORD_Z, 0.3f + 1e-4);
  }
  const vec2 c = w.place_xz("jordao");
  const vec3 K = loc().bank_point, R = loc().river_point;
  EXPECT_EQ(K.z, c.y);
  // Each march can end in two ways: on ground that is low enough, or at the end of its range. K
  // starts 12 west of the centre and goes at most 40 east; R goes at most 12 beyond K.
  EXPECT_TRUE(K.y < 0.35f || std::abs(K.x - (c.x - 12.0f + 40.0f)) < 1e-3);
  EXPECT_TRUE(R.y < -0.6f || std::abs(R.x - (K.x + 12.0f)) < 1e-3);
  // The marches take the first qualifying step.
  if (K.x - 0.25f >= c.x - 12.0f) EXPECT_GE(w.get_height(K.x - 0.25f, K.z), 0.35f);
  const vec3 P = *loc().nodes.get<vec3>("agua_batismo");
  EXPECT_EQ(P.x, R.x);
  // The baptism point follows the river bed down to -0.8 and no deeper: a bed at -0.7 is kept, one
  // at -1.5 gives -0.8.
  EXPECT_EQ(P.y, std::max(R.y, -0.8f));
  // John stands west of the bank point, on ground flat enough that he does not slide down it.
  const vec3 J = loc().npc("joao")->global_position();
  EXPECT_LE(J.x, K.x - 1.6f + 1e-4f);
  // The y of a unit normal is the cosine of the slope, so this bounds the slope at 30 degrees.
  EXPECT_GE(w.get_normal(J.x, J.z).y, std::cos(deg_to_rad(30.0f)) - 1e-4f);
  EXPECT_LT(loc().boat_end.y, -0.44f);
  EXPECT_LT(w.get_height(loc().boat_end.x, loc().boat_end.z), -0.9f);
  EXPECT_GT(w.get_height(loc().gadara_landing.x, loc().gadara_landing.z), 0.0f) << "ashore";
}

// Every node of the places by path, with its place and visibility; characters and sheep by
// their home and look (they may have wandered), without their models' insides.
std::string placement_log(const Node* n, const std::string& path = {}) {
  // The stream prints six significant digits, so 123.4567 is logged as 123.457 and smaller
  // differences between builds do not count.
  std::ostringstream out;
  const std::string me = path + "/" + n->name();
  // The character and sheep cases must come before the Node3D one, which would log where they
  // stand now. Their early return also leaves out whatever is parented to them.
  if (auto* npc = dynamic_cast<const NPC*>(n)) {
    out << me << ' ' << npc->home.x << ' ' << npc->home.y << ' ' << npc->home.z << ' ' << npc->home_yaw << ' '
        << npc->npc_id << ' ' << npc->mode << ' ' << npc->spec.body_name() << ' ' << npc->spec.colors.size() << ' '
        << npc->spec.hair.has_value() << '\n';
    return out.str();
  }
  if (auto* sh = dynamic_cast<const Sheep*>(n)) {
    out << me << ' ' << sh->home.x << ' ' << sh->home.y << ' ' << sh->home.z << ' ' << sh->wander_radius << '\n';
    return out.str();
  }
  if (auto* n3 = dynamic_cast<const Node3D*>(n)) {
    const vec3 p = n3->global_position();
    out << me << ' ' << p.x << ' ' << p.y << ' ' << p.z << ' ' << n3->yaw() << ' ' << n3->is_visible() << '\n';
  }
  // Children are visited in order, so a changed order of nodes changes the log as well. A node
  // that is not a Node3D writes no line, but its children are still logged.
  for (std::size_t i = 0; i < n->child_count(); ++i) out << placement_log(n->child(i), me);
  return out.str();
}

TEST_F(GalileiaPlacesTest, TwoBuildsGiveTheSameLayout) {
  auto* again = s_->scene->add<GalileiaPlaces>("Locations2");
  run_task(s_->tree, again, again->build(s_->world, s_->veg, {}));
  auto log_of = [](const Node* root) {
    std::vector<std::string> lines;
    std::string all;
    // Starts at the children because the two roots have different names, which would otherwise
    // make every path differ.
    for (std::size_t i = 0; i < root->child_count(); ++i) all += placement_log(root->child(i));
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> a = log_of(&loc()), b = log_of(again);
  ASSERT_EQ(a.size(), b.size());
  // Stops at the first difference, as one extra or missing node would shift all the lines after
  // it.
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "line " << i;
  const std::size_t lines = a.size();
  // Keeps the comparison from passing on two empty or nearly empty logs.
  EXPECT_GT(lines, 250u);
  EXPECT_EQ(again->guest_count, loc().guest_count);
  again->queue_free();
  s_->frames(1);
}

}  // namespace
