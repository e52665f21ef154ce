#pragma once
// What the phases' places suites share: the places built once on the phase's world with readers
// for their keys and groups, the walk that finds whoever starts inside a collider, and the layout
// fingerprint that two builds must agree on.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "game/game.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/phase_scene.h"
#include "world/world.h"

namespace lum_test {

using Strings = std::vector<std::string>;
// Who or what starts where: a key and its point.
using Starts = std::vector<std::pair<std::string, vec3>>;

// One generated world shared by a suite, with the places built on it and no director; the suite's
// SetUpTestSuite opens it for its phase.
template <class WorldT, class PlacesT>
class PlacesSuite : public ::testing::Test {
 protected:
  using Scene = PhaseScene<WorldT, PlacesT, MissionDirector>;

  static void open(const std::string& phase) {
    s_ = std::make_unique<Scene>(phase, SceneParts{false, false, false, false});
    EXPECT_EQ(s_->unfinished, 0) << "the world or the places did not finish building";
  }
  static void TearDownTestSuite() {
    s_.reset();
    Game::set_platform("");
  }
  static Scene& S() { return *s_; }
  static PlacesT& loc() { return *s_->loc; }
  static const WorldT& world() { return *s_->world; }
  static Node3D* node(const std::string& key) { return loc().nodes.template node<Node3D>(key); }
  static Interactable* it(const std::string& id) { return loc().nodes.template node<Interactable>(id); }
  static vec3 point(const std::string& key) { return *loc().nodes.template get<vec3>(key); }
  static const std::vector<vec3>& points(const std::string& key) {
    return *loc().nodes.template get<std::vector<vec3>>(key);
  }
  static NpcSpot spot(const std::string& key) { return *loc().nodes.template get<NpcSpot>(key); }
  static const std::vector<NpcSpot>& spots(const std::string& key) {
    return *loc().nodes.template get<std::vector<NpcSpot>>(key);
  }
  template <class T>
  static std::vector<T> list(const std::string& group) {
    std::vector<T> out;
    for (const std::any& a : *loc().groups.list(group)) out.push_back(std::any_cast<const T&>(a));
    return out;
  }
  template <class T = Node3D>
  static std::vector<T*> nodes_of(const std::string& group) {
    std::vector<T*> out;
    for (const std::any& a : *loc().groups.list(group)) out.push_back(item_node<T>(a));
    return out;
  }
  static vec2 xz(const vec3& p) { return {p.x, p.z}; }

  static inline std::unique_ptr<Scene> s_;
};

// The places' first loading steps, in order.
inline void expect_loading_steps(const std::vector<std::pair<float, std::string>>& reports,
                                 const std::vector<std::pair<float, std::string>>& want) {
  ASSERT_GE(reports.size(), want.size());
  EXPECT_EQ(std::vector(reports.begin(), reports.begin() + std::ptrdiff_t(want.size())), want);
}

struct GroupCount {
  const char* group;
  std::size_t n;
};

// The groups are these, in this order, each with its count.
template <std::size_t N>
void expect_groups(Locations& l, const GroupCount (&counts)[N]) {
  Strings keys;
  for (const GroupCount& c : counts) {
    keys.push_back(c.group);
    ASSERT_TRUE(l.groups.list(c.group)) << c.group;
    EXPECT_EQ(l.groups.list(c.group)->size(), c.n) << c.group;
  }
  EXPECT_EQ(l.groups.keys(), keys);
}

struct AreaRow {
  const char* id;
  vec2 at;
  float r;
};

// The reach areas are these, in this order, each with its target at its centre; given the world,
// each centre lies on its ground.
template <std::size_t N>
void expect_areas(Locations& l, const AreaRow (&areas)[N], const World* ground = nullptr) {
  ASSERT_EQ(l.areas.size(), N);
  for (std::size_t i = 0; i < N; ++i) {
    const ReachArea& a = l.areas[i];
    EXPECT_EQ(a.id, areas[i].id);
    EXPECT_LT(glm::distance(vec2(a.center.x, a.center.z), areas[i].at), 1e-3f) << a.id;
    if (ground) {
      EXPECT_NEAR(a.center.y, ground->get_height(a.center.x, a.center.z), 1e-4f) << a.id;
    }
    EXPECT_EQ(a.radius, areas[i].r) << a.id;
    EXPECT_EQ(l.nodes.node<Node3D>("target_" + a.id)->global_position(), a.center) << a.id;
  }
}

struct PointRow {
  std::string id, prompt, cond, event, dialogue, anim;
  float radius;
  Strings fx;
};

// An interaction point as built: its prompt, condition, what it emits and plays, its reach and,
// unless left out, its effects.
inline void expect_point(Locations& l, const PointRow& r, bool fx = true) {
  Interactable* i = l.nodes.node<Interactable>(r.id);
  ASSERT_TRUE(i) << r.id;
  EXPECT_EQ(i->id, r.id);
  EXPECT_EQ(i->prompt, r.prompt) << r.id;
  EXPECT_EQ(i->condition, r.cond) << r.id;
  EXPECT_EQ(i->event, r.event) << r.id;
  EXPECT_EQ(i->dialogue, r.dialogue) << r.id;
  EXPECT_EQ(i->anim, r.anim) << r.id;
  EXPECT_EQ(i->interact_radius, r.radius) << r.id;
  if (fx) EXPECT_EQ(i->fx, r.fx) << r.id;
}

template <std::size_t N>
void expect_points(Locations& l, const PointRow (&rows)[N]) {
  for (const PointRow& r : rows) expect_point(l, r);
}

// Every character's home (once, though a role may name it again), every animal's of the herds,
// every interaction point unless left out, and the spawn.
inline Starts starts_of(Locations& l, std::initializer_list<const char*> herds, bool points = true) {
  Starts who;
  std::vector<const NPC*> seen;
  for (const auto& [key, w] : l.npcs.entries())
    if (NPC* n = w.get(); n && std::find(seen.begin(), seen.end(), n) == seen.end()) {
      seen.push_back(n);
      who.emplace_back(key, n->home);
    }
  for (const char* g : herds)
    for (const std::any& a : *l.groups.list(g))
      if (Animal* an = item_node<Animal>(a)) who.emplace_back(an->name(), an->home);
  if (points)
    for (const std::string& k : l.nodes.keys())
      if (Interactable* i = l.nodes.node<Interactable>(k)) who.emplace_back(k, i->global_position());
  who.emplace_back("spawn", l.spawn_pos);
  return who;
}

struct Clearance {
  // An interaction point may hover over a low round collider (a stone, a stall's post): above it,
  // not in it.
  bool hovering_points = false;
  // Each find names the collider's shape too.
  bool name_shapes = false;
};

// The keys of `who` that stand inside an enabled collider of the places, with 0.3 m round boxes
// and cylinders and half a metre below them.
inline Strings inside_colliders(Locations& l, const Starts& who, Clearance c = {}) {
  Strings inside;
  for (std::size_t s = 0; s < l.body()->shape_count(); ++s) {
    const ShapeInfo sh = l.body()->shape_info(int(s));
    if (!sh.enabled) continue;
    for (const auto& [key, p] : who) {
      const vec3 q = glm::transpose(sh.global.basis) * (p - sh.global.origin);
      bool in = false;
      if (sh.kind == ShapeKind::Box)
        in = std::abs(q.x) < sh.extents.x / 2 + 0.3f && std::abs(q.z) < sh.extents.z / 2 + 0.3f &&
             q.y < sh.extents.y / 2 && q.y > -sh.extents.y / 2 - 0.5f;
      else if (sh.kind == ShapeKind::Cylinder) {
        const bool hovers = c.hovering_points && l.nodes.node<Interactable>(key);
        in = glm::length(vec2(q.x, q.z)) < sh.extents.x + 0.3f && q.y > -sh.extents.y / 2 - 0.5f &&
             q.y < sh.extents.y / 2 + (hovers ? 0.0f : 0.5f);
      }
      if (in) inside.push_back(c.name_shapes ? key + " @" + std::to_string(s) : key);
    }
  }
  return inside;
}

struct LayoutParts {
  bool npc_scale = true;        // a character's size is part of its look
  bool collider_height = true;  // the colliders' heights too, not only where they stand
};

// Every node's name path and place, the areas and every collider: the layout of one build.
inline std::string layout_fingerprint(const Locations& l, LayoutParts parts = {}) {
  std::ostringstream o;
  o.precision(5);
  std::function<void(const Node*, const std::string&)> walk = [&](const Node* n, const std::string& path) {
    const std::string p = path + "/" + n->name();
    // Characters and animals wander while later builds run: their homes and looks are the layout.
    if (const auto* npc = dynamic_cast<const NPC*>(n)) {
      o << p << ' ' << npc->home.x << ' ' << npc->home.z << ' ' << npc->spec.body.value_or("");
      if (parts.npc_scale) o << ' ' << npc->spec.scale.value_or(0.0f);
      o << " (moves)\n";
      return;
    }
    if (const auto* a = dynamic_cast<const Animal*>(n)) {
      o << p << ' ' << a->home.x << ' ' << a->home.z << " (moves)\n";
      return;
    }
    if (const auto* n3 = dynamic_cast<const Node3D*>(n)) {
      const vec3 g = n3->global_position();
      o << p << ' ' << g.x << ' ' << g.y << ' ' << g.z << ' ' << n3->yaw() << ' ' << n3->is_visible() << '\n';
    }
    if (const auto* b = dynamic_cast<const StaticBody3D*>(n))
      for (std::size_t i = 0; i < b->shape_count(); ++i) {
        const ShapeInfo s = b->shape_info(int(i));
        o << int(s.kind) << ' ' << s.global.origin.x << ' ';
        if (parts.collider_height) o << s.global.origin.y << ' ';
        o << s.global.origin.z << ' ' << s.extents.x << ' ' << s.enabled << '\n';
      }
    for (const auto& c : n->children()) walk(c.get(), p);
  };
  walk(&l, "");
  for (const ReachArea& a : l.areas) o << a.id << ' ' << a.center.x << ' ' << a.center.z << ' ' << a.radius << '\n';
  return o.str();
}

// Two more builds on the same world lay out what the first did, to the last collider.
template <class SceneT>
void expect_two_builds_identical(SceneT& s, LayoutParts parts = {}) {
  auto* a = s.build_places();
  auto* b = s.build_places();
  EXPECT_EQ(s.unfinished, 0) << "a build did not finish";
  const std::string fa = layout_fingerprint(*a, parts), fb = layout_fingerprint(*b, parts);
  EXPECT_GT(fa.size(), 10000u);
  EXPECT_EQ(fa, fb);
  EXPECT_EQ(fa, layout_fingerprint(*s.loc, parts));
  a->queue_free();
  b->queue_free();
  s.tree.step_fixed();
}

}  // namespace lum_test
