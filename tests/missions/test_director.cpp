// The base director: reach areas and visited places, the quest marker, followers, the end of
// the chapter and fast travel.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/character_spec.h"
#include "actors/npc.h"
#include "actors/sheep.h"
#include "engine/physics/collision_object.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "missions/mission_fixture.h"

using namespace lum;
using namespace lum_test;

namespace {

class DirectorTest : public MissionTest {
 protected:
  // Areas "poco" (a place of the world) and "campo" (not a place), both of radius 5.
  void areas_scene() {
    make_scene();
    world->places.set("poco", PlaceDef{vec2(20.0f, 0.0f), 10.0f, "Poço de Jacó"});
    loc->_area("poco", vec3(20.0f, 5.0f, 0.0f), 5.0f);
    loc->_area("campo", vec3(-20.0f, 5.0f, 0.0f), 5.0f);
    make_hero(vec3(0.0f, 5.0f, 0.0f));
    make_director();
    game->playing = true;
  }
  std::vector<std::string> reach_events() const {
    std::vector<std::string> out;
    for (const auto& h : director->heard)
      if (h.rfind("event reach:", 0) == 0) out.push_back(h.substr(6));
    return out;
  }
  int banners() const { return int(std::count(ui->calls.begin(), ui->calls.end(), "place Poço de Jacó")); }
};

// A scripted walk: each row moves the hero and runs a quarter second of play.
TEST_F(DirectorTest, ReachAreasFireOncePerEntryAndMarkPlacesVisitedOnce) {
  areas_scene();
  struct Row {
    const char* what;
    vec3 at;
    std::vector<std::string> events;  // reach events in this row
    int banners;                      // banners so far
  };
  const std::vector<Row> rows = {
      {"outside", {0, 5, 0}, {}, 0},
      {"enter", {21, 5, 1}, {"reach:poco"}, 1},
      {"stay", {22, 5, -1}, {}, 1},
      {"stay again", {19, 5, 0}, {}, 1},
      {"leave", {30, 5, 0}, {}, 1},
      {"re-enter", {20, 5, 0}, {"reach:poco"}, 2},
      {"12 m above is outside", {20, 17, 0}, {}, 2},
      {"11.9 m above is inside again", {20, 16.9f, 0}, {"reach:poco"}, 3},
      {"12 m below is outside", {20, -7, 0}, {}, 3},
      {"the other area, no place", {-20, 5, 2}, {"reach:campo"}, 3},
  };
  for (const Row& r : rows) {
    director->heard.clear();
    player->teleport(r.at);
    seconds(0.25);
    EXPECT_EQ(reach_events(), r.events) << r.what;
    EXPECT_EQ(banners(), r.banners) << r.what;
  }
  EXPECT_TRUE(game->has_flag("visited:poco"));
  EXPECT_FALSE(game->flags.contains("visited:campo"));
}

TEST_F(DirectorTest, VisitedFlagIsSetOnlyOnce) {
  areas_scene();
  int sets = 0;
  game->flags_changed.connect([&] { ++sets; });
  for (int i = 0; i < 3; ++i) {
    player->teleport(vec3(20, 5, 0));
    seconds(0.25);
    player->teleport(vec3(0, 5, 0));
    seconds(0.25);
  }
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(banners(), 3);
}

// A new game started in the same scene (or a save continued there) forgets the old play's
// visits: the place the hero stands in is visited again, its banner shown again.
TEST_F(DirectorTest, AGameRebuiltInTheSameSceneMarksThePlaceItStartsIn) {
  areas_scene();
  player->teleport(vec3(20, 5, 0));
  seconds(0.25);
  ASSERT_TRUE(game->has_flag("visited:poco"));
  ASSERT_EQ(banners(), 1);
  game->new_game();
  ASSERT_FALSE(game->has_flag("visited:poco"));
  director->apply_state();
  seconds(0.25);
  EXPECT_TRUE(game->has_flag("visited:poco"));
  EXPECT_EQ(banners(), 2);
}

TEST_F(DirectorTest, NothingIsCheckedBeforePlayStarts) {
  areas_scene();
  game->playing = false;
  player->teleport(vec3(20, 5, 0));
  seconds(1.0);
  EXPECT_TRUE(reach_events().empty());
  game->playing = true;
  frames(1);  // the first frame of play checks at once
  EXPECT_EQ(reach_events(), std::vector<std::string>{"reach:poco"});
}

// A stage change caused by an area's own event clears the memory mid-pass: that area does not
// fire again for the same stay, the areas before it fire again next pass, those after it in
// the same pass; and the banner is not shown for a cleared memory.
TEST_F(DirectorTest, StageHookClearingTheMemoryMidPass) {
  PhaseContent c;
  c.first_quest = "q";
  c.order = {"q"};
  c.quests.set("q", quest({{"reach:meio", ""}, {"nunca", ""}}));
  content(c);
  make_scene();
  world->places.set("antes", PlaceDef{vec2(0.0f, 0.0f), 10.0f, "Antes"});
  loc->_area("antes", vec3(0, 5, 0), 50.0f);
  loc->_area("meio", vec3(0, 5, 0), 50.0f);
  loc->_area("depois", vec3(0, 5, 0), 50.0f);
  make_hero(vec3(0, 5, 0));
  make_director();
  game->start_quest("q");
  game->playing = true;
  director->heard.clear();
  frames(1);
  EXPECT_EQ(reach_events(), (std::vector<std::string>{"reach:antes", "reach:meio", "reach:depois"}));
  EXPECT_EQ(game->stage_of("q"), 1);
  director->heard.clear();
  seconds(0.25);
  EXPECT_EQ(reach_events(), std::vector<std::string>{"reach:antes"});
  EXPECT_EQ(std::count(ui->calls.begin(), ui->calls.end(), "place Antes"), 1);
  // Stage hooks clear the memory: every area the hero stands in reports again, no banner.
  director->heard.clear();
  game->quest_stage_changed.emit("q", 1);
  seconds(0.25);
  EXPECT_EQ(reach_events(), (std::vector<std::string>{"reach:antes", "reach:meio", "reach:depois"}));
  EXPECT_EQ(std::count(ui->calls.begin(), ui->calls.end(), "place Antes"), 1);
}

// ------------------------------------------------------------------ marker

struct MarkerRow {
  float d;
  bool night;
  bool visible;
  bool beam;
  float intensity;
};

TEST(MarkerPoseTest, DistanceTable) {
  const std::vector<MarkerRow> rows = {
      {2.2f, false, false, false, 0.0f}, {2.3f, false, true, false, 0.0f}, {14.0f, false, true, false, 0.0f},
      {24.0f, false, true, true, 0.5f},  {34.0f, false, true, true, 1.0f}, {50.0f, false, true, true, 1.0f},
      {2.2f, true, false, false, 0.0f},  {2.3f, true, true, false, 0.0f},  {14.0f, true, true, false, 0.0f},
      {24.0f, true, true, true, 0.3f},   {34.0f, true, true, true, 0.6f},  {50.0f, true, true, true, 0.6f},
  };
  const vec3 target(10, 3, 10);
  for (const MarkerRow& r : rows) {
    const vec3 hero = target + vec3(r.d, 7.0f, 0.0f);  // height does not count
    const MarkerPose p = MissionDirector::marker_pose(target, target, false, hero, r.night, 0.0, 1.0 / 60.0);
    EXPECT_EQ(p.visible, r.visible) << r.d << (r.night ? " night" : " day");
    EXPECT_EQ(p.beam_visible, r.beam) << r.d;
    EXPECT_NEAR(p.beam_intensity, r.intensity, 1e-5) << r.d << (r.night ? " night" : " day");
  }
}

TEST(MarkerPoseTest, GlidesWithin20MetresAndJumpsBeyond) {
  const vec3 target(0, 0, 0);
  const double dt = 0.05;  // a tenth of... min(10 dt, 1) = 0.5 of the gap
  const MarkerPose glide = MissionDirector::marker_pose(vec3(5, 0, 0), target, false, vec3(40, 0, 0), false, 0, dt);
  EXPECT_NEAR(glide.position.x, 2.5f, 1e-5);
  const MarkerPose jump = MissionDirector::marker_pose(vec3(25, 0, 0), target, false, vec3(40, 0, 0), false, 0, dt);
  EXPECT_EQ(jump.position, target);
  const MarkerPose slow = MissionDirector::marker_pose(vec3(5, 0, 0), target, false, vec3(40, 0, 0), false, 0, 0.5);
  EXPECT_EQ(slow.position, target);  // a long frame closes the whole gap, no overshoot
}

TEST(MarkerPoseTest, DiamondHeightForPeopleAndThings) {
  const double t = 0.3;
  const MarkerPose person = MissionDirector::marker_pose({}, {}, true, vec3(30, 0, 0), false, t, 0.0);
  const MarkerPose thing = MissionDirector::marker_pose({}, {}, false, vec3(30, 0, 0), false, t, 0.0);
  EXPECT_NEAR(person.diamond_y, 2.55 + 0.12 * std::sin(2.5 * t), 1e-5);
  EXPECT_NEAR(thing.diamond_y, 1.7 + 0.12 * std::sin(2.5 * t), 1e-5);
  EXPECT_NEAR(person.diamond_yaw, 1.6 * t, 1e-5);
}

class MarkerTest : public DirectorTest {
 protected:
  void marker_scene() {
    PhaseContent c;
    c.first_quest = "q";
    c.order = {"q"};
    c.quests.set("q", quest({{"a", "alvo"}, {"b", ""}}));
    content(c);
    make_scene();
    target = loc->_target("alvo", vec3(30, 5, 0));
    make_hero(vec3(80, 5, 0));
    make_director();
    game->start_quest("q");
    game->playing = true;
  }
  float intensity() const {
    return director->_beam->material_override->get_or<float>("intensity", -1.0f);
  }
  Node3D* target = nullptr;
};

TEST_F(MarkerTest, FollowsTheTrackedTargetAndHidesWithoutOne) {
  marker_scene();
  frames(1);
  EXPECT_TRUE(director->marker->is_visible());
  EXPECT_EQ(director->marker->global_position(), vec3(30, 5, 0));  // far away at first: a jump
  EXPECT_NEAR(intensity(), 1.0f, 1e-5);
  // A glide toward a target re-aimed 5 m away, a jump for one re-aimed 25 m away.
  target->set_global_position(vec3(35, 5, 0));
  frames(1);
  const float x = director->marker->global_position().x;
  EXPECT_NEAR(x, 30.0f + 5.0f / 6.0f, 1e-4);
  target->set_global_position(vec3(x + 25.0f, 5, 0));
  frames(1);
  EXPECT_NEAR(director->marker->global_position().x, x + 25.0f, 1e-4);
  // Night dims the beam to 60 %.
  target->set_global_position(vec3(30, 5, 0));
  frames(1);
  sky->set_time(23.0);
  frames(1);
  EXPECT_NEAR(intensity(), 0.6f, 1e-5);
  // A stage without target, a boat crossing, a freed target: hidden.
  director->set_boat_state("sailing");
  frames(1);
  EXPECT_FALSE(director->marker->is_visible());
  director->set_boat_state("");
  frames(1);
  EXPECT_TRUE(director->marker->is_visible());
  target->queue_free();
  frames(2);  // freed at the end of the first
  EXPECT_FALSE(director->marker->is_visible());
}

TEST_F(MarkerTest, MarkerIsBuiltOnceAndNeverCulled) {
  marker_scene();
  EXPECT_EQ(director->marker->name(), "QuestMarker");
  EXPECT_TRUE(director->marker->is_in_group("sempre_visivel"));
  EXPECT_FALSE(director->marker->is_visible());  // until the first frame of play finds a target
  EXPECT_FALSE(director->_beam->cast_shadows);
  EXPECT_FALSE(director->_diamond->cast_shadows);
  EXPECT_EQ(director->_beam->material_override->shader, MissionDirector::BEACON);
  EXPECT_EQ(director->_diamond->mesh->surfaces[0].material->shader, MissionDirector::UNSHADED);
}

TEST_F(MarkerTest, PlayClockIsDouble) {
  marker_scene();
  static_assert(std::is_same_v<decltype(director->_t), double>);
  // Past a day of play a float clock would no longer move by a frame.
  director->_t = 200000.0;
  frames(60);
  EXPECT_NEAR(director->_t, 200001.0, 1e-6);
}

// ------------------------------------------------------------------ followers

class FollowTest : public DirectorTest {
 protected:
  void follow_scene() {
    make_scene();
    make_hero(vec3(0, 5, 0));
    loc->_npc("pedro", "pedro", "Pedro", Characters::pedro(), vec3(10, 5, 0), 0.0f);
    loc->_npc("andre", "andre", "André", Characters::andre(), vec3(100, 5, 0), 0.0f);
    loc->_npc("tiago", "tiago", "Tiago", Characters::tiago(), vec3(20, 5, 0), 0.0f);
    make_director();
  }
};

TEST_F(FollowTest, SlotsKeepTheOrderOfJoiningAndDuplicatesChangeNothing) {
  follow_scene();
  director->_follow("pedro", false);
  director->_follow("andre", false);
  director->_follow("pedro", true);    // already follows
  director->_follow("ninguem", true);  // no such character
  director->_on_action("follow", "tiago");
  EXPECT_EQ(director->followers, (std::vector<std::string>{"pedro", "andre", "tiago"}));
  EXPECT_EQ(loc->npc("pedro")->follow_index, 0);
  EXPECT_EQ(loc->npc("andre")->follow_index, 1);
  EXPECT_EQ(loc->npc("tiago")->follow_index, 2);
  for (const char* k : {"pedro", "andre", "tiago"}) EXPECT_EQ(loc->npc(k)->mode, "follow") << k;
  // Pedro was 10 m away and not teleported; André 100 m away was brought to his slot.
  EXPECT_EQ(loc->npc("pedro")->global_position(), vec3(10, 5, 0));
  EXPECT_LT(glm::distance(loc->npc("andre")->global_position(), player->global_position()), 6.0f);
  EXPECT_NEAR(loc->npc("andre")->global_position().y, 5.3f, 1e-4);
}

// ------------------------------------------------------------------ chapter end

TEST_F(DirectorTest, EndCardComesExactly2_5SecondsAfterEachChapterEnd) {
  areas_scene();
  const double dt = 0.05;
  director->_on_action("chapter_end", "");
  frames(49, dt);
  EXPECT_TRUE(ui->end_cards.empty());
  frames(1, dt);
  ASSERT_EQ(ui->end_cards.size(), 1u);
  EXPECT_NEAR(ui->end_cards[0], 2.5, 1e-9);
  // Once per firing; paused time does not count.
  director->_on_action("chapter_end", "");
  frames(20, dt);
  tree->set_paused(true);
  frames(100, dt);
  tree->set_paused(false);
  EXPECT_EQ(ui->end_cards.size(), 1u);
  frames(30, dt);
  EXPECT_EQ(ui->end_cards.size(), 2u);
  director->_on_action("otra_coisa", "");
  frames(100, dt);
  EXPECT_EQ(ui->end_cards.size(), 2u);
}

TEST_F(DirectorTest, EndCardTimerDiesWithARebuildAndWithTheDirector) {
  areas_scene();
  director->_on_action("chapter_end", "");
  EXPECT_EQ(director->pending_one_shots(), 1u);
  director->apply_state();
  EXPECT_EQ(director->pending_one_shots(), 0u);
  seconds(3.0);
  EXPECT_TRUE(ui->end_cards.empty());
  director->_on_action("chapter_end", "");
  director->queue_free();
  seconds(3.0);
  EXPECT_TRUE(ui->end_cards.empty());
}

TEST_F(DirectorTest, NoEndCardWithoutAnInterfaceThatOffersIt) {
  areas_scene();
  game->ui = Weak<Node>();
  director->_on_action("chapter_end", "");
  EXPECT_EQ(director->pending_one_shots(), 0u);
}

// ------------------------------------------------------------------ fast travel

class TravelTest : public DirectorTest {
 protected:
  void travel_scene() {
    make_scene();
    world->places.set("cana", PlaceDef{vec2(40.0f, -30.0f), 10.0f, "Caná"});
    make_hero(vec3(0, 5, 0));
    loc->_npc("pedro", "pedro", "Pedro", Characters::pedro(), vec3(10, 5, 0), 0.0f);
    make_director();
    game->playing = true;
  }
};

TEST_F(TravelTest, BringsTheHeroAndFollowersWithFadesAndTellsThePhase) {
  travel_scene();
  director->_follow("pedro", true);
  director->start(director->fast_travel("cana"));
  ASSERT_EQ(ui->fades.size(), 1u);
  EXPECT_FLOAT_EQ(ui->fades[0].alpha, 1.0f);
  EXPECT_DOUBLE_EQ(ui->fades[0].seconds, 0.5);
  EXPECT_EQ(player->global_position(), vec3(0, 5, 0));  // not before the screen is black
  seconds(0.55);
  EXPECT_EQ(player->global_position(), vec3(43.0f, 5.3f, -27.0f));
  EXPECT_LT(glm::distance(loc->npc("pedro")->global_position(), player->global_position()), 4.0f);
  EXPECT_EQ(director->trips, (std::vector<vec3>{vec3(43.0f, 5.3f, -27.0f)}));
  ASSERT_EQ(ui->fades.size(), 2u);
  EXPECT_FLOAT_EQ(ui->fades[1].alpha, 0.0f);
  EXPECT_DOUBLE_EQ(ui->fades[1].seconds, 0.6);
}

TEST_F(TravelTest, UnknownPlaceOrCrossingDoesNothing) {
  travel_scene();
  director->start(director->fast_travel("atlantida"));
  director->set_boat_state("storm");
  director->start(director->fast_travel("cana"));
  seconds(2.0);
  EXPECT_TRUE(ui->fades.empty());
  EXPECT_EQ(player->global_position(), vec3(0, 5, 0));
}

TEST_F(TravelTest, WithoutFadeItTeleportsAtOnce) {
  travel_scene();
  game->ui = Weak<Node>();
  director->start(director->fast_travel("cana"));
  EXPECT_EQ(player->global_position(), vec3(43.0f, 5.3f, -27.0f));
}

// A new game or a return to the title screen during the fade ends the trip: nothing of the
// old state teleports over the rebuilt one.
TEST_F(TravelTest, ApplyStateDuringTheFadeCancelsTheTrip) {
  travel_scene();
  bool ended = false;
  auto waiter = [](MissionDirector* d, bool* flag) -> Task<void> {
    co_await d->fast_travel("cana");
    *flag = true;
  };
  scene->start(waiter(director, &ended));
  seconds(0.2);
  director->apply_state();
  seconds(1.0);
  EXPECT_EQ(player->global_position(), vec3(0, 5, 0));
  EXPECT_EQ(ui->fades.size(), 1u);  // no fade back either
  EXPECT_TRUE(ended);               // whoever waited for it is not left hanging
  director->cancel_scenes();
}

TEST_F(TravelTest, TripDiesWithTheDirector) {
  travel_scene();
  bool ended = false;
  auto waiter = [](MissionDirector* d, bool* flag) -> Task<void> {
    co_await d->fast_travel("cana");
    *flag = true;
  };
  scene->start(waiter(director, &ended));
  seconds(0.2);
  director->queue_free();
  seconds(1.0);
  EXPECT_EQ(player->global_position(), vec3(0, 5, 0));
  EXPECT_TRUE(ended);
}

TEST_F(TravelTest, ArrivalInsideAColliderMovesToTheNearestFreeSpot) {
  travel_scene();
  game->ui = Weak<Node>();
  // A house over the arrival point and a character standing on the first free ring's east side.
  loc->body()->add_box(vec3(43.0f, 6.5f, -27.0f), vec3(2.6f, 3.0f, 2.6f));
  frames(1);
  EXPECT_TRUE(director->_blocked_at(vec3(43.0f, 5.0f, -27.0f)));
  EXPECT_FALSE(director->_blocked_at(vec3(43.0f, 5.0f, -22.0f)));
  const vec3 at = director->_arrival_point("cana");
  EXPECT_FALSE(director->_blocked_at(at - vec3(0, 0.3f, 0)));
  const float moved = glm::distance(vec2(at.x, at.z), vec2(43.0f, -27.0f));
  EXPECT_GE(moved, 1.0f);
  EXPECT_LE(moved, 2.5f);  // the nearest ring that clears a 1.3 m half-width and the hero's width
  EXPECT_NEAR(at.y, 5.3f, 1e-4);
  director->start(director->fast_travel("cana"));
  EXPECT_EQ(player->global_position(), at);
}

TEST_F(TravelTest, ArrivalOnACharacterMoves) {
  travel_scene();
  game->ui = Weak<Node>();
  NPC* n = loc->_npc("maria", "maria", "Maria", Characters::maria(), vec3(43.0f, 5.0f, -27.0f), 0.0f);
  n->set_physics_process(false);
  frames(2);
  const vec3 at = director->_arrival_point("cana");
  EXPECT_GT(glm::distance(vec2(at.x, at.z), vec2(43.0f, -27.0f)), 0.5f);
}

}  // namespace
