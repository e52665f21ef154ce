// The exodus places in Egypt and at the sea: the brickworks and the straw fields, Pharaoh's
// palace with the pyramids, the caravan round Goshen, the western shore with the frightened people
// and the army, the seabed and the two water walls over the crossing, and the eastern shore.
#include <cmath>
#include <map>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "phases/eden/eden_props.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_props.h"
#include "phases/moises/moises_world.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

namespace {

using M = MoisesProps;
using W = MoisesWorld;

Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// The angle is in radians, from +x toward +z, since the second component of these ground points is
// world z. The sums run in double and narrow to float once, at the end.
vec2 polar(vec2 c, double a, double r) {
  return vec2(float(double(c.x) + std::cos(a) * r), float(double(c.y) + std::sin(a) * r));
}

// With no world the position comes from the static table instead, so a place id resolves in both
// cases.
vec2 place(const World* w, const char* id) { return w ? w->place_xz(id) : W::place_pos2(id); }

// The alpha of the colour sets how much shows through, and it counts only because the blend mode
// is switched to Alpha. Each call makes a new material.
std::shared_ptr<Material> see_through(const Color& c) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  m->blend = BlendMode::Alpha;
  return m;
}

}  // namespace

// ------------------------------------------------------------------ the brickworks and the fields

void MoisesPlaces::_olaria() {
  // One generator with a fixed seed feeds the whole method, from the brick stacks to the straw
  // heaps, so the layout repeats on every build. Adding, removing or reordering a draw changes
  // everything placed after it.
  const vec2 c = place(world, "olaria");
  const vec3 o = gv(c);
  Rng rng(SEED_BRICKS);

  for (vec2 p : {vec2(-97.0f, 97.0f), vec2(-88.0f, 104.0f)}) {
    _mesh(M::mud_pit(), Transform3D(mat3(1.0f), gv(p)));
    _exclude(p, 2.2f);
  }
  for (vec2 p : {vec2(-86.0f, 95.0f), vec2(-98.0f, 105.0f), vec2(-84.0f, 101.0f)}) {
    // The mesh is built in its own statement, before the yaw is drawn. Both draw from the same
    // generator, and C++ leaves the evaluation order of arguments open, so nesting them in one
    // call could change the layout between compilers.
    std::shared_ptr<Mesh> m = M::brick_stack(rng);
    const float yaw = float(rng.randf_range(0.0, TAU));
    _mesh(std::move(m), turned(yaw, gv(p)));
    _col(gv(p), 0.8f, 0.9f);
    _exclude(p, 1.4f);
  }
  for (vec2 p : {vec2(-93.0f, 108.0f), vec2(-100.0f, 92.0f), vec2(-90.0f, 91.0f)}) {
    std::shared_ptr<Mesh> m = M::drying_bricks(rng);
    // At most 0.4 radians, about 23 degrees, so the drying rows stay roughly aligned, while the
    // stacks above may face any way.
    const float yaw = float(rng.randf_range(0.0, 0.4));
    _mesh(std::move(m), turned(yaw, gv(p)));
    _exclude(p, 1.8f);
  }

  // The workers stand 3.4 from the centre at 0.4, 2.49 and 4.59 radians, a third of a turn apart,
  // each facing the middle.
  for (int i = 0; i < 3; ++i) {
    const vec3 at = gv(polar(c, TAU * double(i) / 3.0 + 0.4, 3.4));
    NPC* n = _villager("oleiro_" + std::to_string(i), "oleiro", at, yaw_to(at, o), "idle", "Idle", 0);
    n->wander_radius = 1.0f;
  }
  NPC* capataz = _npc("capataz", "guarda", "Capataz egípcio", Characters::guarda_egipcio(), gv({-82.0f, 98.0f}),
                      float(PI) / 2.0f);
  capataz->wander_radius = 1.0f;

  _point("olaria", "Entregar a palha aos oleiros", "stage:farao:4", o + vec3(0.0f, 0.8f, 0.0f), 3.4f, "PickUp",
         "oleiros");
  // The delivered straw is built now but hidden, and stored under its key so that it can be
  // revealed later. Building it also takes draws from the generator, ahead of the sheaves.
  MeshInstance3D* straw = _mesh(M::straw_pile(rng), Transform3D(mat3(1.4f), o + vec3(1.8f, 0.0f, -1.2f)));
  straw->hide();
  nodes.set("palha_entregue", static_cast<Node*>(straw));
  _area("olaria", o, 11.0f);

  // The straw fields by the Nile: sheaves on the dry ground, five heaps to gather.
  const vec2 f = place(world, "campos");
  const std::shared_ptr<Mesh> sheaf = EdenProps::sheaf();
  for (int i = 0; i < 30; ++i) {
    const double a = rng.randf_range(0.0, TAU);
    // The square root spreads the sheaves evenly by area. A draw of 0.25 gives a distance of 8, so
    // a quarter of them fall within half the radius, which is a quarter of the disc. Without it
    // they would crowd the centre.
    const double d = 16.0 * std::sqrt(rng.randf_range(0.0, 1.0));
    const vec2 p = polar(f, a, d);
    const vec3 at = gv(p);
    // Low ground is skipped, so 30 is an upper limit. The test comes before the yaw and scale
    // draws: a skipped sheaf uses two draws instead of four, and a change in terrain height here
    // also shifts the later sheaves and the look of the heaps.
    if (at.y < 0.9f) continue;
    const float yaw = float(rng.randf_range(0.0, TAU));
    const float s = float(rng.randf_range(0.6, 0.9));
    _mesh(sheaf, Transform3D(rot_y(yaw) * mat3(s), at));
  }
  // The west heap keeps clear of the Nile's lip: on the edge the hero slid into the water past it.
  const vec2 heaps[5] = {{-6.0f, -4.0f}, {5.0f, -7.0f}, {9.0f, 4.0f}, {-3.0f, 9.0f}, {-7.0f, 3.0f}};
  // The heaps are offsets from the field's centre, the farthest about 9.8 away, so they lie within
  // the 16 radius of the sheaves. Their ids run from palha_0 to palha_4 and must stay distinct,
  // while all five share one collecting goal.
  for (int i = 0; i < 5; ++i) {
    std::shared_ptr<Mesh> m = M::straw_pile(rng);
    const float yaw = float(rng.randf_range(0.0, TAU));
    _pickup("palha", "palha_" + std::to_string(i), std::move(m), gv(f + heaps[i]), yaw, "Juntar a palha",
            "need:farao:coletar:palha", "coletar:palha", "PickUp", 2.2f);
    _exclude(f + heaps[i], 1.5f);
  }
  _target("palha", gv(f));
}

// ------------------------------------------------------------------ the palace

void MoisesPlaces::_palacio() {
  const vec2 c = place(world, "palacio");
  palacio = gv(c);
  // Its gate, pylons and obelisks face south, toward Goshen's road.
  const PropBuild pb = M::palace();
  // The model's platform top is at 0.1, so lowering everything by 0.1 brings it level with the
  // palace ground. Mesh and colliders must use this same transform or they drift apart.
  const Transform3D xf(mat3(1.0f), palacio - vec3(0.0f, 0.1f, 0.0f));
  _mesh(pb.mesh, xf);
  std::vector<ColliderBox> boxes = pb.boxes;
  // This is the dais, with the centre and size of its block in the palace model; change both
  // together. Its top is at 0.55 in the model, 0.45 above the palace ground once lowered, and
  // Pharaoh is placed at 0.6, just over it.
  boxes.push_back(ColliderBox{vec3(0.0f, 0.3f, -6.6f), vec3(4.0f, 0.5f, 2.6f)});
  _boxes(boxes, xf);
  _exclude(c, 16.0f);
  _exclude({-118.0f, -68.0f}, 8.0f);

  NPC* farao = _npc("farao", "farao", "Faraó", Characters::farao(), palacio + vec3(0.0f, 0.6f, -6.0f), 0.0f);
  farao->wander_radius = 0.0f;
  _target("farao", farao);
  const char* in_keys[2] = {"guarda_in_0", "guarda_in_2"};
  const char* out_keys[2] = {"guarda_out_0", "guarda_out_2"};
  // Each pass places one inner and one outer guard on the same side. The inner pair stands at x
  // 2.8, clear of the dais that ends at 2.0, with its height taken from the palace; the outer pair
  // gets its height from gv at its own spot.
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    _npc(in_keys[i], "guarda", "", Characters::guarda_egipcio(), palacio + vec3(2.8f * side, 0.1f, -5.6f), 0.0f, "idle",
         "Idle", false)
        ->wander_radius = 0.0f;
    _npc(out_keys[i], "guarda", "Guarda egípcio", Characters::guarda_egipcio(), gv(c + vec2(2.2f * side, 14.0f)), 0.0f)
        ->wander_radius = 0.0f;
  }

  struct Pyramid {
    vec2 at;
    float size;
  };
  for (const Pyramid& p : {Pyramid{{-172.0f, -168.0f}, 44.0f}, Pyramid{{-150.0f, -196.0f}, 30.0f},
                           Pyramid{{-196.0f, -146.0f}, 30.0f}})
    _mesh(M::pyramid(p.size), turned(0.3f, gv(p.at)));
  MeshKit k;
  // obelisk_into only adds to a kit, so a lone obelisk needs its own kit, built at the origin and
  // then placed. Scale 1.2 makes it 9.96 tall.
  M::obelisk_into(k, vec3(0.0f), 1.2f);
  _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), gv({-118.0f, -50.0f})));
  _area("palacio", palacio + vec3(0.0f, 0.0f, 8.0f), 18.0f);
}

// ------------------------------------------------------------------ the caravan

void MoisesPlaces::_caravan() {
  const vec2 c(gessen.x, gessen.z);
  std::map<std::string, NpcSpot> homes;
  const vec3 mp = gv({-108.0f, 59.0f}), jp = gv({-122.0f, 44.0f});
  NPC* miriam = _npc("miriam", "miriam", "Miriam", Characters::miriam(), mp, yaw_to(mp, gessen));
  NPC* josue = _npc("josue", "josue", "Josué", Characters::josue(), jp, yaw_to(jp, gessen));
  _target("miriam", loc_npc("miriam"));
  _target("josue", loc_npc("josue"));
  homes["miriam"] = {miriam->home, yaw_to(mp, gessen)};
  homes["josue"] = {josue->home, yaw_to(jp, gessen)};
  // Only a home spot is recorded for this key; unlike the other two, no character is created here.
  homes["arao"] = {gv({-110.0f, 44.0f}), float(PI)};
  for (int i = 0; i < POVO; ++i) {
    const std::string key = "povo_" + std::to_string(i);
    // This angle sets only the facing; the position comes from _povo_home, which must already hold
    // at least POVO entries. The yaw stored in homes repeats the one given to the character, so a
    // return home restores the same pose.
    const float a = -0.8f + 0.55f * float(i);
    const vec3 at = gv(_povo_home[std::size_t(i)]);
    NPC* n = _hebrew(key, "povo", at, a + float(PI), i % 2 == 1);
    // Closed until the director gives it its use for the stage.
    _child_it(n, key, "", "never", {}, {}, {}, "Interact", 2.4f);
    homes[key] = {at, a + float(PI)};
  }
  nodes.set("homes_gessen", std::move(homes));
  _target("povo", gessen);
}

// ------------------------------------------------------------------ the western shore

void MoisesPlaces::_praia() {
  const vec2 s = place(world, "praia");
  // The search heads along +x for ground lower than 0.5. The use point is then set 1.2 back from
  // that edge, on the landward side.
  const vec3 edge = _march(s, vec2(1.0f, 0.0f), [](float h) { return h < 0.5f; }, 30.0f, 0.25f);
  _target("estender", _point("estender", "Estender o cajado sobre o mar", "stage:mar:2",
                              g(edge.x - 1.2f, edge.z) + vec3(0.0f, 0.8f, 0.0f), 3.4f, "Spellcast_Raise"));
  // The last three arguments match those of leste_spots, which keeps the formations on the two
  // shores alike.
  nodes.set("praia_spots", _spots(gv(s + vec2(-9.0f, 0.0f)), edge, 8, 1.9f, 4));
  nodes.set("praia_herd", gv({-78.0f, 36.0f}));
  std::vector<vec3> scattered;
  for (int i = 0; i < 5; ++i) scattered.push_back(gv(polar({-70.0f, 30.0f}, TAU * double(i) / 5.0 + 0.4, 9.0)));
  nodes.set("povo_espalhado", std::move(scattered));

  groups.set("exercito", LocList{});
  // The empty list is set first so that there is a stored list to fetch, and the pushes below go
  // into the group itself.
  LocList* army = groups.list("exercito");
  for (int i = 0; i < 6; ++i) {
    // Even soldiers stand at x -89 and odd ones at -91, with z rising from 24 to 36, which gives
    // two staggered files.
    const vec3 at = gv({-89.0f - 2.0f * float(i % 2), 24.0f + 2.4f * float(i)});
    NPC* n = _npc("egipcio_" + std::to_string(i), "guarda", "", Characters::guarda_egipcio(), at, float(PI) / 2.0f,
                  "idle", "Blocking", false);
    n->wander_radius = 0.0f;
    // The group holds weak references and so does not keep the soldiers alive. A reader must cast
    // the std::any to exactly Weak<Node>, as a cast to another type fails.
    army->push_back(std::any(Weak<Node>(n)));
  }
  _area("praia", gv(s), 10.0f);
}

// ------------------------------------------------------------------ the seabed and the walls

namespace {
// Half of 108 on either side of 246 covers |z| from 192 to 300.
constexpr float SEA_END_WALL_Z = 246.0f;  // centre of the 108 m walls, from |z| 192 on
}  // namespace

// Everything for the parted sea is built in its closed state: bed and walls hidden, wall colliders
// off. The colliders belong to _body and not to the wall nodes, so showing or hiding a wall does
// not switch them; both must be changed together.
void MoisesPlaces::_mar() {
  Rng rng(SEED_SEABED);
  const float x0 = W::CROSS_X0, x1 = W::CROSS_X1;
  MeshKit k;
  // The count is truncated and the slabs are then spread over the whole span. A span of 20 gives
  // 10 slabs at a pitch of 2.0, overlapping by 0.05. A span of 21 would still give 10, at 2.1, and
  // leave gaps, so keep it a multiple of 2.
  const int slabs = int((x1 - x0) / 2.0f);
  for (int i = 0; i < slabs; ++i) {
    const float x = lerp(x0, x1, (float(i) + 0.5f) / float(slabs));
    k.box(Transform3D(mat3(1.0f), vec3(x, -0.03f, W::CROSS_Z)), vec3(2.05f, 0.5f, 2.0f * W::CROSS_HALF + 0.4f),
          Props::vary(rgb(0.66f, 0.58f, 0.44f), rng, 0.05f));
  }
  for (int i = 0; i < 18; ++i) {
    const float x = float(rng.randf_range(-48.0, -16.0));
    const float z = float(rng.randf_range(26.4, 33.6));
    const float turn = float(rng.randf_range(0.0, 360.0));
    const float r = float(rng.randf_range(0.1, 0.25));
    // The slabs' top is at 0.22 and the stones are centred at 0.24, flattened to 0.4 of their
    // radius, so the largest rises about 0.12 above the bed.
    k.sphere(Props::T(vec3(x, 0.24f, z), turn, vec3(1.4f, 0.4f, 1.0f)), r, 5, 3, Props::STONE_DARK);
  }
  MeshInstance3D* bed = _mesh(k.build(Props::rigid_material()), Transform3D());
  bed->set_name("Leito");
  bed->hide();
  nodes.set("leito", static_cast<Node*>(bed));

  auto water = std::make_shared<Material>();
  water->albedo = Color(0.22f, 0.52f, 0.78f, 0.72f);
  water->blend = BlendMode::Alpha;
  water->emission = Color(0.1f, 0.3f, 0.5f, 1.0f);
  water->emission_energy = 0.4f;
  water->roughness = 0.1f;
  const std::shared_ptr<Material> foam = see_through(Color(0.92f, 0.97f, 1.0f, 0.85f));
  const float span = 2.0f * (W::SEA_HALF + 1.0f);
  // The walls stand solid while the sea is parted: where the corridor's edge meets a shallow
  // bed, its slope would otherwise let the hero slide to the deep water's brink and stay there.
  std::vector<ColliderRef> solid;
  for (int s : {-1, 1}) {
    auto* wall = add<Node3D>(s < 0 ? "Muro_0" : "Muro_2");
    // The extra 0.8 is half the 1.6 thickness of the front slab, which puts its inner face exactly
    // on the corridor's edge.
    wall->set_global_position(vec3(W::SEA_X, 0.0f, W::CROSS_Z + float(s) * (W::CROSS_HALF + 0.8f)));
    auto slab = [&](const vec3& size, const vec3& at, const std::shared_ptr<Material>& mat) {
      auto* mi = wall->add<MeshInstance3D>("MeshInstance3D", make_box_mesh(size));
      mi->set_position(at);
      mi->material_override = mat;
      mi->cast_shadows = false;
    };
    // The front slab spans y -7.0 to 5.5. The thicker one behind shares that bottom but stops at
    // 2.5 and starts where the front one ends, on the side away from the corridor. The foam strip
    // straddles the front slab's top.
    slab(vec3(span, 12.5f, 1.6f), vec3(0.0f, -0.75f, 0.0f), water);
    slab(vec3(span, 9.5f, 3.0f), vec3(0.0f, -2.25f, 2.3f * float(s)), water);
    slab(vec3(span, 0.25f, 1.6f), vec3(0.0f, 5.55f, 0.0f), foam);
    wall->hide();
    nodes.set(s < 0 ? "muro_0" : "muro_2", static_cast<Node*>(wall));
    if (_body) {
      const vec3 at = wall->global_position() + vec3(0.0f, -0.75f, 0.0f);
      ColliderRef ref{Weak<StaticBody3D>(_body), _body->add_box(at, vec3(span, 12.5f, 1.6f))};
      // The collider matches the front slab and starts disabled, since the wall begins hidden and
      // must not block anyone. Without a _body none is made, and the list stored below is empty.
      ref.set_enabled(false);
      solid.push_back(ref);
    }
  }
  nodes.set("muros_cols", std::move(solid));
  // At its two ends the sea dies out in the mountains; from its deep water to the world's edge a
  // wall no one sees runs down its middle, so nobody walks round it.
  if (_body)
    for (float s : {-1.0f, 1.0f}) _body->add_box(vec3(W::SEA_X, 0.0f, s * SEA_END_WALL_Z), vec3(1.0f, 400.0f, 108.0f));
}

// ------------------------------------------------------------------ the eastern shore

void MoisesPlaces::_margem_leste() {
  const vec2 m = place(world, "margem_leste");
  nodes.set("leste_spots", _spots(gv(m + vec2(7.0f, 0.0f)), gv(m + vec2(-6.0f, 0.0f)), 8, 1.9f, 4));
  nodes.set("leste_herd", gv({11.0f, 24.0f}));
  _area("margem_leste", gv(m), 9.0f);
}

}  // namespace lum
