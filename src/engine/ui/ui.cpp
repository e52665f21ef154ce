/*
 * Runs the interface on its own Dear ImGui context and turns engine input into ImGui input. feed()
 * queues events as they arrive and answers at once whether the widgets take them, judging by the
 * rectangles of the last finished frame. Once a frame, begin_frame() hands queued events to ImGui,
 * draw_screens() lets the screens draw back to front, and end_frame() renders. What widgets
 * register goes into building lists, which end_frame() swaps with the finished ones, so queries
 * between frames see one complete frame.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/scene_tree.h"

namespace lum {

namespace {
// The interface built last. Each constructor saves the value it replaces and the destructor puts
// that back, so nested lifetimes unwind in order.
Ui* g_current = nullptr;

// NoBringToFrontOnFocus matters for stacking: a click must not lift a window out of the order that
// order_windows() sets.
constexpr ImGuiWindowFlags BASE_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse |
                                        ImGuiWindowFlags_NoNav;

// The result indexes MouseDown and the five flags in apply_input(); -1 marks a button ImGui has no
// slot for, and apply_input() skips it.
int imgui_button(int sdl_button) {
  switch (sdl_button) {
    case MOUSE_LEFT: return 0;
    case MOUSE_RIGHT: return 1;
    case MOUSE_MIDDLE: return 2;
    case MOUSE_X1: return 3;
    case MOUSE_X2: return 4;
    default: return -1;
  }
}

Rect window_rect(const ImGuiWindow* w) {
  return {vec2(w->Pos.x, w->Pos.y), vec2(w->Size.x, w->Size.y)};
}
}  // namespace

// ---------------------------------------------------------------- Screen

Screen::Screen(std::string name, int layer, int order) : Node(std::move(name)), layer_(layer), order_(order) {
  set_process_mode(ProcessMode::Always);
}

Screen::~Screen() {
  // Does nothing after exit_tree(), since remove_screen() has cleared ui_ by then.
  if (ui_) ui_->remove_screen(this);
}

void Screen::enter_tree() {
  // With no interface alive the screen stays unjoined until Ui::attach() finds it in the tree.
  if (Ui* ui = Ui::current()) ui->add_screen(this);
}

void Screen::exit_tree() {
  if (ui_) ui_->remove_screen(this);
}

// ---------------------------------------------------------------- UiFrame

float UiFrame::alpha() const { return screen_ ? std::clamp(screen_->opacity(), 0.0f, 1.0f) : 1.0f; }

const Fonts& UiFrame::fonts() const { return ui_.fonts(); }

ImDrawList* UiFrame::draw_list() { return ImGui::GetWindowDrawList(); }

// Opens a separate ImGui window named after the current one, so the same id in two screens stays
// apart. It takes the pointer even when its screen lets it through. Each call needs one
// end_area().
void UiFrame::begin_area(std::string_view id, Rect r, bool blocks_touch) {
  std::string name = ImGui::GetCurrentWindow()->Name;
  name += "/";
  name += id;
  ui_.open_window(name, r, true);
  if (blocks_touch) ui_.touch_building_.push_back(r);
}

void UiFrame::end_area() { ImGui::End(); }

void UiFrame::cursor_area(Rect r, CursorShape shape) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  // Later calls overwrite earlier ones, so the area declared last under the pointer decides the
  // shape.
  if (ImGui::IsWindowHovered() && r.contains(vec2(m.x, m.y))) ui_.frame_cursor_ = shape;
}

void UiFrame::control(std::string_view name, Rect r, bool blocks_touch) {
  // Only the part left in sight by the window's clipping (a scroll area) counts.
  if (ImGuiWindow* w = ImGui::GetCurrentWindowRead()) {
    const ImRect c = w->ClipRect;
    const vec2 a = glm::max(r.pos, vec2(c.Min.x, c.Min.y)), b = glm::min(r.end(), vec2(c.Max.x, c.Max.y));
    // A control at y 90 to 130 in a window clipped at y 100 is registered as 90 to 100. One that
    // merely touches the clip edge has no area left and is dropped.
    if (b.x <= a.x || b.y <= a.y) return;
    r = {a, b - a};
  }
  ui_.controls_building_.push_back({std::string(name), r, blocks_touch});
  if (blocks_touch) ui_.touch_building_.push_back(r);
}

// Holds the controls of every screen drawn earlier in this frame too, not just this screen's.
std::vector<Rect> UiFrame::controls_so_far() const {
  std::vector<Rect> out;
  out.reserve(ui_.controls_building_.size());
  for (const NamedControl& c : ui_.controls_building_) out.push_back(c.rect);
  return out;
}

void UiFrame::cover(Rect r) {
  if (alpha() > 0.0f && r.size.x > 0.0f && r.size.y > 0.0f) ui_.covers_building_.push_back(r);
}

// ---------------------------------------------------------------- Ui

Ui::Ui(const FontConfig& fc) {
  previous_current_ = g_current;
  g_current = this;
  // The caller's context is remembered here and made current again at the end, so building an
  // interface does not disturb another one.
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  // A null name stops ImGui from reading or writing its settings file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  // Lets ImGui emit draw commands with a vertex offset, so a draw list may outgrow 16-bit indices.
  // The renderer must apply that offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  fonts_.load(io.Fonts, fc);
  io.Fonts->Build();
  font_tex_ = std::make_shared<Texture>();
  font_tex_->filter = TextureFilter::Linear;
  font_tex_->repeat = false;
  font_tex_->srgb = false;
  // The id is the raw pointer of the texture object, which texture_for() compares against. Its
  // pixels are filled in later by font_texture().
  io.Fonts->SetTexID(static_cast<ImTextureID>(font_tex_.get()));
  if (ImFont* f = fonts_.get(FontStyle::Regular, 20)) io.FontDefault = f;
  ImGuiStyle& st = ImGui::GetStyle();
  st.WindowPadding = ImVec2(0, 0);
  st.WindowBorderSize = 0;
  st.WindowRounding = 0;
  st.AntiAliasedLinesUseTex = false;  // our own GL side draws lines as plain triangles
  if (prev) ImGui::SetCurrentContext(prev);
}

Ui::~Ui() {
  expire();
  // Screens may outlive the interface; clearing their pointer keeps their destructors from calling
  // into it.
  for (auto& w : screens_)
    if (Screen* s = w.get()) s->ui_ = nullptr;
  if (ImGui::GetCurrentContext() == ctx_) ImGui::SetCurrentContext(nullptr);
  ImGui::DestroyContext(ctx_);
  if (g_current == this) g_current = previous_current_;
}

Ui* Ui::current() { return g_current; }

const std::shared_ptr<Texture>& Ui::font_texture() {
  // Runs once, on first use. px points into the atlas's own memory, so the image is built before
  // ClearTexData() frees it.
  if (font_tex_->image() == nullptr) {
    ImGui::SetCurrentContext(ctx_);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    font_tex_->set_image(std::make_shared<Image>(Image::from_rgba(w, h, px)));
    // The atlas keeps its own copy only as long as it has to.
    ImGui::GetIO().Fonts->ClearTexData();
  }
  return font_tex_;
}

void Ui::attach(SceneTree& tree, Input& input, int order) {
  input_ = &input;
  // Screens that entered the tree before this interface existed join it now.
  std::vector<Node*> stack{tree.root()};
  // Walks the whole tree with an explicit stack; screens that already belong to an interface are
  // left alone.
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* s = dynamic_cast<Screen*>(n); s && !s->ui_) add_screen(s);
    for (const auto& c : n->children()) stack.push_back(c.get());
  }
  input.add_consumer(order, [this](const InputEvent& e) { return feed(e); }, this);
  Input* in = &input;
  SceneTree* t = &tree;
  // Frames run at the tree's frame_end, so events fed before then can reach the widgets in the
  // same frame.
  tree.frame_end.connect(this, [this, in, t] { frame(t->last_dt(), in->window_size()); });
}

// Returns true when the widgets take the event. Events the widgets don't take may be queued as
// well, since ImGui needs motion and outside presses to keep its own state right.
bool Ui::feed(const InputEvent& ev) {
  if (ev.emulated) return false;  // the touches themselves drive the pointer
  const bool captured = input_ && input_->mouse_mode() == MouseMode::Captured;
  if (captured && ev.is_mouse()) {
    // A captured pointer turns the camera: it hovers and clicks nothing here. Only the
    // release of a press the widgets took still comes through, so no button stays held.
    if (!mouse_captured_) {
      mouse_captured_ = true;
      // The pointer leaves, in its turn with the events before it.
      pending_.push_back(InputEvent::mouse_motion(vec2(-FLT_MAX), vec2(0.0f)));
    }
    // The release of any press the widgets saw still comes through, so no button stays held:
    // a press beside the controls that started a camera drag is released while captured, and a
    // button held down would keep every control from hovering or clicking after it. It goes on
    // to the camera unless the widgets took the press.
    const std::uint32_t bit = ev.button > 0 && ev.button < 32 ? (1u << ev.button) : 0u;
    if (ev.type == InputType::MouseButton && !ev.pressed && (down_buttons_ & bit)) {
      down_buttons_ &= ~bit;
      pending_.push_back(ev);
      const bool taken = (captured_buttons_ & bit) != 0;
      captured_buttons_ &= ~bit;
      return taken;
    }
    return false;
  }
  // The first mouse event after capture ends clears the flag, so the next capture makes the
  // pointer leave again.
  if (ev.is_mouse()) mouse_captured_ = false;
  switch (ev.type) {
    case InputType::MouseMotion:
      pending_.push_back(ev);
      return false;
    case InputType::MouseWheel:
      pending_.push_back(ev);
      return pointer_over_control(ev.position);
    case InputType::MouseButton: {
      pending_.push_back(ev);
      // One bit per button: button 1 gives 2, button 3 gives 8. Numbers outside 1 to 31 give 0 and
      // are not tracked.
      const std::uint32_t bit = ev.button > 0 && ev.button < 32 ? (1u << ev.button) : 0u;
      if (ev.pressed) down_buttons_ |= bit;
      else down_buttons_ &= ~bit;
      if (ev.pressed) {
        if (pointer_over_control(ev.position)) {
          captured_buttons_ |= bit;
          return true;
        }
        return false;
      }
      // A release follows its press, wherever the pointer is now: a press on a control dragged off
      // it is still taken, and one begun outside stays with the game.
      if (captured_buttons_ & bit) {
        captured_buttons_ &= ~bit;
        return true;
      }
      return false;
    }
    case InputType::TouchDown:
      if (pointer_finger_ >= 0 && !pointer_on_control_) {
        // The finger holding the pointer went down beside every control (the stick, a look
        // drag): a new finger takes the pointer over, so a button can be tapped meanwhile.
        pending_.push_back(InputEvent::touch(pointer_finger_, false, pointer_finger_pos_));
        // From here the old finger's drags and its real lift no longer match and are ignored, so
        // ImGui sees a single release for it.
        pointer_finger_ = -1;
      }
      // One finger at a time acts as the mouse. While it rests on a control, further fingers are
      // not queued. Touches are never claimed here; touch_blocked_at() tells others where not to
      // act.
      if (pointer_finger_ < 0) {
        pointer_finger_ = ev.finger;
        pointer_finger_pos_ = ev.position;
        pointer_on_control_ = pointer_over_control(ev.position);
        pending_.push_back(ev);
      }
      return false;
    case InputType::TouchDrag:
    case InputType::TouchUp:
      if (ev.finger == pointer_finger_) {
        pending_.push_back(ev);
        pointer_finger_pos_ = ev.position;
        if (ev.type == InputType::TouchUp) pointer_finger_ = -1;
      }
      return false;
    case InputType::FocusLost:
      pending_.push_back(ev);
      // With the press forgotten, a release that arrives later is not taken.
      captured_buttons_ = 0;
      pointer_finger_ = -1;
      return false;
    default:
      return false;
  }
}

void Ui::apply_input() {
  ImGuiIO& io = ImGui::GetIO();
  // A lifted finger leaves the pointer in place for one frame, so the release lands on its button;
  // then it moves away and nothing stays hovered.
  if (pointer_leave_) {
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    pointer_leave_ = false;
  }
  // One change of each button a frame, and no move after a button change, so that a press
  // and its release in the same frame still make a click (and land where they were meant).
  bool changed[5] = {false, false, false, false, false};
  bool any_changed = false;
  std::size_t i = 0;
  // Stops at the first event that must wait. With press and release queued together, the press is
  // applied this frame, the loop breaks at the release, and the next frame applies that.
  for (; i < pending_.size(); ++i) {
    const InputEvent& e = pending_[i];
    if (e.type == InputType::MouseMotion || e.type == InputType::TouchDrag) {
      if (any_changed) break;
      io.MousePos = ImVec2(e.position.x, e.position.y);
    } else if (e.type == InputType::MouseWheel) {
      // The wheel turns what lies under it.
      if (any_changed && (io.MousePos.x != e.position.x || io.MousePos.y != e.position.y)) break;
      io.MousePos = ImVec2(e.position.x, e.position.y);
      io.MouseWheel += e.wheel.y;
      io.MouseWheelH += e.wheel.x;
    } else if (e.type == InputType::MouseButton || e.type == InputType::TouchDown || e.type == InputType::TouchUp) {
      const int b = e.is_touch() ? 0 : imgui_button(e.button);
      if (b < 0) continue;
      if (changed[b]) break;
      // Two different buttons may change in one frame only at the same spot; otherwise the first
      // would appear to happen at the second's position.
      if (any_changed && (io.MousePos.x != e.position.x || io.MousePos.y != e.position.y)) break;
      io.MousePos = ImVec2(e.position.x, e.position.y);
      io.MouseDown[b] = e.pressed;
      changed[b] = true;
      any_changed = true;
      if (e.type == InputType::TouchUp) pointer_leave_ = true;
    } else if (e.type == InputType::FocusLost) {
      for (bool& d : io.MouseDown) d = false;
    }
  }
  // i is the first event not applied; it and those after it stay queued for the next frame.
  pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(i));
}

void Ui::frame(double dt, vec2 size) {
  begin_frame(dt, size);
  draw_screens();
  end_frame();
}

void Ui::begin_frame(double dt, vec2 size) {
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
  // ImGui needs a positive time step, so a dt of 0 becomes 0.0001 s.
  io.DeltaTime = float(std::max(dt, 1e-4));
  // Must come before NewFrame(), which reads the mouse state set here.
  apply_input();
  frame_textures_.clear();
  frame_cursor_.reset();
  window_order_.clear();
  controls_building_.clear();
  touch_building_.clear();
  covers_building_.clear();
  display_size_ = vec2(io.DisplaySize.x, io.DisplaySize.y);
  ImGui::NewFrame();
  in_frame_ = true;
}

void Ui::open_window(const std::string& name, Rect r, bool inputs) {
  ImGui::SetNextWindowPos(ImVec2(r.pos.x, r.pos.y));
  ImGui::SetNextWindowSize(ImVec2(r.size.x, r.size.y));
  ImGuiWindowFlags flags = BASE_FLAGS;
  if (!inputs) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin(name.c_str(), nullptr, flags);
  // Begin order is kept because order_windows() stacks by it: an area opened inside a screen comes
  // after the screen and so lies above it.
  window_order_.push_back(ImGui::GetCurrentWindow());
}

void Ui::draw_screens() {
  const vec2 size(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
  for (Screen* s : screens_in_order()) {
    // A skipped screen opens no window, so it registers no controls and takes no pointer.
    if (!s->is_visible_in_tree() || s->opacity() <= 0.0f) continue;
    drawing_ = s;
    // The sequence number stays fixed while the screen is joined, so ImGui finds the same window,
    // with its state, each frame.
    const std::string name = "##screen" + std::to_string(s->sequence());
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(s->opacity(), 0.0f, 1.0f));
    open_window(name, {vec2(0.0f), size}, s->blocks_pointer());
    if (s->dim().a > 0.0f) {
      Color c = s->dim();
      // This colour conversion ignores the style alpha pushed above, so opacity is applied by
      // hand: a dim of 0.6 at opacity 0.5 draws at 0.3.
      c.a *= s->opacity();
      covers_building_.push_back({vec2(0.0f), size});
      ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(size.x, size.y),
                                                ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)));
    }
    UiFrame f(*this, s, size);
    // draw() must close every area it opens, as the End() below closes whichever window is
    // current.
    s->draw(f);
    ImGui::End();
    ImGui::PopStyleVar();
    drawing_ = nullptr;
  }
}

void Ui::order_windows() {
  // Each call puts its window on top of all others, so the one opened last ends up frontmost.
  for (ImGuiWindow* w : window_order_) ImGui::BringWindowToDisplayFront(w);
  // Pop-ups and tooltips stay above every screen.
  ImGuiContext& g = *ctx_;
  // Gathered first because raising a window reorders g.Windows, which must not change during the
  // loop over it.
  std::vector<ImGuiWindow*> tops;
  for (ImGuiWindow* w : g.Windows)
    if (w->Flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) tops.push_back(w);
  for (ImGuiWindow* w : tops) ImGui::BringWindowToDisplayFront(w);
}

void Ui::end_frame() {
  if (!in_frame_) return;
  ImGui::SetCurrentContext(ctx_);
  order_windows();
  ImGui::Render();
  in_frame_ = false;
  has_frame_ = true;
  ++frames_;
  controls_.swap(controls_building_);
  touch_blocks_.swap(touch_building_);
  covers_.swap(covers_building_);
  // Draw commands hold raw texture pointers, so the textures stay owned here until the next frame
  // has been rendered.
  drawn_textures_ = std::move(frame_textures_);
  frame_textures_.clear();
  if (input_) input_->set_control_cursor(mouse_captured_ ? std::nullopt : frame_cursor_);
  input_rects_.clear();
  // NoInputs includes NoMouseInputs, so screens that let the pointer through are left out, while a
  // blocking screen adds the full display.
  for (ImGuiWindow* w : ctx_->Windows) {
    // Scroll areas count too: one may lie on a canvas that lets the pointer through.
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoMouseInputs)) continue;
    input_rects_.push_back(window_rect(w));
  }
}

// Null before the first finished frame. The caller's context is restored.
ImDrawData* Ui::draw_data() const {
  if (!has_frame_) return nullptr;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx_);
  ImDrawData* d = ImGui::GetDrawData();
  ImGui::SetCurrentContext(prev);
  return d;
}

void Ui::add_screen(Screen* s) {
  if (!s || s->ui_ == this) return;
  s->ui_ = this;
  // A screen that leaves and rejoins gets a new number, so it comes after its equals in layer and
  // order.
  s->seq_ = next_seq_++;
  screens_.push_back(Weak<Screen>(s));
}

void Ui::remove_screen(Screen* s) {
  std::erase_if(screens_, [s](const Weak<Screen>& w) { return w.same(s) || w.gone(); });
  if (s && s->ui_ == this) s->ui_ = nullptr;
}

std::vector<Screen*> Ui::screens_in_order() const {
  std::vector<Screen*> out;
  for (const auto& w : screens_)
    if (Screen* s = w.get()) out.push_back(s);
  // Back to front: layer first, then order, then sequence. Layer 0 with order 9 still lies below
  // layer 1 with order 0.
  std::stable_sort(out.begin(), out.end(), [](const Screen* a, const Screen* b) {
    if (a->layer() != b->layer()) return a->layer() < b->layer();
    if (a->order() != b->order()) return a->order() < b->order();
    return a->sequence() < b->sequence();
  });
  return out;
}

ImTextureID Ui::texture_id(const std::shared_ptr<Texture>& t) {
  if (!t) return nullptr;
  // Keeps the texture alive even if the widget's caller drops it before the frame is drawn.
  frame_textures_.push_back(t);
  return static_cast<ImTextureID>(t.get());
}

// Resolves ids from the last finished frame's draw data; an id not used there gives null.
std::shared_ptr<Texture> Ui::texture_for(ImTextureID id) {
  if (id == static_cast<ImTextureID>(font_tex_.get())) return font_texture();
  for (const auto& t : drawn_textures_)
    if (static_cast<ImTextureID>(t.get()) == id) return t;
  return nullptr;
}

bool Ui::covered(const Rect& r) const {
  // Any overlap counts, but shared edges do not: a rectangle ending at x 100 is not covered by one
  // starting at x 100.
  for (const Rect& c : covers_)
    if (r.pos.x < c.end().x && c.pos.x < r.end().x && r.pos.y < c.end().y && c.pos.y < r.end().y) return true;
  return false;
}

bool Ui::pointer_over_control(vec2 pos) const {
  for (const Rect& r : input_rects_)
    if (r.contains(pos)) return true;
  return false;
}

// Narrower than pointer_over_control(): only areas and controls registered with blocks_touch
// count, so the empty part of a screen does not stop a touch.
bool Ui::touch_blocked_at(vec2 pos) const {
  for (const Rect& r : touch_blocks_)
    if (r.contains(pos)) return true;
  return false;
}

std::optional<Rect> Ui::control_rect(std::string_view name) const {
  // The one drawn last lies on top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (it->name == name) return it->rect;
  return std::nullopt;
}

std::vector<std::string> Ui::control_names() const {
  std::vector<std::string> out;
  for (const auto& c : controls_) out.push_back(c.name);
  return out;
}

bool Ui::click_control(std::string_view name, Input& input) const {
  auto r = control_rect(name);
  if (!r) return false;
  // The centre of the part left in sight, since control() stored the clipped rectangle.
  const vec2 p = r->center();
  input.post(InputEvent::mouse_motion(p, p - input.mouse_position()));
  // Posted through Input like real events, so feed() sees them; apply_input() then spreads press
  // and release over two frames.
  input.post(InputEvent::mouse_button(MOUSE_LEFT, true, p));
  input.post(InputEvent::mouse_button(MOUSE_LEFT, false, p));
  return true;
}

bool Ui::touch_control(std::string_view name, Input& input) const {
  auto r = control_rect(name);
  if (!r) return false;
  const vec2 p = r->center();
  // Takes the lowest finger number not in use, so touches already held go on undisturbed: with 0
  // and 1 down it uses 2.
  int finger = 0;
  while (input.is_touch_down(finger)) ++finger;
  input.post(InputEvent::touch(finger, true, p));
  input.post(InputEvent::touch(finger, false, p));
  return true;
}

}  // namespace lum
