// 5,000 instanced vertex-coloured meshes (200,000 triangles) at 1280x720 offscreen, against the
// same triangles pre-transformed into one batch drawn with a trivial shader, in the same run.
// Target: the renderer within 1.5 times the raw batch with shadows off. Each scene benchmark
// times 30 frames after a warm-up, each closed by glFinish, taking turns (five by five) with
// frames of the raw batch, and reports both medians ("median_ms", "raw_ms"), their ratio, the
// same ratio in processor time ("cpu_ratio", steadier on a shared machine) and the draw calls.
//
//   SDL_VIDEODRIVER=offscreen ./bench_render
// (the driver is picked by itself when unset).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/scene_tree.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gl/renderer.h"
#include "engine/render/gl/window.h"
#include "engine/render/light.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"

namespace lum {
namespace {

constexpr int W = 1280, H = 720;
constexpr int COLS = 100, ROWS = 50;  // 5,000 instances
constexpr int CHUNK = 10;             // instances are grouped in 10x10 blocks, one draw each
constexpr int FRAMES = 30, WARMUP = 5;

GlWindow* context() {
  static std::unique_ptr<GlWindow> w = GlWindow::create_offscreen(W, H);
  return w.get();
}

// One shape for every instance: a tapered cylinder of 10 sides with caps, 40 triangles,
// coloured bottom to top.
std::shared_ptr<Mesh> shape() {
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

Transform3D instance_transform(int x, int z) {
  Transform3D t;
  float a = float((x * 7 + z * 13) % 17) * 0.37f;
  t.basis = mat3(glm::rotate(mat4(1.0f), a, vec3(0, 1, 0)));
  t.origin = vec3((float(x) - COLS * 0.5f) * 1.0f, 0.45f, (float(z) - ROWS * 0.5f) * 1.0f);
  return t;
}

Color instance_color(int x, int z) {
  return Color(0.8f + 0.2f * float(x % 3) / 2.0f, 0.8f + 0.2f * float(z % 4) / 3.0f, 1.0f, 1.0f);
}

Transform3D camera_transform() { return Transform3D::looking_at(vec3(0, 42, 38), vec3(0, 0, 2)); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

template <class F>
std::vector<double> time_frames(F&& frame) {
  for (int i = 0; i < WARMUP; ++i) {
    frame();
    glFinish();
  }
  std::vector<double> ms;
  for (int i = 0; i < FRAMES; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return ms;
}

// ---------------------------------------------------------------- the raw batch

GLuint compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Built once and kept: the scene benchmarks draw it between their own frames.
struct RawBatch {
  GLuint prog = 0, vao = 0, vbo = 0, ibo = 0, fbo = 0, color = 0, depth = 0;
  GLsizei count = 0;
  mat4 vp{1.0f};

  RawBatch() {
    // Every instance's triangles in world space, in one buffer.
    struct V {
      vec3 p;
      vec4 c;
    };
    std::vector<V> verts;
    std::vector<std::uint32_t> idx;
    const Surface& s = shape()->surfaces[0];
    for (int z = 0; z < ROWS; ++z) {
      for (int x = 0; x < COLS; ++x) {
        Transform3D t = instance_transform(x, z);
        Color ic = instance_color(x, z);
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
    glAttachShader(prog, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(prog, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(prog);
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, W, H);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    vp = glm::perspective(deg_to_rad(60.0f), float(W) / float(H), 0.05f, 200.0f) *
         camera_transform().affine_inverse().to_mat4();
  }

  void draw() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, W, H);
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
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
};

RawBatch& raw_batch() {
  static RawBatch r;
  return r;
}

// Processor time of the whole process (the rasteriser's threads included), in ms.
double cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Processor time of the calling thread (the one that drives GL), in ms.
double thread_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Wall time of one frame; adds its processor time to `cpu` and that of this thread to `main`.
double time_one(const std::function<void()>& frame, std::vector<double>* cpu = nullptr,
                std::vector<double>* main = nullptr) {
  double c0 = cpu_ms(), m0 = thread_ms();
  auto t0 = std::chrono::steady_clock::now();
  frame();
  glFinish();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (cpu) cpu->push_back(cpu_ms() - c0);
  if (main) main->push_back(thread_ms() - m0);
  return ms;
}

void BM_RawBatch(benchmark::State& state) {
  if (!context()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) ms = time_frames([] { raw_batch().draw(); });
  state.counters["median_ms"] = median(ms);
  state.counters["triangles"] = double(COLS * ROWS) * double(shape()->triangle_count());
  state.counters["draw_calls"] = 1;
}

// ---------------------------------------------------------------- the renderer

struct Look {
  bool shadows = false;
  bool fog = false;
  bool glow = false;
  bool ssao = false;
};

void scene(benchmark::State& state, Look look) {
  if (!context()) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  SceneTree tree;
  Node3D* root = static_cast<Node3D*>(tree.set_scene(std::make_unique<Node3D>("Bench")));
  Environment& env = *root->add<WorldEnvironment>()->environment;
  env.fog_enabled = look.fog;
  env.fog_density = 0.01f;
  env.glow_enabled = look.glow;
  env.ssao_enabled = look.ssao;
  auto* sun = root->add<DirectionalLight3D>("Sun");
  sun->set_rotation_degrees(vec3(-50, 30, 0));
  sun->shadow_enabled = look.shadows;
  auto material = std::make_shared<Material>("vertex_color");
  for (int cz = 0; cz < ROWS; cz += CHUNK) {
    for (int cx = 0; cx < COLS; cx += CHUNK) {
      auto mm = std::make_shared<MultiMesh>();
      mm->mesh = shape();
      for (int z = cz; z < cz + CHUNK; ++z) {
        for (int x = cx; x < cx + CHUNK; ++x) {
          mm->transforms.push_back(instance_transform(x, z));
          mm->colors.push_back(instance_color(x, z));
        }
      }
      mm->changed();
      auto* node = root->add<MultiMeshInstance3D>("Block", mm);
      node->material_override = material;
    }
  }
  auto* cam = root->add<Camera3D>("Camera");
  cam->fov = 60.0f;
  cam->far = 200.0f;
  cam->set_transform(camera_transform());
  cam->make_current();
  Renderer renderer;
  // Raw and scene frames take turns in short runs, so that both see the same load on the machine
  // without disturbing each other's caches frame by frame.
  std::vector<double> ms, raw_ms, cpu, raw_cpu, main, raw_main;
  constexpr int RUN = 5;
  for (auto _ : state) {
    for (int i = 0; i < WARMUP; ++i) {
      time_one([&] { raw_batch().draw(); });
      time_one([&] { renderer.render(tree, W, H, false); });
    }
    ms.clear();
    raw_ms.clear();
    cpu.clear();
    raw_cpu.clear();
    main.clear();
    raw_main.clear();
    for (int run = 0; run < FRAMES / RUN; ++run) {
      for (int i = 0; i < RUN; ++i) raw_ms.push_back(time_one([&] { raw_batch().draw(); }, &raw_cpu, &raw_main));
      for (int i = 0; i < RUN; ++i) ms.push_back(time_one([&] { renderer.render(tree, W, H, false); }, &cpu, &main));
    }
  }
  const double raw = median(raw_ms);
  const RenderStats& st = renderer.stats();
  state.counters["median_ms"] = median(ms);
  state.counters["raw_ms"] = raw;
  state.counters["ratio"] = raw > 0 ? median(ms) / raw : 0.0;
  // The same in processor time: steadier than wall time when other work shares the machine.
  state.counters["cpu_ratio"] = median(raw_cpu) > 0 ? median(cpu) / median(raw_cpu) : 0.0;
  // The driving thread alone: vertex work, set-up and binning happen there on the software
  // rasteriser, the pixels on its worker threads.
  state.counters["main_ms"] = median(main);
  state.counters["raw_main_ms"] = median(raw_main);
  state.counters["draw_calls"] = double(st.draw_calls);
  state.counters["shadow_draw_calls"] = double(st.shadow_draw_calls);
  state.counters["triangles"] = double(st.primitives);
  state.counters["objects"] = double(st.objects);
}

void BM_RendererShadowsOff(benchmark::State& state) { scene(state, {}); }
void BM_RendererShadows(benchmark::State& state) { scene(state, {true, false, false, false}); }
void BM_RendererShadowsFogGlowAo(benchmark::State& state) { scene(state, {true, true, true, true}); }

BENCHMARK(BM_RawBatch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadowsOff)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RendererShadowsFogGlowAo)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace lum
