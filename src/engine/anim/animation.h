#pragma once
// Animation data: a bone's local pose (translation, rotation, scale), keyframed tracks and
// clips. Clips are shared by every instance of a model; only players hold playback state.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"

namespace lum {

using glm::quat;

struct BoneTRS {
  vec3 translation{0.0f};
  quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  vec3 scale{1.0f};

  Transform3D to_transform() const;
  static BoneTRS from_transform(const Transform3D& t);
};

// Blend of two poses: translation and scale linear, rotation along the shorter arc.
BoneTRS blend(const BoneTRS& a, const BoneTRS& b, float t);

enum class Interpolation { Linear, Step };

// One bone's keys; any of the three channels may be empty (that channel then keeps the rest).
struct BoneTrack {
  std::string bone;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<float> t_times, r_times, s_times;
  std::vector<vec3> translations;
  std::vector<quat> rotations;
  std::vector<vec3> scales;

  // The pose at time t, channels without keys taken from rest.
  BoneTRS sample(float t, const BoneTRS& rest) const;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;
  // Looping is a property of the shared clip: set once, it holds for every instance.
  bool loop = false;
  std::vector<BoneTrack> tracks;

  const BoneTrack* track(const std::string& bone) const;
};

// Clips by name, in the order the file gives them.
struct AnimationLibrary {
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::shared_ptr<AnimationClip> find(const std::string& name) const;
};

}  // namespace lum
