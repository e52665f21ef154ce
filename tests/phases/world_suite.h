#pragma once
// What the phases' land suites share: one generated world (and the same land uncarved) per suite,
// the height samples, the places table checked row by row, the generation's texts and the check
// that two generations agree.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "world/world.h"
#include "world/world_fixture.h"

namespace lum::test {

// The same land with nothing carved: the heights before the water.
template <class W>
class Uncarved : public W {
 protected:
  void _carve_lake_and_river() override {}
};

// One generated world for all the tests of a suite; with kRaw, the uncarved land beside it.
template <class W, bool kRaw = true>
class WorldSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_ = std::make_unique<GeneratedWorld<W>>();
    if constexpr (kRaw) raw_ = std::make_unique<GeneratedWorld<Uncarved<W>>>();
  }
  static void TearDownTestSuite() {
    g_.reset();
    raw_.reset();
  }
  static W& w() { return *g_->world; }
  static const W& raw() { return *raw_->world; }
  static const std::vector<Report>& reports() { return g_->reports; }
  static inline std::unique_ptr<GeneratedWorld<W>> g_;
  static inline std::unique_ptr<GeneratedWorld<Uncarved<W>>> raw_;
};

// The stored height at a whole-metre point, before any smoothing between samples.
inline float sample_h(const World& w, int x, int z) {
  return w.heights[World::index(x + World::HALF, z + World::HALF)];
}

struct PlaceRow {
  const char* id;
  vec2 pos;
  float r;
  const char* name;
  bool plateau, town;
};

// The table holds exactly these places, in this order.
template <std::size_t N>
void expect_places(const PlaceTable& t, const PlaceRow (&rows)[N]) {
  ASSERT_EQ(t.size(), N);
  std::size_t i = 0;
  for (const auto& [id, p] : t) {
    const PlaceRow& r = rows[i++];
    EXPECT_EQ(id, r.id);
    EXPECT_EQ(p.pos, r.pos) << id;
    EXPECT_EQ(p.r, r.r) << id;
    EXPECT_EQ(p.name, r.name) << id;
    EXPECT_EQ(p.plateau, r.plateau) << id;
    EXPECT_EQ(p.is_town(), r.town) << id;
  }
}

// The texts a generation showed, each once where it repeats in a row.
inline std::vector<std::string> report_texts(const std::vector<Report>& reports) {
  std::vector<std::string> texts;
  for (const Report& r : reports)
    if (texts.empty() || texts.back() != r.text) texts.push_back(r.text);
  return texts;
}

// Two generations of the same land give the same heights, masks and map.
template <class W>
void expect_same_generation() {
  GeneratedWorld<W> a, b;
  EXPECT_EQ(a.world->heights, b.world->heights);
  EXPECT_EQ(a.world->path_mask, b.world->path_mask);
  EXPECT_EQ(a.world->town_mask, b.world->town_mask);
  ASSERT_TRUE(a.world->map_image && b.world->map_image);
  EXPECT_EQ(a.world->map_image->data(), b.world->map_image->data());
}

}  // namespace lum::test
