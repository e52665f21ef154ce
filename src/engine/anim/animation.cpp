/*
 * Turns keyframed bone tracks into local poses and converts those poses to and from transforms.
 * BoneTrack::sample starts from the rest pose and replaces each channel that has usable keys,
 * going through sample_keys with the mixing function for that channel's type. blend mixes two
 * whole poses with the same helpers, so a cross-fade and a step between keys follow the same
 * rules.
 */
#include "engine/anim/animation.h"

#include <algorithm>

namespace lum {

// Scaling the columns puts scale first: a point is scaled along the bone's own axes, then turned,
// then moved.
Transform3D BoneTRS::to_transform() const {
  mat3 r = glm::mat3_cast(rotation);
  r[0] *= scale.x;
  r[1] *= scale.y;
  r[2] *= scale.z;
  return {r, translation};
}

BoneTRS BoneTRS::from_transform(const Transform3D& t) {
  BoneTRS p;
  p.translation = t.origin;
  vec3 s(glm::length(t.basis[0]), glm::length(t.basis[1]), glm::length(t.basis[2]));
  // A mirrored basis has no quaternion, so the mirroring moves into the x scale and a plain
  // rotation remains.
  if (glm::determinant(t.basis) < 0) s.x = -s.x;
  mat3 r = t.basis;
  for (int i = 0; i < 3; ++i) r[i] = s[i] != 0 ? r[i] / s[i] : vec3(0);
  p.scale = s;
  p.rotation = glm::normalize(glm::quat_cast(r));
  return p;
}

namespace {

quat nlerp_short(const quat& a, quat b, float t) {
  // q and -q are the same rotation; flipping one takes the shorter way round.
  if (glm::dot(a, b) < 0.0f) b = -b;
  quat q = glm::slerp(a, b, t);
  return glm::normalize(q);
}

// Index of the last key at or before t, and the fraction toward the next.
template <class V>
V sample_keys(const std::vector<float>& times, const std::vector<V>& values, float t, Interpolation mode,
              V (*mix)(const V&, const V&, float)) {
  if (values.size() == 1 || t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // With key times 0, 1, 2 and t = 1.5 this gives i1 = 2, i0 = 1 and f = 0.5. The early returns
  // keep i1 inside the list and above 0.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  std::size_t i1 = std::size_t(it - times.begin());
  std::size_t i0 = i1 - 1;
  if (mode == Interpolation::Step) return values[i0];
  float span = times[i1] - times[i0];
  float f = span > 0 ? (t - times[i0]) / span : 0.0f;
  return mix(values[i0], values[i1], f);
}

vec3 mix3(const vec3& a, const vec3& b, float f) { return a + (b - a) * f; }
quat mixq(const quat& a, const quat& b, float f) { return nlerp_short(a, b, f); }

}  // namespace

BoneTRS blend(const BoneTRS& a, const BoneTRS& b, float t) {
  return {mix3(a.translation, b.translation, t), nlerp_short(a.rotation, b.rotation, t),
          mix3(a.scale, b.scale, t)};
}

BoneTRS BoneTrack::sample(float t, const BoneTRS& rest) const {
  BoneTRS p = rest;
  if (!translations.empty() && translations.size() == t_times.size())
    p.translation = sample_keys(t_times, translations, t, interpolation, &mix3);
  if (!rotations.empty() && rotations.size() == r_times.size())
    p.rotation = sample_keys(r_times, rotations, t, interpolation, &mixq);
  if (!scales.empty() && scales.size() == s_times.size()) p.scale = sample_keys(s_times, scales, t, interpolation, &mix3);
  return p;
}

const BoneTrack* AnimationClip::track(const std::string& bone) const {
  for (const auto& tr : tracks)
    if (tr.bone == bone) return &tr;
  return nullptr;
}

std::shared_ptr<AnimationClip> AnimationLibrary::find(const std::string& name) const {
  for (const auto& c : clips)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace lum
