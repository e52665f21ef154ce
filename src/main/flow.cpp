/*
 * Turns the command line and Game's pending request into the start-up decisions, without touching
 * a scene. The phase and hero are settled first by select_phase_and_hero, which hands back the
 * request because Game no longer holds it and dispatch_for still needs its mode. One table of
 * automation names stands behind the option list, has_automation and the dispatch.
 */
#include "main/flow.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"

namespace lum {

const std::vector<std::string>& automation_options() {
  // Position matters: dispatch_for uses a name's index here to pick from its own array, so a name
  // added or moved here needs the same change there.
  static const std::vector<std::string> names = {"switchtest", "shots",    "playtest",  "smoke",
                                                 "perf",       "vidatest", "clicktest", "touchtest"};
  return names;
}

namespace {
// The heroes of every phase, each once, in phase order.
std::vector<std::string> every_hero() {
  std::vector<std::string> out;
  for (const std::string& id : PhaseData::order())
    for (const std::string& h : PhaseData::info(id).heroes)
      if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
  return out;
}
std::vector<std::string> quality_ids() {
  std::vector<std::string> out;
  for (const auto& [id, name] : Game::quality_names()) out.push_back(id);
  return out;
}
}  // namespace

const std::vector<OptionSpec>& main_options() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const std::vector<OptionSpec> specs = [] {
    std::vector<OptionSpec> s = {
        OptionSpec::flag("headless"),
        OptionSpec::integer("frames", 0, 1000000000),
        OptionSpec::integer("width", 64, 16384),
        OptionSpec::integer("height", 64, 16384),
        OptionSpec::flag("touch"),
        OptionSpec::choice("fase", PhaseData::order()),
        OptionSpec::choice("heroi", every_hero()),
        OptionSpec::text("only"),
        OptionSpec::choice("qualidade", quality_ids()),
    };
    // The tour needs its folder; the life-layer run takes one or none.
    for (const std::string& a : automation_options())
      s.push_back(a == "shots"      ? OptionSpec::text(a)
                  : a == "vidatest" ? OptionSpec::optional_text(a)
                                    : OptionSpec::flag(a));
    return s;
  }();
  return specs;
}

bool has_automation(const Options& args) {
  for (const std::string& a : automation_options())
    if (args.has(a)) return true;
  return false;
}

namespace {
bool offers(const PhaseInfo& info, const std::string& hero) {
  return !hero.empty() && std::find(info.heroes.begin(), info.heroes.end(), hero) != info.heroes.end();
}
// An option without a value reads as "true".
std::string text_of(const Options& args, std::string_view name) {
  const std::string v = args.get(name);
  return v.empty() ? "true" : v;
}
}  // namespace

PendingRequest select_phase_and_hero(Game& game, const Options& args) {
  const PendingRequest pending = game.take_pending();
  const bool had = !pending.empty();
  if (!had) {
    // The options count only when no request was pending: a phase already asked for through Game
    // is not overridden by the command line the program was started with.
    if (args.has("fase")) game.set_phase(text_of(args, "fase"));
    if (args.has("heroi")) game.hero = text_of(args, "heroi");
  }
  // A continued game is built with the body its load will settle on.
  std::string wanted = pending.hero;
  if (pending.mode == "continue" || (!had && game.phase == game.continue_phase())) wanted = game.continue_hero();
  const PhaseInfo& info = game.phase_info();
  // Three outcomes: the wanted hero if the phase offers it; else Game's present hero if that one
  // is offered; else the first of the phase's list. With heroes {a, b}, wanted c and present b, b
  // stays; with present d, a is taken.
  if (offers(info, wanted)) game.hero = wanted;
  else if (!offers(info, game.hero) && !info.heroes.empty()) game.hero = info.heroes.front();
  return pending;
}

Dispatch dispatch_for(const Options& args, const PendingRequest& pending) {
  static const Dispatch order[] = {Dispatch::Switchtest, Dispatch::Shots,    Dispatch::Playtest,  Dispatch::Smoke,
                                   Dispatch::Perf,       Dispatch::Vidatest, Dispatch::Clicktest, Dispatch::Touchtest};
  const auto& names = automation_options();
  // Earlier names win: with both perf and smoke given, smoke runs, and a pending mode is not
  // looked at.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (args.has(names[i])) return order[i];
  if (pending.mode == "new") return Dispatch::NewGame;
  if (pending.mode == "continue") return Dispatch::Continue;
  return Dispatch::Title;
}

const char* dispatch_name(Dispatch d) {
  switch (d) {
    case Dispatch::Switchtest: return "switchtest";
    case Dispatch::Shots: return "shots";
    case Dispatch::Playtest: return "playtest";
    case Dispatch::Smoke: return "smoke";
    case Dispatch::Perf: return "perf";
    case Dispatch::Vidatest: return "vidatest";
    case Dispatch::Clicktest: return "clicktest";
    case Dispatch::Touchtest: return "touchtest";
    case Dispatch::NewGame: return "new";
    case Dispatch::Continue: return "continue";
    case Dispatch::Title: return "title";
  }
  return "";
}

vec3 title_camera_position(const vec3& focus, double angle, const std::function<float(float, float)>& height) {
  vec3 p = focus + vec3(34.0f * float(std::cos(angle)), 13.0f, 34.0f * float(std::sin(angle)));
  // With the focus at height 10 the camera sits at 23; ground at 20 under it lifts it to 26,
  // ground at 5 leaves it at 23.
  if (height) p.y = std::max(p.y, height(p.x, p.z) + 6.0f);
  return p;
}

}  // namespace lum
