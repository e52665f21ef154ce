/*
 * Checks that input state stays right when something around it changes: the window loses focus or
 * its size, a gamepad comes or goes, or a control claims the cursor. Held fingers and buttons must
 * then be let go, because their normal release may never arrive. SDL events are translated,
 * handled or polled by SdlInput, which keeps its own table of fingers and pads next to the state
 * in Input, and both sides have to agree. The last test follows the scale between window pixels
 * and interface pixels in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace lum {
namespace {

TEST(InputFocus, FocusLossLiftsEveryFingerBeforeTheNotice) {
  Input input;
  std::vector<InputEvent> seen;
  input.add_consumer(0, [&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  input.dispatch(InputEvent::touch(0, true, {100, 600}));
  input.dispatch(InputEvent::touch(1, true, {900, 300}));
  // Drops the two touch-downs, so the list holds only what the focus loss causes.
  seen.clear();
  input.dispatch(InputEvent::notice(InputType::FocusLost));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].type, InputType::TouchUp);
  EXPECT_EQ(seen[1].type, InputType::TouchUp);
  // Fingers 0 and 1 add up to 1, so each was lifted once. The position checked next shows that
  // finger 0 came first.
  EXPECT_EQ(seen[0].finger + seen[1].finger, 1);
  EXPECT_EQ(seen[0].position, vec2(100, 600)) << "lifted where it last was";
  // The notice comes last, so consumers have finished their touches by the time they hear of it.
  EXPECT_EQ(seen[2].type, InputType::FocusLost);
  EXPECT_TRUE(input.touches().empty());
}

// The position is fixed at the middle of the window, since the tests that use this look only at
// ids and indices.
SDL_Event finger(Uint32 type, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  return e;
}

TEST(InputFocus, AFingerHeldAcrossFocusLossDoesNotKeepItsIndex) {
  Input input;
  SdlInput sdl(input);
  sdl.handle(finger(SDL_FINGERDOWN, 42));
  ASSERT_TRUE(input.is_touch_down(0));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The loss must clear SdlInput's finger table as well as the touches in Input. If 42 kept its
  // entry, finger 43 would get index 1.
  sdl.handle(lost);
  EXPECT_FALSE(input.is_touch_down(0));
  // Its late lift is dropped, and the next finger is number 0 again.
  EXPECT_TRUE(sdl.translate(finger(SDL_FINGERUP, 42)).empty());
  auto next = sdl.translate(finger(SDL_FINGERDOWN, 43));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].finger, 0);
}

TEST(InputPointer, AControlCursorWinsOverTheDefaultWhileSet) {
  struct Fake : InputBackend {
    // Records each call rather than the last shape, so needless repeats show up.
    std::vector<CursorShape> applied;
    void apply_mouse_mode(MouseMode) override {}
    void warp_mouse(vec2) override {}
    void apply_cursor(CursorShape c) override { applied.push_back(c); }
  } fake;
  Input input;
  input.set_backend(&fake);
  // Attaching may already apply a cursor; only the calls after this point count.
  fake.applied.clear();
  input.set_control_cursor(CursorShape::PointingHand);
  input.set_control_cursor(CursorShape::PointingHand);  // every frame: applied once
  EXPECT_EQ(input.cursor(), CursorShape::PointingHand);
  input.set_default_cursor(CursorShape::PointingHand);  // the player's hover: no change shown
  // An empty value gives the cursor back to the default. That is the same shape by now, so the
  // backend is not called.
  input.set_control_cursor(std::nullopt);
  EXPECT_EQ(input.cursor(), CursorShape::PointingHand) << "the default shows again";
  input.set_default_cursor(CursorShape::Arrow);
  // Five cursor calls lead to two applied shapes, because only a change of the visible shape is
  // passed on.
  EXPECT_EQ(fake.applied, (std::vector<CursorShape>{CursorShape::PointingHand, CursorShape::Arrow}));
  input.set_backend(nullptr);
}

// Gamepads plugged in and out while the game runs, through SDL's virtual controllers.
struct PadHotPlug : ::testing::Test {
  // TearDown() also runs after a skipped SetUp(), so this keeps it from closing a subsystem that
  // was never opened.
  bool ok = false;
  void SetUp() override {
    ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ok) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
  }
  void TearDown() override {
    if (ok) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  // Returns SDL's device index, or a negative number on failure. The index is only a place in the
  // current device list and shifts when an earlier pad goes, so it must not be mixed up with the
  // instance id that events carry.
  static int attach() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Offers as many axes and buttons as SDL's controller layout has, so the controller constants
    // can be used directly as indices below.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "pad";
    return SDL_JoystickAttachVirtualEx(&d);
  }
  // An instance id stays with its pad for as long as it is plugged in. The result is null if that
  // pad is not open.
  static SDL_Joystick* joystick_of(int instance) { return SDL_JoystickFromInstanceID(instance); }
  // Updates before polling, so that changes made to a virtual pad are queued as events when poll()
  // reads them.
  static void pump(SdlInput& sdl) {
    SDL_GameControllerUpdate();
    sdl.poll();
  }
};

TEST_F(PadHotPlug, PadsOpenWhenPluggedAndTheirInputsGoWithThem) {
  Input input;
  input.actions().add_action("jump", 0.25f);
  input.actions().bind_pad_button("jump", SDL_CONTROLLER_BUTTON_A);
  input.actions().add_action("move_left", 0.25f);
  input.actions().bind_pad_axis("move_left", SDL_CONTROLLER_AXIS_LEFTX, -1);
  std::vector<int> added, removed;
  input.add_consumer(0, [&](const InputEvent& e) {
    if (e.type == InputType::PadAdded) added.push_back(e.device);
    if (e.type == InputType::PadRemoved) removed.push_back(e.device);
    return false;
  });
  SdlInput sdl(input);
  sdl.poll();
  // The machine may have pads of its own, so later pad counts are compared with this number and
  // not with 0.
  const std::size_t before = sdl.pad_count();

  // Two pads, the first unplugged, a third plugged: device indices and instance ids differ.
  const int a = attach(), b = attach();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  pump(sdl);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(sdl.pad_count(), before + 2);
  const int first = added[0], second = added[1];
  // Takes the device index from attach(), while the removal event checked below reports the
  // instance id.
  SDL_JoystickDetachVirtual(a);
  pump(sdl);
  ASSERT_EQ(removed, std::vector<int>{first});
  const int c = attach();
  ASSERT_GE(c, 0);
  pump(sdl);
  ASSERT_EQ(added.size(), 3u);
  const int third = added[2];
  // The new pad must not be confused with the one still plugged in, even if it takes over a device
  // index.
  EXPECT_NE(third, second);
  EXPECT_EQ(sdl.pad_count(), before + 2);

  SDL_Joystick* js = joystick_of(third);
  ASSERT_NE(js, nullptr);
  SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
  // Half of the negative range, about -0.5, which the dead zone of 0.25 rescales to a strength of
  // about 0.33.
  SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -32768 / 2);
  pump(sdl);
  EXPECT_TRUE(input.actions().is_pressed("jump"));
  EXPECT_TRUE(input.actions().is_pressed("move_left"));
  EXPECT_NEAR(input.actions().strength("move_left"), (0.5f - 0.25f) / 0.75f, 0.01f);

  // Unplugging the pad that holds them lets go; the other pad keeps nothing.
  SDL_JoystickDetachVirtual(SDL_JoystickGetDeviceInstanceID(0) == third ? 0 : 1);
  pump(sdl);
  // The id in the removal event decides whose inputs are let go, so it has to be that of the pad
  // holding them.
  EXPECT_EQ(removed.back(), third);
  EXPECT_FALSE(input.actions().is_pressed("jump"));
  EXPECT_FALSE(input.actions().is_pressed("move_left"));
  EXPECT_EQ(sdl.pad_count(), before + 1);
  SDL_JoystickDetachVirtual(0);
  pump(sdl);
  EXPECT_EQ(sdl.pad_count(), before);
}

}  // namespace
}  // namespace lum

namespace lum {
namespace {

TEST(InterfacePixels, ABaseSizeScalesPositionsMotionTouchesAndWarps) {
  struct Fake : InputBackend {
    vec2 warped{-1};
    void apply_mouse_mode(MouseMode) override {}
    void warp_mouse(vec2 p) override { warped = p; }
    void apply_cursor(CursorShape) override {}
  } fake;
  Input input;
  input.set_backend(&fake);
  input.set_window_size({2560, 1440});
  EXPECT_EQ(input.window_size(), vec2(2560, 1440)) << "window pixels until a base is set";
  input.set_base_size({1280, 720});
  // 1440 / 720 = 2 and 2560 / 1280 = 2, so one interface pixel covers two window pixels each way.
  EXPECT_FLOAT_EQ(input.interface_scale(), 2.0f);
  EXPECT_EQ(input.window_size(), vec2(1280, 720));
  // A wider window extends the interface sideways; the height stays the base's.
  input.dispatch(InputEvent::resized({3440, 1440}));
  // The smaller of the two ratios wins: 3440 / 1280 is 2.69 but 1440 / 720 is 2. The width then
  // becomes 3440 / 2 = 1720.
  EXPECT_FLOAT_EQ(input.interface_scale(), 2.0f);
  EXPECT_EQ(input.window_size(), vec2(1720, 720));
  // A window smaller than the base shrinks it.
  input.dispatch(InputEvent::resized({640, 480}));
  // Here the width decides: 640 / 1280 = 0.5 against 480 / 720 = 0.67. This time the height grows,
  // to 480 / 0.5 = 960.
  EXPECT_FLOAT_EQ(input.interface_scale(), 0.5f);
  EXPECT_EQ(input.window_size(), vec2(1280, 960));
  // Back to a scale of 2 for the conversions below.
  input.dispatch(InputEvent::resized({2560, 1440}));

  SdlInput sdl(input);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 1280;
  m.motion.y = 720;
  m.motion.xrel = 10;
  m.motion.yrel = -4;
  auto mv = sdl.translate(m);
  ASSERT_EQ(mv.size(), 1u);
  EXPECT_EQ(mv[0].position, vec2(640, 360));
  // Motion is scaled like positions; otherwise a drag would run ahead of the pointer.
  EXPECT_EQ(mv[0].relative, vec2(5, -2));
  SDL_Event t{};
  t.type = SDL_FINGERDOWN;
  t.tfinger.touchId = 1;
  t.tfinger.x = 0.25f;
  t.tfinger.y = 0.5f;
  // A finger's fraction is multiplied by the interface size, 0.25 * 1280 = 320, so it must not be
  // divided by the scale again.
  EXPECT_EQ(sdl.translate(t)[0].position, vec2(320, 360));
  input.set_backend(&fake);
  input.warp_mouse({100, 50});
  EXPECT_EQ(fake.warped, vec2(200, 100)) << "the system warps in window pixels";
  // Input keeps its own position in interface pixels; only the backend gets the doubled value.
  EXPECT_EQ(input.mouse_position(), vec2(100, 50));
  input.set_backend(nullptr);
}

}  // namespace
}  // namespace lum
