#pragma once
// Every person of the world other than the hero: a character body with a recoloured model that
// stands, wanders about its home, follows the hero in two files, sits or lies, walks to a point
// on request and talks through the dialogue rules of its id.

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "engine/core/random.h"
#include "engine/physics/character_body.h"

namespace lum {

class CharacterModel;
class Label3D;
class World;

class NPC : public CharacterBody3D, public InteractionTarget {
 public:
  static constexpr float ACTIVE_RANGE = 90.0f;
  static constexpr float VISIBLE_RANGE = 150.0f;
  static constexpr float LABEL_RANGE = 9.0f;

  explicit NPC(std::string name = "NPC");
  ~NPC() override;

  std::string npc_id;
  std::string display_name;
  // A villager's drawn sex, when the places drew one: the generic resident labels of its lines
  // take its form.
  std::optional<bool> female;
  CharacterSpec spec;
  std::string mode = "idle";  // "idle", "wander", "follow", "sit", "lie"
  std::string idle_anim = "Idle";
  vec3 home{0.0f};
  float home_yaw = 0.0f;
  float wander_radius = 5.0f;
  // Ground a wanderer never walks to or through (a view kept open); none by default. One that
  // stands in it walks out at its next walk.
  std::function<bool(vec2)> keep_out;
  int follow_index = 0;
  bool talkable = true;
  bool show_name = true;
  Weak<World> world;
  CharacterModel* model = nullptr;
  Label3D* label = nullptr;

  // A requested walk; writing false to has_move_target stops it without calling on_arrive.
  vec3 move_target{0.0f};
  bool has_move_target = false;
  float move_speed = 2.0f;
  std::function<void()> on_arrive;

  // The yaw toward the speaker during a talk, none otherwise.
  std::optional<float> _talk_face;

  void set_mode(const std::string& m, const std::string& anim = "");
  void walk_to(const vec3& p, float speed = 2.0f, std::function<void()> done = nullptr);
  void place(const vec3& p, std::optional<float> yaw = std::nullopt);
  // Starts a wanderer standing at p; its home stays the centre of its wandering.
  void start_wander_at(const vec3& p);
  // The slot behind the hero for follow_index (the hero's height).
  vec3 _follow_point(const Node3D* player) const;

  bool can_interact() override;
  void interact(Player* player) override;
  void dialogue_finished(const std::string& dialogue_id) override;

  // Resting beyond ACTIVE_RANGE (unless following or walking): the step does nothing more.
  bool is_active() const { return active_; }

  void enter_tree() override;
  void ready() override;
  void physics_process(double dt) override;

 protected:
  // The mode's animation.
  void play_mode_anim();

 private:
  bool _wander_path_ok(const vec3& from, const vec3& to) const;
  Rng rng_;
  float wait_ = 0.0f;
  vec3 goal_{0.0f};
  bool active_ = true;
  vec3 rest_pos_{NAN};
  std::uint64_t rest_gen_ = 0;
};

// The yaw of a leader's character model (the hero's or a character's), 0 without one.
float leader_model_yaw(const Node3D* leader);

}  // namespace lum
