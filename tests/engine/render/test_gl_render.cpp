// Rendered checks through the offscreen driver: pixels are sampled from captured frames.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/levers.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/label3d.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "support/gl_scene.h"
#include "tools/gallery/gallery.h"

using namespace lum;

namespace {

constexpr int W = 320, H = 240;

float luma(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

std::shared_ptr<Material> flat(Color c, bool unshaded = false) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  m->unshaded = unshaded;
  return m;
}

// Pixels whose colours differ by more than three steps of 255 in all.
int pixels_differing(const Image& a, const Image& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 3.0f / 255.0f) ++n;
    }
  return n;
}

// A mesh whose upper half follows joint 1 and lower half joint 0 (with a quarter of joint 1
// where `blend`), drawn with `mat`.
std::shared_ptr<Mesh> two_joint_mesh(const Mesh& shape, std::shared_ptr<Material> mat, bool blend = true) {
  auto mesh = std::make_shared<Mesh>(shape);
  Surface& su = mesh->surfaces[0];
  for (const vec3& p : su.positions) {
    su.joints.push_back(p.y > 0 ? glm::u16vec4(1, 0, 0, 0) : glm::u16vec4(0, 1, 0, 0));
    su.weights.push_back(p.y > 0 || !blend ? vec4(1, 0, 0, 0) : vec4(0.75f, 0.25f, 0, 0));
  }
  su.material = std::move(mat);
  mesh->changed();
  return mesh;
}

class GlRender : public OffscreenGlTest<W, H> {
 protected:
  void SetUp() override {
    ASSERT_NE(window_, nullptr) << "no offscreen GL context";
    render_server().settings = RenderSettings{};
    renderer_ = std::make_unique<Renderer>();
    env_->sky_top_color = Color(0.3f, 0.45f, 0.8f, 1);
    env_->sky_horizon_color = Color(0.75f, 0.8f, 0.88f, 1);
  }
  void TearDown() override { render_server().settings = RenderSettings{}; }

  Image draw() {
    renderer_->render(tree_, W, H, false);
    return renderer_->capture();
  }
  // The captured colour at the screen point of a world position.
  Color at(const Image& img, const vec3& world) {
    vec2 p = camera_->unproject_position(world, vec2(W, H));
    return img.get_pixel(std::clamp(int(p.x), 0, W - 1), std::clamp(int(p.y), 0, H - 1));
  }
  void look(const vec3& eye, const vec3& target) {
    camera_->set_position(eye);
    camera_->look_at(target);
  }
  // The occlusion cases' setting: strong occlusion, a sun from the front left, a long view.
  void occlusion_scene() {
    env_->ssao_radius = 1.4f;
    env_->ssao_intensity = 1.6f;
    env_->ssao_power = 1.4f;
    auto* sun = root_->add<DirectionalLight3D>("Sun");
    sun->set_position(vec3(-0.4f, 1, 0.8f));
    sun->look_at(vec3(0));
    camera_->near = 0.1f;
    camera_->far = 900.0f;
  }
  // The frame drawn without occlusion, then with it.
  std::pair<Image, Image> without_and_with_occlusion() {
    env_->ssao_enabled = false;
    Image plain = draw();
    env_->ssao_enabled = true;
    return {plain, draw()};
  }

  GlTestScene scene_;
  SceneTree& tree_ = scene_.tree;
  Node3D* root_ = scene_.root;
  Environment* env_ = scene_.env;
  Camera3D* camera_ = scene_.camera;
  std::unique_ptr<Renderer> renderer_;
};


TEST_F(GlRender, RedBoxIsRedAndItsShadowDarkensTheGround) {
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(20.0f)));
  ground->material_override = flat(Color(0.7f, 0.7f, 0.7f, 1));
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh());
  box->material_override = flat(Color(0.9f, 0.05f, 0.05f, 1));
  box->set_position(vec3(0, 0.5f, 0));
  // The sun travels toward +x and down, so the shadow falls on the ground at x in 0.5 .. 1.5.
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_position(vec3(-1, 1, 0));
  sun->look_at(vec3(0));
  sun->shadow_enabled = true;
  sun->shadow_splits = 2;
  sun->shadow_max_distance = 30.0f;
  look(vec3(0, 4, 6), vec3(0.3f, 0, 0));

  Image img = draw();
  ASSERT_EQ(img.width(), W);
  ASSERT_EQ(img.height(), H);
  Color red = at(img, vec3(0, 0.5f, 0.5f));  // the box's front face
  EXPECT_GT(red.r, 0.35f);
  EXPECT_GT(red.r, red.g * 3.0f);
  EXPECT_GT(red.r, red.b * 3.0f);
  float shadowed = luma(at(img, vec3(1.0f, 0, 0)));
  float lit = luma(at(img, vec3(-1.5f, 0, 0)));
  EXPECT_LT(shadowed, lit * 0.75f) << "shadow " << shadowed << " lit " << lit;

  // Without shadow casting on the box the same spot is lit.
  box->cast_shadows = false;
  img = draw();
  EXPECT_NEAR(luma(at(img, vec3(1.0f, 0, 0))), lit, 0.05f);
  EXPECT_GT(render_server().stats.draw_calls, 0u);
  EXPECT_EQ(render_server().stats.objects, 2u);
  EXPECT_EQ(render_server().stats.primitives, ground->mesh->triangle_count() + box->mesh->triangle_count());
}

TEST_F(GlRender, EachDirectionalLightAndPointLightAddsItsLight) {
  env_->ambient_sky_contribution = 0.0f;
  env_->ambient_color = Color(0, 0, 0, 1);
  auto* wall = root_->add<MeshInstance3D>("Wall", make_quad_mesh(vec2(4.0f)));  // faces +z
  wall->material_override = flat(Color(0.8f, 0.8f, 0.8f, 1));
  look(vec3(0, 0, 3), vec3(0));
  auto lum_now = [&] { return luma(draw().get_pixel(W / 2, H / 2)); };
  const float dark = lum_now();
  EXPECT_LT(dark, 0.05f);
  // Lights in turn: one behind the wall (no light on its front), then one in front of it.
  auto* back = root_->add<DirectionalLight3D>("Back");
  back->set_position(vec3(0, 0, -1));
  back->look_at(vec3(0, 0, 1));
  EXPECT_LT(lum_now(), 0.05f);
  auto* front = root_->add<DirectionalLight3D>("Front");
  front->set_position(vec3(0, 0, 1));
  front->look_at(vec3(0));
  const float one = lum_now();
  EXPECT_GT(one, 0.3f);
  auto* third = root_->add<DirectionalLight3D>("Third");
  third->set_position(vec3(0, 1, 1));
  third->look_at(vec3(0));
  third->energy = 0.5f;
  EXPECT_GT(lum_now(), one + 0.05f);
  third->energy = 0.0f;
  auto* lamp = root_->add<OmniLight3D>("Lamp");
  lamp->set_position(vec3(0, 0, 0.8f));
  lamp->range = 3.0f;
  lamp->energy = 1.0f;
  EXPECT_GT(lum_now(), one + 0.05f);
}

TEST_F(GlRender, SingleSidedQuadHidesItsBackAndDoubleSidedShowsIt) {
  auto* quad = root_->add<MeshInstance3D>("Quad", make_quad_mesh(vec2(2.0f)));  // faces +z
  struct Case {
    CullMode cull;
    float camera_z;  // + sees the front, - the back
    bool drawn;
  } cases[] = {
      {CullMode::Back, 3.0f, true},
      {CullMode::Back, -3.0f, false},
      {CullMode::Disabled, 3.0f, true},
      {CullMode::Disabled, -3.0f, true},
      {CullMode::Front, 3.0f, false},
  };
  for (const Case& c : cases) {
    auto m = flat(Color(1, 0, 0, 1), true);
    m->cull = c.cull;
    quad->material_override = m;
    look(vec3(0, 0, c.camera_z), vec3(0));
    Color px = draw().get_pixel(W / 2, H / 2);
    bool red = px.r > 0.8f && px.g < 0.2f && px.b < 0.2f;
    EXPECT_EQ(red, c.drawn) << "cull " << int(c.cull) << " camera z " << c.camera_z;
  }
}

TEST_F(GlRender, TransparentObjectsBlendFarthestFirst) {
  // Added near first, so drawing in tree order would put the far red quad on top.
  auto make = [&](const char* name, Color c, float z) {
    auto m = flat(c, true);
    m->blend = BlendMode::Alpha;
    m->depth_write = false;
    m->cull = CullMode::Disabled;
    auto* q = root_->add<MeshInstance3D>(name, make_quad_mesh(vec2(2.0f)));
    q->material_override = m;
    q->set_position(vec3(0, 0, z));
  };
  make("Near", Color(0, 0, 1, 0.6f), 1.0f);
  make("Far", Color(1, 0, 0, 0.6f), -1.0f);
  look(vec3(0, 0, 4), vec3(0));
  Color px = draw().get_pixel(W / 2, H / 2);
  EXPECT_GT(px.b, px.r + 0.1f) << px.r << " " << px.b;
  // Seen from the other side the order turns round.
  look(vec3(0, 0, -4), vec3(0));
  px = draw().get_pixel(W / 2, H / 2);
  EXPECT_GT(px.r, px.b + 0.1f) << px.r << " " << px.b;
}

TEST_F(GlRender, VisibilityEndIsMeasuredToTheBoundsCentreWithHysteresis) {
  // The mesh sits 20 m along -z from its node: distances count from there, not from the origin.
  auto mesh = make_box_mesh();
  for (vec3& p : mesh->surfaces[0].positions) p.z -= 20.0f;
  mesh->changed();
  auto* mi = root_->add<MeshInstance3D>("Far", mesh);
  mi->material_override = flat(Color(1, 1, 1, 1), true);
  mi->visibility_range_end = 10.0f;
  mi->visibility_range_end_margin = 2.0f;
  struct Step {
    float distance;
    bool drawn;
  } steps[] = {{9.5f, true}, {9.99f, true}, {10.2f, false}, {9.0f, false}, {8.5f, false}, {7.9f, true}, {9.9f, true}};
  for (const Step& s : steps) {
    look(vec3(0, 0, -20.0f + s.distance), vec3(0, 0, -20.0f));
    draw();
    EXPECT_EQ(render_server().stats.objects, s.drawn ? 1u : 0u) << s.distance;
  }
  // Turned away, the frustum drops it.
  look(vec3(0, 0, -12.0f), vec3(0, 0, 0));
  draw();
  EXPECT_EQ(render_server().stats.objects, 0u);
}

TEST_F(GlRender, AMaterialMadeWhereAFreedOneLayDrawsWithItsOwnValues) {
  // The replacement takes the very storage of the freed one, with the same version number.
  std::optional<Material> slot;
  slot.emplace();
  auto borrowed = [&] { return std::shared_ptr<Material>(&*slot, [](Material*) {}); };
  auto* quad = root_->add<MeshInstance3D>("Quad", make_quad_mesh(vec2(4.0f)));
  slot->albedo = Color(1, 0, 0, 1);
  slot->unshaded = true;
  quad->material_override = borrowed();
  look(vec3(0, 0, 3), vec3(0));
  Color c = draw().get_pixel(W / 2, H / 2);
  ASSERT_GT(c.r, 0.6f);
  ASSERT_LT(c.b, 0.2f);

  quad->material_override.reset();
  slot.reset();
  slot.emplace();
  slot->albedo = Color(0, 0, 1, 1);
  slot->unshaded = true;
  quad->material_override = borrowed();
  c = draw().get_pixel(W / 2, H / 2);
  EXPECT_LT(c.r, 0.2f);
  EXPECT_GT(c.b, 0.6f);
  quad->material_override.reset();

  // A copy is a material of its own too.
  auto red = flat(Color(1, 0, 0, 1), true);
  quad->material_override = red;
  draw();
  auto blue = red->duplicate();
  blue->albedo = Color(0, 0, 1, 1);
  quad->material_override = blue;
  c = draw().get_pixel(W / 2, H / 2);
  EXPECT_LT(c.r, 0.2f);
  EXPECT_GT(c.b, 0.6f);
}

TEST_F(GlRender, AColourChangedInPlaceDrawsAtOnce) {
  // A game fades a material's colour by assigning it; nothing else tells the renderer.
  for (BlendMode blend : {BlendMode::Opaque, BlendMode::Alpha}) {
    auto mat = flat(Color(1, 0, 0, 1), true);
    mat->blend = blend;
    auto* quad = root_->add<MeshInstance3D>("Quad", make_quad_mesh(vec2(4.0f)));
    quad->material_override = mat;
    look(vec3(0, 0, 3), vec3(0));
    ASSERT_GT(draw().get_pixel(W / 2, H / 2).r, 0.6f);
    mat->albedo = Color(0, 0, 1, 1);
    Color c = draw().get_pixel(W / 2, H / 2);
    EXPECT_LT(c.r, 0.2f) << int(blend);
    EXPECT_GT(c.b, 0.6f) << int(blend);
    quad->queue_free();
    tree_.step(0.0);
  }
}

TEST_F(GlRender, AMeshCopiedAfterItsFirstDrawKeepsItsOwnShape) {
  // The copy starts with the original's cached buffers; both are then changed once, so their
  // versions agree while their shapes differ.
  auto big = std::make_shared<Mesh>(*make_quad_mesh(vec2(4.0f)));
  auto* quad = root_->add<MeshInstance3D>("Quad", big);
  quad->material_override = flat(Color(1, 0, 0, 1), true);
  look(vec3(0, 0, 3), vec3(0));
  draw();
  auto small = std::make_shared<Mesh>(*big);
  for (vec3& p : small->surfaces[0].positions) p *= 0.1f;
  small->changed();
  big->changed();
  auto red = [](Color c) { return c.r > c.b + 0.4f; };
  const vec3 corner(1.0f, 1.0f, 0);
  quad->mesh = small;
  Image img = draw();
  EXPECT_TRUE(red(img.get_pixel(W / 2, H / 2)));
  EXPECT_FALSE(red(at(img, corner)));
  quad->mesh = big;
  img = draw();
  EXPECT_TRUE(red(at(img, corner))) << "the big quad drew at the small one's size";
}

// A box node that always lives in the same storage, as a new node may at a freed one's address.
struct BoxInOneSpot : MeshInstance3D {
  using MeshInstance3D::MeshInstance3D;
  static void* operator new(std::size_t n) {
    static std::vector<std::max_align_t> mem(n / sizeof(std::max_align_t) + 1);
    return mem.data();
  }
  static void operator delete(void*) {}
};

TEST_F(GlRender, ANewObjectInsideTheVisibilityMarginStartsShown) {
  // A node hidden past its end distance is freed; a new one takes its place inside the margin.
  // It has never been hidden, so it draws.
  auto add = [&] {
    auto* mi = root_->add<BoxInOneSpot>("Box", make_box_mesh());
    mi->material_override = flat(Color(1, 1, 1, 1), true);
    mi->visibility_range_end = 10.0f;
    mi->visibility_range_end_margin = 2.0f;
    return mi;
  };
  MeshInstance3D* old = add();
  look(vec3(0, 0, 10.5f), vec3(0));
  draw();
  look(vec3(0, 0, 9.0f), vec3(0));
  draw();
  ASSERT_EQ(render_server().stats.objects, 0u);
  root_->remove_child(old);
  ASSERT_EQ(add(), old);
  draw();
  EXPECT_EQ(render_server().stats.objects, 1u);
  root_->remove_child(old);
}

TEST_F(GlRender, ALevelsDrawIsTheSameWhateverTheLevelBeforeIt) {
  // Boxes 10 to 60 m away with end distances scaled by the level, as the quality group scales
  // them; many stand inside some level's margin.
  std::vector<MeshInstance3D*> boxes;
  for (int i = 0; i < 26; ++i) {
    auto* mi = root_->add<MeshInstance3D>("Box", make_box_mesh(vec3(0.6f)));
    mi->set_position(vec3(float(i % 5) * 1.5f - 3.0f, 0.0f, -10.0f - 2.0f * float(i)));
    mi->material_override = flat(Color(0.9f, 0.4f, 0.2f, 1), true);
    mi->visibility_range_end_margin = 8.0f;
    boxes.push_back(mi);
  }
  look(vec3(0, 2, 0), vec3(0, 0, -30));
  auto level = [&](float end) {
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i]->visibility_range_end = end * (1.0f + 0.01f * float(i % 3));
  };
  auto drawn_after = [&](float before, float now) {
    level(before);
    draw();
    draw();
    level(now);
    Image img = draw();
    return std::make_pair(render_server().stats.objects, img);
  };
  for (float now : {25.0f, 40.0f, 55.0f}) {
    auto [fresh, fresh_img] = drawn_after(now, now);
    for (float before : {20.0f, 30.0f, 45.0f, 70.0f}) {
      auto [n, img] = drawn_after(before, now);
      EXPECT_EQ(n, fresh) << "level " << now << " after " << before;
      EXPECT_TRUE(img.data() == fresh_img.data()) << "level " << now << " after " << before;
    }
  }
}

TEST_F(GlRender, SwitchingSwayOffNeverDrawsMore) {
  // Swaying plants of the vertex colour shader, in view and casting shadows; "wind" 0 stills them.
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  auto sway = std::make_shared<Material>("vertex_color");
  sway->set("wind", 0.1f);
  auto plant = make_cylinder_mesh(0.3f, 0.1f, 2.0f, 8, true);
  for (Color& c : plant->surfaces[0].colors) c.a = 1.0f;
  plant->changed();
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = plant;
  for (int i = 0; i < 40; ++i) mm->transforms.push_back(Transform3D(mat3(1.0f), vec3(float(i % 8) - 4.0f, 1.0f, -float(i / 8) * 2.0f - 4.0f)));
  mm->changed();
  root_->add<MultiMeshInstance3D>("Plants", mm)->material_override = sway;
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(40.0f)))->material_override = flat(Color(0.5f, 0.6f, 0.3f, 1));
  look(vec3(0, 4, 6), vec3(0, 0, -6));
  draw();
  const RenderStats on = render_server().stats;
  sway->set("wind", 0.0f);
  draw();
  const RenderStats off = render_server().stats;
  EXPECT_GT(on.draw_calls, 0u);
  EXPECT_LE(off.draw_calls, on.draw_calls);
  EXPECT_LE(off.shadow_draw_calls, on.shadow_draw_calls);
  EXPECT_LE(off.primitives, on.primitives);
  EXPECT_LE(off.objects, on.objects);
}

TEST_F(GlRender, SkinningOnTheProcessorDrawsWhatTheVertexProgramDraws) {
  // A box whose upper half follows joint 1 and lower half joint 0, lit by a sun that casts.
  auto mesh = two_joint_mesh(*make_box_mesh(vec3(1.0f, 2.0f, 1.0f)), flat(Color(0.8f, 0.3f, 0.2f, 1)));
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-60, 20, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(20.0f)))->material_override = flat(Color(0.6f, 0.6f, 0.6f, 1));
  auto* mi = root_->add<MeshInstance3D>("Figure", mesh);
  mi->set_position(vec3(0, 1, 0));
  mi->skin = std::make_shared<SkinPose>();
  look(vec3(0, 2, 6), vec3(0, 1, 0));
  auto pose = [&](float lean) {
    mi->skin->joint_matrices = {mat4(1.0f), glm::translate(mat4(1.0f), vec3(lean, 0.2f, 0)) *
                                                glm::rotate(mat4(1.0f), lean * 0.5f, vec3(0, 0, 1))};
    ++mi->skin->version;
  };
  for (float lean : {0.0f, 0.6f, -0.4f}) {
    pose(lean);
    mi->skin_on_cpu = false;
    draw();  // the sky's radiance map settles
    Image gpu = draw();
    const RenderStats gs = render_server().stats;
    mi->skin_on_cpu = true;
    Image cpu = draw();
    const RenderStats cs = render_server().stats;
    EXPECT_LT(pixels_differing(gpu, cpu), 20) << lean;  // rounding at a few edge pixels at most
    EXPECT_EQ(cs.draw_calls, gs.draw_calls);
    EXPECT_EQ(cs.primitives, gs.primitives);
  }
  // The processor's copy follows a new pose, and a pose that moves nothing is not redone.
  mi->skin_on_cpu = true;
  pose(0.0f);
  Image still = draw();
  pose(0.8f);
  EXPECT_GT(pixels_differing(still, draw()), 50);
}

TEST_F(GlRender, AFigureSkinnedOnTheProcessorDropsOnlyTheFacesTheRasteriserWouldCull) {
  // The processor drops back faces toward the camera and the sun before drawing: whatever the
  // material culls and however the figure is turned or mirrored, the figure and its shadow on
  // the ground come out as the vertex program draws them.
  auto mat = flat(Color(0.8f, 0.3f, 0.2f, 1));
  auto mesh = two_joint_mesh(*make_box_mesh(vec3(1.0f, 2.0f, 0.6f)), mat);
  const Surface& su = mesh->surfaces[0];
  ASSERT_FALSE(su.indices.empty());
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-55, 35, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(20.0f)))->material_override = flat(Color(0.6f, 0.6f, 0.6f, 1));
  auto* mi = root_->add<MeshInstance3D>("Figure", mesh);
  mi->skin = std::make_shared<SkinPose>();
  mi->skin->joint_matrices = {mat4(1.0f), glm::translate(mat4(1.0f), vec3(0.3f, 0.2f, 0)) *
                                              glm::rotate(mat4(1.0f), 0.4f, vec3(0, 0, 1))};
  ++mi->skin->version;
  look(vec3(1, 2.5f, 6), vec3(0, 1, 0));
  mi->set_visible(false);
  draw();
  const Image empty = draw();
  mi->set_visible(true);
  struct Case {
    CullMode cull;
    vec3 scale;
    float yaw;
  };
  for (const Case& c : {Case{CullMode::Back, vec3(1), 0.0f}, Case{CullMode::Back, vec3(-1, 1, 1), 0.7f},
                        Case{CullMode::Front, vec3(1), 2.0f}, Case{CullMode::Front, vec3(1, 1, -1.3f), -0.9f},
                        Case{CullMode::Disabled, vec3(1), 0.3f}}) {
    mat->cull = c.cull;
    mi->set_transform(Transform3D(mat3(glm::rotate(mat4(1.0f), c.yaw, vec3(0, 1, 0))) * mat3(glm::scale(mat4(1.0f), c.scale)),
                                  vec3(0, 1, 0)));
    mi->skin_on_cpu = false;
    draw();
    const Image gpu = draw();
    mi->skin_on_cpu = true;
    draw();
    const Image cpu = draw();
    const int drawn = pixels_differing(empty, gpu);
    EXPECT_GT(drawn, 1500) << int(c.cull);  // the figure and its shadow
    EXPECT_LT(pixels_differing(gpu, cpu), 20) << int(c.cull) << " " << c.scale.x << " " << c.scale.z;
  }
}

TEST_F(GlRender, AProcessorSkinnedFigureDropsOnlyWhatItsOwnNearerFacesHide) {
  // A body and a finely divided head sunk into it, in two materials: near, the head hides part
  // of the body and the body most of the head; far, a few pixels hold many triangles. The
  // processor keeps only what its own nearer faces leave showing, toward the camera and in each
  // cascade toward the sun; the figure, its shadow on the ground and on itself come out as the
  // vertex program draws them.
  auto mesh = std::make_shared<Mesh>();
  auto add = [&](const Mesh& part, const mat4& place, Color c, std::uint16_t joint) {
    Surface su = part.surfaces[0];
    for (vec3& p : su.positions) p = vec3(place * vec4(p, 1.0f));
    for (std::size_t v = 0; v < su.positions.size(); ++v) {
      su.joints.push_back(glm::u16vec4(joint, 0, 0, 0));
      su.weights.push_back(vec4(1, 0, 0, 0));
    }
    su.material = flat(c);
    mesh->surfaces.push_back(su);
  };
  add(*make_box_mesh(vec3(0.8f, 1.6f, 0.5f)), mat4(1.0f), Color(0.8f, 0.3f, 0.2f, 1), 0);
  add(*make_sphere_mesh(0.45f, 40, 20), glm::translate(mat4(1.0f), vec3(0.1f, 0.75f, 0.15f)), Color(0.2f, 0.4f, 0.8f, 1), 1);
  mesh->changed();
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(120.0f)))->material_override = flat(Color(0.6f, 0.6f, 0.6f, 1));
  auto* mi = root_->add<MeshInstance3D>("Figure", mesh);
  mi->skin = std::make_shared<SkinPose>();
  mi->skin->joint_matrices = {mat4(1.0f), glm::rotate(mat4(1.0f), 0.2f, vec3(0, 0, 1))};
  ++mi->skin->version;
  mi->set_visible(false);
  look(vec3(0, 1.5f, 4), vec3(0, 1, 0));
  draw();
  const Image empty = draw();
  mi->set_visible(true);
  struct Case {
    float distance, yaw;
    int drawn;  // at least this many pixels show the figure or its shadow
  };
  for (const Case& c : {Case{3.0f, 0.0f, 3000}, Case{3.0f, 2.6f, 3000}, Case{12.0f, -0.8f, 300}, Case{30.0f, 1.3f, 40},
                        Case{30.0f, 3.1f, 40}}) {
    mi->set_transform(Transform3D(mat3(glm::rotate(mat4(1.0f), c.yaw, vec3(0, 1, 0))), vec3(0, 0.8f, 4.0f - c.distance)));
    mi->skin_on_cpu = false;
    draw();
    const Image gpu = draw();
    mi->skin_on_cpu = true;
    draw();
    const Image cpu = draw();
    EXPECT_GT(pixels_differing(empty, gpu), c.drawn) << c.distance;
    EXPECT_LT(pixels_differing(gpu, cpu), 20) << c.distance << " " << c.yaw;
  }
}

TEST_F(GlRender, AProcessorSkinnedFigureDrawsTheSameWhateverTheSettingsBeforeIt) {
  // The faces a figure keeps are decided for the view's size and each cascade's texels: after
  // another render scale, shadow atlas or number of cascades the frame is the one drawn afresh.
  auto mesh = two_joint_mesh(*make_sphere_mesh(0.8f, 24, 12), flat(Color(0.3f, 0.5f, 0.8f, 1)), false);
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-40, 25, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(60.0f)))->material_override = flat(Color(0.6f, 0.6f, 0.6f, 1));
  for (int k = 0; k < 6; ++k) {
    auto* mi = root_->add<MeshInstance3D>("Figure", mesh);
    mi->set_position(vec3(float(k % 3) * 2.0f - 2.0f, 0.8f, -3.0f - 6.0f * float(k)));
    mi->skin = std::make_shared<SkinPose>();
    mi->skin->joint_matrices = {mat4(1.0f), glm::translate(mat4(1.0f), vec3(0.1f * float(k), 0.2f, 0))};
    ++mi->skin->version;
    mi->skin_on_cpu = true;
  }
  look(vec3(0, 2, 4), vec3(0, 0.5f, -15));
  struct Level {
    float scale;
    int atlas, splits;
  };
  const Level levels[] = {{1.0f, 2048, 2}, {0.7f, 1024, 2}, {1.0f, 4096, 4}};
  auto apply = [&](const Level& l) {
    render_server().settings.render_scale = l.scale;
    render_server().settings.shadow_atlas_size = l.atlas;
    sun->shadow_splits = l.splits;
  };
  auto drawn_after = [&](const Level& before, const Level& now) {
    apply(before);
    draw();
    draw();
    apply(now);
    return draw();
  };
  for (const Level& now : levels) {
    const Image fresh = drawn_after(now, now);
    for (const Level& before : levels) {
      const Image img = drawn_after(before, now);
      EXPECT_TRUE(img.data() == fresh.data()) << now.atlas << " after " << before.atlas;
    }
  }
  apply(levels[0]);
}

TEST_F(GlRender, ACrowdSkinnedOnTheProcessorDrawsWhatTheVertexProgramDraws) {
  // Enough finely divided figures to share the work among the threads, each posed its own way
  // and anew each frame: every figure comes out as the vertex program draws it, and a pose
  // worked out again gives the same frame.
  auto mesh = two_joint_mesh(*make_sphere_mesh(0.7f, 64, 32), flat(Color(0.8f, 0.3f, 0.2f, 1)));
  auto sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(60.0f)))->material_override = flat(Color(0.6f, 0.6f, 0.6f, 1));
  std::vector<MeshInstance3D*> crowd;
  for (int k = 0; k < 24; ++k) {
    auto* mi = root_->add<MeshInstance3D>("Figure", mesh);
    mi->set_transform(Transform3D(mat3(glm::rotate(mat4(1.0f), 0.4f * float(k), vec3(0, 1, 0))),
                                  vec3(float(k % 6) * 1.6f - 4.0f, 0.8f, -1.8f * float(k / 6))));
    mi->skin = std::make_shared<SkinPose>();
    crowd.push_back(mi);
  }
  look(vec3(0, 3, 6), vec3(0, 0.5f, -2));
  auto frame = [&](int f, bool on_cpu) {
    for (std::size_t k = 0; k < crowd.size(); ++k) {
      const float lean = 0.05f * float(f) + 0.03f * float(k);
      crowd[k]->skin->joint_matrices = {mat4(1.0f), glm::translate(mat4(1.0f), vec3(lean, 0.1f, 0)) *
                                                        glm::rotate(mat4(1.0f), lean, vec3(0, 0, 1))};
      ++crowd[k]->skin->version;
      crowd[k]->skin_on_cpu = on_cpu;
    }
    return draw();
  };
  for (int f = 0; f < 4; ++f) {
    frame(f, false);
    const Image gpu = frame(f, false);
    const RenderStats gs = render_server().stats;
    const Image cpu = frame(f, true);
    const RenderStats cs = render_server().stats;
    EXPECT_LT(pixels_differing(gpu, cpu), 60) << f;  // rounding at a few edge pixels at most
    EXPECT_EQ(cs.draw_calls, gs.draw_calls) << f;
    EXPECT_TRUE(frame(f, true).data() == cpu.data()) << f;
  }
}

TEST_F(GlRender, TheSkyKeptWhileTheViewStaysIsTheSkyItsProgramDraws) {
  // Half sky, half ground and a box; once the view has stayed a frame the sky is copied from a
  // kept image. Every frame of a still view is the same, and a turn shows the new sky at once.
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(40.0f)))->material_override = flat(Color(0.4f, 0.6f, 0.3f, 1));
  root_->add<MeshInstance3D>("Box", make_box_mesh())->material_override = flat(Color(0.9f, 0.3f, 0.1f, 1));
  root_->add<DirectionalLight3D>("Sun")->set_rotation_degrees(vec3(-50, 30, 0));
  for (bool through_float : {false, true}) {
    env_->glow_enabled = through_float;  // the float image, and the 8-bit output straight
    look(vec3(0, 1.5f, 5), vec3(0, 1.2f, 0));
    draw();
    const Image first = draw(), kept = draw(), again = draw();
    EXPECT_TRUE(first.data() == kept.data()) << through_float;
    EXPECT_TRUE(first.data() == again.data()) << through_float;
    look(vec3(0, 1.5f, 5), vec3(2.5f, 2.5f, 0));
    const Image turned = draw();
    EXPECT_FALSE(turned.data() == first.data());
    const Image turned_kept = draw();
    EXPECT_TRUE(turned.data() == draw().data()) << through_float;
    EXPECT_TRUE(turned.data() == turned_kept.data()) << through_float;
  }
}

TEST_F(GlRender, ALabelsNextLetterDoesNotPaintItsOutlineOverTheLetterBefore) {
  // Green letters outlined in black on a black sky: the fill of "on" is that of "o" and "n" apart.
  env_->sky_top_color = env_->sky_horizon_color = Color(0, 0, 0, 1);
  env_->ambient_color = Color(0, 0, 0, 1);
  auto* label = root_->add<Label3D>("Label");
  label->modulate = Color(0, 1, 0, 1);
  label->set_font_size(24.0f);
  label->set_pixel_size(0.02f);
  look(vec3(0, 0, 3), vec3(0));
  auto fill_of = [&](const char* text, const char* png) {
    label->set_text(text);
    Image img = draw();
    img.save_png(std::string(LUM_TEST_BINARY_DIR) + "/" + png);
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += img.get_pixel(x, y).g > 0.3f;
    return n;
  };
  const int o = fill_of("o", "label_o.png"), n = fill_of("n", "label_n.png");
  ASSERT_GT(o, 50);
  ASSERT_GT(n, 50);
  EXPECT_GT(fill_of("on", "label_on.png"), int(0.97f * float(o + n)));
  fill_of("noe joao pastor", "label_words.png");
}

TEST_F(GlRender, AFrameDrawnStraightToTheOutputMatchesOneThroughTheFloatImage) {
  // Without glow, occlusion or anything transparent in view the frame skips the float image and
  // each program tone maps its own pixels; a hidden transparent quad sends it the long way.
  env_->adjustments_enabled = true;
  env_->adjustment_contrast = 1.2f;
  env_->adjustment_saturation = 0.8f;
  env_->tonemap_exposure = 1.3f;
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(20.0f)));
  ground->material_override = flat(Color(0.4f, 0.7f, 0.3f, 1));
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh());
  box->material_override = flat(Color(0.9f, 0.3f, 0.1f, 1));
  box->set_position(vec3(0, 0.5f, 0));
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  sun->energy = 2.0f;  // bright enough for the filmic shoulder
  look(vec3(0, 2, 4), vec3(0, 0.5f, 0));
  draw();  // the first frame also fills the sky's radiance map
  Image direct = draw();
  const std::size_t direct_calls = render_server().stats.draw_calls;

  auto glass = flat(Color(1, 1, 1, 0.5f));
  glass->blend = BlendMode::Alpha;
  auto* hidden = root_->add<MeshInstance3D>("Hidden", make_quad_mesh(vec2(0.2f)));
  hidden->material_override = glass;
  hidden->set_position(vec3(0, 0.5f, -0.2f));  // inside the box
  Image full = draw();
  EXPECT_EQ(render_server().stats.draw_calls, direct_calls + 2) << "the quad and the composite pass";
  float worst = 0.0f;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      Color a = direct.get_pixel(x, y), b = full.get_pixel(x, y);
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
    }
  }
  EXPECT_LE(worst, 3.0f / 255.0f) << worst * 255.0f;
  Color sky = direct.get_pixel(W / 2, 2), lit = at(direct, vec3(0, 0.5f, 0.5f));
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(lit.r, lit.b + 0.3f);
}

// The fog's aerial colour read from the small per-view image matches the look-up of the sky's
// radiance map along each pixel's view ray, done directly in a program of its own: at full size
// and below, through the transparent pass, without the sky's tint, after a turn of the view and
// after the sky changed. The view looks along -z, across the radiance map's seam.
TEST_F(GlRender, FogTakesTheSkysColourAlongEachViewRayAsTheDirectLookUpDoes) {
  static const char* FOGGED = R"(
void fragment(inout Fragment f) { f.albedo = vec3(0.5, 0.1, 0.05); }
)";
  static const char* DIRECT = R"(
void fragment(inout Fragment f) {
#ifdef FRAGMENT_STAGE
  vec3 fc = mix(lum_fog.rgb, sky_radiance(f.world_position - CAMERA_POSITION, 0.55), lum_fog2.x);
  f.albedo = mix(vec3(0.5, 0.1, 0.05), fc, fog_amount(f.world_position));
#endif
}
)";
  // At the game's size: the image's cells then span as much of the view as they do in play.
  constexpr int FW = 1280, FH = 720;
  auto frame = [&] {
    renderer_->render(tree_, FW, FH, false);
    return renderer_->capture();
  };
  renderer_->add_shader_source("fog_probe", FOGGED);
  renderer_->add_shader_source("fog_direct", DIRECT);
  auto mat = [](const char* shader, bool fog, bool transparent) {
    auto m = std::make_shared<Material>(shader);
    m->unshaded = true;
    m->receive_fog = fog;
    if (transparent) m->blend = BlendMode::Alpha;
    return m;
  };
  env_->fog_enabled = true;
  env_->fog_density = 0.012f;  // about three quarters fog at the wall
  env_->fog_light_color = Color(0.9f, 0.85f, 0.7f, 1);
  camera_->far = 500.0f;
  auto* wall = root_->add<MeshInstance3D>("Wall", make_quad_mesh(vec2(600.0f)));  // faces +z, fills the view
  wall->set_position(vec3(0, 0, -110));
  struct Case {
    float scale, aerial;
    bool transparent;
  };
  for (const Case c : {Case{1.0f, 1.0f, false}, Case{0.5f, 0.7f, false}, Case{0.75f, 1.0f, true}, Case{1.0f, 0.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " aerial " << c.aerial << " transparent " << c.transparent);
    render_server().settings.render_scale = c.scale;
    env_->fog_aerial_perspective = c.aerial;
    env_->sky_top_color = Color(0.1f, 0.3f, 0.9f, 1);
    env_->ground_bottom_color = Color(0.2f, 0.5f, 0.1f, 1);
    const auto fogged = mat("fog_probe", true, c.transparent), direct = mat("fog_direct", false, c.transparent);
    struct Step {
      vec3 target;
      Color horizon;
    };
    const Color warm(0.95f, 0.75f, 0.5f, 1), cold(0.3f, 0.7f, 0.9f, 1);
    std::optional<vec3> looking;
    for (const Step st : {Step{vec3(0, 8, -100), warm}, Step{vec3(-30, -12, -100), warm}, Step{vec3(-30, -12, -100), cold}}) {
      if (looking != st.target) look(vec3(0), st.target);  // the last step keeps the view exactly
      looking = st.target;
      env_->sky_horizon_color = st.horizon;
      wall->material_override = fogged;
      frame();
      const Image got = frame();  // the second frame of a still view keeps the image
      wall->material_override = direct;
      const Image want = frame();
      float worst = 0.0f, top_bottom = 0.0f;
      for (int y = 0; y < FH; ++y)
        for (int x = 0; x < FW; ++x)
          for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(got.get_pixel(x, y)[k] - want.get_pixel(x, y)[k]));
      for (int k = 0; k < 3; ++k) top_bottom += std::abs(want.get_pixel(FW / 2, 2)[k] - want.get_pixel(FW / 2, FH - 3)[k]);
      EXPECT_LE(worst * 255.0f, 2.5f) << "steps of 255";
      // The sky's tint varies across the view, so a misplaced read would show.
      if (c.aerial > 0.0f) {
        EXPECT_GT(top_bottom, 0.15f);
      }
    }
  }
}

TEST_F(GlRender, AmbientLightFollowsTheSkyWhenItChanges) {
  // The sky's light is kept between frames while the sky stays the same; a new colour reaches
  // both the background and the light on a surface lit by the sky alone.
  env_->ambient_sky_contribution = 1.0f;
  auto* wall = root_->add<MeshInstance3D>("Wall", make_quad_mesh(vec2(2.0f)));  // faces +z
  wall->material_override = flat(Color(1, 1, 1, 1));
  look(vec3(0, 0, 3), vec3(0));
  Color a = draw().get_pixel(W / 2, H / 2);
  Color again = draw().get_pixel(W / 2, H / 2);
  EXPECT_NEAR(again.r, a.r, 1e-3f);
  EXPECT_NEAR(again.b, a.b, 1e-3f);
  env_->sky_top_color = env_->sky_horizon_color = env_->ground_bottom_color = Color(0.9f, 0.2f, 0.1f, 1);
  Image img = draw();
  Color red = img.get_pixel(W / 2, H / 2);
  EXPECT_GT(red.r, red.b + 0.2f);
  EXPECT_GT(img.get_pixel(2, 2).r, img.get_pixel(2, 2).b + 0.2f);
  // A light turned on later changes the frame block, which the sky may read.
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_position(vec3(0, 0, 1));
  sun->look_at(vec3(0));
  EXPECT_GT(luma(draw().get_pixel(W / 2, H / 2)), luma(red) + 0.05f);
}

TEST_F(GlRender, TheSkysLightIsNotDrawnAgainWhenOnlyTheCameraMoves) {
  // The sun's shadow cascades follow the camera; the sky's radiance map does not depend on
  // them, so a step sideways draws the same passes and the picture a fresh renderer draws there.
  env_->ambient_sky_contribution = 1.0f;
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->shadow_enabled = true;
  sun->set_rotation_degrees(vec3(-55, 25, 0));
  root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(40.0f)))->material_override = flat(Color(0.5f, 0.6f, 0.4f, 1));
  root_->add<MeshInstance3D>("Box", make_box_mesh())->material_override = flat(Color(0.9f, 0.3f, 0.1f, 1));
  look(vec3(0, 2, 6), vec3(0, 0.5f, 0));
  draw();
  draw();
  const RenderStats settled = render_server().stats;
  camera_->set_position(camera_->position() + vec3(0.7f, 0, 0));
  const Image moved = draw();
  const RenderStats after = render_server().stats;
  EXPECT_EQ(after.draw_calls - after.shadow_draw_calls, settled.draw_calls - settled.shadow_draw_calls);
  renderer_ = std::make_unique<Renderer>();
  draw();
  EXPECT_EQ(pixels_differing(moved, draw()), 0);
}

TEST_F(GlRender, RenderScaleKeepsTheOutputSizeAndAnInterfaceHookDrawsAtFullSize) {
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh());
  box->material_override = flat(Color(0, 1, 0, 1), true);
  look(vec3(0, 0, 3), vec3(0));
  render_server().settings.render_scale = 0.7f;
  int hook_w = 0, hook_h = 0;
  render_server().interface_hook = [&](int w, int h) {
    hook_w = w;
    hook_h = h;
  };
  Image img = draw();
  render_server().interface_hook = nullptr;
  EXPECT_EQ(img.width(), W);
  EXPECT_EQ(img.height(), H);
  EXPECT_EQ(hook_w, W);
  EXPECT_EQ(hook_h, H);
  Color px = img.get_pixel(W / 2, H / 2);
  EXPECT_GT(px.g, 0.8f);
  EXPECT_LT(px.r, 0.2f);
}

// A frame after the output changed size and back is the frame a fresh renderer draws: the
// passes that share one image between two framebuffers must not keep images since replaced.
TEST_F(GlRender, AFrameAfterTheSizeChangedAndBackIsTheFrameAFreshRendererDraws) {
  env_->ssao_enabled = true;
  env_->edge_aa_enabled = true;
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(40.0f)));
  ground->material_override = flat(Color(0.6f, 0.5f, 0.4f, 1));
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh(vec3(2.0f)));
  box->material_override = flat(Color(0.8f, 0.3f, 0.2f, 1));
  box->set_position(vec3(0, 1, 0));
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_position(vec3(-0.4f, 1, 0.8f));
  sun->look_at(vec3(0));
  look(vec3(3, 3, 6), vec3(0, 0.8f, 0));
  auto frame = [&](Renderer& r, int w, int h) {
    r.render(tree_, w, h, false);
    return r.capture();
  };
  const Image first = frame(*renderer_, W, H);
  for (auto [w, h] : {std::pair{W / 2, H / 2}, std::pair{W + 64, H + 32}, std::pair{W / 3, H / 3}}) {
    ASSERT_EQ(frame(*renderer_, w, h).width(), w);
    // Different render scales in between too: the 3D image is remade, not the output.
    render_server().settings.render_scale = 0.75f;
    frame(*renderer_, W, H);
    render_server().settings.render_scale = 1.0f;
  }
  const Image again = frame(*renderer_, W, H);
  Renderer fresh;
  const Image reference = frame(fresh, W, H);
  int differ = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) differ += again.get_pixel(x, y) != reference.get_pixel(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(luma(first.get_pixel(W / 2, H / 2)), 0.0f);
}

// A presented frame whose last pass and interface go straight to the window: the window shows
// what a frame drawn only to the output holds, and capture() still gives that frame, interface
// included, after the window's pixels are gone (as after a swap).
TEST_F(GlRender, APresentedFrameShowsAndCapturesWhatAFrameDrawnToTheOutputHolds) {
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(40.0f)));
  ground->material_override = flat(Color(0.6f, 0.5f, 0.4f, 1));
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh(vec3(2.0f)));
  box->material_override = flat(Color(0.8f, 0.3f, 0.2f, 1));
  box->set_position(vec3(0, 1, 0));
  box->set_rotation(vec3(0.0f, 0.4f, 0.0f));
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_position(vec3(-0.4f, 1, 0.8f));
  sun->look_at(vec3(0));
  look(vec3(3, 3, 6), vec3(0, 0.8f, 0));
  // The interface: a blue column over the 3D picture.
  render_server().interface_hook = [](int, int h) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 0, 3, h);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  };
  auto window_pixels = [] {
    std::vector<std::uint8_t> px(std::size_t(W) * H * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Image img(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const std::uint8_t* p = &px[(std::size_t(H - 1 - y) * W + std::size_t(x)) * 4];
        img.set_pixel(x, y, Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f));
      }
    return img;
  };
  // Pixels that differ, and those more than one 8-bit step apart.
  auto differ = [](const Image& a, const Image& b, bool alpha) {
    std::pair<int, int> n{0, 0};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
        if (!alpha) p.a = q.a = 1.0f;
        const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        n.first += d > 0.0f;
        n.second += d > 1.5f / 255.0f;
      }
    return n;
  };
  struct Case {
    const char* name;
    bool occlusion, glow, edge;
    float scale;
  };
  const Case cases[] = {
      {"edge pass at full size", true, true, true, 1.0f},
      {"edge pass, scaled 3D", true, false, true, 0.75f},
      {"composite last, scaled 3D", true, true, false, 0.75f},
      {"composite split by depth", true, false, false, 1.0f},
      {"no post chain", false, false, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_->ssao_enabled = c.occlusion;
    env_->glow_enabled = c.glow;
    env_->edge_aa_enabled = c.edge;
    render_server().settings.render_scale = c.scale;
    renderer_->render(tree_, W, H, false);
    const Image kept = renderer_->capture();
    // The output then holds another frame.
    box->set_visible(false);
    renderer_->render(tree_, W, H, false);
    ASSERT_GT(differ(renderer_->capture(), kept, true).second, 100);
    box->set_visible(true);
    renderer_->render(tree_, W, H, true);
    // The window's framebuffer is rasterised upside down: the filtered reads at interpolated
    // places then round a few pixels to the next 8-bit step.
    const auto shown = differ(window_pixels(), kept, false);
    EXPECT_EQ(shown.second, 0) << "the window shows the frame";
    EXPECT_LT(shown.first, W * H / 200);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(differ(renderer_->capture(), kept, true).first, 0) << "capture gives the frame";
    EXPECT_EQ(differ(renderer_->capture(), kept, true).first, 0) << "and again";
    EXPECT_EQ(kept.get_pixel(11, H / 2), Color(0, 0, 1, 1));
  }
  render_server().interface_hook = nullptr;
}

// The edge pass smooths the 3D picture's silhouettes and leaves the interface, drawn after it,
// exactly as drawn: one-pixel lines of an interface hook keep their colours.
TEST_F(GlRender, TheEdgePassSmoothsSilhouettesAndLeavesTheInterfaceSharp) {
  auto* box = root_->add<MeshInstance3D>("Box", make_box_mesh());
  box->material_override = flat(Color(1, 1, 1, 1), true);
  box->set_rotation(vec3(0.0f, 0.0f, 0.3f));
  env_->sky_top_color = Color(0, 0, 0, 1);
  env_->sky_horizon_color = Color(0, 0, 0, 1);
  look(vec3(0, 0, 3), vec3(0));
  // Alternate one-pixel red and blue columns over the left quarter.
  render_server().interface_hook = [](int, int h) {
    glEnable(GL_SCISSOR_TEST);
    for (int x = 0; x < W / 4; ++x) {
      glScissor(x, 0, 1, h);
      if (x % 2) glClearColor(1, 0, 0, 1);
      else glClearColor(0, 0, 1, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
  };
  env_->edge_aa_enabled = false;
  Image plain = draw();
  env_->edge_aa_enabled = true;
  Image smooth = draw();
  render_server().interface_hook = nullptr;
  int changed = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const Color a = plain.get_pixel(x, y), b = smooth.get_pixel(x, y);
      if (x < W / 4) {
        ASSERT_EQ(b.r, x % 2 ? 1.0f : 0.0f) << x << "," << y;
        ASSERT_EQ(b.b, x % 2 ? 0.0f : 1.0f) << x << "," << y;
        ASSERT_EQ(b.g, 0.0f) << x << "," << y;
      } else if (std::abs(a.r - b.r) > 0.02f) {
        ++changed;
      }
    }
  }
  // The box's slanted outline, every step of it softened.
  EXPECT_GT(changed, 100);
}

// The test scene: vertex-coloured shapes casting shadows on a ground plane, a sky gradient, fog
// in the distance, a glowing unshaded object, particles, a billboard and an outlined label.
// Written to the build folder as render_test_scene.png.
// Occlusion on a house's flat front wall, seen at a slant and square on, as from the player's
// camera: smooth from pixel to pixel (the half-size pass and its noise must not show), no darker
// than without it away from the foot, while the ground along the foot still darkens.
TEST_F(GlRender, OcclusionLeavesAFlatWallSmoothAndStillDarkensItsFoot) {
  occlusion_scene();
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(80.0f)));
  ground->material_override = flat(Color(0.7f, 0.65f, 0.5f, 1));
  auto* house = root_->add<MeshInstance3D>("House", make_box_mesh(vec3(6.0f, 3.0f, 4.0f)));
  house->material_override = flat(Color(0.8f, 0.78f, 0.72f, 1));
  house->set_position(vec3(0, 1.5f, 0));
  struct View {
    vec3 eye, target;
    int w, h;
  };
  // Square on at the window's size, the pass once lost the occlusion in whole columns along the
  // foot: stripes, where rounding picked the depth texel.
  for (const View& v : {View{vec3(-5, 3.5f, 13), vec3(0, 1.0f, 0), W, H}, View{vec3(0.2f, 1.6f, 7.5f), vec3(0.2f, 1.3f, 0), 1280, 720}}) {
    look(v.eye, v.target);
    auto frame = [&] {
      renderer_->render(tree_, v.w, v.h, false);
      return renderer_->capture();
    };
    env_->ssao_enabled = false;
    Image plain = frame();
    env_->ssao_enabled = true;
    Image ao = frame();
    const vec2 size(float(v.w), float(v.h));
    auto at_px = [&](const Image& img, const vec3& wp) {
      const vec2 p = camera_->unproject_position(wp, size);
      return img.get_pixel(std::clamp(int(p.x), 0, v.w - 1), std::clamp(int(p.y), 0, v.h - 1));
    };

    float worst_step = 0.0f, worst_dark = 0.0f;
    const float step = v.w > W ? 0.02f : 0.1f;
    for (float x = -2.6f; x <= 2.6f; x += step) {
      for (float y = 0.2f; y <= 2.7f; y += 0.1f) {
        vec2 p = camera_->unproject_position(vec3(x, y, 2.0f), size);
        int px = int(p.x), py = int(p.y);
        ASSERT_TRUE(px > 0 && py > 0 && px < v.w - 1 && py < v.h - 1);
        float c = luma(ao.get_pixel(px, py));
        worst_step = std::max(worst_step, std::abs(c - luma(ao.get_pixel(px + 1, py))));
        if (y > 1.2f) worst_dark = std::max(worst_dark, luma(plain.get_pixel(px, py)) - c);
      }
    }
    // The noise grid measured 6, the columns square on 5.9.
    EXPECT_LE(worst_step, 4.0f / 255.0f) << v.eye.z << ": " << worst_step * 255.0f;
    EXPECT_LE(worst_dark, 3.0f / 255.0f) << v.eye.z << ": " << worst_dark * 255.0f;
    float foot_plain = 0.0f, foot_ao = 0.0f;
    for (float x = -2.0f; x <= 2.0f; x += 0.5f) {
      foot_plain += luma(at_px(plain, vec3(x, 0, 2.2f)));
      foot_ao += luma(at_px(ao, vec3(x, 0, 2.2f)));
    }
    EXPECT_LT(foot_ao, foot_plain * 0.93f) << v.eye.z << ": " << foot_ao / foot_plain;
  }
}

// A thin post a metre before a wall, as an awning's, darkens the wall behind it barely at all:
// few samples meet the post, and their occlusion showed as a wide streaked band on the wall.
TEST_F(GlRender, OcclusionOfAThinPostDoesNotBandTheWallBehindIt) {
  occlusion_scene();
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(80.0f)));
  ground->material_override = flat(Color(0.7f, 0.65f, 0.5f, 1));
  auto* house = root_->add<MeshInstance3D>("House", make_box_mesh(vec3(6.0f, 3.0f, 4.0f)));
  house->material_override = flat(Color(0.8f, 0.78f, 0.72f, 1));
  house->set_position(vec3(0, 1.5f, 0));
  auto* post = root_->add<MeshInstance3D>("Post", make_box_mesh(vec3(0.1f, 3.0f, 0.1f)));
  post->material_override = flat(Color(0.5f, 0.35f, 0.2f, 1));
  post->set_position(vec3(0, 1.5f, 3.2f));
  look(vec3(0.0f, 1.6f, 7.5f), vec3(0.0f, 1.5f, 0));
  auto [plain, ao] = without_and_with_occlusion();
  // The wall beside the post's image, clear of the post itself and of the foot.
  const vec2 post_px = camera_->unproject_position(vec3(0, 2.0f, 3.2f), vec2(W, H));
  float worst = 0.0f;
  for (float x = -1.2f; x <= 1.2f; x += 0.05f) {
    for (float y = 1.2f; y <= 2.6f; y += 0.1f) {
      vec2 p = camera_->unproject_position(vec3(x, y, 2.0f), vec2(W, H));
      if (std::abs(p.x - post_px.x) < 6.0f) continue;
      worst = std::max(worst, luma(at(plain, vec3(x, y, 2.0f))) - luma(at(ao, vec3(x, y, 2.0f))));
    }
  }
  EXPECT_LE(worst * 255.0f, 6.0f);  // the band measured 9
}

// The half-size occlusion does not smear across a depth edge: a beam's underside, dark with
// occlusion against the wall behind it, must not spill onto the far ground seen past its
// lower edge, and the far ground's light must not spill onto the beam.
TEST_F(GlRender, OcclusionStopsAtADepthEdge) {
  occlusion_scene();
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(200.0f)));
  ground->material_override = flat(Color(0.7f, 0.65f, 0.5f, 1));
  auto* wall = root_->add<MeshInstance3D>("Wall", make_box_mesh(vec3(12.0f, 4.0f, 0.4f)));
  wall->material_override = flat(Color(0.8f, 0.78f, 0.72f, 1));
  wall->set_position(vec3(0, 2.0f, 0));
  auto* beam = root_->add<MeshInstance3D>("Beam", make_box_mesh(vec3(12.0f, 0.3f, 1.2f)));
  beam->material_override = flat(Color(0.8f, 0.78f, 0.72f, 1));
  beam->set_position(vec3(0, 2.6f, 0.8f));
  // From below the beam's level, its underside against the wall.
  look(vec3(0.3f, 1.2f, 7.0f), vec3(0.3f, 2.4f, 0.0f));
  auto [plain, ao] = without_and_with_occlusion();
  // Down each column, where the wall's top or the beam gives way to the sky behind them: the sky
  // has no occlusion, so the sky pixels by the edge change no more than those two further out.
  auto is_sky = [&](int x, int y) { Color c = plain.get_pixel(x, y); return c.b > c.r + 0.1f; };
  float worst = 0.0f;
  int edges = 0;
  for (int x = 20; x < W - 20; x += 3) {
    for (int y = 3; y < H - 3; ++y) {
      for (int s : {-1, 1}) {
        // y is a sky pixel whose neighbour on side -s is not sky.
        if (!is_sky(x, y) || is_sky(x, y - s) || !is_sky(x, y + s) || !is_sky(x, y + 2 * s)) continue;
        ++edges;
        const float dn = luma(plain.get_pixel(x, y)) - luma(ao.get_pixel(x, y));
        const float df = luma(plain.get_pixel(x, y + 2 * s)) - luma(ao.get_pixel(x, y + 2 * s));
        worst = std::max(worst, std::abs(dn - df));
      }
    }
  }
  ASSERT_GT(edges, 30);
  EXPECT_LE(worst * 255.0f, 3.0f);  // a bilinear upscale measured 3.6
}

// The sky takes no occlusion at all, not even beside a silhouette: near objects and far ones,
// whose wide depth tolerance once let their occlusion spread onto the sky around them.
TEST_F(GlRender, OcclusionLeavesEverySkyPixelAsItWas) {
  occlusion_scene();
  // Glow that adds nothing, so that both frames go through the float image.
  env_->glow_enabled = true;
  env_->glow_intensity = 0.0f;
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(60.0f)));
  ground->material_override = flat(Color(0.6f, 0.4f, 0.3f, 1));
  // Crates stacked against the sky (creases by their top edges), thin posts, a far hill.
  struct Block {
    vec3 size, at;
  };
  for (const Block& b : {Block{vec3(3, 2, 3), vec3(-2, 1, 0)}, Block{vec3(1.5f, 1.2f, 1.5f), vec3(-2.2f, 2.6f, 0.3f)},
                         Block{vec3(1, 0.6f, 1), vec3(-2.4f, 3.5f, 0.5f)}, Block{vec3(0.15f, 5, 0.15f), vec3(2, 2.5f, 0)},
                         Block{vec3(0.15f, 5, 0.15f), vec3(2.25f, 2.5f, 0)}, Block{vec3(2, 0.2f, 0.2f), vec3(2.1f, 4.4f, 0)},
                         Block{vec3(60, 140, 40), vec3(220, 70, -760)}}) {
    auto* box = root_->add<MeshInstance3D>("Block", make_box_mesh(b.size));
    box->material_override = flat(Color(0.7f, 0.45f, 0.3f, 1));
    box->set_position(b.at);
  }
  look(vec3(0, 1.6f, 9), vec3(0, 3.0f, 0));
  auto [plain, ao] = without_and_with_occlusion();
  auto is_sky = [&](int x, int y) {
    Color c = plain.get_pixel(x, y);
    return c.b > c.r + 0.1f;
  };
  float worst = 0.0f;
  int beside = 0, darker = 0;  // sky pixels next to something drawn; those the occlusion changed
  for (int y = 1; y < H - 1; ++y) {
    for (int x = 1; x < W - 1; ++x) {
      if (!is_sky(x, y)) continue;
      if (!is_sky(x - 1, y) || !is_sky(x + 1, y) || !is_sky(x, y - 1) || !is_sky(x, y + 1)) ++beside;
      const Color a = plain.get_pixel(x, y), b = ao.get_pixel(x, y);
      const float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      darker += d > 0.0f;
    }
  }
  ASSERT_GT(beside, 200);
  EXPECT_EQ(darker, 0) << "by up to " << worst * 255.0f;
}

// A sunlit flat wall under a roof lip reads as even colour with one soft shadow edge: neither
// acne stripes nor a pattern where the cascades hand over may show. Measured as each pixel's
// spread about its 3x3 neighbourhood, so the smooth edge itself costs little.
TEST_F(GlRender, ASunlitWallUnderARoofLipCarriesNoShadowPattern) {
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(200.0f)));
  ground->material_override = flat(Color(0.7f, 0.65f, 0.5f, 1));
  auto* house = root_->add<MeshInstance3D>("House", make_box_mesh(vec3(60.0f, 6.0f, 4.0f)));
  house->material_override = flat(Color(0.85f, 0.83f, 0.78f, 1));
  house->set_position(vec3(0, 3.0f, 0));
  auto* roof = root_->add<MeshInstance3D>("Roof", make_box_mesh(vec3(60.0f, 0.3f, 5.2f)));
  roof->material_override = flat(Color(0.8f, 0.78f, 0.72f, 1));
  roof->set_position(vec3(0, 6.15f, 0.6f));
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->energy = 1.35f;
  sun->shadow_enabled = true;
  sun->shadow_bias = 0.04f;
  sun->shadow_normal_bias = 1.2f;
  sun->shadow_blur = 1.5f;
  sun->angular_size = 0.8f;
  sun->shadow_splits = 4;
  sun->shadow_max_distance = 140.0f;
  sun->shadow_blend_splits = true;
  env_->ssao_enabled = false;
  camera_->near = 0.1f;
  camera_->far = 900.0f;
  struct Case { vec3 toward_sun; vec3 eye; };
  const Case cases[] = {
      {vec3(-0.5f, 1.6f, 0.6f), vec3(-20, 1.7f, 7)},   // high sun along the wall
      {vec3(-1.2f, 0.8f, 0.45f), vec3(-20, 1.7f, 7)},  // low sun grazing it
      {vec3(0.6f, 1.2f, 0.8f), vec3(-26, 2.0f, 12)},
  };
  for (const Case& k : cases) {
    sun->set_position(k.toward_sun);
    sun->look_at(vec3(0));
    look(k.eye, vec3(k.eye.x + 12.0f, 3.0f, 2.0f));
    Image img = draw();
    const vec3 fwd = -camera_->global_transform().basis[2];
    double sum2 = 0.0;
    int n = 0;
    for (float x = -29.0f; x <= 29.0f; x += 0.05f) {
      for (float y = 0.3f; y <= 5.7f; y += 0.05f) {
        vec3 wp(x, y, 2.0f);
        if (glm::dot(wp - k.eye, fwd) < 1.0f) continue;
        vec2 p = camera_->unproject_position(wp, vec2(W, H));
        int px = int(p.x), py = int(p.y);
        // Keep off the wall's own outline.
        vec2 lo = camera_->unproject_position(vec3(x, 0.0f, 2.0f), vec2(W, H));
        vec2 hi = camera_->unproject_position(vec3(x, 6.0f, 2.0f), vec2(W, H));
        if (px < 2 || px >= W - 2 || py < int(hi.y) + 3 || py > int(lo.y) - 3) continue;
        double c = luma(img.get_pixel(px, py)), m = 0.0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) m += luma(img.get_pixel(px + i, py + j));
        m /= 9.0;
        sum2 += (c - m) * (c - m);
        ++n;
      }
    }
    ASSERT_GT(n, 2000);
    const double sd = std::sqrt(sum2 / n) * 255.0;
    // The screen dither at the hand-over measured 3.3, 2.5 and 2.3; the soft edge's own texel
    // steps stay near 2.
    EXPECT_LT(sd, 2.3) << "sun " << k.toward_sun.x << "," << k.toward_sun.y << "," << k.toward_sun.z;
  }
}

TEST(LeverPicture, PsnrIsInfiniteForTheSamePictureAndFollowsTheMeanSquareError) {
  Image a(4, 4, Color(0, 0, 0, 1));
  Image b = a;
  EXPECT_TRUE(std::isinf(image_psnr(a, b)));
  b.set_pixel(1, 2, Color(1, 0, 0, 1));  // one channel of 48 off by 255
  EXPECT_NEAR(image_psnr(a, b), 10.0 * std::log10(48.0), 1e-9);
  EXPECT_EQ(image_psnr(a, Image(2, 2)), 0.0);
}

// Each cheaper way of drawing a part of the frame keeps a still view's picture close to the plain
// way's (42 dB: two runs of the plain game differ by 42 to 56), its first frame and the ones after.
TEST_F(GlRender, EachLeverKeepsAStillViewCloseToThePlainWay) {
  const int SW = 1280, SH = 720;  // the occlusion takes a quarter of the size only in a view this wide
  occlusion_scene();
  env_->glow_enabled = true;
  env_->edge_aa_enabled = true;
  env_->ssao_enabled = true;
  env_->fog_enabled = true;
  env_->fog_density = 0.01f;
  env_->fog_aerial_perspective = 0.5f;
  auto* sun = static_cast<DirectionalLight3D*>(root_->get_node("Sun"));
  ASSERT_NE(sun, nullptr);
  sun->shadow_enabled = true;
  sun->shadow_splits = 4;
  sun->shadow_max_distance = 60.0f;
  auto* ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(200.0f), 8));
  ground->material_override = flat(Color(0.5f, 0.55f, 0.35f, 1));
  for (int i = 0; i < 6; ++i) {
    auto* house = root_->add<MeshInstance3D>("House" + std::to_string(i), make_box_mesh(vec3(4.0f, 3.0f, 4.0f)));
    house->material_override = flat(Color(0.8f, 0.76f, 0.7f, 1));
    house->set_position(vec3(-9.0f + 6.0f * float(i % 3), 1.5f, -8.0f * float(i / 3)));
  }
  auto* lamp = root_->add<MeshInstance3D>("Lamp", make_box_mesh(vec3(0.4f)));
  lamp->material_override = flat(Color(6, 5, 3, 1), true);  // bright enough to glow
  lamp->set_position(vec3(1.0f, 3.3f, 2.5f));
  look(vec3(-4, 4, 14), vec3(0, 1, -4));

  auto frame = [&] {
    renderer_->render(tree_, SW, SH, false);
    return renderer_->capture();
  };
  auto all_off = [&] {
    for (const RenderLevers::Entry& e : RenderLevers::entries()) ASSERT_TRUE(renderer_->set_lever(e.name, false));
  };
  all_off();
  frame();
  const Image plain = frame();
  // Each alone, then all together (some lean on others: the aerial image on the sky's levels).
  std::vector<std::vector<const char*>> sets;
  for (const RenderLevers::Entry& e : RenderLevers::entries()) sets.push_back({e.name});
  sets.emplace_back();
  for (const RenderLevers::Entry& e : RenderLevers::entries()) sets.back().push_back(e.name);
  for (const auto& set : sets) {
    // A fresh renderer, so that what a still view keeps (the sky's light among them) is made
    // the levers' way.
    renderer_ = std::make_unique<Renderer>();
    all_off();
    for (const char* name : set) renderer_->set_lever(name, true);
    for (int i = 0; i < 3; ++i) EXPECT_GE(image_psnr(plain, frame()), 42.0) << set.front() << " of " << set.size() << ", frame " << i;
  }
  EXPECT_FALSE(renderer_->set_lever("no_such_lever", true));
}

TEST_F(GlRender, TestSceneShowsEveryFeature) {
  const int SW = 640, SH = 360;
  env_->fog_enabled = true;
  env_->fog_density = 0.02f;
  env_->fog_aerial_perspective = 0.5f;
  env_->glow_enabled = true;
  env_->ssao_enabled = true;

  auto ground = root_->add<MeshInstance3D>("Ground", make_plane_mesh(vec2(400.0f), 8));
  ground->material_override = flat(Color(0.45f, 0.55f, 0.3f, 1));
  auto vc = std::make_shared<Material>("vertex_color");
  auto paint = [](std::shared_ptr<Mesh> m, Color a, Color b) {
    for (Surface& s : m->surfaces) {
      for (std::size_t i = 0; i < s.positions.size(); ++i) {
        float t = std::clamp(s.positions[i].y + 0.5f, 0.0f, 1.0f);
        s.colors[i] = Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 0.0f);
      }
    }
    m->changed();
    return m;
  };
  auto* box = root_->add<MeshInstance3D>("Box", paint(make_box_mesh(), Color(0.8f, 0.1f, 0.1f, 1), Color(1, 0.8f, 0.2f, 1)));
  box->material_override = vc;
  box->set_position(vec3(-1.5f, 0.5f, 0));
  auto* ball = root_->add<MeshInstance3D>("Ball", paint(make_sphere_mesh(0.6f), Color(0.1f, 0.2f, 0.8f, 1), Color(0.3f, 0.9f, 0.9f, 1)));
  ball->material_override = vc;
  ball->set_position(vec3(0.3f, 0.6f, -0.5f));
  auto* ring = root_->add<MeshInstance3D>("Ring", paint(make_torus_mesh(0.2f, 0.5f), Color(0.9f, 0.5f, 0.1f, 1), Color(0.9f, 0.9f, 0.2f, 1)));
  ring->material_override = vc;
  ring->set_position(vec3(2.0f, 0.6f, 0.3f));
  ring->set_rotation_degrees(vec3(70, 0, 20));
  // Far columns fade into the fog.
  for (int i = 0; i < 6; ++i) {
    auto* col = root_->add<MeshInstance3D>("Column", make_cylinder_mesh(0.6f, 0.6f, 6.0f, 12));
    col->material_override = flat(Color(0.45f, 0.2f, 0.12f, 1));
    col->set_position(vec3(-12.0f + float(i) * 6.0f, 3.0f, -25.0f - float(i) * 12.0f));
  }
  auto glow = flat(Color(1.0f, 0.85f, 0.4f, 1), true);
  glow->emission = Color(1.0f, 0.8f, 0.3f, 1);
  glow->emission_energy = 4.0f;
  auto* lamp = root_->add<MeshInstance3D>("Lamp", make_sphere_mesh(0.3f));
  lamp->material_override = glow;
  lamp->set_position(vec3(1.2f, 1.9f, -1.5f));
  auto* omni = root_->add<OmniLight3D>("LampLight");
  omni->color = Color(1.0f, 0.7f, 0.3f, 1);
  omni->energy = 2.0f;
  omni->range = 4.0f;
  omni->set_position(vec3(1.2f, 1.9f, -1.5f));

  auto* sparks = root_->add<Particles3D>("Sparks");
  sparks->set_amount(60);
  sparks->lifetime = 1.5f;
  sparks->emission_shape = EmissionShape::Sphere;
  sparks->emission_sphere_radius = 0.2f;
  sparks->direction = vec3(0, 1, 0);
  sparks->spread = 30.0f;
  sparks->gravity = vec3(0, -1.0f, 0);
  sparks->initial_velocity_min = 0.8f;
  sparks->initial_velocity_max = 1.6f;
  sparks->scale_min = 0.05f;
  sparks->scale_max = 0.1f;
  sparks->draw_mesh = make_box_mesh();
  auto spark_mat = flat(Color(1.0f, 0.6f, 0.2f, 1), true);
  spark_mat->emission = Color(1.0f, 0.5f, 0.1f, 1);
  spark_mat->emission_energy = 2.0f;
  sparks->material_override = spark_mat;
  sparks->set_position(vec3(-1.5f, 1.1f, 0));

  auto card = flat(Color(0.95f, 0.95f, 1.0f, 1), true);
  card->billboard = true;
  card->cull = CullMode::Disabled;
  auto* bb = root_->add<MeshInstance3D>("Billboard", make_quad_mesh(vec2(0.8f, 0.5f)));
  bb->material_override = card;
  bb->set_position(vec3(-3.2f, 1.6f, -1.0f));

  auto* label = root_->add<Label3D>("Label", "Olá, Lumarel!");
  label->set_pixel_size(0.01f);
  label->set_font_size(48.0f);
  label->set_position(vec3(0.3f, 2.4f, -0.5f));

  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(vec3(-40, -35, 0));
  sun->shadow_enabled = true;
  sun->shadow_splits = 4;
  auto* moon = root_->add<DirectionalLight3D>("Moon");
  moon->set_rotation_degrees(vec3(-60, 150, 0));
  moon->energy = 0.1f;

  look(vec3(0.5f, 2.5f, 6.5f), vec3(0, 0.9f, -1.0f));
  camera_->fov = 60.0f;
  for (int i = 0; i < 40; ++i) tree_.step_fixed();  // particles in flight
  renderer_->render(tree_, SW, SH, false);
  Image img = renderer_->capture();
  ASSERT_EQ(img.width(), SW);
  EXPECT_TRUE(img.save_png(std::string(LUM_TEST_BINARY_DIR) + "/render_test_scene.png"));

  // Sky gradient: the top row is bluer and darker than the horizon.
  Color top = img.get_pixel(SW / 2, 2);
  EXPECT_GT(top.b, top.r + 0.1f);
  EXPECT_GT(sparks->alive_count(), 0);
  EXPECT_GT(render_server().stats.draw_calls, 10u);

  // Glow spills light round the lamp: a point just beside it is brighter with glow than without.
  vec2 lp = camera_->unproject_position(lamp->global_position() + vec3(0.45f, 0, 0), vec2(SW, SH));
  float with_glow = luma(img.get_pixel(int(lp.x), int(lp.y)));
  env_->glow_enabled = false;
  renderer_->render(tree_, SW, SH, false);
  float without = luma(renderer_->capture().get_pixel(int(lp.x), int(lp.y)));
  EXPECT_GT(with_glow, without + 0.02f) << with_glow << " " << without;

  // Fog: the farthest column takes the colour of the fog (seen on the far ground).
  auto px_at = [&](const Image& im, const vec3& w) {
    vec2 p = camera_->unproject_position(w, vec2(SW, SH));
    return im.get_pixel(int(p.x), int(p.y));
  };
  auto dist = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  const vec3 column(18.0f, 3.0f, -85.0f);
  Image fogged = renderer_->capture();
  Color fog = px_at(fogged, vec3(-60.0f, 0.0f, -190.0f));
  env_->fog_enabled = false;
  renderer_->render(tree_, SW, SH, false);
  Image clear = renderer_->capture();
  EXPECT_LT(dist(px_at(fogged, column), fog) * 2.0f, dist(px_at(clear, column), fog));
}

}  // namespace

namespace {

TEST_F(GlRender, GalleryWritesOneCellPerModelAndCamera) {
  auto red = std::make_shared<Material>();
  red->albedo = Color(0.9f, 0.1f, 0.1f, 1);
  std::vector<GalleryItem> items = {
      {"box", make_box_mesh(), red, {}},
      {"ball", make_sphere_mesh(), red, {}},
      {"tree", nullptr, nullptr,
       [red] {
         auto n = std::make_unique<Node3D>("Tree");
         auto* trunk = n->add<MeshInstance3D>("Trunk", make_cylinder_mesh(0.1f, 0.1f, 1.0f));
         trunk->material_override = red;
         return n;
       }},
  };
  std::vector<GalleryCamera> cams = {{vec3(0, 0.3f, 1), 35.0f}, {vec3(1, 0.3f, 0), 35.0f}};
  GalleryOptions opt;
  opt.cell_width = 96;
  opt.cell_height = 80;
  const std::string out = std::string(LUM_TEST_BINARY_DIR) + "/gallery-test/sheet.png";
  ASSERT_TRUE(render_gallery(items, cams, out, opt));
  Image sheet = Image::load_png(out);
  ASSERT_EQ(sheet.width(), 2 * 96);
  ASSERT_EQ(sheet.height(), 3 * 80);
  // Every cell shows its model, framed in the middle.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 2; ++col) {
      Color c = sheet.get_pixel(col * 96 + 48, row * 80 + 40);
      EXPECT_GT(c.r, c.g * 2.0f) << row << " " << col;
    }
  }
}

}  // namespace

// The interface lies over the 3D view: a name label in a part of the frame it covers is left out
// (through a translucent panel it would read as printed on it); elsewhere it draws.
TEST_F(GlRender, ALabelWhereTheInterfaceCoversTheFrameIsLeftOut) {
  env_->sky_top_color = env_->sky_horizon_color = Color(0, 0, 0, 1);
  env_->ambient_color = Color(0, 0, 0, 1);
  auto* label = root_->add<Label3D>("Label", "Batista");
  label->modulate = Color(0, 1, 0, 1);
  label->set_font_size(24.0f);
  label->set_pixel_size(0.01f);
  look(vec3(0, 0, 4), vec3(0));
  auto green = [&] {
    const Image img = draw();
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += img.get_pixel(x, y).g > 0.3f;
    return n;
  };
  ASSERT_GT(green(), 50);
  // A panel over the frame's left half.
  render_server().interface_covers = [](vec2 lo, vec2) { return lo.x < 0.5f; };
  label->set_position(vec3(-1.2f, 0, 0));
  EXPECT_EQ(green(), 0);
  label->set_position(vec3(1.2f, 0, 0));
  EXPECT_GT(green(), 50);
  // The rectangle asked about is the label's own: wide and short, centred where it draws.
  vec2 asked_lo(0.0f), asked_hi(0.0f);
  render_server().interface_covers = [&](vec2 lo, vec2 hi) {
    asked_lo = lo;
    asked_hi = hi;
    return false;
  };
  label->set_position(vec3(0, 0.5f, 0));
  EXPECT_GT(green(), 50);
  const vec2 size = asked_hi - asked_lo;
  EXPECT_GT(size.x, 2.0f * size.y) << size.x << " x " << size.y;
  EXPECT_NEAR((asked_lo.x + asked_hi.x) * 0.5f, 0.5f, 0.02f);
  EXPECT_LT((asked_lo.y + asked_hi.y) * 0.5f, 0.5f);
  render_server().interface_covers = nullptr;
}

// A beacon beam of strength 1.6 standing on a figure, seen from the camera arm's 6.5 m, and with
// the camera inside it: the figure still shows through and the view is not washed white.
TEST_F(GlRender, AStrongBeaconBeamLeavesTheViewReadable) {
  auto* sun = root_->add<DirectionalLight3D>("Sun");
  sun->set_position(vec3(-0.4f, 1, 0.8f));
  sun->look_at(vec3(0));
  camera_->far = 300.0f;
  auto* ground = root_->add<MeshInstance3D>("Ground", make_box_mesh(vec3(60, 0.2f, 60)));
  ground->set_position(vec3(0, -0.1f, 0));
  ground->material_override = flat(Color(0.55f, 0.5f, 0.4f, 1));
  auto* figure = root_->add<MeshInstance3D>("Figure", make_box_mesh(vec3(0.6f, 1.8f, 0.4f)));
  figure->set_position(vec3(0, 0.9f, 0));
  figure->material_override = flat(Color(0.6f, 0.2f, 0.2f, 1));
  look(vec3(0, 3.6f, 6.2f), vec3(0, 1.4f, 0));
  const Color plain = at(draw(), vec3(0, 1.2f, 0));

  auto beam_mat = std::make_shared<Material>("beacon");
  beam_mat->set("color", vec3(1.0f, 0.95f, 0.8f));
  beam_mat->set("intensity", 1.6f);
  beam_mat->blend = BlendMode::Additive;
  beam_mat->depth_write = false;
  beam_mat->cull = CullMode::Disabled;
  auto* beam = root_->add<MeshInstance3D>("Beam", make_cylinder_mesh(1.2f, 2.4f, 80.0f, 24, false));
  beam->material_override = beam_mat;
  beam->cast_shadows = false;
  beam->set_position(vec3(0, 40, 0));
  const Image lit = draw();
  const Color through = at(lit, vec3(0, 1.2f, 0)), ground_beside = at(lit, vec3(4.0f, 0, 0));
  EXPECT_GT(luma(through), luma(plain) + 0.05f) << "the beam shows";
  EXPECT_LT(luma(through), 0.9f) << "the figure is washed white";
  EXPECT_GT(through.r - through.b, 0.08f) << "the figure's colour is lost";
  EXPECT_LT(luma(ground_beside), 0.9f);
  // The camera inside the column, looking down at the figure.
  look(vec3(0.5f, 3.0f, 0.8f), vec3(0, 0.5f, 0));
  const Image inside = draw();
  EXPECT_LT(luma(inside.get_pixel(W / 2, H - 10)), 0.9f);
  EXPECT_LT(luma(inside.get_pixel(10, 10)), 0.9f);
}
