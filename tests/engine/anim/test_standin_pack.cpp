// The stand-in pack meets the model pack's contract: names of meshes, bones and clips, one
// shared joint order, and a palette texture whose cells the UVs hit.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animation_player.h"
#include "engine/anim/gltf_scene.h"
#include "engine/io/program_files.h"

using namespace lum;

namespace {

const std::vector<std::string> BODIES = {"Mage", "Barbarian", "Rogue", "Rogue_Hooded", "Knight"};

std::vector<std::string> meshes_of(const std::string& body) {
  std::string p = body == "Rogue_Hooded" ? "Rogue" : body;
  std::vector<std::string> m;
  for (const char* part : {"ArmLeft", "ArmRight", "Body", "LegLeft", "LegRight"}) m.push_back(p + "_" + part);
  m.push_back(body == "Rogue_Hooded" ? "Rogue_Head_Hooded" : p + "_Head");
  if (body == "Mage") m.insert(m.end(), {"Mage_Cape", "2H_Staff"});
  if (body == "Barbarian") m.insert(m.end(), {"Barbarian_Cape", "Barbarian_Round_Shield", "1H_Axe"});
  if (body == "Rogue" || body == "Rogue_Hooded") m.push_back("Rogue_Cape");
  if (body == "Knight")
    m.insert(m.end(), {"Knight_Cape", "Knight_Helmet", "1H_Sword", "2H_Sword", "Rectangle_Shield", "Round_Shield",
                       "Spike_Shield"});
  return m;
}

const std::vector<std::string> LOOPING = {"Idle", "Unarmed_Idle", "Walking_A", "Walking_B", "Walking_C",
                                          "Walking_Backwards", "Running_A", "Running_B", "Sit_Floor_Idle",
                                          "Sit_Chair_Idle", "Lie_Idle", "Spellcasting", "Jump_Idle", "Blocking",
                                          "2H_Melee_Idle"};
const std::vector<std::string> ONE_SHOTS = {"Jump_Start", "Jump_Land", "Cheer", "Interact", "PickUp", "Use_Item",
                                            "Throw", "Death_A", "Spellcast_Raise", "Spellcast_Long",
                                            "1H_Melee_Attack_Chop"};

std::shared_ptr<const GltfScene> body(const std::string& name) {
  std::string path = find_asset("kaykit/characters/" + name + ".gltf");
  return path.empty() ? nullptr : GltfScene::cached(path);
}

}  // namespace

TEST(StandinPack, CharacterFilesHaveTheContractsNames) {
  std::vector<std::string> first_joints;
  for (const auto& b : BODIES) {
    SCOPED_TRACE(b);
    auto sc = body(b);
    ASSERT_TRUE(sc);
    ASSERT_EQ(sc->skins.size(), 1u);
    auto inst = sc->instantiate();
    auto* skel = inst->find<Skeleton>("Skeleton");
    auto* player = inst->find<AnimationPlayer>("AnimationPlayer");
    ASSERT_TRUE(skel);
    ASSERT_TRUE(player);
    for (const char* bone : {"head", "handslot.r", "handslot.l"}) EXPECT_GE(skel->find_bone(bone), 0) << bone;
    for (const auto& m : meshes_of(b)) {
      auto* mi = inst->find<SkinnedMeshInstance3D>(m);
      ASSERT_TRUE(mi) << m;
      EXPECT_EQ(mi->skeleton(), skel) << m;
    }
    for (const auto& c : LOOPING) EXPECT_TRUE(player->has_animation(c)) << c;
    for (const auto& c : ONE_SHOTS) {
      auto clip = player->animation(c);
      ASSERT_TRUE(clip) << c;
      EXPECT_GE(clip->length, 0.3f) << c;
      EXPECT_LE(clip->length, 2.5f) << c;
    }
    std::vector<std::string> joints;
    for (int i = 0; i < skel->bone_count(); ++i) joints.push_back(skel->bone(i).name);
    if (first_joints.empty()) first_joints = joints;
    EXPECT_EQ(joints, first_joints);
    EXPECT_EQ(sc->skins[0]->joint_names, first_joints);
  }
}

TEST(StandinPack, RestPoseIsBindPoseInModelSpace) {
  // The hair is placed with the inverse of the head bone's rest transform: that only lands
  // where it is modelled if skeleton space is model space and rest equals bind.
  auto inst = body("Mage")->instantiate();
  auto* skel = inst->find<Skeleton>("Skeleton");
  EXPECT_EQ(skel->transform().origin, vec3(0));
  auto* head = inst->find<SkinnedMeshInstance3D>("Mage_Head");
  for (const mat4& m : head->skin->joint_matrices)
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
  // Hand items hang by their origin with +y up: both slots of every body have unit scale and
  // the model's own orientation at rest.
  for (const auto& b : BODIES) {
    auto i = body(b)->instantiate();
    auto* sk = i->find<Skeleton>("Skeleton");
    for (const char* slot : {"handslot.r", "handslot.l"}) {
      SCOPED_TRACE(b + " " + slot);
      Transform3D hs = sk->bone_global_rest(sk->find_bone(slot));
      for (int a = 0; a < 3; ++a) {
        vec3 axis(0.0f);
        axis[a] = 1.0f;
        EXPECT_NEAR(glm::length(hs.basis[a] - axis), 0.0f, 1e-4f);
      }
      EXPECT_LT(hs.origin.y, 1.3f);  // at the hand, below the shoulder
    }
  }
}

TEST(StandinPack, UvsHitPaletteCellsRowZeroAtTheTop) {
  auto sc = body("Mage");
  ASSERT_FALSE(sc->textures.empty());
  auto img = sc->textures[0]->image();
  ASSERT_EQ(img->width() * 3, img->height() * 8);
  auto inst = sc->instantiate();
  auto* head = inst->find<SkinnedMeshInstance3D>("Mage_Head");
  const Surface& s = head->mesh->surfaces[0];
  ASSERT_EQ(s.material->albedo_texture, sc->textures[0]);
  std::set<std::pair<int, int>> cells;
  for (vec2 uv : s.uvs) {
    int col = int(uv.x * 8), row = int(uv.y * 3);
    cells.insert({col, row});
    // Every UV sits at the centre of its cell.
    EXPECT_NEAR(uv.x * 8 - float(col), 0.5f, 1e-4f);
    EXPECT_NEAR(uv.y * 3 - float(row), 0.5f, 1e-4f);
  }
  EXPECT_TRUE(cells.count({0, 0}));  // skin
  EXPECT_TRUE(cells.count({1, 0}));  // hair
  // Row 0 is the image's top row: the skin cell's pixel is the palette's skin colour.
  Color skin = img->get_pixel(img->width() / 16, img->height() / 6);
  EXPECT_GT(skin.r, skin.b + 0.2f);
}

TEST(StandinPack, PropFilesHaveAMesh) {
  for (const char* p : {"rock_single_A", "rock_single_B", "rock_single_C", "rock_single_D", "rock_single_E",
                        "waterlily_A", "waterlily_B", "bucket_water", "bucket_empty", "barrel", "crate_A_big", "sack",
                        "ladder", "resource_lumber", "tent"}) {
    SCOPED_TRACE(p);
    std::string path = find_asset(std::string("kaykit/props/") + p + ".gltf");
    ASSERT_FALSE(path.empty());
    auto sc = GltfScene::cached(path);
    ASSERT_TRUE(sc);
    auto inst = sc->instantiate();
    auto* mi = first_mesh_instance(inst.get());
    ASSERT_TRUE(mi);
    EXPECT_GT(mi->mesh->triangle_count(), 10u);
    const AABB& box = mi->mesh->aabb();
    EXPECT_NEAR(box.min.y, 0.0f, 0.05f);  // stands on its origin
  }
}

TEST(AssetPath, MissingAndEscapingNamesAreNotFound) {
  EXPECT_EQ(find_asset("kaykit/props/no_such_thing.gltf"), "");
  EXPECT_EQ(find_asset("../CMakeCache.txt"), "");
  EXPECT_EQ(find_asset("/etc/passwd"), "");
  EXPECT_EQ(GltfScene::cached("/nonexistent/x.gltf"), nullptr);
}
