/*
 * Plays real character models and checks the bone poses that come out. A test builds a Rig, starts
 * clips on its AnimationPlayer, moves time on with advance() or a SceneTree step, and reads the
 * result from the Skeleton. Expected poses are sampled straight from the clip's tracks or worked
 * out from bone transforms. The tests need the character assets to be found.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_player.h"
#include "engine/anim/gltf_scene.h"
#include "engine/core/scene_tree.h"
#include "engine/io/program_files.h"

using namespace lum;

namespace {

std::unique_ptr<Node3D> instance(const std::string& body) {
  auto sc = GltfScene::cached(find_asset("kaykit/characters/" + body + ".gltf"));
  return sc ? sc->instantiate() : nullptr;
}

// A quaternion and its negative are the same rotation, hence the absolute value. The dot product
// is the cosine of half the angle: for 0.6 rad it is cos(0.3), and doubling the arccosine gives
// 0.6 back. Rounding can push the dot just above 1, where acos would return NaN, so it is capped.
float angle_between(const quat& a, const quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  return 2.0f * std::acos(std::min(1.0f, d));
}

// root owns the whole node tree; skel and player are borrowed from it and live only as long as
// those nodes do.
struct Rig {
  std::unique_ptr<Node3D> root;
  Skeleton* skel;
  AnimationPlayer* player;
  explicit Rig(const std::string& body = "Mage") : root(instance(body)) {
    skel = root->find<Skeleton>("Skeleton");
    player = root->find<AnimationPlayer>("AnimationPlayer");
  }
};

}  // namespace

TEST(AnimationPlayer, CrossFadeFromIdleToWalkingBlendsBonePoses) {
  Rig r;
  int leg = r.skel->find_bone("upperleg.l");
  r.player->play("Idle");
  r.player->advance(0.5);
  quat from = r.skel->bone_pose(leg).rotation;
  auto walk = r.player->animation("Walking_A");
  r.player->play("Walking_A", 0.4f);
  r.player->advance(0.2);  // halfway through the fade, 0.2 s into the walk
  quat target = walk->track("upperleg.l")->sample(0.2f, r.skel->bone(leg).rest).rotation;
  quat now = r.skel->bone_pose(leg).rotation;
  float total = angle_between(from, target);
  // The two poses must lie clearly apart, or the 5% tolerances below would prove nothing.
  ASSERT_GT(total, 0.2f);
  // Being half the total angle from both ends puts the blended pose in the middle of the shortest
  // arc, not merely at the right distance from one end.
  EXPECT_NEAR(angle_between(from, now), total * 0.5f, total * 0.05f);
  EXPECT_NEAR(angle_between(now, target), total * 0.5f, total * 0.05f);
  // The walk is now at 0.2 + 0.3 = 0.5 s, past the 0.4 s fade, so the pose must match the clip
  // sampled at 0.5.
  r.player->advance(0.3);  // fade over: the clip alone
  quat after = r.skel->bone_pose(leg).rotation;
  EXPECT_LT(angle_between(after, walk->track("upperleg.l")->sample(0.5f, r.skel->bone(leg).rest).rotation), 1e-3f);
}

TEST(AnimationPlayer, OneShotStartsItsQueuedFollowUpWhenItEnds) {
  Rig r;
  std::vector<std::string> finished;
  r.player->animation_finished.connect([&](const std::string& n) { finished.push_back(n); });
  r.player->animation("Sit_Floor_Idle")->loop = true;
  r.player->play("Cheer");
  r.player->queue("Sit_Floor_Idle");
  // Read while "Cheer" is current, since the follow-up has its own length.
  const float len = r.player->current_length();
  r.player->advance(len * 0.5);
  EXPECT_EQ(r.player->current_animation(), "Cheer");
  // Together 1.1 lengths have passed, so "Cheer" ends within this step and the queue takes over in
  // the same call.
  r.player->advance(len * 0.6);
  EXPECT_EQ(r.player->current_animation(), "Sit_Floor_Idle");
  EXPECT_TRUE(r.player->is_playing());
  EXPECT_EQ(finished, std::vector<std::string>{"Cheer"});
  // A loop never ends.
  r.player->advance(30.0);
  EXPECT_EQ(r.player->current_animation(), "Sit_Floor_Idle");
  EXPECT_EQ(finished.size(), 1u);
}

TEST(AnimationPlayer, PlayDropsPendingFollowUpsAndMissingClipsChangeNothing) {
  Rig r;
  r.player->play("Cheer");
  r.player->queue("Idle");
  r.player->play("Walking_A");
  EXPECT_TRUE(r.player->queued().empty());
  r.player->play("No_Such_Clip");
  EXPECT_EQ(r.player->current_animation(), "Walking_A");
}

TEST(AnimationPlayer, SeekAppliesThePoseAtOnceAndLoopsWrap) {
  Rig r;
  r.player->animation("Walking_A")->loop = true;
  r.player->play("Walking_A");
  int leg = r.skel->find_bone("upperleg.l");
  auto clip = r.player->animation("Walking_A");
  // 2.25 lengths wrap to a quarter of the clip. No advance() follows, so the pose read below must
  // come from seek() itself.
  r.player->seek(clip->length * 2.25f);
  EXPECT_NEAR(r.player->current_position(), clip->length * 0.25f, 1e-4f);
  quat want = clip->track("upperleg.l")->sample(clip->length * 0.25f, r.skel->bone(leg).rest).rotation;
  EXPECT_LT(angle_between(r.skel->bone_pose(leg).rotation, want), 1e-3f);
  // Disabled, the player neither advances nor poses.
  r.player->set_active(false);
  SceneTree tree;
  // Ownership moves to the tree, and r.player stays valid because the node itself is not moved in
  // memory.
  Node3D* scene = tree.root()->add_child(std::move(r.root));
  (void)scene;
  tree.step(0.3);
  EXPECT_NEAR(r.player->current_position(), clip->length * 0.25f, 1e-4f);
  r.player->set_active(true);
  tree.step(0.1);
  EXPECT_GT(r.player->current_position(), clip->length * 0.25f);
}

TEST(Skeleton, TransplantedHeadFollowsTheBodysSkeleton) {
  Rig mage("Mage");
  auto barb = instance("Barbarian");
  auto* head = barb->find<SkinnedMeshInstance3D>("Barbarian_Head");
  ASSERT_TRUE(head);
  auto owned = head->parent()->remove_child(head);
  // remove_child() hands back a base node pointer; the cast restores the type so that add_child()
  // returns one that can be bound.
  auto* moved = mage.skel->add_child(std::unique_ptr<SkinnedMeshInstance3D>(
      static_cast<SkinnedMeshInstance3D*>(owned.release())));
  mage.skel->bind(moved);
  barb.reset();  // the donor is gone; the head lives on in the Mage
  EXPECT_EQ(moved->skeleton(), mage.skel);

  int hb = mage.skel->find_bone("head");
  BoneTRS p = mage.skel->bone_pose(hb);
  p.rotation = glm::angleAxis(0.6f, vec3(1, 0, 0));
  mage.skel->set_bone_pose(hb, p);
  // The joint matrices read below depend on the pose just set, so the skeleton has to be updated
  // first.
  mage.skel->update();
  // A vertex of the transplanted head moves exactly as the Mage's own head bone does.
  const Surface& s = moved->mesh->surfaces[0];
  vec3 v = s.positions[0];
  // This index counts in the skin's own joint list, whereas hb counts in the skeleton's bones.
  int j = s.joints[0][0];
  vec3 skinned = vec3(moved->skin->joint_matrices[std::size_t(j)] * vec4(v, 1));
  Transform3D bone_now = mage.skel->bone_global_pose(hb);
  Transform3D bone_rest = mage.skel->bone_global_rest(hb);
  // The inverse rest pose takes the vertex into the bone's space, and the current pose carries it
  // back out to where the bone is now.
  vec3 expect = bone_now.xform(bone_rest.affine_inverse().xform(v));
  EXPECT_NEAR(glm::length(skinned - expect), 0.0f, 1e-4f);
  // Without this, a head that ignored the new pose altogether could pass, as both sides would
  // equal v.
  EXPECT_GT(glm::length(skinned - v), 0.01f);
}

TEST(Skeleton, AttachmentFollowsItsBone) {
  Rig r;
  BoneAttachment* a = r.skel->attachment("handslot.r");
  ASSERT_TRUE(a);
  // Asking again for the same bone returns the existing attachment, and an unknown bone gives
  // null.
  EXPECT_EQ(r.skel->attachment("handslot.r"), a);
  EXPECT_EQ(r.skel->attachment("no_bone"), nullptr);
  auto* item = a->add<Node3D>("Item");
  r.player->play("Cheer");
  r.player->advance(0.8);  // the right fist at the top of its pump
  int b = r.skel->find_bone("handslot.r");
  // Bone poses are relative to the skeleton, so the origin is converted before it is compared with
  // the item's global position.
  vec3 hand = r.skel->to_global(r.skel->bone_global_pose(b).origin);
  EXPECT_NEAR(glm::length(item->global_position() - hand), 0.0f, 1e-4f);
  EXPECT_GT(hand.y, 1.6f);  // the cheering hand is up
}
