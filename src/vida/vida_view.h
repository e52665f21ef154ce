#pragma once
// What the life layer asks of the interface: its panels (quiz, shop, actions) and the placement
// bar. The interface implements it and is handed to the controller as this, so the life layer
// never names the interface's own classes.

#include <functional>
#include <string>
#include <vector>

#include "vida/quiz.h"

namespace lum {

// One option of the action panel; without a callback it only closes the panel.
struct ActionOption {
  std::string label;
  std::function<void()> callback;
  bool enabled = true;
};

// What the interface asks of the life layer's controller: building placement only.
struct VidaPlacement {
  virtual ~VidaPlacement() = default;
  virtual void begin_place(const std::string& type) = 0;
  virtual bool is_placing() const = 0;
  virtual void place_rotate() = 0;
  virtual bool place_confirm() = 0;
  virtual void place_cancel() = 0;
};

// The life panels' place in the input chain, ahead of the interface's own passes; building
// placement takes the next one.
inline constexpr int LIFE_INPUT_ORDER = 5;

class VidaView {
 public:
  virtual ~VidaView() = default;
  // The controller the panels ask for placement.
  virtual void attach(VidaPlacement* controller) = 0;
  virtual void open_quiz(const std::string& npc_name, const std::string& hello, std::vector<QuizItem> questions,
                         std::function<void(int)> done) = 0;
  virtual void open_shop(const std::string& title) = 0;
  virtual void open_actions(const std::string& title, const std::string& text, std::vector<ActionOption> options) = 0;
  virtual void show_placement(bool on, const std::string& name) = 0;
  virtual void set_place_status(bool ok, const std::string& problem) = 0;
};

}  // namespace lum
