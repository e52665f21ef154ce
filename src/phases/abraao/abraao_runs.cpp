// The Abraham phase's walk-through and tour. The walk-through is one table of rows: played from a
// new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the phase from every saved stage.

#include "phases/abraao/abraao_runs.h"

#include <cmath>
#include <filesystem>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/render/particles.h"
#include "game/game.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "phases/abraao/abraao_director.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// The order matters: shots() copies the first five ids into the list it hands to _qs(), so rebanho
// and poco must stay at the end. all_done() tests all seven.
const char* const kQuests[] = {"partida", "travessia", "lo", "alianca", "visitantes", "rebanho", "poco"};
// Written to the director's time_mult by playtest() and finish(). The set pieces divide their
// waits by it, so the 12 s of Lot's departure pass in 1.5 s.
constexpr double kSpeed = 8.0;

using namespace walk;

bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

// Gives null when there is no director or when it is of another type, so callers test the result
// before using it.
AbraaoDirector* director_of(Main& m) { return dynamic_cast<AbraaoDirector*>(m.director); }

// A step that runs only while `cond` holds when its turn comes (also in the full walk).
Task<void> run_if(Main& m, std::function<bool()> cond, WalkStep step) {
  // Both the condition and the step are taken by value, so they live in the coroutine frame until
  // the step has ended. References could dangle once the lambda that made the task is gone.
  if (cond()) co_await step(m);
}
// Guards a single step inside a row. The full walk runs rows whatever their condition says, so
// this inner test is what skips a step that an earlier step of the same row has already made
// needless. The lambda keeps its own copies and passes fresh ones on, so the same step can be run
// again.
WalkStep only_if(std::function<bool()> cond, WalkStep step) {
  return [cond = std::move(cond), step = std::move(step)](Main& m) { return run_if(m, cond, step); };
}

NPC* npc(Main& m, const char* key) { return m.loc ? m.loc->npc(key) : nullptr; }

// Set while the walk finishes a loaded game (the resume and on-foot checks).
bool g_resumed = false;

// Once the caravan comes to a stop its people and animals walk to their places around the hero,
// crowding him for a moment; a player waits for them before setting off again.
Task<void> settle_caravan(Main& m) {
  // The rows holding this step serve both walks. finish() sets the flag, so in the full walk the
  // step ends here at once.
  if (!g_resumed) co_return;
  // Answers true when the director or the player is missing, so the wait below ends at once
  // instead of hanging on something that cannot change.
  auto clear = [&m] {
    AbraaoDirector* d = director_of(m);
    if (!d || !m.player) return true;
    const vec3 at = m.player->global_position();
    // Measures on the ground plane and leaves height out. Someone 1.2 m off along x and 0.9 m
    // along z is 1.5 m away and still counts as crowding. Null and hidden nodes do not count, so a
    // person or animal out of play cannot hold the hero up.
    auto near = [&at](const Node3D* n) {
      if (!n || !n->is_visible_in_tree()) return false;
      const vec3 p = n->global_position();
      return glm::length(vec2(p.x - at.x, p.z - at.z)) < 1.6f;
    };
    for (const char* key : AbraaoPlaces::CARAVAN)
      if (near(npc(m, key))) return false;
    for (const Animal* a : d->_herd_members())
      if (near(a)) return false;
    return true;
  };
  co_await m._wait_until(clear, 5.0);
}

double hour(Main& m) { return m.sky ? m.sky->time_of_day : 0.0; }

// A person missing from the location is passed over, not treated as an error. The printed line
// therefore shows the shortfall against the size of CARAVAN.
int count_followers(Main& m) {
  int n = 0;
  for (const char* key : AbraaoPlaces::CARAVAN)
    if (NPC* c = npc(m, key); c && c->mode == "follow") ++n;
  return n;
}

// Asks the emitter itself and not the quest stage, so the printed lines show what the director
// really did with the sand. False as long as the emitter has not been built.
bool sand_on(Main& m) {
  AbraaoDirector* d = director_of(m);
  return d && d->_sand && d->_sand->is_emitting();
}

// One row per numbered object, each only while its own flag is still unset and the task open.
void add_each(std::vector<WalkRow>& rows, const char* quest, const char* event, const char* key, int n,
              const char* flag_prefix) {
  // Objects are numbered from 0, and the object and its flag share the number but not always the
  // prefix. With key povo, prefix abrigado and i = 2, the row uses povo_2 and is passed over once
  // abrigado_2 is set.
  for (int i = 0; i < n; ++i) {
    const std::string done = std::string(flag_prefix) + "_" + std::to_string(i);
    // The strings are copied into the lambda because the row outlives this call: done is a local,
    // and the table is kept for the whole run.
    rows.push_back(row([quest = std::string(quest), event = std::string(event), done] {
                         return need(quest, event) && !flag(done);
                       },
                       {use(std::string(key) + "_" + std::to_string(i))}));
  }
}

// need() sits inside a lambda so that it is asked when the row's turn comes. Called directly, it
// would be answered once, while the table is being built, before any quest has moved.
WalkRow talk_if(const char* quest, const char* event, const char* key) {
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); }, {talk(key)});
}
// The event a quest waits for need not carry the name of the object used: draw:agua is answered at
// fonte, and lavar:pes at bacia.
WalkRow use_if(const char* quest, const char* event, const char* key) {
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); }, {use(key)});
}

// The phase's walk-through, from the terrace of Harã to the meal under the oaks of Manre.
const std::vector<WalkRow>& walk_rows() {
  // Built on the first call and then shared by both walks. That works because no row captures a
  // Main or any game state: steps receive the Main as a parameter, and conditions ask the game
  // when they run.
  static const std::vector<WalkRow> rows = [] {
    // Put together in pieces because add_each() appends a varying number of rows, which an
    // initializer list cannot do. The order of appending is the order of play, so a new row must
    // go in at its place in the story.
    std::vector<WalkRow> r = {
        always({frames(10), close_popups()}),
        // the call and the household
        row([] { return need("partida", "interact:terraco"); }, {use("terraco"), quiet(3.0)}),
        check("partida", 1),
        print([](Main& m) { return strf("PLAYTEST manhã depois do chamado: hora=%.1f", hour(m)); }),
        talk_if("partida", "talk:sara", "sara"),
        talk_if("partida", "talk:lo", "lo"),
        talk_if("partida", "talk:eliezer", "eliezer"),
        check("partida", 2),
        // tents, waterskins and the flock
        always({collect_all("tenda", "partida", "coletar:tenda"), collect_all("odre", "partida", "coletar:odre")}),
        use_if("partida", "reunir:rebanho", "rebanho"),
        check("partida", 3),
        use_if("partida", "interact:partir", "partir"),
        check("partida", -1),
        always({close_popups(), frames(30)}),
        print([](Main& m) {
          return "PLAYTEST caravana seguindo: " + std::to_string(count_followers(m)) + "/" +
                 std::to_string(AbraaoPlaces::CARAVAN.size());
        }),
        // the sandstorm
        row([] { return need("travessia", "reach:dunas"); }, {reach("dunas"), wait_dialogue(2.0), settle_caravan}),
        check("travessia", 1),
        row([] { return active_at("travessia", 1); }, {seconds(1.0)}),
        print([](Main& m) {
          return strf("PLAYTEST tempestade: névoa=%.2f areia=%s", m.sky ? m.sky->desert_gloom : 0.0f, tf(sand_on(m)));
        }),
    };
    // These rows belong to stage 1, during which the director keeps the storm on. They therefore
    // come after the line that prints the gloom and the sand, and before the check for stage 2.
    add_each(r, "travessia", "abrigar", "povo", AbraaoPlaces::POVO, "abrigado");
    const std::vector<WalkRow> after_storm = {
        check("travessia", 2),
        row([] { return active("travessia"); }, {wait_dialogue(3.0), close_popups()}),
        print([](Main& m) {
          return strf("PLAYTEST tempestade passou: névoa alvo=%.2f areia=%s", m.sky ? m.sky->desert_target : 0.0f,
                      tf(sand_on(m)));
        }),
    };
    r.insert(r.end(), after_storm.begin(), after_storm.end());
    // the lost sheep
    add_each(r, "rebanho", "resgatar", "ovelha", 3, "ovelha");
    r.push_back(check("rebanho", -1));
    // the lost boy
    r.push_back(row([] { return need("travessia", "talk:menino"); }, {close_popups(), talk("menino")}));
    r.push_back(check("travessia", 3));
    r.push_back(full({frames(20)}));
    r.push_back(print([](Main& m) {
      NPC* boy = npc(m, "menino");
      return "PLAYTEST menino voltou à caravana: modo=" + (boy ? boy->mode : std::string("-"));
    }));
    // the oasis
    r.push_back(row([] { return need("travessia", "reach:oasis"); }, {reach("oasis"), wait_dialogue(2.0), settle_caravan}));
    r.push_back(check("travessia", 4));
    // The water has to be drawn before it is handed out. The next rows use the same povo objects
    // as the sandstorm did, and the prefix bebeu in place of abrigado is what keeps the two rounds
    // apart.
    r.push_back(use_if("travessia", "draw:agua", "fonte"));
    add_each(r, "travessia", "dar_agua", "povo", AbraaoPlaces::POVO, "bebeu");
    // Takes either stage, because the last drink may already have moved the quest from 4 to 5 when
    // this row is reached. Testing for 4 alone would then skip the wait for the dialogue.
    r.push_back(row([] { return active_at("travessia", 4) || active_at("travessia", 5); }, {wait_dialogue(2.0)}));
    r.push_back(check("travessia", 5));
    // Shechem and its altar
    r.push_back(row([] { return need("travessia", "reach:siquem"); }, {reach("siquem"), wait_dialogue(2.0), settle_caravan}));
    r.push_back(check("travessia", 6));
    // Using the altar is not the end of the task: the director emits built:altar after the last
    // stone is up. The row therefore waits for the quest itself to be done before it looks for the
    // closing dialogue.
    r.push_back(row([] { return need("travessia", "built:altar"); },
                    {use("altar_local"), until([] { return Game::get()->is_done("travessia"); }, 6.0),
                     wait_dialogue(3.0)}));
    r.push_back(check("travessia", -1));
    const std::vector<WalkRow> to_manre = {
        // Bethel: the quarrel of the shepherds and Lot's choice
        row([] { return need("lo", "reach:betel"); }, {close_popups(), reach("betel"), settle_caravan}),
        check("lo", 1),
        talk_if("lo", "talk:pastor_abrao", "pastor_abrao"),
        talk_if("lo", "talk:pastor_lo", "pastor_lo"),
        check("lo", 2),
        talk_if("lo", "talk:lo", "lo"),
        check("lo", 3),
        full({seconds(2.5)}),
        print([](Main& m) {
          // Without the NPC the line prints -1.0, a value no real distance can have. Height is
          // left out of the measure, so the slope of the plain does not alter it.
          NPC* lot = npc(m, "lo");
          const vec3 j = m.world ? m.world->place_pos("jordao") : vec3(0.0f);
          const vec3 p = lot ? lot->global_position() : vec3(0.0f);
          return strf("PLAYTEST Ló na planície do Jordão: distância=%.1f m",
                      lot ? glm::length(vec2(p.x - j.x, p.z - j.z)) : -1.0f);
        }),
        row([] { return need("lo", "reach:mirante"); }, {reach("mirante"), wait_dialogue(2.0), settle_caravan}),
        check("lo", 4),
    };
    r.insert(r.end(), to_manre.begin(), to_manre.end());
    add_each(r, "lo", "marco", "marco", 3, "marco");
    const std::vector<WalkRow> at_manre = {
        row([] { return active_at("lo", 4) || active_at("lo", 5); }, {wait_dialogue(2.0)}),
        check("lo", 5),
        row([] { return need("lo", "reach:manre"); }, {reach("manre"), settle_caravan}),
        check("lo", 6),
        row([] { return need("lo", "built:acampamento"); },
            {use("acampar"), until([] { return Game::get()->is_done("lo"); }, 8.0), wait_dialogue(3.0)}),
        check("lo", -1),
    };
    r.insert(r.end(), at_manre.begin(), at_manre.end());
    // the old well
    r.push_back(row([] { return active("poco"); }, {close_popups()}));
    add_each(r, "poco", "limpar", "areia", 3, "areia");
    r.push_back(check("poco", 1));
    r.push_back(talk_if("poco", "talk:pastor_gerar", "pastor_gerar"));
    r.push_back(check("poco", -1));
    const std::vector<WalkRow> to_the_end = {
        // the stars and the new names
        row([] { return need("alianca", "talk:eliezer"); }, {close_popups(), talk("eliezer")}),
        check("alianca", 1),
        row([] { return need("alianca", "interact:estrelas"); }, {seconds(1.0), quiet(3.0)}),
        print([](Main& m) { return strf("PLAYTEST noite em Manre: hora=%.1f", hour(m)); }),
        row([] { return need("alianca", "interact:estrelas"); }, {use("estrelas"), wait_dialogue(6.0)}),
        // Continued with the stars still to count, the seat is used again.
        row([] { return need("alianca", "dialog:conta_as_estrelas"); },
            {only_if([] { return need("alianca", "dialog:conta_as_estrelas"); },
                     [](Main& m) { return m._pt_use("estrelas"); }),
             only_if([] { return need("alianca", "dialog:conta_as_estrelas"); }, wait_dialogue(6.0))}),
        check("alianca", 3),
        row([] { return need("alianca", "dialog:novo_nome"); }, {seconds(1.0), quiet(3.0), use("altar_manre")}),
        check("alianca", -1),
        print([](Main& m) {
          NPC* sara = npc(m, "sara");
          return "PLAYTEST novo nome: Sara=" + (sara ? sara->display_name : std::string("-")) +
                 strf(" hora=%.1f", hour(m));
        }),
        // the three visitors
        row([] { return need("visitantes", "talk:visitante"); }, {close_popups(), seconds(1.5), quiet(3.0)}),
        print([](Main& m) {
          NPC* v = npc(m, "visitante_1");
          return "PLAYTEST visitantes chegaram: visível=" + std::string(tf(v && v->is_visible_in_tree())) +
                 strf(" hora=%.1f", hour(m));
        }),
        row([] { return need("visitantes", "talk:visitante"); }, {talk("visitante_1")}),
        check("visitantes", 1),
        use_if("visitantes", "lavar:pes", "bacia"),
        talk_if("visitantes", "talk:sara", "sara"),
        use_if("visitantes", "escolher:bezerro", "bezerro"),
        check("visitantes", 2),
        row([] { return need("visitantes", "interact:servir"); }, {use("servir"), wait_dialogue(4.0)}),
        // Continued with the promise still to hear, the visitors tell it.
        row([] { return need("visitantes", "dialog:promessa_isaque"); },
            {only_if([] { return need("visitantes", "dialog:promessa_isaque"); },
                     [](Main& m) { return m._pt_talk("visitante_1"); })}),
        check("visitantes", -1),
    };
    r.insert(r.end(), to_the_end.begin(), to_the_end.end());
    return r;
  }();
  return rows;
}

}  // namespace

namespace abraao {

Task<void> playtest(Main& m) {
  // Both expected texts stop where the changing value begins, so they hold whatever count or state
  // is printed after them. They are registered before the walk starts.
  m._report.expect("PLAYTEST caravana seguindo:");
  m._report.expect("PLAYTEST cartão final visível=");
  if (m.director) m.director->time_mult = kSpeed;
  g_resumed = false;
  m._run_start();
  // The last argument is what separates the two walks: false runs the rows from a new game, true,
  // as in finish(), passes over those whose task is already done.
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

Task<void> finish(Main& m) {
  if (m.director) m.director->time_mult = kSpeed;
  // Has to be set before the walk starts, since settle_caravan() reads it when its row is reached.
  // It is cleared again afterwards so that it covers this walk alone.
  g_resumed = true;
  co_await run_walk(m, walk_rows(), true);
  g_resumed = false;
  // Done quests are not enough: the end card must be showing as well. Without a ui the condition
  // cannot come true.
  co_await m._wait_until([&m] { return all_done() && m.ui && m.ui->end_card_shown(); }, 10.0);
}

// From picture 02 on, each block sets its own quest stage and flags before placing the hero, so
// the filter can pick one picture without the ones before it. The strings are taken by value
// because the coroutine outlives the call that started it.
Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  World* w = m.world;
  auto* al = dynamic_cast<AbraaoPlaces*>(m.loc);
  AbraaoDirector* d = director_of(m);
  auto ground = [w](float x, float z) { return vec3(x, w ? w->get_height(x, z) : 0.0f, z); };
  auto place = [w](const char* id) { return w ? w->place_pos(id) : vec3(0.0f); };
  const vec3 hara = al ? al->hara : vec3(0.0f);
  const vec3 manre = al ? al->manre : vec3(0.0f);
  const vec3 spawn = m.loc ? m.loc->spawn_pos : vec3(0.0f);
  // The hero stood at a point (and the model turned), then left to settle for some frames.
  auto stand = [&m](vec3 at, float model_yaw, int frames) -> Task<void> {
    if (m.player) {
      m.player->teleport(at, m.player->yaw);
      if (m.player->model) m.player->model->set_yaw(model_yaw);
    }
    co_await m._frames(frames);
  };
  const std::vector<std::string> order(std::begin(kQuests), std::begin(kQuests) + 5);

  co_await m._close_popups();
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  if (filter.takes("01")) co_await m._shot(folder, "01_hara", spawn, hara, -0.22f, 8.5, 9.0f);

  if (filter.takes("02")) {
    m._noe_state(Main::_qs(order, "travessia", 0), {});
    const vec3 P = ground(86.0f, -92.0f), L = ground(64.0f, -64.0f);
    // The flat direction of march. From P to L is (-22, 28) on the ground, 35.6 m long, which
    // gives about (-0.62, 0, 0.79). Height is cleared before normalizing, or a slope would leave
    // the flat part shorter than 1.
    vec3 dv = L - P;
    dv.y = 0.0f;
    dv = glm::normalize(dv);
    // The march direction turned a quarter on the ground, about (0.79, 0, 0.62). It puts the
    // camera 15 m to the side of the caravan, and 6 m back along the march.
    const vec3 s(dv.z, 0.0f, -dv.x);
    co_await stand(P + vec3(0, 0.3f, 0), Main::_look_yaw(P, L) + float(PI), 90);
    co_await m._cine_shot(folder, "02_caravana", P + 15.0f * s + vec3(0, 5, 0) - 6.0f * dv,
                          P - 8.0f * dv + vec3(0, 1, 0), 16.5, 60);
  }
  if (filter.takes("03")) {
    m._noe_state(Main::_qs(order, "travessia", 1), {});
    const vec3 dunes = place("dunas");
    co_await stand(dunes + vec3(0, 0.3f, 0), m.player ? m.player->yaw + float(PI) : 0.0f, 60);
    co_await m._cine_shot(folder, "03_tempestade_areia", dunes + vec3(-12, 5, 14), dunes + vec3(4, 1, -4), 14.0, 120);
  }
  if (filter.takes("04")) {
    // The stage alone does not say how far the watering has got. The two flags mark povo_0 and
    // povo_1 as having drunk already.
    m._noe_state(Main::_qs(order, "travessia", 4), {"bebeu_0", "bebeu_1"});
    const auto* spots = m.loc ? m.loc->nodes.get<std::vector<vec3>>("oasis_spots") : nullptr;
    // Index 4 is read only if the list has at least five points. Otherwise a spot 10 m east of the
    // pond's centre serves. OASIS is a 2D point, so its y is the world's z.
    const vec3 C = spots && spots->size() > 4 ? (*spots)[4] : ground(AbraaoWorld::OASIS.x + 10.0f, AbraaoWorld::OASIS.y);
    const vec3 pond(AbraaoWorld::OASIS.x, C.y, AbraaoWorld::OASIS.y);
    vec3 a = pond - C;
    a.y = 0.0f;
    // A spot right at the pond's centre has no direction to normalize and would give NaN, so east
    // is taken then. The camera stands 12 m past the centre along this direction and looks back
    // across the water.
    a = glm::length(a) > 0.01f ? glm::normalize(a) : vec3(1, 0, 0);
    co_await stand(C + vec3(1.5f, 0.3f, 1.5f), m.player ? m.player->yaw + float(PI) : 0.0f, 40);
    co_await m._cine_shot(folder, "04_oasis", pond + 12.0f * a + vec3(0, 6, 0), C + vec3(0, 1, 0), 17.0, 40);
  }
  if (filter.takes("05")) {
    m._noe_state(Main::_qs(order, "lo", 2), {"ouviu_pa", "ouviu_pl"});
    const vec3 betel = place("betel");
    co_await stand(betel + vec3(0, 0.3f, 5), m.player ? m.player->yaw + float(PI) : 0.0f, 40);
    co_await m._cine_shot(folder, "05_betel_pastores", betel + vec3(-6, 3.5f, 12), betel + vec3(0, 1.2f, 1.5f), 10.0,
                          40);
  }
  if (filter.takes("06")) {
    m._noe_state(Main::_qs(order, "alianca", 2), {"lo_partiu"});
    auto* it = m.loc ? m.loc->nodes.node<Interactable>("estrelas") : nullptr;
    const vec3 sp = it ? it->global_position() : manre;
    const vec3 S = ground(sp.x, sp.z);
    // Turns the model the way the camera looks: from (-3, 4) to (13, -17) is (16, -21) on the
    // ground, and atan2 makes that about 2.49 rad. Change the camera points below and this angle
    // together.
    co_await stand(S, std::atan2(16.0f, -21.0f), 0);
    // Comes after stand(), because the dome is centred on the hero's position at the moment it is
    // made.
    if (d) d->_show_stars();
    co_await m._frames(20);
    co_await m._cine_shot(folder, "06_noite_estrelas", S + vec3(-3, 1.4f, 4), S + vec3(13, 8.5f, -17), 22.5, 40);
  }
  if (filter.takes("07")) {
    m._noe_state(Main::_qs(order, "visitantes", 3), {"lo_partiu", "novo_nome", "pes_lavados", "bezerro_escolhido"});
    const vec3* oakp = m.loc ? m.loc->nodes.get<vec3>("carvalho_manre") : nullptr;
    const vec3 oak = oakp ? *oakp : manre;
    // The model's yaw of PI faces it toward -z, back to the oak that lies 6.6 m away along that
    // axis.
    co_await stand(ground(oak.x + 1.6f, oak.z + 6.6f) + vec3(0, 0.3f, 0), float(PI), 40);
    co_await m._cine_shot(folder, "07_visitantes_manre", oak + vec3(5.5f, 2.6f, 9.5f), oak + vec3(0, 0.9f, 4.2f), 12.5,
                          40);
  }
  if (filter.takes("08")) {
    // Goes back to an earlier quest than the picture before it, which works because the state is
    // set outright and not played forward.
    m._noe_state(Main::_qs(order, "alianca", 0), {"lo_partiu"});
    co_await stand(manre + vec3(2, 0.3f, 8), m.player ? m.player->yaw + float(PI) : 0.0f, 60);
    co_await m._cine_shot(folder, "08_acampamento_manre", manre + vec3(-22, 12, 26), manre + vec3(0, 1, 0), 17.8, 40);
  }
  m._finish();
}

}  // namespace abraao
}  // namespace lum
