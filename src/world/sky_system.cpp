/*
 * Turns the time of day, the storm and the desert gloom into sun, moon, sky, ambient light, fog
 * and rain. The scene nodes are made once, on entering the tree; process then advances the clock
 * and the weather, and update derives all lighting from the current state. Since update keeps no
 * history of its own, set_time and apply_quality call it too and take effect at once. The results
 * are kept in lighting_ and pushed to the lights, the environment, the sky material, and the world
 * and vegetation if they are there.
 */
#include "world/sky_system.h"

#include <cmath>
#include <cstdio>

#include "engine/core/noise.h"
#include "engine/render/environment.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

// The clouds' noise is the same in every scene: built once per run.
std::shared_ptr<Texture> cloud_noise() {
  // The static local runs the lambda on the first call only; later calls share the same texture.
  static std::shared_ptr<Texture> tex = [] {
    Noise n;
    n.set_frequency(0.012);
    n.set_octaves(4);
    const NoiseImage img = seamless_noise_image(n, 512, 512);
    auto image = std::make_shared<Image>(img.width, img.height);
    const auto bytes = img.to_bytes();
    auto& px = image->data();
    // The noise has one byte per pixel and the image four, so each value is copied to red, green
    // and blue with full alpha.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      px[i * 4 + 0] = px[i * 4 + 1] = px[i * 4 + 2] = bytes[i];
      px[i * 4 + 3] = 255;
    }
    auto t = std::make_shared<Texture>(image);
    // The bytes are noise values and not colours, so they must be sampled without sRGB conversion.
    t->srgb = false;
    t->filter = TextureFilter::Linear;
    return t;
  }();
  return tex;
}

vec3 toward(const vec3& a, const vec3& b, float t) { return a + (b - a) * t; }

}  // namespace

SkySystem::SkySystem(std::string name) : Node3D(std::move(name)), rng_(random_seed()) {}

SkySystem::~SkySystem() = default;

void SkySystem::enter_tree() {
  // A node can enter the tree more than once; without this flag each entry would add another set
  // of lights and rain.
  if (built_) return;
  built_ = true;
  build();
}

// The closing update needs the material, lights and rain to exist, and it sets the right light
// before the first frame. It also overwrites several values given here, such as the glow switch
// and the sun's shadow settings, from quality_.
void SkySystem::build() {
  sky_material_ = std::make_shared<Material>("sky");
  sky_material_->set("cloud_noise", cloud_noise());

  environment_ = std::make_shared<Environment>();
  Environment& env = *environment_;
  env.sky_material = sky_material_;
  env.ambient_sky_contribution = 0.85f;
  env.tonemap_exposure = 1.0f;
  env.tonemap_white = 6.0f;
  env.ssao_enabled = true;
  env.ssao_radius = 1.4f;
  env.ssao_intensity = 1.6f;
  env.ssao_power = 1.4f;
  env.glow_enabled = true;
  env.glow_intensity = 0.35f;
  env.glow_bloom = 0.04f;
  env.glow_hdr_threshold = 1.1f;
  env.fog_enabled = true;
  env.fog_sky_affect = 0.0f;
  env.fog_aerial_perspective = 0.35f;
  env.fog_light_energy = 1.0f;
  env.adjustments_enabled = true;
  env.adjustment_contrast = 1.04f;
  add<WorldEnvironment>("Environment", environment_);

  sun_ = add<DirectionalLight3D>("Sun");
  sun_->shadow_enabled = true;
  sun_->shadow_bias = 0.04f;
  sun_->shadow_normal_bias = 1.2f;
  sun_->shadow_blur = 1.5f;
  sun_->shadow_splits = 4;
  sun_->shadow_max_distance = 140.0f;
  sun_->shadow_blend_splits = true;
  sun_->angular_size = 0.8f;
  moon_ = add<DirectionalLight3D>("Moon");
  moon_->color = Color(MOON_COLOR, 1.0f);
  moon_->shadow_enabled = false;

  build_rain();
  add_to_group("quality");
  update();
}

void SkySystem::build_rain() {
  rain_ = add<Particles3D>("Rain");
  rain_->set_amount(2200);
  rain_->lifetime = 1.1f;
  // Drops stay in world space, so those already falling don't slide along when the emitter follows
  // its anchor.
  rain_->local_coords = false;
  rain_->emission_shape = EmissionShape::Box;
  rain_->emission_box_extents = vec3(28.0f, 1.0f, 28.0f);
  rain_->direction = vec3(0.15f, -1.0f, 0.0f);
  rain_->spread = 3.0f;
  rain_->gravity = vec3(0.0f, -20.0f, 0.0f);
  rain_->initial_velocity_min = 16.0f;
  rain_->initial_velocity_max = 20.0f;
  // The box reaches 40 below the emitter. The fastest drop falls about 20 * 1.1 + 0.5 * 20 * 1.1 *
  // 1.1 = 34.1 in its lifetime, so it stays inside.
  rain_->visibility_aabb = AABB{vec3(-40.0f), vec3(-40.0f) + vec3(80.0f, 60.0f, 80.0f), true};
  rain_->draw_mesh = make_box_mesh(vec3(0.025f, 0.7f, 0.025f));
  auto drop = std::make_shared<Material>("unshaded_color");
  drop->set("color", vec4(0.75f, 0.82f, 0.95f, 0.45f));
  drop->blend = BlendMode::Alpha;
  drop->depth_write = false;
  drop->receive_fog = false;
  rain_->material_override = drop;
  rain_->set_emitting(false);
}

// --- clock

void SkySystem::set_time(double h) {
  // Wraps any hour into the day: 25 becomes 1 and -1 becomes 23. The check after it catches a tiny
  // negative value that rounds up to 24 itself.
  time_of_day = fposmod(h, 24.0);
  if (time_of_day >= 24.0) time_of_day = 0.0;
  update();
}

std::string SkySystem::time_text() const {
  const int hours = int(std::trunc(time_of_day));
  // Minutes are cut off, not rounded, so 6.999 reads 06:59. The min below guards against a product
  // that rounds up to 60.
  const int minutes = int(std::trunc((time_of_day - hours) * 60.0));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hours, std::min(minutes, 59));
  return buf;
}

std::string SkySystem::period_name() const {
  const double h = time_of_day;
  if (h < 5.0 || h >= 20.0) return "Noite";
  if (h < 7.0) return "Aurora";
  if (h < 12.0) return "Manhã";
  if (h < 17.5) return "Tarde";
  return "Entardecer";
}

// These limits differ from those of period_name: at 5.2 the period is already "Aurora" but it is
// still night here.
bool SkySystem::is_night() const { return time_of_day < 5.5 || time_of_day > 19.5; }

// Sets only the goal; process moves storm toward it by speed per second. At speed 0.5 a full storm
// takes 2 seconds to build.
void SkySystem::set_storm(float target, float speed) {
  storm_target = std::clamp(target, 0.0f, 1.0f);
  storm_speed = speed;
}

// --- frame

void SkySystem::process(double dt) {
  // One day lasts DAY_LENGTH seconds at time_scale 1. Pausing stops only the clock: weather and
  // lightning go on.
  if (!paused) time_of_day = fposmod(time_of_day + dt * time_scale * 24.0 / DAY_LENGTH, 24.0);
  if (time_of_day >= 24.0) time_of_day = 0.0;

  // Moves by at most step and stops at the target, so a long frame can't overshoot.
  auto approach = [](float v, float target, float step) {
    if (v < target) return std::min(target, v + step);
    return std::max(target, v - step);
  };
  storm = approach(storm, storm_target, float(dt) * storm_speed);
  desert_gloom = approach(desert_gloom, desert_target, float(dt) * 0.5f);

  // The countdown to the next bolt runs only in a heavy storm and keeps its remainder when the
  // storm eases. After a bolt the next comes 2.5 to 7 seconds later, while the flash fades in
  // about 0.3 seconds.
  if (storm > 0.55f) {
    next_bolt_ -= dt;
    if (next_bolt_ <= 0.0) {
      flash_ = 1.0f;
      next_bolt_ = rng_.randf_range(2.5, 7.0);
    }
  }
  flash_ = std::max(0.0f, flash_ - float(dt) * 3.2f);
  update();
}

Transform3D SkySystem::light_transform(const vec3& dir) {
  // dir points to the light and the light looks the other way. Near the vertical the usual up
  // would be almost parallel to it and give no stable orientation, so another axis is used.
  const vec3 up = std::abs(dir.y) >= 0.98f ? vec3(0, 0, -1) : vec3(0, 1, 0);
  return Transform3D::looking_at(vec3(0.0f), -dir, up);
}

void SkySystem::update() {
  SkyLighting& L = lighting_;
  const float t = float(time_of_day);
  // The angle is 0 at 6:00, a quarter turn at noon and a half turn at 18:00, so the sun's height
  // crosses zero at 6 and 18.
  const float a = (t - 6.0f) / 12.0f * float(PI);
  vec3 s = glm::normalize(vec3(-std::cos(a), 0.92f * std::sin(a), 0.38f));
  s = rot_y(deg_to_rad(-25.0f)) * s;
  // Roughly opposite the sun, so the moon climbs as the sun sinks.
  const vec3 m = glm::normalize(vec3(-0.9f * s.x, -s.y, -0.9f * s.z + 0.25f));
  L.sun_dir = s;
  L.moon_dir = m;
  L.day = smoothstep(-0.14f, 0.22f, s.y);
  // Peaks at 1 with the sun on the horizon, before or after noon alike, and is gone once its
  // height passes a third either way.
  L.sunset = std::clamp(1.0f - 3.0f * std::abs(s.y), 0.0f, 1.0f);
  L.flicker = flash_ * (0.6f + 0.4f * std::sin(40.0f * flash_));
  L.cloud_coverage = 0.4f + 0.1f * desert_gloom;

  if (sky_material_) {
    sky_material_->set("sun_dir", s);
    sky_material_->set("moon_dir", m);
    sky_material_->set("storm", storm);
    sky_material_->set("flash", L.flicker);
    sky_material_->set("cloud_coverage", L.cloud_coverage);
  }

  const float sun_up = smoothstep(-0.04f, 0.18f, s.y);
  L.sun_visible = sun_up > 0.001f;
  L.sun_energy = sun_up * 1.35f * (1.0f - 0.65f * storm) * (1.0f - 0.3f * desert_gloom);
  L.sun_color = toward(vec3(1.0f, 0.62f, 0.38f), vec3(1.0f, 0.96f, 0.88f), std::clamp(3.0f * s.y, 0.0f, 1.0f));

  const float moon_up = smoothstep(-0.02f, 0.2f, m.y) * (1.0f - L.day);
  L.moon_visible = moon_up > 0.001f;
  L.moon_energy = moon_up * 0.32f * (1.0f - 0.7f * storm);

  // Around sunrise and sunset the sun grazes the ground and the moon is down: without help the
  // flat ground falls into a murky trough between the two lights. The glowing horizon lights it
  // instead, warm, so sand reads rose-brown rather than olive.
  const float night = (1.0f - L.day) * (1.0f - L.sunset);
  L.ambient_energy = (lerp(0.38f, 1.0f, L.day) + 0.45f * L.sunset + 0.2f * night) * (1.0f - 0.3f * storm) + 1.5f * L.flicker;
  L.ambient_color = toward(vec3(0.3f), vec3(0.7f, 0.5f, 0.4f), L.sunset * (1.0f - storm));
  // At night the dark horizon leaves the sky's light to up-facing surfaces, and the high moon
  // lights the ground far more than walls: walls went black beside bright ground. A cool flat
  // fill (the moonlight scattered off the ground and walls around), a little stronger, takes over
  // most of the sky's share, so walls read under the moon from every side.
  L.ambient_color = toward(L.ambient_color, vec3(0.42f, 0.46f, 0.58f), night);
  // The share is 0.85 by clear day, 0.45 with the sun on the horizon and 0.2 in deep night.
  L.ambient_sky_share = 0.85f - 0.4f * L.sunset - 0.65f * night;

  // The order of the blends matters, as each covers the ones before: a full storm hides the sunset
  // tint entirely, and full desert gloom hides the storm's grey.
  vec3 hz = toward(vec3(0.06f, 0.09f, 0.2f), vec3(0.72f, 0.86f, 0.97f), L.day);
  hz = toward(hz, vec3(1.0f, 0.62f, 0.4f), 0.55f * L.sunset);
  hz = toward(hz, vec3(0.33f, 0.35f, 0.38f) * (0.3f + 0.7f * L.day), storm);
  hz = toward(hz, vec3(0.55f, 0.42f, 0.3f) * (0.4f + 0.6f * L.day), desert_gloom);
  L.horizon = hz;
  L.fog_density = 0.0028f + quality_.fog_extra + 0.009f * storm + 0.012f * desert_gloom;
  // The stronger effect wins and they don't add up: full gloom alone counts as 0.7 and gives
  // 0.875.
  L.saturation = lerp(1.05f, 0.8f, std::max(storm, 0.7f * desert_gloom));

  // The node checks let set_time or apply_quality run before the nodes are built; the state is
  // then picked up by the update in build.
  if (sun_) {
    sun_->set_transform(light_transform(s));
    sun_->set_visible(L.sun_visible);
    sun_->energy = L.sun_energy;
    sun_->color = Color(L.sun_color, 1.0f);
    sun_->shadow_enabled = quality_.sun_shadows;
    sun_->shadow_splits = quality_.shadow_splits;
    sun_->shadow_max_distance = quality_.shadow_distance;
  }
  if (moon_) {
    moon_->set_transform(light_transform(m));
    moon_->set_visible(L.moon_visible);
    moon_->energy = L.moon_energy;
  }
  if (environment_) {
    Environment& env = *environment_;
    env.ambient_energy = L.ambient_energy;
    env.ambient_color = Color(L.ambient_color, 1.0f);
    env.ambient_sky_contribution = L.ambient_sky_share;
    env.fog_light_color = Color(L.horizon, 1.0f);
    env.fog_density = L.fog_density;
    env.adjustment_saturation = L.saturation;
    env.glow_enabled = quality_.glow;
    env.edge_aa_enabled = quality_.edge_aa;
  }

  if (World* w = world.get()) {
    w->set_night(1.0f - L.day);
    w->set_storm(storm);
  }
  if (Vegetation* v = vegetation.get()) {
    v->set_storm(storm);
    v->set_sun(s, sun_ && L.sun_visible && L.sun_energy > 0.0f && quality_.sun_shadows, quality_.shadow_distance);
  }

  // Rain starts at a lower storm level than lightning, so a growing storm brings rain first.
  raining_ = storm > 0.35f && !rain_blocked;
  // The rain's own anchor goes before the followed node. With neither, the emitter stays where it
  // last was.
  Node3D* anchor = rain_anchor.get();
  if (!anchor) anchor = follow.get();
  if (anchor) rain_position_ = anchor->global_position() + vec3(0.0f, 16.0f, 0.0f);
  if (rain_) {
    if (rain_->is_emitting() != raining_) rain_->set_emitting(raining_);
    if (anchor) rain_->set_global_position(rain_position_);
  }
}

// An unknown level changes nothing. The values are matched to the fields by position, so
// reordering the struct's fields means reordering all three rows.
void SkySystem::apply_quality(const std::string& level) {
  if (level == "baixa")
    quality_ = {false, 2, 80.0f, false, 0.0032f, false, 800, false};
  else if (level == "media")
    quality_ = {true, 2, 80.0f, true, 0.0012f, false, 1400, true};
  else if (level == "alta")
    quality_ = {true, 4, 140.0f, true, 0.0f, true, 2200, true};
  else
    return;
  if (rain_ && rain_->amount() != quality_.rain_particles) {
    // Whether it is raining is read before the resize and set again after it, so a change of
    // quality can't start or stop the rain.
    const bool on = rain_->is_emitting();
    rain_->set_amount(quality_.rain_particles);
    rain_->set_emitting(on);
  }
  update();
}

}  // namespace lum
