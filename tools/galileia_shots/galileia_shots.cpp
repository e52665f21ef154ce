// Offscreen pictures of the Galilee chapter: lum_galileia_shots [--out=dir]
// Nazareth at the spawn, Cana's jars, Capernaum's beach and boats, the mount crowd, Bethsaida's
// groups, the baptism, the desert's gloom, the storm on the lake and the shepherd's pen, each
// from the scene the director builds for that moment of the story. 1280 x 720.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/coroutine.h"
#include "engine/core/options.h"
#include "engine/render/camera.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "game/game.h"
#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "phases/galileia/galileia_world.h"
#include "tools/world_view/galilee_view.h"

using namespace lum;

namespace {

constexpr int W = 1280, H = 720;

struct Shots {
  std::unique_ptr<GalileeView> v;
  std::unique_ptr<Renderer> renderer;
  Game* game = nullptr;
  GalileiaPlaces* loc = nullptr;
  GalileiaDirector* dir = nullptr;
  Player* hero = nullptr;
  std::string out;
  bool ok = true;

  void steps(int n) {
    for (int i = 0; i < n; ++i) v->tree.step_fixed();
  }
  void run_task(Node* owner, Task<void> task) {
    bool done = false;
    auto wrap = [](Task<void> t, bool* flag) -> Task<void> {
      co_await std::move(t);
      *flag = true;
    };
    owner->start(wrap(std::move(task), &done));
    for (int i = 0; i < 1000 && !done; ++i) v->tree.step_fixed();
  }
  void shot(const std::string& name, bool hero_camera = false) {
    if (hero_camera) hero->camera->make_current();
    else v->camera->make_current();
    renderer->render(v->tree, W, H, false);
    renderer->render(v->tree, W, H, false);
    const std::string path = out + "/" + name;
    const bool saved = renderer->capture().save_png(path);
    std::printf("%s %s\n", path.c_str(), saved ? "" : "(not written)");
    ok &= saved;
  }
  vec3 at(const char* key) const { return *loc->nodes.get<vec3>(key); }
  vec3 ground(vec2 p, float up = 0.0f) const { return v->world->ground(p.x, p.y) + vec3(0.0f, up, 0.0f); }
  void state(std::initializer_list<std::pair<const char*, QuestState>> qs, std::initializer_list<const char*> flags = {}) {
    game->reset_state();
    game->quests.set("nazare", QuestState{3, {}, true});
    for (const auto& [id, q] : qs) game->quests.set(id, q);
    for (const char* f : flags) game->set_flag(f);
    dir->apply_state();
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options opts(argc, argv);
  Shots s;
  s.out = opts.get("out", "galileia_shots");
  std::filesystem::create_directories(s.out);
  auto window = GlWindow::create_offscreen(W, H);
  if (!window) return 1;
  s.renderer = std::make_unique<Renderer>();
  Game::set_platform("linux");
  s.v = make_galilee_view(false);
  GalileeView& v = *s.v;
  s.game = Game::install(v.tree, {}, Game::Config{std::filesystem::temp_directory_path() / "lum_galileia_shots",
                                                   std::filesystem::path(LUM_SOURCE_DIR) / "data"});
  s.game->set_phase("galileia");
  s.loc = v.scene->add<GalileiaPlaces>();
  s.run_task(s.loc, s.loc->build(v.world, v.veg, {}));
  auto p = std::make_unique<Player>();
  p->world = v.world;
  p->sky = v.sky;
  s.hero = v.scene->add_child(std::move(p));
  s.game->player = s.hero;
  s.dir = v.scene->add<GalileiaDirector>();
  s.dir->setup(v.world, s.loc, s.hero, v.sky, v.veg);
  s.dir->attach_hand_items();
  s.game->director = Weak<Node>(s.dir);
  s.game->playing = true;
  v.sky->set_time(10.0);
  Player& hero = *s.hero;

  // Nazareth from the hero's start, looking at Mary, through the hero's camera.
  s.game->new_game();
  s.dir->apply_state();
  hero.teleport(s.loc->spawn_pos, s.loc->spawn_yaw);
  hero.yaw = s.loc->spawn_yaw;
  s.steps(60);
  s.shot("nazare_spawn.png", true);
  {
    const vec3 m = s.at("maria_home");
    v.look(m + vec3(12.0f, 7.0f, 10.0f), m + vec3(3.0f, 0.5f, -4.0f));
    s.shot("nazare_workshop.png");
  }

  // Cana: the jars, two filled, during the feast.
  s.state({{"cana", QuestState{2, {}, false}}}, {"talha_1", "talha_2"});
  {
    const vec2 c = v.world->place_xz("cana");
    hero.teleport(s.ground(c + vec2(12.0f, 6.0f), 0.2f));
    s.steps(30);
    v.look(s.ground(c + vec2(2.0f, -15.0f), 3.0f), s.ground(c + vec2(0.0f, -7.0f), 0.5f));
    s.shot("cana_jars.png");
    const vec3 j = s.ground(vec2(c.x - 3.2f, c.y - 8.5f));
    v.look(j + vec3(0.5f, 3.2f, -2.2f), j + vec3(0.0f, 1.0f, 0.0f));
    s.shot("cana_jars_close.png");
  }

  // Capernaum: the beach with Simon and Andrew, the jetty and the boats.
  s.state({{"chamado", QuestState{1, {}, false}}});
  {
    const vec3 b = s.loc->npc("pedro")->global_position();
    hero.teleport(b + vec3(-4.0f, 0.3f, -6.0f));
    s.steps(30);
    v.look(b + vec3(-14.0f, 6.0f, -10.0f), b + vec3(-3.0f, 0.0f, 8.0f));
    s.shot("cafarnaum_beach.png");
  }

  // The mount: the seated listeners around the preaching rock.
  s.state({{"sermao", QuestState{1, {}, false}}});
  {
    const vec2 c = v.world->place_xz("monte");
    hero.teleport(s.ground(c, 1.5f));
    s.steps(30);
    const vec2 f = glm::normalize(GalileiaWorld::LAKE_CENTER - c);
    v.look(s.ground(c + 18.0f * f + vec2(6.0f, 0.0f), 7.0f), s.ground(c + 4.0f * f));
    s.shot("monte_crowd.png");
  }

  // Bethsaida: five groups, two fed with their baskets.
  s.state({{"paes", QuestState{4, {}, false}}}, {"grupo_1", "grupo_2"});
  {
    const vec2 c = v.world->place_xz("betsaida");
    hero.teleport(s.ground(c + vec2(2.0f, 0.0f), 0.3f));
    s.steps(30);
    v.look(s.ground(c + vec2(-4.0f, 22.0f), 14.0f), s.ground(c));
    s.shot("betsaida_groups.png");
  }

  // The baptism: the beam and the dove above the hero in the Jordan.
  s.state({{"batismo", QuestState{2, {}, false}}});
  {
    const vec3 w = s.at("agua_batismo");
    hero.teleport(w + vec3(0.0f, 0.2f, 0.0f));
    s.steps(10);
    s.game->emit_event("reach:agua_batismo");
    s.steps(75);  // the dove half way down, the beam brightening
    v.look(w + vec3(14.0f, 7.0f, 12.0f), w + vec3(1.5f, 11.0f, -1.0f));
    s.shot("batismo.png");
    s.steps(200);  // landed above the hero
    v.look(w + vec3(8.0f, 3.0f, 6.0f), w + vec3(0.0f, 2.5f, 0.0f));
    s.shot("batismo_landed.png");
  }

  // The desert in its gloom, the hero at its centre.
  s.state({{"deserto", QuestState{1, {}, false}}});
  {
    const vec3 c = s.at("deserto_center");
    hero.teleport(c + vec3(0.0f, 1.0f, 2.0f));
    s.steps(400);
    v.look(c + vec3(14.0f, 5.0f, 12.0f), c);
    s.shot("deserto_gloom.png");
  }

  // The storm on the lake: the crossing held by the storm.
  s.state({{"chamado", QuestState{3, {}, true}}, {"tempestade", QuestState{1, {}, false}}});
  {
    v.sky->set_time(17.6);
    s.game->apply_effects({"action:start_boat"});
    s.game->emit_event("talk:pedro");
    for (int i = 0; i < 60 * 40 && s.dir->boat_state() != "storm"; ++i) s.steps(1);
    s.steps(60 * 4);
    Node3D* boat = s.loc->nodes.node<Node3D>("barco");
    const vec3 b = boat->global_position();
    v.look(b + vec3(-10.0f, 4.0f, -9.0f), b + vec3(0.0f, 1.0f, 0.0f));
    s.shot("tempestade.png");
  }

  // The shepherd's pen with the flock.
  v.sky->set_time(10.0);
  s.state({{"ovelha", QuestState{0, {}, false}}});
  {
    const vec3 q = s.at("pen_center");
    hero.teleport(q + vec3(-8.0f, 1.0f, -8.0f));
    s.steps(120);
    v.look(q + vec3(-11.0f, 6.0f, -12.0f), q);
    s.shot("pastor_pen.png");
  }
  // GL objects go while the context still exists.
  s.renderer.reset();
  s.v.reset();
  return s.ok ? 0 : 1;
}
