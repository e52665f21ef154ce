// Building placement and the structures in use, headless: the placement rules and their texts,
// the saved record, paying, the plot's life, cooking, resting, prayer, taking down, and the
// link between a standing structure and its saved record through builds and demolitions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "life_fixture.h"
#include "actors/npc.h"
#include "engine/input/input.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "engine/ui/ui.h"
#include "ui/vida_ui.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_props.h"
#include "vida/vida_spot.h"

namespace lum_test {
namespace {

// Reports the hero as standing on the floor whatever the physics says, so that no test depends on
// the hero having landed after a teleport.
class BuildVida : public VidaNoCampo {
 public:
  using VidaNoCampo::_place_type;

 protected:
  bool _hero_on_floor() const override { return true; }
};

// Flat land at 5 m; water west of x = -90; a steep rise south of z = -90.
float field(float x, float z) {
  if (x < -90.0f) return 0.2f;
  // The ground climbs two metres for each metre travelled: at z = -100 it is at 5 + 10 * 2 = 25 m.
  // The water test comes first, so the corner where both apply is water.
  if (z < -90.0f) return 5.0f + (-90.0f - z) * 2.0f;
  return 5.0f;
}

// An open patch far from the spawn, the hub and the quest target.
const vec3 OPEN{-60.0f, 5.0f, -60.0f};
// Thirty metres from OPEN along z, so a structure near OPEN is well clear of it.
const vec3 TARGET{-60.0f, 5.0f, -30.0f};

// Sets up the life layer over the mission scene. The scene, the hero and the director exist before
// setup() because it is handed them, and the target is registered so that placement has a quest
// place to keep free. The nodes belong to the scene; the pointers here only borrow them.
class BuildTest : public LifeSceneTest {
 protected:
  void SetUp() override {
    LifeSceneTest::SetUp();
    content(PhaseContent{});
    make_scene(field);
    make_hero(vec3(0.0f, 5.0f, 0.0f));
    make_director();
    target = scene->add<Node3D>("Alvo");
    target->set_position(TARGET);
    game->register_target("alvo", target);
    vui = scene->add<VidaUI>();
    vida = scene->add<BuildVida>();
    vida->setup(world, loc, player, sky, director, vui);
    game->playing = true;
  }
  // A structure standing at p, as a rebuild makes it.
  BuildEntry* stand(const std::string& type, const vec3& p, double rot = 0.0) {
    // Goes past the placement rules and the cost: the record is put straight into the saved list
    // and the structure made from it. Another call can move that list in memory, so a BuildRecord
    // pointer taken from data() must be fetched again afterwards.
    game->vida.builds.push_back(VidaNoCampo::_make_record(type, p, rot));
    return vida->_spawn_build(game->vida.builds.back());
  }
  // Forty of each material, so that a lack of them does not get in the way of tests about ground,
  // distance or placement state.
  void fill_bag() {
    for (const char* id : {"madeira", "pedra", "tijolo", "palha", "tecido"}) game->add_item(id, 40);
  }
  SkySystem* add_sky(double hour) {
    auto* s = scene->add<SkySystem>();
    s->time_scale = 0.0;  // the clock stands: only rest moves it
    s->set_time(hour);
    // setup() has already run by now, so the sky is handed to the life layer directly.
    vida->sky = s;
    return s;
  }

  VidaUI* vui = nullptr;
  BuildVida* vida = nullptr;
  Node3D* target = nullptr;
};

// ---------------------------------------------------------------- placement

TEST_F(BuildTest, PlacementProblemsInOrderWithTheirTexts) {
  fill_bag();
  const vec3 hub = vida->hub, spawn = loc->spawn_pos;
  // The level unit direction from the spawn to the hub. Houses are tried behind the spawn and
  // beyond the hub along it, so that each distance is measured against one of the two without
  // coming near the other. It needs the two places to be apart, as a zero vector cannot be
  // normalized.
  const vec3 away = glm::normalize(vec3(hub.x - spawn.x, 0.0f, hub.z - spawn.z));
  stand("canteiro", OPEN);
  loc->_exclude(vec2(-30.0f, -60.0f), 2.0f);
  auto* someone = scene->add<NPC>("Alguem");
  someone->set_position(vec3(-60.0f, 5.0f, -75.0f));
  // Added to the distances that must be allowed, so that float rounding at the exact limit does
  // not decide a case.
  const float eps = 0.01f;
  const std::string slope = "O chão aqui é muito inclinado ou tem água.", near = "Muito perto de outra construção.",
                    taken = "Já existe uma casa ou obra aqui.",
                    keep = "Deixe livre este lugar (missão, loja ou caminho).", person = "Tem alguém aqui.";
  // Allowed and refused distances come in pairs about 0.1 m apart, which pins each limit between
  // them. The two ground cases put the centre of the house on flat land, one metre short of the
  // rise or the water, so the ground around the centre has to count too.
  struct Case {
    const char* what;
    std::string type;
    vec3 p;
    std::string want;
  } cases[] = {
      {"plot 2.8 m from a plot", "canteiro", OPEN + vec3(2.8f + eps, 0, 0), ""},
      {"plot 2.7 m from a plot", "canteiro", OPEN + vec3(2.7f, 0, 0), near},
      {"house 6.2 m from the spawn", "casa", spawn - away * (6.2f + eps), ""},
      {"house 6.1 m from the spawn", "casa", spawn - away * 6.1f, keep},
      {"house 6.2 m from a target", "casa", TARGET + vec3(0, 0, 6.2f + eps), ""},
      {"house 6.1 m from a target", "casa", TARGET + vec3(0, 0, 6.1f), keep},
      {"house 6.9 m from the hub", "casa", hub + away * (6.9f + eps), ""},
      {"house 6.8 m from the hub", "casa", hub + away * 6.8f, keep},
      {"house on a steep rise", "casa", vec3(-60.0f, 5.0f, -89.0f), slope},
      {"house by the water", "casa", vec3(-89.0f, 5.0f, -60.0f), slope},
      {"house in the places' building", "casa", vec3(-30.0f, 5.0f, -60.0f), taken},
      {"house by someone", "casa", vec3(-60.0f, 5.0f, -75.0f + 3.6f), person},
      {"house a step further", "casa", vec3(-60.0f, 5.0f, -75.0f + 3.8f), ""},
  };
  for (const Case& c : cases) {
    vida->begin_place(c.type);
    EXPECT_EQ(vida->_placement_problem(c.p), c.want) << c.what;
  }
  // A missing cost, checked last.
  vida->begin_place("altar");
  // The bag is emptied after the placement began, so the cost has to be looked up when the spot is
  // judged.
  game->vida.inv = {};
  EXPECT_EQ(vida->_placement_problem(OPEN + vec3(10, 0, 0)), "Faltam materiais.");
  // Both the ground and the materials are wrong here, and the ground's text wins.
  EXPECT_EQ(vida->_placement_problem(vec3(-89.5f, 5.0f, -60.0f)), slope);
}

// Positions keep two decimals and turns three, after the turn is brought into the range from 0 up
// to but not including 2π. So -0.1 becomes 6.28319 - 0.1 = 6.183, and 7.0 becomes 7.0 - 6.28319 =
// 0.717.
TEST_F(BuildTest, RecordsAreRoundedAsSaved) {
  struct Case {
    vec3 p;
    double rot;
    double x, z, want_rot;
  } cases[] = {
      {{1.23456f, 0, -7.8989f}, 0.0, 1.23, -7.90, 0.0},
      {{0, 0, 0}, -0.1, 0.0, 0.0, 6.183},
      {{0, 0, 0}, 7.0, 0.0, 0.0, 0.717},
      {{0, 0, 0}, 2.0 * M_PI - 0.00001, 0.0, 0.0, 6.283},  // never rounds up to a whole turn
      {{0, 0, 0}, -4.0 * M_PI, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const BuildRecord r = VidaNoCampo::_make_record("fogueira", c.p, c.rot);
    EXPECT_NEAR(r.x, c.x, 1e-9);
    EXPECT_NEAR(r.z, c.z, 1e-9);
    EXPECT_NEAR(r.rot, c.want_rot, 1e-9) << c.rot;
    EXPECT_GE(r.rot, 0.0);
    EXPECT_LT(r.rot, 2.0 * M_PI);
    EXPECT_FALSE(r.state);
  }
  // Only the plot starts with a state and a growth; the campfires above have no state at all.
  const BuildRecord plot = VidaNoCampo::_make_record("canteiro", vec3(0.0f), 0.0);
  EXPECT_EQ(plot.state, "vazio");
  EXPECT_EQ(plot.growth, 0.0);
}

TEST_F(BuildTest, BeginRotateAndCancelFollowThePlacementStates) {
  fill_bag();
  // A type that cannot be built is ignored, and the placing flag stays down.
  vida->begin_place("moinho");
  EXPECT_FALSE(vida->is_placing());
  EXPECT_FALSE(game->placing);
  vida->begin_place("fogueira");
  ASSERT_TRUE(vida->_ghost);
  EXPECT_EQ(vida->_ghost->name(), "Fantasma");
  EXPECT_TRUE(game->placing);
  EXPECT_TRUE(vui->place_shown);
  EXPECT_TRUE(toasted("Ande para escolher o lugar. Verde = pode construir."));
  const float first = vida->_place_rot;
  // Each call turns the ghost by an eighth of a circle, so eight bring it back to where it began.
  for (int i = 0; i < 8; ++i) vida->place_rotate();
  // The remainder makes 0 and a whole turn count as equal, whether or not the angle is wrapped.
  EXPECT_NEAR(std::remainder(double(vida->_place_rot - first), 2.0 * M_PI), 0.0, 1e-5);
  // Starting again replaces the placement; the flag stays set.
  vida->begin_place("canteiro");
  EXPECT_EQ(vida->place_type(), "canteiro");
  EXPECT_TRUE(game->placing);
  vida->place_cancel();
  EXPECT_FALSE(vida->is_placing());
  EXPECT_FALSE(vui->place_shown);
  EXPECT_TRUE(game->placing);  // the key that ended it must not reach the hero
  // The flag drops by itself some frames later; twelve are enough for that.
  frames(12);
  EXPECT_FALSE(game->placing);
  // Opening a panel of the life interface ends a placement.
  vida->begin_place("altar");
  vui->open_bag();
  EXPECT_EQ(vui->shown(), VidaUI::BAG);
  EXPECT_FALSE(vida->is_placing());
  EXPECT_FALSE(vida->_ghost);
}

TEST_F(BuildTest, TheGhostIsGreenOnAGoodSpotAndRedOnABadOne) {
  fill_bag();
  player->teleport(OPEN);
  vida->begin_place("canteiro");
  EXPECT_TRUE(vida->_place_ok);
  // The ghost stands 2.7 m from the hero, not at the hero's feet, so later positions are worked
  // out from the ghost.
  EXPECT_NEAR(hdist(vida->_ghost->global_position(), OPEN), 1.3f + 1.4f, 1e-3f);
  EXPECT_EQ(vida->_ghost_mat->get_or<vec4>("color", vec4(0)), vec4(0.4f, 1.0f, 0.5f, 0.45f));
  // Its fainter copy shows through grass taller than the plot, in the same verdict's colour.
  auto* through = vida->_ghost->find<MeshInstance3D>("Atraves");
  ASSERT_TRUE(through && through->material_override);
  EXPECT_FALSE(through->material_override->depth_test);
  // Both ghosts share one mesh, so the faint copy cannot differ in shape from the solid one.
  EXPECT_EQ(through->mesh, vida->_ghost_mesh->mesh);
  EXPECT_EQ(through->material_override->get_or<vec4>("color", vec4(0)), vec4(0.4f, 1.0f, 0.5f, 0.25f));
  EXPECT_EQ(vui->place_color, VidaUI::GREEN);
  // The hero moves to half a metre from the water's edge at x = -90. The ghost follows and is
  // judged again on the next frame, hence the frames(1).
  player->teleport(vec3(-89.5f, 5.0f, -60.0f - 2.7f));
  frames(1);
  EXPECT_FALSE(vida->_place_ok);
  EXPECT_EQ(vida->_ghost_mat->get_or<vec4>("color", vec4(0)), vec4(1.0f, 0.35f, 0.3f, 0.45f));
  EXPECT_EQ(through->material_override->get_or<vec4>("color", vec4(0)), vec4(1.0f, 0.35f, 0.3f, 0.25f));
  EXPECT_EQ(vui->place_status, "O chão aqui é muito inclinado ou tem água.");
  // A red ghost refuses, says why and keeps placing; nothing is paid.
  EXPECT_FALSE(vida->place_confirm());
  EXPECT_TRUE(toasted("info: O chão aqui é muito inclinado ou tem água."));
  EXPECT_TRUE(vida->is_placing());
  EXPECT_EQ(game->item_count("madeira"), 40);
}

TEST_F(BuildTest, ConfirmPaysTheExactCostAppendsOneRecordAndSaves) {
  game->add_item("madeira", 10);
  game->add_item("pedra", 10);
  player->teleport(OPEN);
  vida->begin_place("fogueira");
  ASSERT_TRUE(vida->_place_ok);
  // Read before confirming, because the ghost goes away once the placement ends.
  const vec3 at = vida->_ghost->global_position();
  const int saves = vida->saves;
  ASSERT_TRUE(vida->place_confirm());
  // A campfire costs 2 madeira and 3 pedra, so ten of each leave 8 and 7.
  EXPECT_EQ(game->item_count("madeira"), 8);
  EXPECT_EQ(game->item_count("pedra"), 7);
  ASSERT_EQ(game->vida.builds.size(), 1u);
  EXPECT_EQ(game->vida.builds[0].type, "fogueira");
  // The record is rounded to centimetres, so it may differ from the ghost by up to half of one.
  EXPECT_NEAR(game->vida.builds[0].x, at.x, 0.005);
  ASSERT_EQ(vida->_built.size(), 1u);
  EXPECT_EQ(vida->_built[0]->node->name(), "Obra_fogueira");
  EXPECT_EQ(vida->saves, saves + 1);
  EXPECT_TRUE(toasted("done: Você construiu: Fogueira!"));
  EXPECT_FALSE(vida->is_placing());
  // A campfire has its flame and its steady light.
  ASSERT_TRUE(vida->_built[0]->light);
  EXPECT_FLOAT_EQ(vida->_built[0]->light->range, 7.0f);
  EXPECT_FLOAT_EQ(vida->_built[0]->light->energy, 1.4f);
  EXPECT_TRUE(vida->_built[0]->flame);
  // A plot without a hoe: the hint after the building toast.
  toasts.clear();
  // Twenty metres on, so the new plot is not refused for being close to the campfire.
  player->teleport(OPEN + vec3(0, 0, 20));
  vida->begin_place("canteiro");
  // begin_place() shows a toast of its own. Clearing here leaves just the two that come from
  // confirming, which are then checked by index.
  toasts.clear();
  ASSERT_TRUE(vida->place_confirm());
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[1], "info: Dica: compre uma Enxada na loja para arar o canteiro.");
  EXPECT_EQ(game->vida.builds[1].state, "vazio");
}

TEST_F(BuildTest, InteractBuildsAndPauseCancelsWhilePlacing) {
  fill_bag();
  player->teleport(OPEN);
  vida->begin_place("canteiro");
  input->post(InputEvent::action_event("rotate_build", true));
  frames(1);
  // The placement starts at half a turn and one press adds an eighth: π + π/4, about 3.927.
  EXPECT_NEAR(vida->_place_rot, std::fmod(float(M_PI) + float(M_PI / 4), float(2 * M_PI)), 1e-4f);
  input->post(InputEvent::action_event("interact", true));
  frames(1);
  EXPECT_EQ(vida->_built.size(), 1u);
  vida->begin_place("canteiro");
  input->post(InputEvent::action_event("pause", true));
  frames(1);
  EXPECT_FALSE(vida->is_placing());
  // Still one structure: pausing ended the second placement without building it.
  EXPECT_EQ(vida->_built.size(), 1u);
}

// ---------------------------------------------------------------- plots

TEST_F(BuildTest, WheatGrowsDryInThreeHoursAndWateredInLess) {
  game->add_item("enxada");
  game->add_item("cantaro");
  // Two seeds, one for each plot, as planting uses them up.
  game->add_item("semente_trigo", 2);
  BuildEntry* dry = stand("canteiro", OPEN);
  BuildEntry* wet = stand("canteiro", OPEN + vec3(5, 0, 0));
  EXPECT_EQ(vida->_build_prompt(dry), "Arar o canteiro");
  for (BuildEntry* e : {dry, wet}) {
    vida->_plow(e);
    EXPECT_EQ(vida->_build_prompt(e), "Plantar no canteiro");
    vida->_plant(e, "semente_trigo");
  }
  EXPECT_TRUE(toasted("Você plantou sementes de trigo. \"Um semeou, outro regou, mas Deus fez crescer\" (1 Coríntios 3:6)."));
  // Only one plot is watered, which makes it grow 1.6 times as fast. It ripens after 3 / 1.6 =
  // 1.875 hours against 3 for the dry one.
  vida->_water(wet);
  vida->_advance_hours(1.0);
  EXPECT_NEAR(*wet->data()->growth, 1.6 / 3.0, 1e-9);  // 53 % in one hour
  EXPECT_EQ(vida->_build_prompt(wet), "Trigo crescendo (53%)");
  // Brings the total to a hair under 1.875 hours; the next step of 2e-6 crosses it. The two checks
  // together pin the moment of ripening without depending on exact floating-point sums.
  vida->_advance_hours(0.875 - 1e-6);
  EXPECT_LT(*wet->data()->growth, 1.0);
  vida->_advance_hours(2e-6);
  // Exact equality holds because growth stops at 1.0 and does not run past it.
  EXPECT_EQ(*wet->data()->growth, 1.0);
  EXPECT_TRUE(toasted("done: Trigo está pronto para colher!"));
  EXPECT_LT(*dry->data()->growth, 1.0);
  // The steps so far add up to 1.875 + 1e-6 hours, so this one ends just below 3 and the next ends
  // just above.
  vida->_advance_hours(3.0 - 1.875 - 2e-6);
  EXPECT_LT(*dry->data()->growth, 1.0);
  vida->_advance_hours(2e-6);
  EXPECT_EQ(*dry->data()->growth, 1.0);
  EXPECT_EQ(vida->_build_prompt(dry), "Colher trigo");
  vida->_harvest(dry);
  EXPECT_EQ(game->item_count("trigo"), 3);
  EXPECT_EQ(game->item_count("palha"), 1);
  EXPECT_TRUE(toasted("done: Colheita! +3 trigos, +1 palha"));
  EXPECT_EQ(dry->data()->state, "vazio");
  EXPECT_FALSE(dry->data()->crop);
  // Stage -1 stands for a plot with no crop to show.
  EXPECT_EQ(dry->stage, -1);
}

TEST_F(BuildTest, StagesFollowGrowthAndOnlyARipeCropIsTaken) {
  BuildEntry* e = stand("canteiro", OPEN);
  BuildRecord* d = e->data();
  // The record is written by hand and not through planting, so the plot has to be refreshed below
  // before its looks follow.
  d->state = "plantado";
  d->crop = "trigo";
  struct Case {
    double growth;
    int stage;
  } cases[] = {{0.0, 0}, {0.19, 0}, {0.2, 1}, {0.39, 1}, {0.4, 2}, {0.6, 3}, {0.79, 3}, {0.8, 4}, {1.0, 4}};
  // Each stage covers a fifth of the growth: 0.39 / 0.2 = 1.95 gives stage 1. A full 1.0 would
  // make 5, but the last stage is 4.
  for (const Case& c : cases) {
    d->growth = c.growth;
    vida->_refresh_plot(e);
    EXPECT_EQ(e->stage, c.stage) << c.growth;
    EXPECT_EQ(e->crop->mesh, VidaProps::crop("trigo", c.stage));
    EXPECT_TRUE(e->crop->is_visible());
  }
  // At 0.999 the plot already shows its last stage, yet the harvest must look at growth and not at
  // the stage.
  d->growth = 0.999;
  vida->_harvest(e);
  EXPECT_EQ(game->item_count("trigo"), 0);
  EXPECT_EQ(d->state, "plantado");
}

TEST_F(BuildTest, AVineRegrowsAtFortyFivePerCentDry) {
  BuildEntry* e = stand("canteiro", OPEN);
  BuildRecord* d = e->data();
  d->state = "plantado";
  d->crop = "videira";
  d->growth = 1.0;
  // Watered on purpose, to show that the harvest dries the plot again.
  d->watered = true;
  vida->_harvest(e);
  EXPECT_EQ(game->item_count("uva"), 4);
  EXPECT_EQ(d->state, "plantado");
  EXPECT_EQ(d->growth, 0.45);
  EXPECT_EQ(d->watered, false);
  // A growth of 0.45 falls in the third fifth, so the vine goes back to stage 2 and is not
  // replanted from 0.
  EXPECT_EQ(e->stage, 2);
}

// The plot's texts agree with every crop's name, and a ripe fruit tree gathers its fruit.
TEST_F(BuildTest, PlotTextsAgreeWithEveryCrop) {
  struct Row {
    const char* crop;
    const char* growing;  // at 40 %, dry
    const char* ripe;
    const char* ready;  // the toast when it ripens
    const char* prompt;
  };
  const Row rows[] = {
      {"trigo", "Trigo: 40% crescido.", "Trigo está maduro. Hora de colher!", "done: Trigo está pronto para colher!",
       "Colher trigo"},
      {"cevada", "Cevada: 40% crescida.", "Cevada está madura. Hora de colher!",
       "done: Cevada está pronta para colher!", "Colher cevada"},
      {"lentilha", "Lentilha: 40% crescida.", "Lentilha está madura. Hora de colher!",
       "done: Lentilha está pronta para colher!", "Colher lentilha"},
      {"videira", "Videira: 40% crescida.", "Videira está madura. Hora de colher!",
       "done: Videira está pronta para colher!", "Colher uvas"},
      {"figueira", "Figueira: 40% crescida.", "Figueira está madura. Hora de colher!",
       "done: Figueira está pronta para colher!", "Colher figos"},
  };
  // Makes a crop added to the table fail here until it has a row of its own.
  ASSERT_EQ(std::size(rows), VD::CROPS.size());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.crop);
    BuildEntry* e = stand("canteiro", OPEN);
    BuildRecord* d = e->data();
    d->state = "plantado";
    d->crop = r.crop;
    d->growth = 0.4;
    d->watered = false;
    // Only the start is compared, since the text of a dry plot goes on after it.
    EXPECT_TRUE(vida->_plot_text(e).starts_with(r.growing)) << vida->_plot_text(e);
    // Far longer than any crop in the table needs, so one call ripens each of them.
    vida->_advance_hours(100.0);
    EXPECT_TRUE(toasted(r.ready));
    EXPECT_EQ(vida->_plot_text(e), r.ripe);
    EXPECT_EQ(vida->_build_prompt(e), r.prompt);
    // Clears OPEN, so that the next crop's plot stands there alone.
    vida->_demolish(e);
  }
  game->add_item("enxada");
  game->add_item("muda_videira");
  BuildEntry* e = stand("canteiro", OPEN);
  vida->_plow(e);
  vida->_plant(e, "muda_videira");
  EXPECT_TRUE(toasted("info: Você plantou uma muda de videira. \"Um semeou, outro regou, mas Deus fez crescer\" "
                      "(1 Coríntios 3:6)."));
}

TEST_F(BuildTest, AWellWithinFourteenMetresWatersThePlot) {
  game->add_item("cantaro");
  BuildEntry* near = stand("canteiro", OPEN);
  BuildEntry* far = stand("canteiro", OPEN + vec3(0, 0, 28.2f));
  for (BuildEntry* e : {near, far}) {
    e->data()->state = "plantado";
    e->data()->crop = "trigo";
    e->data()->growth = 0.0;
    e->data()->watered = false;
  }
  // The well is 13.9 m from the near plot and 28.2 - 13.9 = 14.3 m from the far one, so the 14 m
  // limit runs between them.
  stand("poco", OPEN + vec3(0, 0, 13.9f));
  // The plots were spawned before their records were filled in and before the well stood, so their
  // looks must be brought up to date.
  vida->_refresh_plot(near);
  vida->_refresh_plot(far);
  // The record still says not watered; the wet look comes from the well alone.
  EXPECT_EQ(near->plot_state, "molhado");
  EXPECT_EQ(far->plot_state, "arado");
  std::vector<ActionOption> a, b;
  vida->_plot_options(near, a);
  vida->_plot_options(far, b);
  // A growing plot that a well already waters has nothing to offer, even with the jar in the bag.
  EXPECT_TRUE(a.empty());
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].label, "Regar com o cântaro");
  vida->_advance_hours(1.0);
  // The well gives the same 1.6 times speed as watering by hand.
  EXPECT_NEAR(*near->data()->growth, 1.6 / 3.0, 1e-9);
  EXPECT_NEAR(*far->data()->growth, 1.0 / 3.0, 1e-9);
  EXPECT_NE(vida->_plot_text(near).find("(regado)"), std::string::npos);
}

TEST_F(BuildTest, ATilledPlotOffersTheSeedsInTableOrderThenTakingDownAndClose) {
  // The vine goes into the bag before the wheat, so the expected labels, with wheat first, show
  // that the bag's order does not decide.
  game->add_item("muda_videira");
  game->add_item("semente_trigo", 2);
  BuildEntry* e = stand("canteiro", OPEN);
  e->data()->state = "arado";
  vida->_use_build(e);
  EXPECT_EQ(vui->shown(), VidaUI::ACTIONS);
  EXPECT_EQ(vui->actions_title, "Canteiro (horta)");
  EXPECT_EQ(vui->actions_text, "Terra pronta! Escolha uma semente da sua mochila.");
  std::vector<std::string> labels;
  for (const ActionOption& o : vui->actions_options) labels.push_back(o.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Plantar sementes de trigo (você tem 2)",
                                              "Plantar muda de videira (você tem 1)",
                                              "Desmontar (devolve os materiais)", "Fechar"}));
  // Without seeds or a hoe the options are shown, disabled.
  game->vida.inv = {};
  // _plot_options() adds to the list it is given, so each check starts from an empty one.
  std::vector<ActionOption> none;
  vida->_plot_options(e, none);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].label, "Você não tem sementes. Compre na loja!");
  EXPECT_FALSE(none[0].enabled);
  e->data()->state = "vazio";
  std::vector<ActionOption> hoe;
  vida->_plot_options(e, hoe);
  ASSERT_EQ(hoe.size(), 1u);
  EXPECT_FALSE(hoe[0].enabled);
  EXPECT_EQ(vida->_build_prompt(e), "Arar o canteiro (precisa de enxada)");
}

// ---------------------------------------------------------------- cooking, rest, prayer

TEST_F(BuildTest, CookingTakesTheIngredientsOrNothing) {
  game->add_item("trigo", 2);
  // Two trigo where three are needed: nothing is taken and no bread is made, so a failed recipe
  // costs nothing.
  vida->_cook("trigo", 3, "pao");
  EXPECT_EQ(game->item_count("trigo"), 2);
  EXPECT_EQ(game->item_count("pao"), 0);
  game->add_item("trigo", 1);
  vida->_cook("trigo", 3, "pao");
  EXPECT_EQ(game->item_count("trigo"), 0);
  EXPECT_EQ(game->item_count("pao"), 1);
  EXPECT_TRUE(toasted("info: +1 pão"));
  game->add_item("peixe");
  BuildEntry* fire = stand("fogueira", OPEN);
  vida->_use_build(fire);
  ASSERT_EQ(vui->actions_options.size(), 4u);
  EXPECT_EQ(vui->actions_options[0].label, "Assar: 1 peixe → 1 peixe assado (você tem 1)");
  EXPECT_TRUE(vui->actions_options[0].enabled);
  EXPECT_EQ(vui->actions_options[1].label, "Assar: 1 codorna → 1 codorna assada (você tem 0)");
  // A recipe without its ingredient stays in the list, greyed out, and still says how many the
  // player has.
  EXPECT_FALSE(vui->actions_options[1].enabled);
}

TEST_F(BuildTest, RestSkipsToDawnOnlyByNight) {
  SkySystem* s = add_sky(12.0);
  struct Case {
    double hour;
    double skipped;  // below 0: refused
  } cases[] = {{12.0, -1}, {5.0, 1.5}, {18.0, 12.5}, {22.0, 8.5}, {17.99, -1}, {5.01, -1}};
  // Rest ends at 6.5, half past six. From 18.0 that skips 24 - 18 + 6.5 = 12.5 hours, and from 5.0
  // just 1.5. The hours 5.0 and 18.0 still count as night; 5.01 and 17.99 do not.
  for (const Case& c : cases) {
    toasts.clear();
    s->set_time(c.hour);
    const double before = game->vida.hours;
    vida->_rest();
    // Long enough for the fades to finish, so one case does not run into the next.
    seconds(2.5);
    if (c.skipped < 0) {
      EXPECT_TRUE(toasted("Ainda é dia! Volte para descansar depois das 18 horas.")) << c.hour;
      EXPECT_DOUBLE_EQ(game->vida.hours, before) << c.hour;
      EXPECT_DOUBLE_EQ(s->hour(), c.hour);
    } else {
      EXPECT_NEAR(game->vida.hours - before, c.skipped, 1e-9) << c.hour;
      EXPECT_NEAR(s->hour(), 6.5, 1e-9);
      EXPECT_TRUE(toasted("Você descansou. Bom dia! As plantas cresceram durante a noite."));
    }
  }
}

TEST_F(BuildTest, ASecondRestDuringTheFadesIsRefused) {
  SkySystem* s = add_sky(22.0);
  vida->_rest();
  seconds(0.5);
  vida->_rest();  // the screen is fading
  seconds(1.0);
  vida->_rest();  // black, or fading back
  seconds(2.0);
  // One night from 22.0 is 8.5 hours; had another call gone through, the total would be higher.
  EXPECT_NEAR(game->vida.hours, 8.5, 1e-9);
  EXPECT_NEAR(s->hour(), 6.5, 1e-9);
  ASSERT_GE(ui->fades.size(), 2u);
  // One rest makes two fades, out and back in, so the refused calls started none.
  EXPECT_EQ(ui->fades.size(), 2u);
  // Once the screen is back, rest is free again (and refused by day).
  vida->_rest();
  EXPECT_TRUE(toasted("Ainda é dia!"));
}

TEST_F(BuildTest, NoRestWhileTheStoryHoldsTheClock) {
  SkySystem* s = add_sky(22.0);
  s->paused = true;
  vida->_rest();
  seconds(2.5);
  EXPECT_TRUE(toasted("info: Agora não é hora de dormir."));
  // Nothing at all may happen: the hours, the clock and the screen stay as they were.
  EXPECT_DOUBLE_EQ(game->vida.hours, 0.0);
  EXPECT_DOUBLE_EQ(s->hour(), 22.0);
  EXPECT_TRUE(ui->fades.empty());
}

TEST_F(BuildTest, PrayersTakeTurnsAndFaithComesOnceADay) {
  const std::vector<Prayer>& prayers = vida_tables().prayers;
  ASSERT_GE(prayers.size(), 6u);
  std::vector<std::string> titles;
  int with_faith = 0;
  // Seven prayers against a cycle of six, so the last one has to come back to the first title.
  for (int i = 0; i < 7; ++i) {
    vida->_pray();
    titles.push_back(vui->actions_title);
    ASSERT_EQ(vui->actions_options.size(), 1u);
    EXPECT_EQ(vui->actions_options[0].label, "Amém");
    // The button carries a callback only when there is faith to give, and faith is added when the
    // button is pressed, not when the prayer opens.
    if (vui->actions_options[0].callback) {
      ++with_faith;
      vui->actions_options[0].callback();
    }
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(titles[std::size_t(i)], prayers[std::size_t(i % 6)].title) << i;
  EXPECT_EQ(with_faith, 1);
  EXPECT_EQ(game->virtue("fe"), 1);
  // The next life-layer day gives faith again.
  game->vida.hours += 24.0;
  vida->_pray();
  ASSERT_TRUE(vui->actions_options[0].callback);
  vui->actions_options[0].callback();
  EXPECT_EQ(game->virtue("fe"), 2);
}

// ---------------------------------------------------------------- taking down, links, saves

TEST_F(BuildTest, TakingDownAHouseGivesItsMaterialsBack) {
  BuildEntry* house = stand("casa", OPEN);
  vida->_demolish(house);
  // The whole cost comes back. The bag was empty and stand() took no payment, so these counts are
  // exactly what was returned.
  EXPECT_EQ(game->item_count("tijolo"), 8);
  EXPECT_EQ(game->item_count("madeira"), 4);
  EXPECT_EQ(game->item_count("palha"), 4);
  EXPECT_TRUE(game->vida.builds.empty());
  EXPECT_TRUE(vida->_built.empty());
  EXPECT_TRUE(toasted("info: Casa de barro desmontada. Os materiais voltaram para a mochila."));
  ASSERT_TRUE(game->save_game());
  // The state in memory is wiped and an item added, so the empty list checked below comes from a
  // load over a changed state.
  game->vida = VidaState{};
  game->add_item("madeira");
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_TRUE(game->vida.builds.empty());
}

TEST_F(BuildTest, EntriesStayLinkedToTheirRecordsThroughBuildsAndDemolitions) {
  game->add_item("enxada");
  fill_bag();
  // A type that is not known keeps its record but gets no entry, so places in the saved list and
  // in _built differ by one. Code that used one index for both would fail here.
  game->vida.builds.push_back(BuildRecord{"moinho", 1.0, 1.0});  // kept, never built
  BuildEntry* a = stand("canteiro", OPEN);
  BuildEntry* b = stand("canteiro", OPEN + vec3(4, 0, 0));
  BuildEntry* c = stand("altar", OPEN + vec3(8, 0, 0));
  // The ids are copied now because the entry of a is gone after the demolition.
  const std::uint64_t a_id = a->id, b_id = b->id;
  // The panel of plot a stays open while a is taken down some other way.
  vida->_use_build(a);
  // A copy, since the panel's own list may change when the plot is taken down.
  std::vector<ActionOption> stale = vui->actions_options;
  vida->_demolish(a);
  EXPECT_EQ(vida->_entry(a_id), nullptr);
  ASSERT_EQ(vida->_entry(b_id), b);
  // With a removed, b moves from place 2 to 1 and the altar from 3 to 2, and the links must
  // follow.
  EXPECT_EQ(b->data(), &game->vida.builds[1]);
  EXPECT_EQ(c->data(), &game->vida.builds[2]);
  // Many more builds move the vector; the links hold.
  for (int i = 0; i < 20; ++i) stand("cerca", OPEN + vec3(0, 0, 5.0f + 4.0f * float(i)));
  // Counted after a returned its materials, so any further wood would come from a stale button
  // taking the plot down twice.
  const int64_t wood = game->item_count("madeira");
  for (ActionOption& o : stale)
    if (o.callback) o.callback();  // tilling and taking down a plot that is gone
  EXPECT_EQ(game->item_count("madeira"), wood);
  // The moinho record, plot b, the altar and twenty fences make 23.
  EXPECT_EQ(game->vida.builds.size(), 23u);
  EXPECT_EQ(b->data()->state, "vazio");
  vida->_plow(b);
  EXPECT_EQ(game->vida.builds[1].state, "arado");
  EXPECT_EQ(game->vida.builds[0].type, "moinho");
  vida->_demolish(b);
  EXPECT_EQ(c->data()->type, "altar");
  EXPECT_EQ(c->data(), &game->vida.builds[1]);
}

TEST_F(BuildTest, EverythingBuiltSurvivesSaveAndLoad) {
  vec3 p = OPEN;
  for (std::string_view type : VD::BUILD_ORDER) {
    // The angle has three decimals, as many as a record keeps, so rounding does not change it.
    stand(std::string(type), p, 1.234);
    p.x += 8.0f;
  }
  // Taken after the last stand(), so the list no longer moves under this pointer. It relies on the
  // plot being first in the build order.
  BuildRecord* plot = vida->_built[0]->data();
  plot->state = "plantado";
  plot->crop = "videira";
  plot->growth = 0.37;
  plot->watered = true;
  const std::vector<BuildRecord> saved = game->vida.builds;
  ASSERT_TRUE(game->save_game());
  game->vida = VidaState{};
  ASSERT_FALSE(game->load_game().empty());
  // Loading brings back the records only as data; this call makes the structures stand again from
  // them.
  vida->apply_state();
  EXPECT_EQ(game->vida.builds, saved);
  ASSERT_EQ(vida->_built.size(), VD::BUILD_ORDER.size());
  for (std::size_t i = 0; i < vida->_built.size(); ++i) {
    EXPECT_EQ(vida->_built[i]->type, VD::BUILD_ORDER[i]);
    // Every type here can be built, so no record is skipped and both lists share their indices.
    EXPECT_EQ(vida->_built[i]->data(), &game->vida.builds[i]);
  }
  // Growth 0.37 / 0.2 = 1.85, so the vine is shown at stage 1 again.
  EXPECT_EQ(vida->_built[0]->stage, 1);
  EXPECT_EQ(vida->_built[0]->plot_state, "molhado");
  // One of each type stands, and just one of them gives a fire light.
  EXPECT_EQ(vida->fire_lights().size(), 1u);
}

TEST_F(BuildTest, PromptsOfTheOtherStructures) {
  struct Case {
    const char* type;
    const char* prompt;
  } cases[] = {{"fogueira", "Assar na fogueira"}, {"forno", "Assar pão no forno"}, {"tenda", "Descansar"},
               {"casa", "Descansar"},          {"altar", "Rezar no altar"},     {"cerca", "Cerca de madeira"},
               {"poco", "Poço"}};
  vec3 p = OPEN;
  for (const Case& c : cases) {
    BuildEntry* e = stand(c.type, p);
    p.x += 8.0f;
    EXPECT_EQ(vida->_build_prompt(e), c.prompt);
    ASSERT_TRUE(e->spot);
    // The spot the player walks up to must show the same words as the life layer works out for the
    // structure.
    EXPECT_EQ(e->spot->get_prompt(), c.prompt);
  }
}

}  // namespace
}  // namespace lum_test
