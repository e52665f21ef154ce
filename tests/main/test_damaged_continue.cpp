// Saves holding numbers far outside what play makes, in every numeric field at once,
// continued in the real scene and played: walking, praying (the sky and the life layer's
// hours run forty times as fast) and the life layer's own saves. Nothing may fault, and
// the hero stands on the land.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "actors/player.h"
#include "engine/io/scratch_dir.h"
#include "harness.h"
#include "vida/vida_no_campo.h"

namespace {

using namespace lum;
using lum_test::Harness;

// Pastes v as raw JSON text, so a number too big for a float or a 64-bit integer reaches the
// loader exactly as written. With "1e10" the tail reads "player": [1e10, 1e10, 1e10], "time":
// 1e10. The version and the seed count stay ordinary.
std::string save_with(const std::string& v) {
  // Shared end of the three build records; it has no leading comma, so each record writes its own
  // before it.
  const std::string build = R"("x": )" + v + R"(, "z": )" + v + R"(, "rot": )" + v;
  return R"({"version": 2, "phase": "eden", "hero": "adao",
  "quests": {"abrigo": {"stage": )" + v + R"(, "counts": {"coletar:madeira": )" + v + R"(}, "state": "active"}},
  "virtues": {"fe": )" + v + R"(, "compaixao": )" + v + R"(, "sabedoria": )" + v + R"(},
  "vida": {"coins": )" + v + R"(, "inv": {"madeira": )" + v + R"(, "semente_trigo": 2}, "hours": )" + v +
         R"(, "altar_day": )" + v + R"(, "prayer": )" + v + R"(,
    "builds": [{"type": "canteiro", "state": "plantado", "crop": "trigo", "watered": true, "growth": )" + v + ", " +
         build + R"(},
               {"type": "tenda", )" + build + R"(}, {"type": "altar", )" + build + R"(}]},
  "player": [)" + v + ", " + v + ", " + v + R"(], "time": )" + v + "}";
}

TEST(DamagedContinue, EveryNumericFieldOutOfRangeContinuesAndPlays) {
  const std::filesystem::path dir = lum_test::scratch_dir();
  Harness h(dir);
  ASSERT_TRUE(h.until([&] { return h.title_ready(); }));
  ASSERT_EQ(h.game->phase, "eden");
  // 3.5e38 lies just past the largest float, 1e300 still fits a double, and the last two are one
  // beyond either end of a signed 64-bit integer.
  for (const char* v : {"1e10", "1e300", "3.5e38", "-1e300", "-1", "9223372036854775808", "-9223372036854775809"}) {
    // The temporary stream closes at the end of this statement, so the save is complete on disk
    // before Continue is tried.
    std::ofstream(h.game->save_path(), std::ios::binary) << save_with(v);
    ASSERT_EQ(h.game->continue_phase(), "eden") << v;
    testing::internal::CaptureStderr();
    h.main()->_on_continue_pressed();
    ASSERT_TRUE(h.until([&] { return h.playing(); }, 600)) << v;
    // Taken anew each round once play has begun, so it belongs to the scene now running.
    Player* hero = h.main()->player;
    h.input->post(InputEvent::key(SDL_SCANCODE_W, true));
    h.step(120);
    h.input->post(InputEvent::key(SDL_SCANCODE_W, false));
    h.input->post(InputEvent::key(SDL_SCANCODE_F, true));
    h.step(240);
    h.input->post(InputEvent::key(SDL_SCANCODE_F, false));
    if (auto* vida = dynamic_cast<VidaNoCampo*>(h.main()->vida)) vida->process(61.0);  // its minute's save
    h.step(60);
    const std::string err = testing::internal::GetCapturedStderr();
    // Expected for -1 as well: holding a value silently fails here.
    EXPECT_NE(err.find("numbers out of range were held to it"), std::string::npos) << v << ": " << err;
    const vec3 p = hero->global_position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << v;
    EXPECT_LE(std::abs(p.x), Game::WORLD_REACH) << v;
    EXPECT_LE(std::abs(p.z), Game::WORLD_REACH) << v;
    EXPECT_TRUE(std::isfinite(h.game->vida.hours) && h.game->vida.hours <= Game::MAX_HOURS) << v;
    for (const BuildRecord& b : h.game->vida.builds) {
      EXPECT_LE(std::abs(b.x), Game::WORLD_REACH) << v;
      // A build without a growth value counts as 0 and passes.
      EXPECT_LE(b.growth.value_or(0.0), 1.0) << v;
    }
    // One harness serves all the values, so each round must end at the title for the next
    // Continue.
    h.main()->_to_title();
    ASSERT_TRUE(h.until([&] { return h.title_ready(); }, 600)) << v;
  }
}

}  // namespace
