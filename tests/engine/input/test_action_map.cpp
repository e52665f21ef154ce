/*
 * Feeds key, mouse, gamepad and synthetic input into Input and checks the named actions that
 * ActionMap derives from it. Events enter through dispatch() or action_press(), bindings and dead
 * zones turn them into held state and strength, and the tests read that state back. The
 * just-pressed and just-released answers also depend on time, so those tests step the SceneTree
 * that the input is attached to. The later tests cover how held input ends without a normal
 * release, and how a single event is matched against an action.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_tree.h"
#include "engine/input/input.h"

namespace lum {
namespace {

// GoogleTest builds a fresh fixture for each test, so no held key carries over. Member order
// matters: am refers into input, which must therefore be declared first.
struct ActionMapTest : ::testing::Test {
  SceneTree tree;
  Input input;
  ActionMap& am = input.actions();

  void SetUp() override {
    // Without the tree, stepping it could not move the just-pressed state on from one frame to the
    // next.
    input.attach(tree);
    am.add_action("jump", 0.25f);
    am.bind_key("jump", SDL_SCANCODE_SPACE);
    am.bind_pad_button("jump", SDL_CONTROLLER_BUTTON_A);
    am.add_action("move_left", 0.25f);
    am.add_action("move_right", 0.25f);
    am.add_action("move_forward", 0.25f);
    am.add_action("move_back", 0.25f);
    am.bind_key("move_left", SDL_SCANCODE_A);
    am.bind_key("move_left", SDL_SCANCODE_LEFT);
    am.bind_key("move_right", SDL_SCANCODE_D);
    // One stick axis serves two opposite actions, and the last argument picks the half: LEFTX at
    // -0.625 drives move_left and leaves move_right at 0. On the Y axis up is negative, hence -1
    // for forward.
    am.bind_pad_axis("move_left", SDL_CONTROLLER_AXIS_LEFTX, -1);
    am.bind_pad_axis("move_right", SDL_CONTROLLER_AXIS_LEFTX, +1);
    am.bind_pad_axis("move_forward", SDL_CONTROLLER_AXIS_LEFTY, -1);
    am.bind_pad_axis("move_back", SDL_CONTROLLER_AXIS_LEFTY, +1);
    am.add_action("click", 0.5f);
    am.bind_mouse_button("click", MOUSE_LEFT);
  }
};

TEST_F(ActionMapTest, ExistingActionKeepsItsBindings) {
  // A known name returns false and changes nothing, so the 0.9 is not taken over.
  EXPECT_FALSE(am.add_action("jump", 0.9f));
  EXPECT_FLOAT_EQ(am.dead_zone("jump"), 0.25f);
  EXPECT_EQ(am.bindings("jump").size(), 2u);
  EXPECT_EQ(am.actions().front(), "jump");
}

TEST_F(ActionMapTest, KeyButtonAndMouseHoldTheAction) {
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  EXPECT_TRUE(am.is_pressed("jump"));
  EXPECT_FLOAT_EQ(am.strength("jump"), 1.0f);
  // The pad button goes down before the key comes up, so the action is held throughout by one or
  // the other.
  input.dispatch(InputEvent::pad_button_event(0, SDL_CONTROLLER_BUTTON_A, true));
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, false));
  EXPECT_TRUE(am.is_pressed("jump")) << "the pad button still holds it";
  input.dispatch(InputEvent::pad_button_event(0, SDL_CONTROLLER_BUTTON_A, false));
  EXPECT_FALSE(am.is_pressed("jump"));

  input.dispatch(InputEvent::mouse_button(MOUSE_LEFT, true, {10, 10}));
  EXPECT_TRUE(am.is_pressed("click"));
  // The release of a button that is not bound to the action must not let go of it.
  input.dispatch(InputEvent::mouse_button(MOUSE_RIGHT, false, {10, 10}));
  EXPECT_TRUE(am.is_pressed("click"));
}

TEST_F(ActionMapTest, AxisDeadZoneAndStrength) {
  struct Case {
    float value;
    bool left, right;
    float left_strength, right_strength;
  };
  // Strength is rescaled from the edge of the dead zone: 0.625 gives (0.625 - 0.25) / 0.75 = 0.5.
  // The edge itself counts as pressed, so 0.25 is held with strength 0.
  const Case cases[] = {
      {0.0f, false, false, 0.0f, 0.0f},   {0.2f, false, false, 0.0f, 0.0f},
      {0.25f, false, true, 0.0f, 0.0f},   {0.625f, false, true, 0.0f, 0.5f},
      {1.0f, false, true, 0.0f, 1.0f},    {-0.24f, false, false, 0.0f, 0.0f},
      {-0.625f, true, false, 0.5f, 0.0f}, {-1.0f, true, false, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // The bindings name no device, so pad 3 drives them as well as pad 0. Nothing is reset between
    // cases, so going from 1.0 to -0.24 also checks that the right side lets go.
    input.dispatch(InputEvent::pad_axis(3, SDL_CONTROLLER_AXIS_LEFTX, c.value));
    EXPECT_EQ(am.is_pressed("move_left"), c.left) << c.value;
    EXPECT_EQ(am.is_pressed("move_right"), c.right) << c.value;
    EXPECT_NEAR(am.strength("move_left"), c.left_strength, 1e-5) << c.value;
    EXPECT_NEAR(am.strength("move_right"), c.right_strength, 1e-5) << c.value;
  }
  // Below the dead zone the raw value still shows.
  input.dispatch(InputEvent::pad_axis(3, SDL_CONTROLLER_AXIS_LEFTX, 0.2f));
  EXPECT_NEAR(am.raw_strength("move_right"), 0.2f, 1e-6);
}

TEST_F(ActionMapTest, VectorHasARoundDeadZoneAndUnitLength) {
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.15f));
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -0.15f));
  // The dead zone applies to the length of the stick vector: 0.15 on both axes is about 0.21,
  // below 0.25. The arguments go negative x, positive x, negative y, positive y.
  EXPECT_EQ(am.vector("move_left", "move_right", "move_forward", "move_back"), vec2(0.0f));
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.0f));
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -0.625f));
  vec2 v = am.vector("move_left", "move_right", "move_forward", "move_back");
  EXPECT_NEAR(v.x, 0.0f, 1e-6);
  EXPECT_NEAR(v.y, -0.5f, 1e-5);
  // Key and stick together never exceed length 1.
  input.dispatch(InputEvent::key(SDL_SCANCODE_D, true));
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTY, -1.0f));
  v = am.vector("move_left", "move_right", "move_forward", "move_back");
  // The key gives x = 1 and the stick y = -1, a length of 1.41, which is scaled back to 1.
  // Otherwise diagonal movement would be faster.
  EXPECT_NEAR(glm::length(v), 1.0f, 1e-5);
  EXPECT_GT(v.x, 0.0f);
  EXPECT_LT(v.y, 0.0f);
}

TEST_F(ActionMapTest, SyntheticPressWithStrength) {
  // A synthetic strength is taken as given. The same 0.41 from a stick would be rescaled to about
  // 0.21.
  input.action_press("move_left", 0.41f);
  EXPECT_TRUE(am.is_pressed("move_left"));
  EXPECT_NEAR(am.strength("move_left"), 0.41f, 1e-6);
  // A key on the same action keeps it held when the synthetic press ends.
  input.dispatch(InputEvent::key(SDL_SCANCODE_LEFT, true));
  // The key's full strength shows, not the sum of 1.41.
  EXPECT_FLOAT_EQ(am.strength("move_left"), 1.0f);
  input.action_release("move_left");
  EXPECT_TRUE(am.is_pressed("move_left"));
  input.dispatch(InputEvent::key(SDL_SCANCODE_LEFT, false));
  EXPECT_FALSE(am.is_pressed("move_left"));
  // Unknown actions are ignored.
  input.action_press("nothing");
  EXPECT_FALSE(am.is_pressed("nothing"));
}

TEST_F(ActionMapTest, JustPressedOncePerFrame) {
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  EXPECT_TRUE(am.is_just_pressed("jump"));
  // 0.001 s is far shorter than a fixed step, so it is the new frame that ends the just-pressed
  // state here.
  tree.step(0.001);
  EXPECT_FALSE(am.is_just_pressed_frame("jump"));
  EXPECT_TRUE(am.is_pressed("jump"));
  // A key repeat is no new press.
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true, true));
  EXPECT_FALSE(am.is_just_pressed_frame("jump"));
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, false));
  // The release is noticed although the press came in an earlier frame; it too lasts for one
  // frame.
  EXPECT_TRUE(am.is_just_released_frame("jump"));
  tree.step(0.001);
  EXPECT_FALSE(am.is_just_released_frame("jump"));
}

// A node that counts the presses it sees in its fixed-rate step and its frame step.
struct Reader : Node {
  // Must be set before the first step, because both step methods use it unchecked.
  ActionMap* am = nullptr;
  int physics_seen = 0, frame_seen = 0, physics_steps = 0;
  Reader() : Node("Reader") {
    set_physics_process(true);
    set_process(true);
  }
  void physics_process(double) override {
    ++physics_steps;
    // The same question is asked in both kinds of step. Here it covers the time since the last
    // fixed step, so a press is still seen when the step comes some frames later.
    if (am->is_just_pressed("jump")) ++physics_seen;
  }
  void process(double) override {
    if (am->is_just_pressed("jump")) ++frame_seen;
  }
};

TEST_F(ActionMapTest, JustPressedSeenOncePerFixedStepAcrossFrames) {
  auto* r = tree.root()->add_child(std::make_unique<Reader>());
  r->am = &am;
  // Frames at 240 Hz: four frames to one fixed step.
  const double dt = 1.0 / 240.0;
  tree.step(dt);
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  int steps_before = r->physics_steps;
  // Eight frames are 1/30 s, about two fixed steps, so a press that lingered would be counted
  // twice.
  for (int i = 0; i < 8; ++i) tree.step(dt);
  EXPECT_GT(r->physics_steps, steps_before);
  EXPECT_EQ(r->physics_seen, 1);
  EXPECT_EQ(r->frame_seen, 1);
  // Pressed and released between two fixed steps: the step still sees the press once.
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, false));
  tree.step(dt);
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  tree.step(dt);
  // The key was down for a single frame, a quarter of a fixed step, so held state alone could miss
  // it.
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, false));
  for (int i = 0; i < 8; ++i) tree.step(dt);
  EXPECT_EQ(r->physics_seen, 2);
  EXPECT_EQ(r->frame_seen, 2);
}

TEST_F(ActionMapTest, PressDuringAFrameCountsForTheNext) {
  struct Presser : Node {
    Input* in = nullptr;
    bool pressed_now = false;
    Presser() : Node("Presser") { set_process(true); }
    void process(double) override {
      // Presses once and never releases, so the action stays held and a further count could only
      // come from a stale just-pressed state.
      if (!pressed_now) {
        in->action_press("jump");
        pressed_now = true;
      }
    }
  };
  auto* r = tree.root()->add_child(std::make_unique<Reader>());
  r->am = &am;
  auto* p = tree.root()->add_child(std::make_unique<Presser>());
  p->in = &input;
  // The reader runs before the presser; both frames' readers still see the press once.
  tree.step(1.0 / 240.0);
  EXPECT_EQ(r->frame_seen, 0);
  tree.step(1.0 / 240.0);
  EXPECT_EQ(r->frame_seen, 1);
  tree.step(1.0 / 240.0);
  EXPECT_EQ(r->frame_seen, 1);
}

TEST_F(ActionMapTest, FocusLossReleasesEverything) {
  input.dispatch(InputEvent::key(SDL_SCANCODE_SPACE, true));
  input.dispatch(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTX, -1.0f));
  input.action_press("move_back", 0.7f);
  // Ends the frame of the presses, so the releases checked below stem from the focus loss alone.
  tree.step(0.01);
  input.dispatch(InputEvent::notice(InputType::FocusLost));
  for (const char* a : {"jump", "move_left", "move_back"}) {
    EXPECT_FALSE(am.is_pressed(a)) << a;
    // The loss counts as a real release, so code that waits for one is not left hanging.
    EXPECT_TRUE(am.is_just_released_frame(a)) << a;
  }
  EXPECT_FALSE(input.is_key_pressed(SDL_SCANCODE_SPACE));
  EXPECT_EQ(am.vector("move_left", "move_right", "move_forward", "move_back"), vec2(0.0f));
}

TEST_F(ActionMapTest, UnpluggedPadLetsGoOfItsInputsOnly) {
  input.dispatch(InputEvent::pad_button_event(7, SDL_CONTROLLER_BUTTON_A, true));
  // move_left is now held twice, by the keyboard and by pad 7, and must survive the loss of the
  // pad.
  input.dispatch(InputEvent::key(SDL_SCANCODE_A, true));
  input.dispatch(InputEvent::pad_axis(7, SDL_CONTROLLER_AXIS_LEFTX, -1.0f));
  InputEvent gone = InputEvent::notice(InputType::PadRemoved);
  gone.device = 7;
  input.dispatch(gone);
  EXPECT_FALSE(am.is_pressed("jump"));
  EXPECT_TRUE(am.is_pressed("move_left"));
  EXPECT_FLOAT_EQ(am.strength("move_left"), 1.0f);
}

TEST_F(ActionMapTest, MatchingEventsAgainstActions) {
  // These events are never dispatched: the match looks at the event and the bindings, not at what
  // is held.
  InputEvent space = InputEvent::key(SDL_SCANCODE_SPACE, true);
  EXPECT_TRUE(am.event_is_action_pressed(space, "jump"));
  EXPECT_FALSE(am.event_is_action_pressed(space, "move_left"));
  EXPECT_FALSE(am.event_is_action_pressed(InputEvent::key(SDL_SCANCODE_SPACE, true, true), "jump"));
  // The last argument lets key repeats count as presses.
  EXPECT_TRUE(am.event_is_action_pressed(InputEvent::key(SDL_SCANCODE_SPACE, true, true), "jump", true));
  EXPECT_TRUE(am.event_is_action_released(InputEvent::key(SDL_SCANCODE_SPACE, false), "jump"));
  // An action event matches by its name and needs no binding.
  EXPECT_TRUE(am.event_is_action_pressed(InputEvent::action_event("jump", true), "jump"));
  // The dead zone applies to single events too: 0.2 is below 0.25 and no press, 0.3 is one.
  EXPECT_FALSE(am.event_is_action_pressed(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.2f), "move_right"));
  EXPECT_TRUE(am.event_is_action_pressed(InputEvent::pad_axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.3f), "move_right"));
}

}  // namespace
}  // namespace lum
