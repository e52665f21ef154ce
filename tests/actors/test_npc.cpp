// Interaction objects and characters: uses and their events, talking, following, walks,
// resting and hiding by distance, the name label.

#include <cmath>

#include "actors/actor_util.h"
#include "actors/actors_fixture.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/label3d.h"

using namespace lum;
using lum_test::ActorTest;

namespace {
float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

// ------------------------------------------------------------------ Interactable

class InteractableTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    hero = make_player(vec3(0.0f, 0.0f, 0.0f));
    game->flags_changed.connect([this] { events.push_back("flags"); });
  }
  Interactable* add(std::unique_ptr<Interactable> t) { return scene->add_child(std::move(t)); }
  Player* hero = nullptr;
};

TEST_F(InteractableTest, Defaults) {
  auto* t = add(Interactable::make("poco", "Tirar água"));
  EXPECT_EQ(t->name(), "I_poco");
  EXPECT_EQ(t->prompt, "Tirar água");
  EXPECT_EQ(t->get_prompt(), std::optional<std::string>("Tirar água"));
  EXPECT_EQ(t->condition, "always");
  EXPECT_FLOAT_EQ(t->interact_radius, 2.6f);
  EXPECT_EQ(t->anim, "Interact");
  EXPECT_TRUE(t->is_in_group("interactable"));
  EXPECT_TRUE(t->can_interact());
  EXPECT_EQ(Interactable().prompt, "Interagir");
  // Two uses: two events.
  t->interact(hero);
  t->interact(hero);
  EXPECT_EQ(events, (std::vector<std::string>{"interact:poco", "interact:poco"}));
}

TEST_F(InteractableTest, ConditionsCloseAndOpen) {
  auto* t = add(Interactable::make("lamparina", "Acender", "!flag:lamparina_acesa"));
  t->fx = {"flag:lamparina_acesa"};
  EXPECT_TRUE(t->can_interact());
  t->interact(hero);
  EXPECT_FALSE(t->can_interact());
  // Effects come before the event.
  EXPECT_EQ(events, (std::vector<std::string>{"flags", "interact:lamparina"}));
  auto* never = add(Interactable::make("fechado", "Nada", "never"));
  EXPECT_FALSE(never->can_interact());
}

TEST_F(InteractableTest, EventReplacesTheDefaultAndEffectsRepeat) {
  auto* t = add(Interactable::make("cesto", "Pegar"));
  t->event = "coletar:pao";
  t->fx = {"virtue:fe:1"};
  t->interact(hero);
  t->interact(hero);
  EXPECT_EQ(std::count(events.begin(), events.end(), "coletar:pao"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "interact:cesto"), 0);
  EXPECT_EQ(game->virtue("fe"), 2);
}

TEST_F(InteractableTest, DialogueEndsTheUseInOrder) {
  auto* t = add(Interactable::make("poco", "Olhar"));
  t->dialogue = "d_poco";
  t->fx = {"flag:viu_poco"};
  t->interact(hero);
  EXPECT_EQ(requests, std::vector<std::string>{"d_poco"});
  EXPECT_TRUE(events.empty());  // nothing until the dialogue has ended
  finish_dialogue();
  EXPECT_EQ(events, (std::vector<std::string>{"flags", "interact:poco", "dialog:d_poco"}));
  // An unknown dialogue: the request is ignored and nothing follows.
  events.clear();
  t->dialogue = "nao_existe";
  t->interact(hero);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(events.empty());
}

TEST_F(InteractableTest, GestureOnTheHero) {
  auto* t = add(Interactable::make("poco", "Usar"));
  ASSERT_NE(hero->model, nullptr);
  if (!hero->model->anim || !hero->model->anim->has_animation("Interact")) GTEST_SKIP() << "no clips";
  t->interact(hero);
  EXPECT_EQ(hero->model->anim->current_animation(), "Interact");
  hero->model->anim->play("Idle", 0.0f);
  t->anim.clear();
  t->interact(hero);
  EXPECT_EQ(hero->model->anim->current_animation(), "Idle");
}

// ------------------------------------------------------------------ NPC

class NpcTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    make_world();
    hero = make_player(vec3(0.0f, 1.0f, 0.0f));
    steps(5);
  }
  NPC* npc(const std::string& id, const vec3& at, const std::string& mode = "idle") {
    auto n = std::make_unique<NPC>();
    n->npc_id = id;
    n->display_name = "Pedro";
    n->world = world;
    n->mode = mode;
    n->home = at;
    n->set_position(at);
    return scene->add_child(std::move(n));
  }
  Player* hero = nullptr;
};

TEST_F(NpcTest, TalksFacingTheHeroAndThenEmitsTalk) {
  NPC* p = npc("pedro", vec3(0.0f, 1.0f, 2.0f), "wander");
  NPC* twin = npc("pedro", vec3(-2.0f, 1.0f, 0.0f));
  steps(2);
  EXPECT_TRUE(p->can_interact());
  EXPECT_TRUE(p->is_in_group("interactable"));
  EXPECT_FALSE(p->get_prompt().has_value());  // the interface names characters itself
  hero->model->set_yaw(0.0f);
  hero->_scan_interactables();
  ASSERT_EQ(hero->interact_target.get(), p);
  hero->interact_now();
  ASSERT_EQ(requests, std::vector<std::string>{"d_pedro"});
  ASSERT_TRUE(p->_talk_face.has_value());
  EXPECT_NEAR(*p->_talk_face, float(PI), 1e-4f);  // toward -z, where the hero stands
  const vec3 at = p->global_position();
  seconds(2.0);
  EXPECT_NEAR(std::abs(p->model->yaw()), float(PI), 0.02f);
  EXPECT_LT(hdist(p->global_position(), at), 0.01f);  // stands still while it talks
  EXPECT_FALSE(p->label->is_visible());                 // no labels during dialogues
  finish_dialogue();
  EXPECT_FALSE(p->_talk_face.has_value());
  EXPECT_EQ(events, (std::vector<std::string>{"talk:pedro", "dialog:d_pedro"}));
  // The same id shares rules and event.
  twin->interact(hero);
  finish_dialogue();
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2], "talk:pedro");
}

TEST_F(NpcTest, WithoutAMatchingRuleOrSwitchedOffItCannotTalk) {
  NPC* quiet = npc("calado", vec3(1.0f, 1.0f, 1.0f));
  NPC* unknown = npc("ninguem", vec3(-1.0f, 1.0f, 1.0f));
  NPC* off = npc("pedro", vec3(0.0f, 1.0f, 1.5f));
  off->talkable = false;
  steps(2);
  EXPECT_FALSE(quiet->can_interact());
  EXPECT_FALSE(unknown->can_interact());
  EXPECT_FALSE(off->can_interact());
  hero->_scan_interactables();
  EXPECT_EQ(hero->interact_target.get(), nullptr);
  // Made not talkable before entering, a character never joins the group.
  auto n = std::make_unique<NPC>();
  n->talkable = false;
  EXPECT_FALSE(scene->add_child(std::move(n))->is_in_group("interactable"));
}

TEST_F(NpcTest, FollowSlots) {
  hero->model->set_yaw(0.0f);  // facing +z: behind is -z, the hero's left is +x
  const vec3 h = hero->global_position();
  NPC* n = npc("pedro", vec3(20, 1, 20));
  struct Case {
    int index;
    vec3 offset;
  };
  for (Case c : {Case{0, {1.1f, 0, -2.2f}}, Case{1, {-1.1f, 0, -2.2f}}, Case{2, {1.1f, 0, -3.8f}},
                 Case{5, {-1.1f, 0, -5.4f}}}) {
    n->follow_index = c.index;
    const vec3 p = n->_follow_point(hero);
    EXPECT_LT(glm::length(p - (h + c.offset)), 1e-4f) << c.index;
  }
  hero->model->set_yaw(float(PI) / 2.0f);  // facing +x: slot 0 is behind (-x) and to the left (-z)
  n->follow_index = 0;
  EXPECT_LT(glm::length(n->_follow_point(hero) - (h + vec3(-2.2f, 0, -1.1f))), 1e-4f);
}

TEST(FollowLine, ASlotBetweenTheCameraAndTheHeroStepsAside) {
  // The hero at the origin, the camera 5 m behind him on +z: the wedge is 0.9 m either side at
  // the hero and 3 m at the camera; its side axis points to -x.
  const vec3 hero(0.0f), cam(0.0f, 2.0f, 5.0f);
  const float at_row0 = 0.9f + 2.1f * 2.2f / 5.0f;
  struct Case {
    vec3 slot;
    float side;
    vec3 want;
  };
  for (Case c : {Case{{1.1f, 0, 2.2f}, 1, {at_row0, 0, 2.2f}},  // out to the side it stands on
                 Case{{-1.1f, 0, 5.4f}, 1, {-3.0f, 0, 5.4f}},   // at the camera: 3 m
                 Case{{0.0f, 0, 2.2f}, 1, {-at_row0, 0, 2.2f}},  // on the line: the given side
                 Case{{0.0f, 0, 2.2f}, -1, {at_row0, 0, 2.2f}},
                 Case{{1.1f, 0, 7.0f}, 1, {1.1f, 0, 7.0f}},   // behind the camera: unseen
                 Case{{3.5f, 0, 2.2f}, 1, {3.5f, 0, 2.2f}},   // already clear
                 Case{{0.3f, 0, 0.4f}, 1, {0.3f, 0, 0.4f}},   // at the hero's back
                 Case{{1.1f, 0, -2.2f}, 1, {1.1f, 0, -2.2f}}}) {  // ahead of him
    const vec3 got = actor::out_of_view_line(c.slot, hero, cam, c.side);
    EXPECT_LT(glm::length(got - c.want), 1e-4f) << c.slot.x << "," << c.slot.z << " side " << c.side;
  }
  // A camera on the hero gives no line to keep clear.
  EXPECT_EQ(actor::out_of_view_line(vec3(0.2f, 0, 1.0f), hero, vec3(0.1f, 3.0f, 0.2f), 1.0f), vec3(0.2f, 0, 1.0f));
}

TEST_F(NpcTest, AFollowerWalksOutOfTheCamerasLineToTheHero) {
  hero->model->set_yaw(0.0f);  // facing +z: the files form on -z
  hero->yaw = float(PI);       // the camera looks along +z, from behind his back
  steps(2);
  const vec3 h = hero->global_position();
  NPC* f = npc("pedro", world->ground(h.x + 1.1f, h.z - 6.0f) + vec3(0, 0.05f, 0), "follow");
  f->set_mode("follow");
  seconds(4.0);
  const vec3 cam = hero->camera->global_position();
  ASSERT_LT(cam.z, h.z - 2.0f);
  const vec3 at = f->global_position();
  // Near its slot's row, but beside the line, not on it.
  EXPECT_NEAR(at.z, h.z - 2.2f, 1.3f);
  EXPECT_GT(std::abs(at.x - h.x), 1.5f);
}

TEST_F(NpcTest, FollowSpeedsByDistance) {
  hero->model->set_yaw(0.0f);
  const vec3 slot = hero->global_position() + vec3(1.1f, 0.0f, -2.2f);
  struct Case {
    float behind;  // metres behind the slot (along -z)
    float speed;   // -1: set down at the slot in one step
  };
  for (Case c : {Case{50.0f, -1.0f}, Case{10.0f, 9.0f}, Case{2.0f, 2.4f}, Case{1.0f, 0.0f}}) {
    NPC* f = npc("pedro", world->ground(slot.x, slot.z - c.behind) + vec3(0, 0.05f, 0), "follow");
    f->set_mode("follow");
    EXPECT_EQ(f->collision_layer(), 0u);
    tree->step_fixed();
    if (c.speed < 0.0f) {
      EXPECT_LT(hdist(f->global_position(), slot), 0.05f);
    } else {
      EXPECT_NEAR(glm::length(vec2(f->velocity.x, f->velocity.z)), c.speed, 0.02f) << c.behind;
    }
    scene->remove_child(f);
  }
  // Standing near its slot, a follower turns to the hero.
  NPC* f = npc("pedro", world->ground(slot.x, slot.z - 1.0f), "follow");
  f->model->set_yaw(float(PI));
  seconds(3.0);
  const vec3 to_hero = hero->global_position() - f->global_position();
  EXPECT_NEAR(f->model->yaw(), std::atan2(to_hero.x, to_hero.z), 0.05f);
  f->set_mode("idle");
  EXPECT_EQ(f->collision_layer(), 4u);
}

TEST_F(NpcTest, FollowerStopsAtDeepWaterUnlessWalkingOnIt) {
  // A leader out on the lake (the hero itself would be carried back ashore).
  auto* leader = scene->add<Node3D>("Leader");
  leader->set_position(vec3(40.0f, 0.0f, 0.0f));
  game->player = leader;
  NPC* f = npc("pedro", world->ground(24.0f, 0.0f), "follow");
  f->set_mode("follow");
  seconds(5.0);
  EXPECT_GE(world->get_height(f->global_position().x, f->global_position().z), World::DEEP_WATER);
  game->set_flag("andar_sobre_aguas");
  seconds(3.0);
  EXPECT_GT(f->global_position().x, 30.0f);
}

TEST_F(NpcTest, SittingCharacterWalksAndSitsAgain) {
  NPC* s = npc("pedro", vec3(3.0f, 1.0f, 0.0f), "sit");
  steps(2);
  if (s->model->anim) {
    EXPECT_EQ(s->model->current, "Sit_Floor_Idle");
  }
  int calls = 0;
  s->walk_to(vec3(3.0f, 1.0f, 6.0f), 2.0f, [&] { ++calls; });
  seconds(0.5);
  EXPECT_NEAR(s->velocity.z, 2.0f, 0.05f);
  if (s->model->anim) {
    EXPECT_EQ(s->model->current, "Walking_A");
  }
  seconds(4.0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(s->has_move_target);
  EXPECT_LT(hdist(s->global_position(), vec3(3.0f, 1.0f, 6.0f)), 0.4f);
  if (s->model->anim) {
    EXPECT_EQ(s->model->current, "Sit_Floor_Idle");
  }
  // Writing false stops a walk without its callback.
  s->walk_to(vec3(3.0f, 1.0f, -6.0f), 2.0f, [&] { ++calls; });
  seconds(0.5);
  s->has_move_target = false;
  seconds(6.0);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(s->global_position().z, 0.0f);
}

TEST_F(NpcTest, RestsFarAwayAndHidesFarther) {
  struct Case {
    float distance;
    const char* mode;
    bool active, visible;
  };
  for (Case c : {Case{50.0f, "wander", true, true}, Case{100.0f, "wander", false, true},
                 Case{160.0f, "wander", false, false}, Case{160.0f, "follow", true, true}}) {
    hero->teleport(vec3(0.0f, 1.0f, 0.0f));
    NPC* n = npc("pedro", vec3(-c.distance, 3.0f, 0.0f), c.mode);  // in the air: an active one falls
    n->set_mode(c.mode);
    const vec3 at = n->global_position();
    tree->step_fixed();
    EXPECT_EQ(n->is_active(), c.active) << c.distance << c.mode;
    EXPECT_EQ(n->is_visible(), c.visible) << c.distance << c.mode;
    if (n->model->anim) {
      EXPECT_EQ(n->model->anim->is_active(), c.active);
    }
    if (!c.active) {
      seconds(3.0);
      EXPECT_EQ(n->global_position(), at);  // frozen: not even falling
    }
    scene->remove_child(n);
  }
}

TEST_F(NpcTest, NameLabelWithinNineMetres) {
  NPC* n = npc("pedro", vec3(0.0f, 1.0f, 8.5f));
  tree->step_fixed();
  ASSERT_NE(n->label, nullptr);
  EXPECT_EQ(n->label->text(), "Pedro");
  EXPECT_TRUE(n->label->is_visible());
  n->place(vec3(0.0f, 1.0f, 9.5f), 1.0f);
  EXPECT_FLOAT_EQ(n->model->yaw(), 1.0f);
  tree->step_fixed();
  EXPECT_FALSE(n->label->is_visible());
  auto quiet = std::make_unique<NPC>();
  quiet->display_name = "Sem nome";
  quiet->show_name = false;
  EXPECT_EQ(scene->add_child(std::move(quiet))->label, nullptr);
}

TEST_F(NpcTest, WanderersStrollAboutHome) {
  NPC* w = npc("pedro", vec3(-20.0f, 1.0f, -20.0f), "wander");
  w->wander_radius = 4.0f;
  float far = 0.0f, top = 0.0f;
  for (int i = 0; i < 60 * 30; ++i) {
    tree->step_fixed();
    far = std::max(far, hdist(w->global_position(), w->home));
    top = std::max(top, glm::length(vec2(w->velocity.x, w->velocity.z)));
  }
  EXPECT_GT(far, 0.3f);                         // it went somewhere
  EXPECT_LE(far, w->wander_radius + 0.6f);      // goals lie within the radius (arrival within 0.5 m)
  EXPECT_NEAR(top, 1.3f, 0.02f);                // at a stroll
}

// Every character draws its skinned parts as one merged figure, also one that enters hidden
// (a crowd shown later), and the merged surfaces glow as the parts' shared materials do,
// whichever character of the look sets the glow.
TEST_F(NpcTest, CharactersDrawMergedAndGlowAsTheirParts) {
  const struct {
    const char* what;
    CharacterSpec spec;
    bool enters_hidden;
  } cases[] = {{"own head", Characters::pedro(), false},
               {"transplanted head, entering hidden", Characters::abraao(), true},
               {"hooded with a cape", Characters::sara(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* group = scene->add<Node3D>("Grupo");
    group->set_visible(!c.enters_hidden);
    auto made = std::make_unique<NPC>();
    made->spec = c.spec;
    made->world = world;
    NPC* n = group->add_child(std::move(made));
    ASSERT_TRUE(n->model);
    SkinnedMeshInstance3D* merged = n->model->merged();
    ASSERT_TRUE(merged);
    group->show();
    int drawn_skinned = 0;
    std::vector<Material*> part_mats;
    n->walk([&](Node* x) {
      auto* sm = dynamic_cast<SkinnedMeshInstance3D*>(x);
      if (!sm) return;
      drawn_skinned += sm->is_visible_in_tree();
      if (sm != merged)
        for (std::size_t i = 0; i < sm->mesh->surfaces.size(); ++i) part_mats.push_back(sm->material_for(i).get());
    });
    EXPECT_EQ(drawn_skinned, 1);
    EXPECT_TRUE(merged->is_visible_in_tree());
    // A twin of the same look drawn part by part shares the parts' materials.
    auto* twin = scene->add<CharacterModel>("Gemeo");
    twin->setup(c.spec);
    const struct {
      CharacterModel* who;
      float glow;
    } steps_[] = {{n->model, 0.3f}, {twin, 0.55f}, {twin, 0.0f}};
    for (const auto& s : steps_) {
      s.who->set_glow(s.glow, Color(1.0f, 0.9f, 0.7f, 1.0f));
      for (Material* m : part_mats) EXPECT_FLOAT_EQ(m->get_or<float>("glow", -1.0f), s.glow);
      for (std::size_t i = 0; i < merged->mesh->surfaces.size(); ++i) {
        EXPECT_FLOAT_EQ(merged->material_for(i)->get_or<float>("glow", -1.0f), s.glow) << i;
        EXPECT_EQ(merged->material_for(i)->get_or<vec4>("glow_color", vec4(0.0f)), vec4(1.0f, 0.9f, 0.7f, 1.0f));
      }
    }
    // Another character of the look, merged after the glow, draws with it too.
    twin->set_glow(0.4f);
    auto again = std::make_unique<NPC>();
    again->spec = c.spec;
    NPC* second = scene->add_child(std::move(again));
    ASSERT_TRUE(second->model->merged());
    for (std::size_t i = 0; i < second->model->merged()->mesh->surfaces.size(); ++i)
      EXPECT_FLOAT_EQ(second->model->merged()->material_for(i)->get_or<float>("glow", -1.0f), 0.4f);
    twin->set_glow(0.0f);
    for (Node* x : {static_cast<Node*>(group), static_cast<Node*>(twin), static_cast<Node*>(second)})
      auto gone = x->parent()->remove_child(x);
  }
}
