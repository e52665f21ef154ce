#pragma once
// The terrain of a phase: a 600 m height field centred on the origin with its road and town masks,
// water, place and road tables, and the map picture. Every phase's world (the Galilee one in
// phases/galileia too) derives from it and replaces the hooks (dryness, lake_distance,
// _build_heights, _carve_lake_and_river, ground_color) and the tables in its constructor; the base
// alone is a plain land of low hills with no water and no places. `generate` is the one pipeline
// every world runs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/math.h"
#include "engine/core/node3d.h"
#include "engine/core/noise.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/services.h"
#include "world/terrain_shapes.h"

namespace lum {

class MeshInstance3D;
class StaticBody3D;

// One place of a world: its centre, radius, display name, whether the ground is levelled there,
// and whether a town mask is drawn (by default exactly when it is levelled).
struct PlaceDef {
  vec2 pos{0.0f};
  float r = 0.0f;
  std::string name;
  bool plateau = false;
  std::optional<bool> town;

  bool is_town() const { return town.value_or(plateau); }
};

// A road: consecutive points joined by straight segments (x, z).
using PathPolyline = std::vector<vec2>;

// How a phase's ground colour ends (World::_finish_ground): wet ground below `wet_top`, all wet at
// `wet_full`; the bed darker below -0.2 m, all of it at `deep_full`; rock on the slopes; then the
// trampled towns and the roads over it.
struct GroundFinish {
  float wet_top, wet_full, deep_full;
  vec3 trampled, road;
};

// Loading-bar texts of the generation steps.
struct LoadTexts {
  std::string hills;
  std::string water;
  std::string paths;
  std::string terrain;
  std::string finish;
};

// The loading screen's progress callback: fraction 0..1 and the text to show.
using LoadProgress = std::function<void(float, const std::string&)>;

// Place id -> PlaceDef, kept in table order (the order of levelling and of drawing on the map).
class PlaceTable {
 public:
  using Entry = std::pair<std::string, PlaceDef>;
  PlaceTable() = default;
  PlaceTable(std::initializer_list<Entry> entries);

  // Replaces the entry of that id, or appends it.
  void set(const std::string& id, PlaceDef def);
  const PlaceDef* find(std::string_view id) const;
  bool contains(std::string_view id) const { return find(id) != nullptr; }
  // The id must exist.
  const PlaceDef& at(std::string_view id) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

class World : public Node3D, public QualityListener {
 public:
  static constexpr int SIZE = 600;
  static constexpr int HALF = 300;
  static constexpr int N = 601;
  static constexpr int VIS_STEP = 2;
  static constexpr int CHUNK = 60;
  static constexpr float WATER_LEVEL = 0.0f;
  static constexpr float DEEP_WATER = -1.25f;

  // What lake_distance answers on a world with no open water.
  static constexpr float NO_WATER = 1.0e6f;

  // Base palette.
  static inline const vec3 C_GRASS_A{0.55f, 0.76f, 0.3f};
  static inline const vec3 C_GRASS_B{0.42f, 0.67f, 0.26f};
  static inline const vec3 C_DRY{0.8f, 0.72f, 0.42f};
  static inline const vec3 C_DESERT{0.9f, 0.78f, 0.56f};
  static inline const vec3 C_BEACH{0.94f, 0.86f, 0.63f};
  static inline const vec3 C_WET{0.66f, 0.6f, 0.46f};
  static inline const vec3 C_ROCK{0.6f, 0.57f, 0.53f};
  static inline const vec3 C_ROCK_WARM{0.72f, 0.6f, 0.46f};
  static inline const vec3 C_PATH{0.82f, 0.68f, 0.48f};
  static inline const vec3 C_TOWN{0.8f, 0.7f, 0.52f};
  // The sand and the beaten roads of the dry lands.
  static inline const vec3 C_SAND_A{0.9f, 0.78f, 0.55f};
  static inline const vec3 C_SAND_B{0.84f, 0.7f, 0.48f};
  static inline const vec3 C_SAND_DARK{0.76f, 0.62f, 0.42f};
  static inline const vec3 C_ROAD{0.86f, 0.74f, 0.54f};

  static inline const vec3 SHALLOW_WATER{0.36f, 0.82f, 0.84f};
  static inline const vec3 DEEP_WATER_COLOR{0.1f, 0.4f, 0.66f};

  explicit World(std::string name = "World");
  ~World() override;

  // --- queries (valid once generation has run)
  float get_height(float x, float z) const;
  vec3 ground(float x, float z) const { return {x, get_height(x, z), z}; }
  vec3 get_normal(float x, float z) const;
  float path_at(float x, float z) const;
  float town_at(float x, float z) const;
  vec2 place_xz(std::string_view id) const { return places.at(id).pos; }
  vec3 place_pos(std::string_view id) const;

  // --- hooks a phase world replaces
  // Aridity 0..1 (the base: 0 everywhere).
  virtual float dryness(float x, float z) const;
  // Normalised distance to open water: 1 on the shore line, below 1 inside it (the base: NO_WATER).
  virtual float lake_distance(float x, float z) const;
  // Ground colour at a point of height h whose normal has vertical part ny (alpha 1): grass, dry
  // land, high ground, beach, wet ground, rock on slopes, towns and roads.
  virtual Color ground_color(float x, float z, float h, float ny) const;

  // --- setters (the water ones do nothing before the water exists)
  void set_water_walkable(bool on);
  void set_storm(float v);
  void set_night(float v);
  void set_water_tint(const Color& c, float t);
  void set_flood_level(float y);
  void refresh_collision();
  // Redraws every chunk whose heights changed since it was drawn (its full mesh and its far copy),
  // for a world that shows an edit of its ground; returns how many were redrawn.
  int refresh_terrain();
  void apply_quality(const std::string& level) override;
  // Below the top level, chunks farther than this from the camera draw a coarser copy of
  // themselves (0: always the full mesh), and those beyond half of it a middle level.
  float terrain_lod_distance() const { return lod_distance_; }
  void process(double dt) override;

  // The generation pipeline: heights, water bodies, masks, chunks, collision, water, bounds, map.
  // Reports to `progress` and waits a frame after each report.
  Task<void> generate(LoadProgress progress);

  // --- data
  std::vector<float> heights;
  std::vector<float> path_mask;
  std::vector<float> town_mask;
  PlaceTable places;
  std::vector<PathPolyline> paths;
  std::string map_title;
  LoadTexts load_texts;
  std::shared_ptr<Texture> noise_tex;
  std::shared_ptr<Image> map_image;
  std::shared_ptr<Texture> map_texture;
  float flood_level = 0.0f;

  // --- what generation made (null before)
  const std::shared_ptr<Material>& terrain_material() const { return terrain_material_; }
  const std::shared_ptr<Material>& water_material() const { return water_material_; }
  MeshInstance3D* water_plane() const { return water_plane_; }
  // The ground drawn beyond the square's four sides (no collision: the bounds stop the player
  // well inside), so that no gap in the edge (a river leaving the square) shows the sky.
  const std::vector<MeshInstance3D*>& edge_backdrop() const { return backdrop_nodes_; }
  // The backdrop's height at an outward distance o beyond the edge point (x, z) of the square.
  float backdrop_height(float x, float z, float o) const;
  // Depth below water level per sample, 0 at or above it, 255 at 10 m or deeper.
  const std::vector<std::uint8_t>& water_depth_bytes() const { return depth_bytes_; }
  int water_subdivisions() const { return water_subdiv_; }
  bool water_walkable() const { return water_walkable_; }
  StaticBody3D* terrain_body() const { return terrain_body_; }
  StaticBody3D* water_surface() const { return water_surface_; }
  StaticBody3D* bounds() const { return bounds_; }

  static std::size_t index(int ix, int iz) { return static_cast<std::size_t>(iz) * N + ix; }
  // Nearest sample index of a coordinate (halves away from zero), clamped to the grid.
  static int nearest_sample(float v);

 protected:
  // The base: the low noise hills, then the plateaus levelled.
  virtual void _build_heights();
  // The base: nothing.
  virtual void _carve_lake_and_river();

  // Colour c finished as `f` says (alpha 1); the wet ground takes `wet`.
  Color _finish_ground(vec3 c, float x, float z, float h, float ny, const GroundFinish& f,
                       vec3 wet = whiter(C_WET, 0.1f)) const;

  float _raw(vec2 p) const;
  void _apply_local(vec2 center, float radius, const std::function<float(float, float, float)>& fn);
  void _flatten_plateaus();
  void _ramp_path(const std::vector<vec2>& points, float half_w = 4.0f, float fade = 5.0f);
  static float _seg_dist(vec2 p, vec2 a, vec2 b);

  // --- the shared terrain shapes (terrain_shapes.cpp)
  // Sets every height to height_at(x, z), then levels the plateaus.
  template <class F>
  void _build_heights_from(F&& height_at) {
    heights.assign(std::size_t(N) * N, 0.0f);
    for (int iz = 0; iz < N; ++iz) {
      const float z = float(iz - HALF);
      for (int ix = 0; ix < N; ++ix) {
        const float x = float(ix - HALF);
        heights[index(ix, iz)] = height_at(x, z);
      }
    }
    _flatten_plateaus();
  }
  float _ground_noise(float x, float z, const GroundNoise& g) const;
  // What the rim adds at distance e from the land's middle.
  float _rim_mountains(float x, float z, float e, const RimShape& rim) const;
  // What the dunes add where the sand is `sand` (nothing where there is none).
  float _dunes(float x, float z, float sand, const DuneShape& d) const;
  // A land's height the common way: its ground noise, the dunes of `sand`, its hills and its rim
  // round the middle, added in that order.
  float _land_height(float x, float z, const LandShape& land, const std::vector<HillBump>& hills, float sand) const;
  void _carve_pond(const Pond& pond, const PondBowl& bowl);
  // The ground h at distance d from a channel's centre line, cut to its cross-section.
  float _channel(float x, float z, float h, float d, const Channel& c) const;
  // Sets every height to cut(x, z, h) inside the band and keeps it beyond, blending across it.
  template <class F>
  void _carve_inside(const RingBand& band, F&& cut) {
    for (int iz = 0; iz < N; ++iz) {
      const float z = float(iz - HALF);
      for (int ix = 0; ix < N; ++ix) {
        const float x = float(ix - HALF);
        const float keep = band.at(x, z);
        if (keep >= 1.0f) continue;
        float& h = heights[index(ix, iz)];
        h = lerp(cut(x, z, h), h, keep);
      }
    }
  }

  Noise _n_low;
  Noise _n_mid;
  Noise _n_ridge;
  Noise _n_color;

 private:
  void _build_noise_tex();
  void _build_paths();
  vec3 _normal_at_index(int ix, int iz) const;
  std::shared_ptr<Mesh> _chunk_mesh(int cx, int cz) const;
  // Every `step`-th sample: the far copy (6), or the middle level between it and the full mesh (4).
  std::shared_ptr<Mesh> _chunk_mesh_coarse(int cx, int cz, int step = 6) const;
  void _update_terrain_lod(const vec3& eye);
  void _draw_chunk(int cx, int cz);
  void _build_collision();
  void _build_water();
  void _build_water_plane_mesh(int subdivisions);
  void _build_bounds();
  void _build_edge_backdrop();
  void _build_map_image();
  float _h(int ix, int iz) const { return heights[index(ix, iz)]; }

  std::shared_ptr<Material> terrain_material_;
  std::shared_ptr<Material> water_material_;
  MeshInstance3D* water_plane_ = nullptr;
  std::vector<MeshInstance3D*> chunk_nodes_;
  std::vector<MeshInstance3D*> backdrop_nodes_;
  std::vector<std::shared_ptr<Mesh>> chunk_fine_, chunk_coarse_, chunk_mid_;
  std::vector<bool> chunk_is_coarse_, chunk_is_mid_;
  std::vector<float> drawn_heights_;  // the heights the chunks were drawn from
  float lod_distance_ = 0.0f;
  bool lod_afresh_ = false;  // the level changed the distance: the next update decides without the margin
  StaticBody3D* terrain_body_ = nullptr;
  StaticBody3D* water_surface_ = nullptr;
  StaticBody3D* bounds_ = nullptr;
  std::vector<std::uint8_t> depth_bytes_;
  std::shared_ptr<Texture> depth_tex_;
  int water_subdiv_ = 200;
  bool water_walkable_ = false;
};

}  // namespace lum
