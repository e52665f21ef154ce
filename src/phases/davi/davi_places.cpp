// David's places: the build plan and the helpers of this phase. The southern places are in
// davi_places_south.cpp, the valley, En-Gadi and the north in davi_places_north.cpp.
#include "phases/davi/davi_places.h"

#include <algorithm>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "engine/physics/physics_world.h"
#include "phases/davi/davi_world.h"
#include "world/world.h"

namespace lum {

DaviPlaces::DaviPlaces(std::string name) : Locations(std::move(name)) {}

vec3 DaviPlaces::clear_view(const vec3& look, const vec3& cam) const {
  PhysicsWorld* pw = PhysicsWorld::find(this);
  if (!pw) return cam;
  const auto hit = pw->ray_cast(look, cam, 1);
  if (!hit) return cam;
  // Half a metre short of the wall, so the near plane does not cut into it.
  const vec3 d = cam - look;
  const float len = glm::length(d);
  return len > 0.0f ? look + d * (std::max(hit->distance - 0.5f, 0.0f) / len) : cam;
}

Locations::BuildPlan DaviPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;
  plan.group_lists = {"ovelhas",      "rebanho", "presentes", "pedras",       "irmaos", "soldados",    "filisteus",
                      "companheiros", "levitas", "carregadores", "povo",      "salmos", "guardas_saul"};
  // Only the towns' houses and the villagers draw from _rng, in this order.
  plan.steps = {{"Construindo Belém e as pastagens...",
                 [this] {
                   _pasto();
                   _fonte();
                   _belem();
                   _colina();
                 }},
                {"Erguendo Gibeá e os acampamentos do vale...",
                 [this] {
                   _gibea();
                   _vale();
                 }},
                {"Preparando En-Gadi e Jerusalém...",
                 [this] {
                   _engedi();
                   _obede();
                   _jerusalem();
                   _lodebar();
                   // The director moves it onto the nearest psalm still unsung.
                   _target("salmo", court);
                 }}};
  return plan;
}

// ------------------------------------------------------------------ helpers

Interactable* DaviPlaces::_point(const std::string& id, const std::string& prompt, const std::string& cond,
                                 const vec3& pos, float radius, const std::string& anim, const std::string& dialogue,
                                 const std::string& event, const std::vector<std::string>& fx, Node* parent) {
  Interactable* it = _interact(id, prompt, cond, pos, radius, parent);
  it->anim = anim;
  it->dialogue = dialogue;
  it->event = event;
  it->fx = fx;
  return it;
}

Animal* DaviPlaces::_sheep(const std::string& group, const vec3& p, const std::string& key, bool female) {
  Animal* a = add_child(Animal::make("ovelha", female, world));
  a->set_name("Animal_" + key);
  a->set_global_position(p);
  a->home = p;
  a->wander_radius = 2.5f;
  if (!group.empty())
    if (LocList* l = groups.list(group)) l->push_back(std::any(Weak<Node>(a)));
  return a;
}

void DaviPlaces::_salmo(int i, const vec3& p, const std::string& prompt, const std::string& extra) {
  const std::string id = "salmo_" + std::to_string(i);
  Interactable* it = _point(id, prompt, "active:salmos&!flag:" + id + extra, p + vec3(0.0f, 0.8f, 0.0f), 2.8f, "",
                            id, "salmo", {"flag:" + id});
  groups.list("salmos")->push_back(TaskSpotEntry{i, Weak<Interactable>(it)});
}

float DaviPlaces::_brook_x(float z) const { return DaviWorld::brook_x(z); }

}  // namespace lum
