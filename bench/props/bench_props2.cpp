// Every builder of the Abraham, Moses, David, Nativity and life-layer prop libraries, built once per
// iteration, headless. Crops are cached after their first build, so the cold run (one iteration,
// first in the program) is the one that counts them.

#include <benchmark/benchmark.h>

#include <string>

#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_props.h"
#include "phases/moises/moises_props.h"
#include "phases/natal/natal_props.h"
#include "vida/vida_props.h"

namespace lum {
namespace {

// One generator, seeded on entry, serves both oaks and the sand pile, so each call begins from the
// same state. A new builder that takes rng is best added after the existing ones, as an earlier
// one could change what they are given.
std::size_t abraao() {
  Rng rng(1);
  std::size_t n = 0;
  n += AbraaoProps::oak(rng)->vertex_count();
  // Second oak with an explicit argument, so the default and the given value are both covered;
  // tent() and tent(true) below do the same.
  n += AbraaoProps::oak(rng, 0.55f)->vertex_count();
  n += AbraaoProps::tent()->vertex_count();
  n += AbraaoProps::tent(true)->vertex_count();
  n += AbraaoProps::tent_bundle()->vertex_count();
  n += AbraaoProps::waterskin()->vertex_count();
  n += AbraaoProps::basin()->vertex_count();
  n += AbraaoProps::meal()->vertex_count();
  // Four separate fences, one for each value in the list.
  for (float r : {5.0f, 4.5f, 4.0f, 2.6f}) n += AbraaoProps::fence(r)->vertex_count();
  n += AbraaoProps::sand_pile(rng)->vertex_count();
  n += AbraaoProps::marker_stones()->vertex_count();
  return n;
}

std::size_t moises() {
  Rng rng(2);
  std::size_t n = 0;
  // palace() returns a record with the mesh as one member, and only that mesh is counted, though
  // the whole record is built and timed. The other calls followed by .mesh work alike.
  n += MoisesProps::palace().mesh->vertex_count();
  for (float s : {44.0f, 30.0f}) n += MoisesProps::pyramid(s)->vertex_count();
  // Four houses from the one generator, so this step weighs four times in the figure for moises().
  for (int i = 0; i < 4; ++i) n += MoisesProps::hebrew_house(rng).mesh->vertex_count();
  n += MoisesProps::door_mark()->vertex_count();
  n += MoisesProps::brick_stack(rng)->vertex_count();
  n += MoisesProps::drying_bricks(rng)->vertex_count();
  n += MoisesProps::mud_pit()->vertex_count();
  n += MoisesProps::straw_pile(rng)->vertex_count();
  n += MoisesProps::herbs(rng)->vertex_count();
  n += MoisesProps::seder_table()->vertex_count();
  n += MoisesProps::trough()->vertex_count();
  n += MoisesProps::trough_water()->vertex_count();
  n += MoisesProps::bush()->vertex_count();
  n += MoisesProps::staff()->vertex_count();
  n += MoisesProps::wood_piece()->vertex_count();
  n += MoisesProps::manna(rng)->vertex_count();
  n += MoisesProps::rock_stream()->vertex_count();
  n += MoisesProps::summit_stone()->vertex_count();
  n += MoisesProps::tablets()->vertex_count();
  n += MoisesProps::broken_tablets()->vertex_count();
  n += MoisesProps::calf_pedestal()->vertex_count();
  // A material has no vertices, so a non-null result counts as 1. That uses the result of the
  // call, but makes the total one more than the true number of vertices.
  n += MoisesProps::gold_material() ? 1 : 0;
  n += MoisesProps::ark()->vertex_count();
  n += MoisesProps::meeting_tent()->vertex_count();
  n += MoisesProps::tabernacle().mesh->vertex_count();
  n += MoisesProps::tabernacle_stakes()->vertex_count();
  n += MoisesProps::offerings()->vertex_count();
  return n;
}

// No generator here: every argument is a constant, so each iteration makes identical calls.
std::size_t davi() {
  std::size_t n = 0;
  n += DaviProps::harp()->vertex_count();
  n += DaviProps::harp_stone()->vertex_count();
  n += DaviProps::throne().mesh->vertex_count();
  n += DaviProps::bread_basket()->vertex_count();
  n += DaviProps::kid_goat()->vertex_count();
  n += DaviProps::smooth_stone()->vertex_count();
  n += DaviProps::sling()->vertex_count();
  n += DaviProps::flying_stone()->vertex_count();
  n += DaviProps::oil_horn()->vertex_count();
  n += DaviProps::army_tent(rgb(0.66f, 0.56f, 0.4f))->vertex_count();
  n += DaviProps::banner(rgb(0.7f, 0.2f, 0.18f))->vertex_count();
  n += DaviProps::cave().mesh->vertex_count();
  n += DaviProps::waterfall(4.5f)->vertex_count();
  // The two sizes are fixed, so the figure stands for this one wall and says nothing of how the
  // cost grows with size.
  n += DaviProps::wall_segment(18.0f, 3.0f).mesh->vertex_count();
  n += DaviProps::tower().mesh->vertex_count();
  n += DaviProps::ark_shelter()->vertex_count();
  n += DaviProps::ark_poles()->vertex_count();
  n += DaviProps::royal_table()->vertex_count();
  n += DaviProps::bread_pile()->vertex_count();
  n += DaviProps::ezel_stone()->vertex_count();
  return n;
}

std::size_t natal() {
  std::size_t n = 0;
  n += NatalProps::manger()->vertex_count();
  n += NatalProps::baby()->vertex_count();
  n += NatalProps::cradle()->vertex_count();
  n += NatalProps::oil_lamp()->vertex_count();
  n += NatalProps::sleeping_mat()->vertex_count();
  n += NatalProps::straw()->vertex_count();
  n += NatalProps::firewood()->vertex_count();
  n += NatalProps::planks()->vertex_count();
  n += NatalProps::folded_cloak()->vertex_count();
  n += NatalProps::toolbox()->vertex_count();
  n += NatalProps::bundle()->vertex_count();
  n += NatalProps::star()->vertex_count();
  n += NatalProps::beam(26.0f)->vertex_count();
  n += NatalProps::angel()->vertex_count();
  // Indices 0, 1 and 2 each request a gift of their own.
  for (int i = 0; i < 3; ++i) n += NatalProps::gift(i)->vertex_count();
  n += NatalProps::dove_stall()->vertex_count();
  n += NatalProps::fountain().mesh->vertex_count();
  n += NatalProps::stone_bench()->vertex_count();
  n += NatalProps::temple().mesh->vertex_count();
  return n;
}

// Mixes cached and uncached work: once the crops exist, the plots and the single props make up
// nearly all that is left to build.
std::size_t vida() {
  std::size_t n = 0;
  // These strings go straight to VidaProps::plot and the ids below to VidaProps::crop, so they
  // must stay spelt as those functions expect.
  for (const char* s : {"vazio", "arado", "molhado"}) n += VidaProps::plot(s)->vertex_count();
  for (const char* id : {"trigo", "cevada", "lentilha", "videira", "figueira"}) {
    // The upper bound is inclusive: stages 0 to 4 are five, and with five ids that makes 25 crops.
    // Any crop left out of these loops would also be missing from the cold run.
    for (int stage = 0; stage <= 4; ++stage) n += VidaProps::crop(id, stage)->vertex_count();
  }
  n += VidaProps::fence()->vertex_count();
  n += VidaProps::oven()->vertex_count();
  n += VidaProps::altar()->vertex_count();
  n += VidaProps::mud_house().mesh->vertex_count();
  n += VidaProps::merchant_stall()->vertex_count();
  n += VidaProps::quail_body()->vertex_count();
  n += VidaProps::quail_wing(-1.0f)->vertex_count();
  n += VidaProps::quail_wing(1.0f)->vertex_count();
  n += VidaProps::fishing_post()->vertex_count();
  n += VidaProps::ripple_ring()->vertex_count();
  n += VidaProps::stump()->vertex_count();
  n += VidaProps::pebbles()->vertex_count();
  return n;
}

// The order in which the five operands run is not fixed by the language. The sum does not depend
// on it, since each function that needs a generator seeds its own.
std::size_t all() { return abraao() + moises() + davi() + natal() + vida(); }

// First: the only run in which the crops are really built.
void BM_Props2AllCold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(all());
}
// Pinned to one iteration because a second would find the crops cached and pull the average down.
// Benchmarks run in the order they are registered, so this line has to stay ahead of those below.
BENCHMARK(BM_Props2AllCold)->Iterations(1)->Unit(benchmark::kMillisecond);

// The warm counterpart of the cold run. The assignment inside DoNotOptimize keeps the last total,
// which becomes the counter once the loop ends; it is the count for one iteration.
void BM_Props2All(benchmark::State& state) {
  std::size_t verts = 0;
  for (auto _ : state) benchmark::DoNotOptimize(verts = all());
  state.counters["vertices"] = double(verts);
}
BENCHMARK(BM_Props2All)->Unit(benchmark::kMillisecond);

// This and the next four benchmarks time one library each, so that a change in the total can be
// traced to its source.
void BM_AbraaoProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(abraao());
}
BENCHMARK(BM_AbraaoProps)->Unit(benchmark::kMillisecond);

void BM_MoisesProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(moises());
}
BENCHMARK(BM_MoisesProps)->Unit(benchmark::kMillisecond);

void BM_DaviProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(davi());
}
BENCHMARK(BM_DaviProps)->Unit(benchmark::kMillisecond);

void BM_NatalProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(natal());
}
BENCHMARK(BM_NatalProps)->Unit(benchmark::kMillisecond);

// Run after the cold benchmark, this one sees the crops already cached. Selected alone with a
// filter, its first iteration builds them, so the two figures are not comparable.
void BM_VidaProps(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vida());
}
BENCHMARK(BM_VidaProps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lum
