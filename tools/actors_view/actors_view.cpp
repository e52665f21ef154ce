// Offscreen pictures of the actors on the Galilee world: lum_actors_view [--out=dir]
// the hero walking and running in third person, the click marker, two followers in formation,
// the hero praying at dusk with the aura, a flock of sheep behind a shepherd, and animals of
// several species. 1280 x 720, through the hero's own camera except where a wider view helps.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "actors/sheep.h"
#include "engine/core/options.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "tools/world_view/galilee_view.h"

using namespace lum;

namespace {

constexpr int W = 1280, H = 720;

struct Shots {
  std::unique_ptr<GalileeView> v;
  std::unique_ptr<Input> input;
  std::unique_ptr<Renderer> renderer;
  Game* game = nullptr;
  Player* hero = nullptr;
  std::string out;
  bool ok = true;

  void steps(int n) {
    for (int i = 0; i < n; ++i) v->tree.step_fixed();
  }
  void shot(const std::string& name) {
    renderer->render(v->tree, W, H, false);
    renderer->render(v->tree, W, H, false);  // the second frame settles the sky's radiance map
    const std::string path = out + "/" + name;
    const bool saved = renderer->capture().save_png(path);
    std::printf("%s %s\n", path.c_str(), saved ? "" : "(not written)");
    ok &= saved;
  }
  // Camera yaw that looks from the hero toward a point.
  float yaw_to(const vec3& p) const {
    const vec3 d = p - hero->global_position();
    return std::atan2(-d.x, -d.z);
  }
  NPC* npc(const std::string& id, const CharacterSpec& look, const vec3& at, const std::string& mode) {
    auto n = std::make_unique<NPC>();
    n->npc_id = id;
    n->spec = look;
    n->world = v->world;
    n->home = at;
    n->mode = mode;
    n->set_position(at + vec3(0.0f, 0.1f, 0.0f));
    NPC* raw = v->scene->add_child(std::move(n));
    raw->set_mode(mode);
    return raw;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  Shots s;
  s.out = opts.get("out", "actors_view");
  std::filesystem::create_directories(s.out);
  auto window = GlWindow::create_offscreen(W, H);
  if (!window) return 1;
  s.renderer = std::make_unique<Renderer>();
  Game::set_platform("linux");
  s.v = make_galilee_view(true);
  GalileeView& v = *s.v;
  s.input = std::make_unique<Input>();
  s.input->attach(v.tree);
  s.input->set_window_size(vec2(W, H));
  s.game = Game::install(v.tree, {}, Game::Config{std::filesystem::temp_directory_path() / "lum_actors_view", {}});
  s.game->playing = true;
  s.game->click_to_move = true;
  v.sky->time_scale = 1.0;
  v.sky->set_time(9.5);

  auto p = std::make_unique<Player>();
  p->world = v.world;
  p->sky = v.sky;
  s.hero = v.scene->add_child(std::move(p));
  s.game->player = s.hero;
  Player& hero = *s.hero;
  const vec3 spawn = spawn_point(*v.world) + vec3(0.0f, 0.1f, 0.0f);
  const vec3 lake(World::LAKE_CENTER.x, 0.0f, World::LAKE_CENTER.y);
  hero.teleport(spawn);
  hero.teleport(spawn, s.yaw_to(lake));
  s.steps(30);

  // Out of the town, toward the lake.
  {
    const vec3 d = glm::normalize(vec3(lake.x - spawn.x, 0.0f, lake.z - spawn.z));
    hero.teleport(v.world->ground(spawn.x + d.x * 30.0f, spawn.z + d.z * 30.0f) + vec3(0, 0.1f, 0), s.yaw_to(lake));
    s.steps(30);
  }

  // Walking and running on a goal far ahead, the camera a little to the side.
  auto stride = [&](bool run, const char* name) {
    const vec3 me = hero.global_position();
    const vec3 fwd(-std::sin(hero.yaw), 0.0f, -std::cos(hero.yaw));
    hero.has_move_target = true;
    hero.move_target = me + fwd * 40.0f;
    hero.move_run = run;
    s.steps(70);
    const float keep = hero.yaw;
    hero.yaw = hero.model->yaw() + 2.3f;
    s.steps(20);
    s.shot(name);
    hero._cancel_move();
    hero.yaw = keep;
    s.steps(60);
  };
  stride(false, "hero_walk.png");
  stride(true, "hero_run.png");

  // The click marker on the ground ahead, the hero setting off toward it.
  {
    const vec3 me = hero.global_position();
    const vec3 fwd(-std::sin(hero.yaw), 0.0f, -std::cos(hero.yaw));
    const vec3 right(std::cos(hero.yaw), 0.0f, -std::sin(hero.yaw));
    const vec3 at = me + fwd * 4.5f + right * 2.5f;
    const vec3 goal = v.world->ground(at.x, at.z);
    hero._click_at(hero.camera->unproject_position(goal, vec2(W, H)), false);
    s.steps(6);
    std::printf("marker %s at %.1f %.1f %.1f, goal %.1f %.1f %.1f\n", hero.marker->is_visible() ? "shown" : "hidden",
                hero.marker->global_position().x, hero.marker->global_position().y,
                hero.marker->global_position().z, goal.x, goal.y, goal.z);
    s.shot("click_marker.png");
    s.steps(240);
  }

  // Two followers in formation: the hero walks, then the camera turns to face the group.
  {
    NPC* a = s.npc("pedro", Characters::pedro(), hero.global_position() + vec3(3, 0, 3), "follow");
    NPC* b = s.npc("andre", Characters::andre(), hero.global_position() + vec3(-3, 0, 3), "follow");
    a->follow_index = 0;
    b->follow_index = 1;
    s.input->action_press("move_forward");
    s.steps(180);
    s.input->action_release("move_forward");
    s.steps(120);
    hero.yaw = hero.model->yaw();  // the camera in front of the hero, looking back at him
    hero.zoom = 7.5f;
    hero.pitch = -0.4f;
    s.steps(60);
    s.shot("followers.png");
    a->set_mode("idle");
    b->set_mode("idle");
    a->hide();
    b->hide();
    a->set_physics_process(false);
    b->set_physics_process(false);
  }

  // Prayer at dusk, the aura lit.
  {
    hero.zoom = 5.5f;
    hero.pitch = -0.2f;
    hero.yaw = hero.model->yaw() + 0.5f;
    s.input->action_press("pray");
    s.steps(60);
    v.sky->set_time(18.9);
    s.steps(20);
    s.shot("prayer_dusk.png");
    s.input->action_release("pray");
    s.steps(10);
    v.sky->time_scale = 1.0;
    v.sky->set_time(10.0);
  }

  // A flock of sheep behind a shepherd, from a camera of its own.
  {
    const vec3 c = hero.global_position();
    const vec3 from = v.world->ground(c.x + 14.0f, c.z + 4.0f);
    NPC* shepherd = s.npc("pastor", Characters::pastor(), from, "idle");
    std::vector<Sheep*> flock;
    for (int i = 0; i < 7; ++i) {
      auto sh = std::make_unique<Sheep>();
      sh->world = v.world;
      sh->home = from;
      // In single file: each trails the one before it, the first the shepherd.
      if (flock.empty()) sh->follow = shepherd;
      else sh->follow = flock.back();
      sh->set_position(v.world->ground(from.x + 3.0f + float(i % 3) * 1.2f, from.z - 1.5f + float(i / 3) * 1.3f));
      sh->set_yaw(-1.4f);
      flock.push_back(v.scene->add_child(std::move(sh)));
    }
    const vec3 to = v.world->ground(from.x - 10.0f, from.z + 6.0f);
    shepherd->walk_to(to, 1.6f);
    s.steps(200);
    const vec3 mid = shepherd->global_position() + vec3(2.5f, 0.0f, -0.5f);
    v.camera->make_current();
    v.look(mid + vec3(-2.0f, 3.2f, -9.0f), mid + vec3(0.0f, 0.6f, 0.0f));
    s.shot("sheep_flock.png");
    for (Sheep* sh : flock) sh->hide();
    shepherd->hide();
    shepherd->set_physics_process(false);
  }

  // Animals of several species standing in a row on open ground.
  {
    const vec3 c = hero.global_position();
    const char* species[] = {"ovelha", "boi", "jumento", "camelo", "cervo", "leao", "elefante"};
    float x = c.x - 6.0f;
    for (int i = 0; i < 7; ++i) {
      auto a = Animal::make(species[i], i % 2 == 1, v.world);
      const float gap = i >= 3 ? 3.4f : 2.4f;
      x += gap;
      a->home = v.world->ground(x, c.z - 12.0f);
      a->wander_radius = 0.5f;
      a->set_position(a->home);
      a->set_yaw(0.6f);
      a->stalled = true;
      v.scene->add_child(std::move(a));
    }
    s.steps(30);
    const vec3 mid = v.world->ground(c.x + 7.0f, c.z - 12.0f);
    v.look(mid + vec3(-3.0f, 4.0f, 13.0f), mid + vec3(0.0f, 1.0f, 0.0f));
    s.shot("animals.png");
  }

  Game::set_platform("");
  const bool ok = s.ok;
  s.v.reset();
  s.renderer.reset();
  return ok ? 0 : 1;
}
