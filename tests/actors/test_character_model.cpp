// The character model: which meshes a look shows, the head transplant, recolour materials and
// their sharing per look (and so the glow), hair on the head bone, clips by name and facing.
#include <gtest/gtest.h>

#include <set>

#include "actors/character_model.h"
#include "engine/core/math.h"
#include "world/props.h"

using namespace lum;

namespace {

// The text before the colon names the body file and the text after it the mesh, so a head can be
// taken from a body other than the look's own.
const char* const BEARDED = "Barbarian:Barbarian_Head";

// No scene tree is involved: setup alone must produce a usable model. The caller owns it, and node
// or material pointers taken from it should not outlive it.
std::unique_ptr<CharacterModel> build(const CharacterSpec& s) {
  auto m = std::make_unique<CharacterModel>();
  m->setup(s);
  return m;
}

// Visibility is not consulted, so a mesh that was merely hidden would still be listed. Hair is
// left out because it doesn't come from the body file.
std::set<std::string> mesh_names(Node* root) {
  std::set<std::string> names;
  root->walk([&](Node* n) {
    if (dynamic_cast<MeshInstance3D*>(n) && n->name() != "Hair") names.insert(n->name());
  });
  return names;
}

// Collects the material each surface really draws with, by address, so equal sets mean shared
// materials and not just similar ones.
std::set<Material*> materials(Node* root) {
  std::set<Material*> out;
  root->walk([&](Node* n) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->mesh && n->name() != "Hair")
      for (std::size_t i = 0; i < mi->mesh->surfaces.size(); ++i) out.insert(mi->material_for(i).get());
  });
  return out;
}

// Pass false for head when the look is hooded, has a transplanted head or should end up with none.
std::set<std::string> parts(const std::string& prefix, bool head = true) {
  std::set<std::string> s;
  for (const char* p : {"ArmLeft", "ArmRight", "Body", "LegLeft", "LegRight"}) s.insert(prefix + "_" + p);
  if (head) s.insert(prefix + "_Head");
  return s;
}

std::set<std::string> with(std::set<std::string> s, std::initializer_list<const char*> more) {
  for (const char* m : more) s.insert(m);
  return s;
}

}  // namespace

TEST(CharacterModel, ShowsTheMeshesTheLookNames) {
  CharacterSpec hooded_bearded = Characters::sara();
  hooded_bearded.head = BEARDED;
  CharacterSpec unknown_extra = Characters::pedro();
  // The list replaces the look's own extras, so with an unknown name only the plain body parts
  // remain.
  unknown_extra.extras = std::vector<std::string>{"No_Such_Mesh"};
  CharacterSpec missing_head = Characters::noe();
  // The body file exists but the mesh in it does not. The expected result is a model without a
  // head; it does not fall back to the Mage's own.
  missing_head.head = "Barbarian:No_Such_Head";
  struct Case {
    const char* what;
    CharacterSpec spec;
    std::set<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"hooded woman", Characters::sara(), with(parts("Rogue", false), {"Rogue_Head_Hooded", "Rogue_Cape"})},
      {"hooded body with a transplant", hooded_bearded, with(parts("Rogue", false), {"Barbarian_Head", "Rogue_Cape"})},
      {"robed with staff", Characters::abraao(), with(parts("Mage", false), {"Barbarian_Head", "Mage_Cape", "2H_Staff"})},
      {"own Mage head", Characters::farao(), with(parts("Mage"), {"Mage_Cape"})},
      {"knight", Characters::guarda_egipcio(), with(parts("Knight"), {"1H_Sword", "Rectangle_Shield"})},
      {"unknown extra", unknown_extra, parts("Barbarian")},
      {"missing head mesh", missing_head, parts("Mage", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = build(c.spec);
    Node3D* model = m->find<Node3D>("Model", false);
    ASSERT_TRUE(model);
    // The look's scale sits on the inner Model node, leaving the outer node's transform to whoever
    // places the character.
    EXPECT_FLOAT_EQ(model->scale().x, c.spec.scale_or_default());
    ASSERT_TRUE(m->skeleton);
    ASSERT_TRUE(m->anim);
    // Whole sets are compared, so a part too many fails just as a missing one does.
    EXPECT_EQ(mesh_names(model), c.shown);
  }
  // A robed boy's empty head text keeps the Mage's own head.
  Rng rng(0);
  // Villagers are drawn from a fixed seed until one has the Mage body. The first such boy settles
  // the test, and running out of draws counts as a failure so the check can't be skipped
  // unnoticed.
  for (int i = 0; i < 200; ++i) {
    CharacterSpec v = Characters::villager(rng, false, true);
    if (v.body_name() != "Mage") continue;
    auto m = build(v);
    EXPECT_TRUE(mesh_names(m.get()).count("Mage_Head"));
    EXPECT_FALSE(mesh_names(m.get()).count("Barbarian_Head"));
    return;
  }
  FAIL() << "no robed boy drawn";
}

TEST(CharacterModel, TransplantedHeadFollowsThisSkeletonAndTakesOnlyHeadColours) {
  const CharacterSpec look = Characters::abraao();
  auto m = build(look);
  auto* head = m->find<SkinnedMeshInstance3D>("Barbarian_Head");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->parent(), m->skeleton);
  EXPECT_EQ(head->skeleton(), m->skeleton);
  for (std::size_t i = 0; i < head->mesh->surfaces.size(); ++i) {
    auto mat = head->material_for(i);
    ASSERT_EQ(mat->shader, CharacterModel::RECOLOR);
    // The count covers only the two head colours, while the arrays keep their full length of
    // twelve. Spare slots are parked at (-10, -10), outside the palette grid, so no texture cell
    // can match them.
    EXPECT_EQ(mat->get_or<int>("swap_count", -1), 2);
    auto cells = mat->get_or<std::vector<vec2>>("swap_cells", {});
    auto cols = mat->get_or<std::vector<vec3>>("swap_colors", {});
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[0], vec2(0, 0));
    EXPECT_EQ(cells[1], vec2(1, 0));
    EXPECT_EQ(cells[2], vec2(-10, -10));
    // Compared with head_colors and not with the body's colors, which can define the same cell
    // differently.
    EXPECT_EQ(cols[1], vec3(*look.head_colors.get({1, 0})));
  }
  // The head moves with the body's head bone.
  const int hb = m->skeleton->find_bone("head");
  // The animation is switched off first so that it can't overwrite the pose set by hand. The
  // update at the end is needed for the joint matrices to follow the new pose.
  m->anim->set_active(false);
  BoneTRS p = m->skeleton->bone(hb).rest;
  p.rotation = glm::angleAxis(0.7f, vec3(0, 1, 0)) * p.rotation;
  m->skeleton->reset_pose();
  m->skeleton->set_bone_pose(hb, p);
  m->skeleton->update();
  const Surface& s = head->mesh->surfaces[0];
  const vec3 v = s.positions[0];
  // Uses the vertex's first joint alone at full strength, which suits a head vertex tied to a
  // single bone.
  const vec3 skinned = vec3(head->skin->joint_matrices[s.joints[0][0]] * vec4(v, 1));
  // The expected place comes from the body's own skeleton: undo the head bone's rest transform,
  // then apply its turned pose.
  const vec3 expect =
      m->skeleton->bone_global_pose(hb).xform(m->skeleton->bone_global_rest(hb).affine_inverse().xform(v));
  EXPECT_LT(glm::length(skinned - expect), 1e-4f);
  // The vertex must also have moved; otherwise a head left at rest could pass unnoticed.
  EXPECT_GT(glm::length(skinned - v), 0.01f);
}

TEST(CharacterModel, RecolourMaterialHasTwelveSlotsAndNoGlowUntilSet) {
  CharacterSpec big = Characters::abraao();
  big.head.reset();
  big.colors.set({2, 0}, Color(0.1f, 0.2f, 0.3f, 1));  // 13th and 14th entries are cut
  big.colors.set({5, 1}, Color(0.3f, 0.2f, 0.1f, 1));
  auto m = build(big);
  auto* body = m->find<MeshInstance3D>("Mage_Body");
  ASSERT_TRUE(body);
  auto mat = body->material_for(0);
  ASSERT_EQ(mat->shader, CharacterModel::RECOLOR);
  EXPECT_EQ(mat->get_or<int>("swap_count", -1), 12);
  // Colours keep the order in which they were set, so the last slot holds the twelfth entry, cell
  // (3, 1), and later additions fall off the end.
  EXPECT_EQ(mat->get_or<std::vector<vec2>>("swap_cells", {}).back(), vec2(3, 1));
  // The parameter is absent, not zero, until set_glow is called. Other tests here rely on that
  // difference to tell an untouched material.
  EXPECT_FALSE(mat->get("glow"));
  EXPECT_TRUE(mat->get_or<std::shared_ptr<Texture>>("albedo_tex", nullptr));

  CharacterSpec few;
  few.body = "Knight";
  few.colors = {{{3, 0}, Color(1, 0, 0, 1)}};
  auto k = build(few);
  auto kmat = k->find<MeshInstance3D>("Knight_Body")->material_for(0);
  EXPECT_EQ(kmat->get_or<int>("swap_count", -1), 1);
  auto cells = kmat->get_or<std::vector<vec2>>("swap_cells", {});
  auto cols = kmat->get_or<std::vector<vec3>>("swap_colors", {});
  ASSERT_EQ(cells.size(), 12u);
  ASSERT_EQ(cols.size(), 12u);
  EXPECT_EQ(cells[0], vec2(3, 0));
  EXPECT_EQ(cols[0], vec3(1, 0, 0));
  // With one colour set, the other eleven slots hold a cell off the grid and plain white, so
  // leftover values can't recolour anything.
  for (std::size_t i = 1; i < 12; ++i) {
    EXPECT_EQ(cells[i], vec2(-10, -10));
    EXPECT_EQ(cols[i], vec3(1, 1, 1));
  }
}

TEST(CharacterModel, GlowShowsOnEveryModelOfTheLookAndNoOther) {
  auto a = build(Characters::guarda_egipcio());
  auto b = build(Characters::guarda_egipcio());
  auto other = build(Characters::soldado());
  // Equal looks get the very same material objects, which is what lets a glow set through one
  // model show on the others.
  EXPECT_EQ(materials(a.get()), materials(b.get()));
  EXPECT_FALSE(a->_own_materials.empty());
  a->set_glow(0.4f);
  for (Material* mat : materials(b.get())) EXPECT_FLOAT_EQ(mat->get_or<float>("glow", -1.0f), 0.4f);
  // A model built after the glow was set joins the same shared materials and so glows from the
  // start.
  auto later = build(Characters::guarda_egipcio());
  for (Material* mat : materials(later.get())) EXPECT_FLOAT_EQ(mat->get_or<float>("glow", -1.0f), 0.4f);
  for (Material* mat : materials(other.get())) EXPECT_FALSE(mat->get("glow"));
  // Turned off again because the materials belong to the look and not to this one model.
  a->set_glow(0.0f);

  // The glow id keeps jesus apart even from an equal look without it.
  CharacterSpec untagged = Characters::jesus();
  // Only the glow id differs between the two looks, so separate materials prove that it takes part
  // in deciding what is shared.
  untagged.glow_id.reset();
  auto j = build(Characters::jesus());
  auto u = build(untagged);
  for (Material* mat : materials(j.get())) EXPECT_FALSE(materials(u.get()).count(mat));
  j->set_glow(0.5f, Color(1, 1, 0.8f, 1));
  for (Material* mat : materials(u.get())) EXPECT_FALSE(mat->get("glow"));
}

TEST(CharacterModel, PlayAndPlayOnce) {
  auto m = build(Characters::pedro());
  ASSERT_TRUE(m->anim);
  EXPECT_EQ(m->current, "Idle");
  EXPECT_TRUE(m->anim->animation("Idle")->loop);
  EXPECT_TRUE(m->anim->animation("Walking_A")->loop);
  EXPECT_FALSE(m->anim->animation("Cheer")->loop);

  // The same clip again changes only the speed.
  m->play("Walking_A");
  // The animation is advanced by hand, as the model is in no tree that would do it.
  m->anim->advance(0.3);
  const float at = m->anim->current_position();
  m->play("Walking_A", 0.2f, 2.0f);
  EXPECT_FLOAT_EQ(m->anim->current_position(), at);
  EXPECT_FLOAT_EQ(m->anim->speed(), 2.0f);

  // A gesture plays to its end under per-frame play of its follow-up, then the follow-up runs.
  m->play_once("Cheer");
  // The follow-up is recorded as current at once, while Cheer is still running. That is why asking
  // for Idle on each frame below counts as no change and leaves the gesture alone.
  EXPECT_EQ(m->current, "Idle");
  const float len = m->anim->current_length();
  bool cheered = false;
  for (float t = 0; t < len + 0.5f; t += 1.0f / 60.0f) {
    m->play("Idle");
    m->anim->advance(1.0 / 60.0);
    if (m->anim->current_animation() == "Cheer") cheered = true;
    // The last 0.05 s are not checked, as the switch to the follow-up may fall on either side of a
    // frame there.
    if (t < len - 0.05f) {
      EXPECT_EQ(m->anim->current_animation(), "Cheer") << t;
    }
  }
  EXPECT_TRUE(cheered);
  EXPECT_EQ(m->anim->current_animation(), "Idle");

  // Another clip cuts it at once.
  m->play_once("Cheer", "Sit_Floor_Idle");
  EXPECT_EQ(m->current, "Sit_Floor_Idle");
  m->anim->advance(0.1);
  // Differs from the recorded follow-up, Sit_Floor_Idle, so it takes effect immediately instead of
  // waiting for the gesture to end.
  m->play("Walking_A");
  EXPECT_EQ(m->anim->current_animation(), "Walking_A");
  EXPECT_EQ(m->current, "Walking_A");

  // A missing clip: play falls back to Idle, play_once is ignored.
  m->play_once("No_Such_Clip");
  // Neither the running clip nor the recorded one may change, so a gesture that a body lacks does
  // not interrupt walking.
  EXPECT_EQ(m->current, "Walking_A");
  EXPECT_EQ(m->anim->current_animation(), "Walking_A");
  m->play("No_Such_Clip");
  EXPECT_EQ(m->current, "Idle");
  EXPECT_EQ(m->anim->current_animation(), "Idle");
}

TEST(CharacterModel, FaceTurnsAlongTheShorterArc) {
  struct Case {
    float from;
    vec3 dir;
    float delta;
    float expect;
  };
  // A direction for yaw -3, built with x = sin and z = cos since yaw 0 faces +z. From yaw 3 the
  // short way is 2 pi - 6, about 0.28 rad, against 6 rad back through zero.
  const vec3 toward_m3(std::sin(-3.0f), 0, std::cos(-3.0f));
  const std::vector<Case> cases = {
      {0.5f, vec3(0.005f, 0, 0), 1.0f, 0.5f},            // too short: nothing
      {0.0f, vec3(1, 0, 0), 0.1f, float(PI) / 2},         // delta * speed >= 1: all the way
      {0.0f, vec3(1, 0, 0), 0.05f, float(PI) / 4},        // half the remaining angle
      {3.0f, toward_m3, 0.025f, 3.0f + 0.25f * (2 * float(PI) - 6.0f)},  // through pi, not zero
  };
  for (const auto& c : cases) {
    CharacterModel m;
    m.set_yaw(c.from);
    // The share of the remaining angle is delta x 10, at most 1. For the last case that is 0.025 x
    // 10 = 0.25 of 0.283, ending near 3.07.
    m.face(c.dir, c.delta);
    EXPECT_NEAR(m.yaw(), c.expect, 1e-4f) << c.from << " delta " << c.delta;
  }
  // Crossing pi ends on the other side.
  CharacterModel m;
  m.set_yaw(3.0f);
  m.face(toward_m3, 1.0f);
  // The result comes back as -3.0 and not as the equivalent 3.28, so yaw stays within one turn.
  EXPECT_NEAR(m.yaw(), -3.0f, 1e-4f);
}

namespace {

MeshInstance3D* hair_of(CharacterModel& m) { return m.find<MeshInstance3D>("Hair"); }

// The skeleton is put in its rest pose first, or the Idle clip would shift the head. Dividing out
// the character's own transform leaves the look's scale in the bounds, because that scale is
// applied further down.
AABB hair_bounds_at_rest(CharacterModel& m) {
  m.anim->set_active(false);
  m.skeleton->reset_pose();
  m.skeleton->update();
  MeshInstance3D* h = hair_of(m);
  return h->mesh->aabb().transformed(m.global_transform().affine_inverse() * h->global_transform());
}

// Flat shading shows as three equal corner normals on each triangle; one triangle with differing
// normals is enough to call the mesh smooth. A mesh without triangles counts as faceted.
bool faceted(const Mesh& mesh) {
  for (const auto& s : mesh.surfaces)
    for (std::size_t t = 0; t + 2 < s.indices.size(); t += 3) {
      const vec3& a = s.normals[s.indices[t]];
      if (glm::length(a - s.normals[s.indices[t + 1]]) > 1e-4f || glm::length(a - s.normals[s.indices[t + 2]]) > 1e-4f)
        return false;
    }
  return true;
}

}  // namespace

TEST(CharacterModel, HairSitsWhereModelledScalesWithTheLookAndIsShared) {
  CharacterSpec look = Characters::sem();  // short hair
  look.scale = 1.0f;
  auto big = build(look);
  // Only the scale changes, so any difference between the two bounds comes from it.
  look.scale = 0.58f;
  auto small = build(look);
  ASSERT_TRUE(hair_of(*big));
  const AABB b = hair_bounds_at_rest(*big), s = hair_bounds_at_rest(*small);
  // The short style's ellipsoid: semi-axes (0.57, 0.36, 0.52) about (0, 1.92, -0.07).
  EXPECT_NEAR(b.center().x, 0.0f, 0.02f);
  EXPECT_NEAR(b.center().y, 1.92f, 0.02f);
  EXPECT_NEAR(b.center().z, -0.07f, 0.02f);
  // Bounds are full widths, twice the semi-axes: 2 x 0.57 = 1.14 and 2 x 0.36 = 0.72.
  EXPECT_NEAR(b.size().x, 1.14f, 0.03f);
  EXPECT_NEAR(b.size().y, 0.72f, 0.03f);
  EXPECT_NEAR(s.size().x / b.size().x, 0.58f, 1e-3f);
  EXPECT_NEAR(s.center().y / b.center().y, 0.58f, 1e-3f);
  // The size difference must come from the nodes above the hair; baking the scale into the
  // vertices would need a mesh for each size.
  EXPECT_EQ(hair_of(*big)->mesh, hair_of(*small)->mesh);
  // Lightened by 0.12, sway weight zero.
  const Color c = hair_of(*big)->mesh->surfaces[0].colors[0];
  EXPECT_NEAR(c.r, lightened(*look.hair, 0.12f).r, 1e-4f);
  EXPECT_FLOAT_EQ(c.a, 0.0f);

  EXPECT_FALSE(faceted(*hair_of(*big)->mesh));
  // The temporary model lives until the end of the statement, which is long enough for the
  // borrowed hair pointer.
  EXPECT_TRUE(faceted(*hair_of(*build(Characters::joao_batista()))->mesh));
  EXPECT_FALSE(faceted(*hair_of(*build(Characters::jesus()))->mesh));
  // Looks without hair get none.
  EXPECT_FALSE(hair_of(*build(Characters::sara())));
}

TEST(CharacterModel, BodyFilesAreReadOnce) {
  // Both calls return the same loaded scene, and an unknown body gives an empty result instead of
  // an error.
  EXPECT_EQ(CharacterModel::scene("Mage"), CharacterModel::scene("Mage"));
  EXPECT_FALSE(CharacterModel::scene("No_Such_Body"));
  CharacterSpec none;
  none.body = "No_Such_Body";
  auto m = build(none);
  // With no body there is no animation player, yet the calls below must still be harmless, and
  // current stays empty because no clip ever started.
  EXPECT_FALSE(m->anim);
  m->play("Idle");
  m->play_once("Cheer");
  m->set_glow(0.3f);
  EXPECT_EQ(m->current, "");
}

TEST(CharacterModel, CellOfATextureCoordinateRowZeroAtTheTop) {
  // The palette is 8 columns by 3 rows, and a coordinate is multiplied up and cut to a whole cell:
  // (0.1875, 0.1) becomes (1.5, 0.3) and so cell (1, 0).
  EXPECT_EQ(CharacterModel::cell_at({0.01f, 0.01f}), (PaletteCell{0, 0}));
  EXPECT_EQ(CharacterModel::cell_at({(7 + 0.5f) / 8, (2 + 0.5f) / 3}), (PaletteCell{7, 2}));
  EXPECT_EQ(CharacterModel::cell_at({(1 + 0.5f) / 8, 0.1f}), (PaletteCell{1, 0}));
  // The far edge would land on (8, 3), one past the grid, so it is held to the last cell.
  EXPECT_EQ(CharacterModel::cell_at({1.0f, 1.0f}), (PaletteCell{7, 2}));
}
