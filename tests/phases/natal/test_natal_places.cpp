// The nativity's places on the generated land: the loading steps, the keys the director will read
// with their kinds and counts, the interaction points, the points the layout fixes, and the same
// layout on every build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/mission_director.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

// One generated world shared by the suite, with the places built on it and no director.
class NatalSites : public lum_test::PlacesSuite<NatalWorld, NatalPlaces> {
 protected:
  // GoogleTest runs this once, before the suite's first test, so the tests read one shared build.
  // A test that moved a character or showed a hidden node would change what later tests find.
  static void SetUpTestSuite() { open("natal"); }
};

TEST_F(NatalSites, LoadingStepsGroupsAndAreas) {
  const std::vector<std::pair<float, std::string>> want = {
      {0.56f, "Construindo Nazaré..."},
      {0.58f, "Erguendo Jerusalém e o Templo..."},
      {0.6f, "Preparando Belém, a gruta e o campo dos pastores..."}};
  lum_test::expect_loading_steps(S().reports, want);
  // The order tests further down lean on these sizes: they take index 3 of "pastores" and
  // "peregrinos", index 2 of "magos", "parentes" and "consertos", and index 1 of "mestres". "coro"
  // is expected with zero entries as a group; the choir is reached as a single node under the same
  // key in KeyContract.
  const lum_test::GroupCount counts[] = {{"tabuas", 3}, {"provisoes", 3}, {"palha", 3}, {"lenha", 3}, {"bagagem", 3},
                                         {"pastores", 4}, {"magos", 3}, {"camelos", 3}, {"peregrinos", 4},
                                         {"consertos", 3}, {"parentes", 3}, {"mestres", 3}, {"ovelhas", 8},
                                         {"coro", 0}};
  lum_test::expect_groups(loc(), counts);
  // These two centres come from the built layout because house and cave are turned to their own
  // directions. The door's centre lies one step of casa_dir out, so a door near (32, 123) with
  // direction (0.91, -0.41) gives about (32.9, 122.6). The cave's lies half a metre ahead of
  // cave_pos.
  const vec2 door = xz(loc().casa_door + loc().casa_dir), cave = xz(loc().cave_pos + 0.5f * loc().cave_fwd);
  // Centres are x and z; heights are tested apart. The order of the areas matters: the height
  // tests below take areas[2] as "templo" and areas[3] as "jerusalem", so an area inserted before
  // them would shift both.
  const lum_test::AreaRow areas[] = {{"nazare", {-30, -150}, 18}, {"ain_karim", {-80, 10}, 12},
                                     {"templo", {30, 5}, 6.5f}, {"jerusalem", {30, 10}, 26},
                                     {"acampamento", {-10, -80}, 10}, {"casa", door, 3.5f}, {"belem", {40, 120}, 14},
                                     {"gruta", cave, 4}, {"egito", {-115, 110}, 14}};
  lum_test::expect_areas(loc(), areas);
  // The court stands on the podium, 1 m above the Temple's root; so does the city's middle, which
  // lies just inside the podium's front.
  EXPECT_NEAR(loc().areas[2].center.y, loc().temple_root.y + 1.0f, 1e-4f);
  EXPECT_NEAR(loc().areas[3].center.y, loc().temple_root.y + 1.0f, 1e-4f);
}

// Every key the director and the automation modes read, of the kind and count they read it as.
TEST_F(NatalSites, KeyContract) {
  const LocMap& n = loc().nodes;
  Strings missing;
  // A failed lookup is noted by its key and the test goes on, so one run lists every missing key
  // in the single comparison with an empty list further down. A key that is present but fails its
  // size condition is listed the same way.
  auto need = [&](bool ok, const std::string& key) {
    if (!ok) missing.push_back(key);
  };
  for (const char* k : {"dormir_pos", "jumento_nazare", "templo_patio", "jumento_casa", "entrada_norte",
                        "manjedoura_pos", "jumento_gruta", "coro_cam", "jumento_egito"})
    need(n.get<vec3>(k) != nullptr, k);
  for (const char* k : {"maria_nazare", "jesus_oficina", "maria_oficina", "maria_ain", "maria_banco", "jesus_templo",
                        "maria_casa", "maria_praca", "maria_gruta", "maria_egito"})
    need(n.get<NpcSpot>(k) != nullptr, k);
  struct Sized {
    const char* key;
    std::size_t n;
  };
  // The sizes pair with the groups: three spots for the three magos, four for the four pastores.
  // The null test comes first in the condition, so an absent list is reported as missing and never
  // dereferenced.
  for (const Sized& s : {Sized{"magos_casa", 3}, Sized{"pastores_entrada", 4}, Sized{"pastores_gruta", 4},
                         Sized{"pastores_campo", 4}, Sized{"magos_caravana", 3}}) {
    const auto* l = n.get<std::vector<NpcSpot>>(s.key);
    need(l && l->size() == s.n, s.key);
  }
  const auto* camels = n.get<std::vector<vec3>>("camelos_caravana");
  need(camels && camels->size() == 3, "camelos_caravana");
  need(n.node_list<MeshInstance3D>("presentes_mesh").size() == 3, "presentes_mesh");
  for (const char* k : {"berco_mesh", "vizinha_npc", "joao_bebe", "menino_manjedoura", "boi", "lamparina_luz",
                        "fogueira_luz", "fogo_campo", "cordeirinho", "coro", "jumento_animal"})
    need(n.node<Node3D>(k) != nullptr, k);
  Strings its = {"bancada",  "berco",      "bancada_jesus", "dormir",      "magnificat", "fonte_ain", "talha_ain",
                 "oferta",   "orar_templo", "estrela",      "dormir_belem", "manjedoura", "nome_jesus", "lamparina",
                 "fogueira", "dormir_egito", "jumento",     "jumento_partir"};
  // Seven prefixes with three numbers each give 21 keys, from "tabua_0" to "presente_2". With the
  // 18 written out above and the four "acolher_" keys that makes 43 points. Numbering starts at 0,
  // so a renamed or renumbered family shows up here.
  for (int i = 0; i < 3; ++i)
    for (const char* p : {"tabua_", "provisao_", "palha_", "lenha_", "bagagem_", "conserto_", "presente_"})
      its.push_back(p + std::to_string(i));
  for (int i = 0; i < 4; ++i) its.push_back("acolher_" + std::to_string(i));
  for (const std::string& k : its) need(it(k) != nullptr, k);
  for (const char* t : {"maria",       "bancada",      "tabuas",     "provisoes",   "dormir",       "arauto",
                        "consertos",   "nazare",       "isabel",     "zacarias",    "talha_ain",    "fonte_ain",
                        "magnificat",  "ain_karim",    "templo",     "simeao",      "ana",          "vendedor",
                        "oferta",      "orar_templo",  "jerusalem",  "parentes",    "acampamento",  "casa",
                        "estrela",     "dormir_belem", "bagagem",    "hospedeiros", "peregrinos",   "belem",
                        "manjedoura",  "nome_jesus",   "lamparina",  "fogueira",    "gruta_preparar", "lenha",
                        "gruta",       "pastor_chefe", "melquior",   "magos",       "dormir_egito", "egipcio",
                        "egito",       "jumento",      "jumento_partir", "jesus_menino"})
    need(node(std::string("target_") + t) != nullptr, std::string("target_") + t);
  EXPECT_EQ(missing, Strings{});
  // Hidden until the director shows them; the field's fire burns from the start.
  for (const char* k : {"berco_mesh", "joao_bebe", "menino_manjedoura", "lamparina_luz", "fogueira_luz", "coro"})
    EXPECT_FALSE(node(k)->is_visible()) << k;
  for (MeshInstance3D* m : n.node_list<MeshInstance3D>("presentes_mesh")) EXPECT_FALSE(m->is_visible());
  EXPECT_TRUE(node("fogo_campo")->is_visible());
  // The flicker scales a flame's first child; its light comes second.
  for (const char* k : {"lamparina_luz", "fogueira_luz", "fogo_campo"}) {
    // ASSERT rather than EXPECT, because the next two lines index children 0 and 1; with a
    // different count the test stops here instead of reading past the end.
    ASSERT_EQ(node(k)->child_count(), 2u) << k;
    EXPECT_TRUE(dynamic_cast<MeshInstance3D*>(node(k)->children()[0].get())) << k;
    EXPECT_TRUE(dynamic_cast<OmniLight3D*>(node(k)->children()[1].get())) << k;
  }
  // Nine angels and their leader, then the light.
  EXPECT_EQ(node("coro")->child_count(), 11u);

  // The characters in groups, in the order the director counts them.
  const Strings shepherds = {"pastor_chefe", "pastor_1", "pastor_2", "pastor_3"};
  // The comparison is by pointer, so the group must hold the very characters that loc().npc()
  // returns, in this order. "pastor_chefe" takes index 0, which makes the number in "pastor_1"
  // equal to its index as well.
  const std::vector<NPC*> sh = nodes_of<NPC>("pastores");
  for (std::size_t i = 0; i < shepherds.size(); ++i) EXPECT_EQ(sh[i], loc().npc(shepherds[i])) << i;
  const std::vector<NPC*> magi = nodes_of<NPC>("magos");
  for (std::size_t i = 0; i < 3; ++i) {
    // MAGO_IDS and MAGOS run in parallel: entry i of both belongs to the same character. The
    // director's tests expect the same order in the train behind the hero, with follow_index 0, 1
    // and 2, so reordering one array alone breaks the pairing.
    EXPECT_EQ(magi[i], loc().npc(NatalPlaces::MAGO_IDS[i]));
    EXPECT_EQ(magi[i]->display_name, NatalPlaces::MAGOS[i]);
  }
  // One member stands for each group here. These ids count from 0, so the number in the id is the
  // index: "mestre_1" is the second of three and "peregrino_3" the last of four.
  EXPECT_EQ(nodes_of<NPC>("mestres")[1], loc().npc("mestre_1"));
  EXPECT_EQ(nodes_of<NPC>("parentes")[2], loc().npc("parente_2"));
  EXPECT_EQ(nodes_of<NPC>("peregrinos")[3], loc().npc("peregrino_3"));
  // "vizinha_npc" is a second key for the character registered as "vizinho_0", not another person:
  // hiding or moving it through one key shows through the other.
  EXPECT_EQ(node("vizinha_npc"), static_cast<Node3D*>(loc().npc("vizinho_0")));
  // Both donkey targets are the animal itself, not markers set down beside it, so they stay right
  // when it follows the hero or is given a new home.
  EXPECT_EQ(node("target_jumento"), node("jumento_animal"));
  EXPECT_EQ(node("target_jumento_partir"), node("jumento_animal"));
  EXPECT_EQ(node("target_jesus_menino"), static_cast<Node3D*>(loc().npc("jesus_menino")));
  const auto jobs = list<TaskSpotEntry>("consertos");
  for (int i = 0; i < 3; ++i) {
    // The entry's own index, its place in the list and the number in the point's key must agree:
    // job 1 carries index 1 and the point "conserto_1".
    EXPECT_EQ(jobs[std::size_t(i)].index, i);
    EXPECT_EQ(jobs[std::size_t(i)].it.get(), it("conserto_" + std::to_string(i)));
  }
  // The flag is the key with "col_" before it, and the points' conditions spell that name out:
  // "lenha_2" is offered while "!flag:col_lenha_2" holds and sets "flag:col_lenha_2" when used. A
  // different prefix on one side would leave the collected item on offer.
  for (const PickupEntry& e : list<PickupEntry>("palha")) EXPECT_EQ(e.flag, "col_" + e.key);
}

TEST_F(NatalSites, InteractionPoints) {
  // Stages in the conditions count from 0, so "stage:templo:0" is the opening stage. A point meant
  // for one use pairs "!flag:x" in its condition with "flag:x" in its effects, as "conserto_1"
  // does. The water is a pair across two stages: the fountain sets "carregando_agua" at stage 3
  // and the jar clears it at stage 4. In "need:" conditions the tail repeats the event, such as
  // "coletar:lenha".
  const lum_test::PointRow rows[] = {
      {"bancada", "Trabalhar na bancada", "stage:anunciacao:1", "interact:bancada", "bancada", "Interact", 2.3f, {}},
      {"dormir", "Deitar e descansar", "stage:sonho:1", "interact:dormir", "sonho_jose", "", 2.4f, {}},
      {"conserto_1", "Fazer um banquinho para o menino", "active:carpinteiro&!flag:conserto_1", "conserto",
       "conserto_1", "Interact", 2.4f, {"flag:conserto_1"}},
      {"provisao_1", "Pegar o odre de água", "need:anunciacao:coletar:provisao&!flag:col_provisao_1",
       "coletar:provisao", "", "PickUp", 2.2f, {"flag:col_provisao_1"}},
      {"fonte_ain", "Encher o cântaro na fonte", "stage:visitacao:3", "interact:fonte_ain", "", "PickUp", 2.4f,
       {"flag:carregando_agua"}},
      {"talha_ain", "Despejar a água na talha", "stage:visitacao:4", "interact:talha_ain", "talha_ain", "Interact", 2.3f,
       {"unflag:carregando_agua"}},
      {"magnificat", "Rezar com Maria", "stage:visitacao:2", "interact:magnificat", "magnificat", "", 2.6f, {}},
      {"orar_templo", "Rezar no pátio do Templo", "stage:doze_anos:2", "interact:orar_templo", "orar_templo", "", 3.0f,
       {}},
      {"acolher_2", "Oferecer pão e água", "active:peregrinos&!flag:acolher_2", "acolher", "peregrino_obrigado",
       "Interact", 2.4f, {"flag:acolher_2"}},
      {"lamparina", "Acender a lamparina", "stage:recenseamento:4&!flag:lamparina_acesa", "interact:lamparina", "",
       "Interact", 2.4f, {"flag:lamparina_acesa"}},
      {"nome_jesus", "Dar o nome ao Menino", "stage:templo:0", "interact:nome_jesus", "nome_jesus", "", 2.6f, {}},
      {"lenha_2", "Juntar a lenha", "need:pastores:coletar:lenha&!flag:col_lenha_2", "coletar:lenha", "", "PickUp",
       2.2f, {"flag:col_lenha_2"}},
      {"presente_1", "Receber o incenso", "stage:magos:4&!flag:presente_1", "presente_mago", "presente_incenso",
       "Interact", 2.6f, {"flag:presente_1"}},
      {"bagagem_0", "Pegar as ferramentas", "need:egito:coletar:bagagem&!flag:col_bagagem_0", "coletar:bagagem", "",
       "PickUp", 2.2f, {"flag:col_bagagem_0"}},
      {"dormir_egito", "Deitar e descansar", "stage:egito:5", "interact:dormir_egito", "sonho_volta", "", 2.4f, {}},
      {"jumento_partir", "Preparar o jumentinho", "stage:egito:2", "interact:jumento_partir", "partida_noite",
       "Interact", 2.6f, {}},
  };
  lum_test::expect_points(loc(), rows);
  // The points that travel with their bearers.
  struct Rider {
    const char* id;
    Node* bearer;
    float up;
  };
  for (const Rider& r : {Rider{"acolher_0", loc().npc("peregrino_0"), 1.0f},
                         Rider{"presente_2", loc().npc("baltasar"), 1.0f},
                         Rider{"jumento", node("jumento_animal"), 1.2f},
                         Rider{"jumento_partir", node("jumento_animal"), 1.2f}}) {
    // Being a child of the bearer is what makes the point travel. The position tested next is
    // local to that parent, so zero x and z keep it straight above the bearer's origin wherever
    // the bearer goes.
    EXPECT_EQ(it(r.id)->parent(), r.bearer) << r.id;
    EXPECT_EQ(it(r.id)->position(), vec3(0.0f, r.up, 0.0f)) << r.id;
  }
  // Shared spots whose stages never meet.
  for (const char* k : {"berco", "bancada_jesus"}) EXPECT_EQ(it(k)->global_position(), it("bancada")->global_position());
  // This is exact equality, with no tolerance, so both points have to be placed from the same
  // value. Two separate calculations could differ in the last bit and fail.
  EXPECT_EQ(it("nome_jesus")->global_position(), it("manjedoura")->global_position());
}

TEST_F(NatalSites, TheLayoutsFixedPoints) {
  // The hero starts 3.9 m from the workshop, facing it.
  EXPECT_LT(glm::distance(xz(loc().spawn_pos), vec2(-28.7f, -158.5f)), 1e-4f);
  // The expected height is asked of the terrain, so reshaping the land moves it along; only the
  // 0.1 m lift above the ground is held constant.
  EXPECT_NEAR(loc().spawn_pos.y, world().get_height(-28.7f, -158.5f) + 0.1f, 1e-4f);
  EXPECT_NEAR(loc().spawn_yaw, 0.695f, 0.005f);
  EXPECT_LT(glm::distance(xz(spot("jesus_oficina").pos), vec2(-30.2f, -161.1f)), 1e-4f);
  // Ain Karim: the fountain's point stands before it, toward the village.
  EXPECT_LT(glm::distance(xz(it("fonte_ain")->global_position()), vec2(-89.0f, 20.8f)), 0.05f);
  EXPECT_LT(glm::distance(xz(spot("maria_banco").pos), vec2(-72.0f, 11.25f)), 1e-4f);
  // The Temple: everything on it 1 m over its root, whatever the ground beneath.
  EXPECT_LT(glm::distance(xz(loc().temple_root), vec2(30, -2)), 1e-4f);
  EXPECT_EQ(loc().temple_top, 1.0f);
  // The podium's height hangs on temple_root alone. A character placed by the terrain height under
  // it would miss this value, and the offering point, 0.9 m higher, ends up 1.9 m over the root.
  const float podium = loc().temple_root.y + 1.0f;
  for (const char* k : {"simeao", "ana", "sacerdote", "mestre_0", "mestre_2"})
    EXPECT_NEAR(loc().npc(k)->home.y, podium, 1e-4f) << k;
  EXPECT_NEAR(it("oferta")->global_position().y, podium + 0.9f, 1e-4f);
  EXPECT_LT(glm::distance(xz(spot("jesus_templo").pos), vec2(38.8f, -4.0f)), 1e-4f);
  EXPECT_EQ(loc().npc("mestre_1")->mode, "sit");
  // Belém: the house's frame and the spots laid out in it.
  EXPECT_LT(glm::distance(xz(loc().casa_dir), vec2(0.91f, -0.41f)), 0.01f);
  // From here many expected points are written in whole metres. Rounding can put each axis off by
  // 0.5 and the pair by up to 0.71, which is why distances of 0.5 to 0.8 are accepted. A spot may
  // drift within that distance and still pass.
  EXPECT_LT(glm::distance(xz(loc().casa_door), vec2(32.0f, 123.0f)), 0.7f);
  const auto& kneel = spots("magos_casa");
  const vec2 kneel_at[] = {{36, 122}, {35, 121}, {34, 120}};
  for (int i = 0; i < 3; ++i) EXPECT_LT(glm::distance(xz(kneel[std::size_t(i)].pos), kneel_at[i]), 0.8f) << i;
  const auto& arrive = spots("pastores_entrada");
  // The order is held too: neighbours lie 1.41 m apart and the tolerance is 0.6, so the circles
  // around them do not overlap and two swapped spots would fail.
  const vec2 arrive_at[] = {{50, 133}, {51, 132}, {52, 131}, {53, 130}};
  for (int i = 0; i < 4; ++i) EXPECT_LT(glm::distance(xz(arrive[std::size_t(i)].pos), arrive_at[i]), 0.6f) << i;
  EXPECT_LT(glm::distance(xz(point("entrada_norte")), vec2(39, 100)), 0.5f);
  // The cave faces Belém; straw and firewood lie out of its mouth.
  EXPECT_LT(glm::distance(xz(loc().cave_fwd), glm::normalize(vec2(-24, -22))), 1e-5f);
  const vec2 straw_at[] = {{62, 135}, {58, 137}, {54, 139}}, wood_at[] = {{57, 129}, {52, 131}, {51, 136}};
  const auto straw = list<PickupEntry>("palha"), wood = list<PickupEntry>("lenha");
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(glm::distance(xz(straw[std::size_t(i)].node->global_position()), straw_at[i]), 0.6f) << i;
    EXPECT_LT(glm::distance(xz(wood[std::size_t(i)].node->global_position()), wood_at[i]), 0.6f) << i;
  }
  EXPECT_LT(glm::distance(xz(point("manjedoura_pos")), vec2(65, 143)), 0.5f);
  EXPECT_LT(glm::distance(xz(loc().title_focus), vec2(61, 139)), 0.5f);
  EXPECT_NEAR(loc().title_focus.y, loc().cave_pos.y + 2.5f, 1e-4f);
  // The field: the choir's camera, the shepherds seated round the fire.
  EXPECT_LT(glm::distance(xz(point("coro_cam")), vec2(103, 164)), 1e-4f);
  for (const char* k : {"pastor_chefe", "pastor_3", "peregrino_1"}) EXPECT_EQ(loc().npc(k)->mode, "sit") << k;
  EXPECT_FALSE(loc().npc("servo_mago_0")->talkable);
  EXPECT_TRUE(loc().npc("melquior")->talkable);
  // Jerusalém's ring: 16 wall pieces and 8 towers, none across the four gates.
  const vec2 j(30, 10);
  std::vector<float> gates;
  // Only the bearing of each gate point from the city's middle counts, not its distance. For (5,
  // -40) the offset is (-25, -50), a bearing of about -2.03 radians.
  for (vec2 q : {vec2(5, -40), vec2(-20, 14), vec2(36, 60), vec2(90, 36)}) gates.push_back(std::atan2(q.y - j.y, q.x - j.x));
  int walls = 0, towers = 0;
  for (std::size_t i = 0; i < loc().body()->shape_count(); ++i) {
    const ShapeInfo sh = loc().body()->shape_info(int(i));
    const vec2 d = xz(sh.global.origin) - j;
    // One body carries the colliders of all kinds of places, so the ring is picked out by shape
    // and distance: boxes whose centre lies within half a metre of the 30 m circle.
    if (sh.kind != ShapeKind::Box || std::abs(glm::length(d) - 30.0f) > 0.5f) continue;
    const float a = std::atan2(d.y, d.x);
    float gap = 10.0f;
    // The remainder brings the difference into the range from -π to π. Without it, bearings of 3.1
    // and -3.1 would seem 6.2 apart instead of about 0.08. The starting gap of 10 is larger than
    // any such difference, so the first gate always replaces it.
    for (float g : gates) gap = std::min(gap, std::abs(std::remainder(a - g, float(TAU))));
    if (sh.extents.x > 9.0f) {
      ++walls;
      EXPECT_GE(gap, 0.2f) << a;
    } else {
      ++towers;
      // Towers flank the gates: 0.2 radians on a 30 m ring is 6 m of arc to either side, and two
      // towers for each of four gates make the eight counted below. Wall pieces need at least that
      // distance from their centre to every gate.
      EXPECT_NEAR(gap, 0.2f, 1e-3f) << a;
    }
  }
  // The totals also guard the loop itself: if the filter matched no shape, none of the angle tests
  // would run and they would all pass in silence.
  EXPECT_EQ(walls, 16);
  EXPECT_EQ(towers, 8);
  // Nobody starts in the Nile.
  for (const auto& [key, w] : loc().npcs.entries())
    if (NPC* n = w.get()) {
      // It is the ground height under the home that is tested, not the character's own height.
      // Entries whose character is gone are passed over.
      EXPECT_GT(world().get_height(n->home.x, n->home.z), 0.3f) << key;
    }
}

// No character, animal, interaction point or the hero starts inside a collider.
TEST_F(NatalSites, NobodyStartsInsideAWall) {
  NatalPlaces& l = loc();
  // The result lists the names found inside a collider, so a failure tells who is stuck. Sheep and
  // camels are handed over as groups.
  Strings inside = lum_test::inside_colliders(l, lum_test::starts_of(l, {"ovelhas", "camelos"}), {.hovering_points = true});
  // The dove seller stands against his own stall.
  std::erase(inside, "vendedor");
  EXPECT_EQ(inside, Strings{});
}

// The layout of one build: every node's name path and place, the areas and every collider.
TEST_F(NatalSites, TwoBuildsAreIdentical) { lum_test::expect_two_builds_identical(S(), {.npc_scale = false}); }

}  // namespace
