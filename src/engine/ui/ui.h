#pragma once
// The interface toolkit: Dear ImGui run by the game's own loop, with or without GL.
//
// Screens are nodes (state, tweens, coroutines) that draw in a fixed stacking order: by
// overlay layer (touch controls 9, main interface 10, life layer 11, higher above), then by
// their order number, then by when they entered the tree. Each screen draws on a full-screen
// canvas that lets the pointer through, unless the screen is modal or dimmed; its interactive
// parts are areas (begin_area), which take the pointer where they lie. Widgets register under
// a name with their screen rectangle, so that automation can click or touch them by name.
//
// Without GL the toolkit still builds its font atlas and runs every frame; only the drawing
// (engine/ui/ui_gl.h) needs a GL context.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/ui/fonts.h"

struct ImGuiContext;
struct ImDrawList;
struct ImDrawData;
struct ImGuiWindow;
typedef void* ImTextureID;

namespace lum {

class SceneTree;
class Ui;
class UiFrame;

struct Rect {
  vec2 pos{0.0f};
  vec2 size{0.0f};
  bool contains(vec2 p) const {
    return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + size.x && p.y < pos.y + size.y;
  }
  vec2 center() const { return pos + size * 0.5f; }
  vec2 end() const { return pos + size; }
  Rect grown(float d) const { return {pos - vec2(d), size + vec2(2 * d)}; }
  // A rectangle of the given size centred on this one.
  Rect centered(vec2 s) const { return {center() - s * 0.5f, s}; }
};

namespace layers {
constexpr int TOUCH = 9;
constexpr int MAIN = 10;
constexpr int LIFE = 11;
}  // namespace layers

class Screen : public Node {
 public:
  Screen(std::string name, int layer = layers::MAIN, int order = 0);
  ~Screen() override;

  int layer() const { return layer_; }
  int order() const { return order_; }
  void set_order(int o) { order_ = o; }
  // The screen's opacity (tweens drive it through set_opacity).
  float opacity() const { return opacity_; }
  void set_opacity(float a) { opacity_ = a; }
  // A full-screen dim drawn first; a dimmed screen takes every pointer press beneath it.
  void set_dim(Color c) { dim_ = c; }
  Color dim() const { return dim_; }
  // Takes the pointer everywhere, dimmed or not.
  void set_modal(bool m) { modal_ = m; }
  bool blocks_pointer() const { return modal_ || dim_.a > 0.0f; }
  std::uint64_t sequence() const { return seq_; }

  // Draws the screen; called only while it is visible in the tree.
  virtual void draw(UiFrame& f) { (void)f; }

  void enter_tree() override;
  void exit_tree() override;

 private:
  friend class Ui;
  int layer_;
  int order_;
  float opacity_ = 1.0f;
  Color dim_{0.0f};
  bool modal_ = false;
  std::uint64_t seq_ = 0;
  Ui* ui_ = nullptr;
};

struct NamedControl {
  std::string name;
  Rect rect;
  bool blocks_touch = false;
};

// What a screen's draw step works with.
class UiFrame {
 public:
  UiFrame(Ui& ui, Screen* screen, vec2 size) : ui_(ui), screen_(screen), size_(size) {}
  Ui& ui() { return ui_; }
  Screen* screen() { return screen_; }
  vec2 size() const { return size_; }
  Rect full() const { return {vec2(0.0f), size_}; }
  float alpha() const;
  const Fonts& fonts() const;
  // The draw list of the current window (the canvas, or the open area).
  ImDrawList* draw_list();
  // An interactive window at r, above the canvas; widgets drawn inside take the pointer.
  void begin_area(std::string_view id, Rect r, bool blocks_touch = false);
  void end_area();
  // Registers a control by name for automation and for the touch-block query.
  void control(std::string_view name, Rect r, bool blocks_touch = false);
  // The controls registered so far in this frame (by the screens drawn under this one).
  std::vector<Rect> controls_so_far() const;
  // Marks r as covered by the interface (a panel, a dim): what the 3D view would show there
  // through it, such as a name label, keeps out (Ui::covered).
  void cover(Rect r);
  // While the pointer rests on r in the current window (nothing above it), the cursor takes
  // this shape (the interaction prompt shows the pointing hand).
  void cursor_area(Rect r, CursorShape shape);

 private:
  Ui& ui_;
  Screen* screen_;
  vec2 size_;
};

class Ui : public Object {
 public:
  explicit Ui(const FontConfig& fonts = FontConfig());
  ~Ui() override;
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;
  static Ui* current();

  const Fonts& fonts() const { return fonts_; }
  ImGuiContext* context() const { return ctx_; }
  // The font atlas as a texture (made on first use; the GL side uploads it like any other).
  const std::shared_ptr<Texture>& font_texture();

  // Joins the input chain at `order` (the widgets' place) and runs a frame at the end of every
  // tree frame, also while the tree is paused.
  void attach(SceneTree& tree, Input& input, int order);
  // The input hub whose pointer the interface follows: its cursor shape is set from the
  // controls, and a captured pointer (mouse look) is not the interface's.
  void set_input(Input* input) { input_ = input; }
  // The widgets' consumer: takes mouse presses, releases and wheel turns over a control.
  bool feed(const InputEvent& ev);
  // Whether a finger, rather than the mouse, moves the interface's pointer now.
  bool pointer_is_touch() const { return pointer_finger_ >= 0; }

  // --- frames (attach() calls these; call them yourself without a tree)
  void frame(double dt, vec2 display_size);
  void begin_frame(double dt, vec2 display_size);
  void draw_screens();
  void end_frame();
  // The last finished frame's draw lists (null before the first).
  ImDrawData* draw_data() const;
  std::uint64_t frame_count() const { return frames_; }

  // --- screens
  void add_screen(Screen* s);
  void remove_screen(Screen* s);
  std::vector<Screen*> screens_in_order() const;

  // --- textures: an id for ImGui's image calls; the texture stays alive until the next frame
  ImTextureID texture_id(const std::shared_ptr<Texture>& t);
  // The texture behind an id of the last finished frame (the font atlas included), or null.
  std::shared_ptr<Texture> texture_for(ImTextureID id);

  // --- queries on the last finished frame
  bool pointer_over_control(vec2 pos) const;
  // Whether r meets what the last frame's panels and dims covered; its display size.
  bool covered(const Rect& r) const;
  vec2 display_size() const { return display_size_; }
  bool touch_blocked_at(vec2 pos) const;
  std::optional<Rect> control_rect(std::string_view name) const;
  std::vector<std::string> control_names() const;
  // Posts a move, a press and a release at the control's centre (left button, or finger 0).
  bool click_control(std::string_view name, Input& input) const;
  bool touch_control(std::string_view name, Input& input) const;

 private:
  friend class UiFrame;
  void apply_input();
  void open_window(const std::string& name, Rect r, bool inputs);
  void order_windows();

  ImGuiContext* ctx_ = nullptr;
  Fonts fonts_;
  std::shared_ptr<Texture> font_tex_;
  std::vector<Weak<Screen>> screens_;
  std::uint64_t next_seq_ = 1;
  std::vector<InputEvent> pending_;
  std::uint32_t captured_buttons_ = 0;  // presses the widgets took (their releases follow)
  std::uint32_t down_buttons_ = 0;      // presses the widgets saw, not yet released
  int pointer_finger_ = -1;
  vec2 pointer_finger_pos_{0.0f};
  bool pointer_on_control_ = false;  // the pointer's finger went down on a control
  bool pointer_leave_ = false;
  std::vector<ImGuiWindow*> window_order_;
  // Textures used by the frame being built, and by the last finished one (kept until the
  // next frame finishes, so that the drawing finds them).
  std::vector<std::shared_ptr<Texture>> frame_textures_, drawn_textures_;
  Input* input_ = nullptr;
  std::optional<CursorShape> frame_cursor_;
  bool mouse_captured_ = false;
  std::vector<NamedControl> controls_building_, controls_;
  std::vector<Rect> input_rects_;     // windows that took the pointer, last frame
  std::vector<Rect> touch_blocks_;    // areas that block touches, last frame
  std::vector<Rect> touch_building_;
  std::vector<Rect> covers_, covers_building_;  // panels and dims, last frame and this one
  vec2 display_size_{0.0f};
  Screen* drawing_ = nullptr;
  bool in_frame_ = false;
  bool has_frame_ = false;
  std::uint64_t frames_ = 0;
  Ui* previous_current_ = nullptr;
};

}  // namespace lum
