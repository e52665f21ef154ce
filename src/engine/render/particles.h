#pragma once
// A CPU particle emitter, drawn as an instanced mesh. Simulated in process(), so it also runs
// (invisibly) headless.

#include <memory>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/visual.h"

namespace lum {

enum class EmissionShape { Point, Box, Sphere };

class Particles3D : public VisualInstance3D {
 public:
  explicit Particles3D(std::string name = "Particles3D");

  int amount() const { return amount_; }
  void set_amount(int n);  // restarts the emitter when it changes
  float lifetime = 1.0f;
  bool one_shot = false;
  float explosiveness = 0.0f;  // 0: births spread over the lifetime; 1: all at once
  bool local_coords = false;   // false: particles keep their world position when the emitter moves

  EmissionShape emission_shape = EmissionShape::Point;
  vec3 emission_box_extents{1.0f};  // half extents
  float emission_sphere_radius = 1.0f;

  vec3 direction{1.0f, 0.0f, 0.0f};  // in the emitter's space
  float spread = 45.0f;              // degrees from the direction
  vec3 gravity{0.0f, -9.8f, 0.0f};   // world space
  float initial_velocity_min = 0.0f, initial_velocity_max = 0.0f;
  float scale_min = 1.0f, scale_max = 1.0f;
  Color color{1.0f};

  // Culling box in the emitter's space.
  AABB visibility_aabb{vec3(-4.0f), vec3(4.0f), true};

  std::shared_ptr<Mesh> draw_mesh;
  std::shared_ptr<Material> material_override;

  bool is_emitting() const { return emitting_; }
  void set_emitting(bool on);  // a one-shot emitter starts a new burst when switched on
  void restart();
  int alive_count() const { return alive_; }

  // Steps the simulation (also called by process()).
  void simulate(double dt);
  void process(double dt) override { simulate(dt); }

  // The live particles: transforms in world space (or the emitter's with local_coords).
  const std::shared_ptr<MultiMesh>& multimesh() const { return mm_; }

  AABB local_aabb() const override { return visibility_aabb; }

 private:
  struct P {
    vec3 pos{0.0f}, vel{0.0f};
    float age = 0.0f, scale = 1.0f;
    bool alive = false;
  };
  void spawn(P& p);

  int amount_ = 8;
  bool emitting_ = true;
  double cycle_ = 0.0;  // time into the current emission cycle
  bool burst_done_ = false;
  std::vector<P> parts_;
  std::shared_ptr<MultiMesh> mm_;
  int alive_ = 0;
  Rng rng_;
};

}  // namespace lum
