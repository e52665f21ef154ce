// Every builder of the Eden and Noah prop libraries and every animal and bird, built once per
// iteration, headless. Animals are cached after their first build, so the cold run (one
// iteration, first in the program) is the one that counts them; the figures bench builds them
// uncached.

#include <benchmark/benchmark.h>

#include "phases/eden/eden_props.h"
#include "phases/noe/noe_props.h"
#include "world/animal_meshes.h"

namespace lum {
namespace {

using E = EdenProps;
using N = NoeProps;

// Spellings passed unchanged to N::animal, so each must be a name it accepts. figures() calls its
// seven builders in this same order; a species added here needs its own call there, or the cached
// and uncached runs cover different sets.
const char* const kSpecies[] = {"elefante", "camelo", "boi", "ovelha", "leao", "cervo", "jumento"};

// The summed vertex count gives the caller a value to keep, so the builds cannot be dropped as
// unused work. The generator is seeded anew on each call, so every iteration starts from the same
// state.
std::size_t eden() {
  Rng rng(1);
  std::size_t n = 0;
  n += E::campfire()->vertex_count();
  n += E::flame()->vertex_count();
  n += E::log_pile()->vertex_count();
  n += E::stone_pile()->vertex_count();
  n += E::bedroll()->vertex_count();
  HutParts h = E::hut_parts();
  for (const char* key : HutParts::KEYS) n += h.at(key)->vertex_count();
  n += E::hut_details()->vertex_count();
  n += E::plot_marker()->vertex_count();
  n += E::tilled()->vertex_count();
  n += E::tilled(true)->vertex_count();
  n += E::sprouts()->vertex_count();
  n += E::wheat()->vertex_count();
  n += E::sheaf()->vertex_count();
  n += E::hoe()->vertex_count();
  n += E::dry_tree(rng)->vertex_count();
  n += E::stump()->vertex_count();
  n += E::loose_stone(rng)->vertex_count();
  n += E::sacred_stone(rng)->vertex_count();
  // Each altar stone carries its own mesh, so the loop adds them one by one; an empty list would
  // add nothing.
  for (const AltarStone& s : E::altar_stones()) n += s.mesh->vertex_count();
  n += E::eden_gate().mesh->vertex_count();
  n += E::flaming_sword()->vertex_count();
  n += E::cherub()->vertex_count();
  n += E::tree_of_life()->vertex_count();
  n += E::garden_tree(rng)->vertex_count();
  return n;
}

std::size_t noe() {
  Rng rng(2);
  std::size_t n = 0;
  n += N::ark_frame()->vertex_count();
  n += N::ark_floor()->vertex_count();
  // Three values of s times two of pitched, with a hull and a walls mesh for each pair: twelve
  // meshes.
  for (int s = 0; s < 3; ++s)
    for (bool pitched : {false, true}) n += N::ark_hull(s, pitched)->vertex_count() + N::ark_walls(s, pitched)->vertex_count();
  n += N::ark_roof()->vertex_count();
  n += N::ark_door()->vertex_count();
  n += N::ark_shutter()->vertex_count();
  n += N::ark_interior()->vertex_count();
  n += N::ark_storage_full()->vertex_count();
  n += N::ark_birds()->vertex_count();
  n += N::ark_lamps({-14, 0, 14})->vertex_count();
  n += N::ark_scaffold()->vertex_count();
  n += N::ark_piles()->vertex_count();
  n += N::ark_stakes()->vertex_count();
  n += N::ark_blocks()->vertex_count();
  n += N::tent(rgb(0.85f, 0.78f, 0.62f))->vertex_count();
  n += N::tar_pot()->vertex_count();
  n += N::tar_surface(0.85f)->vertex_count();
  n += N::tar_cauldron()->vertex_count();
  n += N::fruit_basket(0)->vertex_count();
  n += N::fruit_tree(rng)->vertex_count();
  n += N::olive_leaf()->vertex_count();
  n += N::driftwood(rng)->vertex_count();
  n += N::vine()->vertex_count();
  CabinParts c = N::cabin_parts();
  for (const char* key : CabinParts::KEYS) n += c.at(key)->vertex_count();
  n += N::rainbow(130, 16)->vertex_count();
  return n;
}

// Seven species in two sexes give fourteen N::animal requests, then one bird body and a wing for
// each sign.
std::size_t animals() {
  std::size_t n = 0;
  for (const char* sp : kSpecies)
    for (bool female : {false, true}) n += N::animal(sp, female)->vertex_count();
  n += N::bird_body(rgb(0.98f, 0.98f, 0.96f))->vertex_count();
  n += N::bird_wing(-1, rgb(0.98f, 0.98f, 0.96f))->vertex_count();
  n += N::bird_wing(1, rgb(0.98f, 0.98f, 0.96f))->vertex_count();
  return n;
}

// The figures without the cache: what a first request of every species and sex costs.
std::size_t figures() {
  std::size_t n = 0;
  // Each pass gathers seven species in one MeshKit and builds it once, so two meshes come out, not
  // fourteen. The flag's sense differs by builder: with f false, _elephant, _sheep, _lion and
  // _deer get true, while _ox and _donkey get false. _camel takes no flag and is built alike in
  // both passes.
  for (bool f : {false, true}) {
    MeshKit k;
    N::_elephant(k, !f);
    N::_camel(k);
    N::_ox(k, f);
    N::_sheep(k, !f);
    N::_lion(k, !f);
    N::_deer(k, !f);
    N::_donkey(k, f);
    n += k.build()->vertex_count();
  }
  return n;
}

// Leaves figures() out, so the cold run does not pay for the animals twice.
std::size_t all() { return eden() + noe() + animals(); }

// First: the only run in which the animals are really built.
void BM_PropsAllCold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(all());
}
// A fixed count of one keeps the library from repeating the loop to fill its minimum time; later
// passes would find the animals cached and dilute the figure. Keep this registration above the
// others.
BENCHMARK(BM_PropsAllCold)->Iterations(1)->Unit(benchmark::kMillisecond);

// verts is overwritten on each pass, so the counter reports one iteration's vertices and not a
// running sum.
void BM_PropsAll(benchmark::State& state) {
  std::size_t verts = 0;
  for (auto _ : state) benchmark::DoNotOptimize(verts = all() + figures());
  state.counters["vertices"] = double(verts);
}
BENCHMARK(BM_PropsAll)->Unit(benchmark::kMillisecond);

void BM_EdenProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(eden());
}
BENCHMARK(BM_EdenProps)->Unit(benchmark::kMillisecond);

void BM_NoeProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(noe());
}
BENCHMARK(BM_NoeProps)->Unit(benchmark::kMillisecond);

// Bypasses N::animal, so every iteration does the full building work, whichever benchmarks ran
// before.
void BM_AnimalFigures(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(figures());
}
BENCHMARK(BM_AnimalFigures)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lum
