/*
 * Adds a floating sign and a talk callback to NPC: ready() makes the label only if text is already
 * set, set_sign() changes or hides it, and interact() halts the walk before handing control to
 * on_talk.
 */
#include "vida/vida_npc.h"

#include <cmath>

#include "actors/actor_util.h"
#include "actors/character_model.h"
#include "actors/player.h"
#include "engine/render/label3d.h"
#include "vida/quiz.h"

namespace lum {

float VidaNPC::sign_base() const { return 2.75f * spec.scale_or_default() / 0.85f; }

void VidaNPC::ready() {
  NPC::ready();
  if (sign_text.empty()) return;
  sign = add<Label3D>("Placa", sign_text);
  sign->set_font_size(code_points(sign_text) <= 2 ? 96.0f : 54.0f);
  sign->set_pixel_size(0.006f);
  sign->outline_size = 16.0f;
  sign->modulate = sign_color;
  sign->outline_modulate = Color(0.2f, 0.12f, 0.04f, 0.9f);
  sign->billboard = true;
  sign->cast_shadows = false;
  sign->set_position(vec3(0.0f, sign_base(), 0.0f));
}

// Before ready() this only stores the text, which ready() then uses. Empty text hides an existing
// label and later text shows it again.
void VidaNPC::set_sign(const std::string& text) {
  sign_text = text;
  if (!sign) return;
  sign->set_text(text);
  sign->set_visible(!text.empty());
}

bool VidaNPC::sign_shown() const { return sign && sign->is_visible() && !sign->text().empty(); }

void VidaNPC::face_toward(const vec3& p) {
  const vec3 d = p - global_position();
  if (model) model->set_yaw(std::atan2(d.x, d.z));
}

bool VidaNPC::can_interact() { return talkable && on_talk != nullptr; }

void VidaNPC::interact(Player* player) {
  if (player) {
    const vec3 d = actor::flat(player->global_position() - global_position());
    _talk_face = std::atan2(d.x, d.z);
  }
  // Stops where it stands, without the walk's arrival.
  has_move_target = false;
  // Cleared before on_talk runs, so the callback can set a new target and arrival without losing
  // them here.
  on_arrive = nullptr;
  if (model) model->play("Idle", 0.2f);
  if (on_talk) on_talk(this);
}

void VidaNPC::physics_process(double dt) {
  NPC::physics_process(dt);
  // The clock runs only while the sign shows, so a hidden sign resumes its bob where it stopped.
  if (sign_shown()) {
    sign_clock += dt;
    sign->set_position(vec3(0.0f, sign_base() + float(std::sin(2.4 * sign_clock)) * 0.12f, 0.0f));
  }
}

}  // namespace lum
