// Settings file, input actions, touch mode, mouse capture and graphics quality.

#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/config_file.h"
#include "engine/render/render_server.h"
#include "game/game.h"

namespace lum {

namespace {

std::string& platform_override() {
  static std::string name;
  return name;
}

bool is_quality(std::string_view q) { return q == "auto" || q == "baixa" || q == "media" || q == "alta"; }

}  // namespace

const std::vector<std::pair<std::string, std::string>>& Game::quality_names() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"auto", "Automática"}, {"baixa", "Baixa"}, {"media", "Média"}, {"alta", "Alta"}};
  return table;
}

std::string Game::platform() {
  if (!platform_override().empty()) return platform_override();
#if defined(__ANDROID__)
  return "android";
#elif defined(__APPLE__) && defined(LUM_IOS)
  return "ios";
#elif defined(__EMSCRIPTEN__)
  return "web";
#elif defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

void Game::set_platform(std::string name) { platform_override() = std::move(name); }

bool Game::is_mobile() {
  const std::string p = platform();
  return p == "mobile" || p == "android" || p == "ios" || p == "web_android" || p == "web_ios";
}

bool Game::wants_touch(const Options& options) { return options.has("touch") || is_mobile(); }

std::filesystem::path Game::settings_path() const { return user_dir_ / SETTINGS_FILE; }

void Game::load_settings() {
  ConfigFile cfg;
  if (cfg.load_file(settings_path()) != ConfigFile::FileState::ok) return;
  click_to_move = cfg.get_bool("controles", "andar_com_clique", click_to_move);
  always_run = cfg.get_bool("controles", "correr_sempre", always_run);
  // Within what the options' sliders can set: an edited file cannot make the look unusable.
  mouse_sens = std::clamp(cfg.get_real("controles", "sensibilidade_mouse", mouse_sens), MOUSE_SENS_MIN, MOUSE_SENS_MAX);
  touch_sens = std::clamp(cfg.get_real("controles", "sensibilidade_toque", touch_sens), TOUCH_SENS_MIN, TOUCH_SENS_MAX);
  touch_scale = std::clamp(cfg.get_real("controles", "tamanho_botoes", touch_scale), BUTTON_SCALE_MIN, BUTTON_SCALE_MAX);
  quality = cfg.get_string("grafico", "qualidade", quality);
  if (!is_quality(quality)) quality = "auto";
  last_phase = cfg.get_string("progresso", "ultima_fase", "");
  phases_done = cfg.get_string_list("progresso", "fases_concluidas", {});
  quiz_stats.correct = cfg.get_int("quiz", "acertos", 0);
  quiz_stats.answered = cfg.get_int("quiz", "respondidas", 0);
  quiz_stats.seen = cfg.get_int_list("quiz", "acertadas", {});
  quiz_stats.cats.clear();
  for (const auto& [k, v] : cfg.get_int_map("quiz", "por_tema", {})) quiz_stats.cats[k] = v;
}

bool Game::save_settings() const {
  ConfigFile cfg;
  cfg.set_value("controles", "andar_com_clique", click_to_move);
  cfg.set_value("controles", "correr_sempre", always_run);
  cfg.set_value("controles", "sensibilidade_mouse", mouse_sens);
  cfg.set_value("controles", "sensibilidade_toque", touch_sens);
  cfg.set_value("controles", "tamanho_botoes", touch_scale);
  cfg.set_value("grafico", "qualidade", quality);
  cfg.set_value("progresso", "ultima_fase", last_phase);
  cfg.set_value("progresso", "fases_concluidas", ConfigFile::StringList(phases_done));
  cfg.set_value("quiz", "acertos", quiz_stats.correct);
  cfg.set_value("quiz", "respondidas", quiz_stats.answered);
  cfg.set_value("quiz", "acertadas", ConfigFile::IntList(quiz_stats.seen));
  ConfigFile::IntMap cats;
  for (const auto& [k, v] : quiz_stats.cats) cats[k] = v;
  cfg.set_value("quiz", "por_tema", std::move(cats));
  const std::filesystem::path path = settings_path();
  // A file we could not read may still hold the player's progress: keep it before replacing it.
  if (ConfigFile::inspect(path) == ConfigFile::FileState::unreadable) {
    std::filesystem::path aside = path;
    aside += ".danificado";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
      std::fprintf(stderr, "lumarel: settings not written: %s could not be read nor set aside: %s\n",
                   path.filename().c_str(), ec.message().c_str());
      return false;
    }
    std::fprintf(stderr, "lumarel: %s could not be read; kept as %s\n", path.filename().c_str(), aside.filename().c_str());
    // Writing the settings changes no state of the game; the notice is the only outward effect.
    const_cast<Game*>(this)->toast(
        "As configurações estavam danificadas. Uma cópia foi guardada como " + aside.filename().string() + ".", "info");
  }
  return cfg.save(path);
}

void Game::capture_mouse() {
  mouse_captured = !(click_to_move || touch_mode);
  if (Input* in = Input::current()) in->set_mouse_mode(mouse_captured ? MouseMode::Captured : MouseMode::Visible);
}

void Game::set_always_run(bool on) {
  always_run = on;
  save_settings();
  toast(std::string("Correr sempre: ") + (on ? "ligado" : "desligado"), "info");
}

void Game::set_quality(const std::string& q) {
  if (!is_quality(q)) return;
  quality = q;
  probe_decided_ = q != "auto";
  probe_time_ = 0.0;
  probe_frames_ = 0;
  if (q == "auto") quality_level.clear();
  apply_saved_quality();
  save_settings();
}

void Game::apply_saved_quality() {
  if (quality != "auto") apply_quality(quality);
  else if (!quality_level.empty()) apply_quality(quality_level);
  else apply_quality(is_mobile() ? "media" : "alta");
}

void Game::apply_quality(const std::string& level) {
  // Only the three levels mean anything to the renderer and the "quality" group.
  if (level != "baixa" && level != "media" && level != "alta") return;
  quality_level = level;
  // The 3D view at a fraction of the window's resolution, and a frame cap (0: none).
  const bool mobile = is_mobile();
  RenderSettings& rs = render_server().settings;
  if (level == "baixa") {
    rs.render_scale = mobile ? 0.7f : 0.75f;
    rs.max_fps = mobile ? 30 : 0;
  } else if (level == "media") {
    rs.render_scale = mobile ? 0.85f : 1.0f;
    rs.max_fps = mobile ? 60 : 0;
  } else {
    rs.render_scale = 1.0f;
    rs.max_fps = 0;
  }
  SceneTree* t = tree() ? tree() : SceneTree::current();
  if (!t) return;
  // Copy: a member may leave the group while it is told.
  std::vector<Weak<Node>> members;
  for (Node* n : t->nodes_in_group("quality")) members.emplace_back(n);
  for (const Weak<Node>& w : members)
    if (auto* q = service<QualityListener>(w)) q->apply_quality(level);
}

}  // namespace lum
