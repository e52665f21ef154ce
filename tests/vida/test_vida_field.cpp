// The life layer in a headless scene: layout, the event hook, the timed save, the rebuild, the
// visitors and the resident quiz-giver on a fake clock, and the quiz panel's round.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "life_fixture.h"
#include "engine/input/input.h"
#include "engine/render/label3d.h"
#include "engine/ui/ui.h"
#include "ui/menu_hold.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_npc.h"
#include "vida/vida_spot.h"

namespace lum_test {
namespace {

// Opens _place_type to the tests and replaces the floor test by a plain flag, so the hero can be
// put in the air without moving him.
class TestVida : public VidaNoCampo {
 public:
  bool on_floor = true;
  using VidaNoCampo::_place_type;

 protected:
  bool _hero_on_floor() const override { return on_floor; }
};

// SetUp only loads the content, with the quest q1 whose title the greeting tests look for. The
// scene waits for make_life, since each test chooses its own ground and phase.
class VidaTest : public LifeSceneTest {
 protected:
  void SetUp() override {
    LifeSceneTest::SetUp();
    PhaseContent c;
    QuestDef q = quest({{"talk:x", ""}});
    q.title = "O chamado";
    c.quests.set("q1", q);
    content(std::move(c));
  }
  // World, hero, director, the life interface and the controller, in the root scene's order.
  void make_life(FlatWorld::HeightFn fn = [](float, float) { return 5.0f; }, const std::string& phase = "eden") {
    // Another phase needs some content, even if empty, before it is made the current one, and both
    // come before the scene is built.
    if (phase != "eden") {
      game->set_phase_content(phase, PhaseContent{});
      game->set_phase(phase);
    }
    make_scene(std::move(fn));
    make_hero(vec3(0.0f, 5.0f, 0.0f));
    make_director();
    vui = scene->add<VidaUI>();
    vida = scene->add<TestVida>();
    // Setup takes pointers to the world, hero, director and panel, so it comes after they are all
    // made; the hub is laid out by the time it returns.
    vida->setup(world, loc, player, sky, director, vui);
    game->playing = true;
  }

  VidaUI* vui = nullptr;
  TestVida* vida = nullptr;
};

// ---------------------------------------------------------------- layout

// Land at 5 m; water (0.2) east of x = 40; a steep slope north of z = 40; exactly 0.45 west of -40.
float field(float x, float z) {
  // The first match wins, so the water also covers the north-east corner: (50, 50) is 0.2, not 15.
  // The slope climbs one metre per metre.
  if (x > 40.0f) return 0.2f;
  if (x < -40.0f) return 0.45f;
  if (z > 40.0f) return 5.0f + (z - 40.0f);
  return 5.0f;
}

TEST_F(VidaTest, FlatDryOnASyntheticField) {
  make_life(field);
  struct Case {
    vec3 p;
    float r;
    bool want;
  } cases[] = {
      {{0, 0, 0}, 2.0f, true},     // open land
      {{38, 0, 0}, 3.0f, false},   // one sample in the water
      {{38, 0, 0}, 1.0f, true},    // all samples still on land
      {{0, 0, 50}, 1.0f, false},   // drop of 2 m over the samples
      {{0, 0, 39}, 0.4f, true},    // the slope's foot, drop below 0.9
      {{-50, 0, 0}, 1.0f, false},  // exactly at the wet-shore height
  };
  // The points have y = 0 although the land lies at 5, so the answer must come from the field's
  // heights. At x = 38 a radius of 3 reaches 41, in the water, while a radius of 1 stops at 39.
  for (const Case& c : cases) EXPECT_EQ(vida->_flat_dry(c.p, c.r), c.want) << c.p.x << "," << c.p.z << " r " << c.r;
  EXPECT_TRUE(vida->_flat_dry({-50, 0, 0}, 1.0f, 0.4f));  // a lower threshold lets it pass
}

TEST_F(VidaTest, ClearOfAvoidMeasuresHorizontallyWithBothRadii) {
  make_life();
  // The limit is the sum of both radii: 2 for this circle plus the radius asked for. In the last
  // case the distance is 5 and the limit 5.5, so the spot is refused.
  vida->avoid = {{{10, 0, 0}, 2.0f}};
  struct Case {
    vec3 p;
    float r;
    bool want;
  } cases[] = {
      {{13.5f, 0, 0}, 1.0f, true},   // 3.5 >= 3
      {{12.5f, 0, 0}, 1.0f, false},  // 2.5 < 3
      {{13.0f, 50, 0}, 1.0f, true},  // height does not count; 3 is not below 3
      {{10, 0, 5}, 3.5f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(vida->_clear_of_avoid(c.p, c.r), c.want) << c.p.x << "," << c.p.z;
}

TEST_F(VidaTest, FindSpotKeepsEveryRule) {
  make_life(field);
  // The obstacles all lie inside the search ring of 5 to 35 m: a road from x = 17 to 23, an
  // excluded circle to the west and an avoid circle to the south or north side at z = -20.
  world->set_road([](float x, float) { return std::abs(x - 20.0f) < 3.0f ? 1.0f : 0.0f; });
  loc->_exclude(vec2(-20.0f, 0.0f), 6.0f);
  vida->avoid.push_back({{0, 0, -20}, 6.0f});
  // One good spot could be luck, so sixty results are each held against the same checks a caller
  // could make himself.
  for (int i = 0; i < 60; ++i) {
    const std::optional<vec3> p = vida->_find_spot(vec3(0.0f), 5.0f, 35.0f, 2.0f);
    ASSERT_TRUE(p);
    const float d = hdist(*p, vec3(0.0f));
    EXPECT_GE(d, 5.0f - 1e-3f);
    EXPECT_LE(d, 35.0f + 1e-3f);
    EXPECT_TRUE(vida->_flat_dry(*p, 2.0f));
    EXPECT_LE(world->path_at(p->x, p->z), 0.3f);
    EXPECT_TRUE(loc->_free_spot(vec2(p->x, p->z), 2.0f));
    EXPECT_TRUE(vida->_clear_of_avoid(*p, 2.0f));
    EXPECT_FLOAT_EQ(p->y, world->get_height(p->x, p->z));
  }
  // All water: nothing.
  EXPECT_FALSE(vida->_find_spot(vec3(60.0f, 0.0f, 0.0f), 1.0f, 10.0f, 1.0f));
  // Beyond the edge of the map: nothing.
  EXPECT_FALSE(vida->_find_spot(vec3(295.0f, 0.0f, 295.0f), 0.0f, 2.0f, 0.5f));
}

TEST_F(VidaTest, TheHubStandsOnFreeGroundNearTheSpawnAndComesOutTheSameTwice) {
  make_life();
  const vec3 first = vida->hub;
  const float d = hdist(first, loc->spawn_pos);
  EXPECT_GE(d, 12.0f - 1e-3f);
  EXPECT_LE(d, 26.0f + 1e-3f);
  EXPECT_FALSE(vida->hub_fallback);
  ASSERT_TRUE(vida->merchant);
  EXPECT_EQ(vida->merchant->name(), "Vida_Loja");  // Eden: the stall itself
  ASSERT_TRUE(vida->shop_sign);
  EXPECT_EQ(static_cast<Label3D*>(vida->shop_sign)->text(), "Loja");
  ASSERT_TRUE(vida->fixed_npc);
  EXPECT_EQ(vida->fixed_npc->sign_text, "?");
  EXPECT_TRUE(game->target_position("vida_loja"));
  const vec3 giver = vida->fixed_npc->global_position();

  // The first layer gets a frame to go before a second is set up on the same world, locations and
  // hero. Equality is exact, so the layout must not depend on anything an earlier setup left
  // behind.
  vida->queue_free();
  frames(1);
  auto* again = scene->add<TestVida>();
  again->setup(world, loc, player, sky, director, vui);
  EXPECT_EQ(again->hub, first);
  EXPECT_EQ(again->fixed_npc->global_position(), giver);
}

TEST_F(VidaTest, AMerchantStandsBehindTheStallUnderItsSign) {
  make_life([](float, float) { return 5.0f; }, "galileia");
  // In this phase the merchant is a character who carries the sign himself; in Eden it is the
  // stall with a separate label, which is why shop_sign is empty here.
  auto* m = dynamic_cast<VidaNPC*>(vida->merchant);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->sign_text, "Loja");
  ASSERT_TRUE(m->sign);
  EXPECT_FLOAT_EQ(m->sign->font_size(), 54.0f);
  ASSERT_TRUE(vida->fixed_npc->sign);
  EXPECT_FLOAT_EQ(vida->fixed_npc->sign->font_size(), 96.0f);
  // Behind the stall as seen from the spawn; the giver is 2.8 m to the side.
  EXPECT_NEAR(hdist(m->global_position(), loc->spawn_pos), hdist(vida->hub, loc->spawn_pos) + 1.0f, 1e-3f);
  // The giver stands 2.8 m to the side and 0.8 m along the other axis, which makes about 2.91 m in
  // a straight line.
  EXPECT_NEAR(hdist(vida->fixed_npc->global_position(), vida->hub), std::sqrt(2.8f * 2.8f + 0.8f * 0.8f), 1e-3f);
  EXPECT_FALSE(vida->shop_sign);
}

TEST_F(VidaTest, WithoutANearSpotTheHubIsSoughtWiderBeforeAnyFallback) {
  // Water everywhere but a dry knoll 70 m away.
  make_life([](float x, float z) { return glm::length(vec2(x - 70.0f, z)) < 10.0f ? 5.0f : 0.1f; });
  EXPECT_FALSE(vida->hub_fallback);
  // The nearest dry ground begins 60 m from the spawn, so the usual ring of 12 to 26 m finds only
  // water. A result beyond 45 m with hub_fallback still false shows that a wider search found it.
  EXPECT_GT(hdist(vida->hub, vec3(0.0f)), 45.0f);
  EXPECT_TRUE(vida->_flat_dry(vida->hub, 4.0f));
}

TEST_F(VidaTest, TheLastFallbackIsDryAndOutsideBuildings) {
  // A spawn island too small for the searches; a building on part of it.
  testing::internal::CaptureStderr();
  // The island ends at 9 m, short of the 12 m where the usual ring starts. The capture is already
  // running because setup itself writes the message.
  make_life([](float x, float z) { return glm::length(vec2(x, z)) < 9.0f ? 5.0f : 0.1f; });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(vida->hub_fallback);
  EXPECT_NE(log.find("market corner"), std::string::npos);
  // The fallback is held to less than a found spot: only dry ground at its centre and a free
  // circle of 2 m, with no demand on its distance from the spawn.
  EXPECT_GT(world->get_height(vida->hub.x, vida->hub.z), 0.45f);
  EXPECT_TRUE(loc->_free_spot(vec2(vida->hub.x, vida->hub.z), 2.0f));
}

// ---------------------------------------------------------------- characters and spots

TEST_F(VidaTest, ASpotIsOfferedOnlyWhenEnabledVisibleAndWithAnAction) {
  make_life();
  int used = 0;
  auto* holder = scene->add<Node3D>("Suporte");
  // The spot hangs under a holder so that hiding the parent can be tested: can_interact has to
  // follow the visibility of its ancestors, not just its own.
  VidaSpot* spot = holder->add_child(VidaSpot::make("Vida_Teste", nullptr, [&used] { ++used; }));
  EXPECT_TRUE(spot->is_in_group(InteractionTarget::GROUP));
  EXPECT_FLOAT_EQ(spot->interact_radius, 2.4f);
  EXPECT_EQ(spot->get_prompt(), "Usar");
  EXPECT_TRUE(spot->can_interact());
  holder->hide();
  EXPECT_FALSE(spot->can_interact());
  holder->show();
  spot->enabled = false;
  EXPECT_FALSE(spot->can_interact());
  spot->enabled = true;
  // With no animation named, the action has already run when interact returns, so the count can be
  // checked without passing any frames.
  spot->anim.clear();
  spot->interact(player);
  EXPECT_EQ(used, 1);
  spot->action = nullptr;
  EXPECT_FALSE(spot->can_interact());
  // A prompt function takes the place of the default text "Usar" and may build its answer at the
  // moment of asking.
  spot->prompt_fn = [] { return std::string("Abrir a Loja"); };
  EXPECT_EQ(spot->get_prompt(), "Abrir a Loja");
  // Proves the type before the static_cast below relies on it.
  ASSERT_TRUE(dynamic_cast<VidaSpot*>(vida->merchant));
  EXPECT_EQ(*static_cast<VidaSpot*>(vida->merchant)->get_prompt(), "Abrir a " + vida->people.merchant.name);
}

TEST_F(VidaTest, TheSignHidesStopsAndBobsAgainAndAWalkingVisitorStopsWhenTalkedTo) {
  make_life();
  VidaNPC* giver = vida->fixed_npc;
  ASSERT_TRUE(giver->sign_shown());
  seconds(0.5);
  // The bob runs on its own clock. It must stand still while the sign is hidden and go on from the
  // same value afterwards, so the sign does not jump; hence the exact comparison after half a
  // second without a sign.
  const double clock = giver->sign_clock;
  EXPECT_GT(clock, 0.4);
  giver->set_sign("");
  EXPECT_FALSE(giver->sign_shown());
  seconds(0.5);
  EXPECT_DOUBLE_EQ(giver->sign_clock, clock);
  giver->set_sign("?");
  seconds(0.5);
  EXPECT_GT(giver->sign_clock, clock);
  // The bob may move the sign 0.12 m up or down from its base, with a little room for rounding.
  EXPECT_NEAR(giver->sign->position().y, giver->sign_base(), 0.12f + 1e-4f);

  ASSERT_TRUE(vida->spawn_visitor());
  VidaNPC* v = vida->visitor;
  EXPECT_TRUE(v->has_move_target);
  EXPECT_TRUE(v->gives_way);
  // Switching off talk refuses the interaction but leaves the visitor in the group of targets, so
  // turning it on again needs no new registration.
  v->talkable = false;
  EXPECT_FALSE(v->can_interact());
  EXPECT_TRUE(v->is_in_group(InteractionTarget::GROUP));
  v->talkable = true;
  v->interact(player);
  EXPECT_FALSE(v->has_move_target);
  EXPECT_EQ(vida->visitor_state, "talking");
  vui->_close_quiz();
}

TEST(VidaVisitor, ComesUpBesideTheHeroNotBetweenHimAndTheCamera) {
  // The visitor's goal: 2.2 m from the hero, on the visitor's side of the view, never behind the
  // hero from the camera; and a visitor gives way to anything else in reach.
  const lum::vec3 hero(10.0f, 2.0f, -5.0f);
  struct Case {
    float yaw;
    lum::vec3 from;  // offset of the visitor from the hero
  };
  for (const Case& c : {Case{0.0f, {0, 0, 12}}, Case{0.0f, {-3, 0, 9}}, Case{0.0f, {4, 0, -8}},
                        Case{1.3f, {5, 0, 5}}, Case{-2.5f, {-6, 0, 1}}, Case{0.0f, {0, 0, 0}}}) {
    // The ground directions of the view: at yaw 0 forward is -z and right is +x, so an offset of
    // (0, 0, 12) lies behind the hero, towards the camera.
    const lum::vec3 f(-std::sin(c.yaw), 0.0f, -std::cos(c.yaw)), r(std::cos(c.yaw), 0.0f, -std::sin(c.yaw));
    const lum::vec3 g = VidaNoCampo::visitor_goal(hero + c.from, hero, c.yaw);
    const lum::vec3 off = g - hero;
    EXPECT_NEAR(std::hypot(off.x, off.z), 2.2f, 1e-4f) << c.yaw;
    EXPECT_FLOAT_EQ(g.y, hero.y);
    EXPECT_GT(glm::dot(off, f), 0.0f) << c.yaw;  // the camera stands behind the hero
    // More than 1.8 of the 2.2 m must be sideways, which leaves at most about 1.26 m forward:
    // beside the hero, not in front of him.
    EXPECT_GT(std::abs(glm::dot(off, r)), 1.8f) << c.yaw;
    // A visitor exactly on the line of view, or on the hero himself, has no side of its own, so
    // either side is right for it.
    if (glm::dot(c.from, r) != 0.0f)
      EXPECT_EQ(glm::dot(off, r) > 0.0f, glm::dot(c.from, r) > 0.0f) << c.yaw;
    // The goal must not count as in the way itself, or a visitor who had arrived would be sent off
    // again.
    EXPECT_FALSE(VidaNoCampo::visitor_in_the_way(g, hero, c.yaw)) << c.yaw;
  }
  // Close but behind the hero, in the camera's line: it moves up beside him.
  EXPECT_TRUE(VidaNoCampo::visitor_in_the_way(hero + lum::vec3(0.5f, 0, 2.0f), hero, 0.0f));
  // A metre behind the hero but 2.2 m to the side leaves the view free, and so does a place in
  // front of him, as in the next line.
  EXPECT_FALSE(VidaNoCampo::visitor_in_the_way(hero + lum::vec3(2.2f, 0, 1.0f), hero, 0.0f));
  EXPECT_FALSE(VidaNoCampo::visitor_in_the_way(hero + lum::vec3(0.5f, 0, -2.0f), hero, 0.0f));
}

// ---------------------------------------------------------------- events, save and rebuild

TEST_F(VidaTest, StoryGatheringFeedsTheBag) {
  make_life();
  struct Case {
    std::string ev;
    std::string item;
  } cases[] = {{"coletar:madeira", "madeira"}, {"coletar:tronco", "madeira"}, {"coletar:pedra", "pedra"},
               {"coletar:lenha", ""},          {"coletar:palha", ""},           {"talk:pedro", ""}};
  for (const Case& c : cases) {
    // Counts are taken before each event and compared as differences, since the bag is not emptied
    // between cases. A trunk counts as wood; firewood and straw add neither wood nor stone.
    const int64_t wood = game->item_count("madeira"), stone = game->item_count("pedra");
    game->emit_event(c.ev);
    EXPECT_EQ(game->item_count("madeira") - wood, c.item == "madeira" ? 1 : 0) << c.ev;
    EXPECT_EQ(game->item_count("pedra") - stone, c.item == "pedra" ? 1 : 0) << c.ev;
  }
  EXPECT_TRUE(toasted("+1 madeira na mochila (para construir)") || toasted("na mochila (para construir)"));
  game->playing = false;
  game->emit_event("coletar:pedra");
  // The one stone is from the table above. An event while the game is not being played adds
  // nothing.
  EXPECT_EQ(game->item_count("pedra"), 1);
}

TEST_F(VidaTest, ATimedSaveUnderAMenuWaitsSixtySeconds) {
  make_life();
  vida->apply_state();
  game->menu_open = true;
  // Half a second past the minute, so that the save falls due under the menu.
  seconds(60.5);
  EXPECT_EQ(vida->saves, 0);
  game->menu_open = false;
  seconds(59.0);
  // The missed save is not made up as soon as the menu closes: 59 s later there is still none, and
  // it comes within the next second.
  EXPECT_EQ(vida->saves, 0);
  seconds(1.0);
  EXPECT_EQ(vida->saves, 1);
  game->in_dialogue = true;
  seconds(60.0);
  EXPECT_EQ(vida->saves, 1);
  // With autosave off, a full minute of free play leaves the count where it was.
  vida->autosave = false;
  game->in_dialogue = false;
  seconds(60.0);
  EXPECT_EQ(vida->saves, 1);
}

TEST_F(VidaTest, ApplyStateKeepsUnknownRecordsAndBuildsTheKnownOnes) {
  make_life();
  BuildRecord a{"canteiro", 3.0, 4.0}, b{"canteiro", 6.0, 4.0}, c{"moinho", 9.0, 4.0};
  game->vida.builds = {a, b, c};
  vida->apply_state();
  ASSERT_EQ(vida->_built.size(), 2u);
  EXPECT_EQ(vida->_built[0]->type, "canteiro");
  EXPECT_EQ(vida->_built[1]->type, "canteiro");
  // The unknown type "moinho" is not built, but its record stays in the saved list at its place,
  // so applying a state loses none of the player's data.
  EXPECT_EQ(game->vida.builds.size(), 3u);
  EXPECT_EQ(game->vida.builds[2].type, "moinho");
}

TEST_F(VidaTest, LifeHoursFollowTheRunningSky) {
  make_life();
  auto* s = scene->add<SkySystem>();
  vida->sky = s;
  s->time_scale = 40.0;  // the hero praying
  seconds(45.0);
  // One hour of life is 45 s at normal speed, so 45 s at forty times the speed make 40 hours. The
  // tolerance of 0.05 is about three frames at that speed.
  EXPECT_NEAR(game->vida.hours, 40.0, 0.05);
  s->paused = true;
  seconds(5.0);
  EXPECT_NEAR(game->vida.hours, 40.0, 0.05);
  s->paused = false;
  s->time_scale = 1.0;
  game->playing = false;
  seconds(45.0);
  EXPECT_NEAR(game->vida.hours, 40.0, 0.05);
  game->playing = true;
  // Neither the paused sky nor the time out of play was counted, so 45 s at normal speed bring
  // exactly one more hour.
  seconds(45.0);
  EXPECT_NEAR(game->vida.hours, 41.0, 0.05);
}

// ---------------------------------------------------------------- visitors

TEST_F(VidaTest, TheFirstVisitorComesAfterFiftySecondsAndLeavesAfterItsPatience) {
  make_life();
  vida->apply_state();
  int frame = 0;
  // The limit of 3600 frames, a minute at 60 frames a second, ends the loop if no visitor comes.
  while (!vida->visitor && frame < 60 * 60) {
    frames(1);
    ++frame;
  }
  ASSERT_TRUE(vida->visitor);
  EXPECT_NEAR(frame, 3000, 1);  // 50 s of play
  EXPECT_EQ(vida->visitor_state, "coming");
  const float d = hdist(vida->visitor->global_position(), player->global_position());
  EXPECT_GE(d, 11.0f - 1e-3f);
  EXPECT_LE(d, 17.0f + 1e-3f);
  EXPECT_TRUE(toasted("side: "));
  EXPECT_TRUE(toasted("quer fazer perguntas sobre Deus!"));
  // The pronoun in the message depends on the character's figure, and the visitor is drawn from
  // several, so the expected text is built from the one that came.
  const bool woman = vida->visitor_def.spec == "mulher" || vida->visitor_def.spec == "menina";
  EXPECT_TRUE(toasted(vida->visitor_def.name + " quer fazer perguntas sobre Deus! Fale com " + (woman ? "ela" : "ele") +
                      " para ganhar moedas."));
  // The layer lets go of its visitor when it leaves, yet the character walks on for a while. The
  // weak pointer follows it to the end without keeping it alive.
  Weak<VidaNPC> first(vida->visitor);

  seconds(109.0);
  EXPECT_TRUE(vida->visitor);
  seconds(1.5);
  EXPECT_FALSE(vida->visitor);
  EXPECT_TRUE(toasted("info: "));
  EXPECT_TRUE(toasted("seguiu viagem. Outro visitante aparecerá mais tarde."));
  EXPECT_GE(vida->visit_countdown, 140.0 - 0.1);
  EXPECT_LE(vida->visit_countdown, 200.0);
  ASSERT_TRUE(first.get());
  EXPECT_FALSE(first->talkable);
  // Freed at the latest 20 s after it set off, whether or not it arrived.
  seconds(20.2);
  EXPECT_FALSE(first.get());
}

TEST_F(VidaTest, AfterAQuestTheNextVisitorComesSoonAndGreetsOnceAboutIt) {
  make_life();
  vida->apply_state();
  seconds(1.0);
  vida->_on_quest_completed("q1");
  // Completing a quest shortens the wait to seven seconds at most, in place of what was left of
  // the first fifty.
  EXPECT_LE(vida->visit_countdown, 7.0);
  seconds(7.1);
  ASSERT_TRUE(vida->visitor);
  VidaNPC* v = vida->visitor;
  v->interact(player);
  EXPECT_EQ(vui->shown(), VidaUI::QUIZ);
  EXPECT_NE(vui->q_intro.find("O chamado"), std::string::npos);
  // The title is used up by the greeting; if it stayed, the next visitor would speak of the same
  // quest again.
  EXPECT_TRUE(vida->pending_quest_title.empty());
  vui->_close_quiz();
  EXPECT_FALSE(vida->visitor);
  EXPECT_EQ(vida->visitor_state, "leaving");
  // The next visitor greets the ordinary way.
  frames(12);
  vida->spawn_visitor();
  ASSERT_TRUE(vida->visitor);
  vida->visitor->interact(player);
  EXPECT_EQ(vui->q_intro.find("O chamado"), std::string::npos);
  const auto& hellos = vida_tables().visitor_hello;
  // Which of the ordinary greetings is used is left open, so membership in the table is all that
  // is asked.
  EXPECT_NE(std::find(hellos.begin(), hellos.end(), vui->q_intro), hellos.end());
  vui->_close_quiz();
}

TEST_F(VidaTest, AQuestCompletedWhileAVisitorWaitsLeavesTheCountdownAndNamesTheQuest) {
  make_life();
  vida->apply_state();
  ASSERT_TRUE(vida->spawn_visitor());
  // An arbitrary value, to show that the completed quest leaves the countdown alone while a
  // visitor is there. The title is still kept and read only when the talk begins.
  vida->visit_countdown = 33.0;
  vida->_on_quest_completed("q1");
  EXPECT_DOUBLE_EQ(vida->visit_countdown, 33.0);
  vida->visitor->interact(player);
  EXPECT_NE(vui->q_intro.find("O chamado"), std::string::npos);
  vui->_close_quiz();
  // Remembered only while visitors are on.
  vida->visitors_enabled = false;
  vida->_on_quest_completed("q1");
  EXPECT_TRUE(vida->pending_quest_title.empty());
}

TEST_F(VidaTest, EachBlockingConditionRetriesInEightSeconds) {
  struct Case {
    std::string name;
    std::function<void()> block;
  };
  // The cases are written before the scene exists. They reach the seat by reference and the rest
  // through this, so the pointers are read only when block() runs, after make_life.
  Node3D* seat = nullptr;
  const std::vector<Case> cases = {
      {"visitors off", [this] { vida->visitors_enabled = false; }},
      {"menu", [this] { game->menu_open = true; }},
      {"dialogue", [this] { game->in_dialogue = true; }},
      {"placing", [this] { game->placing = true; }},
      {"cut-scene", [this] { player->cinematic = true; }},
      {"seated", [this, &seat] { player->seated_on = Weak<Node3D>(seat); }},
      {"in the air", [this] { vida->on_floor = false; }},
      {"boat", [this] { director->set_boat_state("sailing"); }},
      {"story scene", [this] { director->_start_cine(vec3(0, 5, 8), vec3(0)); }},
      {"storm", [this] { director->sky->set_storm(0.3f, 0.3f); }},
      {"held clock", [this] { director->sky->paused = true; }},
      {"flood", [this] { world->flood_level = 0.6f; }},
      {"popup", [this] { ui->popup = true; }},
      {"low ground", [this] { player->teleport(vec3(-100.0f, 0.3f, 0.0f)); }},
  };
  // Low ground west of x = -90.
  make_life([](float x, float) { return x < -90.0f ? 0.3f : 5.0f; });
  seat = scene->add<Node3D>("Banco");
  // The storm and the held clock act on the director's sky, so it must have one before the loop.
  director->sky = scene->add<SkySystem>();
  const vec3 home = player->global_position();
  for (const Case& c : cases) {
    // Clears whatever the last case left and sets the countdown anew. The 0.01 s put in next is
    // shorter than a frame, so the visit falls due in the single frame that follows.
    vida->apply_state();
    vida->visit_countdown = 0.01;
    c.block();
    frames(1);
    EXPECT_FALSE(vida->visitor) << c.name;
    // The blocked visit is put off by eight seconds, not dropped; the margin covers one frame.
    EXPECT_NEAR(vida->visit_countdown, 8.0, 0.02) << c.name;
    // Undo.
    vida->visitors_enabled = true;
    game->menu_open = game->in_dialogue = game->placing = false;
    player->cinematic = false;
    player->seated_on = Weak<Node3D>();
    vida->on_floor = true;
    director->set_boat_state("");
    director->_end_cine();
    director->sky->set_storm(0.0f, 0.3f);
    director->sky->paused = false;
    world->flood_level = 0.0f;
    ui->popup = false;
    player->teleport(home);
  }
  // With nothing in the way the retry brings one.
  vida->visit_countdown = 0.01;
  // Also proves the undoing above: a block still in force would show here as a missing visitor.
  frames(1);
  EXPECT_TRUE(vida->visitor);
}

TEST_F(VidaTest, AStorySceneSendsAComingVisitorOnWithoutItsRound) {
  make_life();
  vida->apply_state();
  // Asked to talk as the scene begins: no round, it goes its way.
  ASSERT_TRUE(vida->spawn_visitor());
  Weak<VidaNPC> first(vida->visitor);
  director->_start_cine(vec3(0, 5, 8), vec3(0));
  // Called directly, before a frame has passed, so the talk itself must notice the story scene;
  // the layer has had no chance yet to send the visitor away.
  vida->_talk_visitor(first.get());
  EXPECT_EQ(vui->shown(), VidaUI::NONE);
  EXPECT_FALSE(vida->visitor);
  ASSERT_TRUE(first.get());
  EXPECT_FALSE(first->talkable);
  director->_end_cine();
  // One still coming when the scene begins leaves on the next frame, and none comes meanwhile.
  frames(12);
  ASSERT_TRUE(vida->spawn_visitor());
  Weak<VidaNPC> second(vida->visitor);
  director->_start_cine(vec3(0, 5, 8), vec3(0));
  frames(1);
  EXPECT_FALSE(vida->visitor);
  ASSERT_TRUE(second.get());
  EXPECT_FALSE(second->talkable);
  EXPECT_TRUE(toasted("seguiu viagem."));
  // A visit falling due during the scene must not bring anyone either.
  vida->visit_countdown = 0.01;
  frames(2);
  EXPECT_FALSE(vida->visitor);
  director->_end_cine();
}

TEST_F(VidaTest, ApplyStateFreesTheVisitorAndItsPendingCallbacksFindItGone) {
  make_life();
  vida->apply_state();
  ASSERT_TRUE(vida->spawn_visitor());
  Weak<VidaNPC> v(vida->visitor);
  v->interact(player);  // the round is open, its callback pending
  ASSERT_TRUE(vui->any_open());
  vida->apply_state();
  EXPECT_FALSE(vida->visitor);
  // A rebuild starts the wait from the full fifty seconds, as at the beginning of play.
  EXPECT_DOUBLE_EQ(vida->visit_countdown, 50.0);
  frames(1);
  EXPECT_FALSE(v.get());
  // Closing the panel runs the callback of a round whose visitor no longer exists. It must change
  // neither state nor countdown: just the one frame since the rebuild has been counted off.
  vui->_close_quiz();  // the old round's callback runs with its visitor gone
  EXPECT_EQ(vida->visitor_state, "");
  EXPECT_DOUBLE_EQ(vida->visit_countdown, 50.0 - 1.0 / 60.0);

  // A leaving visitor freed by a rebuild leaves nothing behind for its 20 s timer.
  ASSERT_TRUE(vida->spawn_visitor());
  Weak<VidaNPC> w(vida->visitor);
  vida->_visitor_leave();
  vida->apply_state();
  frames(1);
  EXPECT_FALSE(w.get());
  EXPECT_TRUE(vida->leaving.empty());
  // Runs past the twenty seconds after which a leaving visitor is freed. Nothing is checked
  // afterwards; the timer simply has to cope with a visitor already gone.
  seconds(21.0);
}

TEST_F(VidaTest, TheResidentGiverRestsFortySecondsAfterARound) {
  make_life();
  vida->apply_state();
  VidaNPC* giver = vida->fixed_npc;
  giver->interact(player);
  ASSERT_EQ(vui->shown(), VidaUI::QUIZ);
  EXPECT_EQ(vui->q_intro, vida->people.fixed.hello);
  EXPECT_EQ(int(vui->q_items.size()), 3);
  input->post(InputEvent::action_event("pause", true));  // leaving early still ends the round
  frames(1);
  input->post(InputEvent::action_event("pause", false));
  EXPECT_FALSE(vui->any_open());
  EXPECT_NEAR(vida->fixed_cooldown, 40.0 - 1.0 / 60.0, 1e-6);  // its frame counted already
  EXPECT_FALSE(giver->sign_shown());
  frames(9);  // the release of the menu state
  // One frame and nine more have passed, so this brings the rest to 12.3 s in all. What is left is
  // 27.7 s, which the message rounds up to 28.
  seconds(12.3 - 10.0 / 60.0);
  giver->interact(player);
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  EXPECT_EQ(vui->actions_text,
            "Vamos descansar um pouquinho. Volte daqui a 28 segundos para mais perguntas!");
  ASSERT_EQ(vui->actions_options.size(), 1u);
  EXPECT_EQ(vui->actions_options[0].label, "Está bem");
  vui->close_panels();
  // Takes the total to 39.9 s, just before the rest ends; the next 0.2 s cross the forty and the
  // sign must come back.
  seconds(40.0 - 12.3 - 0.1);
  EXPECT_FALSE(giver->sign_shown());
  seconds(0.2);
  EXPECT_TRUE(giver->sign_shown());
  EXPECT_EQ(giver->sign->text(), "?");
}

// ---------------------------------------------------------------- quiz panel

std::vector<QuizItem> level_one_round() {
  std::vector<QuizItem> v;
  for (int i = 0; i < 3; ++i) {
    QuizItem q;
    q.id = 900 + i;
    q.q = "Pergunta " + std::to_string(i) + "?";
    q.options = {"um", "dois", "três"};
    // Question i has its right answer at index i, so the tests choose right or wrong by number
    // alone. Three options instead of four leave the fourth key without meaning.
    q.correct = i;
    q.cat = "Bíblia";
    q.lvl = 1;
    v.push_back(q);
  }
  return v;
}

TEST_F(VidaTest, AQuizRoundOfTwoRightAnswers) {
  make_life();
  int got = -1;
  // The sums below start from these ten coins: 5 for a right answer at once and 3 on the retry
  // make 18.
  ASSERT_EQ(game->coins(), 10);
  vui->open_quiz("Sábio", "Olá!", level_one_round(), [&got](int n) { got = n; });
  // The press that opened the quiz advances nothing in its frame.
  input->post(InputEvent::action_event("interact", true));
  frames(1);
  input->post(InputEvent::action_event("interact", false));
  frames(1);
  EXPECT_EQ(vui->q_stage, "intro");
  EXPECT_EQ(vui->q_progress, "3 perguntas");
  EXPECT_EQ(vui->q_advance, "Vamos lá!");
  press("interact");
  ASSERT_EQ(vui->q_stage, "question");
  EXPECT_EQ(vui->q_progress, "Pergunta 1 de 3");
  EXPECT_EQ(vui->q_cat_line, "Tema: Bíblia   •   Fácil   •   vale 5 moedas");
  EXPECT_EQ(vui->q_feedback, "Escolha a resposta (clique ou teclas 1-3)");
  // The same key that moves on from a settled question must not skip one that is still open.
  press("interact");  // nothing until it is settled
  EXPECT_EQ(vui->q_index, 0);
  press("choice_4");  // no fourth option
  EXPECT_FALSE(vui->q_locked);

  press("choice_1");  // right at once: 5
  EXPECT_TRUE(vui->q_locked);
  EXPECT_EQ(vui->q_reward, "+5 moedas");
  // Paint 1 marks the right option and 2 one chosen wrongly. After two misses the right option
  // gets its 1 without having been chosen.
  EXPECT_EQ(vui->q_looks[0].paint, 1);
  EXPECT_EQ(vui->q_advance, "Próxima");
  EXPECT_EQ(game->coins(), 15);
  press("choice_1");  // settled: ignored
  EXPECT_EQ(game->coins(), 15);
  // Jump moves on as well as interact; the next answer already belongs to question 1, whose right
  // option is index 1.
  press("jump");

  vui->answer(0);  // wrong, the retry
  EXPECT_FALSE(vui->q_locked);
  EXPECT_EQ(vui->q_looks[0].paint, 2);
  EXPECT_NE(vui->q_feedback.find(" (agora vale 3 moedas)"), std::string::npos);
  vui->answer(0);  // a disabled button does nothing
  EXPECT_FALSE(vui->q_locked);
  vui->answer(1);  // right on the retry: 3
  EXPECT_EQ(game->coins(), 18);
  EXPECT_EQ(vui->q_looks[0].paint, 2);
  vui->_quiz_next();

  vui->answer(0);
  vui->answer(1);  // wrong twice
  EXPECT_TRUE(vui->q_locked);
  EXPECT_EQ(vui->q_looks[2].paint, 1);
  EXPECT_EQ(vui->q_looks[1].paint, 2);
  EXPECT_NE(vui->q_feedback.find("A resposta certa é: três"), std::string::npos);
  EXPECT_EQ(vui->q_advance, "Ver resultado");
  vui->_quiz_next();

  EXPECT_EQ(vui->q_stage, "summary");
  EXPECT_EQ(vui->q_text, "Você acertou 2 de 3!");
  EXPECT_EQ(vui->q_feedback.find("Rodada perfeita"), std::string::npos);
  EXPECT_NE(vui->q_feedback.find("Muito bem! Cada pergunta é uma semente de sabedoria."), std::string::npos);
  EXPECT_EQ(vui->q_reward, "Você tem 18 moedas");
  // The summary still holds the game in the menu state. After the panel closes, that state is let
  // go within ten frames, not at once.
  EXPECT_TRUE(game->menu_open);
  press("interact");
  // The callback gets the number of questions answered rightly, with the one solved on the retry
  // included.
  EXPECT_EQ(got, 2);
  EXPECT_EQ(game->coins(), 18);
  // Questions are counted, not attempts: five answers were accepted in this round, but only three
  // questions.
  EXPECT_EQ(game->quiz_stats.answered, 3);
  EXPECT_EQ(game->quiz_stats.correct, 2);
  EXPECT_FALSE(vui->any_open());
  frames(10);
  EXPECT_FALSE(game->menu_open);
}

TEST_F(VidaTest, APerfectRoundPaysTheBonusAndTheLevelLineShowsOnce) {
  make_life();
  // The first round takes the total from 9 to 12 and the second from 12 to 15, so the step to
  // level 2 is passed in the first only.
  game->quiz_stats.correct = 9;
  for (int round = 0; round < 2; ++round) {
    const int64_t coins = game->coins();
    // A round may be opened without a callback.
    vui->open_quiz("Sábio", "Olá!", level_one_round(), nullptr);
    vui->_quiz_next();
    for (int i = 0; i < 3; ++i) {
      vui->answer(i);
      vui->_quiz_next();
    }
    // Three answers at 5 coins and the bonus of 5 make 20 for each round.
    EXPECT_EQ(game->coins(), coins + 15 + 5);
    EXPECT_NE(vui->q_feedback.find("Rodada perfeita! Bônus de +5 moedas e +1 Sabedoria."), std::string::npos);
    EXPECT_EQ(vui->q_feedback.find("Novo nível de sabedoria: 2! Agora aparecem perguntas médias.") != std::string::npos,
              round == 0);
    vui->_quiz_next();
  }
  // One point of wisdom for each of the two perfect rounds.
  EXPECT_EQ(game->virtue("sabedoria"), 2);
}

TEST_F(VidaTest, PauseOnTheIntroEndsTheRoundAndAnEmptyRoundOnlyCloses) {
  make_life();
  int got = -1;
  vui->open_quiz("Sábio", "Olá!", level_one_round(), [&got](int n) { got = n; });
  frames(1);
  press("pause");
  // Leaving from the intro still reports to the caller, with no right answers, so whoever opened
  // the round learns that it is over.
  EXPECT_EQ(got, 0);
  EXPECT_FALSE(vui->any_open());
  got = -1;
  // Without questions the given greeting is replaced by an explanation, no progress is shown, and
  // the one step forward closes the panel and reports 0.
  vui->open_quiz("Sábio", "Olá!", {}, [&got](int n) { got = n; });
  EXPECT_EQ(vui->q_intro, "Você já respondeu a todas as minhas perguntas! Volte outra hora.");
  EXPECT_EQ(vui->q_advance, "Fechar");
  EXPECT_EQ(vui->q_progress, "");
  vui->_quiz_next();
  EXPECT_EQ(got, 0);
  // close_panels alone runs no callback.
  got = -1;
  vui->open_quiz("Sábio", "Olá!", level_one_round(), [&got](int n) { got = n; });
  vui->close_panels();
  // The value is untouched: closing the panels this way drops the round silently, unlike
  // _close_quiz, which runs the callback.
  EXPECT_EQ(got, -1);
}

}  // namespace
}  // namespace lum_test
