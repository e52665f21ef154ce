#pragma once
// The check that a player on foot gets everywhere the story sends him. Before each step of a
// walk-through moves the hero to its target, a search over the ground as the hero's body meets
// it (its step and slope limits on the real collision, the water it may wade, every enabled
// collider and every character in the way) looks for a path from where the hero stands; the
// hero's own body then walks the path found. Around the start and the target it also looks for
// pockets: ground the hero can walk or slide into but not walk out of.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace lum {

class Main;
class World;

// Told by the walk-through's steps before they move the hero to a target.
class StepWatcher {
 public:
  virtual ~StepWatcher() = default;
  // True when the hero got within reach of the target by himself.
  virtual Task<bool> before_step(Main& m, std::string label, vec3 target, float reach) = 0;
};

// The ground on a grid of half-metre cells, probed on demand.
class FootGrid {
 public:
  struct Body {
    float radius = 0.35f;
    float height = 1.75f;
    float step = 0.35f;
    float max_angle = 0.8727f;  // 50 degrees
    // Kept clear around the body: a path keeps this far from what it passes; none when
    // looking for pockets, which only what the body really fits through can leave.
    float margin = 0.12f;
  };
  static constexpr float CELL = 0.5f;

  FootGrid(PhysicsWorld& pw, const World& w, std::vector<const CollisionObject3D*> skip, Body body, bool water_free);

  // Ground points from `from` to a standing spot within `reach` of `to` (horizontally, and
  // within 2.5 m in height), or none within `max_cells` cells searched.
  std::optional<std::vector<vec3>> path(const vec3& from, const vec3& to, float reach,
                                        std::size_t max_cells = 600000);
  // Cells within `radius` of `from` that can be reached from it but from which neither `from`
  // nor the rim of the circle can be reached again.
  std::vector<vec3> pockets(const vec3& from, float radius);
  // Whether a standing hero fits at the ground under (x, z) near height y.
  bool standable(const vec3& p);
  std::size_t probed() const { return cells_.size(); }
  // The cells around `centre` as text, a row per z from north to south: '.' ground, '/' too
  // steep, '#' blocked, '~' deep water, 'o' the marked cells, '@' the centre.
  std::string map(const vec3& centre, int half, const std::vector<vec3>& marks);
  std::size_t last_expanded() const { return last_expanded_; }

 private:
  struct Cell {
    float y = 0.0f;
    bool open = false;   // the body fits and the water is not too deep
    bool steep = false;  // too steep to stand on: the body slides off it
    bool wet = false;    // closed by deep water
    float slope = 0.0f;  // rise per metre of the ground's surface
    vec2 grad{0.0f};     // its rise per metre along x and z: uphill, as steep as `slope`
  };
  using Key = std::int64_t;
  static Key key(int ix, int iz) { return (Key(ix) << 32) ^ Key(std::uint32_t(iz)); }
  const Cell& cell(int ix, int iz, float ref_y);
  // From a to b, `dir` the unit step between them on the ground.
  bool edge(const Cell& a, const Cell& b, float dist, vec2 dir) const;
  bool clear_at(float x, float y, float z);
  bool walks_off(int ix, int iz, int dir);
  template <class F>
  void neighbours(int ix, int iz, const Cell& c, bool reverse, F&& f);

  PhysicsWorld& pw_;
  const World& world_;
  std::vector<const CollisionObject3D*> skip_;
  Body body_;
  bool water_free_;
  std::unordered_map<Key, Cell> cells_;
  std::size_t last_expanded_ = 0;
};

// One leg of the walk: from where a step leaves the hero to the next target.
struct FootLeg {
  std::string phase, label;
  vec3 from{0.0f}, to{0.0f};
  bool found = false;
  float length = 0.0f;  // of the path found, metres
  bool walked = false;  // the hero's own body got there along it
  bool held = false;    // a scene of the story held the hero on the way (not a fault of the ground)
  int pockets = 0;
  int refuted = 0;  // pockets the grid saw that the body walked out of
  vec3 pocket_at{0.0f};
  std::string note;
  std::string map;  // around the nearest pocket
  bool ok() const { return found && (walked || held) && pockets == 0; }
};

class OnFootCheck : public StepWatcher {
 public:
  Task<bool> before_step(Main& m, std::string label, vec3 target, float reach) override;
  std::vector<FootLeg> legs;
  // One line per leg: label, path length, walked, pockets.
  std::string table() const;
  int failures() const;

 private:
  // 1 when the body got within reach, 0 when it stopped, 2 when a scene held it.
  Task<int> walk(Main& m, std::vector<vec3> path, vec3 target, float reach);
  // Whether the body, set down in the pocket, walks out of it.
  Task<bool> leaves(Main& m, std::vector<vec3> pocket);
};

}  // namespace lum
