/*
 * Exercises what a Game keeps on disk: saves per phase, the settings file, and the purse, bag and
 * quiz counters that go into them. Most tests bring a Game into a known state, write or forge a
 * file in the scratch folder, load it again and compare records, signals and the lines on stderr.
 * make_game() acts as a restart over the same folder, so what survives it must have come from a
 * file. Saving needs the playing flag, which is why the tests set it before they call save_game().
 * Forged files cover the damaged, the ill-typed and the out-of-range, and blocked paths or a size
 * limit make writes fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/resource.h>

#include "engine/core/node3d.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/services.h"
#include "game_fixture.h"

namespace {

using namespace lum;
using lum_test::GameTest;
using Lines = std::vector<std::string>;

// Saves prepared for these tests, the golden one and the broken ones, are read from the source
// tree and not from the scratch folder.
const std::filesystem::path kHere = std::filesystem::path(LUM_TEST_SOURCE_DIR) / "tests" / "game";

// Reads in binary so that bytes compare as they are on disk. A file that cannot be opened gives an
// empty string and no error.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const std::filesystem::path& p, const std::string& s) {
  // The stream is a temporary and closes at the end of the statement, so a load right after it
  // finds the whole text. Earlier content is cut off.
  std::ofstream(p, std::ios::binary) << s;
}

// Is a node and a service at once, so it can hang in the tree and still be asked for the hour. The
// hour is an open field so that a test can set one that is not finite.
struct Sky : Node, SkyClockService {
  double h = 14.5;
  double hour() const override { return h; }
};

class SaveTest : public GameTest {
 protected:
  // A state that touches every saved field.
  void build_state() {
    // Chosen before new_game(), which keeps the hero.
    game->hero = "eva";
    game->new_game();
    events("coletar:madeira", 4);
    // Stage 1 with one agua counted and not done. Writing the record directly avoids the signals
    // and side effects of playing that far.
    game->quests.set("poco", QuestState{1, {{"draw:agua", 1}}, false});
    game->quests.set("fogueira", QuestState{2, {}, true});
    game->set_flag("visited:lago");
    // A false flag is included because it has to come back as a stored false and not as a missing
    // key.
    game->set_flag("frio", false);
    game->teachings = {"trabalho", "descanso"};
    game->add_virtue("fe", 3);
    game->add_virtue("compaixao", 1);
    game->tracked = "poco";
    // A new game begins with 10 coins, so the purse holds 25 from here on.
    game->add_coins(15);
    game->add_item("madeira", 3);
    game->add_item("pedra");
    // rot and the optional members that are not set here keep their defaults.
    BuildRecord plot;
    plot.type = "canteiro";
    plot.x = 1.5;
    plot.z = -2.0;
    plot.crop = "trigo";
    game->vida.builds = {plot};
    game->vida.hours = 30.25;
    game->vida.altar_day = 1;
    game->vida.prayer = 2;
    log.take();
  }
};

TEST_F(SaveTest, GoldenFile) {
  build_state();
  auto* hero = tree->root()->add<Node3D>("hero");
  // 0.5 and -3.75 are exact in binary and 1.2f is not, so the comparison with the golden file also
  // pins how a float is turned into text.
  hero->set_position(vec3(1.2f, 0.5f, -3.75f));
  game->player = hero;
  auto* sky = tree->root()->add<Sky>();
  game->sky = sky;
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  const std::string written = read_all(dir / "fase1_eden.save.json");
  const std::string golden = read_all(kHere / "golden" / "fase1_eden.save.json");
  // Compares byte for byte, so a change in key order, spacing or number format fails here. The
  // text written is printed on failure, ready to be compared with the golden file.
  EXPECT_EQ(written, golden) << written;
  EXPECT_NE(written.back(), '\n');
  // Without a player or a sky, "player" and "time" are left out.
  game->player = nullptr;
  game->sky = nullptr;
  // Builds the record in memory without touching the file.
  const Json r = game->save_record();
  EXPECT_FALSE(r.contains("player"));
  EXPECT_FALSE(r.contains("time"));
}

TEST_F(SaveTest, RoundTripRestoresEverything) {
  build_state();
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  // These copies must be taken before the restart, because make_game() destroys the Game they come
  // from.
  const Json before = game->save_record();
  const VidaState vida = game->vida;
  const auto flags = game->flags;

  make_game();  // restart
  // Differs from the saved hero, so eva can come back only from the file.
  game->hero = "adao";
  const Json rec = game->load_game();
  ASSERT_FALSE(rec.empty());
  // A load sends vida_changed twice and nothing else: restored quests, flags and virtues are not
  // announced one by one.
  EXPECT_EQ(log.take(), (Lines{"vida", "vida"}));
  EXPECT_EQ(game->hero, "eva");
  EXPECT_EQ(game->save_record(), before);
  EXPECT_EQ(game->vida, vida);
  // Asks for the key itself, since has_flag() gives false for a missing flag and for a stored
  // false alike.
  EXPECT_EQ(game->flags.find("frio") != nullptr, true);
  EXPECT_EQ(game->quests.find("abrigo")->counts.at("coletar:madeira"), 4);
  EXPECT_EQ(game->quests.find("fogueira")->stage, 2);
  EXPECT_TRUE(game->is_done("fogueira"));
  EXPECT_EQ(game->tracked, "poco");
  EXPECT_EQ(game->virtue("fe"), 3);
  EXPECT_EQ(game->teachings, (std::vector<std::string>{"trabalho", "descanso"}));
  // The loaded quest order is the file's, which is the sorted order of ids.
  EXPECT_EQ(game->quests.keys(), (std::vector<std::string>{"abrigo", "fogueira", "poco"}));
  (void)flags;
}

// A hero or hour that is not a number is left out rather than spoiling the save.
TEST_F(SaveTest, NotANumberIsLeftOut) {
  build_state();
  auto* hero = tree->root()->add<Node3D>("hero");
  // One bad coordinate is enough: the position is dropped as a whole, although 0 and 1 would be
  // usable.
  hero->set_position(vec3(std::numeric_limits<float>::quiet_NaN(), 0, 1));
  auto* sky = tree->root()->add<Sky>();
  sky->h = std::numeric_limits<double>::infinity();
  game->player = hero;
  game->sky = sky;
  game->vida.hours = std::numeric_limits<double>::quiet_NaN();
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  make_game();
  const Json rec = game->load_game();
  ASSERT_FALSE(rec.empty());
  EXPECT_FALSE(rec.contains("player"));
  EXPECT_FALSE(rec.contains("time"));
  // The broken counter falls back to 0, while the hero and the 25 coins beside it survive.
  EXPECT_EQ(game->vida.hours, 0.0);
  EXPECT_EQ(game->hero, "eva");
  EXPECT_EQ(game->vida.coins, 25);
}

TEST_F(SaveTest, ReadBackConversions) {
  // Whole numbers written as 2.0 or 4.0 are accepted as stages, counts, virtues and amounts. The
  // save also holds a virtue the game does not know and a hero from another phase.
  write_text(game->save_path(), R"({"quests": {"abrigo": {"stage": 2.0, "counts": {"coletar:madeira": 4.0},
      "state": "active"}}, "virtues": {"fe": 2.0, "outra": "x"}, "hero": "noe",
      "vida": {"inv": {"madeira": 0, "pedra": 2.0}, "coins": 7}})");
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_EQ(game->stage_of("abrigo"), 2);
  EXPECT_EQ(game->quests.find("abrigo")->counts.at("coletar:madeira"), 4);
  EXPECT_EQ(game->virtue("fe"), 2);
  EXPECT_EQ(game->virtue("sabedoria"), 0);
  EXPECT_FALSE(game->virtues.contains("outra"));
  EXPECT_EQ(game->hero, "adao");  // phase 1 does not offer Noah
  EXPECT_EQ(game->item_count("madeira"), 0);
  // A count of 0 leaves no entry in the bag, so code that lists the bag meets no empty items.
  EXPECT_FALSE(game->vida.inv.count("madeira"));
  EXPECT_EQ(game->item_count("pedra"), 2);
  EXPECT_EQ(game->coins(), 7);
  EXPECT_EQ(game->vida.altar_day, -1);

  write_text(game->save_path(), R"({"hero": "eva", "vida": {}})");
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_EQ(game->hero, "eva");
  // An empty object gives the same state as a new purse and bag, the starting coins included.
  EXPECT_EQ(game->vida, Game::vida_default());
  EXPECT_EQ(game->saved_hero(), "eva");
}

// Build records come back as they were written, members the game does not read included.
TEST_F(SaveTest, BuildRecordsComeBackAsWritten) {
  const std::string builds = R"([{"type": "canteiro", "x": 1.25, "z": -3.5, "rot": 0.785, "state": "plantado",
      "growth": 0.5, "crop": "trigo", "watered": true, "marca": {"cor": [1, 2]}}, {"type": "torre", "x": 2, "z": 0}])";
  write_text(game->save_path(), R"({"hero": "eva", "vida": {"builds": )" + builds + "}}");
  ASSERT_FALSE(game->load_game().empty());
  ASSERT_EQ(game->vida.builds.size(), 2u);
  const BuildRecord& plot = game->vida.builds[0];
  EXPECT_EQ(plot.type, "canteiro");
  EXPECT_EQ(plot.rot, 0.785);
  EXPECT_EQ(plot.state, "plantado");
  EXPECT_EQ(plot.growth, 0.5);
  EXPECT_EQ(plot.watered, true);
  EXPECT_FALSE(game->vida.builds[1].crop.has_value());
  Json want = Json::parse(builds);
  // The record as loaded always has a rotation, so the expected text, which lacks one for torre,
  // gets the default before the comparison. The member marca must come back although the game has
  // no field for it.
  want[1]["rot"] = 0.0;  // a missing rotation is the default one
  EXPECT_EQ(game->save_record()["vida"]["builds"], want);
}

// A file that is not a JSON object (or nests too deeply to read) is damaged: it never
// crashes, never half resets, and counts as no save for every query.
TEST_F(SaveTest, DamagedSaves) {
  // The huge row is valid JSON whose padding alone reaches the size limit, so it has to fail on
  // its size. The deep rows nest far enough to exhaust the stack of a reader that recurses freely:
  // at the root, in a member the game reads, and in one it does not.
  std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated", read_all(kHere / "saves" / "truncated.json")},
      {"not json", read_all(kHere / "saves" / "not_json.bin")},
      {"empty", ""},
      {"array", "[1, 2, 3]"},
      {"string", "\"save\""},
      {"huge", "{\"flags\": {}, \"pad\": \"" + std::string(Game::MAX_SAVE_BYTES, 'x') + "\"}"},
      {"deep", std::string(200000, '[') + std::string(200000, ']')},
      {"deep builds", "{\"vida\": {\"builds\": " + std::string(300000, '[') + std::string(300000, ']') + "}}"},
      {"deep member", "{\"extra\": " + std::string(300000, '[') + std::string(300000, ']') + "}"},
  };
  build_state();
  const Json before = game->save_record();
  // With this phase recorded as the last, an empty answer from continue_phase() must come from the
  // save being unusable.
  game->last_phase = "eden";
  for (const auto& [name, text] : cases) {
    write_text(game->save_path(), text);
    log.take();
    EXPECT_TRUE(game->load_game().empty()) << name;
    // Not even vida_changed is sent, so the file has to be judged before the running state is
    // reset.
    EXPECT_TRUE(log.take().empty()) << name;
    EXPECT_EQ(game->save_record(), before) << name;
    EXPECT_FALSE(game->has_save()) << name;
    EXPECT_EQ(game->saved_hero(), "") << name;
    EXPECT_EQ(game->continue_phase(), "") << name;
  }
}

// One ill-typed field costs that field only: it takes its default, the rest loads, and
// the log names it. The save queries agree with the loader.
TEST_F(SaveTest, IllTypedFieldsTakeTheirDefaults) {
  struct Case {
    const char* name;
    // logged is the path of the bad field as the log must name it, with list items by index:
    // "teachings.1" is the second teaching.
    std::string text;
    const char* logged;
    std::function<void(Game&)> check;
  };
  // Two good fields that most rows carry along, to show that damage in one place does not reach
  // them. Rows that spoil a flag or the hero write their own text instead.
  const std::string keep = R"("flags": {"casa": true}, "hero": "eva")";
  const std::vector<Case> cases = {
      {"fixture", read_all(kHere / "saves" / "wrong_types.json"), "quests.abrigo.stage", [](Game& g) {
         EXPECT_EQ(g.stage_of("abrigo"), 0);
         EXPECT_EQ(g.quests.find("abrigo")->counts.at("coletar:madeira"), 4);
         EXPECT_EQ(g.coins(), 10);
         EXPECT_EQ(g.virtue("fe"), 1);
         EXPECT_EQ(g.tracked, "abrigo");
       }},
      {"quests not an object", R"({"quests": [1], )" + keep + "}", "quests", [](Game& g) { EXPECT_TRUE(g.quests.empty()); }},
      {"quest not an object", R"({"quests": {"a": 3, "b": {"stage": 1}}, )" + keep + "}", "quests.a",
       [](Game& g) {
         // The entry that is no object is dropped alone. b has no state in the file and counts as
         // active.
         EXPECT_EQ(g.quests.keys(), (std::vector<std::string>{"b"}));
         EXPECT_EQ(g.stage_of("b"), 1);
         EXPECT_TRUE(g.is_active("b"));
       }},
      {"negative stage", R"({"quests": {"a": {"stage": -1, "state": "done"}}, )" + keep + "}", "quests.a.stage",
       [](Game& g) {
         // The stage falls back to 0 but the state beside it is kept, so the quest stays done.
         EXPECT_EQ(g.stage_of("a"), 0);
         EXPECT_TRUE(g.is_done("a"));
       }},
      {"huge stage", R"({"quests": {"a": {"stage": 1e300, "state": "active"}}, )" + keep + "}", "quests.a.stage",
       [](Game& g) { EXPECT_EQ(g.stage_of("a"), 0); }},
      {"unknown state", R"({"quests": {"a": {"stage": 2, "state": "lost"}}, )" + keep + "}", "quests.a.state",
       [](Game& g) { EXPECT_TRUE(g.is_active("a")); }},
      {"count as text", R"({"quests": {"a": {"stage": 0, "counts": {"x": "3", "y": 2}}}, )" + keep + "}",
       "quests.a.counts.x", [](Game& g) {
         EXPECT_FALSE(g.quests.find("a")->counts.count("x"));
         EXPECT_EQ(g.quests.find("a")->counts.at("y"), 2);
       }},
      {"flag not boolean", R"({"flags": {"a": 1, "casa": true}, "hero": "eva"})", "flags.a",
       [](Game& g) { EXPECT_FALSE(g.flags.contains("a")); }},
      {"teaching not text", R"({"teachings": ["a", 2, "b"], )" + keep + "}", "teachings.1",
       [](Game& g) { EXPECT_EQ(g.teachings, (std::vector<std::string>{"a", "b"})); }},
      {"virtue as text", R"({"virtues": {"fe": "9", "sabedoria": 4}, )" + keep + "}", "virtues.fe", [](Game& g) {
         EXPECT_EQ(g.virtue("fe"), 0);
         EXPECT_EQ(g.virtue("sabedoria"), 4);
       }},
      {"tracked as number", R"({"tracked": 3, )" + keep + "}", "tracked", [](Game& g) { EXPECT_EQ(g.tracked, ""); }},
      {"hero as object", R"({"hero": {}, "flags": {"casa": true}})", "hero", [](Game& g) { EXPECT_EQ(g.hero, "adao"); }},
      {"vida as list", R"({"vida": [1], )" + keep + "}", "vida", [](Game& g) { EXPECT_EQ(g.vida, Game::vida_default()); }},
      {"coins as text", R"({"vida": {"coins": "10", "prayer": 3}, )" + keep + "}", "vida.coins", [](Game& g) {
         // The default for coins is the starting 10 and not 0, and the valid prayer count next to
         // it is still read.
         EXPECT_EQ(g.coins(), 10);
         EXPECT_EQ(g.vida.prayer, 3);
       }},
      {"coins negative", R"({"vida": {"coins": -5}, )" + keep + "}", "vida.coins", [](Game& g) { EXPECT_EQ(g.coins(), 10); }},
      {"coins beyond reach", R"({"vida": {"coins": 1e30}, )" + keep + "}", "vida.coins",
       [](Game& g) { EXPECT_EQ(g.coins(), 10); }},
      {"bag count as text", R"({"vida": {"inv": {"madeira": "3", "pedra": 2}}, )" + keep + "}", "vida.inv.madeira",
       [](Game& g) {
         EXPECT_EQ(g.item_count("madeira"), 0);
         EXPECT_EQ(g.item_count("pedra"), 2);
       }},
      {"builds as object", R"({"vida": {"builds": {}}, )" + keep + "}", "vida.builds",
       [](Game& g) { EXPECT_TRUE(g.vida.builds.empty()); }},
      {"build field ill-typed", R"({"vida": {"builds": [7, {"type": "tenda", "x": "1", "z": 2.5}]}, )" + keep + "}",
       "vida.builds.1.x", [](Game& g) {
         // The 7 is skipped, so the tent ends up at index 0 in memory. The log still names it by
         // its place in the file, "vida.builds.1.x".
         ASSERT_EQ(g.vida.builds.size(), 1u);
         EXPECT_EQ(g.vida.builds[0].type, "tenda");
         EXPECT_EQ(g.vida.builds[0].x, 0.0);
         EXPECT_EQ(g.vida.builds[0].z, 2.5);
       }},
      {"hours as text", R"({"vida": {"hours": "x"}, )" + keep + "}", "vida.hours", [](Game& g) { EXPECT_EQ(g.vida.hours, 0.0); }},
  };
  for (const Case& c : cases) {
    write_text(game->save_path(), c.text);
    // Unlike a damaged file, one with ill-typed fields is still a save, and Continue must offer
    // it.
    EXPECT_TRUE(game->has_save()) << c.name;
    EXPECT_EQ(game->continue_phase(), "eden") << c.name;
    testing::internal::CaptureStderr();
    const Json rec = game->load_game();
    // Ends the capture before the ASSERT below can leave the test. A capture left open would make
    // the next one abort the program.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(rec.empty()) << c.name;
    EXPECT_NE(err.find(c.logged), std::string::npos) << c.name << ": " << err;
    // This row spoils the hero itself, so its own check expects the phase's default adao.
    if (std::string(c.name) != "hero as object") {
      EXPECT_EQ(game->hero, "eva") << c.name;
      EXPECT_EQ(game->saved_hero(), "eva") << c.name;
    }
    if (std::string(c.name) != "flag not boolean") {
      EXPECT_TRUE(game->has_flag("casa")) << c.name;
    }
    c.check(*game);
  }
  // The root scene can trust what it is handed: an unusable position or hour is left out.
  write_text(game->save_path(), R"({"player": [1, 2], "time": "noon", "tracked": "x"})");
  testing::internal::CaptureStderr();
  const Json rec = game->load_game();
  const std::string err = testing::internal::GetCapturedStderr();
  // The returned record is cleaned as well as the state, because the caller reads player and time
  // from it.
  EXPECT_FALSE(rec.contains("player"));
  EXPECT_FALSE(rec.contains("time"));
  EXPECT_EQ(rec["tracked"], "x");
  EXPECT_NE(err.find("player"), std::string::npos);
  EXPECT_NE(err.find("time"), std::string::npos);
}

// Before a damaged save is replaced, it is kept beside it, and the player is told.
TEST_F(SaveTest, DamagedSaveIsKeptAside) {
  const std::string damaged = read_all(kHere / "saves" / "truncated.json");
  write_text(game->save_path(), damaged);
  EXPECT_EQ(game->continue_phase(), "");
  game->new_game();
  game->playing = true;
  log.take();
  testing::internal::CaptureStderr();
  // The damaged file is first copied under a new name and then replaced, so the save succeeds and
  // nothing of the old text is lost.
  ASSERT_TRUE(game->save_game());
  testing::internal::GetCapturedStderr();
  const std::filesystem::path aside = dir / "fase1_eden.save.json.danificado";
  EXPECT_EQ(read_all(aside), damaged);
  EXPECT_EQ(log.take(), (Lines{"toast info O jogo salvo estava danificado. Uma cópia foi guardada como "
                               "fase1_eden.save.json.danificado."}));
  EXPECT_TRUE(game->has_save());
  // A sound save is simply replaced.
  ASSERT_TRUE(game->save_game());
  EXPECT_TRUE(log.take().empty());
  // The second save met a sound file, so the copy made earlier is left as it was.
  EXPECT_EQ(read_all(aside), damaged);
  // A second damaged save never replaces the first copy: it takes the next number.
  write_text(game->save_path(), damaged + "2");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game->save_game());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_all(aside), damaged);
  EXPECT_EQ(read_all(dir / "fase1_eden.save.json.danificado.2"), damaged + "2");
  EXPECT_EQ(log.take(), (Lines{"toast info O jogo salvo estava danificado. Uma cópia foi guardada como "
                               "fase1_eden.save.json.danificado.2."}));
  // Where no copy can be made (every name taken), the damaged file is not replaced.
  write_text(game->save_path(), damaged);
  // The plain name and ".2" are in use already. Directories take the numbers from 3 up to the
  // limit, which leaves no free name to copy to.
  for (int n = 3; n <= kMaxAsideCopies; ++n)
    std::filesystem::create_directories(dir / ("fase1_eden.save.json.danificado." + std::to_string(n)));
  testing::internal::CaptureStderr();
  // Refusing to save is the chosen loss here: going on would destroy the one remaining copy of the
  // damaged text.
  EXPECT_FALSE(game->save_game());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_all(game->save_path()), damaged);
}

// Numbers beyond what play can make, in every numeric field: each is held to its range or
// takes its default, the log names it, and the state handed on is one the game can run.
TEST_F(SaveTest, NumbersOutOfRange) {
  struct Field {
    const char* name;
    // The number is passed as text and pasted in, because a value such as 9223372036854775809
    // would already be changed by going through a C++ type.
    std::function<std::string(const std::string&)> save;  // the save with the value in place
    const char* logged;
    std::function<void(Game&, const Json&)> check;
  };
  // Returns a function that pastes a value behind the member: for "coins" and 1e10 the save ends
  // in "vida": {"coins": 1e10}}. The member is captured by copy, since the parameter is gone when
  // the function runs.
  const auto vida = [](const std::string& member) {
    return [member](const std::string& v) { return R"({"hero": "eva", "vida": {)" + member + ": " + v + "}}"; };
  };
  // Places the member in one otherwise complete planted plot, so the value under test is the one
  // thing wrong with it.
  const auto build = [](const std::string& member) {
    return [member](const std::string& v) {
      return R"({"hero": "eva", "vida": {"builds": [{"type": "canteiro", "state": "plantado", "crop": "trigo", )" +
             member + ": " + v + "}]}}";
    };
  };
  // A NaN fails this comparison too, so it cannot pass as a place in the land.
  const auto in_land = [](double d) { return std::abs(d) <= Game::WORLD_REACH; };
  const std::vector<Field> fields = {
      {"stage", [](const std::string& v) { return R"({"hero": "eva", "quests": {"a": {"stage": )" + v + "}}}"; },
       "quests.a.stage",
       [](Game& g, const Json&) {
         EXPECT_GE(g.stage_of("a"), 0);
         EXPECT_LE(g.stage_of("a"), Game::MAX_STAGE);
       }},
      {"count",
       [](const std::string& v) { return R"({"hero": "eva", "quests": {"a": {"stage": 0, "counts": {"x": )" + v + "}}}}"; },
       "quests.a.counts.x",
       [](Game& g, const Json&) {
         for (const auto& [ev, n] : g.quests.find("a")->counts) EXPECT_GE(n, 0) << ev;
       }},
      {"virtue", [](const std::string& v) { return R"({"hero": "eva", "virtues": {"fe": )" + v + "}}"; }, "virtues.fe",
       [](Game& g, const Json&) { g.add_virtue("fe", 5); }},
      {"coins", vida(R"("coins")"), "vida.coins", [](Game& g, const Json&) {
         EXPECT_GE(g.coins(), 0);
         EXPECT_LE(g.coins(), VidaState::MAX_AMOUNT);
       }},
      {"bag", [](const std::string& v) { return R"({"hero": "eva", "vida": {"inv": {"pedra": 1, "madeira": )" + v + "}}}"; },
       "vida.inv.madeira",
       [](Game& g, const Json&) { EXPECT_LE(g.item_count("madeira"), VidaState::MAX_AMOUNT); }},
      {"hours", vida(R"("hours")"), "vida.hours", [](Game& g, const Json&) {
         EXPECT_GE(g.vida.hours, 0.0);
         EXPECT_LE(g.vida.hours, Game::MAX_HOURS);
       }},
      {"altar day", vida(R"("altar_day")"), "vida.altar_day", [](Game& g, const Json&) {
         EXPECT_GE(g.vida.altar_day, -1);
         // The day is held to the same span as the hours: a limit of 240 hours, for example, would
         // allow days up to 10.
         EXPECT_LE(double(g.vida.altar_day), Game::MAX_HOURS / 24.0);
       }},
      {"build x", build(R"("x")"), "vida.builds.0.x", [&](Game& g, const Json&) { EXPECT_TRUE(in_land(g.vida.builds.at(0).x)); }},
      {"build z", build(R"("z")"), "vida.builds.0.z", [&](Game& g, const Json&) { EXPECT_TRUE(in_land(g.vida.builds.at(0).z)); }},
      {"build turn", build(R"("rot")"), "vida.builds.0.rot",
       [](Game& g, const Json&) { EXPECT_LE(std::abs(g.vida.builds.at(0).rot), 6.3); }},
      {"growth", build(R"("growth")"), "vida.builds.0.growth", [](Game& g, const Json&) {
         // Growth is optional, so a value that was dropped counts as 0 here.
         const double gr = g.vida.builds.at(0).growth.value_or(0.0);
         EXPECT_GE(gr, 0.0);
         EXPECT_LE(gr, 1.0);
       }},
      {"position", [](const std::string& v) { return R"({"hero": "eva", "player": [1.0, )" + v + ", 2.0]}"; }, "player",
       [&](Game&, const Json& rec) {
         // An unusable position may be left out entirely. If it is kept, all its coordinates have
         // to lie within reach.
         if (!rec.contains("player")) return;
         for (const Json& c : rec["player"]) EXPECT_TRUE(in_land(c.get<double>()));
       }},
      {"hour", [](const std::string& v) { return R"({"hero": "eva", "time": )" + v + "}"; }, "time",
       [](Game&, const Json& rec) {
         if (rec.contains("time")) {
           EXPECT_GE(rec["time"].get<double>(), 0.0);
           EXPECT_LE(rec["time"].get<double>(), 24.0);
         }
       }},
  };
  // Far past play, past a float's range, past every whole type, and below zero. The ones
  // marked beyond lie outside every field's range and must be named (a negative count in
  // the bag is dropped without a word, as an empty entry is).
  const std::pair<const char*, bool> values[] = {{"1e10", false},  {"1e300", true}, {"3.5e38", true},
                                                 {"-1e300", true}, {"-1", false},   {"9223372036854775808", true},
                                                 {"-9223372036854775809", false}};
  // 13 fields with 7 values make 91 loads on one Game, each replacing the state of the one before.
  // 9223372036854775808 is one more than a signed 64-bit integer holds, and -9223372036854775809
  // is one less.
  for (const Field& f : fields)
    for (const auto& [v, beyond] : values) {
      const std::string at = std::string(f.name) + " = " + v;
      write_text(game->save_path(), f.save(v));
      testing::internal::CaptureStderr();
      const Json rec = game->load_game();
      const std::string err = testing::internal::GetCapturedStderr();
      ASSERT_FALSE(rec.empty()) << at;
      EXPECT_EQ(game->hero, "eva") << at;
      if (beyond && !(std::string(f.name) == "bag" && v[0] == '-')) {
        EXPECT_NE(err.find(f.logged), std::string::npos) << at << ": " << err;
      }
      // One load writes at most one line, however its field is wrong, so a bad save does not flood
      // the log.
      EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << at << ": " << err;
      f.check(*game, rec);
    }
}

// A save read with fields set to defaults is kept before the next save replaces it; one
// read whole is simply replaced.
TEST_F(SaveTest, SaveReadWithDefaultsIsKeptAside) {
  // The hours are out of range and the coins are text, so this save loads, but not whole.
  const std::string text = R"({"hero": "eva", "flags": {"casa": true}, "vida": {"hours": 1e300, "coins": "dez"}})";
  write_text(game->save_path(), text);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(game->load_game().empty());
  game->playing = true;
  log.take();
  ASSERT_TRUE(game->save_game());
  testing::internal::GetCapturedStderr();
  // The copy holds the file's own text and not the state after loading, so the values that were
  // replaced by defaults can still be looked up.
  EXPECT_EQ(read_all(dir / "fase1_eden.save.json.danificado"), text);
  EXPECT_EQ(log.take(), (Lines{"toast info O jogo salvo estava danificado. Uma cópia foi guardada como "
                               "fase1_eden.save.json.danificado."}));
  // Now the file is one the game wrote itself. Reading it whole lifts the mark that the first load
  // set, and the next save makes no second copy.
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_TRUE(game->has_flag("casa"));
  log.take();
  ASSERT_TRUE(game->save_game());
  EXPECT_TRUE(log.take().empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "fase1_eden.save.json.danificado.2"));
}

// What the title and Continue were told follows the file, even a file changed behind the
// game's back to one of the same size.
TEST_F(SaveTest, SaveQueriesFollowTheFile) {
  game->hero = "eva";
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  EXPECT_EQ(game->saved_hero(), "eva");
  std::string text = read_all(game->save_path());
  const std::size_t at = text.find("\"eva\"");
  ASSERT_NE(at, std::string::npos);
  // Both names are three letters long, so the size of the file stays the same. An answer
  // remembered by size alone would still say eva.
  text.replace(at, 5, "\"ada\"");
  write_text(game->save_path(), text);
  EXPECT_EQ(game->saved_hero(), "ada");
  // One changed bracket makes the text invalid, again without changing its length.
  text.replace(text.find('{'), 1, "[");
  write_text(game->save_path(), text);
  EXPECT_FALSE(game->has_save());
  EXPECT_EQ(game->saved_hero(), "");
}

// A save that cannot be written is told: an autosave by one toast until a save gets
// through, the player's own save by the menu that asked (not here), the system's on stderr.
TEST_F(SaveTest, FailedSavesAreTold) {
  game->new_game();
  game->playing = true;
  // A directory with something in it stands where the save file belongs. A file cannot be moved
  // over it, and it cannot be removed like a file or an empty directory.
  std::filesystem::create_directories(game->save_path() / "blocked");
  log.take();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(game->save_game());
  EXPECT_FALSE(game->save_game());
  EXPECT_FALSE(game->save_game(Game::SaveBy::player));
  // Closing and going to the background save by themselves. With the three calls above that makes
  // five failures: five lines on stderr, but one toast, from the first autosave.
  game->on_close_request();
  game->on_background();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.take(), (Lines{"toast warn Não foi possível salvar o jogo."}));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
  EXPECT_NE(err.find("not saved: fase1_eden.save.json could not be written"), std::string::npos) << err;
  // Once a save gets through, the next failure is told again.
  std::filesystem::remove_all(game->save_path());
  ASSERT_TRUE(game->save_game());
  // The save that got through is swapped for a directory again, so the next autosave fails anew.
  std::filesystem::remove(game->save_path());
  std::filesystem::create_directories(game->save_path() / "blocked");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(game->save_game());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.take(), (Lines{"toast warn Não foi possível salvar o jogo."}));
}

// The bag keeps the order in which its items first came, in memory and in the save,
// and a save's own order is read back as written.
TEST_F(SaveTest, BagKeepsItsOrder) {
  using Keys = std::vector<std::string>;
  game->add_item("pedra");
  game->add_item("madeira", 2);
  game->add_item("agua");
  game->add_item("pedra");  // already there: keeps its place
  game->take_item("madeira", 2);
  game->add_item("madeira");  // came back: now last
  EXPECT_EQ(game->vida.inv.keys(), (Keys{"pedra", "agua", "madeira"}));
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  // The file's text is searched, because the order has to hold on disk and not just in the parsed
  // record.
  const std::string text = read_all(game->save_path());
  // Looks for the name in quotes with a colon behind it, so it finds the key and not the same word
  // used as a value.
  const auto at = [&](const char* item) { return text.find(std::string("\"") + item + "\": "); };
  EXPECT_LT(at("pedra"), at("agua"));
  EXPECT_LT(at("agua"), at("madeira"));
  make_game();
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_EQ(game->vida.inv.keys(), (Keys{"pedra", "agua", "madeira"}));
  EXPECT_EQ(game->item_count("pedra"), 2);

  // Neither sorted nor reversed, so a loader that sorts its keys would be noticed. The item with 0
  // is dropped without disturbing the order of the others.
  write_text(game->save_path(), R"({"vida": {"inv": {"trigo": 1, "cevada": 0, "azeite": 3, "barro": 2}}})");
  ASSERT_FALSE(game->load_game().empty());
  EXPECT_EQ(game->vida.inv.keys(), (Keys{"trigo", "azeite", "barro"}));
}

// A save too large for the loader is refused, and the old file stays.
TEST_F(SaveTest, NeverWritesWhatCannotBeReadBack) {
  game->new_game();
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  const std::string before = read_all(game->save_path());
  const std::string name(4096, 'n');
  // The names alone add up to the limit, and the quotes and values push the text past it. Writing
  // to the table directly avoids a signal for each flag.
  for (std::size_t i = 0; i * name.size() < Game::MAX_SAVE_BYTES; ++i) game->flags.set(name + std::to_string(i), true);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(game->save_game());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
  // The size has to be checked before the file is touched, since the earlier save must still be
  // there byte for byte.
  EXPECT_EQ(read_all(game->save_path()), before);
  EXPECT_TRUE(game->has_save());
}

TEST_F(SaveTest, SavesOnlyWhilePlayingAndReportsFailure) {
  game->new_game();
  EXPECT_FALSE(game->save_game());
  EXPECT_FALSE(game->has_save());
  // A quest that completes outside play is not saved.
  game->quests.set("vizinho", QuestState{});
  game->emit_event("reach:vizinho");
  EXPECT_TRUE(game->is_done("vizinho"));
  EXPECT_FALSE(game->has_save());
  game->playing = true;
  EXPECT_TRUE(game->save_game());
  EXPECT_TRUE(game->has_save());
  EXPECT_EQ(game->last_phase, "eden");
  // Where the file cannot be written, the save says so.
  std::filesystem::remove(game->save_path());
  std::filesystem::create_directories(game->save_path() / "blocked");
  EXPECT_FALSE(game->save_game());
  // Nothing but the save file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "fase1_eden.save.json" || name == "configuracoes.cfg") << name;
  }
}

// While the limit holds, no file of this process may grow past `bytes`: a write stops
// halfway, as on a full disk.
struct FileSizeLimit {
  rlimit old{};
  void (*old_handler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    // The default action of this signal ends the process. Ignored, it lets the write fail with an
    // error that the code under test can handle, so it has to be set before the limit.
    old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = old;
    // Lowers the soft limit alone. A process without privileges may not raise its hard limit
    // again, and the destructor could then not restore it.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    // The limit goes back first, while the signal is still ignored, so there is no moment with a
    // low limit and a deadly signal.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
  }
};

// A save or settings write that fails halfway leaves the previous file whole.
TEST_F(SaveTest, WriteThatFailsHalfwayKeepsThePreviousFile) {
  build_state();
  game->playing = true;
  ASSERT_TRUE(game->save_game());
  ASSERT_TRUE(game->save_settings());
  const std::string save_before = read_all(game->save_path());
  const std::string settings_before = read_all(game->settings_path());
  const Json state_before = game->save_record();
  // 400 flags and 400 seen questions make both files larger than the limit, which lies 16 bytes
  // above the size of the first save.
  for (int i = 0; i < 400; ++i) game->set_flag("f" + std::to_string(i));
  for (int64_t i = 0; i < 400; ++i) game->quiz_stats.seen.push_back(i);
  game->last_phase = "noe";
  {
    // The limit holds for the whole process, so it lives in a block of its own and ends before the
    // checks below.
    FileSizeLimit limit(save_before.size() + 16);
    EXPECT_FALSE(game->save_game());
    EXPECT_FALSE(game->save_settings());
  }
  EXPECT_EQ(read_all(game->save_path()), save_before);
  EXPECT_EQ(read_all(game->settings_path()), settings_before);
  // A save that was not written is not the phase saved last.
  EXPECT_EQ(game->last_phase, "noe");
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "fase1_eden.save.json" || name == "configuracoes.cfg") << name;
  }
  ASSERT_FALSE(game->load_game().empty());
  // The 400 flags existed only in memory, so a load brings back the state as it was when the save
  // succeeded.
  EXPECT_EQ(game->save_record(), state_before);
}

TEST_F(SaveTest, SavingAnotherPhaseRecordsItAsLast) {
  game->playing = true;
  game->set_phase("noe");
  ASSERT_TRUE(game->save_game());
  EXPECT_EQ(game->last_phase, "noe");
  make_game();
  // A successful save also writes the last phase to the settings, which is where the restarted
  // Game finds it and picks its phase.
  EXPECT_EQ(game->last_phase, "noe");
  EXPECT_EQ(game->phase, "noe");
  EXPECT_EQ(game->save_path().filename(), "fase2_noe.save.json");
  // An id that names no phase gets a general file name and no number.
  EXPECT_EQ(game->save_path("atlantida").filename(), "lumarel.save.json");
}

TEST_F(SaveTest, ContinuePhase) {
  EXPECT_EQ(game->continue_phase(), "");
  // An empty object is enough to count as a save.
  write_text(game->save_path("abraao"), "{}");
  write_text(game->save_path("davi"), "{}");
  game->last_phase = "davi";
  EXPECT_EQ(game->continue_phase(), "davi");
  // No save exists for this phase, so the answer falls back to a phase that has one: abraao and
  // not davi.
  game->last_phase = "moises";
  EXPECT_EQ(game->continue_phase(), "abraao");
  game->last_phase = "";
  EXPECT_EQ(game->continue_phase(), "abraao");
}

TEST_F(SaveTest, MarkPhaseDoneOnce) {
  game->mark_phase_done();
  game->mark_phase_done();
  EXPECT_EQ(game->phases_done, (std::vector<std::string>{"eden"}));
  // The mark is on disk without a call to save_settings() here, so mark_phase_done() has to write
  // it itself.
  make_game();
  EXPECT_EQ(game->phases_done, (std::vector<std::string>{"eden"}));
}

// Counts how often the pause menu is asked for and reports no open menu, so that nothing on its
// side holds the request back.
struct PauseUi : Node, UiPauseService {
  int opened = 0;
  void open_pause() override { ++opened; }
  bool any_menu_open() const override { return false; }
};

TEST_F(SaveTest, OperatingSystemNotifications) {
  game->on_close_request();
  EXPECT_FALSE(game->has_save());
  game->playing = true;
  // Switching autosave off also stops the save made on going to the background.
  game->autosave = false;
  game->on_background();
  EXPECT_FALSE(game->has_save());
  game->autosave = true;
  game->on_background();
  EXPECT_TRUE(game->has_save());

  auto* ui = tree->root()->add<PauseUi>();
  game->on_resume();  // no interface yet: nothing
  game->ui = ui;
  // During a dialogue a return to the program must not open the menu on top of it.
  game->in_dialogue = true;
  game->on_resume();
  EXPECT_EQ(ui->opened, 0);
  game->in_dialogue = false;
  game->on_resume();
  EXPECT_EQ(ui->opened, 1);
  // An interface without a pause menu is not asked.
  auto* plain = tree->root()->add<Node>();
  game->ui = plain;
  game->on_resume();
  EXPECT_EQ(ui->opened, 1);
}

// ------------------------------------------------------------------ purse, bag, quiz

TEST_F(SaveTest, PurseAndBag) {
  const int64_t max = VidaState::MAX_AMOUNT;
  struct Case {
    const char* name;
    std::function<bool(Game&)> op;
    bool result;
    int64_t coins;
    int64_t wood;
    int signals;
  };
  // Each row starts with 10 coins and an empty bag. A sum past the limit is refused as a whole and
  // not cut down: 10 plus max fails, 10 plus (max - 10) lands exactly on it. A refused call
  // changes nothing and sends no signal.
  const std::vector<Case> cases = {
      {"add coins", [](Game& g) { return g.add_coins(5); }, true, 15, 0, 1},
      {"add negative coins", [](Game& g) { return g.add_coins(-5); }, false, 10, 0, 0},
      {"add overflowing coins", [max](Game& g) { return g.add_coins(max); }, false, 10, 0, 0},
      {"add coins to the limit", [max](Game& g) { return g.add_coins(max - 10); }, true, max, 0, 1},
      {"spend", [](Game& g) { return g.spend(4); }, true, 6, 0, 1},
      {"spend too much", [](Game& g) { return g.spend(11); }, false, 10, 0, 0},
      {"spend negative", [](Game& g) { return g.spend(-3); }, false, 10, 0, 0},
      {"add item", [](Game& g) { return g.add_item("madeira", 2); }, true, 10, 2, 1},
      {"add negative item", [](Game& g) { return g.add_item("madeira", -2); }, false, 10, 0, 0},
      {"add overflowing item", [max](Game& g) { return g.add_item("madeira", 1) && g.add_item("madeira", max); },
       false, 10, 1, 1},
      {"take 2 of 1", [](Game& g) { return g.add_item("madeira") && g.take_item("madeira", 2); }, false, 10, 1, 1},
      {"take the last", [](Game& g) { return g.add_item("madeira") && g.take_item("madeira"); }, true, 10, 0, 2},
      {"take negative", [](Game& g) { return g.add_item("madeira") && g.take_item("madeira", -4); }, false, 10, 1, 1},
      {"pay without stone", [](Game& g) {
         // The wood would suffice, but the stone is missing. Paying is all or nothing, so the 3
         // wood stay and the one signal is that of adding them.
         g.add_item("madeira", 3);
         return g.pay({{"madeira", 3}, {"pedra", 1}});
       }, false, 10, 3, 1},
      {"pay", [](Game& g) {
         // Four signals: two for adding, and one for each kind of item paid.
         g.add_item("madeira", 3);
         g.add_item("pedra", 1);
         return g.pay({{"madeira", 3}, {"pedra", 1}});
       }, true, 10, 0, 4},
      {"pay a negative cost", [](Game& g) {
         // Taking away -5 would add 5 wood, so a negative cost must be refused.
         g.add_item("madeira", 1);
         return g.pay({{"madeira", -5}});
       }, false, 10, 1, 1},
  };
  for (const Case& c : cases) {
    game->reset_state();
    int signals = 0;
    // Connected after the reset, whose own vida_changed would otherwise be counted.
    auto id = game->vida_changed.connect([&] { ++signals; });
    EXPECT_EQ(c.op(*game), c.result) << c.name;
    // The listener refers to a counter that ends with this pass of the loop, so it must be gone
    // before the next reset sends the signal.
    game->vida_changed.disconnect(id);
    EXPECT_EQ(game->coins(), c.coins) << c.name;
    EXPECT_EQ(game->item_count("madeira"), c.wood) << c.name;
    EXPECT_EQ(signals, c.signals) << c.name;
  }
  game->reset_state();
  game->add_item("madeira");
  game->take_item("madeira");
  EXPECT_FALSE(game->vida.inv.count("madeira"));
  EXPECT_FALSE(game->has_item("madeira"));
}

TEST_F(SaveTest, QuizCounters) {
  game->record_answer(7, "Gênesis", true);
  game->record_answer(7, "Gênesis", true);
  game->record_answer(9, "Êxodo", false);
  EXPECT_EQ(game->quiz_stats.correct, 2);
  EXPECT_EQ(game->quiz_stats.answered, 3);
  // A question is listed once however often it is answered right, and one answered wrong is not
  // listed. The category counter rises with both right answers, to 2.
  EXPECT_EQ(game->quiz_stats.seen, (std::vector<int64_t>{7}));
  EXPECT_EQ(game->quiz_stats.cats.at("Gênesis"), 2);
  EXPECT_FALSE(game->quiz_stats.cats.count("Êxodo"));
  make_game();  // written to the settings file at once
  EXPECT_EQ(game->quiz_stats.answered, 3);
  // The quiz counters survive a new game; the purse does not.
  game->add_coins(3);
  game->new_game();
  EXPECT_EQ(game->quiz_stats.answered, 3);
  // The 3 coins added before are gone: the purse is back at its starting 10.
  EXPECT_EQ(game->coins(), 10);
  const std::pair<int, int> levels[] = {{0, 1}, {11, 1}, {12, 2}, {39, 2}, {40, 3}, {300, 3}};
  for (auto [right, level] : levels) {
    // The number answered stays at 3 throughout, so the level follows the count of right answers
    // and not their share. The steps are at 12 and 40.
    game->quiz_stats.correct = right;
    EXPECT_EQ(game->quiz_level(), level) << right;
  }
}

}  // namespace
