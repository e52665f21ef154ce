// Where the Nativity's runs put the hero at the Temple: every step that takes him there sets him
// down on the podium's top or on free ground beside it, never inside the podium (his body held
// still, so that what is checked is where the step put him); and a teleport to the ground under
// the court ends with the body pushed out onto free ground. Headless: the tour's pictures cannot
// be saved here, and its lines are still printed.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "engine/physics/physics_world.h"
#include "main/harness.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_runs.h"
#include "world/world.h"

namespace {

using namespace lum;
using lum_test::Harness;

const std::vector<std::string> kStory = {"anunciacao", "visitacao", "sonho", "recenseamento", "pastores",
                                         "templo",     "magos",     "egito", "doze_anos"};

Task<void> mark(Task<void> t, bool* done) {
  co_await std::move(t);
  *done = true;
}

struct Step {
  const char* what;
  std::string quest;
  int stage;
  std::function<Task<void>(Main&)> run;
  bool body = false;  // the hero's body moves (and may push itself out) while the step runs
};

TEST(NatalRuns, NoStepLeavesTheHeroInsideTheTemplesPodium) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=natal"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  auto* nl = dynamic_cast<NatalPlaces*>(m.loc);
  ASSERT_TRUE(nl);
  m._run_start();
  const vec3 root = nl->temple_root;
  const float floor = root.y + nl->temple_top;
  const vec3 court = *m.loc->nodes.get<vec3>("templo_patio");
  const std::string shots = (lum_test::scratch_dir() / "fotos").string();
  const Step steps[] = {
      {"reach jerusalem", "templo", 1, [](Main& mm) { return mm._pt_reach("jerusalem"); }},
      {"reach templo", "doze_anos", 1, [](Main& mm) { return mm._pt_reach("templo"); }},
      {"talk simeao", "templo", 3, [](Main& mm) { return mm._pt_talk("simeao"); }},
      {"talk ana", "templo", 4, [](Main& mm) { return mm._pt_talk("ana"); }},
      {"use oferta", "templo", 5, [](Main& mm) { return mm._pt_use("oferta"); }},
      {"use orar_templo", "doze_anos", 2, [](Main& mm) { return mm._pt_use("orar_templo"); }},
      {"talk jesus_menino", "doze_anos", 5, [](Main& mm) { return mm._pt_talk("jesus_menino"); }},
      {"teleport under the court", "templo", 3,
       [court](Main& mm) -> Task<void> {
         mm.player->teleport(mm.world->ground(court.x, court.z) + vec3(0.0f, 0.3f, 0.0f));
         co_await mm._frames(10);
       },
       true},
      {"shot 05", "templo", 3, [shots](Main& mm) { return natal::shots(mm, shots, "05"); }},
      {"shot 08", "doze_anos", 5, [shots](Main& mm) { return natal::shots(mm, shots, "08"); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    m._noe_state(Main::_qs(kStory, s.quest, s.stage), {});
    m.player->teleport(m.world->ground(court.x, court.z + 30.0f) + vec3(0.0f, 0.3f, 0.0f));
    h.step(5);
    m.player->set_physics_process(s.body);
    bool done = false;
    m.start(mark(s.run(m), &done));
    ASSERT_TRUE(h.until([&] { return done; }, 2000));
    if (s.body) h.step(10);
    const vec3 at = m.player->global_position();
    const bool over = std::abs(at.x - root.x) < 12.3f && std::abs(at.z - root.z) < 14.3f;
    if (over) EXPECT_GT(at.y, floor - 0.05f) << "under the court floor at " << at.x << ", " << at.z;
    std::vector<const CollisionObject3D*> skip{m.player, m.world->terrain_body()};
    if (m.world->water_surface()) skip.push_back(m.world->water_surface());
    EXPECT_FALSE(PhysicsWorld::of(m.player)->capsule_overlaps(at + vec3(0.0f, 0.95f, 0.0f), 0.3f, 1.6f, 1u,
                                                              Exclude(skip.data(), skip.size())))
        << "in a collider at " << at.x << ", " << at.y << ", " << at.z;
    if (s.body) EXPECT_TRUE(m.player->is_on_floor());
    m.player->set_physics_process(true);
  }
}

// Maria, far behind when the story makes her follow, is called to the hero's side: with the hero
// on the court she stands on its floor too.
TEST(NatalRuns, AFollowerCalledToTheHeroOnTheCourtStandsOnItsFloor) {
  Harness h(lum_test::scratch_dir(), Options(std::vector<std::string>{"--fase=natal"}));
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  Main& m = *h.main();
  auto* nl = dynamic_cast<NatalPlaces*>(m.loc);
  ASSERT_TRUE(nl);
  m._run_start();
  const vec3 court = *m.loc->nodes.get<vec3>("templo_patio");
  m.player->teleport(court + vec3(0.0f, 0.3f, 0.0f));
  h.step(10);
  NPC* maria = m.loc->npc("maria");
  ASSERT_TRUE(maria);
  ASSERT_GT(glm::distance(maria->global_position(), court), 40.0f);
  m._noe_state(Main::_qs(kStory, "templo", 1), {});
  const vec3 at = maria->global_position();
  EXPECT_LT(glm::distance(vec2(at.x, at.z), vec2(court.x, court.z)), 4.0f);
  EXPECT_GT(at.y, nl->temple_root.y + nl->temple_top - 0.05f);
}

}  // namespace
