// The nativity's northern and middle places: Nazaré, Ain Karim, Jerusalém with the Temple, and the
// caravan camp of the people of Nazaré on the road to Jerusalém.
#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_props.h"
#include "phases/eden/eden_props.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_props.h"
#include "phases/natal/natal_world.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NatalProps;

Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// The angle runs from +x toward +z, since a vec2's y is the world's z: a = π/2 gives c + (0, r). A
// yaw runs the other way, with 0 facing +z, so the two are not interchangeable.
vec2 ring(vec2 c, float a, float r) { return c + r * vec2(std::cos(a), std::sin(a)); }

std::string idx(const char* prefix, int i) { return prefix + std::to_string(i); }

constexpr vec3 UP(0.0f, 1.0f, 0.0f);

// The angle of a in (-pi, pi].
float wrap(float a) { return std::remainder(a, float(TAU)); }

}  // namespace

// ------------------------------------------------------------------ Nazaré

void NatalPlaces::_nazare() {
  const vec2 c = NatalWorld::place_pos2("nazare");
  nazare = gv(c);

  const PropBuild well = Props::well();
  _mesh(well.mesh, turned(0.0f, nazare));
  _boxes(well.boxes, turned(0.0f, nazare));
  // Reserved discs must come before the _open_ground calls further down, which test the ground as
  // it stands at that moment.
  _exclude(c, 5.0f);

  const vec2 mh = c + vec2(-9.0f, -10.0f);
  _house(mh, 0.0f, 5.6f, 4.6f, 3.0f, true);
  const vec3 maria_at = gv(mh + vec2(0.8f, 3.8f));
  NPC* maria = _still("maria", "maria", "Maria", Characters::maria(), maria_at, 0.0f);
  nodes.set("maria_nazare", NpcSpot{maria_at, 0.3f});

  const vec2 w = c + vec2(-1.2f, -11.5f);
  const vec3 w_at = gv(w);
  // The workshop's look comes from the shared generator, so a change in how much it draws also
  // changes the villagers and places built later.
  const PropBuild shop = Props::workshop(_rng);
  _mesh(shop.mesh, turned(0.0f, w_at));
  _boxes(shop.boxes, turned(0.0f, w_at));
  _exclude(w, 3.8f);
  const vec3 bench = gv(w + vec2(0.0f, -0.6f)) + 0.9f * UP;
  MeshInstance3D* cradle = _mesh(P::cradle(), turned(0.3f, gv(w + vec2(1.9f, 1.4f))));
  // Built once and kept hidden; the entry in nodes lets the director show it later without
  // building anything.
  cradle->hide();
  nodes.set("berco_mesh", static_cast<Node*>(cradle));
  _kk("resource_lumber", gv(w + vec2(2.8f, -1.8f)), 0.4f, 4.0f);

  // The three workshop points share one spot; their stages never meet.
  Interactable* bancada = _point("bancada", "Trabalhar na bancada", "stage:anunciacao:1", bench, 2.3f, "Interact",
                                 "bancada", "interact:bancada");
  _point("berco", "Fazer um berço para o Menino", "stage:sonho:3", bench, 2.3f, "Interact", "berco", "interact:berco");
  _point("bancada_jesus", "Trabalhar com Jesus na carpintaria", "stage:doze_anos:7", bench, 2.3f, "Interact",
         "bancada_jesus", "interact:bancada_jesus");
  // Yaw π faces -z, the side on which the bench stands, so he looks at the work.
  nodes.set("jesus_oficina", NpcSpot{gv(w + vec2(1.0f, 0.4f)), float(PI)});
  nodes.set("maria_oficina", _spot(gv(w + vec2(3.2f, 2.2f)), w_at));

  struct Take {
    const char* key;
    vec2 at;
    float yaw;
  };
  const std::string need_tabua = "need:anunciacao:coletar:tabua";
  // The three share one condition and one event, so they count alike in whatever order they are
  // picked up; the key alone tells them apart.
  for (const Take& t : {Take{"tabua_0", {4.4f, 1.6f}, 0.0f}, Take{"tabua_1", {-3.6f, 2.6f}, 0.6f},
                        Take{"tabua_2", {1.0f, 4.4f}, 1.2f}})
    _take("tabuas", t.key, P::planks(), gv(w + t.at), t.yaw, "Pegar as tábuas", need_tabua, "coletar:tabua");
  const std::string need_prov = "need:anunciacao:coletar:provisao";
  _take("provisoes", "provisao_0", DaviProps::bread_basket(), gv(mh + vec2(2.6f, 3.0f)), 0.0f, "Pegar o pão",
        need_prov, "coletar:provisao");
  _take("provisoes", "provisao_1", AbraaoProps::waterskin(), gv(mh + vec2(-2.2f, 3.4f)), 0.4f,
        "Pegar o odre de água", need_prov, "coletar:provisao");
  _take("provisoes", "provisao_2", P::folded_cloak(), gv(mh + vec2(3.4f, 1.4f)), 0.8f, "Pegar o manto", need_prov,
        "coletar:provisao");

  const vec2 jh = c + vec2(9.0f, -11.0f);
  _house(jh, 0.0f, 5.0f, 4.4f, 2.9f, true);
  const vec3 mat = gv(jh + vec2(-0.6f, 4.2f));
  _mesh(P::sleeping_mat(), turned(float(PI) / 2.0f, mat));
  Interactable* dormir = _point("dormir", "Deitar e descansar", "stage:sonho:1", mat + 0.6f * UP, 2.4f, "",
                                "sonho_jose", "interact:dormir");
  // This is the mat on the ground itself, while the interactable above it is raised by 0.6 m.
  nodes.set("dormir_pos", mat);

  const vec2 pen = c + vec2(14.0f, -4.0f);
  _mesh(AbraaoProps::fence(2.6f), turned(0.0f, gv(pen)));
  _exclude(pen, 3.0f);
  nodes.set("jumento_nazare", gv(pen));

  const vec3 herald_at = gv(c + vec2(3.5f, 3.5f));
  NPC* arauto = _still("arauto", "arauto", "Mensageiro do imperador", Characters::soldado(), herald_at,
                       yaw_to(herald_at, nazare));

  struct Job {
    vec2 off;
    const char* prompt;
    const char* npc_id;
    bool female, child;
  };
  const Job jobs[] = {{{11.0f, 9.0f}, "Consertar a porta da vizinha", "vizinha", true, false},
                      {{-11.0f, 8.0f}, "Fazer um banquinho para o menino", "vizinho", false, true},
                      {{2.0f, 17.0f}, "Ajustar o jugo do boi", "vizinho", false, false}};
  for (int i = 0; i < 3; ++i) {
    const Job& job = jobs[i];
    const vec2 j = c + job.off;
    const vec3 j_at = gv(j);
    // The house stands behind the job, on its -z side: its centre is 2.6 m back and half its depth
    // is 1.9, so the front wall is 0.7 m from the work point.
    if (i == 0) _house(j + vec2(0.0f, -2.6f), 0.0f, 4.2f, 3.8f, 2.8f, true);
    if (i == 2) {
      const vec3 ox_at = gv(j + vec2(-1.8f, -0.6f));
      Animal* ox = add_child(Animal::make("boi", false, world));
      ox->set_global_position(ox_at);
      ox->home = ox_at;
      // The ox starts 1.9 m from the job, so this small radius keeps it beside the yoke and never
      // nearer than about 1.3 m to the point's middle.
      ox->wander_radius = 0.6f;
    }
    const std::string id = idx("conserto_", i);
    // The effect sets the very flag that the condition forbids, and does so before the event.
    // After conserto_1 is done, !flag:conserto_1 is false and the point closes, so each repair
    // sends its event once, while the quest still sees one common event name.
    Interactable* it = _point(id, job.prompt, "active:carpinteiro&!flag:" + id, j_at + 0.8f * UP, 2.4f, "Interact",
                              id, "conserto", {"flag:" + id});
    const vec3 n_at = gv(j + vec2(1.6f, 0.8f));
    NPC* n = _villager(idx("vizinho_", i), job.npc_id, n_at, yaw_to(n_at, j_at), "idle", "Idle", job.female ? 1 : 0,
                       job.child);
    // _villager has no parameter for this, unlike _still, which zeroes the radius itself; without
    // it the neighbour could stray from the job.
    n->wander_radius = 0.0f;
    if (i == 0) nodes.set("vizinha_npc", static_cast<Node*>(n));
    // The neighbour stands 1.8 m from the job, so a 2 m disc covers both.
    _exclude(j, 2.0f);
    // The index matches the number in the flag, and the weak reference leaves ownership of the
    // point with the scene.
    groups.list("consertos")->push_back(TaskSpotEntry{i, Weak<Interactable>(it)});
  }

  // Filled after the discs above are reserved and before the villagers are placed, so that
  // _open_ground judges the town as built.
  _fill_town(c, 13.0f, 28.0f, 12);
  for (int i = 0; i < 4; ++i) {
    // A quarter turn apart, starting at 0.4 rad; a radius of 8 m keeps them outside the well's 5 m
    // disc.
    const float a = float(TAU) * float(i) / 4.0f + 0.4f;
    _villager(idx("naz_", i), "aldeao_nazare", gv(_open_ground(ring(c, a, 8.0f))), a);
  }
  _villager("naz_kid", "aldeao_nazare", gv(_open_ground(c + vec2(4.0f, 4.0f))), 0.0f, "wander", "Idle", -1, true);

  // The hero starts beside the workshop, the camera looking at it.
  spawn_pos = gv(w + vec2(2.5f, 3.0f)) + vec3(0.0f, 0.1f, 0.0f);
  const vec2 to_shop = w - vec2(spawn_pos.x, spawn_pos.z);
  // The hero's yaw 0 looks along -z, opposite to the characters and houses, hence both minus
  // signs. The offset (2.5, 3) gives to_shop (-2.5, -3) and a yaw of about 0.69, which looks back
  // at the shop.
  spawn_yaw = std::atan2(-to_shop.x, -to_shop.y);
  _area("nazare", nazare, 18.0f);

  _target("maria", maria);
  _target("bancada", bancada);
  // One point stands for all three planks, which lie within 4.7 m of it. The repairs are spread
  // across the town, so their target below is its middle.
  _target("tabuas", w_at);
  _target("provisoes", gv(mh + vec2(0.0f, 3.0f)));
  _target("dormir", dormir);
  _target("arauto", arauto);
  _target("consertos", nazare);
}

// ------------------------------------------------------------------ Ain Karim

void NatalPlaces::_ain_karim() {
  const vec2 c = NatalWorld::place_pos2("ain_karim");
  const vec2 h = c + vec2(-4.0f, -8.0f);
  _house(h, 0.0f, 6.0f, 5.0f, 3.2f, true);
  const vec3 isabel_at = gv(h + vec2(1.6f, 4.2f));
  NPC* isabel = _still("isabel", "isabel", "Isabel", Characters::isabel(), isabel_at, 0.2f);
  NPC* zacarias = _still("zacarias", "zacarias", "Zacarias", Characters::zacarias(), gv(h + vec2(-1.8f, 4.0f)), 0.0f);
  // Parented to Isabel, so the offsets are in her own frame, 0.98 up and 0.24 forward, and the
  // baby goes wherever she goes. It stays hidden until shown through nodes.
  MeshInstance3D* john = _mesh(P::baby(), Transform3D(rot_y(float(PI) / 2.0f), vec3(0.0f, 0.98f, 0.24f)), isabel);
  john->hide();
  nodes.set("joao_bebe", static_cast<Node*>(john));
  nodes.set("maria_ain", _spot(gv(h + vec2(3.2f, 4.6f)), isabel_at));

  const vec3 jar = gv(h + vec2(3.6f, 3.0f));
  _mesh(Props::jar_mesh(), turned(0.0f, jar));
  // Clears the flag that the fountain sets one stage earlier: water is taken at stage 3 and poured
  // out at stage 4. The two effects must name the same flag, or the hero would go on carrying the
  // jar.
  Interactable* talha = _point("talha_ain", "Despejar a água na talha", "stage:visitacao:4", jar + 0.8f * UP, 2.3f,
                               "Interact", "talha_ain", "interact:talha_ain", {"unflag:carregando_agua"});

  const vec2 f = NatalWorld::FONTE_AIN;
  const vec3 f_at = gv(f);
  // The fountain faces the middle of the village. The filling spot reuses this yaw as (sin, cos),
  // so it stays 1.6 m before the basin even if either place is moved.
  const float f_yaw = yaw_to(f_at, gv(c));
  const PropBuild fountain = P::fountain();
  _mesh(fountain.mesh, turned(f_yaw, f_at));
  _boxes(fountain.boxes, turned(f_yaw, f_at));
  _exclude(f, 2.5f);
  // No dialogue: the jar is filled at once.
  const vec2 front = f + 1.6f * vec2(std::sin(f_yaw), std::cos(f_yaw));
  Interactable* fonte = _point("fonte_ain", "Encher o cântaro na fonte", "stage:visitacao:3", gv(front) + 0.7f * UP,
                               2.4f, "PickUp", {}, "interact:fonte_ain", {"flag:carregando_agua"});

  _prop_tree(c + vec2(8.0f, -1.0f));
  const vec3 seat = gv(c + vec2(8.0f, 1.0f));
  // The bench is 2 m on the +z side of the tree. The prayer point and Maria's seat are both
  // shifted to +z and she faces that way, with her back to the trunk.
  _mesh(P::stone_bench(), turned(0.0f, seat));
  Interactable* magnificat = _point("magnificat", "Rezar com Maria", "stage:visitacao:2", seat + vec3(0.0f, 0.8f, 0.8f),
                                    2.6f, "", "magnificat", "interact:magnificat");
  nodes.set("maria_banco", NpcSpot{seat + vec3(0.0f, 0.0f, 0.25f), 0.0f});

  _fill_town(c, 10.0f, 18.0f, 6);
  for (int i = 0; i < 3; ++i) {
    // These angles are drawn, not spaced as in Nazaré, so a start may fall on something already
    // built; _open_ground then moves it to free ground nearby.
    const float a = float(_rng.randf_range(0.0, TAU));
    _villager(idx("ain_", i), "aldeao_ain", gv(_open_ground(ring(c, a, 9.0f))), a);
  }
  _area("ain_karim", gv(c), 12.0f);

  _target("isabel", isabel);
  _target("zacarias", zacarias);
  _target("talha_ain", talha);
  _target("fonte_ain", fonte);
  _target("magnificat", magnificat);
}

// ------------------------------------------------------------------ Jerusalém

void NatalPlaces::_jerusalem() {
  const vec2 j = NatalWorld::place_pos2("jerusalem");
  constexpr float R = 30.0f;
  constexpr int SLOTS = 20;
  // The gates face the first road point outside the walls on each of the four roads.
  std::vector<float> gates;
  for (vec2 q : {vec2(5.0f, -40.0f), vec2(-20.0f, 14.0f), vec2(36.0f, 60.0f), vec2(90.0f, 36.0f)})
    gates.push_back(std::atan2(q.y - j.y, q.x - j.x));
  // A twentieth of the circle is 9.42 m; the extra 0.4 makes neighbouring straight pieces overlap,
  // so no gaps show at the bends.
  const float seg = float(TAU) * R / float(SLOTS) + 0.4f;
  for (int i = 0; i < SLOTS; ++i) {
    const float a = float(TAU) * (float(i) + 0.5f) / float(SLOTS);
    bool open = false;
    // Slot angles run from 0 to 2π but atan2 gives -π to π, so the difference has to be wrapped:
    // 6.13 against -0.16 is 6.29 apart as numbers, yet almost the same direction. Slot centres are
    // 0.314 rad apart, so a gate is at most 0.157 from the nearest one, and the 0.2 limit opens
    // one slot or two.
    for (float g : gates) open = open || std::abs(wrap(a - g)) < 0.2f;
    if (open) continue;
    const PropBuild wall = DaviProps::wall_segment(seg, 4.2f);
    // π/2 - a is the yaw that faces outward at ring angle a: a = 0 gives π/2, toward +x. The
    // length then follows the circle, and sinking the piece 0.6 m hides its foot on uneven ground.
    const Transform3D xf = turned(float(PI) / 2.0f - a, gv(ring(j, a, R)) - vec3(0.0f, 0.6f, 0.0f));
    _mesh(wall.mesh, xf);
    _boxes(wall.boxes, xf);
  }
  for (float g : gates)
    for (float side : {-0.2f, 0.2f}) {
      // 0.2 rad on a 30 m circle is 6 m, so the two towers of a gate stand about 12 m apart,
      // centre to centre.
      const float a = g + side;
      const PropBuild tower = DaviProps::tower(2.6f, 5.0f);
      const Transform3D xf = turned(-a, gv(ring(j, a, R)) - vec3(0.0f, 0.3f, 0.0f));
      _mesh(tower.mesh, xf);
      _boxes(tower.boxes, xf);
    }

  // Its steps face +z, toward the city's middle.
  const PropBuild temple = P::temple();
  temple_root = gv(j + vec2(0.0f, -12.0f));
  _mesh(temple.mesh, turned(0.0f, temple_root));
  _boxes(temple.boxes, turned(0.0f, temple_root));
  // Read from the built Temple, with 1.0 if it gives no value, so the people and points on the
  // court follow the height of the mesh.
  temple_top = temple.value("top", 1.0f);
  _exclude(j + vec2(0.0f, -11.0f), 21.0f);
  // Everything on the podium keeps the podium's height, whatever the terrain beneath.
  const vec3 p = temple_root + vec3(0.0f, temple_top, 0.0f);
  const vec3 k = p + vec3(0.0f, 0.0f, 7.0f);
  nodes.set("templo_patio", k);
  _area("templo", k, 6.5f);

  // Yaw -π/2 faces -x, toward the middle of the court. Ana, on the other side, is turned to +x and
  // a little to -z.
  _still("simeao", "simeao", "Simeão", Characters::simeao(), k + vec3(3.6f, 0.0f, -0.5f), -float(PI) / 2.0f);
  _still("ana", "ana", "Ana, a profetisa", Characters::ana_profetisa(), k + vec3(-4.0f, 0.0f, 2.0f), 0.6f * float(PI));
  const vec3 priest = p + vec3(-2.4f, 0.0f, 3.4f);
  _still("sacerdote", "sacerdote", "Sacerdote", Characters::sacerdote(), priest,
         yaw_to(priest, p + vec3(0.8f, 0.0f, 5.2f)));
  const vec3 jesus = p + vec3(8.8f, 0.0f, -2.0f);
  // Just a spot for the boy. The teachers are placed relative to it, all on the -x side that he
  // faces and less than 2 m away, so moving it moves the whole group.
  nodes.set("jesus_templo", NpcSpot{jesus, -float(PI) / 2.0f});
  struct Teacher {
    vec3 off;
    CharacterSpec look;
  };
  const Teacher teachers[] = {{{-0.4f, 0.0f, -1.8f}, Characters::anciao()},
                              {{-1.4f, 0.0f, -1.4f}, Characters::simeao()},
                              {{-1.0f, 0.0f, 1.7f}, Characters::anciao()}};
  for (int i = 0; i < 3; ++i) {
    const vec3 at = jesus + teachers[i].off;
    NPC* m = _still(idx("mestre_", i), "mestre", "Mestre da Lei", teachers[i].look, at, yaw_to(at, jesus), true);
    // std::any returns only the exact type put in: readers must cast to Weak<Node>, as a cast to
    // Weak<NPC> would fail.
    groups.list("mestres")->push_back(std::any(Weak<Node>(m)));
  }
  Interactable* oferta = _point("oferta", "Entregar as rolinhas ao sacerdote", "stage:templo:5",
                                p + vec3(1.6f, 0.9f, 4.2f), 2.6f, "Interact", "oferta", "interact:oferta");
  Interactable* orar = _point("orar_templo", "Rezar no pátio do Templo", "stage:doze_anos:2",
                              k + vec3(0.0f, 0.9f, 1.0f), 3.0f, "", "orar_templo", "interact:orar_templo");

  // The stall is off the podium, so it takes its height from the terrain. It needs no disc of its
  // own, being 18.1 m from the centre of the Temple's 21 m one.
  const vec2 v = vec2(temple_root.x, temple_root.z) + vec2(-7.5f, 17.5f);
  const vec3 v_at = gv(v);
  _mesh(P::dove_stall(), turned(0.3f, v_at));
  _col(v_at, 1.0f, 0.8f);
  const CharacterSpec seller = Characters::discipulo(rgb(0.66f, 0.5f, 0.3f), rgb(0.4f, 0.46f, 0.56f),
                                                     rgb(0.2f, 0.14f, 0.09f), rgb(0.74f, 0.52f, 0.36f));
  NPC* vendedor = _still("vendedor", "vendedor", "Vendedor de pombas", seller, v_at + vec3(0.4f, 0.0f, -1.2f), 0.3f);

  _exclude(j + vec2(0.0f, 26.0f), 4.0f);
  _fill_town(j, 21.0f, 28.0f, 14);
  for (int i = 0; i < 5; ++i) {
    // From 0.79 to 2.79 rad, so all five start on the +z side, away from the Temple.
    const float a = float(PI) / 4.0f + 0.5f * float(i);
    _villager(idx("jer_", i), "aldeao_jerusalem", gv(_open_ground(ring(j, a, 22.0f))), a);
  }
  // The city's middle lies on the podium, just inside its front: its point stands on the court
  // floor, so whoever is set down there stands on the Temple, not in it.
  const vec3 middle = gv(j);
  // The podium's collider reaches 0.3 m past the court's half extents.
  const bool on_podium = std::abs(middle.x - temple_root.x) < temple.value("half_x", 12.0f) + 0.3f &&
                         std::abs(middle.z - temple_root.z) < temple.value("half_z", 14.0f) + 0.3f;
  // The middle is 12 m from the Temple's root along z. With the fallback half_z of 14 it is inside
  // 14.3 and takes the court's height; a Temple with a half_z of 11 would reach only 11.3, and the
  // point would stay on the terrain.
  _area("jerusalem", on_podium ? vec3(middle.x, p.y, middle.z) : middle, 26.0f);

  // Looked up by key, since the pointers _still returned were not kept; the keys must match those
  // used above.
  _target("simeao", npc("simeao"));
  _target("ana", npc("ana"));
  _target("vendedor", vendedor);
  _target("oferta", oferta);
  _target("orar_templo", orar);
}

// ------------------------------------------------------------------ the caravan camp

void NatalPlaces::_acampamento() {
  const vec2 c = NatalWorld::place_pos2("acampamento");
  const vec3 c_at = gv(c);
  for (int i = 0; i < 5; ++i) {
    const float a = float(TAU) * float(i) / 5.0f + 0.3f;
    const vec2 q = ring(c, a, 7.0f);
    const vec3 at = gv(q);
    // Each tent is turned toward the fire. At 7 m from it, neighbours are 8.2 m apart, so their
    // 2.8 m discs leave free ground between them.
    _mesh(AbraaoProps::tent(i % 2 == 0), turned(yaw_to(at, c_at), at));
    _col(at, 1.5f, 2.0f);
    _exclude(q, 2.8f);
  }
  _mesh(EdenProps::campfire(), turned(0.0f, c_at));
  struct Kin {
    const char* display;
    bool female;
  };
  const Kin kin[] = {{"Parente de José", false}, {"Conhecida de Nazaré", true}, {"Vizinho de Nazaré", false}};
  for (int i = 0; i < 3; ++i) {
    const float a = float(TAU) * float(i) / 3.0f + 1.0f;
    const vec3 at = gv(ring(c, a, 3.2f));
    // The key doubles as the character's id, so each relative has an id of its own, while the
    // Temple's teachers share one.
    const std::string key = idx("parente_", i);
    NPC* n = _still(key, key, kin[i].display, Characters::villager(_rng, kin[i].female), at, yaw_to(at, c_at));
    // _still takes a look but no sex, so it is set here from the same entry that chose the look,
    // to keep the two in step.
    n->female = kin[i].female;
    groups.list("parentes")->push_back(std::any(Weak<Node>(n)));
  }
  _target("parentes", c_at);
  _area("acampamento", c_at, 10.0f);
}

}  // namespace lum
