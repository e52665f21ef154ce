// What the HUD shows: the arrow and distance, the checklist, the prompt, the movement
// controls, the toasts, the teaching cards and the banner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "game/game.h"
#include "ui/hud_format.h"
#include "ui/touch_controls.h"
#include "ui/ui_theme.h"
#include "world/sky_system.h"
#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;
constexpr float PI = std::numbers::pi_v<float>;

// Angles turn clockwise from straight ahead. At yaw PI/2 the camera looks along -x, so a target at
// (-10, 0) is ahead and gives 0, while (0, -5) lies to the right and gives PI/2.
TEST(HudFormat, ArrowAngleFromTheCameraForward) {
  struct Case {
    float yaw;
    vec2 d;
    float angle;
  };
  // Yaw 0 looks along −z; right of it is +x.
  for (const Case& c : {Case{0, {0, -10}, 0}, Case{0, {10, 0}, PI / 2}, Case{0, {-10, 0}, -PI / 2},
                        Case{0, {0, 10}, PI}, Case{PI / 2, {-10, 0}, 0}, Case{PI / 2, {0, -5}, PI / 2}}) {
    const float a = hud::arrow_angle(c.yaw, c.d);
    // remainder() folds the difference into half a turn either way, so PI and -PI count as the
    // same direction for a target straight behind.
    EXPECT_NEAR(std::remainder(a - c.angle, 2 * PI), 0.0f, 1e-5f) << c.yaw << " " << c.d.x << "," << c.d.y;
  }
}

TEST(HudFormat, ArrowTipLeadsAlongItsTurn) {
  // The tip is the one point farthest along the turn and the tail the farthest back; tail and
  // head stay far apart so that a quick look tells them apart at every turn.
  struct Case {
    float rotation;
    vec2 way;  // on screen, y down
  };
  // A positive rotation turns clockwise on a screen whose y grows downward: PI/2 points right and
  // PI points down.
  for (const Case& c : {Case{0, {0, -1}}, Case{PI / 2, {1, 0}}, Case{PI, {0, 1}}, Case{-PI / 2, {-1, 0}},
                        Case{-3 * PI / 4, {-0.7071f, 0.7071f}}, Case{PI / 4, {0.7071f, -0.7071f}}}) {
    const std::vector<vec2> pts = hud::arrow_at({100, 50}, c.rotation);
    std::vector<float> along;
    // The dot product gives how far each point lies from the centre along the expected direction,
    // so one check serves every rotation.
    for (vec2 p : pts) along.push_back(glm::dot(p - vec2(100, 50), c.way));
    std::vector<float> sorted = along;
    std::sort(sorted.begin(), sorted.end());
    // The best point must beat the second by more than 10 px. If the arrow pointed backwards, two
    // tail corners could tie for the lead.
    EXPECT_GT(sorted.back() - sorted[sorted.size() - 2], 10.0f) << c.rotation;  // one point leads
    EXPECT_LT(sorted.front() + 12.0f, 0.0f) << c.rotation;                   // the tail lies well behind
    EXPECT_GE(sorted.back() - sorted.front(), 30.0f) << c.rotation;
  }
}

TEST(HudFormat, ObjectivePanelThinsOnlyOverTheMarker) {
  // The panel reaches to x 416 and y 306, so the marker at (300, 200) is under it and the one at
  // (420, 200) is just clear. One covered marker among several is enough.
  const Rect panel{{16, 16}, {400, 290}};
  EXPECT_TRUE(hud::covers_any(panel, {{900, 400}, {300, 200}}));
  EXPECT_FALSE(hud::covers_any(panel, {{900, 400}, {420, 200}}));
  EXPECT_FALSE(hud::covers_any(panel, {}));
  float o = 1.0f;
  // One second in small steps must end exactly on THIN_PANEL, without passing below it.
  for (int i = 0; i < 60; ++i) o = hud::panel_opacity(o, true, 1.0 / 60);
  EXPECT_FLOAT_EQ(o, hud::THIN_PANEL);
  // The way back rises by 4 a second, so 0.1 s adds 0.4; a long step stops at 1.
  o = hud::panel_opacity(o, false, 0.1);
  EXPECT_NEAR(o, hud::THIN_PANEL + 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(hud::panel_opacity(o, false, 5.0), 1.0f);
  // An opacity that is not a number must recover to fully shown, as it would otherwise stay that
  // way through every later step.
  EXPECT_FLOAT_EQ(hud::panel_opacity(std::nanf(""), false, 0.1), 1.0f);
}

// Cut, not rounded: 12.9 m reads as 12, and anything below one metre as 0.
TEST(HudFormat, DistanceIsCutToWholeMetres) {
  EXPECT_EQ(hud::distance_text(12.9f), "12 m");
  EXPECT_EQ(hud::distance_text(0.4f), "0 m");
  EXPECT_EQ(hud::distance_text(100.0f), "100 m");
}

TEST(HudFormat, ChecklistLinesAndColours) {
  struct Case {
    ChecklistItem item;
    std::string line;
    std::string hex;
  };
  for (const Case& c : {Case{{"Trazer água", "current", 1, 3}, "[   ] Trazer água (1/3)", "#fff3d0"},
                        Case{{"Trazer água", "done", 3, 3}, "[✔] Trazer água (3/3)", "#9fd98a"},
                        Case{{"Falar com o mestre", "todo", 0, 1}, "[   ] Falar com o mestre", "#a89c88"},
                        Case{{"Falar com o mestre", "done", 1, 1}, "[✔] Falar com o mestre", "#9fd98a"}}) {
    EXPECT_EQ(hud::checklist_line(c.item), c.line);
    EXPECT_EQ(hud::checklist_hex(c.item.state), c.hex);
  }
  EXPECT_EQ(hud::checklist_markup({{"A", "done", 1, 1}, {"B", "current", 1, 3}}),
            "[color=#9fd98a][✔] A[/color]\n[color=#fff3d0][   ] B (1/3)[/color]");
}

TEST(HudFormat, PromptPrefixInTouchAndDesktopModes) {
  EXPECT_EQ(hud::prompt_label("Falar com Maria", false), "[E]  Falar com Maria");
  EXPECT_EQ(hud::prompt_label("Falar com Maria", true), "Usar:  Falar com Maria");
  EXPECT_EQ(hud::prompt_label("Conversar", false), "[E]  Conversar");
  // No target gives an empty text, not a prefix with nothing after it.
  EXPECT_EQ(hud::prompt_text(nullptr), "");
}

TEST(HudFormat, PromptTextOfCharactersAndObjects) {
  // A character is addressed by its display name, and one without a name gets the general wording.
  // An object gives its own prompt, and a node that is neither gives nothing.
  NPC maria;
  maria.display_name = "Maria";
  EXPECT_EQ(hud::prompt_text(&maria), "Falar com Maria");
  NPC nameless;
  EXPECT_EQ(hud::prompt_text(&nameless), "Conversar");
  Interactable well;
  well.prompt = "Tirar água do poço";
  EXPECT_EQ(hud::prompt_text(&well), "Tirar água do poço");
  Node3D plain;
  EXPECT_EQ(hud::prompt_text(&plain), "");
}

TEST(HudFormat, VirtuesAndTimeLines) {
  EXPECT_EQ(hud::virtues_line(3, 2, 4), "Fé 3   •   Compaixão 2   •   Sabedoria 4");
  EXPECT_EQ(hud::time_line("Manhã", "08:40"), "Manhã  •  08:40");
}

TEST(HudFormat, MovementControlsByMode) {
  struct Case {
    bool running, always, click, dialogue, touch;
    bool buttons, hint;
    int hint_lines;
  };
  // The buttons need click-to-move and vanish in touch mode and in dialogue. The key hint does not
  // depend on click-to-move, which merely adds a second line to it.
  for (const Case& c : {Case{false, false, true, false, false, true, true, 2},
                        Case{false, false, false, false, false, false, true, 1},
                        Case{false, false, true, false, true, false, false, 2},
                        Case{false, false, true, true, false, false, false, 2}}) {
    const hud::MoveControls m = hud::move_controls(c.running, c.always, c.click, c.dialogue, c.touch);
    EXPECT_EQ(m.buttons_shown, c.buttons);
    EXPECT_EQ(m.hint_shown, c.hint);
    // The hint text is filled in even when it is hidden: the last two rows show nothing and still
    // count 2 lines.
    EXPECT_EQ(int(std::count(m.hint.begin(), m.hint.end(), '\n')) + 1, c.hint_lines);
  }
  const auto on = hud::move_controls(true, true, false, false, false);
  EXPECT_EQ(on.run_text, "Correndo");
  EXPECT_TRUE(on.run_toggled);
  EXPECT_EQ(on.hint, "[R] correr sempre: LIGADO   •   [Shift] correr   •   [Espaço] pular");
  EXPECT_EQ(hud::move_controls(false, false, true, false, false).hint,
            "Clique no chão para andar (duplo clique corre)   •   Botão direito gira a câmera\n"
            "[R] correr sempre: desligado   •   [Shift] correr   •   [Espaço] pular");
  // Only running differs between the two calls, so the state value must reflect that input on its
  // own.
  EXPECT_NE(hud::move_state(true, false, true, false, false), hud::move_state(false, false, true, false, false));
}

// A fixed-width font: 8 px a character (UTF-8 bytes are near enough here), 20 px a line.
float fixed_w(std::string_view t) { return 8.0f * float(t.size()); }
// Measures each line apart and adds up the rows. A wrap of 0 means no wrapping. With a wrap of
// 382, a line of 800 px takes ceil(800 / 382) = 3 rows, 60 px high, and its width counts as 382.
// An empty line still takes one row.
vec2 fixed_size(std::string_view t, float wrap) {
  float w = 0.0f, lines = 0.0f;
  std::size_t at = 0;
  while (true) {
    const std::size_t nl = t.find('\n', at);
    const float lw = fixed_w(t.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    const float n = wrap > 0.0f ? std::max(1.0f, std::ceil(lw / wrap)) : 1.0f;
    w = std::max(w, wrap > 0.0f ? std::min(lw, wrap) : lw);
    lines += n;
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  return {w, 20.0f * lines};
}

TEST(HudFormat, TheHintBreaksOnlyBetweenItsParts) {
  const std::string hint = hud::move_controls(false, false, true, false, false).hint;
  EXPECT_EQ(hud::pack_hint(hint, 2000.0f, fixed_w), hint);
  // At 8 px a byte, 382 px hold 47 bytes. The first part is exactly 47 and stands alone; the last
  // two parts with their separator come to 38 and share a line, but the "[R]" part before them
  // would make 75. A line break takes the place of the separator it falls on.
  EXPECT_EQ(hud::pack_hint(hint, 382.0f, fixed_w),
            "Clique no chão para andar (duplo clique corre)\nBotão direito gira a câmera\n"
            "[R] correr sempre: desligado\n[Shift] correr   •   [Espaço] pular");
}

TEST(HudFormat, TheLowerLeftKeepsClearOfTheLifeLayersBand) {
  // Rects that merely touch do not overlap, and one without area overlaps nothing, so hidden parts
  // pass by themselves.
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.size.x > 0 && a.size.y > 0 && b.size.x > 0 && b.size.y > 0 && a.pos.x < b.end().x &&
           b.pos.x < a.end().x && a.pos.y < b.end().y && b.pos.y < a.end().y;
  };
  struct Case {
    const char* what;
    vec2 screen, band;
    bool click, touch;
  };
  const Case cases[] = {
      {"1280x720, bag and build buttons", {1280, 720}, {460, 82}, true, false},
      {"1280x720, keys only", {1280, 720}, {460, 82}, false, false},
      {"1280x720, placement bar", {1280, 720}, {760, 170}, true, false},
      {"800x600, bag and build buttons", {800, 600}, {460, 82}, true, false},
      {"640x480, bag and build buttons", {640, 480}, {460, 82}, true, false},
      {"1280x720, touch", {1280, 720}, {460, 82}, false, true},
      {"1280x720, no band", {1280, 720}, {0, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const hud::MoveControls m = hud::move_controls(false, false, c.click, false, c.touch);
    std::string text = m.hint;
    // The band is centred on the bottom edge: on 1280 x 720 a band of 460 x 82 starts at x 410, y
    // 638. A width of 0 leaves the rect empty, meaning no band.
    const Rect band = c.band.x > 0 ? Rect{{(c.screen.x - c.band.x) * 0.5f, c.screen.y - c.band.y}, c.band} : Rect{};
    // The layout measures the hint through this callback. When it asks for a wrap width the hint
    // is packed first, so the size returned is that of the text as it would be broken.
    const hud::BandLayout l = hud::lower_left(c.screen, band, m.hint_shown, m.buttons_shown, 320.0f, [&](float wrap) {
      if (wrap > 0.0f) text = hud::pack_hint(m.hint, wrap, fixed_w);
      return fixed_size(text, wrap);
    });
    // The layout gives only the height of the prompt; here it is 320 px wide and centred, matching
    // the width passed in above.
    const Rect prompt{{(c.screen.x - 320.0f) * 0.5f, l.prompt_y}, {320, 48}};
    // A hidden part must come back with no height, which is also what keeps it out of the checks
    // below.
    EXPECT_EQ(l.hint.size.y > 0, m.hint_shown);
    EXPECT_EQ(l.buttons.size.y > 0, m.buttons_shown);
    const Rect all[] = {l.hint, l.buttons, band, prompt};
    for (std::size_t i = 0; i < 4; ++i) {
      if (all[i].size.y > 0) {
        EXPECT_GE(all[i].pos.y, 0.0f) << i;
        EXPECT_LE(all[i].end().y, c.screen.y) << i;
        EXPECT_LE(all[i].end().x, c.screen.x) << i;
      }
      for (std::size_t k = i + 1; k < 4; ++k) EXPECT_FALSE(overlap(all[i], all[k])) << i << " and " << k;
    }
    if (c.band.x == 0) {  // as before the life layer came
      // With no band the old places hold: on a 720 px high screen the two hint lines of 20 px sit
      // 16 px above the bottom edge, at y 664.
      EXPECT_EQ(l.hint.pos.y, c.screen.y - 16 - 40);
      EXPECT_EQ(l.buttons.pos.y, c.screen.y - 124);
      EXPECT_EQ(l.prompt_y, c.screen.y - 170);
    }
  }
}

TEST(HudFormat, TouchControlsLeaveTheBagAndBuildButtonsFreeAt1280x720) {
  const touch::Layout l = touch::layout({1280, 720}, 1.0f, {});
  // The buttons' row as drawn: centred, from x 410 to 870 and y 638 to 696.
  const Rect row{{(1280 - 460) * 0.5f, 720 - 82}, {460, 58}};
  auto clear = [&row](vec2 c, float r) {
    // Clamping the centre to the row gives the row's nearest point. The round control is clear
    // when that point is farther away than its radius.
    const vec2 near = glm::clamp(c, row.pos, row.end());
    return glm::length(c - near) > r;
  };
  for (std::size_t i = 0; i < l.centre.size(); ++i) EXPECT_TRUE(clear(l.centre[i], l.radius[i])) << i;
  EXPECT_TRUE(clear(l.stick_rest, touch::STICK_RADIUS));
}

TEST(HudFormat, ToastColoursByKind) {
  EXPECT_EQ(hud::toast_colors("quest").border, gui::GOLD);
  EXPECT_EQ(hud::toast_colors("done").text, Color(0.6f, 1.0f, 0.6f, 1.0f));
  EXPECT_EQ(hud::toast_colors("info").text, gui::PARCH);
  // A kind with no colours of its own falls back to a gold border and parchment text.
  const auto other = hud::toast_colors("warn");
  EXPECT_EQ(other.border, gui::GOLD);
  EXPECT_EQ(other.text, gui::PARCH);
}

TEST(HudFormat, SixToastsLeaveTheFiveNewestThenFadeAway) {
  hud::ToastQueue q;
  // The sixth notice pushes out the oldest, so "aviso 2" is now at the front.
  for (int i = 1; i <= 6; ++i) q.add("aviso " + std::to_string(i), "info");
  ASSERT_EQ(q.items.size(), 5u);
  EXPECT_EQ(q.items.front().text, "aviso 2");
  EXPECT_EQ(q.items.back().text, "aviso 6");
  // The age runs to 0.15 s (half of the fade-in), 4.15 (full), 4.65 (still listed) and at last
  // 4.95, past the 4.9 s a toast lives.
  q.update(0.15);
  EXPECT_NEAR(q.items.front().alpha(), 0.5f, 1e-4f);
  q.update(4.0);
  EXPECT_EQ(q.items.front().alpha(), 1.0f);
  q.update(0.5);
  EXPECT_EQ(q.items.size(), 5u);
  q.update(0.3);
  EXPECT_TRUE(q.items.empty()) << "4.9 s from first showing to removal";
}

// The toasts' places on a 1024 x 600 screen from y = 100, each 40 px tall at any width: down
// the right edge, beside a keep-out rect when 240 px remain there, else under it, and waiting
// (with every newer one) when no room is left above the bottom margin.
TEST(HudFormat, ToastsGoBesideOrUnderWhatTheyMustNotCoverOrWait) {
  const vec2 screen(1024, 600);
  auto height = [](std::size_t, float) { return 40.0f; };
  // The usual left edge is 648: a width of 360 and a right margin of 16.
  const float x0 = 1024 - 16 - 360;
  struct Case {
    const char* what;
    std::vector<Rect> keep_out;
    std::vector<std::optional<Rect>> want;
  };
  // Toasts keep 8 px from each other and from what they avoid. The button ends at x 732, so the
  // toast starts at 740 with 268 px left, enough. The card ends at 812 and would leave 188, under
  // 240, so the toast goes below it at 290 + 8 = 298. Under the rect ending at y 550 it would
  // reach 598, past the margin at 584, so it waits.
  const std::vector<Case> cases = {
      {"nothing in the way", {}, {Rect{{x0, 100}, {360, 40}}, Rect{{x0, 148}, {360, 40}}}},
      {"a button with room beside it",
       {Rect{{500, 120}, {232, 46}}},
       {Rect{{740, 100}, {268, 40}}, Rect{{740, 148}, {268, 40}}}},
      {"the card, too wide to pass",
       {Rect{{212, 90}, {600, 200}}},
       {Rect{{x0, 298}, {360, 40}}, Rect{{x0, 346}, {360, 40}}}},
      {"no room left: both wait", {Rect{{212, 90}, {600, 460}}}, {std::nullopt, std::nullopt}},
      {"the first fits, the second waits",
       {Rect{{600, 150}, {424, 440}}},
       {Rect{{x0, 100}, {360, 40}}, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = hud::place_toasts(2, height, screen, 100.0f, c.keep_out);
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(got[i].has_value(), c.want[i].has_value()) << i;
      if (!got[i]) continue;
      EXPECT_EQ(got[i]->pos, c.want[i]->pos) << i;
      EXPECT_EQ(got[i]->size, c.want[i]->size) << i;
      // Checks the rule itself besides the expected numbers: each placed toast lies wholly to one
      // side of every rect it must avoid.
      for (const Rect& k : c.keep_out)
        EXPECT_TRUE(got[i]->end().x <= k.pos.x || k.end().x <= got[i]->pos.x || got[i]->end().y <= k.pos.y ||
                    k.end().y <= got[i]->pos.y)
            << i;
    }
  }
}

TEST(HudFormat, AWaitingToastKeepsItsTime) {
  hud::ToastQueue q;
  q.add("a", "info");
  q.add("b", "info");
  // A held toast has no place on the screen yet, so its age must stand still or it would expire
  // unseen.
  q.items.back().held = true;
  q.update(3.0);
  EXPECT_DOUBLE_EQ(q.items.front().age, 3.0);
  EXPECT_DOUBLE_EQ(q.items.back().age, 0.0);
  q.items.back().held = false;
  // Brings the first to 5.0 s, past its end, while the second has used up only 2.0.
  q.update(2.0);
  ASSERT_EQ(q.items.size(), 1u) << "the first has run its 4.9 s";
  EXPECT_EQ(q.items.front().text, "b");
}

TEST(HudFormat, ThreeTeachingsFollowOneAnotherEvery7_6Seconds) {
  // All three are unlocked at once: the first shows immediately and the others queue behind it.
  hud::TeachingCards c;
  c.unlock("a");
  c.unlock("b");
  c.unlock("c");
  // Runs for 25 s, long enough for the third card, shown at 15.2 s, to end at about 22.8 and leave
  // the cards idle.
  for (int i = 0; i < 60 * 25; ++i) c.update(1.0 / 60.0);
  ASSERT_EQ(c.shown_log.size(), 3u);
  const double expect[] = {0.0, 7.6, 15.2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.shown_log[std::size_t(i)].first, std::string(1, char('a' + i)));
    EXPECT_NEAR(c.shown_log[std::size_t(i)].second, expect[i], 1e-6);
  }
  EXPECT_FALSE(c.busy);
}

TEST(HudFormat, BannerCallsReplaceTheEarlierAnimation) {
  hud::Banner b;
  b.show_place("Cafarnaum");
  for (int i = 0; i < 30; ++i) b.update(0.1);  // 3 s: held at full
  EXPECT_EQ(b.alpha, 1.0f);
  // A caption now must not be faded out by the place animation's tail.
  b.set_banner("Dia 3");
  // Ten seconds on, the caption is still full: unlike a place name, it has no end of its own.
  for (int i = 0; i < 100; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 1.0f);
  EXPECT_EQ(b.text, "Dia 3");
  // An empty caption starts a fade of one second, so 0.5 s leaves half and another 0.6 finishes it
  // at 0 without going below.
  b.set_banner("");
  b.update(0.5);
  EXPECT_NEAR(b.alpha, 0.5f, 1e-5f);
  b.update(0.6);
  EXPECT_EQ(b.alpha, 0.0f);
  EXPECT_EQ(b.text, "Dia 3") << "the empty call keeps the text";
  // A fade-out in progress does not hide a place shown after it.
  b.set_banner("");
  b.update(0.2);
  b.show_place("Betsaida");
  for (int i = 0; i < 10; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 1.0f);
  // The place name does run out by itself: five seconds after it was shown nothing is left.
  for (int i = 0; i < 40; ++i) b.update(0.1);
  EXPECT_EQ(b.alpha, 0.0f);
}

TEST(HudFormat, ClearingNoticesDropsPassingNamesAndKeepsCaptions) {
  hud::Banner b;
  b.show_place("Betel");
  b.update(1.0);
  b.clear_passing();
  EXPECT_EQ(b.alpha, 0.0f);
  EXPECT_TRUE(b.text.empty());
  // Gives any animation left over time to run, which would bring the name back if clearing had
  // only reset the opacity.
  b.update(5.0);
  EXPECT_EQ(b.alpha, 0.0f) << "a cleared place name does not come back";
  b.set_banner("Dia 3");
  b.clear_passing();
  EXPECT_EQ(b.alpha, 1.0f) << "a kept caption is the scene's own";
  EXPECT_EQ(b.text, "Dia 3");
}

TEST(HudFormat, BannerFitsBetweenTheSideColumns) {
  // At 1280 wide the band must clear the objective panel (to x 416) and the time panel (from 864).
  const float band = hud::banner_band(1280.0f);
  // The band is centred on x 640 with 224 px free on either side, so it has to be narrower than
  // 448.
  EXPECT_GT(640.0f - band * 0.5f, 416.0f);
  EXPECT_LT(640.0f + band * 0.5f, 864.0f);
  struct Case {
    float width, screen, size;
  } cases[] = {
      {200.0f, 1280.0f, hud::BANNER_SIZE},         // a short name keeps the full size
      {band, 1280.0f, hud::BANNER_SIZE},           // exactly the band
      {band * 1.6f, 1280.0f, hud::BANNER_SIZE / 1.6f},  // a long one shrinks to fit
      {band * 4.0f, 1280.0f, hud::BANNER_MIN_SIZE},     // but not below the least size
      {720.0f, 1920.0f, hud::BANNER_SIZE},         // a wide screen has room for it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_NEAR(hud::banner_size(c.width, c.screen), c.size, 1e-3f);
    const float size = hud::banner_size(c.width, c.screen);
    if (size > hud::BANNER_MIN_SIZE) {
      // Text width grows in step with its size, so this is the width as drawn. Names already at
      // the least size are left out, as they may stay wider than the band.
      EXPECT_LE(c.width * size / hud::BANNER_SIZE, hud::banner_band(c.screen) + 1e-3f);
    }
  }
}

TEST(HudFormat, TypingDurationIsClamped) {
  struct Case {
    std::size_t n;
    double s;
  };
  // The length is divided by 55 and held between 0.3 and 4 s: 10 characters would need 0.18 s and
  // get 0.3, and 1000 would need about 18 and get 4.
  for (const Case& c : {Case{0, 0.3}, Case{10, 0.3}, Case{55, 1.0}, Case{110, 2.0}, Case{220, 4.0}, Case{1000, 4.0}})
    EXPECT_DOUBLE_EQ(hud::typing_duration(c.n), c.s) << c.n;
}

TEST(HudFormat, SpeakerColours) {
  const Color hero(0.98f, 0.86f, 0.66f, 1.0f);
  // The first argument is the speaker and the second the current hero. The hero gets the warm
  // colour and others parchment, yet "Moisés" keeps the warm colour even while "Adão" is the hero.
  // The narrator is set in italics with no name shown.
  EXPECT_EQ(hud::speaker_look("Eva", "Eva").color, hero);
  EXPECT_EQ(hud::speaker_look("Eva", "Adão").color, gui::PARCH);
  EXPECT_EQ(hud::speaker_look("Moisés", "Adão").color, hero);
  const auto n = hud::speaker_look("Narrador", "Jesus");
  EXPECT_TRUE(n.italic);
  EXPECT_FALSE(n.name_shown);
  EXPECT_EQ(hud::speaker_look("Maria", "Jesus").color, gui::PARCH);
  EXPECT_EQ(hud::choice_label(0, "Sim"), "1.  Sim");
  EXPECT_EQ(hud::choice_hint(3, false), "Escolha com 1-3 ou clique");
  EXPECT_EQ(hud::choice_hint(3, true), "Toque na sua escolha");
  EXPECT_EQ(hud::continue_hint(true), "Toque para continuar");
}

// ---------------------------------------------------------------- the HUD screen over Game

TEST_F(UiTest, ObjectivePanelFollowsTheTrackedQuest) {
  ui->show_hud();
  EXPECT_EQ(ui->hud->objective.title, "Explore livremente");
  EXPECT_EQ(ui->hud->objective.text, "") << "nothing done yet";
  game->start_quest("chamado");
  EXPECT_EQ(ui->hud->objective.title, "O chamado");
  EXPECT_EQ(ui->hud->objective.text, game->stage_progress_text("chamado"));
  game->emit_event("talk:maria");
  // This quest shows its open goals on one line, with a count only where more than one is needed;
  // "festa" below uses the coloured checklist instead.
  EXPECT_EQ(ui->hud->objective.text, "Puxar as redes (0/3) • Falar com Pedro");
  game->emit_event("redes");
  EXPECT_EQ(ui->hud->objective.text, "Puxar as redes (1/3) • Falar com Pedro");
  game->start_quest("festa");
  game->tracked = "festa";
  // tracked was set directly, so the panel has to be told to refresh.
  ui->_refresh_objective();
  game->emit_event("agua");
  EXPECT_EQ(ui->hud->objective.text,
            "[color=#fff3d0][   ] Trazer água (1/3)[/color]\n[color=#a89c88][   ] Falar com o mestre-sala[/color]");
  game->emit_event("agua");
  game->emit_event("agua");
  EXPECT_EQ(ui->hud->objective.text,
            "[color=#9fd98a][✔] Trazer água (3/3)[/color]\n[color=#fff3d0][   ] Falar com o mestre-sala[/color]");
  game->emit_event("talk:mestre");
  game->emit_event("redes");
  game->emit_event("redes");
  game->emit_event("talk:pedro");
  EXPECT_EQ(game->tracked, "");
  frames(1);  // tracking is cleared after the completion is announced
  EXPECT_EQ(ui->hud->objective.title, "Explore livremente");
  // The same title as at the start, but the text now tells a finished list from one never begun.
  EXPECT_EQ(ui->hud->objective.text, "Todas as missões atuais foram concluídas.");
}

TEST_F(UiTest, NoticesAndTeachingsReachTheHudEvenWhileHidden) {
  ASSERT_FALSE(ui->hud_shown());
  game->start_quest("chamado");
  game->complete_quest("chamado");
  EXPECT_TRUE(ui->hud->cards.busy);
  EXPECT_EQ(ui->hud->cards.current, "t1");
  // The quest unlocked three teachings at once: "t1" is on show and the other two wait.
  EXPECT_EQ(ui->hud->cards.queue.size(), 2u);
  EXPECT_FALSE(ui->hud->toasts.items.empty());
  ui->show_hud();
  // rfind with position 0 tests whether the text starts with "Fé ".
  EXPECT_EQ(ui->hud->virtues_text.rfind("Fé ", 0), 0u);
}

TEST_F(UiTest, ThePromptFollowsTargetChangesAndHidesInDialogue) {
  NPC maria;
  maria.display_name = "Maria";
  ui->show_hud();
  ui->hud->on_target_changed(&maria);
  EXPECT_TRUE(ui->hud->prompt_shown);
  EXPECT_EQ(ui->hud->prompt, "[E]  Falar com Maria");
  game->touch_mode = true;
  ui->hud->on_target_changed(&maria);
  // The prefix is chosen when the prompt is rebuilt, so the new mode shows after the next target
  // call.
  EXPECT_EQ(ui->hud->prompt, "Usar:  Falar com Maria");
  game->request_dialogue("saudacao");
  EXPECT_FALSE(ui->hud->prompt_shown) << "a dialogue hides the prompt";
  ui->hud->on_target_changed(nullptr);
  EXPECT_FALSE(ui->hud->prompt_shown);
}

TEST_F(UiTest, ThePromptFollowsItsTargetsTextWhileTheTargetStays) {
  // A crop's prompt changes as it grows, with no target change between.
  auto* sky = tree.root()->add_child(std::make_unique<lum::SkySystem>());
  auto* hero = tree.root()->add_child(std::make_unique<lum::Player>());
  // Keeps the player from running its own physics step, so the target set below stays the one the
  // test chose.
  hero->set_physics_process(false);
  auto* crop = tree.root()->add_child(std::make_unique<lum::Interactable>());
  crop->prompt = "Trigo crescendo (0%)";
  ui->setup(nullptr, hero, sky, nullptr);
  ui->show_hud();
  // The target is both stored and announced, as the HUD takes the change from the signal and later
  // reads the text of the target still held.
  hero->interact_target = lum::Weak<lum::Node3D>(crop);
  hero->interact_target_changed.emit(crop);
  frames(1);
  EXPECT_EQ(ui->hud->prompt, "[E]  Trigo crescendo (0%)");
  crop->prompt = "Trigo crescendo (53%)";
  frames(1);
  EXPECT_EQ(ui->hud->prompt, "[E]  Trigo crescendo (53%)");
  crop->prompt = "Colher trigo";
  frames(1);
  EXPECT_TRUE(ui->hud->prompt_shown);
  EXPECT_EQ(ui->hud->prompt, "[E]  Colher trigo");
}

TEST_F(UiTest, ATapAdvancesTheDialogueButLeavesChoicesToTheirButtons) {
  game->request_dialogue("escolha");
  input.dispatch(InputEvent::touch(0, true, {300, 300}));
  input.dispatch(InputEvent::touch(0, false, {300, 300}));
  EXPECT_TRUE(ui->_dlg_waiting_choice()) << "the tap showed the whole line and its choices";
  input.dispatch(InputEvent::touch(0, true, {300, 300}));
  input.dispatch(InputEvent::touch(0, false, {300, 300}));
  // The second tap finds the choices open and must neither pick one nor move on.
  EXPECT_TRUE(ui->_dlg_waiting_choice());
  EXPECT_FALSE(game->has_flag("sim"));
}

TEST_F(UiTest, TheArrowPointsToTheSideOfTheScreenTheTargetIsOn) {
  // The whole chain: the hero's camera as it is placed, the arrow as the HUD turns and draws it.
  auto* hero = tree.root()->add_child(std::make_unique<lum::Player>());
  hero->set_physics_process(false);
  for (float yaw : {0.0f, 0.7f, -1.9f, 2.8f}) {
    hero->pitch = -0.2f;
    hero->teleport({0, 0, 0}, yaw);
    // Forward and right on the ground for this yaw: at 0 they are (0, 0, -1) and (1, 0, 0), the
    // same convention arrow_angle() follows.
    const lum::vec3 ahead(-std::sin(yaw), 0, -std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
    for (float side : {-6.0f, 6.0f}) {
      const lum::vec3 target = ahead * 20.0f + right * side;
      bool behind = false;
      // Gives the target's real place on a 1280 px wide screen, where x above 640 means the right
      // half. The arrow is then checked against the camera, not against a second copy of the angle
      // formula.
      const lum::vec2 on_screen = hero->camera->unproject_position(target, {1280, 720}, &behind);
      ASSERT_FALSE(behind);
      const float rot = hud::arrow_angle(hero->yaw, {target.x, target.z});
      const std::vector<lum::vec2> pts = hud::arrow_at({0, 0}, rot);
      // Screen y grows downward, so the smallest y is the highest point. That is the tip here, as
      // the target is mostly ahead (20 forward, 6 to the side).
      const lum::vec2 tip = *std::min_element(pts.begin(), pts.end(), [](lum::vec2 a, lum::vec2 b) {
        return a.y < b.y;  // the tip leads upward for a target ahead
      });
      EXPECT_EQ(tip.x > 0, on_screen.x > 640.0f) << "yaw " << yaw << " side " << side;
      EXPECT_LT(tip.y, 0.0f) << "a target ahead points up";
    }
  }
}

TEST_F(UiTest, ShowPlaceAndSetBannerGoThroughTheService) {
  auto* banner = Game::service<UiBannerService>(game->ui);
  ASSERT_NE(banner, nullptr);
  banner->show_place("Cafarnaum");
  frames(60);
  EXPECT_EQ(ui->hud->banner.text, "Cafarnaum");
  EXPECT_GT(ui->hud->banner.alpha, 0.9f);
  banner->set_banner("Dia 1");
  // Ten seconds on, the caption must still be full, so the earlier place name's fade has not
  // carried over to it.
  frames(600);
  EXPECT_EQ(ui->hud->banner.alpha, 1.0f);
}

}  // namespace
