// Abraham's places on the generated land: the loading steps, the keys the director will read with
// their first forms, the interaction points, the points the layout fixes, and the same layout on
// every build.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/mission_director.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using Spots = std::map<std::string, NpcSpot>;
using L = AbraaoPlaces;

// One generated world shared by the suite, with the places built on it and no director.
class AbraaoSites : public lum_test::PlacesSuite<AbraaoWorld, AbraaoPlaces> {
 protected:
  static void SetUpTestSuite() { open("abraao"); }
};

TEST_F(AbraaoSites, LoadingStepsGroupsAndAreas) {
  const std::vector<std::pair<float, std::string>> want = {{0.56f, "Construindo Harã..."},
                                                           {0.58f, "Espalhando as dunas e o oásis..."},
                                                           {0.6f, "Preparando Betel, Manre e o Jordão..."}};
  lum_test::expect_loading_steps(S().reports, want);
  const lum_test::GroupCount counts[] = {{"tenda", 3}, {"odre", 4}, {"abrao_herd", 6}, {"lo_herd", 5},
                                         {"perdidas", 3}, {"marcos", 3}, {"areia", 3}, {"tendas_manre", 4},
                                         {"visitantes", 3}, {"fogo_manre", 3}, {"lo_tents", 2}};
  lum_test::expect_groups(loc(), counts);
  const vec2 oasis_camp = xz(points("oasis_spots")[2]);  // the middle of the first row
  const lum_test::AreaRow areas[] = {{"hara", {120, -140}, 26}, {"dunas", {64, -64}, 16}, {"oasis", oasis_camp, 16},
                                     {"siquem", {-44, 52}, 14}, {"betel", {-104, -26}, 18},
                                     {"mirante", {-136, -66}, 7}, {"jordao", {118, 104}, 30},
                                     {"manre", {-58, 146}, 24}, {"berseba", {-150, 88}, 12}};
  lum_test::expect_areas(loc(), areas, &world());
}

// Every key the director and the automation modes read, of the kind they read it as.
TEST_F(AbraaoSites, KeyContract) {
  const LocMap& n = loc().nodes;
  Strings missing;
  auto need = [&](bool ok, const std::string& key) {
    if (!ok) missing.push_back(key);
  };
  for (const char* k : {"pen_hara", "portao", "abrigo_herd", "menino_perdido", "oasis_herd", "siquem_herd",
                        "betel_herd_abrao", "betel_herd_lo", "manre_herd", "pastor_lo_home", "lo_camp",
                        "lo_pastor_camp", "lo_herd_camp", "carvalho_manre", "visitante_chegada"})
    need(n.get<vec3>(k) != nullptr, k);
  struct ListKey {
    const char* key;
    std::size_t size;
  };
  for (const ListKey& k : std::vector<ListKey>{{"abrigo_spots", 10}, {"povo_espalhado", 5}, {"oasis_spots", 9},
                                               {"siquem_spots", 9}, {"betel_spots", 9}, {"visitante_spots", 3},
                                               {"herd_homes_hara", 11}})
    need(n.get<std::vector<vec3>>(k.key) && n.get<std::vector<vec3>>(k.key)->size() == k.size, k.key);
  Strings caravan(L::CARAVAN.begin(), L::CARAVAN.end());
  std::sort(caravan.begin(), caravan.end());
  for (const char* k : {"homes_hara", "manre_spots"}) {
    const Spots* s = n.get<Spots>(k);
    Strings got;
    if (s)
      for (const auto& [key, spot] : *s) got.push_back(key);
    need(got == caravan, k);
  }
  for (const char* p : {"sq_altar", "mn_altar"}) {
    const std::string pre = p;
    need(n.node<Node3D>(pre + "_root") != nullptr, pre + "_root");
    need(n.node<Node3D>(pre + "_marca") != nullptr, pre + "_marca");
    need(n.get<std::vector<AltarStoneNode>>(pre + "_stones") && n.get<std::vector<AltarStoneNode>>(pre + "_stones")->size() == 7,
         pre + "_stones");
    need(n.get<ColliderRef>(pre + "_col") && n.get<ColliderRef>(pre + "_col")->valid(), pre + "_col");
  }
  for (const char* k : {"manre_estacas", "fogo_manre", "refeicao", "bacia_vis", "tamargueira"})
    need(n.node<Node3D>(k) != nullptr, k);
  need(n.node<OmniLight3D>("fogo_manre_luz") != nullptr, "fogo_manre_luz");
  need(n.node<Animal>("bezerro_animal") != nullptr, "bezerro_animal");
  Strings ids = {"terraco", "rebanho", "partir",  "fonte",  "altar_local", "acampar", "altar_manre",
                 "estrelas", "servir", "bacia",  "bezerro"};
  for (int i = 0; i < 5; ++i) ids.push_back("povo_" + std::to_string(i));
  for (int i = 0; i < 3; ++i)
    for (const char* p : {"tenda_", "ovelha_", "marco_", "areia_"}) ids.push_back(p + std::to_string(i));
  for (int i = 0; i < 4; ++i) ids.push_back("odre_" + std::to_string(i));
  for (const std::string& id : ids) {
    Interactable* i = it(id);
    need(i && i->id == id, id);
  }
  for (const char* t : {"terraco", "partir", "familia", "preparar", "lo", "eliezer", "menino", "hara", "povo",
                        "ovelha_perdida", "fonte", "altar_local", "pastores", "marco", "acampar", "altar_manre",
                        "estrelas", "visitante", "servir", "hospitalidade", "poco", "pastor_gerar", "dunas", "oasis",
                        "siquem", "betel", "mirante", "jordao", "manre", "berseba"})
    need(n.node<Node3D>(std::string("target_") + t) != nullptr, std::string("target_") + t);
  EXPECT_EQ(missing, Strings{});

  // The targets that are the interactables and the characters themselves.
  for (const char* t : {"terraco", "partir", "altar_local", "acampar", "altar_manre", "estrelas", "servir"})
    EXPECT_EQ(node(std::string("target_") + t), it(t)) << t;
  EXPECT_EQ(node("target_visitante"), loc().npc("visitante_1"));
  for (const char* t : {"lo", "eliezer", "menino", "pastor_gerar"}) EXPECT_EQ(node(std::string("target_") + t), loc().npc(t)) << t;

  Strings keys = loc().npcs.keys();
  std::sort(keys.begin(), keys.end());
  Strings want = {"eliezer", "lo", "menino", "parceiro", "pastor_abrao", "pastor_gerar", "pastor_lo", "sara"};
  for (int i = 0; i < 5; ++i) want.push_back("povo_" + std::to_string(i));
  for (int i = 0; i < 4; ++i) want.push_back("harano_" + std::to_string(i));
  for (int i = 0; i < 3; ++i) want.push_back("visitante_" + std::to_string(i));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  EXPECT_EQ(loc().npc("sara"), loc().npc("parceiro"));
  struct Person {
    const char* key;
    const char* id;
    const char* name;
    const char* mode;
    float wander;
  };
  for (const Person& p : std::vector<Person>{{"sara", "sara", "Sarai", "idle", 0},
                                             {"lo", "lo", "Ló", "idle", 0},
                                             {"eliezer", "eliezer", "Eliézer", "idle", 0},
                                             {"menino", "menino", "Menino", "wander", 2.0f},
                                             {"povo_0", "povo", "", "wander", 2.5f},
                                             {"povo_4", "povo", "", "wander", 2.5f},
                                             {"harano_2", "harano", "", "wander", 6.0f},
                                             {"pastor_abrao", "pastor_abrao", "Pastor de Abrão", "idle", 0},
                                             {"pastor_lo", "pastor_lo", "Pastor de Ló", "idle", 0},
                                             {"visitante_0", "visitante", "Visitante", "idle", 0},
                                             {"visitante_2", "visitante", "Visitante", "idle", 0},
                                             {"pastor_gerar", "pastor_gerar", "Pastor de Gerar", "idle", 0}}) {
    const NPC* c = loc().npc(p.key);
    ASSERT_TRUE(c) << p.key;
    EXPECT_EQ(c->npc_id, p.id) << p.key;
    EXPECT_EQ(c->display_name, p.name) << p.key;
    EXPECT_EQ(c->mode, p.mode) << p.key;
    EXPECT_TRUE(c->talkable) << p.key;
    if (p.wander > 0) {
      EXPECT_EQ(c->wander_radius, p.wander) << p.key;
    }
  }
}

// The interaction points as built: prompts, conditions, what they play and emit, reach.
TEST_F(AbraaoSites, InteractionPoints) {
  const lum_test::PointRow rows[] = {
      {"terraco", "Subir ao terraço e olhar o céu", "stage:partida:0", "", "chamado", "Interact", 2.6f, {}},
      {"tenda_1", "Desmontar a tenda", "need:partida:coletar:tenda&!flag:col_tenda_1", "coletar:tenda", "", "Interact",
       3.0f, {"flag:col_tenda_1"}},
      {"odre_3", "Encher o odre no poço", "need:partida:coletar:odre&!flag:col_odre_3", "coletar:odre", "", "PickUp",
       1.5f, {"flag:col_odre_3"}},
      {"rebanho", "Reunir o rebanho para a viagem", "need:partida:reunir:rebanho", "reunir:rebanho", "", "Interact",
       2.6f, {}},
      {"partir", "Partir com a caravana", "stage:partida:3", "", "", "Interact", 3.2f, {}},
      {"povo_2", "", "never", "", "", "Interact", 2.4f, {}},
      {"ovelha_1", "Trazer a ovelha de volta", "active:rebanho&!flag:ovelha_1", "resgatar", "", "Interact", 2.4f,
       {"flag:ovelha_1"}},
      {"fonte", "Encher o odre na fonte", "need:travessia:draw:agua&!flag:carregando_agua", "draw:agua", "", "PickUp",
       2.6f, {"flag:carregando_agua"}},
      {"altar_local", "Erguer um altar ao Senhor", "stage:travessia:6", "", "construir_altar", "PickUp", 3.0f, {}},
      {"marco_2", "Erguer um marco de pedra", "stage:lo:4&!flag:marco_2", "marco", "", "PickUp", 2.6f,
       {"flag:marco_2"}},
      {"acampar", "Armar as tendas junto aos carvalhos", "stage:lo:6", "", "", "PickUp", 3.2f, {}},
      {"altar_manre", "Orar diante do altar", "stage:alianca:3", "", "novo_nome", "Interact", 3.2f, {}},
      {"estrelas", "Sair da tenda e olhar para o céu", "stage_ge:alianca:1&!stage_ge:alianca:3", "", "noite_manre", "",
       3.0f, {}},
      {"servir", "Servir a refeição debaixo do carvalho", "stage:visitantes:2", "", "", "PickUp", 3.0f, {}},
      {"bacia", "Trazer água e lavar os pés dos visitantes", "need:visitantes:lavar:pes", "lavar:pes", "", "PickUp",
       2.6f, {"flag:pes_lavados"}},
      {"bezerro", "Escolher um bezerro tenro e bom", "need:visitantes:escolher:bezerro", "escolher:bezerro", "bezerro",
       "Interact", 2.8f, {"flag:bezerro_escolhido"}},
      {"areia_0", "Tirar a areia do poço", "stage:poco:0&!flag:areia_0", "limpar", "", "PickUp", 2.4f,
       {"flag:areia_0"}},
  };
  lum_test::expect_points(loc(), rows);
  // The points that ride on their bearer: the people, the stray sheep, the calf.
  for (int i = 0; i < 5; ++i) {
    const std::string k = "povo_" + std::to_string(i);
    EXPECT_EQ(it(k)->parent(), loc().npc(k)) << k;
    EXPECT_NEAR(it(k)->global_position().y - loc().npc(k)->global_position().y, 1.0f, 1e-4f) << k;
  }
  for (const StraySheepEntry& e : list<StraySheepEntry>("perdidas")) {
    EXPECT_EQ(e.it.get(), it("ovelha_" + std::to_string(e.index)));
    EXPECT_EQ(e.it.get()->parent(), e.animal.get());
    // The sheep leans with the slope it stands on.
    EXPECT_NEAR(e.it.get()->global_position().y - e.animal.get()->global_position().y, 0.9f, 2e-3f);
  }
  Animal* calf = loc().nodes.node<Animal>("bezerro_animal");
  EXPECT_EQ(it("bezerro")->parent(), calf);
  EXPECT_NEAR(it("bezerro")->global_position().y - calf->global_position().y, 1.4f, 1e-4f);
  EXPECT_FLOAT_EQ(calf->scale().x, 0.62f);
}

// As built, before any director: the staged things hidden and their colliders off, the markers
// of where they will stand shown.
TEST_F(AbraaoSites, FirstForms) {
  struct Shown {
    const char* key;
    bool visible;
  };
  for (const Shown& r : std::vector<Shown>{{"manre_estacas", true}, {"fogo_manre", false}, {"fogo_manre_luz", false},
                                           {"refeicao", false}, {"bacia_vis", false}, {"tamargueira", false},
                                           {"bezerro_animal", true}, {"sq_altar_marca", true},
                                           {"mn_altar_marca", true}})
    EXPECT_EQ(node(r.key)->is_visible(), r.visible) << r.key;
  for (const char* p : {"sq_altar", "mn_altar"}) {
    EXPECT_FALSE(loc().nodes.get<ColliderRef>(std::string(p) + "_col")->enabled()) << p;
    for (const AltarStoneNode& s : *loc().nodes.get<std::vector<AltarStoneNode>>(std::string(p) + "_stones"))
      EXPECT_FALSE(s.mesh.get()->is_visible()) << p;
  }
  for (const PickupEntry& e : list<PickupEntry>("tenda")) {
    EXPECT_TRUE(e.holder()->is_visible()) << e.key;
    const auto* bundle = std::any_cast<Weak<MeshInstance3D>>(&e.extra.at("bundle"));
    ASSERT_TRUE(bundle && bundle->get()) << e.key;
    EXPECT_FALSE(bundle->get()->is_visible()) << e.key;
    EXPECT_LT(glm::distance(bundle->get()->global_position(), e.holder()->global_position()), 1e-4f) << e.key;
  }
  for (const MarkerStoneEntry& m : list<MarkerStoneEntry>("marcos")) {
    EXPECT_FALSE(m.stones.get()->is_visible()) << m.index;
    EXPECT_TRUE(m.ring.get()->is_visible()) << m.index;
    EXPECT_EQ(m.it.get(), it("marco_" + std::to_string(m.index)));
  }
  for (const CampTentEntry& t : list<CampTentEntry>("tendas_manre")) {
    EXPECT_FALSE(t.mesh.get()->is_visible());
    ASSERT_TRUE(t.col.valid());
    EXPECT_FALSE(t.col.enabled());
  }
  for (Node3D* n : nodes_of("lo_tents")) EXPECT_FALSE(n->is_visible());
  for (Node3D* n : nodes_of("fogo_manre")) EXPECT_FALSE(n->is_visible());
  EXPECT_EQ(nodes_of("fogo_manre")[1], node("fogo_manre"));
  EXPECT_EQ(nodes_of("fogo_manre")[2], node("fogo_manre_luz"));
  for (const SandPileEntry& s : list<SandPileEntry>("areia")) {
    EXPECT_TRUE(s.node.get()->is_visible());
    EXPECT_EQ(s.node.get()->name(), "Areia_" + std::to_string(s.index));
    EXPECT_EQ(s.it.get(), it("areia_" + std::to_string(s.index)));
  }
  for (Node3D* v : nodes_of("visitantes")) EXPECT_TRUE(v->is_visible());
}

// The points the layout fixes: Harã's house, pen, gate and spawn, the caravan's homes, the
// shelter, the oasis spring, the well of Berseba and the camp at Manre.
TEST_F(AbraaoSites, HaraAndTheCaravan) {
  AbraaoPlaces& l = loc();
  EXPECT_LT(glm::distance(xz(l.spawn_pos), vec2(114.8f, -139.6f)), 0.1f);
  EXPECT_NEAR(l.spawn_pos.y, world().get_height(l.spawn_pos.x, l.spawn_pos.z) + 0.1f, 0.02f);
  const vec2 fwd = glm::normalize(vec2(10.0f, -4.0f));
  EXPECT_NEAR(l.spawn_yaw, std::atan2(fwd.x, fwd.y), 1e-5f);
  EXPECT_LT(glm::distance(xz(it("terraco")->global_position()), vec2(112.5f, -138.7f)), 0.1f);
  EXPECT_LT(glm::distance(xz(l.spawn_pos), xz(it("terraco")->global_position())), 2.6f);
  EXPECT_EQ(l.title_focus, l.hara + vec3(0.0f, 4.0f, 0.0f));
  EXPECT_LT(glm::distance(xz(point("pen_hara")), vec2(124.2f, -122.0f)), 0.1f);
  EXPECT_LT(glm::distance(xz(point("portao")), vec2(104.0f, -118.2f)), 0.1f);
  EXPECT_LT(glm::distance(xz(it("rebanho")->global_position()), vec2(122.9f, -127.5f)), 0.1f);
  EXPECT_LT(glm::distance(xz(l.npc("eliezer")->home), vec2(122.5f, -129.3f)), 0.1f);
  for (const PickupEntry& e : list<PickupEntry>("odre"))
    EXPECT_NEAR(glm::distance(xz(e.holder()->global_position()), xz(l.hara)), 1.9f, 1e-3f) << e.key;

  // Each caravan member's home is where it was built.
  const Spots& homes = *l.nodes.get<Spots>("homes_hara");
  for (const char* k : L::CARAVAN) {
    const NPC* n = l.npc(k);
    EXPECT_EQ(homes.at(k).pos, n->home) << k;
    EXPECT_EQ(homes.at(k).yaw, n->home_yaw) << k;
  }
  EXPECT_FLOAT_EQ(homes.at("sara").yaw, float(PI));
  EXPECT_FLOAT_EQ(homes.at("lo").yaw, 0.0f);
  EXPECT_NEAR(homes.at("povo_0").yaw, -0.6f + float(PI), 1e-5f);
  // The herds in group order, the camels by the gate, the starting homes matching them.
  const std::vector<vec3>& hh = points("herd_homes_hara");
  std::size_t i = 0;
  for (const char* g : {"abrao_herd", "lo_herd"})
    for (Animal* a : nodes_of<Animal>(g)) EXPECT_EQ(hh[i++], a->home) << g;
  const Strings abrao = {"Animal_camelo_abrao_0", "Animal_camelo_abrao_1", "Animal_ovelha_abrao_0",
                         "Animal_ovelha_abrao_1", "Animal_ovelha_abrao_2", "Animal_ovelha_abrao_3"};
  const Strings lo = {"Animal_camelo_lo", "Animal_boi_lo_0", "Animal_ovelha_lo_0", "Animal_boi_lo_1",
                      "Animal_ovelha_lo_1"};
  Strings got_a, got_l;
  for (Animal* a : nodes_of<Animal>("abrao_herd")) got_a.push_back(a->name());
  for (Animal* a : nodes_of<Animal>("lo_herd")) got_l.push_back(a->name());
  EXPECT_EQ(got_a, abrao);
  EXPECT_EQ(got_l, lo);
  EXPECT_LT(glm::distance(xz(hh[0]), xz(point("portao")) + vec2(-4.0f, -3.0f)), 1e-3f);
}

TEST_F(AbraaoSites, AlongTheJourney) {
  AbraaoPlaces& l = loc();
  // The shelter seats: two rows of five in the lee of the rocks.
  const std::vector<vec3>& seats = points("abrigo_spots");
  EXPECT_LT(glm::distance(xz(seats[0]), vec2(48.4f, -59.4f)), 1e-3f);
  EXPECT_LT(glm::distance(xz(seats[9]), vec2(46.8f, -52.6f)), 1e-3f);
  for (const vec3& p : points("povo_espalhado")) {
    const float r = glm::distance(xz(p), vec2(64, -64));
    EXPECT_GE(r, 13.0f - 1e-3f);
    EXPECT_LE(r, 20.0f + 1e-3f);
  }
  for (const StraySheepEntry& e : list<StraySheepEntry>("perdidas")) {
    EXPECT_EQ(xz(e.home), L::LOST_SHEEP[std::size_t(e.index)]);
    EXPECT_EQ(e.animal.get()->home, e.home);
    EXPECT_EQ(e.animal.get()->name(), "OvelhaPerdida_" + std::to_string(e.index));
  }

  // The spring is the first point toward the road where the shore rises above 0.35 m.
  const vec2 to_road = glm::normalize(vec2(18.0f, 12.0f));
  const vec3 spring = node("target_fonte")->global_position();
  const float along = glm::dot(xz(spring) - AbraaoWorld::OASIS, to_road);
  EXPECT_GT(world().get_height(spring.x, spring.z), 0.35f);
  const vec2 before = xz(spring) - 0.25f * to_road;
  EXPECT_LE(world().get_height(before.x, before.y), 0.35f);
  EXPECT_GT(along, 5.0f);
  EXPECT_LT(along, 30.0f);
  EXPECT_NEAR(it("fonte")->global_position().y, spring.y + 0.6f, 1e-4f);
  // No palm in the sector toward the road; nine or ten palms in all (their 0.3 m trunks).
  int palms = 0;
  for (std::size_t k = 0; k < l.body()->shape_count(); ++k) {
    const ShapeInfo sh = l.body()->shape_info(int(k));
    const vec2 p = xz(sh.global.origin);
    if (sh.kind != ShapeKind::Cylinder || std::abs(sh.extents.x - 0.3f) > 1e-4f) continue;
    if (glm::distance(p, AbraaoWorld::OASIS) > 20.0f) continue;
    ++palms;
    EXPECT_LE(glm::dot(glm::normalize(p - AbraaoWorld::OASIS), to_road), 0.8f + 0.02f);
  }
  EXPECT_GE(palms, 9);
  EXPECT_LE(palms, 10);

  // Berseba: one heap in the well's mouth, two on the ground beside it.
  const auto sand = list<SandPileEntry>("areia");
  const vec3 well = l.nodes.node<Node3D>("target_poco")->global_position();
  EXPECT_LT(glm::distance(sand[0].node.get()->global_position(), well + vec3(0.0f, 0.75f, 0.0f)), 1e-4f);
  for (std::size_t k = 1; k < 3; ++k) {
    const vec3 p = sand[k].node.get()->global_position();
    EXPECT_NEAR(p.y, world().get_height(p.x, p.z), 1e-4f);
    EXPECT_NEAR(sand[k].it.get()->global_position().y, p.y + 0.6f, 1e-4f);
  }

  // Manre: the camp's people ring the fire, the visitors wait south of the great oak.
  const vec3 oak = point("carvalho_manre");
  EXPECT_LT(glm::distance(xz(oak), vec2(-58.0f, 137.0f)), 1e-4f);
  EXPECT_EQ(xz(l.manre), vec2(-58.0f, 146.0f));
  const Spots& spots = *l.nodes.get<Spots>("manre_spots");
  for (int i = 0; i < 5; ++i) {
    const NpcSpot& s = spots.at("povo_" + std::to_string(i));
    const vec2 to_fire = vec2(-58.0f, 149.0f) - xz(s.pos);
    EXPECT_NEAR(glm::length(to_fire), 3.2f, 1e-3f);
    EXPECT_NEAR(std::remainder(s.yaw - std::atan2(to_fire.x, to_fire.y), TAU), 0.0, 1e-4);
  }
  const std::vector<vec3>& guests = points("visitante_spots");
  EXPECT_LT(glm::distance(xz(guests[1]), xz(oak) + vec2(0.0f, 3.5f)), 1e-4f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(l.npc("visitante_" + std::to_string(k))->home, guests[std::size_t(k)]);
  EXPECT_LT(glm::distance(xz(node("refeicao")->global_position()), xz(oak) + vec2(0.0f, 5.2f)), 1e-4f);
  EXPECT_LT(glm::distance(it("servir")->global_position(), node("refeicao")->global_position() + vec3(0.0f, 0.7f, 1.2f)),
            1e-4f);
  // Lot's tents by his camp on the plain, the lookout on its summit.
  for (Node3D* t : nodes_of("lo_tents")) EXPECT_LT(glm::distance(xz(t->global_position()), vec2(104, 92)), 4.5f);
  EXPECT_GT(l.areas[5].center.y, 15.0f);
}

// Every character's and animal's home, every interaction point and the spawn of one layout.
lum_test::Starts starts(AbraaoPlaces& l) { return lum_test::starts_of(l, {"abrao_herd", "lo_herd", "perdidas"}); }

// What of one layout starts inside a collider of the places.
Strings inside_walls(AbraaoPlaces& l) { return lum_test::inside_colliders(l, starts(l)); }

// The characters and animals of one layout that start within 0.8 m of another.
Strings on_another(AbraaoPlaces& l) {
  std::vector<std::pair<std::string, vec3>> who;
  for (const auto& w : starts(l))
    if (!l.nodes.node<Interactable>(w.first) && w.first != "spawn") who.push_back(w);
  Strings close;
  for (std::size_t i = 0; i < who.size(); ++i)
    for (std::size_t j = i + 1; j < who.size(); ++j)
      if (glm::distance(vec2(who[i].second.x, who[i].second.z), vec2(who[j].second.x, who[j].second.z)) < 0.8f)
        close.push_back(who[i].first + "~" + who[j].first);
  return close;
}

// No character, animal or interaction point starts inside a collider of the places: a house
// drawn at random never lands on the caravan, and nobody stands in a tree or a rock.
TEST_F(AbraaoSites, NobodyStartsInsideAWall) { EXPECT_EQ(inside_walls(loc()), Strings{}); }

// Nobody starts on top of another: every character's and animal's home keeps 0.8 m from the rest.
TEST_F(AbraaoSites, NobodyStartsOnAnother) {
  EXPECT_GT(starts(loc()).size(), 30u);
  EXPECT_EQ(on_another(loc()), Strings{});
}

// Whoever wanders in Harã keeps 1.5 m off the points the player uses there.
TEST_F(AbraaoSites, HaraWanderersKeepOffThePlayersPoints) {
  int wanderers = 0;
  for (const auto& [key, w] : loc().npcs.entries()) {
    NPC* n = w.get();
    if (!n || n->mode != "wander" || glm::distance(xz(n->home), xz(loc().hara)) > 40.0f) continue;
    ++wanderers;
    ASSERT_TRUE(n->keep_out) << key;
    for (const char* id : {"rebanho", "partir", "terraco", "tenda_1", "odre_2"}) {
      const vec2 p = xz(it(id)->global_position());
      EXPECT_TRUE(n->keep_out(p + vec2(1.2f, 0.0f))) << key << " " << id;
      EXPECT_GT(glm::distance(xz(n->global_position()), p), 1.5f - 1e-3f) << key << " " << id;
    }
  }
  EXPECT_GE(wanderers, 10);
}

// The places built from other seeds: only the towns' houses and villagers move, and whatever
// they draw keeps clear of the story's own spots, which were kept for them before.
class SeededPlaces : public AbraaoPlaces {
 public:
  explicit SeededPlaces(std::uint64_t s) : seed(s) {}
  std::uint64_t seed;
  BuildPlan _plan() override {
    BuildPlan p = AbraaoPlaces::_plan();
    p.seed = seed;
    return p;
  }
};

TEST_F(AbraaoSites, EverySeededLayoutKeepsItsSpotsClear) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    auto* l = S().scene->add<SeededPlaces>(seed);
    lum_test::run_task(S().tree, l, l->build(S().world, S().veg, [](float, const std::string&) {}));
    EXPECT_EQ(inside_walls(*l), Strings{});
    EXPECT_EQ(on_another(*l), Strings{});
    l->queue_free();
    S().tree.step_fixed();
  }
}

// The layout of one build: every node's name path and place, the areas and every collider.
TEST_F(AbraaoSites, TwoBuildsAreIdentical) { lum_test::expect_two_builds_identical(S()); }

}  // namespace
