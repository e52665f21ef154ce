// The stand-in pack's bearded head under the hair the character model adds, by rays: from the
// front, between the eyes from the nose up, the face is always nearer than the hair shell (no
// shell showing through between the eyes); from above, over the crown, the shell is always the
// top (neither the head's own hair nor its skull poking through). And the pack's Cheer reads
// apart from Spellcast_Raise: it hops and pumps its fists by turns, where the spell is one even,
// held raise.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "actors/character_model.h"
#include "actors/character_spec.h"
#include "engine/render/visual.h"

namespace lum {
namespace {

struct Tri {
  vec3 a, b, c;
};

// The triangles of every mesh node named `pick` selects, as stored: both the skinned head (at
// its bind pose) and the added hair are modelled in the model's own unscaled space.
std::vector<Tri> triangles(Node* root, const std::function<bool(const std::string&)>& pick) {
  std::vector<Tri> out;
  root->walk([&](Node* n) {
    auto* mi = dynamic_cast<MeshInstance3D*>(n);
    if (!mi || !mi->mesh || !pick(n->name())) return;
    for (const Surface& s : mi->mesh->surfaces) {
      auto at = [&](std::uint32_t i) { return s.positions[i]; };
      if (s.indices.empty())
        for (std::size_t i = 0; i + 2 < s.positions.size(); i += 3)
          out.push_back({at(std::uint32_t(i)), at(std::uint32_t(i + 1)), at(std::uint32_t(i + 2))});
      else
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3)
          out.push_back({at(s.indices[i]), at(s.indices[i + 1]), at(s.indices[i + 2])});
    }
  });
  return out;
}

// Distance along the ray to the nearest triangle; infinity when none is hit.
float nearest(const std::vector<Tri>& tris, vec3 o, vec3 d) {
  float best = std::numeric_limits<float>::infinity();
  for (const Tri& t : tris) {
    const vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-9f) continue;
    const vec3 s = o - t.a;
    const float u = glm::dot(s, p) / det;
    if (u < 0.0f || u > 1.0f) continue;
    const vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) / det;
    if (v < 0.0f || u + v > 1.0f) continue;
    const float k = glm::dot(e2, q) / det;
    if (k > 0.0f) best = std::min(best, k);
  }
  return best;
}

TEST(StandinHeads, TheAddedHairSitsOnTheBeardedSkull) {
  for (const char* style : {"short", "long", "wild"}) {
    CharacterSpec spec = Characters::pedro();
    spec.head = "Barbarian:Barbarian_Head";
    spec.hair = Color(0.3f, 0.2f, 0.1f, 1.0f);
    spec.hair_style = style;
    CharacterModel model;
    model.setup(spec);
    const auto head = triangles(&model, [](const std::string& n) { return n == "Barbarian_Head"; });
    const auto hair = triangles(&model, [](const std::string& n) { return n == "Hair"; });
    ASSERT_FALSE(head.empty()) << style;
    ASSERT_FALSE(hair.empty()) << style;
    // Where the face is, in the model's space: measured on the head's own front.
    float top = -1e9f, front = -1e9f;
    for (const Tri& t : head)
      for (const vec3& p : {t.a, t.b, t.c}) {
        top = std::max(top, p.y);
        front = std::max(front, p.z);
      }
    const float s = 1.0f;
    int face_rays = 0, crown_rays = 0;
    for (float x = -0.11f; x <= 0.111f; x += 0.0275f)
      for (float y = 1.62f; y <= 1.801f; y += 0.02f) {  // between the eyes, from the nose up
        const vec3 o(x * s, y * s, front + 1.0f);
        const float f = nearest(head, o, vec3(0, 0, -1)), h = nearest(hair, o, vec3(0, 0, -1));
        ++face_rays;
        EXPECT_LT(f, h) << style << ": the hair shell in front of the face at x " << x << ", y " << y;
      }
    for (float x = -0.3f; x <= 0.301f; x += 0.06f)
      for (float z = -0.35f; z <= 0.251f; z += 0.06f) {  // over the crown
        const vec3 o(x * s, top + 1.0f, z * s);
        const float f = nearest(head, o, vec3(0, -1, 0)), h = nearest(hair, o, vec3(0, -1, 0));
        ++crown_rays;
        EXPECT_LT(h, f) << style << ": the head pokes through the hair at x " << x << ", z " << z;
      }
    EXPECT_GT(face_rays, 40);
    EXPECT_GT(crown_rays, 80);
  }
}

// Over a clip: the highest the feet and the root leave the ground, how often each hand turns
// from rising to falling, and the widest height between the two hands, from the skeleton's pose
// at 60 samples a second.
struct ClipMotion {
  float lift = 0.0f, root_lift = 0.0f, hands_apart = 0.0f;
  int peaks_l = 0, peaks_r = 0;
};

ClipMotion motion(CharacterModel& m, const std::string& clip) {
  ClipMotion out;
  m.anim->play(clip, 0.0f);
  const float length = m.anim->current_length();
  const int foot = m.skeleton->find_bone("foot.l"), root = m.skeleton->find_bone("root");
  const int hands[2] = {m.skeleton->find_bone("hand.l"), m.skeleton->find_bone("hand.r")};
  const float foot_rest = m.skeleton->bone_global_rest(foot).origin.y;
  const float root_rest = m.skeleton->bone_global_rest(root).origin.y;
  float last[2] = {0.0f, 0.0f}, trend[2] = {0.0f, 0.0f};
  int* peaks[2] = {&out.peaks_l, &out.peaks_r};
  for (int i = 0; i <= int(length * 60.0f); ++i) {
    m.anim->seek(float(i) / 60.0f, true);
    m.skeleton->update();
    out.lift = std::max(out.lift, m.skeleton->bone_global_pose(foot).origin.y - foot_rest);
    out.root_lift = std::max(out.root_lift, m.skeleton->bone_global_pose(root).origin.y - root_rest);
    float y[2];
    for (int k = 0; k < 2; ++k) {
      y[k] = m.skeleton->bone_global_pose(hands[k]).origin.y;
      if (i > 0) {
        const float d = y[k] - last[k];
        if (std::abs(d) > 1e-4f) {
          if (trend[k] > 0.0f && d < 0.0f) ++*peaks[k];
          trend[k] = d;
        }
      }
      last[k] = y[k];
    }
    out.hands_apart = std::max(out.hands_apart, std::abs(y[0] - y[1]));
  }
  return out;
}

TEST(StandinClips, CheerHopsAndPumpsWhereTheSpellIsOneRaise) {
  CharacterModel model;
  model.setup(Characters::pedro());
  ASSERT_TRUE(model.anim && model.skeleton);
  model.anim->set_active(false);
  const ClipMotion cheer = motion(model, "Cheer"), raise = motion(model, "Spellcast_Raise");
  EXPECT_GT(cheer.lift, 0.15f) << "the cheer leaves the ground";
  EXPECT_GT(cheer.root_lift, 0.2f) << "the whole body hops";
  EXPECT_LT(raise.lift, 0.02f);
  EXPECT_LT(raise.root_lift, 0.02f);
  EXPECT_GE(cheer.peaks_l, 2) << "each fist goes up more than once";
  EXPECT_GE(cheer.peaks_r, 2);
  EXPECT_LE(raise.peaks_l, 1);
  EXPECT_LE(raise.peaks_r, 1);
  // By turns: one fist high while the other is pulled down, where the spell lifts both as one.
  EXPECT_GT(cheer.hands_apart, 0.3f);
  EXPECT_LT(raise.hands_apart, 0.05f);
}

}  // namespace
}  // namespace lum
