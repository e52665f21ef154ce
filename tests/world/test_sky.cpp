// The sky's clock, periods, sun and moon, storm easing, lightning and rain.

#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/props.h"
#include "world/world_fixture.h"

namespace lum {
namespace {

// Drives a SkySystem by hand through a minimal scene and reads back what it reports. Tests set the
// hour, the storm or the quality level, then call `process` to advance time or `update` to refresh
// the outputs alone, and compare `lighting()` with the lights, environment, rain and material
// parameters. The clock counts hours of the day, while stepping is in seconds.
struct SkyScene {
  SceneTree tree;
  // Members are initialised in declaration order, so the tree must come before `main`, and `main`
  // before `sky`. The tree receives the root as a unique_ptr; the raw pointers here only observe.
  Node* main = tree.set_scene(std::make_unique<Node>("Main"));
  SkySystem* sky = main->add<SkySystem>();

  void run(double seconds, double dt = 1.0 / 60.0) {
    // The 1e-9 margin stops rounding in the summed `t` from adding one step too many at the end.
    for (double t = 0; t < seconds - 1e-9; t += dt) sky->process(dt);
  }
};

TEST(Sky, SetTimeWrapsIntoTheDay) {
  SkyScene s;
  struct Case {
    double in, out;
  };
  for (Case c : {Case{25, 1}, Case{-1, 23}, Case{24, 0}, Case{48.5, 0.5}, Case{7.25, 7.25}}) {
    s.sky->set_time(c.in);
    EXPECT_NEAR(s.sky->get_time(), c.out, 1e-9) << c.in;
  }
}

TEST(Sky, ClockRunsFortyFiveSecondsAnHour) {
  SkyScene s;
  s.sky->set_time(7.5);
  // Steps of 0.5 and 0.125 are exact in binary, and 1.125 s at scale 40 counts as 45 s, again one
  // hour.
  s.run(45.0, 0.5);
  EXPECT_NEAR(s.sky->get_time(), 8.5, 1e-9);
  s.sky->time_scale = 40.0;
  s.run(1.125, 0.125);
  EXPECT_NEAR(s.sky->get_time(), 9.5, 1e-9);
  s.sky->time_scale = 0.0;
  s.run(10.0);
  EXPECT_NEAR(s.sky->get_time(), 9.5, 1e-9);
  s.sky->time_scale = 1.0;
  s.sky->paused = true;
  s.run(10.0);
  EXPECT_NEAR(s.sky->get_time(), 9.5, 1e-9);
  s.sky->paused = false;
  s.sky->set_time(23.99);
  s.run(1.0);
  EXPECT_LT(s.sky->get_time(), 1.0);  // wrapped past midnight
}

TEST(Sky, ClockTextAndPeriods) {
  SkyScene s;
  struct Case {
    double h;
    const char* text;
    const char* period;
    bool night;
  };
  // Minutes are cut off, not rounded: 23.9999 h still reads 23:59, and 19.51 h, or 19:30.6, reads
  // 19:30. Night is separate from the period name: at 5.0 the dawn period has begun but it is
  // still night, and night returns just after 19.5 inside the evening period.
  for (Case c : {Case{7.5, "07:30", "Manhã", false}, Case{23.9999, "23:59", "Noite", true},
                 Case{0.0, "00:00", "Noite", true}, Case{4.99, "04:59", "Noite", true},
                 Case{5.0, "05:00", "Aurora", true}, Case{5.5, "05:30", "Aurora", false},
                 Case{12.0, "12:00", "Tarde", false}, Case{17.5, "17:30", "Entardecer", false},
                 Case{19.5, "19:30", "Entardecer", false}, Case{19.51, "19:30", "Entardecer", true},
                 Case{20.0, "20:00", "Noite", true}}) {
    s.sky->set_time(c.h);
    EXPECT_EQ(s.sky->time_text(), c.text) << c.h;
    EXPECT_EQ(s.sky->period_name(), c.period) << c.h;
    EXPECT_EQ(s.sky->is_night(), c.night) << c.h;
  }
}

TEST(Sky, SunAndMoonFollowTheHour) {
  SkyScene s;
  s.sky->set_time(6.0);
  EXPECT_NEAR(s.sky->lighting().sun_dir.y, 0.0f, 1e-6);
  EXPECT_LT(s.sky->lighting().sun_dir.x, 0.0f);  // rising toward -x
  s.sky->set_time(12.0);
  EXPECT_EQ(s.sky->lighting().day, 1.0f);
  EXPECT_TRUE(s.sky->lighting().sun_visible);
  EXPECT_FALSE(s.sky->lighting().moon_visible);
  // The sun light shines down from its direction.
  const vec3 forward = -s.sky->sun()->global_transform().basis[2];
  EXPECT_NEAR(glm::dot(forward, -s.sky->lighting().sun_dir), 1.0f, 1e-5);
  s.sky->set_time(0.0);
  EXPECT_EQ(s.sky->lighting().day, 0.0f);
  EXPECT_FALSE(s.sky->lighting().sun_visible);
  EXPECT_FALSE(s.sky->sun()->is_visible());
  EXPECT_NEAR(s.sky->lighting().moon_energy, 0.32f, 1e-6);  // the moon's factor is 1
  EXPECT_NEAR(s.sky->lighting().ambient_energy, 0.58f, 1e-6);  // the night's fill raised
  // The fallback vec3(9) can't equal a unit direction, so a parameter that was never set fails
  // here.
  EXPECT_EQ(s.sky->sky_material()->get_or("sun_dir", vec3(9)), s.sky->lighting().sun_dir);
  // The scene's environment draws this sky.
  EXPECT_EQ(WorldEnvironment::find(&s.tree)->environment, s.sky->environment());
  EXPECT_EQ(s.sky->environment()->sky_material, s.sky->sky_material());
  EXPECT_NEAR(s.sky->environment()->ambient_energy, 0.58f, 1e-6);
  EXPECT_NEAR(s.sky->moon()->energy, 0.32f, 1e-6);
}

TEST(Sky, StormEasesInAndBringsRainThenLightning) {
  SkyScene s;
  s.sky->set_storm(1.0f, 0.45f);
  EXPECT_EQ(s.sky->storm, 0.0f);
  double t = 0, rain_at = -1, lightning_from = -1, full_at = -1;
  const double dt = 1.0 / 60.0;
  for (; t < 3.0; t += dt) {
    s.sky->process(dt);
    // A step's effect is dated to its end, hence t + dt. Rain starts at level 0.35, after about
    // 0.78 s, and the bolt countdown at 0.55, after about 1.22 s; the 0.03 s tolerance is just
    // under two steps.
    if (rain_at < 0 && s.sky->raining()) rain_at = t + dt;
    if (lightning_from < 0 && s.sky->time_to_next_bolt() < 4.0) lightning_from = t + dt;
    if (full_at < 0 && s.sky->storm >= 1.0f) full_at = t + dt;
  }
  EXPECT_NEAR(rain_at, 0.35 / 0.45, 0.03);
  EXPECT_NEAR(lightning_from, 0.55 / 0.45, 0.03);
  EXPECT_NEAR(full_at, 1.0 / 0.45, 0.03);
  EXPECT_TRUE(s.sky->rain()->is_emitting());
  EXPECT_NEAR(s.sky->environment()->fog_density, 0.0028f + 0.009f, 1e-6);
  EXPECT_NEAR(s.sky->lighting().fog_density, 0.0028f + 0.009f, 1e-6);
  EXPECT_NEAR(s.sky->lighting().saturation, 0.8f, 1e-6);
  // A bolt falls once the countdown of 4 s runs out above 0.55, then every 2.5 to 7 s.
  double first_bolt = -1;
  for (; t < 8.0; t += dt) {
    s.sky->process(dt);
    if (first_bolt < 0 && s.sky->flash() > 0.0f) first_bolt = t + dt;
  }
  EXPECT_NEAR(first_bolt, 0.55 / 0.45 + 4.0, 0.05);
  EXPECT_GE(s.sky->time_to_next_bolt(), 0.0);
  EXPECT_LE(s.sky->time_to_next_bolt(), 7.0);
  s.sky->rain_blocked = true;
  s.sky->process(dt);
  EXPECT_FALSE(s.sky->raining());
  EXPECT_FALSE(s.sky->rain()->is_emitting());
  s.sky->set_storm(0.0f);
  s.run(4.1);
  EXPECT_EQ(s.sky->storm, 0.0f);
  EXPECT_EQ(s.sky->storm_target, 0.0f);
  s.sky->set_storm(3.0f);
  EXPECT_EQ(s.sky->storm_target, 1.0f);
}

TEST(Sky, LightningFlashesTheAmbientAndFades) {
  SkyScene s;
  // Noon keeps the ambient light level while the steps below move the clock by about 0.007 h, so
  // the last value can be compared with `calm`.
  s.sky->set_time(12.0);
  const float calm = s.sky->lighting().ambient_energy;
  s.sky->lightning();
  s.sky->update();
  const float jump = s.sky->lighting().ambient_energy - calm;
  EXPECT_GT(jump, 0.5f);
  EXPECT_LE(jump, 1.5f);
  s.run(0.3);
  EXPECT_GT(s.sky->flash(), 0.0f);
  // Running 0.02 s takes two steps of 1/60 s, so the flash must end between 0.3 s and about 0.333
  // s after the bolt.
  s.run(0.02);
  EXPECT_EQ(s.sky->flash(), 0.0f);
  EXPECT_NEAR(s.sky->lighting().ambient_energy, calm, 1e-6);
}

TEST(Sky, RainFollowsItsAnchorWhileItLives) {
  SkyScene s;
  auto* hero = s.main->add<Node3D>("Hero");
  hero->set_position(vec3(10, 2, -5));
  auto* cam = s.main->add<Node3D>("Cam");
  cam->set_position(vec3(-40, 8, 30));
  s.sky->follow = hero;
  s.sky->rain_anchor = cam;
  s.sky->update();
  EXPECT_EQ(s.sky->rain_position(), vec3(-40, 24, 30));
  EXPECT_EQ(s.sky->rain()->global_position(), vec3(-40, 24, 30));
  cam->queue_free();
  // The node is only queued for freeing; the tree takes this step to remove it before the update
  // that must fall back to `follow`. The rain stays 16 m above whichever node it uses: 8 + 16 =
  // 24, then 2 + 16 = 18.
  s.tree.step_fixed();
  s.sky->update();
  EXPECT_EQ(s.sky->rain_position(), vec3(10, 18, -5));
}

TEST(Sky, QualityLevels) {
  SkyScene s;
  EXPECT_FALSE(s.sky->rain()->is_emitting());
  s.sky->apply_quality("baixa");
  EXPECT_FALSE(s.sky->quality().sun_shadows);
  EXPECT_FALSE(s.sky->sun()->shadow_enabled);
  EXPECT_FALSE(s.sky->environment()->glow_enabled);
  EXPECT_EQ(s.sky->rain()->amount(), 800);
  EXPECT_FALSE(s.sky->rain()->is_emitting());  // a new count does not start the rain
  EXPECT_EQ(s.sky->quality().rain_particles, 800);
  EXPECT_NEAR(s.sky->lighting().fog_density, 0.0028f + 0.0032f, 1e-6);
  s.sky->apply_quality("media");
  EXPECT_EQ(s.sky->quality().shadow_splits, 2);
  EXPECT_EQ(s.sky->quality().rain_particles, 1400);
  s.sky->apply_quality("alta");
  EXPECT_EQ(s.sky->quality().shadow_distance, 140.0f);
  EXPECT_EQ(s.sky->sun()->shadow_splits, 4);
  EXPECT_EQ(s.sky->sun()->shadow_max_distance, 140.0f);
  EXPECT_EQ(s.sky->quality().rain_particles, 2200);
  EXPECT_TRUE(s.sky->is_in_group("quality"));
}

TEST(Sky, FeedsTheWaterAndTheVegetation) {
  test::GeneratedWorld<test::PlainWorld> g;
  auto* sky = g.tree.current_scene()->add<SkySystem>();
  auto* veg = g.tree.current_scene()->add<Vegetation>();
  sky->world = g.world;
  sky->vegetation = veg;
  sky->set_time(0.0);
  // At 100 a second, a step of 0.1 s could move the storm by 10, so it reaches the target of 1 in
  // a single step.
  sky->set_storm(1.0f, 100.0f);
  sky->process(0.1);
  EXPECT_EQ(g.world->water_material()->get_or("night", -1.0f), 1.0f);
  EXPECT_EQ(g.world->water_material()->get_or("storm", -1.0f), 1.0f);
  EXPECT_EQ(Props::foliage_material()->get_or("storm", -1.0f), 1.0f);
  // The foliage material is shared, so easing back to 0 also keeps this storm from carrying over
  // into tests that run later in the process.
  sky->set_storm(0.0f, 100.0f);
  sky->process(0.1);
  EXPECT_EQ(Props::foliage_material()->get_or("storm", -1.0f), 0.0f);
}

}  // namespace
}  // namespace lum
