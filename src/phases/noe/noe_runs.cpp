// The flood phase's walk-through and tour. The walk-through is one table of rows: played from a
// new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the phase from every saved stage.

#include "phases/noe/noe_runs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "actors/animal.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "game/game.h"
#include "main/automation/on_foot.h"
#include "main/automation/report.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/locations.h"
#include "phases/noe/noe_director.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_props.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

using namespace walk;

// The walk-through runs the director's scenes eight times faster.
constexpr double kSpeed = 8.0;

const char* const kQuests[] = {"arca", "aviso", "animais", "diluvio", "recomeco", "cultivo"};

bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

int stage_of(const std::string& quest) { return Game::get()->stage_of(quest); }
bool exists(const std::string& quest) { return Game::get()->quests.contains(quest); }

NoeDirector* director_of(Main& m) { return dynamic_cast<NoeDirector*>(m.director); }

// The director sped up; the animals' walks along their paths with it.
void speed_up(Main& m) {
  if (NoeDirector* d = director_of(m)) {
    d->time_mult = kSpeed;
    Animal::time_scale = kSpeed;
  }
}

WalkStep out_of_scene(double s) {
  return [s](Main& m) { return m._wait_until([&m] { return !(m.player && m.player->cinematic); }, s); };
}

Task<void> pray(Main&) {
  Game::get()->emit_event("pray");
  co_return;
}

// The hero by the foot of the ramp with the pair behind him: on foot when the check walks him.
Task<void> to_the_ramp(Main& m, std::string sp) {
  NoeDirector* d = director_of(m);
  if (!d || !m.player) co_return;
  const vec3 spot = d->_ramp_foot() + vec3(0.0f, 0.3f, 3.0f);
  bool walked = false;
  if (m._step_watcher) {
    Task<bool> t = m._step_watcher->before_step(m, "rampa " + sp, spot, 1.5f);
    walked = co_await t;
  }
  if (!walked && m.player) m.player->teleport(spot);
}

// Each species called, led to the ramp and seen aboard, or told as failed.
void add_pairs(std::vector<WalkRow>& rows) {
  for (const char* spc : NoeDirector::SPECIES) {
    const std::string sp = spc;
    const std::string aboard = "embarcou_" + sp;
    rows.push_back(row([sp, aboard] { return need("animais", "embarcar:" + sp) && !flag(aboard) && !flag("seguindo_" + sp); },
                       {use("chamar_" + sp)}));
    rows.push_back(row([sp, aboard] { return need("animais", "embarcar:" + sp) && !flag(aboard); },
                       {frames(10), [sp](Main& m) { return to_the_ramp(m, sp); }, until([aboard] { return flag(aboard); }, 25.0)}));
    rows.push_back(print([sp, aboard](Main&) {
      return "PLAYTEST embarcou " + sp + " -> " + (flag(aboard) ? "OK" : "FALHOU");
    }));
  }
}

// The six stalls in species order, each while its own task is still to do.
void add_stalls(std::vector<WalkRow>& rows, const char* quest, const char* event, const char* flag_prefix) {
  for (std::size_t i = 0; i < NoeDirector::SPECIES.size(); ++i) {
    const std::string done = std::string(flag_prefix) + NoeDirector::SPECIES[i];
    rows.push_back(row([quest = std::string(quest), event = std::string(event), done] { return need(quest, event) && !flag(done); },
                       {use("baia_" + std::to_string(i))}));
  }
}

// The three vine plots, each while its step is still to do.
void add_vines(std::vector<WalkRow>& rows, const char* event, const char* flag_prefix) {
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const std::string done = std::string(flag_prefix) + n;
    rows.push_back(row([event = std::string(event), done] { return need("cultivo", event) && !flag(done); },
                       {use("vinha_" + n)}));
  }
}

std::vector<Animal*> all_animals(Main& m) {
  std::vector<Animal*> out;
  const LocMap* pairs = m.loc ? m.loc->groups.get<LocMap>("animals") : nullptr;
  if (!pairs) return out;
  for (const char* sp : NoeDirector::SPECIES)
    if (const AnimalPair* p = pairs->get<AnimalPair>(sp))
      for (Animal* a : {p->m.get(), p->f.get()})
        if (a) out.push_back(a);
  return out;
}

// The pairs walking down the ramp and off to their homes: none may sink into the mountain.
Task<void> watch_release(Main& m) {
  float deepest = 0.0f;
  for (int step = 0; step < 25 * 60; ++step) {
    co_await m._physics_steps(1);
    bool walking = false;
    for (Animal* a : all_animals(m)) {
      walking = walking || a->is_walking_path();
      if (a->parent() != m.loc || !m.world) continue;
      const vec3 p = a->global_position();
      deepest = std::max(deepest, m.world->get_height(p.x, p.z) - p.y);
    }
    if (!walking) break;
  }
  m._report.line(strf("PLAYTEST animais saindo: maior afundamento no terreno=%.2f m -> %s", deepest,
                      deepest < 0.05f ? "OK" : "FALHOU"));
}

std::string ark_line(Main& m, const char* fmt) {
  NoeDirector* d = director_of(m);
  const float ark_y = d && d->nl && d->nl->ark ? d->nl->ark->global_position().y : 0.0f;
  return strf(fmt, ark_y, m.world ? m.world->flood_level : 0.0f);
}

// The phase's walk-through, from the cypress forest to the cabin on Ararat.
const std::vector<WalkRow>& walk_rows() {
  static const std::vector<WalkRow> rows = [] {
    std::vector<WalkRow> r = {
        // 1
        always({frames(10), close_popups()}),
        // 2: wood and pitch
        full({talk("parceiro")}),
        always({collect_all("madeira", "arca", "coletar:madeira"), collect_all("betume", "arca", "coletar:betume")}),
        check("arca", 1),
        // 3: to the shipyard
        row([] { return need("arca", "reach:estaleiro"); }, {reach("estaleiro")}),
        check("arca", 2),
        print([](Main&) { return "PLAYTEST aviso ativo=" + std::string(tf(Game::get()->is_active("aviso"))); }),
        // 4, 5: the hull, then the walls, floors and roof
        row([] { return need("arca", "built:casco"); },
            {wait_dialogue(2), use("obra"), until([] { return stage_of("arca") == 3; }, 6), wait_dialogue(2)}),
        check("arca", 3),
        row([] { return need("arca", "built:telhado"); },
            {use("obra"), until([] { return stage_of("arca") == 4; }, 6), wait_dialogue(2)}),
        check("arca", 4),
    };
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      r.push_back(row([n] { return need("arca", "vedar") && !flag("vedado_" + n); }, {use("vedar_" + n)}));
    }
    const std::vector<WalkRow> to_the_pairs = {
        check("arca", -1),
        // 7: the door comes down as a ramp
        row([] { return active_at("animais", 0); }, {close_popups(), wait_dialogue(3)}),
        print([](Main& m) {
          Node3D* door = m.loc ? m.loc->nodes.node<Node3D>("door") : nullptr;
          return strf("PLAYTEST porta aberta ângulo=%.2f", door ? door->rotation().x : 0.0f);
        }),
        // 8: the warning to the city
        row([] { return need("aviso", "talk:vizinho1"); }, {talk("vizinho1")}),
        row([] { return need("aviso", "talk:vizinho2"); }, {talk("vizinho2")}),
        row([] { return need("aviso", "talk:vizinho3"); }, {talk("vizinho3")}),
        check("aviso", -1),
        // 9, 10: food for all, stored in the ark
        always({collect_all("alimento", "animais", "coletar:alimento")}),
        check("animais", 1),
        row([] { return need("animais", "interact:deposito"); }, {use("deposito")}),
        check("animais", 2),
        // 11: two by two
        row([] { return active_at("animais", 2); }, {wait_dialogue(2)}),
    };
    r.insert(r.end(), to_the_pairs.begin(), to_the_pairs.end());
    add_pairs(r);
    const std::vector<WalkRow> to_the_stalls = {
        check("animais", 3),
        // 13: the family goes in and the door is shut
        row([] { return active_at("animais", 3); }, {wait_dialogue(3), use("entrar"), wait_dialogue(6)}),
        check("animais", -1),
        // 14: the rain
        row([] { return active_at("diluvio", 0); }, {close_popups(), until([] { return stage_of("diluvio") >= 1; }, 12)}),
        check("diluvio", 1),
        print([](Main& m) {
          NoeDirector* d = director_of(m);
          const float ark_y = d && d->nl && d->nl->ark ? d->nl->ark->global_position().y : 0.0f;
          return strf("PLAYTEST água=%.1f arca y=%.1f jogador y=%.1f", m.world ? m.world->flood_level : 0.0f, ark_y,
                      m.player ? m.player->global_position().y : 0.0f);
        }),
        print([](Main& m) {
          const vec3 rot = m.player ? m.player->rotation() : vec3(0.0f);
          return "PLAYTEST jogador reto depois de levantar: rot=" + position_text(rot) + " -> " +
                 (glm::length(rot) < 0.001f ? "OK" : "FALHOU");
        }),
        // 15: feeding
        row([] { return active_at("diluvio", 1); }, {wait_dialogue(2)}),
    };
    r.insert(r.end(), to_the_stalls.begin(), to_the_stalls.end());
    add_stalls(r, "diluvio", "alimentar", "alimentado_");
    const std::vector<WalkRow> to_the_door = {
        check("diluvio", 2),
        // 16: the prayer, and Ararat
        row([] { return need("diluvio", "pray"); },
            {wait_dialogue(2), pray, wait_dialogue(2), out_of_scene(8), wait_dialogue(3)}),
        check("diluvio", 3),
        print([](Main& m) { return ark_line(m, "PLAYTEST arca em Ararat y=%.1f água=%.1f"); }),
        // 17: the raven, then the dove three times
        row([] { return need("diluvio", "soltar:corvo"); }, {use("janela"), out_of_scene(20), wait_dialogue(3)}),
        row([] { return need("diluvio", "soltar:pomba"); }, {use("janela"), out_of_scene(20), wait_dialogue(3)}),
        row([] { return need("diluvio", "soltar:pomba"); }, {use("janela"), out_of_scene(20), wait_dialogue(3)}),
        row([] { return need("diluvio", "soltar:pomba"); }, {use("janela"), out_of_scene(20), wait_dialogue(3)}),
        row([] { return active("diluvio"); }, {until([] { return exists("recomeco"); }, 10), wait_dialogue(2)}),
        check("diluvio", -1),
        // 18: the door opened
        row([] { return need("recomeco", "interact:porta_sair"); }, {close_popups(), use("porta_sair"), wait_dialogue(4)}),
        check("recomeco", 1),
    };
    r.insert(r.end(), to_the_door.begin(), to_the_door.end());
    // 19: the pairs let out
    add_stalls(r, "recomeco", "soltar", "solto_");
    const std::vector<WalkRow> to_the_cabin = {
        full({watch_release}),
        check("recomeco", 2),
        // 20, 21: the altar, the offering and the rainbow
        row([] { return need("recomeco", "built:altar"); },
            {wait_dialogue(4), use("altar_local"), until([] { return stage_of("recomeco") == 3; }, 5)}),
        check("recomeco", 3),
        row([] { return need("recomeco", "dialog:alianca"); }, {use("altar"), wait_dialogue(6)}),
        check("recomeco", -1),
        print([](Main& m) {
          Node3D* arc = m.loc ? m.loc->nodes.node<Node3D>("arco_iris") : nullptr;
          return "PLAYTEST arco-íris visível=" + std::string(tf(arc && arc->is_visible_in_tree()));
        }),
        // 22: the ground prepared
        row([] { return active("cultivo"); }, {close_popups()}),
    };
    r.insert(r.end(), to_the_cabin.begin(), to_the_cabin.end());
    add_vines(r, "arar", "arado_");
    r.push_back(check("cultivo", 1));
    // 23: the vines planted
    r.push_back(row([] { return need("cultivo", "plantar"); }, {wait_dialogue(2)}));
    add_vines(r, "plantar", "plantado_");
    const std::vector<WalkRow> to_the_end = {
        check("cultivo", 2),
        // 24, 25: logs for the cabin, raised by the vines
        always({collect_all("tronco", "cultivo", "coletar:tronco")}),
        check("cultivo", 3),
        row([] { return active("cultivo"); },
            {reach("canteiro"), until([] { return stage_of("cultivo") == 5 || Game::get()->is_done("cultivo"); }, 6),
             wait_dialogue(3)}),
        check("cultivo", -1),
        // 26: the pairs on the mountain
        print([](Main& m) {
          NoeDirector* d = director_of(m);
          const vec3 ararat = d && d->nl ? d->nl->ararat : vec3(0.0f);
          const LocMap* pairs = m.loc ? m.loc->groups.get<LocMap>("animals") : nullptr;
          int out = 0;
          for (const char* sp : NoeDirector::SPECIES) {
            const AnimalPair* p = pairs ? pairs->get<AnimalPair>(sp) : nullptr;
            const Animal* a = p ? p->m.get() : nullptr;
            if (a && a->parent() == m.loc && glm::distance(a->global_position(), ararat) < 70.0f) ++out;
          }
          return "PLAYTEST animais soltos em Ararat: " + std::to_string(out) + "/6";
        }),
    };
    r.insert(r.end(), to_the_end.begin(), to_the_end.end());
    return r;
  }();
  return rows;
}

// A quest finished, at the count of its stages.
QuestState done_state(const std::string& quest) {
  const QuestDef* def = Game::get()->quest_def(quest);
  return QuestState{def ? int(def->stages.size()) : 0, {}, true};
}

// A story moment forced for a picture: the notices of the moment before do not belong in it.
void force(Main& m, const OrderedMap<QuestState>& quests, const std::vector<std::string>& flags) {
  m._noe_state(quests, flags);
  if (m.ui && m.ui->hud) m.ui->hud->toasts.items.clear();
}

OrderedMap<QuestState> forced(std::initializer_list<const char*> done, const char* current = nullptr, int stage = 0) {
  OrderedMap<QuestState> q;
  for (const char* id : done) q.set(id, done_state(id));
  if (current) q.set(current, QuestState{stage, {}, false});
  return q;
}

}  // namespace

namespace noe {

Task<void> playtest(Main& m) {
  m._report.expect("PLAYTEST animais soltos em Ararat: ");
  m._report.expect("PLAYTEST cartão final visível=");
  speed_up(m);
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

Task<void> finish(Main& m) {
  const bool end_ahead = !Game::get()->is_done("cultivo");
  speed_up(m);
  co_await run_walk(m, walk_rows(), true);
  co_await m._wait_until([&m, end_ahead] { return all_done() && (!end_ahead || (m.ui && m.ui->end_card_shown())); },
                         10.0);
}

Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  NoeDirector* d = director_of(m);
  NoePlaces* nl = d ? d->nl : nullptr;
  Node3D* ark = nl ? nl->ark : nullptr;
  auto ark_pos = [ark] { return ark ? ark->global_position() : vec3(0.0f); };
  auto ark_at = [nl](float x, float y, float z) { return nl ? nl->ark_point(vec3(x, y, z)) : vec3(x, y, z); };
  auto node_pos = [&m](const char* key) {
    Node3D* n = m.loc ? m.loc->nodes.node<Node3D>(key) : nullptr;
    return n ? n->global_position() : vec3(0.0f);
  };
  const vec3 ark0 = ark_pos();
  const vec3 spawn = m.loc ? m.loc->spawn_pos : vec3(0.0f);

  co_await m._close_popups();
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  if (filter.takes("01")) co_await m._shot(folder, "01_estaleiro", spawn, ark0, -0.28f, 9.5, 8.0f);

  if (filter.takes("02")) {
    force(m, forced({}, "arca", 3), {});
    co_await m._cine_shot(folder, "02_obra_casco", ark0 + vec3(22, 9, 26), ark0 + vec3(0, 2, 0), 15.0);
  }

  if (filter.takes("03")) {
    force(m, forced({"arca"}, "animais", 2), {"embarcou_elefante", "embarcou_camelo"});
    const vec3 foot = d ? d->_ramp_foot() : ark0;
    // The ox and the sheep waiting by the ramp, their turn next.
    const LocMap* pairs = m.loc ? m.loc->groups.get<LocMap>("animals") : nullptr;
    for (const auto& [sp, offset] : {std::pair{"boi", 1.0f}, std::pair{"ovelha", 4.0f}}) {
      const AnimalPair* p = pairs ? pairs->get<AnimalPair>(sp) : nullptr;
      if (!p || !m.world) continue;
      const vec3 at_m = m.world->ground(foot.x - 2.5f, foot.z + 3.0f + offset);
      const vec3 at_f = m.world->ground(foot.x + 2.5f, foot.z + 3.5f + offset);
      for (const auto& [a, at] : {std::pair{p->m.get(), at_m}, std::pair{p->f.get(), at_f}}) {
        if (!a) continue;
        a->set_global_position(at);
        a->home = at;
      }
    }
    co_await m._cine_shot(folder, "03_arca_animais", foot + vec3(14, 6, 18), ark_pos() + vec3(0, 3, 0), 16.5);
  }

  const bool take04 = filter.takes("04"), take05 = filter.takes("05");
  if (take04 || take05) {
    force(m, forced({"arca", "animais"}, "diluvio", 1), {});
    const vec3 afloat = ark_pos();
    if (take04) co_await m._cine_shot(folder, "04_diluvio", afloat + vec3(50, 12, 38), afloat + vec3(0, 4, 0), 12.0);
  }
  if (take05) {
    force(m, forced({"arca", "animais"}, "diluvio", 1), {"alimentado_elefante", "alimentado_ovelha"});
    co_await m._cine_shot(folder, "05_dentro_da_arca", ark_at(-2.0f, 3.4f, 0.5f), ark_at(-12.0f, 1.8f, -1.0f), 12.0);
  }

  if (filter.takes("06")) {
    force(m, forced({"arca", "animais"}, "diluvio", 4), {});
    const float w = NoeProps::WINDOW_X;
    // A white dove out of the window, for the picture only.
    Animal* dove = d ? d->add_child(Animal::make_bird(Color(0.98f, 0.98f, 0.96f, 1.0f), "PombaFoto")) : nullptr;
    if (dove) dove->set_global_position(ark_at(w + 3.0f, 8.0f, -12.0f));
    // The ark rests on the summit's edge, and this eye can fall inside the mountain's flank behind
    // it, whence the picture showed the hill from beneath (a grey band over the sea): keep it over
    // the ground around it.
    vec3 eye = ark_at(w + 16.0f, 11.0f, -30.0f);
    if (m.world) {
      float top = m.world->get_height(eye.x, eye.z);
      for (const vec2 o : {vec2(2.5f, 0.0f), vec2(-2.5f, 0.0f), vec2(0.0f, 2.5f), vec2(0.0f, -2.5f)})
        top = std::max(top, m.world->get_height(eye.x + o.x, eye.z + o.y));
      eye.y = std::max(eye.y, top + 2.0f);
    }
    co_await m._cine_shot(folder, "06_pomba_ararat", eye, ark_at(w, 5.0f, 0.0f), 9.5);
    if (dove) dove->queue_free();
  }

  if (filter.takes("07")) {
    OrderedMap<QuestState> q = forced({"arca", "animais", "diluvio", "recomeco"});
    q.set("cultivo", QuestState{6, {}, true});
    force(m, q, {});
    const vec3 cabin = node_pos("cabana");
    co_await m._cine_shot(folder, "07_ararat_cabana_arco", cabin + vec3(12, 5, 16), cabin + vec3(-4, 3, -20), 17.0);
    co_await m._cine_shot(folder, "08_arco_iris", cabin + vec3(-9, 3, -6), node_pos("arco_iris") + vec3(0, 55, 0), 17.0);
  }

  if (filter.takes("09")) {
    OrderedMap<QuestState> q = forced({}, "arca", 1);
    q.set("aviso", QuestState{0, {}, false});
    force(m, q, {});
    const vec3 city = m.world ? m.world->place_pos("cidade") : vec3(0.0f);
    co_await m._cine_shot(folder, "09_cidade", city + vec3(20, 9, 22), city, 18.2);
  }
  m._finish();
}

}  // namespace noe
}  // namespace lum
