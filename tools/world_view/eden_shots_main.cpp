// Offscreen pictures of the land outside Eden: lum_eden_shots [--out=dir] [--quality=alta]
// from above, the garden from above, the view from the camp where the hero wakes, the garden's
// gate from the plain before it, the spring pond, and the world's map picture. The world alone:
// the camp, the hut, the wall of cypresses and the gate are the places' and are not drawn here.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/options.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "phases/eden/eden_world.h"
#include "tools/world_view/galilee_view.h"

using namespace lum;

namespace {

bool shot(Renderer& r, GalileeView& v, const std::string& path) {
  v.tree.step_fixed();
  r.render(v.tree, 1280, 720, false);
  r.render(v.tree, 1280, 720, false);  // a second frame settles the sky's radiance map
  const RenderStats& s = r.stats();
  std::printf("%s: objects %llu, primitives %llu, draw calls %llu\n", path.c_str(),
              (unsigned long long)s.objects, (unsigned long long)s.primitives, (unsigned long long)s.draw_calls);
  return r.capture().save_png(path);
}

// The player's rig at rest behind a hero at `hero`, looking along `ahead`.
void rig(GalileeView& v, const vec3& hero, vec2 ahead) {
  const vec3 a = glm::normalize(vec3(ahead.x, 0.0f, ahead.y));
  const float arm = 6.5f, pitch = 0.32f;
  const vec3 target = hero + vec3(0.0f, 1.55f, 0.0f);
  v.look(target - a * (arm * std::cos(pitch)) + vec3(0.0f, arm * std::sin(pitch), 0.0f), target);
}

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  const std::string out = opts.get("out", "eden_shots");
  std::filesystem::create_directories(out);
  auto window = GlWindow::create_offscreen(1280, 720);
  if (!window) return 1;
  Renderer renderer;
  auto v = make_world_view(std::make_unique<EdenWorld>());
  v->apply_quality(opts.get("quality", "alta"));
  const World& w = *v->world;
  bool ok = w.map_image->save_png(out + "/map.png");

  v->sky->set_time(11.0);
  v->camera->fov = 70.0f;
  v->camera->far = 1500.0f;
  v->sky->environment()->fog_enabled = false;
  v->look(vec3(0.0f, 560.0f, 0.0f), vec3(0.0f, 0.0f, 0.0f));
  ok &= shot(renderer, *v, out + "/above.png");
  const vec2 g = EdenWorld::GARDEN;
  v->look(vec3(g.x, 120.0f, g.y + 60.0f), vec3(g.x, 0.0f, g.y));
  ok &= shot(renderer, *v, out + "/above_garden.png");
  v->sky->environment()->fog_enabled = true;
  v->camera->fov = 62.0f;
  v->camera->far = 900.0f;

  // Where the hero wakes: 1.5 m east and 7.5 m south of the camp's centre, facing the partner.
  const vec2 camp = w.place_xz("acampamento");
  const vec3 hero = w.ground(camp.x + 1.5f, camp.y + 7.5f);
  for (double h : {8.0, 17.5}) {
    v->sky->set_time(h);
    rig(*v, hero, vec2(-3.1f, -2.5f));
    char name[64];
    std::snprintf(name, sizeof name, "/spawn_%04d.png", int(h * 100));
    ok &= shot(renderer, *v, out + name);
  }
  // The garden seen from the plain before its gate, and the spring among its palms.
  v->sky->set_time(10.0);
  rig(*v, w.ground(g.x, g.y + EdenWorld::GARDEN_R + 14.0f), vec2(0.0f, -1.0f));
  ok &= shot(renderer, *v, out + "/garden_gate.png");
  const vec2 p = EdenWorld::POND;
  rig(*v, w.ground(p.x + 12.0f, p.y - 16.0f), p - vec2(p.x + 12.0f, p.y - 16.0f));
  ok &= shot(renderer, *v, out + "/pond.png");
  return ok ? 0 : 1;
}
