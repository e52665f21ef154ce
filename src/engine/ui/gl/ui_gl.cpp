#include "engine/ui/gl/ui_gl.h"

#include <epoxy/gl.h>
#include <imgui.h>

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

}  // namespace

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));
  glBindVertexArray(0);
}

struct UiGlRenderer::Hook {
  UiGlRenderer* self;
  Ui* ui;
  std::weak_ptr<ObjectLife> life;
  void operator()(int w, int h) const {
    auto l = life.lock();
    if (l && l->self) self->render(*ui, w, h);
  }
};

void UiGlRenderer::install(Ui& ui) { render_server().interface_hook = Hook{this, &ui, ui.life()}; }

bool UiGlRenderer::installed() const {
  const Hook* h = render_server().interface_hook.target<Hook>();
  return h && h->self == this;
}

void UiGlRenderer::uninstall() {
  // Only our own hook: another one put there since stays.
  if (installed()) render_server().interface_hook = nullptr;
}

UiGlRenderer::~UiGlRenderer() {
  uninstall();
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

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
    const bool mip = src->filter == TextureFilter::LinearMipmap;
    if (mip) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint minf = src->filter == TextureFilter::Nearest ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minf);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, src->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = src->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.version = src->version();
  }
  return t.id;
}

void UiGlRenderer::render(Ui& ui, int fb_w, int fb_h) {
  ImDrawData* dd = ui.draw_data();
  if (!program_ || !dd || fb_w <= 0 || fb_h <= 0 || dd->DisplaySize.x <= 0 || dd->DisplaySize.y <= 0) return;
  const float sx = float(fb_w) / dd->DisplaySize.x, sy = float(fb_h) / dd->DisplaySize.y;

  glViewport(0, 0, fb_w, fb_h);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  const float L = dd->DisplayPos.x, R = dd->DisplayPos.x + dd->DisplaySize.x;
  const float T = dd->DisplayPos.y, B = dd->DisplayPos.y + dd->DisplaySize.y;
  const float proj[16] = {2.0f / (R - L), 0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0,
                          (R + L) / (L - R), (T + B) / (B - T), 0, 1};
  glUniformMatrix4fv(loc_proj_, 1, GL_FALSE, proj);
  glUniform1i(loc_tex_, 0);
  glActiveTexture(GL_TEXTURE0);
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
      if (x1 <= x0 || y1 <= y0) continue;
      const GLuint tex = texture_for(ui, cmd.GetTexID());
      if (!tex) continue;
      glBindTexture(GL_TEXTURE_2D, tex);
      glScissor(GLint(x0), GLint(float(fb_h) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
      glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               (void*)(std::uintptr_t(cmd.IdxOffset) * sizeof(ImDrawIdx)), GLint(cmd.VtxOffset));
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glUseProgram(0);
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

}  // namespace lum
