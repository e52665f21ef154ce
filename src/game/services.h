#pragma once
// Services that Game, and the parts that reach each other through Game, call on
// the interface, the directors, the life layer and the sky. Every one
// is optional: ask for it with Game::service<T>(node) (or ui_service<T>()),
// which gives null when the receiver does not offer it, and do nothing then.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/coroutine.h"

namespace lum {

// --- the main interface (Game.ui)
struct UiPauseService {
  virtual ~UiPauseService() = default;
  // Opens the pause menu unless something covers play (title, loading, intro,
  // dialogue, a menu, a cut-scene).
  virtual void open_pause() = 0;
  virtual bool any_menu_open() const = 0;
};
struct UiFadeService {
  virtual ~UiFadeService() = default;
  // Animates the fade rectangle's opacity to `alpha` over `seconds`.
  virtual Task<void> fade(float alpha, double seconds) = 0;
};
struct UiPopupService {
  virtual ~UiPopupService() = default;
  virtual bool has_pending_popup() const = 0;
};
struct UiBannerService {
  virtual ~UiBannerService() = default;
  virtual void show_place(const std::string& name) = 0;
  virtual void set_banner(const std::string& text) = 0;
};
struct UiEndCardService {
  virtual ~UiEndCardService() = default;
  virtual void show_end_card() = 0;
};
struct UiLoadingService {
  virtual ~UiLoadingService() = default;
  virtual void set_loading(float fraction, const std::string& text) = 0;
  virtual void hide_loading() = 0;
};

// --- the phase director (Game.director)
struct DirectorService {
  virtual ~DirectorService() = default;
  // Rebuilds the story scene from Game's quests and flags alone (may run twice in a row).
  virtual void apply_state() = 0;
  // Empty while no boat crossing runs.
  virtual std::string boat_state() const = 0;
  virtual Task<void> fast_travel(const std::string& place_id) = 0;
};

// --- the life layer's logic
struct VidaService {
  virtual ~VidaService() = default;
  virtual void apply_state() = 0;
  virtual void place_cancel() = 0;
  virtual void set_visitors_enabled(bool on) = 0;
  virtual void set_autosave(bool on) = 0;
};

// --- the sky (Game.sky): its hour is saved with the phase
struct SkyClockService {
  virtual ~SkyClockService() = default;
  virtual double hour() const = 0;
};

// --- members of the scene group "quality"
struct QualityListener {
  virtual ~QualityListener() = default;
  virtual void apply_quality(const std::string& level) = 0;
};

}  // namespace lum
