/*
 * Turns ImGui draw data into GL calls, either straight onto the bound framebuffer or through a
 * kept layer that is blended over it. render() first compares the frame with the bytes of the
 * previous one, which also uploads textures that changed, and picks the path from the result.
 * draw_lists() serves both paths; when it fills the layer it also records which tiles were
 * touched, so that blend_layer() covers only those. The stored bytes, the layer and its rectangles
 * have to describe the same frame, and layer_ok_ says whether they do.
 */
#include "engine/ui/gl/ui_gl.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gl/gl_program.h"
#include "engine/render/render_server.h"

namespace lum {

namespace {

const char* VS = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

const char* FS = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_color * texture(u_tex, v_uv); }
)";

// The kept layer over the frame, pixel for pixel; a_pos in framebuffer pixels.
const char* LAYER_VS = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
uniform vec2 u_size;
void main() { gl_Position = vec4(a_pos / u_size * 2.0 - 1.0, 0.0, 1.0); }
)";

// texelFetch reads the texel with the fragment's own pixel coordinates, without filtering, so the
// layer must have the framebuffer's size and the viewport must start at 0,0.
const char* LAYER_FS = R"(#version 330 core
uniform sampler2D u_layer;
out vec4 o_color;
void main() { o_color = texelFetch(u_layer, ivec2(gl_FragCoord.xy), 0); }
)";

constexpr int TILE = 32;

// Marks the tiles each triangle of a command can touch: its bounds, within the command's clip
// rectangle (framebuffer pixels, rows top down), a pixel wider each side.
void mark_tiles(std::vector<unsigned char>& tiles, int tw, int th, const ImDrawList& cl, const ImDrawCmd& cmd,
                float L, float T, float sx, float sy, float cx0, float cy0, float cx1, float cy1) {
  // Indices count from the command's VtxOffset, just as the base vertex does in the draw call.
  const ImDrawVert* v = cl.VtxBuffer.Data + cmd.VtxOffset;
  const ImDrawIdx* idx = cl.IdxBuffer.Data + cmd.IdxOffset;
  for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
    const ImVec2 a = v[idx[i]].pos, b = v[idx[i + 1]].pos, c = v[idx[i + 2]].pos;
    const float x0 = std::max((std::min({a.x, b.x, c.x}) - L) * sx, cx0);
    const float x1 = std::min((std::max({a.x, b.x, c.x}) - L) * sx, cx1);
    const float y0 = std::max((std::min({a.y, b.y, c.y}) - T) * sy, cy0);
    const float y1 = std::min((std::max({a.y, b.y, c.y}) - T) * sy, cy1);
    if (x1 < x0 || y1 < y0) continue;
    // Bounds from 33.5 to 63.2 widen to 32 and 65, which marks tiles 1 and 2. The clamps keep the
    // indices inside the grid for shapes that reach past the framebuffer.
    const int tx0 = std::max(0, int(std::floor(x0)) - 1) / TILE, tx1 = std::min(tw - 1, (int(std::ceil(x1)) + 1) / TILE);
    const int ty0 = std::max(0, int(std::floor(y0)) - 1) / TILE, ty1 = std::min(th - 1, (int(std::ceil(y1)) + 1) / TILE);
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) tiles[std::size_t(ty) * std::size_t(tw) + std::size_t(tx)] = 1;
  }
}

// Covers the marked tiles with rectangles that do not overlap (a pixel blended twice would
// darken): runs along each row, a run joined to the one above when they match. Two triangles
// each, in GL's pixel coordinates (rows bottom up).
void make_rects(const std::vector<unsigned char>& tiles, int tw, int th, int fb_w, int fb_h, std::vector<float>& out) {
  // In tiles, with x1 and y1 exclusive. `open` holds the runs that end at the row above and can
  // still grow.
  struct Run { int x0, x1, y0, y1; };
  std::vector<Run> runs, open;
  for (int ty = 0; ty < th; ++ty) {
    std::vector<Run> row;
    for (int tx = 0; tx < tw;) {
      if (!tiles[std::size_t(ty) * std::size_t(tw) + std::size_t(tx)]) {
        ++tx;
        continue;
      }
      int e = tx;
      while (e < tw && tiles[std::size_t(ty) * std::size_t(tw) + std::size_t(e)]) ++e;
      row.push_back({tx, e, ty, ty + 1});
      tx = e;
    }
    // A run takes over the top of the open one with the same ends. With tiles 2 to 4 marked in
    // rows 0 and 1, the second row's run {2, 5, 1, 2} becomes {2, 5, 0, 2} and the first leaves
    // `open`, so the area is not emitted twice.
    for (Run& r : row) {
      for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->x0 == r.x0 && it->x1 == r.x1 && it->y1 == ty) {
          r.y0 = it->y0;
          open.erase(it);
          break;
        }
      }
    }
    // Whatever is still open found no match in this row and is finished.
    for (const Run& o : open) runs.push_back(o);
    open = std::move(row);
  }
  for (const Run& o : open) runs.push_back(o);
  out.clear();
  for (const Run& r : runs) {
    // The last column and row may be cut by the framebuffer's edge. At a height of 100, tile row 3
    // spans 96 to 128 from the top; it is cut at 100 and flipped to 0 to 4 from the bottom.
    const float x0 = float(r.x0 * TILE), x1 = float(std::min(fb_w, r.x1 * TILE));
    const float y0 = float(fb_h - std::min(fb_h, r.y1 * TILE)), y1 = float(fb_h - r.y0 * TILE);
    out.insert(out.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
  }
}

// Appends bytes to a kept copy while they match it; from the first difference on, replaces it.
struct Compare {
  // A reference to the caller's buffer: comparing a frame also stores it, ready for the next
  // comparison.
  std::vector<unsigned char>& kept;
  std::size_t pos = 0;
  bool same = true;
  void put(const void* p, std::size_t n) {
    if (same && pos + n <= kept.size() && std::memcmp(kept.data() + pos, p, n) == 0) {
      pos += n;
      return;
    }
    // The bytes before pos matched and stay; the old tail is dropped once, and every later put()
    // just appends.
    if (same) {
      same = false;
      kept.resize(pos);
    }
    const auto* b = static_cast<const unsigned char*>(p);
    kept.insert(kept.end(), b, b + n);
    pos += n;
  }
  // Compares raw bytes, so T should be plain data without padding, whose stray values would read
  // as a change.
  template <class T>
  void put(const T& v) {
    put(&v, sizeof(T));
  }
  // Call it after the last put(). A frame that is only a shorter prefix of the kept one matches
  // everywhere: 80 equal bytes against 100 kept are caught here, and the 20 left over are cut off.
  bool done() {
    if (pos != kept.size()) {
      same = false;
      kept.resize(pos);
    }
    return same;
  }
};

}  // namespace

// Each program is checked on its own: without the first, render() draws nothing; without the
// second, ensure_layer() fails and frames are drawn directly.
UiGlRenderer::UiGlRenderer() {
  program_ = link_gl_program(VS, FS, "interface");
  if (!program_) return;
  loc_proj_ = glGetUniformLocation(program_, "u_proj");
  loc_tex_ = glGetUniformLocation(program_, "u_tex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array records this binding, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
  // Normalised: the four colour bytes reach the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));
  glBindVertexArray(0);

  blend_program_ = link_gl_program(LAYER_VS, LAYER_FS, "interface layer");
  if (!blend_program_) return;
  loc_size_ = glGetUniformLocation(blend_program_, "u_size");
  loc_layer_ = glGetUniformLocation(blend_program_, "u_layer");
  glGenVertexArrays(1, &blend_vao_);
  glGenBuffers(1, &blend_vbo_);
  glBindVertexArray(blend_vao_);
  glBindBuffer(GL_ARRAY_BUFFER, blend_vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

// A named type rather than a lambda, so that installed() can find it again inside the
// std::function. `ui` is used only after `life` shows that the interface still exists; `self` has
// no such check and depends on the destructor calling uninstall().
struct UiGlRenderer::Hook {
  UiGlRenderer* self;
  Ui* ui;
  std::weak_ptr<ObjectLife> life;
  void operator()(int w, int h) const {
    auto l = life.lock();
    if (l && l->self) self->render(*ui, w, h);
  }
};

void UiGlRenderer::install(Ui& ui) {
  render_server().interface_hook = Hook{this, &ui, ui.life()};
  render_server().interface_covers = [u = &ui, life = std::weak_ptr<ObjectLife>(ui.life())](vec2 lo, vec2 hi) {
    if (life.expired()) return false;
    // Turns fractions into interface units: on a 1000 by 500 display, lo (0.5, 0.5) and hi (0.75,
    // 0.6) give a rectangle at (500, 250) of size (250, 50).
    const vec2 s = u->display_size();
    return u->covered(Rect{lo * s, (hi - lo) * s});
  };
}

// target() gives null for an empty function or another kind of callable; the comparison of self
// then tells this renderer from a second one.
bool UiGlRenderer::installed() const {
  const Hook* h = render_server().interface_hook.target<Hook>();
  return h && h->self == this;
}

void UiGlRenderer::uninstall() {
  // Only our own hook: another one put there since stays.
  if (installed()) {
    render_server().interface_hook = nullptr;
    render_server().interface_covers = nullptr;
  }
}

// The hook goes first, since it holds a pointer to this object. Deleting the GL objects needs the
// context to be current.
UiGlRenderer::~UiGlRenderer() {
  uninstall();
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  if (layer_fbo_) glDeleteFramebuffers(1, &layer_fbo_);
  if (layer_tex_) glDeleteTextures(1, &layer_tex_);
  if (blend_vbo_) glDeleteBuffers(1, &blend_vbo_);
  if (blend_vao_) glDeleteVertexArrays(1, &blend_vao_);
  if (blend_program_) glDeleteProgram(blend_program_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

// Returns the GL texture for an interface texture id, uploading it if its version moved on, or 0
// when there is no image; draw_lists() skips commands that get 0.
unsigned int UiGlRenderer::texture_for(Ui& ui, void* id) {
  std::shared_ptr<Texture> src = ui.texture_for(id);
  if (!src || !src->image() || src->image()->empty()) return 0;
  Tex& t = textures_[id];
  if (t.source.lock() != src) {
    // Another texture now lives at this address: start afresh.
    t.version = 0;
    t.source = src;
  }
  if (!t.id) glGenTextures(1, &t.id);
  if (t.version != src->version()) {
    const Image& img = *src->image();
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.data().data());
    // GL's default minifying filter expects mipmaps, so a texture without them must be given
    // another. Filter and wrap are set only along with an upload: changing them shows once the
    // version changes too.
    const bool mip = src->filter == TextureFilter::LinearMipmap;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint minf = src->filter == TextureFilter::Nearest ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, src->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = src->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.version = src->version();
    uploaded_ = true;
  }
  return t.id;
}

// Tells whether this frame would look like the last one, and leaves last_ holding this one. The
// walk goes on after a difference, because the copy must be complete and every texture brought up
// to date.
bool UiGlRenderer::same_as_last(Ui& ui, const ImDrawData& dd, int fb_w, int fb_h) {
  uploaded_ = false;
  Compare c{last_};
  c.put(fb_w);
  c.put(fb_h);
  c.put(dd.DisplayPos);
  c.put(dd.DisplaySize);
  c.put(dd.CmdListsCount);
  for (int n = 0; n < dd.CmdListsCount; ++n) {
    const ImDrawList* cl = dd.CmdLists[n];
    // Sizes go ahead of the contents, so that the same bytes divided differently between buffers
    // do not pass as equal.
    c.put(cl->VtxBuffer.Size);
    c.put(cl->IdxBuffer.Size);
    c.put(cl->CmdBuffer.Size);
    c.put(cl->VtxBuffer.Data, std::size_t(cl->VtxBuffer.Size) * sizeof(ImDrawVert));
    c.put(cl->IdxBuffer.Data, std::size_t(cl->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : cl->CmdBuffer) {
      c.put(cmd.ClipRect);
      c.put(cmd.TextureId);
      c.put(cmd.VtxOffset);
      c.put(cmd.IdxOffset);
      c.put(cmd.ElemCount);
      c.put(cmd.UserCallback);
      c.put(cmd.UserCallbackData);
      // Uploads what changed; a new version or another texture at the id is a changed frame.
      const unsigned int tex = cmd.UserCallback ? 0u : texture_for(ui, cmd.GetTexID());
      c.put(tex);
    }
  }
  // done() has to come first: were it skipped by the short circuit, the tail of a longer earlier
  // frame would stay in last_. uploaded_ catches new pixels under an unchanged GL name, which the
  // bytes cannot show.
  return c.done() && !uploaded_;
}

// Makes or resizes the layer. When the size already fits it binds nothing; otherwise the
// framebuffer binding has changed on return, even after a failure past the program check, so the
// caller binds what it needs in either case.
bool UiGlRenderer::ensure_layer(int fb_w, int fb_h) {
  if (layer_fbo_ && layer_w_ == fb_w && layer_h_ == fb_h) return true;
  if (!blend_program_) return false;
  if (!layer_tex_) glGenTextures(1, &layer_tex_);
  glBindTexture(GL_TEXTURE_2D, layer_tex_);
  // New storage has undefined contents. The size is part of the compared data, so a resize also
  // counts as a changed frame and the layer is cleared and redrawn.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fb_w, fb_h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (!layer_fbo_) glGenFramebuffers(1, &layer_fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer_tex_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &layer_fbo_);
    layer_fbo_ = 0;
    return false;
  }
  layer_w_ = fb_w;
  layer_h_ = fb_h;
  return true;
}

void UiGlRenderer::blend_layer(unsigned int target, int fb_w, int fb_h) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, fb_w, fb_h);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // The layer is premultiplied: over the frame, it equals drawing its shapes there one by one.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(blend_program_);
  glUniform2f(loc_size_, float(fb_w), float(fb_h));
  glUniform1i(loc_layer_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, layer_tex_);
  glBindVertexArray(blend_vao_);
  // Uses the rectangles left in blend_vbo_ by the last draw_lists() with mark set; an interface
  // that drew nothing has zero vertices here.
  glDrawArrays(GL_TRIANGLES, 0, blend_verts_);
  glBindVertexArray(0);
  glUseProgram(0);
}

void UiGlRenderer::render(Ui& ui, int fb_w, int fb_h) {
  ImDrawData* dd = ui.draw_data();
  drawn_ = Drawn::nothing;
  if (!program_ || !dd || fb_w <= 0 || fb_h <= 0 || dd->DisplaySize.x <= 0 || dd->DisplaySize.y <= 0) return;
  // Read before anything binds the layer, as the result must end up in the framebuffer the caller
  // had bound.
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const bool changed = !same_as_last(ui, *dd, fb_w, fb_h);
  if (changed) {
    layer_ok_ = false;
    ++changed_run_;
  } else {
    changed_run_ = 0;
  }
  // For frames A A B C C C with the layer on: A is drawn into the layer, then kept; B is a first
  // change and redraws it; C is a second change in a row and goes direct; the next C matches but
  // finds no valid layer and redraws it; the last one is kept.
  if (!layer_on_ || (changed && changed_run_ > 1)) {
    // Changing frame after frame (an animation): straight over the frame, as the layer would
    // cost each of them a clear and a blend more.
    draw_lists(ui, dd, fb_w, fb_h, false);
    drawn_ = Drawn::direct;
  } else if (layer_ok_) {
    blend_layer(GLuint(target), fb_w, fb_h);
    drawn_ = Drawn::layer_kept;
  } else if (ensure_layer(fb_w, fb_h)) {
    // Needed even after ensure_layer(), which returns early without binding when the size fits.
    // The scissor test goes off because glClear obeys it, and the clear is to transparent black so
    // that untouched pixels leave the frame as it is.
    glBindFramebuffer(GL_FRAMEBUFFER, layer_fbo_);
    glViewport(0, 0, fb_w, fb_h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_lists(ui, dd, fb_w, fb_h, true);
    layer_ok_ = true;
    blend_layer(GLuint(target), fb_w, fb_h);
    drawn_ = Drawn::layer_redrawn;
  } else {
    // ensure_layer() may have moved the binding before it failed.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    draw_lists(ui, dd, fb_w, fb_h, false);
    drawn_ = Drawn::direct;
  }
  glDisable(GL_SCISSOR_TEST);
  // Pictures the interface no longer holds (a map of an earlier scene) free their GL side.
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Draws the lists into the bound framebuffer; with `mark`, notes the tiles they touch and makes
// the rectangles the layer is blended through.
void UiGlRenderer::draw_lists(Ui& ui, const ImDrawData* dd, int fb_w, int fb_h, bool mark) {
  const float sx = float(fb_w) / dd->DisplaySize.x, sy = float(fb_h) / dd->DisplaySize.y;

  glViewport(0, 0, fb_w, fb_h);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that the cleared layer ends up premultiplied. White at alpha 0.5
  // leaves 0.5 in both colour and alpha; blended over a frame value of 0.4 that gives 0.5 + 0.4 *
  // 0.5 = 0.7, the same as drawing it directly.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  const float L = dd->DisplayPos.x, R = dd->DisplayPos.x + dd->DisplaySize.x;
  const float T = dd->DisplayPos.y, B = dd->DisplayPos.y + dd->DisplaySize.y;
  // Column by column: maps L to -1 and R to 1, and T to 1 and B to -1, since interface rows run
  // downwards.
  const float proj[16] = {2.0f / (R - L), 0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0,
                          (R + L) / (L - R), (T + B) / (B - T), 0, 1};
  glUniformMatrix4fv(loc_proj_, 1, GL_FALSE, proj);
  glUniform1i(loc_tex_, 0);
  glActiveTexture(GL_TEXTURE0);
  // Rounded up so that a partial tile at the edge counts: 1920 by 1080 gives 60 by 34.
  const int tw = (fb_w + TILE - 1) / TILE, th = (fb_h + TILE - 1) / TILE;
  if (mark) tiles_.assign(std::size_t(tw) * std::size_t(th), 0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);

  for (int n = 0; n < dd->CmdListsCount; ++n) {
    const ImDrawList* cl = dd->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cl->VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)), cl->VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cl->IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)),
                 cl->IdxBuffer.Data, GL_STREAM_DRAW);
    for (int c = 0; c < cl->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = cl->CmdBuffer[c];
      if (cmd.UserCallback) continue;
      const float x0 = (cmd.ClipRect.x - L) * sx, y0 = (cmd.ClipRect.y - T) * sy;
      const float x1 = (cmd.ClipRect.z - L) * sx, y1 = (cmd.ClipRect.w - T) * sy;
      // An empty or inverted clip rectangle draws nothing, and a negative size would be a GL error
      // in glScissor.
      if (x1 <= x0 || y1 <= y0) continue;
      const GLuint tex = texture_for(ui, cmd.GetTexID());
      if (!tex) continue;
      // Placed after all the skips, so only commands that are really drawn mark tiles.
      if (mark) mark_tiles(tiles_, tw, th, *cl, cmd, L, T, sx, sy, x0, y0, x1, y1);
      glBindTexture(GL_TEXTURE_2D, tex);
      // GL measures the scissor box from the bottom: at a height of 1080, a clip from 100 to 300
      // starts at 780 and is 200 high.
      glScissor(GLint(x0), GLint(float(fb_h) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
      // The base vertex lets 16-bit indices reach vertices beyond 65535 in a long list; the index
      // offset is in bytes.
      glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               (void*)(std::uintptr_t(cmd.IdxOffset) * sizeof(ImDrawIdx)), GLint(cmd.VtxOffset));
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
  if (mark) {
    // Two floats make a vertex. The buffer stays in place for all the later frames that reuse the
    // layer.
    make_rects(tiles_, tw, th, fb_w, fb_h, rects_);
    blend_verts_ = int(rects_.size() / 2);
    glBindBuffer(GL_ARRAY_BUFFER, blend_vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rects_.size() * sizeof(float)), rects_.data(), GL_STATIC_DRAW);
  }
}

}  // namespace lum
