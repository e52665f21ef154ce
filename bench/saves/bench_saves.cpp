// A phase save near the size limit (Game::MAX_SAVE_BYTES): about a quarter of a million
// flags and ten thousand quest records, within what the loader accepts.
//  - TitleAsks: a fresh Game over the folder (a start of the program) and what the title
//    and its Continue button ask: the phase to continue and its hero.
//  - ContinueLoads: load_game of that save.
//  - SaveOver: save_game over it (the old file is read but not parsed again).
//  - LibraryOrderedParse/N: the JSON library's own ordered parse of a save with N flags,
//    which the game used before; its cost grows with the square of the keys.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/game.h"

namespace {

namespace fs = std::filesystem;
using namespace lum;

const fs::path kContent = fs::path(LUM_SOURCE_DIR) / "data";

struct Folder {
  fs::path dir = fs::temp_directory_path() / ("lum_bench_saves_" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
};

struct Running {
  std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
  Game* game;
  explicit Running(const fs::path& dir) : game(Game::install(*tree, {}, Game::Config{dir, kContent})) {}
};

// Fills the state until its save text lies just under the limit, and writes it.
void write_full_save(const fs::path& dir) {
  Running r(dir);
  Game& g = *r.game;
  g.set_phase("eden");
  g.new_game();
  g.playing = true;
  for (int i = 0; i < 10000; ++i)
    g.quests.set("missao_" + std::to_string(i), QuestState{1, {{"coletar:madeira", 2}}, i % 2 == 0});
  const std::size_t quests_bytes = dump_json(g.save_record()).size();
  const std::size_t per_flag = 27;  // "    \"marca_1000123\": true,\n"
  const std::size_t flags = (Game::MAX_SAVE_BYTES - quests_bytes) / per_flag * 97 / 100;
  for (std::size_t i = 0; i < flags; ++i) g.flags.set("marca_" + std::to_string(1000000 + i), true);
  if (!g.save_game()) std::fprintf(stderr, "bench_saves: the save was not written\n");
}

std::string save_with_flags(int n) {
  std::string s = "{\"flags\": {";
  for (int i = 0; i < n; ++i) s += (i ? ", \"marca_" : "\"marca_") + std::to_string(1000000 + i) + "\": true";
  return s + "}}";
}

void BM_TitleAsks(benchmark::State& state) {
  Folder f;
  write_full_save(f.dir);
  state.counters["bytes"] = double(fs::file_size(f.dir / "fase1_eden.save.json"));
  for (auto _ : state) {
    Running r(f.dir);
    const std::string phase = r.game->continue_phase();
    benchmark::DoNotOptimize(r.game->saved_hero(phase));
    if (phase != "eden") state.SkipWithError("no save to continue");
  }
}

void BM_ContinueLoads(benchmark::State& state) {
  Folder f;
  write_full_save(f.dir);
  Running r(f.dir);
  for (auto _ : state) benchmark::DoNotOptimize(r.game->load_game());
  state.counters["flags"] = double(r.game->flags.size());
}

void BM_SaveOver(benchmark::State& state) {
  Folder f;
  write_full_save(f.dir);
  Running r(f.dir);
  r.game->load_game();
  r.game->playing = true;
  for (auto _ : state)
    if (!r.game->save_game()) state.SkipWithError("not saved");
}

void BM_LibraryOrderedParse(benchmark::State& state) {
  const std::string text = save_with_flags(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(OrderedJson::parse(text));
}

void BM_OrderedRead(benchmark::State& state) {
  const std::string text = save_with_flags(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(parse_ordered_json(text));
}

}  // namespace

BENCHMARK(BM_TitleAsks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContinueLoads)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveOver)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibraryOrderedParse)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(20000)->Arg(40000)->Iterations(1);
BENCHMARK(BM_OrderedRead)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(300000)->Iterations(3);
