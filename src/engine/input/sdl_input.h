#pragma once
// The thin SDL side of input: turns SDL events into InputEvents for the hub, opens and closes
// game controllers as they come and go, tells touches from the mouse events SDL makes up from
// them, and carries out the hub's pointer requests (relative mode, warp, cursor shapes).
// translate() needs no window, so tests can hand it SDL events made by hand.

#include <cstdint>
#include <map>
#include <vector>

#include <SDL.h>

#include "engine/input/input.h"

namespace lum {

class SdlInput : public InputBackend {
 public:
  explicit SdlInput(Input& input, SDL_Window* window = nullptr);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Polls every pending SDL event and dispatches it.
  void poll();
  void handle(const SDL_Event& e);
  // The events one SDL event stands for (none for events the game does not use).
  std::vector<InputEvent> translate(const SDL_Event& e);

  // Opens controllers already plugged in (hot-plugged ones open when they arrive).
  void open_connected_pads();
  std::size_t pad_count() const { return pads_.size(); }

  void apply_mouse_mode(MouseMode mode) override;
  void warp_mouse(vec2 pos) override;
  void apply_cursor(CursorShape shape) override;

 private:
  int finger_index(SDL_TouchID touch, SDL_FingerID finger, bool create);

  Input& input_;
  SDL_Window* window_;
  std::map<int, SDL_GameController*> pads_;  // by instance id
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
};

}  // namespace lum
