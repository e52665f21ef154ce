#pragma once
// The renderer's decisions that need no GL: what of a scene draws, frustum culling, cascade
// splits and fits, the order of opaque and transparent draws, visibility-range hysteresis and
// the choice of point lights per object.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace lum {

class Node;
class VisualInstance3D;
class DirectionalLight3D;
class OmniLight3D;

// Six planes (a, b, c, d) with a·x + b·y + c·z + d >= 0 inside, normals unit length.
struct Frustum {
  std::array<vec4, 6> planes{};
  static Frustum from_matrix(const mat4& view_proj);
  // Conservative: true unless the box lies wholly outside one plane.
  bool intersects(const AABB& box) const;
  bool intersects_sphere(const vec3& c, float r) const;
};

// Far distances of each cascade, blending logarithmic and even splits by `lambda` (1: all
// logarithmic). Cascade i spans [i == 0 ? near : d[i-1], d[i]]; the last ends at max_distance.
std::vector<float> cascade_split_distances(float near, float max_distance, int count, float lambda = 0.8f);

// Corners of the part of a perspective view between distances d0 and d1 along its axis.
// `camera` is the camera's global transform (looking along -z), fov_y in radians.
std::array<vec3, 8> frustum_slice_corners(const Transform3D& camera, float fov_y, float aspect, float d0, float d1);

struct CascadeFit {
  mat4 view{1.0f};
  mat4 proj{1.0f};
  mat4 view_proj{1.0f};
  float radius = 0.0f;       // half width of the square the cascade covers
  float texel_world = 0.0f;  // metres per shadow texel
  vec3 center{0.0f};
};
// An orthographic light view that holds the whole slice whatever the camera's turn (a sphere
// round the corners), snapped to whole texels so that shadows do not shimmer as the camera
// moves. `caster_reach` pulls the near plane toward the light for casters outside the slice.
CascadeFit fit_cascade(const std::array<vec3, 8>& corners, const vec3& light_dir, int resolution, float caster_reach);

// Transparent drawing order: lower priority first, then farther first; ties keep their order.
struct SortItem {
  float distance = 0.0f;
  int priority = 0;
  std::uint32_t index = 0;
};
void sort_back_to_front(std::vector<SortItem>& items);

// Visibility end distance with hysteresis. Returns whether the object is hidden now, given
// whether it was hidden last frame. Shown objects hide at `end`; hidden ones come back only
// inside end - margin. end <= 0 means no limit.
bool visibility_range_hidden(bool hidden_before, float distance, float end, float margin);

// The same, remembering the end it was decided for: when the end changes (another graphics
// level) the object is decided afresh, so what a level shows never depends on the level before.
struct RangeState {
  bool hidden = false;
  float end = -1.0f;  // none decided yet
};
bool visibility_range_update(RangeState& state, float distance, float end, float margin);

// The indices of up to `max_count` point lights whose range reaches the box, nearest first.
struct PointLightRef {
  vec3 position{0.0f};
  float range = 0.0f;
};
void nearest_point_lights(const AABB& box, const std::vector<PointLightRef>& lights, int max_count,
                          std::vector<int>& out);

// What the visible part of a tree holds that the renderer draws or lights with, in tree order.
struct SceneLists {
  std::vector<VisualInstance3D*> visuals;
  std::vector<DirectionalLight3D*> dirs;
  std::vector<OmniLight3D*> omnis;
  void clear() {
    visuals.clear();
    dirs.clear();
    omnis.clear();
  }
};
// Appends what lies under `root` (itself included); a hidden node hides its whole subtree.
void collect_scene(Node* root, SceneLists& out);

// Puts the light that casts the sun's shadows (shadows on, energy above zero) first, keeps at
// most `max_count`, and returns that light, or null when none casts.
DirectionalLight3D* order_directional_lights(std::vector<DirectionalLight3D*>& dirs, std::size_t max_count = 4);

// What culling and ordering need of one draw item. The program and material are identities
// only: items sharing both draw without a change of state.
struct ItemKey {
  AABB bounds;
  float dist = 0.0f;  // camera to the bounds' centre
  std::uintptr_t program = 0;
  std::uintptr_t material = 0;
  std::uint32_t mesh = 0;  // the last tie-break, so the order never depends on the sort
  bool transparent = false;
  bool casts_shadow = false;
};

// The items whose bounds meet the frustum, opaque and transparent apart, each in item order.
void cull_to_view(const Frustum& frustum, const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& opaque,
                  std::vector<std::uint32_t>& transparent);

// Where a cascade's shadows are read: receivers whose depth along the camera's axis lies in
// [near, far] take their shadow from it.
struct CascadeSlice {
  vec3 eye{0.0f};
  vec3 forward{0.0f, 0.0f, -1.0f};  // unit
  vec3 light_dir{0.0f, -1.0f, 0.0f};  // unit, the way the light travels
  float near = 0.0f, far = 0.0f;
};
// Whether the shadow of what lies in `bounds` can fall on a receiver of the slice. A shadow
// runs from the caster along the light down to the ground, taken to lie no lower than
// SHADOW_DROP metres below the bottom of a caster of the bounds' size; the reach is widened by
// a metre for the filter and the offsets.
constexpr float SHADOW_DROP = 8.0f;
bool shadow_reaches_slice(const AABB& bounds, const CascadeSlice& slice);

// The shadow casters whose bounds meet a cascade's frustum and whose shadow can reach its
// slice (none given: every caster in the frustum), in item order.
void cull_shadow_casters(const Frustum& frustum, const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& out,
                         const CascadeSlice* slice = nullptr);

// Opaque draw order: items grouped by program, then material (one state change per group); near
// to far within a group, so the depth test rejects hidden pixels before they are shaded; and the
// groups near to far by their nearest item, so that what stands close fills the depth first.
void order_opaque(const std::vector<ItemKey>& keys, std::vector<std::uint32_t>& opaque);

// Frames per second over the last second of frames, a window that slides frame by frame: a
// figure read a second after the view changed tells of the new view alone.
class FrameRate {
 public:
  // A frame that ended at `seconds` (on any steady clock).
  void add(double seconds);
  // 0 until two frames have ended.
  double fps() const { return fps_; }

 private:
  std::deque<double> ends_;
  double fps_ = 0.0;
};

}  // namespace lum
