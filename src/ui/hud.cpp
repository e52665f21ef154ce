#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "actors/player.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "engine/ui/theme.h"
#include "game/game.h"
#include "ui/play_screens.h"
#include "world/sky_system.h"

namespace lum::gui {

namespace {

// The HUD's toasts, drawn above the journal, the map and the pause menu: what a click in a menu
// answers (a place not yet visited on the map) would otherwise lie under the menu. It is the
// HUD's child, so it shows and fades with it, and it stays under the end card and the popups.
class ToastColumn : public GuiScreen {
 public:
  ToastColumn(GameUI& u, HudScreen& hud) : GuiScreen(u, "HUD toasts", END_CARD), hud_(hud) {}
  void draw(UiFrame& f) override;

 private:
  HudScreen& hud_;
};

}  // namespace

HudScreen::HudScreen(GameUI& u) : GuiScreen(u, "HUD", HUD) { toast_column = add<ToastColumn>(u, *this); }

void HudScreen::refresh_objective() {
  if (const Game* g = Game::get()) objective = hud::objective(*g);
}

void HudScreen::refresh_virtues() {
  if (const Game* g = Game::get())
    virtues_text = hud::virtues_line(g->virtue("fe"), g->virtue("compaixao"), g->virtue("sabedoria"));
}

void HudScreen::on_target_changed(Node3D* target) {
  if (!target) {
    prompt_shown = false;
    return;
  }
  const Game* g = Game::get();
  prompt = hud::prompt_label(hud::prompt_text(target), g && g->touch_mode);
  prompt_shown = true;
}

void HudScreen::_refresh_move_controls() {
  const Game* g = Game::get();
  if (!g) return;
  auto* p = dynamic_cast<Player*>(ui.player.get());
  const bool running = p && p->is_running();
  const std::string state = hud::move_state(running, g->always_run, g->click_to_move, g->in_dialogue, g->touch_mode);
  if (state == _move_ui_state) return;
  _move_ui_state = state;
  move = hud::move_controls(running, g->always_run, g->click_to_move, g->in_dialogue, g->touch_mode);
}

void HudScreen::update(double dt) {
  toast_column->set_opacity(opacity());  // it fades with the HUD
  // Unseen, the toasts run their course: only a drawn column holds one back.
  if (!toast_column->is_visible_in_tree())
    for (hud::Toast& t : toasts.items) t.held = false;
  toasts.update(dt);
  cards.update(dt);
  objective_opacity = hud::panel_opacity(objective_opacity, objective_covers, dt);
  banner.update(dt);
  SkySystem* sky = ui.sky.get();
  if (!is_visible() || !sky) return;
  const Game* g = Game::get();
  time_text = hud::time_line(sky->period_name(), sky->time_text());
  auto* p = dynamic_cast<Player*>(ui.player.get());
  const auto target = g ? g->tracked_target() : std::nullopt;
  if (target && p) {
    const vec3 pp = p->global_position();
    const vec2 d(target->x - pp.x, target->z - pp.z);
    distance = hud::distance_text(glm::length(d));
    arrow_rotation = hud::arrow_angle(p->yaw, d);
    arrow_shown = true;
  } else {
    distance.clear();
    arrow_shown = false;
  }
  if (prompt_shown && ((g && g->in_dialogue) || !p || !p->interact_target.get())) prompt_shown = false;
  // A target's text can change while it stays the target (a crop grows, a spot refills).
  if (prompt_shown) prompt = hud::prompt_label(hud::prompt_text(p->interact_target.get()), g && g->touch_mode);
  _refresh_move_controls();
}

namespace {

ImU32 col(Color c) { return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a)); }

void draw_arrow(ImDrawList* dl, vec2 c, float rotation, float alpha) {
  theme::fill_polygon(dl, hud::arrow_at(c, rotation), theme::with_alpha(GOLD, alpha),
                      Color(0.2f, 0.12f, 0.04f, 0.9f * alpha), 2.0f);
}

// Screen points up the marker's pillar over the tracked target, those in front of the camera.
// Near the target the pillar is off and only the diamond over the target shows.
std::vector<vec2> pillar_points(const Node3D* near, const std::optional<vec3>& target, vec2 screen) {
  std::vector<vec2> pts;
  const Camera3D* cam = near && near->tree() ? Camera3D::current(near->tree()) : nullptr;
  if (!cam || !target) return pts;
  const vec3 off = *target - near->global_position();
  const bool pillar = glm::length(vec2(off.x, off.z)) > 14.0f;
  for (float h : {0.0f, 1.5f, 3.0f, 8.0f, 14.0f, 22.0f, 35.0f}) {
    if (!pillar && h > 3.0f) break;
    bool behind = false;
    const vec2 p = cam->unproject_position(*target + vec3(0.0f, h, 0.0f), screen, &behind);
    if (!behind) pts.push_back(p);
  }
  return pts;
}

}  // namespace

void ToastColumn::draw(UiFrame& f) {
  // Along the right edge below the time panel, newest at the bottom; never over a button of the
  // menus below nor over the teaching card.
  std::vector<Rect> keep_out = f.controls_so_far();
  if (hud_.card_rect) keep_out.push_back(*hud_.card_rect);
  std::deque<hud::Toast>& items = hud_.toasts.items;
  auto height = [&](std::size_t i, float w) {
    return measure_text(f.fonts().regular(18), 18.0f, items[i].text, w - 28).y + 20;
  };
  hud_.toast_rects = hud::place_toasts(items.size(), height, f.size(), hud_.toast_top, keep_out);
  for (std::size_t i = 0; i < items.size(); ++i) {
    hud::Toast& t = items[i];
    t.held = !hud_.toast_rects[i];
    if (t.held) continue;
    const Rect r = *hud_.toast_rects[i];
    const hud::ToastColors c = hud::toast_colors(t.kind);
    const float ta = t.alpha();
    theme::panel(f, r, _style(theme::with_alpha(DARK, DARK.a * ta), theme::with_alpha(c.border, ta), 8, 2, 10));
    GameUI::_label(f, t.text, {{r.pos.x + 14, r.pos.y + 9}, {r.size.x - 28, 0}}, 18.0f, theme::with_alpha(c.text, ta),
                   TextAlign::Left, r.size.x - 28);
  }
}

void HudScreen::draw(UiFrame& f) {
  const vec2 s = f.size();
  const float a = f.alpha();
  Game* g = Game::get();

  // Objective panel, top left.
  {
    const float w = 400.0f, x = 16.0f, y = 16.0f, inner = w - 28.0f;
    TextStyle st;
    st.color = PARCH;
    const RichLayout body = layout_rich(f.fonts(), parse_rich(objective.text, st), 18.0f, inner);
    const float h = 14 + 28 + (objective.text.empty() ? 0.0f : body.size.y + 6) + 40 + 8;
    objective_rect = {{x, y}, {w, h}};
    objective_covers = arrow_shown && hud::covers_any(objective_rect, pillar_points(ui.player.get(), g ? g->tracked_target() : std::nullopt, s));
    // Thinned, the panel still reads; the arrow and distance stay whole, being the way to the target.
    const float pa = a * objective_opacity;
    theme::BoxStyle box = panel_style();
    box.bg = theme::with_alpha(box.bg, box.bg.a * objective_opacity);
    box.border = theme::with_alpha(box.border, box.border.a * std::max(objective_opacity, 0.5f));
    box.shadow = objective_opacity > 0.9f;
    theme::panel(f, objective_rect, box);
    GameUI::_label(f, objective.title, {{x + 14, y + 10}, {inner, 0}}, 22.0f, theme::with_alpha(GOLD, std::max(pa, 0.7f * a)),
                   TextAlign::Left, inner);
    float yy = y + 42;
    if (!objective.text.empty()) {
      draw_rich(f.draw_list(), f.fonts(), body, {x + 14, yy}, std::max(pa, 0.7f * a), std::string::npos, TEXT_OUTLINE, 1.5f);
      yy += body.size.y + 6;
    }
    if (arrow_shown) draw_arrow(f.draw_list(), {x + 30, yy + 18}, arrow_rotation, a);
    GameUI::_label(f, distance, {{x + 56, yy + 8}, {0, 0}}, 20.0f, PARCH);
  }

  // Time and virtues, top right.
  {
    const float w = 400.0f, x = s.x - w - 16.0f, y = 16.0f;
    theme::panel(f, {{x, y}, {w, 66}}, panel_style());
    GameUI::_label(f, time_text, {{x + 14, y + 8}, {w - 28, 0}}, 18.0f, PARCH, TextAlign::Right);
    GameUI::_label(f, virtues_text, {{x + 14, y + 36}, {w - 28, 0}}, 17.0f, PARCH, TextAlign::Right);
  }

  // The toasts: ToastColumn, above the menus.

  // Place banner, top centre.
  if (banner.alpha > 0.0f && !banner.text.empty()) {
    theme::LabelOpts o;
    const float outline = 5.0f;
    const float full = measure_text(f.fonts().regular(hud::BANNER_SIZE), hud::BANNER_SIZE, banner.text).x;
    o.size = hud::banner_size(full + 2.0f * outline, s.x);
    o.color = theme::with_alpha(GOLD, banner.alpha);
    o.align = TextAlign::Center;
    o.outline = outline * o.size / hud::BANNER_SIZE;
    o.outline_color = theme::with_alpha(TEXT_OUTLINE, banner.alpha);
    o.wrap = hud::banner_band(s.x);
    theme::label(f, banner.text, {{0, 90}, {s.x, 0}}, o);
  }

  // Teaching card, under the banner.
  card_rect.reset();
  if (cards.busy && !cards.held && g) {
    const float ca = cards.alpha();
    const TeachingDef* def = g->teaching_defs().find(cards.current);
    const std::string title = def ? def->title : cards.current;
    const std::string text = def ? def->text + "\n— " + def->ref : std::string();
    const float w = 600.0f, x = (s.x - w) * 0.5f, y = 170.0f;
    const vec2 ts = measure_text(f.fonts().regular(18), 18.0f, text, w - 40);
    const Rect r{{x, y}, {w, 24 + 30 + 32 + ts.y + 20}};
    card_rect = r;
    theme::BoxStyle b = panel_style();
    b.bg = theme::with_alpha(DARK, DARK.a * ca);
    b.border = theme::with_alpha(GOLD, ca);
    theme::panel(f, r, b);
    GameUI::_label(f, "✦ Ensinamento aprendido ✦", {{x, y + 12}, {w, 0}}, 18.0f,
                   theme::with_alpha(Color(0.85f, 0.8f, 1.0f, 1.0f), ca), TextAlign::Center);
    GameUI::_label(f, title, {{x + 20, y + 42}, {w - 40, 0}}, 24.0f, theme::with_alpha(GOLD, ca), TextAlign::Center,
                   w - 40);
    GameUI::_label(f, text, {{x + 20, y + 80}, {w - 40, 0}}, 18.0f, theme::with_alpha(PARCH, ca), TextAlign::Center,
                   w - 40);
  }

  // Interaction prompt, bottom centre: the pointing hand, a press interacts, touches pass not.
  // The lower left and the prompt, clear of the band another layer holds.
  const vec2 prompt_size = prompt_shown ? measure_text(f.fonts().regular(22), 22.0f, prompt) : vec2(0.0f);
  auto hint_measure = [&f](std::string_view t, float wrap) {
    TextStyle st;
    st.size = 16.0f;
    return layout_rich(f.fonts(), {{std::string(t), st}}, 16.0f, wrap).size;
  };
  std::string hint_text = move.hint;
  lower = hud::lower_left(s, bottom_band, move.hint_shown, move.buttons_shown, prompt_size.x + 44, [&](float wrap) {
    if (wrap > 0.0f)
      hint_text = hud::pack_hint(move.hint, wrap, [&](std::string_view t) { return hint_measure(t, 0.0f).x; });
    return hint_measure(hint_text, wrap);
  });

  if (prompt_shown) {
    const vec2 ts = prompt_size;
    const Rect r{{(s.x - ts.x) * 0.5f - 22, lower.prompt_y}, {ts.x + 44, 48}};
    f.begin_area("prompt", r, true);
    theme::panel(f, r, panel_style());
    GameUI::_label(f, prompt, {{r.pos.x, r.pos.y + 11}, {r.size.x, 0}}, 22.0f, PARCH, TextAlign::Center);
    f.cursor_area(r, CursorShape::PointingHand);
    if (theme::pressed_at(f, "prompt", r))
      ui.defer([u = &ui] {
        if (auto* p = dynamic_cast<Player*>(u->player.get())) p->interact_now();
      });
    f.end_area();
  }

  // Mouse-mode buttons and the key hint, bottom left.
  if (move.hint_shown)
    GameUI::_label(f, hint_text, {lower.hint.pos, {0, 0}}, 16.0f, theme::with_alpha(PARCH, 0.85f), TextAlign::Left,
                   bottom_band.size.x > 0.0f ? lower.hint.size.x : 0.0f);
  if (move.buttons_shown) {
    const Rect row = lower.buttons;
    f.begin_area("move_buttons", row.grown(4));
    theme::ButtonOpts run;
    run.font_size = 18.0f;
    run.name = "Correr";
    run.toggled = move.run_toggled;
    run.text_color = move.run_toggled ? GOLD : PARCH;
    run.tooltip = "Liga ou desliga \"correr sempre\" (tecla R)";
    if (theme::button(f, move.run_text, {row.pos, {130, 48}}, run))
      ui.defer([] {
        if (Game* game = Game::get()) game->set_always_run(!game->always_run);
      });
    if (move.run_toggled)
      f.draw_list()->AddRect(ImVec2(row.pos.x, row.pos.y), ImVec2(row.pos.x + 130, row.pos.y + 48), col(GOLD), 8.0f,
                             0, 3.5f);
    theme::ButtonOpts jump;
    jump.font_size = 18.0f;
    jump.tooltip = "Pular (Espaço)";
    if (theme::button(f, "Pular", {{row.pos.x + 138, row.pos.y}, {130, 48}}, jump))
      ui.defer([u = &ui] {
        if (auto* p = dynamic_cast<Player*>(u->player.get())) p->queue_jump();
      });
    f.end_area();
  }
}

}  // namespace lum::gui
