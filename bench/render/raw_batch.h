#pragma once
// What the rendered benchmarks share: the raw batch they measure against, the clocks, and the
// interleaved runner. The raw batch is 5,000 tapered cylinders (200,000 triangles)
// pre-transformed into one indexed buffer and drawn with a trivial shader at 1280x720: what the
// machine's GL costs for that many triangles with nothing of ours in the way. Every figure is
// quoted as a ratio to it, drawn in the same process and in turn with the scene measured, so
// that a loaded machine slows both alike.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/gl/gl_clock.h"
#include "engine/render/primitives.h"

namespace lum::bench {

constexpr int RAW_W = 1280, RAW_H = 720;
constexpr int RAW_COLS = 100, RAW_ROWS = 50;

// One shape for every instance: a tapered cylinder of 10 sides with caps, 40 triangles,
// coloured bottom to top.
inline std::shared_ptr<Mesh> raw_shape() {
  static std::shared_ptr<Mesh> m = [] {
    auto mesh = make_cylinder_mesh(0.35f, 0.2f, 0.9f, 10, true);
    for (Surface& s : mesh->surfaces) {
      for (std::size_t i = 0; i < s.positions.size(); ++i) {
        float t = s.positions[i].y / 0.9f + 0.5f;
        s.colors[i] = Color(0.3f + 0.5f * t, 0.5f - 0.2f * t, 0.2f, 0.0f);
      }
    }
    mesh->changed();
    return mesh;
  }();
  return m;
}

inline Transform3D raw_instance_transform(int x, int z) {
  Transform3D t;
  float a = float((x * 7 + z * 13) % 17) * 0.37f;
  t.basis = mat3(glm::rotate(mat4(1.0f), a, vec3(0, 1, 0)));
  t.origin = vec3((float(x) - RAW_COLS * 0.5f) * 1.0f, 0.45f, (float(z) - RAW_ROWS * 0.5f) * 1.0f);
  return t;
}

inline Color raw_instance_color(int x, int z) {
  return Color(0.8f + 0.2f * float(x % 3) / 2.0f, 0.8f + 0.2f * float(z % 4) / 3.0f, 1.0f, 1.0f);
}

inline Transform3D raw_camera_transform() { return Transform3D::looking_at(vec3(0, 42, 38), vec3(0, 0, 2)); }

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Processor time of the whole process (the rasteriser's threads included), in ms.
inline double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Processor time of the thread that drives GL, in ms: the calling thread, with Mesa's own GL
// thread when the driver's work runs there.
inline double thread_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6 + gl_thread_ms();
}

// Built once and kept: the scene benchmarks draw it between their own frames.
struct RawBatch {
  GLuint prog = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, color = 0, depth = 0;
  GLsizei count = 0;
  mat4 vp{1.0f};

  static GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
  }

  RawBatch() {
    // Every instance's triangles in world space, in one buffer.
    struct V {
      vec3 p;
      vec4 c;
    };
    std::vector<V> verts;
    std::vector<std::uint32_t> idx;
    const Surface& s = raw_shape()->surfaces[0];
    for (int z = 0; z < RAW_ROWS; ++z) {
      for (int x = 0; x < RAW_COLS; ++x) {
        Transform3D t = raw_instance_transform(x, z);
        Color ic = raw_instance_color(x, z);
        auto base = std::uint32_t(verts.size());
        for (std::size_t i = 0; i < s.positions.size(); ++i) verts.push_back({t.xform(s.positions[i]), s.colors[i] * ic});
        for (std::uint32_t i : s.indices) idx.push_back(base + i);
      }
    }
    count = GLsizei(idx.size());
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec4 c; uniform mat4 vp; out vec4 vc;
void main() { vc = c; gl_Position = vp * vec4(p, 1.0); })";
    const char* fs = R"(#version 330 core
in vec4 vc; out vec4 o; void main() { o = vec4(vc.rgb, 1.0); })";
    prog = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V)), verts.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(sizeof(vec3)));
    glBindVertexArray(0);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, RAW_W, RAW_H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, RAW_W, RAW_H);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    vp = glm::perspective(deg_to_rad(60.0f), float(RAW_W) / float(RAW_H), 0.05f, 200.0f) *
         raw_camera_transform().affine_inverse().to_mat4();
  }

  // With `triangles` false only the clear and the wait: the fixed cost of a frame on this GL.
  void draw(bool triangles = true) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, RAW_W, RAW_H);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glUseProgram(prog);
    glUniformMatrix4fv(glGetUniformLocation(prog, "vp"), 1, GL_FALSE, &vp[0][0]);
    glClearColor(0.5f, 0.6f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vao);
    if (triangles) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

inline RawBatch& raw_batch() {
  static RawBatch r;
  return r;
}

// One frame's three clocks.
struct FrameTimes {
  std::vector<double> wall, main, cpu;
  void clear() {
    wall.clear();
    main.clear();
    cpu.clear();
  }
};

// Times one frame, closed by glFinish so that the rasteriser's work counts where it was asked for.
inline void time_one(const std::function<void()>& frame, FrameTimes* into = nullptr) {
  double c0 = cpu_ms(), m0 = thread_ms();
  auto t0 = std::chrono::steady_clock::now();
  frame();
  glFinish();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (into) {
    into->wall.push_back(ms);
    into->main.push_back(thread_ms() - m0);
    into->cpu.push_back(cpu_ms() - c0);
  }
}

// Cases measured in turn with the raw batch: each round sets every case up, warms it with a few
// frames and times a short run of it, then a run of the raw batch. Rounds repeat, so that every
// case and the yardstick see the same moments of a shared machine's load.
struct Case {
  std::string name;
  std::function<void()> setup;  // untimed, before each of the case's runs
  std::function<void()> frame;
  std::function<void()> after;  // untimed, after each timed run (read statistics here)
  FrameTimes times;
};

struct Interleaved {
  int rounds = 6, run = 5, warmup = 2;
  FrameTimes raw;

  void measure(std::vector<Case>& cases) {
    for (int i = 0; i < warmup; ++i) time_one([] { raw_batch().draw(); });
    for (int r = 0; r < rounds; ++r) {
      for (Case& c : cases) {
        if (c.setup) c.setup();
        for (int i = 0; i < warmup; ++i) time_one(c.frame);
        for (int i = 0; i < run; ++i) time_one(c.frame, &c.times);
        if (c.after) c.after();
        for (int i = 0; i < run; ++i) time_one([] { raw_batch().draw(); }, &raw);
      }
    }
  }
};

}  // namespace lum::bench
