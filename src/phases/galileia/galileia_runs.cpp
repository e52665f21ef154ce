// The Galilee chapter's walk-through and tour. The walk-through is written once: played from a
// new game it runs every step; played from a loaded game it passes over the steps whose task is
// already done, which is how the resume check finishes the chapter from every saved stage.

#include "phases/galileia/galileia_runs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"
#include "game/game.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "ui/game_ui.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

int stage_of(const std::string& quest) {
  const QuestState* q = Game::get()->quests.find(quest);
  return q ? q->stage : -1;
}
bool active(const std::string& quest) {
  const QuestState* q = Game::get()->quests.find(quest);
  return q && !q->done;
}
bool need(const std::string& quest, const std::string& ev) { return Game::get()->task_needed(quest, ev); }

// One walk through the chapter. `resume`: pass over what is done.
struct Walk {
  Main& m;
  bool resume;

  // A step of the full walk-through, and in a resumed one only while `still` holds.
  bool go(bool still) const { return !resume || still; }

  Task<void> timer(double s) { co_await wait_seconds(s); }

  Task<void> rows() {
    Game& g = *Game::get();
    co_await m._frames(10);

    // 2: Nazareth
    if (go(need("nazare", "talk:maria"))) co_await m._pt_talk("maria");
    if (go(need("nazare", "interact:bancada"))) co_await m._pt_use("bancada");
    if (go(need("nazare", "talk:maria"))) co_await m._pt_talk("maria");
    if (!resume) m._pt_expect("nazare", -1);

    // 3: the lost sheep
    if (go(need("ovelha", "talk:pastor"))) co_await m._pt_talk("pastor");
    if (go(need("ovelha", "interact:ovelha"))) co_await m._pt_use("ovelha");
    if (go(active("ovelha"))) co_await m._frames(30);
    if (go(need("ovelha", "talk:pastor"))) co_await m._pt_talk("pastor");
    if (!resume) m._pt_expect("ovelha", -1);

    // 4: the baptism
    if (go(need("batismo", "reach:jordao"))) co_await m._pt_reach("jordao");
    if (go(need("batismo", "talk:joao"))) co_await m._pt_talk("joao");
    if (go(active("batismo") && stage_of("batismo") >= 2)) {
      co_await m._pt_reach("agua_batismo");
      co_await timer(5.0);
      co_await m._auto_dialogue();
    }
    if (!resume) m._pt_expect("batismo", -1);

    // 5: the desert
    if (go(active("deserto"))) {
      co_await m._pt_reach("deserto");
      co_await timer(2.0);
      co_await m._auto_dialogue();
    }
    if (!resume) m._pt_expect("deserto", -1);

    // 6: the first disciples
    if (go(need("chamado", "reach:cafarnaum"))) co_await m._pt_reach("cafarnaum");
    if (go(need("chamado", "talk:pedro"))) co_await m._pt_talk("pedro");
    if (go(need("chamado", "talk:tiago"))) co_await m._pt_talk("tiago");
    if (!resume) {
      m._pt_expect("chamado", -1);
      m._report.line("PLAYTEST seguidores: " + list_text(m.director ? m.director->followers : std::vector<std::string>{}));
    }

    // 7: Cana, one jar after each draw of water
    if (go(need("cana", "reach:cana"))) co_await m._pt_reach("cana");
    if (go(need("cana", "talk:maria"))) co_await m._pt_talk("maria");
    for (int i = 1; i <= 6; ++i) {
      const std::string jar = "talha_" + std::to_string(i);
      if (resume && (!need("cana", "fill:talha") || g.has_flag(jar))) continue;
      if (go(!g.has_flag("carregando_agua"))) co_await m._pt_use("poco_cana");
      co_await m._pt_use(jar);
    }
    if (!resume) m._pt_expect("cana", 3);

    // 8: the wine
    if (go(need("cana", "interact:talhas"))) co_await m._pt_use("talhas");
    if (go(need("cana", "talk:mestre_sala"))) co_await m._pt_talk("mestre_sala");
    if (!resume) m._pt_expect("cana", -1);

    // 9: the sermon
    if (go(active("sermao"))) {
      co_await m._pt_reach("monte");
      co_await m._pt_use("pedra_sermao");
    }
    if (!resume) m._pt_expect("sermao", -1);

    // 10: the loaves and fishes
    if (go(need("paes", "reach:betsaida"))) co_await m._pt_reach("betsaida");
    if (go(need("paes", "talk:andre"))) co_await m._pt_talk("andre");
    if (go(need("paes", "talk:menino"))) co_await m._pt_talk("menino");
    if (go(need("paes", "interact:cesto"))) co_await m._pt_use("cesto");
    for (int i = 1; i <= 5; ++i) {
      const std::string group = "grupo_" + std::to_string(i);
      if (go(need("paes", "feed:grupo") && !g.has_flag(group))) co_await m._pt_use(group);
    }
    if (go(need("paes", "talk:andre"))) co_await m._pt_talk("andre");
    if (!resume) m._pt_expect("paes", -1);

    // 11: aboard
    if (go(need("tempestade", "reach:cais"))) co_await m._pt_reach("cais");
    if (go(need("tempestade", "talk:pedro"))) {
      co_await m._pt_talk("pedro");
      co_await timer(2.0);
    }
    if (!resume) m._report.line("PLAYTEST barco: " + (m.director ? m.director->boat_state() : std::string("-")));

    // 12: the storm, the crossing moved on to just before it
    auto* gd = dynamic_cast<GalileiaDirector*>(m.director);
    if (go(need("tempestade", "boat_storm"))) {
      if (gd) gd->_set_boat_t(0.41);
      co_await timer(3.5);
      co_await m._auto_dialogue();
    }
    if (!resume) m._pt_expect("tempestade", 3);

    // 13: what the hero can use on board
    if (!resume) {
      co_await m._frames(10);
      if (m.player) m.player->_scan_interactables();
      Node3D* target = m.player ? m.player->interact_target.get() : nullptr;
      m._report.line("PLAYTEST alvo no barco: " + (target ? target->name() : std::string("nenhum")));
    }

    // 14: the calm, then the landing
    if (go(need("tempestade", "interact:acalmar"))) {
      if (Interactable* calm = m.loc ? m.loc->nodes.node<Interactable>("acalmar") : nullptr) calm->interact(m.player);
      co_await m._frames(2);
      co_await m._auto_dialogue();
    }
    if (go(need("tempestade", "boat_arrived"))) {
      if (gd) gd->_set_boat_t(0.98);
      co_await timer(4.0);
      co_await m._auto_dialogue();
    }
    if (!resume) m._pt_expect("tempestade", -1);
  }
};

Task<void> capture(Main& m, const std::string& folder, const std::string& file, const std::string& tag_line) {
  const std::string path = folder + "/" + file + ".png";
  if (!render_server().save_frame_png(path)) m._report.error("SHOT: não foi possível gravar " + path);
  m._report.line(tag_line.empty() ? "SHOT " + path : tag_line);
  co_return;
}

}  // namespace

namespace galileia {

Task<void> playtest(Main& m) {
  Game& g = *Game::get();
  m._report.expect("PLAYTEST jogador em ");
  m._run_start();
  Walk w{m, false};
  co_await w.rows();
  // 15
  m._report.line(std::string("PLAYTEST andar sobre as águas: ") + tf(g.has_flag("andar_sobre_aguas")) +
                 " ensinamentos: " + std::to_string(g.teachings.size()) + " virtudes: " + virtues_text(g));
  m._report.line("PLAYTEST jogador em " + position_text(m.player ? m.player->global_position() : vec3(0.0f)));
  m._finish();
}

Task<void> finish(Main& m) {
  Walk w{m, true};
  co_await w.rows();
  co_await m._wait_until([&m] { return m.ui && m.ui->end_card_shown(); }, 10.0);
}

Task<void> shots(Main& m, std::string folder, std::string only) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  m._run_start();
  Game::get()->mouse_captured = false;
  const ShotFilter filter(only);
  auto taken = [&filter](const std::string& tag) { return filter.takes(tag); };
  World* w = m.world;
  Locations* loc = m.loc;
  auto place = [w](const char* id, vec3 off) { return w ? w->place_pos(id) + off : off; };

  struct View {
    const char* tag;
    const char* file;
    vec3 point;
    float yaw, pitch;
    double hour;
    float zoom;
  };
  const vec3 jh = loc && loc->nodes.get<vec3>("joao_home") ? *loc->nodes.get<vec3>("joao_home") : vec3(0.0f);
  const std::vector<View> views = {
      {"01", "01_nazare", loc ? loc->spawn_pos : vec3(0.0f), loc ? loc->spawn_yaw : 0.0f, -0.25f, 8.5, 6.5f},
      {"02", "02_nazare_alto", place("nazare", vec3(18, 0, 22)), 0.7f, -0.45f, 10.0, 14.0f},
      {"03", "03_cafarnaum", place("cafarnaum", vec3(8, 0, 20)), 2.6f, -0.3f, 16.5, 9.0f},
      {"04", "04_cana", place("cana", vec3(0, 0, 11)), 0.0f, -0.35f, 11.0, 8.0f},
      {"05", "05_monte", place("monte", vec3(-4, 0, -4)), -2.4f, -0.2f, 18.2, 8.0f},
      {"06", "06_jordao", jh + vec3(-4, 0, 3), -1.2f, -0.2f, 9.0, 7.0f},
      {"07", "07_deserto", place("deserto", vec3(-10, 0, -10)), -2.2f, -0.25f, 15.0, 9.0f},
      {"08", "08_lago", place("betsaida", vec3(-18, 0, 14)), 1.9f, -0.18f, 7.2, 8.0f},
      {"09", "09_noite", place("nazare", vec3(4, 0, 6)), 0.4f, -0.3f, 22.5, 7.0f},
      {"10", "10_pastor", place("pastor", vec3(6, 0, 12)), 0.2f, -0.3f, 13.0, 9.0f},
  };
  auto aim = [&m](vec3 pos, float yaw, float pitch, float zoom) {
    if (!m.player) return;
    m.player->teleport(pos, yaw);
    m.player->yaw = yaw;
    m.player->pitch = pitch;
    m.player->zoom = zoom;
    if (m.player->spring) m.player->spring->spring_length = zoom;
  };
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);
  for (const View& v : views) {
    if (!taken(v.tag)) continue;
    vec3 p = v.point;
    if (w) p.y = w->get_height(p.x, p.z) + 0.3f;
    aim(p, v.yaw, v.pitch, v.zoom);
    if (m.sky) {
      m.sky->set_time(v.hour);
      m.sky->time_scale = 0.0;
    }
    co_await m._frames(25);
    co_await capture(m, folder, v.file, "");
  }
  if (taken("11")) {
    if (m.player && loc) m.player->teleport(loc->spawn_pos, loc->spawn_yaw);
    if (m.player && loc) m.player->yaw = loc->spawn_yaw;
    if (m.sky) m.sky->set_time(9.0);
    if (m.ui) m.ui->start_dialogue("maria_inicio", loc ? loc->npc("maria") : nullptr);
    co_await m._frames(90);
    co_await capture(m, folder, "11_dialogo", "SHOT dialog");
  }
  if (taken("12")) {
    const auto* gl = dynamic_cast<const GalileiaPlaces*>(loc);
    const vec3 b = gl ? gl->boat_start : vec3(0.0f);
    aim(vec3(b.x - 2.9f, 1.0f, b.z - 3.5f), 3.4916f, -0.62f, 5.5f);
    if (m.sky) {
      m.sky->set_time(10.0);
      m.sky->time_scale = 0.0;
    }
    co_await m._frames(40);
    co_await capture(m, folder, "12_barco", "SHOT barco");
  }
  m._finish();
}

}  // namespace galileia
}  // namespace lum
