/*
 * Follows input events from SDL through Input to the consumers, and pointer commands from Input
 * out to the backend. SdlInput turns an SDL event into a list of engine events, Input updates its
 * state, and the consumers then see the event in order until one returns true. dispatch() does
 * this at once, while post() holds the event back until flush(). Two tests also cover the mouse
 * standing in for a finger, where the finger replaces the click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace lum {
namespace {

TEST(InputChain, ConsumersRunInOrderAndATakenEventStops) {
  Input input;
  input.actions().add_action("pause", 0.25f);
  input.actions().bind_key("pause", SDL_SCANCODE_ESCAPE);
  std::vector<std::string> seen;
  // Added out of order: the order number decides, ties keep the order of adding.
  input.add_consumer(30, [&](const InputEvent&) {
    seen.push_back("player");
    return false;
  });
  // Has the lowest number, so it runs first. Returning true takes the event and becomes the result
  // of dispatch(); here that happens only for a press of "pause".
  input.add_consumer(10, [&](const InputEvent& e) {
    seen.push_back("life");
    return input.actions().event_is_action_pressed(e, "pause");
  });
  input.add_consumer(20, [&](const InputEvent&) {
    seen.push_back("early");
    return false;
  });
  input.add_consumer(20, [&](const InputEvent&) {
    seen.push_back("late");
    return false;
  });

  // W is bound to nothing, so no consumer takes it and the whole chain is seen.
  EXPECT_FALSE(input.dispatch(InputEvent::key(SDL_SCANCODE_W, true)));
  EXPECT_EQ(seen, (std::vector<std::string>{"life", "early", "late", "player"}));
  seen.clear();
  EXPECT_TRUE(input.dispatch(InputEvent::key(SDL_SCANCODE_ESCAPE, true)));
  EXPECT_EQ(seen, (std::vector<std::string>{"life"}));
  // A taken event still updates the state.
  EXPECT_TRUE(input.actions().is_pressed("pause"));
}

TEST(InputChain, ConsumersGoAwayWithTheirOwnerAndMayRemoveThemselves) {
  Input input;
  int a = 0, b = 0;
  auto owner = std::make_unique<Node>("owner");
  // The last argument ties the consumer to a node's lifetime. The comma expression counts the call
  // and still returns false.
  input.add_consumer(0, [&](const InputEvent&) { return ++a, false; }, owner.get());
  // Declared before the lambda, which captures it by reference: the id is known only once
  // add_consumer() returns, but it is read later, when an event arrives.
  ConsumerId self = 0;
  self = input.add_consumer(1, [&](const InputEvent&) {
    ++b;
    // Removes the consumer while dispatch() is still going through the list, so the list must bear
    // a change in the middle of a pass.
    input.remove_consumer(self);
    return false;
  });
  input.dispatch(InputEvent::key(SDL_SCANCODE_W, true));
  owner.reset();
  // Either counter would reach 2 if its consumer were still there.
  input.dispatch(InputEvent::key(SDL_SCANCODE_W, false));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(input.consumer_count(), 0u);
}

TEST(InputChain, PostedEventsWaitForTheFlush) {
  Input input;
  input.actions().add_action("pause");
  input.actions().bind_key("pause", SDL_SCANCODE_ESCAPE);
  int seen = 0;
  input.add_consumer(0, [&](const InputEvent& e) {
    if (input.actions().event_is_action_pressed(e, "pause")) ++seen;
    return false;
  });
  input.post(InputEvent::action_event("pause", true));
  EXPECT_EQ(seen, 0);
  // Sends the held event the usual way, so both the consumers and the action state get it only
  // now.
  input.flush();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(input.actions().is_pressed("pause"));
}

TEST(InputChain, TouchEmulationDoesNotAlsoClick) {
  Input input;
  input.set_emulate_touch_from_mouse(true);
  std::vector<InputEvent> seen;
  input.add_consumer(0, [&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  input.dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, {100, 200}));
  input.dispatch(InputEvent::mouse_motion({110, 205}, {10, 5}));
  input.dispatch(InputEvent::mouse_button(MOUSE_LEFT, false, {110, 205}));
  // The button is up again, so there is no finger left to drag.
  input.dispatch(InputEvent::mouse_motion({120, 205}, {10, 0}));
  // Four events in, four out: the touch takes the place of the mouse event. If both were sent, one
  // click would act twice.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].type, InputType::TouchDown);
  EXPECT_EQ(seen[0].finger, 0);
  EXPECT_EQ(seen[0].position, vec2(100, 200));
  EXPECT_EQ(seen[1].type, InputType::TouchDrag);
  EXPECT_EQ(seen[1].relative, vec2(10, 5));
  EXPECT_EQ(seen[2].type, InputType::TouchUp);
  EXPECT_EQ(seen[3].type, InputType::MouseMotion) << "hovering without a button stays a mouse motion";
  for (const InputEvent& e : seen) EXPECT_NE(e.type, InputType::MouseButton);
  EXPECT_FALSE(input.is_touch_down(0));
  // Other buttons are still the mouse's.
  seen.clear();
  input.dispatch(InputEvent::mouse_button(MOUSE_RIGHT, true, {1, 1}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, InputType::MouseButton);
}

TEST(InputChain, FocusLossLiftsAnEmulatedFinger) {
  Input input;
  input.set_emulate_touch_from_mouse(true);
  input.dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, {5, 5}));
  EXPECT_TRUE(input.is_touch_down(0));
  // The button's release may never reach a window without focus, so the finger it stands for has
  // to be lifted here.
  input.dispatch(InputEvent::notice(InputType::FocusLost));
  EXPECT_FALSE(input.is_touch_down(0));
}

// SDL gives finger positions as fractions of the window from 0 to 1, and its finger ids can be
// large, unordered numbers.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlTranslate, FingersGetSmallIdsAndEmulatedMouseIsMarked) {
  Input input;
  // Needed to turn fractions into pixels: 0.1 of 1000 is 100 and 0.5 of 500 is 250.
  input.set_window_size({1000, 500});
  SdlInput sdl(input);
  // Translating a finger event is not stateless: the table from SDL id to small index lasts
  // between calls. 901 gets 0, and 77 gets 1 because 0 is in use.
  auto a = sdl.translate(finger(SDL_FINGERDOWN, 901, 0.1f, 0.5f));
  auto b = sdl.translate(finger(SDL_FINGERDOWN, 77, 0.9f, 0.5f));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].finger, 0);
  EXPECT_EQ(b[0].finger, 1);
  EXPECT_EQ(a[0].position, vec2(100, 250));
  // The lift still reports index 0 and frees it only afterwards.
  auto up = sdl.translate(finger(SDL_FINGERUP, 901, 0.1f, 0.5f));
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].finger, 0);
  // The freed index is taken by the next finger.
  EXPECT_EQ(sdl.translate(finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f))[0].finger, 0);

  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks the mouse events it makes from touches with this id. The mark is passed on so that a
  // tap can be told from a real click.
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.clicks = 2;
  m.button.x = 100;
  m.button.y = 250;
  auto ms = sdl.translate(m);
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_TRUE(ms[0].emulated);
  EXPECT_TRUE(ms[0].double_click);
  // The same event with only these two fields changed, which shows that both flags come from them.
  m.button.which = 0;
  m.button.clicks = 1;
  ms = sdl.translate(m);
  EXPECT_FALSE(ms[0].emulated);
  EXPECT_FALSE(ms[0].double_click);
}

TEST(SdlTranslate, WindowNoticesAndTheBackKey) {
  Input input;
  SdlInput sdl(input);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  auto back = sdl.translate(e);
  // Android's back key yields two events, with the back request as the second.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].type, InputType::BackRequest);

  struct Case {
    Uint32 type;
    Uint8 window_event;
    InputType expect;
  };
  const Case cases[] = {
      {SDL_QUIT, 0, InputType::CloseRequest},
      {SDL_APP_WILLENTERBACKGROUND, 0, InputType::Background},
      {SDL_APP_DIDENTERFOREGROUND, 0, InputType::Foreground},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, InputType::FocusLost},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, InputType::WindowResized},
  };
  // The size in data1 and data2 matters only for the resize; the other cases show that it adds no
  // extra event.
  for (const Case& c : cases) {
    SDL_Event w{};
    w.type = c.type;
    w.window.event = c.window_event;
    w.window.data1 = 800;
    w.window.data2 = 600;
    auto out = sdl.translate(w);
    ASSERT_EQ(out.size(), 1u) << c.type;
    EXPECT_EQ(out[0].type, c.expect);
  }
  SDL_Event r{};
  r.type = SDL_WINDOWEVENT;
  r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  r.window.data1 = 800;
  r.window.data2 = 600;
  // Unlike translate(), handle() passes the result on to Input, so the new size arrives there.
  sdl.handle(r);
  EXPECT_EQ(input.window_size(), vec2(800, 600));

  SDL_Event ax{};
  ax.type = SDL_CONTROLLERAXISMOTION;
  ax.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // SDL axes run from -32768 to 32767. Dividing the low end by 32767 would give -1.00003, so this
  // checks that it comes out as -1.
  ax.caxis.value = -32768;
  EXPECT_FLOAT_EQ(sdl.translate(ax)[0].axis_value, -1.0f);
}

TEST(InputPointer, ModeWarpAndCursorReachTheBackend) {
  struct Fake : InputBackend {
    MouseMode mode = MouseMode::Visible;
    // Starts off the screen, so a warp that never arrives cannot look like one that did.
    vec2 warped{-1};
    CursorShape cursor = CursorShape::Arrow;
    void apply_mouse_mode(MouseMode m) override { mode = m; }
    void warp_mouse(vec2 p) override { warped = p; }
    void apply_cursor(CursorShape c) override { cursor = c; }
  } fake;
  Input input;
  input.set_backend(&fake);
  input.set_mouse_mode(MouseMode::Captured);
  input.warp_mouse({320, 200});
  input.set_default_cursor(CursorShape::PointingHand);
  EXPECT_EQ(fake.mode, MouseMode::Captured);
  EXPECT_EQ(fake.warped, vec2(320, 200));
  EXPECT_EQ(fake.cursor, CursorShape::PointingHand);
  // The position is known at once, without waiting for a motion event.
  EXPECT_EQ(input.mouse_position(), vec2(320, 200));
  // Input is given a plain pointer to a local object, so it is detached before the test ends.
  input.set_backend(nullptr);
}

}  // namespace
}  // namespace lum
