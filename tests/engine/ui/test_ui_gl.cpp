/*
 * Renders the interface with OpenGL into framebuffers and checks the pixels read back. A tree step
 * builds the interface's frame from the screens' draw methods, and UiGlRenderer then draws that
 * frame into whichever framebuffer is bound, either directly or through a layer it keeps between
 * renders. Changes to a screen therefore need a step before the next render. Most tests compare
 * images, with a direct drawing over a patterned backdrop as the reference. The last test goes
 * through the full Renderer instead, where the interface is drawn by a hook installed in the
 * render server.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "support/gl_scene.h"
#include "engine/render/primitives.h"
#include "engine/render/render_server.h"
#include "engine/render/visual.h"
#include "engine/ui/gl/ui_gl.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui.h"

namespace lum {
namespace {

// A hidden window with a GL 3.3 core context (SDL_VIDEODRIVER=offscreen in the tests).
struct GlContext {
  SDL_Window* win = nullptr;
  // Stays null when any step of the setup fails; the tests look at it and skip.
  SDL_GLContext ctx = nullptr;
  GlContext() {
    // The zero keeps a driver already set in the environment. This has to come before SDL starts
    // its video subsystem, which reads the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    // SDL applies these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    win = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // Creating the context also makes it current, so GL calls can follow at once.
    if (win) ctx = SDL_GL_CreateContext(win);
  }
  ~GlContext() {
    if (ctx) SDL_GL_DeleteContext(ctx);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

// A scene tree with the input hub and the interface attached to it.
struct UiScene {
  SceneTree tree;
  Input input;
  // Declared last and so destroyed first, before the input and the tree it is attached to.
  Ui ui{FontConfig::small()};
  UiScene() {
    // The interface is laid out in 320 by 180 units whatever the framebuffer's size; at 640 by 360
    // each unit covers two pixels each way.
    input.set_window_size({320, 180});
    input.attach(tree);
    ui.attach(tree, input, 20);
  }
};

// An RGBA8 framebuffer of its own, read back top row first.
struct Target {
  GLuint fbo = 0, tex = 0;
  int w, h;
  // Leaves its framebuffer bound, so a render that follows draws into the newest Target.
  Target(int w_, int h_) : w(w_), h(h_) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // A backdrop that varies in every channel, so that any blending error shows.
  void fill_pattern() {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        // Red rises with x and green with y; at width 320 the last column gets 319 * 255 / 320 =
        // 254.
        p[0] = std::uint8_t(x * 255 / w);
        p[1] = std::uint8_t(y * 255 / h);
        p[2] = std::uint8_t((x ^ y) & 255);
        p[3] = 255;
      }
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Binds the framebuffer again, since another Target may have been bound, or bound and deleted,
    // in the meantime.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }
  ~Target() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
  }
  Image read() const {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Rows are packed without padding, as the copy below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    Image img(w, h);
    // GL returns the bottom row first, so rows are copied in reverse: at height 180, image row 0
    // comes from row 179.
    for (int y = 0; y < h; ++y)
      std::copy_n(&px[std::size_t(h - 1 - y) * std::size_t(w) * 4], std::size_t(w) * 4,
                  &img.data()[std::size_t(y) * std::size_t(w) * 4]);
    return img;
  }
};

struct Sample : Screen {
  // Public so that a test can drop it; draw then leaves the picture out.
  std::shared_ptr<Texture> picture;
  Sample() : Screen("sample", layers::MAIN, 0) {
    auto img = std::make_shared<Image>(2, 2);
    // Four different colours make a flipped or mirrored picture show up in the checks.
    img->set_pixel(0, 0, Color(1, 0, 0, 1));
    img->set_pixel(1, 0, Color(0, 1, 0, 1));
    img->set_pixel(0, 1, Color(0, 0, 1, 1));
    img->set_pixel(1, 1, Color(1, 1, 1, 1));
    picture = std::make_shared<Texture>(img);
    // Nearest filtering keeps each texel a flat 40 by 40 square in the 80 by 80 picture, so a
    // point inside it has the exact colour.
    picture->filter = TextureFilter::Nearest;
  }
  void draw(UiFrame& f) override {
    theme::panel(f, {{20, 20}, {100, 60}}, theme::style(Color(0.2f, 0.4f, 0.6f, 1.0f), Color(0.96f, 0.8f, 0.42f, 1.0f), 0, 0, 0));
    if (picture) theme::image(f, picture, {{200, 20}, {80, 80}});
    theme::LabelOpts o;
    o.size = 24;
    o.color = Color(1, 1, 1, 1);
    o.outline = 0;
    theme::label(f, "Não há ação ✔", {{20, 120}, {0, 0}}, o);
  }
};

// The largest difference of any channel, in 8-bit steps, and how many pixels differ at all.
struct Diff {
  int max = 0;
  int pixels = 0;
};
Diff diff(const Image& a, const Image& b) {
  Diff d;
  // Images of different sizes count as wholly different: 256 is more than two 8-bit channels can
  // differ by, so no tolerance accepts it.
  if (a.width() != b.width() || a.height() != b.height()) return {256, std::max(a.width() * a.height(), b.width() * b.height())};
  for (std::size_t i = 0; i < a.data().size(); i += 4) {
    int m = 0;
    for (std::size_t c = 0; c < 4; ++c) m = std::max(m, std::abs(int(a.data()[i + c]) - int(b.data()[i + c])));
    d.max = std::max(d.max, m);
    // Adds one for a pixel with any differing channel, not one per channel.
    d.pixels += m > 0;
  }
  return d;
}

// What the layer may differ by from drawing straight, in 8-bit steps. Straight, the frame is
// rounded after each of a shadow's eight rings and each outline of a glyph; the layer rounds its
// own sums and once more over the frame. (Measured: 3 here and 4 in the game's pictures, on a
// handful of pixels; most of those that differ do by 1.)
constexpr int ROUNDING = 4;

// Shadowed translucent panels, text and a picture: what the game's HUD is made of.
struct Hud : Screen {
  // The tests change the text and the picture's pixels between steps to make the interface differ.
  std::string text = "Ouro 120";
  std::shared_ptr<Texture> picture;
  Hud() : Screen("hud", layers::MAIN, 0) {
    auto img = std::make_shared<Image>(2, 2);
    // The alpha of 0.8 lets the backdrop through, so the picture also tests blending.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) img->set_pixel(x, y, Color(0.9f, 0.2f, 0.1f, 0.8f));
    picture = std::make_shared<Texture>(img);
    picture->filter = TextureFilter::Nearest;
  }
  void draw(UiFrame& f) override {
    theme::panel(f, {{16, 12}, {150, 40}});
    theme::panel(f, {{200, 120}, {90, 44}});
    theme::image(f, picture, {{240, 20}, {50, 50}});
    theme::LabelOpts o;
    o.size = 20;
    o.color = Color(1, 0.9f, 0.6f, 1);
    theme::label(f, text, {{24, 20}, {0, 0}}, o);
  }
};

// Draws the interface as it stands onto the backdrop, straight (no layer).
Image draw_directly(Ui& ui, int w, int h) {
  // A renderer of its own has no layer from earlier frames, so the result depends only on the
  // interface and the size.
  UiGlRenderer r;
  r.set_layer(false);
  Target t(w, h);
  t.fill_pattern();
  r.render(ui, w, h);
  EXPECT_EQ(r.last_drawn(), UiGlRenderer::Drawn::direct);
  return t.read();
}

TEST(UiGl, TheKeptLayerDrawsWhatDrawingStraightDoes) {
  // Declared first so that it is destroyed last: each Target deletes its GL objects while the
  // context still exists.
  GlContext gl;
  if (!gl.ctx) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
  UiScene scene;
  auto& [tree, input, ui] = scene;
  tree.root()->add_child(std::make_unique<Hud>());
  // One step serves the whole test. With no further step the interface stays the same, which is
  // what lets the layer be kept.
  tree.step(1.0 / 60.0);

  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const int w = 320 * scale, h = 180 * scale;
    const Image straight = draw_directly(ui, w, h);
    Target bare(w, h);
    bare.fill_pattern();
    // Guards against comparing two empty drawings. The threshold grows with the area: 2000 pixels
    // at scale 1 and 8000 at scale 2.
    ASSERT_GT(diff(straight, bare.read()).pixels, 2000 * scale * scale) << "the interface covers part of the frame";

    UiGlRenderer r;
    Target t(w, h);
    // The first render at a size has to fill the layer; the next two find nothing changed and
    // reuse it.
    const UiGlRenderer::Drawn expect[] = {UiGlRenderer::Drawn::layer_redrawn, UiGlRenderer::Drawn::layer_kept,
                                          UiGlRenderer::Drawn::layer_kept};
    for (UiGlRenderer::Drawn e : expect) {
      // Each render blends over what is there, so the backdrop must be restored or translucent
      // parts would build up.
      t.fill_pattern();
      r.render(ui, w, h);
      EXPECT_EQ(r.last_drawn(), e);
      const Diff d = diff(t.read(), straight);
      EXPECT_LE(d.max, ROUNDING) << d.pixels << " pixels differ";
      GLint bound = -1;
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
      EXPECT_EQ(GLuint(bound), t.fbo) << "the caller's framebuffer stays bound";
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(UiGl, AChangedInterfaceIsDrawnAgainNotKept) {
  GlContext gl;
  if (!gl.ctx) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
  struct Case {
    const char* what;
    // The width is passed by reference, so a case can resize the framebuffers made after it.
    std::function<void(Hud&, int&)> change;  // the Hud and the framebuffer's width
  };
  const Case cases[] = {
      {"a text", [](Hud& h, int&) { h.text = "Ouro 121"; }},
      {"a picture's pixels (its version)",
       [](Hud& h, int&) {
         // The pixels are edited in place and the texture object stays the same, so changed() has
         // to announce the edit.
         h.picture->image()->set_pixel(0, 0, Color(0.1f, 0.3f, 0.9f, 1));
         h.picture->changed();
       }},
      {"the framebuffer's size", [](Hud&, int& w) { w = 400; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiScene scene;
    auto& [tree, input, ui] = scene;
    auto* hud = tree.root()->add_child(std::make_unique<Hud>());
    tree.step(1.0 / 60.0);
    int w = 320;
    const int h = 180;
    UiGlRenderer r;
    // Each round uses a new Target with the same renderer: the layer belongs to the renderer and
    // outlives the framebuffer it was drawn to.
    for (int i = 0; i < 3; ++i) {
      Target t(w, h);
      t.fill_pattern();
      r.render(ui, w, h);
    }
    ASSERT_EQ(r.last_drawn(), UiGlRenderer::Drawn::layer_kept);
    const Image before = draw_directly(ui, w, h);

    c.change(*hud, w);
    tree.step(1.0 / 60.0);
    const Image after = draw_directly(ui, w, h);
    // In the size case the images are 320 and 400 wide, so diff reports all 400 * 180 = 72000
    // pixels as different.
    ASSERT_GT(diff(before, after).pixels, 0) << "the change shows";
    // One render takes in the change and the next already reuses the result.
    for (UiGlRenderer::Drawn e : {UiGlRenderer::Drawn::layer_redrawn, UiGlRenderer::Drawn::layer_kept}) {
      Target t(w, h);
      t.fill_pattern();
      r.render(ui, w, h);
      EXPECT_EQ(r.last_drawn(), e);
      EXPECT_LE(diff(t.read(), after).max, ROUNDING);
    }
    // A change on each of two frames in a row: the second goes straight over the frame.
    hud->text = "Ouro 5";
    tree.step(1.0 / 60.0);
    {
      // Only the effect of this render on the renderer's state matters, so its pixels are not
      // looked at and it needs no backdrop.
      Target t(w, h);
      r.render(ui, w, h);
    }
    hud->text = "Ouro 6";
    tree.step(1.0 / 60.0);
    Target t(w, h);
    t.fill_pattern();
    r.render(ui, w, h);
    EXPECT_EQ(r.last_drawn(), UiGlRenderer::Drawn::direct);
    // Both sides are drawn straight over the same backdrop, so not even the layer's rounding is
    // allowed for.
    EXPECT_EQ(diff(t.read(), draw_directly(ui, w, h)).max, 0);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Compares colour only and ignores alpha. The default tolerance is about five 8-bit steps.
bool near(Color a, Color b, float tol = 0.02f) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(UiGl, DrawsPanelsPicturesAndTextAtAnyFramebufferScale) {
  GlContext gl;
  if (!gl.ctx) GTEST_SKIP() << "no GL 3.3 context: " << SDL_GetError();
  UiScene scene;
  auto& [tree, input, ui] = scene;
  auto* s = tree.root()->add_child(std::make_unique<Sample>());
  tree.step(1.0 / 60.0);
  UiGlRenderer r;
  ASSERT_TRUE(r.ok());

  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Target t(320 * scale, 180 * scale);
    r.render(ui, t.w, t.h);
    Image img = t.read();
    // Takes interface units and reads the matching pixel: (70, 50) is pixel (140, 100) at scale 2.
    auto at = [&](int x, int y) { return img.get_pixel(x * scale, y * scale); };
    EXPECT_TRUE(near(at(70, 50), Color(0.2f, 0.4f, 0.6f, 1))) << "the panel";
    EXPECT_TRUE(near(at(10, 10), Color(0, 0, 0, 1))) << "nothing outside it";
    EXPECT_TRUE(near(at(220, 40), Color(1, 0, 0, 1))) << "the picture's top left is its first row";
    EXPECT_TRUE(near(at(260, 40), Color(0, 1, 0, 1)));
    EXPECT_TRUE(near(at(220, 80), Color(0, 0, 1, 1)));
    EXPECT_TRUE(near(at(260, 80), Color(1, 1, 1, 1)));
    // Counts bright pixels in the text's area rather than matching glyph shapes; the target starts
    // black, so only the white text can light them.
    int lit = 0;
    for (int y = 120 * scale; y < 150 * scale; ++y)
      for (int x = 20 * scale; x < 200 * scale; ++x) lit += img.get_pixel(x, y).r > 0.5f;
    EXPECT_GT(lit, 150 * scale * scale) << "the text is drawn";
  }
  // The font atlas and the picture; drawing at a second scale adds none.
  EXPECT_EQ(r.texture_count(), 2u);
  // A picture the screens let go frees its GL texture.
  s->picture.reset();
  // Builds a frame that no longer uses the picture, which the render below needs before it can
  // free the texture.
  tree.step(1.0 / 60.0);
  Target t(320, 180);
  r.render(ui, t.w, t.h);
  EXPECT_EQ(r.texture_count(), 1u) << "the font atlas alone";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A one-pixel line and a translucent panel: what an upscaled interface would smear.
struct Overlay : Screen {
  Overlay() : Screen("overlay", layers::MAIN, 0) {}
  void draw(UiFrame& f) override {
    // Covers exactly pixel column 101. At half size columns 100 and 101 would share one pixel, so
    // scaling the interface up would widen the line.
    f.draw_list()->AddRectFilled(ImVec2(101, 0), ImVec2(102, 240), IM_COL32(255, 255, 255, 255));
    theme::panel(f, {{200, 100}, {100, 100}}, theme::style(Color(0, 0, 0, 0.5f), Color(0.96f, 0.8f, 0.42f, 1.0f), 0, 0, 0));
  }
};

TEST(UiGl, TheInterfaceDrawsAtFullSizeOverAScaledThreeDPass) {
  auto win = GlWindow::create_offscreen(320, 240);
  if (!win) GTEST_SKIP() << "no offscreen GL context";
  // The settings are global to the process, so the test starts from the defaults and puts them
  // back at its end.
  render_server().settings = RenderSettings{};
  render_server().settings.render_scale = 0.5f;
  GlTestScene scene(vec3(0, 0, 3));
  auto* wall = scene.root->add<MeshInstance3D>("Wall", make_box_mesh(vec3(20, 20, 1)));
  auto green = std::make_shared<Material>();
  green->albedo = Color(0, 1, 0, 1);
  // Unshaded, so the wall is one even colour and pixels far apart can be compared exactly.
  green->unshaded = true;
  wall->material_override = green;

  Input input;
  input.set_window_size({320, 240});
  input.attach(scene.tree);
  Ui ui{FontConfig::small()};
  ui.attach(scene.tree, input, 20);
  scene.root->add_child(std::make_unique<Overlay>());
  scene.tree.step(1.0 / 60.0);

  Renderer renderer;
  {
    UiGlRenderer ui_gl;
    // From here renderer.render draws the interface through the hook; the test never calls
    // ui_gl.render itself.
    ui_gl.install(ui);
    ASSERT_TRUE(ui_gl.installed());
    renderer.render(scene.tree, 320, 240, false);
    Image img = renderer.capture();
    ASSERT_EQ(img.width(), 320);
    for (int y : {10, 120, 230}) {
      EXPECT_TRUE(near(img.get_pixel(101, y), Color(1, 1, 1, 1))) << y;
      EXPECT_EQ(img.get_pixel(100, y), img.get_pixel(20, y)) << "the line stays one pixel wide";
      EXPECT_EQ(img.get_pixel(102, y), img.get_pixel(20, y));
      EXPECT_GT(img.get_pixel(20, y).g, 0.5f);
    }
    // The first point lies inside the panel and the second above it. Black at half alpha leaves
    // half of the green behind it.
    const Color mid = img.get_pixel(250, 150), behind = img.get_pixel(250, 20);
    EXPECT_NEAR(mid.g, 0.5f * behind.g, 0.02f) << "half-dark panel over the green";
    EXPECT_EQ(mid.a, 1.0f) << "the frame stays opaque under a translucent panel";
    // Later frames blend the kept layer: the same picture, and the 3D pass unharmed by the state
    // the interface left.
    for (int frame = 0; frame < 2; ++frame) {
      renderer.render(scene.tree, 320, 240, false);
      EXPECT_EQ(ui_gl.last_drawn(), UiGlRenderer::Drawn::layer_kept);
      EXPECT_EQ(diff(renderer.capture(), img).max, 0) << frame;
    }
    // A frame without the interface, then the interface again.
    ui_gl.uninstall();
    renderer.render(scene.tree, 320, 240, false);
    const Image without = renderer.capture();
    EXPECT_EQ(without.get_pixel(101, 120), without.get_pixel(100, 120)) << "no line";
    // Installing again must give the very same picture as before the hook was removed.
    ui_gl.install(ui);
    renderer.render(scene.tree, 320, 240, false);
    EXPECT_EQ(diff(renderer.capture(), img).max, 0);
  }
  EXPECT_FALSE(bool(render_server().interface_hook)) << "the hook goes with its renderer";
  // A hook whose interface has gone draws nothing and does not crash.
  UiGlRenderer again;
  {
    // This interface is destroyed at the end of the block while again is still installed, so the
    // next render runs with a hook whose interface no longer exists.
    Ui other{FontConfig::small()};
    again.install(other);
  }
  renderer.render(scene.tree, 320, 240, false);
  const Image bare = renderer.capture();
  EXPECT_EQ(bare.get_pixel(101, 120), bare.get_pixel(100, 120)) << "no line";
  again.uninstall();
  render_server().settings = RenderSettings{};
}

}  // namespace
}  // namespace lum
