#pragma once
// The clock and the weather of a phase: the hour of the day, sun and moon, storm and desert gloom,
// lightning and rain. Every frame it works out the lighting (sky shader parameters, the two
// directional lights, ambient light, fog, saturation) and hands the night and storm amounts to
// the world's water and the storm to the vegetation.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/node3d.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "game/services.h"

namespace lum {

class World;
class Vegetation;
class DirectionalLight3D;
class Particles3D;
struct Environment;

// What one update works out; the renderer's environment and lights take it from here.
struct SkyLighting {
  vec3 sun_dir{0, 1, 0};   // toward the sun
  vec3 moon_dir{0, -1, 0};  // toward the moon
  float day = 1.0f;
  float sunset = 0.0f;
  float flicker = 0.0f;
  bool sun_visible = true;
  float sun_energy = 0.0f;
  vec3 sun_color{1.0f};
  bool moon_visible = false;
  float moon_energy = 0.0f;
  float ambient_energy = 1.0f;
  vec3 ambient_color{0.3f};       // the flat part of the ambient light
  float ambient_sky_share = 0.85f;  // how much of the ambient comes from the sky instead
  vec3 horizon{0.72f, 0.86f, 0.97f};  // also the fog's light colour
  float fog_density = 0.0028f;
  float saturation = 1.05f;
  float cloud_coverage = 0.4f;
};

// Settings that follow the graphics level.
struct SkyQuality {
  bool sun_shadows = true;
  int shadow_splits = 4;
  float shadow_distance = 140.0f;
  bool glow = true;
  float fog_extra = 0.0f;
  bool sky_realtime = true;
  int rain_particles = 2200;
  bool edge_aa = true;  // the edge-smoothing post pass
};

class SkySystem : public Node3D, public QualityListener, public SkyClockService {
 public:
  static constexpr double DAY_LENGTH = 1080.0;
  static inline const vec3 MOON_COLOR{0.62f, 0.72f, 1.0f};

  explicit SkySystem(std::string name = "Sky");
  ~SkySystem() override;

  // --- clock
  double time_of_day = 7.5;
  double time_scale = 1.0;
  bool paused = false;
  double get_time() const { return time_of_day; }
  // The hour the phase save keeps.
  double hour() const override { return time_of_day; }
  void set_time(double h);
  std::string time_text() const;
  std::string period_name() const;
  bool is_night() const;

  // --- weather
  float storm = 0.0f;
  float desert_gloom = 0.0f;
  float storm_target = 0.0f;
  float storm_speed = 0.25f;
  float desert_target = 0.0f;
  void set_storm(float target, float speed = 0.25f);
  void set_desert_gloom(float v) { desert_target = v; }
  // One bolt: the flash jumps to full now.
  void lightning() { flash_ = 1.0f; }
  float flash() const { return flash_; }
  double time_to_next_bolt() const { return next_bolt_; }

  // --- rain
  Weak<Node3D> follow;
  Weak<Node3D> rain_anchor;
  bool rain_blocked = false;
  bool raining() const { return raining_; }
  // Where the emitter stands (16 m above its anchor once it has had one).
  vec3 rain_position() const { return rain_position_; }

  // --- neighbours fed every frame
  Weak<World> world;
  Weak<Vegetation> vegetation;

  void apply_quality(const std::string& level) override;
  const SkyQuality& quality() const { return quality_; }
  float fog_extra() const { return quality_.fog_extra; }

  const SkyLighting& lighting() const { return lighting_; }
  const std::shared_ptr<Material>& sky_material() const { return sky_material_; }
  // The scene's environment (installed by the sky), the two lights and the rain emitter.
  const std::shared_ptr<Environment>& environment() const { return environment_; }
  DirectionalLight3D* sun() const { return sun_; }
  DirectionalLight3D* moon() const { return moon_; }
  Particles3D* rain() const { return rain_; }

  void enter_tree() override;
  void process(double dt) override;
  // Works out the lighting from the hour and the weather and hands it on.
  void update();

 private:
  void build();
  static Transform3D light_transform(const vec3& dir);

  void build_rain();

  std::shared_ptr<Material> sky_material_;
  std::shared_ptr<Environment> environment_;
  DirectionalLight3D* sun_ = nullptr;
  DirectionalLight3D* moon_ = nullptr;
  Particles3D* rain_ = nullptr;
  SkyLighting lighting_;
  SkyQuality quality_;
  Rng rng_;
  float flash_ = 0.0f;
  double next_bolt_ = 4.0;
  bool raining_ = false;
  vec3 rain_position_{0.0f};
  bool built_ = false;
};

}  // namespace lum
