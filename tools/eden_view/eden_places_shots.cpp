// Offscreen pictures of Eden's places: lum_eden_places_shots [--out=dir]
// the camp seen from where the hero wakes, the hut at each stage of its raising, and the garden's
// gate with the flaming sword and the cherubs.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/options.h"
#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "game/game.h"
#include "phases/eden/eden_director.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_props.h"
#include "phases/eden/eden_world.h"
#include "systems/draw_distance.h"
#include "world/sky_system.h"
#include "world/vegetation.h"

using namespace lum;

namespace {

// Builds the Eden scene offscreen and saves pictures of the camp, the hut at six stages and the
// garden's gate by day and night. The loading coroutine makes the world first, then the places,
// then the vegetation, and raises its flag last. main steps the tree until that flag is set, then
// adds hero, director and camera and sends each viewpoint through View::shot. The viewpoints are
// worked out from the loaded places and world, so loading has to end first.
Task<void> load(World* w, Vegetation* v, EdenPlaces* l, bool* done) {
  co_await w->generate({});
  co_await l->build(w, v, {});
  co_await v->build(w, {});
  *done = true;
}

struct View {
  SceneTree tree;
  Renderer renderer;
  Camera3D* camera = nullptr;

  // The camera must be set before the first call. Three steps let nodes that follow it catch up
  // with the new position, and of the two renders only the second is captured.
  bool shot(const vec3& eye, const vec3& at, const std::string& path) {
    camera->set_global_position(eye);
    camera->look_at(at);
    camera->make_current();
    for (int i = 0; i < 3; ++i) tree.step_fixed();
    renderer.render(tree, 1280, 720, false);
    renderer.render(tree, 1280, 720, false);
    std::printf("%s\n", path.c_str());
    return renderer.capture().save_png(path);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string out = opts.get("out", "eden_places_shots");
  std::filesystem::create_directories(out);
  // Declared before the View so that it is destroyed after the renderer, which needs the GL
  // context.
  auto window = GlWindow::create_offscreen(1280, 720);
  if (!window) return 1;
  View v;
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "lum_eden_places_shots";
  std::filesystem::create_directories(home);
  Game* game = Game::install(v.tree, {}, Game::Config{home, std::filesystem::path(LUM_SOURCE_DIR) / "data"});
  game->set_phase("eden");
  auto* scene = static_cast<Node3D*>(v.tree.set_scene(std::make_unique<Node3D>("Main")));
  auto* sky = scene->add<SkySystem>();
  auto* world = scene->add<EdenWorld>();
  auto* veg = scene->add<Vegetation>();
  veg->world = world;
  auto* loc = scene->add<EdenPlaces>();
  // The coroutine writes here through a pointer, so this must outlive it; the loop below doesn't
  // leave until the flag is set.
  bool done = false;
  scene->start(load(world, veg, loc, &done));
  while (!done) v.tree.step_fixed();
  auto* player = scene->add<Player>();
  player->set_physics_process(false);
  player->teleport(loc->spawn_pos, loc->spawn_yaw);
  game->player = Weak<Node3D>(player);
  auto* dir = scene->add<EdenDirector>();
  dir->setup(world, loc, player, sky, veg);
  dir->attach_hand_items();
  game->director = Weak<Node>(dir);
  game->new_game();
  dir->apply_state();
  game->playing = true;
  v.camera = scene->add<Camera3D>("ShotCamera");
  v.camera->fov = 62.0f;
  v.camera->near = 0.1f;
  v.camera->far = 900.0f;
  sky->world = world;
  sky->vegetation = veg;
  sky->follow = v.camera;
  // Stops the clock, so the steps between shots don't shift the light; only set_time changes the
  // hour.
  sky->time_scale = 0.0;
  sky->set_time(9.5);
  auto* dd = scene->add<DrawDistance>();
  dd->apply_quality("alta");
  world->apply_quality("alta");
  sky->apply_quality("alta");
  veg->apply_quality("alta");

  bool ok = true;
  // Where the hero wakes, looking past the partner at the fire.
  const vec3 s = loc->spawn_pos;
  // Yaw 0 faces -z. The eye goes 6 units behind the spawn and the target 6 ahead of it.
  const vec3 look(-std::sin(loc->spawn_yaw), 0.0f, -std::cos(loc->spawn_yaw));
  ok &= v.shot(s - look * 6.0f + vec3(0, 2.6f, 0), s + look * 6.0f + vec3(0, 0.8f, 0), out + "/camp_spawn.png");

  // The hut: stakes, then each part as the raising shows it.
  Node3D* hut = loc->nodes.node<Node3D>("choupana");
  const vec3 h = hut->global_position();
  // Given in the hut's own frame, so the view turns with the hut, and shared by all stages so the
  // pictures line up.
  const vec3 eye = hut->to_global(vec3(2.5f, 3.2f, 7.5f));
  const char* stages[] = {"stakes", "piles", "base", "posts", "walls", "roof"};
  // Parts add up as i grows, except that the stakes show only at 0 and the piles only from 1 to 4.
  // At i = 3 the piles, base and posts are visible, and the picture is hut_3_posts.png.
  for (int i = 0; i < 6; ++i) {
    auto set = [&](const std::string& key, bool on) {
      if (Node3D* n = loc->nodes.node<Node3D>(key)) n->set_visible(on);
    };
    set("hut_stakes", i == 0);
    set("hut_piles", i >= 1 && i < 5);
    set("hut_base", i >= 2);
    set("hut_posts", i >= 3);
    set("hut_walls", i >= 4);
    set("hut_roof", i >= 5);
    set("hut_details", i >= 5);
    ok &= v.shot(eye, h + vec3(0, 1.0f, 0), out + "/hut_" + std::to_string(i) + "_" + stages[i] + ".png");
  }

  // The gate from the plain, the sword turning between the cherubs.
  const vec2 g = EdenWorld::GARDEN + vec2(0.0f, EdenWorld::GARDEN_R);
  // The second component of g is world z, so this is the ground at the garden's +z edge; both eyes
  // below stand farther out along +z.
  const vec3 gate = world->ground(g.x, g.y);
  player->teleport(gate + vec3(0, 0.3f, 10.0f));
  v.tree.step_fixed();
  ok &= v.shot(gate + vec3(3.0f, 3.0f, 14.0f), gate + vec3(0, 3.0f, 0), out + "/gate_cherubim.png");
  sky->set_time(20.5);
  ok &= v.shot(gate + vec3(-2.0f, 2.5f, 11.0f), gate + vec3(0, 3.0f, 0), out + "/gate_night.png");
  return ok ? 0 : 1;
}
