#pragma once
// What the hero can use: the small protocol every usable thing follows (characters, objects,
// the life layer's spots), and Interactable, the generic object with one condition, one prompt,
// an optional dialogue, optional effects and one story event.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node3d.h"

namespace lum {

class Player;

// A target is a Node3D that also derives from this and joins the scene group "interactable".
// The hero measures the horizontal distance and the height difference to the node's global
// position and skips members whose own visibility flag is off.
class InteractionTarget {
 public:
  static constexpr const char* GROUP = "interactable";

  explicit InteractionTarget(float radius) : interact_radius(radius) {}
  virtual ~InteractionTarget() = default;

  // Horizontal reach in metres: the hero must be closer than this.
  float interact_radius;
  // A target that gives way: offered only while nothing else is in reach (a passer-by who walks
  // up to the hero must not take the prompt from the pot at their feet).
  bool gives_way = false;

  // Asked every 0.12 s of members within reach and on clicks and hover: cheap, no lasting effect.
  virtual bool can_interact() = 0;
  virtual void interact(Player* player) = 0;
  // The prompt text, for targets that give one (characters do not: the HUD names them).
  virtual std::optional<std::string> get_prompt() const { return std::nullopt; }
  // Told by the dialogue box at the end of a dialogue that named this target as its speaker.
  virtual void dialogue_finished(const std::string& dialogue_id) { (void)dialogue_id; }

  // The node that carries the protocol.
  Node3D* target_node() { return dynamic_cast<Node3D*>(this); }
  const Node3D* target_node() const { return dynamic_cast<const Node3D*>(this); }
  static InteractionTarget* of(Node* n) { return dynamic_cast<InteractionTarget*>(n); }
};

class Interactable : public Node3D, public InteractionTarget {
 public:
  explicit Interactable(std::string name = "Interactable") : Node3D(std::move(name)), InteractionTarget(2.6f) {}

  std::string id;
  std::string prompt = "Interagir";
  std::string condition = "always";
  // Emitted when a use finishes; empty means "interact:" + id.
  std::string event;
  // Played on use with this object as speaker; empty means none.
  std::string dialogue;
  // The hero's gesture on use; empty means none.
  std::string anim = "Interact";
  std::vector<std::string> fx;
  // The model drawn for it when that model has no collider (a tent's cloth, a jar): a click
  // whose ray passes through the model's box picks the object, not the ground behind it.
  Weak<Node3D> drawn;

  // A new object named "I_" + id; the caller places it and adds it to the scene.
  static std::unique_ptr<Interactable> make(const std::string& id, const std::string& prompt,
                                            const std::string& condition = "always", float radius = 2.6f);

  bool can_interact() override;
  void interact(Player* player) override;
  std::optional<std::string> get_prompt() const override { return prompt; }
  void dialogue_finished(const std::string& dialogue_id) override;

  void enter_tree() override;

 private:
  void finish_use();
};

}  // namespace lum
