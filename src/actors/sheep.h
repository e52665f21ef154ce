#pragma once
// The plain flock animal: the shared sheep mesh on a node without collision that wanders
// about its home or trails one leader at a short distance.

#include <memory>

#include "engine/core/node3d.h"
#include "engine/core/random.h"

namespace lum {

class Mesh;
class MeshInstance3D;
class World;

class Sheep : public Node3D {
 public:
  static constexpr float HIDE_RANGE = 110.0f;

  explicit Sheep(std::string name = "Sheep");
  ~Sheep() override;

  Weak<World> world;
  vec3 home{0.0f};
  float wander_radius = 7.0f;
  Weak<Node3D> follow;
  float follow_dist = 1.8f;

  // The one mesh every sheep wears, built by the first that enters a scene.
  static const std::shared_ptr<Mesh>& shared_mesh();
  float current_speed() const { return speed_; }
  // The speed it wanted in the last frame (before smoothing).
  float wanted_speed() const { return want_; }
  MeshInstance3D* body() const { return body_; }
  const vec3& wander_goal() const { return goal_; }

  void ready() override;
  void process(double dt) override;

 private:
  Rng rng_;
  vec3 goal_{0.0f};
  float wait_ = 0.0f;
  float speed_ = 0.0f;
  float want_ = 0.0f;
  double t_ = -1.0;
  MeshInstance3D* body_ = nullptr;
};

}  // namespace lum
