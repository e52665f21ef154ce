/*
 * Builds usable points from callbacks and puts them in the group as they enter the tree. Prompt
 * and action are called afresh at each use, so their results can follow the state of the moment.
 */
#include "vida/vida_spot.h"

#include "actors/character_model.h"
#include "actors/player.h"

namespace lum {

std::unique_ptr<VidaSpot> VidaSpot::make(const std::string& p_name, std::function<std::string()> p_prompt,
                                         std::function<void()> p_action, float radius) {
  auto s = std::make_unique<VidaSpot>(p_name);
  s->prompt_fn = std::move(p_prompt);
  s->action = std::move(p_action);
  s->interact_radius = radius;
  return s;
}

void VidaSpot::enter_tree() { add_to_group(GROUP); }

bool VidaSpot::can_interact() { return enabled && is_visible_in_tree() && action != nullptr; }

std::optional<std::string> VidaSpot::get_prompt() const { return prompt_fn ? prompt_fn() : std::string("Usar"); }

void VidaSpot::interact(Player* player) {
  // The gesture plays even when the action then refuses.
  if (player && player->model && !anim.empty()) player->model->play_once(anim, "Idle");
  // The enabled and visibility tests of can_interact are not repeated here; only a missing action
  // is caught.
  if (action) action();
}

}  // namespace lum
