#pragma once
// Four-legged animals and birds: plain nodes without collision, one shared mesh each, that
// wander about their home, follow a leader in slots, stand still, or walk a path of points on
// the ground or through the air and call back at its end.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/random.h"

namespace lum {

class MeshInstance3D;
class World;

class Animal : public Node3D {
 public:
  // Multiplies every animal's path speed (directors copy their time multiplier into it).
  static inline double time_scale = 1.0;
  static constexpr float DEFAULT_SPEED = 2.2f;
  static const std::map<std::string, float>& SPEED();
  static constexpr float HIDE_RANGE = 130.0f;

  explicit Animal(std::string name = "Animal");
  ~Animal() override;

  std::string species = "ovelha";
  bool female = false;
  Weak<World> world;
  vec3 home{0.0f};
  float wander_radius = 4.0f;
  Weak<Node3D> follow;
  int follow_slot = 0;
  bool stalled = false;
  bool bird = false;
  std::vector<vec3> path;
  float path_speed = 2.2f;
  std::function<void()> on_path_done;
  // The wander goal; writable: the animal heads there once its pause ends.
  vec3 _to{0.0f};

  static std::unique_ptr<Animal> make(const std::string& species, bool female, World* world);
  static std::unique_ptr<Animal> make_bird(const Color& colour, const std::string& name);

  void walk_path(const std::vector<vec3>& points, float speed = -1.0f, std::function<void()> done = nullptr);
  bool is_walking_path() const { return !path.empty(); }

  // The slot point behind the leader for follow_slot.
  vec3 slot_point(const Node3D* leader) const;
  float current_speed() const { return speed_; }
  // The speed it wanted in the last frame (before smoothing).
  float wanted_speed() const { return want_; }
  int graze_phase() const { return graze_k_; }
  MeshInstance3D* body() const { return body_; }

  void ready() override;
  void process(double dt) override;

 private:
  void path_step(double dt);
  void bird_frame(double dt);
  void animate();
  void tilt(double dt);
  float ground(float x, float z) const;
  void end_path();

  Rng rng_;
  float wait_ = 0.0f;
  float speed_ = 0.0f;
  float want_ = 0.0f;
  float pitch_ = 0.0f;
  double t_ = -1.0;
  int graze_k_ = 0;
  MeshInstance3D* body_ = nullptr;
  MeshInstance3D* wing_l_ = nullptr;
  MeshInstance3D* wing_r_ = nullptr;
  Color bird_colour_{1.0f};
};

}  // namespace lum
