// The generation pipeline every world runs: noise texture, heights, water bodies, masks, the
// drawn terrain in chunks, collision, water, bounds and the map picture.

#include <cmath>
#include <cstdio>

#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/render/detail.h"
#include "engine/render/visual.h"
#include "world/world.h"

namespace lum {

namespace {

// The middle level of detail: every fourth sample, a quarter of the full mesh's triangles.
constexpr int MID_STEP = 4;

std::shared_ptr<Texture> grey_texture(const NoiseImage& img) {
  auto image = std::make_shared<Image>(img.width, img.height);
  auto& px = image->data();
  const auto bytes = img.to_bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    px[i * 4 + 0] = px[i * 4 + 1] = px[i * 4 + 2] = bytes[i];
    px[i * 4 + 3] = 255;
  }
  auto tex = std::make_shared<Texture>(image);
  tex->srgb = false;
  tex->repeat = true;
  tex->filter = TextureFilter::Linear;
  return tex;
}

}  // namespace

Task<void> World::generate(LoadProgress progress) {
  auto report = [&](float f, const std::string& text) {
    if (progress) progress(f, text);
  };

  _build_noise_tex();

  report(0.02f, load_texts.hills);
  co_await next_frame();
  _build_heights();

  report(0.18f, load_texts.water);
  co_await next_frame();
  _carve_lake_and_river();

  report(0.26f, load_texts.paths);
  co_await next_frame();
  _build_paths();

  report(0.32f, load_texts.terrain);
  co_await next_frame();
  terrain_material_ = std::make_shared<Material>("terrain");
  terrain_material_->set("noise_tex", noise_tex);
  int built = 0;
  for (int cz = 0; cz < SIZE / CHUNK; ++cz) {
    for (int cx = 0; cx < SIZE / CHUNK; ++cx) {
      char name[32];
      std::snprintf(name, sizeof name, "Terrain_%d_%d", cx, cz);
      // The ground takes the shadows of what stands on it but casts none: its slopes are already
      // shaded by their facing, and a shadow pass over a whole landscape costs more than it shows.
      // The far copy is made now from the same heights, so that near and far always show one ground.
      chunk_fine_.push_back(_chunk_mesh(cx, cz));
      chunk_coarse_.push_back(_chunk_mesh_coarse(cx, cz));
      chunk_mid_.push_back(_chunk_mesh_coarse(cx, cz, MID_STEP));
      chunk_nodes_.push_back(add<MeshInstance3D>(name, chunk_fine_.back()));
      chunk_nodes_.back()->cast_shadows = false;
      if (++built % 10 == 0) {
        report(0.32f + 0.22f * float(built) / 100.0f, load_texts.terrain);
        co_await next_frame();
      }
    }
  }
  drawn_heights_ = heights;
  _build_collision();

  report(0.55f, load_texts.finish);
  co_await next_frame();
  _build_water();
  _build_bounds();
  _build_edge_backdrop();
  _build_map_image();
}

void World::_build_noise_tex() {
  Noise n;
  n.set_frequency(0.02);
  n.set_octaves(3);
  noise_tex = grey_texture(seamless_noise_image(n, 256, 256));
}

void World::_build_paths() {
  const std::size_t count = std::size_t(N) * N;
  path_mask.assign(count, 0.0f);
  town_mask.assign(count, 0.0f);

  constexpr float W = 3.8f;
  for (const PathPolyline& path : paths) {
    for (std::size_t i = 1; i < path.size(); ++i) {
      const vec2 a = path[i - 1], b = path[i];
      const int x0 = std::clamp(int(std::trunc(std::min(a.x, b.x) - W)) + HALF, 0, SIZE);
      const int x1 = std::clamp(int(std::trunc(std::max(a.x, b.x) + W)) + HALF + 1, 0, SIZE);
      const int z0 = std::clamp(int(std::trunc(std::min(a.y, b.y) - W)) + HALF, 0, SIZE);
      const int z1 = std::clamp(int(std::trunc(std::max(a.y, b.y) + W)) + HALF + 1, 0, SIZE);
      for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
          const vec2 p(float(ix - HALF), float(iz - HALF));
          const float jitter = float(_n_mid.sample(3.0 * p.x, 3.0 * p.y)) * 0.6f;
          const float v = 1.0f - smoothstep(1.6f, W, _seg_dist(p, a, b) + jitter);
          float& m = path_mask[index(ix, iz)];
          m = std::max(m, v);
        }
      }
    }
  }

  for (const auto& [id, place] : places) {
    if (!place.is_town()) continue;
    const float r = 0.75f * place.r;
    const vec2 c = place.pos;
    const int x0 = std::clamp(int(std::trunc(c.x - r)) + HALF, 0, SIZE);
    const int x1 = std::clamp(int(std::trunc(c.x + r)) + HALF + 1, 0, SIZE);
    const int z0 = std::clamp(int(std::trunc(c.y - r)) + HALF, 0, SIZE);
    const int z1 = std::clamp(int(std::trunc(c.y + r)) + HALF + 1, 0, SIZE);
    for (int iz = z0; iz <= z1; ++iz) {
      for (int ix = x0; ix <= x1; ++ix) {
        const vec2 q(float(ix - HALF), float(iz - HALF));
        const float jitter = float(_n_mid.sample(2.0 * q.x, 2.0 * q.y)) * 3.0f;
        const float v = 1.0f - smoothstep(0.55f * r, r, glm::length(q - c) + jitter);
        float& m = town_mask[index(ix, iz)];
        m = std::max(m, v);
      }
    }
  }
}

vec3 World::_normal_at_index(int ix, int iz) const {
  auto h = [this](int i, int k) { return _h(std::clamp(i, 0, SIZE), std::clamp(k, 0, SIZE)); };
  return glm::normalize(vec3(h(ix - 1, iz) - h(ix + 1, iz), 2.0f, h(ix, iz - 1) - h(ix, iz + 1)));
}

std::shared_ptr<Mesh> World::_chunk_mesh(int cx, int cz) const {
  constexpr int V = CHUNK / VIS_STEP + 1;  // 31 vertices a side
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  s.positions.reserve(V * V);
  s.normals.reserve(V * V);
  s.colors.reserve(V * V);
  for (int j = 0; j < V; ++j) {
    for (int i = 0; i < V; ++i) {
      const int ix = CHUNK * cx + VIS_STEP * i, iz = CHUNK * cz + VIS_STEP * j;
      const float x = float(ix - HALF), z = float(iz - HALF), h = _h(ix, iz);
      const vec3 n = _normal_at_index(ix, iz);
      s.positions.emplace_back(x, h, z);
      s.normals.push_back(n);
      s.colors.push_back(ground_color(x, z, h, n.y));
    }
  }
  s.indices.reserve((V - 1) * (V - 1) * 6);
  for (int j = 0; j < V - 1; ++j) {
    for (int i = 0; i < V - 1; ++i) {
      const std::uint32_t a = std::uint32_t(j * V + i), b = a + 1, c = a + V, d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
    }
  }
  s.material = terrain_material_;
  mesh->changed();
  return mesh;
}

// A chunk seen from afar: every sixth sample (or every fourth, a level between), with a skirt
// hanging 3 m down its rim (both sides) so that no crack shows where it meets a finer neighbour.
std::shared_ptr<Mesh> World::_chunk_mesh_coarse(int cx, int cz, int step) const {
  const int STEP = CHUNK % step == 0 ? step : 6, V = CHUNK / STEP + 1;
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  auto vertex = [&](int i, int j) {
    const int ix = CHUNK * cx + STEP * i, iz = CHUNK * cz + STEP * j;
    const float x = float(ix - HALF), z = float(iz - HALF), h = _h(ix, iz);
    const vec3 n = _normal_at_index(ix, iz);
    s.positions.emplace_back(x, h, z);
    s.normals.push_back(n);
    s.colors.push_back(ground_color(x, z, h, n.y));
  };
  for (int j = 0; j < V; ++j)
    for (int i = 0; i < V; ++i) vertex(i, j);
  for (int j = 0; j < V - 1; ++j) {
    for (int i = 0; i < V - 1; ++i) {
      const std::uint32_t a = std::uint32_t(j * V + i), b = a + 1, c = a + V, d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
    }
  }
  auto skirt = [&](std::uint32_t a, std::uint32_t b) {
    const auto base = std::uint32_t(s.positions.size());
    for (std::uint32_t k : {a, b}) {
      s.positions.push_back(s.positions[k] - vec3(0.0f, 3.0f, 0.0f));
      s.normals.push_back(s.normals[k]);
      s.colors.push_back(s.colors[k]);
    }
    s.indices.insert(s.indices.end(), {a, b, base, b, base + 1, base, a, base, b, b, base, base + 1});
  };
  for (int k = 0; k < V - 1; ++k) {
    const auto u = std::uint32_t(k);
    skirt(u, u + 1);
    skirt(std::uint32_t((V - 1) * V) + u, std::uint32_t((V - 1) * V) + u + 1);
    skirt(u * V, (u + 1) * V);
    skirt(u * V + V - 1, (u + 1) * V + V - 1);
  }
  s.material = terrain_material_;
  mesh->changed();
  return mesh;
}

void World::_update_terrain_lod(const vec3& eye) {
  if (chunk_nodes_.empty()) return;
  chunk_is_coarse_.resize(chunk_nodes_.size(), false);  // generation may still be adding chunks
  chunk_is_mid_.resize(chunk_nodes_.size(), false);
  constexpr int PER_SIDE = SIZE / CHUNK;
  const bool middle = terrain_middle_level();
  for (std::size_t k = 0; k < chunk_nodes_.size(); ++k) {
    bool coarse = false, mid = false;
    if (lod_distance_ > 0.0f) {
      const float x0 = float(int(k) % PER_SIDE * CHUNK - HALF), z0 = float(int(k) / PER_SIDE * CHUNK - HALF);
      const float dx = std::max({x0 - eye.x, 0.0f, eye.x - (x0 + float(CHUNK))});
      const float dz = std::max({z0 - eye.z, 0.0f, eye.z - (z0 + float(CHUNK))});
      const float d = std::sqrt(dx * dx + dz * dz);
      // A margin either way keeps a chunk at the border from switching back and forth.
      coarse = chunk_is_coarse_[k] && !lod_afresh_ ? d > lod_distance_ - 8.0f : d > lod_distance_;
      const float mid_from = 0.5f * lod_distance_;
      mid = middle && !coarse && k < chunk_mid_.size() &&
            (chunk_is_mid_[k] && !lod_afresh_ ? d > mid_from - 8.0f : d > mid_from);
    }
    if (coarse == chunk_is_coarse_[k] && mid == chunk_is_mid_[k]) continue;
    chunk_is_coarse_[k] = coarse;
    chunk_is_mid_[k] = mid;
    chunk_nodes_[k]->mesh = coarse ? chunk_coarse_[k] : mid ? chunk_mid_[k] : chunk_fine_[k];
  }
  lod_afresh_ = false;
}

void World::_draw_chunk(int cx, int cz) {
  const std::size_t k = std::size_t(cz) * (SIZE / CHUNK) + std::size_t(cx);
  chunk_fine_[k] = _chunk_mesh(cx, cz);
  chunk_coarse_[k] = _chunk_mesh_coarse(cx, cz);
  if (k < chunk_mid_.size()) chunk_mid_[k] = _chunk_mesh_coarse(cx, cz, MID_STEP);
  const bool mid = k < chunk_is_mid_.size() && chunk_is_mid_[k] && k < chunk_mid_.size();
  chunk_nodes_[k]->mesh = chunk_is_coarse_[k] ? chunk_coarse_[k] : mid ? chunk_mid_[k] : chunk_fine_[k];
}

int World::refresh_terrain() {
  if (chunk_nodes_.empty() || heights.size() != drawn_heights_.size()) return 0;
  chunk_is_coarse_.resize(chunk_nodes_.size(), false);
  int redrawn = 0;
  for (int cz = 0; cz < SIZE / CHUNK; ++cz) {
    for (int cx = 0; cx < SIZE / CHUNK; ++cx) {
      // One sample beyond the rim too: the rim's normals read it.
      const int x0 = std::max(CHUNK * cx - 1, 0), x1 = std::min(CHUNK * (cx + 1) + 1, SIZE);
      const int z0 = std::max(CHUNK * cz - 1, 0), z1 = std::min(CHUNK * (cz + 1) + 1, SIZE);
      bool changed = false;
      for (int iz = z0; iz <= z1 && !changed; ++iz)
        for (int ix = x0; ix <= x1 && !changed; ++ix) changed = heights[index(ix, iz)] != drawn_heights_[index(ix, iz)];
      if (!changed) continue;
      _draw_chunk(cx, cz);
      ++redrawn;
    }
  }
  if (redrawn > 0) drawn_heights_ = heights;
  return redrawn;
}

void World::process(double) {
  if (lod_distance_ <= 0.0f || chunk_nodes_.empty()) return;
  if (const Camera3D* cam = Camera3D::current(tree())) _update_terrain_lod(cam->global_position());
}

void World::_build_collision() {
  // The body sits at the origin, so the grid's centre sample (300, 300) lies under (0, 0).
  terrain_body_ = add<StaticBody3D>("TerrainBody");
  terrain_body_->set_collision_layer(1);
  terrain_body_->add_height_field(N, N, heights);
}

void World::_build_water() {
  depth_bytes_.resize(std::size_t(N) * N);
  auto depth = std::make_shared<Image>(N, N);
  auto& px = depth->data();
  for (std::size_t i = 0; i < depth_bytes_.size(); ++i) {
    const auto b = std::uint8_t(std::trunc(std::clamp(-heights[i] / 10.0f, 0.0f, 1.0f) * 255.0f));
    depth_bytes_[i] = b;
    px[i * 4 + 0] = px[i * 4 + 1] = px[i * 4 + 2] = b;
    px[i * 4 + 3] = 255;
  }
  depth_tex_ = std::make_shared<Texture>(depth);
  depth_tex_->srgb = false;
  depth_tex_->repeat = false;
  depth_tex_->filter = TextureFilter::Linear;

  water_material_ = std::make_shared<Material>("water");
  // Clear in the shallows, so the bed shows through.
  water_material_->blend = BlendMode::Alpha;
  water_material_->set("depth_map", depth_tex_);
  water_material_->set("noise_tex", noise_tex);
  water_material_->set("world_rect", vec4(-float(HALF) - 0.5f, -float(HALF) - 0.5f, float(N), float(N)));

  water_plane_ = add<MeshInstance3D>("Water");
  water_plane_->cast_shadows = false;
  water_plane_->set_position(vec3(0.0f, WATER_LEVEL, 0.0f));
  water_plane_->material_override = water_material_;
  _build_water_plane_mesh(200);

  add_to_group("quality");

  water_surface_ = add<StaticBody3D>("WaterSurface");
  water_surface_->set_collision_layer(0);
  water_surface_->set_collision_mask(0);
  water_surface_->add_box(vec3(0.0f, WATER_LEVEL - 0.2f, 0.0f), vec3(float(SIZE), 0.4f, float(SIZE)));
  water_walkable_ = false;
}

void World::_build_water_plane_mesh(int subdivisions) {
  water_subdiv_ = subdivisions;
  const int V = subdivisions + 1;
  const float step = float(SIZE) / float(subdivisions);
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  s.positions.reserve(std::size_t(V) * V);
  s.normals.assign(std::size_t(V) * V, vec3(0, 1, 0));
  for (int j = 0; j < V; ++j)
    for (int i = 0; i < V; ++i) s.positions.emplace_back(-float(HALF) + step * float(i), 0.0f, -float(HALF) + step * float(j));
  s.indices.reserve(std::size_t(subdivisions) * subdivisions * 6);
  for (int j = 0; j < subdivisions; ++j) {
    for (int i = 0; i < subdivisions; ++i) {
      const std::uint32_t a = std::uint32_t(j * V + i), b = a + 1, c = a + std::uint32_t(V), d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
    }
  }
  s.material = water_material_;
  mesh->changed();
  water_plane_->mesh = mesh;
}

// --- beyond the edge

namespace {
// Outward distances of the backdrop's rings: fine near the edge, where it meets the terrain.
constexpr float BACKDROP_RINGS[] = {0.0f, 4.0f, 10.0f, 20.0f, 36.0f, 60.0f, 95.0f};
constexpr int BACKDROP_RING_COUNT = int(sizeof BACKDROP_RINGS / sizeof BACKDROP_RINGS[0]);
}  // namespace

float World::backdrop_height(float x, float z, float o) const {
  // The highest edge sample within a reach that widens outward closes any notch the heights cut
  // into the edge; the ground keeps rising a little beyond, so the world ends in a slope.
  const int ix = std::clamp(int(std::lround(x)) + HALF, 0, SIZE);
  const int iz = std::clamp(int(std::lround(z)) + HALF, 0, SIZE);
  const bool along_x = iz == 0 || iz == SIZE, along_z = ix == 0 || ix == SIZE;  // a corner: both
  const int reach = int(std::ceil(std::min(1.6f * o, 40.0f)));
  float h = _h(ix, iz);
  for (int k = -reach; k <= reach; ++k) {
    if (along_x) h = std::max(h, _h(std::clamp(ix + k, 0, SIZE), iz));
    if (along_z) h = std::max(h, _h(ix, std::clamp(iz + k, 0, SIZE)));
  }
  if (o <= 0.0f) return _h(ix, iz);
  const float t = std::min(o / 95.0f, 1.0f);
  h += 0.2f * o + 8.0f * t * (0.5f * float(_n_ridge.sample(0.7 * x + 3.0 * o, 0.7 * z - 2.0 * o)) + 0.5f);
  return std::max(h, WATER_LEVEL + 1.2f);
}

void World::_build_edge_backdrop() {
  auto material = std::make_shared<Material>(*terrain_material_);
  material->cull = CullMode::Disabled;  // seen from inside and, over a low edge, from above
  // One strip per side, from corner to corner plus the corner square beyond, so that the
  // four meet; each its own object, so the renderer culls the sides out of view.
  constexpr int STEP = VIS_STEP;
  const float half = float(HALF);
  for (int side = 0; side < 4; ++side) {
    // The edge point at along-coordinate u, and the outward direction.
    const vec2 out = side == 0 ? vec2(0, -1) : side == 1 ? vec2(0, 1) : side == 2 ? vec2(-1, 0) : vec2(1, 0);
    const vec2 along = vec2(std::abs(out.y), std::abs(out.x));
    const float reach_end = BACKDROP_RINGS[BACKDROP_RING_COUNT - 1];
    // Along samples: every 2 m over the side, then the corner squares to the rings' end.
    // The north and south strips carry the corner squares.
    const bool corners = side < 2;
    std::vector<float> us;
    if (corners)
      for (float u = -half - reach_end; u < -half; u += 12.0f) us.push_back(u);
    for (int i = 0; i <= SIZE; i += STEP) us.push_back(float(i) - half);
    if (corners) {
      for (float u = half + 12.0f; u < half + reach_end; u += 12.0f) us.push_back(u);
      us.push_back(half + reach_end);
    }

    Surface s;  // the whole strip's grid, cut into drawn pieces below
    const int U = int(us.size());
    for (int r = 0; r < BACKDROP_RING_COUNT; ++r) {
      for (int i = 0; i < U; ++i) {
        const float u = us[std::size_t(i)];
        const float uc = std::clamp(u, -half, half);
        const vec2 edge = along * uc + out * half;
        // Past a corner the point lies beyond the neighbouring side too: its distance counts.
        const float o = std::max(BACKDROP_RINGS[r], std::abs(u) - half);
        const vec2 p = along * u + out * (half + BACKDROP_RINGS[r]);
        const float h = backdrop_height(edge.x, edge.y, o);
        s.positions.emplace_back(p.x, h, p.y);
      }
    }
    s.normals.assign(s.positions.size(), vec3(0, 1, 0));
    s.colors.resize(s.positions.size());
    for (int r = 0; r < BACKDROP_RING_COUNT; ++r) {
      for (int i = 0; i < U; ++i) {
        const auto at = [&](int ii, int rr) {
          return s.positions[std::size_t(std::clamp(rr, 0, BACKDROP_RING_COUNT - 1) * U + std::clamp(ii, 0, U - 1))];
        };
        vec3 n = glm::cross(at(i + 1, r) - at(i - 1, r), at(i, r + 1) - at(i, r - 1));
        if (glm::length(n) < 1e-6f) n = vec3(0, 1, 0);
        n = glm::normalize(n);
        if (n.y < 0.0f) n = -n;
        const std::size_t k = std::size_t(r * U + i);
        s.normals[k] = n;
        // The edge ring keeps the ground's own colour, so that the seam does not show; beyond
        // it the slopes are the rock of a steep face there, a little darker outward.
        const vec3& q = s.positions[std::size_t(i)];
        const vec2 e = glm::clamp(vec2(q.x, q.z), vec2(-half), vec2(half));
        const int ex = int(std::lround(e.x)) + HALF, ez = int(std::lround(e.y)) + HALF;
        const Color c = ground_color(e.x, e.y, _h(ex, ez), r == 0 ? _normal_at_index(ex, ez).y : 0.7f);
        const float dark = 1.0f - 0.12f * float(r) / float(BACKDROP_RING_COUNT - 1);
        s.colors[k] = Color(c.r * dark, c.g * dark, c.b * dark, 1.0f);
      }
    }
    // Cut into pieces some 150 m long, so that the view draws only the pieces in front of it.
    static const char* names[] = {"North", "South", "West", "East"};
    constexpr int PIECE = 75;
    for (int c0 = 0, k = 0; c0 + 1 < U; c0 += PIECE, ++k) {
      const int c1 = std::min(U - 1, c0 + PIECE), cols = c1 - c0 + 1;
      auto piece = std::make_shared<Mesh>();
      Surface& ps = piece->add_surface();
      for (int r = 0; r < BACKDROP_RING_COUNT; ++r)
        for (int i = c0; i <= c1; ++i) {
          const std::size_t from = std::size_t(r * U + i);
          ps.positions.push_back(s.positions[from]);
          ps.normals.push_back(s.normals[from]);
          ps.colors.push_back(s.colors[from]);
        }
      for (int r = 0; r + 1 < BACKDROP_RING_COUNT; ++r)
        for (int i = 0; i + 1 < cols; ++i) {
          const std::uint32_t a = std::uint32_t(r * cols + i), b = a + 1, c = a + std::uint32_t(cols), d = c + 1;
          ps.indices.insert(ps.indices.end(), {a, b, c, b, d, c});
        }
      ps.material = material;
      piece->changed();
      char name[40];
      std::snprintf(name, sizeof name, "EdgeBackdrop%s_%d", names[side], k);
      auto* node = add<MeshInstance3D>(name, piece);
      node->cast_shadows = false;
      backdrop_nodes_.push_back(node);
    }
  }
}

void World::_build_bounds() {
  bounds_ = add<StaticBody3D>("Bounds");
  bounds_->set_collision_layer(1);
  const float c = float(HALF) - 8.0f;
  const vec3 x_side(4.0f, 400.0f, 620.0f), z_side(620.0f, 400.0f, 4.0f);
  bounds_->add_box(vec3(c, 0.0f, 0.0f), x_side);
  bounds_->add_box(vec3(-c, 0.0f, 0.0f), x_side);
  bounds_->add_box(vec3(0.0f, 0.0f, c), z_side);
  bounds_->add_box(vec3(0.0f, 0.0f, -c), z_side);
}

void World::_build_map_image() {
  constexpr int M = 300;
  map_image = std::make_shared<Image>(M, M);
  const vec3 shallow(0.36f, 0.74f, 0.86f), deep(0.14f, 0.4f, 0.66f);
  for (int py = 0; py < M; ++py) {
    for (int px = 0; px < M; ++px) {
      const float x = float(2 * px - 299), z = float(2 * py - 299);
      const float h = get_height(x, z);
      vec3 c;
      if (h < WATER_LEVEL) {
        c = lerp(shallow, deep, smoothstep(0.0f, 6.0f, -h));
      } else {
        const vec3 n = get_normal(x, z);
        c = vec3(ground_color(x, z, h, n.y)) * std::clamp(0.85f - 0.6f * n.x - 0.6f * n.z, 0.6f, 1.15f);
      }
      map_image->set_pixel(px, py, Color(glm::clamp(c, vec3(0.0f), vec3(1.0f)), 1.0f));
    }
  }
  map_texture = std::make_shared<Texture>(map_image);
  map_texture->repeat = false;
  map_texture->filter = TextureFilter::Linear;
}

void World::refresh_collision() {
  if (terrain_body_ && !heights.empty()) terrain_body_->set_height_field_heights(0, heights);
}

}  // namespace lum
