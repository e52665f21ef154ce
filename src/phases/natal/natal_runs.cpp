// The Nativity's walk-through and tour. The walk-through is one table of rows: played from a new
// game every row runs; played from a loaded game the rows whose task is already done are passed
// over, which is how the resume check finishes the phase from every saved stage.

#include "phases/natal/natal_runs.h"

#include <algorithm>
#include <filesystem>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "phases/natal/natal_director.h"
#include "phases/natal/natal_places.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

// Plays the Nativity's quests automatically and stages the tour's pictures. A static table pairs
// conditions on quest state with steps such as talking, using, reaching or settling, and
// playtest() and finish() both hand that one table to the shared walk runner. The rows stand in
// story order, because a later condition becomes true through what earlier steps did. Checks and
// printed lines sit between the steps they report on, so moving a row changes what they see.
// shots() does not use the table: for each picture it sets a quest state and works out its view
// from points of the place.
const char* const kQuests[] = {"anunciacao", "visitacao", "sonho",  "recenseamento", "pastores",   "templo",
                               "magos",      "egito",     "doze_anos", "carpinteiro", "peregrinos"};
// The tour's story order: the main quests only.
const char* const kStory[] = {"anunciacao", "visitacao", "sonho", "recenseamento", "pastores",
                              "templo",     "magos",     "egito", "doze_anos"};
// Written to the director's time_mult by playtest() and finish(). shots() does not set it and
// waits by counting frames instead.
constexpr double kSpeed = 8.0;

using namespace walk;

// The end test that finish() passes on. It covers all eleven quests, including the side quests
// carpinteiro and peregrinos that kStory leaves out, so one unfinished side quest is enough to
// make it false.
bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

// A null director and a director of another type both come out as null, which is why the callers
// test the result before they read a field.
NatalDirector* director_of(Main& m) { return dynamic_cast<NatalDirector*>(m.director); }
NatalPlaces* places_of(Main& m) { return dynamic_cast<NatalPlaces*>(m.loc); }
NPC* npc(Main& m, const char* key) { return m.loc ? m.loc->npc(key) : nullptr; }
Node3D* node(Main& m, const char* key) { return m.loc ? m.loc->nodes.node<Node3D>(key) : nullptr; }
// A missing node reports as not shown, so the print rows can pass a lookup straight in without
// testing it first.
bool shown(const Node3D* n) { return n && n->is_visible_in_tree(); }

// Returns the wait as a step instead of waiting here. The table is built once with no Main at
// hand, and each step receives its Main when it is played.
WalkStep settle() {
  return [](Main& m) { return m._pt_settle(); };
}

// A row that runs while the task of `event` is still to do.
WalkRow when(const char* quest, const char* event, std::vector<WalkStep> steps) {
  // Both names are copied into the condition. talk_if() and its siblings pass the c_str() of a
  // temporary that dies with their return statement, while the row lives on in a static table, so
  // a kept pointer would dangle.
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); },
             std::move(steps));
}
// A row that runs while the quest stands at that stage.
WalkRow at(const char* quest, int stage, std::vector<WalkStep> steps) {
  // Tests the stage alone and not a particular task, which suits waits that follow a stage's scene
  // and steps that do not map to one named event, such as leaving the house and coming back.
  return row([quest = std::string(quest), stage] { return active_at(quest, stage); }, std::move(steps));
}
WalkRow talk_if(const char* quest, const char* key, std::vector<WalkStep> before = {}) {
  // The talk goes last, after the steps in `before`. One key serves twice: "maria" gives the step
  // talk("maria") and the condition "talk:maria".
  before.push_back(talk(key));
  return when(quest, ("talk:" + std::string(key)).c_str(), std::move(before));
}
WalkRow use_if(const char* quest, const char* key, std::vector<WalkStep> before = {}) {
  // The step is use() but the event is spelt with "interact:", so "bancada" waits on
  // "interact:bancada". Objects that count toward a shared event, like the repairs, go through
  // add_each() instead.
  before.push_back(use(key));
  return when(quest, ("interact:" + std::string(key)).c_str(), std::move(before));
}
WalkRow reach_if(const char* quest, const char* area, std::vector<WalkStep> before = {}) {
  // The steps in `before` run ahead of the walk, so a settle there lets the stage's scene finish
  // before the player sets off.
  before.push_back(reach(area));
  return when(quest, ("reach:" + std::string(area)).c_str(), std::move(before));
}
WalkRow collect_if(const char* quest, const char* group, const char* event, std::vector<WalkStep> before = {}) {
  // The event is a separate argument because it cannot be formed from the group's name: the group
  // "tabuas" answers to "coletar:tabua".
  before.push_back(collect_all(group, quest, event));
  return when(quest, event, std::move(before));
}

// One row per numbered object, each only while its own flag is still unset and the task open.
void add_each(std::vector<WalkRow>& rows, const char* quest, const char* event, const char* key, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string id = std::string(key) + "_" + std::to_string(i);
    // The id is at once the object's key and the name of its flag. The event is shared by all the
    // objects and cannot tell them apart, so the flag does: with conserto_0 set and the task still
    // open, the first row is passed over while conserto_1 and conserto_2 are still used.
    rows.push_back(row([quest = std::string(quest), event = std::string(event), id] {
                         return need(quest, event) && !flag(id);
                       },
                       {use(id)}));
  }
}
// One talk per numbered character, each while its own task is open.
void talk_each(std::vector<WalkRow>& rows, const char* quest, const char* key, int n) {
  for (int i = 0; i < n; ++i) {
    // No flag is needed here, because each number has its own event: "talk:hospedeiro_0",
    // "talk:hospedeiro_1" and "talk:hospedeiro_2" are separate tasks, and talk_if() tests the
    // right one.
    const std::string id = std::string(key) + "_" + std::to_string(i);
    rows.push_back(talk_if(quest, id.c_str()));
  }
}

// An initializer list gives out its elements as const, so the rows are copied into the table and
// not moved. Whatever a condition or step captures must therefore be copyable.
void add(std::vector<WalkRow>& r, std::initializer_list<WalkRow> more) { r.insert(r.end(), more.begin(), more.end()); }

// The Nativity's walk-through, from the workshop in Nazaré to the boy Jesus at the bench.
const std::vector<WalkRow>& walk_rows() {
  // Built on the first call and kept until the program ends, so the reference stays valid while
  // the coroutines that play the rows are suspended. The rows hold no progress of their own; their
  // conditions read the game when asked.
  static const std::vector<WalkRow> rows = [] {
    // The opening row runs from any saved stage: ten frames pass, then the popups are closed. In
    // the rows that follow, check() names the stage a quest should have reached, and -1 is used
    // after a quest's last step, when it should be complete.
    std::vector<WalkRow> r = {always({frames(10), close_popups()})};
    // the annunciation
    add(r, {
               collect_if("anunciacao", "tabuas", "coletar:tabua"),
               check("anunciacao", 1),
               use_if("anunciacao", "bancada"),
               check("anunciacao", 2),
               talk_if("anunciacao", "maria"),
               check("anunciacao", 3),
               collect_if("anunciacao", "provisoes", "coletar:provisao"),
               check("anunciacao", -1),
               // the visitation
               when("visitacao", "reach:ain_karim", {close_popups(), settle()}),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // The followers are a list of keys, so the search is for the string "maria" and
                 // not for a character. The question comes before the walk to ain_karim, and
                 // playtest() expects a line with this same beginning.
                 const bool follows =
                     d && std::find(d->followers.begin(), d->followers.end(), "maria") != d->followers.end();
                 return "PLAYTEST Maria segue José: " + std::string(tf(follows));
               }),
               reach_if("visitacao", "ain_karim"),
               check("visitacao", 1),
               talk_if("visitacao", "isabel"),
               check("visitacao", 2),
               use_if("visitacao", "magnificat"),
               check("visitacao", 3),
               use_if("visitacao", "fonte_ain"),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // Asked between the spring and the jar at the house. The director refreshes the
                 // hands on both events, so this is the stretch in which the vessel is carried.
                 return "PLAYTEST cântaro na mão: " + std::string(tf(d && d->_bucket && d->_bucket->is_visible()));
               }),
               check("visitacao", 4),
               use_if("visitacao", "talha_ain"),
               check("visitacao", 5),
               at("visitacao", 5, {settle()}),
               print([](Main& m) {
                 // Comes after the settle at stage 5, because that stage plays a time change and
                 // the place is refreshed in the course of it.
                 return "PLAYTEST João nasceu (bebê visível): " + std::string(tf(shown(node(m, "joao_bebe"))));
               }),
               talk_if("visitacao", "zacarias"),
               check("visitacao", -1),
               // Joseph's dream
               reach_if("sonho", "nazare", {close_popups(), settle()}),
               check("sonho", 1),
               at("sonho", 1, {settle()}),
               print([](Main& m) {
                 // An hour of -1.0 means there is no sky. The stage's time change asks for 19.8
                 // with the sky held, so a run on course prints an evening hour and a paused sky.
                 return strf("PLAYTEST noite em Nazaré: hora=%.1f parado=%s", m.sky ? m.sky->hour() : -1.0,
                             tf(m.sky && m.sky->paused));
               }),
               use_if("sonho", "dormir"),
               check("sonho", 2),
               talk_if("sonho", "maria", {settle()}),
               check("sonho", 3),
               use_if("sonho", "berco"),
               check("sonho", -1),
               always({close_popups()}),
               print([](Main& m) {
                 // The director grows this mesh in when it hears interact:berco, so the line shows
                 // that the picture followed the task, which the quest's completion alone would
                 // not tell.
                 return "PLAYTEST berço visível: " + std::string(tf(shown(node(m, "berco_mesh"))));
               }),
           });
    // the neighbours' repair jobs
    add_each(r, "carpinteiro", "conserto", "conserto", 3);
    // The table is filled by alternating calls because add_each() and talk_each() push their rows
    // straight into the vector. The order of these calls is the order of play.
    add(r, {
               always({close_popups()}),
               check("carpinteiro", -1),
               // the census and the birth
               talk_if("recenseamento", "arauto", {settle()}),
               check("recenseamento", 1),
               use_if("recenseamento", "jumento"),
               check("recenseamento", 2),
               print([](Main& m) {
                 auto* a = dynamic_cast<Animal*>(node(m, "jumento_animal"));
                 // A missing node and a node that is no Animal both give null and print as not
                 // following. The leader must be this very player, not merely somebody.
                 return "PLAYTEST jumento segue José: " +
                        std::string(tf(a && m.player && a->follow.get() == m.player));
               }),
               reach_if("recenseamento", "belem"),
               check("recenseamento", 3),
               at("recenseamento", 3, {settle()}),
           });
    // Stands after the settle at stage 3, whose time change carries the dialogue belem_cheia, so
    // that the innkeepers are approached once that scene is over.
    talk_each(r, "recenseamento", "hospedeiro", 3);
    add(r, {
               check("recenseamento", 4),
               collect_if("recenseamento", "palha", "coletar:palha"),
               row([] { return need("recenseamento", "interact:lamparina") && !flag("lamparina_acesa"); },
                   {use("lamparina")}),
               check("recenseamento", 5),
               use_if("recenseamento", "manjedoura", {settle()}),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // Reports the two things _birth() brings into view, the child in the manger and
                 // the star, side by side, so that one failing without the other can be told
                 // apart.
                 return strf("PLAYTEST Menino na manjedoura: %s  estrela: %s", tf(shown(node(m, "menino_manjedoura"))),
                             tf(d && shown(d->_star)));
               }),
               check("recenseamento", -1),
               when("peregrinos", "acolher", {close_popups()}),
           });
    // the pilgrims in Belém
    add_each(r, "peregrinos", "acolher", "acolher", NatalPlaces::PEREGRINOS);
    add(r, {
               always({close_popups()}),
               check("peregrinos", -1),
               // the shepherds
               collect_if("pastores", "lenha", "coletar:lenha", {settle()}),
               check("pastores", 1),
               use_if("pastores", "fogueira", {settle()}),
               check("pastores", 2),
               talk_if("pastores", "pastor_chefe", {settle()}),
               check("pastores", 3),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // Without a director an empty list is printed, so the line still appears in the
                 // report.
                 return "PLAYTEST pastores seguem: " + list_text(d ? d->followers : std::vector<std::string>{});
               }),
               reach_if("pastores", "gruta"),
               check("pastores", 4),
               talk_if("pastores", "maria", {settle()}),
               check("pastores", -1),
               // the presentation in the Temple
               use_if("templo", "nome_jesus", {close_popups(), settle()}),
               check("templo", 1),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // The child in Maria's arms is a different node from menino_manjedoura in the
                 // cave. This asks about the carried one, just before the walk to jerusalem.
                 return "PLAYTEST Menino no colo de Maria: " +
                        std::string(tf(d && d->_baby_arms && d->_baby_arms->is_visible_in_tree()));
               }),
               reach_if("templo", "jerusalem"),
               check("templo", 2),
               talk_if("templo", "vendedor"),
               check("templo", 3),
               talk_if("templo", "simeao"),
               check("templo", 4),
               talk_if("templo", "ana"),
               check("templo", 5),
               use_if("templo", "oferta"),
               check("templo", -1),
               // the magi
               at("magos", 0, {close_popups(), settle(), reach("casa")}),
               check("magos", 1),
               use_if("magos", "estrela", {settle()}),
               check("magos", 2),
               print([](Main& m) {
                 NatalDirector* d = director_of(m);
                 // The star and its beam are separate nodes and are reported separately, so a star
                 // without its beam shows in the line.
                 return "PLAYTEST estrela sobre a casa: " + std::string(tf(d && shown(d->_star))) +
                        " facho: " + tf(d && shown(d->_star_beam));
               }),
               at("magos", 2, {talk("melquior")}),
               check("magos", 3),
               // Out of the house's area first, so that coming back is an arrival again.
               at("magos", 3, {reach("belem"), reach("casa")}),
               check("magos", 4),
               at("magos", 4, {settle()}),
           });
    // Event and key differ here: the gifts all count toward "presente_mago", while the objects and
    // their flags are presente_0, presente_1 and presente_2.
    add_each(r, "magos", "presente_mago", "presente", 3);
    add(r, {
               check("magos", 5),
               at("magos", 5, {talk("melquior")}),
               check("magos", -1),
               // the flight into Egypt
               use_if("egito", "dormir_belem", {close_popups(), settle()}),
               check("egito", 1),
               collect_if("egito", "bagagem", "coletar:bagagem"),
               check("egito", 2),
               use_if("egito", "jumento_partir"),
               check("egito", 3),
               reach_if("egito", "egito", {settle()}),
               check("egito", 4),
               talk_if("egito", "egipcio", {settle()}),
               check("egito", 5),
               use_if("egito", "dormir_egito", {settle()}),
               check("egito", 6),
               reach_if("egito", "nazare", {settle()}),
               check("egito", -1),
               // the boy Jesus in the Temple
               talk_if("doze_anos", "maria", {close_popups(), settle()}),
               check("doze_anos", 1),
               reach_if("doze_anos", "templo"),
               check("doze_anos", 2),
               use_if("doze_anos", "orar_templo"),
               check("doze_anos", 3),
               reach_if("doze_anos", "acampamento"),
               check("doze_anos", 4),
               at("doze_anos", 4, {settle()}),
           });
    talk_each(r, "doze_anos", "parente", 3);
    add(r, {
               check("doze_anos", 5),
               at("doze_anos", 5, {settle()}),
               print([](Main& m) {
                 NPC* j = npc(m, "jesus_menino");
                 // A distance is never negative, so -1.0 marks a missing boy or player and cannot
                 // be taken for a measurement.
                 const float d = j && m.player ? glm::distance(j->global_position(), m.player->global_position()) : -1.0f;
                 return strf("PLAYTEST Jesus entre os mestres: visível=%s modo=%s dist. do jogador=%.1f m",
                             tf(shown(j)), j ? j->mode.c_str() : "-", d);
               }),
               talk_if("doze_anos", "jesus_menino"),
               check("doze_anos", 6),
               reach_if("doze_anos", "nazare"),
               check("doze_anos", 7),
               use_if("doze_anos", "bancada_jesus"),
               check("doze_anos", -1),
           });
    return r;
  }();
  return rows;
}

}  // namespace

namespace natal {

Task<void> playtest(Main& m) {
  // Only the beginning of each line is given, since its ending depends on the run: the first is
  // completed by the yes or no of the visitation's print row.
  m._report.expect("PLAYTEST Maria segue José:");
  m._report.expect("PLAYTEST cartão final visível=");
  if (m.director) m.director->time_mult = kSpeed;
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

Task<void> finish(Main& m) {
  // Unlike playtest(), this registers no expected lines and does not call _run_start(). The
  // table's own conditions pass over what the save has already done.
  if (m.director) m.director->time_mult = kSpeed;
  co_await finish_walk(m, walk_rows(), all_done);
}

// The strings are taken by value because this is a coroutine: its body goes on after the caller's
// expression has ended, and the copies live in its own frame. Main is held by reference and has to
// outlive the tour.
Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  World* w = m.world;
  NatalPlaces* nl = places_of(m);
  const std::vector<std::string> order(std::begin(kStory), std::end(kStory));
  // The fallback keeps a picture going when the character is absent, with the view built around a
  // place instead of a person.
  auto pos_of = [&m](const char* key, const vec3& fallback) {
    NPC* n = npc(m, key);
    return n ? n->global_position() : fallback;
  };
  auto point = [&m](const char* key) {
    // A missing point becomes the world's origin, so a picture aimed there usually means the key
    // was not found.
    const vec3* p = m.loc ? m.loc->nodes.get<vec3>(key) : nullptr;
    return p ? *p : vec3(0.0f);
  };

  co_await m._close_popups();
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  // Each block sets its own quest state and looks up its own positions, so the filter can take one
  // picture alone without those before it.
  if (filter.takes("01")) {
    m._noe_state(Main::_qs(order, "anunciacao", 2), {});
    Node3D* b = node(m, "bancada");
    // Falls back in two steps, from the bench to Nazaré's own position and then to the origin,
    // because the offsets below are all measured from this point.
    const vec3 c = b ? b->global_position() : (nl ? nl->nazare : vec3(0.0f));
    co_await m._place_shot(folder, "01_carpintaria_nazare", c + vec3(2.5f, 0, 3.5f), c + vec3(7, 3.5f, 10),
                           c + vec3(-1, 0.4f, -1), 9.0);
  }
  if (filter.takes("02")) {
    m._noe_state(Main::_qs(order, "visitacao", 1), {});
    const vec3 i = pos_of("isabel", w ? w->place_pos("ain_karim") : vec3(0.0f));
    co_await m._place_shot(folder, "02_visitacao", i + vec3(2, 0, 2), i + vec3(5, 2.6f, 7), i + vec3(0, 1.2f, 0), 16.5);
  }
  if (filter.takes("03")) {
    // The stage alone does not carry these facts. _birth() sets "nasceu" and the lamp has its own
    // flag, so both are given along with the stage.
    m._noe_state(Main::_qs(order, "pastores", 4), {"nasceu", "lamparina_acesa"});
    const vec3 c = nl ? nl->cave_pos : vec3(0.0f);
    const vec3 f = nl ? nl->cave_fwd : vec3(0, 0, -1);
    // The forward direction turned a quarter in the ground plane. With f = (0, 0, -1), s is (-1,
    // 0, 0), so the first point lies at (2.2, 0, -2.4) from the cave and the second at (0.8, 2,
    // -5.2), whichever way the cave faces.
    const vec3 s(f.z, 0.0f, -f.x);
    co_await m._place_shot(folder, "03_presepio_gruta", c + 2.4f * f - 2.2f * s, c + 5.2f * f - 0.8f * s + vec3(0, 2, 0),
                           point("manjedoura_pos") + vec3(0, 0.5f, 0), 22.0, 80);
  }
  if (filter.takes("04")) {
    m._noe_state(Main::_qs(order, "pastores", 2), {"nasceu", "lamparina_acesa"});
    NatalDirector* d = director_of(m);
    Node3D* coro = node(m, "coro");
    // In play the choir comes from the action coro_anjos; here it is called directly. The sixty
    // frames that follow give its growth and its delayed sparkles time to proceed before the
    // picture.
    if (d) d->_angel_choir(true);
    co_await m._frames(60);
    const vec3 c = coro ? coro->global_position() : vec3(0.0f);
    co_await m._cine_shot(folder, "04_coro_dos_anjos", point("coro_cam"), c + vec3(0, 1.5f, 0), 22.0, 60);
    // Ends the cinematic camera and hides the choir, so that neither carries over into the
    // pictures that follow.
    if (d) d->_angel_choir(false);
  }
  if (filter.takes("05")) {
    m._noe_state(Main::_qs(order, "templo", 3), {});
    const vec3 t = nl ? nl->temple_root : vec3(0.0f);
    const vec3 s = pos_of("simeao", t);
    co_await m._place_shot(folder, "05_templo_simeao", s + vec3(-2, 0, 1.5f), t + vec3(14, 9, 30), t + vec3(0, 3, 0),
                           10.0, 80, true);
  }
  if (filter.takes("06")) {
    m._noe_state(Main::_qs(order, "magos", 4), {"presente_0", "presente_1", "presente_2"});
    const vec3 d = nl ? nl->casa_door : vec3(0.0f);
    const vec3 o = nl ? nl->casa_dir : vec3(0, 0, -1);
    // The same quarter turn as at the cave. With o = (0, 0, -1), t is (-1, 0, 0) and the first
    // point lies at (2.5, 0, -2) from the door.
    const vec3 t(o.z, 0.0f, -o.x);
    co_await m._place_shot(folder, "06_magos_adoram", d + 2.0f * o - 2.5f * t, d + 8.5f * o + vec3(0, 6.5f, 0) + 3.0f * t,
                           d + 2.0f * o + vec3(0, 1.5f, 0), 20.6, 80);
  }
  if (filter.takes("07")) {
    m._noe_state(Main::_qs(order, "egito", 4), {});
    const vec3 e = w ? w->place_pos("egito") : vec3(0.0f);
    co_await m._place_shot(folder, "07_egito_nilo", e + vec3(0, 0, 6), e + vec3(16, 9, 22), e + vec3(-8, 1, -4), 9.5, 80);
  }
  if (filter.takes("08")) {
    m._noe_state(Main::_qs(order, "doze_anos", 5), {});
    const auto* spot = m.loc ? m.loc->nodes.get<NpcSpot>("jesus_templo") : nullptr;
    // Uses the spot and not the character, so the framing does not depend on where the boy stands
    // at that moment. The Temple's root is the next choice.
    const vec3 j = spot ? spot->pos : (nl ? nl->temple_root : vec3(0.0f));
    co_await m._place_shot(folder, "08_jesus_entre_mestres", j + vec3(-2, 0, 3), j + vec3(-5, 2.4f, 3.2f),
                           j + vec3(0, 0.7f, 0), 10.0, 80, true);
  }
  // Reached even when the filter took no picture, so the run ends in that case too.
  m._finish();
}

}  // namespace natal
}  // namespace lum
