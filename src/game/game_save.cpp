// Phase saves, the life layer's purse and bag, the quiz counters and the operating
// system's close, background and resume notifications.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/game.h"

namespace lum {

namespace fs = std::filesystem;

namespace {

// A float position written with the digits the float really has (1.2, not 1.2000000476837158).
double float_as_double(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return double(f);
  double d = 0.0;
  std::from_chars(buf, end, d);
  return d;
}

// A JSON number as a whole number within [lo, hi] (reals are cut toward zero).
std::optional<int64_t> whole(const Json& v, int64_t lo, int64_t hi) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    const auto n = int64_t(u);
    if (n < lo || n > hi) return std::nullopt;
    return n;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<int64_t>();
    if (n < lo || n > hi) return std::nullopt;
    return n;
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return std::nullopt;
    return int64_t(d);
  }
  return std::nullopt;
}

constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

// The saved state, read completely before anything of Game changes.
struct SavedState {
  OrderedMap<QuestState> quests;
  OrderedMap<bool> flags;
  std::vector<std::string> teachings;
  std::array<int, 3> virtues{0, 0, 0};
  std::string tracked;
  VidaState vida;
  std::string hero;
};

Json encode_build(const BuildRecord& b) {
  Json j = Json::object();
  for (const auto& [key, text] : b.extra)
    if (std::optional<Json> v = parse_json(text)) j[key] = std::move(*v);
  j["type"] = b.type;
  j["x"] = b.x;
  j["z"] = b.z;
  j["rot"] = b.rot;
  if (b.state) j["state"] = *b.state;
  if (b.growth) j["growth"] = *b.growth;
  if (b.crop) j["crop"] = *b.crop;
  if (b.watered) j["watered"] = *b.watered;
  return j;
}

bool decode_build(const Json& j, BuildRecord& b) {
  b = BuildRecord{};
  if (!j.is_object()) return false;
  auto real = [](const Json& v, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    out = v.get<double>();
    return true;
  };
  for (auto e = j.begin(); e != j.end(); ++e) {
    const std::string& k = e.key();
    const Json& v = e.value();
    if (k == "type") {
      if (!v.is_string()) return false;
      b.type = v.get<std::string>();
    } else if (k == "x" || k == "z" || k == "rot") {
      if (!real(v, k == "x" ? b.x : k == "z" ? b.z : b.rot)) return false;
    } else if (k == "state" || k == "crop") {
      if (!v.is_string()) return false;
      (k == "state" ? b.state : b.crop) = v.get<std::string>();
    } else if (k == "growth") {
      double g = 0.0;
      if (!real(v, g)) return false;
      b.growth = g;
    } else if (k == "watered") {
      if (!v.is_boolean()) return false;
      b.watered = v.get<bool>();
    } else {
      b.extra.emplace_back(k, dump_json(v));
    }
  }
  return true;
}

bool decode_vida(const Json& j, VidaState& v) {
  v = VidaState{};
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  if (auto it = j.find("coins"); it != j.end()) {
    auto n = whole(*it, 0, VidaState::MAX_AMOUNT);
    if (!n) return false;
    v.coins = *n;
  }
  if (auto it = j.find("inv"); it != j.end()) {
    if (!it->is_object()) return false;
    for (auto e = it->begin(); e != it->end(); ++e) {
      auto n = whole(e.value(), std::numeric_limits<int64_t>::min(), VidaState::MAX_AMOUNT);
      if (!n) return false;
      if (*n > 0) v.inv.set(e.key(), *n);
    }
  }
  if (auto it = j.find("builds"); it != j.end()) {
    if (!it->is_array()) return false;
    for (const Json& r : *it) {
      BuildRecord b;
      if (!decode_build(r, b)) return false;
      v.builds.push_back(std::move(b));
    }
  }
  if (auto it = j.find("hours"); it != j.end()) {
    if (!it->is_number() || !std::isfinite(it->get<double>())) return false;
    v.hours = it->get<double>();
  }
  if (auto it = j.find("altar_day"); it != j.end()) {
    auto n = whole(*it, kIntMin, kIntMax);
    if (!n) return false;
    v.altar_day = *n;
  }
  if (auto it = j.find("prayer"); it != j.end()) {
    auto n = whole(*it, kIntMin, kIntMax);
    if (!n) return false;
    v.prayer = *n;
  }
  return true;
}

bool decode_save(const Json& j, SavedState& s) {
  if (auto it = j.find("quests"); it != j.end()) {
    if (!it->is_object()) return false;
    for (auto q = it->begin(); q != it->end(); ++q) {
      const Json& r = q.value();
      if (!r.is_object()) return false;
      QuestState st;
      auto stage = r.find("stage");
      if (stage == r.end()) return false;
      auto n = whole(*stage, 0, kIntMax);
      if (!n) return false;
      st.stage = int(*n);
      if (auto c = r.find("counts"); c != r.end()) {
        if (!c->is_object()) return false;
        for (auto e = c->begin(); e != c->end(); ++e) {
          auto k = whole(e.value(), 0, kIntMax);
          if (!k) return false;
          st.counts[e.key()] = int(*k);
        }
      }
      auto state = r.find("state");
      if (state == r.end() || !state->is_string()) return false;
      const std::string text = state->get<std::string>();
      if (text != "active" && text != "done") return false;
      st.done = text == "done";
      s.quests.set(q.key(), std::move(st));
    }
  }
  if (auto it = j.find("flags"); it != j.end()) {
    if (!it->is_object()) return false;
    for (auto f = it->begin(); f != it->end(); ++f) {
      if (!f.value().is_boolean()) return false;
      s.flags.set(f.key(), f.value().get<bool>());
    }
  }
  if (auto it = j.find("teachings"); it != j.end()) {
    if (!it->is_array()) return false;
    for (const Json& t : *it) {
      if (!t.is_string()) return false;
      s.teachings.push_back(t.get<std::string>());
    }
  }
  if (auto it = j.find("virtues"); it != j.end()) {
    if (!it->is_object()) return false;
    for (std::size_t i = 0; i < Game::VIRTUES.size(); ++i) {
      auto v = it->find(Game::VIRTUES[i]);
      if (v == it->end()) continue;
      auto n = whole(*v, kIntMin, kIntMax);
      if (!n) return false;
      s.virtues[i] = int(*n);
    }
  }
  if (auto it = j.find("tracked"); it != j.end()) {
    if (!it->is_string()) return false;
    s.tracked = it->get<std::string>();
  }
  if (auto it = j.find("hero"); it != j.end()) {
    if (!it->is_string()) return false;
    s.hero = it->get<std::string>();
  }
  if (auto it = j.find("vida"); it != j.end()) {
    if (!decode_vida(*it, s.vida)) return false;
  }
  // The root scene reads these two; they must be usable when present.
  if (auto it = j.find("player"); it != j.end()) {
    if (!it->is_array() || it->size() != 3) return false;
    for (const Json& c : *it)
      if (!c.is_number() || !std::isfinite(c.get<double>())) return false;
  }
  if (auto it = j.find("time"); it != j.end()) {
    if (!it->is_number() || !std::isfinite(it->get<double>())) return false;
  }
  return true;
}

std::optional<Json> read_save(const fs::path& path) {
  std::optional<std::string> text = read_file(path, Game::MAX_SAVE_BYTES);
  if (!text || json_nesting(*text) > Game::MAX_SAVE_NESTING) return std::nullopt;
  std::optional<Json> j = parse_json(*text);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

}  // namespace

// ------------------------------------------------------------------ saves

fs::path Game::save_path(std::string_view id) const { return user_dir_ / phase_info(id).save; }

bool Game::has_save(std::string_view id) const {
  std::error_code ec;
  return fs::is_regular_file(save_path(id), ec);
}

Json Game::save_record() const {
  Json j = Json::object();
  j["version"] = SAVE_VERSION;
  j["phase"] = phase;
  j["hero"] = hero;
  Json qs = Json::object();
  for (const auto& [id, st] : quests) {
    Json counts = Json::object();
    for (const auto& [ev, n] : st.counts) counts[ev] = n;
    qs[id] = Json{{"stage", st.stage}, {"counts", std::move(counts)}, {"state", st.state()}};
  }
  j["quests"] = std::move(qs);
  Json fl = Json::object();
  for (const auto& [f, v] : flags) fl[f] = v;
  j["flags"] = std::move(fl);
  j["teachings"] = teachings;
  Json vs = Json::object();
  for (const char* v : VIRTUES) vs[v] = virtue(v);
  j["virtues"] = std::move(vs);
  j["tracked"] = tracked;
  Json inv = Json::object();
  for (const auto& [item, n] : vida.inv) inv[item] = n;
  Json builds = Json::array();
  for (const BuildRecord& b : vida.builds) builds.push_back(encode_build(b));
  j["vida"] = Json{{"coins", vida.coins},   {"inv", std::move(inv)},         {"builds", std::move(builds)},
                   {"hours", std::isfinite(vida.hours) ? vida.hours : 0.0},   {"altar_day", vida.altar_day},   {"prayer", vida.prayer}};
  if (Node3D* p = player.get()) {
    const vec3 pos = p->global_position();
    // JSON has no NaN (it would come back as null and spoil the whole save); a position
    // or hour that is not a number is left out, as when there is no player or sky.
    if (std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z))
      j["player"] = Json::array({float_as_double(pos.x), float_as_double(pos.y), float_as_double(pos.z)});
  }
  if (auto* clock = service<SkyClockService>(sky))
    if (const double h = clock->hour(); std::isfinite(h)) j["time"] = h;
  return j;
}

bool Game::save_game() {
  if (!playing) return false;
  const bool written = save_json(save_path(), save_record());
  // A save that did not reach the disk does not make this the phase to continue.
  if (written && last_phase != phase) {
    last_phase = phase;
    save_settings();
  }
  return written;
}

Json Game::load_game() {
  std::optional<Json> j = read_save(save_path());
  if (!j) return Json::object();
  SavedState s;
  if (!decode_save(*j, s)) return Json::object();
  reset_state();
  quests = std::move(s.quests);
  flags = std::move(s.flags);
  teachings = std::move(s.teachings);
  for (std::size_t i = 0; i < VIRTUES.size(); ++i) virtues.set(VIRTUES[i], s.virtues[i]);
  tracked = std::move(s.tracked);
  vida = std::move(s.vida);
  vida_changed.emit();
  const std::vector<std::string>& heroes = phase_info().heroes;
  hero = std::find(heroes.begin(), heroes.end(), s.hero) != heroes.end() ? s.hero : heroes.front();
  return *j;
}

std::string Game::saved_hero(std::string_view id) const {
  std::optional<Json> j = read_save(save_path(id));
  if (!j) return {};
  auto it = j->find("hero");
  if (it == j->end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::string Game::continue_phase() const {
  if (!last_phase.empty() && has_save(last_phase)) return last_phase;
  for (const std::string& id : PhaseData::order())
    if (has_save(id)) return id;
  return {};
}

void Game::mark_phase_done() {
  if (std::find(phases_done.begin(), phases_done.end(), phase) != phases_done.end()) return;
  phases_done.push_back(phase);
  save_settings();
}

void Game::on_close_request() {
  if (autosave && playing) save_game();
}

void Game::on_background() {
  if (autosave && playing) save_game();
}

void Game::on_resume() {
  if (!playing || menu_open || in_dialogue) return;
  if (auto* pause = ui_service<UiPauseService>()) pause->open_pause();
}

// ------------------------------------------------------------------ purse and bag

bool Game::add_coins(int64_t n) {
  if (n < 0 || n > VidaState::MAX_AMOUNT - vida.coins) return false;
  if (n == 0) return true;
  vida.coins += n;
  vida_changed.emit();
  return true;
}

bool Game::spend(int64_t n) {
  if (n < 0 || vida.coins < n) return false;
  if (n == 0) return true;
  vida.coins -= n;
  vida_changed.emit();
  return true;
}

int64_t Game::item_count(std::string_view id) const {
  const int64_t* n = vida.inv.find(id);
  return n ? *n : 0;
}

bool Game::add_item(const std::string& id, int64_t n) {
  const int64_t have = item_count(id);
  if (n < 0 || n > VidaState::MAX_AMOUNT - have) return false;
  if (n == 0) return true;
  vida.inv.set(id, have + n);
  vida_changed.emit();
  return true;
}

bool Game::take_item(const std::string& id, int64_t n) {
  const int64_t have = item_count(id);
  if (n < 0 || have < n) return false;
  if (n == 0) return true;
  if (have - n <= 0) vida.inv.erase(id);
  else vida.inv.set(id, have - n);
  vida_changed.emit();
  return true;
}

bool Game::can_afford(const std::map<std::string, int64_t>& cost) const {
  for (const auto& [id, n] : cost)
    if (n < 0 || item_count(id) < n) return false;
  return true;
}

bool Game::pay(const std::map<std::string, int64_t>& cost) {
  if (!can_afford(cost)) return false;
  for (const auto& [id, n] : cost) take_item(id, n);
  return true;
}

// ------------------------------------------------------------------ quiz

int Game::quiz_level() const {
  if (quiz_stats.correct >= VidaData::LEVEL_3_AT) return 3;
  if (quiz_stats.correct >= VidaData::LEVEL_2_AT) return 2;
  return 1;
}

void Game::record_answer(int64_t qid, const std::string& cat, bool right) {
  quiz_stats.answered += 1;
  if (right) {
    quiz_stats.correct += 1;
    if (std::find(quiz_stats.seen.begin(), quiz_stats.seen.end(), qid) == quiz_stats.seen.end())
      quiz_stats.seen.push_back(qid);
    quiz_stats.cats[cat] += 1;
  }
  save_settings();
  vida_changed.emit();
}

}  // namespace lum
