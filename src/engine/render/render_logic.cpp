/*
 * Works out what is drawn, in which order and under which light, on plain data and without
 * touching GL. collect_scene() gathers nodes from the tree; the culling functions turn item keys
 * into lists of indices, which order_opaque() then rearranges, so those indices hold only while
 * the key array stays unchanged. The cascade functions chain as well: split distances bound the
 * slices, their corners feed fit_cascade(), and a frustum taken from the fitted matrix can cull
 * the casters.
 */
#include "engine/render/render_logic.h"

#include <algorithm>
#include <cmath>

#include "engine/render/light.h"
#include "engine/render/visual.h"

namespace lum {

Frustum Frustum::from_matrix(const mat4& m) {
  // Gribb and Hartmann: rows of the matrix combined (glm indexes [column][row]).
  auto row = [&](int r) { return vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  Frustum f;
  vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A point is inside the clip volume when -w <= x, y, z <= w; x >= -w becomes row3 + row0 >= 0,
  // and so on for the other five.
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& p : f.planes) {
    float l = glm::length(vec3(p));
    // Unit normals make the plane equation a distance in world units, which intersects_sphere()
    // compares with the radius.
    if (l > 0) p /= l;
  }
  return f;
}

bool Frustum::intersects(const AABB& b) const {
  if (!b.valid) return false;
  for (const vec4& p : planes) {
    // The box corner farthest along the plane normal.
    vec3 v(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
    // If even this corner is behind the plane, the whole box is.
    if (glm::dot(vec3(p), v) + p.w < 0) return false;
  }
  return true;
}

bool Frustum::intersects_sphere(const vec3& c, float r) const {
  for (const vec4& p : planes) {
    if (glm::dot(vec3(p), c) + p.w < -r) return false;
  }
  return true;
}

std::vector<float> cascade_split_distances(float near, float max_distance, int count, float lambda) {
  count = std::max(1, count);
  // The logarithmic split divides by near and needs a range above it, so both ends are clamped
  // first.
  near = std::max(near, 0.001f);
  max_distance = std::max(max_distance, near * 1.001f);
  std::vector<float> d(static_cast<std::size_t>(count));
  for (int i = 1; i <= count; ++i) {
    float t = float(i) / float(count);
    float lg = near * std::pow(max_distance / near, t);
    float un = near + (max_distance - near) * t;
    // For near 1, far 100, two cascades and lambda 0.8, the first split mixes 10 (logarithmic)
    // with 50.5 (even): 8 + 10.1 = 18.1.
    d[std::size_t(i - 1)] = lambda * lg + (1.0f - lambda) * un;
  }
  // Set exactly, so that rounding in pow cannot leave a gap before the far end.
  d.back() = max_distance;
  return d;
}

std::array<vec3, 8> frustum_slice_corners(const Transform3D& cam, float fov_y, float aspect, float d0, float d1) {
  std::array<vec3, 8> c{};
  float t = std::tan(fov_y * 0.5f);
  // Normalised so that a scaled camera node does not stretch the slice.
  vec3 x = glm::normalize(cam.basis[0]), y = glm::normalize(cam.basis[1]), z = glm::normalize(cam.basis[2]);
  int k = 0;
  for (float d : {d0, d1}) {
    float hy = d * t, hx = hy * aspect;
    for (int sy = -1; sy <= 1; sy += 2) {
      for (int sx = -1; sx <= 1; sx += 2) c[std::size_t(k++)] = cam.origin - z * d + x * (hx * float(sx)) + y * (hy * float(sy));
    }
  }
  return c;
}

CascadeFit fit_cascade(const std::array<vec3, 8>& corners, const vec3& light_dir, int resolution, float caster_reach) {
  CascadeFit f;
  vec3 center(0.0f);
  for (const vec3& p : corners) center += p;
  center /= 8.0f;
  float r = 0.0f;
  for (const vec3& p : corners) r = std::max(r, glm::length(p - center));
  // Turning the camera leaves the corner distances alike except for rounding noise, which the step
  // of 1/16 absorbs: 10.03 becomes 10.0625.
  r = std::ceil(r * 16.0f) / 16.0f;  // steadier size frame to frame
  vec3 dir = glm::normalize(light_dir);
  // Up must not be parallel to the view direction, so a nearly vertical light uses z instead.
  vec3 up = std::abs(dir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
  // Light space axes: look along dir.
  Transform3D basis_only = Transform3D::looking_at(vec3(0.0f), dir, up);
  // This is a rotation about the world origin, so the texel grid stays fixed in the world while
  // the light's direction, radius and resolution hold. A view placed at the slice's centre would
  // move the grid with the camera.
  mat4 rot = basis_only.affine_inverse().to_mat4();
  // Snap the centre to whole texels in light space.
  float texel = 2.0f * r / float(std::max(1, resolution));
  vec4 lc = rot * vec4(center, 1.0f);
  // Only x and y are snapped, as z is depth and does not shift texels sideways. A radius of 16 at
  // resolution 2048 gives texels of 1/64.
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  vec3 snapped = vec3(glm::inverse(rot) * lc);
  float back = r + caster_reach;
  vec3 eye = snapped - dir * back;
  f.view = Transform3D::looking_at(eye, snapped, up).affine_inverse().to_mat4();
  // The eye sits r + caster_reach before the centre, so the depth range runs from there to r
  // behind the centre.
  f.proj = glm::ortho(-r, r, -r, r, 0.0f, back + r);
  f.view_proj = f.proj * f.view;
  f.radius = r;
  f.texel_world = texel;
  f.center = snapped;
  return f;
}

void sort_back_to_front(std::vector<SortItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.distance > b.distance;
  });
}

bool visibility_range_hidden(bool hidden_before, float distance, float end, float margin) {
  if (end <= 0.0f) return false;
  // With end 100 and margin 10, a shown object hides at 100 and a hidden one returns only below
  // 90; in between it keeps its state.
  if (hidden_before) return !(distance < end - std::max(0.0f, margin));
  return distance >= end;
}

bool visibility_range_update(RangeState& state, float distance, float end, float margin) {
  if (state.end != end) {
    state.end = end;
    // Passing false drops the old state, so an object inside the margin of the new end starts out
    // shown.
    state.hidden = visibility_range_hidden(false, distance, end, margin);
  } else {
    state.hidden = visibility_range_hidden(state.hidden, distance, end, margin);
  }
  return state.hidden;
}

void nearest_point_lights(const AABB& box, const std::vector<PointLightRef>& lights, int max_count,
                          std::vector<int>& out) {
  out.clear();
  if (!box.valid || max_count <= 0) return;
  // Small fixed buffer: objects take only a few lights.
  std::array<std::pair<float, int>, 16> best{};
  int n = 0;
  // The buffer holds 16, so a larger max_count still yields at most 16 lights.
  int cap = std::min(max_count, 16);
  for (int i = 0; i < int(lights.size()); ++i) {
    const auto& l = lights[std::size_t(i)];
    // The reach test uses the point of the box closest to the light, while the ranking below uses
    // the box's centre, which still tells lights inside the box apart.
    vec3 q = glm::clamp(l.position, box.min, box.max);
    float d2 = glm::dot(q - l.position, q - l.position);
    if (d2 > l.range * l.range) continue;
    float key = glm::dot(box.center() - l.position, box.center() - l.position);
    if (n < cap) {
      best[std::size_t(n++)] = {key, i};
    } else if (key < best[std::size_t(cap - 1)].first) {
      // The list is full and sorted, so its last entry is the farthest one, and a nearer light
      // replaces it.
      best[std::size_t(cap - 1)] = {key, i};
    } else {
      continue;
    }
    // Sorting after each insertion keeps the farthest light last for the next comparison; equal
    // distances fall back to the lower index.
    std::sort(best.begin(), best.begin() + n);
  }
  for (int i = 0; i < n; ++i) out.push_back(best[std::size_t(i)].second);
}

void collect_scene(Node* root, SceneLists& out) {
  if (!root) return;
  // Depth first in tree order, without recursion: deep trees do not reach the stack's end.
  std::vector<Node*> stack{root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    // Skipping here, before the children are pushed, is what hides the whole subtree.
    if (!n->is_visible()) continue;
    if (auto* v = dynamic_cast<VisualInstance3D*>(n)) {
      out.visuals.push_back(v);
    } else if (auto* d = dynamic_cast<DirectionalLight3D*>(n)) {
      out.dirs.push_back(d);
    } else if (auto* o = dynamic_cast<OmniLight3D*>(n)) {
      out.omnis.push_back(o);
    }
    const auto& kids = n->children();
    // Pushed in reverse so that the first child is popped first, which keeps tree order.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
}

DirectionalLight3D* order_directional_lights(std::vector<DirectionalLight3D*>& dirs, std::size_t max_count) {
  auto casts = [](const DirectionalLight3D* l) { return l->shadow_enabled && l->energy > 0; };
  std::stable_sort(dirs.begin(), dirs.end(),
                   [&](const DirectionalLight3D* a, const DirectionalLight3D* b) { return casts(a) > casts(b); });
  // Trimmed only after sorting, so a casting light late in the list is not cut off in favour of
  // one that casts none.
  if (dirs.size() > max_count) dirs.resize(max_count);
  return !dirs.empty() && casts(dirs[0]) ? dirs[0] : nullptr;
}

void cull_to_view(const Frustum& frustum, const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& opaque,
                  std::vector<std::uint32_t>& transparent) {
  opaque.clear();
  transparent.clear();
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (!frustum.intersects(keys[i].bounds)) continue;
    (keys[i].transparent ? transparent : opaque).push_back(i);
  }
}

bool shadow_reaches_slice(const AABB& b, const CascadeSlice& s) {
  if (!b.valid) return false;
  const float r = 0.5f * glm::length(b.size());
  const float depth = glm::dot(b.center() - s.eye, s.forward);
  // A floor of 0.1 keeps the shadow length finite when the light is level or shines upwards.
  const float down = std::max(-s.light_dir.y, 0.1f);
  const float len = (2.0f * r + SHADOW_DROP) / down;
  const float along = len * glm::dot(s.light_dir, s.forward);
  // The shadow stretches the depth interval only on the side it falls towards. With r = 1, depth 5
  // and a light at 45 degrees along the view, len is about 14.1 and along 10, so the interval is 3
  // to 17 and a slice starting at 12 is reached.
  const float lo = depth - r - 1.0f + std::min(0.0f, along), hi = depth + r + 1.0f + std::max(0.0f, along);
  return hi >= s.near && lo <= s.far;
}

void cull_shadow_casters(const Frustum& frustum, const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& out,
                         const CascadeSlice* slice) {
  out.clear();
  for (std::uint32_t i = 0; i < keys.size(); ++i) {
    if (!keys[i].casts_shadow || !frustum.intersects(keys[i].bounds)) continue;
    if (slice && !shadow_reaches_slice(keys[i].bounds, *slice)) continue;
    out.push_back(i);
  }
}

void order_opaque(const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& opaque) {
  std::sort(opaque.begin(), opaque.end(), [&](std::uint32_t a, std::uint32_t b) {
    const ItemKey &x = keys[a], &y = keys[b];
    if (x.program != y.program) return x.program < y.program;
    if (x.material != y.material) return x.material < y.material;
    if (x.dist != y.dist) return x.dist < y.dist;
    if (x.mesh != y.mesh) return x.mesh < y.mesh;
    // The index makes the order total, so equal items cannot swap places between frames.
    return a < b;
  });
  struct Group {
    float near;
    std::size_t begin, end;
  };
  std::vector<Group> groups;
  for (std::size_t b = 0; b < opaque.size();) {
    std::size_t e = b + 1;
    const ItemKey& first = keys[opaque[b]];
    while (e < opaque.size() && keys[opaque[e]].program == first.program && keys[opaque[e]].material == first.material) ++e;
    // Items within a group are already sorted by distance, so the first one gives the group's
    // nearest distance.
    groups.push_back({first.dist, b, e});
    b = e;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.near < b.near; });
  std::vector<std::uint32_t> ordered;
  ordered.reserve(opaque.size());
  // Groups refer to ranges of the old list, so the new order is built in a second one. Group A at
  // 5 and 20 and group B at 2 and 30 come out as B 2, B 30, A 5, A 20.
  for (const Group& g : groups) ordered.insert(ordered.end(), opaque.begin() + std::ptrdiff_t(g.begin), opaque.begin() + std::ptrdiff_t(g.end));
  opaque.swap(ordered);
}

void FrameRate::add(double seconds) {
  ends_.push_back(seconds);
  // Keep the oldest end that still spans a second with the newest.
  while (ends_.size() > 2 && seconds - ends_[1] >= 1.0) ends_.pop_front();
  const double span = seconds - ends_.front();
  // n ends bound n - 1 frames: after ends at 0, 0.5, 1.0 and 1.5 the first is dropped, leaving 2
  // frames in 1 second. At least two ends are kept, so frames longer than a second still give a
  // rate.
  fps_ = ends_.size() > 1 && span > 0.0 ? double(ends_.size() - 1) / span : 0.0;
}

}  // namespace lum
