// Moses' places on the generated land: the loading steps, the groups and areas, the keys the
// director will read with their first forms, the interaction points, the points the layout fixes,
// and the same layout on every build.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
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
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/mission_director.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using Spots = std::map<std::string, NpcSpot>;

// One generated world shared by the suite, with the places built on it and no director.
class MoisesSites : public lum_test::PlacesSuite<MoisesWorld, MoisesPlaces> {
 protected:
  // The suite builds its world and places once, so a test that moved a node or switched a collider
  // would change what the tests after it see. Keep the tests here reading only.
  static void SetUpTestSuite() { open("moises"); }
};

TEST_F(MoisesSites, LoadingStepsGroupsAndAreas) {
  const std::vector<std::pair<float, std::string>> want = {{0.56f, "Armando as tendas de Madiã..."},
                                                           {0.58f, "Construindo Gessen e o palácio do Faraó..."},
                                                           {0.6f, "Preparando o mar e o deserto..."}};
  lum_test::expect_loading_steps(S().reports, want);
  // Each row pairs a group's name with its number of entries. Later tests index into these lists
  // or loop over them without checking for emptiness, so a short group is meant to show up here
  // first.
  const lum_test::GroupCount counts[] = {{"cocho", 3}, {"jetro_herd", 6}, {"israel_herd", 5}, {"palha", 5},
                                         {"portas", 4}, {"ervas", 3}, {"mana", 6}, {"limites", 3}, {"pastores", 2},
                                         {"lenho", 1}, {"exercito", 6}};
  lum_test::expect_groups(loc(), counts);
  // A row is the name, the centre as x and z, and the radius. The order counts: the check below
  // the table reads areas[4], which is palacio, the fifth row, so an area inserted ahead of it
  // shifts that check onto another place.
  const lum_test::AreaRow areas[] = {{"madia", {166, -6}, 22}, {"horeb", {150, -64}, 10}, {"gessen", {-112, 48}, 24},
                                     {"olaria", {-92, 100}, 11}, {"palacio", {-118, -72}, 18},
                                     {"praia", {-62, 30}, 10}, {"margem_leste", {-3, 30}, 9}, {"mara", {30, 84}, 11},
                                     {"elim", {80, 134}, 16}, {"sim", {132, 72}, 16}, {"refidim", {98, 8}, 12},
                                     {"colina", {130, 30}, 6}, {"acampamento", {64, -50}, 20},
                                     {"cume", {120, -110}, 7}};
  lum_test::expect_areas(loc(), areas);
  // The palace's area lies 8 m south of its centre at the centre's height.
  EXPECT_EQ(loc().areas[4].center.y, loc().palacio.y);
}

// Every key the director reads, of the kind it reads it as.
TEST_F(MoisesSites, KeyContract) {
  const LocMap& n = loc().nodes;
  Strings missing;
  // Failures are gathered as names instead of being asserted one by one, so a single run reports
  // the whole list of absent keys. A lookup with the wrong type gives a null pointer and counts as
  // missing too.
  auto need = [&](bool ok, const std::string& key) {
    if (!ok) missing.push_back(key);
  };
  for (const char* k : {"pastores_saida", "praia_herd", "leste_herd", "mara_herd", "sim_herd", "refidim_herd",
                        "camp_herd", "tenda_porta", "tabernaculo_centro"})
    need(n.get<vec3>(k) != nullptr, k);
  struct ListKey {
    const char* key;
    std::size_t size;
  };
  // These sizes are part of the contract, because people and animals are assigned to spots by
  // index. The pointer is tested before its size is read, so an absent list is reported rather
  // than dereferenced.
  for (const ListKey& k : std::vector<ListKey>{{"jetro_herd_homes", 6}, {"israel_herd_homes", 5}, {"praia_spots", 8},
                                               {"povo_espalhado", 5}, {"leste_spots", 8},      {"mara_spots", 8},
                                               {"sim_spots", 8},      {"refidim_spots", 8},    {"camp_spots", 8},
                                               {"bezerro_spots", 6}})
    need(n.get<std::vector<vec3>>(k.key) && n.get<std::vector<vec3>>(k.key)->size() == k.size, k.key);
  for (const char* k : {"jetro_home", "zipora_home", "arao_horeb", "anciao_home_0", "anciao_home_1", "anciao_home_2",
                        "hur_colina", "hur_camp", "jetro_camp", "zipora_camp"})
    need(n.get<NpcSpot>(k) != nullptr, k);
  need(n.get<std::vector<NpcSpot>>("ceia_spots") && n.get<std::vector<NpcSpot>>("ceia_spots")->size() == 8, "ceia_spots");
  need(n.get<std::vector<NpcSpot>>("anciao_camp") && n.get<std::vector<NpcSpot>>("anciao_camp")->size() == 3,
       "anciao_camp");
  // The map yields its keys in sorted order, which is why the caravan's names are sorted before
  // the comparison. If the map is absent, got stays empty and the key is reported like the others.
  const Spots* homes = n.get<Spots>("homes_gessen");
  Strings got;
  if (homes)
    for (const auto& [key, spot] : *homes) got.push_back(key);
  Strings caravan(MoisesPlaces::CARAVAN.begin(), MoisesPlaces::CARAVAN.end());
  std::sort(caravan.begin(), caravan.end());
  need(got == caravan, "homes_gessen");
  for (const char* k : {"fogo_madia", "fogo_sinai", "sarca_fogo", "luz_ceia", "palha_entregue", "leito", "muro_0",
                        "muro_2", "agua_rocha", "tabuas_pedra", "bezerro_ouro_node", "tabuas_quebradas",
                        "tabernaculo_mesh", "tabernaculo_estacas", "arca", "ofertas"})
    need(n.node<Node3D>(k) != nullptr, k);
  need(n.node<Animal>("cordeiro_animal") != nullptr, "cordeiro_animal");
  need(n.get<std::vector<ColliderRef>>("tabernaculo_cols") && !n.get<std::vector<ColliderRef>>("tabernaculo_cols")->empty(),
       "tabernaculo_cols");
  // Here the check is turned round: these two keys must not exist. A failure appears in the list
  // as "no fogo_madia_luz", so the prefix tells an unwanted key from an absent one.
  for (const char* k : {"fogo_madia_luz", "fogo_sinai_luz"}) need(!n.has(k), std::string("no ") + k);
  Strings targets = {"poco_madia", "jetro",   "madia",  "sarca",   "arao",   "horeb",       "portas",  "ceia",
                     "forno_azimo", "cordeiro", "orar_gessen", "partir_egito", "anciaos", "gessen", "olaria",
                     "palha",      "farao",   "palacio", "miriam", "josue",  "povo",        "estender", "praia",
                     "margem_leste", "lenho", "fonte_mara", "mara", "elim",  "mana",        "sim",     "rocha",
                     "refidim",    "orar_colina", "colina", "acampamento", "limite", "tabuas", "tabuas2", "cume",
                     "bezerro_ouro", "tenda_encontro", "tabernaculo"};
  // Each target is looked up twice, as a node under its "target_" key and as a position known to
  // the game under its bare name. The two failures carry different labels, so the list tells which
  // of the two registrations is absent.
  for (const std::string& t : targets) {
    need(n.node<Node3D>("target_" + t) != nullptr, "target_" + t);
    need(S().game->target_position(t).has_value(), "registered " + t);
  }
  // These two targets are the lamb and Pharaoh themselves rather than separate marker nodes, so a
  // target on them stays right when they move.
  EXPECT_EQ(node("target_cordeiro"), n.node<Node3D>("cordeiro_animal"));
  EXPECT_EQ(node("target_farao"), loc().npc("farao"));
  // The guards are asked for by the numbers 0 and 2 on both sides of the palace door; there is no
  // number 1 in this list.
  Strings npcs = {"jetro", "zipora", "filha_0", "filha_1", "filha_2", "pastor_rude_0", "pastor_rude_1", "arao",
                  "anciao_0", "anciao_1", "anciao_2", "hebreu_0", "hebreu_1", "hebreu_2", "oleiro_0", "oleiro_1",
                  "oleiro_2", "capataz", "farao", "guarda_in_0", "guarda_in_2", "guarda_out_0", "guarda_out_2",
                  "miriam", "josue", "hur"};
  for (int i = 0; i < 5; ++i) npcs.push_back("povo_" + std::to_string(i));
  for (int i = 0; i < 6; ++i) npcs.push_back("egipcio_" + std::to_string(i));
  for (const std::string& k : npcs) need(loc().npc(k) != nullptr, "npc " + k);
  // Comparing with an empty list makes the failure message print the names that were gathered.
  EXPECT_EQ(missing, Strings{});
}

// The interaction points' uses: prompt, condition, dialogue, event, effects, animation, radius.
TEST_F(MoisesSites, InteractionPoints) {
  // The condition strings join their terms with & and negate one with a leading !. Empty strings
  // for dialogue, event or animation are expected values as well, not fields left unchecked.
  struct Row {
    std::string id, prompt, cond, dialogue, event;
    Strings fx;
    std::string anim;
    float radius;
  };
  std::vector<Row> rows = {
      {"sarca", "Aproximar-se da sarça ardente", "stage:sarca:3", "sarca", "", {}, "", 4.0f},
      {"ceia", "Comer a ceia pascal com o povo", "stage:pascoa:3", "ceia", "", {}, "", 3.2f},
      {"forno_azimo", "Assar os pães sem fermento", "stage:pascoa:2", "", "", {}, "PickUp", 2.6f},
      {"cordeiro", "Examinar os cordeiros", "stage:pascoa:0", "cordeiro", "escolher:cordeiro", {}, "Interact", 2.6f},
      {"orar_gessen", "Orar ao Senhor", "stage:farao:5", "promessa", "", {}, "", 2.8f},
      {"partir_egito", "Partir do Egito com o povo", "stage:pascoa:4", "", "", {}, "Interact", 3.4f},
      {"olaria", "Entregar a palha aos oleiros", "stage:farao:4", "oleiros", "", {}, "PickUp", 3.4f},
      {"estender", "Estender o cajado sobre o mar", "stage:mar:2", "", "", {}, "Spellcast_Raise", 3.4f},
      {"lenho", "Pegar o pedaço de madeira", "stage:deserto:1&!flag:col_lenho", "", "coletar:lenho",
       {"flag:col_lenho"}, "PickUp", 2.4f},
      {"fonte_mara", "Lançar a madeira nas águas amargas", "stage:deserto:2", "", "", {}, "Interact", 3.0f},
      {"rocha", "Bater na rocha com o cajado", "stage:deserto:7", "", "", {}, "Spellcast_Raise", 3.0f},
      {"orar_colina", "Sentar-se na pedra e erguer as mãos em oração", "stage:amalec:1", "maos_erguidas", "", {},
       "Spellcast_Raise", 2.8f},
      {"tabuas", "Receber as tábuas da Lei", "stage:sinai:3", "decalogo", "", {}, "Spellcast_Raise", 3.2f},
      {"tabuas2", "Receber as novas tábuas da Lei", "stage:alianca:3", "deus_misericordioso", "", {},
       "Spellcast_Raise", 3.2f},
      {"bezerro_ouro", "Tirar o bezerro de ouro do acampamento", "stage:alianca:1", "", "", {}, "Interact", 3.0f},
      {"tenda_encontro", "Entrar na Tenda do Encontro e interceder pelo povo", "stage:alianca:2", "intercessao", "",
       {}, "", 3.0f},
      {"tabernaculo", "Erguer a Tenda e colocar nela a Arca da Aliança", "stage:alianca:5", "", "", {}, "PickUp",
       3.4f},
  };
  // These points share one event per kind, which is what the quest counts, while the flag carries
  // the index. For i = 1 the trough needs !flag:cocho_1 and its effect is flag:cocho_1, so using a
  // point closes that point and leaves its neighbours open. Event and flag must stay in step, or a
  // trough could count twice.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // The trough has a second gate, flag:pastores_foram, so it stays closed while the shepherds
    // are still at the well even though the quest already needs water.
    rows.push_back({"cocho_" + n, "Tirar água do poço e encher o bebedouro",
                    "need:sarca:encher:cocho&flag:pastores_foram&!flag:cocho_" + n, "", "encher:cocho",
                    {"flag:cocho_" + n}, "PickUp", 2.2f});
    rows.push_back({"erva_" + n, "Colher ervas amargas", "need:pascoa:coletar:ervas&!flag:col_erva_" + n, "",
                    "coletar:ervas", {"flag:col_erva_" + n}, "PickUp", 2.0f});
    rows.push_back({"nomear_" + n, "Pedir ajuda para servir o povo", "stage:jetro:1&!flag:nomeado_" + n,
                    "anciao_nomear", "nomear", {"flag:nomeado_" + n}, "Interact", 2.4f});
    rows.push_back({"limite_" + n, "Colocar um marco de pedra no limite do monte", "stage:sinai:1&!flag:limite_" + n,
                    "", "limite", {"flag:limite_" + n}, "PickUp", 2.6f});
  }
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"porta_" + n, "Marcar a porta com o ramo de hissopo", "need:pascoa:marcar:porta&!flag:porta_" + n,
                    "", "marcar:porta", {"flag:porta_" + n}, "Interact", 2.2f});
  }
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"palha_" + n, "Juntar a palha", "need:farao:coletar:palha&!flag:col_palha_" + n, "",
                    "coletar:palha", {"flag:col_palha_" + n}, "PickUp", 2.2f});
    // With no director in this suite the people's points keep their first form: an empty prompt,
    // no event and the condition "never".
    rows.push_back({"povo_" + n, "", "never", "", "", {}, "Interact", 2.4f});
  }
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    rows.push_back({"mana_" + n, "Recolher o maná", "need:deserto:coletar:mana&!flag:col_mana_" + n, "",
                    "coletar:mana", {"flag:col_mana_" + n}, "PickUp", 2.2f});
  }
  // The helper's row has another order than Row: the event comes before the dialogue, and the
  // effects go last. Both are strings, so swapping them would still compile and compare the wrong
  // fields.
  for (const Row& r : rows)
    lum_test::expect_point(loc(), {r.id, r.prompt, r.cond, r.event, r.dialogue, r.anim, r.radius, r.fx});
  // The points that ride on characters move with them.
  EXPECT_EQ(it("cordeiro")->parent(), node("cordeiro_animal"));
  // Being a child of the character is what keeps the point within reach when its owner is moved to
  // another home, as when the elders go from Goshen to the camp.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(it("nomear_" + std::to_string(i))->parent(), loc().npc("anciao_" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(it("povo_" + std::to_string(i))->parent(), loc().npc("povo_" + std::to_string(i)));
  // The two tablet points share the summit and never apply together.
  EXPECT_EQ(it("tabuas")->global_position(), it("tabuas2")->global_position());
}

// This is the scene as the places leave it, before any stage has been applied. The director starts
// from these forms, so a prop left visible here could show in a stage that does not expect it.
TEST_F(MoisesSites, FirstForms) {
  for (const char* k : {"sarca_fogo", "luz_ceia", "palha_entregue", "leito", "muro_0", "muro_2", "agua_rocha",
                        "tabuas_pedra", "bezerro_ouro_node", "tabuas_quebradas", "tabernaculo_mesh", "arca", "ofertas"})
    EXPECT_FALSE(node(k)->is_visible()) << k;
  // The stakes are visible while the tabernacle's mesh is hidden: they mark the ground where it
  // will rise.
  for (const char* k : {"tabernaculo_estacas", "fogo_madia", "fogo_sinai"}) EXPECT_TRUE(node(k)->is_visible()) << k;
  for (const TroughEntry& t : list<TroughEntry>("cocho")) EXPECT_FALSE(t.water.get()->is_visible()) << t.index;
  for (const DoorMarkEntry& d : list<DoorMarkEntry>("portas")) EXPECT_FALSE(d.mark.get()->is_visible()) << d.index;
  // A boundary marker begins as a ring on the ground with its stones hidden.
  for (const MarkerStoneEntry& m : list<MarkerStoneEntry>("limites")) {
    EXPECT_FALSE(m.stones.get()->is_visible()) << m.index;
    EXPECT_TRUE(m.ring.get()->is_visible()) << m.index;
  }
  // The colliders must exist but be switched off, or the hero would bump into a tabernacle that is
  // not yet visible. An empty list would pass this loop unnoticed; KeyContract is the test that
  // demands at least one.
  for (const ColliderRef& c : *loc().nodes.get<std::vector<ColliderRef>>("tabernaculo_cols")) {
    EXPECT_TRUE(c.valid());
    EXPECT_FALSE(c.enabled());
  }
  // The walls stand at their shown height and size; only the director lowers them.
  for (const char* k : {"muro_0", "muro_2"}) {
    EXPECT_EQ(node(k)->global_position().y, 0.0f) << k;
    EXPECT_EQ(node(k)->scale(), vec3(1.0f)) << k;
  }
  // Both walls stand 4.4 m from z = 30, the line of the crossing shared by the areas praia and
  // margem_leste: 30 - 4.4 = 25.6 and 30 + 4.4 = 34.4. That leaves 8.8 m between their centres,
  // more than the 7.6 m width of the seabed checked in FixedPoints.
  EXPECT_NEAR(node("muro_0")->global_position().z, 25.6f, 1e-5f);
  EXPECT_NEAR(node("muro_2")->global_position().z, 34.4f, 1e-5f);
  // Guards and soldiers take no talk. Two of the palace guards and the first and last of the six
  // soldiers stand for their groups.
  for (const char* k : {"guarda_in_0", "guarda_in_2", "egipcio_0", "egipcio_5"}) EXPECT_FALSE(loc().npc(k)->talkable) << k;
  EXPECT_EQ(loc().npc("egipcio_3")->idle_anim, "Blocking");
}

// The points the layout fixes, within a centimetre.
TEST_F(MoisesSites, FixedPoints) {
  MoisesPlaces& l = loc();
  EXPECT_LT(glm::distance(xz(l.spawn_pos), vec2(151, 9)), 1e-3f);
  // The start lies 0.1 m above the ground, so the hero does not begin sunk into it.
  EXPECT_NEAR(l.spawn_pos.y, world().get_height(151, 9) + 0.1f, 1e-4f);
  EXPECT_NEAR(l.spawn_yaw, -float(PI) / 4.0f, 1e-5f);
  EXPECT_LT(glm::distance(l.title_focus, world().ground(160, 0) + vec3(0, 3, 0)), 1e-4f);
  struct Pts {
    const char* key;
    std::vector<vec2> want;
  };
  // The order inside a table matters as much as the points: the director's tests expect povo_1 at
  // praia_spots[4] and povo_2 at [5]. The shore lists are two rows of four, 1.9 m apart, centred
  // on z = 30, so z runs over 30 ± 0.95 and 30 ± 2.85. The scattered people stand on a ring of 9 m
  // round (-70, 30), the calf's six spots on one of 3.2 m round the calf, and Jethro's animals on
  // one of 2.4 m round (150, -14).
  const Pts tables[] = {
      {"sim_spots", {{130.91f, 76.91f}, {129.64f, 75.64f}, {128.36f, 74.36f}, {127.09f, 73.09f}, {129.64f, 78.18f},
                     {128.36f, 76.91f}, {127.09f, 75.64f}, {125.82f, 74.36f}}},
      {"refidim_spots", {{95.82f, 14}, {94.61f, 12.67f}, {93.39f, 11.33f}, {92.18f, 10}, {94.48f, 15.21f},
                         {93.27f, 13.88f}, {92.06f, 12.54f}, {90.85f, 11.21f}}},
      {"praia_spots", {{-71, 32.85f}, {-71, 30.95f}, {-71, 29.05f}, {-71, 27.15f}, {-72.9f, 32.85f},
                       {-72.9f, 30.95f}, {-72.9f, 29.05f}, {-72.9f, 27.15f}}},
      {"leste_spots", {{4, 27.15f}, {4, 29.05f}, {4, 30.95f}, {4, 32.85f}, {5.9f, 27.15f}, {5.9f, 29.05f},
                       {5.9f, 30.95f}, {5.9f, 32.85f}}},
      {"camp_spots", {{58.01f, -39.18f}, {56.54f, -40.55f}, {55.08f, -41.91f}, {53.62f, -43.27f}, {56.64f, -37.72f},
                      {55.18f, -39.08f}, {53.72f, -40.45f}, {52.25f, -41.81f}}},
      {"povo_espalhado", {{-61.71f, 33.5f}, {-70.77f, 38.97f}, {-78.77f, 32.04f}, {-74.65f, 22.29f}, {-64.11f, 23.2f}}},
      {"bezerro_spots", {{56.53f, -51.75f}, {54.93f, -48.98f}, {51.73f, -48.98f}, {50.13f, -51.75f},
                         {51.73f, -54.53f}, {54.93f, -54.53f}}},
      {"jetro_herd_homes", {{152.4f, -14}, {151.2f, -11.92f}, {148.8f, -11.92f}, {147.6f, -14}, {148.8f, -16.08f},
                            {151.2f, -16.08f}}},
  };
  for (const Pts& t : tables) {
    const std::vector<vec3>& got = points(t.key);
    // The sizes are asserted first because the loop reads both lists by the same index.
    ASSERT_EQ(got.size(), t.want.size()) << t.key;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_LT(glm::distance(xz(got[i]), t.want[i]), 0.01f) << t.key << " " << i;
      // The height is compared with the ground under the point actually built, not under the
      // rounded one in the table, so a slope adds no error and the tolerance can be tight.
      EXPECT_NEAR(got[i].y, world().get_height(got[i].x, got[i].z), 1e-4f) << t.key << " " << i;
    }
  }
  struct One {
    std::string what;
    vec3 got;
    vec2 want;
  };
  // The lookup is dereferenced without a check, so a name used here must be stored as an NpcSpot;
  // KeyContract covers that.
  const auto spot = [&](const char* k) { return loc().nodes.get<NpcSpot>(k)->pos; };
  const std::vector<NpcSpot>& elders = *loc().nodes.get<std::vector<NpcSpot>>("anciao_camp");
  // The table mixes spots, plain points and finished nodes. The entry mara_herd is worked out from
  // the fonte_mara point instead of fixed numbers: 14 m along (-0.6, -0.8) and 6 m across it, an
  // offset of (-13.2, -7.6). It therefore follows the shore point if the land moves that.
  std::vector<One> ones = {
      {"camp_herd", point("camp_herd"), {47.14f, -46.59f}},
      {"jetro_camp", spot("jetro_camp"), {69.21f, -42.4f}},
      {"zipora_camp", spot("zipora_camp"), {69.29f, -40.28f}},
      {"hur_camp", spot("hur_camp"), {56.79f, -54.0f}},
      {"anciao_camp 0", elders[0].pos, {60.05f, -41.37f}},
      {"anciao_camp 2", elders[2].pos, {55.67f, -45.47f}},
      {"tenda_porta", point("tenda_porta"), {82.34f, -35.34f}},
      {"tabernaculo", it("tabernaculo")->global_position(), {60.34f, -43.15f}},
      {"tabernaculo_centro", point("tabernaculo_centro"), {69.97f, -53.46f}},
      {"ofertas", node("ofertas")->global_position(), {59.47f, -58.33f}},
      {"tabuas_quebradas", node("tabuas_quebradas")->global_position(), {73.55f, -60.23f}},
      {"bezerro", node("bezerro_ouro_node")->global_position(), {53.33f, -51.75f}},
      {"fogo_sinai", node("fogo_sinai")->global_position(), {56.88f, -51.17f}},
      {"target_limite", node("target_limite")->global_position(), {88.61f, -76.37f}},
      {"mara_herd", point("mara_herd"),
       xz(it("fonte_mara")->global_position()) + 14.0f * vec2(-0.6f, -0.8f) + 6.0f * vec2(-0.8f, 0.6f)},
      {"cocho_1", it("cocho_1")->global_position(), {156.6f, 0.12f}},
  };
  for (const One& o : ones) EXPECT_LT(glm::distance(xz(o.got), o.want), 0.01f) << o.what;
  // The looser 0.05 m allows for the height being read at rounded coordinates, not at the exact
  // spot.
  EXPECT_NEAR(spot("jetro_camp").y, world().get_height(69.21f, -42.4f), 0.05f);
  // The yaws hang on the line from the camp (64, -50) to the summit (120, -110). The elders'
  // 2.3907 is atan2(56, -60), that very bearing. Hur's 0.8199 is a quarter turn less, and Jethro's
  // -2.3217 a quarter turn more once wrapped into -PI..PI, so those two are opposite each other.
  // Moving the camp or the summit changes all three.
  EXPECT_NEAR(loc().nodes.get<NpcSpot>("jetro_camp")->yaw, -2.3217f, 1e-3f);
  EXPECT_NEAR(loc().nodes.get<NpcSpot>("hur_camp")->yaw, 0.8199f, 1e-3f);
  EXPECT_NEAR(elders[1].yaw, 2.3907f, 1e-3f);
  // The boundary: three markers 46 m from the summit, the middle one on the line to the camp.
  const std::vector<vec2> marks = {{110.82f, -64.93f}, {88.61f, -76.37f}, {75.66f, -97.74f}};
  const std::vector<MarkerStoneEntry> lim = list<MarkerStoneEntry>("limites");
  for (int i = 0; i < 3; ++i) {
    // The entry's own index must equal its place in the list, since the flags limite_0 to limite_2
    // are tied to that number.
    EXPECT_EQ(lim[std::size_t(i)].index, i);
    EXPECT_LT(glm::distance(xz(lim[std::size_t(i)].it.get()->global_position()), marks[std::size_t(i)]), 0.01f) << i;
  }
  // Marah's shore point is the first dry ground from the pond toward the place.
  const vec3 shore = it("fonte_mara")->global_position() - vec3(0, 0.7f, 0);
  // Ground above 0.4 counts as dry here. The point itself must be dry, and the spot 0.25 m back
  // toward the pond must not be; together the two checks pin the water's edge to within one such
  // step.
  EXPECT_GT(world().get_height(shore.x, shore.z), 0.4f);
  const vec2 back = xz(shore) - 0.25f * vec2(-0.6f, -0.8f);
  EXPECT_LE(world().get_height(back.x, back.y), 0.4f);
  // Each door faces Goshen's centre: its point lies nearer the centre than its house.
  for (const DoorMarkEntry& d : list<DoorMarkEntry>("portas")) {
    // The houses are rebuilt from the index: 0 is (-120, 40), 1 is (-104, 40), 2 is (-120, 56) and
    // 3 is (-104, 56). Each lies 11.3 m from the centre, so a door passes when it is less than
    // about 10.3 m away, which a door on the far side would not be.
    const vec2 house = vec2(-112, 48) + vec2(d.index % 2 ? 8.0f : -8.0f, d.index < 2 ? -8.0f : 8.0f);
    EXPECT_LT(glm::distance(xz(d.door), vec2(-112, 48)), glm::distance(house, vec2(-112, 48)) - 1.0f) << d.index;
  }
  // The seabed spans the corridor and its slabs' tops (0.5 m above their bottoms) lie at the
  // raised walkway's height.
  const AABB bed = loc().nodes.node<MeshInstance3D>("leito")->mesh->aabb();
  // The box is that of the mesh alone, without its node's transform, and it is compared with
  // coordinates of the land. The mesh's vertices must therefore already hold land coordinates.
  EXPECT_NEAR(bed.min.y + 0.5f, MoisesWorld::CROSS_FLOOR, 1e-4f);
  // The bed reaches 0.025 m past each end of the corridor, so no gap opens where it meets the
  // shore.
  EXPECT_NEAR(bed.min.x, MoisesWorld::CROSS_X0 - 0.025f, 1e-3f);
  EXPECT_NEAR(bed.max.x, MoisesWorld::CROSS_X1 + 0.025f, 1e-3f);
  EXPECT_NEAR(bed.max.z - bed.min.z, 7.6f, 1e-3f);
}

// Seven tents stand round the camp, none on the side toward the mountain.
TEST_F(MoisesSites, TheCampOpensTowardTheMountain) {
  const vec2 c(64, -50);
  // This unit vector points from the camp to the summit; the dot product below measures how far a
  // tent's direction is from it.
  const vec2 t = glm::normalize(vec2(120, -110) - c);
  int tents = 0;
  for (std::size_t i = 0; i < loc().body()->shape_count(); ++i) {
    const ShapeInfo s = loc().body()->shape_info(int(i));
    // A tent is recognised by its collider, a cylinder with 1.5 in extents.x. Changing that size
    // makes the count fall to zero, and another cylinder of the same size near the camp would be
    // counted as a tent.
    if (s.kind != ShapeKind::Cylinder || std::abs(s.extents.x - 1.5f) > 1e-4f) continue;
    const vec2 p = xz(s.global.origin);
    // Tents elsewhere on the land, such as those of Midian, are left out by distance.
    if (glm::distance(p, c) > 22.0f) continue;
    ++tents;
    // A dot product of 0.75 is an angle of about 41 degrees, so a wedge of some 83 degrees toward
    // the mountain stays free of tents.
    EXPECT_LE(glm::dot(glm::normalize(p - c), t), 0.75f);
  }
  EXPECT_EQ(tents, 7);
}

// No character, animal or pickup starts inside a collider of the places (interaction points sit
// on their props by design): no house drawn at random lands on the caravan, the elders, the herd
// or what the hero gathers.
TEST_F(MoisesSites, NobodyStartsInsideAWall) {
  MoisesPlaces& l = loc();
  // The characters and the two herds come from the shared helper; the pickups are appended below
  // so that one check covers both.
  lum_test::Starts who = lum_test::starts_of(l, {"jetro_herd", "israel_herd"}, false);
  // Nor does a pickup lie where the hero cannot bend to it.
  const std::size_t before = who.size();
  for (const char* g : {"palha", "ervas", "mana", "lenho"})
    for (const std::any& a : *l.groups.list(g))
      if (const auto* e = std::any_cast<PickupEntry>(&a); e && e->node.get())
        who.emplace_back(e->key, e->node.get()->global_position());
  // A pickup whose entry has another type or whose node is gone is skipped by the loop. The count
  // keeps such a skip from passing as a clear spot.
  EXPECT_EQ(who.size() - before, 15u);  // five straws, three herbs, six manna, the wood
  EXPECT_EQ(lum_test::inside_colliders(l, who, {.name_shapes = true}), Strings{});
}

// Every straw heap lies on dry land, a few steps back from the Nile's water, so the hero can
// stand beside it on the bank.
TEST_F(MoisesSites, StrawHeapsStandBackFromTheNile) {
  int n = 0;
  for (const std::any& a : *loc().groups.list("palha"))
    if (const auto* e = std::any_cast<PickupEntry>(&a); e && e->node.get()) {
      const vec3 p = e->node.get()->global_position();
      // The distance is taken from the river's middle line at the heap's own z, since the Nile
      // bends, and half the width is subtracted. A heap 13 m from the middle is 5 m from the
      // water. The absolute value lets it lie on either bank.
      const float bank = std::abs(p.x - MoisesWorld::nile_x(p.z)) - 8.0f;  // the river is 16 m wide
      EXPECT_GE(bank, 4.0f) << e->key;
      ++n;
    }
  // Without this count the test would pass with no heaps at all.
  EXPECT_EQ(n, 5);
}

// The sea cannot be walked round: along its middle, from one edge of the world to the other,
// there is deep water or a wall.
TEST_F(MoisesSites, TheSeaHasNoWayRoundIt) {
  // Tells whether a box of the places stands round a point on the ground and reaches high enough
  // to bar the way.
  auto walled = [&](vec3 p) {
    for (std::size_t i = 0; i < loc().body()->shape_count(); ++i) {
      const ShapeInfo sh = loc().body()->shape_info(int(i));
      // A collider that is switched off stops nobody, so it does not close a gap.
      if (!sh.enabled || sh.kind != ShapeKind::Box) continue;
      // The transposed basis undoes the box's rotation and brings the point into the box's own
      // axes. This holds for a pure rotation; a scaled basis would need a true inverse.
      const vec3 q = glm::transpose(sh.global.basis) * (p - sh.global.origin);
      // The extents are full sizes, hence the halves. The point must lie inside the box, and so
      // must a point 1.8 m above it: with its foot at the ground a box 3 m high counts as a wall,
      // while one 1 m high does not.
      if (std::abs(q.x) < sh.extents.x / 2 && std::abs(q.z) < sh.extents.z / 2 && q.y > -sh.extents.y / 2 &&
          q.y + 1.8f < sh.extents.y / 2)
        return true;
    }
    return false;
  };
  Strings open;
  // The line is sampled once per metre, 593 points in all, so an opening narrower than that can
  // fall between two samples.
  for (int z = -296; z <= 296; ++z) {
    const vec3 g = world().ground(MoisesWorld::SEA_X, float(z));
    // The point is raised by 0.1 m because walled() asks for a place strictly inside the box, and
    // a wall resting exactly on the ground would otherwise be missed.
    if (g.y >= World::DEEP_WATER && !walled(g + vec3(0.0f, 0.1f, 0.0f))) open.push_back(std::to_string(z));
  }
  EXPECT_EQ(open, Strings{});
}

// Goshen: the four door houses and at most twelve ring houses, each clear of the others; the
// caravan waits at its places round the centre, two of them stepped out of the door houses.
TEST_F(MoisesSites, GoshenHousesAndTheCaravan) {
  const vec2 c(-112, 48);
  std::vector<vec2> houses;
  for (std::size_t i = 0; i < loc().body()->shape_count(); ++i) {
    const ShapeInfo s = loc().body()->shape_info(int(i));
    // A house is taken to be a box collider centred within 36 m of Goshen's centre. Another box
    // prop placed in that circle would be counted and held to the spacing below.
    if (s.kind == ShapeKind::Box && glm::distance(xz(s.global.origin), c) < 36.0f) houses.push_back(xz(s.global.origin));
  }
  // The four door houses are fixed, so the lower bound asks for at least four of the ring houses
  // to have found room; 16 is four plus twelve.
  EXPECT_GE(houses.size(), 8u);
  EXPECT_LE(houses.size(), 16u);
  for (std::size_t i = 0; i < houses.size(); ++i)
    for (std::size_t j = i + 1; j < houses.size(); ++j) EXPECT_GE(glm::distance(houses[i], houses[j]), 7.0f) << i << " " << j;
  const Spots& homes = *loc().nodes.get<Spots>("homes_gessen");
  // These are the places before anyone steps aside: 11 m from the centre at the angle -0.8 + 0.55
  // i. For i = 1 the angle is -0.25, which gives (-112 + 10.66, 48 - 2.72) = (-101.34, 45.28).
  const vec2 laid[5] = {{-104.34f, 40.11f}, {-101.34f, 45.28f}, {-101.49f, 51.25f}, {-104.74f, 56.26f}, {-110.13f, 58.84f}};
  for (int i = 0; i < 5; ++i) {
    const std::string k = "povo_" + std::to_string(i);
    const NpcSpot& h = homes.at(k);
    EXPECT_EQ(loc().npc(k)->home, h.pos) << k;
    // The yaw comes from the same angle plus half a turn, and it stays so for the two who were
    // moved.
    EXPECT_NEAR(h.yaw, -0.8f + 0.55f * float(i) + float(PI), 1e-5f) << k;
    const float off = glm::distance(xz(h.pos), laid[i]);
    // The laid places of povo_0 and povo_3 are less than 1 m from the centres of the door houses
    // at (-104, 40) and (-104, 56). They must have moved more than 3 m to be outside, yet less
    // than 5.5 m so that they still wait nearby.
    if (i == 0 || i == 3) {
      EXPECT_GT(off, 3.0f) << k;
      EXPECT_LT(off, 5.5f) << k;
    } else {
      EXPECT_LT(off, 0.01f) << k;
    }
  }
  EXPECT_LT(glm::distance(xz(homes.at("arao").pos), vec2(-110, 44)), 1e-4f);
  EXPECT_FLOAT_EQ(homes.at("arao").yaw, float(PI));
}

// The layout of one build: every node's name path and place, the areas and every collider.
TEST_F(MoisesSites, TwoBuildsAreIdentical) { lum_test::expect_two_builds_identical(S(), {.npc_scale = false, .collider_height = false}); }

}  // namespace
