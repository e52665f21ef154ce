// Offscreen pictures of the Galilee world: lum_world_shots [--out=dir] [--quality=alta]
// from above, the spawn view at four hours, a storm with rain, the lake shore and the river's gap
// in the rim, an olive grove up close, and the
// world's map picture, a house wall close in the sun and a boat's rigging.
#include <cstdio>
#include <filesystem>

#include "engine/core/options.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "tools/world_view/galilee_view.h"
#include "world/props.h"

using namespace lum;

namespace {

bool shot(Renderer& r, GalileeView& v, const std::string& path) {
  // One step first, as the game steps before it draws: the vegetation fits what it draws to the view.
  v.tree.step_fixed();
  r.render(v.tree, 1280, 720, false);
  r.render(v.tree, 1280, 720, false);  // a second frame settles the sky's radiance map
  const RenderStats& s = r.stats();
  std::printf("%s: objects %llu, primitives %llu, draw calls %llu\n", path.c_str(),
              (unsigned long long)s.objects, (unsigned long long)s.primitives, (unsigned long long)s.draw_calls);
  return r.capture().save_png(path);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string out = opts.get("out", "world_shots");
  std::filesystem::create_directories(out);
  auto window = GlWindow::create_offscreen(1280, 720);
  if (!window) return 1;
  Renderer renderer;
  auto v = make_galilee_view();
  v->apply_quality(opts.get("quality", "alta"));
  bool ok = v->world->map_image->save_png(out + "/map.png");

  // From above, without the haze so that the whole square reads like a map.
  v->sky->set_time(11.0);
  v->camera->fov = 70.0f;
  v->camera->far = 1500.0f;
  v->look(vec3(0.0f, 560.0f, 0.0f), vec3(0.0f, 0.0f, 0.0f));
  v->sky->environment()->fog_enabled = false;
  ok &= shot(renderer, *v, out + "/above.png");
  v->look(vec3(-40.0f, 250.0f, 290.0f), vec3(40.0f, 0.0f, 100.0f));
  ok &= shot(renderer, *v, out + "/above_ford.png");
  v->sky->environment()->fog_enabled = true;
  v->camera->fov = 62.0f;
  v->camera->far = 900.0f;

  vec3 eye, target;
  spawn_camera(*v->world, eye, target);
  v->look(eye, target);
  for (double h : {6.0, 12.0, 18.0, 0.0}) {
    v->sky->set_time(h);
    char name[64];
    std::snprintf(name, sizeof name, "/spawn_%02d00.png", int(h));
    ok &= shot(renderer, *v, out + name);
  }
  // The lowest level: coarser far terrain, thinner far grass, shorter plant ranges.
  v->apply_quality("baixa");
  v->sky->set_time(10.0);
  v->run(0.1);
  ok &= shot(renderer, *v, out + "/spawn_baixa.png");
  v->apply_quality(opts.get("quality", "alta"));

  v->sky->set_time(15.0);
  v->sky->set_storm(1.0f, 1.0f);
  v->run(2.5);
  ok &= shot(renderer, *v, out + "/storm.png");
  v->sky->set_storm(0.0f, 100.0f);
  v->run(0.2);

  // The lake from the Capernaum shore.
  v->sky->set_time(16.0);
  {
    const vec2 c = v->world->place_xz("cafarnaum");
    v->look(v->world->ground(c.x + 20.0f, c.y + 8.0f) + vec3(0.0f, 3.0f, 0.0f), vec3(75.0f, 0.0f, -110.0f));
  }
  v->run(0.1);
  ok &= shot(renderer, *v, out + "/lake_shore.png");
  // The same shore, closer in, level toward where the river leaves the square through the rim.
  {
    const vec2 c = v->world->place_xz("cafarnaum");
    const vec3 eye = v->world->ground(c.x, c.y + 10.0f) + vec3(0.0f, 3.0f, 0.0f);
    v->camera->fov = 30.0f;
    v->look(eye, vec3(46.0f, eye.y + 25.0f, float(World::HALF)));
    v->run(0.1);
    ok &= shot(renderer, *v, out + "/river_gap.png");
    v->camera->fov = 62.0f;
  }

  vec3 patch;
  const vec3 grove = olive_grove(*v, &patch);
  v->sky->set_time(9.5);
  // Low over the flowers, with the olive behind them.
  const vec2 away = glm::normalize(vec2(patch.x - grove.x, patch.z - grove.z) + vec2(0.001f, 0.0f));
  const vec2 eye2 = vec2(patch.x, patch.z) + away * 5.0f;
  const vec3 from = v->world->ground(eye2.x, eye2.y) + vec3(0.0f, 1.3f, 0.0f);
  v->look(from, v->world->ground(grove.x, grove.z) + vec3(0.0f, 1.2f, 0.0f));
  v->run(0.1);
  ok &= shot(renderer, *v, out + "/olive_grove.png");
  std::printf("olive grove at (%.1f, %.1f)\n", grove.x, grove.z);

  // A house's front wall close up in the morning sun (the first house after the well).
  v->sky->set_time(10.0);
  {
    const vec2 c = v->world->place_xz("nazare");
    const vec3 house = static_cast<Node3D*>(v->town->child(1))->position();
    const vec2 p(house.x, house.z);
    const vec2 e = c + (p - c) * 0.3f;
    v->look(v->world->ground(e.x, e.y) + vec3(0.0f, 1.6f, 0.0f), house + vec3(0.0f, 1.5f, 0.0f));
    v->run(3.0);  // the storm's last drops fall out
    ok &= shot(renderer, *v, out + "/wall_sun.png");
    // A boat drawn up by the well, its mast and ropes against the sky.
    auto* boat = v->town->add<MeshInstance3D>("Boat", Props::boat(rgb(0.2f, 0.35f, 0.6f)));
    const vec2 b = c + vec2(3.0f, 3.0f);
    boat->set_position(v->world->ground(b.x, b.y));
    const vec2 be = b + vec2(5.5f, 4.0f);
    v->look(v->world->ground(be.x, be.y) + vec3(0.0f, 1.2f, 0.0f), v->world->ground(b.x, b.y) + vec3(0.0f, 3.0f, 0.0f));
    v->run(0.1);
    ok &= shot(renderer, *v, out + "/rigging.png");
  }
  return ok ? 0 : 1;
}
