#pragma once
// Plays a model's clips on its skeleton by name: cross-fade from the pose before, a playback
// speed, looping per clip (set on the shared clip), a queue of follow-ups started when a
// one-shot ends, seeking with the pose applied at once, and an active switch.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/skeleton.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace lum {

class AnimationPlayer : public Node {
 public:
  explicit AnimationPlayer(std::string name = "AnimationPlayer") : Node(std::move(name)) {}

  std::shared_ptr<AnimationLibrary> library;
  void set_skeleton(Skeleton* s) { skeleton_.reset(s); }
  Skeleton* skeleton() const { return skeleton_.get(); }

  bool has_animation(const std::string& name) const;
  std::shared_ptr<AnimationClip> animation(const std::string& name) const;
  std::vector<std::string> animation_names() const;

  // Starts a clip, fading from the current pose over blend seconds (negative: default_blend).
  // Pending follow-ups are dropped. A missing clip changes nothing.
  void play(const std::string& name, float blend = -1.0f, float speed = 1.0f);
  // Started (with default_blend) when the clip now playing ends; loops never end.
  void queue(const std::string& name);
  void clear_queue() { queue_.clear(); }
  const std::deque<std::string>& queued() const { return queue_; }
  // Stops where it is; the pose stays.
  void stop();

  bool is_playing() const { return playing_; }
  const std::string& current_animation() const;
  float current_position() const { return time_; }
  float current_length() const { return clip_ ? clip_->length : 0.0f; }

  // Playback speed of the clip now playing (times speed_scale).
  void set_speed(float s) { speed_ = s; }
  float speed() const { return speed_; }
  float speed_scale = 1.0f;
  float default_blend = 0.0f;

  // Moves the playhead; with update the pose is applied at once, else on the next advance.
  void seek(float time, bool update = true);

  // Off: the player neither advances nor poses.
  void set_active(bool on) { active_ = on; }
  bool is_active() const { return active_; }

  // Advances by dt seconds and applies the pose (called every frame while active).
  void advance(double dt);
  void process(double dt) override {
    if (active_) advance(dt);
  }

  // Emitted with the clip's name when a one-shot reaches its end.
  Signal<const std::string&> animation_finished;

 private:
  void apply_pose();
  const std::vector<int>& bone_map(const AnimationClip& c);

  Weak<Skeleton> skeleton_;
  std::shared_ptr<AnimationClip> clip_;
  float time_ = 0.0f;
  float speed_ = 1.0f;
  bool playing_ = false;
  bool active_ = true;
  std::deque<std::string> queue_;
  // Cross-fade: the pose at the moment of the switch, faded out over blend_time_.
  std::vector<BoneTRS> fade_from_;
  float blend_time_ = 0.0f;
  float blend_elapsed_ = 0.0f;
  std::unordered_map<const AnimationClip*, std::vector<int>> bone_maps_;  // track -> bone
  const Skeleton* mapped_for_ = nullptr;
};

}  // namespace lum
