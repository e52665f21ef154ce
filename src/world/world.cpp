// World: queries, setters, the editing helpers, the default hooks and the ground colour.

#include "world/world.h"

#include <cassert>
#include <cmath>

#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/render/detail.h"
#include "engine/render/visual.h"

namespace lum {

// --- PlaceTable

PlaceTable::PlaceTable(std::initializer_list<Entry> entries) {
  // Entries go through set, so an id listed twice keeps its first position but takes the last
  // definition.
  for (const auto& e : entries) set(e.first, e.second);
}

void PlaceTable::set(const std::string& id, PlaceDef def) {
  // A known id is overwritten where it stands, which keeps ids unique and the order of entries
  // unchanged; only a new id goes to the end.
  for (auto& e : entries_) {
    if (e.first == id) {
      e.second = std::move(def);
      return;
    }
  }
  entries_.emplace_back(id, std::move(def));
}

const PlaceDef* PlaceTable::find(std::string_view id) const {
  for (const auto& e : entries_)
    if (e.first == id) return &e.second;
  return nullptr;
}

const PlaceDef& PlaceTable::at(std::string_view id) const {
  const PlaceDef* d = find(id);
  // The id must be in the table. Code that cannot be sure of that should call find and test for
  // null.
  assert(d && "unknown place id");
  return *d;
}

// --- construction

World::World(std::string name) : Node3D(std::move(name)) {
  // The seeds are fixed, so the same coordinates give the same noise in every run.
  _n_low.set_seed(1207);
  _n_low.set_frequency(0.0045);
  _n_low.set_octaves(3);
  _n_mid.set_seed(33);
  _n_mid.set_frequency(0.02);
  _n_mid.set_octaves(2);
  _n_ridge.set_seed(902);
  _n_ridge.set_frequency(0.012);
  _n_ridge.set_octaves(3);
  _n_ridge.set_fractal(Noise::Fractal::ridged);
  _n_color.set_seed(77);
  _n_color.set_frequency(0.018);
  // The hook is shared beyond this object and captures this, so it carries an owner mark that the
  // destructor checks.
  detail_refresh() = {this, [this] {
                        if (const Camera3D* cam = tree() ? Camera3D::current(tree()) : nullptr)
                          if (lod_distance_ > 0.0f) _update_terrain_lod(cam->global_position());
                      }};
}

World::~World() {
  // Clears the hook only while it is still ours; a world constructed later may have replaced it,
  // and its hook must survive.
  if (detail_refresh().owner == this) detail_refresh() = {};
}

// --- queries

int World::nearest_sample(float v) {
  // World coordinates are centred while samples count from 0, hence the shift by HALF. The clamp
  // gives positions outside the map the border sample; SIZE itself is a valid index.
  long n = std::lround(v + float(HALF));
  return int(std::clamp<long>(n, 0, SIZE));
}

float World::get_height(float x, float z) const {
  if (heights.empty()) return 0.0f;
  // Stopping just short of SIZE keeps ix + 1 and iz + 1 within the last sample, even at or beyond
  // the edge.
  const float fx = std::clamp(x + float(HALF), 0.0f, float(SIZE) - 0.001f);
  const float fz = std::clamp(z + float(HALF), 0.0f, float(SIZE) - 0.001f);
  const int ix = int(fx), iz = int(fz);
  const float tx = fx - float(ix), tz = fz - float(iz);
  // Bilinear blend: with corners 2 and 6 on one row, 4 and 8 on the next, tx 0.25 and tz 0.5, a is
  // 3, b is 5 and the height is 4.
  const float a = lerp(_h(ix, iz), _h(ix + 1, iz), tx);
  const float b = lerp(_h(ix, iz + 1), _h(ix + 1, iz + 1), tx);
  return lerp(a, b, tz);
}

vec3 World::get_normal(float x, float z) const {
  // Height differences are taken across two units, which is why the up-component is 2. Ground
  // rising 1 per unit along x gives (-2, 2, 0), a 45 degree slope.
  const vec3 n(get_height(x - 1, z) - get_height(x + 1, z), 2.0f, get_height(x, z - 1) - get_height(x, z + 1));
  return glm::normalize(n);
}

float World::path_at(float x, float z) const {
  if (path_mask.empty()) return 0.0f;
  return path_mask[index(nearest_sample(x), nearest_sample(z))];
}

float World::town_at(float x, float z) const {
  if (town_mask.empty()) return 0.0f;
  return town_mask[index(nearest_sample(x), nearest_sample(z))];
}

vec3 World::place_pos(std::string_view id) const {
  const vec2 p = place_xz(id);
  return ground(p.x, p.y);
}

// --- setters

void World::set_water_walkable(bool on) {
  if (!water_surface_) return;
  water_walkable_ = on;
  water_surface_->set_collision_layer(on ? 1u : 0u);
}

void World::set_storm(float v) {
  if (water_material_) water_material_->set("storm", v);
}

void World::set_night(float v) {
  if (water_material_) water_material_->set("night", v);
}

void World::set_water_tint(const Color& c, float t) {
  if (!water_material_) return;
  const vec3 rgb(c);
  water_material_->set("shallow_color", lerp(SHALLOW_WATER, rgb, t));
  // The deep colour moves toward a darkened tint, so deep water stays distinct from the shallows.
  // Both blends start from the constants, so repeated calls do not accumulate and t = 0 restores
  // them.
  water_material_->set("deep_color", lerp(DEEP_WATER_COLOR, rgb * 0.65f, t));
}

void World::set_flood_level(float y) {
  if (!water_plane_) return;
  flood_level = y;
  water_plane_->set_position(vec3(0.0f, WATER_LEVEL + y, 0.0f));
  // The shader value saturates: a rise of 1.5 gives 0.5, and 3 or more gives 1.
  water_material_->set("flood", std::clamp(y / 3.0f, 0.0f, 1.0f));
}

void World::apply_quality(const std::string& level) {
  if (!water_plane_) return;
  int subdiv = 0;
  const float lod_before = lod_distance_;
  if (level == "baixa") {
    subdiv = 80;
    lod_distance_ = 110.0f;
  } else if (level == "media") {
    subdiv = 120;
    lod_distance_ = 170.0f;
  } else if (level == "alta") {
    subdiv = 200;
    // Zero switches distance-based terrain detail off.
    lod_distance_ = 0.0f;
  } else {
    return;
  }
  if (subdiv != water_subdiv_) _build_water_plane_mesh(subdiv);
  // A chunk near the new distance must not keep the state the old one left it in.
  if (lod_distance_ != lod_before) lod_afresh_ = true;
  // The detail hook does nothing at distance zero, so the chunks have to be updated here once.
  if (lod_distance_ <= 0.0f) _update_terrain_lod(vec3(0.0f));
}

// --- editing helpers

float World::_raw(vec2 p) const {
  if (heights.empty()) return 0.0f;
  return _h(nearest_sample(p.x), nearest_sample(p.y));
}

void World::_apply_local(vec2 center, float radius, const std::function<float(float, float, float)>& fn) {
  // The bounds cover every sample within the radius but form a square, so fn must return h
  // unchanged where its own shape ends. The heights must already be filled.
  const int x0 = std::clamp(int(std::trunc(center.x - radius)) + HALF, 0, SIZE);
  const int x1 = std::clamp(int(std::trunc(center.x + radius)) + HALF + 1, 0, SIZE);
  const int z0 = std::clamp(int(std::trunc(center.y - radius)) + HALF, 0, SIZE);
  const int z1 = std::clamp(int(std::trunc(center.y + radius)) + HALF + 1, 0, SIZE);
  for (int iz = z0; iz <= z1; ++iz) {
    for (int ix = x0; ix <= x1; ++ix) {
      float& h = heights[index(ix, iz)];
      h = fn(float(ix - HALF), float(iz - HALF), h);
    }
  }
}

void World::_flatten_plateaus() {
  for (const auto& [id, p] : places) {
    if (!p.plateau) continue;
    // The target is read before the edit starts, because the edit changes the centre sample too.
    const float target = std::max(_raw(p.pos), 2.6f);
    const vec2 c = p.pos;
    const float r = p.r;
    _apply_local(c, r, [&](float x, float z, float h) {
      const float d = glm::length(vec2(x, z) - c);
      // Full weight inside 0.55 r, none at r: with r = 20 the ground is level to 11, half blended
      // at 15.5 and untouched from 20.
      return lerp(h, target, smoothstep(r, 0.55f * r, d));
    });
  }
}

void World::_ramp_path(const std::vector<vec2>& points, float half_w, float fade) {
  if (points.size() < 2) return;
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
  if (total <= 0.0f) return;
  // Both end heights are taken before any segment is edited, so the grade does not depend on its
  // own changes.
  const float h0 = _raw(points.front());
  const float h1 = _raw(points.back());
  float run = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const vec2 a = points[i - 1], b = points[i];
    const vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float s = std::sqrt(len2);
    // Heights follow the length walked, not the point count: from 2 to 10 over segments of 100 and
    // 300, the second starts at 4.
    const float ha = lerp(h0, h1, run / total);
    const float hb = lerp(h0, h1, (run + s) / total);
    run += s;
    // Repeated points have no direction, and the projection below divides by len2.
    if (len2 <= 0.0f) continue;
    // The grade fades out over 15 % of the segment beyond each end; the edited square must reach
    // that far too, or a long segment would leave a step where the square cuts the fade off.
    const float radius = 0.65f * s + half_w + fade;
    _apply_local((a + b) * 0.5f, radius, [&](float x, float z, float h) {
      const vec2 p(x, z);
      const float t = glm::dot(p - a, ab) / len2;
      if (t < -0.15f || t > 1.15f) return h;
      // Beyond an end the grade holds that end's height, and lat becomes the distance to the end
      // point, which rounds the tip.
      const float tc = std::clamp(t, 0.0f, 1.0f);
      const float lat = glm::length(p - (a + ab * tc));
      const float w = smoothstep(half_w + fade, half_w, lat) * smoothstep(-0.15f, 0.0f, t) * smoothstep(1.15f, 1.0f, t);
      return lerp(h, lerp(ha, hb, tc), w);
    });
  }
}

float World::_seg_dist(vec2 p, vec2 a, vec2 b) {
  const vec2 ab = b - a;
  // The floor on the divisor lets a segment of zero length act as a point.
  const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 0.0001f), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

// --- default hooks: a plain land of low noise hills, no open water, nowhere dry

float World::dryness(float, float) const { return 0.0f; }

float World::lake_distance(float, float) const { return NO_WATER; }

void World::_build_heights() {
  _build_heights_from([this](float x, float z) { return _ground_noise(x, z, {6.0f, 7.0f, 1.4f}); });
}

void World::_carve_lake_and_river() {}

// --- ground colour, shared by every world (a phase world may blend over it)

Color World::ground_color(float x, float z, float h, float ny) const {
  // Layers are blended in order, each over the result so far, so reordering them changes which
  // ground wins.
  auto toward = [](vec3 c, vec3 d, float t) { return c + (d - c) * t; };
  const float n = 0.5f * float(_n_color.sample(x, z)) + 0.5f;
  vec3 c = toward(C_GRASS_A, C_GRASS_B, smoothstep(0.35f, 0.65f, n));
  const float dry = dryness(x, z);
  c = toward(c, C_DRY, std::clamp(1.4f * dry, 0.0f, 1.0f));
  c = toward(c, C_DESERT, smoothstep(0.55f, 0.95f, dry));
  c = toward(c, toward(C_DRY, C_ROCK_WARM, 0.4f), 0.6f * smoothstep(26, 46, h));
  if (h < 1.7f) c = toward(c, C_BEACH, smoothstep(1.7f, 0.7f, h));
  if (h < -0.2f) c = toward(c, C_WET, smoothstep(-0.2f, -2.8f, h));
  // Rock starts at ny 0.86, about 31 degrees of slope, and is complete at 0.7, about 46 degrees.
  c = toward(c, toward(C_ROCK, C_ROCK_WARM, dry), smoothstep(0.86f, 0.7f, ny));
  const float tm = town_at(x, z);
  // Nearly all town: a quarter of grass left under it turned the plaza khaki, olive at dawn.
  if (tm > 0.0f) c = toward(c, C_TOWN, 0.92f * tm);
  const float pm = path_at(x, z);
  // Paths come last so they show over town ground, but not on ground at or below 0.4.
  if (pm > 0.0f && h > 0.4f) c = toward(c, C_PATH, 0.92f * pm);
  return Color(c, 1.0f);
}

Color World::_finish_ground(vec3 c, float x, float z, float h, float ny, const GroundFinish& f, vec3 wet) const {
  // The caller's wet_top should lie above wet_full: the blend starts at zero at the top, so no
  // seam shows there.
  if (h < f.wet_top) c = lerp(c, wet, smoothstep(f.wet_top, f.wet_full, h));
  if (h < -0.2f) c = lerp(c, C_WET, smoothstep(-0.2f, f.deep_full, h));
  c = lerp(c, C_ROCK_WARM, smoothstep(0.86f, 0.7f, ny));
  const float tm = town_at(x, z);
  // The lower weights here and for the road let more of the caller's base colour through than
  // ground_color does.
  if (tm > 0.0f) c = lerp(c, f.trampled, 0.6f * tm);
  const float pm = path_at(x, z);
  if (pm > 0.0f && h > 0.4f) c = lerp(c, f.road, 0.7f * pm);
  return Color(c, 1.0f);
}

}  // namespace lum
