// The Nativity's director on the generated land with the game's content: what a load shows at
// every stage of the story (one table), a rebuild run twice, the followers' order, and the
// names the director and the places hold against the content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "data/content_check.h"
#include "data/content_loader.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "missions/geometry.h"
#include "phases/natal/natal_director.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_world.h"
#include "phases/director_suite.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

using NatalScene = lum_test::DirectorScene<NatalWorld, NatalPlaces, NatalDirector>;

// The story's main quests in order, with their stage counts.
const lum_test::MainLine kMain = {
    {"anunciacao", 4}, {"visitacao", 6}, {"sonho", 4},  {"recenseamento", 6}, {"pastores", 5},
    {"templo", 6},     {"magos", 6},     {"egito", 7},  {"doze_anos", 8}};

class NatalDirectorTest : public lum_test::DirectorSuite<NatalScene> {
 protected:
  static void SetUpTestSuite() { open("natal", kMain); }

  static bool follows(const std::string& k) {
    return std::find(dir().followers.begin(), dir().followers.end(), k) != dir().followers.end();
  }
  static bool at_spot(NPC* n, const std::string& key) {
    const NpcSpot* s = loc().nodes.get<NpcSpot>(key);
    return n && s && glm::distance(n->home, s->pos) < 0.01f;
  }
};

TEST_F(NatalDirectorTest, ALoadAtEveryStageShowsThatStage) {
  struct Row {
    std::string quest;
    int first, last;     // stages
    std::string maria;   // "follow", "camp" or her spot
    std::string jesus;   // "hidden", "follow" or his spot
    std::string donkey;  // "follow" or its home
    double hour;
  };
  const std::vector<Row> rows = {
      {"anunciacao", 0, 3, "maria_nazare", "hidden", "jumento_nazare", -1},
      {"visitacao", 0, 0, "follow", "hidden", "jumento_nazare", -1},
      {"visitacao", 1, 1, "maria_ain", "hidden", "jumento_nazare", -1},
      {"visitacao", 2, 2, "maria_banco", "hidden", "jumento_nazare", -1},
      {"visitacao", 3, 5, "maria_ain", "hidden", "jumento_nazare", -1},
      {"sonho", 0, 0, "follow", "hidden", "jumento_nazare", -1},
      {"sonho", 1, 1, "maria_nazare", "hidden", "jumento_nazare", 19.8},
      {"sonho", 2, 3, "maria_nazare", "hidden", "jumento_nazare", -1},
      {"recenseamento", 0, 1, "maria_nazare", "hidden", "jumento_nazare", -1},
      {"recenseamento", 2, 2, "follow", "hidden", "follow", -1},
      {"recenseamento", 3, 3, "maria_praca", "hidden", "jumento_gruta", 18.2},
      {"recenseamento", 4, 4, "maria_gruta", "hidden", "jumento_gruta", 18.2},
      {"recenseamento", 5, 5, "maria_gruta", "hidden", "jumento_gruta", 21.5},
      {"pastores", 0, 4, "maria_gruta", "hidden", "jumento_gruta", 22.0},
      {"templo", 0, 0, "maria_gruta", "hidden", "jumento_gruta", -1},
      {"templo", 1, 5, "follow", "hidden", "jumento_casa", -1},
      {"magos", 0, 0, "follow", "hidden", "jumento_casa", -1},
      {"magos", 1, 5, "maria_casa", "hidden", "jumento_casa", 20.6},
      {"egito", 0, 2, "maria_casa", "hidden", "jumento_casa", 21.5},
      {"egito", 3, 3, "follow", "hidden", "follow", -1},
      {"egito", 4, 4, "maria_egito", "hidden", "jumento_egito", -1},
      {"egito", 5, 5, "maria_egito", "hidden", "jumento_egito", 20.6},
      {"egito", 6, 6, "follow", "hidden", "follow", -1},
      {"doze_anos", 0, 0, "maria_oficina", "jesus_oficina", "jumento_nazare", -1},
      {"doze_anos", 1, 2, "follow", "follow", "jumento_nazare", -1},
      {"doze_anos", 3, 3, "follow", "hidden", "jumento_nazare", -1},
      {"doze_anos", 4, 4, "camp", "hidden", "jumento_nazare", 18.2},
      {"doze_anos", 5, 5, "follow", "jesus_templo", "jumento_nazare", -1},
      {"doze_anos", 6, 6, "follow", "follow", "jumento_nazare", -1},
      {"doze_anos", 7, 7, "maria_oficina", "jesus_oficina", "jumento_nazare", -1},
      {"", -1, -1, "maria_oficina", "jesus_oficina", "jumento_nazare", -1},
  };
  Animal* donkey = loc().nodes.node<Animal>("jumento_animal");
  ASSERT_TRUE(donkey);
  for (const Row& r : rows)
    for (int stage = r.first; stage <= r.last; ++stage) {
      SCOPED_TRACE(r.quest + " " + std::to_string(stage));
      load_at(r.quest, stage, {"nasceu"});
      NPC* maria = npc("maria");
      NPC* jesus = npc("jesus_menino");
      EXPECT_EQ(follows("maria"), r.maria == "follow");
      if (r.maria == "camp") {
        const vec3 c = loc().nodes.node<Node3D>("target_acampamento")->global_position();
        EXPECT_NEAR(maria->home.x, c.x + 2.0f, 0.01f);
        EXPECT_NEAR(maria->home.z, c.z + 4.5f, 0.01f);
      } else if (r.maria != "follow") {
        EXPECT_TRUE(at_spot(maria, r.maria)) << r.maria;
        EXPECT_EQ(maria->mode, r.maria == "maria_banco" || r.maria == "maria_praca" || r.maria == "maria_gruta"
                                   ? "sit"
                                   : "idle");
      }
      EXPECT_EQ(jesus->is_visible(), r.jesus != "hidden");
      EXPECT_EQ(follows("jesus_menino"), r.jesus == "follow");
      if (r.jesus != "hidden" && r.jesus != "follow") EXPECT_TRUE(at_spot(jesus, r.jesus)) << r.jesus;
      EXPECT_EQ(donkey->follow.get() != nullptr, r.donkey == "follow");
      if (r.donkey != "follow")
        EXPECT_LT(glm::distance(donkey->home, *loc().nodes.get<vec3>(r.donkey)), 0.01f) << r.donkey;
      // The hour held, and the clock paused exactly then.
      EXPECT_DOUBLE_EQ(dir()._night_hour(), r.hour);
      EXPECT_EQ(s_->sky->paused, r.hour >= 0.0);
      if (r.hour >= 0.0) EXPECT_NEAR(s_->sky->hour(), r.hour, 1e-6);
      // The Child in her arms from the presentation until the flight is over.
      const bool arms = (r.quest == "templo" && stage >= 1) || r.quest == "magos" || r.quest == "egito";
      EXPECT_EQ(dir()._baby_arms->is_visible(), arms);
      // The star over the cave from the birth, over the house once the magi see it; its beam there.
      const bool house = r.quest == "magos" && stage >= 1;
      const bool cave = r.quest == "recenseamento" || r.quest == "pastores";
      EXPECT_EQ(dir()._star->is_visible(), house || cave);
      EXPECT_EQ(dir()._star_beam->is_visible(), house);
      // The messenger only while the census is proclaimed; Simeon until the Temple is done.
      EXPECT_EQ(npc("arauto")->is_visible(), r.quest == "recenseamento" && stage <= 1);
      EXPECT_EQ(npc("simeao")->is_visible(), kMain.front().first == r.quest || r.quest == "visitacao" ||
                                                 r.quest == "sonho" || r.quest == "recenseamento" ||
                                                 r.quest == "pastores" || r.quest == "templo");
      // The shepherds follow at the third stage of their quest, the magi at the third of theirs.
      EXPECT_EQ(follows("pastor_chefe"), r.quest == "pastores" && stage == 3);
      EXPECT_EQ(follows("melquior"), r.quest == "magos" && stage == 3);
      // The luggage only while it is to be packed.
      const auto* bag = std::any_cast<PickupEntry>(&loc().groups.list("bagagem")->front());
      EXPECT_EQ(bag->node.get()->is_visible(), r.quest == "egito" && stage == 1);
    }
}

TEST_F(NatalDirectorTest, FollowersKeepTheFamilyFirstThenTheirGroupInOrder) {
  load_at("doze_anos", 1);
  ASSERT_EQ(dir().followers, (Strings{"maria", "jesus_menino"}));
  EXPECT_EQ(npc("maria")->follow_index, 0);
  EXPECT_EQ(npc("jesus_menino")->follow_index, 1);
  load_at("magos", 3);
  ASSERT_EQ(dir().followers, (Strings{"melquior", "gaspar", "baltasar"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(npc(NatalPlaces::MAGO_IDS[std::size_t(i)])->follow_index, i);
  EXPECT_TRUE(at_spot(npc("maria"), "maria_casa"));
  // A follower far from the hero is put at its place behind the hero at once.
  load_at("templo", 1);
  NPC* m = npc("maria");
  m->place(s_->player->global_position() + vec3(80.0f, 0.0f, 0.0f));
  dir()._refresh_all(false);
  EXPECT_LT(glm::distance(m->global_position(), s_->player->global_position()), 10.0f);
}

TEST_F(NatalDirectorTest, ApplyStateTwiceGivesTheSameScene) {
  load_at("pastores", 2, {"nasceu", "lamparina_acesa"});
  auto snapshot = [] {
    Strings out;
    for (const char* k : {"maria", "jesus_menino", "pastor_chefe", "pastor_1", "pastor_2", "pastor_3", "melquior"}) {
      NPC* n = npc(k);
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s %.2f %.2f %.2f %s %s %d", k, n->home.x, n->home.y, n->home.z,
                    n->mode.c_str(), n->idle_anim.c_str(), n->is_visible() ? 1 : 0);
      out.push_back(buf);
    }
    out.insert(out.end(), dir().followers.begin(), dir().followers.end());
    return out;
  };
  expect_reapply_keeps(snapshot);
  EXPECT_TRUE(loc().nodes.node<Node3D>("menino_manjedoura")->is_visible());
  EXPECT_TRUE(loc().nodes.node<Node3D>("lamparina_luz")->is_visible());
  EXPECT_TRUE(loc().nodes.node<Node3D>("fogueira_luz")->is_visible());
}

TEST_F(NatalDirectorTest, ANewGameShowsNazareWithTheClockRunning) {
  EXPECT_TRUE(at_spot(npc("maria"), "maria_nazare"));
  EXPECT_FALSE(npc("jesus_menino")->is_visible());
  EXPECT_FALSE(npc("arauto")->is_visible());
  EXPECT_TRUE(npc("simeao")->is_visible());
  EXPECT_TRUE(npc("ana")->is_visible());
  EXPECT_FALSE(dir()._star->is_visible());
  EXPECT_FALSE(s_->sky->paused);
}

TEST_F(NatalDirectorTest, PlacesAndDirectorNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "natal");
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  for (const ContentIssue& i : check_place_refs(load.content, refs, "natal places")) ADD_FAILURE() << format_issue(i);
}

TEST_F(NatalDirectorTest, TheShepherdsLeaveTheCaveOnFootAndAQuickRefreshPutsThemHome) {
  load_at("pastores", 4, {"nasceu"});
  NPC* chief = npc("pastor_chefe");
  const auto& field = *loc().nodes.get<std::vector<NpcSpot>>("pastores_campo");
  ASSERT_LT(glm::distance(chief->global_position(), loc().cave_pos), 12.0f);
  game().quests.set("pastores", QuestState{5, {}, true});
  dir()._refresh_all(true);
  EXPECT_TRUE(chief->has_move_target);
  EXPECT_LT(glm::distance(chief->home, field[0].pos), 0.01f);
  dir()._refresh_all(false);
  EXPECT_FALSE(chief->has_move_target);
  EXPECT_LT(glm::distance(chief->global_position(), field[0].pos), 0.5f);
  EXPECT_EQ(chief->mode, "sit");
}

TEST_F(NatalDirectorTest, CollectingToastsTheNameAndACountThatNeverPassesThree) {
  load_at("anunciacao", 0);
  const LocList* planks = loc().groups.list("tabuas");
  ASSERT_TRUE(planks && planks->size() == 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* e = std::any_cast<PickupEntry>(&(*planks)[i]);
    game().set_flag(e->flag);
    game().emit_event("coletar:tabua");
  }
  ASSERT_FALSE(s_->toasts.empty());
  EXPECT_EQ(s_->toasts.front(), "+1 Tábuas  (1/3)");
  EXPECT_EQ(count(s_->toasts, "+1 Tábuas  (3/3)"), int(s_->toasts.size()) - 2);
  // The shrink is left to finish, then the plank is gone.
  const auto* first = std::any_cast<PickupEntry>(&planks->front());
  EXPECT_TRUE(first->node.get()->is_visible());
  seconds(1.0);
  EXPECT_FALSE(first->node.get()->is_visible());
}

TEST_F(NatalDirectorTest, ATimeChangeHoldsTheHourAndARebuildBeforeItsFadeEndsIt) {
  load_at("recenseamento", 3);
  dir()._play(dir()._time_change(18.2, "Ao entardecer...", true, "belem_cheia"));
  EXPECT_TRUE(dir()._fading);
  seconds(3.0);
  EXPECT_FALSE(dir()._fading);
  EXPECT_TRUE(s_->sky->paused);
  EXPECT_NEAR(s_->sky->hour(), 18.2, 0.05);
  EXPECT_EQ(count(s_->toasts, "Ao entardecer..."), 1);
  EXPECT_EQ(count(s_->dialogues, "belem_cheia"), 1);
  // A load while the change still waits: no caption, no dialogue.
  s_->toasts.clear();
  s_->dialogues.clear();
  dir()._play(dir()._time_change(6.6, "Amanheceu.", false, "jose_pensativo"));
  load_at("recenseamento", 3);
  seconds(3.0);
  EXPECT_TRUE(s_->toasts.empty());
  EXPECT_TRUE(s_->dialogues.empty());
  EXPECT_NEAR(s_->sky->hour(), 18.2, 0.05);
}

TEST_F(NatalDirectorTest, AHeldNightComesBackToTheStatesHour) {
  load_at("pastores", 0, {"nasceu"});
  s_->sky->set_time(21.5);
  seconds(1.0);
  EXPECT_NEAR(s_->sky->hour(), 21.5, 0.05);  // within 0.75 h: left as it is
  s_->sky->set_time(7.0);
  seconds(1.0);
  EXPECT_NEAR(s_->sky->hour(), 22.0, 0.05);
}

TEST_F(NatalDirectorTest, TheDreamAngelStandsBeforeTheHeroFacingIt) {
  for (float yaw : {0.0f, 1.3f, -2.4f}) {
    s_->player->teleport(loc().spawn_pos, yaw);
    dir()._start_dream();
    Node3D* a = dir()._dream;
    ASSERT_TRUE(a);
    vec3 d = a->global_position() - s_->player->global_position();
    d.y = 0.0f;
    EXPECT_NEAR(glm::length(d), 2.4f, 0.05f);
    int angels = 0;
    for (std::size_t i = 0; i < dir().child_count(); ++i)
      if (dir().child(i)->name() == "AnjoDoSonho" && !dir().child(i)->is_queued_for_deletion()) ++angels;
    EXPECT_EQ(angels, 1);
  }
  dir().apply_state();
  EXPECT_EQ(dir()._dream, nullptr);
}

}  // namespace

// Maria leaves the hero's side for her spot at Ain Karim from wherever he stood on arriving: from
// behind Zacarias's house she is set down at her spot, not walked into its back wall; with open
// ground between she walks there.
TEST_F(NatalDirectorTest, MariaIsSetDownAtHerSpotWhenAHouseStandsInHerWay) {
  const NpcSpot& spot = *loc().nodes.get<NpcSpot>("maria_ain");
  struct Row {
    vec2 from;
    bool walks;
  };
  const std::vector<Row> rows = {
      {{-83.0f, -5.0f}, false},  // north of the house: its back wall is across the way
      {{-74.0f, 8.0f}, true},    // east of her spot, nothing between
  };
  for (const Row& r : rows) {
    load_at("visitacao", 0);
    NPC* m = npc("maria");
    ASSERT_TRUE(follows("maria"));
    const vec3 from(r.from.x, s_->world->get_height(r.from.x, r.from.y) + 0.1f, r.from.y);
    // The hero beside her, one frame on: she is shown, as a follower at his heels is in play.
    s_->player->teleport(from + vec3(0.0f, 0.0f, -2.0f));
    m->place(from);
    s_->frames(1);
    game().quests.set("visitacao", QuestState{1, {}, false});
    dir()._refresh_all(true);
    EXPECT_EQ(m->has_move_target, r.walks) << r.from.x << "," << r.from.y;
    EXPECT_LT(glm::distance(m->home, spot.pos), 0.01f);
    if (!r.walks) {
      EXPECT_LT(horizontal(m->global_position(), spot.pos), 0.5f);
    }
  }
}

TEST_F(NatalDirectorTest, MariaOnTheBenchLeavesThePressToThePrayer) {
  load_at("visitacao", 2);
  Node3D* prayer = loc().nodes.node<Node3D>("magnificat");
  ASSERT_NE(prayer, nullptr);
  ASSERT_TRUE(at_spot(npc("maria"), "maria_banco"));
  const vec3 seat = prayer->global_position() - vec3(0.0f, 0.8f, 0.8f);
  // Up from behind the bench, beside the tree: Maria is the nearer of the two.
  const vec2 from(seat.x + 0.9f, seat.z - 0.5f);
  s_->player->teleport(vec3(from.x, s_->world->get_height(from.x, from.y) + 0.1f, from.y));
  // The villagers wander where they like: sent off, as one may stand between Maria and the prayer.
  std::vector<std::pair<NPC*, vec3>> folk;
  for (Node* n : s_->tree.nodes_in_group(InteractionTarget::GROUP))
    if (auto* v = dynamic_cast<NPC*>(n); v && v->name().rfind("NPC_ain_", 0) == 0) folk.emplace_back(v, v->home);
  for (auto& [v, home] : folk) {
    v->home = home + vec3(0.0f, 0.0f, -60.0f);
    v->place(v->home);
  }
  // The hero's own step, off in this scene, runs his scan.
  s_->player->set_physics_process(true);
  seconds(0.3);
  s_->player->set_physics_process(false);
  for (auto& [v, home] : folk) {
    v->home = home;
    v->place(home);
  }
  Node3D* picked = s_->player->interact_target.get();
  EXPECT_EQ(picked, prayer) << (picked ? picked->name() : std::string("none"));
  // Off the bench she takes her talk back.
  load_at("visitacao", 3);
  EXPECT_FALSE(npc("maria")->gives_way);
}
