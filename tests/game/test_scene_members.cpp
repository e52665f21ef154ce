// Game with the real scene parts it talks to: the world, the sky, the vegetation and
// the draw distance.

#include <gtest/gtest.h>

#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "systems/draw_distance.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world_fixture.h"

namespace {

using namespace lum;

struct Scene {
  test::GeneratedWorld<test::PlainWorld> g;
  Game* game = nullptr;
  SkySystem* sky = nullptr;
  Vegetation* veg = nullptr;
  DrawDistance* dd = nullptr;
  explicit Scene(const std::filesystem::path& dir) {
    Game::set_platform("linux");
    game = Game::install(g.tree, {}, Game::Config{dir, dir / "no-content"});
    Node* main = g.tree.current_scene();
    sky = main->add<SkySystem>();
    veg = main->add<Vegetation>();
    dd = main->add<DrawDistance>();
    game->world = g.world;
    game->sky = sky;
  }
  ~Scene() { Game::set_platform(""); }
};

// Every member of the "quality" group hears a level change, whether it comes from the
// options box or from the frame-rate probe.
TEST(SceneMembers, QualityReachesTheWholeGroup) {
  Scene s(lum_test::scratch_dir());
  for (Node* n : {static_cast<Node*>(s.g.world), static_cast<Node*>(s.sky), static_cast<Node*>(s.veg),
                  static_cast<Node*>(s.dd)})
    ASSERT_TRUE(n->is_in_group("quality")) << n->name();
  struct Case {
    const char* level;
    int water;
    int rain;
  };
  for (const Case& c : {Case{"baixa", 80, 800}, Case{"media", 120, 1400}, Case{"alta", 200, 2200}}) {
    s.game->set_quality(c.level);
    EXPECT_EQ(s.g.world->water_subdivisions(), c.water) << c.level;
    EXPECT_EQ(s.sky->quality().rain_particles, c.rain) << c.level;
    Vegetation::Multipliers m;
    ASSERT_TRUE(Vegetation::range_by_quality(c.level, m));
    EXPECT_EQ(s.veg->multipliers().grass, m.grass) << c.level;
    EXPECT_EQ(s.veg->multipliers().tree, m.tree) << c.level;
    EXPECT_EQ(s.dd->level(), c.level);
  }
}

// The hour of a real sky goes into the save.
TEST(SceneMembers, SaveKeepsTheSkysHour) {
  const auto dir = lum_test::scratch_dir();
  Scene s(dir);
  s.sky->set_time(17.25);
  s.game->playing = true;
  ASSERT_TRUE(s.game->save_game());
  std::optional<Json> saved = load_json(s.game->save_path());
  ASSERT_TRUE(saved && saved->contains("time")) << (saved ? saved->dump() : "unreadable");
  EXPECT_DOUBLE_EQ((*saved)["time"].get<double>(), 17.25);
  EXPECT_DOUBLE_EQ(s.game->load_game()["time"].get<double>(), 17.25);
}

}  // namespace
