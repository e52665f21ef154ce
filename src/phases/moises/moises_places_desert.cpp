// The exodus places east of the sea: Marah's bitter pond, Elim's springs and palms, the manna of
// Sin, the rock of Rephidim and the hill of the raised hands; then Sinai: the camp, the boundary
// round the mountain, the summit with the tablets, the golden calf, the tent of meeting and the
// tabernacle with the ark.
#include <cmath>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "phases/eden/eden_props.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_props.h"
#include "phases/moises/moises_world.h"
#include "world/animal_meshes.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

using M = MoisesProps;
using W = MoisesWorld;

// Builds the sites from Marah to Sinai in their opening state. The first four share one generator
// handed on by _plan, so their order fixes their look, while Sinai seeds its own. Sites are laid
// out from a direction, such as pond to shore or camp to mountain, with positions given as
// distances along and across it, then dropped to the ground. Objects for later stages are built
// hidden and filed by key in nodes or groups, next to interactables whose conditions name the
// stage that opens them. _sinai computes the camp's two axes and hands them to _tabernacle.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// A null world falls back to the static table of positions.
vec2 place(const World* w, const char* id) { return w ? w->place_xz(id) : W::place_pos2(id); }

// A zero vector gives (0, 1) instead of a division by zero, so two places that coincide still
// yield a usable direction and no NaN spreads into positions.
vec2 unit2(vec2 v) {
  const float l = glm::length(v);
  return l > 0.0f ? v / l : vec2(0.0f, 1.0f);
}

// A pebble ring of n dark stones, shown where a cairn is still to be raised.
std::shared_ptr<Mesh> pebble_ring(int n, float ring_r, float h) {
  MeshKit k;
  for (int i = 0; i < n; ++i) {
    // Stones are spaced evenly: six on a 0.9 m ring stand 60 degrees and 0.9 m apart.
    const float a = float(TAU) * float(i) / float(n);
    k.sphere(Transform3D(mat3(1.0f), vec3(ring_r * std::cos(a), h, ring_r * std::sin(a))), 0.08f, 5, 3,
             Props::STONE_DARK);
  }
  return k.build(Props::rigid_material());
}

}  // namespace

// ------------------------------------------------------------------ Marah

void MoisesPlaces::_mara(Rng& rng) {
  const vec2 m = place(world, "mara");
  const vec2 pond = W::MARA_POND;
  // This tree takes the first draws from the shared desert generator, ahead of everything at Elim,
  // Sin and Rephidim.
  _mesh(EdenProps::dry_tree(rng), Transform3D(mat3(1.0f), gv({23.0f, 80.0f})));
  _col(gv({23.0f, 80.0f}), 0.25f, 2.0f);
  const vec2 wood = {24.5f, 81.5f};
  _pickup("lenho", "lenho", M::wood_piece(), gv(wood), 0.6f, "Pegar o pedaço de madeira", "stage:deserto:1",
          "coletar:lenho", "PickUp", 2.4f);
  _target("lenho", gv(wood));

  // The shore: the first dry ground met from the pond's middle toward the place's centre.
  const vec2 d = unit2(m - pond);
  // The shore is found from the terrain instead of being fixed, so it follows the pond's shape.
  // The interaction point, the people and the herd are all measured from it.
  const vec3 shore = _march(pond, d, [](float h) { return h > 0.4f; }, 20.0f, 0.25f);
  const vec2 h(shore.x, shore.z);
  Interactable* fonte = _point("fonte_mara", "Lançar a madeira nas águas amargas", "stage:deserto:2",
                               shore + vec3(0.0f, 0.7f, 0.0f), 3.0f, "Interact");
  _target("fonte_mara", fonte);
  const vec2 camp = h + 7.0f * d;
  nodes.set("mara_spots", _spots(gv(camp), shore, 8, 1.8f, 4));
  _exclude(camp, 4.0f);
  // (d.y, -d.x) is d turned by a right angle, which puts the herd 6 m to one side of the line and
  // 7 m further inland than the people.
  nodes.set("mara_herd", gv(h + 14.0f * d + 6.0f * vec2(d.y, -d.x)));
  _area("mara", gv(m), 11.0f);
}

// ------------------------------------------------------------------ Elim

void MoisesPlaces::_elim(Rng& rng) {
  const vec2 e = W::ELIM_POND;
  for (int i = 0; i < 26; ++i) {
    // The palms are 2 PI / 26, about 0.24 rad, apart. A jitter of 0.08 is less than half of that,
    // so neighbours can draw closer but never change places.
    const double a = TAU * double(i) / 26.0 + rng.randf_range(-0.08, 0.08);
    const double r = rng.randf_range(15.0, 22.0);
    const float s = float(rng.randf_range(0.9, 1.25));
    const float yaw = float(rng.randf_range(0.0, TAU));
    // Squeezing z by 0.85 makes the grove oval. Its inner edge is 15 m along x and 12.75 m along
    // z, outside the springs at 12.5 and 10.5 m.
    const vec2 p(float(double(e.x) + r * std::cos(a)), float(double(e.y) + 0.85 * r * std::sin(a)));
    const vec3 at = gv(p);
    // Without vegetation, or when it has no such mesh, the palm is not drawn but its collider and
    // exclusion remain. The four draws above happen either way, so the springs look the same.
    if (std::shared_ptr<Mesh> m = veg ? veg->mesh("palm_" + std::to_string(i % 3)) : nullptr)
      _mesh(std::move(m), Transform3D(rot_y(yaw) * mat3(s), at - vec3(0.0f, 0.1f, 0.0f)));
    _col(at, 0.3f, 3.0f);
    _exclude(p, 1.5f);
  }
  // The twelve springs round the pond, each a ring of stones about a little pool.
  for (int i = 0; i < 12; ++i) {
    const double a = TAU * double(i) / 12.0;
    const vec2 p(float(double(e.x) + 12.5 * std::cos(a)), float(double(e.y) + 10.5 * std::sin(a)));
    MeshKit k;
    for (int j = 0; j < 7; ++j) {
      const float b = float(TAU) * float(j) / 7.0f;
      // Turn and brightness are drawn in separate statements to fix their order in the stream.
      const float turn = float(rng.randf_range(0.0, 360.0));
      const float f = float(rng.randf_range(0.9, 1.1));
      // One factor scales all three channels, so stones vary in brightness and not in hue; the cap
      // at 1.0 keeps a light stone in range.
      const Color c(std::min(Props::STONE.r * f, 1.0f), std::min(Props::STONE.g * f, 1.0f),
                    std::min(Props::STONE.b * f, 1.0f), 1.0f);
      k.sphere(Props::T(vec3(0.55f * std::cos(b), 0.08f, 0.55f * std::sin(b)), turn, vec3(1.2f, 0.7f, 1.0f)), 0.16f, 5,
               3, c);
    }
    k.cylinder(Transform3D(mat3(1.0f), vec3(0.0f, 0.04f, 0.0f)), 0.45f, 0.45f, 0.04f, 10, rgb(0.4f, 0.7f, 0.86f));
    _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), gv(p)));
    _exclude(p, 1.0f);
  }
  _area("elim", gv(place(world, "elim")), 16.0f);
}

// ------------------------------------------------------------------ Sin

void MoisesPlaces::_sim(Rng& rng) {
  const vec2 s = place(world, "sim");
  for (int i = 0; i < 6; ++i) {
    const double a = TAU * double(i) / 6.0 + 0.3;
    // The distance is drawn before the mesh, and both come from the shared generator, so swapping
    // these lines would change the manna and the rock at Rephidim.
    const double d = rng.randf_range(7.0, 12.0);
    std::shared_ptr<Mesh> m = M::manna(rng);
    const vec2 p(float(double(s.x) + d * std::cos(a)), float(double(s.y) + d * std::sin(a)));
    _pickup("mana", "mana_" + std::to_string(i), std::move(m), gv(p), 0.0f, "Recolher o maná",
            "need:deserto:coletar:mana", "coletar:mana", "PickUp", 2.2f);
    _exclude(p, 1.2f);
  }
  _target("mana", gv(s));
  nodes.set("sim_spots", _spots(gv(s + vec2(-3.0f, 3.0f)), gv(s + vec2(6.0f, -6.0f)), 8, 1.8f, 4));
  nodes.set("sim_herd", gv({120.0f, 82.0f}));
  _area("sim", gv(s), 16.0f);
}

// ------------------------------------------------------------------ Rephidim and its hill

void MoisesPlaces::_refidim(Rng& rng) {
  const vec2 r = place(world, "refidim");
  const vec2 kp = {105.0f, 2.0f};
  // The rock and its collider are sunk 0.6 m together. The unsunk ground point is taken again
  // below as rock, because the stream and the interaction point are measured from the surface.
  const vec3 sunk = gv(kp) - vec3(0.0f, 0.6f, 0.0f);
  _mesh(Props::big_rock(rng, vec3(3.2f, 2.6f, 2.8f)), turned(0.4f, sunk));
  _col(sunk, 2.6f, 4.0f);
  _exclude(kp, 4.5f);
  const vec3 rock = gv(kp);
  // Points from the rock to the place's centre, so the water comes out on the side where the
  // people stand. The two points must differ for this to normalize.
  const vec3 f = glm::normalize(gv(r) - rock);
  MeshInstance3D* stream = _mesh(M::rock_stream(), turned(std::atan2(f.x, f.z), rock + 2.2f * f));
  stream->hide();
  nodes.set("agua_rocha", static_cast<Node*>(stream));
  // At 3.4 m from the rock's middle the point is 0.8 m clear of its 2.6 m collider, so the hero
  // can reach it.
  Interactable* rocha = _point("rocha", "Bater na rocha com o cajado", "stage:deserto:7",
                               rock + 3.4f * f + vec3(0.0f, 0.6f, 0.0f), 3.0f, "Spellcast_Raise");
  _target("rocha", rocha);
  nodes.set("refidim_spots", _spots(gv(r + vec2(-4.0f, 4.0f)), rock, 8, 1.8f, 4));
  nodes.set("refidim_herd", gv({86.0f, 16.0f}));
  _area("refidim", gv(r), 12.0f);
}

void MoisesPlaces::_colina() {
  const vec2 q = place(world, "colina");
  const vec3 seat = gv(q);
  // A desert boulder's dome on the hill's flank is a ledge the hero climbs onto from above and
  // cannot leave: none round the hilltop.
  if (veg) veg->add_exclusion(q, 20.0f);
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.2f, 0.0f), 20.0f, vec3(1.3f, 0.6f, 1.1f)), 0.5f, 7, 4, Props::STONE);
  _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), seat));
  Interactable* orar = _point("orar_colina", "Sentar-se na pedra e erguer as mãos em oração", "stage:amalec:1",
                              seat + vec3(0.0f, 0.8f, 0.0f), 2.8f, "Spellcast_Raise", "maos_erguidas");
  _target("orar_colina", orar);
  // Hur has absolute coordinates, but his yaw is computed from the seat, so he goes on facing it
  // if the hill's place moves.
  const vec3 hp = gv({132.2f, 31.4f});
  _npc("hur", "hur", "Hur", Characters::hur(), hp, yaw_to(hp, seat));
  nodes.set("hur_colina", NpcSpot{hp, yaw_to(hp, seat)});
  _area("colina", seat, 6.0f);
}

// ------------------------------------------------------------------ Sinai

void MoisesPlaces::_sinai() {
  const vec2 c = place(world, "acampamento");
  const vec2 u = place(world, "cume");
  camp = gv(c);
  const vec2 t = unit2(u - c);     // toward the mountain
  // With t = (1, 0) this gives s = (0, -1). Nearly everything in the camp is written as a distance
  // along t and along s, so the camp turns as a whole if the mountain or the camp moves.
  const vec2 s(t.y, -t.x);         // across it
  Rng rng(SEED_SINAI);

  // The tents ring the camp but leave the side toward the mountain open.
  for (int i = 0; i < 9; ++i) {
    const double a = TAU * double(i) / 9.0 + 0.2;
    // Drawn before the test that may skip the tent, so the number of tents left out does not alter
    // the later draws.
    const double d = rng.randf_range(15.0, 21.0);
    const vec2 dir(float(std::cos(a)), float(std::sin(a)));
    // A dot product above 0.75 means within about 41 degrees of the mountain's direction.
    if (glm::dot(dir, t) > 0.75f) continue;
    const vec2 p = c + float(d) * dir;
    const vec3 at = gv(p);
    _mesh(AbraaoProps::tent(i % 2 == 0), turned(yaw_to(at, camp), at));
    _col(at, 1.5f, 2.0f);
    _exclude(p, 3.0f);
  }
  _camp_fire(gv(c + 6.0f * s - 4.0f * t), "fogo_sinai");
  nodes.set("camp_herd", gv(c - 14.0f * t + 10.0f * s));
  // The yaw that turns local +z along s. Those standing on the -s side use it to look across the
  // camp, and Hur, on the +s side, takes the opposite one.
  const float along_s = std::atan2(s.x, s.y);
  nodes.set("jetro_camp", NpcSpot{gv(c - 2.0f * t - 9.0f * s), along_s});
  nodes.set("zipora_camp", NpcSpot{gv(c - 3.5f * t - 10.5f * s), along_s});
  nodes.set("hur_camp", NpcSpot{gv(c - 2.0f * t + 8.0f * s), std::atan2(-s.x, -s.y)});
  std::vector<NpcSpot> elders;
  // The elders stand in a row across the camp at -3, 0 and 3 m, 9 m behind its centre, facing the
  // mountain.
  for (int i = 0; i < 3; ++i) elders.push_back(NpcSpot{gv(c - 9.0f * t + 3.0f * float(i - 1) * s), std::atan2(t.x, t.y)});
  nodes.set("anciao_camp", std::move(elders));
  _area("acampamento", camp, 20.0f);

  // The boundary round the mountain: three marker spots on one circle about the summit.
  LocList* limites = groups.list("limites");
  const std::shared_ptr<Mesh> ring = pebble_ring(6, 0.9f, 0.05f);
  const std::shared_ptr<Mesh> cairn = AbraaoProps::marker_stones();
  // A starting value only: the pass with i = 1 replaces it with the middle marker, which becomes
  // the target.
  vec2 middle = u;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const float th = float(i - 1) * 0.55f;
    const vec2 back = -t;
    // Rotates the direction from summit to camp by th, which is -0.55, 0 and 0.55 rad. At 46 m
    // from the summit, neighbouring markers are about 25 m apart.
    const vec2 dir(back.x * std::cos(th) - back.y * std::sin(th), back.x * std::sin(th) + back.y * std::cos(th));
    const vec2 l = u + 46.0f * dir;
    if (i == 1) middle = l;
    const vec3 at = gv(l);
    MeshInstance3D* pebbles = _mesh(ring, Transform3D(mat3(1.0f), at));
    MeshInstance3D* stones = _mesh(cairn, turned(float(rng.randf_range(0.0, TAU)), at));
    // The pebbles stay visible to show where the cairn belongs, while the cairn waits hidden on
    // the same spot.
    stones->hide();
    Interactable* it = _point("limite_" + n, "Colocar um marco de pedra no limite do monte",
                              "stage:sinai:1&!flag:limite_" + n, at + vec3(0.0f, 0.7f, 0.0f), 2.6f, "PickUp", {},
                              "limite", {"flag:limite_" + n});
    // Stones come first and pebbles second. Both are Weak<MeshInstance3D>, so swapping them would
    // still compile and would exchange their roles.
    limites->push_back(MarkerStoneEntry{i, Weak<MeshInstance3D>(stones), Weak<MeshInstance3D>(pebbles),
                                        Weak<Interactable>(it)});
    _exclude(l, 1.5f);
  }
  _target("limite", gv(middle));

  const vec3 top = gv(u);
  if (veg) veg->add_exclusion(u, 20.0f);  // no boulder ledges round the summit either
  _mesh(M::summit_stone(), Transform3D(mat3(1.0f), top - vec3(0.0f, 0.1f, 0.0f)));
  MeshInstance3D* tablets = _mesh(M::tablets(), turned(std::atan2(-t.x, -t.y), top + vec3(0.0f, 0.3f, 0.0f)));
  tablets->hide();
  nodes.set("tabuas_pedra", static_cast<Node*>(tablets));
  _target("tabuas", _point("tabuas", "Receber as tábuas da Lei", "stage:sinai:3", top + vec3(0.0f, 1.0f, 0.0f), 3.2f,
                           "Spellcast_Raise", "decalogo"));
  // This shares its position with the point above. Only the stage in the condition tells them
  // apart, so the two conditions must not hold at once.
  _target("tabuas2", _point("tabuas2", "Receber as novas tábuas da Lei", "stage:alianca:3",
                            top + vec3(0.0f, 1.0f, 0.0f), 3.2f, "Spellcast_Raise", "deus_misericordioso"));
  _area("cume", top, 7.0f);

  // The golden calf, made while Moses is on the mountain.
  const vec2 v = c - 6.0f * t + 9.0f * s;
  const vec3 calf_at = gv(v);
  auto* calf = add<Node3D>("BezerroOuro");
  calf->set_global_position(calf_at);
  _mesh(M::calf_pedestal(), Transform3D(), calf);
  MeshInstance3D* ox = _mesh(AnimalMeshes::animal("boi", false), Transform3D(mat3(0.75f), vec3(0.0f, 0.5f, 0.0f)), calf);
  // The override belongs to this instance, so other oxen made from the same mesh source keep their
  // own look.
  ox->material_override = M::gold_material();
  calf->hide();
  nodes.set("bezerro_ouro_node", static_cast<Node*>(calf));
  _target("bezerro_ouro", _point("bezerro_ouro", "Tirar o bezerro de ouro do acampamento", "stage:alianca:1",
                                 calf_at + vec3(0.0f, 0.9f, 0.0f), 3.0f, "Interact"));
  std::vector<vec3> round;
  for (int i = 0; i < 6; ++i) {
    const double a = TAU * double(i) / 6.0;
    // Each of the six spots on the 3.2 m circle is grounded by itself, so dancers on uneven
    // terrain do not float or sink.
    round.push_back(gv(v + 3.2f * vec2(float(std::cos(a)), float(std::sin(a)))));
  }
  nodes.set("bezerro_spots", std::move(round));

  MeshInstance3D* broken = _mesh(M::broken_tablets(), Transform3D(mat3(1.0f), gv(c + 14.0f * t)));
  broken->hide();
  nodes.set("tabuas_quebradas", static_cast<Node*>(broken));

  // The tent of meeting, outside the camp.
  const vec2 x = c - 26.0f * s + 2.0f * t;
  const vec3 tent_at = gv(x);
  // The tent's +z side faces the camp, and the door point below uses the sine and cosine of the
  // same yaw to lie 2.6 m out on that side. At about 26 m from the centre, the tent is beyond the
  // camp's 20 m area.
  const float tent_yaw = yaw_to(tent_at, camp);
  _mesh(M::meeting_tent(), turned(tent_yaw, tent_at));
  _col(tent_at, 1.4f, 2.4f);
  _exclude(x, 3.5f);
  const vec3 door = tent_at + 2.6f * vec3(std::sin(tent_yaw), 0.0f, std::cos(tent_yaw));
  nodes.set("tenda_porta", door);
  _target("tenda_encontro", _point("tenda_encontro", "Entrar na Tenda do Encontro e interceder pelo povo",
                                   "stage:alianca:2", door + vec3(0.0f, 0.9f, 0.0f), 3.0f, "", "intercessao"));

  _tabernacle(c, t, s);
  nodes.set("camp_spots", _spots(gv(c - 12.0f * t), camp, 8, 2.0f, 4));
}

// Places the finished court, its colliders, the ark and the gifts at once but inactive, leaving
// just the stakes to mark the plot. It expects t and s as unit vectors at right angles, as _sinai
// makes them.
void MoisesPlaces::_tabernacle(vec2 c, vec2 t, vec2 s) {
  // The court's entrance (+x) looks away from the mountain, its +z along s.
  const vec2 y = c + 3.0f * t - 2.0f * s;
  const vec3 origin = gv(y);
  // atan2(-t.y, t.x) alone would turn +x toward the mountain, and PI reverses it. With t = (1, 0)
  // the yaw is PI, so +x becomes (-1, 0) and +z becomes (0, -1), which is s.
  const Transform3D frame = turned(std::atan2(-t.y, t.x) + float(PI), origin);
  const PropBuild pb = M::tabernacle();
  MeshInstance3D* court = _mesh(pb.mesh, frame);
  court->hide();
  nodes.set("tabernaculo_mesh", static_cast<Node*>(court));
  std::vector<ColliderRef> cols;
  // Without a physics body no boxes are added, but the list is still stored, empty, so its key is
  // there in both cases.
  if (_body)
    for (const ColliderBox& b : pb.boxes) {
      ColliderRef ref{Weak<StaticBody3D>(_body), _body->add_box(frame * b.local(), b.size)};
      // Disabled for as long as the court is hidden; otherwise the hero would run into walls he
      // cannot see.
      ref.set_enabled(false);
      cols.push_back(ref);
    }
  nodes.set("tabernaculo_cols", std::move(cols));
  nodes.set("tabernaculo_estacas", static_cast<Node*>(_mesh(M::tabernacle_stakes(), frame)));
  // Local x = -3.6 lies on the mountain side, away from the entrance. The same point is stored
  // below as tabernaculo_centro, so the two values should change together.
  MeshInstance3D* ark = _mesh(M::ark(), frame * turned(float(PI) / 2.0f, vec3(-3.6f, 0.0f, 0.0f)));
  ark->hide();
  nodes.set("arca", static_cast<Node*>(ark));
  MeshInstance3D* gifts = _mesh(M::offerings(), Transform3D(mat3(1.0f), gv(y + 11.0f * s)));
  gifts->hide();
  nodes.set("ofertas", static_cast<Node*>(gifts));
  // The point in front of the entrance is computed in the court's frame, then grounded again with
  // g, since the terrain 10.5 m out may differ in height from the centre.
  const vec3 front = frame.xform(vec3(10.5f, 0.0f, 0.0f));
  _target("tabernaculo", _point("tabernaculo", "Erguer a Tenda e colocar nela a Arca da Aliança", "stage:alianca:5",
                                g(front.x, front.z) + vec3(0.0f, 0.9f, 0.0f), 3.4f, "PickUp"));
  nodes.set("tabernaculo_centro", frame.xform(vec3(-3.6f, 0.0f, 0.0f)));
  _exclude(y, 11.0f);
}

}  // namespace lum
