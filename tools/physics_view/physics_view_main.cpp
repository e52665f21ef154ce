// Offscreen pictures of collider outlines over a small scene: lum_physics_view [--out=file.png]
// Rolling ground (a height field), houses placed turned with their stair ramps, olive trunks,
// boulders and a few walkers settled on the ground; two views side by side. With --world=FILE it
// also draws the outlines over the Galilee world's spawn view and an olive grove.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/character_body.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/debug_draw.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "tools/world_view/galilee_view.h"
#include "world/props.h"

using namespace lum;

namespace {

// 61 samples span 60 m, so the ground runs from -30 to 30 on both axes.
constexpr int G = 61;  // samples per side, 1 m apart
constexpr int W = 640, H = 480;

// Used both to fill the height samples and to place every object, so that things stand on the
// ground that is drawn.
float ground_height(float x, float z) { return 0.9f * std::sin(0.13f * x) * std::cos(0.11f * z) + 0.04f * x; }

// Expects G * G heights stored row by row, with x running fastest.
std::shared_ptr<Mesh> ground_mesh(const std::vector<float>& h) {
  auto mesh = std::make_shared<Mesh>();
  Surface& s = mesh->add_surface();
  const float half = float(G - 1) * 0.5f;
  for (int iz = 0; iz < G; ++iz) {
    for (int ix = 0; ix < G; ++ix) {
      // Clamping lets the normals ask for neighbours beyond the border, where the edge sample is
      // repeated.
      auto at = [&](int x, int z) { return h[std::size_t(std::clamp(z, 0, G - 1) * G + std::clamp(x, 0, G - 1))]; };
      s.positions.emplace_back(float(ix) - half, at(ix, iz), float(iz) - half);
      // The slope is taken across both neighbours, 2 m apart, hence the 2 in y. A rise of 0.04 per
      // metre along x gives (-0.08, 2, 0) before normalizing.
      s.normals.push_back(glm::normalize(vec3(at(ix - 1, iz) - at(ix + 1, iz), 2.0f, at(ix, iz - 1) - at(ix, iz + 1))));
      s.colors.push_back(Color(0.52f, 0.6f, 0.36f, 1.0f));
    }
  }
  for (int j = 0; j + 1 < G; ++j) {
    for (int i = 0; i + 1 < G; ++i) {
      // a and b lie on one row, c and d on the next. The first square has 0, 1, 61 and 62, giving
      // triangles 0, 1, 61 and 1, 62, 61.
      const auto a = std::uint32_t(j * G + i), b = a + 1, c = a + G, d = c + 1;
      s.indices.insert(s.indices.end(), {a, b, c, b, d, c});
    }
  }
  auto m = std::make_shared<Material>();
  m->use_vertex_color = true;
  s.material = m;
  mesh->changed();
  return mesh;
}

}  // namespace

// Runs only with --world, whose value is the path of this second picture. It draws with main's
// renderer but builds its own tree.
bool world_views(Renderer& renderer, const std::string& out) {
  auto v = make_galilee_view();
  v->sky->set_time(10.0);
  auto* view = v->scene->add<CollisionDebugView>();
  view->options.height_field_radius = 30.0f;
  Image sheet(W * 2, H);
  vec3 eye, target;
  spawn_camera(*v->world, eye, target);
  const vec3 grove = olive_grove(*v);
  const vec3 eyes[2] = {eye, grove + vec3(-14.0f, 9.0f, 14.0f)};
  const vec3 targets[2] = {target, grove};
  for (int k = 0; k < 2; ++k) {
    // Set before the step and the renders, so that each picture's outlines are made around its own
    // focus.
    view->options.focus = k == 0 ? eye : grove;
    v->look(eyes[k], targets[k]);
    v->tree.step_fixed();
    renderer.render(v->tree, W, H, false);
    renderer.render(v->tree, W, H, false);
    const Image shot = renderer.capture();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) sheet.set_pixel(k * W + x, y, shot.get_pixel(x, y));
  }
  std::printf("%s: %zu colliders\n", out.c_str(), PhysicsWorld::of(v->scene)->collider_count());
  return sheet.save_png(out);
}

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string out = opts.get("out", "gallery/physics_debug.png");
  // A bare file name has an empty parent path, and there is then no folder to make.
  if (auto dir = std::filesystem::path(out).parent_path(); !dir.empty()) std::filesystem::create_directories(dir);
  // Must outlive the renderer, so it is created first and destroyed last.
  auto window = GlWindow::create_offscreen(W, H);
  if (!window) return 1;
  Renderer renderer;

  SceneTree tree;
  auto* scene = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Main")));
  scene->add<WorldEnvironment>();
  auto* sun = scene->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation(vec3(deg_to_rad(-50.0f), deg_to_rad(30.0f), 0.0f));

  std::vector<float> heights(std::size_t(G) * G);
  for (int iz = 0; iz < G; ++iz)
    for (int ix = 0; ix < G; ++ix)
      heights[std::size_t(iz * G + ix)] = ground_height(float(ix) - 30.0f, float(iz) - 30.0f);
  scene->add<MeshInstance3D>("Ground", ground_mesh(heights));
  // The same array feeds the mesh and the collider, so the outlines can be compared with the
  // ground as drawn.
  scene->add<StaticBody3D>("TerrainBody")->add_height_field(G, G, heights);

  // Houses: each box of the model becomes a collider of a body at the model's placement.
  Rng rng(11);
  int placed = 0;
  // Tries seeds in turn until three houses with stairs are found. The limit of 100 ends the search
  // even if fewer turn up.
  for (std::uint64_t seed = 1; placed < 3 && seed < 100; ++seed) {
    Rng hr(seed);
    PropBuild house = Props::house(hr, 4.6f, 5.0f, 3.0f);
    bool stairs = false;
    // A tilted box is what marks a stair ramp; houses without one are skipped.
    for (const ColliderBox& c : house.boxes) stairs |= c.tilt_deg != 0.0f;
    if (!stairs) continue;
    // The second component is world z. The three houses land at x = -9, 0 and 9, with z = -4, -6
    // and -4, turned by -25, 10 and 45 degrees.
    const vec2 p(-9.0f + 9.0f * float(placed), -4.0f - 2.0f * float(placed % 2));
    const Transform3D at = Props::T(vec3(p.x, ground_height(p.x, p.y) - 0.1f, p.y), -25.0f + 35.0f * float(placed));
    auto* mi = scene->add<MeshInstance3D>("House", house.mesh);
    mi->set_transform(at);
    auto* body = scene->add<StaticBody3D>("HouseBody");
    // Mesh and body get the same transform, because the boxes are given in the model's own space.
    body->set_transform(at);
    for (const ColliderBox& c : house.boxes) body->add_box(c.local(), c.size);
    ++placed;
  }
  // Olive trunks and boulders, with the vegetation's collider sizes.
  auto olive = Props::olive_tree(rng);
  // This body stays at the origin, so the trunks and boulders are added to it at world positions.
  auto* trunks = scene->add<StaticBody3D>("TreeTrunks");
  for (int i = 0; i < 5; ++i) {
    const vec2 p(-12.0f + 6.0f * float(i), 7.0f + 2.0f * float(i % 2));
    const float g = ground_height(p.x, p.y);
    scene->add<MeshInstance3D>("Olive", olive)->set_position(vec3(p.x, g, p.y));
    trunks->add_cylinder(vec3(p.x, g + 1.3f, p.y), 0.4f, 3.0f);
  }
  for (int i = 0; i < 2; ++i) {
    const vec2 p(9.0f + 4.0f * float(i), 3.0f);
    // One factor, 1.6 then 2.0, scales the boulder's mesh, its sinking into the ground and its
    // sphere together, so they stay in proportion.
    const float s = 1.6f + 0.4f * float(i), g = ground_height(p.x, p.y);
    auto* rock = scene->add<MeshInstance3D>("Rock", Props::big_rock(rng, vec3(1.8f * s, 1.4f * s, 1.8f * s)));
    rock->set_position(vec3(p.x, g - 0.3f * s, p.y));
    trunks->add_sphere(vec3(p.x, g, p.y), 1.1f * s);
  }
  // Walkers dropped onto the ground: the hero on layer 2, characters on 4.
  auto body_mesh = make_cylinder_mesh(0.35f, 0.35f, 1.75f, 12);
  auto cloth = std::make_shared<Material>();
  cloth->albedo = Color(0.75f, 0.55f, 0.35f, 1.0f);
  std::vector<CharacterBody3D*> walkers;
  for (int i = 0; i < 4; ++i) {
    auto* c = scene->add<CharacterBody3D>(i == 0 ? "Hero" : "Walker");
    // The centre is half the 1.75 height, which puts the node's origin at the feet; a walker can
    // then be placed straight from the ground height.
    c->set_capsule(0.35f, 1.75f, vec3(0.0f, 0.875f, 0.0f));
    c->floor_snap_length = 0.6f;
    c->set_collision_layer(i == 0 ? 2 : 4);
    // Masks are bits: the hero looks for layers 1 and 4 (1 | 4 = 5), the others for 1 alone, so
    // walkers aren't stopped by the hero or by each other.
    c->set_collision_mask(i == 0 ? 1 | 4 : 1);
    const vec2 p(-4.0f + 3.0f * float(i), 2.5f);
    c->set_position(vec3(p.x, ground_height(p.x, p.y) + 1.5f, p.y));
    auto* m = c->add<MeshInstance3D>("Body", body_mesh);
    m->material_override = cloth;
    walkers.push_back(c);
  }
  // 90 steps are 1.5 s. Falling 1.5 m at 22 m/s² takes about 0.37 s, or 22 steps, which leaves the
  // rest for settling.
  for (int f = 0; f < 90; ++f) {
    for (auto* c : walkers) {
      vec3 v = c->velocity;
      // Gravity is added only in the air, 22 / 60 = 0.37 m/s per step, so it doesn't build up
      // while a walker stands.
      if (!c->is_on_floor()) v.y -= 22.0f / 60.0f;
      c->move_and_slide(v, 1.0 / 60.0);
    }
    tree.step_fixed();
  }

  auto* view = scene->add<CollisionDebugView>();
  view->options.height_field_radius = 12.0f;
  view->options.focus = vec3(0.0f, 0.0f, 2.0f);
  auto* camera = scene->add<Camera3D>("Camera");
  camera->make_current();

  Image sheet(W * 2, H);
  const vec3 eyes[2] = {vec3(2.0f, 9.0f, 20.0f), vec3(-16.0f, 6.0f, -14.0f)};
  // Both views aim at the same point from opposite sides. The tree is stepped after the camera
  // moves and before drawing; the first picture fills columns 0 to 639, the second 640 to 1279.
  for (int k = 0; k < 2; ++k) {
    camera->set_position(eyes[k]);
    camera->look_at(vec3(0.0f, 1.0f, 0.0f));
    tree.step_fixed();
    renderer.render(tree, W, H, false);
    renderer.render(tree, W, H, false);
    const Image shot = renderer.capture();
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) sheet.set_pixel(k * W + x, y, shot.get_pixel(x, y));
  }
  std::printf("%s: %zu colliders\n", out.c_str(), PhysicsWorld::of(scene)->collider_count());
  bool ok = sheet.save_png(out);
  // The world views are drawn even if the first save failed, and either failure makes the exit
  // code 1.
  if (opts.has("world")) ok &= world_views(renderer, opts.get("world", "gallery/physics_world.png"));
  return ok ? 0 : 1;
}
