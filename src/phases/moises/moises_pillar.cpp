// The pillar of cloud and fire that goes before the people from the Passover on.
#include <algorithm>
#include <cmath>

#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/moises/moises_director.h"
#include "phases/moises/moises_places.h"
#include "phases/moises/moises_world.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

const Color kCloud(0.97f, 0.97f, 1.0f, 0.55f);
const Color kFire(1.0f, 0.55f, 0.22f, 0.8f);
constexpr float kGlide = 7.0f;   // metres per second
constexpr float kJump = 120.0f;  // farther than this it is put on its goal

}  // namespace

// Builds the pillar once and leaves it hidden; _place_pillar shows it when there is a goal.
void MoisesDirector::_build_pillar() {
  if (_pillar) return;
  _pillar = add<Node3D>("ColunaNuvem");
  _pillar->add_to_group("sempre_visivel");
  _pillar->hide();
  // All puffs share this one material, so changing its albedo recolours the whole pillar.
  _pillar_mat = std::make_shared<Material>();
  _pillar_mat->unshaded = true;
  _pillar_mat->blend = BlendMode::Alpha;
  _pillar_mat->receive_fog = false;
  _pillar_mat->albedo = kCloud;
  auto mesh = make_sphere_mesh(1.0f, 12, 6);
  // The fixed seed gives the same cloud on every run. Adding or reordering draws in the loop would
  // change its shape.
  Rng rng(7);
  for (int i = 0; i <= 10; ++i) {
    const double size = rng.randf_range(0.9, 1.15);
    const float ox = float(rng.randf_range(-0.4, 0.4));
    const float oz = float(rng.randf_range(-0.4, 0.4));
    const double phase = rng.randf_range(0.0, TAU);
    // The radius tapers from 1.9 at the bottom to 1.3 at the top, 1.6 at i = 5, before the random
    // size factor.
    const float r = float((1.9 + (1.3 - 1.9) * double(i) / 10.0) * size);
    auto* puff = _pillar->add<MeshInstance3D>("Nuvem" + std::to_string(i), mesh);
    puff->material_override = _pillar_mat;
    puff->cast_shadows = false;
    puff->set_scale(vec3(r, 1.1f * r, r));
    // Centres rise by 1.5 m, from 1.2 to 16.2. The rest position is stored because the sway is
    // measured from it.
    const vec3 rest(ox, 1.2f + 1.5f * float(i), oz);
    puff->set_position(rest);
    _pillar_puffs.push_back({puff, rest, phase});
  }
  _pillar_light = _pillar->add<OmniLight3D>("Luz");
  _pillar_light->color = Color(1.0f, 0.6f, 0.25f, 1.0f);
  _pillar_light->range = 26.0f;
  _pillar_light->energy = 0.0f;
  _pillar_light->set_position(vec3(0.0f, 6.0f, 0.0f));
}

std::optional<vec3> MoisesDirector::_pillar_goal() {
  Game* g = _game;
  if (!g || !loc || !g->is_done("pascoa")) return std::nullopt;
  // Checked first, so a finished covenant outranks the quests below. The scale is set as a side
  // effect on the way to each goal.
  if (g->is_done("alianca")) {
    _pillar_scale = 1.6f;
    const vec3* c = loc->nodes.get<vec3>("tabernaculo_centro");
    return c ? std::optional<vec3>(*c) : std::nullopt;
  }
  _pillar_scale = 1.0f;
  if (g->is_active("mar")) {
    const vec3 p = _place_pos("praia");
    switch (g->stage_of("mar")) {
      // Heights here do not matter, since _place_pillar puts the goal on the ground.
      case 0: return p + vec3(4.0f, 0.0f, -9.0f);
      case 1:
      case 2: return p + vec3(-15.0f, 0.0f, 0.0f);
      case 3: return vec3(MoisesWorld::CROSS_X0 - 4.0f, 0.0f, MoisesWorld::CROSS_Z);
      default: return _place_pos("margem_leste") + vec3(9.0f, 0.0f, -8.0f);
    }
  }
  if (g->is_active("deserto")) {
    const QuestStage* st = g->current_stage("deserto");
    // In the desert the pillar stands beside the current stage's target; a stage without one hides
    // it.
    const std::optional<vec3> t = st && !st->target.empty() ? g->target_position(st->target) : std::nullopt;
    if (!t) return std::nullopt;
    return *t + vec3(7.0f, 0.0f, -7.0f);
  }
  if (_at("alianca", 2) || _from("alianca", 4)) {
    const vec3* door = loc->nodes.get<vec3>("tenda_porta");
    if (!door) return std::nullopt;
    const vec3 camp = ml ? ml->camp : *door;
    vec3 d = camp - *door;
    d.y = 0.0f;
    const float len = glm::length(d);
    // Stands 3 m from the door towards the camp, or at the camp if that is nearer. With the camp
    // 10 m away it goes three tenths of the way. If the two coincide it takes the door, avoiding a
    // division by zero.
    return len > 1e-4f ? *door + d * (std::min(3.0f, len) / len) : *door;
  }
  // With none of the cases above, it stands large on the summit.
  _pillar_scale = 2.4f;
  return _place_pos("cume");
}

void MoisesDirector::_place_pillar(bool snap, double delta) {
  if (!_pillar) return;
  const std::optional<vec3> goal = _pillar_goal();
  if (!goal) {
    _pillar->hide();
    return;
  }
  const vec3 to = _ground_at(*goal);
  const vec3 at = _pillar->global_position();
  // A hidden pillar appears straight at its goal instead of gliding in from an old place.
  if (snap || !_pillar->is_visible() || glm::distance(at, to) > kJump) {
    _pillar->set_global_position(to);
  } else {
    vec3 d = to - at;
    d.y = 0.0f;
    const float len = glm::length(d);
    const float step = kGlide * float(delta);
    // The step is measured on the level and the ground height applied afterwards, so slopes do not
    // change the speed. A last short step lands exactly on the goal, and a zero length never
    // reaches the division.
    const vec3 next = len > step ? at + d * (step / len) : vec3(to.x, at.y, to.z);
    _pillar->set_global_position(_ground_at(next));
  }
  _pillar->show();
  if (snap) {
    _pillar->set_scale(vec3(_pillar_scale));
  } else {
    const float s = _pillar->scale().x;
    // Covers a share of the remaining difference: from 1.0 towards 2.4 with a delta of 0.5, the
    // share is 0.4 and the scale becomes 1.56. The cap at 1 keeps a long frame from overshooting.
    _pillar->set_scale(vec3(s + (_pillar_scale - s) * std::min(1.0f, 0.8f * float(delta))));
  }
}

void MoisesDirector::_update_pillar(double delta) {
  _place_pillar(false, delta);
  if (!_pillar || !_pillar->is_visible()) return;
  // Without a sky it counts as noon, so the pillar is cloud.
  const double hour = sky ? sky->time_of_day : 12.0;
  const bool night = hour < 5.5 || hour > 19.5;
  const Color want = night ? kFire : kCloud;
  const float k = std::min(1.0f, 1.5f * float(delta));
  Color& c = _pillar_mat->albedo;
  c = Color(c.r + (want.r - c.r) * k, c.g + (want.g - c.g) * k, c.b + (want.b - c.b) * k, c.a + (want.a - c.a) * k);
  if (_pillar_light) {
    const float e = night ? 2.2f : 0.0f;
    const float step = float(delta);
    // The light moves by one unit of energy per second and stops at its goal, so nightfall takes
    // 2.2 seconds to light it fully.
    _pillar_light->energy = e > _pillar_light->energy ? std::min(e, _pillar_light->energy + step)
                                                      : std::max(e, _pillar_light->energy - step);
  }
  for (const Puff& p : _pillar_puffs) {
    const double t = _t;
    // The sway is added to the rest position, not to the last one, so puffs never drift off. Their
    // phases keep them out of step.
    p.mesh->set_position(p.rest + vec3(float(0.35 * std::sin(0.6 * t + p.phase)), float(0.25 * std::sin(0.4 * t + p.phase)),
                                       float(0.35 * std::cos(0.5 * t + p.phase))));
  }
}

}  // namespace lum
