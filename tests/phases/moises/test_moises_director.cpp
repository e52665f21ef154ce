// Moses' director on the generated land with the game's content: what a load shows at every stage
// of the story (one table), a rebuild run twice, the caravan and herd at the closed sea, the
// counted effects, and the names the hooks hold against the content.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "data/content_check.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "data/content_loader.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "phases/moises/moises_director.h"
#include "phases/moises/moises_phase.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "phases/director_suite.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using L = MoisesPlaces;

using MoisesScene = lum_test::DirectorScene<MoisesWorld, MoisesPlaces, MoisesDirector>;

// The story's main quests in order, with their stage counts.
const lum_test::MainLine kMain = {{"sarca", 6}, {"farao", 7},   {"pascoa", 5}, {"mar", 5},
                                  {"deserto", 8}, {"sinai", 4}, {"alianca", 6}};

class MoisesDirectorTest : public lum_test::DirectorSuite<MoisesScene> {
 protected:
  static void SetUpTestSuite() { open("moises", kMain); }

  // How many of the two walls of water stand solid.
  static int solid_walls() {
    const auto* cols = loc().nodes.get<std::vector<ColliderRef>>("muros_cols");
    if (!cols || cols->size() != 2) return -1;
    return int(std::count_if(cols->begin(), cols->end(), [](const ColliderRef& c) { return c.enabled(); }));
  }
};

TEST_F(MoisesDirectorTest, ALoadAtEveryStageShowsThatStage) {
  struct Row {
    std::string quest;
    int stage;
    std::string mode;
    int following;
  };
  std::vector<Row> rows;
  const std::map<std::string, std::vector<std::pair<std::string, int>>> modes = {
      {"sarca", {{"madia", 0}, {"madia", 0}, {"madia", 0}, {"madia", 0}, {"madia", 0}, {"madia", 0}}},
      {"farao", std::vector<std::pair<std::string, int>>(7, {"gessen", 1})},
      {"pascoa", {{"gessen", 1}, {"gessen", 1}, {"gessen", 1}, {"ceia", 0}, {"gessen", 1}}},
      {"mar", {{"follow", 8}, {"praia", 0}, {"praia", 0}, {"follow", 8}, {"leste", 0}}},
      {"deserto",
       {{"follow", 8}, {"mara", 0}, {"mara", 0}, {"follow", 8}, {"follow", 8}, {"sim", 0}, {"follow", 8}, {"refidim", 0}}},
      {"sinai", {{"follow", 8}, {"acampamento", 0}, {"acampamento", 0}, {"acampamento", 0}}},
      {"alianca",
       {{"acampamento", 0}, {"bezerro", 0}, {"acampamento", 0}, {"acampamento", 0}, {"acampamento", 0}, {"acampamento", 0}}},
  };
  for (const auto& [q, n] : kMain)
    for (int s = 0; s < n; ++s) rows.push_back({q, s, modes.at(q)[std::size_t(s)].first, modes.at(q)[std::size_t(s)].second});
  rows.push_back({"", -1, "acampamento", 0});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.quest + " " + std::to_string(r.stage));
    load_at(r.quest, r.stage);
    auto at = [&](const char* q, int s) { return r.quest == q && r.stage == s; };
    auto from = [&](const char* q, int s) { return game().is_done(q) || (r.quest == q && r.stage >= s); };
    EXPECT_EQ(dir()._mode, r.mode);
    EXPECT_EQ(int(dir().followers.size()), r.following);
    EXPECT_EQ(npc("arao")->is_visible(), from("sarca", 5));
    EXPECT_EQ(node("sarca_fogo")->is_visible(), at("sarca", 2) || at("sarca", 3));
    const bool open = at("mar", 3);
    EXPECT_EQ(S().world->sea_open, open);
    EXPECT_EQ(node("muro_0")->is_visible(), open);
    EXPECT_EQ(solid_walls(), open ? 2 : 0);
    EXPECT_EQ(loc().groups.list("exercito")->size(), 6u);
    EXPECT_EQ(item_node<NPC>(loc().groups.list("exercito")->front())->is_visible(), at("mar", 1) || at("mar", 2));
    EXPECT_EQ(node("agua_rocha")->is_visible(), game().is_done("deserto"));
    EXPECT_EQ(node("tabernaculo_mesh")->is_visible(), game().is_done("alianca"));
    EXPECT_EQ(node("bezerro_ouro_node")->is_visible(), at("alianca", 0) || at("alianca", 1));
    EXPECT_EQ(dir()._tablets->is_visible(), at("alianca", 0) || at("alianca", 4) || at("alianca", 5));
    EXPECT_FLOAT_EQ(S().sky->storm_target, at("sinai", 2) || at("sinai", 3) ? 0.3f : 0.0f);
    if (at("pascoa", 3)) EXPECT_DOUBLE_EQ(S().sky->time_of_day, 20.6);
    if (at("pascoa", 4)) EXPECT_DOUBLE_EQ(S().sky->time_of_day, 4.8);
    // The elders in Egypt until the Passover, then in the camp once the desert is behind.
    EXPECT_EQ(npc("anciao_0")->is_visible(), !game().is_done("pascoa") || game().is_done("deserto"));
  }
}

TEST_F(MoisesDirectorTest, ApplyStateTwiceGivesTheSameScene) {
  load_at("mar", 1, {"calmo_1", "calmo_3"});
  auto snapshot = [] { return caravan_snapshot(L::CARAVAN, dir()._herd_members()); };
  expect_reapply_keeps(snapshot);
  // Two calmed people stand on the shore, the other three scattered and afraid.
  const auto& shore = *loc().nodes.get<std::vector<vec3>>("praia_spots");
  EXPECT_EQ(npc("povo_1")->home, shore[4]);
  EXPECT_EQ(npc("povo_0")->idle_anim, "Blocking");
  EXPECT_EQ(npc("arao")->idle_anim, "Idle");
}

TEST_F(MoisesDirectorTest, CalmingAtTheShoreCountsAndReannouncesTheArmy) {
  load_at("mar", 1);
  use("povo_2");
  const auto& shore = *loc().nodes.get<std::vector<vec3>>("praia_spots");
  EXPECT_EQ(npc("povo_2")->home, shore[5]);
  EXPECT_EQ(count(S().toasts, "Pessoas encorajadas: 1/5"), 1);
  EXPECT_EQ(count(S().toasts, "O exército do Faraó se aproxima!"), 1);
  // The same event again in the same scene does not send the person twice.
  npc("povo_2")->home = vec3(0.0f);
  game().emit_event("acalmar");
  EXPECT_EQ(npc("povo_2")->home, vec3(0.0f));
}

// From the Passover supper on, Israel's flocks go out of Egypt with the people: finishing one
// quest of the journey never sends them off to the far camp and back across the closed sea.
TEST_F(MoisesDirectorTest, TheHerdGoesOutOfEgyptWithThePeople) {
  for (const char* q : {"pascoa", "mar"}) {
    SCOPED_TRACE(q);
    load_at(q, 4);
    const vec3 at = std::string(q) == "pascoa" ? S().world->ground(-100.0f, 40.0f) : S().world->ground(2.0f, 30.0f);
    S().player->teleport(at + vec3(0.0f, 0.3f, 0.0f));
    for (Animal* a : dir()._herd_members()) a->set_global_position(at + vec3(3.0f, 0.0f, 0.0f));
    game().complete_quest(q);
    EXPECT_EQ(dir()._mode, "follow");
    for (Animal* a : dir()._herd_members()) {
      EXPECT_EQ(a->follow.get(), static_cast<Node3D*>(S().player)) << a->name();
      EXPECT_LT(glm::distance(a->global_position(), at), 10.0f) << a->name();
    }
  }
}

TEST_F(MoisesDirectorTest, TheClosedSeaKeepsTheHerdOnItsOwnSide) {
  // Saved east of the sea with the herd built in Goshen.
  load_at("deserto", 0);
  const vec3 east = S().world->ground(20.0f, 30.0f);
  S().player->teleport(east + vec3(0.0f, 0.3f, 0.0f));
  const auto& pens = *loc().nodes.get<std::vector<vec3>>("israel_herd_homes");
  for (std::size_t i = 0; i < pens.size(); ++i) dir()._herd_members()[i]->set_global_position(pens[i]);
  dir().apply_state();
  for (Animal* a : dir()._herd_members()) {
    EXPECT_EQ(a->follow.get(), nullptr);
    EXPECT_LT(glm::distance(vec2(a->home.x, a->home.z), vec2(east.x, east.z)), 3.5f);
    EXPECT_GT(a->global_position().x, MoisesDirector::SEA_EDGE_X);
  }
  EXPECT_TRUE(dir()._crosses_sea(vec3(-60.0f, 0.0f, 30.0f), vec3(0.0f, 0.0f, 30.0f)));
  EXPECT_FALSE(dir()._crosses_sea(vec3(-12.0f, 0.0f, 30.0f), vec3(0.0f, 0.0f, 30.0f)));
}

TEST_F(MoisesDirectorTest, ShepherdsFirstThenTheTroughs) {
  load_at("sarca", 0);
  EXPECT_FALSE(it("cocho_0")->can_interact());
  game().set_flag("pastores_foram");
  game().emit_event("talk:pastor_rude");
  game().emit_event("talk:pastor_rude");
  EXPECT_EQ(count(S().toasts, "Os pastores foram embora. Agora encha os bebedouros."), 1);
  for (int i = 0; i < 3; ++i) use("cocho_" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(count(S().toasts, "Bebedouros cheios: " + std::to_string(i) + "/3"), 1);
  EXPECT_EQ(game().stage_of("sarca"), 1);
}

// Between the troughs and the daughters, facing a daughter, the press fills the trough while
// the troughs wait; once they are full the daughters talk again.
TEST_F(MoisesDirectorTest, AtTheTroughsThePressGoesToTheWater) {
  load_at("sarca", 0, {"pastores_foram"});
  Interactable* trough = it("cocho_0");
  ASSERT_TRUE(trough && trough->can_interact());
  const vec3 t = trough->global_position();
  S().player->teleport(S().world->ground(t.x, t.z + 0.5f) + vec3(0.0f, 0.1f, 0.0f), float(PI));
  S().player->set_physics_process(true);
  seconds(0.3);
  S().player->set_physics_process(false);
  Node3D* picked = S().player->interact_target.get();
  EXPECT_EQ(picked, trough) << (picked ? picked->name() : std::string("none"));
  load_at("sarca", 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(npc("filha_" + std::to_string(i))->gives_way) << i;
}

TEST_F(MoisesDirectorTest, TheJourneyToEgyptLandsFacingGoshen) {
  load_at("sarca", 5);
  // Talking to Aaron at Horeb leaves the hero turned toward him, away from where he lands.
  Player& p = *S().player;
  p.model->set_yaw(0.0f);
  game().apply_effects({"action:viagem_egito"});
  seconds(2.0);
  const vec3 c = loc().gessen, at = p.global_position();
  EXPECT_NEAR(at.x, c.x + 4.0f, 0.5f);
  EXPECT_NEAR(at.z, c.z + 16.0f, 0.5f);
  const vec2 to_centre = glm::normalize(vec2(c.x - at.x, c.z - at.z));
  const vec2 camera(-std::sin(p.yaw), -std::cos(p.yaw));
  const vec2 hero(std::sin(p.model->yaw()), std::cos(p.model->yaw()));
  EXPECT_GT(glm::dot(camera, to_centre), 0.99f);
  EXPECT_GT(glm::dot(hero, to_centre), 0.99f) << "the hero arrives turned away from the village";
}

TEST_F(MoisesDirectorTest, AMarkerAimedAtAPersonFloatsAboveTheHead) {
  struct Row {
    std::string quest;
    int stage;
    Strings people;  // the candidates the target may land on
  };
  const Row rows[] = {{"sarca", 0, {"pastor_rude_0"}},
                      {"farao", 0, {"anciao_0", "anciao_1", "anciao_2"}},
                      {"mar", 1, {"povo_0", "povo_1", "povo_2", "povo_3", "povo_4"}}};
  for (const Row& r : rows) {
    load_at(r.quest, r.stage);
    game().tracked = r.quest;
    const std::optional<vec3> t = game().tracked_target();
    ASSERT_TRUE(t) << r.quest;
    const NPC* on = nullptr;
    for (const std::string& k : r.people) {
      const vec3 p = npc(k)->global_position();
      if (glm::length(vec2(p.x - t->x, p.z - t->z)) < 0.05f) on = npc(k);
    }
    ASSERT_TRUE(on) << r.quest << ": the target is on none of its people";
    // The diamond sits 1.7 m over a point: lifted so, it clears the head as over a named person.
    EXPECT_NEAR(t->y - on->global_position().y, 0.85f, 0.05f) << r.quest;
  }
}

TEST_F(MoisesDirectorTest, PickupToastsAreCappedAndTheWoodHasNone) {
  load_at("deserto", 5);
  const LocList& mana = *loc().groups.list("mana");
  ASSERT_EQ(mana.size(), 6u);
  for (const std::any& a : mana) use(std::any_cast<PickupEntry>(&a)->key);
  EXPECT_EQ(count(S().toasts, "+1 Maná  (6/6)"), 1);
  EXPECT_EQ(game().stage_of("deserto"), 6);
  // The last one still shrinks although the stage has moved on.
  EXPECT_TRUE(std::any_cast<PickupEntry>(&mana.back())->node.get()->is_visible());
  load_at("deserto", 1);
  S().toasts.clear();
  use(std::any_cast<PickupEntry>(&loc().groups.list("lenho")->front())->key);
  EXPECT_TRUE(std::none_of(S().toasts.begin(), S().toasts.end(), [](const std::string& t) { return t.rfind("+1", 0) == 0; }));
}

TEST_F(MoisesDirectorTest, TheStaffPartsTheSeaOnceAndTheShoreClosesIt) {
  load_at("mar", 2);
  use("estender");
  use("estender");  // a second use while the scene runs is ignored
  EXPECT_TRUE(S().player->cinematic);
  seconds(0.3);
  EXPECT_TRUE(S().world->sea_open);
  EXPECT_TRUE(node("muro_0")->is_visible());
  EXPECT_EQ(solid_walls(), 2);
  seconds(4.0);  // the dialogue wait is not shortened
  EXPECT_EQ(game().stage_of("mar"), 3);
  EXPECT_FALSE(S().player->cinematic);
  EXPECT_EQ(dir()._mode, "follow");
  // A hero left in the corridor is put ashore before the water comes back.
  S().player->teleport(S().world->ground(-30.0f, 30.0f) + vec3(0.0f, 0.3f, 0.0f));
  game().quests.set("mar", QuestState{4, {}, false});
  game().quest_stage_changed.emit("mar", 4);
  EXPECT_EQ(S().player->global_position().x, (*loc().nodes.get<std::vector<vec3>>("leste_spots"))[0].x);
  seconds(0.5);
  EXPECT_FALSE(S().world->sea_open);
  EXPECT_EQ(solid_walls(), 0);
  EXPECT_FALSE(item_node<NPC>(loc().groups.list("exercito")->front())->is_visible());
}

// Whoever is still between the walls when the water comes back stands on the eastern shore,
// whether there at the stage's start or walked back in before the floor drops.
TEST_F(MoisesDirectorTest, WhenTheSeaClosesNobodyIsLeftInIt) {
  load_at("mar", 3);
  ASSERT_TRUE(S().world->sea_open);
  S().player->teleport(S().world->ground(2.0f, 30.0f) + vec3(0.0f, 0.3f, 0.0f));
  const std::vector<Animal*> herd = dir()._herd_members();
  ASSERT_GE(herd.size(), 2u);
  auto into_sea = [&](Node3D* n, float x, float z) { n->set_global_position(S().world->ground(x, z)); };
  into_sea(npc("arao"), -40.0f, 29.0f);
  into_sea(npc("miriam"), -20.0f, 32.5f);
  into_sea(herd[0], -30.0f, 28.0f);
  game().quests.set("mar", QuestState{4, {}, false});
  game().quest_stage_changed.emit("mar", 4);
  into_sea(herd[1], -25.0f, 31.0f);
  seconds(3.0);
  EXPECT_FALSE(S().world->sea_open);
  for (Node3D* n : std::vector<Node3D*>{npc("arao"), npc("miriam"), herd[0], herd[1]}) {
    SCOPED_TRACE(n->name());
    EXPECT_GT(n->global_position().x, MoisesDirector::SEA_EDGE_X);
    EXPECT_GE(S().world->get_height(n->global_position().x, n->global_position().z), 0.0f);
  }
}

// Once the tabernacle stands in the camp, a trip to the camp lands outside its court.
TEST_F(MoisesDirectorTest, TheTripToTheCampLandsOutsideTheCourt) {
  load_at("", -1);
  ASSERT_TRUE(node("tabernaculo_mesh")->is_visible());
  ASSERT_TRUE(lum_test::run_task(S().tree, S().scene, dir().fast_travel("acampamento"), 240));
  const Transform3D court = node("tabernaculo_mesh")->global_transform();
  const vec3 q = court.affine_inverse().xform(S().player->global_position());
  EXPECT_TRUE(std::abs(q.x) > 9.5f || std::abs(q.z) > 5.5f) << q.x << ", " << q.z;
}

// A load while a set piece runs stops it where it stands: what remains is the loaded state.
TEST_F(MoisesDirectorTest, ALoadStopsTheSetPieceUnderWay) {
  struct Row {
    std::string what, quest;
    int stage;
    std::function<void()> start;
    bool sea_open, court;
  };
  const std::vector<Row> rows = {
      {"parting", "mar", 2, [] { use("estender"); }, false, false},
      {"closing", "mar", 3,
       [] {
         game().quests.set("mar", QuestState{4, {}, false});
         game().quest_stage_changed.emit("mar", 4);
       },
       true, false},
      {"tabernacle", "alianca", 5, [] { use("tabernaculo"); }, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    load_at(r.quest, r.stage);
    r.start();
    load_at(r.quest, r.stage);
    seconds(6.0);
    EXPECT_EQ(game().stage_of(r.quest), r.stage);
    EXPECT_EQ(S().world->sea_open, r.sea_open);
    EXPECT_EQ(node("muro_0")->is_visible(), r.sea_open);
    EXPECT_EQ(solid_walls(), r.sea_open ? 2 : 0);
    EXPECT_EQ(node("tabernaculo_mesh")->is_visible(), r.court);
    EXPECT_FALSE(S().player->cinematic);
  }
}

TEST_F(MoisesDirectorTest, TheCalfShrinksAwayAndTheTabernacleRisesOnce) {
  load_at("alianca", 1);
  use("bezerro_ouro");
  EXPECT_EQ(game().stage_of("alianca"), 2);
  EXPECT_TRUE(node("bezerro_ouro_node")->is_visible());  // still burning
  seconds(0.4);
  EXPECT_FALSE(node("bezerro_ouro_node")->is_visible());
  EXPECT_EQ(count(S().dialogues, "bezerro_removido"), 1);
  load_at("alianca", 5);
  EXPECT_TRUE(dir()._tablets->is_visible());
  use("tabernaculo");
  use("tabernaculo");
  EXPECT_TRUE(node("tabernaculo_mesh")->is_visible());
  seconds(0.3);
  EXPECT_FALSE(dir()._tablets->is_visible());
  EXPECT_TRUE(game().is_active("alianca"));
  seconds(4.0);
  EXPECT_TRUE(game().is_done("alianca"));
  EXPECT_EQ(count(S().dialogues, "gloria"), 1);
  EXPECT_TRUE(node("arca")->is_visible());
}

TEST_F(MoisesDirectorTest, ThePillarGoesBeforeThePeople) {
  struct Row {
    std::string quest;
    int stage;
    bool shown;
    vec2 at;  // checked when shown
    float scale;
  };
  const vec2 shore = MoisesWorld::place_pos2("praia");
  const vec2 top = MoisesWorld::place_pos2("cume");
  const vec3 centre = *loc().nodes.get<vec3>("tabernaculo_centro");
  const std::vector<Row> rows = {
      {"pascoa", 4, false, {}, 1.0f},
      {"mar", 1, true, shore + vec2(-15.0f, 0.0f), 1.0f},
      {"mar", 3, true, {-58.0f, 30.0f}, 1.0f},
      {"sinai", 2, true, top, 2.4f},
      {"", -1, true, {centre.x, centre.z}, 1.6f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.quest + " " + std::to_string(r.stage));
    load_at(r.quest, r.stage);
    ASSERT_EQ(dir()._pillar->is_visible(), r.shown);
    if (!r.shown) continue;
    const vec3 p = dir()._pillar->global_position();
    EXPECT_NEAR(p.x, r.at.x, 0.01f);
    EXPECT_NEAR(p.z, r.at.y, 0.01f);
    EXPECT_FLOAT_EQ(dir()._pillar->scale().x, r.scale);
  }
  // At the start of the crossing it glides to its new goal at no more than 7 m/s.
  load_at("mar", 2);
  const vec3 from = dir()._pillar->global_position();
  game().quests.set("mar", QuestState{3, {}, false});
  seconds(1.0);
  const vec3 to = dir()._pillar->global_position();
  EXPECT_GT(glm::distance(vec2(to.x, to.z), vec2(from.x, from.z)), 5.0f);
  EXPECT_LE(glm::distance(vec2(to.x, to.z), vec2(from.x, from.z)), 7.5f);
  // Fire by night, its light on.
  S().sky->set_time(4.8);
  seconds(3.0);
  EXPECT_GT(dir()._pillar_light->energy, 2.0f);
  EXPECT_GT(dir()._pillar_mat->albedo.a, 0.75f);
  // Cloud again by day, its light out.
  S().sky->set_time(9.0);
  seconds(3.0);
  EXPECT_LT(dir()._pillar_light->energy, 0.01f);
  EXPECT_NEAR(dir()._pillar_mat->albedo.b, 1.0f, 0.03f);
  EXPECT_NEAR(dir()._pillar_mat->albedo.a, 0.55f, 0.02f);
}

TEST_F(MoisesDirectorTest, TheMannaMorningComesOncePerStage) {
  load_at("deserto", 4);
  game().quests.set("deserto", QuestState{5, {}, false});
  game().quest_stage_changed.emit("deserto", 5);
  const std::string caption = "Na manhã seguinte, o chão do deserto amanheceu coberto...";
  seconds(1.0);
  EXPECT_EQ(count(S().toasts, caption), 0);  // the undivided delay first
  const LocList& mana = *loc().groups.list("mana");
  use(std::any_cast<PickupEntry>(&mana[0])->key);
  seconds(2.0);
  use(std::any_cast<PickupEntry>(&mana[1])->key);
  seconds(2.0);
  EXPECT_EQ(count(S().toasts, caption), 1);
  EXPECT_NEAR(S().sky->time_of_day, 6.2, 0.2);  // the clock runs on after the fade
  // Collected before the morning, it does not grow back.
  EXPECT_FALSE(std::any_cast<PickupEntry>(&mana[0])->node.get()->is_visible());
  EXPECT_TRUE(std::any_cast<PickupEntry>(&mana[2])->node.get()->is_visible());
}

TEST_F(MoisesDirectorTest, TheSummitStormAndThePlaguesDarkness) {
  load_at("sinai", 3);
  S().player->teleport(S().world->ground(MoisesWorld::place_pos2("cume").x, MoisesWorld::place_pos2("cume").y) +
                       vec3(0.0f, 0.3f, 0.0f));
  seconds(0.2);
  EXPECT_FLOAT_EQ(S().sky->desert_target, 0.6f);
  use("tabuas");
  EXPECT_TRUE(game().is_done("sinai"));
  EXPECT_FLOAT_EQ(S().sky->storm_target, 0.0f);
  EXPECT_FLOAT_EQ(S().sky->desert_target, 0.0f);
  EXPECT_TRUE(dir()._tablets->is_visible());  // carried down the mountain
  // The plagues' darkness outlives the rebuilds that follow it and lifts 9 s in.
  load_at("farao", 6);
  game().action_requested.emit("pragas", "");
  seconds(4.5 / 8.0);
  EXPECT_FLOAT_EQ(S().sky->desert_target, 1.0f);
  game().quest_stage_changed.emit("farao", 6);
  EXPECT_FLOAT_EQ(S().sky->desert_target, 1.0f);
  seconds(5.0 / 8.0);
  EXPECT_FLOAT_EQ(S().sky->desert_target, 0.0f);
}

TEST_F(MoisesDirectorTest, PlacesAndHooksNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "moises");
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  EXPECT_GT(refs.events.size(), 10u);
  for (const ContentIssue& i : check_place_refs(load.content, refs, "moises places")) ADD_FAILURE() << format_issue(i);
  EXPECT_NE(moises::make_director(), nullptr);
}

}  // namespace
