// Noah's director on the generated land: the scene every stage restores to, a restore run twice,
// the pairs' follow rows and boarding, and the guards that keep a rebuilt scene sound (nothing of
// an old state reaching a new one, the closing talks a restored game still hears, one altar at a
// time, no trips from inside the ark, a hero freed from a wall switched on around him).
//
// The quest states are set by hand, so these tests need none of the phase's content.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/animal.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "data/content.h"
#include "data/content_check.h"
#include "data/place_refs.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "missions/geometry.h"
#include "phases/noe/noe_director.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_props.h"
#include "phases/noe/noe_world.h"
#include "phases/phase_scene.h"
#include "world/sky_system.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;
using P = NoeProps;

// Makes the director's handlers callable from the tests, which use them to announce a stage or an
// action without playing up to it. It adds no behaviour of its own.
class OpenDirector : public NoeDirector {
 public:
  using NoeDirector::_on_action;
  using NoeDirector::_on_event;
  using NoeDirector::_on_stage;
};

// The scene the tests share, with the director's outgoing signals written to three logs, so that a
// test can check which events, talks and toasts came and how often.
struct NoeScene : lum_test::PhaseScene<NoeWorld, NoePlaces, OpenDirector> {
  Strings events, dialogues, toasts;
  NoeScene() : PhaseScene("noe", lum_test::SceneParts{}) {
    // Until the phase's content lands, a one-line talk stands in for every talk the director
    // asks for, so that its requests reach the tests.
    PhaseContent c = game->content();
    // The director names the talks it may ask for. Those the content already holds stay as they
    // are and the others get one line, so no request is lost for want of a dialogue.
    PlaceRefs refs;
    director->content_refs(refs);
    for (const std::string& d : refs.dialogues)
      if (!c.dialogues.contains(d)) c.dialogues.set(d, Dialogue{DialogueLine{"narrador", std::string("…"), {}, {}}});
    // The completed copy goes in before the phase is chosen, so the phase starts with the added
    // talks in place.
    game->set_phase_content("noe", std::move(c));
    game->set_phase("noe");
    // The handlers capture this, so the scene must stay at one address for as long as the game can
    // emit. The fixture holds it through a unique_ptr and never moves the object.
    game->event_emitted.connect([this](std::string e) { events.push_back(e); });
    game->dialogue_requested.connect([this](std::string d, Node*) { dialogues.push_back(d); });
    game->notify.connect([this](std::string t, std::string) { toasts.push_back(t); });
  }
};

// The order in which story() marks quests as done. The quest "aviso" is not in the list, so a test
// that needs it sets its state by hand after calling story().
const Strings kOrder = {"arca", "animais", "diluvio", "recomeco", "cultivo"};

// The land and its scene are built once and shared by the tests of this suite. A test therefore
// finds the scene as the last one left it, and calls story() and restore() to reach a known state
// before it checks anything.
class NoeDirectorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_ = std::make_unique<NoeScene>(); }
  static void TearDownTestSuite() {
    s_.reset();
    Game::set_platform("");
  }
  void SetUp() override {
    // These lines undo what an earlier test may have left behind: a running game, quest states, a
    // hero held by a scene or standing elsewhere, another speed, an open pop-up.
    game().playing = false;
    game().reset_state();
    S().player->cinematic = false;
    S().player->teleport(loc().spawn_pos);
    // Scripted scenes run eight times as fast, so one of 28 s is over in 3.5 s of frames. The
    // waits in the tests are chosen for this speed; a test that needs the real one sets it back to
    // 1.0 itself.
    dir().time_mult = 8.0;
    S().ui->popup = false;
  }
  void TearDown() override { game().playing = false; }
  static NoeScene& S() { return *s_; }
  static Game& game() { return *s_->game; }
  static NoePlaces& loc() { return *s_->loc; }
  static OpenDirector& dir() { return *s_->director; }
  // Runs the scene at 60 frames a second. Adding 0.5 before the cut to int rounds to the nearest
  // frame: 0.1 s gives 6 frames and 1.2 s gives 72.
  static void seconds(double s) { s_->frames(int(s * 60.0 + 0.5)); }
  static void clear_log() {
    S().events.clear();
    S().dialogues.clear();
    S().toasts.clear();
  }
  static int count(const Strings& l, const std::string& x) { return int(std::count(l.begin(), l.end(), x)); }
  // Uses an interaction point as the hero does: it must be shown and open.
  static void use(const std::string& id) {
    // The ASSERT checks below return from this helper only. The calling test goes on after a
    // refused use, so the first failure reported is the one to look at.
    Interactable* i = it(id);
    ASSERT_TRUE(i) << id;
    ASSERT_TRUE(i->is_visible_in_tree()) << id;
    ASSERT_TRUE(i->can_interact()) << id << ": " << i->condition;
    // The effects are applied before the event goes out, so whoever handles the event already sees
    // the flags the point sets.
    game().apply_effects(i->fx);
    // A point without an event of its own announces itself by its id: "obra" would send
    // "interact:obra".
    game().emit_event(i->event.empty() ? "interact:" + id : i->event);
  }

  // The story up to a quest at a stage (-1: that quest done too); earlier quests done.
  static void story(const std::string& quest, int stage) {
    // Starts from a reset, so flags and extra quest states have to be set after this call and
    // before restore().
    game().reset_state();
    for (const std::string& q : kOrder) {
      if (q == quest) {
        // The loop stops at the named quest and leaves later ones unset. For ("diluvio", 4), arca
        // and animais are done, diluvio stands at stage 4, and recomeco and cultivo have no state.
        // With -1 the stage is stored as 0 and the quest as done.
        game().quests.set(q, QuestState{stage < 0 ? 0 : stage, {}, stage < 0});
        break;
      }
      game().quests.set(q, QuestState{0, {}, true});
    }
  }
  static void restore() {
    // The state is applied with the game not playing, and play starts again once the scene stands,
    // the way a load would go. The quest states must be set before this.
    game().playing = false;
    dir().apply_state();
    game().playing = true;
    // Clearing comes last, so whatever the restore itself sent is dropped and the counts in a test
    // cover only what happens afterwards.
    clear_log();
  }

  static Node3D* node(const std::string& k) { return loc().nodes.node<Node3D>(k); }
  static MeshInstance3D* part(const std::string& k) { return dir()._part(k); }
  static Interactable* it(const std::string& id) { return loc().nodes.node<Interactable>(id); }
  // The species has to exist: neither lookup is checked before it is dereferenced.
  static const AnimalPair& pair(const std::string& sp) { return *loc().groups.get<LocMap>("animals")->get<AnimalPair>(sp); }
  // Counts the enabled colliders in a list. A key that is not there gives 0, the same as a list
  // with every collider off.
  static int enabled(const std::string& key) {
    int n = 0;
    if (const auto* cols = loc().nodes.get<std::vector<ColliderRef>>(key))
      for (const ColliderRef& c : *cols) n += c.enabled();
    return n;
  }

  // What the restored scene shows, in one line.
  static std::string looks() {
    // Each thing is reduced to a word or a digit, and a value that fits none of the known places
    // prints "elsewhere" or "?". A wrong position thus shows up in the compared text and names the
    // part that is off.
    std::ostringstream o;
    auto b = [](bool v) { return v ? '1' : '0'; };
    const vec3 rest = *loc().nodes.get<vec3>("ark_rest"), ar = *loc().nodes.get<vec3>("ararat_rest");
    const vec3 at = loc().ark->global_position();
    const float ay = *loc().nodes.get<float>("ararat_y");
    o << "ark "
      << (glm::distance(at, rest) < 0.01f                                          ? "rest"
          : glm::distance(at, vec3(rest.x, std::max(rest.y, 29.2f), rest.z)) < 0.01f ? "afloat"
          : glm::distance(at, ar) < 0.01f                                          ? "ararat"
                                                                                    : "elsewhere");
    const float fl = S().world->flood_level;
    // The flood is named by the level it matches: 0, 30, or three below the height stored for
    // Ararat.
    o << " flood " << (std::abs(fl) < 1e-4f ? "0" : std::abs(fl - 30.0f) < 1e-4f ? "30" : std::abs(fl - (ay - 3.0f)) < 1e-3f ? "ar-3" : "?");
    o << " storm " << S().sky->storm_target;
    // Sem shows the family's mode.
    NPC* sem = loc().npc("sem");
    // The parent is tested first, because aboard the ark Sem hangs under its node and travels with
    // it. The other places are compared horizontally, so the height he stands at does not matter.
    const vec3 sp = sem->global_position();
    const auto& fam = *loc().nodes.get<std::map<std::string, vec3>>("ararat_family");
    std::string mode = sem->parent() == loc().ark ? "arca"
                       : horizontal(sp, loc().ark_ground(NoePlaces::RAMP_SPOTS().at("sem"))) < 0.2f ? "rampa"
                       : horizontal(sp, fam.at("sem")) < 0.2f                                     ? "ararat"
                       : horizontal(sp, *loc().nodes.get<vec3>("home_sem")) < 0.2f               ? "casa"
                                                                                                 : "?";
    o << " family " << mode;
    o << " | parts ";
    // Only the first section of the hull and walls is read, wood (w) and pitched (p) apart. The
    // stakes are a node of the places, not a part of the director's, and add the twelfth digit.
    for (const char* k : {"frame", "hull_w_0", "hull_p_0", "walls_w_0", "walls_p_0", "roof", "lamps", "storage_full",
                          "birds", "scaffold", "piles"})
      o << b(part(k)->is_visible());
    o << b(node("ark_stakes")->is_visible());
    // These are counts, not flags, except for the door: "1710" means one hull collider, seven wall
    // colliders, the door's on and none of the cabin's.
    o << " cols " << enabled("ark_col_hull") << enabled("ark_col_walls") << b(loc().nodes.get<ColliderRef>("door_col")->enabled())
      << enabled("cab_cols");
    Node3D* door = node("door");
    // A hidden door reads "none" whatever its angle. A visible one counts as open above 0.1
    // radians.
    o << " door " << (!door->is_visible() ? "none" : door->rotation().x > 0.1f ? "open" : "shut");
    o << " city " << b(node("cidade")->is_visible());
    // The window prints its event and its condition joined by a colon:
    // "soltar:corvo:stage:diluvio:3&!flag:ave_voando" is the event "soltar:corvo" followed by the
    // condition for using it.
    o << " | obra '" << it("obra")->condition << "' janela '" << it("janela")->event << ":" << it("janela")->condition
      << "' baia '" << it("baia_0")->condition << "' vinha '" << it("vinha_0")->condition << "'";
    // The elephants' place.
    const Animal* m = pair("elefante").m.get();
    const auto& homes = *loc().nodes.get<std::map<std::string, vec3>>("ararat_homes");
    o << " | elephants "
      << (!m->is_visible()                                                   ? "hidden"
          : m->parent() == loc().ark                                         ? "stall"
          : horizontal(m->global_position(), homes.at("elefante")) < 2.0f  ? "ararat"
          : horizontal(m->global_position(), pair("elefante").field) < 2.0f ? "field"
                                                                            : "?");
    // The stones shown are counted and the mark's digit follows: "01" is no stone with the mark
    // showing, "70" is seven stones with the mark gone.
    int stones = 0;
    for (const AltarStoneNode& st : *loc().nodes.get<std::vector<AltarStoneNode>>("altar_stones"))
      stones += st.mesh.get()->is_visible();
    o << " altar " << stones << b(node("altar_marca")->is_visible()) << " rainbow " << b(node("arco_iris")->is_visible());
    o << " cabin " << b(node("cab_base")->is_visible()) << b(node("cab_stakes")->is_visible())
      << b(node("cab_piles")->is_visible());
    const PlotEntry& plot = std::any_cast<const PlotEntry&>(loc().groups.list("plots")->front());
    o << " plot " << b(plot.look("marker")->is_visible());
    o << " fires " << b(node("fogo")->is_visible()) << b(node("fogo_ararat")->is_visible());
    return o.str();
  }

  static inline std::unique_ptr<NoeScene> s_;
};

// ------------------------------------------------------------------ the content

TEST_F(NoeDirectorTest, PlacesAndHooksNameOnlyContentThatExists) {
  if (!std::filesystem::exists(lum_test::kGameData / "noe")) GTEST_SKIP() << "Noah's content is not here yet";
  // Read from the files again, because the fixture's copy has a line added for each talk it lacked
  // and would hide a name that does not exist.
  const ContentLoad load = load_phase_content(lum_test::kGameData / "noe");
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  // Without a lower bound, a gathering that found almost nothing would pass the check below with
  // nothing to compare.
  EXPECT_GT(refs.dialogues.size(), 15u);
  for (const ContentIssue& i : check_place_refs(load.content, refs, "noe places")) ADD_FAILURE() << format_issue(i);
}

// ------------------------------------------------------------------ the restore table

TEST_F(NoeDirectorTest, EveryStageRestoresItsScene) {
  struct Row {
    const char* quest;
    int stage;
    const char* want;
  };
  // parts: frame hull_w hull_p walls_w walls_p roof lamps storage birds scaffold piles stakes
  // cols: hull walls door cabin
  const std::vector<Row> rows = {
      {"arca", 0, "ark rest flood 0 storm 0 family casa | parts 000000000001 cols 0000 door none city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"arca", 1, "ark rest flood 0 storm 0 family casa | parts 000000000111 cols 0000 door none city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"arca", 2, "ark rest flood 0 storm 0 family casa | parts 000000000111 cols 0000 door none city 1 | obra 'stage:arca:2&!flag:construindo' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"arca", 3, "ark rest flood 0 storm 0 family casa | parts 110000000110 cols 1000 door none city 1 | obra 'stage:arca:3&!flag:construindo' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"arca", 4, "ark rest flood 0 storm 0 family casa | parts 110101100100 cols 1700 door none city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"animais", 0, "ark rest flood 0 storm 0 family casa | parts 101011100000 cols 1710 door open city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"animais", 1, "ark rest flood 0 storm 0 family casa | parts 101011100000 cols 1710 door open city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants hidden altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"animais", 2, "ark rest flood 0 storm 0 family casa | parts 101011110000 cols 1710 door open city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants field altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"animais", 3, "ark rest flood 0 storm 0 family rampa | parts 101011111000 cols 1710 door open city 1 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants field altar 00 rainbow 0 cabin 000 plot 0 fires 10"},
      {"diluvio", 0, "ark rest flood 0 storm 0 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"diluvio", 1, "ark afloat flood 30 storm 0.3 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela ':never' baia 'stage:diluvio:1&!flag:alimentado_elefante' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"diluvio", 2, "ark afloat flood 30 storm 0.3 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela ':never' baia 'never' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"diluvio", 3, "ark ararat flood ar-3 storm 0 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela 'soltar:corvo:stage:diluvio:3&!flag:ave_voando' baia 'never' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"diluvio", 4, "ark ararat flood ar-3 storm 0 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela 'soltar:pomba:stage:diluvio:4&!flag:ave_voando' baia 'never' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"diluvio", 5, "ark ararat flood 0 storm 0 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants stall altar 00 rainbow 0 cabin 000 plot 0 fires 00"},
      {"recomeco", 0, "ark ararat flood 0 storm 0 family arca | parts 101011111000 cols 1710 door shut city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants stall altar 01 rainbow 0 cabin 000 plot 1 fires 01"},
      {"recomeco", 1, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'stage:recomeco:1&!flag:solto_elefante' vinha 'never' | elephants stall altar 01 rainbow 0 cabin 000 plot 1 fires 01"},
      {"recomeco", 2, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 01 rainbow 0 cabin 000 plot 1 fires 01"},
      {"recomeco", 3, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 0 cabin 000 plot 1 fires 01"},
      {"cultivo", 0, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'stage:cultivo:0&!flag:arado_0' | elephants ararat altar 70 rainbow 1 cabin 010 plot 1 fires 01"},
      {"cultivo", 1, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'stage:cultivo:1&!flag:plantado_0' | elephants ararat altar 70 rainbow 1 cabin 010 plot 1 fires 01"},
      {"cultivo", 2, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 1 cabin 010 plot 1 fires 01"},
      {"cultivo", 3, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 1 cabin 011 plot 1 fires 01"},
      // The cabin starts going up again at once: piles out, stakes gone.
      {"cultivo", 4, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1710 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 1 cabin 001 plot 1 fires 01"},
      {"cultivo", 5, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1715 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 1 cabin 100 plot 1 fires 01"},
      {"cultivo", -1, "ark ararat flood 0 storm 0 family ararat | parts 101011111000 cols 1715 door open city 0 | obra 'never' janela 'soltar:pomba:never' baia 'never' vinha 'never' | elephants ararat altar 70 rainbow 1 cabin 100 plot 1 fires 01"},
  };
  // The rows run on one scene without rebuilding it, so each restore also has to clear away what
  // the row before it showed. A part that is switched on but not off again fails in a later row.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.quest) + " " + std::to_string(r.stage));
    story(r.quest, r.stage);
    restore();
    EXPECT_EQ(looks(), r.want);
    // The line of text only says "open"; this checks that the leaf rests at the full angle the
    // director works out, not somewhere along the swing.
    if (node("door")->is_visible() && dir().door_open()) EXPECT_NEAR(node("door")->rotation().x, dir()._door_angle(), 1e-5f);
    const bool arca = std::string(r.quest) == "arca";
    EXPECT_EQ(it("obra")->prompt, !arca                ? ""
                                  : r.stage == 2 ? "Montar a quilha e o casco"
                                  : r.stage == 3 ? "Erguer as paredes, os andares e o telhado"
                                                 : "");
    // The stall points serve two quests, feeding during the flood and letting out after it, so the
    // prompt has to change with the story.
    if (std::string(r.quest) == "recomeco" && r.stage == 1)
      EXPECT_EQ(it("baia_3")->prompt, "Abrir a porteira: soltar as ovelhas");
    if (std::string(r.quest) == "diluvio" && r.stage == 1) EXPECT_EQ(it("baia_4")->prompt, "Alimentar os leões");
    // Confined: the hero stands inside the ark's inner box, whatever the save held.
    if (dir().confined()) {
      // The ark moves between its building place, the water and Ararat, so the hero's place is
      // measured in the ark's own frame. The margins keep his body, not just his centre, clear of
      // the walls.
      const vec3 l = loc().ark->to_local(S().player->global_position());
      EXPECT_LT(std::abs(l.x), P::END_X - 0.4f);
      EXPECT_LT(std::abs(l.z), P::WALL_Z - 0.3f);
      EXPECT_GT(l.y, 0.6f);
    }
  }
}

// ------------------------------------------------------------------ restore run twice

TEST_F(NoeDirectorTest, ACutCypressTakesItsCrownAlong) {
  story("arca", 0);
  restore();
  const PickupEntry& e = *std::any_cast<PickupEntry>(&loc().groups.list("madeira")->front());
  // The crown is one shape of a body, known by its index, so it is switched by shape and the body
  // itself stays.
  const auto& [crowns, index] = std::any_cast<std::pair<Weak<StaticBody3D>, int>>(e.extra.at("crown"));
  ASSERT_TRUE(crowns.get());
  EXPECT_TRUE(crowns.get()->shape_info(index).enabled);
  game().set_flag(e.flag);
  restore();
  EXPECT_FALSE(crowns.get()->shape_info(index).enabled);
  // The way back matters as much: after an older save is loaded the tree stands again, so a
  // restore has to write the enabled state as well as the disabled one.
  game().set_flag(e.flag, false);
  restore();
  EXPECT_TRUE(crowns.get()->shape_info(index).enabled);
}

TEST_F(NoeDirectorTest, TheScaffoldWalkwaysHoldTheCameraOffOnlyWhileTheyStand) {
  auto* walkways = loc().nodes.node<StaticBody3D>("scaffold_camera");
  ASSERT_TRUE(walkways);
  struct Case {
    std::string quest;
    int stage;
    bool on;
  };
  // The cases stand on both sides of each change: off before the scaffold goes up, on at its first
  // and last stages, off again once the next quest begins.
  for (const Case& c : {Case{"arca", 0, false}, Case{"arca", 1, true}, Case{"arca", 4, true}, Case{"animais", 0, false}}) {
    story(c.quest, c.stage);
    restore();
    // Layer 0 takes the body out of collisions altogether, and the camera's own layer keeps it
    // from stopping the hero.
    EXPECT_EQ(walkways->collision_layer(), c.on ? CAMERA_ONLY_LAYER : 0u) << c.quest << " " << c.stage;
    EXPECT_EQ(part("scaffold")->is_visible(), c.on) << c.quest << " " << c.stage;
  }
}

TEST_F(NoeDirectorTest, RestoreTwiceInARowIsOneRestore) {
  for (const auto& [quest, stage] : std::vector<std::pair<std::string, int>>{{"animais", 2}, {"diluvio", 4}, {"recomeco", 1}}) {
    SCOPED_TRACE(quest + " " + std::to_string(stage));
    story(quest, stage);
    // Two following pairs give the second restore something to get wrong: a pair placed from where
    // it now stands, instead of from its row, would drift.
    game().set_flag("seguindo_camelo");
    game().set_flag("seguindo_leao");
    restore();
    const std::string once = looks();
    const vec3 camel = pair("camelo").m.get()->global_position();
    // A restore that adds nodes without removing the earlier ones would raise this count the
    // second time, while the scene might still look the same.
    const std::size_t children = dir().child_count();
    restore();
    EXPECT_EQ(looks(), once);
    EXPECT_LT(glm::distance(pair("camelo").m.get()->global_position(), camel), 1e-3f);
    EXPECT_EQ(dir().child_count(), children);
    EXPECT_TRUE(dir()._bird_nodes.empty());
    // No delayed call may be left waiting, or it would fire into the scene that was just rebuilt.
    EXPECT_EQ(dir().pending_one_shots(), 0u);
  }
}

// ------------------------------------------------------------------ follow rows and boarding

TEST_F(NoeDirectorTest, FollowingPairsTakeTheirOwnRows) {
  story("animais", 2);
  restore();
  for (const char* sp : {"elefante", "boi", "cervo"}) game().emit_event(std::string("chamar:") + sp);
  // A row holds one pair, the male in slot 2r and the female in 2r + 1, so the third row gives 4
  // and 5.
  auto slots = [](const char* sp) {
    return std::pair{pair(sp).m.get()->follow_slot, pair(sp).f.get()->follow_slot};
  };
  EXPECT_EQ(slots("elefante"), (std::pair{0, 1}));
  EXPECT_EQ(slots("boi"), (std::pair{2, 3}));
  EXPECT_EQ(slots("cervo"), (std::pair{4, 5}));
  EXPECT_EQ(count(S().toasts, "Os Elefantes seguem Noé. Leve-os até a rampa da arca."), 1);
  // A second call of a following pair does nothing.
  game().emit_event("chamar:boi");
  EXPECT_EQ(slots("boi"), (std::pair{2, 3}));

  // The stage announced again (another pair on board) leaves the followers where they walk.
  seconds(0.5);
  std::vector<vec3> before;
  for (const char* sp : {"elefante", "boi", "cervo"}) before.push_back(pair(sp).m.get()->global_position());
  dir()._on_stage("animais", 2);
  for (int i = 0; const char* sp : {"elefante", "boi", "cervo"})
    EXPECT_LT(glm::distance(pair(sp).m.get()->global_position(), before[std::size_t(i++)]), 1e-3f) << sp;
  EXPECT_EQ(slots("cervo"), (std::pair{4, 5}));

  // A restore gives every following pair its own row in species order, each on its own point.
  game().set_flag("seguindo_cervo", false);
  game().set_flag("seguindo_camelo");
  restore();
  EXPECT_EQ(slots("elefante"), (std::pair{0, 1}));
  EXPECT_EQ(slots("camelo"), (std::pair{2, 3}));
  EXPECT_EQ(slots("boi"), (std::pair{4, 5}));
  std::vector<vec3> points;
  for (const char* sp : {"elefante", "camelo", "boi"})
    for (const Animal* a : {pair(sp).m.get(), pair(sp).f.get()}) {
      // Each animal is compared with those placed before it, so all six must stand more than half
      // a metre apart and none starts inside another.
      for (const vec3& p : points) EXPECT_GT(horizontal(p, a->global_position()), 0.5f) << sp;
      points.push_back(a->global_position());
    }
  // After the first row boards, the next call takes the freed row, never one still held.
  dir()._board("elefante");
  game().emit_event("chamar:ovelha");
  EXPECT_EQ(slots("ovelha"), (std::pair{0, 1}));
}

TEST_F(NoeDirectorTest, APairWaitsForTheCallWhileTheHeroIsNear) {
  story("animais", 2);
  restore();
  Animal* m = pair("elefante").m.get();
  Animal* f = pair("elefante").f.get();
  Animal* far_m = pair("leao").m.get();
  // The hero stands beside the male; long enough for several grazing strolls.
  S().player->teleport(m->global_position() + vec3(2.5f, 0.3f, 0.0f));
  seconds(0.1);
  const vec3 at_m = m->global_position();
  const vec3 at_f = f->global_position();
  const vec3 at_far = far_m->global_position();
  // Holds the greatest distance reached, because a grazing animal may wander back and be close to
  // its start when the loop ends.
  float far_moved = 0.0f;
  // Sixty turns of half a second make 30 s, time enough for strolls that a held pair must not
  // take.
  for (int i = 0; i < 60; ++i) {
    seconds(0.5);
    far_moved = std::max(far_moved, horizontal(far_m->global_position(), at_far));
  }
  EXPECT_LT(horizontal(m->global_position(), at_m), 0.05f);
  EXPECT_LT(horizontal(f->global_position(), at_f), 0.05f);
  EXPECT_TRUE(pair("elefante").it.get()->can_interact());
  EXPECT_GT(far_moved, 0.3f);  // a pair far from the hero grazes on
  // Called, the held pair follows at once.
  game().emit_event("chamar:elefante");
  // The hero moves 12 m from where the male stood, so a pair that follows has ground to cover and
  // one still held is plainly told apart.
  S().player->teleport(at_m + vec3(12.0f, 0.3f, 0.0f));
  seconds(2.0);
  EXPECT_FALSE(m->stalled);
  EXPECT_GT(horizontal(m->global_position(), at_m), 2.0f);
  // A pair the hero walks away from grazes again.
  S().player->teleport(far_m->global_position() + vec3(2.0f, 0.3f, 0.0f));
  seconds(0.2);
  // The hold depends on the hero's distance and not on the call: it comes on within 0.2 s of his
  // arrival and goes off again once he is 30 m away.
  EXPECT_TRUE(far_m->stalled);
  S().player->teleport(far_m->global_position() + vec3(30.0f, 0.3f, 0.0f));
  seconds(0.2);
  EXPECT_FALSE(far_m->stalled);
}

TEST_F(NoeDirectorTest, APairNearTheRampBoardsAndIsCountedOnce) {
  story("animais", 2);
  restore();
  game().emit_event("chamar:ovelha");
  game().emit_event("chamar:leao");
  // Both males led to the ramp together: both board.
  const vec3 foot = dir()._ramp_foot();
  S().player->teleport(foot + vec3(0.0f, 0.3f, 6.0f));
  // Only the males are moved to the ramp; that is enough for the pair to board.
  pair("ovelha").m.get()->set_global_position(foot + vec3(1.0f, 0.0f, 2.0f));
  pair("leao").m.get()->set_global_position(foot + vec3(-1.0f, 0.0f, 2.0f));
  seconds(0.1);
  EXPECT_EQ(dir()._boarding, (std::set<std::string>{"ovelha", "leao"}));
  // The pair stops being a follower as soon as it starts to board, not when it arrives. Its row is
  // free from then on and its point takes no second call.
  EXPECT_FALSE(game().has_flag("seguindo_ovelha"));
  EXPECT_FALSE(pair("ovelha").it.get()->can_interact());  // no call offered on the ramp
  // Waits up to 20 s and stops as soon as both flags are set, so the test does not depend on the
  // length of the walk.
  for (int i = 0; i < 40 && !(game().has_flag("embarcou_ovelha") && game().has_flag("embarcou_leao")); ++i) seconds(0.5);
  EXPECT_TRUE(game().has_flag("embarcou_ovelha"));
  EXPECT_TRUE(game().has_flag("embarcou_leao"));
  EXPECT_EQ(count(S().events, "embarcar:ovelha"), 1);
  EXPECT_EQ(count(S().events, "embarcar:leao"), 1);
  // Which pair arrives first is left open. The toasts carry a running count, so the order is read
  // from the events and the names are matched to it.
  const bool sheep_first = std::find(S().events.begin(), S().events.end(), "embarcar:ovelha") <
                           std::find(S().events.begin(), S().events.end(), "embarcar:leao");
  EXPECT_EQ(count(S().toasts, std::string(sheep_first ? "As Ovelhas" : "Os Leões") + " entraram na arca  (1/6)"), 1);
  EXPECT_EQ(count(S().toasts, std::string(sheep_first ? "Os Leões" : "As Ovelhas") + " entraram na arca  (2/6)"), 1);
  // Males stand in their stalls on the ark.
  const ArkStall* st = dir()._stall_of("ovelha");
  EXPECT_EQ(pair("ovelha").m.get()->parent(), loc().ark);
  // Position is relative to the parent, so this compares the male with his stall's spot in the
  // ark's frame and holds wherever the ark is.
  EXPECT_LT(glm::distance(pair("ovelha").m.get()->position(), st->spot_m), 1e-3f);

  // A restore in the middle of boarding: a pair whose male had not arrived is back in its field.
  game().emit_event("chamar:cervo");
  pair("cervo").m.get()->set_global_position(foot + vec3(0.0f, 0.0f, 2.0f));
  seconds(0.1);
  // The boarding has to be under way here, or the restore that follows would have nothing to
  // interrupt.
  ASSERT_TRUE(dir()._boarding.count("cervo"));
  restore();
  EXPECT_TRUE(dir()._boarding.empty());
  EXPECT_LT(horizontal(pair("cervo").m.get()->global_position(), pair("cervo").field), 2.0f);
  EXPECT_TRUE(pair("cervo").it.get()->can_interact());
  // The sheep had arrived and carry their boarding flag, so the same restore that sends the deer
  // back leaves them in the ark.
  EXPECT_EQ(pair("ovelha").m.get()->parent(), loc().ark);
}

// ------------------------------------------------------------------ the rain, the door, the doves

TEST_F(NoeDirectorTest, TheRainLiftsTheArkAndTakesTheCity) {
  story("diluvio", 0);
  restore();
  const vec3 rest = *loc().nodes.get<vec3>("ark_rest");
  // The calls made to the interface are a log of their own, which clear_log() does not touch.
  S().ui->calls.clear();
  seconds(1.0);
  EXPECT_TRUE(S().player->cinematic);
  EXPECT_TRUE(S().player->is_seated());
  // 28 s over 8.
  for (int i = 0; i < 12 && count(S().events, "chuva:fim") == 0; ++i) seconds(0.5);
  EXPECT_EQ(count(S().events, "chuva:fim"), 1);
  EXPECT_EQ(count(S().dialogues, "chuva_fim"), 1);
  EXPECT_FLOAT_EQ(S().world->flood_level, NoeDirector::FLOOD_LEVEL);
  // The ark floats at 29.2 unless its resting place is higher, so the rise can never set it lower
  // than it stood.
  EXPECT_NEAR(loc().ark->global_position().y, std::max(rest.y, 29.2f), 1e-3f);
  EXPECT_FALSE(node("cidade")->is_visible());
  // Both holds on the hero must be released at the end, or he would stay seated and out of the
  // player's hands after the rain.
  EXPECT_FALSE(S().player->cinematic);
  EXPECT_FALSE(S().player->is_seated());
  EXPECT_FLOAT_EQ(S().sky->storm_target, 0.3f);
  const Strings& calls = S().ui->calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "banner Dia 1"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "banner Dia 39"), calls.end());
  EXPECT_EQ(calls.back(), "banner ");
}

// The ark's colliders ride with it and the leaf's with its swing: the deck bears the hero afloat
// and on Ararat, and the open door is the ramp.
TEST_F(NoeDirectorTest, TheDeckAndTheRampGoWhereTheArkAndItsDoorGo) {
  struct Case {
    const char* quest;
    int stage;
    bool ramp;
  };
  // Three places of the ark: on land with the door open, afloat with it shut, and on Ararat with
  // it open again.
  for (const Case& c : {Case{"animais", 0, true}, Case{"diluvio", 1, false}, Case{"recomeco", 1, true}}) {
    SCOPED_TRACE(c.quest);
    story(c.quest, c.stage);
    restore();
    // One fixed step runs between the restore and the rays, so the physics world is asked about
    // the colliders after the move has been taken in.
    S().tree.step_fixed();
    PhysicsWorld& pw = *PhysicsWorld::of(S().player);
    // The start is given in the ark's frame and the ray then goes 40 m straight down in the world,
    // leaving out the hero, who could stand in its way.
    auto down = [&](const vec3& local) {
      const vec3 p = loc().ark_point(local);
      return pw.ray_cast(p, p - vec3(0.0f, 40.0f, 0.0f), 1u, {S().player});
    };
    const auto deck = down(vec3(-11.5f, P::FLOOR_Y + 1.5f, 0.0f));
    ASSERT_TRUE(deck);
    EXPECT_NEAR(deck->point.y, loc().ark_point(vec3(0.0f, P::FLOOR_Y, 0.0f)).y, 0.05f);
    // This point lies out over the side where the door opens. Lowered, the leaf must be the first
    // thing below it; shut, the ray still has to meet something, but not the leaf.
    const auto ramp = down(vec3(0.0f, P::FLOOR_Y + 3.0f, 6.5f));
    ASSERT_TRUE(ramp && ramp->body);
    EXPECT_EQ(ramp->body->name() == "PortaCorpo", c.ramp) << ramp->body->name();
  }
}

TEST_F(NoeDirectorTest, EnteringTheArkShutsTheFamilyInAndDropsTheUnfinishedWarning) {
  // The flag says whether the warning quest is finished, so the same entry is tried with it done
  // and with it still open.
  for (const bool warned : {false, true}) {
    SCOPED_TRACE(warned);
    story("animais", 3);
    game().quests.set("aviso", QuestState{0, {}, warned});
    game().tracked = "aviso";
    restore();
    game().emit_event("chamar:camelo");  // closed at this stage: nothing follows
    dir()._on_action("entrar_arca", "");
    seconds(3.0);
    EXPECT_EQ(game().quests.contains("aviso"), warned);
    // If the tracked quest is dropped, tracking passes to the main story's quest. A finished
    // warning is kept and tracking stays on it.
    EXPECT_EQ(game().tracked, warned ? "aviso" : "animais");
    EXPECT_EQ(loc().npc("esposa")->parent(), loc().ark);
    // The camels were not following, yet they are aboard: shutting the door takes the pairs in by
    // the story and not by who was walking behind the hero.
    EXPECT_EQ(pair("camelo").f.get()->parent(), loc().ark);
    EXPECT_FLOAT_EQ(node("door")->rotation().x, 0.0f);
    EXPECT_EQ(count(S().dialogues, "porta_fechada"), 1);
    EXPECT_FALSE(S().player->cinematic);
  }
}

TEST_F(NoeDirectorTest, TheNextDoveFollowsTheFlagsAndTheSecondBringsTheLeaf) {
  story("diluvio", 4);
  // The first dove is marked as already sent, so the next release must be the second and must
  // leave the third for later.
  game().set_flag("pomba_1");
  restore();
  // The same order as in use(): effects first, then the event, so the flag that marks a bird in
  // flight can be set before the director answers.
  game().apply_effects(it("janela")->fx);
  game().emit_event("soltar:pomba");
  EXPECT_TRUE(game().has_flag("pomba_2"));
  EXPECT_FALSE(game().has_flag("pomba_3"));
  EXPECT_FALSE(it("janela")->can_interact());  // a bird is out
  bool leaf = false;
  // The birds are looked at during the flight, every quarter of a second for at most 10 s, because
  // their nodes are gone once the dove's talk comes.
  for (int i = 0; i < 40 && count(S().dialogues, "pomba_2") == 0; ++i) {
    seconds(0.25);
    for (const Weak<Node3D>& w : dir()._bird_nodes)
      if (Node3D* b = w.get()) leaf = leaf || b->find_child("FolhaOliveira");
  }
  EXPECT_TRUE(leaf);
  EXPECT_EQ(count(S().dialogues, "pomba_2"), 1);
  EXPECT_FALSE(game().has_flag("ave_voando"));
  EXPECT_TRUE(dir()._bird_nodes.empty());
}

// ------------------------------------------------------------------ the story on the real quests

TEST_F(NoeDirectorTest, TheArkGoesUpAndIsSealedWithTheQuest) {
  // The stages move on through the quests' own tasks, so without their definitions there is
  // nothing to play.
  if (!game().quest_def("arca") || !game().quest_def("arca")->stages.size()) GTEST_SKIP() << "no quests yet";
  story("arca", 2);
  restore();
  use("obra");
  EXPECT_FALSE(it("obra")->can_interact());  // closed while it goes up
  seconds(1.0);
  EXPECT_EQ(game().stage_of("arca"), 3);
  EXPECT_EQ(count(S().dialogues, "casco_pronto"), 1);
  use("obra");
  seconds(1.2);
  EXPECT_EQ(game().stage_of("arca"), 4);
  EXPECT_EQ(count(S().dialogues, "telhado_pronto"), 1);
  EXPECT_EQ(enabled("ark_col_walls"), 7);
  // The three sections are sealed out of order on purpose: each must change its own hull and wall
  // parts at once, whichever comes first.
  for (int i : {2, 0, 1}) {
    use("vedar_" + std::to_string(i));
    EXPECT_TRUE(part("hull_p_" + std::to_string(i))->is_visible());
    EXPECT_FALSE(part("walls_w_" + std::to_string(i))->is_visible());
  }
  EXPECT_EQ(count(S().toasts, "Betume por dentro e por fora  (3/3)"), 1);
  // The third section closes the quest, and the next one starts in the same moment without waiting
  // for the door.
  EXPECT_TRUE(game().is_done("arca"));
  EXPECT_TRUE(game().is_active("animais"));
  EXPECT_TRUE(node("door")->is_visible());
  seconds(1.0);
  EXPECT_NEAR(node("door")->rotation().x, dir()._door_angle(), 1e-3f);
  EXPECT_EQ(count(S().dialogues, "arca_pronta"), 1);
  EXPECT_FALSE(part("scaffold")->is_visible());
}

TEST_F(NoeDirectorTest, FedPrayedLandedAndLetOut) {
  if (!game().quest_def("diluvio")) GTEST_SKIP() << "no quests yet";
  story("diluvio", 1);
  restore();
  // The toast counts the stalls fed so far, so the sixth, the deer's, reads 6/6 and moves the
  // stage on.
  for (int i = 0; i < 6; ++i) use("baia_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Os Cervos comeram  (6/6)"), 1);
  EXPECT_EQ(game().stage_of("diluvio"), 2);
  EXPECT_EQ(count(S().dialogues, "animais_alimentados"), 1);
  game().emit_event("pray");
  ASSERT_EQ(game().stage_of("diluvio"), 3);
  // No dialogue box here: the landing goes on after its short wait for one.
  for (int i = 0; i < 20 && count(S().dialogues, "ararat") == 0; ++i) seconds(0.5);
  EXPECT_EQ(count(S().dialogues, "ararat"), 1);
  const vec3 ar = *loc().nodes.get<vec3>("ararat_rest");
  EXPECT_LT(glm::distance(loc().ark->global_position(), ar), 1e-3f);
  EXPECT_TRUE(dir().confined());
  const vec3 l = loc().ark->to_local(S().player->global_position());
  EXPECT_LT(std::abs(l.x), P::END_X);
  EXPECT_GT(l.y, 0.6f);
  EXPECT_FALSE(S().player->cinematic);
  EXPECT_TRUE(it("janela")->can_interact());

  // Out of the ark: the pairs walk down, each toast counting the open gates.
  story("recomeco", 1);
  restore();
  // The last stall is opened before the first to show that the toast counts gates opened and not
  // stall numbers: the deer of stall 5 read 1/6.
  for (int i : {5, 0}) use("baia_" + std::to_string(i));
  EXPECT_EQ(count(S().toasts, "Os Cervos descem a rampa  (1/6)"), 1);
  EXPECT_EQ(count(S().toasts, "Os Elefantes descem a rampa  (2/6)"), 1);
  EXPECT_EQ(dir()._released, (std::set<std::string>{"cervo", "elefante"}));
  // A released animal leaves the ark's node for that of the places, so it walks over the land and
  // no longer rides with the ark.
  EXPECT_EQ(pair("cervo").m.get()->parent(), &loc());
  EXPECT_TRUE(pair("cervo").m.get()->is_walking_path());
}

TEST_F(NoeDirectorTest, TheVinesAndTheCabinOfTheNewLife) {
  if (!game().quest_def("cultivo")) GTEST_SKIP() << "no quests yet";
  story("cultivo", 0);
  restore();
  const LocList& plots = *loc().groups.list("plots");
  // One use of each of the three plots finishes the ploughing. The points then change their event
  // to planting, which is why the same ids can be used again below.
  for (int i = 0; i < 3; ++i) use("vinha_" + std::to_string(i));
  EXPECT_TRUE(std::any_cast<const PlotEntry&>(plots[1]).look("tilled")->is_visible());
  ASSERT_EQ(game().stage_of("cultivo"), 1);
  EXPECT_EQ(it("vinha_2")->event, "plantar");
  for (int i = 0; i < 3; ++i) use("vinha_" + std::to_string(i));
  EXPECT_TRUE(std::any_cast<const PlotEntry&>(plots[2]).look("vine")->is_visible());
  EXPECT_EQ(game().stage_of("cultivo"), 2);
  EXPECT_EQ(it("vinha_0")->condition, "never");

  // The cabin goes up around a hero standing in it: he ends 4 m in front of it.
  story("cultivo", 4);
  Node3D* cabin = node("cabana");
  // The hero is put inside before the restore, because at this stage the restore itself starts the
  // building.
  S().player->teleport(cabin->global_position() + vec3(0.5f, 0.1f, 0.3f));
  restore();
  seconds(1.5);
  EXPECT_EQ(count(S().events, "built:cabana"), 1);
  EXPECT_EQ(count(S().dialogues, "cabana_pronta"), 1);
  // Measured in the cabin's frame, so the check holds whichever way the cabin faces.
  const vec3 l = cabin->to_local(S().player->global_position());
  EXPECT_NEAR(l.x, 0.0f, 0.05f);
  EXPECT_NEAR(l.z, 4.0f, 0.05f);
  EXPECT_EQ(enabled("cab_cols"), 5);
  EXPECT_FALSE(node("cab_piles")->is_visible());
  // The parts must end at full scale: one left short would look smaller than the colliders that
  // are now on.
  for (const char* k : CabinParts::KEYS) EXPECT_EQ(node(std::string("cab_") + k)->scale(), vec3(1.0f)) << k;
}

// ------------------------------------------------------------------ nothing of an old state

TEST_F(NoeDirectorTest, ARestoreStopsTheDoorRevealAndItsTalk) {
  // Real speed, so the swing can be caught on its way: at eight times the speed, the talk due 1.2
  // s into it would come after 0.15 s, long before the restore.
  dir().time_mult = 1.0;
  story("arca", -1);
  restore();
  dir()._door_appears();
  seconds(1.0);
  ASSERT_GT(node("door")->rotation().x, 0.0f);  // swinging; its talk is 1.2 s into the swing
  // A new game meanwhile: the ark is stakes again, the door gone, and no finished ark's talk.
  story("arca", 0);
  restore();
  // Three seconds is well past the moment the stopped talk was due, so a delayed call that
  // outlived the restore would have been heard.
  seconds(3.0);
  EXPECT_EQ(count(S().dialogues, "arca_pronta"), 0);
  EXPECT_FALSE(node("door")->is_visible());
  EXPECT_FLOAT_EQ(node("door")->rotation().x, 0.0f);
  EXPECT_FALSE(game().has_flag("construindo"));
}

TEST_F(NoeDirectorTest, ARestoreStopsTheExitDoorAndItsTalk) {
  story("recomeco", 0);
  restore();
  game().emit_event("interact:porta_sair");
  // At eight times the speed this is 0.8 s of the scene: the door has started to move and its talk
  // has not yet come.
  seconds(0.1);
  EXPECT_GT(node("door")->rotation().x, 0.0f);
  story("recomeco", 0);
  restore();  // the same save loaded again, mid-swing
  // The wait gives a swing left running time to turn the leaf again, so the zero angle below shows
  // that it stopped and was not merely reset.
  seconds(1.0);
  EXPECT_EQ(count(S().dialogues, "porta_aberta"), 0);
  EXPECT_FLOAT_EQ(node("door")->rotation().x, 0.0f);
}

TEST_F(NoeDirectorTest, ARestoreMidBuildShowsTheRestoredArk) {
  story("arca", 3);
  restore();
  game().emit_event("interact:obra");
  EXPECT_TRUE(game().has_flag("construindo"));
  seconds(0.2);
  restore();
  // The walls and roof are done within 1.2 s elsewhere in this file, so after 1.5 s a build that
  // had survived the restore would have ended and sent its event.
  seconds(1.5);
  EXPECT_FALSE(dir()._building);
  EXPECT_FALSE(game().has_flag("construindo"));
  EXPECT_EQ(count(S().events, "built:telhado"), 0);
  EXPECT_FALSE(part("walls_w_0")->is_visible());
  EXPECT_FALSE(part("roof")->is_visible());
  // The hull, finished at an earlier stage, must stand at full scale, with nothing left over from
  // the interrupted work.
  EXPECT_EQ(part("hull_w_0")->scale(), vec3(1.0f));
  // The flag that marks building in progress is part of this point's condition. Left set, it would
  // lock the point and the story could not go on.
  EXPECT_TRUE(it("obra")->can_interact());
}

// ------------------------------------------------------------------ closing talks after a load

TEST_F(NoeDirectorTest, ARestoredClosingStageHearsItsTalkAgain) {
  struct Row {
    const char* quest;
    int stage;
    const char* dialogue;
  };
  for (const Row& r : std::vector<Row>{{"diluvio", 5, "sair"}, {"cultivo", 5, "cabana_pronta"}}) {
    SCOPED_TRACE(r.dialogue);
    story(r.quest, r.stage);
    // The pop-up is open before the restore, so the talk has something to wait for from the first
    // frame.
    S().ui->popup = true;
    restore();
    seconds(1.0);
    EXPECT_EQ(count(S().dialogues, r.dialogue), 0);  // the quest's pop-up comes first
    S().ui->popup = false;
    seconds(0.5);
    // Exactly one: the talk waits for the pop-up to close, is not lost meanwhile, and does not
    // come again.
    EXPECT_EQ(count(S().dialogues, r.dialogue), 1);
  }
}

// ------------------------------------------------------------------ one altar at a time

TEST_F(NoeDirectorTest, TheAltarRisesOnceWhileItsPointIsUsedTwice) {
  story("recomeco", 2);
  restore();
  game().emit_event("interact:altar_local");
  EXPECT_TRUE(dir()._building);
  EXPECT_FALSE(it("altar_local")->can_interact());
  // The event is sent directly, past the closed point, so the director itself has to refuse a
  // second altar while the first is rising.
  game().emit_event("interact:altar_local");
  seconds(3.0);
  EXPECT_EQ(count(S().events, "built:altar"), 1);
  EXPECT_EQ(count(S().toasts, "O altar está pronto."), 1);
  EXPECT_FALSE(dir()._building);
  // The collider must come on with the finished altar, or the hero could walk through the stones.
  EXPECT_TRUE(loc().nodes.get<ColliderRef>("altar_col")->enabled());
  EXPECT_FALSE(game().has_flag("construindo"));
}

// ------------------------------------------------------------------ trips and walls

TEST_F(NoeDirectorTest, NoTripFromInsideTheArkOrDuringAScene) {
  const std::string refused = "Noé está dentro da arca. É preciso esperar o tempo de Deus.";
  // Two cases refuse because the hero is shut in the ark; the third is on open ground and refuses
  // because a scene holds him. The same toast answers them all.
  for (const auto& [quest, stage, cine] : std::vector<std::tuple<std::string, int, bool>>{
           {"diluvio", 1, false}, {"recomeco", 0, false}, {"arca", 0, true}}) {
    SCOPED_TRACE(quest + " " + std::to_string(stage));
    story(quest, stage);
    restore();
    // Set after the restore, so the restore cannot change it before the trip is tried, and cleared
    // at the end of the turn for the next one.
    S().player->cinematic = cine;
    const vec3 at = S().player->global_position();
    lum_test::run_task(S().tree, S().scene, dir().fast_travel("estaleiro"), 120);
    EXPECT_EQ(count(S().toasts, refused), 1);
    EXPECT_LT(glm::distance(S().player->global_position(), at), 1e-3f);
    S().player->cinematic = false;
  }
}

TEST_F(NoeDirectorTest, AHeroInTheCabinWhenItsWallsComeOnIsFreed) {
  story("cultivo", 5);
  Node3D* cabin = node("cabana");
  // Against the back wall, inside its collider.
  S().player->teleport(cabin->to_global(vec3(0.0f, 0.0f, -P::CABIN_D / 2.0f)) + vec3(0.0f, 0.1f, 0.0f));
  restore();
  S().tree.step_fixed();
  const vec3 l = cabin->to_local(S().player->global_position());
  // Measures his distance from the plane of the back wall. Either side will do, so long as he no
  // longer stands in it.
  EXPECT_GT(std::abs(l.z + P::CABIN_D / 2.0f), 0.5f);
}

TEST_F(NoeDirectorTest, TheHullPushesAHeroOutBeyondTheDoorSide) {
  story("arca", 2);
  restore();
  // A point in the ark's frame, toward one end and on the negative side of z, where the hull is
  // about to rise.
  const vec3 local(19.5f, 0.5f, -2.0f);
  S().player->teleport(loc().ark_point(local));
  game().emit_event("interact:obra");
  seconds(1.5);
  EXPECT_EQ(count(S().events, "built:casco"), 1);
  const vec3 l = loc().ark->to_local(S().player->global_position());
  // His x is brought in from 19.5 to 18 and his z goes from -2 to 3 m beyond the hull's half width
  // on the positive side, where the door is, and not out on the side he stood nearer to.
  EXPECT_NEAR(l.x, 18.0f, 0.05f);
  EXPECT_NEAR(l.z, P::HALF_W + 3.0f, 0.05f);
}

}  // namespace
