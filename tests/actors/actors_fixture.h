#pragma once
// A scene for the actor tests: a tree with the input hub and a Game over a small phase of its
// own (a few dialogue rules), play running, and optionally a generated test world whose
// heights come from a function. A stand-in dialogue box records requests and can end them the
// way the interface does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/interactable.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/scratch_dir.h"
#include "game/game.h"
#include "world/world_fixture.h"

namespace lum_test {

// Land at +1 west of x = 20, shallow water (-0.5) to x = 30, deep water (-3) beyond.
inline float shore_heights(float x, float) {
  if (x < 20.0f) return 1.0f;
  if (x < 30.0f) return -0.5f;
  return -3.0f;
}

inline lum::PhaseContent actor_content() {
  lum::PhaseContent c;
  auto line = [](const std::string& s, const std::string& t) {
    lum::DialogueLine l;
    l.s = s;
    l.t = t;
    return l;
  };
  c.dialogues.set("d_pedro", {line("Pedro", "Mestre!")});
  c.dialogues.set("d_poco", {line("", "A água é fresca.")});
  c.rules.set("pedro", {{"always", "d_pedro"}});
  c.rules.set("calado", {{"flag:nunca", "d_pedro"}});
  return c;
}

class ActorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lum::Game::set_platform("linux");
    tree = std::make_unique<lum::SceneTree>();
    input = std::make_unique<lum::Input>();
    input->attach(*tree);
    game = lum::Game::install(*tree, {}, lum::Game::Config{scratch_dir(), kNoContent});
    game->set_phase_content("eden", actor_content());
    game->set_phase("eden");
    game->playing = true;
    game->click_to_move = true;
    scene = static_cast<lum::Node3D*>(tree->set_scene(std::make_unique<lum::Node3D>("Main")));
    game->dialogue_requested.connect([this](std::string id, lum::Node* speaker) {
      requests.push_back(id);
      speaker_ = speaker;
      game->in_dialogue = true;
    });
    game->event_emitted.connect([this](std::string ev) { events.push_back(ev); });
  }
  void TearDown() override {
    tree.reset();
    input.reset();
    lum::Game::set_platform("");
  }

  // Generates a test world (land, shallow and deep water by default) in the scene.
  lum::World* make_world(lum::test::PlainWorld::HeightFn fn = shore_heights) {
    auto* w = scene->add<lum::test::PlainWorld>(std::move(fn));
    lum::test::run_generation(*tree, w);
    world = w;
    return w;
  }

  // The hero, in the scene and registered with Game.
  lum::Player* make_player(const lum::vec3& at) {
    auto p = std::make_unique<lum::Player>();
    p->world = world;
    p->set_position(at);
    lum::Player* raw = scene->add_child(std::move(p));
    raw->teleport(at);
    game->player = raw;
    return raw;
  }

  // Ends the open dialogue as the dialogue box does: speaker first, then "dialog:" + id.
  void finish_dialogue() {
    if (requests.empty()) return;
    const std::string id = requests.back();
    if (auto* t = lum::InteractionTarget::of(speaker_.get())) t->dialogue_finished(id);
    game->emit_event("dialog:" + id);
    game->in_dialogue = false;
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) tree->step_fixed();
  }
  void seconds(double s) { steps(int(s * 60.0 + 0.5)); }

  inline static const std::filesystem::path kNoContent = "/nonexistent-content";
  std::unique_ptr<lum::SceneTree> tree;
  std::unique_ptr<lum::Input> input;
  lum::Game* game = nullptr;
  lum::Node3D* scene = nullptr;
  lum::World* world = nullptr;
  std::vector<std::string> requests;
  std::vector<std::string> events;
  lum::Weak<lum::Node> speaker_;
};

}  // namespace lum_test
