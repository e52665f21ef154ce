// The Galilee director on the real scene: the chapter played through on Game with a test hero,
// the rebuild from saved states, the boat crossing as a fixed-step simulation, and the mends
// for loads and the crossing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/sheep.h"
#include "engine/anim/animation_player.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "data/content_check.h"
#include "galileia_scene.h"
#include "phases/content_play.h"
#include "missions/checked_places.h"

namespace {

using namespace lum;
using namespace lum_test;
using Strings = std::vector<std::string>;
// The tests step the scene by this fixed amount, so a measured time is a whole number of frames
// and tolerances can be given as a multiple of DT.
constexpr double DT = 1.0 / 60.0;

// What the director decides, in one comparable record.
struct Look {
  vec3 maria{0.0f};
  bool mesa = false;
  std::string jars;  // '1' per shown liquid disc
  Color liquid{0.0f};
  std::string food;  // '1' per shown bread basket
  bool doze = false;
  bool bucket = false;
  Strings followers;
  bool crowd = false;  // the Bethsaida crowd and the boy switched on
  bool crowd_talk = false;
  vec3 boat{0.0f};
  float boat_yaw = 0.0f;
  vec3 multidao{0.0f};
  bool sheep_follows = false;
  vec3 sheep_home{0.0f};
  std::string boat_state;
  bool walkable = false;
  // Equality is exact, floats included, with no tolerance. Two looks can only be compared this way
  // when no frame was stepped between them.
  bool operator==(const Look&) const = default;
};

// Each test gets its own scene. game, d and loc are borrowed from s and are valid only while it
// lives. The three string lists record what the game signalled, so a test can count requests and
// events instead of looking only at the end state.
class GalileiaDirectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<GalileiaScene>();
    game = s->game;
    d = s->director;
    loc = s->loc;
    game->playing = true;
    game->dialogue_requested.connect([this](std::string id, Node*) { requested.push_back(id); });
    game->event_emitted.connect([this](std::string ev) { events.push_back(ev); });
    game->quest_stage_changed.connect(
        [this](std::string id, int st) { stage_signals.push_back(id + ":" + std::to_string(st)); });
  }
  // The signal lambdas write into the string lists, which are declared after s and so would be
  // destroyed before it. Dropping the scene here means that nothing it does while closing down can
  // reach a list that is already gone.
  void TearDown() override { s.reset(); }

  Look look() const {
    Look l;
    l.maria = loc->npc("maria")->global_position();
    l.mesa = loc->nodes.node<Node3D>("mesa_pronta")->is_visible();
    // Character i stands for jar_liquid_i, counted from 0, while the flags count from 1: talha_1
    // and talha_3 give "101000".
    for (int i = 0; i < 6; ++i)
      l.jars += loc->nodes.node<Node3D>("jar_liquid_" + std::to_string(i))->is_visible() ? '1' : '0';
    l.liquid = (*loc->nodes.get<std::shared_ptr<Material>>("jar_liquid_mat"))->albedo;
    for (const BreadGroup& g : loc->bread_groups()) l.food += g.food.get()->is_visible() ? '1' : '0';
    l.doze = loc->nodes.node<Node3D>("doze_cestos")->is_visible();
    // The bucket pointer may be null, which counts as not shown.
    l.bucket = d->_bucket && d->_bucket->is_visible();
    l.followers = d->followers;
    NPC* boy = loc->npc("menino");
    // Two figures stand for the whole crowd, and both must be visible. A false value therefore
    // means that at least one of the two is hidden, not that both are.
    l.crowd = boy->is_visible() && loc->npc("bet_0")->is_visible();
    l.crowd_talk = boy->talkable && loc->npc("bet_7")->talkable;
    Node3D* boat = loc->nodes.node<Node3D>("barco");
    l.boat = boat->position();
    l.boat_yaw = boat->rotation().y;
    l.multidao = loc->nodes.node<Node3D>("target_multidao")->global_position();
    Sheep* sh = loc->nodes.node<Sheep>("ovelha_sheep");
    l.sheep_follows = sh->follow.get() == s->player;
    l.sheep_home = sh->home;
    l.boat_state = d->boat_state();
    // This reads the saved flag, not the world. The tests check water_walkable() separately,
    // because the rebuild has to carry the flag over to the world.
    l.walkable = game->has_flag("andar_sobre_aguas");
    return l;
  }
  vec3 node_pos(const std::string& k) const { return *loc->nodes.get<vec3>(k); }
  // The index counts from 0, so grupo_1 in flags and points is group_pos(0).
  vec3 group_pos(int i) const { return loc->bread_groups()[std::size_t(i)].node.get()->global_position(); }

  void play(const std::string& id, const std::string& own_event = {}) {
    lum_test::play_dialogue(*game, id, own_event);
  }
  // Checks first which dialogue the game would offer this person now, then plays it with the talk
  // event as its own. Two calls in a row for one person therefore prove that the first one moved
  // the story on. A failed ASSERT leaves only this helper, and the calling test runs on.
  void talk(const std::string& npc, const std::string& want) {
    const std::string dl = game->dialogue_for(npc);
    ASSERT_EQ(dl, want) << npc;
    play(dl, "talk:" + npc);
  }
  // Does what using a point does without asking how near the hero is: the condition must hold, the
  // effects are applied, then the event goes out. With a dialogue given, the event is handed to
  // play() instead of being emitted here.
  void use(const std::string& point, const std::string& dl = {}) {
    auto* it = loc->nodes.node<Interactable>(point);
    ASSERT_NE(it, nullptr) << point;
    ASSERT_TRUE(game->check(it->condition)) << point << ": " << it->condition;
    game->apply_effects(it->fx);
    // A point with no event of its own reports as "interact:" and its name, for example
    // "interact:bancada".
    const std::string ev = it->event.empty() ? "interact:" + point : it->event;
    if (dl.empty()) game->emit_event(ev);
    else play(dl, ev);
  }
  // Adding 0.5 rounds to the nearest frame. 1.6 s is 96 frames, and plain truncation could give 95
  // if the division came out a hair too small.
  void seconds(double sec) { s->frames(int(sec / DT + 0.5), DT); }
  // Steps until the predicate holds; the seconds it took (or -1).
  template <class P>
  double until(P pred, double max_s) {
    // The predicate is tested before each step, so a condition that already holds returns 0 and
    // not a failure. After the last step it is tested once more. Callers that need success must
    // check for >= 0, since a timeout is only reported as -1.
    for (int i = 0; i < int(max_s / DT); ++i) {
      if (pred()) return double(i) * DT;
      s->tree.step(DT);
    }
    return pred() ? max_s : -1.0;
  }
  long count(const Strings& v, const std::string& x) const { return std::count(v.begin(), v.end(), x); }

  // A rebuild from a state made by hand.
  void restore(std::initializer_list<std::pair<const char*, QuestState>> qs, Strings flags = {}) {
    // The order matters: the reset clears what an earlier case left, then quests and flags are
    // written, and only then does the director rebuild the scene from them.
    game->reset_state();
    for (const auto& [id, q] : qs) game->quests.set(id, q);
    for (const std::string& f : flags) game->set_flag(f);
    d->apply_state();
  }
  static QuestState at(int stage) { return QuestState{stage, {}, false}; }
  // A finished quest holds its stage count as the stage, one past the last index: done(3) means
  // that stages 0 to 2 are behind it.
  static QuestState done(int stages) { return QuestState{stages, {}, true}; }

  std::unique_ptr<GalileiaScene> s;
  Game* game = nullptr;
  GalileiaDirector* d = nullptr;
  GalileiaPlaces* loc = nullptr;
  Strings requested, events, stage_signals;
};

// Nothing is restored by hand after the new game, so each part depends on the state that the part
// before it left. A failure early on tends to bring down many later checks; read the first one.
TEST_F(GalileiaDirectorTest, TheChapterPlayedThrough) {
  game->new_game();
  d->apply_state();
  const vec3 home = node_pos("maria_home"), feast = node_pos("maria_cana");
  Look l = look();
  EXPECT_EQ(l.maria, home);
  EXPECT_FALSE(l.mesa);
  EXPECT_FALSE(l.crowd);
  EXPECT_FALSE(l.crowd_talk);
  EXPECT_EQ(loc->npc("tiago")->mode, "sit");

  talk("maria", "maria_inicio");
  talk("maria", "maria_trabalho");
  use("bancada", "bancada");
  EXPECT_TRUE(look().mesa);
  talk("maria", "maria_despedida");
  l = look();
  EXPECT_TRUE(game->is_done("nazare"));
  EXPECT_EQ(l.maria, home);
  EXPECT_TRUE(l.mesa);
  EXPECT_TRUE(l.followers.empty());

  game->emit_event("reach:jordao");
  talk("joao", "joao_batismo");
  talk("joao", "joao_entre");
  // The hero is moved before the event goes out, because the beam and the dove are measured
  // against the position he holds at that moment.
  s->player->teleport(node_pos("agua_batismo"));
  const vec3 hp = s->player->global_position();
  game->emit_event("reach:agua_batismo");
  ASSERT_NE(d->dove(), nullptr);
  ASSERT_NE(d->heaven_beam(), nullptr);
  EXPECT_NEAR(d->heaven_beam()->global_position().y, hp.y + 40.0f, 1e-3);
  // The two waits bracket the request: nothing by 4.1 s, exactly one by 4.3 s.
  seconds(4.1);
  EXPECT_EQ(count(requested, "voz_ceu"), 0);
  seconds(0.2);
  EXPECT_EQ(count(requested, "voz_ceu"), 1);
  EXPECT_LT(glm::distance(d->dove()->global_position(), hp + vec3(0.0f, 2.35f, 0.0f)), 1e-3f) << "landed";
  play("voz_ceu");
  EXPECT_TRUE(game->is_done("batismo"));
  EXPECT_EQ(d->dove(), nullptr);

  s->player->teleport(node_pos("deserto_center"));
  game->emit_event("reach:deserto");
  // The gloom is worked out per frame from the hero's distance, so one frame has to pass before it
  // can be read.
  s->frames(1);
  EXPECT_FLOAT_EQ(s->sky->desert_target, 1.0f);
  // Played at once, without waiting for the director's own timed request. That timer has its check
  // in ScenesThatHangOnATimerStartAgainOnLoad.
  play("tentacoes");
  EXPECT_TRUE(game->is_done("deserto"));
  EXPECT_FLOAT_EQ(s->sky->desert_target, 0.0f);

  game->emit_event("reach:cafarnaum");
  talk("pedro", "pedro_chamado");
  EXPECT_EQ(look().followers, (Strings{"pedro", "andre"}));
  talk("joao_ap", "joao_ap_chamado");
  l = look();
  EXPECT_TRUE(game->is_done("chamado"));
  // The lists are compared in order too. The order counts because seats and landing spots are
  // handed out by index.
  EXPECT_EQ(l.followers, Strings(GalileiaDirector::FOLLOWER_ORDER.begin(), GalileiaDirector::FOLLOWER_ORDER.end()));
  EXPECT_EQ(l.maria, feast) << "cana has started";

  talk("pastor", "pastor_pedido");
  talk("pastor", "pastor_espera");
  use("ovelha");
  EXPECT_TRUE(look().sheep_follows);
  EXPECT_TRUE(game->has_flag("ovelha_seguindo"));
  talk("pastor", "pastor_alegria");
  l = look();
  EXPECT_TRUE(game->is_done("ovelha"));
  EXPECT_FALSE(l.sheep_follows);
  EXPECT_EQ(l.sheep_home, node_pos("pen_center"));
  EXPECT_FALSE(game->has_flag("ovelha_seguindo"));

  game->emit_event("reach:cana");
  talk("maria", "maria_cana");
  talk("servente", "servente_talhas");
  // Each jar needs its own trip to the well: drawing shows the bucket, pouring hides it and fills
  // the next jar. After n = 2 the row reads "110000".
  for (int n = 1; n <= 6; ++n) {
    use("poco_cana");
    EXPECT_TRUE(look().bucket) << n;
    use("talha_" + std::to_string(n));
    l = look();
    EXPECT_FALSE(l.bucket) << n;
    EXPECT_EQ(l.jars, std::string(std::size_t(n), '1') + std::string(std::size_t(6 - n), '0'));
  }
  use("talhas", "bencao_talhas");
  // The colour turns to wine over time and not in one frame, so the test waits for it to finish
  // before comparing.
  seconds(2.6);
  EXPECT_LT(glm::distance(vec4(look().liquid), vec4(GalileiaDirector::WINE)), 1e-4f);
  talk("mestre_sala", "mestre_vinho");
  l = look();
  EXPECT_TRUE(game->is_done("cana"));
  EXPECT_EQ(l.maria, home);
  EXPECT_EQ(l.jars, "111111");
  EXPECT_FALSE(l.crowd);

  game->emit_event("reach:monte");
  use("pedra_sermao", "sermao");
  EXPECT_TRUE(game->is_done("sermao"));
  l = look();
  EXPECT_TRUE(l.crowd) << "paes has started";
  EXPECT_TRUE(l.crowd_talk);
  EXPECT_EQ(l.food, "00000");
  EXPECT_EQ(l.multidao, group_pos(0));

  game->emit_event("reach:betsaida");
  talk("andre", "andre_paes");
  talk("menino", "menino_paes");
  use("cesto", "bencao_paes");
  for (int n = 1; n <= 5; ++n) {
    s->player->teleport(group_pos(n - 1));
    use("grupo_" + std::to_string(n));
    l = look();
    EXPECT_EQ(l.food, std::string(std::size_t(n), '1') + std::string(std::size_t(5 - n), '0'));
    // The target moves on to the next group still to be fed. After the fifth there is none, so it
    // stays at the last: min(5, 4) = 4.
    EXPECT_EQ(l.multidao, group_pos(std::min(n, 4))) << n;
  }
  talk("andre", "andre_cestos");
  l = look();
  EXPECT_TRUE(game->is_done("paes"));
  EXPECT_TRUE(l.doze);

  game->emit_event("reach:cais");
  talk("pedro", "pedro_travessia");
  EXPECT_GE(until([&] { return d->boat_state() == "storm"; }, 30.0), 0.0);
  EXPECT_EQ(game->stage_of("tempestade"), 3);
  // Just past the 1.5 s that the panic dialogue waits after the storm breaks.
  seconds(1.6);
  EXPECT_EQ(count(requested, "tempestade_panico"), 1);
  play("tempestade_panico");
  use("acalmar", "calmaria");
  EXPECT_EQ(d->boat_state(), "calm");
  // The limit has to cover the rest of the crossing and the landing, 31.9 s and 0.7 s in
  // FixedStepCrossing.
  EXPECT_GE(until([&] { return game->is_done("tempestade"); }, 40.0), 0.0);
  l = look();
  EXPECT_TRUE(l.walkable);
  EXPECT_TRUE(s->world->water_walkable());
  EXPECT_EQ(l.boat, loc->boat_end);
  EXPECT_EQ(l.followers.size(), 4u);
  for (const std::string& k : GalileiaDirector::FOLLOWER_ORDER) EXPECT_EQ(loc->npc(k)->mode, "follow");
  for (const std::string& q : game->quest_order()) EXPECT_TRUE(game->is_done(q)) << q;
  seconds(3.0);
  EXPECT_EQ(count(s->ui->calls, "end_card"), 1);
}

TEST_F(GalileiaDirectorTest, ApplyStateTwiceGivesTheSameScene) {
  const std::vector<std::function<void()>> states = {
      [&] { restore({{"nazare", at(2)}}); },
      [&] { restore({{"chamado", done(3)}, {"cana", at(2)}}, {"talha_2", "carregando_agua"}); },
      [&] { restore({{"chamado", done(3)}, {"paes", at(4)}}, {"grupo_1", "grupo_4"}); },
      [&] { restore({{"chamado", done(3)}, {"tempestade", at(3)}, {"ovelha", at(2)}}, {"ovelha_seguindo"}); },
      [&] { restore({{"chamado", done(3)}, {"tempestade", done(5)}}, {"andar_sobre_aguas"}); },
  };
  // No frame is stepped between the two looks, so a difference can come only from the second
  // rebuild. The state with the crossing at stage 3 is put back to stage 1 by the first one, and
  // the second must leave that result alone.
  for (std::size_t i = 0; i < states.size(); ++i) {
    states[i]();
    const Look first = look();
    d->apply_state();
    EXPECT_TRUE(look() == first) << "state " << i;
  }
}

// The rows share one scene, so each also shows that a rebuild takes back what the row before had
// switched on: "no paes" must hide the crowd that "paes done" left standing.
TEST_F(GalileiaDirectorTest, RestoreTable) {
  const vec3 home = node_pos("maria_home"), feast = node_pos("maria_cana");
  const Color water = GalileiaDirector::WATER, wine = GalileiaDirector::WINE;
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<void(const Look&)> check;
  };
  const std::vector<Case> cases = {
      {"cana 1", [&] { restore({{"cana", at(1)}}); },
       [&](const Look& l) {
         EXPECT_EQ(l.maria, feast);
         EXPECT_EQ(l.jars, "000000");
         EXPECT_EQ(l.liquid, water);
       }},
      {"cana 2", [&] { restore({{"cana", at(2)}}, {"talha_1", "talha_3", "carregando_agua"}); },
       [&](const Look& l) {
         EXPECT_EQ(l.jars, "101000");
         EXPECT_TRUE(l.bucket);
         EXPECT_EQ(l.liquid, water);
       }},
      {"cana 4", [&] { restore({{"cana", at(4)}}); },
       [&](const Look& l) {
         EXPECT_EQ(l.maria, feast);
         // All six are full although no talha flag is set: past the filling stage the quest's
         // stage decides, not the single flags.
         EXPECT_EQ(l.jars, "111111");
         EXPECT_EQ(l.liquid, wine);
         EXPECT_FALSE(l.bucket);
       }},
      {"paes 0", [&] { restore({{"paes", at(0)}}); },
       [&](const Look& l) {
         EXPECT_EQ(l.maria, home);
         EXPECT_TRUE(l.crowd);
         EXPECT_TRUE(l.crowd_talk);
         EXPECT_EQ(l.food, "00000");
         EXPECT_FALSE(l.doze);
         EXPECT_EQ(l.multidao, group_pos(0));
       }},
      {"paes 4", [&] { restore({{"paes", at(4)}}, {"grupo_1", "grupo_2"}); },
       [&](const Look& l) {
         EXPECT_EQ(l.food, "11000");
         EXPECT_FALSE(l.doze);
         // Groups 1 and 2 are fed, so the target is the third one, index 2.
         EXPECT_EQ(l.multidao, group_pos(2));
       }},
      {"paes 4 out of order", [&] { restore({{"paes", at(4)}}, {"grupo_3"}); },
       [&](const Look& l) {
         EXPECT_EQ(l.food, "00100");
         EXPECT_EQ(l.multidao, group_pos(0)) << "the first unfed group in order";
       }},
      {"paes done", [&] { restore({{"paes", done(6)}}); },
       [&](const Look& l) {
         // No grupo flag is set here either; a finished quest is enough to show every basket.
         EXPECT_EQ(l.food, "11111");
         EXPECT_TRUE(l.doze);
         EXPECT_TRUE(l.crowd);
       }},
      {"no paes", [&] { restore({{"sermao", at(1)}}); },
       [&](const Look& l) {
         EXPECT_FALSE(l.crowd);
         EXPECT_FALSE(l.crowd_talk);
       }},
      {"ovelha 1", [&] { restore({{"ovelha", at(1)}}); },
       [&](const Look& l) {
         EXPECT_FALSE(l.sheep_follows);
         EXPECT_EQ(l.sheep_home, node_pos("ovelha_home"));
       }},
      {"ovelha 2 flag", [&] { restore({{"ovelha", at(2)}}, {"ovelha_seguindo"}); },
       [&](const Look& l) { EXPECT_TRUE(l.sheep_follows); }},
      {"ovelha 2 no flag", [&] { restore({{"ovelha", at(2)}}); },
       [&](const Look& l) {
         // Taken already: it follows, and the shepherd offers his joy.
         EXPECT_TRUE(l.sheep_follows);
         EXPECT_TRUE(game->has_flag("ovelha_seguindo"));
         EXPECT_EQ(game->dialogue_for("pastor"), "pastor_alegria");
       }},
      {"ovelha 1 flag", [&] { restore({{"ovelha", at(1)}}, {"ovelha_seguindo"}); },
       [&](const Look& l) { EXPECT_TRUE(l.sheep_follows); }},
      {"ovelha done", [&] { restore({{"ovelha", done(3)}}); },
       [&](const Look& l) {
         EXPECT_FALSE(l.sheep_follows);
         EXPECT_EQ(l.sheep_home, node_pos("pen_center"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    c.check(look());
  }

  // The crossing: any stage from 2 on resumes ashore at the talk with Simon, and the objective
  // hears of stage 1 at once.
  for (int st : {2, 3, 4}) {
    SCOPED_TRACE(st);
    // Cleared for each round, so that the count below is of this rebuild's signal alone.
    stage_signals.clear();
    game->reset_state();
    game->quests.set("chamado", done(3));
    QuestState q = at(st);
    // A count left over from the storm. Going back to stage 1 has to drop it as well, which the
    // empty counts below check. restore() is not used here because this count and the tracked
    // quest must be in place before the rebuild.
    q.counts["boat_storm"] = 1;
    game->quests.set("tempestade", q);
    game->tracked = "tempestade";
    d->apply_state();
    EXPECT_EQ(game->stage_of("tempestade"), 1);
    EXPECT_TRUE(game->quests.find("tempestade")->counts.empty());
    EXPECT_EQ(count(stage_signals, "tempestade:1"), 1);
    EXPECT_NE(game->objective_text().find(game->quest_def("tempestade")->stages[1].tasks[0].text), std::string::npos);
    const Look l = look();
    EXPECT_EQ(l.boat, loc->boat_start);
    EXPECT_EQ(l.boat_state, "");
    EXPECT_EQ(l.followers.size(), 4u);
  }
  restore({{"tempestade", done(5)}}, {"andar_sobre_aguas"});
  EXPECT_EQ(look().boat, loc->boat_end);
  // With the crossing done, the boat points along the straight line from start to end.
  EXPECT_NEAR(look().boat_yaw, GalileiaDirector::yaw_of(loc->boat_end - loc->boat_start), 1e-5);
  EXPECT_TRUE(s->world->water_walkable());
  // Going back to an unfinished crossing must switch walking on water off again in the world, not
  // only leave the flag unset.
  restore({{"tempestade", at(1)}});
  EXPECT_FALSE(s->world->water_walkable());
}

TEST_F(GalileiaDirectorTest, DesertGloomByDistance) {
  restore({{"deserto", at(1)}});
  const vec3 c = node_pos("deserto_center");
  const struct {
    // Full gloom up to 25 m, none from 60 m, and a straight fall between: (60 - 42.5) / 35 = 0.5.
    float d, gloom;
  } rows[] = {{0.0f, 1.0f}, {25.0f, 1.0f}, {42.5f, 0.5f}, {60.0f, 0.0f}, {90.0f, 0.0f}};
  for (const auto& r : rows) {
    // The factors 0.6 and 0.8 keep the level distance at exactly r.d, since 0.36 + 0.64 = 1. The 3
    // m of height must not count: included, it would make 42.5 m about 42.6 m and the gloom about
    // 0.497, outside the tolerance.
    s->player->teleport(c + vec3(r.d * 0.6f, 3.0f, r.d * 0.8f));
    s->frames(1);
    EXPECT_NEAR(s->sky->desert_target, r.gloom, 1e-4) << r.d;
  }
  // The hero stands at the centre, where the gloom is full, so the zero can come only from the
  // quest's end. The frame after it shows that the distance rule does not raise it again.
  s->player->teleport(c);
  s->frames(1);
  game->complete_quest("deserto");
  EXPECT_FLOAT_EQ(s->sky->desert_target, 0.0f) << "ends wherever the hero stands";
  s->frames(1);
  EXPECT_FLOAT_EQ(s->sky->desert_target, 0.0f);
}

TEST_F(GalileiaDirectorTest, FollowersOfTheCallingFollowAgainAfterALoad) {
  restore({{"chamado", at(1)}});
  EXPECT_TRUE(d->followers.empty());
  EXPECT_EQ(loc->npc("tiago")->mode, "sit");
  // Followers are worked out from the quest's stage: nobody at 1, the first two at 2, all four
  // once it is done.
  restore({{"chamado", at(2)}});
  EXPECT_EQ(d->followers, (Strings{"pedro", "andre"}));
  EXPECT_EQ(loc->npc("joao_ap")->mode, "sit");
  restore({{"chamado", done(3)}});
  EXPECT_EQ(d->followers, (Strings{"pedro", "andre", "tiago", "joao_ap"}));
  restore({});
  EXPECT_TRUE(d->followers.empty());
  EXPECT_EQ(loc->npc("pedro")->mode, "idle");
}

TEST_F(GalileiaDirectorTest, ScenesThatHangOnATimerStartAgainOnLoad) {
  s->player->teleport(node_pos("agua_batismo"));
  restore({{"nazare", done(3)}, {"batismo", at(3)}});
  ASSERT_NE(d->dove(), nullptr);
  ASSERT_NE(d->heaven_beam(), nullptr);
  // The second rebuild must cancel the timer of the first, otherwise the voice would be requested
  // twice. The 4.3 s wait then counts from this call.
  d->apply_state();  // twice in a row: one scene, one request
  seconds(4.3);
  EXPECT_EQ(count(requested, "voz_ceu"), 1);

  requested.clear();
  restore({{"deserto", at(1)}});
  seconds(1.6);
  EXPECT_EQ(count(requested, "tentacoes"), 1);
}

TEST_F(GalileiaDirectorTest, TimersDieWithARebuild) {
  restore({{"batismo", at(2)}});
  s->player->teleport(node_pos("agua_batismo"));
  game->emit_event("reach:agua_batismo");
  ASSERT_EQ(game->stage_of("batismo"), 3);
  // Exactly one timer is waiting here. The rebuild below has to drop it, and the 5 s wait outlasts
  // the 4.3 s by which it would have fired.
  EXPECT_EQ(d->pending_one_shots(), 1u);
  game->new_game();
  d->apply_state();
  EXPECT_EQ(d->dove(), nullptr);
  seconds(5.0);
  EXPECT_EQ(count(requested, "voz_ceu"), 0);

  restore({{"tempestade", at(1)}});
  game->emit_event("talk:pedro");
  // The storm's event is emitted by hand, without a boat under way, to start the panic timer
  // alone. The 2 s wait after the rebuild is longer than its 1.5 s.
  game->emit_event("boat_storm");
  ASSERT_EQ(game->stage_of("tempestade"), 3);
  d->apply_state();
  seconds(2.0);
  EXPECT_EQ(count(requested, "tempestade_panico"), 0);
}

// ------------------------------------------------------------------ the crossing

class GalileiaCrossing : public GalileiaDirectorTest {
 protected:
  // At the quay with these followers; Simon's talk fires the start.
  void board(const Strings& who) {
    restore({{"tempestade", at(1)}});
    // The rebuilt state says nothing of the calling, so it brings no followers, and the test picks
    // exactly who boards.
    for (const std::string& k : who) d->_follow(k);
    // Cleared after the rebuild, so event counts belong to this crossing only.
    events.clear();
    // Simon's crossing dialogue: its effect line, then his talk.
    game->apply_effects({"action:start_boat"});
    game->emit_event("talk:pedro");
  }
};

TEST_F(GalileiaCrossing, FixedStepCrossing) {
  restore({{"tempestade", at(1)}});
  EXPECT_FALSE(s->player->controls_locked());
  board({"pedro", "andre", "tiago", "joao_ap"});
  EXPECT_TRUE(s->player->controls_locked()) << "locked from the first frame";
  // until() counts from 0 at each call, so every time checked below runs from the state before it
  // and not from boarding: 0.7 s to sail, 23.1 s to the storm, then, after the calm, 31.9 s to the
  // arrival and 0.7 s to land.
  const double to_sail = until([&] { return d->boat_state() == "sailing"; }, 2.0);
  EXPECT_NEAR(to_sail, 0.7, 2 * DT);
  EXPECT_TRUE(s->player->is_seated());
  EXPECT_TRUE(s->player->controls_locked());
  EXPECT_NEAR(s->sky->hour(), 17.6, 0.01);

  const double storm_at = until([&] { return d->boat_state() == "storm"; }, 30.0);
  EXPECT_NEAR(storm_at, 23.1, 2 * DT);
  EXPECT_EQ(count(events, "boat_storm"), 1);
  EXPECT_EQ(game->stage_of("tempestade"), 3);
  const double held = d->boat_t();
  const vec3 held_xz = loc->nodes.node<Node3D>("barco")->position();
  seconds(10.0);
  // Compared exactly: progress must stand still while the storm waits, not merely creep.
  EXPECT_EQ(d->boat_t(), held) << "the boat waits for the calm";
  EXPECT_NEAR(loc->nodes.node<Node3D>("barco")->position().x, held_xz.x, 1e-4);
  EXPECT_EQ(count(events, "boat_storm"), 1);

  game->emit_event("interact:acalmar");
  EXPECT_EQ(d->boat_state(), "calm");
  const double to_arrive = until([&] { return d->boat_state() == "arriving"; }, 40.0);
  EXPECT_NEAR(to_arrive, 31.9, 2 * DT);
  const double to_land = until([&] { return count(events, "boat_arrived") > 0; }, 2.0);
  EXPECT_NEAR(to_land, 0.7, 2 * DT);
  // The crew stands beside the landing in the frame of the arrival.
  EXPECT_FALSE(s->player->is_seated());
  EXPECT_NEAR(s->player->global_position().x, loc->gadara_landing.x, 1e-3);
  for (int i = 0; i < 4; ++i) {
    NPC* n = loc->npc(GalileiaDirector::FOLLOWER_ORDER[std::size_t(i)]);
    // The spot depends on the follower's index, so the crew lands in the order of FOLLOWER_ORDER.
    const vec3 q = GalileiaDirector::landing_spot(loc->gadara_landing, i);
    EXPECT_NEAR(n->global_position().x, q.x, 1e-3);
    EXPECT_NEAR(n->global_position().z, q.z, 1e-3);
    EXPECT_TRUE(n->talkable);
    EXPECT_EQ(n->mode, "follow");
  }
  EXPECT_TRUE(d->boat_seated().empty());
  // One more second shows that the arrival is reported once and that the state then returns to
  // empty, which means no crossing is under way.
  seconds(1.0);
  EXPECT_EQ(count(events, "boat_arrived"), 1);
  EXPECT_EQ(d->boat_state(), "");
  EXPECT_TRUE(game->is_done("tempestade"));
}

TEST_F(GalileiaCrossing, CourseLeavesTheChordByTwelveMetresHalfWay) {
  const vec3 a = loc->boat_start, b = loc->boat_end;
  const vec3 mid = (a + b) * 0.5f;
  EXPECT_NEAR(glm::distance(GalileiaDirector::course_point(a, b, 0.5), mid), 12.0f, 1e-3);
  EXPECT_LT(glm::distance(GalileiaDirector::course_point(a, b, 0.0), a), 1e-4f);
  EXPECT_LT(glm::distance(GalileiaDirector::course_point(a, b, 1.0), b), 1e-3f);
  // The side is (b.z - a.z, 0, -(b.x - a.x)), normalised.
  const vec3 side = glm::normalize(vec3(b.z - a.z, 0.0f, -(b.x - a.x)));
  // The distance above would accept a bend to either side; the dot product fixes which. From (0,
  // 0, 0) to (100, 0, 0) the side is (0, 0, -1), so the half-way point lies at (50, 0, -12).
  EXPECT_NEAR(glm::dot(GalileiaDirector::course_point(a, b, 0.5) - mid, side), 12.0f, 1e-3);

  board({});
  until([&] { return d->boat_t() >= 0.3; }, 30.0);
  const vec3 p = loc->nodes.node<Node3D>("barco")->position();
  // Uses the progress really reached, since the step that passes 0.3 goes slightly beyond it.
  // Height is not compared.
  const vec3 want = GalileiaDirector::course_point(a, b, d->boat_t());
  EXPECT_NEAR(p.x, want.x, 1e-3);
  EXPECT_NEAR(p.z, want.z, 1e-3);
}

TEST_F(GalileiaCrossing, SeatingTable) {
  const Strings all = {"pedro", "andre", "tiago", "joao_ap", "mestre_sala"};
  // No one, half a crew, a full one and one too many. Only four followers get a seat, in the order
  // they joined.
  for (int n : {0, 2, 4, 5}) {
    SCOPED_TRACE(n);
    board(Strings(all.begin(), all.begin() + n));
    until([&] { return d->boat_state() == "sailing"; }, 2.0);
    const auto seats = loc->nodes.node_list<Node3D>("barco_seats");
    ASSERT_EQ(int(d->boat_seated().size()), std::min(n, 4));
    for (int i = 0; i < int(d->boat_seated().size()); ++i) {
      const auto& [who, seat] = d->boat_seated()[std::size_t(i)];
      EXPECT_EQ(who.get(), loc->npc(all[std::size_t(i)]));
      // Followers start at seat 1; index 0 of the list is not given to any of them.
      EXPECT_EQ(seat.get(), seats[std::size_t(i + 1)]);
      EXPECT_FALSE(who.get()->talkable);
      // Layer 0 takes a seated follower out of other bodies' collisions, so the crew cannot push
      // against the hero or each other in the boat.
      EXPECT_EQ(who.get()->collision_layer(), 0u);
      EXPECT_EQ(who.get()->mode, "sit");
    }
    s->frames(1);
    for (const auto& [who, seat] : d->boat_seated())
      EXPECT_LT(glm::distance(who.get()->global_position(), seat.get()->global_position()), 1e-3f);
    if (n == 5) {
      EXPECT_EQ(loc->npc("mestre_sala")->mode, "follow") << "no seat: stays ashore following";
      EXPECT_TRUE(loc->npc("mestre_sala")->talkable);
    }
    // A rebuild in mid-crossing must give everyone back their talk, seated or not. It also leaves
    // the shared scene in order for the next crew size.
    d->apply_state();
    for (const std::string& k : all) EXPECT_TRUE(loc->npc(k)->talkable) << k;
  }
}

TEST_F(GalileiaCrossing, CalmLeavesTheCheerAndDropsALatePanic) {
  board({"pedro", "andre"});
  until([&] { return d->boat_state() == "storm"; }, 30.0);
  // The wait has to fall in a narrow window: long enough for the storm to pass 0.55, short enough
  // to stay under the panic's 1.5 s.
  seconds(1.3);  // the storm has risen above the bracing pose's 0.5
  NPC* pedro = loc->npc("pedro");
  // Without the model pack (a tree that did not build it) characters have no animation players.
  AnimationPlayer* anim = pedro->model ? pedro->model->anim : nullptr;
  if (!anim) std::printf("no model pack: the followers' poses are not checked\n");
  ASSERT_GT(s->sky->storm, 0.55f);
  if (anim) EXPECT_EQ(anim->current_animation(), "Blocking");
  game->emit_event("interact:acalmar");  // before the panic's 1.5 s
  EXPECT_GT(d->cheer_left(), 0.0);
  // The storm eases for a while above 0.5; the cheer plays through it.
  s->frames(6);
  EXPECT_GT(s->sky->storm, 0.5f);
  if (anim) EXPECT_EQ(anim->current_animation(), "Cheer");
  // An empty name means that the director leaves the animation alone. If it named the bracing pose
  // here, that would cut the cheer off while the storm is still above 0.5.
  EXPECT_EQ(GalileiaDirector::seated_anim(0.9f, true), "") << "no pose asserted while cheering";
  EXPECT_EQ(GalileiaDirector::seated_anim(0.9f, false), "Blocking");
  EXPECT_EQ(GalileiaDirector::seated_anim(0.4f, false), "Sit_Floor_Idle");
  // This takes the time since the storm broke to 2.4 s, well past 1.5 s, so a panic that had not
  // been dropped would have shown up.
  seconds(1.0);
  EXPECT_EQ(count(requested, "tempestade_panico"), 0);
  seconds(GalileiaDirector::CHEER_TIME);
  EXPECT_LE(d->cheer_left(), 0.0);
}

TEST_F(GalileiaCrossing, AFollowingSheepStaysAshore) {
  restore({{"tempestade", at(1)}, {"ovelha", at(2)}}, {"ovelha_seguindo"});
  Sheep* sh = loc->nodes.node<Sheep>("ovelha_sheep");
  ASSERT_EQ(sh->follow.get(), s->player);
  // It has followed the hero to the quay.
  sh->set_global_position(s->player->global_position() + vec3(1.5f, 0.0f, -1.5f));
  seconds(2.0);
  // board() cannot be used here: its restore would wipe the sheep's quest and flag.
  game->apply_effects({"action:start_boat"});
  game->emit_event("talk:pedro");
  until([&] { return d->boat_state() == "sailing"; }, 2.0);
  EXPECT_EQ(sh->follow.get(), nullptr);
  EXPECT_TRUE(d->sheep_ashore());
  const vec3 shore = sh->global_position();
  seconds(8.0);
  const vec3 now = sh->global_position();
  // Eight seconds of sailing, and the sheep may have strayed a few metres but not trailed the
  // boat. Only the level distance is measured; the ground height below tells land from water.
  EXPECT_LT(glm::distance(vec2(now.x, now.z), vec2(shore.x, shore.z)), 4.0f);
  EXPECT_GT(s->world->get_height(now.x, now.z), World::WATER_LEVEL) << "ashore";
  EXPECT_GT(glm::distance(now, loc->nodes.node<Node3D>("barco")->global_position()), 10.0f) << "left behind";
  until([&] { return d->boat_state() == "storm"; }, 30.0);
  game->emit_event("interact:acalmar");
  until([&] { return d->boat_state().empty(); }, 40.0);
  EXPECT_EQ(sh->follow.get(), s->player) << "rejoins at the landing";
  EXPECT_LT(glm::distance(sh->global_position(), s->player->global_position()), 4.0f);
}

TEST_F(GalileiaDirectorTest, AFollowingSheepComesAlongOnATrip) {
  restore({{"ovelha", at(2)}}, {"ovelha_seguindo"});
  Sheep* sh = loc->nodes.node<Sheep>("ovelha_sheep");
  ASSERT_EQ(sh->follow.get(), s->player);
  // With its own movement off, the sheep stays exactly where the trip puts it, so its position can
  // be compared without a tolerance.
  sh->set_process(false);  // it would trot after the hero at once
  sh->set_physics_process(false);
  const vec3 before = s->player->global_position();
  d->start(d->fast_travel("cana"));
  // Stops at the first frame in which the hero has moved, so the sheep must have been brought
  // along by then and not some frames later.
  ASSERT_GE(until([&] { return s->player->global_position() != before; }, 2.0), 0.0);
  EXPECT_EQ(sh->global_position(), s->player->global_position() + vec3(1.5f, 0.0f, 1.5f));
  // One left at home stays there.
  restore({{"ovelha", at(0)}});
  // Switched off again after the rebuild, so that wandering at home cannot be mistaken for being
  // taken on the trip.
  sh->set_process(false);
  sh->set_physics_process(false);
  const vec3 home = sh->global_position();
  const vec3 from = s->player->global_position();
  d->start(d->fast_travel("nazare"));
  ASSERT_GE(until([&] { return s->player->global_position() != from; }, 2.0), 0.0);
  EXPECT_EQ(sh->global_position(), home);
}

TEST_F(GalileiaDirectorTest, PlacesAndHooksNameOnlyContentThatExists) {
  const ContentLoad load = load_phase_content(lum_test::kGameData / "galileia");
  const PlaceRefs refs = gather_place_refs(*loc, d);
  // Lower bounds on what was gathered. With empty lists the loop below would find no issue and the
  // test would pass without having checked anything.
  EXPECT_GT(refs.points.size(), 15u);
  EXPECT_GT(refs.events.size(), 5u);
  // Each issue becomes its own failure and the loop goes on, so one run lists all the names that
  // do not resolve.
  for (const ContentIssue& i : check_place_refs(load.content, refs, "galileia places")) ADD_FAILURE() << format_issue(i);
}

}  // namespace
