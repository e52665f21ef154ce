// Every fast-travel arrival of every phase with its own scene: the hero lands on ground he can
// stand on (no collider, no character, no deep water) and can walk away from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "engine/physics/physics_world.h"
#include "harness.h"
#include "main/automation/on_foot.h"
#include "main/phase_registry.h"
#include "missions/mission_director.h"
#include "phases/galileia/galileia_places.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;

// id is taken by value so that the string lives in the coroutine's own frame while the travel is
// suspended over many steps. done is set only after the travel has ended.
Task<void> travel(MissionDirector* d, std::string id, bool* done) {
  Task<void> t = d->fast_travel(id);
  co_await t;
  *done = true;
}

TEST(Arrivals, EveryPlaceOfEveryPhaseLandsOnGroundTheHeroCanLeave) {
  int phases = 0;
  for (const std::string& phase : playable_phases()) {
    SCOPED_TRACE(phase);
    ++phases;
    Harness h(lum_test::scratch_dir(), Options({"--fase=" + phase}));
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
    Main* m = h.main();
    m->_on_new_game_pressed(phase, h.game->hero);
    ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
    h.key(SDL_SCANCODE_SPACE);
    ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
    std::vector<std::string> ids;
    // The ids are copied first, so no iterator into places is held while the scene is being
    // stepped.
    for (const auto& [id, def] : m->world->places) ids.push_back(id);
    ASSERT_FALSE(ids.empty());
    for (const std::string& id : ids) {
      SCOPED_TRACE(id);
      bool done = false;
      m->start(travel(m->director, id, &done));
      ASSERT_TRUE(h.until([&] { return done; }, 300));
      // 30 more fixed steps, about half a second, let the hero come to rest before his position
      // and floor contact are read.
      h.step(30);
      Player* p = m->player;
      const vec3 at = p->global_position();
      EXPECT_GE(m->world->get_height(at.x, at.z), World::DEEP_WATER) << "in deep water";
      EXPECT_TRUE(p->is_on_floor());
      // The probe body takes its sizes and limits from the player himself, so the grid judges the
      // ground by what this hero can stand on and climb.
      FootGrid::Body b{p->capsule_radius(), p->capsule_height(), p->max_step_height, p->floor_max_angle, 0.0f};
      FootGrid grid(*PhysicsWorld::of(p), *m->world, {p}, b, false);
      EXPECT_TRUE(grid.standable(at)) << "inside a collider or on a slope at " << at.x << ", " << at.z;
      const auto trapped = grid.pockets(at, 14.0f);
      EXPECT_TRUE(trapped.empty()) << trapped.size() << " cells around the arrival trap the hero, the nearest at "
                                   << (trapped.empty() ? 0.0f : trapped[0].x) << ", "
                                   << (trapped.empty() ? 0.0f : trapped[0].z);
    }
  }
  // Guards against a pass over an empty or shortened phase list, where the loop would have checked
  // next to nothing.
  EXPECT_GE(phases, 2);
}

}  // namespace

namespace {

// On the way to the desert the quest's marker leads to the ford, then across it, then on: the
// Jordan's bed is too deep to wade anywhere else.
TEST(Arrivals, TheDesertMarkerLeadsThroughTheFord) {
  Harness h(lum_test::scratch_dir(), Options({"--fase=galileia"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main* m = h.main();
  m->_on_new_game_pressed("galileia", h.game->hero);
  ASSERT_TRUE(h.until([&] { return h.gui()->intro_shown(); }, 10));
  h.key(SDL_SCANCODE_SPACE);
  ASSERT_TRUE(h.until([&] { return h.playing(); }, 200));
  // The ford's points belong to the Galilee places alone, hence the cast from the general
  // locations.
  auto* gl = dynamic_cast<GalileiaPlaces*>(m->loc);
  ASSERT_TRUE(gl);
  ASSERT_FALSE(gl->ford_stones.empty());
  h.game->start_quest("deserto");
  h.game->tracked = "deserto";
  const vec3 desert = *m->loc->nodes.get<vec3>("deserto_center");
  struct Where {
    const char* what;
    vec3 hero;
    vec3 aim;
  };
  // The expected aim depends on where the hero stands: 4 m short of the bank it is the west end,
  // midway it is the east end, and 3 m past the east end it is the desert itself.
  const Where rows[] = {
      {"by John on the near bank", gl->bank_point - vec3(4.0f, 0.0f, 0.0f), gl->ford_west},
      {"in the ford", (gl->ford_west + gl->ford_east) * 0.5f, gl->ford_east},
      {"over the river", gl->ford_east + vec3(3.0f, 0.0f, 0.0f), desert},
  };
  for (const Where& r : rows) {
    SCOPED_TRACE(r.what);
    // The hero is set 0.3 above the ground at that spot, and two steps then let the game see the
    // new position before the marker is read.
    m->player->teleport(m->world->ground(r.hero.x, r.hero.z) + vec3(0.0f, 0.3f, 0.0f));
    h.step(2);
    const auto t = h.game->tracked_target();
    ASSERT_TRUE(t);
    // Only x and z are compared, so the marker's height above the ground plays no part.
    EXPECT_LT(glm::length(vec2(t->x - r.aim.x, t->z - r.aim.z)), 0.5f);
  }
}

}  // namespace
