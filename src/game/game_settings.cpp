// Settings file, input actions, touch mode, mouse capture and graphics quality.

#include <algorithm>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/render/render_server.h"
#include "game/game.h"

namespace lum {

namespace {

// Keeps the player's options, progress and quiz results in a settings file, and turns them into
// mouse mode and render settings. load_settings() checks what it reads, falls back or clamps where
// needed, and raises settings_keep_ when something was off; save_settings() reads that flag to put
// the old file aside before writing. The setters change a member, then save at once. Quality takes
// two steps: the saved choice in quality, which may be "auto", is resolved to a level that
// apply_quality() hands to the renderer and the scene. Touch mode and the "auto" default both
// depend on platform(), which a name stored here overrides.
std::string& platform_override() {
  static std::string name;
  return name;
}

// Accepts the same four codes that quality_names() lists; a code added to one must be added to the
// other, or the options could offer a choice that set_quality() ignores.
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
  // Tested ahead of the plain __APPLE__ branch, which would match here too and answer "macos".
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

// The build branches of platform() never answer "mobile", "web_android" or "web_ios"; these come
// only from set_platform(). A web build without an override therefore counts as not mobile.
bool Game::is_mobile() {
  const std::string p = platform();
  return p == "mobile" || p == "android" || p == "ios" || p == "web_android" || p == "web_ios";
}

bool Game::wants_touch(const Options& options) { return options.has("touch") || is_mobile(); }

std::filesystem::path Game::settings_path() const { return user_dir_ / SETTINGS_FILE; }

void Game::load_settings() {
  ConfigFile cfg;
  settings_keep_ = false;
  // Members keep their present values here. An unreadable file needs no flag, since
  // save_settings() inspects the file again itself.
  if (cfg.load_file(settings_path()) != ConfigFile::FileState::ok) return;
  // Every value that does not read as its kind and range takes its default, is named on
  // stderr, and the file is kept as a damaged copy before the next write replaces it.
  std::vector<std::string> off;
  using Kind = std::size_t;  // the index of the value's type in ConfigFile::Value
  // Only records a value of the wrong kind and changes nothing. A missing key is not damage: it
  // returns before anything is noted.
  auto typed = [&](const char* section, const char* key, std::initializer_list<Kind> kinds) {
    const std::optional<ConfigFile::Value> v = cfg.get_value(section, key);
    if (!v) return;
    for (Kind k : kinds)
      if (v->index() == k) return;
    off.push_back(std::string(section) + "." + key);
  };
  // These must follow the order of the alternatives in ConfigFile::Value; if that order changes,
  // good values would be reported as damaged.
  constexpr Kind kBool = 0, kInt = 1, kReal = 2, kText = 3, kInts = 4, kTexts = 5, kMap = 6;
  typed("controles", "andar_com_clique", {kBool});
  typed("controles", "correr_sempre", {kBool});
  // A whole number is accepted as well, so a sensitivity written as 1 instead of 1.0 is not
  // reported.
  typed("controles", "sensibilidade_mouse", {kReal, kInt});
  typed("controles", "sensibilidade_toque", {kReal, kInt});
  typed("controles", "tamanho_botoes", {kReal, kInt});
  typed("grafico", "qualidade", {kText});
  typed("progresso", "ultima_fase", {kText});
  typed("progresso", "fases_concluidas", {kTexts, kInts});
  typed("quiz", "acertos", {kInt});
  typed("quiz", "respondidas", {kInt});
  typed("quiz", "acertadas", {kInts, kTexts});
  typed("quiz", "por_tema", {kMap});
  auto held = [&](double v, double lo, double hi, const char* name) {
    const double c = std::clamp(v, lo, hi);
    if (c != v) off.push_back(name);
    return c;
  };
  // A count of -5 becomes 0 and its name is listed; a count within 0 to MAX_COUNT passes
  // unchanged.
  auto count = [&](int64_t n, const std::string& name) {
    const int64_t c = std::clamp<int64_t>(n, 0, QuizStats::MAX_COUNT);
    if (c != n) off.push_back(name);
    return c;
  };
  // The fallback for the options is the member's present value, while progress and quiz entries
  // below fall back to empty or zero.
  click_to_move = cfg.get_bool("controles", "andar_com_clique", click_to_move);
  always_run = cfg.get_bool("controles", "correr_sempre", always_run);
  // Within what the options' sliders can set: an edited file cannot make the look unusable.
  mouse_sens = held(cfg.get_real("controles", "sensibilidade_mouse", mouse_sens), MOUSE_SENS_MIN, MOUSE_SENS_MAX,
                    "controles.sensibilidade_mouse");
  touch_sens = held(cfg.get_real("controles", "sensibilidade_toque", touch_sens), TOUCH_SENS_MIN, TOUCH_SENS_MAX,
                    "controles.sensibilidade_toque");
  touch_scale = held(cfg.get_real("controles", "tamanho_botoes", touch_scale), BUTTON_SCALE_MIN, BUTTON_SCALE_MAX,
                     "controles.tamanho_botoes");
  quality = cfg.get_string("grafico", "qualidade", quality);
  // typed() has only checked that this is text, so an unknown word such as "ultra" is caught here
  // and becomes "auto".
  if (!is_quality(quality)) {
    off.push_back("grafico.qualidade");
    quality = "auto";
  }
  last_phase = cfg.get_string("progresso", "ultima_fase", "");
  phases_done = cfg.get_string_list("progresso", "fases_concluidas", {});
  quiz_stats.correct = count(cfg.get_int("quiz", "acertos", 0), "quiz.acertos");
  quiz_stats.answered = count(cfg.get_int("quiz", "respondidas", 0), "quiz.respondidas");
  quiz_stats.seen = cfg.get_int_list("quiz", "acertadas", {});
  // Without this, a second load would keep themes that the file does not hold.
  quiz_stats.cats.clear();
  for (const auto& [k, v] : cfg.get_int_map("quiz", "por_tema", {})) quiz_stats.cats[k] = count(v, "quiz.por_tema." + k);
  const std::size_t skipped = cfg.skipped_lines();
  if (!off.empty() || skipped > 0) {
    std::string names;
    // At most 12 names are printed: with 15 entries the line ends in " and 3 more".
    for (std::size_t i = 0; i < off.size() && i < 12; ++i) names += (i ? ", " : "") + off[i];
    if (off.size() > 12) names += " and " + std::to_string(off.size() - 12) + " more";
    std::string what;
    if (skipped > 0) what = std::to_string(skipped) + " damaged line(s) skipped";
    if (!off.empty()) what += (what.empty() ? "" : "; ") + std::string("values held to their range or default: ") + names;
    std::fprintf(stderr, "lumarel: %s: %s; it is kept aside before it is rewritten\n", settings_path().filename().c_str(),
                 what.c_str());
    settings_keep_ = true;
  }
}

// Returns false when the old file could not be set aside, in which case nothing is written;
// otherwise returns the result of the write.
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
  // A file we could not read, or read only in part, may still hold the player's progress
  // (the quiz history): keep it before replacing it.
  if (settings_keep_ || ConfigFile::inspect(path) == ConfigFile::FileState::unreadable) {
    std::error_code ec;
    // If the file is gone there is nothing to preserve, and the write goes ahead without a notice.
    const bool there = std::filesystem::is_regular_file(path, ec);
    const std::optional<std::filesystem::path> aside = there ? set_aside(path, ".danificado", ec) : std::nullopt;
    if (there && !aside) {
      std::fprintf(stderr, "lumarel: settings not written: %s could not be read nor set aside: %s\n",
                   path.filename().c_str(), ec.message().c_str());
      // settings_keep_ stays as it was, so a later save tries to set the file aside again.
      return false;
    }
    // Cleared so that later saves do not set aside the file written below.
    settings_keep_ = false;
    if (aside) {
      std::fprintf(stderr, "lumarel: %s was damaged; kept as %s\n", path.filename().c_str(),
                   aside->filename().c_str());
      // Writing the settings changes no state of the game; the notice is the only outward effect.
      const_cast<Game*>(this)->toast(
          "As configurações estavam danificadas. Uma cópia foi guardada como " + aside->filename().string() + ".", "info");
    }
  }
  return cfg.save(path);
}

// Clicking to move and touch both need a free pointer. Call this again after either flag changes;
// mouse_captured is updated even when there is no Input.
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
  // A fixed level settles the matter; "auto" reopens the probe, with its time and frame count
  // starting from zero.
  probe_decided_ = q != "auto";
  probe_time_ = 0.0;
  probe_frames_ = 0;
  // Must come before apply_saved_quality(), which would otherwise reuse the level in force: going
  // from "baixa" to "auto" on a desktop gives "alta" only because of this.
  if (q == "auto") quality_level.clear();
  apply_saved_quality();
  save_settings();
}

// An explicit choice wins, then a level already found under "auto", then the platform's default.
void Game::apply_saved_quality() {
  if (quality != "auto") apply_quality(quality);
  else if (!quality_level.empty()) apply_quality(quality_level);
  else apply_quality(is_mobile() ? "media" : "alta");
}

void Game::apply_quality(const std::string& level) {
  // Only the three levels mean anything to the renderer and the "quality" group.
  if (level != "baixa" && level != "media" && level != "alta") return;
  // Set before the tree is looked up, so the level and the render settings hold even when no scene
  // exists yet.
  quality_level = level;
  // The 3D view at a fraction of the window's resolution, and a frame cap (0: none).
  const bool mobile = is_mobile();
  // A reference to the shared settings: run_game() reads max_fps from them after each drawn frame,
  // so a new cap needs no restart.
  RenderSettings& rs = render_server().settings;
  if (level == "baixa") {
    // On a desktop, 0.75 turns a 1280x720 window into a 960x540 3D view.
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
  // Group members that do not offer QualityListener are passed over.
  for (const Weak<Node>& w : members)
    if (auto* q = service<QualityListener>(w)) q->apply_quality(level);
}

}  // namespace lum
