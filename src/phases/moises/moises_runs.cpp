// The Moses phase's walk-through and tour. The walk-through is one table of rows: played from a
// new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the phase from every saved stage.

#include "phases/moises/moises_runs.h"

#include <algorithm>
#include <filesystem>

#include "actors/animal.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "phases/moises/moises_director.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// Builds one static table of walk rows, steps paired with conditions on the live game, and hands
// it to the shared walk runner. The row order is the order of play, and the print rows between the
// steps report what the scenes left behind. Because the conditions read the game when they are
// called, the same table serves playtest(), which starts a run, and finish(), which carries on
// from the present state until all_done() holds. shots() leaves the table aside: it sets up
// prepared story states and takes one picture of each.
const char* const kQuests[] = {"sarca", "farao", "pascoa", "mar", "deserto", "sinai", "alianca", "amalec", "jetro"};
// Goes into the director's time_mult, by which its scenes divide their waits: a wait of 1.2 s
// lasts 0.15 s. shots() leaves the multiplier as it is.
constexpr double kSpeed = 8.0;

using namespace walk;

// The end condition of finish(). It stops at the first quest that is not done, so the order of
// kQuests has no effect here, though amalec and jetro stand last in it and are played before
// sinai.
bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

// Null when there is no director or when it belongs to another phase, so the print rows test the
// result before they read from it.
MoisesDirector* director_of(Main& m) { return dynamic_cast<MoisesDirector*>(m.director); }

// Turns a condition on Main into a step, with s handed on as the drain's limit. The step lives in
// the static table and may run again, so cond is copied into the inner function, not moved out of
// the step.
WalkStep drain_until(std::function<bool(Main&)> cond, double s) {
  return [cond = std::move(cond), s](Main& m) { return m._pt_drain([&m, cond] { return cond(m); }, s); };
}

// Gives 0.0 when there is no sky, which a report cannot tell from midnight.
double hour(Main& m) { return m.sky ? m.sky->time_of_day : 0.0; }

// Visible in the tree means that the parents are visible too. A missing places object, a missing
// key and a hidden node all give false.
bool shown(Main& m, const char* key) {
  Node3D* n = m.loc ? m.loc->nodes.node<Node3D>(key) : nullptr;
  return n && n->is_visible_in_tree();
}

// The first item of a places' group, as the node it holds.
template <class T>
T* first_of(Main& m, const char* group) {
  // A group that does not exist gives null here, and the caller gets the same answer as for a
  // group without a fitting node.
  const LocList* l = m.loc ? m.loc->groups.list(group) : nullptr;
  if (!l) return nullptr;
  for (const std::any& a : *l)
    if (T* n = item_node<T>(a)) return n;
  return nullptr;
}

// Manna is stored as PickupEntry, so first_of() is not used here. The pointer form of any_cast
// gives null on another type instead of throwing. The search ends at the first PickupEntry, even
// if its holder is null.
Node3D* first_manna(Main& m) {
  const LocList* l = m.loc ? m.loc->groups.list("mana") : nullptr;
  if (!l) return nullptr;
  for (const std::any& a : *l)
    if (const auto* e = std::any_cast<PickupEntry>(&a)) return e->holder();
  return nullptr;
}

// True at the stage, past it, or once the quest is done. The finished case has to be asked for
// separately, as a wait on the active stage alone would miss a quest that has already closed.
bool from_stage(const char* quest, int stage) {
  const Game& g = *Game::get();
  return g.is_done(quest) || (g.is_active(quest) && g.stage_of(quest) >= stage);
}

// Ground height in the middle of the crossing. It is printed once with the sea open and once after
// it has closed, so the two figures in the report can be compared.
float ground_at_mid(Main& m) { return m.world ? m.world->get_height(MoisesWorld::SEA_X, MoisesWorld::CROSS_Z) : 0.0f; }

// One row per numbered object of a counted task, each only while its own flag is still unset.
void add_each(std::vector<WalkRow>& rows, const char* quest, const char* event, const char* key, int n,
              const char* flag_prefix) {
  // Numbers run from 0 to n - 1. With key "povo", prefix "calmo" and i = 2, the row uses "povo_2"
  // for as long as the flag "calmo_2" is unset.
  for (int i = 0; i < n; ++i) {
    const std::string done = std::string(flag_prefix) + "_" + std::to_string(i);
    // Both tests are needed: need() speaks for the whole task, the flag for this one object. A
    // game saved with two of three troughs filled therefore uses just the third. The strings are
    // owned copies, so the stored condition does not depend on the caller's pointers.
    rows.push_back(row([quest = std::string(quest), event = std::string(event), done] {
                         return need(quest, event) && !flag(done);
                       },
                       {use(std::string(key) + "_" + std::to_string(i))}));
  }
}

// Ties the steps to an event the quest still needs. The test is stored as a function and not
// evaluated here, because the table is built once, before the story has moved.
WalkRow when_needed(const char* quest, const char* event, std::vector<WalkStep> steps) {
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); },
             std::move(steps));
}

// Ties the steps to a stage instead of an event. It suits steps that do not complete a task of
// their own, such as waiting for a dialogue or for the caravan to settle.
WalkRow at(const char* quest, int stage, std::vector<WalkStep> steps) {
  return row([quest = std::string(quest), stage] { return active_at(quest, stage); }, std::move(steps));
}

// The phase's walk-through, from the well of Midian to the Tent raised at Sinai.
const std::vector<WalkRow>& walk_rows() {
  // The lambda runs on the first call and its result is kept, so later calls share the same rows.
  // The table is put together in pieces because add_each() appends to a vector: each batch of
  // numbered rows has to be pushed between the literal lists at its place in the story.
  static const std::vector<WalkRow> rows = [] {
    std::vector<WalkRow> r = {
        always({frames(10)}),
        row([] { return active("sarca"); }, {close_popups()}),
        // the well of Midian
        when_needed("sarca", "talk:pastor_rude", {talk("pastor_rude_0")}),
    };
    // Three troughs, cocho_0 to cocho_2, where the object and its flag share one name. They must
    // come before the check of stage 1 that opens the next list.
    add_each(r, "sarca", "encher:cocho", "cocho", 3, "cocho");
    const std::vector<WalkRow> to_egypt = {
        check("sarca", 1),
        at("sarca", 1, {talk("jetro")}),
        check("sarca", 2),
        // the bush at Horeb
        when_needed("sarca", "reach:horeb", {reach("horeb"), wait_dialogue(2.0)}),
        check("sarca", 3),
        print([](Main& m) {
          // Counts the animals whose follow target is the player at this moment. The 6 in the text
          // is fixed and is not taken from the length of the list.
          int n = 0;
          const LocList* l = m.loc ? m.loc->groups.list("jetro_herd") : nullptr;
          if (l)
            for (const std::any& a : *l)
              if (Animal* an = item_node<Animal>(a); an && m.player && an->follow.get() == m.player) ++n;
          return strf("PLAYTEST rebanho de Jetro seguindo: %d/6  sarça acesa=%s", n, tf(shown(m, "sarca_fogo")));
        }),
        when_needed("sarca", "interact:sarca", {use("sarca")}),
        check("sarca", 4),
        at("sarca", 4, {talk("jetro")}),
        check("sarca", 5),
        when_needed("sarca", "talk:arao", {talk("arao")}),
        check("sarca", -1),
        // the journey to Egypt
        at("farao", 0, {seconds(2.0), quiet(4.0), close_popups()}),
        print([](Main& m) {
          auto* pl = dynamic_cast<MoisesPlaces*>(m.loc);
          MoisesDirector* d = director_of(m);
          // A distance of -1.0 marks missing places or a missing player, as a real distance cannot
          // be negative.
          const float dist = pl && m.player ? glm::length(m.player->global_position() - pl->gessen) : -1.0f;
          const bool aaron = d && std::find(d->followers.begin(), d->followers.end(), "arao") != d->followers.end();
          return strf("PLAYTEST viagem ao Egito: distância de Gessen=%.1f m  Aarão segue=%s", dist, tf(aaron));
        }),
        when_needed("farao", "talk:anciao_0", {talk("anciao_0")}),
        when_needed("farao", "talk:anciao_1", {talk("anciao_1")}),
        when_needed("farao", "talk:anciao_2", {talk("anciao_2")}),
        check("farao", 1),
        when_needed("farao", "reach:palacio", {reach("palacio")}),
        check("farao", 2),
        at("farao", 2, {talk("farao")}),
        check("farao", 3),
        when_needed("farao", "coletar:palha", {wait_dialogue(2.0), collect_all("palha", "farao", "coletar:palha")}),
        check("farao", 4),
        when_needed("farao", "interact:olaria", {use("olaria")}),
        check("farao", 5),
        when_needed("farao", "interact:orar_gessen", {use("orar_gessen")}),
        check("farao", 6),
        when_needed("farao", "dialog:sinais", {talk("farao")}),
        check("farao", -1),
        // the Passover
        at("pascoa", 0, {seconds(1.0), close_popups(), drain(3.0, 4.0)}),
        when_needed("pascoa", "escolher:cordeiro", {use("cordeiro")}),
        check("pascoa", 1),
    };
    r.insert(r.end(), to_egypt.begin(), to_egypt.end());
    // Four doors, porta_0 to porta_3, the same flags that the tour sets for its Passover picture.
    add_each(r, "pascoa", "marcar:porta", "porta", 4, "porta");
    const std::vector<WalkRow> to_the_sea = {
        when_needed("pascoa", "coletar:ervas", {collect_all("ervas", "pascoa", "coletar:ervas")}),
        check("pascoa", 2),
        when_needed("pascoa", "interact:forno_azimo", {use("forno_azimo")}),
        check("pascoa", 3),
        when_needed("pascoa", "interact:ceia", {seconds(1.0), quiet(3.0)}),
        print([](Main& m) { return strf("PLAYTEST noite da ceia: hora=%.1f", hour(m)); }),
        when_needed("pascoa", "interact:ceia", {use("ceia")}),
        check("pascoa", 4),
        when_needed("pascoa", "interact:partir_egito", {drain(3.0, 4.0)}),
        print([](Main& m) { return strf("PLAYTEST madrugada da partida: hora=%.1f", hour(m)); }),
        when_needed("pascoa", "interact:partir_egito", {use("partir_egito")}),
        check("pascoa", -1),
        // the sea
        at("mar", 0, {close_popups(), drain(2.0, 3.0)}),
        print([](Main& m) {
          // The count of followers is set against the size of CARAVAN, so the line shows whether
          // somebody was left behind on the way. Without a director it reads 0.
          MoisesDirector* d = director_of(m);
          const bool pillar = d && d->_pillar && d->_pillar->is_visible_in_tree();
          return "PLAYTEST povo seguindo: " + std::to_string(d ? d->followers.size() : 0) + "/" +
                 std::to_string(MoisesPlaces::CARAVAN.size()) + "  coluna visível=" + tf(pillar);
        }),
        when_needed("mar", "reach:praia", {reach("praia"), wait_dialogue(2.0)}),
        check("mar", 1),
        print([](Main& m) {
          // The first soldier stands for the whole army here; the others are not looked at.
          NPC* s = first_of<NPC>(m, "exercito");
          return "PLAYTEST exército do Faraó visível=" + std::string(tf(s && s->is_visible_in_tree()));
        }),
    };
    r.insert(r.end(), to_the_sea.begin(), to_the_sea.end());
    // The objects are povo_i and the flags calmo_i. The offerings near the end use the same people
    // again, with the flags ofertou_i, so having calmed someone does not skip that person's
    // offering.
    add_each(r, "mar", "acalmar", "povo", MoisesPlaces::POVO, "calmo");
    const std::vector<WalkRow> to_the_desert = {
        check("mar", 2),
        when_needed("mar", "mar:aberto",
                    {wait_dialogue(2.0), use("estender"),
                     drain_until([](Main&) { return from_stage("mar", 3); }, 12.0)}),
        check("mar", 3),
        print([](Main& m) {
          auto* w = dynamic_cast<MoisesWorld*>(m.world);
          return strf("PLAYTEST mar aberto=%s  altura no meio do caminho=%.2f", tf(w && w->sea_open), ground_at_mid(m));
        }),
        full({[](Main& m) -> Task<void> {
          // Puts the player 0.3 m above the ground in the middle of the crossing. This row has no
          // quest condition of its own.
          if (m.player && m.world)
            m.player->teleport(m.world->ground(MoisesWorld::SEA_X, MoisesWorld::CROSS_Z) + vec3(0.0f, 0.3f, 0.0f));
          // Gives the player 30 frames to come down, so the next row can compare the height he
          // stands at with that of the ground.
          co_await m._frames(30);
        }}),
        print([](Main& m) {
          const float y = m.player ? m.player->global_position().y : 0.0f;
          return strf("PLAYTEST no meio do mar: y=%.2f (chão %.2f)", y, ground_at_mid(m));
        }),
        when_needed("mar", "reach:margem_leste", {reach("margem_leste")}),
        check("mar", 4),
        at("mar", 4, {drain(3.0, 4.0)}),
        print([](Main& m) {
          // The world is tested first: without one the line reports that the sea is not closed,
          // instead of taking a missing world for a closed sea.
          auto* w = dynamic_cast<MoisesWorld*>(m.world);
          return strf("PLAYTEST mar fechado=%s  altura no meio=%.2f", tf(w && !w->sea_open), ground_at_mid(m));
        }),
        when_needed("mar", "talk:miriam", {talk("miriam")}),
        check("mar", -1),
        // the wilderness
        when_needed("deserto", "reach:mara", {close_popups(), reach("mara")}),
        check("deserto", 1),
        when_needed("deserto", "coletar:lenho", {wait_dialogue(2.0), use("lenho")}),
        check("deserto", 2),
        when_needed("deserto", "interact:fonte_mara", {use("fonte_mara"), wait_dialogue(2.0)}),
        check("deserto", 3),
        when_needed("deserto", "reach:elim", {reach("elim"), wait_dialogue(2.0)}),
        check("deserto", 4),
        when_needed("deserto", "reach:sim", {reach("sim")}),
        check("deserto", 5),
        when_needed("deserto", "coletar:mana", {drain_until([](Main& m) {
                      // The node is looked up afresh on each test, since the manna is shown by a
                      // scene that runs meanwhile. _waited(1.0) comes last in the chain, so it is
                      // not asked before the manna can be seen.
                      Node3D* n = first_manna(m);
                      return n && n->is_visible_in_tree() && m._waited(1.0);
                    }, 6.0)}),
        print([](Main& m) {
          Node3D* n = first_manna(m);
          return strf("PLAYTEST manhã do maná: hora=%.1f  maná visível=%s", hour(m), tf(n && n->is_visible_in_tree()));
        }),
        when_needed("deserto", "coletar:mana", {collect_all("mana", "deserto", "coletar:mana")}),
        check("deserto", 6),
        when_needed("deserto", "reach:refidim", {wait_dialogue(2.0), reach("refidim"), wait_dialogue(2.0)}),
        check("deserto", 7),
        when_needed("deserto", "interact:rocha", {use("rocha"), wait_dialogue(2.0)}),
        check("deserto", -1),
        // Amalek at Rephidim
        when_needed("amalec", "reach:colina", {close_popups(), reach("colina")}),
        check("amalec", 1),
        when_needed("amalec", "interact:orar_colina", {use("orar_colina")}),
        check("amalec", 2),
        when_needed("amalec", "talk:josue", {talk("josue")}),
        check("amalec", -1),
        // Jethro's counsel
        when_needed("jetro", "talk:jetro", {talk("jetro")}),
        check("jetro", 1),
    };
    r.insert(r.end(), to_the_desert.begin(), to_the_desert.end());
    // Here the objects are nomear_0 to nomear_2 and the flags nomeado_0 to nomeado_2. The check
    // that closes the quest has to follow the three.
    add_each(r, "jetro", "nomear", "nomear", 3, "nomeado");
    r.push_back(check("jetro", -1));
    r.push_back(when_needed("sinai", "reach:acampamento", {reach("acampamento"), wait_dialogue(2.0)}));
    r.push_back(check("sinai", 1));
    // Three boundary marks that must be used before the rows of stage 2, which lead up to the
    // summit.
    add_each(r, "sinai", "limite", "limite", 3, "limite");
    const std::vector<WalkRow> to_the_tent = {
        at("sinai", 2, {wait_dialogue(3.0)}),
        check("sinai", 2),
        when_needed("sinai", "reach:cume", {reach("cume")}),
        check("sinai", 3),
        print([](Main& m) {
          return strf("PLAYTEST tempestade no Sinai: nuvens=%.2f escuridão=%.2f", m.sky ? m.sky->storm_target : 0.0f,
                      m.sky ? m.sky->desert_target : 0.0f);
        }),
        when_needed("sinai", "interact:tabuas", {use("tabuas")}),
        check("sinai", -1),
        row([] { return active("alianca"); }, {close_popups()}),
        print([](Main& m) {
          // The tablets belong to the director and not to the places, so shown() cannot find them
          // and the pointer is tested here.
          MoisesDirector* d = director_of(m);
          return "PLAYTEST Moisés desce com as tábuas: " + std::string(tf(d && d->_tablets && d->_tablets->is_visible_in_tree()));
        }),
        when_needed("alianca", "reach:acampamento", {reach("acampamento"), wait_dialogue(2.0)}),
        check("alianca", 1),
        when_needed("alianca", "interact:bezerro_ouro", {use("bezerro_ouro"), wait_dialogue(2.0)}),
        check("alianca", 2),
        when_needed("alianca", "interact:tenda_encontro", {use("tenda_encontro")}),
        check("alianca", 3),
        when_needed("alianca", "interact:tabuas2", {use("tabuas2")}),
        check("alianca", 4),
        at("alianca", 4, {wait_dialogue(2.0)}),
    };
    r.insert(r.end(), to_the_tent.begin(), to_the_tent.end());
    add_each(r, "alianca", "oferta", "povo", MoisesPlaces::POVO, "ofertou");
    // Applies while the quest still stands at stage 4 after the offerings, to let the closing
    // words finish before stage 5 is checked.
    r.push_back(at("alianca", 4, {wait_dialogue(2.0)}));
    r.push_back(check("alianca", 5));
    // built:tenda is emitted when _raise_tabernacle() has finished its waits and its dialogue. The
    // drain of up to 15 s covers that time and ends as soon as the quest is done.
    r.push_back(when_needed("alianca", "built:tenda",
                            {use("tabernaculo"), drain_until([](Main&) { return Game::get()->is_done("alianca"); }, 15.0)}));
    r.push_back(check("alianca", -1));
    r.push_back(print([](Main& m) {
      return "PLAYTEST tenda erguida=" + std::string(tf(shown(m, "tabernaculo_mesh"))) + " arca=" + tf(shown(m, "arca"));
    }));
    return r;
  }();
  return rows;
}

}  // namespace

namespace moises {

// Runs the table from the start of a run and then closes the walk. The time multiplier is set
// before the first row, so the early scenes are shortened as well.
Task<void> playtest(Main& m) {
  // Registered before the walk begins. None of the rows in the table prints this text, so it has
  // to come from the closing steps.
  m._report.expect("PLAYTEST cartão final visível=");
  if (m.director) m.director->time_mult = kSpeed;
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

// Takes the same rows as playtest() but does not call _run_start(), because it carries on with the
// state already loaded. all_done() tells the runner when the story is complete.
Task<void> finish(Main& m) {
  if (m.director) m.director->time_mult = kSpeed;
  co_await finish_walk(m, walk_rows(), all_done);
}

// The two strings are taken by value, so they live in the coroutine's own frame across its waits.
// The positions are read once, before the first state is set up, and the views are worked out from
// them.
Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  World* w = m.world;
  // Without a world each place becomes the origin, so the views below can still be built.
  auto place = [w](const char* id) { return w ? w->place_pos(id) : vec3(0.0f); };
  // The fire's own position is the better aim for the camera; the place "horeb" stands in when the
  // node is missing.
  Node3D* fire = m.loc ? m.loc->nodes.node<Node3D>("sarca_fogo") : nullptr;
  const vec3 bush = fire ? fire->global_position() : place("horeb");
  // Here the node store holds a plain position and not a node. It may be absent, and then the camp
  // is used.
  const vec3* tent_at = m.loc ? m.loc->nodes.get<vec3>("tabernaculo_centro") : nullptr;
  const vec3 tent = tent_at ? *tent_at : place("acampamento");
  const vec3 palace = place("palacio"), gessen = place("gessen"), shore = place("praia"), sin = place("sim"),
             camp = place("acampamento"), summit = place("cume");

  co_await m._close_popups();
  // Waits frame by frame while the loading screen is up, for 240 frames at the most, so a screen
  // that stays cannot hold up the tour.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  const std::vector<std::string> order = {"sarca", "farao", "pascoa", "mar", "deserto", "sinai", "alianca"};
  // One picture: the tag the filter knows, the file name, the story state to set up, then the
  // places of the player and the camera, the point looked at, the hour and the number of frames.
  struct View {
    const char* tag;
    const char* file;
    const char* quest;
    int stage;
    std::vector<std::string> flags;
    vec3 stand, cam, look;
    double hour;
    int frames;
  };
  // The offsets are added to a place in world axes. For the Passover view the camera stands at
  // gessen + (-10, 6, 16) and looks 1 m above gessen, at hour 20.6. The open sea and the storm get
  // 90 and 120 frames where the other views get 50.
  const std::vector<View> views = {
      {"01", "01_sarca_ardente", "sarca", 3, {}, bush + vec3(0, 0, 5), bush + vec3(-5, 2.5, 7), bush + vec3(0, 1.2, 0), 10.5, 50},
      {"02", "02_palacio_farao", "farao", 1, {}, palace + vec3(0, 0, 18), palace + vec3(14, 9, 34), palace + vec3(0, 3, 0), 15.5, 50},
      {"03", "03_noite_pascal", "pascoa", 3, {"porta_0", "porta_1", "porta_2", "porta_3"}, gessen + vec3(0, 0, 6),
       gessen + vec3(-10, 6, 16), gessen + vec3(0, 1, 0), 20.6, 50},
      {"04", "04_mar_aberto", "mar", 3, {}, shore, shore + vec3(-10, 12, 18), shore + vec3(30, 0, 0), 11.0, 90},
      {"05", "05_mana", "deserto", 5, {}, sin + vec3(0, 0, 4), sin + vec3(-9, 5, 12), sin, 6.4, 50},
      {"06", "06_sinai_trovoes", "sinai", 2, {}, camp, camp + vec3(-18, 9, 22), summit + vec3(0, 6, 0), 13.0, 120},
      {"07", "07_tenda_encontro", "", 0, {"tenda_erguida"}, tent + vec3(0, 0, 14), tent + vec3(-14, 8, 20),
       tent + vec3(0, 1.5, 0), 16.5, 50},
  };
  for (const View& v : views) {
    if (!filter.takes(v.tag)) continue;
    // The state comes before the picture, because the shot shows whatever the quests and flags
    // have put into the scene.
    m._noe_state(Main::_qs(order, v.quest, v.stage), v.flags);
    co_await m._place_shot(folder, v.file, v.stand, v.cam, v.look, v.hour, v.frames);
  }
  m._finish();
}

}  // namespace moises
}  // namespace lum
