// Abraham's places: the build plan, the helpers of this phase, Harã and the caravan. The places
// along the journey are in abraao_places_journey.cpp.
#include "phases/abraao/abraao_places.h"

#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/props_common.h"
#include "world/world.h"

namespace lum {

namespace {

using P = AbraaoProps;

Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

float yaw_along(vec2 d) { return std::atan2(d.x, d.y); }

vec2 flat(const vec3& p) { return vec2(p.x, p.z); }

vec2 dir_to(vec2 from, vec2 to) {
  const vec2 d = to - from;
  const float l = glm::length(d);
  return l > 0.0f ? d / l : vec2(0.0f, 1.0f);
}

}  // namespace

AbraaoPlaces::AbraaoPlaces(std::string name) : Locations(std::move(name)) {}

Locations::BuildPlan AbraaoPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;  // the shelter's boulders and the oasis palms come from the vegetation
  plan.group_lists = {"tenda",  "odre",         "abrao_herd", "lo_herd",   "perdidas", "marcos",
                      "areia",  "tendas_manre", "visitantes", "fogo_manre", "lo_tents"};
  // Only the towns' houses and the villagers draw from _rng, in this order.
  plan.steps = {{"Construindo Harã...",
                 [this] {
                   _hara();
                   _caravan();
                   _hara_town();
                 }},
                {"Espalhando as dunas e o oásis...",
                 [this] {
                   _desert();
                   _oasis();
                   _siquem();
                 }},
                {"Preparando Betel, Manre e o Jordão...",
                 [this] {
                   _betel();
                   _jordao();
                   _manre();
                   _berseba();
                 }}};
  return plan;
}

// ------------------------------------------------------------------ helpers

vec3 AbraaoPlaces::_oak(vec2 p, float size, Rng& rng) {
  std::shared_ptr<Mesh> oak = P::oak(rng, size);
  const float yaw = float(rng.randf_range(0.0, TAU));
  const vec3 at = gv(p);
  _mesh(std::move(oak), turned(yaw, at - vec3(0.0f, 0.1f, 0.0f)));
  _col(at, 0.5f * size, 3.0f);
  _exclude(p, 2.5f * size);
  return at;
}

Interactable* AbraaoPlaces::_point(const std::string& id, const std::string& prompt, const std::string& cond,
                                   const vec3& pos, float radius, const std::string& anim, const std::string& dialogue,
                                   const std::string& event, const std::vector<std::string>& fx, Node* parent) {
  Interactable* it = _interact(id, prompt, cond, pos, radius, parent);
  it->anim = anim;
  it->dialogue = dialogue;
  it->event = event;
  it->fx = fx;
  return it;
}

std::shared_ptr<Mesh> AbraaoPlaces::_pebble_ring(int count, float ring_r, float h, float r, const vec3& squash,
                                                 float a0, float da, Rng* rng, const Color& colour,
                                                 float vary) const {
  MeshKit k;
  for (int i = 0; i < count; ++i) {
    const float a = a0 + da * float(i);
    const float turn = rng ? float(rng->randf_range(0.0, 360.0)) : 0.0f;
    const Color c = rng && vary > 0.0f ? Props::vary(colour, *rng, vary) : colour;
    k.sphere(Props::T(vec3(ring_r * std::cos(a), h, ring_r * std::sin(a)), turn, squash), r, 6, 4, c);
  }
  return k.build(Props::rigid_material());
}

// ------------------------------------------------------------------ Harã

void AbraaoPlaces::_hara() {
  const vec2 c = world ? world->place_xz("hara") : vec2(120.0f, -140.0f);
  hara = gv(c);
  title_focus = hara + vec3(0.0f, 4.0f, 0.0f);

  const PropBuild well = Props::well();
  _mesh(well.mesh, Transform3D(mat3(1.0f), hara));
  _boxes(well.boxes, Transform3D(mat3(1.0f), hara));
  _exclude(c, 5.0f);

  // The family's house, its front toward the well, with the ladder to its flat roof.
  const vec2 hp = c + vec2(-10.0f, 4.0f);
  const vec2 fwd = dir_to(hp, c);
  const vec2 side(fwd.y, -fwd.x);
  _house(hp, yaw_along(fwd), 6.0f, 5.2f, 3.2f, true);
  const float house_y = gv(hp).y;
  _hara_ladder(hp, fwd, side, house_y);
  const vec2 foot2 = hp + 3.3f * fwd + 1.6f * side;
  const vec3 foot(foot2.x, house_y, foot2.y);
  Interactable* terraco = _point("terraco", "Subir ao terraço e olhar o céu", "stage:partida:0",
                                 foot + vec3(0.0f, 0.8f, 0.0f), 2.6f, "Interact", "chamado");
  _target("terraco", terraco);

  // The tents to strike, each with its folded bundle waiting hidden in its place.
  const vec2 tents[3] = {c + vec2(9.0f, -6.0f), c + vec2(12.0f, 2.0f), c + vec2(8.0f, 9.0f)};
  const std::shared_ptr<Mesh> bundle = P::tent_bundle();
  LocList* tenda = groups.list("tenda");
  for (int i = 0; i < 3; ++i) {
    const vec3 at = gv(tents[i]);
    const float yaw = yaw_to(at, hara);
    PickupEntry e = _pickup("tenda", "tenda_" + std::to_string(i), P::tent(i == 1), at, yaw, "Desmontar a tenda",
                            "need:partida:coletar:tenda", "coletar:tenda", "Interact", 3.0f);
    MeshInstance3D* b = _mesh(bundle, turned(yaw, at));
    b->hide();
    e.extra["bundle"] = Weak<MeshInstance3D>(b);
    tenda->back() = e;
    _exclude(tents[i], 3.2f);
  }

  const std::shared_ptr<Mesh> skin = P::waterskin();
  for (int i = 0; i < 4; ++i) {
    const float a = float(TAU) * float(i) / 4.0f + 0.4f;
    _pickup("odre", "odre_" + std::to_string(i), skin, gv(c + 1.9f * vec2(std::cos(a), std::sin(a))), a,
            "Encher o odre no poço", "need:partida:coletar:odre", "coletar:odre", "PickUp", 1.5f);
  }

  // The flock's pen beside the road out, its gate toward the well.
  const vec2 road = dir_to(c, vec2(98.0f, -110.0f));
  const vec2 pen = c + 14.0f * vec2(road.y, -road.x) + 12.0f * road;
  const vec3 pen_at = gv(pen);
  _mesh(P::fence(5.0f), turned(yaw_to(pen_at, hara), pen_at));
  nodes.set("pen_hara", pen_at);
  const vec2 pen_gate = pen + 5.6f * dir_to(pen, c);
  _point("rebanho", "Reunir o rebanho para a viagem", "need:partida:reunir:rebanho",
         gv(pen_gate) + vec3(0.0f, 0.8f, 0.0f), 2.6f, "Interact", {}, "reunir:rebanho");
  _exclude(pen, 6.5f);

  _hara_gate(c + 27.0f * road, road);

  _target("familia", hara);
  _target("preparar", hara);

  // The hero starts a step from the ladder, the camera looking back at the house.
  spawn_pos = foot + vec3(2.5f * fwd.x, 0.1f, 2.5f * fwd.y);
  spawn_yaw = std::atan2(fwd.x, fwd.y);
  _area("hara", hara, 26.0f);
}

void AbraaoPlaces::_hara_town() {
  const vec2 c = flat(hara);
  _fill_town(c, 13.0f, 28.0f, 10);
  for (int i = 0; i < 4; ++i) {
    const double a = _rng.randf_range(0.0, TAU);
    const double d = _rng.randf_range(5.0, 11.0);
    const float yaw = float(_rng.randf_range(0.0, TAU));
    vec2 p(float(double(c.x) + std::cos(a) * d), float(double(c.y) + std::sin(a) * d));
    // A draw that lands on a tent, a house or a caravan home moves out along its ray, no new draw.
    const vec2 out = dir_to(c, p);
    for (float k = 0.0f; k < 20.0f && !_free_spot(p, 0.6f); k += 0.25f) p += 0.25f * out;
    _villager("harano_" + std::to_string(i), "harano", gv(p), yaw);
    _exclude(p, 0.6f);
  }
  // Townsfolk and the wandering household keep off the spots the player uses, so a talk prompt
  // never stands in for the pen's gate, a tent or a waterskin.
  for (const char* key : {"terraco", "rebanho", "partir", "tenda_0", "tenda_1", "tenda_2", "odre_0", "odre_1",
                          "odre_2", "odre_3"})
    if (const Interactable* it = nodes.node<Interactable>(key)) {
      const vec2 at = flat(it->global_position());
      _keep_clear(at, at, 0.0f, 1.5f);
    }
}

void AbraaoPlaces::_hara_ladder(vec2 hp, vec2 fwd, vec2 side, float y) {
  // Its feet stand 0.9 m out from where its top rests, 3.4 m up against the front.
  const vec2 top = hp + 2.7f * fwd + 1.6f * side;
  const vec2 base = hp + 3.6f * fwd + 1.6f * side;
  const vec3 origin = gv(base);
  MeshKit k;
  vec3 feet[2], tops[2];
  for (int s = 0; s < 2; ++s) {
    const vec2 off = (s == 0 ? -0.3f : 0.3f) * side;
    const vec3 f = gv(base + off);
    feet[s] = f - origin;
    tops[s] = vec3(top.x + off.x, y + 3.4f, top.y + off.y) - origin;
    CommonProps::_lean(k, feet[s], tops[s], 0.04f, 0.035f, CommonProps::POLE);
  }
  for (int i = 0; i < 7; ++i) {
    const float t = float(i + 1) / 8.0f;
    CommonProps::_lean(k, lerp(feet[0], tops[0], t), lerp(feet[1], tops[1], t), 0.025f, 0.025f, CommonProps::POLE, 4);
  }
  _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), origin));
}

void AbraaoPlaces::_hara_gate(vec2 gate, vec2 road) {
  const vec3 at = gv(gate);
  const float yaw = yaw_along(road);
  const Transform3D xf = turned(yaw, at);
  MeshKit k;
  for (float sx : {-2.2f, 2.2f}) {
    const vec3 foot = xf.xform(vec3(sx, 0.0f, 0.0f));
    const float ground = g(foot.x, foot.z).y;
    // Each pillar stands on its own ground and tops out at the same height.
    const float lift = ground - at.y;
    k.cylinder(Transform3D(mat3(1.0f), vec3(sx, lift, 0.0f)), 0.22f, 0.2f, 3.4f - lift, 8, Props::STONE);
    _col(vec3(foot.x, ground, foot.z), 0.25f, 3.4f);
  }
  k.box(Transform3D(mat3(1.0f), vec3(0.0f, 3.5f, 0.0f)), vec3(5.2f, 0.4f, 0.6f), darkened(Props::STONE, 0.08f));
  _mesh(k.build(Props::rigid_material()), xf);
  nodes.set("portao", at);
  Interactable* partir = _point("partir", "Partir com a caravana", "stage:partida:3", at + vec3(0.0f, 0.9f, 0.0f),
                                3.2f, "Interact");
  _target("partir", partir);
  _exclude(gate, 4.0f);
}

// ------------------------------------------------------------------ the caravan

void AbraaoPlaces::_caravan() {
  const vec2 c = flat(hara);
  const vec3 pen = *nodes.get<vec3>("pen_hara");
  const vec3 gate = *nodes.get<vec3>("portao");
  std::map<std::string, NpcSpot> homes;

  NPC* sara = _npc("sara", "sara", "Sarai", Characters::sara(), gv(c + vec2(-5.0f, 8.0f)), float(PI));
  npcs.set("parceiro", Weak<NPC>(sara));
  homes["sara"] = {sara->home, float(PI)};
  _exclude(flat(sara->home), 0.6f);

  NPC* lo = _npc("lo", "lo", "Ló", Characters::lo(), gv(c + vec2(4.0f, -9.0f)), 0.0f);
  homes["lo"] = {lo->home, 0.0f};
  _exclude(flat(lo->home), 0.6f);
  _target("lo", lo);

  // Eliézer waits between the pen's gate and the well, watching the flock.
  const vec3 el_at = gv(flat(pen) + 7.5f * dir_to(flat(pen), c));
  const float el_yaw = yaw_to(el_at, pen);
  NPC* eliezer = _npc("eliezer", "eliezer", "Eliézer", Characters::eliezer(), el_at, el_yaw);
  homes["eliezer"] = {el_at, el_yaw};
  _exclude(flat(el_at), 0.6f);
  _target("eliezer", eliezer);

  for (int i = 0; i < POVO; ++i) {
    const float a = -0.6f + 0.5f * float(i);
    vec2 p = c + 7.0f * vec2(std::cos(a), std::sin(a)) + vec2(2.0f, 4.0f);
    // The last of the ring falls on Eliézer's feet: stepped aside, a little over 0.8 m apart.
    for (const auto& [k, h] : homes) {
      const vec2 d = p - flat(h.pos);
      const float l = glm::length(d);
      if (l < 0.9f) p = flat(h.pos) + (l > 1e-4f ? d / l : vec2(1.0f, 0.0f)) * 0.9f;
    }
    const vec3 at = gv(p);
    const std::string key = "povo_" + std::to_string(i);
    NPC* n = _villager(key, "povo", at, a + float(PI), "wander", "Idle", i % 2);
    n->wander_radius = 2.5f;
    // Closed until the director opens it in the storm and at the oasis.
    _point(key, "", "never", at + vec3(0.0f, 1.0f, 0.0f), 2.4f, "Interact", {}, {}, {}, n);
    homes[key] = {at, a + float(PI)};
    _exclude(flat(at), 0.6f);
  }

  NPC* menino = _npc("menino", "menino", "Menino", Characters::menino(), gv(c + vec2(3.0f, 10.0f)), float(PI),
                     "wander");
  menino->wander_radius = 2.0f;
  homes["menino"] = {menino->home, float(PI)};
  _exclude(flat(menino->home), 0.6f);
  _target("menino", menino);
  nodes.set("homes_hara", std::move(homes));

  // The herds: the camels by the gate, the flocks and Lot's oxen at the pen.
  struct Beast {
    const char* key;
    const char* group;
    const char* species;
    bool female;
    vec2 at;
  };
  const vec2 G = flat(gate), Pn = flat(pen);
  auto ring = [&](int i) {
    const float a = float(TAU) * float(i) / 4.0f;
    return Pn + 2.2f * vec2(std::cos(a), std::sin(a));
  };
  const Beast beasts[] = {
      {"camelo_abrao_0", "abrao_herd", "camelo", false, G + vec2(-4.0f, -3.0f)},
      {"camelo_abrao_1", "abrao_herd", "camelo", true, G + vec2(-7.0f, -3.0f)},
      {"camelo_lo", "lo_herd", "camelo", false, G + vec2(4.0f, -3.5f)},
      {"ovelha_abrao_0", "abrao_herd", "ovelha", true, ring(0)},
      {"ovelha_abrao_1", "abrao_herd", "ovelha", false, ring(1)},
      {"ovelha_abrao_2", "abrao_herd", "ovelha", true, ring(2)},
      {"ovelha_abrao_3", "abrao_herd", "ovelha", false, ring(3)},
      {"boi_lo_0", "lo_herd", "boi", false, Pn + vec2(6.5f, 5.0f)},
      {"ovelha_lo_0", "lo_herd", "ovelha", true, Pn + vec2(-1.0f, -1.0f)},
      {"boi_lo_1", "lo_herd", "boi", true, Pn + vec2(9.0f, 5.0f)},
      {"ovelha_lo_1", "lo_herd", "ovelha", false, Pn + vec2(1.0f, -1.0f)},
  };
  for (const Beast& b : beasts) {
    _animal(b.group, b.species, b.female, gv(b.at), b.key);
    // Kept from the town drawn after them; a camel or an ox needs a wider berth than a sheep.
    _exclude(b.at, std::string(b.species) == "ovelha" ? 0.8f : 1.6f);
  }
  std::vector<vec3> herd_homes;
  for (const char* gkey : {"abrao_herd", "lo_herd"})
    for (const std::any& a : *groups.list(gkey))
      if (Animal* an = item_node<Animal>(a)) herd_homes.push_back(an->home);
  nodes.set("herd_homes_hara", std::move(herd_homes));
}

}  // namespace lum
