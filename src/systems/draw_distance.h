#pragma once
// Keeps the number of drawn objects in check: every drawn 3D object without a distance limit of its
// own gets one by its size and the graphics level, and very small objects lose their shadows below
// the top level. Acts when objects enter the scene and when the level changes, never per frame.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/services.h"

namespace lum {

class VisualInstance3D;

class DrawDistance : public Node, public QualityListener {
 public:
  struct Band {
    float limit;     // size in metres (box diagonal), inclusive
    float distance;  // metres
  };
  static constexpr Band BANDS[4] = {{0.8f, 45.0f}, {2.5f, 95.0f}, {8.0f, 190.0f}, {60.0f, 420.0f}};
  static constexpr float SMALL_SHADOW = 0.7f;
  // Multiplier of the band distance per level; 0 means no limit.
  static float mult(const std::string& level);
  // The distance an object of that size gets at that level (0: no limit).
  static float distance_for(float size, const std::string& level);
  // What counts as a drawn object here (particle emitters keep their own settings).
  static bool concerned(const Node* n);

  explicit DrawDistance(std::string name = "DrawDistance");
  ~DrawDistance() override;

  // Unknown levels are ignored.
  void apply_quality(const std::string& level) override;
  const std::string& level() const { return level_; }
  // The measured size of an object, or a negative value while it is unmeasured.
  float measured_size(const Node* n) const;

  void enter_tree() override;
  void exit_tree() override;

 private:
  struct Measure {
    Weak<Node> node;
    float size = 0.0f;
    bool shadow = true;
  };
  void _queue(Node* n);
  void _flush();
  void _handle(VisualInstance3D* v);

  std::string level_ = "alta";
  std::vector<Weak<Node>> waiting_;
  std::unordered_map<const Node*, Measure> measured_;
  ConnectionId added_conn_ = 0;
  bool connected_ = false;
  bool in_quality_ = false;
};

}  // namespace lum
