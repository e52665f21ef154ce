/*
 * Stands a world up in a scene tree and steps it until the terrain, the optional town and the
 * plants are done, then hands back a view that callers aim, step and draw. Both public makers go
 * through `make_view`, which fills the pointers of `GalileeView`; they point at nodes the tree
 * owns. Generation runs as the coroutine `load`, driven by the same fixed steps that `run` takes
 * later.
 */
#include "tools/world_view/galilee_view.h"

#include <cmath>

#include "engine/core/coroutine.h"
#include "engine/core/random.h"
#include "engine/render/render_server.h"
#include "engine/render/visual.h"
#include "phases/galileia/galileia_world.h"
#include "world/props.h"

namespace lum {

void GalileeView::apply_quality(const std::string& level) {
  // As the game does on a desktop: the 3D view at three quarters of the window at "baixa".
  render_server().settings.render_scale = level == "baixa" ? 0.75f : 1.0f;
  world->apply_quality(level);
  sky->apply_quality(level);
  veg->apply_quality(level);
  draw_distance->apply_quality(level);
}

// Rounded to whole steps at 60 a second: 0.1 gives 6 and 2.5 gives 150, while less than half a
// step moves nothing.
void GalileeView::run(double seconds) {
  const int frames = int(std::lround(seconds * 60.0));
  for (int i = 0; i < frames; ++i) tree.step_fixed();
}

void GalileeView::look(const vec3& eye, const vec3& target) {
  camera->set_position(eye);
  const vec3 d = target - eye;
  // Within about 8 degrees of straight up or down, +y is nearly parallel to the view and cannot
  // fix the roll, so -z becomes the top of the picture. `eye` and `target` must differ, since a
  // zero vector has no direction.
  const bool vertical = std::abs(glm::normalize(d).y) > 0.99f;
  camera->look_at(target, vertical ? vec3(0, 0, -1) : vec3(0, 1, 0));
}

vec3 spawn_point(const World& w) {
  const vec2 c = w.place_xz("nazare");
  return w.ground(c.x - 5.5f, c.y - 1.0f);
}

// The player's rig at rest: a pivot 1.55 m above the hero, the arm 6.5 m long at a pitch of -0.32.
void spawn_camera(const World& w, vec3& eye, vec3& target) {
  const vec3 hero = spawn_point(w);
  const vec2 lake = GalileiaWorld::LAKE_CENTER;
  const vec3 ahead = glm::normalize(vec3(lake.x - hero.x, 0.0f, lake.y - hero.z));
  const float arm = 6.5f, pitch = 0.32f;
  target = hero + vec3(0.0f, 1.55f, 0.0f);
  // This puts the eye about 6.17 m behind the pivot and 2.04 m above it, some 3.59 m over the
  // hero's ground.
  eye = target - ahead * (arm * std::cos(pitch)) + vec3(0.0f, arm * std::sin(pitch), 0.0f);
}

namespace {

// A few houses round a well on the Nazareth plateau, each keeping its ground clear of plants.
void build_town(GalileeView& v) {
  World& w = *v.world;
  v.town = v.scene->add<Node3D>("Town");
  const vec2 c = w.place_xz("nazare");
  Rng rng(2024);
  auto place = [&](const std::shared_ptr<Mesh>& mesh, vec2 p, float yaw_deg, float clear) {
    auto* mi = v.town->add<MeshInstance3D>("Prop", mesh);
    mi->set_position(w.ground(p.x, p.y));
    mi->set_rotation(vec3(0.0f, deg_to_rad(yaw_deg), 0.0f));
    v.veg->add_exclusion(p, clear);
  };
  // The well goes in first and a house next, because the world pictures take the town's child 1 as
  // a house.
  place(Props::well().mesh, c, 0.0f, 2.5f);
  const int houses = 9;
  vec3 eye, target;
  spawn_camera(w, eye, target);
  const float behind = std::atan2(eye.z - c.y, eye.x - c.x);
  for (int i = 0; i < houses; ++i) {
    // Houses stand 40 degrees apart and the gap reaches 0.7 rad to each side, so at least two of
    // the nine drop out. A skipped house draws no random numbers, so moving the gap changes the
    // sizes of later ones.
    const float a = float(TAU) * float(i) / float(houses) + 0.3f;
    // Leave the view from the spawn camera open.
    if (std::abs(std::remainder(a - behind, float(TAU))) < 0.7f) continue;
    const float r = 11.0f + 3.0f * float(i % 3);
    const vec2 p = c + vec2(std::cos(a), std::sin(a)) * r;
    // Doors toward the well: the model's +z front turned to face the centre.
    const float yaw = rad_to_deg(std::atan2(c.x - p.x, c.y - p.y));
    const float wd = float(rng.randf_range(3.6, 5.4)), dp = float(rng.randf_range(3.6, 5.0));
    const float h = float(rng.randf_range(2.8, 3.6));
    place(Props::house(rng, wd, dp, h).mesh, p, yaw, 4.0f);
  }
  auto stall = Props::market_stall(rng);
  place(stall, c + vec2(5.0f, -4.0f), 200.0f, 2.0f);
  place(Props::workshop(rng).mesh, c + vec2(-2.0f, 24.0f), 180.0f, 4.0f);
}

// The town needs generated ground to stand on, and the plants come last so that the town's
// exclusions are already in place. `done` points into the caller's frame, which must outlive this
// task.
Task<void> load(GalileeView* v, bool with_town, bool* done) {
  co_await v->world->generate({});
  if (with_town) build_town(*v);
  co_await v->veg->build(v->world, {});
  *done = true;
}

}  // namespace

namespace {

std::unique_ptr<GalileeView> make_view(std::unique_ptr<World> world, bool with_town) {
  auto v = std::make_unique<GalileeView>();
  v->scene = static_cast<Node3D*>(v->tree.set_scene(std::make_unique<Node3D>("Main")));
  v->sky = v->scene->add<SkySystem>();
  v->world = v->scene->add_child(std::move(world));
  v->veg = v->scene->add<Vegetation>();
  bool done = false;
  v->scene->start(load(v.get(), with_town, &done));
  while (!done) v->tree.step_fixed();
  v->camera = v->scene->add<Camera3D>("Camera");
  // The player's camera.
  v->camera->fov = 62.0f;
  v->camera->near = 0.1f;
  v->camera->far = 900.0f;
  v->camera->make_current();
  v->sky->world = v->world;
  v->sky->vegetation = v->veg;
  v->sky->follow = v->camera;
  v->sky->time_scale = 0.0;
  v->draw_distance = v->scene->add<DrawDistance>();
  v->apply_quality("alta");
  return v;
}

}  // namespace

std::unique_ptr<GalileeView> make_galilee_view(bool with_town) {
  return make_view(std::make_unique<GalileiaWorld>(), with_town);
}

std::unique_ptr<GalileeView> make_world_view(std::unique_ptr<World> world) { return make_view(std::move(world), false); }

vec3 olive_grove(const GalileeView& v, vec3* flowers_at) {
  std::vector<vec3> olives, flowers;
  for (const auto& c : v.veg->children()) {
    auto* mm = dynamic_cast<PlantBatch*>(c.get());
    if (!mm) continue;
    const std::string& n = mm->name();
    std::vector<vec3>* into = n.rfind("olive_", 0) == 0 ? &olives : n.rfind("Flowers_", 0) == 0 ? &flowers : nullptr;
    if (!into) continue;
    for (const Transform3D& t : mm->group->transforms) into->push_back(t.origin);
  }
  auto flat = [](const vec3& p) { return vec2(p.x, p.z); };
  vec3 best(0.0f), best_flowers(0.0f);
  float best_score = -1.0f;
  for (const vec3& o : olives) {
    vec3 sum(0.0f);
    int near_flowers = 0;
    for (const vec3& p : flowers)
      if (glm::distance(flat(o), flat(p)) < 10.0f) {
        sum += p;
        ++near_flowers;
      }
    if (near_flowers < 12) continue;
    float score = 0.0f;
    for (const vec3& p : olives)
      if (glm::distance(flat(o), flat(p)) < 18.0f) score += 1.0f;
    // Olives decide, the tree itself counted, and 50 flowers weigh as much as one: 10 olives with
    // 40 flowers score 10.8 and lose to 11 with 12, at 11.24.
    score += 0.02f * float(near_flowers);
    if (score > best_score) {
      best_score = score;
      best = o;
      best_flowers = sum / float(near_flowers);
    }
  }
  if (flowers_at) *flowers_at = best_flowers;
  return best;
}

}  // namespace lum
