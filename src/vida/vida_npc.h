#pragma once
// A character of the life layer (merchant, resident quiz-giver, visitor): talked to through a
// callback instead of the dialogue rules, with a floating sign that bobs while it shows.

#include <functional>
#include <string>

#include "actors/npc.h"

namespace lum {

class Label3D;

class VidaNPC : public NPC {
 public:
  explicit VidaNPC(std::string name = "VidaNPC") : NPC(std::move(name)) {}

  std::function<void(VidaNPC*)> on_talk;
  std::string sign_text;  // empty at the ready hook: no sign is ever made
  Color sign_color{1.0f, 0.85f, 0.35f, 1.0f};
  Label3D* sign = nullptr;
  double sign_clock = 0.0;

  void set_sign(const std::string& text);
  bool sign_shown() const;
  // The sign's resting height above the character's origin.
  float sign_base() const;
  void face_toward(const vec3& p);

  bool can_interact() override;
  void interact(Player* player) override;

  void ready() override;
  void physics_process(double dt) override;
};

}  // namespace lum
