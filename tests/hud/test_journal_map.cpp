// The journal's rows and tracking, and the map: its projection, its click, its guard and the
// fast travel it hands to the director.

#include <gtest/gtest.h>

#include "engine/core/coroutine.h"
#include "game/services.h"
#include "ui_fixture.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::UiTest;

// Each call to journal_rows is read after a change to the game, so the test walks one list through
// three states: nothing started, one active quest, and one active plus one done. With no quest
// there is still one row, a placeholder heading. The first quest started becomes the tracked one
// without being asked, so its row has no button.
TEST_F(UiTest, JournalRowsAtTheStartAndAfterAQuestIsDone) {
  auto rows = gui::journal_rows(*game);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].heading, "Nenhuma missão ainda.");
  game->start_quest("chamado");
  rows = gui::journal_rows(*game);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, gui::JournalRow::Active);
  EXPECT_EQ(rows[0].heading, "O chamado");
  EXPECT_EQ(rows[0].ref, "Mc 1,16-20");
  EXPECT_EQ(rows[0].progress, "➜ Falar com Maria");
  EXPECT_FALSE(rows[0].track_button) << "it is the tracked one";
  game->start_quest("festa");
  // Completing the quest that is being tracked is the harder case. Three rows are expected:
  // "chamado" still active, the heading, then "festa" as done.
  game->tracked = "festa";
  game->complete_quest("festa");
  rows = gui::journal_rows(*game);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].kind, gui::JournalRow::Heading);
  EXPECT_EQ(rows[1].heading, "Concluídas");
  EXPECT_EQ(rows[2].kind, gui::JournalRow::Done);
  EXPECT_EQ(rows[2].heading, "✔ Preparar a festa  (secundária)");
  EXPECT_EQ(rows[2].progress, "");
  EXPECT_FALSE(rows[2].track_button);
}

// No frame runs between track and the checks, so track itself has to store the id, refresh the HUD
// objective and rebuild the rows of the open journal. The button moves because a row has one just
// when its quest is not tracked.
TEST_F(UiTest, TrackingAnotherQuestMovesTheButton) {
  game->start_quest("chamado");
  game->start_quest("festa");
  ui->show_hud();
  ui->open_journal();
  ASSERT_TRUE(ui->journal_shown());
  EXPECT_TRUE(game->menu_open);
  ASSERT_EQ(ui->journal->rows.size(), 2u);
  EXPECT_FALSE(ui->journal->rows[0].track_button);
  EXPECT_TRUE(ui->journal->rows[1].track_button);
  ui->journal->track("festa");
  EXPECT_EQ(game->tracked, "festa");
  EXPECT_EQ(ui->hud->objective.title, "Preparar a festa");
  EXPECT_TRUE(ui->journal_shown());
  EXPECT_TRUE(ui->journal->rows[0].track_button);
  EXPECT_FALSE(ui->journal->rows[1].track_button);
}

// The list keeps the order of unlocking. t2 is unlocked first, so "Ensino 2" has index 0, and
// _show_teaching_detail takes that index, not an id. Until a teaching is chosen the detail shows
// the count, here 2 of the fixture's 3.
TEST_F(UiTest, TeachingDetailAndCount) {
  EXPECT_EQ(gui::teaching_count_markup(3, 14),
            "[i]3 de 14 ensinamentos aprendidos.[/i]\nSelecione um ensinamento à esquerda.");
  game->unlock_teaching("t2");
  game->unlock_teaching("t1");
  ui->open_journal();
  EXPECT_EQ(ui->journal->teaching_titles, (std::vector<std::string>{"Ensino 2", "Ensino 1"}));
  EXPECT_EQ(ui->journal->detail, gui::teaching_count_markup(2, 3));
  ui->journal->_show_teaching_detail(0);
  EXPECT_EQ(ui->journal->detail,
            "[b][color=#f5cc6b]Ensino 2[/color][/b]\n[color=#bfb4a0]Mt 5,2[/color]\n\nTexto 2\n\n"
            "[i][color=#cbbcf0]Para refletir: Pense 2[/color][/i]");
}

// The two panels exclude each other: M pressed over the journal replaces it, and M pressed over
// the map closes it. menu_open must end false, which would fail if the switch left the journal's
// hold on it behind.
TEST_F(UiTest, JournalAndMapKeysSwitchAndClose) {
  ui->show_hud();
  key(SDL_SCANCODE_J);
  EXPECT_TRUE(ui->journal_shown());
  key(SDL_SCANCODE_M);
  EXPECT_TRUE(ui->map_shown());
  EXPECT_FALSE(ui->journal_shown());
  key(SDL_SCANCODE_M);
  EXPECT_FALSE(ui->map_shown());
  EXPECT_FALSE(game->menu_open);
}

// The map spans -300 to 300 m on x and z, and height is ignored, as the 7 shows. For x = 150 on a
// 640 px view: (150 + 300) / 600 * 640 = 480. For z = -150: 150 / 600 * 640 = 160.
TEST(MapView, WorldToMapOnA640View) {
  struct Case {
    vec3 world;
    vec2 map;
  };
  for (const Case& c : {Case{{0, 0, 0}, {320, 320}}, Case{{-300, 7, -300}, {0, 0}}, Case{{300, 0, 300}, {640, 640}},
                        Case{{150, 0, -150}, {480, 160}}})
    EXPECT_EQ(map::world_to_map(c.world, {640, 640}), c.map);
  EXPECT_EQ(map::world_to_map({0, 0, 0}, {300, 300}), vec2(150, 150));
}

TEST(MapView, TheEarlierPlaceWinsATieAndFarPressesDoNothing) {
  // 600 m over 640 px: 1 px is 0.9375 m. Both lie within 14 px of (320, 320).
  const std::vector<map::MapPlace> places = {{"norte", {0, -9}}, {"centro", {0, 0}}, {"leste", {100, 0}}};
  // The press is exactly on "centro" and 9.6 px from "norte" (9 / 0.9375), yet "norte" is picked:
  // the first place within reach wins, not the nearest. List order is therefore part of the
  // behaviour.
  EXPECT_EQ(map::pick_place(places, {640, 640}, {320, 320}), "norte");
  const std::vector<map::MapPlace> swapped = {places[1], places[0], places[2]};
  EXPECT_EQ(map::pick_place(swapped, {640, 640}, {320, 320}), "centro");
  EXPECT_EQ(map::pick_place(places, {640, 640}, {320 + 100 / 0.9375f, 320}), "leste");
  // 14.5 px across and 10 px down is about 17.6 px from "centro" and further from "norte", so
  // neither is hit.
  EXPECT_EQ(map::pick_place(places, {640, 640}, {320 + 14.5f, 330}), std::nullopt);
  EXPECT_EQ(map::pick_place({}, {640, 640}, {320, 320}), std::nullopt);
}

// The visited check comes first: an unvisited place answers NotVisited even with a crossing under
// way and the hero seated. Go needs a visited place, an empty boat state and no seat.
TEST(MapView, TravelGuard) {
  struct Case {
    bool visited;
    std::string boat;
    bool seated;
    map::Travel result;
  };
  for (const Case& c : {Case{false, "", false, map::Travel::NotVisited}, Case{false, "indo", true, map::Travel::NotVisited},
                        Case{true, "indo", false, map::Travel::Boat}, Case{true, "", true, map::Travel::Seated},
                        Case{true, "", false, map::Travel::Go}})
    EXPECT_EQ(map::travel_check(c.visited, c.boat, c.seated), c.result);
}

TEST(MapView, HeroFacingAndPulse) {
  EXPECT_NEAR(map::hero_facing(0.0f).y, 1.0f, 1e-6f) << "+z is down the map";
  EXPECT_NEAR(map::hero_facing(3.14159265f).y, -1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(map::pulse_radius(0.0), 8.0f);
}

// A director that travels over a few frames, like the real one: its own coroutine does the
// work and the caller waits on a flag that also ends when the director goes.
struct FakeDirector : Node, DirectorService {
  std::string boat;
  std::vector<std::string> travelled;
  // Counts scene rebuilds. A trip compares it before and after its wait to learn whether its scene
  // is still there.
  int scene = 0;
  FakeDirector() : Node("Director") {}
  void apply_state() override { ++scene; }
  std::string boat_state() const override { return boat; }
  // Not a coroutine itself: it starts run as the director's own work and returns a separate task
  // for the caller to wait on. The flag is shared because either side may end first, and the weak
  // reference lets the wait finish if the director goes before run can set it.
  Task<void> fast_travel(const std::string& id) override {
    auto done = std::make_shared<bool>(false);
    start(run(id, done));
    Weak<Node> me(this);
    return wait_done(done, me);
  }
  // Static and given copies, so the waiting coroutine holds no plain pointer to a director that
  // may be freed meanwhile.
  static Task<void> wait_done(std::shared_ptr<bool> done, Weak<Node> me) {
    // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
    wait_until travel_over([done, me] { return *done || me.gone(); });
    co_await travel_over;
  }
  // The id is taken by value because the coroutine outlives the caller's string; a reference could
  // dangle after the wait.
  Task<void> run(std::string id, std::shared_ptr<bool> done) {
    // If scene is 0 here and apply_state runs during the half second, it is 1 on waking and the id
    // is dropped. The flag is set either way, so the waiter is released.
    const int s = scene;
    co_await wait_seconds(0.5);
    if (s == scene) travelled.push_back(id);
    *done = true;
  }
};

// Puts a world with two places and the fake director in the tree, wires both into the UI and
// leaves the map open. The tree owns both nodes; the raw pointers are just for the tests to reach
// them and must not be used once a node is freed.
struct MapTest : UiTest {
  FakeDirector* director = nullptr;
  World* world = nullptr;
  void SetUp() override {
    // The base goes first because it provides the tree, game and UI used below.
    UiTest::SetUp();
    auto w = std::make_unique<World>();
    w->places = PlaceTable{{"cafarnaum", PlaceDef{{10, 10}, 20, "Cafarnaum"}}, {"betsaida", PlaceDef{{-80, 40}, 20, "Betsaida"}}};
    world = tree.root()->add_child(std::move(w));
    director = tree.root()->add_child(std::make_unique<FakeDirector>());
    game->director = Weak<Node>(director);
    ui->setup(world, nullptr, nullptr, director);
    ui->show_hud();
    ui->open_map();
  }
};

TEST_F(MapTest, UnvisitedPlacesRefuseWithANoticeAndTheMapStays) {
  ui->map->on_place_clicked("betsaida");
  EXPECT_TRUE(ui->map_shown());
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back(), "info: Você ainda não visitou esse lugar.");
  // The test for a visited place sees its trip recorded within 40 frames, so 60 frames with none
  // show that no travel was started late.
  frames(60);
  EXPECT_TRUE(director->travelled.empty());
}

// The place is marked visited so that the boat is the one thing in the way. Unlike an unvisited
// place, this refusal leaves no notice.
TEST_F(MapTest, TheBoatCrossingRefusesSilently) {
  game->set_flag("visited:cafarnaum");
  director->boat = "indo";
  ui->map->on_place_clicked("cafarnaum");
  EXPECT_TRUE(ui->map_shown());
  EXPECT_TRUE(notes.empty());
  frames(60);
  EXPECT_TRUE(director->travelled.empty());
}

TEST_F(MapTest, AVisitedPlaceClosesTheMapAndTheTravelOutlivesIt) {
  game->set_flag("visited:cafarnaum");
  // Goes through the view's press, so projection and picking are covered too. World (10, 10) lands
  // at about (330.7, 330.7), some 101 px from Betsaida, so the pick is not ambiguous. The map must
  // close within the press, while the trip is recorded frames later.
  ui->map->view.press(map::world_to_map({10, 0, 10}, {640, 640}), {640, 640});
  EXPECT_FALSE(ui->map_shown());
  EXPECT_FALSE(game->menu_open);
  frames(40);
  EXPECT_EQ(director->travelled, (std::vector<std::string>{"cafarnaum"}));
}

TEST_F(MapTest, ARebuildOrAReloadBeforeTheTravelRunsEndsItHarmlessly) {
  game->set_flag("visited:cafarnaum");
  ui->map->on_place_clicked("cafarnaum");
  director->apply_state();  // the scene is rebuilt
  frames(40);
  EXPECT_TRUE(director->travelled.empty());
  // The first click closed the map, so it is opened again for the second trip.
  ui->open_map();
  ui->map->on_place_clicked("cafarnaum");
  // run may never set its flag now, so the wait has to end through the weak reference. After these
  // frames the director pointer dangles, which is why the last check looks at the UI alone.
  director->queue_free();  // the scene goes
  frames(40);
  EXPECT_FALSE(ui->map_shown());
}

}  // namespace
