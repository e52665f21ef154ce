// Noah's places on the generated land: the loading steps, the keys the director will read and
// the first form of everything, the ark's frame and what rides with it, the stalls, the sites'
// layouts, and the same layout on every build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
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
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_props.h"
#include "phases/noe/noe_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using P = NoeProps;

const std::filesystem::path kData = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "data";

// One generated world shared by the suite, with the places built on it and no director.
class NoeSites : public lum_test::PlacesSuite<NoeWorld, NoePlaces> {
 protected:
  static void SetUpTestSuite() { open("noe"); }
};

TEST_F(NoeSites, LoadingStepsGroupsAndCounts) {
  const std::vector<std::pair<float, std::string>> want = {{0.56f, "Fincando as estacas do estaleiro..."},
                                                           {0.58f, "Plantando a floresta de ciprestes..."},
                                                           {0.6f, "Erguendo a cidade dos homens..."}};
  lum_test::expect_loading_steps(S().reports, want);
  struct Count {
    const char* group;
    std::size_t lo, hi;
  };
  // The forest and the driftwood may run out of room; the quests need 6 wood, 4 tar, 6 food and
  // 6 pieces of driftwood.
  for (const Count& c : std::vector<Count>{{"madeira", 6, 12}, {"betume", 8, 8}, {"alimento", 6, 9},
                                           {"tronco", 6, 8}, {"plots", 3, 3}, {"stalls", 6, 6},
                                           {"vedar", 3, 3}, {"village_npcs", 9, 9}}) {
    ASSERT_TRUE(loc().groups.list(c.group)) << c.group;
    EXPECT_GE(loc().groups.list(c.group)->size(), c.lo) << c.group;
    EXPECT_LE(loc().groups.list(c.group)->size(), c.hi) << c.group;
  }
  const LocMap* animals = loc().groups.get<LocMap>("animals");
  ASSERT_TRUE(animals);
  EXPECT_EQ(animals->keys(), (Strings{"elefante", "camelo", "boi", "ovelha", "leao", "cervo"}));
  Strings areas;
  for (const ReachArea& a : loc().areas) areas.push_back(a.id);
  EXPECT_EQ(areas, (Strings{"estaleiro", "casa_noe", "floresta", "betume", "pomar", "cidade", "canteiro", "ararat"}));
  // The places the map never names get no area.
  for (const char* id : {"pastagem", "lago", "campos_secos"}) EXPECT_FALSE(loc().nodes.has(std::string("target_") + id));
}

// Every key the director and the automation modes read, of the kind they read it as.
TEST_F(NoeSites, KeyContract) {
  const LocMap& n = loc().nodes;
  Strings missing;
  auto need = [&](bool ok, const std::string& key) {
    if (!ok) missing.push_back(key);
  };
  for (const char* k : {"ark_rest", "ararat_rest"}) need(n.get<vec3>(k) != nullptr, k);
  need(n.get<vec3>("ark_inside") && *n.get<vec3>("ark_inside") == vec3(-11.5f, 1.25f, 0.0f), "ark_inside");
  need(n.get<float>("ararat_y") != nullptr, "ararat_y");
  need(n.get<ArkParts>("ark_parts") != nullptr, "ark_parts");
  need(n.node_list<OmniLight3D>("ark_lights").size() == 3, "ark_lights");
  need(n.get<std::vector<ColliderRef>>("ark_col_hull") && n.get<std::vector<ColliderRef>>("ark_col_hull")->size() == 1,
       "ark_col_hull");
  need(n.get<std::vector<ColliderRef>>("ark_col_walls") &&
           n.get<std::vector<ColliderRef>>("ark_col_walls")->size() == 7,
       "ark_col_walls");
  need(n.get<ColliderRef>("door_col") && n.get<ColliderRef>("door_col")->valid(), "door_col");
  need(n.get<ColliderRef>("altar_col") && n.get<ColliderRef>("altar_col")->valid(), "altar_col");
  need(n.get<std::vector<ColliderRef>>("cab_cols") && n.get<std::vector<ColliderRef>>("cab_cols")->size() == 5,
       "cab_cols");
  need(n.get<std::vector<AltarStoneNode>>("altar_stones") &&
           n.get<std::vector<AltarStoneNode>>("altar_stones")->size() == 7,
       "altar_stones");
  need(n.get<std::shared_ptr<Material>>("arco_mat") != nullptr, "arco_mat");
  for (const char* k : {"ararat_family", "ararat_homes"}) need(n.get<std::map<std::string, vec3>>(k) != nullptr, k);
  for (const char* k : {"ark_stakes", "door", "shutter", "ark_seat", "fogo", "fogo_betume", "fogo_ararat", "cidade",
                        "altar_root", "altar_marca", "cabana", "cab_base", "cab_walls", "cab_roof", "cab_details",
                        "cab_stakes", "cab_piles", "arco_iris"})
    need(n.node<Node3D>(k) != nullptr, k);
  for (const char* k : {"fogo_luz", "fogo_betume_luz", "fogo_ararat_luz"}) need(n.node<OmniLight3D>(k) != nullptr, k);
  need(n.node<StaticBody3D>("cidade_corpo") != nullptr, "cidade_corpo");
  Strings ids = {"obra", "vedar_0", "vedar_1", "vedar_2", "entrar", "deposito", "janela", "porta_sair", "altar_local",
                 "altar", "vinha_0", "vinha_1", "vinha_2"};
  for (int i = 0; i < 6; ++i) ids.push_back("baia_" + std::to_string(i));
  for (const char* sp : NoePlaces::SPECIES) ids.push_back(std::string("chamar_") + sp);
  for (const char* g : {"madeira", "betume", "alimento", "tronco"})
    for (const PickupEntry& e : list<PickupEntry>(g)) ids.push_back(e.key);
  for (const std::string& id : ids) {
    Interactable* i = it(id);
    need(i && i->id == id, id);
  }
  for (const char* k : NoePlaces::FAMILY) need(n.get<vec3>(std::string("home_") + k) != nullptr, k);
  for (const char* t : {"coleta", "vedar", "alimento", "animal", "baia", "roca", "coleta_tronco", "obra", "entrar",
                        "deposito", "janela", "porta_sair", "altar_local", "altar", "parceiro", "estaleiro",
                        "canteiro", "ararat"})
    need(n.node<Node3D>(std::string("target_") + t) != nullptr, std::string("target_") + t);
  EXPECT_EQ(missing, Strings{});

  // The characters: the family, Sem again as the partner, the neighbours and the residents.
  Strings keys = loc().npcs.keys();
  std::sort(keys.begin(), keys.end());
  Strings want = {"cam",     "esposa",    "jafe",      "nora_0",    "nora_1",    "nora_2",
                  "parceiro", "sem",      "vizinho1",  "vizinho2",  "vizinho3"};
  for (int i = 0; i < 6; ++i) want.push_back("morador_" + std::to_string(i));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(keys, want);
  EXPECT_EQ(loc().npc("sem"), loc().npc("parceiro"));
  struct Person {
    const char* key;
    const char* id;
    const char* name;
    bool talks;
  };
  for (const Person& p : std::vector<Person>{{"sem", "sem", "Sem", true},
                                             {"cam", "cam", "Cam", true},
                                             {"jafe", "jafe", "Jafé", true},
                                             {"esposa", "esposa", "Esposa de Noé", true},
                                             {"nora_0", "nora", "", false},
                                             {"nora_2", "nora", "", false},
                                             {"vizinho1", "vizinho1", "Zombador", true},
                                             {"vizinho3", "vizinho3", "Tecelã", true},
                                             {"morador_0", "morador", "", true}}) {
    const NPC* c = loc().npc(p.key);
    ASSERT_TRUE(c) << p.key;
    EXPECT_EQ(c->npc_id, p.id) << p.key;
    EXPECT_EQ(c->display_name, p.name) << p.key;
    EXPECT_EQ(c->talkable, p.talks) << p.key;
    EXPECT_EQ(c->show_name, *p.name != 0) << p.key;
  }
  EXPECT_EQ(loc().npc("morador_0")->mode, "sit");
  EXPECT_EQ(loc().npc("morador_5")->mode, "wander");
  EXPECT_EQ(loc().npc("cam")->mode, "wander");
}

// As built, before any director: the ark whole and closed, the yard and sites shown, the
// staged things of Ararat hidden and their colliders off.
TEST_F(NoeSites, FirstForms) {
  for (const auto& [key, part] : *loc().nodes.get<ArkParts>("ark_parts")) EXPECT_TRUE(part.get()->is_visible()) << key;
  EXPECT_EQ(loc().nodes.get<ArkParts>("ark_parts")->size(), 21u);
  EXPECT_EQ(node("door")->rotation(), vec3(0.0f));
  EXPECT_EQ(node("shutter")->rotation(), vec3(0.0f));
  for (const char* k : {"ark_col_hull", "ark_col_walls", "cab_cols"})
    for (const ColliderRef& c : *loc().nodes.get<std::vector<ColliderRef>>(k))
      EXPECT_EQ(c.enabled(), std::string(k) != "cab_cols") << k;
  EXPECT_TRUE(loc().nodes.get<ColliderRef>("door_col")->enabled());
  EXPECT_FALSE(loc().nodes.get<ColliderRef>("altar_col")->enabled());
  for (const ArkStall& s : list<ArkStall>("stalls")) EXPECT_FALSE(s.hay.get()->is_visible()) << s.index;
  for (const AltarStoneNode& s : *loc().nodes.get<std::vector<AltarStoneNode>>("altar_stones"))
    EXPECT_FALSE(s.mesh.get()->is_visible());
  struct Shown {
    const char* key;
    bool visible;
  };
  for (const Shown& r : std::vector<Shown>{{"ark_stakes", true}, {"fogo", true}, {"fogo_betume", true},
                                           {"fogo_ararat", true}, {"cidade", true}, {"altar_marca", true},
                                           {"cab_stakes", true}, {"cab_base", false}, {"cab_walls", false},
                                           {"cab_roof", false}, {"cab_details", false}, {"cab_piles", false},
                                           {"arco_iris", false}})
    EXPECT_EQ(node(r.key)->is_visible(), r.visible) << r.key;
  EXPECT_EQ(loc().nodes.get<std::shared_ptr<Material>>("arco_mat")->get()->albedo.a, 0.0f);
  EXPECT_TRUE(node("arco_iris")->is_in_group("sempre_visivel"));
  for (const PlotEntry& p : list<PlotEntry>("plots")) {
    EXPECT_TRUE(p.look("marker")->is_visible());
    EXPECT_FALSE(p.look("tilled")->is_visible());
    EXPECT_FALSE(p.look("vine")->is_visible());
    EXPECT_EQ(p.it.get()->condition, "never");
  }
  for (const PickupEntry& e : list<PickupEntry>("madeira")) {
    EXPECT_TRUE(e.holder()->is_visible());
    EXPECT_FALSE(std::any_cast<Weak<MeshInstance3D>>(e.extra.at("stump")).get()->is_visible());
  }

  // The interaction points' first prompts and conditions, their effects aside.
  for (const lum_test::PointRow& p : std::vector<lum_test::PointRow>{
           {"obra", "", "never", "", "", "Use_Item", 3.2f},
           {"vedar_0", "Vedar a popa com betume", "stage:arca:4&!flag:vedado_0", "vedar", "", "Use_Item", 3.0f},
           {"vedar_1", "Vedar o meio do casco com betume", "stage:arca:4&!flag:vedado_1", "vedar", "", "Use_Item", 3.0f},
           {"vedar_2", "Vedar a proa com betume", "stage:arca:4&!flag:vedado_2", "vedar", "", "Use_Item", 3.0f},
           {"entrar", "Chamar a família e entrar na arca", "stage:animais:3", "", "entrar_arca", "", 3.4f},
           {"deposito", "Guardar o alimento no depósito", "stage:animais:1", "", "", "PickUp", 3.0f},
           {"janela", "", "never", "", "", "Interact", 2.6f},
           {"porta_sair", "Abrir a porta da arca", "stage:recomeco:0", "", "", "Interact", 2.8f},
           {"baia_3", "", "never", "", "", "Interact", 2.2f},
           {"altar_local", "Erguer um altar ao Senhor", "stage:recomeco:2", "", "construir_altar", "PickUp", 3.0f},
           {"altar", "Oferecer ações de graças", "stage:recomeco:3", "", "oracao", "Interact", 3.2f},
           {"chamar_elefante", "Chamar o casal de elefantes", "never", "chamar:elefante", "", "Interact", 3.6f},
           {"chamar_leao", "Chamar o casal de leões", "never", "chamar:leao", "", "Interact", 2.8f},
           {"vinha_1", "", "never", "", "", "Interact", 2.0f},
           {"cipreste_0", "Cortar madeira de cipreste", "need:arca:coletar:madeira&!flag:col_cipreste_0",
            "coletar:madeira", "", "1H_Melee_Attack_Chop", 2.6f},
           {"betume_7", "Recolher um pote de betume", "need:arca:coletar:betume&!flag:col_betume_7", "coletar:betume",
            "", "PickUp", 2.2f},
           {"fruto_0", "Colher frutos", "need:animais:coletar:alimento&!flag:col_fruto_0", "coletar:alimento", "",
            "PickUp", 2.2f},
           {"trigo_3", "Recolher trigo", "need:animais:coletar:alimento&!flag:col_trigo_3", "coletar:alimento", "",
            "PickUp", 2.2f},
           {"tronco_0", "Juntar a madeira", "need:cultivo:coletar:tronco&!flag:col_tronco_0", "coletar:tronco", "",
            "PickUp", 2.3f},
       })
    lum_test::expect_point(loc(), p, false);
  EXPECT_EQ(it("vedar_1")->fx, Strings{"flag:vedado_1"});
  const auto spots = list<TaskSpotEntry>("vedar");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spots[std::size_t(i)].index, i);
    EXPECT_EQ(spots[std::size_t(i)].it.get(), it("vedar_" + std::to_string(i)));
  }
}

// The ark rests clear of the highest ground under its footprint; the points made on the
// shipyard's ground ride with it at their ark-local height, the points inside at theirs, and
// the stakes, the yard and the target points stay behind.
TEST_F(NoeSites, TheArkAndWhatRidesWithIt) {
  NoePlaces& l = loc();
  const vec3 rest = *l.nodes.get<vec3>("ark_rest");
  EXPECT_EQ(l.ark->global_position(), rest);
  EXPECT_EQ(l.ark->name(), "Arca");
  EXPECT_EQ(xz(rest), vec2(0.0f, -4.0f));
  float hi = -1e9f;
  for (float x = -21.0f; x <= 21.0f; x += 10.5f)
    for (float z : {-4.8f, 0.0f, 4.8f}) hi = std::max(hi, world().get_height(x, -4.0f + z));
  EXPECT_NEAR(rest.y, hi + 0.5f, 1e-4f);
  for (float x = -21.0f; x <= 21.0f; x += 1.0f)
    for (float z = -4.8f; z <= 4.8f; z += 1.2f) EXPECT_LT(world().get_height(x, -4.0f + z), rest.y + 0.05f);

  struct Local {
    const char* id;
    vec3 local;
  };
  const float y_obra = world().get_height(8.5f, 6.0f) + 0.8f - rest.y;
  std::vector<Local> riders = {{"obra", {8.5f, y_obra, 10.0f}},
                               {"entrar", {0.0f, world().get_height(0.0f, 5.8f) + 0.8f - rest.y, 9.8f}},
                               {"vedar_0", {-14.0f, world().get_height(-14.0f, 2.4f) + 0.8f - rest.y, 6.4f}},
                               {"vedar_2", {14.0f, world().get_height(14.0f, 2.4f) + 0.8f - rest.y, 6.4f}},
                               {"deposito", {15.0f, 2.0f, 0.0f}},
                               {"janela", {-15.0f, 2.0f, -3.0f}},
                               {"porta_sair", {0.0f, 2.0f, 3.2f}},
                               // elephant: x - w/4 toward the stern, 0.95 m off the centre line on its side
                               {"baia_0", {-7.33f - 1.8f, 2.0f, -0.95f}},
                               {"baia_4", {-4.05f - 1.125f, 2.0f, 0.95f}}};
  for (const Local& r : riders) EXPECT_LT(glm::distance(it(r.id)->global_position(), l.ark_point(r.local)), 1e-3f) << r.id;
  EXPECT_LT(glm::distance(node("door")->position(), P::HINGE), 1e-5f);
  EXPECT_LT(glm::distance(node("shutter")->position(), vec3(-15.0f, 5.9f, -4.82f)), 1e-5f);
  EXPECT_LT(glm::distance(node("ark_seat")->position(), vec3(-15.6f, 1.2f, 0.9f)), 1e-5f);
  const vec3 stay_target = node("target_vedar")->global_position();
  const vec3 stakes = node("ark_stakes")->global_position();

  // Carried to the summit and back.
  const vec3 summit = *l.nodes.get<vec3>("ararat_rest");
  l.ark->set_position(summit);
  for (const Local& r : riders) EXPECT_LT(glm::distance(it(r.id)->global_position(), l.ark_point(r.local)), 1e-3f) << r.id;
  EXPECT_LT(glm::distance(it("obra")->global_position(), summit + vec3(8.5f, y_obra, 10.0f)), 1e-3f);
  for (const ArkStall& s : list<ArkStall>("stalls")) EXPECT_EQ(s.hay.get()->parent(), l.ark);
  EXPECT_LT(glm::distance(l.ark_ground({0.0f, 8.6f}), world().ground(summit.x, summit.z + 8.6f)), 1e-3f);
  EXPECT_EQ(node("target_vedar")->global_position(), stay_target);
  EXPECT_EQ(node("ark_stakes")->global_position(), stakes);
  l.ark->set_position(rest);
}

// On a slope the keel clears the highest of the samples under the footprint, which here is a
// corner, not the middle; the points made on the ground keep the height of the ground there.
class SlopedNoeWorld : public NoeWorld {
 protected:
  void _build_heights() override {
    heights.assign(std::size_t(N) * N, 0.0f);
    for (int iz = 0; iz < N; ++iz)
      for (int ix = 0; ix < N; ++ix) heights[index(ix, iz)] = 6.0f + 0.08f * float(ix - HALF) + 0.05f * float(iz - HALF);
  }
  void _carve_lake_and_river() override {}
};

TEST(NoeSlope, TheArkClearsTheHighestGroundUnderIt) {
  SceneTree tree;
  Game::set_platform("linux");
  const std::filesystem::path home = user_data_dir() / "scratch" / "NoeSlope";
  std::filesystem::create_directories(home);
  Game* game = Game::install(tree, {}, Game::Config{home, kData});
  game->set_phase("noe");
  Node* scene = tree.set_scene(std::make_unique<Node>("Main"));
  auto* world = scene->add<SlopedNoeWorld>();
  auto* places = scene->add<NoePlaces>();
  bool done = false;
  auto load = [](World* w, NoePlaces* l, bool* d) -> Task<void> {
    co_await w->generate({});
    co_await l->build(w, nullptr, {});
    *d = true;
  };
  scene->start(load(world, places, &done));
  for (int i = 0; i < 400 && !done; ++i) tree.step_fixed();
  ASSERT_TRUE(done);
  const vec3 rest = *places->nodes.get<vec3>("ark_rest");
  // The highest corner of the 42 x 9.6 m footprint centred at (0, -4): x +21, z +0.8.
  EXPECT_NEAR(rest.y, world->get_height(21.0f, 0.8f) + 0.5f, 1e-3f);
  EXPECT_GT(rest.y, world->get_height(0.0f, -4.0f) + 2.0f);
  EXPECT_NEAR(places->nodes.node<Node3D>("obra")->global_position().y, world->get_height(8.5f, 6.0f) + 0.8f, 1e-3f);
  EXPECT_NEAR(places->nodes.node<Node3D>("vedar_0")->global_position().y, world->get_height(-14.0f, 2.4f) + 0.8f, 1e-3f);
  Game::set_platform("");
}

// The colliders leave the doorway as the only gap, and the door leaf fills it while upright.
TEST_F(NoeSites, TheDoorwayIsTheOnlyGap) {
  const auto walls = *loc().nodes.get<std::vector<ColliderRef>>("ark_col_walls");
  auto box = [](const ColliderRef& c) {
    const ShapeInfo s = c.body.get()->shape_info(c.index);
    return std::pair(s.global.origin, s.extents);
  };
  const vec3 rest = *loc().nodes.get<vec3>("ark_rest");
  // Along the door side at mid height, the wall's two pieces end at the doorway's jambs.
  const auto [stern_c, stern_e] = box(walls[0]);
  const auto [bow_c, bow_e] = box(walls[1]);
  EXPECT_NEAR(stern_c.x + stern_e.x / 2 - rest.x, -P::DOOR_HALF, 1e-4f);
  EXPECT_NEAR(bow_c.x - bow_e.x / 2 - rest.x, P::DOOR_HALF, 1e-4f);
  EXPECT_NEAR(stern_c.x - stern_e.x / 2 - rest.x, -P::END_X, 1e-4f);
  const auto [lintel_c, lintel_e] = box(walls[2]);
  EXPECT_NEAR(lintel_c.y - lintel_e.y / 2 - rest.y, P::DOOR_TOP, 1e-4f);
  EXPECT_NEAR(lintel_c.y + lintel_e.y / 2 - rest.y, P::WALL_TOP, 1e-4f);
  const auto [door_c, door_e] = box(*loc().nodes.get<ColliderRef>("door_col"));
  EXPECT_GT(door_e.x, 2 * P::DOOR_HALF);
  EXPECT_NEAR(door_c.y - rest.y, P::HINGE.y + P::DOOR_LEN / 2, 1e-4f);
  EXPECT_GE(door_c.y + door_e.y / 2 - rest.y, P::DOOR_TOP - 0.1f);
  EXPECT_NEAR(door_c.z - rest.z, P::HINGE.z, 1e-4f);
}

TEST_F(NoeSites, StallsFollowTheirRows) {
  const auto stalls = list<ArkStall>("stalls");
  ASSERT_EQ(stalls.size(), 6u);
  for (const ArkStall& s : stalls) {
    const StallRow& row = P::STALLS[s.index];
    EXPECT_EQ(s.species, row.species);
    EXPECT_EQ(s.side, float(row.side));
    EXPECT_EQ(s.spot_m, vec3(row.x - 0.22f * row.width, 1.2f, row.side * 3.05f));
    EXPECT_EQ(s.spot_f, vec3(row.x + 0.22f * row.width, 1.2f, row.side * 3.05f));
    EXPECT_EQ(s.gate, vec3(row.x, 1.2f, row.side * P::AISLE));
    EXPECT_LT(glm::distance(s.hay.get()->position(), vec3(row.x - row.width / 4, 1.2f, row.side * 1.8f)), 1e-5f);
    EXPECT_EQ(s.it.get(), it("baia_" + std::to_string(s.index)));
    // The big beasts on the window side, the small ones by the door.
    const std::string sp = s.species;
    EXPECT_EQ(s.side < 0, sp == "elefante" || sp == "camelo" || sp == "boi") << sp;
  }
}

TEST_F(NoeSites, SitesAndThePeopleInThem) {
  NoePlaces& l = loc();
  // The shipyard: the hero starts facing Sem, who stands by the ark; the sons keep their homes.
  const vec3 sem = *l.nodes.get<vec3>("home_sem");
  EXPECT_LT(glm::distance(xz(sem), vec2(-3.0f, 14.0f)), 1e-4f);
  EXPECT_LT(glm::distance(xz(l.spawn_pos), vec2(2.5f, 19.0f)), 1e-4f);
  EXPECT_NEAR(l.spawn_pos.y, world().get_height(2.5f, 19.0f) + 0.1f, 1e-4f);
  const vec3 d = sem - l.spawn_pos;
  EXPECT_NEAR(l.spawn_yaw, std::atan2(-d.x, -d.z), 1e-5f);
  EXPECT_EQ(l.title_focus, l.shipyard + vec3(0.0f, 5.0f, 0.0f));

  // The tar pots stand a metre out from their pools, two to a pool.
  const auto pots = list<PickupEntry>("betume");
  for (std::size_t i = 0; i < pots.size(); ++i) {
    const TarPool& pool = NoeWorld::TAR_POOLS[i / 2];
    EXPECT_NEAR(glm::distance(xz(pots[i].holder()->global_position()), pool.c), pool.r + 1.0f, 1e-3f) << i;
    EXPECT_EQ(pots[i].key, "betume_" + std::to_string(i));
  }
  // Cut trees leave stumps where they stood; the forest's trees are scaled as drawn.
  for (const PickupEntry& e : list<PickupEntry>("madeira")) {
    const auto* stump = std::any_cast<Weak<MeshInstance3D>>(&e.extra.at("stump"));
    const float scale = std::any_cast<float>(e.extra.at("scale"));
    EXPECT_LT(glm::distance(xz(stump->get()->global_position()), xz(e.holder()->global_position())), 1e-4f);
    EXPECT_GE(scale, 1.0f);
    EXPECT_LE(scale, 1.25f);
    EXPECT_FLOAT_EQ(e.holder()->scale().x, scale);
    EXPECT_LT(glm::distance(xz(e.holder()->global_position()), world().place_xz("floresta")), 18.0f + 1e-3f);
    // The trunk's collider stays when the tree is cut: the stump stands on it.
    int trunks = 0;
    for (std::size_t i = 0; i < l.body()->shape_count(); ++i) {
      const ShapeInfo sh = l.body()->shape_info(int(i));
      trunks += sh.kind == ShapeKind::Cylinder && std::abs(sh.extents.x - 0.3f) < 1e-4f &&
                glm::distance(xz(sh.global.origin), xz(e.holder()->global_position())) < 1e-3f;
    }
    EXPECT_EQ(trunks, 1) << e.key;
    // Its crown holds the camera off, above the hero's head.
    const auto& [crowns, index] = std::any_cast<std::pair<Weak<StaticBody3D>, int>>(e.extra.at("crown"));
    ASSERT_TRUE(crowns.get()) << e.key;
    ASSERT_GE(index, 0) << e.key;
    EXPECT_EQ(crowns.get()->collision_layer(), CAMERA_ONLY_LAYER);
    const ShapeInfo sh = crowns.get()->shape_info(index);
    EXPECT_TRUE(sh.enabled);
    EXPECT_LT(glm::distance(xz(sh.global.origin), xz(e.holder()->global_position())), 1e-3f);
    EXPECT_GT(sh.global.origin.y - sh.extents.y / 2, e.holder()->global_position().y + 2.0f);
  }
  // The daughters-in-law ring the camp's fire.
  const vec2 camp = world().place_xz("casa_noe");
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(glm::distance(xz(*l.nodes.get<vec3>("home_nora_" + std::to_string(i))), camp + vec2(0.0f, 1.5f)),
                4.0f, 1e-3f);
  // The pairs wait in their fields, the call point riding on the male.
  for (const char* sp : NoePlaces::SPECIES) {
    const AnimalPair* p = l.groups.get<LocMap>("animals")->get<AnimalPair>(sp);
    ASSERT_TRUE(p) << sp;
    const vec2 f = NoePlaces::FIELD().at(sp);
    EXPECT_LT(glm::distance(xz(p->m.get()->global_position()), f + vec2(-1.2f, 0.0f)), 1e-4f) << sp;
    EXPECT_LT(glm::distance(xz(p->f.get()->global_position()), f + vec2(1.2f, 0.6f)), 1e-4f) << sp;
    EXPECT_EQ(p->it.get()->parent(), p->m.get()) << sp;
    EXPECT_EQ(p->it.get(), it(std::string("chamar_") + sp));
    EXPECT_EQ(p->m.get()->home, p->m.get()->global_position());
  }
  EXPECT_FLOAT_EQ(it("chamar_elefante")->position().y, 2.2f);
  EXPECT_FLOAT_EQ(it("chamar_camelo")->position().y, 1.8f);
  EXPECT_FLOAT_EQ(it("chamar_cervo")->position().y, 1.0f);

  // The city: its houses and their colliders all in its own node and body.
  Node3D* city = node("cidade");
  int houses = 0;
  for (const auto& c : city->children()) houses += dynamic_cast<MeshInstance3D*>(c.get()) != nullptr;
  EXPECT_GE(houses, 8 + 4);  // the houses, the table, the canopy, the two stalls
  EXPECT_LE(houses, NoePlaces::CITY_HOUSES + 4);
  EXPECT_GT(l.nodes.node<StaticBody3D>("cidade_corpo")->shape_count(), std::size_t(houses - 4));

  // Ararat: the family ring the fire, the pairs' homes, the rainbow over the valley.
  const vec2 ar = world().place_xz("ararat");
  const auto& family = *l.nodes.get<std::map<std::string, vec3>>("ararat_family");
  EXPECT_EQ(family.size(), 7u);
  for (const auto& [k, p] : family) EXPECT_NEAR(glm::distance(xz(p), ar + vec2(4.0f, 19.0f)), 3.4f, 1e-3f) << k;
  const auto& homes = *l.nodes.get<std::map<std::string, vec3>>("ararat_homes");
  EXPECT_LT(glm::distance(xz(homes.at("cervo")), ar + vec2(8.0f, 32.0f)), 1e-4f);
  EXPECT_LT(glm::distance(node("arco_iris")->global_position(), vec3(ar.x, l.ararat.y - 42.0f, ar.y + 175.0f)), 1e-4f);
  const vec3 ar_rest = *l.nodes.get<vec3>("ararat_rest");
  EXPECT_LT(glm::distance(xz(ar_rest), ar + vec2(0.0f, -8.0f)), 1e-4f);
  EXPECT_GT(ar_rest.y, world().get_height(ar.x, ar.y - 8.0f) + 0.35f - 1e-4f);
  // The cabin's colliders leave a 1.1 m door gap in the front wall.
  const auto cols = *l.nodes.get<std::vector<ColliderRef>>("cab_cols");
  const ShapeInfo left = cols[3].body.get()->shape_info(cols[3].index);
  const ShapeInfo right = cols[4].body.get()->shape_info(cols[4].index);
  EXPECT_NEAR((right.global.origin.x - right.extents.x / 2) - (left.global.origin.x + left.extents.x / 2), 1.1f, 1e-4f);
  for (const PickupEntry& e : list<PickupEntry>("tronco")) {
    const float r = glm::distance(xz(e.holder()->global_position()), ar + vec2(0.0f, 12.0f));
    EXPECT_GE(r, 8.0f - 1e-3f);
    EXPECT_LE(r, 26.0f + 1e-3f);
  }
}

// No two reserved things share ground: every pickup, stall of trees and house keeps its disc.
TEST_F(NoeSites, PickupsStandApart) {
  std::vector<vec2> at;
  for (const char* g : {"madeira", "betume", "tronco"})
    for (const PickupEntry& e : list<PickupEntry>(g)) at.push_back(xz(e.holder()->global_position()));
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j) EXPECT_GT(glm::distance(at[i], at[j]), 1.7f) << i << " " << j;
}

// The layout of one build: every node's name path and place, the areas and every collider.
TEST_F(NoeSites, TwoBuildsAreIdentical) { lum_test::expect_two_builds_identical(S()); }

}  // namespace
