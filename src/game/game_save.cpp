// Phase saves, the life layer's purse and bag, the quiz counters and the operating
// system's close, background and resume notifications.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/scene_tree.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/game.h"

namespace lum {

namespace fs = std::filesystem;

namespace {

// Saves are read in the file's own order: the bag keeps the order its items came in.
using J = OrderedJson;

// A float position written with the digits the float really has (1.2, not 1.2000000476837158).
double float_as_double(float f) {
  char buf[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float.
  // Parsing that text as a double gives the double nearest to those few digits.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return double(f);
  double d = 0.0;
  std::from_chars(buf, end, d);
  return d;
}

// A JSON number as a whole number within [lo, hi] (reals are cut toward zero).
std::optional<int64_t> whole(const J& v, int64_t lo, int64_t hi) {
  // Unsigned values are handled first because is_number_integer is true for them too, and reading
  // one above the int64_t maximum as signed would give a wrong number.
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
    // The cut comes before the range test, so with lo at 0 a value of -0.5 is accepted as 0, while
    // -1.5 becomes -1 and is refused.
    const double d = std::trunc(v.get<double>());
    if (!std::isfinite(d) || d < double(lo) || d > double(hi)) return std::nullopt;
    return int64_t(d);
  }
  return std::nullopt;
}

std::optional<double> real(const J& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

// The saved state, read completely before anything of Game changes. A field of the
// wrong type keeps its default and its path goes to `bad`, so that one damaged value
// costs that value, not the player's whole progress.
struct SavedState {
  OrderedMap<QuestState> quests;
  OrderedMap<bool> flags;
  std::vector<std::string> teachings;
  // Held by position, in the order of Game::VIRTUES; decode_save and load_game both index it that
  // way.
  std::array<int, 3> virtues{0, 0, 0};
  std::string tracked;
  VidaState vida;
  std::string hero;
  // Paths are dotted, with array positions as numbers, such as "vida.builds.2.rot". They are
  // logged by load_game, which also looks for the exact entries "player" and "time".
  std::vector<std::string> bad;
};

Json encode_build(const BuildRecord& b) {
  Json j = Json::object();
  // Extra keys go in first, so the known fields written below win if a name is in both. An extra
  // whose text does not parse is left out.
  for (const auto& [key, text] : b.extra)
    if (std::optional<Json> v = parse_json(text)) j[key] = std::move(*v);
  j["type"] = b.type;
  j["x"] = b.x;
  j["z"] = b.z;
  j["rot"] = b.rot;
  // Optional fields are written only when they hold a value, so after loading an unset one is
  // unset again and does not turn into an empty string or 0.
  if (b.state) j["state"] = *b.state;
  if (b.growth) j["growth"] = *b.growth;
  if (b.crop) j["crop"] = *b.crop;
  if (b.watered) j["watered"] = *b.watered;
  return j;
}

// False when the element is not a record at all.
bool decode_build(const J& j, BuildRecord& b, const std::string& at, std::vector<std::string>& bad) {
  // Starts from a default record, so keys the object lacks keep their defaults. A known key of the
  // wrong type is noted in `bad` and skipped, but the record itself still counts as read.
  b = BuildRecord{};
  if (!j.is_object()) return false;
  for (auto e = j.begin(); e != j.end(); ++e) {
    const std::string& k = e.key();
    const J& v = e.value();
    if (k == "type" || k == "state" || k == "crop") {
      if (!v.is_string()) {
        bad.push_back(at + "." + k);
        continue;
      }
      if (k == "type") b.type = v.get<std::string>();
      else (k == "state" ? b.state : b.crop) = v.get<std::string>();
    } else if (k == "x" || k == "z" || k == "rot" || k == "growth") {
      std::optional<double> d = real(v);
      if (!d) {
        bad.push_back(at + "." + k);
        continue;
      }
      if (k == "growth") b.growth = *d;
      else (k == "x" ? b.x : k == "z" ? b.z : b.rot) = *d;
    } else if (k == "watered") {
      if (!v.is_boolean()) {
        bad.push_back(at + "." + k);
        continue;
      }
      b.watered = v.get<bool>();
    } else {
      // Keys this code does not know are kept as JSON text, and encode_build puts them back, so
      // loading and saving again does not lose them.
      b.extra.emplace_back(k, dump_json(v));
    }
  }
  return true;
}

void decode_vida(const J& j, VidaState& v, std::vector<std::string>& bad) {
  v = VidaState{};
  // A null "vida" is treated like an absent one: defaults, with nothing noted as bad.
  if (j.is_null()) return;
  if (!j.is_object()) {
    bad.push_back("vida");
    return;
  }
  // Runs `use` only if the key is present, and notes the key itself when `use` returns false. The
  // container fields below return true even when single elements fail, because those have already
  // added their own, more exact paths.
  auto field = [&](const char* key, auto&& use) {
    if (auto it = j.find(key); it != j.end())
      if (!use(*it)) bad.push_back(std::string("vida.") + key);
  };
  field("coins", [&](const J& x) {
    // Keeping coins within 0 and MAX_AMOUNT here is what add_coins relies on when it subtracts
    // them from MAX_AMOUNT.
    auto n = whole(x, 0, VidaState::MAX_AMOUNT);
    if (n) v.coins = *n;
    return bool(n);
  });
  field("inv", [&](const J& x) {
    if (!x.is_object()) return false;
    for (auto e = x.begin(); e != x.end(); ++e) {
      // The lower bound is open on purpose of the next test: a count of 0 or -3 is a readable
      // number, so it is dropped quietly, while text or a count above MAX_AMOUNT is noted as bad.
      // The bag thus holds only positive counts.
      auto n = whole(e.value(), std::numeric_limits<int64_t>::min(), VidaState::MAX_AMOUNT);
      if (!n) bad.push_back("vida.inv." + e.key());
      else if (*n > 0) v.inv.set(e.key(), *n);
    }
    return true;
  });
  field("builds", [&](const J& x) {
    if (!x.is_array()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const std::string at = "vida.builds." + std::to_string(i);
      BuildRecord b;
      if (decode_build(x[i], b, at, bad)) v.builds.push_back(std::move(b));
      else bad.push_back(at);
    }
    return true;
  });
  field("hours", [&](const J& x) {
    auto d = real(x);
    if (d) v.hours = *d;
    return bool(d);
  });
  field("altar_day", [&](const J& x) {
    auto n = whole(x, kIntMin, kIntMax);
    if (n) v.altar_day = *n;
    return bool(n);
  });
  field("prayer", [&](const J& x) {
    auto n = whole(x, kIntMin, kIntMax);
    if (n) v.prayer = *n;
    return bool(n);
  });
}

// The caller has already made sure that `r` is an object. Stage, counts and state are read
// independently, so a bad stage leaves the counts intact, and one bad count leaves the others.
void decode_quest(const J& r, QuestState& st, const std::string& at, std::vector<std::string>& bad) {
  if (auto stage = r.find("stage"); stage != r.end()) {
    if (auto n = whole(*stage, 0, kIntMax)) st.stage = int(*n);
    else bad.push_back(at + ".stage");
  }
  if (auto c = r.find("counts"); c != r.end()) {
    if (!c->is_object()) {
      bad.push_back(at + ".counts");
    } else {
      for (auto e = c->begin(); e != c->end(); ++e) {
        if (auto k = whole(e.value(), 0, kIntMax)) st.counts[e.key()] = int(*k);
        else bad.push_back(at + ".counts." + e.key());
      }
    }
  }
  if (auto state = r.find("state"); state != r.end()) {
    // Only the two words "active" and "done" are accepted; anything else leaves `done` at its
    // default and is noted.
    const bool known = state->is_string() && (*state == "active" || *state == "done");
    if (known) st.done = *state == "done";
    else bad.push_back(at + ".state");
  }
}

// Builds the whole state without touching a Game, so load_game can reset and fill the game in one
// go afterwards. The record must be an object, which read_save checks.
SavedState decode_save(const J& j) {
  SavedState s;
  std::vector<std::string>& bad = s.bad;
  // Gives null both for an absent key and for one of the wrong type, but only the wrong type is
  // noted as bad.
  auto object = [&](const char* key) -> const J* {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_object()) {
      bad.push_back(key);
      return nullptr;
    }
    return &*it;
  };
  if (const J* qs = object("quests")) {
    for (auto q = qs->begin(); q != qs->end(); ++q) {
      const std::string at = "quests." + q.key();
      if (!q.value().is_object()) {
        bad.push_back(at);
        continue;
      }
      QuestState st;
      decode_quest(q.value(), st, at, bad);
      // The quest is stored even if some of its fields were bad; only an entry that is not an
      // object is dropped as a whole.
      s.quests.set(q.key(), std::move(st));
    }
  }
  if (const J* fl = object("flags")) {
    for (auto f = fl->begin(); f != fl->end(); ++f) {
      if (f.value().is_boolean()) s.flags.set(f.key(), f.value().get<bool>());
      else bad.push_back("flags." + f.key());
    }
  }
  if (auto it = j.find("teachings"); it != j.end()) {
    if (!it->is_array()) bad.push_back("teachings");
    else
      for (std::size_t i = 0; i < it->size(); ++i) {
        // Bad entries are skipped, so later ones move up in the list, while the noted number is
        // the position in the file.
        if ((*it)[i].is_string()) s.teachings.push_back((*it)[i].get<std::string>());
        else bad.push_back("teachings." + std::to_string(i));
      }
  }
  if (const J* vs = object("virtues")) {
    // Walks the known names rather than the file's keys, so a virtue with any other name in the
    // save is ignored.
    for (std::size_t i = 0; i < Game::VIRTUES.size(); ++i) {
      auto v = vs->find(Game::VIRTUES[i]);
      if (v == vs->end()) continue;
      if (auto n = whole(*v, kIntMin, kIntMax)) s.virtues[i] = int(*n);
      else bad.push_back(std::string("virtues.") + Game::VIRTUES[i]);
    }
  }
  auto text = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_string()) out = it->get<std::string>();
    else bad.push_back(key);
  };
  text("tracked", s.tracked);
  text("hero", s.hero);
  if (auto it = j.find("vida"); it != j.end()) decode_vida(*it, s.vida, bad);
  // The root scene reads these two from the returned record; an unusable one is left out there.
  if (auto it = j.find("player"); it != j.end()) {
    // A position is usable only as an array of exactly three finite numbers. The value is not
    // stored in SavedState; it is only judged here, and load_game removes it from the record if it
    // was noted.
    bool ok = it->is_array() && it->size() == 3;
    if (ok)
      for (const J& c : *it) ok = ok && real(c).has_value();
    if (!ok) bad.push_back("player");
  }
  if (auto it = j.find("time"); it != j.end())
    if (!real(*it)) bad.push_back("time");
  return s;
}

// The difference matters to save_game, which sets a damaged file aside before writing but simply
// writes when none is there, and to continue_phase, which does not pass over a damaged last save.
enum class SaveStatus { missing, damaged, ok };

struct SaveFile {
  SaveStatus status = SaveStatus::missing;
  J record;
};

// Missing covers anything that is not a file (a folder in its place): there is
// nothing to keep and nothing to read.
SaveFile read_save(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return {};
  std::optional<std::string> text = read_file(path, Game::MAX_SAVE_BYTES);
  // Size is limited while reading and nesting is measured on the raw text, so a file that is too
  // deep is refused before the parser sees it. Text that parses to something other than an object
  // is damaged too.
  if (!text || json_nesting(*text) > Game::MAX_SAVE_NESTING) return {SaveStatus::damaged, {}};
  std::optional<J> j = parse_ordered_json(*text);
  if (!j || !j->is_object()) return {SaveStatus::damaged, {}};
  return {SaveStatus::ok, std::move(*j)};
}

void log_line(const std::string& text) { std::fprintf(stderr, "lumarel: %s\n", text.c_str()); }

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

}  // namespace

// ------------------------------------------------------------------ saves

fs::path Game::save_path(std::string_view id) const { return user_dir_ / phase_info(id).save; }

// Reads and parses the whole file, so true means that load_game would accept it, not merely that a
// file exists; it is not a cheap test to repeat often.
bool Game::has_save(std::string_view id) const { return read_save(save_path(id)).status == SaveStatus::ok; }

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
  // A non-finite hour is written as 0 because decode_vida accepts only finite numbers.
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

// The steps go from checks to changes: build the text, test its limits, set a damaged file aside,
// write, then update the settings. Returns true only if the new save was written; outside play it
// does nothing and returns false.
bool Game::save_game() {
  if (!playing) return false;
  const fs::path path = save_path();
  // Keys sorted, except the bag, which is written in the order its items came in.
  OrderedJson doc(save_record());
  // The record from save_record does not carry the bag's order, so the bag is built again from
  // vida.inv and replaces the one in the document.
  OrderedJson inv = OrderedJson::object();
  for (const auto& [item, n] : vida.inv) inv[item] = n;
  doc["vida"]["inv"] = std::move(inv);
  const std::string text = dump_json(doc);
  // Never write what the loader would refuse: the old file is worth more.
  if (text.size() > MAX_SAVE_BYTES || json_nesting(text) > MAX_SAVE_NESTING) {
    log_line("not saved: the save of " + phase + " would be too large to read back (" +
             std::to_string(text.size()) + " bytes); " + path.filename().string() + " is kept as it was");
    return false;
  }
  // A damaged save may still hold the player's progress for someone to rescue: keep it.
  if (read_save(path).status == SaveStatus::damaged) {
    // Reached only after the size test, so a damaged file is not moved for a save that would be
    // refused anyway. If the rename fails nothing is written, since writing would destroy the
    // damaged file.
    fs::path aside = path;
    aside += ".danificado";
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
      log_line("not saved: " + path.filename().string() + " is damaged and could not be set aside: " + ec.message());
      return false;
    }
    log_line(path.filename().string() + " was damaged; kept as " + aside.filename().string());
    toast("O jogo salvo estava danificado. Uma cópia foi guardada como " + aside.filename().string() + ".", "info");
  }
  const bool written = write_file_atomic(path, text);
  // A save that did not reach the disk does not make this the phase to continue.
  if (written && last_phase != phase) {
    // Settings are written only when the phase really changes, so repeated saves in one phase
    // touch just the save file.
    last_phase = phase;
    save_settings();
  }
  return written;
}

// Returns an empty object and leaves the game untouched when the save is missing or damaged.
// Otherwise it replaces the state and hands back the record, from which the caller can take the
// position and the time.
Json Game::load_game() {
  SaveFile file = read_save(save_path());
  if (file.status != SaveStatus::ok) return Json::object();
  SavedState s = decode_save(file.record);
  if (!s.bad.empty())
    log_line(save_path().filename().string() + ": fields of the wrong type took their defaults: " + joined(s.bad));
  // The reset must come after decoding and before the assignments: later, it would wipe what was
  // just loaded.
  reset_state();
  quests = std::move(s.quests);
  flags = std::move(s.flags);
  teachings = std::move(s.teachings);
  for (std::size_t i = 0; i < VIRTUES.size(); ++i) virtues.set(VIRTUES[i], s.virtues[i]);
  tracked = std::move(s.tracked);
  vida = std::move(s.vida);
  vida_changed.emit();
  const std::vector<std::string>& heroes = phase_info().heroes;
  // A hero that this phase does not list, or an empty name from a damaged field, is replaced by
  // the phase's first hero.
  hero = std::find(heroes.begin(), heroes.end(), s.hero) != heroes.end() ? s.hero : heroes.front();
  for (const char* key : {"player", "time"})
    if (std::find(s.bad.begin(), s.bad.end(), key) != s.bad.end()) file.record.erase(key);
  return Json(file.record);
}

// Gives the name exactly as saved, without checking that the phase has such a hero; continue_hero
// makes that check and falls back to the first one.
std::string Game::saved_hero(std::string_view id) const {
  SaveFile file = read_save(save_path(id));
  if (file.status != SaveStatus::ok) return {};
  auto it = file.record.find("hero");
  if (it == file.record.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::string Game::continue_hero(std::string_view id) const {
  const std::vector<std::string>& heroes = phase_info(id).heroes;
  const std::string saved = saved_hero(id);
  if (std::find(heroes.begin(), heroes.end(), saved) != heroes.end()) return saved;
  return heroes.empty() ? std::string() : heroes.front();
}

std::string Game::continue_phase() const {
  // A phase the game does not know has no save of its own (its name would lead to another's).
  const bool known = PhaseData::has_phase(last_phase);
  if (known && has_save(last_phase)) return last_phase;
  // A damaged last save ends the search with an empty answer instead of quietly offering another
  // phase. Only when the last save is missing, or its phase unknown, does the search go on through
  // the phases in their order.
  if (last_save_damaged()) return {};
  for (const std::string& id : PhaseData::order())
    if (has_save(id)) return id;
  return {};
}

bool Game::last_save_damaged() const {
  return PhaseData::has_phase(last_phase) && read_save(save_path(last_phase)).status == SaveStatus::damaged;
}

// Copies rather than moves, so the save stays where it is. The first free number is taken: with
// ".anterior-1" present the copy becomes ".anterior-2".
std::optional<fs::path> Game::keep_save_aside(std::string_view id) const {
  const fs::path path = save_path(id);
  // Enough numbers for any player; the search stays short.
  constexpr int kMaxCopies = 9999;
  for (int n = 1; n <= kMaxCopies; ++n) {
    fs::path copy = path;
    copy += ".anterior-" + std::to_string(n);
    std::error_code ec;
    // symlink_status looks at the name itself, so a link that leads nowhere still counts as taken.
    if (fs::exists(fs::symlink_status(copy, ec))) continue;
    // copy_file never replaces a file here: one made meanwhile makes it fail.
    if (fs::copy_file(path, copy, fs::copy_options::none, ec)) return copy;
    // Only "already exists" leads on to the next number. Other errors, such as a full disk or a
    // missing source, would most likely repeat for every number, so the search stops there.
    if (ec != std::errc::file_exists) {
      log_line("the save " + path.filename().string() + " could not be copied to " + copy.filename().string() +
               ": " + ec.message());
      return std::nullopt;
    }
  }
  log_line("the save " + path.filename().string() + " has too many copies beside it");
  return std::nullopt;
}

void Game::mark_phase_done() {
  // Keeps each phase in the list once, and spares the settings write when it is already there.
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
  // Pausing is skipped when there is no play to stop, or when a menu or dialogue is already open,
  // so the pause screen does not open over them.
  if (!playing || menu_open || in_dialogue) return;
  if (auto* pause = ui_service<UiPauseService>()) pause->open_pause();
}

// ------------------------------------------------------------------ purse and bag

bool Game::add_coins(int64_t n) {
  // Written as a subtraction so that a huge n cannot overflow the sum. With 5 coins of room left,
  // adding 6 is refused outright and nothing is credited. Adding 0 succeeds without a signal.
  if (n < 0 || n > VidaState::MAX_AMOUNT - vida.coins) return false;
  if (n == 0) return true;
  vida.coins += n;
  vida_changed.emit();
  return true;
}

bool Game::spend(int64_t n) {
  // The negative test matters: spending -5 would otherwise pass the balance test and add 5 coins.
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
  // An item that runs out is erased rather than kept at 0, so the bag lists only what the player
  // has; item_count gives 0 for it either way.
  if (have - n <= 0) vida.inv.erase(id);
  else vida.inv.set(id, have - n);
  vida_changed.emit();
  return true;
}

// An empty cost is always affordable. A negative amount is refused, as take_item would refuse it.
bool Game::can_afford(const std::map<std::string, int64_t>& cost) const {
  for (const auto& [id, n] : cost)
    if (n < 0 || item_count(id) < n) return false;
  return true;
}

bool Game::pay(const std::map<std::string, int64_t>& cost) {
  // The whole cost is checked before anything is taken, so a payment is made in full or not at
  // all. Each id occurs once in the map, so the calls to take_item below cannot run short.
  if (!can_afford(cost)) return false;
  for (const auto& [id, n] : cost) take_item(id, n);
  return true;
}

// ------------------------------------------------------------------ quiz

int Game::quiz_level() const {
  // The higher threshold is tested first; in the other order level 3 would never be reached.
  if (quiz_stats.correct >= VidaData::LEVEL_3_AT) return 3;
  if (quiz_stats.correct >= VidaData::LEVEL_2_AT) return 2;
  return 1;
}

void Game::record_answer(int64_t qid, const std::string& cat, bool right) {
  quiz_stats.answered += 1;
  if (right) {
    quiz_stats.correct += 1;
    // A question answered right again raises the totals once more but is listed in `seen` only
    // once. A wrong answer changes only `answered`.
    if (std::find(quiz_stats.seen.begin(), quiz_stats.seen.end(), qid) == quiz_stats.seen.end())
      quiz_stats.seen.push_back(qid);
    quiz_stats.cats[cat] += 1;
  }
  // Quiz counters go out with the settings and not with the phase save, so they are stored at once
  // and load_game does not set them back.
  save_settings();
  vida_changed.emit();
}

}  // namespace lum
