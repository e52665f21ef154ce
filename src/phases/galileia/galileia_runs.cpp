// The Galilee chapter's walk-through and tour. The walk-through is one table of rows: played from
// a new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the chapter from every saved stage.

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
#include "main/automation/walk.h"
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

using namespace walk;

// Gives -1 for a quest the log does not hold, so a test such as stage_of("batismo") >= 2 fails for
// it instead of reading a null pointer.
int stage_of(const std::string& quest) {
  const QuestState* q = Game::get()->quests.find(quest);
  return q ? q->stage : -1;
}

// Null when the running director is another chapter's or there is none, so the caller has to test
// the result before using it.
GalileiaDirector* director_of(Main& m) { return dynamic_cast<GalileiaDirector*>(m.director); }

// The crossing moved on to a point of its way.
WalkStep boat_at(double t) {
  // The point is captured by value because the step is kept in the static table and runs long
  // after boat_at has returned. Under another chapter's director the step does nothing and the
  // walk goes on.
  return [t](Main& m) -> Task<void> {
    if (GalileiaDirector* gd = director_of(m)) gd->_set_boat_t(t);
    co_return;
  };
}

// Works the "acalmar" object directly, with no walk up to it, because the hero is on the boat in
// this part of the walk. With no location or no such node it ends quietly, and the check after the
// landing shows whether the quest moved on.
Task<void> calm_the_storm(Main& m) {
  if (Interactable* calm = m.loc ? m.loc->nodes.node<Interactable>("acalmar") : nullptr) calm->interact(m.player);
  co_return;
}

// What the hero can use on board.
std::string boat_target_line(Main& m) {
  // The scan runs first so that interact_target reflects where the hero stands now and not an
  // earlier frame. With no target in reach the line ends in "nenhum".
  if (m.player) m.player->_scan_interactables();
  Node3D* target = m.player ? m.player->interact_target.get() : nullptr;
  return "PLAYTEST alvo no barco: " + (target ? target->name() : std::string("nenhum"));
}

// Cana: one jar after each draw of water.
void add_jars(std::vector<WalkRow>& rows) {
  // Each jar gives two rows, well first and then jar, so a full run makes six trips. From a save
  // with talha_1 to talha_3 set, the first six rows are passed over and the work starts at the
  // well for talha_4.
  for (int i = 1; i <= 6; ++i) {
    const std::string jar = "talha_" + std::to_string(i);
    // The jar's name is copied into the condition, since the rows outlive this loop. The flag test
    // ties a row to its own jar: the quest task alone stays open until the last one is filled.
    auto open = [jar] { return need("cana", "fill:talha") && !flag(jar); };
    // Passed over when the save was made with water already in hand. The jar row that follows has
    // no such test, so the water carried goes into the first jar still empty.
    rows.push_back(row([open] { return open() && !flag("carregando_agua"); }, {use("poco_cana")}));
    rows.push_back(row(open, {use(jar)}));
  }
}

// The five seated groups fed in turn.
void add_groups(std::vector<WalkRow>& rows) {
  // The task "feed:grupo" is shared by the five groups, so the grupo_N flag decides which are
  // left. With grupo_1 and grupo_2 set, the walk begins at grupo_3.
  for (int i = 1; i <= 5; ++i) {
    const std::string group = "grupo_" + std::to_string(i);
    rows.push_back(row([group] { return need("paes", "feed:grupo") && !flag(group); }, {use(group)}));
  }
}

// The chapter's walk-through, from Nazareth to the landing at Gadara.
const std::vector<WalkRow>& walk_rows() {
  // Built once, on the first call, and shared by playtest and finish. Row order is story order,
  // and conditions are asked when a row is reached, so the same talk:maria condition can stand
  // both before and after the bench: each row acts only if that talk is due then.
  static const std::vector<WalkRow> rows = [] {
    std::vector<WalkRow> r = {
        always({frames(10)}),
        // Nazareth
        row([] { return need("nazare", "talk:maria"); }, {talk("maria")}),
        row([] { return need("nazare", "interact:bancada"); }, {use("bancada")}),
        row([] { return need("nazare", "talk:maria"); }, {talk("maria")}),
        check("nazare", -1),
        // the lost sheep
        row([] { return need("ovelha", "talk:pastor"); }, {talk("pastor")}),
        row([] { return need("ovelha", "interact:ovelha"); }, {use("ovelha")}),
        row([] { return active("ovelha"); }, {frames(30)}),
        row([] { return need("ovelha", "talk:pastor"); }, {talk("pastor")}),
        check("ovelha", -1),
        // the baptism
        row([] { return need("batismo", "reach:jordao"); }, {reach("jordao")}),
        row([] { return need("batismo", "talk:joao"); }, {talk("joao")}),
        row([] { return active("batismo") && stage_of("batismo") >= 2; }, {reach("agua_batismo"), seconds(5.0), dialogue()}),
        check("batismo", -1),
        // the desert
        row([] { return active("deserto"); }, {reach("deserto"), seconds(2.0), dialogue()}),
        check("deserto", -1),
        // the first disciples
        row([] { return need("chamado", "reach:cafarnaum"); }, {reach("cafarnaum")}),
        row([] { return need("chamado", "talk:pedro"); }, {talk("pedro")}),
        row([] { return need("chamado", "talk:tiago"); }, {talk("tiago")}),
        check("chamado", -1),
        print([](Main& m) {
          // The empty list is spelled out with its type so that both sides of the choice agree,
          // and the line is still printed when there is no director.
          return "PLAYTEST seguidores: " + list_text(m.director ? m.director->followers : std::vector<std::string>{});
        }),
        // Cana
        row([] { return need("cana", "reach:cana"); }, {reach("cana")}),
        row([] { return need("cana", "talk:maria"); }, {talk("maria")}),
    };
    // The jar rows must go in between the talk with maria and the check for stage 3 of "cana",
    // which the filling leads up to. That is why the table is put together in pieces.
    add_jars(r);
    const std::vector<WalkRow> wine_to_loaves = {
        check("cana", 3),
        // the wine
        row([] { return need("cana", "interact:talhas"); }, {use("talhas")}),
        row([] { return need("cana", "talk:mestre_sala"); }, {talk("mestre_sala")}),
        check("cana", -1),
        // the sermon
        row([] { return active("sermao"); }, {reach("monte"), use("pedra_sermao")}),
        check("sermao", -1),
        // the loaves and fishes
        row([] { return need("paes", "reach:betsaida"); }, {reach("betsaida")}),
        row([] { return need("paes", "talk:andre"); }, {talk("andre")}),
        row([] { return need("paes", "talk:menino"); }, {talk("menino")}),
        row([] { return need("paes", "interact:cesto"); }, {use("cesto")}),
    };
    r.insert(r.end(), wine_to_loaves.begin(), wine_to_loaves.end());
    // Here the basket row is already in the table and the closing talk with andre is not, which is
    // the order the quest "paes" is played in.
    add_groups(r);
    const std::vector<WalkRow> to_the_landing = {
        row([] { return need("paes", "talk:andre"); }, {talk("andre")}),
        check("paes", -1),
        // aboard
        row([] { return need("tempestade", "reach:cais"); }, {reach("cais")}),
        row([] { return need("tempestade", "talk:pedro"); }, {talk("pedro"), seconds(2.0)}),
        print([](Main& m) { return "PLAYTEST barco: " + (m.director ? m.director->boat_state() : std::string("-")); }),
        // the storm, the crossing moved on to just before it
        row([] { return need("tempestade", "boat_storm"); }, {boat_at(0.41), seconds(3.5), dialogue()}),
        check("tempestade", 3),
        full({frames(10)}),
        print(boat_target_line),
        // the calm, then the landing
        row([] { return need("tempestade", "interact:acalmar"); }, {calm_the_storm, frames(2), dialogue()}),
        row([] { return need("tempestade", "boat_arrived"); }, {boat_at(0.98), seconds(4.0), dialogue()}),
        check("tempestade", -1),
    };
    r.insert(r.end(), to_the_landing.begin(), to_the_landing.end());
    return r;
  }();
  return rows;
}

// The caller awaits this at once, so the strings passed by reference, temporaries included, live
// until the picture is written. An empty tag_line means the report line is made from the path, as
// in "SHOT folder/01_nazare.png".
Task<void> capture(Main& m, const std::string& folder, const std::string& file, const std::string& tag_line) {
  const std::string path = folder + "/" + file + ".png";
  // A failed save is reported as an error but does not stop the tour, so the remaining pictures
  // are still tried.
  if (!render_server().save_frame_png(path)) m._report.error("SHOT: não foi possível gravar " + path);
  m._report.line(tag_line.empty() ? "SHOT " + path : tag_line);
  co_return;
}

}  // namespace

namespace galileia {

Task<void> playtest(Main& m) {
  Game& g = *Game::get();
  // The prefix is the same text that opens the last report line below. Change one and the other
  // has to follow.
  m._report.expect("PLAYTEST jogador em ");
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  // 15
  m._report.line(std::string("PLAYTEST andar sobre as águas: ") + tf(g.has_flag("andar_sobre_aguas")) +
                 " ensinamentos: " + std::to_string(g.teachings.size()) + " virtudes: " + virtues_text(g));
  // Written after the whole walk, just before _finish, so it shows where the hero ended up. With
  // no player it gives the origin.
  m._report.line("PLAYTEST jogador em " + position_text(m.player ? m.player->global_position() : vec3(0.0f)));
  m._finish();
}

Task<void> finish(Main& m) {
  co_await run_walk(m, walk_rows(), true);
  // The end card comes up some time after the last row, so its appearance is waited for, with 10.0
  // as the limit. Without a UI the condition stays false and only the limit ends the wait.
  co_await m._wait_until([&m] { return m.ui && m.ui->end_card_shown(); }, 10.0);
}

// Folder and filter text are taken by value: the coroutine is suspended many times, and its own
// copies stay valid whatever the caller does with the originals.
Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  auto taken = [&filter](const std::string& tag) { return filter.takes(tag); };
  World* w = m.world;
  Locations* loc = m.loc;
  // Offsets are counted from the place's centre. Without a world the offset alone is returned, so
  // the table of views can still be built.
  auto place = [w](const char* id, vec3 off) { return w ? w->place_pos(id) + off : off; };

  // One picture of the tour. The y of point hardly matters, because the loop below replaces it
  // with the ground height whenever there is a world.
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
  // Yaw is set again after the teleport, along with pitch and zoom. The camera arm gets its length
  // directly as well, so the picture has the distance asked for.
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
    // The hero is put 0.3 above the terrain at that spot, so a view's offset needs only x and z.
    if (w) p.y = w->get_height(p.x, p.z) + 0.3f;
    aim(p, v.yaw, v.pitch, v.zoom);
    // Stopping the clock keeps the light at the hour chosen: without it the sky would drift from,
    // say, 18.2 during the frames waited before the picture.
    if (m.sky) {
      m.sky->set_time(v.hour);
      m.sky->time_scale = 0.0;
    }
    // The teleport and the new hour need some frames to reach the screen. A capture made at once
    // could still show the view before.
    co_await m._frames(25);
    co_await capture(m, folder, v.file, "");
  }
  if (taken("11")) {
    if (m.player && loc) m.player->teleport(loc->spawn_pos, loc->spawn_yaw);
    if (m.player && loc) m.player->yaw = loc->spawn_yaw;
    if (m.sky) m.sky->set_time(9.0);
    // The dialogue is opened straight from its id, with no quest condition asked. With no location
    // the speaker is null.
    if (m.ui) m.ui->start_dialogue("maria_inicio", loc ? loc->npc("maria") : nullptr);
    co_await m._frames(90);
    co_await capture(m, folder, "11_dialogo", "SHOT dialog");
  }
  if (taken("12")) {
    const auto* gl = dynamic_cast<const GalileiaPlaces*>(loc);
    const vec3 b = gl ? gl->boat_start : vec3(0.0f);
    // The camera point is counted from the boat's starting place, with a fixed height of 1.0. The
    // views above use the terrain height, which beside the boat would be the lake bed.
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
