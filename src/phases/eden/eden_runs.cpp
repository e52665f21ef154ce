// The Eden phase's walk-through and tour. The walk-through is one table of rows: played from a
// new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the phase from every saved stage.

#include "phases/eden/eden_runs.h"

#include <filesystem>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "phases/eden/eden_director.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_world.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

const char* const kQuests[] = {"abrigo", "sustento", "perdao", "portas_eden"};

using namespace walk;

bool is_active(const std::string& quest) { return Game::get()->is_active(quest); }

bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

// The toasts of one story moment would show over the picture of the next.
void clear_toasts(Main& m) {
  if (m.ui && m.ui->hud) m.ui->hud->toasts.items.clear();
}

std::string checklist_text(const Game& g, const std::string& quest) {
  std::string s = "[";
  bool first = true;
  for (const ChecklistItem& c : g.quest_checklist(quest)) {
    s += (first ? "" : ", ") + c.text + " (" + c.state + (c.need > 1 ? strf(" %d/%d", c.have, c.need) : "") + ")";
    first = false;
  }
  return s + "]";
}

EdenDirector* director_of(Main& m) { return dynamic_cast<EdenDirector*>(m.director); }

// The three plots in row order, each only while its step is still to do.
void add_plots(std::vector<WalkRow>& rows, const char* event, const char* flag_prefix) {
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const std::string done = std::string(flag_prefix) + "_" + n;
    rows.push_back(row([event = std::string(event), done] { return need("sustento", event) && !flag(done); },
                       {use("canteiro_" + n)}));
  }
}

// The growth moved on to just before its end.
Task<void> hurry_growth(Main& m) {
  if (EdenDirector* d = director_of(m)) d->_grow_t = EdenDirector::GROW_TIME - 0.4;
  co_return;
}

// The phase's walk-through, from the camp to the cherub at the gate.
const std::vector<WalkRow>& walk_rows() {
  static const std::vector<WalkRow> rows = [] {
    std::vector<WalkRow> r = {
        always({frames(10)}),
        print([](Main& m) {
          NPC* partner = m.loc ? m.loc->npc("parceiro") : nullptr;
          return "PLAYTEST herói=" + Game::get()->hero + " parceiro=" + (partner ? partner->display_name : std::string("-")) +
                 " pop-up=" + tf(m.ui && m.ui->has_pending_popup());
        }),
        // wood and stone
        row([] { return is_active("abrigo"); }, {close_popups()}),
        full({talk("parceiro")}),
        always({collect_all("madeira", "abrigo", "coletar:madeira"), collect_all("pedra", "abrigo", "coletar:pedra")}),
        print([](Main&) { return "PLAYTEST lista: " + checklist_text(*Game::get(), "abrigo"); }),
        check("abrigo", 1),
        // the hut rises
        row([] { return need("abrigo", "reach:canteiro"); }, {reach("canteiro")}),
        row([] { return active_at("abrigo", 2); }, {seconds(6.5), dialogue()}),
        check("abrigo", -1),
        print([](Main& m) {
          Node3D* roof = m.loc ? m.loc->nodes.node<Node3D>("hut_roof") : nullptr;
          return "PLAYTEST choupana visível=" + std::string(tf(roof && roof->is_visible_in_tree())) +
                 " pop-up etapa 2=" + tf(m.ui && m.ui->has_pending_popup());
        }),
        // the hoe, then ploughing
        row([] { return is_active("sustento"); }, {close_popups()}),
        row([] { return need("sustento", "interact:enxada"); }, {use("enxada")}),
    };
    add_plots(r, "arar", "arado");
    r.push_back(check("sustento", 2));
    // sowing, after the partner's word on the seeds
    r.push_back(row([] { return need("sustento", "plantar"); }, {seconds(1.0), dialogue()}));
    add_plots(r, "plantar", "plantado");
    r.push_back(check("sustento", 3));
    // water from the spring
    r.push_back(row([] { return need("sustento", "draw:agua"); }, {use("fonte_agua")}));
    r.push_back(print([](Main& m) {
      EdenDirector* d = director_of(m);
      return "PLAYTEST balde na mão=" + std::string(tf(d && d->_bucket && d->_bucket->is_visible()));
    }));
    // watering
    add_plots(r, "regar", "regado");
    r.push_back(check("sustento", 5));
    // the growth, moved on to just before its end
    r.push_back(row([] { return need("sustento", "grown:trigo"); },
                    {frames(5), dialogue(), hurry_growth, seconds(1.5), dialogue()}));
    r.push_back(check("sustento", 6));
    // harvest
    add_plots(r, "colher", "colhido");
    const std::vector<WalkRow> to_the_gate = {
        always({dialogue()}),
        check("sustento", -1),
        // the sacred stones
        row([] { return is_active("perdao"); }, {close_popups()}),
        always({collect_all("sagrada", "perdao", "coletar:pedra_sagrada")}),
        check("perdao", 1),
        // the altar is raised
        row([] { return need("perdao", "interact:altar_local"); }, {use("altar_local")}),
        row([] { return need("perdao", "built:altar"); }, {seconds(4.5)}),
        check("perdao", 3),
        // the prayer and the promise
        row([] { return need("perdao", "dialog:promessa"); }, {use("altar"), seconds(4.8), dialogue()}),
        check("perdao", -1),
        // the gate
        row([] { return need("portas_eden", "reach:eden"); }, {reach("eden")}),
        check("portas_eden", 1),
        // the cherub
        row([] { return need("portas_eden", "interact:querubim"); }, {use("querubim")}),
        check("portas_eden", -1),
    };
    r.insert(r.end(), to_the_gate.begin(), to_the_gate.end());
    return r;
  }();
  return rows;
}

}  // namespace

namespace eden {

Task<void> playtest(Main& m) {
  m._report.expect("PLAYTEST herói=");
  m._report.expect("PLAYTEST cartão final visível=");
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

Task<void> finish(Main& m) {
  const bool promise_ahead = !Game::get()->is_done("perdao");
  co_await run_walk(m, walk_rows(), true);
  co_await m._wait_until([&m, promise_ahead] { return all_done() && (!promise_ahead || (m.ui && m.ui->end_card_shown())); },
                         10.0);
}

Task<void> shots(Main& m, std::string folder, std::string only) {
  Game& g = *Game::get();
  start_tour(m, folder);
  const ShotFilter filter(only);
  World* w = m.world;
  auto* loc = dynamic_cast<EdenPlaces*>(m.loc);
  const vec3 camp = loc ? loc->camp : vec3(0.0f);
  const vec3 spring(EdenWorld::POND.x, 0.0f, EdenWorld::POND.y);
  auto place = [w](const char* id) { return w ? w->place_pos(id) : vec3(0.0f); };
  const vec3 gate = g.target_position("portas").value_or(place("eden"));
  const vec3 spawn = m.loc ? m.loc->spawn_pos : vec3(0.0f);
  const float spawn_yaw = m.loc ? m.loc->spawn_yaw : 0.0f;

  co_await m._close_popups();
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  struct View {
    const char* tag;
    const char* file;
    vec3 point, look;
    float pitch;
    double hour;
    float zoom;
  };
  const std::vector<View> views = {
      {"01", "01_acampamento", camp + vec3(5, 0, 11), camp, -0.3f, 13.0, 8.0f},
      {"02", "02_vale", camp + vec3(10, 0, 22), camp + vec3(0, 0, -40), -0.35f, 15.5, 16.0f},
      {"03", "03_fonte", spring + vec3(14, 0, 12), spring, -0.3f, 10.0, 9.0f},
      {"04", "04_bosque_seco", place("bosque_seco") + vec3(-16, 0, 6), place("bosque_seco"), -0.28f, 14.0, 9.0f},
      {"05", "05_pedreira", place("pedreira") + vec3(8, 0, 12), place("pedreira"), -0.3f, 11.0, 9.0f},
      {"06", "06_portas_eden", gate + vec3(3, 0, 14), gate, -0.12f, 17.5, 9.0f},
  };
  for (const View& v : views)
    if (filter.takes(v.tag)) co_await m._shot(folder, v.file, v.point, v.look, v.pitch, v.hour, v.zoom);

  if (filter.takes("07")) {
    if (m.player) {
      m.player->teleport(spawn, spawn_yaw);
      m.player->yaw = spawn_yaw;
    }
    if (m.sky) m.sky->set_time(13.0);
    if (m.ui) m.ui->_popup_queue.push_back("abrigo");
    co_await m._frames(60);
    m._save_shot(folder, "07_popup_etapa");
    m._report.line("SHOT popup");
    co_await m._close_popups();
  }

  if (filter.takes("08")) {
    // Picked up wherever the hero stands: the partner's list then shows counts under way.
    auto take = [&m](const char* group, int n) {
      const LocList* list = m.loc ? m.loc->groups.list(group) : nullptr;
      if (!list) return;
      int used = 0;
      for (const std::any& a : *list) {
        if (used >= n) break;
        const auto* e = std::any_cast<PickupEntry>(&a);
        if (!e) continue;
        ++used;
        if (auto* it = dynamic_cast<Interactable*>(e->it.get())) it->interact(m.player);
      }
    };
    take("madeira", 4);
    take("pedra", 2);
    NPC* partner = m.loc ? m.loc->npc("parceiro") : nullptr;
    g.request_dialogue("parceiro_coleta", partner);
    // The list is the picture: its line is shown whole, not caught halfway through its typing.
    co_await m._wait_until([&m] { return m.ui && m.ui->dialogue_shown(); }, 1.0);
    if (m.ui && m.ui->dialogue && m.ui->dialogue->typing()) m.ui->_advance();
    // Looking a little past the partner's side: straight at her, the hero's own back hides her.
    const vec3 at = partner ? partner->global_position() : camp;
    vec3 side = at - spawn;
    side = glm::length(vec2(side.x, side.z)) > 0.01f ? glm::normalize(vec3(side.z, 0.0f, -side.x)) : vec3(1, 0, 0);
    co_await m._shot(folder, "08_dialogo_lista", spawn, at + 1.6f * side, -0.25f, 13.5, 6.5f);
    co_await m._auto_dialogue();
    clear_toasts(m);
  }

  const bool take09 = filter.takes("09"), take10 = filter.takes("10");
  if (take09 || take10) {
    OrderedMap<QuestState> q;
    q.set("abrigo", QuestState{3, {}, true});
    q.set("sustento", QuestState{6, {}, false});
    std::vector<std::string> flags;
    for (const char* f : {"arado", "plantado", "regado"})
      for (int i = 0; i < 3; ++i) flags.push_back(std::string(f) + "_" + std::to_string(i));
    m._noe_state(q, flags);
    // South of the plots, so the wheat stands in front of the hut: from further east the stall of
    // the provisions tent and the objective panel hide the plots.
    if (take09)
      co_await m._shot(folder, "09_choupana_trigo", camp + vec3(-14, 0, 24), camp + vec3(-9, 0, 4), -0.3f, 16.0, 11.0f);
  }
  if (take10) {
    OrderedMap<QuestState> q = g.quests;
    q.set("sustento", QuestState{7, {}, true});
    q.set("perdao", QuestState{4, {}, true});
    m._noe_state(q, {});
    const vec3 hill = place("colina");
    // From higher up than the hero's usual camera: lower, the hilltop's crest hides the altar's stones.
    co_await m._shot(folder, "10_altar_luz", hill + vec3(7, 0, 8), hill, -0.45f, 16.8, 9.0f);
  }
  m._finish();
}

}  // namespace eden
}  // namespace lum
