/*
 * Turns game state into the texts, colours and rectangles the HUD shows, plus wording for
 * dialogue, and draws nothing itself. The HUD's drawing code calls the layout functions and passes
 * text measuring in as callbacks, so they need no fonts. Toasts, teaching cards and the banner are
 * small timelines that HudScreen::update advances with dt, their alpha giving how visible they
 * are. Placement feeds back into time: a toast that found no room is held and stops ageing until a
 * later draw places it.
 */
#include "ui/hud_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "game/game.h"
#include "ui/ui_theme.h"

namespace lum::hud {

// Signed angle from the heading to d (x and z on the ground), from their cross and dot products.
// At yaw 0 the heading is (0, -1), so d = (1, 0) gives atan2(1, 0), a quarter turn, which arrow_at
// draws pointing right.
float arrow_angle(float yaw, vec2 d) {
  const vec2 f(-std::sin(yaw), -std::cos(yaw));
  return std::atan2(f.x * d.y - f.y * d.x, f.x * d.x + f.y * d.y);
}

std::string distance_text(float metres) { return std::to_string(int(std::trunc(metres))) + " m"; }

// Points up at rotation 0, screen y growing downwards. The points are offsets from the pivot, so
// arrow_at can turn them before adding the centre.
std::vector<vec2> arrow_outline() {
  return {{0, -17}, {13, -2}, {5, -2}, {5, 15}, {-5, 15}, {-5, -2}, {-13, -2}};
}

std::vector<vec2> arrow_at(vec2 centre, float rotation) {
  const float s = std::sin(rotation), c = std::cos(rotation);
  std::vector<vec2> pts = arrow_outline();
  for (vec2& p : pts) p = centre + vec2(p.x * c - p.y * s, p.x * s + p.y * c);
  return pts;
}

bool covers_any(Rect panel, const std::vector<vec2>& points) {
  return std::any_of(points.begin(), points.end(), [&](vec2 p) { return panel.contains(p); });
}

// Moves at FADE_RATE per second and stops exactly at the goal. A negative dt counts as zero.
float panel_opacity(float now, bool covers, double dt) {
  const float goal = covers ? THIN_PANEL : 1.0f;
  const float step = float(std::max(dt, 0.0)) * FADE_RATE;
  // An infinite value would never step its way to the goal, so it jumps there.
  if (!std::isfinite(now)) return goal;
  return now < goal ? std::min(goal, now + step) : std::max(goal, now - step);
}

const char* checklist_hex(std::string_view state) {
  if (state == "done") return DONE_HEX;
  if (state == "current") return CURRENT_HEX;
  return TODO_HEX;
}

static std::string count_suffix(int have, int need) {
  // A single-step item needs no counter; 2 of 5 gives " (2/5)". have is not capped at need.
  if (need <= 1) return {};
  return " (" + std::to_string(have) + "/" + std::to_string(need) + ")";
}

std::string checklist_line(const ChecklistItem& item) {
  const std::string box = item.state == "done" ? "[✔]" : "[   ]";
  return box + " " + item.text + count_suffix(item.have, item.need);
}

// The colour tags are read by parse_rich when the HUD lays out the objective text.
std::string checklist_markup(const std::vector<ChecklistItem>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += "\n";
    out += "[color=" + std::string(checklist_hex(items[i].state)) + "]" + checklist_line(items[i]) + "[/color]";
  }
  return out;
}

Objective objective(const Game& g) {
  Objective o;
  if (g.tracked.empty()) {
    o.title = "Explore livremente";
    if (!g.completed_quests().empty()) o.text = "Todas as missões atuais foram concluídas.";
    return o;
  }
  // A tracked id without a definition leaves the title empty and still shows its stage progress.
  const QuestDef* def = g.quest_def(g.tracked);
  if (def) o.title = def->title;
  if (def && def->checklist) o.text = checklist_markup(g.quest_checklist(g.tracked));
  else o.text = g.stage_progress_text(g.tracked);
  return o;
}

std::string virtues_line(int fe, int compaixao, int sabedoria) {
  return "Fé " + std::to_string(fe) + "   •   Compaixão " + std::to_string(compaixao) + "   •   Sabedoria " +
         std::to_string(sabedoria);
}

std::string time_line(std::string_view period, std::string_view time) {
  return std::string(period) + "  •  " + std::string(time);
}

// An NPC is tested first, so its name wins over a prompt of its own. With no text the result is
// empty, and prompt_label still puts the key in front of it.
std::string prompt_text(Node3D* target) {
  if (!target) return {};
  if (auto* npc = dynamic_cast<NPC*>(target))
    return npc->display_name.empty() ? "Conversar" : "Falar com " + npc->display_name;
  if (auto* it = dynamic_cast<InteractionTarget*>(target))
    if (auto p = it->get_prompt()) return *p;
  return {};
}

std::string prompt_label(std::string_view text, bool touch) {
  return (touch ? "Usar:  " : "[E]  ") + std::string(text);
}

// One digit per input, so running alone gives "10000". HudScreen rebuilds the controls only when
// this key changes: an input added to move_controls must be added here too, or the labels go
// stale.
std::string move_state(bool running, bool always_run, bool click_to_move, bool in_dialogue, bool touch) {
  std::string s;
  for (bool b : {running, always_run, click_to_move, in_dialogue, touch}) s += b ? '1' : '0';
  return s;
}

MoveControls move_controls(bool running, bool always_run, bool click_to_move, bool in_dialogue, bool touch) {
  MoveControls m;
  // The text follows the actual motion and the toggle follows the setting, so the two can differ,
  // as when the player runs with the setting off.
  m.run_text = running ? "Correndo" : "Correr";
  m.run_toggled = always_run;
  m.buttons_shown = click_to_move && !in_dialogue && !touch;
  m.hint_shown = !in_dialogue && !touch;
  std::string line = "[R] correr sempre: " + std::string(always_run ? "LIGADO" : "desligado") +
                     "   •   [Shift] correr   •   [Espaço] pular";
  if (click_to_move)
    line = "Clique no chão para andar (duplo clique corre)   •   Botão direito gira a câmera\n" + line;
  m.hint = line;
  return m;
}

// Fills each line greedily with whole parts: if A and B fit the width but C does not, the result
// is "A   •   B", a line break, then C, the separator at the break being dropped. Line breaks
// already in the hint are kept. A part wider than the width gets a line to itself, left for the
// text layout to wrap.
std::string pack_hint(std::string_view hint, float width, const std::function<float(std::string_view)>& text_w) {
  static constexpr std::string_view SEP = "   •   ";
  std::string out;
  std::size_t start = 0;
  while (start <= hint.size()) {
    const std::size_t nl = hint.find('\n', start);
    const std::string_view line = hint.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string cur;
    std::size_t at = 0;
    while (at <= line.size()) {
      const std::size_t next = line.find(SEP, at);
      const std::string_view part = line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
      const std::string joined = cur.empty() ? std::string(part) : cur + std::string(SEP) + std::string(part);
      if (!cur.empty() && text_w(joined) > width) {
        out += cur + "\n";
        cur = std::string(part);
      } else {
        cur = joined;
      }
      if (next == std::string_view::npos) break;
      at = next + SEP.size();
    }
    out += cur;
    if (nl == std::string_view::npos) break;
    out += "\n";
    start = nl + 1;
  }
  return out;
}

// Stacks from the bottom up: hint, buttons, then the prompt. On a 1280 by 720 screen without a
// band, a hint 40 high lies at y 664 and the buttons at 596. A prompt 200 wide stays at 550; one
// 800 wide reaches over the buttons and moves up to 596 - 8 - 48 = 540.
BandLayout lower_left(vec2 screen, Rect band, bool hint_shown, bool buttons_shown, float prompt_w,
                      const std::function<vec2(float)>& hint_size) {
  constexpr float M = 16.0f, GAP = 8.0f, BUTTONS_W = 268.0f, BUTTONS_H = 48.0f, PROMPT_H = 48.0f;
  BandLayout l;
  const bool has_band = band.size.x > 0.0f && band.size.y > 0.0f;
  const Rect& b = band;
  const float column = b.pos.x - M - 12.0f;
  // Beside the band, above the bottom margin; or above the band, the whole width.
  const bool beside = !has_band || column >= HINT_MIN_COLUMN;
  // Zero asks hint_size for the unwrapped size, and the hint rectangle then takes the measured
  // width.
  const float wrap = !has_band ? 0.0f : beside ? column : screen.x - 2 * M;
  float bottom = beside ? screen.y - M : b.pos.y - GAP;
  vec2 hs(0.0f);
  if (hint_shown) {
    hs = hint_size(wrap);
    l.hint = {{M, bottom - hs.y}, {wrap > 0.0f ? wrap : hs.x, hs.y}};
    bottom = l.hint.pos.y - GAP;
  }
  // The buttons keep their place unless the hint or the band reaches it.
  float by = std::min(screen.y - 124.0f, bottom - BUTTONS_H);
  if (buttons_shown) l.buttons = {{M, by}, {BUTTONS_W, BUTTONS_H}};
  // The prompt, centred, above anything it would cover.
  Rect p{{(screen.x - prompt_w) * 0.5f, screen.y - 170.0f}, {prompt_w, PROMPT_H}};
  // The size test drops rectangles of hidden items and of a missing band. Edges that just touch do
  // not overlap.
  auto overlaps = [](const Rect& a, const Rect& c) {
    return c.size.x > 0 && c.size.y > 0 && a.pos.x < c.end().x && c.pos.x < a.end().x && a.pos.y < c.end().y &&
           c.pos.y < a.end().y;
  };
  // Moving above one rectangle can run into another already checked, so the pass repeats. The
  // prompt moves strictly up each time, which ends the loop.
  for (bool moved = true; moved;) {
    moved = false;
    for (const Rect& r : {l.hint, l.buttons, has_band ? b : Rect{}})
      if (overlaps(p, r)) {
        p.pos.y = r.pos.y - GAP - PROMPT_H;
        moved = true;
      }
  }
  l.prompt_y = p.pos.y;
  return l;
}

ToastColors toast_colors(std::string_view kind) {
  auto same = [](Color c) { return ToastColors{c, c}; };
  if (kind == "quest") return same(gui::GOLD);
  if (kind == "side") return same(Color(0.7f, 0.9f, 1.0f, 1.0f));
  if (kind == "done") return same(Color(0.6f, 1.0f, 0.6f, 1.0f));
  if (kind == "teaching") return same(Color(0.85f, 0.8f, 1.0f, 1.0f));
  if (kind == "virtue") return same(Color(1.0f, 0.85f, 0.6f, 1.0f));
  if (kind == "info") return same(gui::PARCH);
  if (kind == "pray") return same(Color(1.0f, 0.95f, 0.8f, 1.0f));
  // An unknown kind is still shown, with two different colours.
  return {gui::GOLD, gui::PARCH};
}

// The age stands still while the toast is held, so its alpha does too.
float Toast::alpha() const {
  if (age < TOAST_IN) return float(age / TOAST_IN);
  if (age < TOAST_IN + TOAST_HOLD) return 1.0f;
  return float(std::clamp(1.0 - (age - TOAST_IN - TOAST_HOLD) / TOAST_OUT, 0.0, 1.0));
}

// Over MAX_TOASTS the oldest goes first, even if its time is not up.
void ToastQueue::add(std::string text, std::string kind) {
  items.push_back({std::move(text), std::move(kind), 0.0});
  while (items.size() > MAX_TOASTS) items.pop_front();
}

void ToastQueue::update(double dt) {
  for (Toast& t : items)
    if (!t.held) t.age += dt;
  std::erase_if(items, [](const Toast& t) { return t.finished(); });
}

// Returns one entry per toast, empty for those that must wait. Once one waits all later ones do
// too, even if shorter, so the order on screen stays the order of arrival.
std::vector<std::optional<Rect>> place_toasts(std::size_t count, const std::function<float(std::size_t, float)>& height,
                                              vec2 screen, float top, const std::vector<Rect>& keep_out) {
  // Counts anything nearer than TOAST_GAP as a hit. A distance of exactly the gap is free, so the
  // moves below, which add that gap, clear what they met.
  auto meets = [](const Rect& a, const Rect& b) {
    return a.pos.x < b.end().x + TOAST_GAP && b.pos.x < a.end().x + TOAST_GAP && a.pos.y < b.end().y + TOAST_GAP &&
           b.pos.y < a.end().y + TOAST_GAP;
  };
  const float right = screen.x - TOAST_MARGIN, bottom = screen.y - TOAST_MARGIN;
  std::vector<std::optional<Rect>> out;
  out.reserve(count);
  float y = top;
  bool waiting = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (waiting) {
      out.emplace_back();
      continue;
    }
    float x = right - TOAST_W;
    Rect r;
    bool placed = false;
    // Every move goes right or down past what it met, so a few rounds per keep-out settle it.
    for (std::size_t round = 0; round < 2 * keep_out.size() + 2; ++round) {
      // The height is measured again in every round because a narrower toast wraps into more
      // lines.
      r = {{x, y}, {right - x, height(i, right - x)}};
      bool hit = false;
      float hit_right = 0.0f, hit_bottom = 0.0f;
      for (const Rect& k : keep_out)
        if (meets(r, k)) {
          hit_right = hit ? std::max(hit_right, k.end().x) : k.end().x;
          hit_bottom = hit ? std::max(hit_bottom, k.end().y) : k.end().y;
          hit = true;
        }
      if (!hit) {
        placed = true;
        break;
      }
      const float beside = hit_right + TOAST_GAP;
      // Narrows the toast to pass on the right while TOAST_MIN_W remains. Otherwise it goes below
      // everything it met and takes its full width back.
      if (beside > x && right - beside >= TOAST_MIN_W) {
        x = beside;
      } else {
        y = hit_bottom + TOAST_GAP;
        x = right - TOAST_W;
      }
    }
    if (!placed || r.end().y > bottom) {
      waiting = true;
      out.emplace_back();
      continue;
    }
    out.push_back(r);
    y = r.end().y + TOAST_GAP;
  }
  return out;
}

// With no card showing the age is 0, so the new card starts from its beginning. Repeated ids are
// queued again.
void TeachingCards::unlock(const std::string& id) {
  queue.push_back(id);
  if (!busy) next();
}

void TeachingCards::next() {
  if (queue.empty()) {
    busy = false;
    current.clear();
    age = 0.0;
    return;
  }
  current = queue.front();
  queue.pop_front();
  busy = true;
  // During update the age holds the time left over from the last card, so the log gets the moment
  // this card was due: clock 10.0 with 0.02 left over logs 9.98.
  shown_log.emplace_back(current, clock - age);
}

void TeachingCards::update(double dt) {
  // The clock runs on while cards are held; only the card's age stops.
  clock += dt;
  if (!busy || held) return;
  age += dt;
  // A long dt can end several cards in one call, each of them still entering the log.
  while (busy && age >= CARD_TIME) {
    age -= CARD_TIME;  // the next card starts where this one ended, not a frame later
    const double left = age;
    next();
    if (busy) age = left;
  }
}

float TeachingCards::alpha() const {
  if (!busy) return 0.0f;
  if (age < CARD_IN) return float(age / CARD_IN);
  if (age < CARD_IN + CARD_HOLD) return 1.0f;
  return float(std::clamp(1.0 - (age - CARD_IN - CARD_HOLD) / CARD_OUT, 0.0, 1.0));
}

// Rises from the present alpha, so a banner still visible does not blink out when the name
// changes.
void Banner::show_place(const std::string& name) {
  text = name;
  anim_ = Anim::Place;
  t_ = 0.0;
  from_ = alpha;
}

// An empty string keeps the old text and fades it out. Other text appears at full strength and
// stays until another call replaces or fades it.
void Banner::set_banner(const std::string& s) {
  t_ = 0.0;
  from_ = alpha;
  if (s.empty()) {
    anim_ = Anim::FadeOut;
    return;
  }
  text = s;
  alpha = 1.0f;
  anim_ = Anim::None;
}

void Banner::clear_passing() {
  // With no animation running, the banner is either standing or already gone, and is left alone.
  if (anim_ == Anim::None) return;
  text.clear();
  alpha = 0.0f;
  anim_ = Anim::None;
}

float banner_band(float screen_width) {
  // Matches the 400 wide panels and 16 margin in HudScreen::draw, so change them together. A 1280
  // wide screen leaves 1280 - 856 = 424; below 1056 the floor of 200 applies.
  constexpr float COLUMN = 16.0f + 400.0f + 12.0f;  // margin, panel, gap
  return std::max(screen_width - 2.0f * COLUMN, 200.0f);
}

float banner_size(float width_at_full, float screen_width) {
  const float band = banner_band(screen_width);
  if (width_at_full <= band) return BANNER_SIZE;
  // Text twice as wide as the band gets half of BANNER_SIZE, unless that is under BANNER_MIN_SIZE.
  // What is then still too wide is wrapped by the HUD.
  return std::max(BANNER_SIZE * band / width_at_full, BANNER_MIN_SIZE);
}

void Banner::update(double dt) {
  if (anim_ == Anim::None) return;
  t_ += dt;
  if (anim_ == Anim::FadeOut) {
    alpha = float(from_ + (0.0 - from_) * std::min(1.0, t_ / 1.0));
    if (t_ >= 1.0) anim_ = Anim::None;
    return;
  }
  // Rises until 0.8 s, holds until 3.0 and is gone at 4.2; at 3.6 s the alpha is 0.5.
  if (t_ < 0.8) alpha = float(from_ + (1.0 - from_) * (t_ / 0.8));
  else if (t_ < 3.0) alpha = 1.0f;
  else if (t_ < 4.2) alpha = float(1.0 - (t_ - 3.0) / 1.2);
  else {
    alpha = 0.0f;
    anim_ = Anim::None;
  }
}

// 110 characters take 2 seconds. Beyond 220 the 4 second cap makes the typing faster instead of
// longer.
double typing_duration(std::size_t n) { return std::clamp(double(n) / 55.0, 0.3, 4.0); }

// Either form of a pair finds its row, so "Servo" and "Serva" both become "Serva" for female. The
// whole label must match, hence separate rows for each place; unmatched labels, or no known
// gender, come back unchanged.
std::string resident_label(std::string_view label, std::optional<bool> female) {
  static constexpr std::string_view kForms[][2] = {
      {"Morador", "Moradora"},
      {"Aldeão", "Aldeã"},
      {"Servo", "Serva"},
      {"Morador de Harã", "Moradora de Harã"},
      {"Morador de Belém", "Moradora de Belém"},
      {"Homem de Jerusalém", "Mulher de Jerusalém"},
      {"Menino de Jerusalém", "Menina de Jerusalém"},
      {"Hebreu", "Hebreia"},
      {"Menino hebreu", "Menina hebreia"},
      {"Morador de Nazaré", "Moradora de Nazaré"},
      {"Morador da Judeia", "Moradora da Judeia"},
      {"Morador de Jerusalém", "Moradora de Jerusalém"},
      {"Vizinho de Nazaré", "Vizinha de Nazaré"},
      {"Peregrino", "Peregrina"},
      {"Peregrino de Nazaré", "Peregrina de Nazaré"},
      {"Egípcio", "Egípcia"}};
  if (female)
    for (const auto& f : kForms)
      if (label == f[0] || label == f[1]) return std::string(f[*female ? 1 : 0]);
  return std::string(label);
}

SpeakerLook speaker_look(std::string_view s, std::string_view hero_name) {
  const Color hero(0.98f, 0.86f, 0.66f, 1.0f);
  if (s == "Jesus") return {Color(1.0f, 0.9f, 0.62f, 1.0f)};
  // These three get the hero colour only while they are the hero being played; the names in the
  // next test get it regardless of hero_name.
  if (s == "Adão" || s == "Eva" || s == "Noé") return {s == hero_name ? hero : gui::PARCH};
  if (s == "Abrão" || s == "Abraão" || s == "Moisés" || s == "Davi" || s == "José") return {hero};
  if (s == "Voz do Criador" || s == "Voz de Deus" || s == "Anjo do Senhor" || s == "Coro de anjos" ||
      s == "Voz do céu")
    return {Color(0.85f, 0.9f, 1.0f, 1.0f)};
  if (s == "Narrador") return {Color(0.82f, 0.8f, 0.76f, 1.0f), true, false};
  if (s == "O Tentador") return {Color(0.85f, 0.55f, 0.5f, 1.0f)};
  return {gui::PARCH};
}

std::string choice_label(int index, std::string_view text) {
  return std::to_string(index + 1) + ".  " + std::string(text);
}

std::string continue_hint(bool touch) { return touch ? "Toque para continuar" : "[E] continuar"; }

std::string choice_hint(std::size_t choices, bool touch) {
  return touch ? "Toque na sua escolha" : "Escolha com 1-" + std::to_string(choices) + " ou clique";
}

}  // namespace lum::hud
