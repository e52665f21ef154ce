/*
 * Picks the current camera of a tree and converts between world and screen. Cameras join a group
 * when built, and current() scans it for the highest stamp handed out by make_current().
 * Projecting a point and casting a ray both rest on view() and the same field of view, so they
 * undo each other.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_tree.h"

namespace lum {

namespace {
constexpr const char* CAMERA_GROUP = "_cameras";
std::uint64_t g_stamp = 0;
}  // namespace

Camera3D::Camera3D(std::string name) : Node3D(std::move(name)) { add_to_group(CAMERA_GROUP); }

// Pre-increment makes the first stamp 1, which beats the 0 of cameras not yet made current.
void Camera3D::make_current() { current_stamp_ = ++g_stamp; }

void Camera3D::enter_tree() {}
void Camera3D::exit_tree() {}

Camera3D* Camera3D::current(const SceneTree* tree) {
  if (!tree) return nullptr;
  Camera3D* best = nullptr;
  for (Node* n : tree->nodes_in_group(CAMERA_GROUP)) {
    auto* c = static_cast<Camera3D*>(n);
    // The strict comparison keeps the earliest in group order when stamps tie, as when all are 0.
    if (!best || c->current_stamp_ > best->current_stamp_) best = c;
  }
  return best;
}

bool Camera3D::is_current() const { return is_inside_tree() && current(tree()) == this; }

mat4 Camera3D::projection(float aspect) const {
  return glm::perspective(deg_to_rad(fov), aspect > 0 ? aspect : 1.0f, near, far);
}

mat4 Camera3D::view() const {
  Transform3D g = global_transform();
  for (int i = 0; i < 3; ++i) {
    float l = glm::length(g.basis[i]);
    // Scale would otherwise shrink or stretch view distances; a near-zero axis is left alone to
    // avoid dividing by it.
    if (l > 1e-8f) g.basis[i] /= l;
  }
  return g.affine_inverse().to_mat4();
}

vec3 Camera3D::forward() const { return glm::normalize(-global_transform().basis[2]); }

vec2 Camera3D::unproject_position(const vec3& world, vec2 viewport, bool* behind) const {
  vec4 c = projection(viewport.x / viewport.y) * view() * vec4(world, 1.0f);
  if (behind) *behind = c.w <= 0.0f;
  // A point in the camera's own plane has no finite image, so the result is the top-left corner.
  if (std::abs(c.w) < 1e-8f) return vec2(0.0f);
  vec2 ndc = vec2(c) / c.w;
  // NDC y points up and pixels point down, hence the flip: ndc (0, 0) in an 800x600 viewport gives
  // (400, 300).
  return vec2((ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y);
}

vec3 Camera3D::project_ray_origin(vec2, vec2) const { return global_position(); }

vec3 Camera3D::project_ray_normal(vec2 screen, vec2 viewport) const {
  vec2 ndc((screen.x / viewport.x) * 2.0f - 1.0f, 1.0f - (screen.y / viewport.y) * 2.0f);
  float t = std::tan(deg_to_rad(fov) * 0.5f);
  // At depth 1 the view's half height is t, so scaling NDC by it gives the direction; w = 0 below
  // keeps the translation out.
  vec3 dir_cam(ndc.x * t * (viewport.x / viewport.y), ndc.y * t, -1.0f);
  mat4 inv_view = glm::inverse(view());
  return glm::normalize(vec3(inv_view * vec4(dir_cam, 0.0f)));
}

}  // namespace lum
