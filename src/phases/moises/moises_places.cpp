// The exodus places: the build plan, this phase's helpers, Midian, Horeb and Goshen. Egypt, the
// caravan and the sea are in moises_places_egypt.cpp; the desert and Sinai in
// moises_places_desert.cpp.
#include "phases/moises/moises_places.h"

#include <cmath>
#include <map>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "missions/geometry.h"
#include "phases/abraao/abraao_props.h"
#include "phases/moises/moises_props.h"
#include "phases/moises/moises_world.h"
#include "vida/vida_props.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/props_common.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

using M = MoisesProps;

// Builds Midian, Horeb and Goshen in their opening state, in the order that _plan sets. A site
// method works out ground points, places meshes and colliders there, reserves the ground with
// _exclude, and files what will change later under string keys in nodes, groups and targets.
// Things that appear later are built at once and hidden, so that showing them needs no new
// construction. Houses and villagers share the _rng stream, which makes the order of calls part of
// the layout. Goshen must also store its centre and the caravan's waiting places before its random
// houses are drawn.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// Angles run from +x toward +z, since the second component of these ground points is world z. The
// sum is done in double and narrowed once: centre (150, -14), angle PI/2 and radius 2.4 give (150,
// -11.6).
vec2 polar(vec2 c, double a, double r) {
  return vec2(float(double(c.x) + std::cos(a) * r), float(double(c.y) + std::sin(a) * r));
}

// Without a world the position comes from the static table, so the layout can still be worked out
// when w is null.
vec2 place(const World* w, const char* id) { return w ? w->place_xz(id) : MoisesWorld::place_pos2(id); }

// Moves each channel the fraction t of its way to white and keeps alpha: a channel of 0.5 with t =
// 0.1 becomes 0.55.
Color lighter(const Color& c, float t) { return Color(vec3(c) + (vec3(1.0f) - vec3(c)) * t, c.a); }

}  // namespace

MoisesPlaces::MoisesPlaces(std::string name) : Locations(std::move(name)) {}

// The step lambdas capture this, so the plan must not be run after the object is gone.
Locations::BuildPlan MoisesPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;  // Elim's palms come from the vegetation
  plan.group_lists = {"cocho", "jetro_herd", "israel_herd", "palha", "portas",
                      "ervas", "mana",       "limites",     "pastores", "lenho"};
  // Only the houses and the villagers draw from _rng, in this order: Goshen's door houses, its
  // ring town and villagers, the brickmakers, the caravan's people.
  plan.steps = {{"Armando as tendas de Madiã...",
                 [this] {
                   _madia();
                   _horeb();
                 }},
                {"Construindo Gessen e o palácio do Faraó...",
                 [this] {
                   // _gessen fills gessen and _povo_home, so any step that reads either has to
                   // stay behind it.
                   _gessen();
                   _olaria();
                   _palacio();
                   _caravan();
                 }},
                {"Preparando o mar e o deserto...", [this] {
                   _praia();
                   _mar();
                   _margem_leste();
                   // One generator passes by reference through four sites, each going on where the
                   // last one stopped. An extra draw in _mara would shift Elim, Sin and Rephidim,
                   // but neither the _rng stream nor Sinai, which seeds its own.
                   Rng rng(SEED_DESERT);
                   _mara(rng);
                   _elim(rng);
                   _sim(rng);
                   _refidim(rng);
                   _colina();
                   _sinai();
                 }}};
  return plan;
}

// ------------------------------------------------------------------ helpers

Interactable* MoisesPlaces::_point(const std::string& id, const std::string& prompt, const std::string& cond,
                                   const vec3& pos, float radius, const std::string& anim, const std::string& dialogue,
                                   const std::string& event, const std::vector<std::string>& fx, Node* parent) {
  // _interact does the creation and registration; the remaining fields are filled in on the
  // returned object, and arguments left out simply overwrite them with empty values.
  Interactable* it = _interact(id, prompt, cond, pos, radius, parent);
  it->anim = anim;
  it->dialogue = dialogue;
  it->event = event;
  it->fx = fx;
  return it;
}

void MoisesPlaces::_camp_fire(const vec3& pos, const std::string& key) {
  _fire(pos, key, FireKind::NoCollider);
  // This removes the light's name from the lookup, not the light itself, so code that looks up the
  // key with "_luz" added will find nothing.
  nodes.erase(key + "_luz");
}

// Building the mesh draws from _rng, so one more or one fewer call changes every later house and
// villager. There is no test for free ground here: the caller has to choose a fitting spot first.
MudHouse MoisesPlaces::_mud_house(vec2 p, float yaw) {
  PropBuild b = M::hebrew_house(_rng);
  MudHouse h;
  // The house is sunk 5 cm into the ground. Mesh, collider boxes and door all use this frame, so
  // they sink together.
  h.xf = turned(yaw, gv(p) - vec3(0.0f, 0.05f, 0.0f));
  h.mesh = b.mesh;
  h.boxes = b.boxes;
  h.door_z = b.value("door_z");
  _mesh(h.mesh, h.xf);
  _boxes(h.boxes, h.xf);
  _exclude(p, 3.6f);
  return h;
}

// Picks random points in the ring and throws away the unfit ones. The tries are capped at 30 per
// house, 360 for a town of twelve, so a crowded ring ends with fewer houses instead of looping for
// ever.
void MoisesPlaces::_mud_town(vec2 c, float r0, float r1, int count) {
  int placed = 0;
  for (int attempt = 0; placed < count && attempt < 30 * count; ++attempt) {
    const double a = _rng.randf_range(0.0, TAU);
    const double r = _rng.randf_range(r0, r1);
    const vec2 p = polar(c, a, r);
    // A rejected try has already used two draws, and an accepted one uses more for the jitter and
    // the house. A new exclusion made before this call can therefore move all the houses that
    // follow.
    if (!_free_spot(p, 3.4f)) continue;
    // Roads and low ground are refused only when a world is there to ask; without one, free ground
    // is the sole test.
    if (world && world->path_at(p.x, p.y) > 0.25f) continue;
    if (world && world->get_height(p.x, p.y) < 0.8f) continue;
    const float jitter = float(_rng.randf_range(-0.3, 0.3));
    // A yaw of atan2(dx, dz) turns local +z, the door side, toward the centre. A house 20 m east
    // of it has dx = -20 and dz = 0, giving -PI/2, so its door looks west. The jitter adds up to
    // 0.3 rad, about 17 degrees, either way.
    _mud_house(p, std::atan2(c.x - p.x, c.y - p.y) + jitter);
    ++placed;
  }
}

NPC* MoisesPlaces::_hebrew(const std::string& key, const std::string& npc_id, const vec3& pos, float yaw, bool female) {
  NPC* n = _villager(key, npc_id, pos, yaw, "wander", "Idle", female ? 1 : 0);
  // Set after _villager has made the NPC, replacing whatever radius it began with.
  n->wander_radius = 2.5f;
  return n;
}

vec2 MoisesPlaces::_open_ground(vec2 p, float clear) const {
  if (_free_spot(p, clear)) return p;
  // Starting from p means that a search without success hands back the original point, so callers
  // get a usable position but no sign that it is still blocked.
  vec2 found = p;
  // Ring k gets 8k samples. With rings 0.25 m apart this keeps neighbours on a ring about 0.2 m
  // from each other at any distance, so small gaps are not skipped further out.
  ring_search(
      p, 0.25f, 12.0f, [](int ring, float) { return 8 * ring; }, [&](vec2 q) { return _free_spot(q, clear); }, found);
  return found;
}

// ------------------------------------------------------------------ Midian

void MoisesPlaces::_madia() {
  const vec2 c = place(world, "madia");
  // The well is offset from the place's centre, and the troughs, daughters, herders and hero's
  // start are measured from it. The tents, the fire, Jetro, Zípora and the pen use absolute
  // coordinates, so moving the place would leave them behind.
  const vec2 w = c + vec2(-6.0f, 6.0f);
  const vec3 well = gv(w);
  const PropBuild pb = Props::well();
  _mesh(pb.mesh, Transform3D(mat3(1.0f), well));
  _boxes(pb.boxes, Transform3D(mat3(1.0f), well));
  _exclude(w, 5.0f);
  _target("poco_madia", well);

  // The troughs lie lengthwise along the line to the well.
  LocList* cocho = groups.list("cocho");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // The first trough lies at 135 degrees, south-west of the well on the hero's side. The next
    // two follow at steps of 0.75 rad, near 178 and 221 degrees, all 3.4 m out.
    const vec3 at = gv(polar(w, 0.75 * PI + 0.75 * double(i), 3.4));
    const Transform3D xf = turned(yaw_to(at, well) + float(PI) / 2.0f, at);
    _mesh(M::trough(), xf);
    MeshInstance3D* water = _mesh(M::trough_water(), xf);
    water->hide();
    // The effect sets the same flag that the condition requires to be unset, so each trough can be
    // filled once. It also stays closed until pastores_foram is set.
    Interactable* it = _point("cocho_" + n, "Tirar água do poço e encher o bebedouro",
                              "need:sarca:encher:cocho&flag:pastores_foram&!flag:cocho_" + n,
                              at + vec3(0.0f, 0.6f, 0.0f), 2.2f, "PickUp", {}, "encher:cocho", {"flag:cocho_" + n});
    cocho->push_back(TroughEntry{i, Weak<MeshInstance3D>(water), Weak<Interactable>(it)});
  }

  const vec2 tents[3] = {{176.0f, -14.0f}, {181.0f, -3.0f}, {170.0f, -21.0f}};
  for (int i = 0; i < 3; ++i) {
    const vec3 at = gv(tents[i]);
    _mesh(AbraaoProps::tent(i == 1), turned(yaw_to(at, well), at));
    _col(at, 1.5f, 2.0f);
    _exclude(tents[i], 3.0f);
  }
  _camp_fire(gv({172.0f, -8.0f}), "fogo_madia");

  const vec3 jp = gv({174.0f, -5.0f}), zp = gv({177.0f, -10.0f});
  NPC* jetro = _npc("jetro", "jetro", "Jetro", Characters::jetro(), jp, yaw_to(jp, well));
  // The starting pose is kept apart from the NPC, whose own position may change, so that he can be
  // put back here.
  nodes.set("jetro_home", NpcSpot{jp, yaw_to(jp, well)});
  _target("jetro", jetro);
  _npc("zipora", "zipora", "Zípora", Characters::zipora(), zp, yaw_to(zp, well));
  nodes.set("zipora_home", NpcSpot{zp, yaw_to(zp, well)});
  for (int i = 0; i < 3; ++i) {
    // The three stand in a row 3.6 m south of the well, at x offsets of -3.0, -1.6 and -0.2.
    const vec3 at = gv(w + vec2(-3.0f + 1.4f * float(i), 3.6f));
    _npc("filha_" + std::to_string(i), "filha", "Filha de Jetro", Characters::filha_jetro(i), at, yaw_to(at, well));
  }
  const CharacterSpec rude = Characters::discipulo(rgb(0.48f, 0.38f, 0.28f), rgb(0.36f, 0.3f, 0.24f),
                                                   rgb(0.14f, 0.1f, 0.08f), rgb(0.7f, 0.48f, 0.32f));
  LocList* pastores = groups.list("pastores");
  for (int i = 0; i < 2; ++i) {
    const vec3 at = gv(w + vec2(i == 0 ? 1.6f : -1.6f, -2.4f));
    // Adding PI to the yaw toward the well makes the herders stand with their backs to it.
    NPC* p = _npc("pastor_rude_" + std::to_string(i), "pastor_rude", "Pastor rude", rude, at,
                  yaw_to(at, well) + float(PI));
    // The list entry holds exactly a Weak<Node>. A reader has to any_cast to that type, because
    // std::any does not convert from or to Weak<NPC>.
    pastores->push_back(std::any(Weak<Node>(p)));
  }
  nodes.set("pastores_saida", gv({132.0f, -26.0f}));

  const vec2 pen = {150.0f, -14.0f};
  const vec3 pen_at = gv(pen);
  _mesh(AbraaoProps::fence(5.0f), turned(yaw_to(pen_at, well), pen_at));
  _exclude(pen, 6.0f);
  std::vector<vec3> homes;
  for (int i = 0; i < 6; ++i) {
    // Six sheep stand 60 degrees apart on a 2.4 m circle. With a wander radius of 2.0 they stray
    // at most 4.4 m from the pen's centre, less than the 5.0 given to the fence.
    Animal* a = _animal("jetro_herd", "ovelha", i % 2 == 0, gv(polar(pen, TAU * double(i) / 6.0, 2.4)),
                        "ovelha_jetro_" + std::to_string(i));
    a->wander_radius = 2.0f;
    // Read back from the animal instead of computed again, so the stored list agrees with what the
    // animal uses. Its order follows the sheep's index.
    homes.push_back(a->home);
  }
  nodes.set("jetro_herd_homes", std::move(homes));

  title_focus = well + vec3(0.0f, 3.0f, 0.0f);
  // The hero starts south-west of the well, looking at it and the troughs.
  spawn_pos = gv(w + vec2(-9.0f, 9.0f)) + vec3(0.0f, 0.1f, 0.0f);
  // Both differences are negated because the hero looks along local -z, whereas the figures placed
  // with yaw_to look along +z. Here dx = 9 and dz = -9, so the yaw is atan2(-9, 9) = -PI/4, which
  // faces north-east to the well.
  spawn_yaw = std::atan2(-(well.x - spawn_pos.x), -(well.z - spawn_pos.z));
  _area("madia", gv(c), 22.0f);
}

// ------------------------------------------------------------------ Horeb

void MoisesPlaces::_horeb() {
  const vec2 c = place(world, "horeb");
  // The bush has its own fixed coordinates; only the area and the boulder exclusion follow the
  // place's centre.
  const vec2 b = {150.0f, -66.0f};
  const vec3 bush = gv(b);
  if (veg) veg->add_exclusion(c, 20.0f);  // no boulder ledges on the mountain's flank by the bush
  _mesh(M::bush(), Transform3D(mat3(1.0f), bush));
  _col(bush, 0.6f, 1.4f);
  _exclude(b, 2.5f);

  // The fire that does not consume the bush: three rings of small flames round one tall one.
  auto* fire = add<Node3D>("SarcaFogo");
  // The flames and the light below are given in this node's local space, so their heights count
  // from the ground at the bush.
  fire->set_global_position(bush);
  const std::shared_ptr<Mesh> flame = CommonProps::flame();
  // All sixteen flames share this one material, so a change to it shows on every one of them.
  const std::shared_ptr<Material> glow = glow_material();
  static constexpr float RADIUS[3] = {0.95f, 0.75f, 0.3f}, HEIGHT[3] = {0.55f, 1.05f, 1.45f},
                         SCALE[3] = {1.25f, 1.45f, 1.6f};
  for (int i = 0; i < 15; ++i) {
    // Indices 0 to 5 form the outer ring, 6 to 11 the middle one and 12 to 14 the inner one, which
    // has three flames. Example: i = 13 is ring 2 and odd, so its angle is 2 PI / 3 + 1.0, its
    // height 1.45 + 0.12 = 1.57 and its scale 1.6 - 0.25 = 1.35.
    const int ring = i / 6;
    const int n = ring < 2 ? 6 : 3;
    const float a = float(TAU) * float(i % 6) / float(n) + 0.5f * float(ring);
    const bool odd = i % 2 == 1;
    const float h = HEIGHT[ring] + (odd ? 0.12f : 0.0f);
    const float s = SCALE[ring] - (odd ? 0.25f : 0.0f);
    MeshInstance3D* f = _mesh(flame, Transform3D(rot_y(a) * mat3(s), vec3(RADIUS[ring] * std::cos(a), h,
                                                                           RADIUS[ring] * std::sin(a))),
                              fire, false);
    f->material_override = glow;
  }
  mat3 tall(1.0f);
  tall[0][0] = 2.2f;
  tall[1][1] = 2.4f;
  tall[2][2] = 2.2f;
  _mesh(flame, Transform3D(tall, vec3(0.0f, 0.9f, 0.0f)), fire, false)->material_override = glow;
  auto* light = fire->add<OmniLight3D>("Luz");
  light->color = Color(1.0f, 0.66f, 0.3f, 1.0f);
  light->range = 14.0f;
  light->energy = 2.4f;
  light->set_position(vec3(0.0f, 1.4f, 0.0f));
  // Flames and light all hang under this node, so one show or hide covers the whole fire.
  fire->hide();
  // The cast stores the entry as a plain Node*, the same type as the other scene nodes filed under
  // nodes.
  nodes.set("sarca_fogo", static_cast<Node*>(fire));

  Interactable* sarca = _point("sarca", "Aproximar-se da sarça ardente", "stage:sarca:3",
                               bush + vec3(0.0f, 0.9f, 0.0f), 4.0f, "", "sarca");
  _target("sarca", sarca);

  const vec3 ap = gv({155.0f, -59.0f});
  NPC* arao = _npc("arao", "arao", "Aarão", Characters::arao(), ap, yaw_to(ap, bush));
  nodes.set("arao_horeb", NpcSpot{ap, yaw_to(ap, bush)});
  _target("arao", arao);
  _area("horeb", gv(c), 10.0f);
}

// ------------------------------------------------------------------ Goshen

void MoisesPlaces::_gessen() {
  const vec2 c = place(world, "gessen");
  gessen = gv(c);

  // Four houses whose doors face the village centre, each with its hidden blood mark.
  LocList* portas = groups.list("portas");
  const vec2 offs[4] = {{-8.0f, -8.0f}, {8.0f, -8.0f}, {-8.0f, 8.0f}, {8.0f, 8.0f}};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    const vec2 p = c + offs[i];
    // These four draw from _rng before the ring town does. At an offset of (-8, -8) the yaw is
    // atan2(8, 8) = PI/4, which points the door diagonally inward.
    const MudHouse h = _mud_house(p, std::atan2(c.x - p.x, c.y - p.y));
    MeshInstance3D* mark = _mesh(M::door_mark(), h.xf * Transform3D(mat3(1.0f), vec3(0.0f, 0.0f, h.door_z)));
    mark->hide();
    // The point is taken 0.8 m out from the door in the house's own frame. Only its x and z are
    // kept, since the frame is sunk and takes its height from the house's centre; g then gives the
    // ground height at the doorstep.
    const vec3 d = h.xf.xform(vec3(0.0f, 0.0f, h.door_z + 0.8f));
    const vec3 door = g(d.x, d.z);
    Interactable* it = _point("porta_" + n, "Marcar a porta com o ramo de hissopo",
                              "need:pascoa:marcar:porta&!flag:porta_" + n, door + vec3(0.0f, 0.8f, 0.0f), 2.2f,
                              "Interact", {}, "marcar:porta", {"flag:porta_" + n});
    portas->push_back(DoorMarkEntry{i, Weak<MeshInstance3D>(mark), Weak<Interactable>(it), door});
  }
  _target("portas", gessen);

  // The Passover table in the middle of the village, and its lamps for the night.
  _mesh(M::seder_table(), Transform3D(mat3(1.0f), gessen));
  _col(gessen, 1.2f, 0.5f);
  // The point sits 1.4 m to the +z side, beyond the table's 1.2 m collider, where the hero can
  // stand.
  Interactable* ceia = _point("ceia", "Comer a ceia pascal com o povo", "stage:pascoa:3",
                              gessen + vec3(0.0f, 0.9f, 1.4f), 3.2f, "", "ceia");
  _target("ceia", ceia);
  auto* lights = add<Node3D>("LuzCeia");
  lights->set_global_position(gessen);
  const std::shared_ptr<Material> glow = glow_material();
  for (float x : {-0.9f, 0.0f, 0.9f})
    _mesh(CommonProps::flame(), Transform3D(mat3(0.32f), vec3(x, 0.52f, 0.32f)), lights, false)->material_override =
        glow;
  auto* lamp = lights->add<OmniLight3D>("Luz");
  lamp->color = Color(1.0f, 0.7f, 0.38f, 1.0f);
  lamp->range = 11.0f;
  lamp->energy = 2.2f;
  lamp->set_position(vec3(0.0f, 1.8f, 0.0f));
  lights->hide();
  nodes.set("luz_ceia", static_cast<Node*>(lights));
  _exclude(c, 3.5f);
  std::vector<NpcSpot> seats;
  for (int i = 0; i < 8; ++i) {
    // The eight seats lie on an ellipse of 2.6 by 1.9 m, turned by 0.2 rad. Negating both cosine
    // and sine in the yaw reverses the outward direction, so the guests look inward at the table.
    const double a = TAU * double(i) / 8.0 + 0.2;
    seats.push_back(NpcSpot{gv(c + vec2(float(2.6 * std::cos(a)), float(1.9 * std::sin(a)))),
                            float(std::atan2(-std::cos(a), -std::sin(a)))});
  }
  nodes.set("ceia_spots", std::move(seats));

  const vec2 o = {-115.0f, 34.0f};
  const vec3 oven = gv(o);
  _mesh(VidaProps::oven(), turned(yaw_to(oven, gessen), oven));
  _col(oven, 0.9f, 1.2f);
  _exclude(o, 2.0f);
  // This needs gessen to be set already and to differ from the oven's position, as a zero vector
  // cannot be normalized. The point then lies 1.2 m from the oven on the village side, outside its
  // 0.9 m collider.
  const vec3 to_c = glm::normalize(gessen - oven);
  Interactable* forno = _point("forno_azimo", "Assar os pães sem fermento", "stage:pascoa:2",
                               oven + 1.2f * to_c + vec3(0.0f, 0.8f, 0.0f), 2.6f, "PickUp");
  _target("forno_azimo", forno);

  Rng herbs(SEED_HERBS);
  const vec2 herb_at[3] = {{-132.0f, 62.0f}, {-128.5f, 65.0f}, {-125.0f, 62.0f}};
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<Mesh> m = M::herbs(herbs);
    // Drawn in its own statement after the mesh. Inside the call below, the order of the draws
    // would depend on how the arguments are evaluated.
    const float yaw = float(herbs.randf_range(0.0, TAU));
    _pickup("ervas", "erva_" + std::to_string(i), std::move(m), gv(herb_at[i]), yaw, "Colher ervas amargas",
            "need:pascoa:coletar:ervas", "coletar:ervas", "PickUp", 2.0f);
    _exclude(herb_at[i], 1.2f);
  }

  // The lambs' pen by the road to the sea, with the lamb to examine.
  const vec2 pen = {-95.0f, 35.0f};
  const vec3 pen_at = gv(pen);
  _mesh(AbraaoProps::fence(4.0f), turned(yaw_to(pen_at, gessen), pen_at));
  _exclude(pen, 5.0f);
  // Made by hand instead of through _animal, so this lamb belongs to no herd list and is reached
  // through its own key.
  Animal* lamb = add_child(Animal::make("ovelha", false, world));
  lamb->set_name("Cordeiro");
  lamb->set_scale(0.7f);
  const vec3 lamb_at = pen_at + vec3(0.8f, 0.0f, 0.4f);
  lamb->set_global_position(lamb_at);
  // The home is set to the placed position, so the 1.4 m of wandering is centred on this spot in
  // the pen.
  lamb->home = lamb_at;
  lamb->wander_radius = 1.4f;
  nodes.set("cordeiro_animal", static_cast<Node*>(lamb));
  // As a child of the lamb, the point follows it around the pen.
  Interactable* cordeiro = _child_it(lamb, "cordeiro", "Examinar os cordeiros", "stage:pascoa:0",
                                     "escolher:cordeiro", {}, "cordeiro", "Interact", 2.6f);
  // 1.2 m above the lamb's feet whatever its size.
  cordeiro->set_position(vec3(0.0f, 1.2f / 0.7f, 0.0f));
  _target("cordeiro", lamb);

  // The first three entries are for the sheep and the last two for the oxen, read as herd[3 + i].
  // The homes are pushed in that same order.
  const vec2 herd[5] = {{-96.5f, 34.0f}, {-95.0f, 34.0f}, {-93.5f, 34.0f}, {-87.0f, 37.0f}, {-84.4f, 37.0f}};
  std::vector<vec3> homes;
  for (int i = 0; i < 3; ++i)
    homes.push_back(_animal("israel_herd", "ovelha", i != 1, gv(herd[i]), "ovelha_israel_" + std::to_string(i))->home);
  for (int i = 0; i < 2; ++i)
    homes.push_back(_animal("israel_herd", "boi", i == 1, gv(herd[3 + i]), "boi_israel_" + std::to_string(i))->home);
  nodes.set("israel_herd_homes", std::move(homes));

  const vec2 sp = {-97.0f, 65.0f};
  const vec3 stone = gv(sp);
  MeshKit k;
  k.sphere(Props::T(vec3(0.0f, 0.3f, 0.0f), 20.0f, vec3(1.5f, 0.8f, 1.2f)), 0.7f, 8, 4, Props::STONE);
  _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), stone));
  _col(stone, 0.8f, 0.9f);
  _exclude(sp, 2.0f);
  Interactable* orar = _point("orar_gessen", "Orar ao Senhor", "stage:farao:5", stone + vec3(0.0f, 0.9f, 0.0f), 2.8f, "",
                              "promessa");
  _target("orar_gessen", orar);

  // The village gate on the road to the sea.
  const vec2 r = glm::normalize(vec2(-80.0f, 34.0f) - c);
  // The gate stands 24 m from the centre, on the rim of the village area registered at the end, so
  // leaving through it is leaving Goshen.
  const vec2 gp = c + 24.0f * r;
  const vec3 gate = gv(gp);
  MeshKit gk;
  const Color post = lighter(M::MUD, 0.1f);
  for (float x : {-2.0f, 2.0f}) gk.cylinder(Transform3D(mat3(1.0f), vec3(x, 0.0f, 0.0f)), 0.2f, 0.18f, 3.0f, 8, post);
  gk.box(Transform3D(mat3(1.0f), vec3(0.0f, 3.1f, 0.0f)), vec3(4.6f, 0.3f, 0.4f), Props::WOOD_DARK);
  _mesh(gk.build(Props::rigid_material()), turned(std::atan2(r.x, r.y) + float(PI) / 2.0f, gate));
  _exclude(gp, 3.5f);
  Interactable* partir = _point("partir_egito", "Partir do Egito com o povo", "stage:pascoa:4",
                                gate + vec3(0.0f, 0.9f, 0.0f), 3.4f, "Interact");
  _target("partir_egito", partir);

  const vec2 elders[3] = {c + vec2(3.0f, -12.0f), c + vec2(-13.0f, 2.0f), c + vec2(12.0f, 3.0f)};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const vec3 at = gv(elders[i]);
    const float yaw = yaw_to(at, gessen);
    NPC* e = _npc("anciao_" + n, "anciao_" + n, ANCIAOS[std::size_t(i)],
                  i == 2 ? Characters::anciana() : Characters::anciao(), at, yaw);
    // Each elder has his own flag: asking him sets it, which closes his point and leaves the other
    // two open.
    _child_it(e, "nomear_" + n, "Pedir ajuda para servir o povo", "stage:jetro:1&!flag:nomeado_" + n, "nomear",
              {"flag:nomeado_" + n}, "anciao_nomear", "Interact", 2.4f);
    nodes.set("anciao_home_" + n, NpcSpot{at, yaw});
  }
  _target("anciaos", gessen);

  // The ring of houses is drawn only now, so that none lands on the oven, the herbs, the pen,
  // the prayer stone, the gate or where the elders and the caravan wait. The sites above draw
  // nothing from _rng, so its draws keep their order. Two of the caravan's places fall on door
  // houses and step out to the nearest open ground.
  for (int i = 0; i < POVO; ++i) _povo_home[std::size_t(i)] = _open_ground(polar(c, -0.8 + 0.55 * double(i), 11.0));
  // Reserved before _mud_town runs, because that is where the exclusions are tested.
  for (vec2 p : _povo_home) _exclude(p, 1.0f);
  for (int i = 0; i < 3; ++i) _exclude(elders[i], 1.0f);
  for (vec2 p : {vec2(-108.0f, 59.0f), vec2(-122.0f, 44.0f), vec2(-110.0f, 44.0f)}) _exclude(p, 1.0f);
  // The ring starts at 15 m, outside the door houses, whose centres are about 11.3 m from the
  // middle.
  _mud_town(c, 15.0f, 30.0f, 12);

  for (int i = 0; i < 3; ++i) {
    const double a = _rng.randf_range(0.0, TAU);
    const double d = _rng.randf_range(6.0, 12.0);
    const float yaw = float(_rng.randf_range(0.0, TAU));
    // _open_ground draws nothing, so a villager who has to step aside does not disturb the stream
    // for those after him.
    _villager("hebreu_" + std::to_string(i), "povo", gv(_open_ground(polar(c, a, d))), yaw);
  }
  _area("gessen", gessen, 24.0f);
}

}  // namespace lum
