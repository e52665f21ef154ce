// The David phase's walk-through and tour. The walk-through is one table of rows: played from a
// new game every row runs; played from a loaded game the rows whose task is already done are
// passed over, which is how the resume check finishes the phase from every saved stage.

#include "phases/davi/davi_runs.h"

#include <filesystem>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
#include "main/automation/walk.h"
#include "main/main_scene.h"
#include "missions/loc_types.h"
#include "missions/locations.h"
#include "phases/davi/davi_director.h"
#include "phases/davi/davi_places.h"
#include "ui/game_ui.h"
#include "ui/play_screens.h"
#include "world/world.h"

namespace lum {

namespace {

// The order matters: shots takes the first six entries as its quest order, so a new quest must not
// be put among them without checking the pictures. all_done requires every entry.
const char* const kQuests[] = {"pastor", "uncao", "palacio", "golias", "caverna", "rei", "salmos", "mefibosete"};
// Written to the director's time_mult by playtest and finish. The tour in shots leaves the
// multiplier alone.
constexpr double kSpeed = 8.0;

using namespace walk;

bool all_done() {
  for (const char* q : kQuests)
    if (!Game::get()->is_done(q)) return false;
  return true;
}

// The quest has reached the stage (done counts as past every stage).
bool stage_ge(const std::string& quest, int stage) {
  const Game& g = *Game::get();
  // A quest that is neither done nor active gives false even for stage 0, and stage_of is asked
  // only about an active quest.
  return g.is_done(quest) || (g.is_active(quest) && g.stage_of(quest) >= stage);
}

// Gives null when there is no director or it belongs to another phase, so callers test the result
// before use.
DaviDirector* director_of(Main& m) { return dynamic_cast<DaviDirector*>(m.director); }
// Like node below, yields null while no location is loaded; the report lines then print a
// placeholder instead of failing.
NPC* npc(Main& m, const char* key) { return m.loc ? m.loc->npc(key) : nullptr; }
Node3D* node(Main& m, const char* key) { return m.loc ? m.loc->nodes.node<Node3D>(key) : nullptr; }
bool shown(const Node3D* n) { return n && n->is_visible_in_tree(); }
// Height is ignored, so slopes do not add to the distance: from (0, 0, 0) to (3, 10, 4) it is 5.
float flat_dist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// The condition is moved into the step, which must outlive the wait. That holds here because the
// rows keep their steps in static storage.
WalkStep drain_until(std::function<bool()> cond, double s) {
  return [cond = std::move(cond), s](Main& m) { return m._pt_drain(cond, s); };
}

// The steps in before run first and the talk comes last. quest and event are copied into strings,
// so the stored condition does not rely on the caller's pointers, and need is asked when the row
// is tested, not when the table is built.
WalkRow talk_if(const char* quest, const char* event, const char* key, std::vector<WalkStep> before = {}) {
  before.push_back(talk(key));
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); }, std::move(before));
}
// The mirror of talk_if: the object is used first and the steps in after follow.
WalkRow use_if(const char* quest, const char* event, const char* key, std::vector<WalkStep> after = {}) {
  after.insert(after.begin(), use(key));
  return row([quest = std::string(quest), event = std::string(event)] { return need(quest, event); }, std::move(after));
}
WalkRow reach_if(const char* quest, const char* area, std::vector<WalkStep> around = {}, size_t at = 0) {
  // The walk to the area goes in at index at, clamped to the list's size. The default 0 walks
  // first; "uncao" passes 2 with two steps, so popups and dialogue are cleared before the hero
  // sets off.
  around.insert(around.begin() + std::min(at, around.size()), reach(area));
  return row([quest = std::string(quest), ev = "reach:" + std::string(area)] { return need(quest, ev); },
             std::move(around));
}

// One row per numbered object, each only while its own flag is still unset and the task open.
void add_each(std::vector<WalkRow>& rows, const char* quest, const char* event, const char* key, int n,
              const char* flag_prefix) {
  // Objects are numbered from 0, and object and flag can have different names: "agua" with "bebeu"
  // pairs agua_0 with bebeu_0. In a game saved halfway through, only the objects whose flag is
  // unset are used again.
  for (int i = 0; i < n; ++i) {
    const std::string done = std::string(flag_prefix) + "_" + std::to_string(i);
    rows.push_back(row([quest = std::string(quest), event = std::string(event), done] {
                         return need(quest, event) && !flag(done);
                       },
                       {use(std::string(key) + "_" + std::to_string(i))}));
  }
}

// Counts animals in the group that follow this very player. Without a location or a group the
// count is 0.
int herd_following(Main& m) {
  int n = 0;
  if (const LocList* l = m.loc ? m.loc->groups.list("rebanho") : nullptr)
    for (const std::any& a : *l)
      if (Animal* an = item_node<Animal>(a); an && m.player && an->follow.get() == m.player) ++n;
  return n;
}

// One member stands for the whole group when the walk-through asks whether the Philistines have
// fled. Null means no group or no NPC in it, and callers read that as nobody visible.
NPC* first_philistine(Main& m) {
  if (const LocList* l = m.loc ? m.loc->groups.list("filisteus") : nullptr)
    for (const std::any& a : *l)
      if (NPC* n = item_node<NPC>(a)) return n;
  return nullptr;
}

// What the procession's walk measured, for its line.
float g_proc_moved = 0.0f;
// follow_ark fills these two and a later print row reads them, since rows pass no results to each
// other. They stay 0 if the procession's row is passed over.
double g_proc_counted = 0.0;

// The hero kept beside the Ark while it is carried to the city.
Task<void> follow_ark(Main& m) {
  Node3D* ark = node(m, "arca_node");
  // Remembered before the loop so that the distance covered can be measured at the end.
  const vec3 from = ark ? ark->global_position() : vec3(0.0f);
  double counted = 0.0;
  // Ends when "rei" reaches stage 5, or after 180 half-second turns so that a stuck procession
  // cannot hang the run. A missing Ark skips the moves but still waits.
  while (counted < 90.0 && !stage_ge("rei", 5)) {
    if (ark && m.player && m.world) {
      // Three units to the side of the Ark, then dropped to the ground there and raised by 0.3 so
      // the hero does not start inside the terrain.
      const vec3 p = ark->global_position() + vec3(3.0f, 0.0f, 0.0f);
      m.player->teleport(m.world->ground(p.x, p.z) + vec3(0.0f, 0.3f, 0.0f));
    }
    co_await wait_seconds(0.5);
    // Only the half-second waits are counted; time spent in _auto_dialogue is not.
    counted += 0.5;
    co_await m._auto_dialogue();
  }
  // Straight line from start to end, so bends in the route make the reported figure shorter than
  // the path walked.
  g_proc_moved = ark ? flat_dist(ark->global_position(), from) : 0.0f;
  g_proc_counted = counted;
}

// The phase's walk-through, from the pasture of Belém to the prayer before the Ark.
const std::vector<WalkRow>& walk_rows() {
  // Built once, on the first call, and kept for the rest of the program. The coroutines that
  // receive this table by reference can therefore suspend without it going away.
  static const std::vector<WalkRow> rows = [] {
    std::vector<WalkRow> r = {always({frames(10), close_popups()})};
    // the stray sheep
    add_each(r, "pastor", "reunir:ovelha", "ovelha", 4, "ovelha");
    // Rows are played in list order, and a check after an action names the stage that action
    // should lead to; -1 stands where the quest should be over. The table is built in pieces
    // because add_each appends to the vector and cannot stand inside an initializer list.
    const std::vector<WalkRow> pasture = {
        row([] { return active_at("pastor", 0) || active_at("pastor", 1); }, {wait_dialogue(2.0)}),
        check("pastor", 1),
        print([](Main& m) { return strf("PLAYTEST rebanho seguindo Davi: %d/6", herd_following(m)); }),
        reach_if("pastor", "fonte", {wait_dialogue(2.0)}),
        check("pastor", 2),
        print([](Main& m) { return "PLAYTEST leão visível=" + std::string(tf(shown(node(m, "leao_animal")))); }),
        use_if("pastor", "interact:leao", "leao"),
        check("pastor", 3),
        use_if("pastor", "interact:cordeirinho", "cordeirinho"),
        check("pastor", 4),
        use_if("pastor", "interact:harpa", "harpa"),
        check("pastor", -1),
        // the anointing
        reach_if("uncao", "belem", {close_popups(), drain(2.0, 3.0)}, 2),
        check("uncao", 1),
        talk_if("uncao", "talk:samuel", "samuel"),
        check("uncao", 2),
        use_if("uncao", "interact:uncao", "uncao"),
        check("uncao", 3),
        talk_if("uncao", "talk:jesse", "jesse"),
        check("uncao", -1),
        // the harp at Saul's court
        row([] { return need("palacio", "coletar:presente"); },
            {close_popups(), drain(2.0, 3.0), collect_all("presentes", "palacio", "coletar:presente")}),
        check("palacio", 1),
        reach_if("palacio", "gibea"),
        check("palacio", 2),
        talk_if("palacio", "talk:saul", "saul"),
        check("palacio", 3),
        use_if("palacio", "interact:harpa_palacio", "harpa_palacio"),
        check("palacio", -1),
        // the valley of Elá
        talk_if("golias", "talk:jesse", "jesse", {close_popups()}),
        check("golias", 1),
        reach_if("golias", "acampamento", {wait_dialogue(2.0)}),
        check("golias", 2),
        talk_if("golias", "talk:eliabe", "eliabe"),
        check("golias", 3),
        talk_if("golias", "talk:saul", "saul"),
        check("golias", 4),
        row([] { return need("golias", "coletar:pedra"); },
            {collect_all("pedras", "golias", "coletar:pedra"), wait_dialogue(2.0)}),
        check("golias", 5),
        print([](Main& m) {
          // The sling is looked up when the line is printed, just after the stones are collected,
          // and either pointer may be null.
          DaviDirector* d = director_of(m);
          return "PLAYTEST funda na mão: " + std::string(tf(d && d->_sling && d->_sling->is_visible()));
        }),
        row([] { return need("golias", "interact:golias") || active_at("golias", 5); },
            {use("golias"),
             // Until the Philistines' flight has ended (game time: a loaded machine runs fewer
             // frames in a real second).
             [](Main& m) {
               return m._pt_drain(
                   [&m] {
                     // Looked up anew at each poll, so no NPC pointer is kept across frames. Both
                     // parts are needed: the stage can reach 6 while the Philistines are still
                     // running.
                     NPC* f = first_philistine(m);
                     return stage_ge("golias", 6) && !(f && f->is_visible_in_tree());
                   },
                   20.0);
             }}),
        check("golias", 6),
        print([](Main& m) {
          NPC* g = npc(m, "golias");
          NPC* f = first_philistine(m);
          // A missing Goliath prints "-", and a missing Philistine counts as not visible.
          return strf("PLAYTEST Golias caiu: modo=%s  filisteus visíveis=%s", g ? g->mode.c_str() : "-",
                      tf(f && f->is_visible_in_tree()));
        }),
        talk_if("golias", "talk:jonatas", "jonatas"),
        check("golias", -1),
        // the flight to En-Gadi
        talk_if("caverna", "talk:jonatas", "jonatas", {close_popups()}),
        check("caverna", 1),
        reach_if("caverna", "engedi", {wait_dialogue(2.0)}),
        check("caverna", 2),
        row([] { return need("caverna", "dar_agua") && !flag("carregando_agua"); }, {use("fonte_engedi")}),
        print([](Main& m) {
          // Reports the waterskin right after the spring was used and before the first companion
          // drinks.
          DaviDirector* d = director_of(m);
          return "PLAYTEST odre cheio: " + std::string(tf(d && d->_odre && d->_odre->is_visible()));
        }),
    };
    r.insert(r.end(), pasture.begin(), pasture.end());
    // The count comes from DaviPlaces, so the walk follows a change in the number of companions.
    add_each(r, "caverna", "dar_agua", "agua", DaviPlaces::COMPANHEIROS, "bebeu");
    const std::vector<WalkRow> cave = {
        row([] { return active_at("caverna", 2); }, {wait_dialogue(2.0)}),
        check("caverna", 3),
        reach_if("caverna", "caverna", {wait_dialogue(2.0)}),
        check("caverna", 4),
        row([] { return need("caverna", "interact:saul_dormindo"); },
            {[](Main& m) {
              // Waits up to 10 for Saul to lie down, because the next action is aimed at him
              // asleep.
              return m._pt_drain([&m] {
                NPC* s = npc(m, "saul");
                return s && s->mode == "lie";
              }, 10.0);
            }}),
        print([](Main& m) {
          NPC* s = npc(m, "saul");
          auto* dl = dynamic_cast<DaviPlaces*>(m.loc);
          // -1.0 marks a missing Saul or a location of another type, which a real distance can
          // never be.
          const float dist = s && dl ? flat_dist(s->global_position(), dl->cave_pos) : -1.0f;
          return strf("PLAYTEST Saul dorme na caverna: modo=%s  distância da caverna=%.1f m",
                      s ? s->mode.c_str() : "-", dist);
        }),
        use_if("caverna", "interact:saul_dormindo", "saul_dormindo"),
        check("caverna", 5),
        talk_if("caverna", "talk:saul", "saul", {drain(1.5, 2.0)}),
        check("caverna", -1),
        // the Ark brought up to Jerusalem
        reach_if("rei", "jerusalem", {close_popups()}, 1),
        check("rei", 1),
        reach_if("rei", "obede", {wait_dialogue(2.0)}),
        check("rei", 2),
        row([] { return need("rei", "musico"); }, {close_popups(), drain(1.5, 2.5)}),
    };
    r.insert(r.end(), cave.begin(), cave.end());
    add_each(r, "rei", "musico", "levita", 3, "levita");
    r.push_back(check("rei", 3));
    r.push_back(use_if("rei", "interact:arca", "arca"));
    r.push_back(check("rei", 4));
    // Three identical rows, each testing need again, so a game saved between dances plays only
    // those still owed. Each waits up to 4 for "dancando" to clear, so one dance is over before
    // the next begins.
    for (int i = 0; i < 3; ++i)
      r.push_back(row([] { return need("rei", "dancar"); },
                      {use("dancar"), drain_until([] { return !flag("dancando"); }, 4.0)}));
    r.push_back(row([] { return need("rei", "arca:chegou"); }, {follow_ark}));
    r.push_back(print([](Main&) {
      return strf("PLAYTEST procissão: andou %.1f m em %.1f s", g_proc_moved, g_proc_counted);
    }));
    // If the quest is still at stage 4 after the procession, the remaining dialogue is played
    // before stage 5 is checked.
    r.push_back(row([] { return active_at("rei", 4); }, {wait_dialogue(2.0)}));
    r.push_back(check("rei", 5));
    add_each(r, "rei", "dar_pao", "pao", DaviPlaces::POVO, "pao");
    r.push_back(check("rei", 6));
    r.push_back(talk_if("rei", "talk:nata", "nata"));
    // "rei" is left open at stage 7 here. Its last task, the prayer, comes at the very end of the
    // table, after the psalms and Mefibosete.
    r.push_back(check("rei", 7));
    // the psalms
    add_each(r, "salmos", "salmo", "salmo", 3, "salmo");
    // Unlike the rows around it, this one runs because the quest is done: it clears closing
    // dialogue that could cover the next steps.
    r.push_back(row([] { return Game::get()->is_done("salmos"); }, {wait_dialogue(2.0)}));
    r.push_back(check("salmos", -1));
    // Mefibosete at the king's table
    r.push_back(talk_if("mefibosete", "talk:ziba", "ziba", {close_popups()}));
    r.push_back(check("mefibosete", 1));
    r.push_back(talk_if("mefibosete", "talk:mefibosete", "mefibosete"));
    r.push_back(check("mefibosete", 2));
    r.push_back(full({frames(10)}));
    r.push_back(print([](Main& m) {
      NPC* f = npc(m, "mefibosete");
      Node3D* t = node(m, "mesa_rei");
      return strf("PLAYTEST Mefibosete à mesa do rei: %.1f m",
                  f && t ? glm::length(f->global_position() - t->global_position()) : -1.0f);
    }));
    r.push_back(use_if("mefibosete", "interact:mesa_rei", "mesa_rei"));
    r.push_back(check("mefibosete", -1));
    // the prayer before the Ark
    r.push_back(row([] { return need("rei", "interact:orar_arca"); }, {close_popups(), use("orar_arca")}));
    // The only place where "rei" is expected to be finished; all_done cannot hold before this.
    r.push_back(check("rei", -1));
    return r;
  }();
  return rows;
}

}  // namespace

namespace davi {

// The expected texts are registered before the walk starts. The first must match the wording of
// the herd's print row in walk_rows, so change both together.
Task<void> playtest(Main& m) {
  m._report.expect("PLAYTEST rebanho seguindo Davi:");
  m._report.expect("PLAYTEST cartão final visível=");
  if (m.director) m.director->time_mult = kSpeed;
  m._run_start();
  co_await run_walk(m, walk_rows(), false);
  co_await close_walk(m);
}

// Plays the same table as playtest but with all_done as its goal, and without registering expected
// lines or calling _run_start.
Task<void> finish(Main& m) {
  if (m.director) m.director->time_mult = kSpeed;
  co_await finish_walk(m, walk_rows(), all_done);
}

// The strings are taken by value because a coroutine keeps its own copies of value parameters;
// references could dangle after the first co_await.
Task<void> shots(Main& m, std::string folder, std::string only) {
  start_tour(m, folder);
  const ShotFilter filter(only);
  World* w = m.world;
  auto* dl = dynamic_cast<DaviPlaces*>(m.loc);
  // Without a world the origin is used, so a picture is still taken.
  auto place = [w](const char* id) { return w ? w->place_pos(id) : vec3(0.0f); };
  const std::vector<std::string> order(std::begin(kQuests), std::begin(kQuests) + 6);

  co_await m._close_popups();
  // The loading screen fades out over the first frames of play: no picture is taken through it.
  for (int i = 0; i < 240 && m.ui && m.ui->loading_shown(); ++i) co_await m._frames(1);

  // Each block follows the same order: set the quest state, then read positions, then take the
  // picture. Reading positions first could give those of the previous state.
  if (filter.takes("01")) {
    m._noe_state(Main::_qs(order, "pastor", 1), {});
    const vec3 s = place("fonte");
    co_await m._place_shot(folder, "01_pastor_fonte", s + vec3(-8, 0, 6), s + vec3(-18, 6, 14), s, 9.5);
  }
  if (filter.takes("02")) {
    m._noe_state(Main::_qs(order, "uncao", 2), {});
    const vec3 c = dl ? dl->court : vec3(0.0f);
    const vec3 look = c + vec3(0, 1.2f, 0);
    // clear_view is given the target and the wanted camera position and returns the one used;
    // without a DaviPlaces the wanted position is taken as it is.
    const vec3 cam = dl ? dl->clear_view(look, c + vec3(6, 4, 11)) : c + vec3(6, 4, 11);
    co_await m._place_shot(folder, "02_uncao_belem", c + vec3(0, 0, 3), cam, look, 16.0);
  }
  if (filter.takes("03")) {
    m._noe_state(Main::_qs(order, "palacio", 3), {});
    const auto* spot = m.loc ? m.loc->nodes.get<NpcSpot>("saul_gibea") : nullptr;
    // Frames Saul's own spot when the location has one, otherwise the centre of Gibeá.
    const vec3 s = spot ? spot->pos : place("gibea");
    co_await m._place_shot(folder, "03_harpa_palacio", s + vec3(0, 0, 5), s + vec3(4, 3, 9), s + vec3(0, 1.2f, 0), 11.0);
  }
  if (filter.takes("04")) {
    m._noe_state(Main::_qs(order, "golias", 5), {});
    // Fetched after the state is set, so the picture is built around where Goliath stands at that
    // stage.
    NPC* gol = npc(m, "golias");
    const vec3 p = gol ? gol->global_position() : place("vale");
    co_await m._place_shot(folder, "04_davi_golias", p + vec3(9, 0, 0), p + vec3(15, 2.2f, 3.5f), p + vec3(0, 2.2f, 0),
                           10.0);
  }
  if (filter.takes("05")) {
    m._noe_state(Main::_qs(order, "caverna", 4), {});
    // Positions follow cave_fwd, so the view holds however the cave is turned: the hero 8 units
    // out from cave_pos and the camera 13, shifted by 3 in x and raised by 3.5.
    const vec3 c = dl ? dl->cave_pos : vec3(0.0f);
    const vec3 f = dl ? dl->cave_fwd : vec3(0, 0, -1);
    co_await m._place_shot(folder, "05_caverna_engedi", c + 8.0f * f, c + 13.0f * f + vec3(3, 3.5f, 0),
                           c + vec3(0, 1.8f, 0), 15.0, 80);
  }
  if (filter.takes("06")) {
    m._noe_state(Main::_qs(order, "rei", 3), {});
    const vec3 o = place("obede");
    co_await m._place_shot(folder, "06_arca_obede", o + vec3(0, 0, 8), o + vec3(-8, 5, 14), o + vec3(0, 1, 0), 10.0);
  }
  if (filter.takes("07")) {
    // The one picture that also needs flags: both tell the state that the Ark has already arrived,
    // which the stage alone does not pass on.
    m._noe_state(Main::_qs(order, "rei", 5), {"arca_jerusalem", "arca_chegou_tenda"});
    const vec3 j = place("jerusalem");
    co_await m._place_shot(folder, "07_jerusalem", j + vec3(0, 0, 30), j + vec3(-26, 18, 46), j, 17.2);
  }
  // Reached even when the filter takes no picture, so the tour ends in each case.
  m._finish();
}

}  // namespace davi
}  // namespace lum
