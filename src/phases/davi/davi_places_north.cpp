// David's places of the valley, En-Gadi and the north: both camps of the valley of the
// terebinth, the oasis and its cave, Obed-Edom's house with the Ark, Jerusalém and Lo-Debar.
#include <cmath>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/visual.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_props.h"
#include "phases/davi/davi_world.h"
#include "phases/moises/moises_props.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

namespace {

using P = DaviProps;

// A transform that turns about the vertical axis and then moves to `at`. Yaw 0 faces +z and a
// quarter turn faces +x, as the atan2(x, z) in _engedi shows.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// Drops the height: the depth z becomes the y of the 2D vector, so later 2D code must read y as z.
vec2 flat(const vec3& p) { return vec2(p.x, p.z); }

// Lifts a 2D direction back to 3D with height 0. It suits directions and offsets; a standing point
// needs gv instead, or it ends up at height 0.
vec3 up3(vec2 d) { return vec3(d.x, 0.0f, d.y); }

std::string idx(const char* prefix, int i) { return prefix + std::to_string(i); }

// The smallest turn between two angles.
float angle_gap(float a, float b) {
  // The remainder lies in [0, TAU), and the shorter way round is taken from it. For 0.1 and 6.2
  // the difference is 6.1, so the gap is about 0.18 and not 6.1.
  const float d = std::fmod(std::abs(a - b), float(TAU));
  return std::min(d, float(TAU) - d);
}

}  // namespace

// ------------------------------------------------------------------ the valley of the terebinth

void DaviPlaces::_vale() {
  // Israel's camp centre. The offsets below are relative to it, with x growing eastward and z
  // southward, so moving this point moves the tents, soldiers and spots together.
  const vec2 ac(-100.0f, 10.0f);
  const vec3 camp = gv(ac);
  // A local generator with a fixed seed leaves the shared _rng untouched. It feeds the soldiers'
  // looks first and the stones' turns after, so an added draw changes whatever follows it.
  Rng rng(SEED_VALLEY);

  const std::shared_ptr<Mesh> tent = P::army_tent(rgb(0.66f, 0.56f, 0.4f));
  for (vec2 o : {vec2(6, -8), vec2(10, 2), vec2(4, 10), vec2(14, -2), vec2(-2, 12), vec2(0, -12)}) {
    const vec3 at = gv(ac + o);
    // One tent mesh is shared by the six instances; each is turned to face the camp's centre from
    // its own offset.
    _mesh(tent, turned(yaw_to(at, camp), at));
    _col(at, 1.5f, 2.0f);
    _exclude(ac + o, 3.0f);
  }
  // Saul's tent, its door toward the valley.
  const vec2 st = ac + vec2(-3.0f, -6.0f);
  // The matrix turns the tent a quarter to the west and enlarges it 1.3 times, which is why
  // turned() cannot be used here.
  _mesh(P::army_tent(rgb(0.52f, 0.26f, 0.4f)), Transform3D(rot_y(-float(PI) / 2.0f) * mat3(1.3f), gv(st)));
  _col(gv(st), 1.8f, 2.4f);
  _exclude(st, 3.4f);
  const Color banners[] = {rgb(0.7f, 0.2f, 0.18f), rgb(0.2f, 0.36f, 0.62f), rgb(0.86f, 0.7f, 0.26f)};
  for (int i = 0; i < 3; ++i) _mesh(P::banner(banners[i]), turned(0.0f, gv(ac + vec2(-8.0f, -6.0f + 6.0f * float(i)))));
  _fire(gv(ac + vec2(3.0f, 0.0f)), "fogo_acampamento", FireKind::NoCollider);
  nodes.erase("fogo_acampamento_luz");  // the director only flickers the flame

  const float west = -float(PI) / 2.0f;
  // Spots are stored apart from the NPCs, so that a figure placed elsewhere at first, such as Saul
  // at Gibeá, can be moved here later.
  nodes.set("saul_camp", NpcSpot{gv(st + vec2(-2.6f, 0.8f)), west});
  nodes.set("jonatas_camp", NpcSpot{gv(st + vec2(-2.6f, 2.4f)), west});
  nodes.set("camp_irmaos", std::vector<NpcSpot>{{gv(ac + vec2(-6.0f, 2.0f)), west},
                                                {gv(ac + vec2(-6.0f, 3.6f)), west},
                                                {gv(ac + vec2(-6.0f, 5.2f)), west}});

  for (int i = 0; i < 6; ++i) {
    // Two staggered ranks: even numbers stand 12 m west of the centre and odd ones 13.5 m, while z
    // runs from -7.5 to 7.5 in steps of 3 m.
    const vec3 at = gv(ac + vec2(-12.0f - 1.5f * float(i % 2), -7.5f + 3.0f * float(i)));
    NPC* n = _npc(idx("soldado_", i), "soldado", "Soldado de Israel", Characters::soldado_israel(rng), at, west, "idle",
                  i % 3 == 0 ? "Blocking" : "Idle");
    // A zero radius keeps the soldier in his place in the line.
    n->wander_radius = 0.0f;
    // The list holds weak references wrapped as Weak<Node>, the type a reader has to cast back to.
    // The list pointer is used unchecked, so "soldados" must stay among the group_lists of _plan.
    groups.list("soldados")->push_back(std::any(Weak<Node>(n)));
  }
  _area("acampamento", camp, 14.0f);

  // The smooth stones lie on Israel's bank of the brook.
  const std::shared_ptr<Mesh> pebble = P::smooth_stone();
  for (int i = 0; i < 5; ++i) {
    const float z = 2.0f + 4.0f * float(i);
    // Measured from the brook's centre at this depth, so the stones follow its bends. They lie 3.4
    // m or 4.2 m to the east, at depths 2, 6, 10, 14 and 18.
    const float x = _brook_x(z) + 3.4f + 0.8f * float(i % 2);
    const float yaw = float(rng.randf_range(0.0, TAU));
    // The condition ends in the same "coletar:pedra" that is sent as the event; renaming one
    // without the other would part the pickup from its task.
    _pickup("pedras", idx("pedra_", i), pebble, g(x, z), yaw, "Escolher uma pedra lisa", "need:golias:coletar:pedra",
            "coletar:pedra", "PickUp", 2.0f, 1.0f);
  }
  // Depth 10 is that of the middle stone, which lies 3.4 m from the brook's centre, so the marker
  // falls 0.2 m from it.
  _target("riacho", g(_brook_x(10.0f) + 3.6f, 10.0f));

  // The Philistine camp mirrors Israel's at the same depth, 80 m to the west, and its men face
  // east.
  const vec2 fl(-180.0f, 10.0f);
  const vec3 fl_at = gv(fl);
  const std::shared_ptr<Mesh> ptent = P::army_tent(rgb(0.62f, 0.3f, 0.22f));
  for (vec2 o : {vec2(-6, -8), vec2(-10, 4), vec2(-4, 10), vec2(-14, -2)}) {
    const vec3 at = gv(fl + o);
    _mesh(ptent, turned(yaw_to(at, fl_at), at));
    _col(at, 1.5f, 2.0f);
    _exclude(fl + o, 3.0f);
  }
  const float east = float(PI) / 2.0f;
  // Collects the starting spots in the same order as the group is filled, so entry i of
  // "filisteus_linha" belongs to member i of "filisteus".
  std::vector<NpcSpot> line;
  for (int i = 0; i < 6; ++i) {
    const vec3 at = gv(fl + vec2(12.0f + 1.4f * float(i % 2), -7.5f + 3.0f * float(i)));
    NPC* n = _npc(idx("filisteu_", i), "filisteu", "", Characters::filisteu(), at, east, "idle",
                  i % 2 == 0 ? "Blocking" : "Idle", false);
    n->wander_radius = 0.0f;
    groups.list("filisteus")->push_back(std::any(Weak<Node>(n)));
    line.push_back({at, east});
  }
  nodes.set("filisteus_linha", std::move(line));

  // Goliath stands 16 m ahead of the front rank of his line, which is at x = -168. His point below
  // is parented to him, so it goes where he goes.
  const vec3 gol_at = g(-152.0f, 10.0f);
  NPC* golias = _npc("golias", "golias", "Golias de Gat", Characters::golias(), gol_at, east, "idle", "Idle", false);
  golias->wander_radius = 0.0f;
  nodes.set("golias_home", NpcSpot{gol_at, east});
  // Wide enough to reach from his feet, close enough that David must cross the brook.
  _point("golias", "Enfrentar Golias em nome do Senhor", "stage:golias:5", gol_at + vec3(0.0f, 1.0f, 0.0f), 7.0f, "",
         "golias", {}, {}, golias);
  _target("golias", golias);
  // The shield-bearer stands 2 m further east than Goliath and 2.2 m to the side, with his own
  // home spot so the two can be put back separately.
  const vec3 esc_at = g(-150.0f, 12.2f);
  NPC* esc = _npc("escudeiro", "filisteu", "", Characters::filisteu(), esc_at, east, "idle", "Blocking", false);
  esc->wander_radius = 0.0f;
  nodes.set("escudeiro_home", NpcSpot{esc_at, east});

  // The flight point lies 16 m west of the camp's centre, behind the tents as seen from the brook.
  nodes.set("filisteus_fuga", g(-196.0f, 10.0f));
  _area("vale", g(_brook_x(10.0f), 10.0f), 8.0f);
}

// ------------------------------------------------------------------ En-Gadi and the cave

void DaviPlaces::_engedi() {
  const vec2 e(148.0f, 10.0f);
  const vec2 pond = DaviWorld::ENGEDI_POND;
  // Sunk 0.4 m below the ground point so that the foot of the fall does not hover on uneven
  // ground; the next line turns it toward the pond.
  const vec3 fall = gv(pond + vec2(6.0f, -2.0f)) - vec3(0.0f, 0.4f, 0.0f);
  _mesh(P::waterfall(4.5f), turned(yaw_to(fall, gv(pond)), fall));
  _exclude(pond + vec2(6.0f, -2.0f), 2.0f);

  // Filling the skin sets "carregando_agua", the flag this condition forbids and the companions'
  // points require. The spring therefore stays closed until that flag is cleared, and the two
  // actions alternate.
  Interactable* spring = _point("fonte_engedi", "Encher o odre na fonte", "stage:caverna:2&!flag:carregando_agua",
                                gv(pond + vec2(-6.0f, 1.5f)) + vec3(0.0f, 0.6f, 0.0f), 2.8f, "PickUp", {}, "draw:agua",
                                {"flag:carregando_agua"});
  _target("fonte_engedi", spring);
  for (vec2 o : {vec2(-9, -6), vec2(-4, 8), vec2(5, 7), vec2(-12, 4), vec2(2, -8)}) _prop_tree(pond + o, false);

  // The companions sit in a ring around a point beside the oasis.
  const vec2 ring = e + vec2(-2.0f, 2.0f);
  std::vector<NpcSpot> seats;
  for (int i = 0; i < COMPANHEIROS; ++i) {
    // The angles are 1.885, 2.385, 2.885 and 3.385 radians, about 108 to 194 degrees, so the four
    // fill an arc of the circle and leave the rest open.
    const float a = 0.6f * float(PI) + 0.5f * float(i);
    const vec3 at = gv(e + 4.0f * vec2(std::cos(a), std::sin(a)) + vec2(-2.0f, 2.0f));
    const float yaw = yaw_to(at, gv(ring));
    seats.push_back({at, yaw});
    const std::size_t u = std::size_t(i);
    // The looks come from index arithmetic and use no random draw. For the four companions the
    // cloth indices are 1, 6, 0 and 5, and the remainders keep them inside the tables.
    const CharacterSpec look =
        Characters::discipulo(Characters::CLOTH[(5 * u + 1) % 11], Characters::LEATHER[(u + 1) % 3],
                              Characters::HAIR[u % 5], Characters::SKIN_TONES[(2 * u) % 5]);
    NPC* n = _npc(idx("companheiro_", i), "companheiro", "Companheiro de Davi", look, at, yaw, "sit", "Sit_Floor_Idle");
    const std::string id = idx("agua_", i);
    // A flag per companion, such as "bebeu_2", closes his point after one drink, so nobody can be
    // served twice for the same task.
    _child_it(n, id, "Dar água", "stage:caverna:2&flag:carregando_agua&!flag:" + idx("bebeu_", i), "dar_agua",
              {"flag:" + idx("bebeu_", i)}, {}, "Interact", 2.4f);
    groups.list("companheiros")->push_back(std::any(Weak<Node>(n)));
  }
  nodes.set("engedi_seats", std::move(seats));
  _target("companheiros", gv(e));
  _area("engedi", gv(e), 14.0f);

  // The world's own place is preferred, so the cave matches its terrain; the fixed point serves
  // only when there is no world.
  cave_pos = gv(world ? world->place_xz("caverna") : vec2(170.0f, 30.0f));
  // The mouth looks toward the oasis. The two points must differ, since normalizing a zero vector
  // gives no valid direction and the whole cave is laid out from it.
  const vec2 fwd2 = glm::normalize(e - flat(cave_pos));
  const vec3 fwd = up3(fwd2);
  cave_fwd = fwd;
  // The arguments are x and then z because yaw 0 faces +z. With the fallback point the direction
  // is about (-0.74, -0.67), which gives a yaw near -2.31.
  const float yaw = std::atan2(fwd.x, fwd.z);
  const PropBuild cave = P::cave();
  // Mesh and collision boxes share this transform, so the 5 cm sinking applies to both and they
  // cannot drift apart.
  const Transform3D cxf = turned(yaw, cave_pos - vec3(0.0f, 0.05f, 0.0f));
  _mesh(cave.mesh, cxf);
  _boxes(cave.boxes, cxf);
  _exclude(flat(cave_pos), 8.0f);
  // The horizontal perpendicular of fwd, also of unit length, so the offsets along it are in
  // metres.
  const vec3 side(fwd.z, 0.0f, -fwd.x);

  std::vector<NpcSpot> back;
  // Four hiding spots in a row 3.2 m behind the cave's centre, at -2.4, -0.8, 0.8 and 2.4 m across
  // it, facing the mouth.
  for (int i = 0; i < 4; ++i) back.push_back({cave_pos - 3.2f * fwd + side * (-2.4f + 1.6f * float(i)), yaw});
  nodes.set("cave_back", std::move(back));
  // Saul lies between the hiding spots and the mouth, off the middle line, and is turned a quarter
  // so that he lies across the cave.
  const vec3 sleep = cave_pos + 1.8f * fwd + 1.2f * side;
  nodes.set("saul_caverna", NpcSpot{sleep, yaw + float(PI) / 2.0f});
  // Stepping along fwd keeps the height of the cave, so the point is flattened and put on the
  // ground again. The half turn makes Saul face the mouth.
  nodes.set("saul_fora", NpcSpot{gv(flat(cave_pos + 11.0f * fwd)), yaw + float(PI)});
  Interactable* saul = _point("saul_dormindo", "Aproximar-se do rei em silêncio", "stage:caverna:4",
                              sleep + vec3(0.0f, 0.6f, 0.0f), 2.6f, "", "saul_dormindo");
  _target("saul_dormindo", saul);

  std::vector<NpcSpot> guards;
  for (int i = 0; i < 3; ++i) {
    // The guards wait 14, 15.5 and 14 m out, further than the 11 m of Saul's outside spot, and are
    // grounded one by one like him.
    const vec3 at = gv(flat(cave_pos + fwd * (14.0f + 1.5f * float(i % 2)) + side * (-2.0f + 2.0f * float(i))));
    NPC* n = _npc(idx("guarda_saul_", i), "guarda", "", Characters::soldado(), at, yaw + float(PI), "idle", "Idle", false);
    n->wander_radius = 0.0f;
    groups.list("guardas_saul")->push_back(std::any(Weak<Node>(n)));
    guards.push_back({at, yaw + float(PI)});
  }
  nodes.set("guardas_saul_spots", std::move(guards));

  // _salmo adds the 0.8 m of height itself, so the position passed is the floor at the back of the
  // cave.
  _salmo(1, cave_pos - 3.6f * fwd + 3.0f * side, "Rezar um Salmo no refúgio da caverna");
  _area("caverna", cave_pos - 0.5f * fwd, 3.6f);
}

// ------------------------------------------------------------------ Obed-Edom's house

void DaviPlaces::_obede() {
  const vec2 o(22.0f, -42.0f);
  _house(o + vec2(-2.0f, -6.0f), 0.0f, 5.5f, 4.6f, 3.0f, true);
  const vec2 shp = o + vec2(5.0f, 1.0f);
  const vec3 shelter = gv(shp);
  _mesh(P::ark_shelter(), turned(0.0f, shelter));
  _exclude(shp, 3.0f);

  // The Ark travels as one node: the chest, its poles and both of its interaction points.
  auto* ark = add<Node3D>("Arca");
  ark->set_global_position(shelter);
  // The identity transform puts chest and poles at the node's origin, so moving "Arca" carries
  // them along.
  _mesh(MoisesProps::ark(), Transform3D(), ark);
  _mesh(P::ark_poles(), Transform3D(), ark);
  nodes.set("arca_node", static_cast<Node*>(ark));
  nodes.set("arca_home", shelter);
  // This point and the next share a place but ask for stages 3 and 4, so they are not offered
  // together. The dance has the wider radius, 5 m against 3 m.
  _point("arca", "Iniciar a procissão da Arca", "stage:rei:3", shelter + vec3(0.0f, 1.0f, 0.0f), 3.0f, "", "arca_parte",
         {}, {}, ark);
  _point("dancar", "Dançar com alegria diante do Senhor", "stage:rei:4&need:rei:dancar&!flag:dancando",
         shelter + vec3(0.0f, 1.0f, 0.0f), 5.0f, "", {}, "dancar", {}, ark);
  _target("arca", ark);

  const vec3 obed_at = gv(o + vec2(-3.0f, 2.0f));
  NPC* obede = _npc("obede", "obede", "Obed-Edom", Characters::anciao(), obed_at, yaw_to(obed_at, shelter));
  obede->wander_radius = 1.0f;

  std::vector<vec3> homes;
  for (int i = 0; i < 3; ++i) {
    const vec3 at = gv(o + vec2(-6.0f + 3.0f * float(i), 8.0f));
    // One id, such as "levita_0", names the NPC, his point and the flag that marks him as called;
    // the three must change together.
    const std::string id = idx("levita_", i);
    NPC* n = _npc(id, id, LEVITAS[std::size_t(i)], Characters::levita(), at, yaw_to(at, shelter));
    n->wander_radius = 0.0f;
    _child_it(n, id, "Chamar o levita músico", "stage:rei:2&!flag:" + id, "musico", {"flag:" + id}, id, "Interact",
              2.4f);
    groups.list("levitas")->push_back(std::any(Weak<Node>(n)));
    homes.push_back(at);
  }
  nodes.set("levitas_home", std::move(homes));
  _target("levitas", gv(o + vec2(-3.0f, 8.0f)));

  for (int i = 0; i < 4; ++i) {
    // The remainder picks the x side and the integer division the z side: 0 to 3 give (-1.6,
    // -1.6), (1.6, -1.6), (-1.6, 1.6) and (1.6, 1.6), one man at each corner of the Ark.
    const vec3 at = gv(shp + vec2(-1.6f + 3.2f * float(i % 2), -1.6f + 3.2f * float(i / 2)));
    NPC* n = _npc(idx("carregador_", i), "levita", "", Characters::levita(), at, 0.0f, "idle", "Idle", false);
    n->wander_radius = 0.0f;
    groups.list("carregadores")->push_back(std::any(Weak<Node>(n)));
  }
  _area("obede", gv(o), 10.0f);
}

// ------------------------------------------------------------------ Jerusalém

void DaviPlaces::_jerusalem() {
  const vec2 j(70.0f, -110.0f);
  // The unit direction from the city's centre to the point on the road, about (-0.58, 0.82). The
  // gate, tent, house and square are all laid out along it and its perpendicular.
  const vec2 g2 = glm::normalize(vec2(46.0f, -76.0f) - j);
  const vec3 gd = up3(g2);
  // A position angle, measured from +x toward +z for use with cos and sin, here about 2.19. It is
  // not a yaw: facing_gate below is measured from +z and is about -0.62.
  const float gate = std::atan2(g2.y, g2.x);
  const vec2 side2(g2.y, -g2.x);
  const vec3 sd = up3(side2);
  const float facing_gate = std::atan2(g2.x, g2.y);

  // Fifteen segments of wall; the one facing the road is the gate.
  const float seg = float(TAU) * 27.0f / 16.0f + 0.4f;
  for (int i = 0; i < 16; ++i) {
    const float a = float(TAU) * (float(i) + 0.5f) / 16.0f;
    // The segment centred at 2.16 is 0.03 from the gate and is left out; its neighbours are 0.37
    // and 0.42 away and stay. With a gate direction midway between two centres, both gaps would be
    // 0.2 and two segments would go.
    if (angle_gap(a, gate) < 0.3f) continue;
    const vec3 at = gv(j + 27.0f * vec2(std::cos(a), std::sin(a))) - vec3(0.0f, 0.6f, 0.0f);
    const PropBuild w = P::wall_segment(seg, 4.2f);
    // This yaw points the segment's +z outward from the centre, so its length runs along the
    // circle.
    const Transform3D xf = turned(-a + float(PI) / 2.0f, at);
    _mesh(w.mesh, xf);
    _boxes(w.boxes, xf);
  }
  // At a radius of 27 m, 0.24 radians is about 6.5 m, so the towers flank the gap of the missing
  // segment.
  for (float da : {-0.24f, 0.24f}) {
    const float a = gate + da;
    const vec3 at = gv(j + 27.0f * vec2(std::cos(a), std::sin(a))) - vec3(0.0f, 0.3f, 0.0f);
    const PropBuild t = P::tower(3.0f, 5.4f);
    const Transform3D xf = turned(-a, at);
    _mesh(t.mesh, xf);
    _boxes(t.boxes, xf);
  }
  const vec3 gate_at = gv(j + 28.0f * g2);

  const vec2 t2 = j + 6.0f * g2 + 4.0f * side2;
  const vec3 tent = gv(t2);
  _mesh(MoisesProps::meeting_tent(), Transform3D(rot_y(facing_gate) * mat3(1.4f), tent));
  _exclude(t2, 5.0f);
  nodes.set("arca_tenda", tent);
  // gd is horizontal, so this point keeps the tent's height instead of being grounded anew; the
  // prayer, psalm, bread and square are measured from it.
  const vec3 front = tent + 3.4f * gd;
  Interactable* orar = _point("orar_arca", "Rezar diante da Arca do Senhor", "stage:rei:7",
                              front + vec3(0.0f, 0.8f, 0.0f), 2.8f, "", "oracao_davi");
  _target("orar_arca", orar);
  // The extra part is appended to the psalm's own condition, giving
  // "active:salmos&!flag:salmo_2&flag:arca_jerusalem": the spot opens only once the Ark has
  // arrived.
  _salmo(2, front + 3.0f * sd, "Rezar um Salmo diante da tenda da Arca", "&flag:arca_jerusalem");
  MeshInstance3D* bread = _mesh(P::bread_pile(), turned(facing_gate, front - 3.0f * sd));
  // The pile starts hidden and is stored under its key, so that it can be shown when the bread is
  // given out.
  bread->hide();
  nodes.set("pao_pilha", static_cast<Node*>(bread));

  // The order is the order of travel, and the last point is the very value stored as "arca_tenda",
  // so the Ark ends exactly in its tent.
  nodes.set("procissao", std::vector<vec3>{g(30.0f, -54.0f), g(40.0f, -68.0f), g(48.0f, -79.0f), g(56.0f, -90.0f),
                                           gate_at, gv(j + 14.0f * g2), front + 2.0f * gd, tent});

  // The king's house turns its back on the gate; his table stands before it.
  const vec2 house = j - 10.0f * g2 - 6.0f * side2;
  _house(house, facing_gate + float(PI), 7.5f, 6.0f, 4.0f, true);
  const vec2 tp = house + 6.5f * g2;
  const vec3 table = gv(tp);
  const Transform3D txf = turned(facing_gate + float(PI) / 2.0f, table);
  _mesh(P::royal_table(), txf);
  _boxes({ColliderBox{vec3(0.0f, 0.4f, 0.0f), vec3(3.6f, 0.8f, 1.1f)}}, txf);
  _exclude(tp, 3.0f);
  Interactable* mesa = _point("mesa_rei", "Convidar Mefibosete para a mesa do rei", "stage:mefibosete:2",
                              table + vec3(0.0f, 1.0f, 0.0f), 3.0f, "Interact", "mesa_rei");
  _target("mesa_rei", mesa);
  const vec3 seat = gv(tp + 1.1f * g2);
  nodes.set("mefi_mesa", NpcSpot{seat, yaw_to(seat, table)});

  const vec3 nata_at = gv(house + 4.0f * g2 + 3.0f * side2);
  NPC* nata = _npc("nata", "nata", "Profeta Natã", Characters::nata(), nata_at, yaw_to(nata_at, tent));
  nata->wander_radius = 0.0f;
  _target("nata", nata);
  const vec3 ziba_at = gv(tp + 3.0f * side2);
  NPC* ziba = _npc("ziba", "ziba", "Ziba", Characters::ziba(), ziba_at, yaw_to(ziba_at, table));
  ziba->wander_radius = 1.0f;
  _target("ziba", ziba);

  const vec3 plaza = front + 6.0f * gd;
  nodes.set("praca", plaza);
  for (int i = 0; i < POVO; ++i) {
    // Five people 72 degrees apart on a circle of 4 m, facing its centre. The count comes from
    // POVO, but the special cases for 0 and 4 below are fixed indices.
    const float a = float(TAU) * float(i) / float(POVO);
    const vec3 at = gv(flat(plaza) + 4.0f * vec2(std::cos(a), std::sin(a)));
    const std::string key = idx("povo_", i);
    NPC* n = _villager(key, "povo", at, yaw_to(at, plaza), "wander", "Idle", i % 2, i == 4);
    n->wander_radius = 2.5f;
    // The same "pao_" id names the point and its flag, so a person is served once; only person 0
    // also passes "pao_dado".
    _child_it(n, idx("pao_", i), "Dar pão e passas", "stage:rei:5&!flag:" + idx("pao_", i), "dar_pao",
              {"flag:" + idx("pao_", i)}, i == 0 ? "pao_dado" : "", "Interact", 2.4f);
    groups.list("povo")->push_back(std::any(Weak<Node>(n)));
  }
  _target("povo", plaza);
  _exclude(flat(plaza), 6.0f);
  _exclude(j, 4.0f);

  // The houses draw from the shared _rng after the five villagers above, so changing POVO or this
  // order also alters the draws left for Lo-Debar.
  _fill_town(j, 9.0f, 22.0f, 10);
  _area("jerusalem", gv(j), 22.0f);
}

// ------------------------------------------------------------------ Lo-Debar

void DaviPlaces::_lodebar() {
  const vec2 l(-120.0f, -150.0f);
  _house(l + vec2(0.0f, -4.0f), 0.2f, 4.6f, 4.0f, 2.8f, true);
  _fill_town(l, 6.0f, 13.0f, 4);

  const vec3 mefi_at = gv(l + vec2(1.5f, 0.5f));
  NPC* mefi = _npc("mefibosete", "mefibosete", "Mefibosete", Characters::mefibosete(), mefi_at, float(PI), "sit",
                   "Sit_Floor_Idle");
  _target("mefibosete", mefi);
  // Pairs with "mefi_mesa" in _jerusalem: his home here and his seat at the king's table.
  nodes.set("mefi_lodebar", NpcSpot{mefi_at, float(PI)});

  // Two figures of the village; nobody there talks to the king's messenger.
  for (int i = 0; i < 2; ++i) {
    // Angle first, then yaw, both from the shared _rng after the town's houses. They are separate
    // statements because the order of draws decides where the two stand.
    const double a = _rng.randf_range(0.0, TAU);
    const float yaw = float(_rng.randf_range(0.0, TAU));
    const vec3 at = gv(l + 7.0f * vec2(float(std::cos(a)), float(std::sin(a))));
    NPC* n = _villager(idx("lodebar_", i), "aldeao", at, yaw);
    n->talkable = false;
  }
}

}  // namespace lum
