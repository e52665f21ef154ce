/*
 * Builds a place's scene as a coroutine: _run_build prepares the shared state, then runs the
 * plan's steps with a frame's wait before each, while the helpers add houses, people, pickups,
 * fires and altars. The helpers share the seeded _rng, the static body _body, the discs in
 * _occupied, and the maps nodes, npcs and groups, where handles are left to be found again by key.
 * Order matters: the body and the group lists must exist before a helper uses them, and ground
 * taken by _exclude turns away the unforced houses tried after it.
 */
#include "missions/locations.h"

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "world/props_common.h"
#include "world/props.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

// --- places

Locations::Locations(std::string name) : Node3D(std::move(name)) {}
Locations::~Locations() = default;

// Null means either that the key is unknown or that the character has been freed.
NPC* Locations::npc(std::string_view key) const {
  const Weak<NPC>* w = npcs.find(key);
  return w ? w->get() : nullptr;
}

std::shared_ptr<Material> Locations::glow_material() { return Props::glow_material(); }

// The x difference goes first so that yaw 0 faces +z: a target due +x gives a quarter turn, PI /
// 2. Heights are ignored.
float Locations::yaw_to(const vec3& from, const vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

Task<void> Locations::build(World* w, Vegetation* v, LoadProgress progress) {
  co_await _run_build(w, v, std::move(progress), _plan());
}

// Spreads n steps evenly from STEPS_FIRST to STEPS_LAST, both ends included. A lone step reports
// STEPS_LAST, which also avoids dividing by n - 1 = 0.
float Locations::step_fraction(std::size_t i, std::size_t n) {
  if (n < 2) return float(STEPS_LAST);
  // In double and rounded once, so the middle of three steps reads exactly 0.58f.
  return float(STEPS_FIRST + (STEPS_LAST - STEPS_FIRST) * double(i) / double(n - 1));
}

Task<void> Locations::_run_build(World* w, Vegetation* v, LoadProgress progress, BuildPlan plan) {
  world = w;
  veg = v;
  // House sizes, town positions and villager looks draw from this one generator in turn, so
  // adding, dropping or reordering a draw changes what comes after it.
  _rng.seed(plan.seed);
  if (plan.prepare_meshes && veg) veg->_prepare_meshes();
  _body = add<StaticBody3D>("Buildings");
  // This is one of the bits in the mask that MissionDirector::_hero_overlaps queries, so these
  // colliders count as obstacles to the hero.
  _body->set_collision_layer(1);
  // _pickup and _animal append only to a list that already exists, so a group name missing from
  // the plan leaves their entries out of groups. A plan that names no groups keeps the old
  // contents.
  if (!plan.group_lists.empty() || !plan.group_maps.empty()) {
    groups.clear();
    for (const auto& k : plan.group_lists) groups.set(k, LocList{});
    for (const auto& k : plan.group_maps) groups.set(k, LocMap{});
  }
  // Places that set no spawn of their own start the hero on the ground below the title's view
  // rather than at the origin, inside the hills.
  if (world) spawn_pos = world->ground(title_focus.x, title_focus.z) + vec3(0.0f, 0.3f, 0.0f);
  const std::size_t n = plan.steps.size();
  // The progress report precedes the wait, so a frame can pass between announcing a step and its
  // blocking work. A step without a run function still reports and waits.
  for (std::size_t i = 0; i < n; ++i) {
    if (progress) progress(step_fraction(i, n), plan.steps[i].text);
    co_await next_frame();
    if (plan.steps[i].run) plan.steps[i].run();
  }
}

// --- ground, meshes, colliders

vec3 Locations::g(float x, float z) const { return world ? world->ground(x, z) : vec3(x, 0.0f, z); }

// The transform is local to the parent, or to this node when parent is null.
MeshInstance3D* Locations::_mesh(std::shared_ptr<Mesh> mesh, const Transform3D& xf, Node3D* parent, bool shadow) {
  Node3D* under = parent ? parent : this;
  auto* mi = under->add<MeshInstance3D>("MeshInstance3D", std::move(mesh));
  mi->set_transform(xf);
  mi->cast_shadows = shadow;
  return mi;
}

MeshInstance3D* Locations::_kk(const std::string& name, const vec3& pos, float yaw, float s, Node3D* parent) {
  if (!veg) return nullptr;
  std::shared_ptr<Mesh> m = veg->mesh("kk_" + name);
  if (!m) return nullptr;
  mat3 b = rot_y(yaw) * mat3(s);
  return _mesh(std::move(m), Transform3D(b, pos), parent);
}

// Box poses are relative to the prop, so xf must be the same transform its mesh was given, or
// walls and colliders drift apart.
void Locations::_boxes(const std::vector<ColliderBox>& boxes, const Transform3D& xf) {
  if (!_body) return;
  for (const ColliderBox& b : boxes) _body->add_box(xf * b.local(), b.size);
}

// pos is the foot of the cylinder, while the body wants its centre: h = 2 puts the centre 1 m
// higher. Without a body the returned handle keeps index -1, and switching it does nothing.
ColliderRef Locations::_col(const vec3& pos, float r, float h) {
  if (!_body) return {};
  const int i = _body->add_cylinder(pos + vec3(0.0f, h * 0.5f, 0.0f), r, h);
  return ColliderRef{Weak<StaticBody3D>(_body), i};
}

void Locations::_cylinder_col(const vec3& pos, float r, float h) { _col(pos, r, h); }

// The disc is recorded twice: vegetation gets it as an exclusion, and _occupied keeps it for
// _free_spot, even when there is no vegetation.
void Locations::_exclude(vec2 p, float r) {
  if (veg) veg->add_exclusion(p, r);
  _occupied.push_back(ExclusionDisc{p, r});
}

bool Locations::_free_spot(vec2 p, float r) const {
  for (const ExclusionDisc& d : _occupied) {
    const double dx = double(p.x) - double(d.center.x);
    const double dz = double(p.y) - double(d.center.y);
    const double R = double(r) + double(d.r);
    // Squared distances spare the root, and the strict test lets discs touch: a 0.5 m spot beside
    // a 1.6 m tree disc is free from 2.1 m between centres.
    if (dx * dx + dz * dz < R * R) return false;
  }
  return true;
}

// --- towns

bool Locations::_house(vec2 p, float yaw, float wd, float dd, float hh, bool force) {
  // The size is drawn before any test, so a rejected attempt still uses its draws.
  const float w = wd > 0.0f ? wd : float(_rng.randf_range(3.8, 6.0));
  const float d = dd > 0.0f ? dd : float(_rng.randf_range(3.6, 5.2));
  const float h = hh > 0.0f ? hh : float(_rng.randf_range(2.6, 3.4));
  const mat3 turn = rot_y(yaw);
  const vec3 across = turn * vec3(1.0f, 0.0f, 0.0f);
  const vec3 along = turn * vec3(0.0f, 0.0f, 1.0f);
  // Maps house coordinates, u across and v along, to the ground plane, so the corner and path
  // probes turn with the house.
  auto at = [&](float u, float v) { return p + vec2(across.x * u + along.x * v, across.z * u + along.z * v); };

  float lo = world ? world->get_height(p.x, p.y) : 0.0f;
  float hi = lo;
  for (float su : {-0.5f, 0.5f})
    for (float sv : {-0.5f, 0.5f}) {
      const vec2 c = at(su * w, sv * d);
      const float y = world ? world->get_height(c.x, c.y) : 0.0f;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  // Half the diagonal of a rectangle is at most 0.707 of its longer side, so this disc covers the
  // footprint at any yaw with at least 0.8 m to spare. A 6 by 5 m house gets 5.12 m.
  const float r = std::max(w, d) * 0.72f + 0.8f;
  // Forcing skips the slope, height, overlap and path tests, yet the house still claims its disc
  // below. Without a world the heights read 0, so an unforced house fails the 0.8 limit.
  if (!force) {
    if (hi - lo > 1.3f || lo < 0.8f) return false;
    if (!_free_spot(p, r)) return false;
    if (world) {
      const vec2 probes[5] = {p, at(0.4f * w, 0.0f), at(-0.4f * w, 0.0f), at(0.0f, 0.4f * d), at(0.0f, -0.4f * d)};
      for (const vec2& q : probes)
        if (world->path_at(q.x, q.y) > 0.25f) return false;
    }
  }
  PropBuild house = Props::house(_rng, w, d, h);
  // The base follows the lowest of the five sampled heights, so no sampled corner is left hanging;
  // on a slope the higher ground rises against the walls instead.
  const Transform3D xf(turn, vec3(p.x, lo + 0.05f, p.y));
  _mesh(house.mesh, xf);
  _boxes(house.boxes, xf);
  _exclude(p, r);
  return true;
}

// Tries random spots between r0 and r1, with at most 30 attempts per wanted house: count = 10
// stops after 300, so a crowded or steep town may end up with fewer. Radius is drawn evenly, not
// by area, which packs houses closer near the inner edge.
void Locations::_fill_town(vec2 c, float r0, float r1, int count) {
  int placed = 0;
  for (int attempt = 0; placed < count && attempt < count * 30; ++attempt) {
    const double a = _rng.randf_range(0.0, TAU);
    const double r = _rng.randf_range(r0, r1);
    const float jitter = float(_rng.randf_range(-0.25, 0.25));
    const vec2 p(float(double(c.x) + std::cos(a) * r), float(double(c.y) + std::sin(a) * r));
    // Turns the house's +z side to the town centre, give or take the jitter of 0.25 rad. A spot
    // exactly on the centre has no direction and falls back to +z.
    vec2 u = c - p;
    const float len = glm::length(u);
    u = len > 0.0f ? u / len : vec2(0.0f, 1.0f);
    if (_house(p, std::atan2(u.x, u.y) + jitter)) ++placed;
  }
}

// --- areas and targets

void Locations::_area(const std::string& id, const vec3& pos, float r) {
  // The area and its target must share the id, since the same name serves as reach event and quest
  // target.
  areas.push_back(ReachArea{id, pos, r});
  _target(id, pos);
}

Node3D* Locations::_target(const std::string& id, Node3D* where) {
  if (!where) return nullptr;
  if (Game* game = Game::get()) game->register_target(id, where);
  nodes.set("target_" + id, where);
  return where;
}

Node3D* Locations::_target(const std::string& id, const vec3& where) {
  auto* t = add<Node3D>("T_" + id);
  t->set_global_position(where);
  return _target(id, t);
}

// --- characters and interaction points

NPC* Locations::_npc(const std::string& key, const std::string& npc_id, const std::string& display,
                     const CharacterSpec& spec, const vec3& pos, float yaw, const std::string& mode,
                     const std::string& anim, bool talk) {
  // The fields are filled in before add_child takes ownership; afterwards raw is only a borrowed
  // pointer, and npcs holds it weakly.
  auto n = std::make_unique<NPC>("NPC_" + key);
  n->npc_id = npc_id;
  n->display_name = display;
  n->spec = spec;
  n->home = pos;
  n->home_yaw = yaw;
  n->mode = mode;
  n->idle_anim = anim;
  n->talkable = talk;
  n->show_name = !display.empty();
  n->world = world;
  n->set_position(pos);
  NPC* raw = add_child(std::move(n));
  npcs.set(key, Weak<NPC>(raw));
  return raw;
}

NPC* Locations::_villager(const std::string& key, const std::string& npc_id, const vec3& pos, float yaw,
                          const std::string& mode, const std::string& anim, int female, bool child) {
  // A negative value draws the sex, female 45 times in 100; 1 means female and other non-negative
  // values male, without using a draw.
  const bool is_female = female < 0 ? _rng.randf() < 0.45 : female == 1;
  const CharacterSpec look = Characters::villager(_rng, is_female, child);
  NPC* n = _npc(key, npc_id, "", look, pos, yaw, mode, anim, true);
  n->wander_radius = 6.0f;
  n->female = is_female;
  return n;
}

// Bars wanderers from a strip along a to b and a disc around b, and moves those already inside. It
// affects only characters present in npcs with mode "wander" at the time of the call.
void Locations::_keep_clear(vec2 a, vec2 b, float half_width, float around_b) {
  const vec2 ab = b - a;
  // The floor keeps the division defined when a equals b; the strip then shrinks to a disc around
  // a.
  const float len2 = std::max(glm::dot(ab, ab), 1e-6f);
  auto inside = [a, b, ab, len2, half_width, around_b](vec2 p) {
    const vec2 q = a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return glm::length(p - q) < half_width || glm::length(p - b) < around_b;
  };
  for (const auto& [key, w] : npcs.entries()) {
    NPC* n = w.get();
    if (!n || n->mode != "wander") continue;
    // The earlier rule is copied into the new one, so repeated calls add up rather than replace
    // each other.
    auto before = n->keep_out;
    n->keep_out = [before, inside](vec2 p) { return inside(p) || (before && before(p)); };
    const vec3 at = n->global_position();
    const vec2 p(at.x, at.z);
    if (!n->keep_out(p)) continue;
    // The nearest free ground, searched ring by ring.
    for (float r = 0.4f; r < 12.0f; r += 0.2f) {
      // Each ring gets 32 probes, and the first accepted one wins. A candidate must satisfy the
      // combined keep_out and have 0.5 m clear of the occupied discs; if no ring below 12 m offers
      // one, the character stays put.
      bool placed = false;
      for (int k = 0; k < 32 && !placed; ++k) {
        const float t = float(TAU) * float(k) / 32.0f;
        const vec2 c = p + r * vec2(std::cos(t), std::sin(t));
        if (n->keep_out(c) || !_free_spot(c, 0.5f)) continue;
        n->start_wander_at(g(c.x, c.y));
        placed = true;
      }
      if (placed) break;
    }
  }
}

// pos is a world position even under a parent, unlike in _child_it. The id doubles as the key in
// nodes.
Interactable* Locations::_interact(const std::string& id, const std::string& prompt, const std::string& cond,
                                   const vec3& pos, float radius, Node* parent) {
  Node* under = parent ? parent : this;
  Interactable* it = under->add_child(Interactable::make(id, prompt, cond, radius));
  it->set_global_position(pos);
  nodes.set(id, static_cast<Node*>(it));
  return it;
}

// --- shores and clutter

vec3 Locations::_march(vec2 from, vec2 dir, const std::function<bool(float)>& pred, float max_d, float step) const {
  // A step of zero or less would never advance, so the search is skipped and the far end returned.
  // With max_d = 10 and step = 3 the probes fall at 0, 3, 6 and 9, and a failed search returns the
  // point at 10.
  if (step > 0.0f) {
    for (int i = 0;; ++i) {
      const float d = float(i) * step;
      if (d >= max_d) break;
      const vec2 p = from + dir * d;
      if (pred(world ? world->get_height(p.x, p.y) : 0.0f)) return gv(p);
    }
  }
  return gv(from + dir * max_d);
}

void Locations::_crates(const vec3& p, float yaw) {
  const mat3 turn = rot_y(yaw);
  _kk("barrel", p, yaw);
  _kk("crate_A_big", p + turn * vec3(1.0f, 0.0f, 0.3f), yaw + 0.3f);
  _kk("sack", p + turn * vec3(0.3f, 0.0f, 1.0f), yaw + 1.0f);
}

// --- shared by the places of phases 1 to 6

PickupEntry Locations::_pickup(const std::string& group, const std::string& key, std::shared_ptr<Mesh> mesh,
                                const vec3& pos, float yaw, const std::string& prompt, const std::string& cond,
                                const std::string& event, const std::string& anim, float radius, float scale) {
  auto* holder = add<Node3D>("P_" + key);
  holder->set_global_position(pos);
  MeshInstance3D* mi = _mesh(std::move(mesh), Transform3D(rot_y(yaw) * mat3(scale), vec3(0.0f)), holder);
  mi->set_name("Mesh");
  const std::string flag = "col_" + key;
  // An empty condition would make the first part of "<cond>&!flag:..." empty, and an empty
  // part never holds: "always" stands in for it.
  const std::string base = cond.empty() ? std::string("always") : cond;
  // The condition negates the very flag that fx names, so collecting the item closes its own
  // prompt. With key "x" and no condition it reads "always&!flag:col_x".
  Interactable* it = _interact(key, prompt, base + "&!flag:" + flag, pos + vec3(0.0f, 0.7f, 0.0f), radius);
  it->event = event;
  it->fx = {"flag:" + flag};
  it->anim = anim;
  it->drawn = mi;
  PickupEntry e{key, flag, Weak<Node3D>(holder), Weak<Node>(it), {}};
  // The list stores its own copy, so later changes to extra on the returned entry do not reach it.
  if (LocList* l = groups.list(group)) l->push_back(e);
  return e;
}

Animal* Locations::_animal(const std::string& group, const std::string& sp, bool female, const vec3& pos,
                           const std::string& key) {
  Animal* a = add_child(Animal::make(sp, female, world));
  a->set_name("Animal_" + key);
  a->set_global_position(pos);
  a->home = pos;
  a->wander_radius = 3.0f;
  // The item must be stored as Weak<Node>, not Weak<Animal>: item_node casts to that exact type
  // and would otherwise return null.
  if (LocList* l = groups.list(group)) l->push_back(std::any(Weak<Node>(a)));
  return a;
}

Interactable* Locations::_child_it(Node3D* parent, const std::string& id, const std::string& prompt,
                                   const std::string& cond, const std::string& event,
                                   const std::vector<std::string>& fx, const std::string& dialogue,
                                   const std::string& anim, float radius) {
  Node3D* under = parent ? parent : this;
  Interactable* it = under->add_child(Interactable::make(id, prompt, cond, radius));
  // This offset is local, so the interactable follows a moving parent, 1 m above its origin when
  // unscaled.
  it->set_position(vec3(0.0f, 1.0f, 0.0f));
  it->event = event;
  it->fx = fx;
  it->dialogue = dialogue;
  it->anim = anim;
  nodes.set(id, static_cast<Node*>(it));
  return it;
}

FireNodes Locations::_fire(const vec3& pos, const std::string& key, FireKind kind) {
  FireNodes out;
  out.campfire = _mesh(CommonProps::campfire(), Transform3D(mat3(1.0f), pos));
  out.flame = _mesh(CommonProps::flame(), Transform3D(mat3(1.0f), pos + vec3(0.0f, 0.05f, 0.0f)), nullptr, false);
  out.flame->material_override = glow_material();
  nodes.set(key, static_cast<Node*>(out.flame));
  // FlameOnly gets no light, and only Full gets a collider; any kind between them is lit but can
  // be walked through.
  if (kind != FireKind::FlameOnly) {
    out.light = add<OmniLight3D>("Luz_" + key);
    out.light->color = Color(1.0f, 0.62f, 0.3f, 1.0f);
    out.light->range = 9.0f;
    out.light->energy = 1.2f;
    out.light->set_position(pos + vec3(0.0f, 0.9f, 0.0f));
    nodes.set(key + "_luz", static_cast<Node*>(out.light));
  }
  if (kind == FireKind::Full) _cylinder_col(pos, 0.7f, 0.4f);
  return out;
}

// Lays out n places in rows centred on center, the first row nearest to face and later ones behind
// it. A short last row is centred too: n = 5 with rows_of = 3 gives columns -1, 0, 1 and then
// -0.5, 0.5.
std::vector<vec3> Locations::_spots(const vec3& center, const vec3& face, int n, float spacing, int rows_of) const {
  std::vector<vec3> out;
  if (n <= 0 || rows_of <= 0) return out;
  vec2 fwd(face.x - center.x, face.z - center.z);
  const float len = glm::length(fwd);
  fwd = len > 0.0f ? fwd / len : vec2(0.0f, 1.0f);
  const vec2 side(fwd.y, -fwd.x);
  const vec2 c0(center.x, center.z);
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const int row = i / rows_of;
    const int k = std::min(n - row * rows_of, rows_of);
    const float col = float(i % rows_of) - float(k - 1) * 0.5f;
    out.push_back(gv(c0 + side * (col * spacing) - fwd * (float(row) * spacing)));
  }
  return out;
}

// The tree has its own generator seeded from its position, so it looks the same on each build and
// leaves _rng untouched. At (2, 3) the seed is 26 + 21 = 47.
void Locations::_prop_tree(vec2 p, bool olive) {
  // In double the seed is exact for any float position, whatever the compiler contracts.
  Rng rng(std::uint64_t(std::int64_t(double(p.x) * 13.0 + double(p.y) * 7.0)));
  std::shared_ptr<Mesh> m = olive ? Props::olive_tree(rng) : Props::palm_tree(rng);
  const float yaw = float(rng.randf_range(0.0, TAU));
  const vec3 at = gv(p);
  _mesh(std::move(m), Transform3D(rot_y(yaw), at));
  _col(at, 0.35f, 2.0f);
  _exclude(p, 1.6f);
}

// Sets up an altar in its unbuilt state: stones hidden, collider off, only the ring of pebbles
// showing. The parts are kept in nodes under the prefix plus _root, _stones, _marca and _col.
Node3D* Locations::_altar_nodes(const std::string& prefix, const vec3& pos, float yaw, const std::string& root_name) {
  auto* root = add<Node3D>(root_name);
  root->set_position(pos);
  root->set_yaw(yaw);
  nodes.set(prefix + "_root", static_cast<Node*>(root));

  std::vector<AltarStoneNode> stones;
  for (const AltarStone& s : CommonProps::altar_stones()) {
    MeshInstance3D* mi = _mesh(s.mesh, Transform3D(mat3(1.0f), s.pos), root);
    mi->hide();
    stones.push_back(AltarStoneNode{Weak<MeshInstance3D>(mi), s.pos});
  }
  // Stored as a vector of AltarStoneNode, so a reader must ask get for exactly that type.
  nodes.set(prefix + "_stones", std::move(stones));

  MeshKit ring;
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * float(PI / 4.0);
    ring.sphere(Transform3D(mat3(1.0f), vec3(std::cos(a) * 1.3f, 0.05f, std::sin(a) * 1.3f)), 0.1f, 5, 3,
                Props::STONE_DARK);
  }
  MeshInstance3D* marca = _mesh(ring.build(Props::rigid_material()), Transform3D(), root);
  nodes.set(prefix + "_marca", static_cast<Node*>(marca));

  ColliderRef col = _col(pos, 0.9f, 1.1f);
  // The handle is copied into nodes after this. Enabling it later can enclose a hero standing
  // there, the case _push_hero_clear deals with.
  col.set_enabled(false);
  nodes.set(prefix + "_col", col);
  return root;
}

Node3D* Locations::_sparkles(Node3D* parent, const Color& color, float radius) {
  if (!parent) return nullptr;
  auto* p = parent->add<Particles3D>("Brilho");
  p->set_amount(8);
  p->lifetime = 1.6f;
  p->emission_shape = EmissionShape::Sphere;
  p->emission_sphere_radius = radius;
  p->direction = vec3(0.0f, 1.0f, 0.0f);
  p->spread = 25.0f;
  // Gravity points up here, so the sparks speed up as they rise: at 0.5 m/s over 1.6 s, about 0.8
  // + 0.32 = 1.12 m.
  p->gravity = vec3(0.0f, 0.25f, 0.0f);
  p->initial_velocity_min = 0.2f;
  p->initial_velocity_max = 0.5f;
  p->scale_min = 0.6f;
  p->scale_max = 1.2f;
  p->draw_mesh = make_sphere_mesh(0.035f, 6, 3);
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->albedo = color;
  p->material_override = mat;
  p->set_emitting(true);
  return p;
}

}  // namespace lum
