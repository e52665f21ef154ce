// The 26 clips, keyframed by code from pose functions of time. Loops are periodic in their
// length, so they close seamlessly; one-shots start and end at the idle pose (except Death_A,
// which ends lying flat). Angles in radians about the bones' own axes (all rest rotations are
// identity): +x on a hanging limb swings it backward, -x forward; +z moves a limb toward +x
// (the figure's left); +x on the spine or head leans forward.

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "pack.h"

namespace pack {

namespace {

// Must list the joints in the order of rig(), because clips() uses one index for both the joint
// and the pose entry. COUNT, 20 here, sizes the pose.
enum J {
  ROOT, HIPS, SPINE, CHEST, NECK, HEAD,
  UARM_L, LARM_L, HAND_L, SLOT_L, UARM_R, LARM_R, HAND_R, SLOT_R,
  ULEG_L, LLEG_L, FOOT_L, ULEG_R, LLEG_R, FOOT_R, COUNT
};

// A default Pose is all zeros, which is the rest pose. The two offsets are added to the rest
// positions of root and hips, the two joints that get translation keys; the others are posed by
// rotation alone.
struct Pose {
  vec3 e[COUNT]{};    // Euler angles (R = Ry * Rx * Rz)
  vec3 root{0.0f};    // root offset
  vec3 hips{0.0f};    // hips offset
};

constexpr float PI_F = float(lum::PI);

// Some callers pass the larger edge first to get a falling ramp: ss(1.65, 1.5, t) is 1 up to t =
// 1.5 and 0 from 1.65 on. The smoothstep used here must therefore accept edges in either order.
float ss(float e0, float e1, float x) { return lum::smoothstep(e0, e1, x); }

// The standing pose every one-shot starts and ends in.
Pose neutral() {
  Pose p;
  p.e[UARM_L].z = 0.1f;
  p.e[UARM_R].z = -0.1f;
  p.e[LARM_L].x = p.e[LARM_R].x = -0.12f;
  return p;
}

// Adds to what the pose already holds, so on a neutral pose a z_out of 0.9 gives the left arm 1.0.
// Positive z_out opens both arms, since the right one takes the opposite sign.
void arms_both(Pose& p, float x, float z_out, float elbow) {
  p.e[UARM_L] += vec3(x, 0, z_out);
  p.e[UARM_R] += vec3(x, 0, -z_out);
  p.e[LARM_L].x += elbow;
  p.e[LARM_R].x += elbow;
}

// Blends each Euler angle on its own in a straight line, without wrapping, so both poses should
// write an angle the same way round: 3.0 and -3.0 would pass through 0.
Pose mix(const Pose& a, const Pose& b, float t) {
  Pose r;
  for (int i = 0; i < COUNT; ++i) r.e[i] = a.e[i] + (b.e[i] - a.e[i]) * t;
  r.root = a.root + (b.root - a.root) * t;
  r.hips = a.hips + (b.hips - a.hips) * t;
  return r;
}

// Every wave here completes whole turns over L, which closes the loop. `amount` scales the motion
// and leaves the neutral stance under it as it is.
Pose idle(float t, float L, float amount) {
  Pose p = neutral();
  float ph = 2 * PI_F * t / L;
  p.e[CHEST].x = 0.03f * amount * std::sin(ph);
  p.e[HEAD].x = -0.025f * amount * std::sin(ph + 0.8f);
  p.e[HEAD].y = 0.05f * amount * std::sin(ph * 0.5f * 2);
  p.e[UARM_L].z += 0.025f * amount * std::sin(ph);
  p.e[UARM_R].z -= 0.025f * amount * std::sin(ph);
  // The term runs from 0 down to -0.016 times amount at mid-loop, so the hips sink from standing
  // height and never rise above it.
  p.hips.y = -0.008f * amount * (1 - std::cos(ph));
  return p;
}

// Walk or run cycle; dir -1 walks backwards.
Pose gait(float t, float L, float legs, float knee, float arms, float elbow, float lean, float bob, float dir) {
  Pose p = neutral();
  // The phase makes one turn over L, which is two steps. In Walking_A, a quarter of the way in, s
  // is 1: the left thigh is at -0.5, fully forward, the right at 0.5, and the arms swing opposite
  // to their legs.
  float ph = dir * 2 * PI_F * t / L;
  float s = std::sin(ph), c = std::cos(ph);
  p.e[ULEG_L].x = -legs * s;
  p.e[ULEG_R].x = legs * s;
  p.e[LLEG_L].x = 0.1f + knee * std::max(0.0f, dir * c);
  p.e[LLEG_R].x = 0.1f + knee * std::max(0.0f, -dir * c);
  // Depends on the thigh and shin angles set above, so it has to follow them. The foot takes back
  // half their sum: a thigh at 0 and a shin at 0.7 give -0.35.
  p.e[FOOT_L].x = -0.5f * (p.e[ULEG_L].x + p.e[LLEG_L].x);
  p.e[FOOT_R].x = -0.5f * (p.e[ULEG_R].x + p.e[LLEG_R].x);
  p.e[UARM_L].x = arms * s;
  p.e[UARM_R].x = -arms * s;
  p.e[LARM_L].x = p.e[LARM_R].x = -elbow;
  p.e[HIPS].y = 0.12f * s;
  p.e[CHEST].y = -0.18f * s;
  p.e[CHEST].x = lean;
  p.e[SPINE].x = lean * 0.5f;
  // Spine and chest together tilt the head by 1.5 times lean, and this takes back 0.6 of it.
  // Running_A's lean of 0.25 leaves the head 0.375 - 0.15 = 0.225 forward.
  p.e[HEAD].x = -lean * 0.6f;
  // Doubling the phase gives one dip per step. The value stays between -2 * bob and 0: highest as
  // the legs pass each other, lowest when they are furthest apart.
  p.hips.y = bob * std::cos(2 * ph) - bob;
  return p;
}

// Kneeling back on the heels, hands joined before the chest, head bowed.
Pose kneel_pray(float t, float L) {
  // Starts from the rest pose, not neutral(), and sets the arms itself.
  Pose p;
  float ph = 2 * PI_F * t / L;
  p.hips.y = -0.72f;
  p.e[ULEG_L].x = p.e[ULEG_R].x = -1.45f;
  p.e[ULEG_L].z = 0.08f;
  p.e[ULEG_R].z = -0.08f;
  // Thigh and shin add up to -1.45 + 2.75 = 1.3, so the shin lies almost level behind the knee.
  // The hips come down from 0.95 to 0.23 to match; changing one of these angles means adjusting
  // the hip drop too.
  p.e[LLEG_L].x = p.e[LLEG_R].x = 2.75f;
  p.e[FOOT_L].x = p.e[FOOT_R].x = -1.0f;
  p.e[SPINE].x = 0.06f;
  p.e[CHEST].x = 0.05f + 0.025f * std::sin(ph);
  p.e[HEAD].x = 0.32f + 0.03f * std::sin(ph + 0.6f);
  p.e[UARM_L] = vec3(-0.55f, 0.0f, -0.12f);
  p.e[UARM_R] = vec3(-0.55f, 0.0f, 0.12f);
  p.e[LARM_L] = vec3(-1.5f, -0.7f, 0.0f);
  p.e[LARM_R] = vec3(-1.5f, 0.7f, 0.0f);
  p.e[HAND_L].y = -0.4f;
  p.e[HAND_R].y = 0.4f;
  return p;
}

Pose sit_chair(float t, float L) {
  Pose p = neutral();
  float ph = 2 * PI_F * t / L;
  p.hips.y = -0.42f;
  // The thighs go forward by as much as the shins come back, so the shins hang upright and the
  // feet stay level without angles of their own. The hips end at 0.95 - 0.42 = 0.53.
  p.e[ULEG_L].x = p.e[ULEG_R].x = -1.55f;
  p.e[LLEG_L].x = p.e[LLEG_R].x = 1.55f;
  p.e[UARM_L].x = p.e[UARM_R].x = -0.45f;
  p.e[LARM_L].x = p.e[LARM_R].x = -0.7f;
  p.e[CHEST].x = 0.02f * std::sin(ph);
  p.e[HEAD].y = 0.08f * std::sin(ph * 1);
  return p;
}

Pose lying(float t, float L) {
  Pose p = neutral();
  float ph = 2 * PI_F * t / L;
  // A quarter turn backward at the root lays the whole figure on its back, face up. The root
  // offset is not affected by that turn, so 0.36 is a straight lift that makes room for the
  // thickness of the body.
  p.e[ROOT].x = -PI_F / 2;
  p.root = vec3(0, 0.36f, 0);
  p.e[HEAD].x = 0.35f;
  p.e[CHEST].x = 0.02f * std::sin(ph);
  p.e[UARM_L].z = 0.18f;
  p.e[UARM_R].z = -0.18f;
  p.e[ULEG_L].z = 0.05f;
  p.e[ULEG_R].z = -0.05f;
  p.e[FOOT_L].x = p.e[FOOT_R].x = 0.5f;
  return p;
}

// One-shot helper: a gesture faded in over `in` and out over `out`.
Pose gesture(float t, float L, float in, float out, const std::function<void(Pose&, float)>& add) {
  // `add` edits a copy of the neutral pose, so it may set angles or add to them. It receives the
  // clip's own time, not a faded one.
  Pose base = neutral();
  Pose g = base;
  add(g, t);
  // The weight is 0 at both ends, which is what returns a one-shot to the standing pose. Interact,
  // with L 1.0, in 0.3 and out 0.35, holds at full weight from 0.3 to 0.65. If in and out
  // overlapped, the gesture would never reach its full pose.
  float w = ss(0, in, t) * ss(L, L - out, t);
  return mix(base, g, w);
}

using PoseFn = std::function<Pose(float)>;

// fn is sampled from 0 to length, both included.
struct Def {
  const char* name;
  float length;
  PoseFn fn;
};

// Each length appears in the entry and again inside its function, as the period or the fade's end.
// Change both together, or a loop no longer closes and a one-shot is cut off before it is back at
// rest.
std::vector<Def> defs() {
  std::vector<Def> d;
  d.push_back({"Idle", 3.0f, [](float t) { return idle(t, 3.0f, 1.0f); }});
  d.push_back({"Unarmed_Idle", 2.6f, [](float t) {
                 Pose p = idle(t, 2.6f, 1.3f);
                 p.e[HIPS].z = 0.03f * std::sin(2 * PI_F * t / 2.6f);
                 return p;
               }});
  d.push_back({"Walking_A", 1.0f, [](float t) { return gait(t, 1.0f, 0.5f, 0.6f, 0.45f, 0.2f, 0.05f, 0.03f, 1); }});
  d.push_back({"Walking_B", 1.1f, [](float t) { return gait(t, 1.1f, 0.38f, 0.45f, 0.3f, 0.12f, 0.02f, 0.02f, 1); }});
  d.push_back({"Walking_C", 1.05f, [](float t) { return gait(t, 1.05f, 0.45f, 0.55f, 0.6f, 0.35f, 0.12f, 0.03f, 1); }});
  d.push_back({"Walking_Backwards", 1.1f, [](float t) { return gait(t, 1.1f, 0.4f, 0.5f, 0.3f, 0.2f, -0.03f, 0.025f, -1); }});
  d.push_back({"Running_A", 0.66f, [](float t) { return gait(t, 0.66f, 0.9f, 1.3f, 0.75f, 1.3f, 0.25f, 0.06f, 1); }});
  d.push_back({"Running_B", 0.62f, [](float t) { return gait(t, 0.62f, 0.8f, 1.2f, 0.9f, 1.1f, 0.3f, 0.07f, 1); }});
  d.push_back({"Sit_Floor_Idle", 4.0f, [](float t) { return kneel_pray(t, 4.0f); }});
  d.push_back({"Sit_Chair_Idle", 4.0f, [](float t) { return sit_chair(t, 4.0f); }});
  d.push_back({"Lie_Idle", 4.0f, [](float t) { return lying(t, 4.0f); }});
  d.push_back({"Spellcasting", 1.6f, [](float t) {
                 Pose p = neutral();
                 float ph = 2 * PI_F * t / 1.6f;
                 arms_both(p, -1.25f, 0.0f, -0.3f);
                 p.e[LARM_L].z = 0.3f * std::sin(ph);
                 // The minus sign and the half turn cancel out, so the right forearm gets the same
                 // angle as the left and both sway to the same side together.
                 p.e[LARM_R].z = -0.3f * std::sin(ph + PI_F);
                 p.e[CHEST].x = -0.05f;
                 return p;
               }});
  d.push_back({"Jump_Idle", 0.8f, [](float t) {
                 Pose p = neutral();
                 float ph = 2 * PI_F * t / 0.8f;
                 p.e[ULEG_L].x = -0.7f;
                 p.e[ULEG_R].x = -0.35f;
                 p.e[LLEG_L].x = 1.0f;
                 p.e[LLEG_R].x = 0.7f;
                 arms_both(p, 0.0f, 0.9f + 0.08f * std::sin(ph), -0.3f);
                 return p;
               }});
  d.push_back({"Blocking", 1.2f, [](float t) {
                 Pose p = neutral();
                 float ph = 2 * PI_F * t / 1.2f;
                 p.hips.y = -0.12f;
                 p.e[ULEG_L].x = p.e[ULEG_R].x = -0.4f;
                 p.e[LLEG_L].x = p.e[LLEG_R].x = 0.75f;
                 p.e[FOOT_L].x = p.e[FOOT_R].x = -0.35f;
                 p.e[SPINE].x = 0.2f;
                 // Three whole waves per loop. The factor has to stay a whole number, or the chest
                 // would jump where the loop restarts.
                 p.e[CHEST].x = 0.15f + 0.02f * std::sin(ph * 3);
                 p.e[HEAD].x = 0.25f;
                 p.e[UARM_L] = vec3(-1.35f, 0, -0.35f);
                 p.e[UARM_R] = vec3(-1.35f, 0, 0.35f);
                 p.e[LARM_L] = vec3(-1.3f, -0.5f, 0);
                 p.e[LARM_R] = vec3(-1.3f, 0.5f, 0);
                 return p;
               }});
  d.push_back({"2H_Melee_Idle", 2.0f, [](float t) {
                 // The arm angles set below replace the ones idle() gave, so the sway that remains
                 // is in the chest, head and hips.
                 Pose p = idle(t, 2.0f, 1.0f);
                 p.e[ULEG_L].z = 0.15f;
                 p.e[ULEG_R].z = -0.15f;
                 p.e[UARM_R] = vec3(-0.7f, 0, 0.25f);
                 p.e[LARM_R].x = -0.9f;
                 p.e[UARM_L] = vec3(-0.6f, 0, -0.2f);
                 p.e[LARM_L].x = -1.0f;
                 return p;
               }});
  // One-shots.
  d.push_back({"Jump_Start", 0.4f, [](float t) {
                 return gesture(t, 0.4f, 0.12f, 0.18f, [](Pose& p, float) {
                   p.hips.y = -0.16f;
                   p.e[ULEG_L].x = p.e[ULEG_R].x = -0.55f;
                   p.e[LLEG_L].x = p.e[LLEG_R].x = 1.0f;
                   p.e[FOOT_L].x = p.e[FOOT_R].x = -0.45f;
                   p.e[SPINE].x = 0.25f;
                   arms_both(p, 0.5f, 0.2f, -0.3f);
                 });
               }});
  d.push_back({"Jump_Land", 0.45f, [](float t) {
                 // Fades in over 0.05 so the landing hits at once, then takes 0.3 to stand up
                 // again.
                 return gesture(t, 0.45f, 0.05f, 0.3f, [](Pose& p, float) {
                   p.hips.y = -0.2f;
                   p.e[ULEG_L].x = p.e[ULEG_R].x = -0.7f;
                   p.e[LLEG_L].x = p.e[LLEG_R].x = 1.2f;
                   p.e[FOOT_L].x = p.e[FOOT_R].x = -0.5f;
                   p.e[SPINE].x = 0.3f;
                   arms_both(p, -0.3f, 0.5f, -0.3f);
                 });
               }});
  d.push_back({"Cheer", 1.8f, [](float t) {
                 return gesture(t, 1.8f, 0.2f, 0.3f, [](Pose& p, float t) {
                   // Two hops, the fists pumping by turns: one punched straight up while the
                   // other pulls down to the shoulder, swapping on every hop and landing. A
                   // lopsided, bouncing pose in any frame, where Spellcast_Raise is one even,
                   // held lift of both arms.
                   const float live = ss(0.2f, 0.35f, t) * ss(1.65f, 1.5f, t);
                   // One wave is a hop and a landing, 0.6 long, starting at 0.35. At t = 0.5 s is
                   // 1: top of the first hop, left fist up. At 0.8 it is -1: deepest crouch, right
                   // fist up. The second hop peaks at 1.1.
                   const float s = std::sin(2 * PI_F * (t - 0.35f) / 0.6f);
                   // Air and crouch come from opposite signs of s, so at most one of them is above
                   // zero at a time.
                   const float air = std::max(0.0f, s) * live, crouch = std::max(0.0f, -s) * live;
                   // The two always add up to 1. While live is 0 both rest at 0.5, so the arms
                   // start and finish level.
                   const float up_l = 0.5f + 0.5f * s * live, up_r = 0.5f - 0.5f * s * live;
                   // Raised: the arm straight, up and out past the big head. Pulled down: the
                   // elbow by the side and the fist before the belt.
                   for (const auto& [ua, la, hand, up, side] : {std::tuple{UARM_L, LARM_L, HAND_L, up_l, 1.0f},
                                                                std::tuple{UARM_R, LARM_R, HAND_R, up_r, -1.0f}}) {
                     p.e[ua] = vec3(lum::lerp(-0.55f, -0.1f, up), 0, side * lum::lerp(0.15f, 2.4f, up));
                     p.e[la].x = lum::lerp(-1.7f, -0.1f, up);
                     p.e[hand].x = lum::lerp(-0.3f, 0.0f, up);
                   }
                   p.e[HEAD].x = -0.25f * air + 0.1f * crouch;
                   p.e[HEAD].z = 0.12f * s * live;
                   p.e[CHEST].x = -0.1f * air + 0.12f * crouch;
                   p.e[CHEST].z = -0.08f * s * live;
                   // The hop lifts the root and with it the whole figure, while the crouch lowers
                   // the hips as the knees bend.
                   p.root.y = 0.34f * air;
                   p.hips.y = -0.1f * crouch;
                   p.e[ULEG_L].x = p.e[ULEG_R].x = -0.6f * crouch - 0.35f * air;
                   p.e[LLEG_L].x = p.e[LLEG_R].x = 1.1f * crouch + 0.7f * air;
                   p.e[FOOT_L].x = p.e[FOOT_R].x = -0.5f * crouch + 0.25f * air;
                 });
               }});
  d.push_back({"Interact", 1.0f, [](float t) {
                 return gesture(t, 1.0f, 0.3f, 0.35f, [](Pose& p, float) {
                   p.e[UARM_R] = vec3(-1.3f, 0, 0.15f);
                   p.e[LARM_R].x = -0.2f;
                   p.e[HAND_R].x = -0.3f;
                   p.e[CHEST].x = 0.12f;
                   p.e[CHEST].y = 0.15f;
                   p.e[HEAD].x = 0.1f;
                 });
               }});
  d.push_back({"PickUp", 1.3f, [](float t) {
                 return gesture(t, 1.3f, 0.45f, 0.5f, [](Pose& p, float) {
                   p.hips.y = -0.28f;
                   p.e[ULEG_L].x = p.e[ULEG_R].x = -0.75f;
                   p.e[LLEG_L].x = p.e[LLEG_R].x = 1.3f;
                   p.e[FOOT_L].x = p.e[FOOT_R].x = -0.55f;
                   p.e[SPINE].x = 0.45f;
                   p.e[CHEST].x = 0.4f;
                   p.e[HEAD].x = 0.1f;
                   p.e[UARM_R] = vec3(-0.9f, 0, 0.1f);
                   p.e[UARM_L] = vec3(-0.5f, 0, 0.0f);
                 });
               }});
  d.push_back({"Use_Item", 1.2f, [](float t) {
                 return gesture(t, 1.2f, 0.2f, 0.25f, [](Pose& p, float t) {
                   float w = std::sin(2 * PI_F * t * 2.0f);
                   // The elbows pump twice a second. With the neutral -0.12 they run between -1.27
                   // and -0.37.
                   arms_both(p, -0.8f, -0.25f, -0.7f + 0.45f * w);
                   p.e[CHEST].x = 0.2f;
                   p.e[HEAD].x = 0.25f;
                 });
               }});
  d.push_back({"Throw", 0.9f, [](float t) {
                 return gesture(t, 0.9f, 0.1f, 0.3f, [](Pose& p, float t) {
                   // The arm stays drawn back until 0.3, then swings through by 0.5. Full gesture
                   // weight lasts from 0.1 to 0.6, so neither fade weakens the throw; retiming one
                   // means checking the other.
                   float k = ss(0.3f, 0.5f, t);
                   p.e[UARM_R] = vec3(lum::lerp(1.0f, -1.6f, k), 0, lum::lerp(-1.2f, 0.0f, k));
                   p.e[LARM_R].x = lum::lerp(-1.4f, -0.1f, k);
                   p.e[CHEST].y = lum::lerp(-0.5f, 0.45f, k);
                   p.e[CHEST].x = lum::lerp(-0.1f, 0.25f, k);
                   p.e[UARM_L] = vec3(-0.8f, 0, 0.3f);
                   p.e[ULEG_L].x = -0.35f;
                   p.e[ULEG_R].x = 0.25f;
                 });
               }});
  d.push_back({"Death_A", 1.6f, [](float t) {
                 // Buckles at the knees, then falls back flat.
                 Pose stand = neutral();
                 // This is the first pose of Lie_Idle, so that clip can follow without a jump.
                 // gesture() is not used here because it would stand the figure up again.
                 Pose end = lying(0, 4.0f);
                 Pose p = mix(stand, end, ss(0.25f, 1.25f, t));
                 // Full from 0.35 to 0.7 and back to 0 by 1.3. The fall is complete at 1.25, so
                 // the last keys are exactly the lying pose.
                 float buckle = ss(0.0f, 0.35f, t) * ss(1.3f, 0.7f, t);
                 p.e[ULEG_L].x += -0.6f * buckle;
                 p.e[ULEG_R].x += -0.6f * buckle;
                 p.e[LLEG_L].x += 1.0f * buckle;
                 p.e[LLEG_R].x += 1.0f * buckle;
                 p.hips.y += -0.2f * buckle;
                 p.e[HEAD].x += -0.4f * buckle;
                 arms_both(p, -0.4f * buckle, 0.5f * buckle, 0.0f);
                 return p;
               }});
  d.push_back({"Spellcast_Raise", 1.2f, [](float t) {
                 return gesture(t, 1.2f, 0.35f, 0.35f, [](Pose& p, float) {
                   p.e[UARM_L] = vec3(-0.5f, 0, 2.5f);
                   p.e[UARM_R] = vec3(-0.5f, 0, -2.5f);
                   p.e[LARM_L].x = p.e[LARM_R].x = -0.1f;
                   p.e[HEAD].x = -0.35f;
                   p.e[CHEST].x = -0.12f;
                 });
               }});
  d.push_back({"Spellcast_Long", 2.2f, [](float t) {
                 return gesture(t, 2.2f, 0.4f, 0.5f, [](Pose& p, float t) {
                   // The hands make 3.3 waves in 2.2, not a whole number; the fade at the end
                   // hides that, as this clip is not a loop.
                   float w = std::sin(2 * PI_F * t * 1.5f);
                   p.e[UARM_L] = vec3(-1.9f, 0, 0.35f);
                   p.e[UARM_R] = vec3(-1.9f, 0, -0.35f);
                   p.e[LARM_L].x = p.e[LARM_R].x = -0.2f;
                   p.e[HAND_L].z = 0.2f * w;
                   p.e[HAND_R].z = -0.2f * w;
                   p.e[HEAD].x = -0.2f;
                 });
               }});
  d.push_back({"1H_Melee_Attack_Chop", 0.9f, [](float t) {
                 return gesture(t, 0.9f, 0.12f, 0.3f, [](Pose& p, float t) {
                   // The arm waits overhead at -2.8 until 0.3 and comes down to -0.5 by 0.48,
                   // inside the stretch of full weight from 0.12 to 0.6.
                   float k = ss(0.3f, 0.48f, t);
                   p.e[UARM_R] = vec3(lum::lerp(-2.8f, -0.5f, k), 0, 0.1f);
                   p.e[LARM_R].x = lum::lerp(-0.6f, -0.1f, k);
                   p.e[CHEST].x = lum::lerp(-0.15f, 0.3f, k);
                   p.e[CHEST].y = lum::lerp(-0.3f, 0.2f, k);
                   p.e[ULEG_R].x = -0.3f;
                   p.e[ULEG_L].x = 0.2f;
                 });
               }});
  return d;
}

glm::quat euler_quat(vec3 e) {
  // The rightmost factor acts first: z, then x, then y. So an arm is spread sideways before it is
  // swung forward; another order would change each pose that sets more than one angle on a joint.
  return glm::angleAxis(e.y, vec3(0, 1, 0)) * glm::angleAxis(e.x, vec3(1, 0, 0)) * glm::angleAxis(e.z, vec3(0, 0, 1));
}

}  // namespace

// Samples each definition into keys that share one list of times. The rig needs at least root and
// hips, as both are read directly. Translation tracks of the other joints stay empty.
std::vector<Clip> clips(const std::vector<Joint>& joints) {
  std::vector<Clip> out;
  for (const Def& d : defs()) {
    Clip c;
    c.name = d.name;
    c.length = d.length;
    c.rot.resize(joints.size());
    c.trans.resize(joints.size());
    // About 24 keys a second, plus one for the end: 1.0 gives 25 keys, and 0.45 gives 11 + 1 = 12.
    // The minimum of two keeps the division by n - 1 below from being by zero.
    const int n = std::max(2, int(std::ceil(d.length * 24.0f)) + 1);
    for (int i = 0; i < n; ++i) {
      // Spreads the keys evenly so that the last falls on the clip's full length; in a loop it
      // repeats the first pose.
      float t = d.length * float(i) / float(n - 1);
      c.times.push_back(t);
      Pose p = d.fn(t);
      for (std::size_t j = 0; j < joints.size() && j < std::size_t(COUNT); ++j) {
        glm::quat q = euler_quat(p.e[j]);
        // Keep successive keys on the same hemisphere so blending takes the short way.
        if (!c.rot[j].empty() && glm::dot(c.rot[j].back(), q) < 0) q = -q;
        c.rot[j].push_back(q);
      }
      vec3 rest_root = joints[ROOT].pos;
      // Made relative to the root, since joint positions are in the figure's space. With the root
      // at 0 the hips rest at 0.95, and kneel_pray's offset of -0.72 keys them at 0.23.
      vec3 rest_hips = joints[HIPS].pos - joints[ROOT].pos;
      c.trans[ROOT].push_back(rest_root + p.root);
      c.trans[HIPS].push_back(rest_hips + p.hips);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace pack
