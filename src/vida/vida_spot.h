#pragma once
// An invisible point the hero can use, with its prompt and its action given as callbacks: the
// unattended stall, and later the resources, quails, fishing posts and built structures.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "actors/interactable.h"
#include "engine/core/node3d.h"

namespace lum {

class VidaSpot : public Node3D, public InteractionTarget {
 public:
  explicit VidaSpot(std::string name = "VidaSpot") : Node3D(std::move(name)), InteractionTarget(2.4f) {}

  std::function<std::string()> prompt_fn;
  std::function<void()> action;
  bool enabled = true;
  // The hero's gesture on use; empty: none.
  std::string anim = "Interact";

  static std::unique_ptr<VidaSpot> make(const std::string& p_name, std::function<std::string()> p_prompt,
                                        std::function<void()> p_action, float radius = 2.4f);

  bool can_interact() override;
  void interact(Player* player) override;
  std::optional<std::string> get_prompt() const override;

  void enter_tree() override;
};

}  // namespace lum
