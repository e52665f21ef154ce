// The flood phase's places: the build template and the shipyard with the ark. The sites away
// from the shipyard are in noe_places_sites.cpp.
#include "phases/noe/noe_places.h"

#include <algorithm>
#include <cmath>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "data/phases.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "phases/eden/eden_props.h"
#include "phases/noe/noe_props.h"
#include "world/mesh_kit.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NoeProps;

Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

}  // namespace

// Species key to the Portuguese plural that ends the call prompt: _animals() turns "elefante" into
// "Chamar o casal de elefantes". It reads the map with at(), so a species listed in SPECIES but
// absent here would throw std::out_of_range during the build.
const std::map<std::string, std::string>& NoePlaces::NAMES() {
  static const std::map<std::string, std::string> m = {
      {"elefante", "elefantes"}, {"camelo", "camelos"}, {"boi", "bois"},
      {"ovelha", "ovelhas"},     {"leao", "leões"},     {"cervo", "cervos"},
  };
  return m;
}

// World x and z, not offsets from a place: _animals() grounds them as they are and stands the male
// and the female 1.2 m to either side along x.
const std::map<std::string, vec2>& NoePlaces::FIELD() {
  static const std::map<std::string, vec2> m = {
      {"elefante", {46, 62}}, {"camelo", {-28, 80}}, {"boi", {54, -50}},
      {"ovelha", {36, -66}},  {"leao", {84, -6}},    {"cervo", {82, 38}},
  };
  return m;
}

// Offsets from the "ararat" place, unlike FIELD: _ararat() adds the summit's x and z before
// grounding them. With the fallback centre (0, -176) the elephants' (-24, 6) becomes (-24, -170).
const std::map<std::string, vec2>& NoePlaces::ARARAT_HOMES() {
  static const std::map<std::string, vec2> m = {
      {"elefante", {-24, 6}}, {"camelo", {24, 4}}, {"boi", {18, 24}},
      {"ovelha", {-24, 22}},  {"leao", {28, 16}},  {"cervo", {8, 32}},
  };
  return m;
}

// One entry for each key in FAMILY. The points are ark-local with y on the deck, so they hold
// wherever the ark stands, but need ark_point() to become world points.
const std::map<std::string, vec3>& NoePlaces::ARK_SEATS() {
  // The living corner at the stern.
  static const std::map<std::string, vec3> m = {
      {"sem", {-17.4f, 1.2f, 2.3f}},    {"esposa", {-19.3f, 1.2f, -2.3f}}, {"cam", {-19.6f, 1.2f, 2.9f}},
      {"jafe", {-16.6f, 1.2f, -2.9f}},  {"nora_0", {-18.3f, 1.2f, -3.3f}}, {"nora_1", {-20.0f, 1.2f, 1.6f}},
      {"nora_2", {-16.4f, 1.2f, 3.5f}},
  };
  return m;
}

const std::map<std::string, vec2>& NoePlaces::RAMP_SPOTS() {
  static const std::map<std::string, vec2> m = {
      {"sem", {2.4f, 10.8f}},    {"esposa", {-2.4f, 11.0f}}, {"cam", {4.0f, 12.2f}},  {"jafe", {-4.0f, 12.2f}},
      {"nora_0", {-1.2f, 12.8f}}, {"nora_1", {1.2f, 12.8f}},  {"nora_2", {0.0f, 13.8f}},
  };
  return m;
}

NoePlaces::NoePlaces(std::string name) : Locations(std::move(name)) {}

// Sites test their spots against the ground that earlier ones reserved, so moving a step can
// change the layout even of a site with its own generator.
Locations::BuildPlan NoePlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;  // the forest needs the cypress meshes
  // The build methods fetch these lists by name and push to them with no null test, so a name must
  // be the same here and there.
  plan.group_lists = {"madeira", "betume", "alimento", "tronco", "plots", "stalls", "vedar", "village_npcs"};
  plan.group_maps = {"animals"};
  // Only the tents and the city draw from _rng, in that order; the far sites have their own.
  plan.steps = {{"Fincando as estacas do estaleiro...",
                 [this] {
                   _shipyard();
                   _tents();
                 }},
                {"Plantando a floresta de ciprestes...",
                 [this] {
                   _forest();
                   _tar_pools();
                   _orchard();
                 }},
                {"Erguendo a cidade dos homens...",
                 [this] {
                   _city();
                   _animals();
                   _ararat();
                 }}};
  return plan;
}

// ------------------------------------------------------------------ frame and helpers

vec3 NoePlaces::ark_point(const vec3& local) const { return ark ? ark->to_global(local) : local; }

// The transformed height is dropped and g() supplies the terrain's, so the result stays on the
// ground while the ark floats. With the ark unturned at its rest, 4 m to -z of the yard's centre
// c, local (0, 6.4) lands at c + (0, 2.4).
vec3 NoePlaces::ark_ground(vec2 local_xz) const {
  const vec3 p = ark_point(vec3(local_xz.x, 0.0f, local_xz.y));
  return g(p.x, p.z);
}

// Takes five samples along x and three along z, so hx should be the long side. The rectangle is
// not turned, and a peak between two samples goes unseen; the callers add their own clearance of
// 0.5 or 0.35 m on top.
float NoePlaces::_max_ground(vec2 centre, float hx, float hz) const {
  float hi = -1e9f;
  for (float fx : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f})
    for (float fz : {-1.0f, 0.0f, 1.0f}) hi = std::max(hi, g(centre.x + fx * hx, centre.y + fz * hz).y);
  return hi;
}

// Without a body nothing is added and the reference comes back empty. Otherwise it pairs a weak
// handle to the body with what add_box() returned, so that one box can be switched by itself, as
// _ararat_cabin() does with its walls.
ColliderRef NoePlaces::_box_col(StaticBody3D* body, const Transform3D& xf, const vec3& size) {
  if (!body) return {};
  return ColliderRef{Weak<StaticBody3D>(body), body->add_box(xf, size)};
}

// ------------------------------------------------------------------ the shipyard

void NoePlaces::_shipyard() {
  const vec2 c = world ? world->place_xz("estaleiro") : vec2(0.0f);
  shipyard = gv(c);
  title_focus = shipyard + vec3(0.0f, 5.0f, 0.0f);

  // The keel clears the highest ground under the footprint; the cradle blocks fill the gap.
  const vec2 ac = c + vec2(0.0f, -4.0f);
  // The ark's origin is the underside of the keel. If the highest sample is 3.0, the origin goes
  // to 3.5 and the deck, 1.2 above it, to 4.7.
  const vec3 rest(ac.x, _max_ground(ac, P::HALF_L, P::HALF_W) + 0.5f, ac.y);
  nodes.set("ark_rest", rest);
  ark = add<Node3D>("Arca");
  // The ark must stand at its rest before anything below asks ark_point() or ark_ground(): both go
  // through this transform, and while ark is null they take a local point for a world one.
  ark->set_position(rest);
  _exclude(ac, 26.0f);
  if (veg) veg->add_exclusion(c, 34.0f);

  // The stakes and the cradle blocks are placed at the rest point but are not children of the ark,
  // so they stay on the ground when the flood lifts it.
  nodes.set("ark_stakes", static_cast<Node*>(_mesh(P::ark_stakes(), Transform3D(mat3(1.0f), rest))));
  _mesh(P::ark_blocks(), Transform3D(mat3(1.0f), rest));

  ArkParts parts;
  // Hangs a mesh on the ark with no offset of its own, since the part meshes are modelled in the
  // ark's frame, and files a weak handle under the key by which it is later shown or hidden.
  auto part = [&](const std::string& key, std::shared_ptr<Mesh> m) {
    MeshInstance3D* mi = _mesh(std::move(m), Transform3D(), ark);
    mi->set_name("Ark_" + key);
    parts[key] = Weak<MeshInstance3D>(mi);
  };
  part("frame", P::ark_frame());
  part("floor", P::ark_floor());
  // Both variants of each stage are built now, so changing the ark's look later is only a matter
  // of visibility. The "_w_" key goes with the false argument and "_p_" with true; the loop adds
  // twelve parts.
  for (int s = 0; s < 3; ++s) {
    const std::string n = std::to_string(s);
    part("hull_w_" + n, P::ark_hull(s, false));
    part("hull_p_" + n, P::ark_hull(s, true));
    part("walls_w_" + n, P::ark_walls(s, false));
    part("walls_p_" + n, P::ark_walls(s, true));
  }
  part("interior", P::ark_interior());
  part("roof", P::ark_roof());
  part("storage_full", P::ark_storage_full());
  part("birds", P::ark_birds());
  part("lamps", P::ark_lamps({LAMP_XS.begin(), LAMP_XS.end()}));
  part("scaffold", P::ark_scaffold());
  part("piles", P::ark_piles());
  // The map is moved out here, so part() must not be called below this line: it would fill the
  // emptied local map and the new part would never reach the stored one.
  nodes.set("ark_parts", std::move(parts));
  // The scaffold's walkways hold the camera off, so that it never looks at the hero through a
  // plank; they are switched with the scaffold.
  auto* walkways = ark->add<StaticBody3D>("AndaimeCamera");
  walkways->set_collision_layer(CAMERA_ONLY_LAYER);
  // Four boxes: one at each of two heights on both sides. At 42.4 m long they run from x = -21.2
  // to 21.2, just past both ends of the ark.
  for (float s : {-1.0f, 1.0f})
    for (float h : {2.6f, 5.0f}) walkways->add_box(vec3(0.0f, h, s * 5.6f), vec3(42.4f, 0.3f, 0.8f));
  nodes.set("scaffold_camera", static_cast<Node*>(walkways));

  std::vector<Node*> lights;
  // These are the same LAMP_XS that shaped the "lamps" mesh, so each light hangs at its lamp. Move
  // a lamp by changing the array, not the position here.
  for (float x : LAMP_XS) {
    auto* l = ark->add<OmniLight3D>("LuzArca");
    l->color = Color(1.0f, 0.72f, 0.42f, 1.0f);
    l->range = 12.0f;
    l->energy = 1.4f;
    l->set_position(vec3(x, P::WALL_TOP - 1.7f, 0.0f));
    lights.push_back(l);
  }
  nodes.set("ark_lights", lights);

  // The doorway is the only gap in the walls: 3.2 m wide, from the deck to the door's top.
  // The ark's colliders ride with it: lifted by the flood and set down on Ararat.
  auto* body = ark->add<StaticBody3D>("ArcaCorpo");
  body->set_collision_layer(1);
  body->set_follow(true);
  const float fy = P::FLOOR_Y, wt = P::WALL_TOP;
  // Centre and length of a wall piece between the doorway's edge and the end wall. If END_X were
  // 20, a DOOR_HALF of 1.6 would give a centre at 10.8 and a length of 18.4, which covers 1.6 to
  // 20.
  const float side_x = (P::END_X + P::DOOR_HALF) / 2.0f, side_len = P::END_X - P::DOOR_HALF;
  auto box = [&](const vec3& at, const vec3& size) { return _box_col(body, Transform3D(mat3(1.0f), at), size); };
  // A solid block from the keel up to the deck: its top face is the floor that people walk on
  // inside.
  nodes.set("ark_col_hull", std::vector<ColliderRef>{box({0, fy / 2, 0}, {2 * P::HALF_L, fy, 2 * P::HALF_W})});
  // Two pieces beside the doorway, the lintel, the window side, both ends and the roof block. The
  // lintel is 0.2 m wider than the gap, so it overlaps the side pieces by 0.1 m each and leaves no
  // slit. Kept apart from the hull block, the walls can be switched on their own.
  nodes.set("ark_col_walls",
            std::vector<ColliderRef>{
                box({-side_x, (fy + wt) / 2, P::WALL_Z}, {side_len, wt - fy, 0.3f}),
                box({side_x, (fy + wt) / 2, P::WALL_Z}, {side_len, wt - fy, 0.3f}),
                box({0, (P::DOOR_TOP + wt) / 2, P::WALL_Z}, {2 * P::DOOR_HALF + 0.2f, wt - P::DOOR_TOP, 0.3f}),
                box({0, (fy + wt) / 2, -P::WALL_Z}, {2 * P::END_X, wt - fy, 0.3f}),
                box({-P::END_X, (fy + wt) / 2, 0}, {0.3f, wt - fy, 2 * P::WALL_Z}),
                box({P::END_X, (fy + wt) / 2, 0}, {0.3f, wt - fy, 2 * P::WALL_Z}),
                box({0, (wt + P::ROOF_Y) / 2, 0}, {2 * P::HALF_L, P::ROOF_Y - wt, 2 * P::HALF_W}),
            });

  // The door swings out and down about its hinge until its far end rests on the ground: then
  // the leaf and its collider are the ramp.
  auto* door = ark->add<Node3D>("Porta");
  // The node sits on the hinge line, so turning it swings leaf and collider together about that
  // line.
  door->set_position(P::HINGE);
  _mesh(P::ark_door(), Transform3D(), door);
  auto* door_body = door->add<StaticBody3D>("PortaCorpo");
  door_body->set_collision_layer(1);
  door_body->set_follow(true);  // swung with the leaf, or the doorway stays barred
  // The box is centred half a door length above the hinge, so it reaches from the hinge to the far
  // end of the closed leaf. The extra 0.1 m of width laps the doorway's edges.
  nodes.set("door_col", _box_col(door_body, Transform3D(mat3(1.0f), vec3(0.0f, P::DOOR_LEN / 2, 0.0f)),
                                 vec3(2 * P::DOOR_HALF + 0.1f, P::DOOR_LEN, 0.2f)));
  nodes.set("door", static_cast<Node*>(door));

  auto* shutter = ark->add<Node3D>("Postigo");
  shutter->set_position(P::shutter_pivot());
  _mesh(P::ark_shutter(), Transform3D(), shutter);
  nodes.set("shutter", static_cast<Node*>(shutter));

  // A node and not a stored point, so that both the place and the facing move with the ark.
  auto* seat = ark->add<Node3D>("AssentoNoe");
  seat->set_position(vec3(-15.6f, P::FLOOR_Y, 0.9f));
  seat->set_yaw(float(PI / 2.0));
  nodes.set("ark_seat", static_cast<Node*>(seat));
  // Ark-local and 0.05 m above the deck; it must go through ark_point() at the moment of use,
  // because the ark moves.
  nodes.set("ark_inside", ARK_INSIDE);

  _ark_interactables();
  _stalls();

  // These three are plain points worked out with the ark at its rest, so they do not follow it
  // when it is lifted.
  _target("vedar", ark_ground({0.0f, 6.4f}));
  _target("baia", ark_point(vec3(0.0f, P::FLOOR_Y, 0.0f)));
  _target("animal", ark_ground({0.0f, 8.6f}));

  _yard(c);
  _sons(c);

  _area("estaleiro", shipyard + vec3(0.0f, 0.0f, 6.0f), 24.0f);
  _target("coleta", shipyard);
}

void NoePlaces::_ark_interactables() {
  // Made on the shipyard's ground, then carried by the ark at that same ark-local height.
  auto outside = [&](const std::string& id, const std::string& prompt, const std::string& cond, vec2 local,
                     float radius) {
    Interactable* it = _interact(id, prompt, cond, ark_ground(local) + vec3(0.0f, 0.8f, 0.0f), radius);
    it->reparent(ark);
    return it;
  };
  // The ark is passed as the parent, yet the position handed over is a world point, hence
  // ark_point(). Passing the local point would misplace the spot.
  auto inside = [&](const std::string& id, const std::string& prompt, const std::string& cond, const vec3& local,
                    float radius) { return _interact(id, prompt, cond, ark_point(local), radius, ark); };

  // An empty prompt with the condition "never" marks a closed shell: the spot exists from the
  // start, and the director gives it words and opens it.
  Interactable* obra = outside("obra", "", "never", {8.5f, 10.0f}, 3.2f);
  obra->anim = "Use_Item";
  _target("obra", obra);

  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // snprintf would cut a longer text at 95 bytes; the longest name now gives "Vedar o meio do
    // casco com betume", 32 characters.
    char prompt[96];
    std::snprintf(prompt, sizeof prompt, "Vedar %s com betume", VEDAR_NAMES[std::size_t(i)]);
    // The condition asks for the flag to be clear and the effect below raises that same flag, so a
    // spot closes once it has been sealed. The three share one event name and differ by flag.
    Interactable* it = outside("vedar_" + n, prompt, "stage:arca:4&!flag:vedado_" + n,
                               {VEDAR_XS[std::size_t(i)], 6.4f}, 3.0f);
    it->anim = "Use_Item";
    it->fx = {"flag:vedado_" + n};
    it->event = "vedar";
    groups.list("vedar")->push_back(TaskSpotEntry{i, Weak<Interactable>(it)});
  }

  Interactable* entrar = outside("entrar", "Chamar a família e entrar na arca", "stage:animais:3", {0.0f, 9.8f}, 3.4f);
  entrar->anim = "";
  entrar->dialogue = "entrar_arca";
  _target("entrar", entrar);

  Interactable* deposito = inside("deposito", "Guardar o alimento no depósito", "stage:animais:1",
                                  {15.0f, P::FLOOR_Y + 0.8f, 0.0f}, 3.0f);
  deposito->anim = "PickUp";
  _target("deposito", deposito);

  Interactable* janela = inside("janela", "", "never", {P::WINDOW_X, P::FLOOR_Y + 0.8f, -3.0f}, 2.6f);
  janela->anim = "Interact";
  _target("janela", janela);

  Interactable* sair = inside("porta_sair", "Abrir a porta da arca", "stage:recomeco:0", {0.0f, P::FLOOR_Y + 0.8f, 3.2f},
                              2.8f);
  sair->anim = "Interact";
  _target("porta_sair", sair);
}

void NoePlaces::_stalls() {
  MeshKit k;
  k.box(Transform3D(mat3(1.0f), vec3(0.0f, 0.44f, 0.0f)), vec3(1.0f, 0.14f, 0.32f), P::HAY);
  // A scale matrix. In the product below it acts before the rotation, so the ball is squashed
  // along its own axes and then turned by 20 degrees.
  mat3 flat(1.0f);
  flat[0][0] = 1.4f;
  flat[1][1] = 0.4f;
  flat[2][2] = 0.7f;
  k.sphere(Transform3D(rot_y(deg_to_rad(20.0f)) * flat, vec3(0.2f, 0.5f, 0.0f)), 0.25f, 6, 3, darkened(P::HAY, 0.05f));
  const std::shared_ptr<Mesh> hay = k.build(Props::rigid_material());

  // The count is written out: it must agree with the rows of P::STALLS and with the six entries of
  // SPECIES.
  for (int i = 0; i < 6; ++i) {
    const StallRow& row = P::STALLS[i];
    const float side = float(row.side);
    ArkStall s;
    s.index = i;
    s.species = row.species;
    s.x = row.x;
    s.side = side;
    s.w = row.width;
    // Multiplying z by the side mirrors the layout across the keel. The hay lies a quarter of the
    // stall's width toward the stern, 0.35 m beyond the aisle's edge, and stays hidden until the
    // stall is filled.
    MeshInstance3D* h =
        _mesh(hay, Transform3D(mat3(1.0f), vec3(row.x - row.width / 4, P::FLOOR_Y, side * (P::AISLE + 0.35f))), ark);
    h->hide();
    s.hay = Weak<MeshInstance3D>(h);
    s.it = Weak<Interactable>(_interact("baia_" + std::to_string(i), "", "never",
                                        ark_point(vec3(row.x - row.width / 4, P::FLOOR_Y + 0.8f, side * 0.95f)), 2.2f,
                                        ark));
    // Spots and gate are stored ark-local, while the interactable above needed a world point. In a
    // stall 6 m wide the two animals stand 1.32 m to either side of its middle, so 2.64 m apart.
    s.spot_m = vec3(row.x - 0.22f * row.width, P::FLOOR_Y, side * 3.05f);
    s.spot_f = vec3(row.x + 0.22f * row.width, P::FLOOR_Y, side * 3.05f);
    s.gate = vec3(row.x, P::FLOOR_Y, side * P::AISLE);
    groups.list("stalls")->push_back(s);
  }
}

void NoePlaces::_yard(vec2 c) {
  // Fire and cauldron share this point, which keeps the pot over the flames; change the offset
  // once and both move.
  const vec3 fire = gv(c + vec2(-13.0f, 13.0f));
  _fire(fire, "fogo_betume");
  _mesh(P::tar_cauldron(), Transform3D(mat3(1.0f), fire));
  _mesh(EdenProps::log_pile(), turned(0.4f, gv(c + vec2(15.0f, 14.0f))));
  _mesh(EdenProps::log_pile(), turned(-0.3f, gv(c + vec2(17.0f, 11.0f))));

  MeshKit k;
  // The beam lies at 0.8 m, and the four legs lean inward from z = 0.35 or -0.35 on the ground to
  // meet it at z = 0.
  k.box(Transform3D(mat3(1.0f), vec3(0.0f, 0.8f, 0.0f)), vec3(1.6f, 0.12f, 0.2f), P::WOOD_DARK);
  for (float sx : {-0.65f, 0.65f})
    for (float sz : {-0.35f, 0.35f}) P::_lean(k, vec3(sx, 0.0f, sz), vec3(sx, 0.8f, 0.0f), 0.04f, 0.04f, P::WOOD_DARK);
  const std::shared_ptr<Mesh> sawhorse = k.build(Props::rigid_material());
  for (int i = 0; i < 2; ++i) _mesh(sawhorse, turned(0.2f, gv(c + vec2(11.0f + 2.2f * float(i), 17.0f))));

  _kk("barrel", gv(c + vec2(-16.0f, 9.0f)), 0.3f, 3.4f);
  _kk("crate_A_big", gv(c + vec2(-17.5f, 10.5f)), 0.8f, 3.0f);
  _kk("sack", gv(c + vec2(-15.0f, 10.5f)), 1.2f, 4.0f);
}

void NoePlaces::_sons(vec2 c) {
  struct Son {
    const char* key;
    const char* name;
    vec2 at;
    float yaw;
    const char* mode;
    float wander;
  };
  const Son sons[] = {
      {"sem", "Sem", {-3.0f, 14.0f}, 0.8f * float(PI), "idle", 2.0f},
      {"cam", "Cam", {-15.0f, 16.0f}, 0.6f, "wander", 2.5f},
      {"jafe", "Jafé", {14.0f, 15.0f}, -0.6f, "wander", 2.5f},
  };
  for (const Son& s : sons) {
    const std::string key = s.key;
    // Sem wears the look that the phase data give the hero "sem"; if there is none, Cam's look
    // stands in for it.
    CharacterSpec look = key == "sem"   ? Characters::look(PhaseData::hero_look("sem")).value_or(Characters::cam())
                         : key == "cam" ? Characters::cam()
                                        : Characters::jafe();
    const vec3 at = gv(c + s.at);
    NPC* n = _npc(key, key, s.name, look, at, s.yaw, s.mode);
    n->wander_radius = s.wander;
    // The grounded start is kept under "home_" and the key, so a son who has been moved can be
    // brought back to it.
    nodes.set("home_" + key, at);
  }
  // Sem is the partner the automation modes look for.
  NPC* sem = npc("sem");
  npcs.set("parceiro", Weak<NPC>(sem));
  _target("parceiro", sem);

  spawn_pos = gv(c + vec2(2.5f, 19.0f)) + vec3(0.0f, 0.1f, 0.0f);
  const vec3 d = sem->global_position() - spawn_pos;
  // Yaw 0 looks along -z, hence the two minus signs. Sem stands at (-3, 14) and the start is at
  // (2.5, 19), so d is (-5.5, -5) and atan2(5.5, 5) gives about 0.83 rad: the hero begins the
  // phase facing him.
  spawn_yaw = std::atan2(-d.x, -d.z);
}

}  // namespace lum
