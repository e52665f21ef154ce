// David's places on the generated land: the loading steps, the keys the director will read with
// their kinds and counts, the interaction points, the points the layout fixes, and the same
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
#include "engine/physics/physics_world.h"
#include "game/game.h"
#include "missions/mission_director.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

// One generated world shared by the suite, with the places built on it and no director.
class DaviSites : public lum_test::PlacesSuite<DaviWorld, DaviPlaces> {
 protected:
  // The build runs once for the suite, so a test that changed a node would change it for those
  // after it.
  static void SetUpTestSuite() { open("davi"); }
};

TEST_F(DaviSites, LoadingStepsGroupsAndAreas) {
  // Progress fraction and caption of each step, in the order they are reported while the places
  // are built.
  const std::vector<std::pair<float, std::string>> want = {{0.56f, "Construindo Belém e as pastagens..."},
                                                           {0.58f, "Erguendo Gibeá e os acampamentos do vale..."},
                                                           {0.6f, "Preparando En-Gadi e Jerusalém..."}};
  lum_test::expect_loading_steps(S().reports, want);
  // The director's counters depend on these sizes: 4 strays and 6 sheep of the herd make the ten
  // that follow the hero, and "x/5" for the stones needs exactly five.
  const lum_test::GroupCount counts[] = {{"ovelhas", 4}, {"rebanho", 6}, {"presentes", 3}, {"pedras", 5},
                                         {"irmaos", 7}, {"soldados", 6}, {"filisteus", 6}, {"companheiros", 4},
                                         {"levitas", 3}, {"carregadores", 4}, {"povo", 5}, {"salmos", 3},
                                         {"guardas_saul", 3}};
  lum_test::expect_groups(loc(), counts);
  // The cave's area is centred half a metre behind cave_pos, against the direction of cave_fwd, so
  // it is computed from the built cave and not written as a number.
  const vec2 cave = xz(loc().cave_pos - 0.5f * loc().cave_fwd);
  // Centres are given in x and z. The valley's centre is taken from the brook's own curve at z =
  // 10, so it moves with the brook if that curve changes.
  const lum_test::AreaRow areas[] = {{"pasto", {60, 150}, 18}, {"fonte", {84, 112}, 9}, {"belem", {-4, 120}, 15},
                                     {"gibea", {-30, -110}, 11}, {"acampamento", {-100, 10}, 14},
                                     {"vale", {DaviWorld::brook_x(10.0f), 10}, 8}, {"engedi", {148, 10}, 14},
                                     {"caverna", cave, 3.6f}, {"obede", {22, -42}, 10},
                                     {"jerusalem", {70, -110}, 22}};
  lum_test::expect_areas(loc(), areas);
}

// Every key the director and the automation modes read, of the kind and count they read it as.
TEST_F(DaviSites, KeyContract) {
  const LocMap& n = loc().nodes;
  Strings missing;
  // Failures are gathered by name instead of stopping at the first, so one run lists every key
  // that is absent or of the wrong size.
  auto need = [&](bool ok, const std::string& key) {
    if (!ok) missing.push_back(key);
  };
  for (const char* k : {"pen_pasto", "fonte_herd", "leao_home", "leao_fuga", "cordeirinho_home", "filisteus_fuga",
                        "arca_home", "arca_tenda", "praca"})
    need(n.get<vec3>(k) != nullptr, k);
  struct Sized {
    const char* key;
    std::size_t n;
  };
  // The procession has 8 points, hence 7 legs for the Ark to walk.
  for (const Sized& s : {Sized{"rebanho_homes", 6}, Sized{"levitas_home", 3}, Sized{"procissao", 8}}) {
    const auto* l = n.get<std::vector<vec3>>(s.key);
    // The pointer is tested before the size, so an absent key is reported and not dereferenced.
    need(l && l->size() == s.n, s.key);
  }
  for (const char* k : {"servo_fonte", "servo_home", "saul_gibea", "jonatas_gibea", "jonatas_ezel", "saul_camp",
                        "jonatas_camp", "golias_home", "escudeiro_home", "saul_caverna", "saul_fora", "mefi_mesa",
                        "mefi_lodebar"})
    need(n.get<NpcSpot>(k) != nullptr, k);
  // List lengths follow the groups that use them: 7 places for the seven brothers, and 4 seats and
  // 4 places in the cave for the four companions. A shorter list would leave somebody without a
  // spot.
  for (const Sized& s : {Sized{"irmaos_fila", 7}, Sized{"irmaos_casa", 7}, Sized{"camp_irmaos", 3},
                         Sized{"filisteus_linha", 6}, Sized{"engedi_seats", 4}, Sized{"cave_back", 4},
                         Sized{"guardas_saul_spots", 3}}) {
    const auto* l = n.get<std::vector<NpcSpot>>(s.key);
    need(l && l->size() == s.n, s.key);
  }
  for (const char* k : {"fogo_pasto", "fogo_acampamento", "leao_animal", "cordeirinho_animal", "arca_node", "pao_pilha"})
    need(n.node<Node3D>(k) != nullptr, k);
  Strings its = {"harpa", "leao", "cordeirinho", "uncao", "salmo_0", "harpa_palacio", "golias", "fonte_engedi",
                 "saul_dormindo", "salmo_1", "arca", "dancar", "orar_arca", "salmo_2", "mesa_rei"};
  // The comma joins two pushes in one loop body, giving pedra_0, pao_0, pedra_1 and so on. The
  // order does not matter here because each id is looked up on its own.
  for (int i = 0; i < 5; ++i) its.push_back("pedra_" + std::to_string(i)), its.push_back("pao_" + std::to_string(i));
  for (int i = 0; i < 4; ++i) its.push_back("ovelha_" + std::to_string(i)), its.push_back("agua_" + std::to_string(i));
  for (int i = 0; i < 3; ++i) its.push_back("presente_" + std::to_string(i)), its.push_back("levita_" + std::to_string(i));
  for (const std::string& k : its) need(it(k) != nullptr, k);
  // The names are listed without their prefix: "golias" is looked up as target_golias.
  for (const char* t : {"ovelhas", "pasto",    "harpa",   "leao",         "cordeirinho", "fonte",        "jesse",
                        "samuel",  "uncao",    "eliabe",  "presentes",    "belem",       "saul",         "harpa_palacio",
                        "jonatas", "gibea",    "salmo",   "acampamento",  "riacho",      "golias",       "vale",
                        "fonte_engedi", "companheiros", "engedi", "saul_dormindo", "caverna", "arca",    "levitas",
                        "obede",   "orar_arca", "mesa_rei", "nata",        "ziba",        "povo",         "jerusalem",
                        "mefibosete"})
    need(node(std::string("target_") + t) != nullptr, std::string("target_") + t);
  // Comparing with an empty list makes a failure print the names that are missing.
  EXPECT_EQ(missing, Strings{});
  // The fires keep their light but leave no key for it.
  EXPECT_FALSE(n.has("fogo_pasto_luz"));
  EXPECT_FALSE(n.has("fogo_acampamento_luz"));

  // The comparison at the end is between ordered lists, so a character registered earlier or later
  // than expected fails the test just like a missing one.
  Strings want_npcs = {"jesse", "samuel", "eliabe"};
  // The numbers start at 1 because Eliabe, under his own key, is the first of the seven brothers.
  for (int i = 1; i <= 6; ++i) want_npcs.push_back("irmao_" + std::to_string(i));
  want_npcs.push_back("servo");
  for (int i = 0; i < 4; ++i) want_npcs.push_back("aldeao_" + std::to_string(i));
  // The guards at Gibeá are numbered 0 and 2. There is no key for 1, so code that walks the
  // numbers has to allow for the gap.
  for (const char* k : {"saul", "jonatas", "servo_saul", "guarda_gibea_0", "guarda_gibea_2"}) want_npcs.push_back(k);
  for (int i = 0; i < 6; ++i) want_npcs.push_back("soldado_" + std::to_string(i));
  for (int i = 0; i < 6; ++i) want_npcs.push_back("filisteu_" + std::to_string(i));
  want_npcs.push_back("golias");
  want_npcs.push_back("escudeiro");
  for (int i = 0; i < 4; ++i) want_npcs.push_back("companheiro_" + std::to_string(i));
  for (int i = 0; i < 3; ++i) want_npcs.push_back("guarda_saul_" + std::to_string(i));
  want_npcs.push_back("obede");
  for (int i = 0; i < 3; ++i) want_npcs.push_back("levita_" + std::to_string(i));
  for (int i = 0; i < 4; ++i) want_npcs.push_back("carregador_" + std::to_string(i));
  want_npcs.push_back("nata");
  want_npcs.push_back("ziba");
  for (int i = 0; i < 5; ++i) want_npcs.push_back("povo_" + std::to_string(i));
  for (const char* k : {"mefibosete", "lodebar_0", "lodebar_1"}) want_npcs.push_back(k);
  EXPECT_EQ(loc().npcs.keys(), want_npcs);
  EXPECT_EQ(nodes_of<NPC>("irmaos").front(), loc().npc("eliabe"));
  // These targets are the character or object itself and not a separate marker, so they move along
  // when Golias, the Ark or the lion moves.
  EXPECT_EQ(node("target_golias"), static_cast<Node3D*>(loc().npc("golias")));
  EXPECT_EQ(node("target_arca"), node("arca_node"));
  EXPECT_EQ(node("target_leao"), node("leao_animal"));
}

TEST_F(DaviSites, InteractionPoints) {
  // The columns are id, prompt, condition, event, dialogue, animation, reach and effects. ovelha_2
  // asks for its own flag to be unset and raises that flag as its effect, so it can be used once.
  // dancar has no effect listed, although its condition reads dancando: that flag is raised
  // elsewhere. pao_0 carries a dialogue and pao_4 does not, so the thanks are not repeated with
  // each loaf.
  const lum_test::PointRow rows[] = {
      {"ovelha_2", "Chamar a ovelha", "stage:pastor:0&!flag:ovelha_2", "reunir:ovelha", "", "Interact", 2.4f,
       {"flag:ovelha_2"}},
      {"harpa", "Tocar a harpa e cantar ao Senhor", "stage:pastor:4", "", "harpa", "", 2.6f, {}},
      {"leao", "Afugentar o leão com o cajado", "stage:pastor:2", "", "leao", "1H_Melee_Attack_Chop", 3.4f, {}},
      {"cordeirinho", "Pegar o cordeirinho no colo", "stage:pastor:3", "", "cordeirinho", "PickUp", 2.6f, {}},
      {"uncao", "Ajoelhar-se diante do profeta Samuel", "stage:uncao:2", "", "uncao", "", 2.6f, {}},
      {"presente_2", "Pegar o cabrito", "need:palacio:coletar:presente&!flag:col_presente_2", "coletar:presente", "",
       "PickUp", 2.0f, {"flag:col_presente_2"}},
      {"salmo_0", "Rezar um Salmo olhando o céu", "active:salmos&!flag:salmo_0", "salmo", "salmo_0", "", 2.8f,
       {"flag:salmo_0"}},
      {"harpa_palacio", "Tocar a harpa para o rei", "stage:palacio:3", "", "harpa_saul", "", 2.4f, {}},
      {"pedra_4", "Escolher uma pedra lisa", "need:golias:coletar:pedra&!flag:col_pedra_4", "coletar:pedra", "",
       "PickUp", 2.0f, {"flag:col_pedra_4"}},
      {"golias", "Enfrentar Golias em nome do Senhor", "stage:golias:5", "", "golias", "", 7.0f, {}},
      {"fonte_engedi", "Encher o odre na fonte", "stage:caverna:2&!flag:carregando_agua", "draw:agua", "", "PickUp",
       2.8f, {"flag:carregando_agua"}},
      {"agua_3", "Dar água", "stage:caverna:2&flag:carregando_agua&!flag:bebeu_3", "dar_agua", "", "Interact", 2.4f,
       {"flag:bebeu_3"}},
      {"saul_dormindo", "Aproximar-se do rei em silêncio", "stage:caverna:4", "", "saul_dormindo", "", 2.6f, {}},
      {"salmo_1", "Rezar um Salmo no refúgio da caverna", "active:salmos&!flag:salmo_1", "salmo", "salmo_1", "", 2.8f,
       {"flag:salmo_1"}},
      {"arca", "Iniciar a procissão da Arca", "stage:rei:3", "", "arca_parte", "", 3.0f, {}},
      {"dancar", "Dançar com alegria diante do Senhor", "stage:rei:4&need:rei:dancar&!flag:dancando", "dancar", "", "",
       5.0f, {}},
      {"levita_1", "Chamar o levita músico", "stage:rei:2&!flag:levita_1", "musico", "levita_1", "Interact", 2.4f,
       {"flag:levita_1"}},
      {"orar_arca", "Rezar diante da Arca do Senhor", "stage:rei:7", "", "oracao_davi", "", 2.8f, {}},
      {"salmo_2", "Rezar um Salmo diante da tenda da Arca", "active:salmos&!flag:salmo_2&flag:arca_jerusalem", "salmo",
       "salmo_2", "", 2.8f, {"flag:salmo_2"}},
      {"mesa_rei", "Convidar Mefibosete para a mesa do rei", "stage:mefibosete:2", "", "mesa_rei", "Interact", 3.0f,
       {}},
      {"pao_0", "Dar pão e passas", "stage:rei:5&!flag:pao_0", "dar_pao", "pao_dado", "Interact", 2.4f, {"flag:pao_0"}},
      {"pao_4", "Dar pão e passas", "stage:rei:5&!flag:pao_4", "dar_pao", "", "Interact", 2.4f, {"flag:pao_4"}},
  };
  lum_test::expect_points(loc(), rows);
  // The points that travel with their bearers.
  struct Rider {
    const char* id;
    Node* bearer;
  };
  // Being a child of its bearer is what makes a point travel. Attached to the ground, the dance
  // would stay behind when the Ark sets out, and the water would be offered where a companion no
  // longer sits.
  for (const Rider& r : {Rider{"golias", loc().npc("golias")}, Rider{"arca", node("arca_node")},
                         Rider{"dancar", node("arca_node")}, Rider{"agua_0", loc().npc("companheiro_0")},
                         Rider{"pao_3", loc().npc("povo_3")}, Rider{"levita_2", loc().npc("levita_2")},
                         Rider{"leao", node("leao_animal")}, Rider{"cordeirinho", node("cordeirinho_animal")}})
    EXPECT_EQ(it(r.id)->parent(), r.bearer) << r.id;
  for (const StraySheepEntry& e : list<StraySheepEntry>("ovelhas")) {
    // The entry's number, its point and the point's id must agree, because the flags are built
    // from the same number: sheep 2 goes with ovelha_2.
    EXPECT_EQ(e.it.get(), it("ovelha_" + std::to_string(e.index)));
    EXPECT_EQ(e.it->parent(), static_cast<Node*>(e.animal.get()));
  }
  const auto psalms = list<TaskSpotEntry>("salmos");
  for (int i = 0; i < 3; ++i) {
    // The psalms are read by position, so entry i must also carry index i.
    EXPECT_EQ(psalms[std::size_t(i)].index, i);
    EXPECT_EQ(psalms[std::size_t(i)].it.get(), it("salmo_" + std::to_string(i)));
  }
}

TEST_F(DaviSites, TheLayoutsFixedPoints) {
  // The hero starts at the pasture looking at the pen, about 6.3 m to the west-north-west.
  EXPECT_LT(glm::distance(xz(loc().spawn_pos), vec2(58, 156)), 1e-4f);
  // The hero starts 0.1 m above the terrain at that spot, so a change in the ground's height moves
  // the start with it.
  EXPECT_NEAR(loc().spawn_pos.y, world().get_height(58, 156) + 0.1f, 1e-4f);
  // The pen is 6 m away in x and 2 m in z: atan(6 / 2) gives the yaw of 1.249, and the square root
  // of 36 + 4 gives the 6.32 m checked next.
  EXPECT_NEAR(loc().spawn_yaw, 1.249f, 0.002f);
  EXPECT_NEAR(glm::distance(xz(loc().spawn_pos), xz(point("pen_pasto"))), 6.32f, 0.01f);
  EXPECT_LT(glm::distance(xz(loc().court), vec2(-4, 120)), 1e-4f);
  EXPECT_EQ(loc().title_focus, loc().court + vec3(0.0f, 3.0f, 0.0f));
  // The stones lie 3.4 to 4.2 m east of the brook, on Israel's side; Goliath stands across it.
  for (const PickupEntry& e : list<PickupEntry>("pedras")) {
    const vec3 p = e.node->global_position();
    // The brook bends, so its x is taken at the stone's own z. One fixed x would give wrong
    // distances for stones further along.
    const float east = p.x - DaviWorld::brook_x(p.z);
    EXPECT_GE(east, 3.4f - 1e-4f) << e.key;
    EXPECT_LE(east, 4.2f + 1e-4f) << e.key;
  }
  const vec3 gol = spot("golias_home").pos;
  // Golias has the smaller x, so the subtraction is positive on his side. BROOK_HALF is added to
  // leave more than 7 m beyond that strip.
  EXPECT_GT(DaviWorld::brook_x(gol.z) - gol.x, 7.0f + DaviWorld::BROOK_HALF);
  // The cave: the area lies inside, behind the centre; the sleep point toward the mouth.
  const vec3 fwd = loc().cave_fwd;
  // A length of 1 matters below: it is what makes each dot product with fwd a distance in metres
  // along the cave's axis.
  EXPECT_NEAR(glm::length(fwd), 1.0f, 1e-5f);
  EXPECT_LT(glm::distance(xz(fwd), glm::normalize(vec2(-22, -20))), 1e-5f);
  // Positive values lie toward the mouth and negative ones toward the back. Saul at 1.8 and the
  // companions at -3.2 are thus 5 m apart along the axis, however the cave is turned.
  EXPECT_NEAR(glm::dot(spot("saul_caverna").pos - loc().cave_pos, fwd), 1.8f, 1e-4f);
  for (const NpcSpot& s : spots("cave_back")) EXPECT_NEAR(glm::dot(s.pos - loc().cave_pos, fwd), -3.2f, 1e-4f);
  // The procession ends in the tent; the director starts it from the Ark's home.
  const auto& path = *loc().nodes.get<std::vector<vec3>>("procissao");
  // Compared exactly: the last path point and the tent must be the same value, so the Ark does not
  // jump when it arrives.
  EXPECT_EQ(path.back(), point("arca_tenda"));
  EXPECT_LT(glm::distance(xz(point("arca_home")), vec2(27, -41)), 1e-4f);
  EXPECT_LT(glm::distance(xz(path[4]), vec2(53.9f, -87.1f)), 0.1f);
  // Seats and sitters.
  EXPECT_EQ(loc().npc("mefibosete")->mode, "sit");
  EXPECT_EQ(loc().npc("companheiro_2")->mode, "sit");
  // Talkable is switched off for these two characters, and Golias is met through his interaction
  // point instead.
  EXPECT_FALSE(loc().npc("lodebar_0")->talkable);
  EXPECT_FALSE(loc().npc("golias")->talkable);
  EXPECT_TRUE(loc().npc("soldado_0")->talkable);
  EXPECT_FALSE(node("pao_pilha")->is_visible());
  // Nobody starts in the brook or a pond.
  for (const auto& [key, w] : loc().npcs.entries())
    if (NPC* n = w.get()) {
      // Homes are tested and not current positions, since it is the home a character returns to.
      // The ground there must be higher than 0.3.
      EXPECT_GT(world().get_height(n->home.x, n->home.z), 0.3f) << key;
    }
}

// No character, animal, interaction point or the hero starts inside a collider, and the Ark's
// procession walks through Jerusalém's gate without touching a wall.
TEST_F(DaviSites, NobodyStartsInsideAWall) {
  DaviPlaces& l = loc();
  // Gathers the starting places to test. The herd is named because its animals are not in the list
  // of characters.
  lum_test::Starts who = lum_test::starts_of(l, {"rebanho"});
  // The strays are added by hand, from the home stored in each entry.
  for (const StraySheepEntry& e : list<StraySheepEntry>("ovelhas")) who.emplace_back("perdida", e.home);
  const auto& path = *l.nodes.get<std::vector<vec3>>("procissao");
  // Written as i + 1 < size so that an empty path gives no rounds; size - 1 would wrap around for
  // an unsigned type.
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
    for (int k = 0; k < 8; ++k) {
      // k / 8 runs from 0 to 0.875, so a corner shared by two legs is tested once, as the start of
      // the later one. A leg of 8 m is sampled at every metre.
      const vec3 p = lerp(path[i], path[i + 1], float(k) / 8.0f);
      // The sample takes its height from the terrain and not from the path, because the ground
      // between two points may rise or dip. The leg's number in the name tells where a wall was
      // touched.
      who.emplace_back("procissao_" + std::to_string(i), vec3(p.x, world().get_height(p.x, p.z), p.z));
    }
  // A point hovering over a low stone (the harp's) is above it, not in it.
  EXPECT_EQ(lum_test::inside_colliders(l, who, {.hovering_points = true}), Strings{});
}

// The tour's view of the anointing at the court: a house the town drew onto the camera's point
// would fill the picture, so the camera comes forward of it and sees the court unblocked.
TEST_F(DaviSites, TheCourtIsSeenPastTheHouses) {
  DaviPlaces& l = loc();
  PhysicsWorld* pw = PhysicsWorld::find(&l);
  // An ASSERT, because the ray casts below use this pointer.
  ASSERT_NE(pw, nullptr);
  const vec3 look = l.court + vec3(0, 1.2f, 0);
  // The wanted camera is offset from the look point by (6, 2.8, 11), about 12.8 m away. clear_view
  // may bring it nearer, and the two checks below bound the result: an open line of sight, and
  // still more than 5 m of distance.
  const vec3 cam = l.clear_view(look, l.court + vec3(6, 4, 11));
  // The ray runs from the court out to the camera, and no hit means that nothing on layer 1 stands
  // between them.
  EXPECT_FALSE(pw->ray_cast(look, cam, 1).has_value());
  EXPECT_GT(glm::length(cam - look), 5.0f);  // still a view of the court, not a close-up
  // A line that nothing crosses keeps its camera where it was.
  const vec3 open = look + vec3(0, 3, 0);
  // Exact equality is intended: with nothing in the way the camera point comes back untouched, not
  // recomputed along the ray.
  EXPECT_EQ(l.clear_view(look, open), open);
}

// The layout of one build: every node's name path and place, the areas and every collider.
TEST_F(DaviSites, TwoBuildsAreIdentical) { lum_test::expect_two_builds_identical(S(), {.npc_scale = false}); }

}  // namespace
