#pragma once
// The game's own look, shared by every screen of the main interface and by the life layer's:
// dark, slightly translucent panels with gold borders, rounded corners and a soft shadow;
// parchment text with a dark outline; brown buttons that lighten when hovered and pressed, with
// a gold outline when focused and a greyed look when disabled; tabs, lists and the progress bar
// in the same browns, the bar's fill in gold.

#include "engine/core/math.h"
#include "engine/ui/theme.h"

namespace lum::gui {

inline constexpr Color GOLD{0.96f, 0.8f, 0.42f, 1.0f};
inline constexpr Color PARCH{0.99f, 0.95f, 0.86f, 1.0f};
inline constexpr Color DARK{0.1f, 0.07f, 0.05f, 0.86f};
inline constexpr Color TEXT_OUTLINE{0.06f, 0.04f, 0.02f, 0.9f};

// The palette of the main theme.
theme::Palette theme_main();
// Makes the main theme the widgets' palette (the interface does this when it is created).
void install_theme();
// One flat style-box recipe: background, border colour, corner radius, border width, margin.
theme::BoxStyle _style(Color bg, Color border = GOLD, float radius = 10.0f, float border_width = 2.0f,
                       float margin = 14.0f);
// The panel of every screen: DARK with a GOLD border and a soft shadow.
theme::BoxStyle panel_style();

}  // namespace lum::gui
