/*
 * Fills the map place by place with meshes, colliders, people and points of interaction. _plan
 * lists the loading steps, whose lambdas run the builders; most builders take a centre from _c and
 * set the rest as offsets from it, or march over the terrain to find a shore. What other code
 * needs later is left in the named stores nodes and groups, in the _target calls and in public
 * fields such as boat_end. The builders draw from one generator, _rng, so one draw more or less
 * changes the layout of what is built afterwards. _betsaida relies on a list that the first step
 * puts into groups.
 */
#include "phases/galileia/galileia_places.h"

#include <cmath>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/sheep.h"
#include "engine/physics/collision_object.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/geometry.h"
#include "phases/galileia/galileia_world.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

namespace {

// The scale is uniform and acts first, then the turn about the vertical, then the move to p, so
// neither scale nor yaw shifts the point where a prop stands.
Transform3D at(const vec3& p, float yaw = 0.0f, float s = 1.0f) { return Transform3D(rot_y(yaw) * mat3(s), p); }

}  // namespace

std::vector<BreadGroup> GalileiaPlaces::bread_groups() const { return bread_groups_of(groups); }

// A missing list gives an empty result, and an entry of another type is skipped, because the
// pointer form of any_cast returns null instead of throwing. The records are copies, but their
// Weak handles still refer to the same nodes.
std::vector<BreadGroup> bread_groups_of(const LocMap& groups) {
  std::vector<BreadGroup> out;
  if (const LocList* l = groups.list("grupos"))
    for (const std::any& a : *l)
      if (const BreadGroup* g = std::any_cast<BreadGroup>(&a)) out.push_back(*g);
  return out;
}

// The live world's table wins when it knows the id; otherwise the position comes from
// GalileiaWorld's static lookup. That lets the builders find their centres with no world attached,
// which is also why height reads elsewhere test world first.
vec2 GalileiaPlaces::_c(const char* id) const {
  if (world && world->places.contains(id)) return world->place_xz(id);
  return GalileiaWorld::place_pos2(id);
}

Locations::BuildPlan GalileiaPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = false;  // only pack models here, which load on demand
  // The lambdas hold a bare this, so the steps must run while this object is alive.
  plan.steps = {{"Construindo Nazaré...",
                 [this] {
                   // Both groups start empty before the first builder runs, so a reader finds a
                   // list even while loading. _betsaida appends to "grupos" and would record
                   // nothing without it; setting it anew also keeps a second build from adding to
                   // old records.
                   groups.set("crowd_monte", std::vector<Node*>{});
                   groups.set("grupos", LocList{});
                   _nazare();
                   _cana();
                 }},
                {"Construindo Cafarnaum...",
                 [this] {
                   _cafarnaum();
                   _monte();
                   _betsaida();
                 }},
                {"Preparando o Jordão e o deserto...",
                 [this] {
                   _gadara();
                   _jordao();
                   _deserto();
                   _pastor();
                   _travelers();
                 }}};
  return plan;
}

// Creates the point through _interact, then fills in what using it brings: a dialogue, an event,
// an animation and effects on flags. With a parent the position is set again as a local one, so
// the point travels with a boat or a sheep.
Interactable* GalileiaPlaces::_point(const std::string& id, const std::string& prompt, const std::string& cond,
                                        const vec3& pos, float radius, const std::string& dialogue,
                                        const std::string& event, const std::string& anim,
                                        const std::vector<std::string>& fx, Node3D* parent) {
  Interactable* it = _interact(id, prompt, cond, pos, radius, parent);
  if (parent) it->set_position(pos);  // pos is local to the parent
  it->dialogue = dialogue;
  it->event = event;
  it->anim = anim;
  it->fx = fx;
  return it;
}

// ------------------------------------------------------------------ Nazareth and Cana

void GalileiaPlaces::_nazare() {
  const vec2 c = _c("nazare");
  // H is the house and S the workshop. The lumber, the bench and the ladder are placed from these
  // two, so moving one carries its props along.
  const vec2 H = c + vec2(-9.0f, -10.0f);
  const vec2 S = c + vec2(-1.2f, -11.5f);

  const PropBuild well = Props::well();
  _mesh(well.mesh, at(gv(c)));
  _boxes(well.boxes, at(gv(c)));
  _exclude(c, 6.5f);

  _house(H, 0.0f, 5.6f, 4.6f, 3.0f, true);

  const PropBuild shop = Props::workshop(_rng);
  _mesh(shop.mesh, at(gv(S)));
  _boxes(shop.boxes, at(gv(S)));
  _exclude(S, 3.8f);

  MeshKit table;
  Props::table_piece(table, Transform3D());
  MeshInstance3D* mesa = _mesh(table.build(Props::rigid_material()), at(gv(S + vec2(1.6f, 1.2f)), 0.2f));
  mesa->hide();
  // The cast stores the node as a plain Node*, whatever its class. The same map also holds points,
  // a material and a list of seats, so a reader has to ask for the right type.
  nodes.set("mesa_pronta", static_cast<Node*>(mesa));

  Interactable* bench = _point("bancada", "Trabalhar na bancada", "stage:nazare:1",
                               gv(S + vec2(0.0f, -0.6f)) + vec3(0.0f, 0.9f, 0.0f), 2.2f, "bancada", "", "Interact");
  _target("bancada", bench);
  _kk("resource_lumber", gv(S + vec2(2.8f, -1.8f)), 0.4f, 4.0f);
  _kk("ladder", gv(H + vec2(3.4f, -1.0f)), 1.57f, 4.0f);

  const vec3 mp = gv(H + vec2(0.6f, 3.6f));
  NPC* maria = _npc("maria", "maria", "Maria", Characters::maria(), mp, 0.0f);
  _target("maria", maria);
  nodes.set("maria_home", mp);
  spawn_pos = gv(c + vec2(-5.5f, -1.0f)) + vec3(0.0f, 0.1f, 0.0f);
  // Both differences are negated because the spawn looks along -z at yaw 0. Mary stands at (-2.9,
  // -5.4) from the spawn, so this is atan2(2.9, 5.4), about 0.49 radians, a slight turn towards
  // -x.
  spawn_yaw = std::atan2(-(mp.x - spawn_pos.x), -(mp.z - spawn_pos.z));

  for (const vec2 off : {vec2(8.0f, 5.0f), vec2(10.0f, -4.0f)}) {
    const vec3 p = gv(c + off);
    _mesh(Props::market_stall(_rng), at(p, yaw_to(p, gv(c))));
    _cylinder_col(p, 1.2f, 1.0f);
    _exclude(c + off, 2.5f);
  }
  _crates(gv(c + vec2(4.0f, -7.0f)), 0.5f);

  _fill_town(c, 13.0f, 30.0f, 14);
  for (int i = 0; i < 4; ++i) {
    const float a = float(TAU) * float(i) / 4.0f + 0.4f;
    _villager("naz_" + std::to_string(i), "aldeao_nazare", gv(c + 7.0f * vec2(std::cos(a), std::sin(a))), a);
  }
  _villager("naz_sit", "aldeao_nazare", gv(c + vec2(1.8f, 1.4f)), 2.5f, "sit", "Sit_Floor_Idle", 1);
  for (int i = 0; i < 2; ++i)
    _villager("naz_kid_" + std::to_string(i), "aldeao_nazare", gv(c + vec2(3.0f + float(i), 3.0f)), 0.0f, "wander",
              "Idle", -1, true);
  // The first view and the first walk go from the spawn (and the camera behind it) to Mary, and
  // the first talk is hers: no wanderer comes within talking range of the hero at the spawn or
  // beside her.
  const vec2 sp(spawn_pos.x, spawn_pos.z), to_maria = glm::normalize(vec2(mp.x, mp.z) - sp);
  // The strip begins 7.5 behind the spawn, on the side away from Mary, and ends at her. In the
  // next call both ends are the same point, which makes a disc of 3.2 around the spawn.
  _keep_clear(sp - to_maria * 7.5f, vec2(mp.x, mp.z), 1.3f, 5.0f);
  _keep_clear(sp, sp, 0.0f, 3.2f);
  _area("nazare", gv(c), 30.0f);
}

void GalileiaPlaces::_cana() {
  const vec2 c = _c("cana");
  // One height, taken at the centre, serves both tables and their guests, so they stay level with
  // each other on uneven ground. Without a world it is 0.
  const float y = world ? world->get_height(c.x, c.y) : 0.0f;
  const float row = c.y - 8.5f;

  _mesh(Props::canopy(10.0f, 9.0f, 3.1f, rgb(0.95f, 0.93f, 0.86f), rgb(0.8f, 0.3f, 0.25f)), at(gv(c)));
  for (const float tz : {-2.2f, 2.2f}) {
    const vec3 p(c.x, y, c.y + tz);
    _mesh(Props::long_table(_rng, 7.0f), at(p));
    _boxes({ColliderBox{vec3(0.0f, 0.4f, 0.0f), vec3(7.0f, 0.8f, 1.1f)}}, at(p));
  }
  _exclude(c, 8.0f);

  int n = 0;
  for (const float tz : {-2.2f, 2.2f})
    for (const float s : {-0.9f, 0.9f})
      for (const float sx : {-2.2f, 0.0f, 2.2f}) {
        // Two tables with two sides of three places make 12 seats, the same as MAX_GUESTS. About
        // one in five is left empty by this draw. n rises just for a seated guest, so ids have no
        // gaps: if the first seat is skipped, the second holds cana_guest_0.
        if (_rng.randf() < 0.2) continue;
        if (n >= MAX_GUESTS) continue;
        const float jx = float(_rng.randf_range(-0.3, 0.3));
        _villager("cana_guest_" + std::to_string(n), "aldeao_cana", vec3(c.x + sx + jx, y, c.y + tz + 1.05f * s),
                  s < 0.0f ? 0.0f : float(PI), "sit", "Sit_Floor_Idle");
        ++n;
      }
  guest_count = n;

  NPC* mestre = _npc("mestre_sala", "mestre_sala", "Mestre-sala", Characters::mestre_sala(),
                     gv(vec2(c.x + 6.2f, c.y)), -float(PI) / 2.0f);
  _target("mestre_sala", mestre);
  CharacterSpec groom = Characters::discipulo(rgb(0.95f, 0.93f, 0.88f), rgb(0.86f, 0.66f, 0.26f),
                                              rgb(0.18f, 0.12f, 0.08f), rgb(0.84f, 0.62f, 0.46f), true, "Rogue");
  _npc("noivo", "noivo", "Noivo", groom, gv(vec2(c.x - 6.0f, c.y - 0.7f)), float(PI) / 2.0f);
  // The bride's white and cream are in her look before she enters the scene and builds her model.
  CharacterSpec bride = Characters::villager(_rng, true, false);
  // These cells are set after villager() has returned its colours, so they replace whatever it
  // chose for them.
  bride.colors.set(PaletteCell{1, 1}, rgb(0.97f, 0.96f, 0.92f));
  bride.colors.set(PaletteCell{0, 1}, rgb(0.95f, 0.9f, 0.8f));
  _npc("noiva", "aldeao_cana", "", bride, gv(vec2(c.x - 6.0f, c.y + 0.7f)), float(PI) / 2.0f)->wander_radius = 6.0f;
  for (int i = 0; i < 3; ++i)
    _villager("cana_dance_" + std::to_string(i), "aldeao_cana", gv(vec2(c.x - 1.5f + 1.6f * float(i), c.y + 7.0f)),
              float(PI), "idle", "Cheer");

  const std::shared_ptr<Mesh> jar = Props::jar_mesh();
  // The six discs share this one material, and it is stored in nodes, so a change made to it there
  // shows in all the jars at once.
  auto liquid_mat = std::make_shared<Material>();
  liquid_mat->albedo = rgb(0.35f, 0.6f, 0.72f);
  liquid_mat->roughness = 0.1f;
  // No specular term in the standard shader: a smooth surface reads as wet.
  std::shared_ptr<Mesh> disc = make_cylinder_mesh(0.25f, 0.25f, 0.02f, 12);
  nodes.set("jar_liquid_mat", liquid_mat);
  for (int i = 0; i < 6; ++i) {
    const vec3 p = gv(vec2(c.x - 4.0f + 1.6f * float(i), row));
    _mesh(jar, at(p, float(_rng.randf_range(0.0, TAU))));
    _cylinder_col(p, 0.42f, 1.2f);
    MeshInstance3D* liq = _mesh(disc, at(p + vec3(0.0f, 1.1f, 0.0f)), nullptr, false);
    liq->material_override = liquid_mat;
    liq->hide();
    nodes.set("jar_liquid_" + std::to_string(i), static_cast<Node*>(liq));
    // The points and flags count from 1 while the discs count from 0: jar_liquid_0 lies in the jar
    // whose flag is talha_1. Code that goes from one to the other has to shift by one.
    const std::string N = std::to_string(i + 1);
    // Filling needs the carried water and a jar not yet filled; its effects mark this jar and take
    // the water away. With the well's point below this makes a cycle of one draw to one jar, so
    // six jars take six trips.
    _point("talha_" + N, "Encher a talha", "stage:cana:2 & flag:carregando_agua & !flag:talha_" + N,
           p + vec3(0.0f, 0.8f, 0.0f), 1.35f, "", "fill:talha", "Use_Item", {"flag:talha_" + N, "unflag:carregando_agua"});
  }
  _exclude(vec2(c.x, row), 5.5f);

  // The point sits in front of the middle of the row, and its radius takes in both ends: the outer
  // jars are 4.0 to the side and 1.6 back, about 4.3 away.
  Interactable* bless = _point("talhas", "Abençoar as talhas", "stage:cana:3",
                               gv(vec2(c.x, row + 1.6f)) + vec3(0.0f, 0.8f, 0.0f), 5.0f, "bencao_talhas", "",
                               "Spellcast_Long");
  _target("talhas", bless);
  _npc("servente", "servente", "Servente", Characters::villager(_rng, false, false), gv(vec2(c.x + 6.0f, row + 1.0f)),
       -float(PI) / 2.0f);

  const vec2 wp(c.x + 12.0f, c.y - 5.5f);
  const PropBuild well = Props::well();
  _mesh(well.mesh, at(gv(wp)));
  _boxes(well.boxes, at(gv(wp)));
  _exclude(wp, 3.0f);
  // This is the other half of the water cycle. The condition refuses a second draw while water is
  // carried, so the flag cannot stand for more than one load.
  Interactable* draw = _point("poco_cana", "Tirar água do poço", "stage:cana:2 & !flag:carregando_agua",
                              gv(wp) + vec3(0.0f, 0.8f, 0.0f), 2.4f, "", "draw:agua", "PickUp",
                              {"flag:carregando_agua"});
  _target("poco_cana", draw);
  _kk("bucket_water", gv(wp + vec2(1.4f, 0.8f)), 0.0f, 3.0f);

  nodes.set("maria_cana", gv(vec2(c.x - 3.0f, c.y + 5.5f)));
  _crates(gv(vec2(c.x + 7.0f, c.y + 5.0f)), 1.0f);
  _fill_town(c, 14.0f, 28.0f, 12);
  for (int i = 0; i < 3; ++i) {
    const float a = float(TAU) * float(i) / 3.0f;
    _villager("cana_" + std::to_string(i), "aldeao_cana", gv(c + 11.0f * vec2(std::cos(a), std::sin(a))), a);
  }
  _area("cana", gv(c), 26.0f);
}

// ------------------------------------------------------------------ Capernaum, the boats, Gadara's landing

void GalileiaPlaces::_cafarnaum() {
  const vec2 c = _c("cafarnaum");
  const vec3 shore = _march(c, vec2(0.0f, 1.0f), [](float h) { return h < 0.2f; }, 120.0f, 0.5f);
  // L lies 2 inland from the first ground lower than 0.2 on the way from the town in +z. The dock,
  // both floating boats and some crates are set from L, so they follow the shore if the terrain
  // changes.
  const vec2 L = xz(shore) - vec2(0.0f, 2.0f);

  const vec2 syn = c + vec2(-14.0f, -9.0f);
  const PropBuild sg = Props::synagogue();
  const Transform3D sxf = at(gv(syn) - vec3(0.0f, 0.1f, 0.0f));
  _mesh(sg.mesh, sxf);
  _boxes(sg.boxes, sxf);
  _exclude(syn, 11.0f);
  _npc("soldado", "soldado", "Soldado romano", Characters::soldado(), gv(syn + vec2(7.5f, 7.0f)), 0.3f);

  const PropBuild dock = Props::dock(18.0f);
  // The dock's height is 0 and not the ground's, so it does not tilt or sink with the falling
  // shore.
  const Transform3D dxf = at(vec3(L.x, 0.0f, L.y), float(PI));
  _mesh(dock.mesh, dxf);
  _boxes(dock.boxes, dxf);
  _exclude(L, 5.0f);
  _exclude(L + vec2(0.0f, 8.0f), 5.0f);
  _area("cais", gv(vec2(L.x, L.y - 1.5f)), 8.0f);

  // Height for people on a boat's floor, measured in the boat's own space and raised by 0.02 so
  // that they do not lie exactly in the floor's plane.
  const float F = Props::BOAT_FLOOR + 0.02f;
  auto* boat = add<Node3D>("Barco");
  boat->set_position(vec3(L.x + 2.9f, -0.45f, L.y + 13.0f));
  _mesh(Props::boat(rgb(0.2f, 0.42f, 0.62f)), Transform3D(), boat);
  nodes.set("barco", static_cast<Node*>(boat));
  // The start of the crossing is read back from the node, so it has to come after set_position.
  boat_start = boat->position();
  _target("barco", boat);
  std::vector<Node*> seats;
  const vec3 seat_pts[5] = {vec3(0.0f, Props::BOAT_THWART, 2.0f), vec3(-0.45f, F, -0.9f), vec3(0.45f, F, -0.9f),
                            vec3(-0.45f, F, 1.0f), vec3(0.45f, F, 1.0f)};
  for (int i = 0; i < 5; ++i) {
    // The seats are children of the boat and move with it. Their order in the list matters to a
    // reader that picks by index: the first is on the thwart, the other four are on the floor.
    auto* s = boat->add<Node3D>("Assento" + std::to_string(i));
    s->set_position(seat_pts[i]);
    seats.push_back(s);
  }
  nodes.set("barco_seats", seats);
  // The position is local to the boat, its parent, so the point stays within reach wherever the
  // boat is on the lake.
  _point("acalmar", "Acalmar o vento e o mar", "stage:tempestade:3", vec3(0.0f, 1.0f, 0.0f), 6.0f, "calmaria", "",
         "Spellcast_Raise", {}, boat);

  const vec3 zpos(L.x - 3.6f, -0.45f, L.y + 8.5f);
  const float zyaw = 0.15f;
  auto* zb = add<Node3D>("BarcoZebedeu");
  zb->set_position(zpos);
  zb->set_yaw(zyaw);
  MeshKit net;
  net.box(at(vec3(0.25f, Props::BOAT_FLOOR + 0.09f, -2.5f), 0.3f), vec3(0.8f, 0.18f, 0.9f), rgb(0.7f, 0.64f, 0.52f));
  _mesh(Props::boat(rgb(0.7f, 0.3f, 0.22f)), Transform3D(), zb);
  _mesh(net.build(Props::rigid_material()), Transform3D(), zb);
  // The people in this boat are not its children, so their places are turned and moved into scene
  // space here, and they would stay behind if the boat moved. The local point (0, 2) in x and z
  // comes out at about (0.30, 1.98) from the boat's centre.
  auto zlocal = [&](const vec3& p) { return zpos + rot_y(zyaw) * p; };
  NPC* tiago = _npc("tiago", "tiago", "Tiago", Characters::tiago(), zlocal(vec3(0.1f, F, -0.9f)), float(PI) / 2.0f,
                    "sit", "Sit_Floor_Idle");
  // The boat's centre is 3.6 to the side of the dock's axis. A radius of 5.0 spans that gap, so a
  // talk can begin without boarding.
  tiago->interact_radius = 5.0f;
  _target("tiago", tiago);
  NPC* joao = _npc("joao_ap", "joao_ap", "João", Characters::joao_ap(), zlocal(vec3(-0.1f, F, 1.1f)),
                   -0.7f * float(PI), "sit", "Sit_Floor_Idle");
  joao->interact_radius = 5.0f;
  _npc("zebedeu", "aldeao_cafarnaum", "Zebedeu", Characters::pastor(), zlocal(vec3(0.0f, Props::BOAT_THWART, 2.0f)),
       float(PI), "sit", "Sit_Floor_Idle");

  // The limit of 0.6 is higher than the quay's 0.2, so on a falling shore this march stops sooner,
  // on drier ground. Peter, Andrew, the beached boat and the drying rack are placed from this
  // point.
  const vec3 beach = _march(c + vec2(9.0f, 0.0f), vec2(0.0f, 1.0f), [](float h) { return h < 0.6f; }, 120.0f, 0.5f);
  const vec2 B = xz(beach);
  _target("pedro", _npc("pedro", "pedro", "Simão", Characters::pedro(), gv(B + vec2(0.0f, -1.0f)), 0.0f));
  _target("andre", _npc("andre", "andre", "André", Characters::andre(), gv(B + vec2(2.6f, -1.4f)), 0.3f));
  // The beached boat lies on its side: rolled about its length, then turned.
  const mat3 beached = rot_y(0.4f) * rot_z(-0.18f);
  _mesh(Props::boat(rgb(0.85f, 0.72f, 0.3f)), Transform3D(beached, gv(B + vec2(6.0f, -1.0f)) - vec3(0, 0.25f, 0)));
  MeshKit fish;
  Props::basket(fish, Transform3D(), false, true);
  Props::basket(fish, at(vec3(0.8f, 0.0f, 0.3f)), false, true);
  _mesh(fish.build(Props::rigid_material()), at(gv(B + vec2(1.2f, -3.0f))));
  MeshKit rack;
  for (const float x : {0.0f, 2.2f, 4.4f}) rack.cylinder(at(vec3(x, 0.0f, 0.0f)), 0.06f, 0.05f, 2.0f, 5, Props::WOOD);
  // The panel is centred at 2.2 and is 4.4 wide, so it ends at the outer poles; in height it runs
  // from 0.8 to 1.9.
  rack.box(at(vec3(2.2f, 1.35f, 0.0f)), vec3(4.4f, 1.1f, 0.03f), rgb(0.62f, 0.58f, 0.48f));
  _mesh(rack.build(Props::rigid_material()), at(gv(B + vec2(-8.0f, -4.5f)), 0.2f));
  _exclude(B, 7.0f);

  for (const vec2 off : {vec2(6.0f, -6.0f), vec2(-3.0f, -2.0f)}) {
    const vec3 p = gv(c + off);
    _mesh(Props::market_stall(_rng), at(p, float(_rng.randf_range(0.0, TAU))));
    _cylinder_col(p, 1.2f, 1.0f);
    _exclude(c + off, 2.5f);
  }
  _crates(gv(c + vec2(12.0f, 2.0f)), 0.2f);
  _crates(gv(L + vec2(-3.5f, -1.5f)), 2.0f);
  _fill_town(c, 12.0f, 32.0f, 16);
  for (int i = 0; i < 5; ++i) {
    const float a = float(TAU) * float(i) / 5.0f + 0.3f;
    // The ring is flattened to 0.6 in z, 9 wide but 5.4 deep, so people start less far towards the
    // shore than on a full circle.
    _villager("caf_" + std::to_string(i), "aldeao_cafarnaum",
              gv(c + vec2(9.0f * std::cos(a), 9.0f * 0.6f * std::sin(a))), a);
  }
  _area("cafarnaum", gv(c), 34.0f);

  const vec2 gc = _c("gadara");
  // d points from Gadara out to the lake's centre. Both marches below use the bare terrain, so
  // they can run before _gadara has built anything.
  const vec2 d = unit(GalileiaWorld::LAKE_CENTER - gc);
  const vec3 deep = _march(gc, d, [](float h) { return h < -0.9f; }, 80.0f, 0.5f);
  // The mooring is the first place on that line with ground below -0.9. The boat keeps the height
  // of -0.45 it has at the quay, so both ends of the crossing are level.
  boat_end = vec3(deep.x, -0.45f, deep.z);
  const vec3 wl = _march(gc, d, [](float h) { return h < 0.5f; }, 80.0f, 0.5f);
  // The hero steps ashore 1.5 back from the water's edge, against d and so inland, and 0.1 above
  // the ground so as not to start inside it.
  gadara_landing = gv(xz(wl) - 1.5f * d) + vec3(0.0f, 0.1f, 0.0f);
}

// ------------------------------------------------------------------ the mount and Bethsaida

void GalileiaPlaces::_monte() {
  const vec2 c = _c("monte");
  // f points from the mount to the lake's centre. The crowd sits in an arc around this direction,
  // on the lake side of the stone.
  const vec2 f = unit(GalileiaWorld::LAKE_CENTER - c);
  const vec3 rock = gv(c) - vec3(0.0f, 0.3f, 0.0f);
  _mesh(Props::big_rock(_rng, vec3(2.2f, 1.2f, 1.8f)), at(rock));
  _cylinder_col(rock, 1.9f, 1.3f);
  _exclude(c, 4.0f);
  Interactable* stone = _point("pedra_sermao", "Ensinar a multidão", "stage:sermao:1", gv(c) + vec3(0.0f, 1.0f, 0.0f),
                               4.2f, "sermao", "", "Spellcast_Raise");
  _target("pedra_sermao", stone);
  _area("monte", gv(c), 16.0f);

  std::vector<Node*> crowd;
  int k = 0;
  for (int r = 0; r < 3; ++r) {
    const int n = MONTE_ROWS[r];
    for (int j = 0; j < n; ++j) {
      // Spreads a row evenly from -1 to 1 radian; a row of 6 has steps of 0.4. The division needs
      // at least two people in a row. The tightest row, of 10, has steps of about 0.22, so a shift
      // of up to 0.06 cannot make neighbours change places.
      const float phi = -1.0f + 2.0f * float(j) / float(n - 1) + float(_rng.randf_range(-0.06, 0.06));
      // This is f turned by phi, so phi 0 is straight towards the lake.
      const vec2 dir(f.x * std::cos(phi) - f.y * std::sin(phi), f.x * std::sin(phi) + f.y * std::cos(phi));
      const vec3 p = gv(c + MONTE_RADII[r] * dir);
      const bool child = _rng.randf() < 0.15;
      NPC* m = _villager("monte_" + std::to_string(k), "multidao_monte", p, yaw_to(p, gv(c)), "sit", "Sit_Floor_Idle",
                         -1, child);
      crowd.push_back(m);
      ++k;
    }
  }
  // Replaces the empty list from the first step once the three rows, 24 people, are complete.
  groups.set("crowd_monte", crowd);
  _exclude(c + 8.0f * f, 9.0f);
}

void GalileiaPlaces::_betsaida() {
  const vec2 c = _c("betsaida");
  _mesh(Props::big_rock(_rng, vec3(1.0f, 0.45f, 0.8f)), at(gv(c) - vec3(0.0f, 0.1f, 0.0f)));
  MeshKit full;
  Props::basket(full, Transform3D(), true, true);
  const std::shared_ptr<Mesh> bread = full.build(Props::rigid_material());
  // The central basket gets a mesh of its own. The one built above is shared by the five groups'
  // food and the twelve baskets, so a change to either mesh does not show in the other.
  MeshKit own;
  Props::basket(own, Transform3D(), true, true);
  MeshInstance3D* cesto = _mesh(own.build(Props::rigid_material()), at(gv(c) + vec3(0.0f, 0.42f, 0.0f)));
  nodes.set("cesto_mesh", static_cast<Node*>(cesto));
  Interactable* blessing = _point("cesto", "Dar graças e abençoar", "stage:paes:3", gv(c) + vec3(0.0f, 0.8f, 0.0f),
                                  2.6f, "bencao_paes", "", "Spellcast_Long");
  _target("cesto", blessing);
  _exclude(c, 3.0f);
  _area("betsaida", gv(c), 26.0f);
  _target("menino", _npc("menino", "menino", "Menino", Characters::menino(), gv(c + vec2(3.0f, 2.5f)), -2.2f));

  // Points into the list set up in the first step and is used throughout the loop, so "grupos"
  // must not be replaced meanwhile. If it is null, the groups are still built but no records are
  // kept.
  LocList* grupos = groups.list("grupos");
  int n = 0;
  for (int k = 0; k < 5; ++k) {
    const float a = float(TAU) * float(k) / 5.0f + 0.5f;
    // Neighbouring centres on this ring are about 12.9 apart, so the feeding points, with a radius
    // of 3.0, do not overlap.
    const vec2 gc = c + 11.0f * vec2(std::cos(a), std::sin(a));
    BreadGroup rec;
    rec.id = k + 1;
    auto* node = add<Node3D>("Grupo_" + std::to_string(k + 1));
    node->set_position(gv(gc));
    rec.node = Weak<Node3D>(node);
    for (int m = 0; m < 5; ++m) {
      // The shift of up to 0.4 is well under the step of about 1.26 radians, so the members stay
      // in order around the basket and keep a gap.
      const float b = float(TAU) * float(m) / 5.0f + float(_rng.randf_range(0.0, 0.4));
      const vec3 p = gv(gc + 1.6f * vec2(std::cos(b), std::sin(b)));
      const bool child = _rng.randf() < 0.25;
      // n runs on across the groups, so ids are unique in the whole crowd: the third group holds
      // bet_10 to bet_14.
      NPC* who = _villager("bet_" + std::to_string(n++), "multidao_betsaida", p, yaw_to(p, gv(gc)), "sit",
                           "Sit_Floor_Idle", -1, child);
      rec.members.emplace_back(who);
    }
    MeshInstance3D* food = _mesh(bread, at(gv(gc) + vec3(0.0f, 0.02f, 0.0f)), nullptr, false);
    food->hide();
    rec.food = Weak<MeshInstance3D>(food);
    const std::string N = std::to_string(k + 1);
    // Using the point sets the very flag that its condition excludes, so a group is fed once.
    _point("grupo_" + N, "Distribuir pães e peixes", "stage:paes:4 & !flag:grupo_" + N,
           gv(gc) + vec3(0.0f, 0.8f, 0.0f), 3.0f, "", "feed:grupo", "Interact", {"flag:grupo_" + N});
    // The list takes a copy, so the record has to be complete by now; a later change to rec would
    // not reach it.
    if (grupos) grupos->push_back(rec);
    _exclude(gc, 3.0f);
  }
  // The same angle and radius as the first group, so the marker points at its centre.
  _target("multidao", gv(c + 11.0f * vec2(std::cos(0.5f), std::sin(0.5f))));

  // This parent stays at the origin, so the ground points given to its children remain correct,
  // and the twelve baskets are hidden or shown together through it.
  auto* doze = add<Node3D>("DozeCestos");
  for (int b = 0; b < 12; ++b) {
    const float a = float(TAU) * float(b) / 12.0f;
    _mesh(bread, at(gv(c + 3.2f * vec2(std::cos(a), std::sin(a))), a, 1.1f), doze, false);
  }
  doze->hide();
  nodes.set("doze_cestos", static_cast<Node*>(doze));
}

// ------------------------------------------------------------------ Gadara, the Jordan, the desert

void GalileiaPlaces::_gadara() {
  // The landing and the mooring are not set here: _cafarnaum has already worked them out.
  const vec2 c = _c("gadara");
  _fill_town(c, 8.0f, 20.0f, 7);
  for (int i = 0; i < 3; ++i) {
    const float a = float(TAU) * float(i) / 3.0f + 1.0f;
    _villager("gad_" + std::to_string(i), "gadara", gv(c + 5.0f * vec2(std::cos(a), std::sin(a))), a);
  }
  _crates(gv(c + vec2(-3.0f, 3.0f)), 0.8f);
  _area("gadara", gv(c), 24.0f);
}

void GalileiaPlaces::_jordao() {
  const vec2 c = _c("jordao");
  // Two marches eastwards find the river: K is the first ground below 0.35, the bank, and R,
  // searched from K on, is the first below -0.6, in the water.
  const vec3 K = _march(vec2(c.x - 12.0f, c.y), vec2(1.0f, 0.0f), [](float h) { return h < 0.35f; }, 40.0f, 0.25f);
  const vec3 R = _march(xz(K), vec2(1.0f, 0.0f), [](float h) { return h < -0.6f; }, 12.0f, 0.25f);
  bank_point = K;
  river_point = R;
  const vec2 k2 = xz(K);

  // John stands on the bank's top, not on its slope: from there he would slide down onto the
  // shallow strip along the river, the one way from the baptism point to the ford.
  vec2 jx = k2 - vec2(1.6f, 0.0f);
  // Steps west by 0.25 while the ground is steeper than 30 degrees: a normal with y under about
  // 0.866 moves him on, so a slope of 40 degrees (0.766) does. It gives up after 48 steps, 12
  // units, and keeps the last spot. Without a world he stays 1.6 from the bank.
  for (int i = 0; i < 48 && world && world->get_normal(jx.x, jx.y).y < std::cos(deg_to_rad(30.0f)); ++i)
    jx.x -= 0.25f;
  const vec3 jp = gv(jx);
  _target("joao", _npc("joao", "joao", "João Batista", Characters::joao_batista(), jp, float(PI) / 2.0f));
  nodes.set("joao_home", jp);

  // Keeps the baptism point from going deeper than -0.8: a bed at -1.1 is raised to -0.8, one at
  // -0.65 stays.
  const vec3 P(R.x, std::max(R.y, -0.8f), R.z);
  _area("agua_batismo", P, 2.6f);
  nodes.set("agua_batismo", P);
  _area("jordao", gv(k2 - vec2(4.0f, 0.0f)), 22.0f);

  for (int i = 0; i < 5; ++i) {
    // Two staggered rows: listeners 0, 2 and 4 sit 5 from the bank, while 1 and 3 stand 1.5 behind
    // them. The z offsets run from 4 down to -4.
    const vec3 p = gv(k2 + vec2(-5.0f - 1.5f * float(i % 2), 4.0f - 2.0f * float(i)));
    const bool sit = i % 2 == 0;
    _villager("jor_" + std::to_string(i), "aldeao_nazare", p, yaw_to(p, jp), sit ? "sit" : "idle",
              sit ? "Sit_Floor_Idle" : "Idle");
  }
  _kk("tent", gv(k2 - vec2(12.0f, 6.0f)), 0.6f, 5.0f);
  _exclude(k2 - vec2(12.0f, 6.0f), 3.0f);
  _exclude(k2 - vec2(5.0f, 0.0f), 6.0f);

  // One stone mesh for the whole ford.
  MeshKit sk;
  sk.sphere(Transform3D(mat3(1.0f), vec3(0.0f)), 0.5f, 6, 4, rgb(0.62f, 0.6f, 0.56f));
  mat3 squash(1.0f);
  squash[0][0] = 0.55f;
  squash[1][1] = 0.5f;
  squash[2][2] = 0.5f;
  MeshKit stone;
  stone.append(sk, Transform3D(squash, vec3(0.0f)));
  const std::shared_ptr<Mesh> stone_mesh = stone.build(Props::rigid_material());
  // Cleared first so that a second build does not mix old stones with new ones.
  ford_stones.clear();
  const float fz = GalileiaWorld::FORD_Z;
  for (int i = 0;; ++i) {
    // Candidates run from x 28 to 60.3, twenty at most; the next, at 62, ends the loop.
    const float x = 28.0f + 1.7f * float(i);
    if (x >= 62.0f) break;
    const float h = world ? world->get_height(x, fz) : 0.0f;
    // Ground at 0.2 or higher is dry enough to walk, so no stone goes there and the row may have
    // gaps. Without a world h is 0 and the twenty are placed.
    if (h >= 0.2f) continue;
    // Over a deep channel the stone is held at -0.6 instead of sinking to the bed, which keeps the
    // crossing near one level.
    const vec3 p(x, std::max(h, -0.6f), fz + float(_rng.randf_range(-0.3, 0.3)));
    _mesh(stone_mesh, at(p, float(_rng.randf_range(0.0, TAU))));
    _cylinder_col(p - vec3(0.0f, 0.6f, 0.0f), 0.5f, 0.95f);
    ford_stones.push_back(p);
  }
  // Where the ford starts and ends, for the quest marker on the way to the desert.
  if (!ford_stones.empty()) {
    // x grows along the loop, so the first stone is the westernmost and the last the easternmost;
    // the ends lie 2.0 beyond them. If no stone was placed, both ends stay zero and "ford_target"
    // is not stored.
    ford_west = gv(vec2(ford_stones.front().x - 2.0f, fz));
    ford_east = gv(vec2(ford_stones.back().x + 2.0f, fz));
    nodes.set("ford_target", static_cast<Node*>(add<Node3D>("T_vau")));
  }
}

void GalileiaPlaces::_deserto() {
  const vec2 c = _c("deserto");
  for (int i = 0; i < 9; ++i) {
    // The rocks ring the centre at 9 to 15. A shift of up to 0.3 is less than half the step of
    // about 0.70 radians, so they keep their order and spread.
    const float a = float(TAU) * float(i) / 9.0f + float(_rng.randf_range(0.0, 0.3));
    const float r = float(_rng.randf_range(9.0, 15.0));
    const vec3 size(float(_rng.randf_range(1.5, 3.2)), float(_rng.randf_range(1.4, 3.5)),
                    float(_rng.randf_range(1.5, 3.0)));
    const std::shared_ptr<Mesh> m = Props::big_rock(_rng, size, rgb(0.8f, 0.66f, 0.5f));
    const vec3 p = gv(c + r * vec2(std::cos(a), std::sin(a))) - vec3(0.0f, 0.4f, 0.0f);
    _mesh(m, at(p, float(_rng.randf_range(0.0, TAU))));
    // The collider is round and takes its radius from the width alone: a rock 2.0 in x gets 1.8,
    // whatever its depth in z.
    _cylinder_col(p, 0.9f * size.x, size.y);
  }
  _mesh(Props::big_rock(_rng, vec3(0.8f, 0.35f, 0.7f), rgb(0.78f, 0.66f, 0.52f)), at(gv(c)));
  _exclude(c, 16.0f);
  _area("deserto", gv(c), 16.0f);
  nodes.set("deserto_center", gv(c));
}

// ------------------------------------------------------------------ the shepherd's hills, travellers

void GalileiaPlaces::_pastor() {
  const vec2 c = _c("pastor");
  const vec2 Q = c + vec2(5.0f, 4.0f);
  // S is a fixed map position, unlike the pen's centre Q, so the lost sheep does not follow if the
  // shepherd's place is moved.
  const vec2 S(-245.0f, -140.0f);
  const vec3 q = gv(Q);

  MeshKit fence;
  vec3 pts[20];
  for (int i = 0; i < 20; ++i) {
    const float a = float(TAU) * float(i) / 20.0f;
    const vec2 p = Q + 6.5f * vec2(std::cos(a), std::sin(a));
    // Posts take the ground height at their own spot, then become relative to q, because the
    // finished fence mesh is placed at q.
    pts[i] = gv(p) - q;
  }
  // Starting at 2 leaves out the posts at 0 and 1 and the rails from them, which opens a gap about
  // 4 wide on the +x side. The modulo carries the last rail from 19 round to point 0.
  for (int i = 2; i < 20; ++i) {
    fence.cylinder(at(pts[i] - vec3(0.0f, 0.2f, 0.0f)), 0.07f, 0.06f, 1.2f, 5, Props::WOOD_DARK);
    const vec3 b = pts[(i + 1) % 20];
    const vec3 mid = (pts[i] + b) * 0.5f;
    const vec3 d = b - pts[i];
    // The length is taken in three dimensions, so a rail on sloping ground still reaches from end
    // to end.
    const float len = glm::length(d);
    for (const float hgt : {0.45f, 0.85f})
      fence.box(Transform3D(Props::along(d), mid + vec3(0.0f, hgt, 0.0f)), vec3(0.06f, len, 0.08f), Props::WOOD);  // along() turns +y onto the rail
  }
  _mesh(fence.build(Props::rigid_material()), at(q));
  _exclude(Q, 7.5f);
  nodes.set("pen_center", q);

  for (int i = 0; i < 11; ++i) {
    auto* s = add<Sheep>("Ovelha" + std::to_string(i));
    s->world = world;
    s->home = q;
    // Less than the fence's radius of 6.5, so a sheep wandering around the pen's centre stays
    // inside.
    s->wander_radius = 4.5f;
    // The draws are separate statements, which fixes x before z; the order of draws inside a
    // call's arguments is not fixed by the language. The farthest corner, 4 by 4, is about 5.7
    // from the centre, still inside the fence.
    const float dx = float(_rng.randf_range(-4.0, 4.0));
    const float dz = float(_rng.randf_range(-4.0, 4.0));
    s->set_position(gv(Q + vec2(dx, dz)));
  }

  _area("pastor", gv(c), 20.0f);
  _target("pastor", _npc("pastor", "pastor", "Pastor", Characters::pastor(), gv(c + vec2(-1.5f, -2.0f)), 0.9f));
  _kk("tent", gv(c + vec2(-7.0f, -5.0f)), 0.3f, 5.0f);
  _exclude(c + vec2(-7.0f, -5.0f), 3.0f);

  auto* lost = add<Sheep>("OvelhaPerdida");
  lost->world = world;
  lost->home = gv(S);
  lost->wander_radius = 1.5f;
  lost->set_position(gv(S));
  nodes.set("ovelha_sheep", static_cast<Node*>(lost));
  nodes.set("ovelha_home", gv(S));
  // The point is a child of the sheep and sits 0.6 above it, so it follows as the animal wanders.
  _point("ovelha", "Pegar a ovelha perdida", "stage:ovelha:1", vec3(0.0f, 0.6f, 0.0f), 2.4f, "", "", "PickUp", {}, lost);
  _target("ovelha", lost);
  // The four rocks stand 3.5 from S, outside the sheep's wander radius of 1.5.
  for (int i = 0; i < 4; ++i) {
    const float a = float(TAU) * float(i) / 4.0f;
    _mesh(Props::big_rock(_rng, vec3(1.0f, 0.8f, 0.9f)),
          at(gv(S + 3.5f * vec2(std::cos(a), std::sin(a))) - vec3(0.0f, 0.2f, 0.0f), a));
  }
  _exclude(S, 4.0f);
}

void GalileiaPlaces::_travelers() {
  // Fixed map positions, not tied to a place's centre, so they need checking by hand if the
  // terrain or a place moves.
  const vec2 pts[4] = {{-60.0f, 185.0f}, {-150.0f, -95.0f}, {90.0f, -202.0f}, {-203.0f, 20.0f}};
  for (int i = 0; i < 4; ++i) {
    NPC* n = _villager("viajante_" + std::to_string(i), "aldeao_nazare", gv(pts[i]), 0.0f);
    // Set after _villager returns, so it replaces the radius the traveller was created with.
    n->wander_radius = 10.0f;
  }
}

}  // namespace lum
