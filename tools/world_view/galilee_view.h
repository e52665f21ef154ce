#pragma once
// The Galilee world stood up for pictures and rendered benchmarks: terrain, sky, vegetation and
// draw distance in one scene tree, generated headless, with a camera and a few fixed views.
// A small stand-in town of shared props stands in Nazareth (the real places are built elsewhere),
// so that the spawn view shows houses as well as open country.

#include <memory>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "systems/draw_distance.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

struct GalileeView {
  SceneTree tree;
  Node3D* scene = nullptr;
  World* world = nullptr;
  SkySystem* sky = nullptr;
  Vegetation* veg = nullptr;
  DrawDistance* draw_distance = nullptr;
  Camera3D* camera = nullptr;
  Node3D* town = nullptr;

  // Hands the level to every member of the "quality" group.
  void apply_quality(const std::string& level);
  // Steps the tree by `seconds` of fixed frames (clock, weather, rain, deferred calls).
  void run(double seconds);
  void look(const vec3& eye, const vec3& target);
};

// Builds and generates everything; the sky's clock stands still until the caller moves it.
std::unique_ptr<GalileeView> make_galilee_view(bool with_town = true);
// The same stand-up around another phase's world, without the stand-in town.
std::unique_ptr<GalileeView> make_world_view(std::unique_ptr<World> world);

// The hero's start in Nazareth and a third-person camera behind it looking out over the lake.
vec3 spawn_point(const World& w);
void spawn_camera(const World& w, vec3& eye, vec3& target);

// An olive in the densest grove that has a patch of flowers within 10 m (the patch's middle goes
// to `flowers_at`), or the origin.
vec3 olive_grove(const GalileeView& v, vec3* flowers_at = nullptr);

}  // namespace lum
