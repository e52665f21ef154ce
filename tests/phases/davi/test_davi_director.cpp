// David's director on the generated land with the game's content: what a load shows at every
// stage of the story (one table), a rebuild run twice, the counted effects, and the set pieces
// (Golias' fall, Saul in the cave, the dance and the Ark's procession).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "data/content_check.h"
#include "data/content_loader.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "phases/davi/davi_director.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_world.h"
#include "phases/director_suite.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

// The using-declaration lifts the director's action handler into public reach, so a test can fire
// an action by name, as the Golias test does, without playing the dialogue that carries the
// effect.
class OpenDirector : public DaviDirector {
 public:
  using DaviDirector::_on_action;
};

using DaviScene = lum_test::DirectorScene<DaviWorld, DaviPlaces, OpenDirector>;

// The story's main quests in order, with their stage counts.
const lum_test::MainLine kMain = {{"pastor", 5}, {"uncao", 4}, {"palacio", 4}, {"golias", 7},
                                  {"caverna", 6}, {"rei", 8},  {"mefibosete", 3}};

// The scene is opened once and shared by the suite, so whatever one test leaves behind is still
// there for the next. A test that depends on the story therefore starts with load_at, which puts
// quest, stage and flags in a known state.
class DaviDirectorTest : public lum_test::DirectorSuite<DaviScene> {
 protected:
  static void SetUpTestSuite() { open("davi", kMain); }

  // Collects the characters of a group in list order, which the procession test relies on when it
  // picks bearers 0 and 3. Entries that do not yield an NPC are dropped, but the group itself has
  // to exist because the list pointer is dereferenced unchecked.
  static std::vector<NPC*> group(const char* g) {
    std::vector<NPC*> out;
    for (const std::any& a : *loc().groups.list(g))
      if (NPC* n = item_node<NPC>(a)) out.push_back(n);
    return out;
  }
  static const NpcSpot& spot(const std::string& k) { return *loc().nodes.get<NpcSpot>(k); }
  static vec3 point(const std::string& k) { return *loc().nodes.get<vec3>(k); }
  // Distance on the ground, with height left out, so a slope or a raised seat does not count. From
  // (0, 5, 0) to (3, 0, 4) it gives 5.
  static float flat(const vec3& a, const vec3& b) { return glm::distance(vec2(a.x, a.z), vec2(b.x, b.z)); }

  // A save at that quest and stage of the main line (empty: all done) with these flags, loaded,
  // with nothing yet said.
  static void load_at(const std::string& quest, int stage, const Strings& flags = {}) {
    // The qualified name is needed: this function hides the base's load_at, and a plain call would
    // recurse into itself.
    DirectorSuite::load_at(quest, stage, flags);
    // Loading comes first and clearing second, so the counts of toasts, dialogues and events in a
    // test cover what happened after the load.
    clear_logs();
  }
  // Plays an interaction point by hand: its condition must hold, then its effects and its event go
  // to the game. The point's dialogue is not read here. A failed ASSERT leaves this helper but not
  // the calling test, which carries on with the failure recorded.
  static void use(Interactable* i) {
    ASSERT_TRUE(i);
    ASSERT_TRUE(i->can_interact()) << i->id << ": " << i->condition;
    // Effects go before the event, so a flag the point raises on itself, such as ovelha_2, is
    // already set when the event is handled.
    game().apply_effects(i->fx);
    // A point without an event of its own reports under its id: "leao" emits "interact:leao".
    game().emit_event(i->event.empty() ? "interact:" + i->id : i->event);
  }
  static void use(const std::string& id) { use(it(id)); }
};

TEST_F(DaviDirectorTest, ALoadAtEveryStageShowsThatStage) {
  // shown: L lion, C lamb, M Samuel, S Saul, G Golias, F Philistines, K companions, R Saul's
  // guards, V Levites and bearers, P bread, W sling, T staff. ark: h home, r moving, t tent.
  struct Row {
    // An empty quest goes with stage -1 and stands for the finished story.
    std::string quest;
    int stage;
    Strings flags;
    // A letter missing from shown is checked too: that thing must be hidden. saul and jonatas are
    // keys of NpcSpot entries. An empty jonatas means he is hidden, while an empty saul just skips
    // the check of his place.
    std::string herd, shown, saul, jonatas;
    char ark;
    int following;
  };
  // Besides being a saved flag, this list decides the pose expected of Golias, since the loop
  // reads any non-empty flags as "he has fallen".
  const Strings fell = {"golias_caiu"};
  // Reading one row: golias at stage 4 has "CSGFW", so the lamb, Saul, Golias, the Philistines and
  // the sling are in view, and the staff is hidden because there is no T. The two rei rows at
  // stage 4 differ in the arrival flag alone, which moves the Ark from walking to the tent.
  const std::vector<Row> rows = {
      {"pastor", 0, {}, "reunir", "SGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"pastor", 1, {}, "follow", "SGFT", "saul_gibea", "jonatas_gibea", 'h', 10},
      {"pastor", 2, {}, "fonte", "LCSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"pastor", 3, {}, "fonte", "CSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"pastor", 4, {}, "fonte", "CSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"uncao", 0, {}, "pen", "CMSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"uncao", 3, {}, "pen", "CMSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"palacio", 0, {}, "pen", "CSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"palacio", 3, {}, "pen", "CSGFT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"golias", 0, {}, "pen", "CSGFT", "saul_camp", "jonatas_camp", 'h', 0},
      {"golias", 3, {}, "pen", "CSGFT", "saul_camp", "jonatas_camp", 'h', 0},
      {"golias", 4, {}, "pen", "CSGFW", "saul_camp", "jonatas_camp", 'h', 0},
      {"golias", 5, {}, "pen", "CSGFW", "saul_camp", "jonatas_camp", 'h', 0},
      {"golias", 6, fell, "pen", "CSGT", "saul_camp", "jonatas_camp", 'h', 0},
      {"caverna", 0, fell, "pen", "CST", "saul_gibea", "jonatas_ezel", 'h', 0},
      {"caverna", 1, fell, "pen", "CSKT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"caverna", 2, fell, "pen", "CSKT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"caverna", 3, fell, "pen", "CSKT", "saul_gibea", "jonatas_gibea", 'h', 0},
      {"caverna", 4, fell, "pen", "CSKRT", "saul_caverna", "jonatas_gibea", 'h', 0},
      {"caverna", 5, fell, "pen", "CSKRT", "saul_fora", "jonatas_gibea", 'h', 0},
      {"rei", 0, fell, "pen", "CV", "", "", 'h', 0},
      {"rei", 3, fell, "pen", "CV", "", "", 'h', 0},
      {"rei", 4, fell, "pen", "CV", "", "", 'r', 0},
      {"rei", 4, {"golias_caiu", "arca_chegou_tenda"}, "pen", "CV", "", "", 't', 0},
      {"rei", 5, fell, "pen", "CVP", "", "", 't', 0},
      {"rei", 7, fell, "pen", "CVP", "", "", 't', 0},
      {"mefibosete", 0, fell, "pen", "CVP", "", "", 't', 0},
      {"mefibosete", 2, fell, "pen", "CVP", "", "", 't', 0},
      {"", -1, fell, "pen", "CVP", "", "", 't', 0},
  };
  // The rows run on one shared scene, so each load also has to undo what the row before it left,
  // such as a walking Ark or a fallen Golias.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.quest + " " + std::to_string(r.stage) + (r.flags.size() > 1 ? " +arrived" : ""));
    load_at(r.quest, r.stage, r.flags);
    auto shown = [&](char c) { return r.shown.find(c) != std::string::npos; };
    EXPECT_EQ(dir()._herd_mode(), r.herd);
    // Both lists are counted together: the 6 sheep of the herd and the 4 strays make the 10
    // expected at pastor stage 1. In the other rows nobody follows.
    int following = 0;
    for (const char* g : {"rebanho"})
      for (const std::any& a : *loc().groups.list(g)) following += item_node<Animal>(a)->follow.get() ? 1 : 0;
    // The strays sit in entries that pair the animal with its interaction point, so they need a
    // cast of their own. The pointer is used unchecked, so a list holding another type would crash
    // here.
    for (const std::any& a : *loc().groups.list("ovelhas"))
      following += std::any_cast<StraySheepEntry>(&a)->animal.get()->follow.get() ? 1 : 0;
    EXPECT_EQ(following, r.following);
    EXPECT_EQ(loc().nodes.node<Node3D>("leao_animal")->is_visible(), shown('L'));
    EXPECT_EQ(loc().nodes.node<Node3D>("cordeirinho_animal")->is_visible(), shown('C'));
    EXPECT_EQ(npc("samuel")->is_visible(), shown('M'));
    EXPECT_EQ(npc("saul")->is_visible(), shown('S'));
    EXPECT_EQ(npc("golias")->is_visible(), shown('G'));
    // Compared as two booleans, so standing before the fall is checked as well as lying after it.
    if (shown('G')) EXPECT_EQ(npc("golias")->mode == "lie", !r.flags.empty());
    EXPECT_EQ(npc("escudeiro")->is_visible(), shown('F'));
    for (NPC* p : group("filisteus")) EXPECT_EQ(p->is_visible(), shown('F'));
    for (NPC* c : group("companheiros")) EXPECT_EQ(c->is_visible(), shown('K'));
    for (NPC* g : group("guardas_saul")) EXPECT_EQ(g->is_visible(), shown('R'));
    for (NPC* l : group("levitas")) EXPECT_EQ(l->is_visible(), shown('V'));
    for (NPC* b : group("carregadores")) EXPECT_EQ(b->is_visible(), shown('V'));
    EXPECT_EQ(loc().nodes.node<Node3D>("pao_pilha")->is_visible(), shown('P'));
    EXPECT_EQ(dir()._sling->is_visible(), shown('W'));
    EXPECT_EQ(dir()._staff->is_visible(), shown('T'));
    // No row carries the carregando_agua flag, so the waterskin stays hidden throughout the table.
    EXPECT_FALSE(dir()._odre->is_visible());
    if (!r.saul.empty()) {
      // The home is compared, not the current position, because it is the place the load assigned
      // and does not shift when a character moves about.
      EXPECT_LT(flat(npc("saul")->home, spot(r.saul).pos), 0.01f);
      EXPECT_EQ(npc("saul")->mode, r.saul == "saul_caverna" ? "lie" : "idle");
    }
    EXPECT_EQ(npc("jonatas")->is_visible(), !r.jonatas.empty());
    if (!r.jonatas.empty()) EXPECT_LT(flat(npc("jonatas")->home, spot(r.jonatas).pos), 0.01f);
    // The Ark at rest or starting its walk, never with the announcement after a load.
    EXPECT_EQ(dir()._proc_active, r.ark == 'r');
    const vec3 ark = loc().nodes.node<Node3D>("arca_node")->global_position();
    // A moving Ark has no fixed place to compare with, so 'r' rows rely on the procession being
    // active.
    if (r.ark != 'r') EXPECT_LT(flat(ark, point(r.ark == 't' ? "arca_tenda" : "arca_home")), 0.01f);
    EXPECT_EQ(count(S().toasts, "A procissão começa! Fique perto da Arca e dance diante do Senhor."), 0);
    // He belongs at the table from stage 2 of his own quest and once the story is done (-1). At
    // rei stage 7 the second test is false, so his home is still lodebar.
    const bool at_table = r.quest == "mefibosete" ? r.stage >= 2 : r.stage == -1;
    if (npc("mefibosete")->is_visible())
      EXPECT_LT(flat(npc("mefibosete")->home, spot(at_table ? "mefi_mesa" : "mefi_lodebar").pos), 0.01f);
    EXPECT_FALSE(game().has_flag("dancando"));
    // The rows do not list this flag, so the load has to derive it from the stage, in step with
    // the bread pile.
    EXPECT_EQ(game().has_flag("arca_jerusalem"), shown('P'));
  }
}

TEST_F(DaviDirectorTest, ApplyStateTwiceGivesTheSameScene) {
  // The dancing flag is put into the save on purpose: it marks a moment, not progress, and the
  // last check wants it dropped.
  load_at("caverna", 4, {"golias_caiu", "dancando"});
  // Turns the scene into lines of text, so a mismatch prints the character and the value that
  // differ. Coordinates are rounded to a hundredth, which hides tiny float noise, and the move
  // target is included so that a second rebuild cannot start a walk unnoticed.
  auto snapshot = [] {
    Strings out;
    for (const auto& [key, w] : loc().npcs) {
      NPC* n = w.get();
      if (!n) continue;
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s %d %.2f %.2f %.2f %s %s %d", key.c_str(), n->is_visible() ? 1 : 0, n->home.x,
                    n->home.y, n->home.z, n->mode.c_str(), n->idle_anim.c_str(), n->has_move_target ? 1 : 0);
      out.push_back(buf);
    }
    for (const std::any& a : *loc().groups.list("rebanho")) {
      Animal* s = item_node<Animal>(a);
      char buf[96];
      std::snprintf(buf, sizeof buf, "%.2f %.2f %d", s->home.x, s->home.z, s->follow.get() ? 1 : 0);
      out.push_back(buf);
    }
    return out;
  };
  const Strings once = snapshot();
  // The load has already built the state once, so this is the second run over the same save.
  dir().apply_state();
  EXPECT_EQ(snapshot(), once);
  EXPECT_FALSE(game().has_flag("dancando"));
}

TEST_F(DaviDirectorTest, PlacesAndHooksNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "davi");
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  // Without a lower bound, an empty gathering would let the next loop pass with nothing checked.
  EXPECT_GT(refs.events.size(), 10u);
  for (const ContentIssue& i : check_place_refs(load.content, refs, "davi places")) ADD_FAILURE() << format_issue(i);
}

TEST_F(DaviDirectorTest, GatheringTheStraysInAnyOrder) {
  load_at("pastor", 0);
  // Three of the four are called out of order here. The fourth is kept back because it ends the
  // stage and brings a different dialogue.
  for (int i : {2, 0, 1}) use("ovelha_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Ovelhas reunidas: 1/4"), 1);
  EXPECT_EQ(count(S().toasts, "Ovelhas reunidas: 3/4"), 1);
  EXPECT_EQ(count(S().dialogues, "ovelha_reunida"), 1);
  EXPECT_EQ(loc().groups.list("ovelhas")->size(), 4u);
  // The list position equals the sheep's number, so entry 2 is the animal called first.
  const auto* e = std::any_cast<StraySheepEntry>(&loc().groups.list("ovelhas")->at(2));
  EXPECT_EQ(e->animal.get()->follow.get(), S().player);
  EXPECT_FALSE(e->it.get()->is_visible());
  use("ovelha_3");
  EXPECT_EQ(count(S().dialogues, "rebanho_reunido"), 1);
  EXPECT_EQ(count(S().dialogues, "ovelha_reunida"), 1);
  EXPECT_EQ(game().stage_of("pastor"), 1);
  // The six of the herd join as well, though the hero called just the strays.
  for (const std::any& a : *loc().groups.list("rebanho")) EXPECT_EQ(item_node<Animal>(a)->follow.get(), S().player);
}

TEST_F(DaviDirectorTest, TheLionRunsOffAndIsGoneAfterItsFlight) {
  load_at("pastor", 2);
  auto* lion = loc().nodes.node<Animal>("leao_animal");
  use("leao");
  EXPECT_EQ(game().stage_of("pastor"), 3);
  EXPECT_TRUE(lion->is_visible());  // the announcement leaves the running lion alone
  EXPECT_TRUE(lion->is_walking_path());
  // Half a second is 4 s of the lion's flight, still short of its end.
  seconds(0.5);
  EXPECT_TRUE(lion->is_visible());
  seconds(0.4);  // 6 s at time_mult 8 is 0.75 s
  EXPECT_FALSE(lion->is_visible());
}

TEST_F(DaviDirectorTest, PickupsToastTheirCountAndShrinkAway) {
  load_at("palacio", 0);
  const auto* e = std::any_cast<PickupEntry>(&loc().groups.list("presentes")->at(0));
  use(dynamic_cast<Interactable*>(e->it.get()));
  use(dynamic_cast<Interactable*>(std::any_cast<PickupEntry>(&loc().groups.list("presentes")->at(1))->it.get()));
  EXPECT_EQ(count(S().toasts, "+1 Presentes para o rei  (2/3)"), 1);
  // The count goes up at once, but the gift shrinks over time, so it is still in view right after
  // being taken.
  EXPECT_TRUE(e->node.get()->is_visible());
  seconds(1.0);
  EXPECT_FALSE(e->node.get()->is_visible());
  // Two of the three gifts are in, so this dialogue has not been said yet.
  EXPECT_EQ(count(S().dialogues, "jesse_presentes"), 0);
}

TEST_F(DaviDirectorTest, TheFifthStoneReadiesTheSlingAndStonesGoLaterEvenUnflagged) {
  load_at("golias", 4);
  // The reference is used again after the second load, which works because a load refreshes the
  // built places and does not rebuild these lists.
  const LocList& stones = *loc().groups.list("pedras");
  ASSERT_EQ(stones.size(), 5u);
  for (const std::any& a : stones) use(dynamic_cast<Interactable*>(std::any_cast<PickupEntry>(&a)->it.get()));
  EXPECT_EQ(count(S().toasts, "+1 Pedras lisas  (1/5)"), 1);
  EXPECT_EQ(count(S().toasts, "+1 Pedras lisas  (5/5)"), 1);
  EXPECT_EQ(count(S().dialogues, "pedras_prontas"), 1);
  // No col_pedra flags are passed, so the stones must vanish because of the stage and not because
  // they were recorded as taken.
  load_at("golias", 5);
  for (const std::any& a : stones) EXPECT_FALSE(std::any_cast<PickupEntry>(&a)->node.get()->is_visible());
}

TEST_F(DaviDirectorTest, WaterForTheCompanions) {
  load_at("caverna", 2, {"golias_caiu"});
  // Before the water is drawn, the companions' target points at the spring, so the hero is led
  // there first.
  EXPECT_LT(flat(loc().nodes.node<Node3D>("target_companheiros")->global_position(),
                 it("fonte_engedi")->global_position()), 0.01f);
  use("fonte_engedi");
  EXPECT_TRUE(dir()._odre->is_visible());
  EXPECT_EQ(count(S().toasts, "Odre cheio: dê água a cada companheiro."), 1);
  // agua_0 to agua_3 require carregando_agua, so the spring has to come before this loop or use()
  // fails on its condition.
  for (int i = 0; i < 4; ++i) use("agua_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Deu água a 4/4 companheiros"), 1);
  EXPECT_EQ(count(S().dialogues, "agua_dada"), 1);
  EXPECT_EQ(count(S().dialogues, "companheiros_saciados"), 1);
  EXPECT_FALSE(game().has_flag("carregando_agua"));
  EXPECT_FALSE(dir()._odre->is_visible());
}

TEST_F(DaviDirectorTest, TheKingsQuestBringsTheArkPeopleWithoutAReload) {
  load_at("caverna", 5, {"golias_caiu"});
  // No load follows, so the Levites have to appear and Saul and the staff have to go through the
  // quest change itself.
  game().complete_quest("caverna");
  ASSERT_GE(game().stage_of("rei"), 0);
  for (NPC* l : group("levitas")) EXPECT_TRUE(l->is_visible());
  for (NPC* b : group("carregadores")) EXPECT_TRUE(b->is_visible());
  EXPECT_FALSE(npc("saul")->is_visible());
  EXPECT_FALSE(dir()._staff->is_visible());
}

TEST_F(DaviDirectorTest, TheBreadPileGrowsInOnceWhenTheArkHasArrived) {
  load_at("rei", 4, {"golias_caiu", "arca_chegou_tenda"});
  // The stage changes in play here; a load at stage 5 would show the pile without the growth being
  // tested.
  game().advance_quest("rei");
  Node3D* pile = loc().nodes.node<Node3D>("pao_pilha");
  EXPECT_TRUE(pile->is_visible());
  EXPECT_LT(pile->scale().y, 0.5f);  // growing, not cut short by the stage's refresh
  EXPECT_TRUE(game().has_flag("arca_jerusalem"));
  seconds(0.3);
  EXPECT_FLOAT_EQ(pile->scale().y, 1.0f);
  use("pao_0");
  use("pao_1");
  EXPECT_EQ(count(S().toasts, "Pão repartido: 2/5"), 1);
  // Giving bread refreshes the scene's state without starting the growth again.
  EXPECT_FLOAT_EQ(pile->scale().y, 1.0f);
}

// ------------------------------------------------------------------ set pieces

TEST_F(DaviDirectorTest, GoliasFallsOnceAndThePhilistinesFlee) {
  load_at("golias", 5);
  // Near the valley: characters far from the hero are not drawn.
  S().player->teleport(npc("golias")->global_position() + vec3(-12.0f, 0.0f, 0.0f));
  // Fired twice in a row: the second call must add nothing, which the single toast further down
  // confirms.
  dir()._on_action("golias_cai", "");
  dir()._on_action("golias_cai", "");
  EXPECT_TRUE(game().has_flag("golias_caiu"));
  seconds(0.4);  // past 2.05 s at time_mult 8
  EXPECT_EQ(npc("golias")->mode, "lie");
  seconds(0.1);
  EXPECT_EQ(count(S().toasts, "Os filisteus fogem! Israel grita de alegria."), 1);
  EXPECT_TRUE(group("filisteus").front()->has_move_target);
  EXPECT_TRUE(npc("escudeiro")->is_visible());
  // The waits add up to 1.8 s, or 14.4 s of game time, which covers the fall and the run that
  // follows it.
  seconds(1.3);  // 9 s at time_mult 8
  for (NPC* p : group("filisteus")) EXPECT_FALSE(p->is_visible());
  EXPECT_FALSE(npc("escudeiro")->is_visible());
  EXPECT_TRUE(npc("golias")->is_visible());
}

TEST_F(DaviDirectorTest, SaulWalksIntoTheCaveAndLiesDown) {
  load_at("caverna", 3, {"golias_caiu"});
  // Advancing in play starts the walk from outside. A load at stage 4 puts him lying in the cave
  // straight away, as the table shows.
  game().advance_quest("caverna");
  NPC* saul = npc("saul");
  EXPECT_TRUE(saul->is_visible());
  EXPECT_LT(flat(saul->global_position(), spot("saul_fora").pos), 0.2f);
  EXPECT_TRUE(saul->has_move_target);
  for (NPC* g : group("guardas_saul")) EXPECT_TRUE(g->is_visible());
  seconds(6.0);
  EXPECT_EQ(saul->mode, "lie");
}

TEST_F(DaviDirectorTest, TheProcessionWaitsForTheHeroAndArrives) {
  load_at("rei", 3, {"golias_caiu"});
  game().advance_quest("rei");
  EXPECT_EQ(count(S().toasts, "A procissão começa! Fique perto da Arca e dance diante do Senhor."), 1);
  ASSERT_TRUE(dir()._proc_active);
  EXPECT_GT(dir()._proc_len, 60.0f);
  Node3D* ark = loc().nodes.node<Node3D>("arca_node");
  S().player->teleport(ark->global_position() + vec3(3.0f, 0.0f, 0.0f));
  seconds(0.5);
  // How far the Ark has come along its path, in metres. It is the value that must stand still when
  // the hero is away.
  const float moved = dir()._proc_d;
  EXPECT_GT(moved, 1.0f);
  S().player->teleport(ark->global_position() + vec3(30.0f, 0.0f, 0.0f));
  seconds(0.5);
  // A second wait at the same distance shows that the reminder is given once and not on each tick.
  seconds(0.5);
  EXPECT_EQ(count(S().toasts, "A procissão espera por você."), 1);
  const float stopped = dir()._proc_d;
  seconds(0.5);
  EXPECT_FLOAT_EQ(dir()._proc_d, stopped);
  // A dance on the way does not send the Ark home.
  S().player->teleport(ark->global_position() + vec3(2.0f, 0.0f, 0.0f));
  use("dancar");
  EXPECT_EQ(count(S().toasts, "Davi dança diante do Senhor  (1/3)"), 1);
  EXPECT_FALSE(it("dancar")->can_interact());
  seconds(0.1);
  // Had the dance rebuilt the procession, this distance would have dropped back to 0.
  EXPECT_GE(dir()._proc_d, stopped);
  seconds(0.3);  // 2.2 s at time_mult 8
  EXPECT_FALSE(game().has_flag("dancando"));
  // Walk it home: the hero keeps up.
  for (int i = 0; i < 200 && dir()._proc_active; ++i) {
    // The Ark moves on during each step, so the hero is set beside it again every 0.1 s. The
    // loop's 200 rounds cap the walk at 20 s, so a stuck procession ends in a failed assert
    // instead of hanging.
    S().player->teleport(ark->global_position() + vec3(2.0f, 0.0f, 0.0f));
    seconds(0.1);
  }
  ASSERT_FALSE(dir()._proc_active);
  EXPECT_TRUE(game().has_flag("arca_chegou_tenda"));
  EXPECT_EQ(count(S().events, "arca:chegou"), 1);
  const vec3 tent = point("arca_tenda");
  EXPECT_LT(flat(ark->global_position(), tent), 0.01f);
  const std::vector<NPC*> bearers = group("carregadores");
  ASSERT_EQ(bearers.size(), 4u);
  // The bearers take the corners around the Ark: 2.2 m to either side in x, with number 3 also 1.4
  // m along z.
  EXPECT_NEAR(bearers[0]->home.x - tent.x, -2.2f, 0.01f);
  EXPECT_NEAR(bearers[3]->home.x - tent.x, 2.2f, 0.01f);
  EXPECT_NEAR(bearers[3]->home.z - tent.z, 1.4f, 0.01f);
  const vec3 praca = point("praca");
  const std::vector<NPC*> levites = group("levitas");
  for (std::size_t i = 0; i < levites.size(); ++i) {
    // Three Levites stand in a row centred on the square: the offsets are -3, 0 and 3 m in x.
    EXPECT_NEAR(levites[i]->home.x, praca.x - 3.0f + 3.0f * float(i), 0.01f);
    EXPECT_NEAR(levites[i]->home.z, praca.z - 3.0f, 0.01f);
  }
  EXPECT_EQ(game().stage_of("rei"), 4);  // two dances still to go
}

TEST_F(DaviDirectorTest, PathPointsWalkTheSegments) {
  // Two legs of 4 m and 3 m, 7 m in all. A distance of 5.5 uses up the first leg and goes 1.5 m
  // into the second, giving (1.5, 0, -4) facing +x. Past the end, as with 99, the point stays on
  // the last corner and keeps the last direction.
  const std::vector<vec3> path = {vec3(0.0f), vec3(0.0f, 0.0f, -4.0f), vec3(3.0f, 0.0f, -4.0f)};
  struct Case {
    float d;
    vec3 at, dir;
  };
  const Case cases[] = {{0.0f, vec3(0.0f), vec3(0, 0, -1)},
                        {2.0f, vec3(0, 0, -2), vec3(0, 0, -1)},
                        {5.5f, vec3(1.5f, 0, -4), vec3(1, 0, 0)},
                        {99.0f, vec3(3, 0, -4), vec3(1, 0, 0)}};
  for (const Case& c : cases) {
    const auto [p, d] = DaviDirector::_path_point(path, c.d);
    EXPECT_LT(glm::distance(p, c.at), 1e-4f) << c.d;
    EXPECT_LT(glm::distance(d, c.dir), 1e-4f) << c.d;
  }
  EXPECT_FLOAT_EQ(DaviDirector::_path_len(path), 7.0f);
  // A single point has no leg to take a direction from, so the result falls back to facing -z.
  const auto [p1, d1] = DaviDirector::_path_point({vec3(5.0f)}, 3.0f);
  EXPECT_EQ(p1, vec3(5.0f));
  EXPECT_EQ(d1, vec3(0.0f, 0.0f, -1.0f));
}

}  // namespace
