/*
 * Drives the whole interface without a window: screens are added to a scene tree, synthetic mouse
 * and touch events are posted to the input, and stepping the tree delivers the events and draws
 * the frames. Results are read from the screens' own counters, from the named control rectangles
 * of the drawn frame, from ImGui's draw data, and from a recorder placed behind the widgets that
 * holds the events they let through. Since events and drawing take effect in frames, a test steps
 * the tree between posting something and checking it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>

#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"

namespace lum {
namespace {

// A screen with one button in an area.
struct ButtonScreen : Screen {
  std::string label;
  Rect rect;
  int clicks = 0;
  ButtonScreen(std::string name, int layer, int order, std::string lbl, Rect r)
      : Screen(std::move(name), layer, order), label(std::move(lbl)), rect(r) {}
  // The area reaches 10 units past the button on each side, so a 200 by 46 button sits in a 220 by
  // 66 area. The counter goes up in the frame in which the button reports its click.
  void draw(UiFrame& f) override {
    f.begin_area("area", rect.grown(10));
    if (theme::button(f, label, rect)) ++clicks;
    f.end_area();
  }
};

// Members are destroyed in reverse order of declaration, so the interface goes before the input
// and the tree it is attached to. Keep that order when adding members.
struct ScreenTest : ::testing::Test {
  SceneTree tree;
  Input input;
  Ui ui{FontConfig::small()};
  std::vector<InputEvent> world;  // what reaches the player, behind the widgets

  void SetUp() override {
    input.set_window_size({1280, 720});
    input.attach(tree);
    ui.attach(tree, input, 20);
    // The recorder sits at 40, behind the interface at 20, so it sees what the widgets left over.
    // Returning false leaves the event unconsumed, which lets the listeners that some tests add at
    // 41 see it too.
    input.add_consumer(40, [this](const InputEvent& e) {
      world.push_back(e);
      return false;
    });
  }
  // Each step advances 1/60 s, so 30 frames make half a second for tweens and hover delays.
  void frames(int n) {
    for (int i = 0; i < n; ++i) tree.step(1.0 / 60.0);
  }
  // Motions and releases are recorded too but not counted, so one full click beside the widgets
  // counts as 1.
  int world_presses() const {
    int n = 0;
    for (const auto& e : world) n += e.is_mouse_press() ? 1 : 0;
    return n;
  }
};

// The screens are added in an order unlike the expected one: touch comes third but lies lowest by
// its layer, fade comes before dialog but has order 11 against 0, and hud and dialog tie on both,
// so arrival decides.
TEST_F(ScreenTest, ScreensStackByLayerThenOrderThenArrival) {
  auto* life = tree.root()->add_child(std::make_unique<Screen>("life", layers::LIFE, 0));
  auto* hud = tree.root()->add_child(std::make_unique<Screen>("hud", layers::MAIN, 0));
  auto* touch = tree.root()->add_child(std::make_unique<Screen>("touch", layers::TOUCH, 0));
  auto* fade = tree.root()->add_child(std::make_unique<Screen>("fade", layers::MAIN, 11));
  auto* dialog = tree.root()->add_child(std::make_unique<Screen>("dialog", layers::MAIN, 0));
  std::vector<Screen*> expect{touch, hud, dialog, fade, life};
  EXPECT_EQ(ui.screens_in_order(), expect);
  dialog->queue_free();
  // The freeing is queued, so the screen leaves the stack once a frame has run. Index 2 of the
  // expected list is the dialog.
  frames(1);
  expect.erase(expect.begin() + 2);
  EXPECT_EQ(ui.screens_in_order(), expect);
}

TEST_F(ScreenTest, SyntheticClickOnANamedControlReachesItAndNotTheWorld) {
  auto* s = tree.root()->add_child(
      std::make_unique<ButtonScreen>("menu", layers::MAIN, 0, "Jogar", Rect{{500, 300}, {200, 46}}));
  // Named controls are looked up in what has been drawn, so the screen needs frames before its
  // button can be found or clicked.
  frames(2);
  auto r = ui.control_rect("Jogar");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->pos, vec2(500, 300));
  ASSERT_TRUE(ui.click_control("Jogar", input));
  frames(4);
  EXPECT_EQ(s->clicks, 1);
  EXPECT_EQ(world_presses(), 0) << "the widgets took the press";
  EXPECT_TRUE(ui.pointer_over_control(r->center()));
  // The button's area starts at x 490 and y 290, so this point lies on the bare canvas.
  EXPECT_FALSE(ui.pointer_over_control({20, 20}));
  // A click beside the controls goes to the world.
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, {20, 20}));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, {20, 20}));
  frames(3);
  EXPECT_EQ(world_presses(), 1);
  EXPECT_EQ(s->clicks, 1);
  // A name that no control has makes the call return false.
  EXPECT_FALSE(ui.click_control("Nada", input));
}

// With emulation on, both a real touch and a mouse click must end as one button click each, and
// neither may show up as a mouse press behind the widgets.
TEST_F(ScreenTest, TouchOnANamedControlPressesItWithoutAMouseClick) {
  input.set_emulate_touch_from_mouse(true);
  auto* s = tree.root()->add_child(
      std::make_unique<ButtonScreen>("hud", layers::MAIN, 0, "Mochila", Rect{{100, 600}, {200, 46}}));
  frames(2);
  ASSERT_TRUE(ui.touch_control("Mochila", input));
  frames(4);
  EXPECT_EQ(s->clicks, 1);
  // A mouse click in touch mode comes as a touch: the button takes it, the world sees no click.
  ASSERT_TRUE(ui.click_control("Mochila", input));
  frames(4);
  EXPECT_EQ(s->clicks, 2);
  EXPECT_EQ(world_presses(), 0);
}

TEST_F(ScreenTest, AModalScreenAboveTakesThePointer) {
  // Either screen may have shown first; the stacking order alone decides.
  for (bool modal_first : {false, true}) {
    // One of the two screens is hidden for the first frames and then both are shown, so each pass
    // has a different screen drawn first. When the flag is true, the modal one is.
    SCOPED_TRACE(modal_first);
    auto* high = tree.root()->add_child(std::make_unique<Screen>("pause", layers::MAIN, 5));
    high->set_dim(Color(0, 0, 0, 0.55f));
    auto* low = tree.root()->add_child(
        std::make_unique<ButtonScreen>("hud", layers::MAIN, 0, "Correr", Rect{{500, 300}, {200, 46}}));
    (modal_first ? static_cast<Screen*>(low) : high)->hide();
    frames(2);
    low->show();
    high->show();
    frames(2);
    // The pause screen draws no control of its own; its dim alone takes the pointer, even at a
    // corner far from the button.
    EXPECT_TRUE(ui.pointer_over_control({20, 20})) << "the dim covers the world";
    ui.click_control("Correr", input);
    frames(4);
    EXPECT_EQ(low->clicks, 0);
    EXPECT_EQ(world_presses(), 0);
    // With the modal screen hidden, the same click must arrive, which shows that the dim was what
    // blocked it.
    high->hide();
    frames(2);
    ui.click_control("Correr", input);
    frames(4);
    EXPECT_EQ(low->clicks, 1);
    high->queue_free();
    low->queue_free();
    // The frame carries out both queued frees, so the next pass starts without the old screens,
    // whose names it uses again.
    frames(1);
  }
}

TEST_F(ScreenTest, OpacityFollowsATweenAndAHiddenScreenIsNotDrawn) {
  auto* s = tree.root()->add_child(
      std::make_unique<ButtonScreen>("popup", layers::MAIN, 0, "Continuar", Rect{{500, 300}, {200, 46}}));
  s->set_opacity(0.0f);
  frames(1);
  EXPECT_FALSE(ui.control_rect("Continuar").has_value()) << "nothing drawn at opacity 0";
  auto tw = s->create_tween();
  // The tween reads and writes the opacity through the two functions and lasts 0.5 s, about 30
  // frames; the 40 stepped below leave room for it to finish.
  tw->tween_property<float>([s] { return s->opacity(); }, [s](const float& v) { s->set_opacity(v); }, 1.0f, 0.5);
  frames(40);
  EXPECT_FLOAT_EQ(s->opacity(), 1.0f);
  EXPECT_TRUE(ui.control_rect("Continuar").has_value());
  s->hide();
  frames(1);
  EXPECT_FALSE(ui.control_rect("Continuar").has_value());
}

// While the pointer is captured, the button must neither hover nor click, and the press goes on to
// the world. The second half covers the mixed case, where a press begins on the button and its
// release comes after the capture.
TEST_F(ScreenTest, ACapturedPointerHoversAndClicksNothing) {
  auto* s = tree.root()->add_child(
      std::make_unique<ButtonScreen>("hud", layers::MAIN, 0, "Pular", Rect{{500, 300}, {200, 46}}));
  frames(2);
  input.set_mouse_mode(MouseMode::Captured);
  // Mouse look: the hidden pointer passes over the button and clicks there.
  ui.click_control("Pular", input);
  frames(4);
  EXPECT_EQ(s->clicks, 0);
  EXPECT_EQ(world_presses(), 1) << "the press belongs to the camera";
  // ImGui marks an absent pointer with a huge negative position. Negating the comparison would
  // also accept a position that is not a number.
  EXPECT_FALSE(ImGui::GetIO().MousePos.x >= 0.0f) << "the pointer is nowhere over the interface";
  input.set_mouse_mode(MouseMode::Visible);
  ui.click_control("Pular", input);
  frames(4);
  EXPECT_EQ(s->clicks, 1);
  // A press the button took, then capture: its release still reaches the widgets.
  const vec2 c = ui.control_rect("Pular")->center();
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, c));
  frames(2);
  input.set_mouse_mode(MouseMode::Captured);
  int released_in_world = 0;
  input.add_consumer(41, [&](const InputEvent& e) {
    // The comparison adds 0 or 1, so this counts mouse releases and skips presses and motions.
    released_in_world += e.type == InputType::MouseButton && !e.pressed;
    return false;
  });
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, c));
  frames(2);
  // The release follows its press: the widgets took the press, so they take the release as well,
  // even under capture. Otherwise ImGui would go on believing the button is held.
  EXPECT_EQ(released_in_world, 0);
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]) << "no button stays held";
}

// The counterpart of a press taken by a button: here the press lands on the bare canvas, so its
// release belongs to the world, yet ImGui must still learn that the button is up.
TEST_F(ScreenTest, AfterACameraDragTheControlsStillClick) {
  auto* s = tree.root()->add_child(
      std::make_unique<ButtonScreen>("hud", layers::MAIN, 0, "Pular", Rect{{500, 300}, {200, 46}}));
  frames(2);
  int released_in_world = 0;
  input.add_consumer(41, [&](const InputEvent& e) {
    released_in_world += e.type == InputType::MouseButton && !e.pressed;
    return false;
  });
  // The right button goes down beside the controls, the camera captures the pointer, and the
  // button comes up while it is captured.
  input.post(InputEvent::mouse_button(MOUSE_RIGHT, true, vec2(100, 600)));
  frames(2);
  input.set_mouse_mode(MouseMode::Captured);
  // The second vector is the relative motion, which carries the drag while the position stays put.
  input.post(InputEvent::mouse_motion(vec2(100, 600), vec2(30, 0)));
  frames(2);
  input.post(InputEvent::mouse_button(MOUSE_RIGHT, false, vec2(100, 600)));
  frames(2);
  EXPECT_EQ(released_in_world, 1) << "the camera sees the end of its drag";
  EXPECT_FALSE(ImGui::GetIO().MouseDown[1]) << "no button stays held";
  input.set_mouse_mode(MouseMode::Visible);
  // A right button stuck down in ImGui could spoil later clicks, so an ordinary left click is
  // tried after the drag.
  ui.click_control("Pular", input);
  frames(4);
  EXPECT_EQ(s->clicks, 1);
}

// A prompt that shows the pointing hand, and a dimmed screen that may cover it.
struct PromptScreen : Screen {
  Rect rect{{540, 600}, {200, 50}};
  PromptScreen() : Screen("prompt", layers::MAIN, 0) {}
  // The hand shape and the named control share one rectangle and no button widget is involved, so
  // the test sees the cursor request and the pointer blocking by themselves.
  void draw(UiFrame& f) override {
    f.begin_area("prompt", rect);
    f.cursor_area(rect, CursorShape::PointingHand);
    f.control("prompt", rect, true);
    f.end_area();
  }
};

TEST_F(ScreenTest, ThePointerOverAHandControlShowsTheHand) {
  // Stands in for the platform's window and keeps the last cursor shape it was given; the mouse
  // mode and warp calls do nothing.
  struct Fake : InputBackend {
    CursorShape shown = CursorShape::Arrow;
    void apply_mouse_mode(MouseMode) override {}
    void warp_mouse(vec2) override {}
    void apply_cursor(CursorShape c) override { shown = c; }
  } fake;
  input.set_backend(&fake);
  auto* prompt = tree.root()->add_child(std::make_unique<PromptScreen>());
  frames(2);
  auto move_to = [&](vec2 p) {
    input.post(InputEvent::mouse_motion(p, vec2(0.0f)));
    frames(3);
  };
  move_to(prompt->rect.center());
  EXPECT_EQ(fake.shown, CursorShape::PointingHand);
  EXPECT_TRUE(ui.touch_blocked_at(prompt->rect.center()));
  move_to({100, 100});
  EXPECT_EQ(fake.shown, CursorShape::Arrow);
  // A dimmed menu above the prompt: the arrow.
  auto* pause = tree.root()->add_child(std::make_unique<Screen>("pause", layers::MAIN, 5));
  pause->set_dim(Color(0, 0, 0, 0.55f));
  move_to(prompt->rect.center());
  EXPECT_EQ(fake.shown, CursorShape::Arrow);
  pause->hide();
  frames(1);
  // One unit away from the last position, so that the pointer really moves after the menu is
  // hidden.
  move_to(prompt->rect.center() + vec2(1, 0));
  EXPECT_EQ(fake.shown, CursorShape::PointingHand);
  // Capturing the pointer gives the shape back to the default.
  input.set_mouse_mode(MouseMode::Captured);
  move_to(prompt->rect.center());
  EXPECT_EQ(fake.shown, CursorShape::Arrow);
  // The backend is a local of this test, while the input belongs to the fixture and outlives it,
  // so the pointer is cleared before the local goes.
  input.set_backend(nullptr);
}

// Follows a texture's ownership across frames: the interface must hold the textures of the frame
// it has drawn until a later frame replaces it, even if the screen has dropped its own reference.
TEST_F(ScreenTest, APictureFromACpuImageIsDrawnWithItsTexture) {
  struct MapScreen : Screen {
    std::shared_ptr<Texture> tex;
    MapScreen() : Screen("map", layers::MAIN, 0) {
      tex = std::make_shared<Texture>(std::make_shared<Image>(8, 8, Color(0.2f, 0.5f, 0.3f, 1)));
    }
    void draw(UiFrame& f) override { theme::image(f, tex, {{100, 100}, {320, 320}}); }
  };
  auto* map = tree.root()->add_child(std::make_unique<MapScreen>());
  // A weak pointer watches the texture without keeping it alive, which the expiry check at the end
  // depends on.
  std::weak_ptr<Texture> weak = map->tex;
  frames(1);
  // The frame's textures stay reachable for the drawing, even once the screen lets go.
  map->tex.reset();
  // No frame is stepped after this, so the draw data read below is still that of the frame that
  // showed the picture.
  map->hide();
  // Walks the commands of each draw list and maps their texture ids back to shared textures.
  // Commands without elements are skipped, and missing draw data gives an empty list.
  auto textures_drawn = [&] {
    std::vector<std::shared_ptr<Texture>> out;
    ImDrawData* dd = ui.draw_data();
    for (int n = 0; dd && n < dd->CmdListsCount; ++n)
      for (const ImDrawCmd& c : dd->CmdLists[n]->CmdBuffer)
        if (c.ElemCount > 0) out.push_back(ui.texture_for(c.GetTexID()));
    return out;
  };
  auto drawn = textures_drawn();
  ASSERT_FALSE(drawn.empty());
  bool found = false;
  for (const auto& t : drawn) {
    ASSERT_NE(t, nullptr) << "every command finds its texture";
    // Other textures, such as the font's, may be in the list too, so one match is enough.
    found = found || t == weak.lock();
  }
  EXPECT_TRUE(found);
  ASSERT_NE(ui.font_texture()->image(), nullptr);
  EXPECT_GT(ui.font_texture()->image()->width(), 0);
  // Once a frame without it has finished, the texture is let go.
  drawn.clear();
  // The list of drawn textures held shared references of its own; had it not been emptied first,
  // the weak pointer could not expire.
  frames(1);
  EXPECT_TRUE(weak.expired());
}

TEST(Screens, ScreensAddedBeforeTheInterfaceJoinItWhenItAttaches) {
  SceneTree tree;
  Input input;
  auto* early = tree.root()->add_child(std::make_unique<Screen>("loading", layers::MAIN, 10));
  Ui ui{FontConfig::small()};
  // This screen is made after the interface but still before it is attached, so both must be
  // picked up by the attach. Order 0 then puts it below the earlier screen's 10.
  auto* later = tree.root()->add_child(std::make_unique<Screen>("hud", layers::MAIN, 0));
  ui.attach(tree, input, 20);
  EXPECT_EQ(ui.screens_in_order(), (std::vector<Screen*>{later, early}));
}

TEST_F(ScreenTest, FramesRunHeadlessWhilePaused) {
  tree.set_paused(true);
  // The count is taken as a difference, so frames run before this point don't matter. A paused
  // tree must still give one interface frame per step.
  const auto before = ui.frame_count();
  frames(3);
  EXPECT_EQ(ui.frame_count(), before + 3);
  EXPECT_NE(ui.draw_data(), nullptr);
}

}  // namespace
}  // namespace lum

namespace lum {
namespace {

// The options box's quality list and the journal's teaching list.
struct ListScreen : Screen {
  // The two indices count from 0, and -1 means that no teaching is chosen. The change counters add
  // up what the lists return, so a choice reported twice would show as 2.
  int quality = 0, teaching = -1, quality_changes = 0, teaching_changes = 0;
  std::vector<std::string> names{"Automática", "Baixa", "Média", "Alta"};
  std::vector<std::string> items;
  bool in_area = true;
  ListScreen() : Screen("lists", layers::MAIN, 0) {
    for (int i = 0; i < 30; ++i) items.push_back("Ensinamento " + std::to_string(i + 1));
  }
  void draw(UiFrame& f) override {
    f.begin_area("box", {{100, 100}, {400, 300}});
    quality_changes += theme::option_list(f, "Qualidade", names, quality, {{120, 120}, {240, 40}});
    f.end_area();
    // The list lies on the bare canvas: the scroll area alone takes the pointer.
    teaching_changes += theme::item_list(f, "teachings", items, teaching, {{700, 100}, {300, 200}}, 40);
  }
};

TEST_F(ScreenTest, AnOptionListOpensItsChoicesAndTakesOne) {
  auto* s = tree.root()->add_child(std::make_unique<ListScreen>());
  frames(2);
  EXPECT_FALSE(ui.control_rect("Baixa").has_value()) << "closed";
  ASSERT_TRUE(ui.click_control("Qualidade", input));
  frames(3);
  auto baixa = ui.control_rect("Baixa");
  ASSERT_TRUE(baixa.has_value()) << "open under the button";
  // The closed button spans y 120 to 160, so a choice below 160 lies under it.
  EXPECT_GT(baixa->pos.y, 160.0f);
  EXPECT_TRUE(ui.pointer_over_control(baixa->center()));
  ASSERT_TRUE(ui.click_control("Baixa", input));
  frames(3);
  // Baixa is the second name in the list, hence index 1.
  EXPECT_EQ(s->quality, 1);
  EXPECT_EQ(s->quality_changes, 1);
  EXPECT_FALSE(ui.control_rect("Baixa").has_value()) << "closed again";
  EXPECT_EQ(world_presses(), 0);
  // Opened, then a click elsewhere closes it without a choice.
  ui.click_control("Qualidade", input);
  frames(3);
  ASSERT_TRUE(ui.control_rect("Alta").has_value());
  // This point is outside both the box and the teachings list, so the click can only dismiss the
  // open choices.
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, {20, 650}));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, {20, 650}));
  frames(3);
  EXPECT_FALSE(ui.control_rect("Alta").has_value());
  EXPECT_EQ(s->quality, 1);
}

// The list is 200 high with rows of 40, so few of its 30 rows fit. Rows out of sight must not be
// found by name, or a click could go to something the user can't see.
TEST_F(ScreenTest, AScrolledListRegistersOnlyWhatIsInSight) {
  auto* s = tree.root()->add_child(std::make_unique<ListScreen>());
  frames(2);
  auto first = ui.control_rect("Ensinamento 1");
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(ui.control_rect("Ensinamento 30").has_value());
  // The row cut by the lower edge counts only for its part in sight.
  auto cut = ui.control_rect("Ensinamento 5");
  ASSERT_TRUE(cut.has_value());
  // The list ends at y 100 + 200 = 300; the half unit is for rounding.
  EXPECT_LE(cut->end().y, 300.5f);
  EXPECT_TRUE(ui.pointer_over_control({850, 200})) << "the scroll area takes the pointer";
  EXPECT_FALSE(ui.pointer_over_control({850, 400}));
  // The wheel over the list scrolls it to the end.
  for (int i = 0; i < 20; ++i) {
    // Twenty notches of 5 are more than enough to reach the end, and a frame after each lets the
    // scroll take it in.
    input.post(InputEvent::mouse_wheel({0, -5}, {850, 200}));
    frames(1);
  }
  frames(2);
  EXPECT_FALSE(ui.control_rect("Ensinamento 1").has_value());
  ASSERT_TRUE(ui.control_rect("Ensinamento 30").has_value());
  ASSERT_TRUE(ui.click_control("Ensinamento 30", input));
  frames(3);
  // Labels count from 1 and indices from 0, so row 30 is index 29.
  EXPECT_EQ(s->teaching, 29);
  EXPECT_EQ(world_presses(), 0);
}

// A touch that starts on a row may turn out to be a tap or a scroll. Moving it far enough must
// make it a scroll, so that lifting the finger picks nothing.
TEST_F(ScreenTest, AFingerDraggingAListScrollsItAndPicksNothing) {
  input.set_emulate_touch_from_mouse(true);
  auto* s = tree.root()->add_child(std::make_unique<ListScreen>());
  frames(2);
  const vec2 start = ui.control_rect("Ensinamento 2")->center();
  input.post(InputEvent::touch(0, true, start));
  frames(2);
  for (int i = 1; i <= 6; ++i) {
    // The position is absolute and the second vector is the step since the last event: six steps
    // of 20 move the finger 120 upwards, about three rows of 40.
    input.post(InputEvent::touch_drag(0, start - vec2(0, 20.0f * float(i)), vec2(0, -20)));
    frames(1);
  }
  input.post(InputEvent::touch(0, false, start - vec2(0, 120)));
  frames(3);
  EXPECT_EQ(s->teaching, -1) << "a drag is no tap";
  EXPECT_FALSE(ui.control_rect("Ensinamento 1").has_value()) << "scrolled about three rows";
  EXPECT_TRUE(ui.control_rect("Ensinamento 6").has_value());
  // A tap still picks.
  ASSERT_TRUE(ui.touch_control("Ensinamento 6", input));
  frames(3);
  // The same row label gives index 5, which shows that the pick follows the scrolled rows and not
  // their places on screen.
  EXPECT_EQ(s->teaching, 5);
}

TEST_F(ScreenTest, ATooltipShowsOnceThePointerRests) {
  struct TipScreen : Screen {
    TipScreen() : Screen("hud", layers::MAIN, 0) {}
    void draw(UiFrame& f) override {
      f.begin_area("buttons", {{100, 500}, {200, 60}});
      theme::ButtonOpts o;
      o.tooltip = "Pular (Espaço)";
      theme::button(f, "Pular", {{110, 505}, {180, 46}}, o);
      f.end_area();
    }
  };
  tree.root()->add_child(std::make_unique<TipScreen>());
  // The tooltip is detected by how much geometry the frame holds, since it is not looked up by
  // name. With no draw data the count is 0.
  auto vertices = [&] {
    int n = 0;
    ImDrawData* dd = ui.draw_data();
    for (int i = 0; dd && i < dd->CmdListsCount; ++i) n += dd->CmdLists[i]->VtxBuffer.Size;
    return n;
  };
  frames(2);
  const int bare = vertices();
  input.post(InputEvent::mouse_motion(ui.control_rect("Pular")->center(), vec2(0)));
  frames(10);
  // Ten frames are about 0.17 s of rest, too short for the tip. The equality also needs the
  // hovered button to use as many vertices as the idle one.
  EXPECT_EQ(vertices(), bare) << "not yet";
  // Forty frames in all, about 0.67 s, are past the delay.
  frames(30);
  EXPECT_GT(vertices(), bare + 100) << "a panel and its text";
  input.post(InputEvent::mouse_motion({900, 100}, vec2(0)));
  frames(2);
  // Leaving the button must bring the geometry back to exactly the bare count, so nothing of the
  // tip lingers.
  EXPECT_EQ(vertices(), bare);
}

}  // namespace
}  // namespace lum

namespace lum {
namespace {

// A button and a slider, as the HUD and the options show them.
struct TwoFingerScreen : Screen {
  int clicks = 0;
  float value = 0.5f;
  TwoFingerScreen() : Screen("hud", layers::MAIN, 0) {}
  void draw(UiFrame& f) override {
    f.begin_area("bar", {{800, 600}, {420, 60}});
    if (theme::button(f, "Mochila", {{810, 605}, {180, 46}})) ++clicks;
    // The slider runs from 0 to 1 over a width of 200 and starts at 0.5, so a finger at its centre
    // has room to move either way.
    theme::slider(f, "Tamanho", value, 0.0f, 1.0f, 0.0f, {{1000, 610}, {200, 36}});
    f.end_area();
  }
};

TEST_F(ScreenTest, ASecondFingerTapsAButtonWhileTheFirstHoldsTheStick) {
  auto* s = tree.root()->add_child(std::make_unique<TwoFingerScreen>());
  frames(2);
  // Finger 0 holds the stick on the bare left side and keeps moving.
  input.post(InputEvent::touch(0, true, {200, 500}));
  frames(2);
  input.post(InputEvent::touch_drag(0, {230, 480}, {30, -20}));
  frames(1);
  // Finger 0 is still down on the stick here, so the tap has to work as a second touch beside it.
  ASSERT_TRUE(ui.touch_control("Mochila", input));
  frames(4);
  input.post(InputEvent::touch_drag(0, {240, 470}, {10, -10}));
  frames(2);
  EXPECT_EQ(s->clicks, 1);
  EXPECT_TRUE(input.is_touch_down(0)) << "the stick finger is still down";
  input.post(InputEvent::touch(0, false, {240, 470}));
  frames(2);
  EXPECT_EQ(s->clicks, 1) << "lifting the stick finger clicks nothing";

  // A finger dragging the slider keeps it: a second finger elsewhere does not steal it.
  const vec2 knob = ui.control_rect("Tamanho")->center();
  input.post(InputEvent::touch(0, true, knob));
  frames(2);
  // The second finger lands far to the left of the slider; if the slider followed it, the value
  // would fall instead of rise.
  input.post(InputEvent::touch(1, true, {200, 500}));
  frames(2);
  input.post(InputEvent::touch_drag(0, knob + vec2(60, 0), {60, 0}));
  frames(2);
  // Sixty units of a 200 wide slider are about 0.3, which would take 0.5 to near 0.8. The lower
  // bound leaves room for the knob's own width.
  EXPECT_GT(s->value, 0.6f);
  input.post(InputEvent::touch(0, false, knob + vec2(60, 0)));
  input.post(InputEvent::touch(1, false, {200, 500}));
  frames(3);
}

}  // namespace
}  // namespace lum

namespace lum {
namespace {

TEST_F(ScreenTest, AMapViewHearsWhereAPressLands) {
  struct MapView : Screen {
    std::vector<vec2> presses;
    MapView() : Screen("map", layers::MAIN, 0) {}
    void draw(UiFrame& f) override {
      const Rect view{{320, 40}, {640, 640}};
      f.begin_area("map", view);
      // The position comes relative to the view's corner: a press at (640, 360) in a view at (320,
      // 40) gives (320, 320).
      if (auto p = theme::pressed_at(f, "MapView", view)) presses.push_back(*p);
      f.end_area();
    }
  };
  auto* s = tree.root()->add_child(std::make_unique<MapView>());
  frames(2);
  input.post(InputEvent::mouse_motion({640, 360}, vec2(0)));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, {640, 360}));
  frames(2);
  ASSERT_EQ(s->presses.size(), 1u) << "on the press, before any release";
  EXPECT_EQ(s->presses[0], vec2(320, 320));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, {640, 360}));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, {100, 100}));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, {100, 100}));
  // The first press has been released and a second one made outside the view, so the count must
  // stay at 1 and only the second press reaches the world.
  frames(4);
  EXPECT_EQ(s->presses.size(), 1u) << "beside the view";
  EXPECT_EQ(world_presses(), 1);
}

// The panels' soft shadow stands for eight fading layers, each 1.6 wider than the last and 5
// below the box: every pixel shows what the eight would, blended once.
TEST_F(ScreenTest, ASoftShadowBlendsEachPixelOnceAsItsEightLayersWould) {
  const Rect box{{200, 200}, {300, 100}};
  constexpr float RADIUS = 10.0f;
  struct ShadowScreen : Screen {
    Rect box;
    explicit ShadowScreen(Rect b) : Screen("shadow", layers::MAIN, 0), box(b) {}
    void draw(UiFrame& f) override {
      // Both colours are fully transparent, so the shadow is what remains to be measured.
      theme::BoxStyle s = theme::style(Color(0, 0, 0, 0), Color(0, 0, 0, 0), RADIUS, 0.0f, 0.0f);
      s.shadow = true;
      theme::draw_box(f.draw_list(), box, s, 1.0f);
    }
  };
  tree.root()->add_child(std::make_unique<ShadowScreen>(box));
  frames(1);
  // A triangle of the draw data with one opacity, taken from its first vertex, which stands for
  // the whole triangle.
  struct Tri {
    ImVec2 a, b, c;
    float alpha;
  };
  std::vector<Tri> tris;
  ImDrawData* dd = ui.draw_data();
  ASSERT_NE(dd, nullptr);
  for (int n = 0; n < dd->CmdListsCount; ++n) {
    const ImDrawList* cl = dd->CmdLists[n];
    for (const ImDrawCmd& cmd : cl->CmdBuffer)
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert* v[3];
        // Indices are relative to the command's vertex offset, and each command starts at its own
        // index offset; both must be added to find the right vertex.
        for (int k = 0; k < 3; ++k) v[k] = &cl->VtxBuffer[int(cmd.VtxOffset + cl->IdxBuffer[int(cmd.IdxOffset + i + k)])];
        // The mask drops the alpha byte and keeps the colour, so anything that isn't pure black is
        // left out.
        if ((v[0]->col & 0x00FFFFFF) != 0) continue;  // not the shadow's black
        tris.push_back({v[0]->pos, v[1]->pos, v[2]->pos, float(v[0]->col >> IM_COL32_A_SHIFT) / 255.0f});
      }
  }
  ASSERT_FALSE(tris.empty());
  auto inside_tri = [](const Tri& t, vec2 p) {
    auto side = [&](ImVec2 a, ImVec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const float s0 = side(t.a, t.b), s1 = side(t.b, t.c), s2 = side(t.c, t.a);
    // Accepts either winding. A point exactly on an edge counts as outside, which is why the
    // sample points avoid the edges.
    return (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
  };
  auto in_layer = [&](int k, vec2 p) {
    const float g = 1.6f * float(k), rr = RADIUS + g;
    const vec2 a(box.pos.x - g, box.pos.y - g + 5.0f), b(box.end().x + g, box.end().y + g + 5.0f);
    // The nearest point of the inner rectangle. The growth cancels out, so it spans x 210 to 490
    // and y 215 to 295 for each layer, and the layers differ just in the radius around it. For
    // layer 1 the radius is 11.6.
    const vec2 q(std::clamp(p.x, a.x + rr, b.x - rr), std::clamp(p.y, a.y + rr, b.y - rr));
    return p.x > a.x && p.x < b.x && p.y > a.y && p.y < b.y && glm::length(p - q) < rr;
  };
  // Off the bands' diagonals, where a point would fall on an edge of two triangles.
  std::vector<vec2> points{{347.3f, 253.7f}, {347.3f, 300 + 5 + 1.6f * 8 + 3}, {205, 205}};
  // Samples halfway between neighbouring layer edges, below and to the right. The bottom edge of
  // layer k is at 305 + 1.6k, so the point for k = 3 lies inside layers 3 to 8 and outside 1 and
  // 2.
  for (int k = 1; k <= 8; ++k) {
    points.push_back({347.3f, 305 + 1.6f * float(k) - 0.8f});
    points.push_back({500 + 1.6f * float(k) - 0.8f, 253.7f});
  }
  for (vec2 p : points) {
    float layers_clear = 1.0f, drawn_clear = 1.0f;
    int blends = 0;
    // Multiplies what each covering layer lets through. Opacity falls from 0.05 at layer 1 to
    // 0.00625 at layer 8, so a point under all eight ends with about 0.795 clear, a shadow of
    // 0.205.
    for (int k = 1; k <= 8; ++k)
      if (in_layer(k, p)) layers_clear *= 1.0f - 0.05f * (1.0f - float(k - 1) / 8.0f);
    for (const Tri& t : tris)
      if (inside_tri(t, p)) {
        drawn_clear *= 1.0f - t.alpha;
        ++blends;
      }
    // Two triangles over one point would blend twice and darken it; none is right for the point
    // beyond the last layer.
    EXPECT_LE(blends, 1) << p.x << "," << p.y;
    // Vertex alpha has 8 bits, so the match can be no finer than about one step of 1/255.
    EXPECT_NEAR(1.0f - drawn_clear, 1.0f - layers_clear, 1.0f / 255.0f) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace lum
