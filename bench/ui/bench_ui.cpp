// Headless frames of the interface: a HUD-like screen (panels, outlined labels, a rich-text
// objective, buttons, toasts) and a journal-like screen (tabs, a scroll list of quest entries
// with wrapped text). The interface runs every frame of play, also headless, so its cost
// counts against the logic budget of a frame.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"
#include "ui/ui_theme.h"

namespace {

using namespace lum;
namespace th = lum::theme;

// No layout is kept here between frames: each draw wraps the objective and places the labels anew,
// so that work is part of every measured frame. Coordinates are fixed for a view 1280 wide.
struct Hud : Screen {
  Hud() : Screen("hud", layers::MAIN, 0) {}
  void draw(UiFrame& f) override {
    const Rect obj{{20, 20}, {420, 150}};
    th::panel(f, obj);
    th::LabelOpts title;
    title.color = gui::GOLD;
    title.size = 22;
    th::label(f, "A pesca milagrosa", {obj.pos + vec2(14, 10), {0, 0}}, title);
    TextStyle done{Color(0.62f, 0.85f, 0.54f, 1), false, false, 0}, cur{Color(1, 0.95f, 0.82f, 1), false, false, 0};
    // The text starts 14 inside the panel and wraps at 390, so it ends by 404 of the panel's 420.
    RichLayout l = layout_rich(f.fonts(),
                               {{"[✔] Falar com Pedro junto aos barcos\n", done},
                                {"[   ] Ajudar a puxar as redes (1/3) • Levar os peixes ao mercado", cur}},
                               18, 390);
    draw_rich(f.draw_list(), f.fonts(), l, obj.pos + vec2(14, 44), 1.0f, std::string::npos, gui::TEXT_OUTLINE, 1.5f);
    th::LabelOpts right;
    right.align = TextAlign::Right;
    right.size = 18;
    th::label(f, "Manhã  •  08:40", {{900, 24}, {360, 0}}, right);
    th::label(f, "Fé 3   •   Compaixão 2   •   Sabedoria 4", {{900, 50}, {360, 0}}, right);
    for (int i = 0; i < 4; ++i) {
      const Rect t{{900, 132.0f + 70.0f * float(i)}, {360, 60}};
      th::panel(f, t, th::style(gui::DARK, gui::GOLD, 8, 2, 10));
      th::LabelOpts tl;
      tl.size = 18;
      tl.wrap = 330;
      th::label(f, "Nova missão: ajude os pescadores no cais", t.grown(-8), tl);
    }
    th::LabelOpts banner;
    banner.size = 56;
    banner.color = gui::GOLD;
    banner.outline = 5;
    banner.align = TextAlign::Center;
    th::label(f, "Cafarnaum", {{0, 200}, {1280, 0}}, banner);
    f.begin_area("prompt", {{490, 600}, {300, 50}});
    th::button(f, "[E]  Falar com Pedro", {{490, 600}, {300, 50}});
    f.end_area();
  }
};

// The selected tab is a member so that it outlasts a frame, but the quest list is drawn whichever
// tab it names, so the list's work does not depend on the selection.
struct Journal : Screen {
  int tab = 0;
  Journal() : Screen("journal", layers::MAIN, 3) { set_dim(Color(0, 0, 0, 0.55f)); }
  void draw(UiFrame& f) override {
    const Rect p{{140, 60}, {1000, 600}};
    f.begin_area("journal", p);
    th::panel(f, p);
    th::tabs(f, "tabs", {"Missões", "Ensinamentos", "Controles"}, tab, {p.pos + vec2(20, 60), {600, 40}});
    const vec2 o = th::begin_scroll(f, "quests", {p.pos + vec2(20, 110), {960, 470}});
    // All twelve entries are submitted each frame, though the view is 470 high and holds only
    // three whole ones at a pitch of 130; the last starts at 1430.
    for (int i = 0; i < 12; ++i) {
      const Rect e{o + vec2(0, 130.0f * float(i)), {930, 120}};
      th::panel(f, e, th::style(gui::DARK, gui::GOLD, 8, 2, 10));
      th::LabelOpts h;
      h.color = gui::GOLD;
      th::label(f, "✔ A pesca milagrosa  (secundária)", {e.pos + vec2(12, 8), {0, 0}}, h);
      th::LabelOpts b;
      b.size = 18;
      b.wrap = 900;
      th::label(f, "Pedro e os outros pescadores trabalharam a noite inteira sem pescar nada. Ajude-os e veja o que "
                   "acontece quando lançam as redes outra vez.",
                {e.pos + vec2(12, 40), {0, 0}}, b);
    }
    // Content height: 12 entries of 130 make 1560. It has to follow the loop's count and pitch, or
    // the scroll range would no longer match what was drawn.
    th::end_scroll(f, 130.0f * 12);
    f.end_area();
  }
};

template <class... S>
void run(benchmark::State& state) {
  // Locals are destroyed in reverse order, so the Ui and then the Input go before the tree they
  // were attached to.
  SceneTree tree;
  Input input;
  input.attach(tree);
  Ui ui;
  ui.attach(tree, input, 20);
  (tree.root()->add_child(std::make_unique<S>()), ...);
  // One untimed step first, so work done only on a first frame stays out of the loop.
  tree.step(1.0 / 60.0);
  for (auto _ : state) tree.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations());
}

void BM_UiFrameHud(benchmark::State& state) { run<Hud>(state); }
BENCHMARK(BM_UiFrameHud)->Unit(benchmark::kMicrosecond);

// Compared with BM_UiFrameHud, the extra time is what the journal adds over the same HUD.
void BM_UiFrameHudAndJournal(benchmark::State& state) { run<Hud, Journal>(state); }
BENCHMARK(BM_UiFrameHudAndJournal)->Unit(benchmark::kMicrosecond);

}  // namespace
