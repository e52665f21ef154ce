#pragma once
// A wild quail: it wanders about the centre of its flock, pecks while it stands, and runs off
// from a running hero. The life layer catches it with a hunting net, hiding it and stopping its
// update until it comes back.

#include <memory>

#include "engine/core/node3d.h"
#include "engine/core/random.h"

namespace lum {

class Mesh;
class MeshInstance3D;
class World;

class Quail : public Node3D {
 public:
  static constexpr float FREEZE_RANGE = 120.0f;
  static constexpr float SCARE_RANGE = 4.0f;
  static constexpr float FLEE_SPEED = 3.2f;
  static constexpr float WALK_SPEED = 1.1f;
  // A hero in run mode who stands still (the always-run setting, or the sprint key held) is
  // not running at the birds: only one moving faster than this scares them.
  static constexpr float HERO_MOVING = 0.5f;

  explicit Quail(std::string name = "Codorna");
  ~Quail() override;

  Weak<World> world;
  vec3 home{0.0f};
  float wander_radius = 5.0f;

  const vec3& target() const { return target_; }
  float wait() const { return wait_; }
  float speed() const { return speed_; }
  double clock() const { return clock_; }
  MeshInstance3D* body() const { return body_; }
  MeshInstance3D* wing(int i) const { return wings_[i]; }

  void ready() override;
  void process(double dt) override;

 private:
  Rng rng_;
  vec3 target_{0.0f};
  float wait_ = 0.0f;
  float speed_ = 0.0f;
  double clock_ = 0.0;
  int peck_ = 0;  // phase of the pecking, fixed per bird
  MeshInstance3D* body_ = nullptr;
  MeshInstance3D* wings_[2] = {nullptr, nullptr};
};

}  // namespace lum
