// The Eden phase's walk-through and tour. The walk-through is written once: played from a new
// game it runs every step; played from a loaded game it passes over the steps whose task is
// already done, which is how the resume check finishes the phase from every saved stage.

#include "phases/eden/eden_runs.h"

#include <filesystem>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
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

bool need(const std::string& quest, const std::string& ev) { return Game::get()->task_needed(quest, ev); }
bool active_at(const std::string& quest, int stage) {
  const Game& g = *Game::get();
  return g.is_active(quest) && g.stage_of(quest) == stage;
}
bool flag(const std::string& f) { return Game::get()->has_flag(f); }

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

// One walk through the phase. `resume`: pass over what is done.
struct Walk {
  Main& m;
  bool resume;

  bool go(bool still) const { return !resume || still; }
  void expect(const std::string& quest, int stage) const {
    if (!resume) m._pt_expect(quest, stage);
  }
  void line(const std::string& text) const {
    if (!resume) m._report.line(text);
  }
  EdenDirector* director() const { return dynamic_cast<EdenDirector*>(m.director); }

  // The three plots in row order, each only while its step is still to do.
  Task<void> plots(const char* event, const char* flag_prefix) {
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      if (go(need("sustento", event) && !flag(std::string(flag_prefix) + "_" + n))) co_await m._pt_use("canteiro_" + n);
    }
  }

  Task<void> rows() {
    Game& g = *Game::get();
    // 1
    co_await m._frames(10);
    {
      NPC* partner = m.loc ? m.loc->npc("parceiro") : nullptr;
      line("PLAYTEST herói=" + g.hero + " parceiro=" + (partner ? partner->display_name : std::string("-")) +
           " pop-up=" + tf(m.ui && m.ui->has_pending_popup()));
    }

    // 2: wood and stone
    if (go(g.is_active("abrigo"))) co_await m._close_popups();
    if (!resume) co_await m._pt_talk("parceiro");
    co_await m._collect_all("madeira", "abrigo", "coletar:madeira");
    co_await m._collect_all("pedra", "abrigo", "coletar:pedra");
    line("PLAYTEST lista: " + checklist_text(g, "abrigo"));
    expect("abrigo", 1);

    // 3: the hut rises
    if (go(need("abrigo", "reach:canteiro"))) co_await m._pt_reach("canteiro");
    if (go(active_at("abrigo", 2))) {
      co_await wait_seconds(6.5);
      co_await m._auto_dialogue();
    }
    expect("abrigo", -1);
    {
      Node3D* roof = m.loc ? m.loc->nodes.node<Node3D>("hut_roof") : nullptr;
      line("PLAYTEST choupana visível=" + std::string(tf(roof && roof->is_visible_in_tree())) +
           " pop-up etapa 2=" + tf(m.ui && m.ui->has_pending_popup()));
    }

    // 4: the hoe, then ploughing
    if (go(g.is_active("sustento"))) co_await m._close_popups();
    if (go(need("sustento", "interact:enxada"))) co_await m._pt_use("enxada");
    co_await plots("arar", "arado");
    expect("sustento", 2);

    // 5: sowing, after the partner's word on the seeds
    if (go(need("sustento", "plantar"))) {
      co_await wait_seconds(1.0);
      co_await m._auto_dialogue();
    }
    co_await plots("plantar", "plantado");
    expect("sustento", 3);

    // 6: water from the spring
    if (go(need("sustento", "draw:agua"))) co_await m._pt_use("fonte_agua");
    {
      EdenDirector* d = director();
      line("PLAYTEST balde na mão=" + std::string(tf(d && d->_bucket && d->_bucket->is_visible())));
    }

    // 7: watering
    co_await plots("regar", "regado");
    expect("sustento", 5);

    // 8: the growth, moved on to just before its end
    if (go(need("sustento", "grown:trigo"))) {
      co_await m._frames(5);
      co_await m._auto_dialogue();
      if (EdenDirector* d = director()) d->_grow_t = EdenDirector::GROW_TIME - 0.4;
      co_await wait_seconds(1.5);
      co_await m._auto_dialogue();
    }
    expect("sustento", 6);

    // 9: harvest
    co_await plots("colher", "colhido");
    co_await m._auto_dialogue();
    expect("sustento", -1);

    // 10: the sacred stones
    if (go(g.is_active("perdao"))) co_await m._close_popups();
    co_await m._collect_all("sagrada", "perdao", "coletar:pedra_sagrada");
    expect("perdao", 1);

    // 11: the altar is raised
    if (go(need("perdao", "interact:altar_local"))) co_await m._pt_use("altar_local");
    if (go(need("perdao", "built:altar"))) co_await wait_seconds(4.5);
    expect("perdao", 3);

    // 12: the prayer and the promise
    if (go(need("perdao", "dialog:promessa"))) {
      co_await m._pt_use("altar");
      co_await wait_seconds(4.8);
      co_await m._auto_dialogue();
    }
    expect("perdao", -1);

    // 13: the gate
    if (go(need("portas_eden", "reach:eden"))) co_await m._pt_reach("eden");
    expect("portas_eden", 1);

    // 14: the cherub
    if (go(need("portas_eden", "interact:querubim"))) co_await m._pt_use("querubim");
    expect("portas_eden", -1);
  }
};

}  // namespace

namespace eden {

Task<void> playtest(Main& m) {
  Game& g = *Game::get();
  m._report.expect("PLAYTEST herói=");
  m._report.expect("PLAYTEST cartão final visível=");
  m._run_start();
  Walk w{m, false};
  co_await w.rows();
  // The closing lines.
  m._report.line("PLAYTEST ensinamentos: " + std::to_string(g.teachings.size()) + "/" +
                 std::to_string(g.teaching_defs().size()) + " virtudes: " + virtues_text(g));
  co_await wait_seconds(3.0);
  m._report.line("PLAYTEST cartão final visível=" + std::string(tf(m.ui && m.ui->end_card_shown())) +
                 " fases concluídas=" + list_text(g.phases_done));
  m._finish();
}

Task<void> finish(Main& m) {
  const bool promise_ahead = !Game::get()->is_done("perdao");
  Walk w{m, true};
  co_await w.rows();
  co_await m._wait_until([&m, promise_ahead] { return all_done() && (!promise_ahead || (m.ui && m.ui->end_card_shown())); },
                         10.0);
}

Task<void> shots(Main& m, std::string folder, std::string only) {
  Game& g = *Game::get();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  m._run_start();
  g.mouse_captured = false;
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
