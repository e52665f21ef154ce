// The touch controls: the stick's reading, the zones, the layout by button size and safe area,
// the fingers' roles (stick, look, pinch, handover), and what becoming inactive lets go.

#include <gtest/gtest.h>

#include "actors/player.h"
#include "ui/touch_controls.h"
#include "ui_fixture.h"

namespace {

using namespace lum;
using lum_test::UiTest;

// Strength is 0 up to 18 px, then rises evenly to 1 at 120 px and stays there. At 60 px: (60 - 18)
// / (120 - 18) = 0.4118. Both limits grow with the button scale, so 84 px at 1.4 reads the same as
// 60 px at 1.
TEST(TouchStick, ReadingByDistanceFromTheBase) {
  struct Case {
    float px;
    float length;
  };
  for (const Case& c : {Case{0, 0}, Case{10, 0}, Case{18, 0}, Case{60, 0.4118f}, Case{120, 1}, Case{200, 1}}) {
    EXPECT_NEAR(glm::length(touch::stick_vector({c.px, 0}, 1.0f)), c.length, 1e-3f) << c.px;
    EXPECT_NEAR(glm::length(touch::stick_vector({0, -c.px}, 1.0f)), c.length, 1e-3f) << c.px;
  }
  const vec2 v = touch::stick_vector({60, 60}, 1.0f);
  EXPECT_NEAR(v.x, v.y, 1e-6f) << "the direction is kept";
  EXPECT_NEAR(glm::length(touch::stick_vector({84, 0}, 1.4f)), 0.4118f, 1e-3f) << "60 px scaled by 1.4";
}

// The split is at 40% of the width: 1280 * 0.4 = 512, where 511 steers and 512 already looks. The
// stick zone leaves out the upper left, while the look zone reaches up to the top, so a point can
// be in neither.
TEST(TouchStick, Zones) {
  const vec2 size(1280, 720);
  struct Case {
    vec2 p;
    bool stick, look;
  };
  for (const Case& c : {Case{{100, 600}, true, false}, Case{{100, 100}, false, false}, Case{{511, 400}, true, false},
                        Case{{512, 400}, false, true}, Case{{1200, 50}, false, true}}) {
    EXPECT_EQ(touch::in_stick_zone(c.p, size), c.stick) << c.p.x << "," << c.p.y;
    EXPECT_EQ(touch::in_look_zone(c.p, size), c.look) << c.p.x << "," << c.p.y;
  }
}

TEST(TouchLayout, ButtonSizeMovesEverythingAwayFromItsCorner) {
  const vec2 size(1280, 720);
  const touch::Layout one = touch::layout(size, 1.0f, {});
  const touch::Layout big = touch::layout(size, 1.4f, {});
  const vec2 corner(1280, 720);
  for (int i = 0; i < 4; ++i) {
    // It is the offset from the corner that scales, not the position. Button 0 sits 130 left of
    // and 150 above the corner; at 1.4 that becomes 182 and 210, so its centre moves to (1098,
    // 510).
    EXPECT_NEAR(glm::length((big.centre[std::size_t(i)] - corner) - (one.centre[std::size_t(i)] - corner) * 1.4f), 0.0f,
                1e-3f);
    EXPECT_FLOAT_EQ(big.radius[std::size_t(i)], touch::buttons()[std::size_t(i)].radius * 1.4f);
  }
  EXPECT_EQ(one.centre[0], vec2(1150, 570));
  EXPECT_NEAR(glm::length((big.stick_rest - vec2(0, 720)) - (one.stick_rest - vec2(0, 720)) * 1.4f), 0.0f, 1e-3f);
  EXPECT_EQ(one.stick_rest, vec2(190, 530));
  // The menu row scales its two axes differently: height from the top stops at 1.15, giving 52.9,
  // while the sideways offset from the middle takes the full 1.4, giving 640 - 126 = 514. Button 5
  // is at the middle and so does not move.
  EXPECT_FLOAT_EQ(big.centre[4].y, 46.0f * 1.15f) << "menu buttons: not 46 × 1.4";
  EXPECT_FLOAT_EQ(one.centre[4].y, 46.0f);
  EXPECT_FLOAT_EQ(big.centre[4].x, 640 - 90 * 1.4f);
  EXPECT_FLOAT_EQ(big.centre[5].x, 640);
  const float sizes[] = {30, 24, 21, 21, 16, 16, 16};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(touch::label_size(touch::buttons()[i].radius), sizes[i]);
}

TEST(TouchLayout, SafeAreaMarginsAreClamped) {
  const vec2 win(2560, 1440), ui(1280, 720);  // two window pixels per interface pixel
  // 400 window px (200 interface px) free at the left: held to 140.
  touch::Margins m = touch::safe_margins(true, win, {{400, 60}, {2560 - 400 - 100, 1440 - 60 - 300}}, ui);
  EXPECT_FLOAT_EQ(m.left, 140.0f);
  EXPECT_FLOAT_EQ(m.top, 30.0f);
  EXPECT_FLOAT_EQ(m.right, 50.0f);
  // 300 window px are 150 interface px, held to 100: the bottom has a lower limit than the left.
  EXPECT_FLOAT_EQ(m.bottom, 100.0f);
  m = touch::safe_margins(false, win, {{400, 60}, {1000, 1000}}, ui);
  EXPECT_EQ(m.left + m.top + m.right + m.bottom, 0.0f) << "desktop";
  // Without a window size there is no ratio between window and interface pixels, so the margins
  // fall back to zero instead of dividing by it.
  m = touch::safe_margins(true, {0, 0}, {{400, 60}, {1000, 1000}}, ui);
  EXPECT_EQ(m.left, 0.0f) << "no window size";
  m = touch::safe_margins(true, win, {{400, 60}, {0, 1000}}, ui);
  EXPECT_EQ(m.left, 0.0f) << "no safe area";
  // Margins push the controls inwards from their edges: the stick rests at 190 + 140 = 330 across
  // and 720 - 190 - 100 = 430 down.
  const touch::Layout l = touch::layout(ui, 1.0f, {140, 0, 50, 100});
  EXPECT_EQ(l.stick_rest, vec2(330, 430));
  EXPECT_EQ(l.centre[0], vec2(1280 - 50 - 130, 720 - 100 - 150));
}

// Runs the controls in touch mode with the HUD shown and a hero that the fixture owns outside the
// tree; the controls get a weak reference to it. Touches go through the input dispatcher and take
// effect at once, so most checks need no frame in between.
struct TouchTest : UiTest {
  TouchControls* tc = nullptr;
  std::unique_ptr<Player> hero = std::make_unique<Player>();
  void SetUp() override {
    UiTest::SetUp();
    game->touch_mode = true;
    tc = tree.root()->add_child(std::make_unique<TouchControls>(input));
    tc->player = Weak<Player>(hero.get());
    ui->show_hud();
    frames(2);
  }
  void down(int f, vec2 p) { input.dispatch(InputEvent::touch(f, true, p)); }
  void up(int f, vec2 p) { input.dispatch(InputEvent::touch(f, false, p)); }
  // The relative motion is sent as zero, so the controls have to work out movement from successive
  // positions.
  void drag(int f, vec2 p) { input.dispatch(InputEvent::touch_drag(f, p, vec2(0.0f))); }
  float strength(const char* a) { return input.actions().strength(a); }
};

// The base jumps to where the finger lands, and strength is measured from there. A new direction
// must also clear the old one: after the drag to the right, move_forward has to be back at 0.
TEST_F(TouchTest, TheStickPressesMovementWithAnalogStrength) {
  ASSERT_TRUE(tc->active());
  down(0, {200, 500});
  EXPECT_EQ(tc->stick_finger, 0);
  EXPECT_EQ(tc->base, vec2(200, 500));
  drag(0, {200, 440});  // 60 px up
  EXPECT_NEAR(strength("move_forward"), 0.4118f, 1e-3f);
  EXPECT_EQ(strength("move_back"), 0.0f);
  // 200 px from the base is past the 120 px ring, so strength is 1 and the knob stops at 200 + 120
  // = 320.
  drag(0, {400, 500});  // far right
  EXPECT_NEAR(strength("move_right"), 1.0f, 1e-4f);
  EXPECT_EQ(strength("move_forward"), 0.0f);
  EXPECT_EQ(tc->knob, vec2(320, 500)) << "the knob stays on the ring";
  // About 11 px from the base, inside the 18 px dead zone, though the finger still holds the
  // stick.
  drag(0, {210, 505});
  EXPECT_EQ(strength("move_right"), 0.0f) << "dead zone";
  up(0, {210, 505});
  EXPECT_EQ(tc->stick_finger, -1);
  EXPECT_EQ(tc->base, tc->lay.stick_rest);
}

// What a top left touch means depends on the other fingers: alone it gets no role, but next to a
// look finger it becomes the pinch.
TEST_F(TouchTest, TopLeftDoesNotSteerButStartsAPinchBesideALookFinger) {
  down(0, {200, 100});
  EXPECT_EQ(tc->stick_finger, -1);
  EXPECT_EQ(tc->look_finger, -1);
  up(0, {200, 100});
  down(0, {900, 400});
  EXPECT_EQ(tc->look_finger, 0);
  down(1, {200, 100});
  EXPECT_EQ(tc->pinch_finger, 1);
  EXPECT_EQ(tc->stick_finger, -1);
}

// Spreading by 40 px brings the camera 1 m closer, whichever of the two fingers moves. The gap
// goes 100, 140, 180 px and the zoom 6, 5, 4. While two fingers pinch, the look finger's drags
// must not reach yaw.
TEST_F(TouchTest, LookTurnsAndAPinchOf40PxZoomsOneMetre) {
  hero->yaw = 0.0f;
  hero->pitch = 0.0f;
  hero->zoom = 6.0f;
  down(0, {900, 400});
  drag(0, {1000, 410});
  EXPECT_NEAR(hero->yaw, -100 * game->touch_sens, 1e-6);
  EXPECT_NEAR(hero->pitch, -10 * game->touch_sens, 1e-6);
  down(1, {1100, 410});  // 100 px apart
  const float yaw = hero->yaw;
  drag(1, {1140, 410});  // spread by 40 px
  EXPECT_NEAR(hero->zoom, 5.0f, 1e-4f);
  drag(0, {960, 410});  // another 40 px
  EXPECT_NEAR(hero->zoom, 4.0f, 1e-4f);
  EXPECT_FLOAT_EQ(hero->yaw, yaw) << "a pinch does not turn";
  // Twenty more steps of 40 px would take 20 m off the zoom; it is held at 2.5.
  for (int i = 0; i < 20; ++i) drag(1, {1180.0f + 40.0f * float(i), 410});
  EXPECT_FLOAT_EQ(hero->zoom, 2.5f);
  // Lifting the look finger hands the look to the other one.
  up(0, {960, 410});
  EXPECT_EQ(tc->look_finger, 1);
  EXPECT_EQ(tc->pinch_finger, -1);
  // Read after the handover, so that the drag below shows finger 1 turning the hero by itself.
  const float y0 = hero->yaw;
  drag(1, {2100, 410});
  EXPECT_LT(hero->yaw, y0);
}

// A finger's role is settled when it goes down. This one starts on a button, so leaving it
// releases the button, and even reaching (200, 500), where a new touch would take the stick, it
// gets no other role.
TEST_F(TouchTest, AFingerOnAButtonNeitherSteersNorLooks) {
  const vec2 usar = tc->lay.centre[0];
  hero->yaw = 0.0f;
  down(0, usar);
  EXPECT_TRUE(tc->button_pressed(0));
  EXPECT_EQ(tc->look_finger, -1);
  drag(0, usar - vec2(400, 0));
  drag(0, {200, 500});
  EXPECT_FALSE(tc->button_pressed(0)) << "released when the finger leaves";
  EXPECT_EQ(hero->yaw, 0.0f);
  EXPECT_EQ(strength("move_left") + strength("move_right"), 0.0f);
}

TEST_F(TouchTest, BecomingInactiveReleasesEveryAction) {
  down(0, {200, 500});
  drag(0, {120, 420});
  down(1, {900, 300});
  down(2, tc->lay.centre[1]);
  // Movement has to be pressed before the dialogue opens, or the zeros checked later would prove
  // nothing.
  ASSERT_GT(strength("move_left"), 0.0f);
  ASSERT_GT(strength("move_forward"), 0.0f);
  // Opening a dialogue makes the controls inactive on the next frame with three fingers still
  // down. No lift events come, so the controls must let go of the stick, the look, the button and
  // the finger list by themselves.
  game->request_dialogue("saudacao");
  frames(1);
  EXPECT_FALSE(tc->active());
  for (const char* a : {"move_left", "move_right", "move_forward", "move_back"}) EXPECT_EQ(strength(a), 0.0f) << a;
  EXPECT_EQ(tc->stick_finger, -1);
  EXPECT_EQ(tc->look_finger, -1);
  EXPECT_FALSE(tc->button_pressed(1));
  EXPECT_TRUE(tc->fingers.empty());
  down(3, {200, 500});
  EXPECT_EQ(tc->stick_finger, -1) << "no steering while inactive";
}

TEST_F(TouchTest, TheBackKeyPausesOnlyInPlay) {
  input.dispatch(InputEvent::notice(InputType::BackRequest));
  frames(1);
  EXPECT_TRUE(ui->pause_shown());
  // Clears the first pause; otherwise the last check would see that one rather than the answer to
  // the second request.
  ui->_close_all();
  game->playing = false;
  ui->show_title();
  input.dispatch(InputEvent::notice(InputType::BackRequest));
  frames(1);
  EXPECT_FALSE(ui->pause_shown());
}

// The scale is written straight to the game with no call to the controls, so they must notice it
// themselves during a frame. With no finger on the stick, the base has to follow the new resting
// place.
TEST_F(TouchTest, ButtonSizeChangesRelayOutInTheNextFrame) {
  game->touch_scale = 1.4;
  frames(1);
  EXPECT_FLOAT_EQ(tc->scale_in_use, 1.4f);
  EXPECT_FLOAT_EQ(tc->lay.radius[0], 78 * 1.4f);
  EXPECT_EQ(tc->base, tc->lay.stick_rest);
}

}  // namespace
