// Abraham's director on the generated land with the game's content: what a load shows at every
// stage of the story (one table), a rebuild run twice, the caravan's moves at the gate and in the
// storm, the counted effects of the crossing, and the scenes that must run once and stop on a
// rebuild.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "data/content_check.h"
#include "data/content_loader.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "phases/abraao/abraao_director.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"
#include "phases/director_suite.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using L = AbraaoPlaces;

class OpenDirector : public AbraaoDirector {
 public:
  using AbraaoDirector::_on_action;
};

using AbraaoScene = lum_test::DirectorScene<AbraaoWorld, AbraaoPlaces, OpenDirector>;

// What is wrong with where the followers walk behind the hero: an animal's follow point closer than
// 2 m to another follower's, or two species sharing rows (one's rows reaching into the other's).
Strings crowded_follow_points(const Node3D* hero, const std::vector<NPC*>& people, const std::vector<Animal*>& herd) {
  Strings out;
  std::vector<std::pair<std::string, vec3>> pts;
  for (const NPC* n : people) pts.emplace_back(n->name(), n->_follow_point(hero));
  const std::size_t first_animal = pts.size();
  for (const Animal* a : herd) pts.emplace_back(a->name(), a->slot_point(hero));
  for (std::size_t i = first_animal; i < pts.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (glm::distance(pts[i].second, pts[j].second) < 2.0f) out.push_back(pts[j].first + "~" + pts[i].first);
  const vec3 h = hero->global_position();
  std::map<std::string, std::pair<float, float>> span;  // species: nearest and farthest behind
  for (const Animal* a : herd) {
    const float d = glm::distance(a->slot_point(hero), h);
    auto [it, fresh] = span.emplace(a->species, std::pair{d, d});
    it->second = {std::min(it->second.first, d), std::max(it->second.second, d)};
  }
  for (const auto& [a, sa] : span)
    for (const auto& [b, sb] : span)
      if (a < b && sa.first <= sb.second && sb.first <= sa.second) out.push_back(a + " rows among " + b);
  return out;
}

// The story's main quests in order, with their stage counts.
const lum_test::MainLine kMain = {
    {"partida", 4}, {"travessia", 7}, {"lo", 7}, {"alianca", 4}, {"visitantes", 4}};

class AbraaoDirectorTest : public lum_test::DirectorSuite<AbraaoScene> {
 protected:
  static void SetUpTestSuite() { open("abraao", kMain); }

  static bool tents_up() {
    const LocList* l = loc().groups.list("tendas_manre");
    return l && std::all_of(l->begin(), l->end(), [](const std::any& a) {
             const auto* e = std::any_cast<CampTentEntry>(&a);
             return e && e->mesh.get() && e->mesh.get()->is_visible() && e->col.enabled();
           });
  }
};

TEST_F(AbraaoDirectorTest, ALoadAtEveryStageShowsThatStage) {
  struct Row {
    std::string quest;
    int stage;
    Strings flags;
    std::string mode;
    int following;  // characters
  };
  const Strings gone = {"lo_partiu"};
  const std::vector<Row> rows = {
      {"partida", 0, {}, "hara", 0},       {"partida", 1, {}, "hara", 0},
      {"partida", 2, {}, "hara", 0},       {"partida", 3, {}, "hara", 0},
      {"travessia", 0, {}, "follow", 9},   {"travessia", 1, {}, "tempestade", 0},
      {"travessia", 2, {}, "abrigo", 0},   {"travessia", 3, {}, "follow", 9},
      {"travessia", 4, {}, "oasis", 0},    {"travessia", 5, {}, "follow", 9},
      {"travessia", 6, {}, "siquem", 0},   {"lo", 0, {}, "follow", 9},
      {"lo", 1, {}, "betel", 0},           {"lo", 2, {}, "betel", 0},
      {"lo", 3, gone, "betel", 0},         {"lo", 4, gone, "betel", 0},
      {"lo", 5, gone, "follow", 8},        {"lo", 6, gone, "follow", 8},
      {"alianca", 0, gone, "manre", 0},    {"alianca", 1, gone, "manre", 0},
      {"alianca", 2, gone, "manre", 0},    {"alianca", 3, gone, "manre", 0},
      {"visitantes", 0, gone, "manre", 0}, {"visitantes", 1, gone, "manre", 0},
      {"visitantes", 2, gone, "manre", 0}, {"visitantes", 3, gone, "manre", 0},
      {"", -1, gone, "manre", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.quest + " " + std::to_string(r.stage));
    load_at(r.quest, r.stage, r.flags);
    auto past = [&](const std::string& q) { return game().is_done(q); };
    EXPECT_EQ(dir()._mode, r.mode);
    EXPECT_EQ(int(dir().followers.size()), r.following);
    // The storm only in the sandstorm; the boy lost there and while he is missing.
    const bool storm = r.quest == "travessia" && r.stage == 1;
    EXPECT_EQ(dir()._sand->is_emitting(), storm);
    EXPECT_FLOAT_EQ(S().sky->desert_target, storm ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(S().sky->storm_target, storm ? 0.3f : 0.0f);
    const bool lost = r.quest == "travessia" && (r.stage == 1 || r.stage == 2);
    EXPECT_EQ(npc("menino")->mode == "sit" && glm::distance(npc("menino")->home, *loc().nodes.get<vec3>("menino_perdido")) < 0.01f, lost);
    // Harã's tents stand until the caravan leaves.
    const auto* tent = std::any_cast<PickupEntry>(&loc().groups.list("tenda")->front());
    EXPECT_EQ(tent->node.get()->is_visible(), !past("partida"));
    // Siquém's altar once the crossing is done; the cairns from stage 5 of Lot's quest.
    const auto& sq = *loc().nodes.get<std::vector<AltarStoneNode>>("sq_altar_stones");
    EXPECT_EQ(sq.front().mesh.get()->is_visible(), past("travessia"));
    const auto* cairn = std::any_cast<MarkerStoneEntry>(&loc().groups.list("marcos")->front());
    EXPECT_EQ(cairn->stones.get()->is_visible(), past("lo") || (r.quest == "lo" && r.stage >= 5));
    EXPECT_EQ(tents_up(), past("lo"));
    // Lot at the Jordan once he has left.
    const bool lo_gone = count(r.flags, "lo_partiu") > 0;
    EXPECT_EQ(glm::distance(npc("lo")->home, *loc().nodes.get<vec3>("lo_camp")) < 0.01f, lo_gone);
    // The dome of stars only at stage 2 of the covenant; the visitors once their quest began.
    EXPECT_EQ(dir()._stars != nullptr, r.quest == "alianca" && r.stage == 2);
    const bool guests = r.quest == "visitantes" || r.stage == -1;
    EXPECT_EQ(npc("visitante_0")->is_visible(), guests);
    EXPECT_EQ(npc("visitante_0")->mode == "sit", guests && (r.stage >= 3 || r.stage == -1));
    EXPECT_EQ(npc("sara")->display_name, "Sarai");
    EXPECT_FALSE(dir()._odre->is_visible());
  }
}

TEST_F(AbraaoDirectorTest, ApplyStateTwiceGivesTheSameScene) {
  load_at("travessia", 1, {"abrigado_1", "abrigado_3"});
  auto snapshot = [] { return caravan_snapshot(L::CARAVAN, dir()._herd_members()); };
  expect_reapply_keeps(snapshot);
  // The two sheltered servants sit at their seats, the other three stand scattered.
  const auto& seats = *loc().nodes.get<std::vector<vec3>>("abrigo_spots");
  EXPECT_EQ(npc("povo_1")->home, seats[4]);
  EXPECT_EQ(npc("povo_1")->mode, "sit");
  EXPECT_EQ(npc("povo_0")->idle_anim, "Blocking");
  // Two rebuilds in a row at the dome's stage leave one dome.
  load_at("alianca", 2, {"lo_partiu"});
  dir().apply_state();
  S().frames(1);
  int domes = 0;
  for (std::size_t i = 0; i < dir().child_count(); ++i)
    if (dir().child(i)->name() == "Estrelas") ++domes;
  EXPECT_EQ(domes, 1);
}

TEST_F(AbraaoDirectorTest, TheGateSetsTheHouseholdFollowingAndTheHerdBehind) {
  load_at("partida", 3);
  use("partir");
  ASSERT_TRUE(game().is_done("partida"));
  EXPECT_EQ(dir().followers, Strings(L::CARAVAN.begin(), L::CARAVAN.end()));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(npc(L::CARAVAN[std::size_t(i)])->follow_index, i);
  const std::vector<Animal*> herd = dir()._herd_members();
  ASSERT_EQ(herd.size(), 11u);
  for (std::size_t i = 0; i < herd.size(); ++i) EXPECT_EQ(herd[i]->follow.get(), S().player);
  std::vector<NPC*> people;
  for (const char* k : L::CARAVAN) people.push_back(npc(k));
  EXPECT_EQ(crowded_follow_points(S().player, people, herd), Strings{});
}

TEST_F(AbraaoDirectorTest, ShelteringAndWaterCountEachServantOnce) {
  load_at("travessia", 1);
  for (int i = 0; i < L::POVO; ++i) use("povo_" + std::to_string(i));
  EXPECT_EQ(game().stage_of("travessia"), 2);
  EXPECT_EQ(count(S().toasts, "Tempestade de areia!"), 4);  // the first four re-announce the stage
  EXPECT_EQ(count(S().toasts, "Pessoas no abrigo: 5/5"), 1);
  EXPECT_EQ(npc("povo_4")->home, (*loc().nodes.get<std::vector<vec3>>("abrigo_spots"))[7]);
  seconds(1.0);
  EXPECT_FALSE(dir()._sand->is_emitting());

  load_at("travessia", 4);
  use("fonte");
  EXPECT_TRUE(dir()._odre->is_visible());
  S().dialogues.clear();
  for (int i = 0; i < L::POVO; ++i) use("povo_" + std::to_string(i));
  EXPECT_EQ(S().dialogues, (Strings{"agua_dada", "povo_saciado"}));
  EXPECT_FALSE(game().has_flag("carregando_agua"));
  EXPECT_FALSE(dir()._odre->is_visible());
  EXPECT_EQ(count(S().toasts, "Deu água a 5/5 pessoas"), 1);
}

TEST_F(AbraaoDirectorTest, CollectingToastsTheCountAndLeavesTheBundle) {
  load_at("partida", 2);
  use("tenda_0");
  use("tenda_1");
  EXPECT_EQ(count(S().toasts, "+1 Tendas desmontadas  (2/3)"), 1);
  const auto* e = std::any_cast<PickupEntry>(&(*loc().groups.list("tenda"))[1]);
  seconds(1.0);
  EXPECT_FALSE(e->node.get()->is_visible());
  const auto* b = std::any_cast<Weak<MeshInstance3D>>(&e->extra.at("bundle"));
  EXPECT_TRUE(b->get()->is_visible());

  // A load straight after taking a tent, to a save where it still stands: it stays up.
  use("tenda_2");
  load_at("partida", 2);
  seconds(1.0);
  const auto* last = std::any_cast<PickupEntry>(&(*loc().groups.list("tenda"))[2]);
  EXPECT_TRUE(last->node.get()->is_visible());
  EXPECT_EQ(last->node.get()->scale(), vec3(1.0f));
}

TEST_F(AbraaoDirectorTest, TheSiquemAltarRisesOnceAndCompletesTheCrossing) {
  load_at("travessia", 6);
  game().emit_event("interact:altar_local");
  game().emit_event("interact:altar_local");  // ignored while the stones rise
  seconds(1.5);
  EXPECT_TRUE(game().is_done("travessia"));
  EXPECT_EQ(count(S().events, "built:altar"), 1);
  EXPECT_EQ(count(S().dialogues, "altar_pronto"), 1);

  // A load while the stones rise leaves the altar to be raised again, not finished by the old scene.
  load_at("travessia", 6);
  S().events.clear();
  game().emit_event("interact:altar_local");
  seconds(0.2);
  dir().apply_state();
  seconds(1.5);
  const auto& stones = *loc().nodes.get<std::vector<AltarStoneNode>>("sq_altar_stones");
  EXPECT_FALSE(std::any_of(stones.begin(), stones.end(), [](const AltarStoneNode& st) { return st.mesh.get()->is_visible(); }));
  EXPECT_EQ(game().stage_of("travessia"), 6);
  EXPECT_EQ(count(S().events, "built:altar"), 0);
}

TEST_F(AbraaoDirectorTest, ARebuildDuringTheCampLeavesItUnbuilt) {
  load_at("lo", 6, {"lo_partiu"});
  S().player->teleport(loc().manre + vec3(0.0f, 0.3f, 0.0f));
  game().emit_event("interact:acampar");
  seconds(0.2);
  dir().apply_state();
  seconds(2.0);
  EXPECT_FALSE(tents_up());
  EXPECT_EQ(game().stage_of("lo"), 6);
  EXPECT_TRUE(it("acampar")->can_interact());
  // Played through, it completes the quest.
  game().emit_event("interact:acampar");
  seconds(2.0);
  EXPECT_TRUE(game().is_done("lo"));
  EXPECT_TRUE(tents_up());
  EXPECT_EQ(count(S().dialogues, "manre_pronto"), 1);
}

TEST_F(AbraaoDirectorTest, LotLeavesAfterTheTalkAndSettlesAtTheJordan) {
  load_at("lo", 2);
  game().in_dialogue = true;
  dir()._on_action("lo_parte", "");
  EXPECT_TRUE(game().has_flag("lo_partiu"));
  seconds(0.5);
  EXPECT_FALSE(npc("lo")->has_move_target);  // not while the talk is open
  game().in_dialogue = false;
  seconds(0.1);
  EXPECT_TRUE(npc("lo")->has_move_target);
  EXPECT_EQ(dir()._mode, "betel");  // nobody else moves
  const auto& betel = *loc().nodes.get<std::vector<vec3>>("betel_spots");
  EXPECT_EQ(npc("eliezer")->home, betel[2]);
  seconds(1.6);
  EXPECT_LT(glm::distance(npc("lo")->global_position(), *loc().nodes.get<vec3>("lo_camp") + vec3(0.0f, 0.1f, 0.0f)), 0.01f);
  EXPECT_TRUE(item_node<Node3D>(loc().groups.list("lo_tents")->front())->is_visible());
  // A load at Betel after he left closes the ranks: Eliézer takes index 1.
  load_at("lo", 3, {"lo_partiu"});
  EXPECT_EQ(npc("eliezer")->home, betel[1]);
}

// A load while Lot's departure or the night of the stars waits stops that scene at its next step:
// Lot stays, no dialogue is asked for, and the loaded state is what remains.
TEST_F(AbraaoDirectorTest, ALoadStopsLotsDepartureAndTheStarryNight) {
  struct Case {
    std::string quest;
    int stage;
    Strings flags;
    std::string action;
  };
  const Case cases[] = {{"lo", 2, {}, "lo_parte"}, {"alianca", 1, {"lo_partiu"}, "ceu_estrelado"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    load_at(c.quest, c.stage, c.flags);
    S().dialogues.clear();
    const vec3 lo_home = npc("lo")->home;
    game().in_dialogue = true;  // the scenes wait for the talk that started them to close
    dir()._on_action(c.action, "");
    S().frames(2);
    load_at(c.quest, c.stage, c.flags);
    game().in_dialogue = false;
    seconds(4.0);
    EXPECT_EQ(npc("lo")->home, lo_home);
    EXPECT_FALSE(npc("lo")->has_move_target);
    EXPECT_EQ(count(S().dialogues, "conta_as_estrelas"), 0);
    EXPECT_FALSE(S().player->cinematic);
    EXPECT_EQ(dir()._stars, nullptr);
  }
}

TEST_F(AbraaoDirectorTest, TheNightOfTheStarsThenTheNewNames) {
  load_at("alianca", 1, {"lo_partiu"});
  dir()._on_action("ceu_estrelado", "");
  S().frames(2);
  EXPECT_TRUE(S().player->cinematic);
  ASSERT_NE(dir()._stars, nullptr);
  EXPECT_EQ(dir()._stars->multimesh->instance_count(), 900u);
  EXPECT_NEAR(S().sky->time_of_day, 22.5, 0.05);
  seconds(0.5);  // 3 s at eight times the pace
  EXPECT_EQ(count(S().dialogues, "conta_as_estrelas"), 1);
  seconds(3.5);  // no dialogue box here: the wait for it runs out
  EXPECT_FALSE(S().player->cinematic);
  // The end of that talk moves the covenant on: the dome goes.
  game().quests.set("alianca", QuestState{3, {}, false});
  game().quest_stage_changed.emit("alianca", 3);
  EXPECT_EQ(dir()._stars, nullptr);

  dir()._on_action("novo_nome", "");
  EXPECT_TRUE(game().has_flag("novo_nome"));
  EXPECT_EQ(npc("sara")->display_name, "Sara");
  EXPECT_EQ(count(S().toasts, "Abrão agora se chama Abraão, e Sarai se chama Sara."), 1);
  load_at("alianca", 3, {"lo_partiu", "novo_nome"});
  EXPECT_EQ(npc("sara")->display_name, "Sara");
}

TEST_F(AbraaoDirectorTest, TheVisitorsWalkInFromTheNorthAfterMidday) {
  S().player->teleport(loc().manre + vec3(0.0f, 0.3f, 0.0f));  // characters far off hide themselves
  load_at("alianca", 3, {"lo_partiu"});
  EXPECT_FALSE(npc("visitante_1")->is_visible());
  game().quests.set("alianca", QuestState{4, {}, true});
  game().quests.set("visitantes", QuestState{});
  game().quest_started.emit("visitantes");
  S().frames(1);
  seconds(0.3);
  EXPECT_NEAR(S().sky->time_of_day, 12.5, 0.05);
  NPC* v = npc("visitante_1");
  EXPECT_TRUE(v->is_visible());
  EXPECT_TRUE(v->has_move_target);
  EXPECT_EQ(v->home, (*loc().nodes.get<std::vector<vec3>>("visitante_spots"))[1]);
}

TEST_F(AbraaoDirectorTest, TargetsFollowTheNearestOpenItem) {
  load_at("partida", 1, {"falou_sara"});
  EXPECT_EQ(loc().nodes.node<Node3D>("target_familia")->global_position(), npc("lo")->global_position());
  load_at("travessia", 1, {"abrigado_0", "abrigado_1", "abrigado_2", "abrigado_3"});
  EXPECT_EQ(loc().nodes.node<Node3D>("target_povo")->global_position(), npc("povo_4")->global_position());
  load_at("lo", 1, {"ouviu_pa"});
  EXPECT_EQ(loc().nodes.node<Node3D>("target_pastores")->global_position(), npc("pastor_lo")->global_position());
  // Markers raised one by one; the third asks for its dialogue.
  load_at("lo", 4, {"lo_partiu"});
  for (int i = 0; i < 3; ++i) use("marco_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Marcos de pedra: 3/3"), 1);
  EXPECT_EQ(count(S().dialogues, "marcos_prontos"), 1);
}

TEST_F(AbraaoDirectorTest, PlacesAndHooksNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "abraao");
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  EXPECT_GT(refs.events.size(), 10u);
  for (const ContentIssue& i : check_place_refs(load.content, refs, "abraao places")) ADD_FAILURE() << format_issue(i);
}

TEST_F(AbraaoDirectorTest, StraySheepFollowUntilTheCaravanMovesOn) {
  load_at("travessia", 1);
  game().quests.set("rebanho", QuestState{});
  game().quest_started.emit("rebanho");
  const auto* e = std::any_cast<StraySheepEntry>(&loc().groups.list("perdidas")->front());
  Animal* sheep = e->animal.get();
  EXPECT_TRUE(sheep->is_visible());
  EXPECT_TRUE(e->it.get()->is_visible());
  use("ovelha_0");
  EXPECT_EQ(sheep->follow.get(), S().player);
  EXPECT_EQ(sheep->follow_slot, 4);
  EXPECT_FALSE(e->it.get()->is_visible());
  EXPECT_EQ(count(S().dialogues, "ovelha_achada"), 1);
  EXPECT_EQ(count(S().toasts, "Ovelhas encontradas: 1/3"), 1);
  // The next mode takes it into the herd, behind the eleven.
  load_at("travessia", 3, {"ovelha_0"});
  game().quests.set("rebanho", QuestState{});
  dir().apply_state();
  const std::vector<Animal*> herd = dir()._herd_members();
  ASSERT_EQ(herd.size(), 12u);
  EXPECT_EQ(herd.back(), sheep);
  std::vector<NPC*> people;
  for (const char* k : L::CARAVAN) people.push_back(npc(k));
  EXPECT_EQ(crowded_follow_points(S().player, people, herd), Strings{});
  // One found while the caravan already follows walks among the flock, not on the people's heels.
  const auto* e1 = std::any_cast<StraySheepEntry>(&loc().groups.list("perdidas")->at(1));
  game().set_flag("ovelha_1");
  game().emit_event("resgatar");
  EXPECT_EQ(e1->animal.get()->follow.get(), S().player);
  EXPECT_EQ(crowded_follow_points(S().player, people, dir()._herd_members()), Strings{});
  // With Lot gone his five leave the herd.
  load_at("lo", 5, {"lo_partiu"});
  EXPECT_EQ(dir()._herd_members().size(), 6u);
}

TEST_F(AbraaoDirectorTest, ClearingTheWellOfBerseba) {
  load_at("", -1, {"lo_partiu"});
  game().quests.set("poco", QuestState{});
  dir().apply_state();
  for (int i = 0; i < 3; ++i) use("areia_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Areia retirada: 3/3"), 1);
  EXPECT_EQ(game().stage_of("poco"), 1);
  seconds(1.0);
  for (const std::any& a : *loc().groups.list("areia"))
    EXPECT_FALSE(std::any_cast<SandPileEntry>(&a)->node.get()->is_visible());
  EXPECT_FALSE(loc().nodes.node<Node3D>("tamargueira")->is_visible());
}

}  // namespace
