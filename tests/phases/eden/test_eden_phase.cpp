// Eden's places and director on the generated land: the keys the places leave for the director,
// the same layout on every build, the sealed garden, the whole phase played on Game with what
// the scene shows after each stage, loading at each awkward moment, and the timed scenes, hero
// pushes, trips and guards that keep a rebuilt scene sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "actors/sheep.h"
#include "engine/core/coroutine.h"
#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"
#include "data/content_check.h"
#include "game/game.h"
#include "missions/checked_places.h"
#include "phases/eden/eden_director.h"
#include "phases/eden/eden_places.h"
#include "phases/eden/eden_props.h"
#include "phases/eden/eden_phase.h"
#include "phases/eden/eden_world.h"
#include "phases/places_suite.h"
#include "world/vegetation.h"

namespace {

using namespace lum;
using Strings = std::vector<std::string>;

// The using-declarations republish three of EdenDirector's members so that the tests can call them
// directly; nothing is overridden, so the director under test behaves as it does in play.
class OpenDirector : public EdenDirector {
 public:
  using EdenDirector::_arrival_point;
  using EdenDirector::_blocked_at;
  using EdenDirector::_on_action;
};

// One generated Eden scene shared by the suite: generating the land is the slow part. It records
// what Game emits.
struct EdenScene : lum_test::PhaseScene<EdenWorld, EdenPlaces, OpenDirector> {
  // The same object as the base's director, kept under a short name; this struct does not own it
  // through this pointer.
  OpenDirector* dir = nullptr;
  // Filled in the order Game emits. SetUp empties all three, so a test counts from its own start,
  // and several tests empty them again once their starting state is in place.
  Strings events, dialogues, toasts;

  // Drives a coroutine to its end on this scene's tree and fails the test if it does not finish.
  void run(Task<void> t) { EXPECT_TRUE(lum_test::run_task(tree, scene, std::move(t))); }

  // Dialogue requests are just recorded here, so a test that needs what a dialogue does must call
  // play() for it.
  EdenScene() : PhaseScene("eden", lum_test::SceneParts{.sky = false, .ui = false}) {
    dir = director;
    // The three handlers hold this pointer, so the scene must stay at one address for as long as
    // Game may emit; the suite keeps it on the heap behind s_.
    game->event_emitted.connect([this](std::string e) { events.push_back(e); });
    game->dialogue_requested.connect([this](std::string d, Node*) { dialogues.push_back(d); });
    game->notify.connect([this](std::string t, std::string) { toasts.push_back(t); });
  }
};

// The tests share one scene and rely on SetUp to bring it back to a new game. SetUp restores the
// quest state, the hero's place and the playing switch, but not everything a test may touch: the
// prayer test, for one, has to put the praying flag back itself.
class EdenPlayScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_ = std::make_unique<EdenScene>(); }
  static void TearDownTestSuite() {
    s_.reset();
    Game::set_platform("");
  }
  // The order matters. The new game comes before apply_state, which dresses the scene from the
  // quests and flags, and the hero is moved first too, because apply_state may push a hero out of
  // a collider it switches on. The recorders are emptied last, so nothing emitted by the reset
  // counts in the test.
  void SetUp() override {
    S().game->playing = false;
    S().game->new_game();
    S().player->teleport(S().loc->spawn_pos);
    S().dir->apply_state();
    S().game->playing = true;
    S().events.clear();
    S().dialogues.clear();
    S().toasts.clear();
  }
  static EdenScene& S() { return *s_; }
  static Game& game() { return *s_->game; }
  static EdenPlaces& loc() { return *s_->loc; }
  static OpenDirector& dir() { return *s_->dir; }

  static void seconds(double s) {
    // Time passes in steps of a sixtieth of a second. The added half rounds to the nearest step:
    // 18.2 s is 1092 steps, and a product that came out as 1091.9999 would lose one if it were
    // merely cut off.
    for (int i = 0, n = int(s * 60.0 + 0.5); i < n; ++i) s_->tree.step(1.0 / 60.0);
  }
  static Node3D* node(const std::string& key) { return loc().nodes.node<Node3D>(key); }
  // A missing key fails the test by name and then reads as hidden, so the caller goes on without
  // touching a null pointer.
  static bool shown(const std::string& key) {
    Node3D* n = node(key);
    EXPECT_TRUE(n) << key;
    return n && n->is_visible();
  }
  static Interactable* it(const std::string& id) { return loc().nodes.node<Interactable>(id); }
  static int count(const Strings& l, const std::string& x) { return int(std::count(l.begin(), l.end(), x)); }

  // Plays a dialogue to its end: its effect lines on the way, the speaker's own event, then
  // "dialog:" and its id, as the dialogue box does.
  static void play(const std::string& id, const std::string& own_event = {}) {
    // A failed ASSERT leaves just this helper, not the test that called it; the test runs on with
    // the failure recorded.
    ASSERT_TRUE(game().dialogues().contains(id)) << id;
    for (const DialogueLine& l : *game().dialogues().find(id))
      if (l.is_effect_line()) game().apply_effects(l.fx);
    if (!own_event.empty()) game().emit_event(own_event);
    game().emit_event("dialog:" + id);
  }
  // Uses an interaction point as the hero does: it must be open and shown.
  static void use(const std::string& id) {
    // The three checks stand in for the hero: a point that is missing, hidden or closed by its
    // condition fails here instead of being triggered anyway. Printing the condition shows which
    // rule kept it shut.
    Interactable* i = it(id);
    ASSERT_TRUE(i) << id;
    ASSERT_TRUE(i->is_visible()) << id;
    ASSERT_TRUE(i->can_interact()) << id << ": " << i->condition;
    // A point without an event of its own reports "interact:" and its id.
    const std::string ev = i->event.empty() ? "interact:" + id : i->event;
    // Effects go before the event, so whoever hears "coletar:madeira" already finds the tree's
    // col_ flag set. With a dialogue the event waits longer still, until the dialogue's own effect
    // lines have run in play().
    game().apply_effects(i->fx);
    if (i->dialogue.empty()) game().emit_event(ev);
    else play(i->dialogue, ev);
  }
  // Takes the first n pickups, in list order, whose flag is not yet set, so a second call carries
  // on where the first stopped. Asking for more than are left fails at the end, after the ones
  // there were have been used.
  static void take(const std::string& group, int n) {
    int taken = 0;
    for (const std::any& a : *loc().groups.list(group)) {
      // The cast gives a reference into the stored entry, not a copy, and throws if the group
      // holds another type.
      const auto& e = std::any_cast<const PickupEntry&>(a);
      if (taken == n) break;
      if (game().has_flag(e.flag)) continue;
      use(e.key);
      ++taken;
    }
    ASSERT_EQ(taken, n) << group;
  }
  static void set_quest(const std::string& id, int stage, bool done = false) {
    game().quests.set(id, QuestState{stage, {}, done});
  }
  // Counts what is seen, not what is flagged: a pickup just taken still shows while it shrinks, so
  // callers let some time pass before they trust the number.
  static int open_pickups(const std::string& group) {
    int n = 0;
    for (const std::any& a : *loc().groups.list(group)) {
      const auto& e = std::any_cast<const PickupEntry&>(a);
      if (e.holder()->is_visible()) ++n;
    }
    return n;
  }

  // What the scene shows, in one line.
  static std::string looks() {
    // The string is compared whole, so a change in any part of the scene shows up at any stage. In
    // "hut 11111" the digits are the parts in KEYS order and then the details.
    std::ostringstream o;
    auto b = [](bool v) { return v ? '1' : '0'; };
    o << "hut ";
    for (const char* k : HutParts::KEYS) o << b(shown(std::string("hut_") + k));
    o << b(shown("hut_details")) << " stakes " << b(shown("hut_stakes")) << " piles " << b(shown("hut_piles"));
    const auto* cols = loc().nodes.get<std::vector<ColliderRef>>("hut_cols");
    // Each enabled collider adds one, so the finished hut reads 11 and a half-switched ring of
    // posts would show as a number in between.
    int on = 0;
    for (const ColliderRef& c : *cols) on += c.enabled();
    o << " cols " << on;
    o << " | wood " << open_pickups("madeira") << " stone " << open_pickups("pedra") << " sacred "
      << open_pickups("sagrada");
    o << " | plots";
    // Each look is named by its first two letters, which differ for all five, followed by one
    // digit per plot in row order: "ti110" would mean the first two plots tilled and the third
    // not.
    for (const char* v : {"tilled", "wet", "sprouts", "wheat", "sheaf"}) {
      o << ' ' << v[0] << v[1];
      for (const std::any& a : *loc().groups.list("plots")) o << b(std::any_cast<const PlotEntry&>(a).look(v)->is_visible());
    }
    o << " | hands bucket " << b(dir()._bucket && dir()._bucket->is_visible()) << " hoe "
      << b(dir()._hoe && dir()._hoe->is_visible()) << " at_hut " << b(shown("enxada_vis"));
    int stones = 0;
    for (const AltarStoneNode& st : *loc().nodes.get<std::vector<AltarStoneNode>>("altar_stones"))
      stones += st.mesh.get()->is_visible();
    o << " | altar " << stones << " ring " << b(shown("altar_marca")) << " col "
      << b(loc().nodes.get<ColliderRef>("altar_col")->enabled()) << " beam ";
    if (!dir()._altar_beam) o << 0;  // never made: dark
    else o << dir()._altar_beam->material_override->get_or<float>("intensity", -1.0f);
    // The partner is placed by distance, with 0.3 m of slack. "elsewhere" also covers being on the
    // way between the two spots.
    const NPC* p = loc().npc("parceiro");
    const vec3 home = *loc().nodes.get<vec3>("parceiro_home"), altar = *loc().nodes.get<vec3>("parceiro_altar");
    const vec3 at = p->global_position();
    o << " | partner "
      << (glm::distance(at, home) < 0.3f ? "home" : glm::distance(at, altar) < 0.3f ? "altar" : "elsewhere");
    return o.str();
  }

  // Inline, so the definition sits in the class; the pointer is empty before the suite is set up
  // and after it is torn down.
  static inline std::unique_ptr<EdenScene> s_;
};

// ------------------------------------------------------------------ the places

TEST_F(EdenPlayScene, LoadingStepsGroupsAndCounts) {
  // Each step is a share of the whole loading and the text shown with it.
  const std::vector<std::pair<float, std::string>> want = {{0.56f, "Montando o acampamento..."},
                                                           {0.58f, "Espalhando galhos secos e pedras..."},
                                                           {0.6f, "Preparando a colina e as Portas do Éden..."}};
  lum_test::expect_loading_steps(S().reports, want);
  // The order is part of the check, and it is not alphabetical: "plots" comes after "sagrada".
  EXPECT_EQ(loc().groups.keys(), (Strings{"madeira", "pedra", "sagrada", "plots"}));
  // There are more pickups than the quests ask for: the played phase takes 10 of 14 trees, 5 of 8
  // stones and 7 of 9 sacred stones, so the hero can leave some behind.
  EXPECT_EQ(loc().groups.list("madeira")->size(), 14u);
  EXPECT_EQ(loc().groups.list("pedra")->size(), 8u);
  EXPECT_EQ(loc().groups.list("sagrada")->size(), 9u);
  EXPECT_EQ(loc().groups.list("plots")->size(), 3u);
  // The two camp trees come last, numbered after the woods' twelve.
  const auto& wood = *loc().groups.list("madeira");
  // A ground position as a vec2: its y is the world's z, which is why c.y is set against position
  // z below.
  const vec2 c = S().world->place_xz("acampamento");
  EXPECT_EQ(std::any_cast<const PickupEntry&>(wood[12]).key, "arvore_12");
  EXPECT_NEAR(std::any_cast<const PickupEntry&>(wood[12]).holder()->global_position().x, c.x + 14.0f, 1e-3);
  EXPECT_NEAR(std::any_cast<const PickupEntry&>(wood[13]).holder()->global_position().z, c.y + 12.0f, 1e-3);
  // Each tree must carry its stump, since the director shows it when the tree is gone; the burst
  // test reads the same entry without checking that it is there.
  for (const std::any& a : wood) EXPECT_TRUE(std::any_cast<const PickupEntry&>(a).extra.count("stump"));
}

TEST_F(EdenPlayScene, KeyContractAndFirstForms) {
  // As the places leave them, before a director touches them: a fresh build.
  EdenPlaces* fresh = S().build_places();
  // Reads the fresh build; the fixture's shown() would look at the running places, which a
  // director has already dressed.
  auto vis = [&](const char* key) {
    Node3D* n = fresh->nodes.node<Node3D>(key);
    EXPECT_TRUE(n) << key;
    return n && n->is_visible();
  };
  struct Row {
    const char* key;
    bool visible;
  };
  // At first just the stakes mark the hut and the ring marks the altar. Whatever is hidden here
  // waits for the director to show it at a later stage.
  for (const Row& r : std::vector<Row>{{"fogo", true}, {"fogo_luz", true}, {"choupana", true}, {"hut_base", false},
                                       {"hut_posts", false}, {"hut_walls", false}, {"hut_roof", false},
                                       {"hut_details", false}, {"hut_stakes", true}, {"hut_piles", false},
                                       {"enxada_vis", false}, {"altar_root", true}, {"altar_marca", true},
                                       {"espada", true}})
    EXPECT_EQ(vis(r.key), r.visible) << r.key;
  const auto* cols = fresh->nodes.get<std::vector<ColliderRef>>("hut_cols");
  ASSERT_TRUE(cols);
  EXPECT_EQ(cols->size(), 11u);
  for (const ColliderRef& c : *cols) EXPECT_FALSE(c.enabled());
  // The one wall post left out stands across the door (local +z): a gap of about 1.6 m.
  {
    // Working in the hut's own frame makes the door lie at local +z whichever way the hut has been
    // turned.
    Node3D* hut = fresh->nodes.node<Node3D>("choupana");
    float nearest_door = 10.0f;
    for (const ColliderRef& c : *cols) {
      const vec3 l = hut->to_local(fresh->body()->shape_info(c.index).global.origin);
      EXPECT_NEAR(std::hypot(l.x, l.z), EdenProps::HUT_RADIUS, 1e-3);
      // The distance from the post's centre to the middle of the doorway, a point on the same
      // circle as the posts. The minimum over all posts therefore covers both sides of the door.
      nearest_door = std::min(nearest_door, std::hypot(l.x, l.z - EdenProps::HUT_RADIUS));
    }
    // The nearest centre must be more than 1.10 m from the middle of the door. With 0.35 m taken
    // off, over 0.75 m stays free on either side, so more than 1.5 m across.
    EXPECT_GT(nearest_door - 0.35f, 0.75f);
  }
  const auto* stones = fresh->nodes.get<std::vector<AltarStoneNode>>("altar_stones");
  ASSERT_TRUE(stones);
  ASSERT_EQ(stones->size(), 7u);
  for (const auto& s : *stones) EXPECT_FALSE(s.mesh.get()->is_visible());
  // The altar's collider starts off like the hut's, so the hero can walk over the marked spot
  // until the stones stand.
  EXPECT_FALSE(fresh->nodes.get<ColliderRef>("altar_col")->enabled());
  EXPECT_EQ(fresh->nodes.node_list<Node3D>("querubins").size(), 2u);
  EXPECT_EQ(fresh->nodes.node<Node3D>("altar_root")->name(), "Altar");
  EXPECT_EQ(fresh->nodes.node<Node3D>("choupana")->name(), "Choupana");
  ASSERT_TRUE(fresh->nodes.get<vec3>("parceiro_home"));
  ASSERT_TRUE(fresh->nodes.get<vec3>("parceiro_altar"));

  struct It {
    const char* id;
    const char* prompt;
    const char* cond;
    float radius;
    const char* event;
    Strings fx;
    const char* dialogue;
    const char* anim;
  };
  // The conditions decide when a point opens. The spring is open in stages 3 and 4 of sustento
  // while no water is carried, and drawing sets the very flag that closes it. A pickup likewise
  // closes itself through its col_ flag. The two points at the gate have opposite conditions, so
  // one of them is open at any time and not both. The plots start as "never" and wait for the
  // director.
  const std::vector<It> its = {
      {"enxada", "Pegar a enxada", "stage:sustento:0", 2.2f, "interact:enxada", {"flag:tem_enxada"}, "", "PickUp"},
      {"canteiro_1", "", "never", 2.0f, "", {}, "", "Interact"},
      {"fonte_agua", "Encher o balde na fonte", "stage_ge:sustento:3&!stage_ge:sustento:5&!flag:carregando_agua",
       2.6f, "draw:agua", {"flag:carregando_agua"}, "", "PickUp"},
      {"arvore_3", "Recolher madeira", "need:abrigo:coletar:madeira&!flag:col_arvore_3", 2.4f, "coletar:madeira",
       {"flag:col_arvore_3"}, "", "1H_Melee_Attack_Chop"},
      {"pedra_0", "Recolher pedra", "need:abrigo:coletar:pedra&!flag:col_pedra_0", 2.0f, "coletar:pedra",
       {"flag:col_pedra_0"}, "", "PickUp"},
      {"sagrada_8", "Recolher pedra sagrada", "need:perdao:coletar:pedra_sagrada&!flag:col_sagrada_8", 2.0f,
       "coletar:pedra_sagrada", {"flag:col_sagrada_8"}, "", "PickUp"},
      {"altar_local", "Construir o Altar de Oração", "stage:perdao:1", 3.0f, "interact:altar_local", {},
       "construir_altar", "PickUp"},
      {"altar", "Orar diante do altar (Ação de Graças)", "stage:perdao:3", 3.2f, "interact:altar", {}, "oracao",
       "Interact"},
      {"querubim", "Observar a espada flamejante", "stage:portas_eden:1", 3.5f, "interact:querubim", {}, "querubim",
       ""},
      {"portas", "Tentar entrar no jardim", "!stage:portas_eden:1", 3.0f, "interact:portas", {}, "portas_fechadas",
       ""},
  };
  for (const It& r : its)
    lum_test::expect_point(*fresh, {r.id, r.prompt, r.cond, r.event, r.dialogue, r.anim, r.radius, r.fx});

  // Areas in their order, each also a target; the other targets.
  struct Area {
    const char* id;
    float r;
  };
  // The order counts: the garden must stay last, because the fast travel test takes it from the
  // back of the list.
  const std::vector<Area> areas = {{"canteiro", 7},   {"acampamento", 20}, {"fonte", 18}, {"bosque_seco", 24},
                                   {"pedreira", 20},  {"colina", 14},      {"eden", 14}};
  ASSERT_EQ(fresh->areas.size(), areas.size());
  // The list and the targets must agree: each area needs a node under "target_" and its id for a
  // marker to point at.
  for (std::size_t i = 0; i < areas.size(); ++i) {
    EXPECT_EQ(fresh->areas[i].id, areas[i].id);
    EXPECT_EQ(fresh->areas[i].radius, areas[i].r) << areas[i].id;
    EXPECT_TRUE(fresh->nodes.node<Node3D>(std::string("target_") + areas[i].id)) << areas[i].id;
  }
  for (const char* t : {"enxada", "parceiro", "roca", "fonte_agua", "coleta", "altar_local", "altar",
                        "pedra_sagrada", "portas"})
    EXPECT_TRUE(fresh->nodes.node<Node3D>(std::string("target_") + t)) << t;
  // These two targets are existing nodes rather than markers of their own, so the partner's target
  // goes wherever the partner goes.
  EXPECT_EQ(fresh->nodes.node<Node3D>("target_portas"), fresh->nodes.node<Node3D>("querubim"));
  EXPECT_EQ(fresh->nodes.node<Node3D>("target_parceiro"), static_cast<Node3D*>(fresh->npc("parceiro")));

  // The hut's door faces the fire, the altar's front the camp; the hero wakes facing the partner.
  Node3D* hut = fresh->nodes.node<Node3D>("choupana");
  // Subtracting the hut's position leaves the direction of its local +z in the world. Comparing
  // just x and z keeps the slope between hut and fire out of it.
  const vec3 door = hut->to_global(vec3(0, 0, 1)) - hut->global_position();
  const vec3 to_fire = fresh->nodes.node<Node3D>("fogo")->global_position() - hut->global_position();
  // Both vectors have length one, so 0.999 allows about 2.6 degrees between them.
  EXPECT_GT(glm::dot(glm::normalize(vec2(door.x, door.z)), glm::normalize(vec2(to_fire.x, to_fire.z))), 0.999f);
  Node3D* altar = fresh->nodes.node<Node3D>("altar_root");
  const vec3 front = altar->to_global(vec3(0, 0, 1)) - altar->global_position();
  const vec3 to_camp = fresh->camp - altar->global_position();
  EXPECT_GT(glm::dot(glm::normalize(vec2(front.x, front.z)), glm::normalize(vec2(to_camp.x, to_camp.z))), 0.999f);
  const vec3 partner = *fresh->nodes.get<vec3>("parceiro_home");
  // At yaw 0 this looks along -z, and at a quarter turn along -x. The sign must match the way the
  // player turns yaw into a heading, or the hero would wake with the partner behind.
  const vec3 look = vec3(-std::sin(fresh->spawn_yaw), 0, -std::cos(fresh->spawn_yaw));
  const vec3 to_p = glm::normalize(vec3(partner.x - fresh->spawn_pos.x, 0, partner.z - fresh->spawn_pos.z));
  EXPECT_GT(glm::dot(look, to_p), 0.999f);
  EXPECT_EQ(fresh->title_focus, fresh->camp + vec3(0, 2, 0));
  EXPECT_EQ(fresh->npc("parceiro")->display_name, "Eva");

  // queue_free only marks the tree for removal, so a step follows to carry it out before the game
  // is pointed back at the running places.
  fresh->queue_free();
  S().tree.step_fixed();
  // The running places' targets again.
  for (const std::string& k : loc().nodes.keys())
    if (k.starts_with("target_")) game().register_target(k.substr(7), loc().nodes.node<Node3D>(k));
}

// Every node's name path and place, the areas and the colliders: the layout of one build.
std::string fingerprint(const EdenPlaces& l) {
  std::ostringstream o;
  // Five significant digits, so 123.456 is written as 123.46 and smaller differences do not count
  // as another layout.
  o.precision(5);
  // A std::function taken by reference, because the lambda has to call itself for the children.
  std::function<void(const Node*, const std::string&)> walk = [&](const Node* n, const std::string& path) {
    const std::string p = path + "/" + n->name();
    if (const auto* n3 = dynamic_cast<const Node3D*>(n)) {
      // Sheep and people walk about, so just their name and their place in the tree are written.
      // Returning here leaves out their children as well, which move with them.
      if (dynamic_cast<const Sheep*>(n) || dynamic_cast<const NPC*>(n)) {
        o << p << " (moves)\n";
        return;
      }
      const vec3 g = n3->global_position();
      o << p << ' ' << g.x << ' ' << g.y << ' ' << g.z << ' ' << n3->yaw() << ' ' << n3->is_visible() << '\n';
    }
    // Children are visited in order, so two builds that add the same nodes in a different order do
    // not match.
    for (const auto& c : n->children()) walk(c.get(), p);
  };
  walk(&l, "");
  for (const ReachArea& a : l.areas) o << a.id << ' ' << a.center.x << ' ' << a.center.z << ' ' << a.radius << '\n';
  // Colliders belong to the one static body and not to the nodes walked above, so they need a pass
  // of their own.
  for (std::size_t i = 0; i < l.body()->shape_count(); ++i) {
    const ShapeInfo s = l.body()->shape_info(int(i));
    o << int(s.kind) << ' ' << s.global.origin.x << ' ' << s.global.origin.y << ' ' << s.global.origin.z << ' '
      << s.extents.x << ' ' << s.enabled << '\n';
  }
  return o.str();
}

TEST_F(EdenPlayScene, PlacesAndHooksNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "eden");
  // Collects the names that the placed points and the director's hooks use, to be looked up in the
  // phase's loaded content.
  const PlaceRefs refs = gather_place_refs(loc(), &dir());
  // Without these two floors an empty collection would pass, as there would be nothing to find
  // fault with.
  EXPECT_GT(refs.points.size(), 20u);
  EXPECT_GT(refs.events.size(), 5u);
  // Each issue becomes its own failure, so one run lists them all.
  for (const ContentIssue& i : check_place_refs(load.content, refs, "eden places")) ADD_FAILURE() << format_issue(i);
}

TEST_F(EdenPlayScene, TwoBuildsAreIdentical) {
  // Both builds stand at the same time, so the second must not depend on anything the first has
  // used up, such as a shared stream of random numbers.
  EdenPlaces* a = S().build_places();
  EdenPlaces* b = S().build_places();
  const std::string fa = fingerprint(*a), fb = fingerprint(*b);
  // Two empty strings would also be equal; the floor makes sure there is a layout to compare.
  EXPECT_GT(fa.size(), 10000u);
  EXPECT_EQ(fa, fb);
  a->queue_free();
  b->queue_free();
  S().tree.step_fixed();
  for (const std::string& k : loc().nodes.keys())
    if (k.starts_with("target_")) game().register_target(k.substr(7), loc().nodes.node<Node3D>(k));
}

// No way into the garden for anything 0.7 m wide: every collider footprint of the wall and the
// gate, grown by 0.35 m, cuts the inside off from the plain.
TEST_F(EdenPlayScene, TheGardenIsSealed) {
  const vec2 G = EdenWorld::GARDEN;
  // The square grid reaches 5 m past the garden's radius on each side, in cells of 5 cm. For a
  // radius of 20 m, say, half would be 25 and n about 1000, so about a million cells.
  const float R = EdenWorld::GARDEN_R, half = R + 5.0f, cell = 0.05f, grow = 0.35f;
  const int n = int(2.0f * half / cell);
  std::vector<char> blocked(std::size_t(n) * n, 0);
  // Gives the middle of a cell, hence the half: cell 0 lies 2.5 cm in from the grid's edge.
  auto at = [&](int ix, int iz) { return G + vec2(-half + (float(ix) + 0.5f) * cell, -half + (float(iz) + 0.5f) * cell); };
  const StaticBody3D* body = loc().body();
  int walls = 0;
  // Growing every shape by half the body's width lets the body be treated as a point: two trunks
  // with less than 0.7 m between them run together and leave no free cell.
  for (std::size_t i = 0; i < body->shape_count(); ++i) {
    const ShapeInfo s = body->shape_info(int(i));
    const vec2 c(s.global.origin.x, s.global.origin.z);
    // The body holds the colliders of the whole land; those centred beyond the grid are of no
    // interest to the wall.
    if (glm::distance(c, G) > half) continue;
    ++walls;
    for (int iz = 0; iz < n; ++iz)
      for (int ix = 0; ix < n; ++ix) {
        const vec2 p = at(ix, iz);
        bool in = false;
        // For a cylinder extents.x is its radius, while for a box the extents are full widths,
        // which is why they are halved below.
        if (s.kind == ShapeKind::Cylinder) {
          in = glm::distance(p, c) < s.extents.x + grow;
        } else if (s.kind == ShapeKind::Box) {
          // The cell is moved into the box's own frame, so a turned box can be tested along its
          // axes. Taking the box's own height for y keeps the ground's level out of it.
          const vec3 local = s.global.affine_inverse().xform(vec3(p.x, s.global.origin.y, p.y));
          // How far the point lies outside the box on this axis, and 0 within it. For a box 4 m
          // wide, local x 2.2 gives 0.2, which is under 0.35 and blocked; local x 2.5 gives 0.5
          // and stays free.
          const float dx = std::max(std::abs(local.x) - s.extents.x * 0.5f, 0.0f);
          const float dz = std::max(std::abs(local.z) - s.extents.z * 0.5f, 0.0f);
          in = dx * dx + dz * dz < grow * grow;
        }
        if (in) blocked[std::size_t(iz) * n + ix] = 1;
      }
  }
  EXPECT_GE(walls, 61 + 3);  // cypresses, two pillars and the box across the opening
  // Flood the free cells from the tree of life outwards.
  std::vector<char> seen(blocked.size(), 0);
  std::deque<std::pair<int, int>> q{{n / 2, n / 2}};
  // A blocked start would end the flood at once and let an open garden pass, so the test stops
  // here if that happens.
  ASSERT_FALSE(blocked[std::size_t(n / 2) * n + n / 2]);
  // A cell is marked when it is queued and not when it is taken out, so it enters the queue once
  // at most.
  seen[std::size_t(n / 2) * n + n / 2] = 1;
  bool out = false;
  while (!q.empty() && !out) {
    // The pair is copied out before pop_front; a reference to the front would dangle after it.
    auto [x, z] = q.front();
    q.pop_front();
    // The limit lies 2 m inside the grid's edge, so the flood meets it before it runs out of
    // cells.
    if (glm::distance(at(x, z), G) > R + 3.0f) out = true;
    // Steps go to the four side neighbours alone, so the flood cannot slip between two blocked
    // cells that touch at a corner.
    for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int X = x + dx, Z = z + dz;
      // The range check has to come first, since the index below would wrap into another row or
      // out of the array.
      if (X < 0 || Z < 0 || X >= n || Z >= n) continue;
      const std::size_t k = std::size_t(Z) * n + X;
      if (blocked[k] || seen[k]) continue;
      seen[k] = 1;
      q.emplace_back(X, Z);
    }
  }
  EXPECT_FALSE(out) << "a gap of 0.7 m or more in the garden's wall";
}

// ------------------------------------------------------------------ the phase played

TEST_F(EdenPlayScene, ThePhasePlayedWithWhatTheSceneShowsAfterEachStage) {
  // The rows are gathered while playing and compared at the end, so one wrong look does not stop
  // the play and the later stages are still reported.
  std::vector<std::pair<std::string, std::string>> got;
  auto row = [&](const std::string& stage) { got.emplace_back(stage, looks()); };
  row("new game");
  take("madeira", 10);
  take("pedra", 5);
  // Gives the last pickups time to shrink away; counted at once, they would still be in the row.
  seconds(1.0);
  EXPECT_EQ(game().stage_of("abrigo"), 1);
  row("abrigo 1");
  // Reaching the field moves abrigo to stage 2 and starts the building. The row after 0.3 s
  // catches the piles out, with the stakes gone and no collider on yet.
  game().emit_event("reach:canteiro");
  seconds(0.3);
  row("abrigo 2 (building)");
  // Makes 5.5 s from the start of the building; the load tests show it done within 5.3 s.
  seconds(5.2);
  EXPECT_EQ(count(S().events, "built:choupana"), 1);
  EXPECT_EQ(count(S().dialogues, "choupana_pronta"), 1);
  play("choupana_pronta");
  row("sustento 0");
  use("enxada");
  row("sustento 1");
  // The same three points serve for tilling, sowing, watering and reaping. The director rewrites
  // them when the third use moves the quest on, so each round needs the stage that the one before
  // it reached.
  for (int i = 0; i < 3; ++i) use("canteiro_" + std::to_string(i));
  row("sustento 2");
  for (int i = 0; i < 3; ++i) use("canteiro_" + std::to_string(i));
  row("sustento 3");
  use("fonte_agua");
  row("sustento 4 (bucket)");
  // One trip to the spring does for all three plots; the growth begins with the last one watered.
  for (int i = 0; i < 3; ++i) use("canteiro_" + std::to_string(i));
  EXPECT_EQ(count(S().dialogues, "parceiro_esperar"), 1);
  row("sustento 5 (growing)");
  // A quarter of the 24 s growth, thus half of the sprouts' own 12 s: 0.4 + 1.2 * 0.5 = 1.0, the
  // height checked below.
  seconds(6.0);
  row("sustento 5 (a quarter)");
  {
    const auto& p = std::any_cast<const PlotEntry&>(loc().groups.list("plots")->front());
    EXPECT_NEAR(p.look("sprouts")->scale().y, 1.0f, 0.02f);  // 0.4 -> 1.6 over the first half
  }
  // Brings the growth to 24.2 s, just past its end.
  seconds(18.2);
  EXPECT_EQ(count(S().events, "grown:trigo"), 1);
  row("sustento 6");
  for (int i = 0; i < 3; ++i) use("canteiro_" + std::to_string(i));
  EXPECT_EQ(count(S().dialogues, "colheita"), 1);
  row("perdao 0");
  take("sagrada", 7);
  seconds(1.0);
  row("perdao 1");
  use("altar_local");
  // Early enough to find one of the seven stones up and the collider still off.
  seconds(0.2);
  row("perdao 2 (raising)");
  seconds(3.5);
  EXPECT_EQ(count(S().events, "built:altar"), 1);
  row("perdao 3");
  use("altar");
  // The blessing takes a little over three seconds before it asks for the promise; the quest is
  // finished by playing that dialogue, not by the light.
  seconds(3.3);
  EXPECT_EQ(count(S().dialogues, "promessa"), 1);
  play("promessa");
  seconds(1.0);
  EXPECT_TRUE(game().is_done("perdao"));
  row("perdao done");
  // The side quest at the gate.
  game().emit_event("reach:eden");
  EXPECT_EQ(game().stage_of("portas_eden"), 1);
  EXPECT_FALSE(it("portas")->can_interact());
  // No step is taken between the two counts, so the difference is what the use itself added and no
  // older burst can have expired meanwhile.
  const std::size_t before = dir().child_count();
  use("querubim");
  EXPECT_TRUE(game().is_done("portas_eden"));
  EXPECT_EQ(dir().child_count(), before + 1);  // its burst above the sword
  EXPECT_TRUE(it("portas")->can_interact());

  const std::string home = " | partner home", far = " | partner altar";
  const std::string none = " | plots ti000 we000 sp000 wh000 sh000";
  // Some numbers to read the rows by: wood falls from 14 to 4 after ten are taken, and the four
  // left stay in view to the end. The sacred stones read 0 until perdao opens, then 9, then 2. The
  // wet look replaces the tilled one and stays under wheat and sheaf.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"new game", "hut 00000 stakes 1 piles 0 cols 0 | wood 14 stone 8 sacred 0" + none +
                       " | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"abrigo 1", "hut 00000 stakes 1 piles 0 cols 0 | wood 4 stone 3 sacred 0" + none +
                       " | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"abrigo 2 (building)", "hut 00000 stakes 0 piles 1 cols 0 | wood 4 stone 3 sacred 0" + none +
                                  " | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 0", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0" + none +
                         " | hands bucket 0 hoe 0 at_hut 1 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 1", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0" + none +
                         " | hands bucket 0 hoe 1 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 2", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti111 we000 sp000 wh000 "
                     "sh000 | hands bucket 0 hoe 1 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 3", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti111 we000 sp111 wh000 "
                     "sh000 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 4 (bucket)", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti111 we000 "
                              "sp111 wh000 sh000 | hands bucket 1 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 5 (growing)", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti000 we111 "
                               "sp111 wh000 sh000 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 5 (a quarter)", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti000 we111 "
                            "sp111 wh000 sh000 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"sustento 6", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 0 | plots ti000 we111 sp000 wh111 "
                     "sh000 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"perdao 0", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 9 | plots ti000 we111 sp000 wh000 "
                   "sh111 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"perdao 1", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 2 | plots ti000 we111 sp000 wh000 "
                   "sh111 | hands bucket 0 hoe 0 at_hut 0 | altar 0 ring 1 col 0 beam 0" + home},
      {"perdao 2 (raising)", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 2 | plots ti000 we111 sp000 "
                             "wh000 sh111 | hands bucket 0 hoe 0 at_hut 0 | altar 1 ring 0 col 0 beam 0" + home},
      {"perdao 3", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 2 | plots ti000 we111 sp000 wh000 "
                   "sh111 | hands bucket 0 hoe 0 at_hut 0 | altar 7 ring 0 col 1 beam 0" + far},
      {"perdao done", "hut 11111 stakes 0 piles 0 cols 11 | wood 4 stone 3 sacred 2 | plots ti000 we111 sp000 wh000 "
                      "sh111 | hands bucket 0 hoe 0 at_hut 0 | altar 7 ring 0 col 1 beam 1.4" + far},
  };
  // The loop indexes both lists by the same number, so a differing length must stop the test
  // first.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first);
    EXPECT_EQ(got[i].second, want[i].second) << got[i].first;
  }
  // Sprouts rise during the first half of growth, the wheat in the second.
  const auto& plot = std::any_cast<const PlotEntry&>(loc().groups.list("plots")->front());
  EXPECT_FLOAT_EQ(plot.look("sheaf")->position().x, 0.95f);
  // The count toast counts the pickup just taken, capped at the need.
  EXPECT_EQ(count(S().toasts, "+1 Madeira  (10/10)"), 1);
  EXPECT_EQ(count(S().toasts, "+1 Pedras Sagradas  (7/7)"), 1);
  EXPECT_EQ(count(S().toasts, "Balde cheio: água para as três covas."), 1);
  EXPECT_EQ(count(S().toasts, "O Altar de Oração está pronto."), 1);
}

// ------------------------------------------------------------------ loading

// A saved state, applied as Continue does: twice in a row.
void load(const std::function<void(Game&)>& state) {
  // Puts the state into the game but does not dress the scene; the caller runs apply_state
  // afterwards.
  Game& g = *Game::get();
  // Emptied first, so a case holds exactly what it sets and nothing from the one before it.
  g.quests.clear();
  g.flags.clear();
  state(g);
  Game::get()->playing = true;
}

TEST_F(EdenPlayScene, LoadTable) {
  struct Case {
    const char* name;
    std::function<void(Game&)> state;
    std::function<void()> check;
  };
  // Each state names just the quests and flags it needs, and each check starts after the scene has
  // been dressed from them.
  const std::vector<Case> cases = {
      {"abrigo 2: one hut, one completion",
       [](Game& g) { g.quests.set("abrigo", QuestState{2, {}, false}); },
       [] {
         seconds(2.0);
         EXPECT_FALSE(shown("hut_roof"));
         EXPECT_TRUE(shown("hut_piles"));
         // 5.3 s in all since the load. Two builds running side by side would give two
         // "built:choupana" events here instead of one.
         seconds(3.3);
         EXPECT_EQ(count(S().events, "built:choupana"), 1);
         EXPECT_EQ(count(S().dialogues, "choupana_pronta"), 1);
         EXPECT_TRUE(game().is_done("abrigo"));
         EXPECT_TRUE(shown("hut_roof"));
         // The roof must end exactly on its resting place and not merely near it.
         EXPECT_EQ(node("hut_roof")->position(), vec3(0.0f));
         EXPECT_FALSE(shown("hut_piles"));
         // Longer than a whole building, so a second one started late would also be caught.
         seconds(6.0);
         EXPECT_EQ(count(S().events, "built:choupana"), 1);
       }},
      {"sustento 5: growth from nothing",
       [](Game& g) {
         g.quests.set("abrigo", QuestState{3, {}, true});
         g.quests.set("portas_eden", QuestState{0, {}, false});
         g.quests.set("sustento", QuestState{5, {}, false});
         // Sets nine flags, from arado_0 to regado_2: the tilling, sowing and watering of each
         // plot, which a real game would have gathered by this stage.
         for (const char* f : {"arado_", "plantado_", "regado_"})
           for (int i = 0; i < 3; ++i) g.set_flag(f + std::to_string(i));
         g.set_flag("tem_enxada");
       },
       [] {
         // The growth's clock is not part of the saved state set above, so loading in this stage
         // starts the 24 s over.
         EXPECT_DOUBLE_EQ(dir()._grow_t, 0.0);
         const auto& p = std::any_cast<const PlotEntry&>(loc().groups.list("plots")->back());
         EXPECT_TRUE(p.look("sprouts")->is_visible());
         EXPECT_FALSE(p.look("wheat")->is_visible());
         // The two waits bracket the end: nothing at 23.8 s, the event by 24.2 s.
         seconds(23.8);
         EXPECT_EQ(count(S().events, "grown:trigo"), 0);
         seconds(0.4);
         EXPECT_EQ(count(S().events, "grown:trigo"), 1);
         EXPECT_EQ(count(S().dialogues, "trigo_cresceu"), 1);
         EXPECT_EQ(game().stage_of("sustento"), 6);
       }},
      {"perdao done: beam lit, partner at the altar",
       [](Game& g) {
         for (const char* q : {"abrigo", "sustento", "portas_eden"}) g.quests.set(q, QuestState{9, {}, true});
         g.quests.set("perdao", QuestState{4, {}, true});
       },
       [] {
         // No time has passed since the load, so the light, the collider and the partner's place
         // must come from apply_state itself and not from a scene played over.
         ASSERT_TRUE(dir()._altar_beam);
         EXPECT_FLOAT_EQ(dir()._altar_beam->material_override->get_or<float>("intensity", 0.0f), 1.4f);
         EXPECT_FLOAT_EQ(dir()._altar_light->energy, 2.0f);
         EXPECT_TRUE(loc().nodes.get<ColliderRef>("altar_col")->enabled());
         EXPECT_FALSE(shown("altar_marca"));
         const vec3 spot = *loc().nodes.get<vec3>("parceiro_altar");
         EXPECT_LT(glm::distance(loc().npc("parceiro")->global_position(), spot), 0.2f);
         EXPECT_EQ(open_pickups("sagrada"), 0);
         EXPECT_TRUE(shown("hut_roof"));
         seconds(4.0);
         EXPECT_TRUE(S().events.empty() || count(S().events, "built:altar") == 0);
       }},
      {"perdao 2: the altar raised once",
       [](Game& g) {
         for (const char* q : {"abrigo", "sustento"}) g.quests.set(q, QuestState{9, {}, true});
         g.quests.set("perdao", QuestState{2, {}, false});
       },
       [] {
         seconds(3.6);
         EXPECT_EQ(count(S().events, "built:altar"), 1);
         EXPECT_EQ(game().stage_of("perdao"), 3);
         int stones = 0;
         // Raising moves the stones; each must finish on its home position, even though the state
         // was applied twice at the start.
         for (const AltarStoneNode& st : *loc().nodes.get<std::vector<AltarStoneNode>>("altar_stones")) {
           stones += st.mesh.get()->is_visible();
           EXPECT_LT(glm::distance(st.mesh.get()->position(), st.home), 1e-4f);
         }
         EXPECT_EQ(stones, 7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.state);
    // The second call must replace the timed scene that the first one began. Moving the hero in
    // between puts them back at the spawn, away from the hut and the altar.
    dir().apply_state();
    S().player->teleport(S().loc->spawn_pos);
    dir().apply_state();
    // Emptied after both calls, so the checks count what follows the load.
    S().events.clear();
    S().dialogues.clear();
    c.check();
  }
}

// ------------------------------------------------------------------ the mends

// A rebuild or the return to the title ends each timed scene at its next step: nothing of the
// old state finishes in the new one.
TEST_F(EdenPlayScene, TimedScenesStopWhenTheSceneCounterMoves) {
  struct Case {
    const char* scene;
    bool to_title;  // the return to the title moves the counter without a rebuild
  };
  for (const Case& c : std::vector<Case>{{"hut", false}, {"hut", true}, {"altar", false}, {"altar", true},
                                         {"blessing", false}, {"blessing", true}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.to_title ? " / title" : " / new game"));
    load([&](Game& g) {
      if (std::string(c.scene) == "hut") {
        g.quests.set("abrigo", QuestState{2, {}, false});
      } else {
        // The altar raises itself on entering stage 2, while the blessing waits in stage 3 for a
        // prayer.
        for (const char* q : {"abrigo", "sustento"}) g.quests.set(q, QuestState{9, {}, true});
        g.quests.set("perdao", QuestState{std::string(c.scene) == "altar" ? 2 : 3, {}, false});
      }
    });
    dir().apply_state();
    // No stage starts the blessing, so the action that a prayer triggers is called directly.
    if (std::string(c.scene) == "blessing") dir()._on_action("altar_light", "");
    // Lands in the middle of all three scenes, each of which lasts longer than 3 s.
    seconds(1.2);
    S().events.clear();
    S().dialogues.clear();
    if (c.to_title) {
      dir().cancel_scenes();
      game().playing = false;
    } else {
      game().new_game();
      dir().apply_state();
    }
    // Taken after the cancelling, so a single leftover step that shows, hides or moves something
    // would make the later look differ.
    const std::string before = looks();
    // Longer than any of the three scenes from its very start.
    seconds(6.0);
    EXPECT_EQ(looks(), before);
    EXPECT_EQ(count(S().events, "built:choupana") + count(S().events, "built:altar"), 0);
    EXPECT_EQ(count(S().dialogues, "promessa") + count(S().dialogues, "choupana_pronta"), 0);
    // Only the rebuild dresses the scene anew. The return to the title leaves it as it was when
    // the scene stopped, so there is nothing to check here for it.
    if (!c.to_title) {
      EXPECT_FALSE(shown("hut_roof"));
      EXPECT_FALSE(shown("hut_piles"));
      EXPECT_TRUE(shown("altar_marca"));
    }
    game().playing = true;
  }
  // After a rebuild, a new build starts clean and runs once.
  load([](Game& g) { g.quests.set("abrigo", QuestState{2, {}, false}); });
  dir().apply_state();
  // Two seconds into the first building the scene is rebuilt. Had the first run lived on, it would
  // end about 3.3 s later and the count below would be 2.
  seconds(2.0);
  dir().apply_state();
  S().events.clear();
  seconds(5.3);
  EXPECT_EQ(count(S().events, "built:choupana"), 1);
}

TEST_F(EdenPlayScene, ACollidersSwitchedOnAroundTheHeroPushesItOut) {
  struct Case {
    const char* what;
    std::function<vec3()> where;
    std::function<void(Game&)> state;
  };
  // Both states have their collider on from the start, so apply_state is what closes it around the
  // hero.
  const std::vector<Case> cases = {
      {"hut wall",
       [] {
         const ShapeInfo s = loc().body()->shape_info(loc().nodes.get<std::vector<ColliderRef>>("hut_cols")->front().index);
         return s.global.origin;
       },
       [](Game& g) { g.quests.set("abrigo", QuestState{3, {}, true}); }},
      {"altar", [] { return node("altar_root")->global_position(); },
       [](Game& g) {
         for (const char* q : {"abrigo", "sustento"}) g.quests.set(q, QuestState{9, {}, true});
         g.quests.set("perdao", QuestState{3, {}, false});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const vec3 p = c.where();
    // The collider's centre may lie above the land, so the hero is set down on the ground below
    // it.
    const vec3 ground = S().world->ground(p.x, p.z);
    load(c.state);
    // The hero must stand there before apply_state, for the push happens as the collider is
    // switched on.
    S().player->teleport(ground + vec3(0, 0.3f, 0));
    dir().apply_state();
    S().tree.step_fixed();
    const vec3 at = S().player->global_position();
    EXPECT_FALSE(dir()._blocked_at(S().world->ground(at.x, at.z)));
    const float moved = glm::distance(vec2(at.x, at.z), vec2(ground.x, ground.z));
    EXPECT_GT(moved, 0.5f);
    EXPECT_LT(moved, 2.0f);  // the nearest free ground, not a launch
    EXPECT_NEAR(at.y, S().world->get_height(at.x, at.z) + 0.3f, 0.05f);
  }
  // The same when the raising itself switches the altar's collider on under the hero.
  load([](Game& g) {
    for (const char* q : {"abrigo", "sustento"}) g.quests.set(q, QuestState{9, {}, true});
    g.quests.set("perdao", QuestState{2, {}, false});
  });
  dir().apply_state();
  const vec3 top = node("altar_root")->global_position();
  // Off the centre by 0.2 m, which is still well inside the altar.
  S().player->teleport(top + vec3(0.2f, 0.3f, 0.0f));
  seconds(3.0);
  EXPECT_LT(glm::distance(S().player->global_position(), top), 0.5f) << "not before the stones are up";
  seconds(0.6);
  EXPECT_EQ(count(S().events, "built:altar"), 1);
  const vec3 after = S().player->global_position();
  EXPECT_FALSE(dir()._blocked_at(S().world->ground(after.x, after.z)));
  EXPECT_LT(glm::distance(vec2(after.x, after.z), vec2(top.x, top.z)), 2.0f);
  // Someone standing clear is left where they are.
  load([](Game& g) { g.quests.set("abrigo", QuestState{3, {}, true}); });
  S().player->teleport(S().loc->spawn_pos);
  dir().apply_state();
  // Compared exactly: a hero on free ground is not moved at all, not even by a rounding.
  EXPECT_EQ(S().player->global_position(), S().loc->spawn_pos);
}

TEST_F(EdenPlayScene, FastTravelToTheGardenArrivesBeforeTheGate) {
  game().ui = Weak<Node>();
  // Relies on the garden being the last area, with the id checked before it is used.
  const ReachArea area = loc().areas.back();
  ASSERT_EQ(area.id, "eden");
  // The same point that fast_travel must end on; working it out twice has to give the same answer.
  const vec3 at = dir()._arrival_point("eden");
  EXPECT_LT(glm::distance(vec2(at.x, at.z), vec2(area.center.x, area.center.z)), 1.0f);
  EXPECT_GT(glm::distance(vec2(at.x, at.z), EdenWorld::GARDEN), EdenWorld::GARDEN_R + 3.0f);
  // The trip is a coroutine, so the hero's place can be read only once it has run to its end.
  S().run(dir().fast_travel("eden"));
  EXPECT_EQ(S().player->global_position(), at);
  // Other places keep the common arrival, 3 m east and south of their centre.
  const vec3 camp = dir()._arrival_point("acampamento");
  const vec2 c = S().world->place_xz("acampamento");
  EXPECT_LT(glm::distance(vec2(camp.x, camp.z), c + vec2(3.0f, 3.0f)), 1.0f);
}

TEST_F(EdenPlayScene, APickupTakenAMomentAgoDoesNotBurstAgain) {
  auto bursts = [] {
    int n = 0;
    // Searching backwards from position 0 makes this a test of the prefix, so names that go on
    // after "Sparkle" are counted too.
    for (const auto& ch : dir().children()) n += ch->name().rfind("Sparkle", 0) == 0;
    return n;
  };
  seconds(3.5);  // earlier bursts gone
  const int before = bursts();
  take("madeira", 1);
  seconds(0.2);
  take("madeira", 1);  // the first still shrinks
  // One burst for each tree. If the one still shrinking were treated as newly taken, there would
  // be three.
  EXPECT_EQ(bursts() - before, 2);
  seconds(0.3);
  take("pedra", 1);
  EXPECT_EQ(bursts() - before, 3);
  seconds(1.0);
  // Both trees gone, stumps shown, and nothing bursts for them again.
  const auto& wood = *loc().groups.list("madeira");
  for (int i = 0; i < 2; ++i) {
    const auto& e = std::any_cast<const PickupEntry&>(wood[std::size_t(i)]);
    EXPECT_FALSE(e.holder()->is_visible());
    EXPECT_TRUE(std::any_cast<const Weak<MeshInstance3D>&>(e.extra.at("stump")).get()->is_visible());
  }
  // A new baseline, because a burst lasts just a while and the earlier ones may be gone before the
  // next count.
  const int settled = bursts();
  take("madeira", 1);
  EXPECT_EQ(bursts() - settled, 1);
}

TEST_F(EdenPlayScene, ASecondPrayerDuringTheBlessingGrantsNothing) {
  load([](Game& g) {
    for (const char* q : {"abrigo", "sustento"}) g.quests.set(q, QuestState{9, {}, true});
    g.quests.set("perdao", QuestState{3, {}, false});
  });
  dir().apply_state();
  S().dialogues.clear();
  // Goes through Game's effects, the way a dialogue line would start it, and not through the
  // director's method.
  game().apply_effects({"action:altar_light"});
  seconds(1.0);
  EXPECT_TRUE(dir()._blessing);
  game().apply_effects({"action:altar_light"});
  // Enough for a second blessing to reach its own promise if the repeated prayer had started one.
  seconds(5.0);
  EXPECT_EQ(count(S().dialogues, "promessa"), 1);
  EXPECT_FALSE(dir()._blessing);
  // Once it is over, a prayer may light it again.
  game().apply_effects({"action:altar_light"});
  seconds(3.5);
  EXPECT_EQ(count(S().dialogues, "promessa"), 2);
}

TEST_F(EdenPlayScene, PlotPointsAreRewrittenAtEachFarmingStage) {
  struct Row {
    int stage;
    const char* prompt;
    const char* cond;  // for plot 2
    const char* event;
    const char* anim;
  };
  // A closed stage clears the prompt and the condition but leaves the event of the stage before,
  // so stage 3 still reads "plantar" and stage 5 "regar". For stage 0 the null means that the
  // event is not checked.
  const std::vector<Row> rows = {
      {0, "", "never", nullptr, "Use_Item"},  // the event is left as it was
      {1, "Preparar a terra com a enxada", "stage:sustento:1&!flag:arado_2", "arar", "1H_Melee_Attack_Chop"},
      {2, "Plantar sementes de trigo", "stage:sustento:2&!flag:plantado_2", "plantar", "PickUp"},
      {3, "", "never", "plantar", "Use_Item"},
      {4, "Regar as sementes", "stage:sustento:4&flag:carregando_agua&!flag:regado_2", "regar", "Use_Item"},
      {5, "", "never", "regar", "Use_Item"},
      {6, "Colher o trigo", "stage:sustento:6&!flag:colhido_2", "colher", "Interact"},
  };
  load([](Game& g) {
    g.quests.set("abrigo", QuestState{3, {}, true});
    g.quests.set("sustento", QuestState{0, {}, false});
  });
  dir().apply_state();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    // The stage is set and announced by hand, without apply_state, so the rewriting must come from
    // the director's own answer to the signal.
    game().quests.set("sustento", QuestState{r.stage, {}, false});
    game().quest_stage_changed.emit("sustento", r.stage);
    Interactable* i = it("canteiro_2");
    EXPECT_EQ(i->prompt, r.prompt);
    EXPECT_EQ(i->condition, r.cond);
    if (r.event) {
      EXPECT_EQ(i->event, r.event);
    }
    EXPECT_EQ(i->anim, r.anim);
    if (r.cond != std::string("never")) {
      // The last flag in the condition is the one wanted, hence rfind. In stage 4 the first is
      // carregando_agua and the last regado_2.
      const std::string flag = std::string(r.cond).substr(std::string(r.cond).rfind("flag:") + 5);
      // Using the plot sets the flag that its own condition forbids, so each plot can be worked
      // once in a stage.
      EXPECT_EQ(i->fx, Strings{"flag:" + flag});
    }
  }
  // Outside the farming quest every plot is closed.
  game().quests.set("sustento", QuestState{7, {}, true});
  game().quest_completed.emit("sustento");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(it("canteiro_" + std::to_string(k))->condition, "never");
}

TEST_F(EdenPlayScene, TargetsFollowTheNearestOpenItemAndTheFirstUnworkedPlot) {
  auto target = [](const char* id) { return node(std::string("target_") + id)->global_position(); };
  // Gathering: the nearer of the nearest open tree and the nearest open stone.
  const auto& wood = *loc().groups.list("madeira");
  const Node3D* camp_tree = std::any_cast<const PickupEntry&>(wood[12]).holder();
  S().player->teleport(camp_tree->global_position() + vec3(1.0f, 0.3f, 0.0f));
  // The marker follows the hero from time to time and not at every step, so it is given 0.6 s.
  seconds(0.6);
  EXPECT_LT(glm::distance(target("coleta"), camp_tree->global_position()), 1e-3f);
  // Taken, the next nearest; with the wood task full, only stones are sought.
  for (int i = 0; i < 10; ++i) {
    // Runs from tree 13 down to 4, starting with the two by the hero. The flags and events are set
    // by hand, and ten of them fill the wood task.
    const auto& e = std::any_cast<const PickupEntry&>(wood[std::size_t(13 - i)]);
    game().set_flag(e.flag);
    game().emit_event("coletar:madeira");
  }
  seconds(0.6);
  bool on_stone = false;
  for (const std::any& a : *loc().groups.list("pedra"))
    on_stone |= glm::distance(target("coleta"), std::any_cast<const PickupEntry&>(a).holder()->global_position()) < 1e-3f;
  EXPECT_TRUE(on_stone);

  // Farming: the first plot, in row order, whose step is not done.
  load([](Game& g) {
    g.quests.set("abrigo", QuestState{3, {}, true});
    g.quests.set("sustento", QuestState{1, {}, false});
    g.set_flag("arado_0");
  });
  dir().apply_state();
  const auto& plots = *loc().groups.list("plots");
  auto root = [&](int i) { return std::any_cast<const PlotEntry&>(plots[std::size_t(i)]).root.get()->global_position(); };
  // Plot 0 is already tilled in the loaded state, so the marker must start at plot 1.
  EXPECT_EQ(target("roca"), root(1));
  game().set_flag("arado_1");
  // This marker moves with the event itself, with no time passing in between.
  game().emit_event("arar");
  EXPECT_EQ(target("roca"), root(2));
  game().quests.set("sustento", QuestState{3, {}, false});
  game().quest_stage_changed.emit("sustento", 3);
  EXPECT_EQ(target("roca"), root(0));  // a stage without a step: the first plot
}

TEST_F(EdenPlayScene, PrayerSpeedsTheGrowthSixfold) {
  load([](Game& g) {
    g.quests.set("abrigo", QuestState{3, {}, true});
    g.quests.set("sustento", QuestState{5, {}, false});
  });
  dir().apply_state();
  S().player->praying = true;
  // 24 s at six times the speed is 4 s: nothing at 3.9 s, the event by 4.1 s.
  seconds(3.9);
  EXPECT_EQ(count(S().events, "grown:trigo"), 0);
  seconds(0.2);
  EXPECT_EQ(count(S().events, "grown:trigo"), 1);
  // Put back here because SetUp does not do it, and the next test would otherwise grow its wheat
  // six times too fast.
  S().player->praying = false;
  // Not while play is stopped.
  load([](Game& g) {
    g.quests.set("abrigo", QuestState{3, {}, true});
    g.quests.set("sustento", QuestState{5, {}, false});
  });
  dir().apply_state();
  // Must follow load, which switches play on. The 30 s below would be enough for a whole growth.
  game().playing = false;
  seconds(30.0);
  EXPECT_DOUBLE_EQ(dir()._grow_t, 0.0);
  game().playing = true;
}

TEST_F(EdenPlayScene, TheFireFlickersAndTheSwordTurnsBetweenHoveringCherubs) {
  Node3D* sword = node("espada");
  const std::vector<Node3D*> cherubs = loc().nodes.node_list<Node3D>("querubins");
  ASSERT_EQ(cherubs.size(), 2u);
  // Far away the sword stands still; near it it turns.
  seconds(0.5);
  const float still = sword->yaw();
  seconds(0.5);
  EXPECT_EQ(sword->yaw(), still);
  S().player->teleport(S().world->place_pos("eden") + vec3(0, 0.3f, 30.0f));
  seconds(0.5);
  // The director's own clock, read after the last step, so the expected values are worked out for
  // the very moment the scene shows.
  const float t = float(dir()._t);
  // 2.2 radians a second, wrapped to one turn, so the angle does not grow without end.
  EXPECT_NEAR(sword->yaw(), std::fmod(2.2f * t, float(TAU)), 1e-3);
  // The cherubs hang about 1.8 m below the sword and rise and sink by 0.15 m, the second 1.7
  // radians ahead so that they do not move as one.
  for (int i = 0; i < 2; ++i)
    EXPECT_NEAR(cherubs[std::size_t(i)]->global_position().y,
                sword->global_position().y - 1.8f + 0.15f * std::sin(1.4f * t + 1.7f * float(i)), 1e-3);
  EXPECT_NEAR(node("fogo")->scale().y, MissionDirector::flame_height(dir()._t), 1e-5);
  // The light swings between 0.72 and 0.9, as 0.9 is multiplied by something from 0.8 to 1.0.
  EXPECT_NEAR(loc().nodes.node<OmniLight3D>("fogo_luz")->energy, 0.9f * (0.9f + 0.1f * std::sin(11.0f * t)), 1e-3);
  // The cherubs' hovering never drifts them off their spots.
  EXPECT_NEAR(cherubs[0]->global_position().x, sword->global_position().x - 3.9f, 1e-3);
}

// Needs no generated land, so it stands outside the fixture. The node names are checked with the
// types, since both come from the factory.
TEST(EdenFactory, MakesTheEdenClasses) {
  EXPECT_TRUE(dynamic_cast<EdenWorld*>(eden::make_world().get()));
  auto places = eden::make_places();
  EXPECT_TRUE(dynamic_cast<EdenPlaces*>(places.get()));
  EXPECT_EQ(places->name(), "Locations");
  auto d = eden::make_director();
  EXPECT_TRUE(dynamic_cast<EdenDirector*>(d.get()));
  EXPECT_EQ(d->name(), "Director");
}

}  // namespace
