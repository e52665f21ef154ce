/*
 * Moves a playhead through one clip at a time and writes the resulting pose to the skeleton.
 * advance steps the time, handles looping and the end of a one-shot, and hands over to apply_pose,
 * which samples the tracks over the rest pose and mixes in the pose saved by play while a fade
 * runs. Tracks find their bones through bone_map, which caches one index list per clip for the
 * current skeleton.
 */
#include "engine/anim/animation_player.h"

#include <algorithm>

namespace lum {

bool AnimationPlayer::has_animation(const std::string& name) const { return animation(name) != nullptr; }

std::shared_ptr<AnimationClip> AnimationPlayer::animation(const std::string& name) const {
  return library ? library->find(name) : nullptr;
}

std::vector<std::string> AnimationPlayer::animation_names() const {
  std::vector<std::string> out;
  if (library)
    for (const auto& c : library->clips) out.push_back(c->name);
  return out;
}

const std::string& AnimationPlayer::current_animation() const {
  static const std::string none;
  return clip_ ? clip_->name : none;
}

void AnimationPlayer::play(const std::string& name, float blend, float speed) {
  auto c = animation(name);
  if (!c) return;
  Skeleton* sk = skeleton_.get();
  if (blend < 0) blend = default_blend;
  // The fade starts from the pose the skeleton holds now, so a switch in the middle of a fade
  // continues from the mixed pose without a jump.
  if (sk && blend > 0 && clip_) {
    fade_from_.resize(std::size_t(sk->bone_count()));
    for (int i = 0; i < sk->bone_count(); ++i) fade_from_[std::size_t(i)] = sk->bone_pose(i);
    blend_time_ = blend;
    blend_elapsed_ = 0.0f;
  } else {
    fade_from_.clear();
    blend_time_ = 0.0f;
  }
  clip_ = std::move(c);
  // Backward playback starts at the end: with speed -1 and speed_scale 1, a clip of 2 seconds
  // begins at time 2.
  time_ = speed * speed_scale < 0 ? clip_->length : 0.0f;
  speed_ = speed;
  playing_ = true;
  queue_.clear();
}

void AnimationPlayer::queue(const std::string& name) {
  if (!playing_) {
    play(name);
    return;
  }
  queue_.push_back(name);
}

void AnimationPlayer::stop() {
  playing_ = false;
  queue_.clear();
}

void AnimationPlayer::seek(float time, bool update) {
  if (!clip_) return;
  time_ = clip_->loop && clip_->length > 0 ? float(fposmod(time, clip_->length)) : std::clamp(time, 0.0f, clip_->length);
  if (update) apply_pose();
}

void AnimationPlayer::advance(double dt) {
  if (!clip_) return;
  float step = float(dt) * speed_ * speed_scale;
  if (playing_) {
    time_ += step;
    if (clip_->loop && clip_->length > 0) {
      time_ = float(fposmod(time_, clip_->length));
    } else if (time_ >= clip_->length || time_ <= 0.0f) {
      // A step of zero does not end the clip, so one held at time 0 with speed 0 stays playing.
      bool ended = step != 0.0f;
      time_ = std::clamp(time_, 0.0f, clip_->length);
      if (ended) {
        playing_ = false;
        std::string done = clip_->name;
        apply_pose();
        if (!queue_.empty()) {
          std::string next = queue_.front();
          queue_.pop_front();
          // play clears the queue, so the remaining follow-ups are kept aside and put back.
          auto rest = queue_;
          play(next);
          queue_ = rest;
        }
        // Emitted last, with a copied name: a handler already finds the follow-up playing.
        animation_finished.emit(done);
        return;
      }
    }
  }
  if (blend_time_ > 0) blend_elapsed_ += float(dt);
  apply_pose();
}

const std::vector<int>& AnimationPlayer::bone_map(const AnimationClip& c) {
  Skeleton* sk = skeleton_.get();
  if (mapped_for_ != sk) {
    bone_maps_.clear();
    mapped_for_ = sk;
  }
  auto it = bone_maps_.find(&c);
  if (it != bone_maps_.end()) return it->second;
  std::vector<int> m;
  for (const auto& tr : c.tracks) m.push_back(sk->find_bone(tr.bone));
  return bone_maps_.emplace(&c, std::move(m)).first->second;
}

void AnimationPlayer::apply_pose() {
  Skeleton* sk = skeleton_.get();
  if (!sk || !clip_) return;
  const int n = sk->bone_count();
  std::vector<BoneTRS> pose(static_cast<std::size_t>(n));
  // Starting from rest returns bones without a track in this clip to rest, instead of leaving them
  // where the previous clip put them.
  for (int i = 0; i < n; ++i) pose[std::size_t(i)] = sk->bone(i).rest;
  const auto& map = bone_map(*clip_);
  for (std::size_t k = 0; k < clip_->tracks.size(); ++k) {
    int b = map[k];
    if (b >= 0) pose[std::size_t(b)] = clip_->tracks[k].sample(time_, sk->bone(b).rest);
  }
  float w = 1.0f;
  if (blend_time_ > 0 && fade_from_.size() == std::size_t(n)) {
    w = std::clamp(blend_elapsed_ / blend_time_, 0.0f, 1.0f);
    if (w >= 1.0f) {
      blend_time_ = 0.0f;
      fade_from_.clear();
    }
  }
  for (int i = 0; i < n; ++i) {
    const BoneTRS& p = pose[std::size_t(i)];
    sk->set_bone_pose(i, w < 1.0f ? blend(fade_from_[std::size_t(i)], p, w) : p);
  }
  sk->update();
}

}  // namespace lum
