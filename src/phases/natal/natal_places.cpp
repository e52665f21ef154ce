// The nativity's places: the build plan and the helpers of this phase. Nazaré, Ain Karim,
// Jerusalém and the caravan camp are in natal_places_north.cpp, the rest in natal_places_south.cpp.
#include "phases/natal/natal_places.h"

#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "missions/geometry.h"
#include "phases/eden/eden_props.h"
#include "phases/natal/natal_world.h"
#include "world/world.h"

namespace lum {

NatalPlaces::NatalPlaces(std::string name) : Locations(std::move(name)) {}

Locations::BuildPlan NatalPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;
  // The builders reach lists such as consertos, parentes and mestres through groups.list and
  // dereference the result without a check.
  plan.group_lists = {"tabuas",     "provisoes", "palha",    "lenha",    "bagagem", "pastores", "magos",
                      "camelos",    "peregrinos", "consertos", "parentes", "mestres", "ovelhas",  "coro"};
  // The steps draw in turn from the shared _rng, so reordering them, or adding one draw, changes
  // the random results of what follows.
  plan.steps = {{"Construindo Nazaré...",
                 [this] {
                   _nazare();
                   _ain_karim();
                 }},
                {"Erguendo Jerusalém e o Templo...",
                 [this] {
                   _jerusalem();
                   _acampamento();
                 }},
                {"Preparando Belém, a gruta e o campo dos pastores...",
                 [this] {
                   _belem();
                   _gruta();
                   _campo();
                   _caravana();
                   _egito();
                   // They stand on points Nazaré left behind.
                   _jumento_e_menino();
                 }}};
  return plan;
}

// ------------------------------------------------------------------ helpers

Interactable* NatalPlaces::_point(const std::string& id, const std::string& prompt, const std::string& cond,
                                  const vec3& pos, float radius, const std::string& anim, const std::string& dialogue,
                                  const std::string& event, const std::vector<std::string>& fx) {
  Interactable* it = _interact(id, prompt, cond, pos, radius);
  it->anim = anim;
  it->dialogue = dialogue;
  it->event = event;
  it->fx = fx;
  return it;
}

PickupEntry NatalPlaces::_take(const std::string& group, const std::string& key, std::shared_ptr<Mesh> mesh,
                               const vec3& pos, float yaw, const std::string& prompt, const std::string& cond,
                               const std::string& event) {
  return _pickup(group, key, std::move(mesh), pos, yaw, prompt, cond, event, "PickUp", 2.2f, 1.0f);
}

Node3D* NatalPlaces::_flame(const vec3& pos, float scale, float energy, float range) {
  auto* root = add<Node3D>("Chama");
  root->set_global_position(pos);
  // The scale goes on the mesh and not on the root, because the light's height below already
  // allows for it and would otherwise be scaled twice.
  MeshInstance3D* f = _mesh(EdenProps::flame(), Transform3D(mat3(scale), vec3(0.0f)), root, false);
  f->material_override = glow_material();
  auto* light = root->add<OmniLight3D>("Luz");
  light->color = Color(1.0f, 0.66f, 0.32f, 1.0f);
  light->range = range;
  light->energy = energy;
  // The fixed 0.3 keeps a small flame's light off the ground: scale 0.5 puts it at 0.6, scale 1 at
  // 0.9.
  light->set_position(vec3(0.0f, 0.6f * scale + 0.3f, 0.0f));
  return root;
}

Animal* NatalPlaces::_sheep(const vec3& pos, bool female, float radius) {
  Animal* a = add_child(Animal::make("ovelha", female, world));
  a->set_global_position(pos);
  a->home = pos;
  a->wander_radius = radius;
  return a;
}

std::pair<vec3, vec3> NatalPlaces::_house_with_door(vec2 p, vec2 face, float width, float depth, float height) {
  vec2 d = face - p;
  const float len = glm::length(d);
  // When face and p coincide there is no direction to normalise, so the door falls back to +z
  // instead of dividing by zero.
  d = len > 1e-6f ? d / len : vec2(0.0f, 1.0f);
  _house(p, std::atan2(d.x, d.y), width, depth, height, true);
  // The point lies 1.1 m beyond the front wall: a depth of 4 gives 3.1 m from the house's centre.
  return {gv(p + d * (depth / 2.0f + 1.1f)), vec3(d.x, 0.0f, d.y)};
}

NPC* NatalPlaces::_still(const std::string& key, const std::string& npc_id, const std::string& display,
                         const CharacterSpec& look, const vec3& pos, float yaw, bool sit) {
  NPC* n = sit ? _npc(key, npc_id, display, look, pos, yaw, "sit", "Sit_Floor_Idle")
               : _npc(key, npc_id, display, look, pos, yaw);
  // Zeroed for both branches, since the standing one leaves the mode to _npc's default.
  n->wander_radius = 0.0f;
  return n;
}

vec2 NatalPlaces::_open_ground(vec2 p, float clear) const {
  if (_free_spot(p, clear)) return p;
  vec2 found = p;
  // The sample count grows with the ring, 8 and then 16, to keep the spacing about even. found
  // starts as p, so a failed search returns p itself, still blocked. Discs reserved after this
  // call are not seen.
  ring_search(
      p, 0.25f, 12.0f, [](int ring, float) { return 8 * ring; }, [&](vec2 q) { return _free_spot(q, clear); }, found);
  return found;
}

std::array<vec2, 6> NatalPlaces::_cave_yard() {
  const vec2 g = NatalWorld::place_pos2("gruta");
  const vec2 fwd = glm::normalize(NatalWorld::place_pos2("belem") - g);
  // u is fwd turned a quarter: fwd (0, 1) gives u (1, 0). The two places must differ, or
  // normalising gives no valid direction.
  const vec2 u(fwd.y, -fwd.x);
  std::array<vec2, 6> out;
  for (int i = 0; i < 3; ++i) {
    // The straw runs on a slant: 6.5, 7.9 and 9.3 m out from the cave, at -4, 0 and 4 m to the
    // side.
    out[std::size_t(i)] = g + (6.5f + 1.4f * float(i)) * fwd + (-4.0f + 4.0f * float(i)) * u;
    const float a = -0.9f + 0.9f * float(i);
    // The firewood lies on a 6 m arc around a point 10 m out: the middle piece at 16 m, the outer
    // two at about 13.7 m and 4.7 m to either side.
    out[std::size_t(i + 3)] = g + 10.0f * fwd + 6.0f * (std::cos(a) * fwd + std::sin(a) * u);
  }
  return out;
}

}  // namespace lum
