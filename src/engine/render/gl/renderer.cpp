#include "engine/render/gl/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <epoxy/gl.h>
#include <glm/gtc/packing.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/scene_tree.h"
#include "engine/io/program_files.h"
#include "engine/render/camera.h"
#include "engine/render/detail.h"
#include "engine/render/environment.h"
#include "engine/render/font.h"
#include "engine/render/gl/gl_clock.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/glsl.h"
#include "engine/render/gl/levers.h"
#include "engine/render/label3d.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "engine/render/render_logic.h"
#include "engine/render/visual.h"


namespace lum {

namespace {

// GPU copies outlive nothing: they are freed only while the context that made them lives.
std::uint64_t g_generation = 0;
bool g_alive = false;
bool gl_usable(std::uint64_t gen) { return g_alive && gen == g_generation; }

constexpr int UNIT_SHADOW = 0;
constexpr int UNIT_SKY = 1;
constexpr int UNIT_USER = 2;
constexpr int UNIT_SHADOW_MASK = 13;  // the sun's screen mask, and the depth it is made from
constexpr int UNIT_SKY_VIEW = 14;  // the kept sky, read by its copy pass only
constexpr int UNIT_AERIAL = 15;
constexpr int MAX_JOINTS = 128;
constexpr int SKY_W = 64, SKY_H = 32;
// The fog's aerial image is this many times smaller than the 3D pass each way: the blurred sky it
// holds changes over hundreds of pixels, so its bilinear read matches the direct look-up to a step
// of 255 in a few hundred pixels of a frame.
constexpr int AERIAL_DIVISOR = 8;
// The glow's chain starts at a quarter of the 3D pass's size: the finest level at half size cost
// the software rasteriser more than all the others together, for a blur no one could tell apart.
constexpr int GLOW_LEVELS = 4;
constexpr int AO_QUARTER_MIN_WIDTH = 320;

struct PackedVertex {
  float p[3];
  float n[3];
  std::uint8_t c[4];
  float uv[2];
};
struct PackedSkinned {
  PackedVertex v;
  std::uint16_t j[4];
  float w[4];
};
struct PackedInstance {
  float r0[4], r1[4], r2[4];
  float color[4];
  float custom[4];
};

struct GpuSurface {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool indexed = false;
  bool skinned = false;
  GLenum mode = GL_TRIANGLES;
  std::size_t triangles = 0;
};

// Each GPU copy records the serial of the object it was made for: a copied object shares the
// cache pointer until its first draw, and must not take the original's buffers for its own.
struct MeshGpu {
  std::uint64_t gen = 0, owner = 0, version = 0;
  std::vector<GpuSurface> surfaces;
  ~MeshGpu() {
    if (!gl_usable(gen)) return;
    for (auto& s : surfaces) {
      glDeleteVertexArrays(1, &s.vao);
      glDeleteBuffers(1, &s.vbo);
      if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
  }
};

struct TexGpu {
  std::uint64_t gen = 0, owner = 0, version = 0;
  GLuint tex = 0;
  ~TexGpu() {
    if (gl_usable(gen) && tex) glDeleteTextures(1, &tex);
  }
};

struct MultiGpu {
  std::uint64_t gen = 0, owner = 0, version = 0;
  GLuint vbo = 0;
  std::size_t count = 0;
  const MeshGpu* mesh_gpu = nullptr;
  std::uint64_t mesh_serial = 0;
  std::uint64_t mesh_version = 0;
  std::vector<GLuint> vaos;
  ~MultiGpu() {
    if (!gl_usable(gen)) return;
    if (!vaos.empty()) glDeleteVertexArrays(GLsizei(vaos.size()), vaos.data());
    if (vbo) glDeleteBuffers(1, &vbo);
  }
};

struct UniformInfo {
  std::string name;
  GLint loc = -1;
  GLenum type = 0;
  GLint size = 1;
  std::vector<float> def_f;
  std::vector<int> def_i;
  int unit = -1;
};

struct Program {
  GLuint id = 0;
  bool ok = false;
  bool standard = false;
  bool reads_view = false;  // sky programs: the text reads the camera
  bool reads_time = false;  // sky programs: the text reads the time
  bool discards = false;    // the text can discard pixels: its depth is not its depth pass's
  GLint u_model_cofactor = -1;
  GLint u_model = -1, u_unshaded = -1, u_fog_on = -1, u_omni_count = -1, u_omni_pos = -1,
        u_omni_color = -1, u_sky_energy = -1;
  std::vector<UniformInfo> user;
  std::uint64_t last_mat = 0;  // serial of the material whose values the program holds
  std::uint64_t last_ver = 0;
  std::uint64_t last_epoch = 0;
  // The standard fields are plain members a game may change without a version bump (a colour
  // that fades by the hour), so the values last sent are kept to compare against.
  struct StandardValues {
    Color albedo, emission;
    float emission_energy = 0.0f;
    const void* texture = nullptr;
    bool vertex_color = false, vertex_srgb = false;
    bool operator==(const StandardValues&) const = default;
  } last_std;
  int cur_unshaded = -1, cur_fog = -1, cur_omni = -1;
  ~Program() {
    if (g_alive && id) glDeleteProgram(id);
  }
};

// Features of the main pass compiled into a program rather than tested at run time: the
// software rasteriser runs both sides of a branch, so a feature that is off must cost nothing.
// Bits 5 to 7 hold the number of directional lights (0 to 4). V_TONEMAP and V_ADJUST finish the
// colour in the program itself, for frames drawn straight to the 8-bit output; V_EQUIRECT is the
// sky program that fills the radiance map.
enum Variant : int {
  V_UNSHADED = 1, V_FOG = 2, V_SHADOWS = 4, V_OMNI = 8, V_SOFT_SHADOWS = 16, V_DIR_SHIFT = 5,
  V_TONEMAP = 256, V_ADJUST = 512, V_EQUIRECT = 1024, V_BILLBOARD = 2048, V_SHADOW_MASK = 4096
};
constexpr int VARIANTS = 8192;

struct MaterialGpu {
  std::uint64_t gen = 0;
  std::string shader;
  std::uint64_t epoch = 0;
  std::unordered_map<int, Program*> prog;  // by skinned + 2 * shadow + 4 * variant
};

// std140 frame block; members in declaration order of the GLSL block.
struct FrameBlock {
  mat4 view, proj, view_proj, inv_view, inv_proj;
  vec4 camera, viewport;
  vec4 dir_dir[4], dir_color[4];
  vec4 counts;
  mat4 shadow_mat[4];
  vec4 shadow_split;
  vec4 shadow_bias[4];
  vec4 fog, fog2, ambient, ambient2, main_light, main_color;
  vec4 ambient_cube[6];  // sky light reaching a surface facing +x, -x, +y, -y, +z, -z
  vec4 tonemap;          // x exposure, y 1 / filmic white
  vec4 adjust;           // brightness, contrast, saturation
};


struct DrawItem {
  Program* prog = nullptr;
  Program* shadow_prog = nullptr;
  const Material* mat = nullptr;
  const Label3D* label = nullptr;
  const SkinPose* skin = nullptr;
  GLuint vao = 0;
  GLenum mode = GL_TRIANGLES;
  GLsizei count = 0;
  // A figure skinned on the processor: the shadow pass draws, per cascade, only the
  // triangles that face the sun and reach a texel (see Impl::cascade_list).
  void* figure = nullptr;
  std::uint32_t figure_surface = 0;
  float figure_sign = 0.0f;
  vec3 figure_sun{0.0f};
  GLsizei instances = 0;  // 0: a single draw without instancing
  GLint base_vertex = 0;  // a figure's list in the frame's shared stream
  std::size_t first_index = 0;
  bool indexed = false;
  bool billboard = false;
  bool cast_shadow = false;
  bool in_view = false;
  bool past_shadows = false;  // wholly beyond the shadow distance: drawn without the shadow read
  bool in_depth_pass = false;  // drawn in this frame's depth pass: reads the shadow mask
  mat4 model{1.0f};
  AABB bounds;
  float dist = 0.0f;
  std::size_t triangles = 0;
  int omni_n = 0;
  int omni[4] = {0, 0, 0, 0};
};

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int w = 0, h = 0;
};

Color srgb_to_linear(const Color& c) {
  auto f = [](float x) { return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f); };
  return Color(f(c.r), f(c.g), f(c.b), c.a);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int components(GLenum t) {
  switch (t) {
    case GL_FLOAT: case GL_INT: case GL_BOOL: return 1;
    case GL_FLOAT_VEC2: case GL_INT_VEC2: return 2;
    case GL_FLOAT_VEC3: case GL_INT_VEC3: return 3;
    case GL_FLOAT_VEC4: case GL_INT_VEC4: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 0;
  }
}
bool is_int_type(GLenum t) { return t == GL_INT || t == GL_BOOL || t == GL_INT_VEC2 || t == GL_INT_VEC3 || t == GL_INT_VEC4; }
bool is_sampler(GLenum t) { return t == GL_SAMPLER_2D || t == GL_SAMPLER_3D || t == GL_SAMPLER_CUBE; }

// Flattens a material value into floats for a uniform of `n` components per element.
void flatten(const UniformValue& v, int n, std::vector<float>& out) {
  out.clear();
  auto push = [&](const float* p, int k) {
    for (int i = 0; i < n; ++i) out.push_back(i < k ? p[i] : (i == 3 ? 1.0f : 0.0f));
  };
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) {
          push(&x, 1);
        } else if constexpr (std::is_same_v<T, int>) {
          float f = float(x);
          push(&f, 1);
        } else if constexpr (std::is_same_v<T, vec2>) {
          push(glm::value_ptr(x), 2);
        } else if constexpr (std::is_same_v<T, vec3>) {
          push(glm::value_ptr(x), 3);
        } else if constexpr (std::is_same_v<T, vec4>) {
          push(glm::value_ptr(x), 4);
        } else if constexpr (std::is_same_v<T, mat4>) {
          push(glm::value_ptr(x), 16);
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          for (float f : x) push(&f, 1);
        } else if constexpr (std::is_same_v<T, std::vector<vec2>>) {
          for (const auto& e : x) push(glm::value_ptr(e), 2);
        } else if constexpr (std::is_same_v<T, std::vector<vec3>>) {
          for (const auto& e : x) push(glm::value_ptr(e), 3);
        } else if constexpr (std::is_same_v<T, std::vector<vec4>>) {
          for (const auto& e : x) push(glm::value_ptr(e), 4);
        }
      },
      v);
}

// How a triangle (corners a, b, c) faces a point, or with `directional` a direction: 1 surely
// toward it, -1 plainly away, 0 too near edge-on to tell within the margin m2 (the squared sine
// of the angle). GL's front faces here wind clockwise on screen: their normal by this cross
// product points away from the eye; `sign` flips the winding.
int triangle_facing(const float* a, const float* b, const float* c, const vec3& from, bool directional, float sign,
                    float m2) {
  const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
  const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const float dx = directional ? from.x : from.x - a[0], dy = directional ? from.y : from.y - a[1],
              dz = directional ? from.z : from.z - a[2];
  const float side = sign * (nx * dx + ny * dy + nz * dz);
  if (side * side <= m2 * (nx * nx + ny * ny + nz * nz) * (dx * dx + dy * dy + dz * dz)) return 0;
  return side < 0.0f ? 1 : -1;
}

}  // namespace

struct Renderer::Impl {
  // ---- resources
  std::unordered_map<std::string, std::string> sources;
  std::string shader_dir;  // empty: the program's shader folders
  std::unordered_map<std::string, std::unique_ptr<Program>> programs;
  std::unordered_set<std::string> reported;
  std::vector<std::unique_ptr<Program>> retired;  // replaced programs, kept so no pointer dangles
  GLuint frame_ubo = 0, pass_ubo = 0, skin_ubo = 0;
  GLuint empty_vao = 0;
  GLuint white_tex = 0;
  GLuint shadow_tex = 0, shadow_fbo = 0;
  int shadow_w = 0, shadow_h = 0;
  Target sky, hdr, out, ssao, ssao_blur, pre_aa, aerial, shadow_mask;
  GLuint p_shadow_mask[2] = {0, 0};  // hard, soft
  Target ssao_q, ssao_blur_q;  // the occlusion at a quarter of the 3D pass's size
  const Target* ao_used = &ssao_blur;  // the blurred occlusion the composite reads
  Target glow[GLOW_LEVELS];
  GLuint p_glow_pre = 0, p_glow_down = 0, p_glow_up = 0, p_ssao = 0, p_ssao_mask = 0, p_ssao_blur = 0, p_composite = 0, p_sky_copy = 0, p_edge_aa = 0, p_edge_find = 0, p_aerial = 0;
  GLuint p_ssao_turned = 0;  // the occlusion with its samples' spiral from a table
  // At a quarter of the size, linked when first asked for: the occlusion (plain, turned), its
  // mask and its blur; -1 where linking failed.
  GLint p_quarter[4] = {0, 0, 0, 0};
  GLuint quarter_program(int i) {
    if (p_quarter[i] == 0) {
      static const char* const names[4] = {"ssao quarter", "ssao turned quarter", "ssao mask quarter", "ssao blur quarter"};
      std::string src = i < 2 ? ssao_source(i == 1) : i == 2 ? std::string(glsl::SSAO_MASK) : std::string(glsl::SSAO_BLUR);
      src.insert(src.find('\n') + 1, "#define AO_STEP 4\n");
      const GLuint id = link_gl_program(glsl::FS_VERTEX, src.c_str(), names[i]);
      p_quarter[i] = id ? GLint(id) : -1;
    }
    return p_quarter[i] > 0 ? GLuint(p_quarter[i]) : 0;
  }
  Material default_material, label_material, gradient_sky;
  std::shared_ptr<Material> sky_fallback;
  Environment default_env;
  RenderStats stats;
  std::uint64_t frame = 0;
  std::uint64_t epoch = 1;  // bumped when shader sources change
  FrameRate frame_rate;
  std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

  // ---- per-frame lists (kept to avoid allocating every frame)
  SceneLists scene;
  std::vector<PointLightRef> omni_refs;
  std::vector<DrawItem> items;
  std::vector<ItemKey> keys;  // one per item: what culling and ordering read
  std::vector<std::uint32_t> opaque, transparent_idx, casters;
  std::vector<SortItem> sort_buf;
  std::vector<int> light_tmp;
  std::vector<float> fbuf;
  std::vector<int> ibuf;
  std::vector<PackedInstance> inst_buf;
  std::unordered_map<std::uint64_t, RangeState> range_hidden;  // by node serial, which no later node reuses
  FrameBlock fb{};

  // ---- GL state cache
  const SkinPose* last_skin = nullptr;  // whose joint matrices the skin buffer holds
  std::uint64_t last_skin_version = 0;
  int st_cull = -1, st_blend = -1, st_dwrite = -1, st_dtest = -1;
  GLuint st_prog = 0, st_vao = 0;

  Impl() {
    ++g_generation;
    g_alive = true;
    sources["standard"] = glsl::STANDARD;
    sources["_label"] = glsl::LABEL;
    sources["_sky_gradient"] = glsl::SKY_GRADIENT;

    glGenBuffers(1, &frame_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &pass_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, pass_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(mat4), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &skin_ubo);
    glBindBuffer(GL_UNIFORM_BUFFER, skin_ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(mat4) * MAX_JOINTS, nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, pass_ubo);
    glBindBufferBase(GL_UNIFORM_BUFFER, 2, skin_ubo);
    glGenVertexArrays(1, &empty_vao);

    glGenTextures(1, &white_tex);
    glBindTexture(GL_TEXTURE_2D, white_tex);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Sky radiance map with mip levels for blurred look-ups.
    glGenTextures(1, &sky.color);
    glBindTexture(GL_TEXTURE_2D, sky.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, SKY_W, SKY_H, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &sky.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sky.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sky.color, 0);
    sky.w = SKY_W;
    sky.h = SKY_H;

    p_glow_pre = link_gl_program(glsl::FS_VERTEX, glsl::GLOW_PREFILTER, "glow prefilter");
    p_glow_down = link_gl_program(glsl::FS_VERTEX, glsl::GLOW_DOWN, "glow down");
    p_glow_up = link_gl_program(glsl::FS_VERTEX, glsl::GLOW_UP, "glow up");
    p_ssao = link_gl_program(glsl::FS_VERTEX, glsl::SSAO, "ssao");
    p_ssao_turned = link_gl_program(glsl::FS_VERTEX, ssao_source(true).c_str(), "ssao turned");
    p_ssao_blur = link_gl_program(glsl::FS_VERTEX, glsl::SSAO_BLUR, "ssao blur");
    p_ssao_mask = link_gl_program(glsl::FS_VERTEX, glsl::SSAO_MASK, "ssao mask");
    p_composite = composite_program(0);
    p_sky_copy = link_gl_program(glsl::SKY_COPY_VERTEX, glsl::SKY_COPY, "sky copy");
    p_edge_aa = link_gl_program(glsl::FS_VERTEX, glsl::EDGE_AA, "edge aa");
    {
      std::string src = glsl::EDGE_AA;
      src.insert(src.find('\n') + 1, "#define EDGE_FIND\n");
      p_edge_find = link_gl_program(glsl::FS_VERTEX, src.c_str(), "edge find");
    }
    if (p_sky_copy) {
      glUseProgram(p_sky_copy);
      glUniform1i(glGetUniformLocation(p_sky_copy, "u_src"), UNIT_SKY_VIEW);
      glUseProgram(0);
    }
    p_aerial = link_bound(std::string("#version 330 core\n#define VERTEX_STAGE\n") + glsl::COMMON + glsl::SKY_VERTEX,
                          std::string("#version 330 core\n#define FRAGMENT_STAGE\n") + glsl::COMMON + glsl::AERIAL_FRAGMENT,
                          "aerial");
    if (p_aerial) {
      glUseProgram(p_aerial);
      glUniform1i(glGetUniformLocation(p_aerial, "lum_sky_radiance"), UNIT_SKY);
      glUseProgram(0);
    }

    for (int soft = 0; soft < 2; ++soft) {
      GLuint& pm = p_shadow_mask[soft];
      pm = link_bound(glsl::FS_VERTEX, std::string("#version 330 core\n#define FRAGMENT_STAGE\n") +
                                           (soft ? "#define LUM_SOFT_SHADOWS\n" : "") + glsl::COMMON +
                                           glsl::SHADOW_MASK_FRAGMENT,
                      "shadow mask");
      if (pm) {
        glUseProgram(pm);
        glUniform1i(glGetUniformLocation(pm, "lum_shadow_map"), UNIT_SHADOW);
        glUniform1i(glGetUniformLocation(pm, "u_depth"), UNIT_SHADOW_MASK);
        // Samplers of two kinds on one unit fail the draw: the others off the shadow map's.
        glUniform1i(glGetUniformLocation(pm, "lum_sky_radiance"), UNIT_SKY);
        glUniform1i(glGetUniformLocation(pm, "lum_aerial"), UNIT_AERIAL);
        glUseProgram(0);
      }
    }

    default_material.use_vertex_color = true;
    default_material.vertex_color_srgb = true;
    label_material.shader = "_label";
    label_material.blend = BlendMode::Alpha;
    label_material.cull = CullMode::Disabled;
    label_material.depth_write = false;
    gradient_sky.shader = "_sky_gradient";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  ~Impl() {
    programs.clear();
    cpu_skins.clear();
    if (stream_vao) glDeleteVertexArrays(1, &stream_vao);
    GLuint streams[2] = {stream_vbo, stream_ibo};
    glDeleteBuffers(2, streams);
    GLuint bufs[3] = {frame_ubo, pass_ubo, skin_ubo};
    glDeleteBuffers(3, bufs);
    glDeleteVertexArrays(1, &empty_vao);
    glDeleteTextures(1, &white_tex);
    free_target(sky);
    free_target(hdr);
    free_target(shadow_mask);
    for (GLuint p : p_shadow_mask)
      if (p) glDeleteProgram(p);
    free_target(out);
    free_target(ssao);
    free_target(ssao_blur);
    free_target(ssao_q);
    free_target(ssao_blur_q);
    free_target(pre_aa);
    for (auto& g : glow) free_target(g);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    free_target(sky_view);
    free_target(aerial);
    for (GLuint f : {direct_fbo, ao_blur_fbo.fbo, ao_blur_fbo_q.fbo, post_fbo.fbo, edge_fbo.fbo}) {
      if (f) glDeleteFramebuffers(1, &f);
    }
    for (GLuint p : {p_glow_pre, p_glow_down, p_glow_up, p_ssao, p_ssao_turned, p_ssao_mask, p_ssao_blur, p_sky_copy, p_edge_aa, p_edge_find, p_aerial}) {
      if (p) glDeleteProgram(p);
    }
    for (GLuint p : composite_progs) {
      if (p) glDeleteProgram(p);
    }
    for (GLint p : p_quarter) {
      if (p > 0) glDeleteProgram(GLuint(p));
    }
    g_alive = false;
  }

  // The occlusion's program; `turned` puts the spiral's cosines and sines in as a table.
  static std::string ssao_source(bool turned) {
    std::string src = glsl::SSAO;
    if (!turned) return src;
    std::string table = "#define TURN_TABLE vec2[8](";
    for (int i = 0; i < 8; ++i) {
      const double a = double(i) * 2.399963;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%svec2(%.9g, %.9g)", i ? ", " : "", std::cos(a), std::sin(a));
      table += buf;
    }
    table += ")\n";
    src.insert(src.find('\n') + 1, table);
    return src;
  }

  static void free_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteTextures(1, &t.depth);
    t = Target{};
  }

  // Colour (and optionally depth) render target, resized when needed.
  static void ensure_target(Target& t, int w, int h, GLenum color_fmt, bool depth) {
    if (t.fbo && t.w == w && t.h == h) return;
    free_target(t);
    t.w = w;
    t.h = h;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    GLenum fmt = color_fmt == GL_R8 ? GL_RED : color_fmt == GL_RG32F ? GL_RG : GL_RGBA;
    GLenum type = (color_fmt == GL_RGBA8 || color_fmt == GL_R8) ? GL_UNSIGNED_BYTE : GL_FLOAT;
    if (color_fmt == GL_R11F_G11F_B10F) fmt = GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(color_fmt), w, h, 0, fmt, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
      glGenTextures(1, &t.depth);
      glBindTexture(GL_TEXTURE_2D, t.depth);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    }
  }

  void ensure_shadow_atlas(int size, int splits) {
    int tile = std::max(64, size / 2);
    int w = tile * 2, h = splits > 2 ? tile * 2 : tile;
    if (shadow_tex && shadow_w == w && shadow_h == h) return;
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    shadow_w = w;
    shadow_h = h;
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  // ---------------------------------------------------------------- shaders
  const std::string* source_of(const std::string& name) {
    auto it = sources.find(name);
    if (it != sources.end()) return &it->second;
    const std::string file = name + ".glsl";
    std::string text = read_text(shader_dir.empty() ? find_program_file(FileKind::shaders, file).string()
                                                    : shader_dir + "/" + file);
    if (text.empty()) return nullptr;
    return &sources.emplace(name, std::move(text)).first->second;
  }

  void report_once(const std::string& key, const char* msg) {
    if (reported.insert(key).second) std::fprintf(stderr, "lumarel: %s\n", msg);
  }

  // A program that reads the shared blocks, or 0 when it fails to link or its blocks disagree.
  GLuint link_bound(const std::string& vs, const std::string& fs, const char* name) {
    GLuint id = link_gl_program(vs, fs, name);
    if (id && !bind_blocks(id, name)) {
      glDeleteProgram(id);
      id = 0;
    }
    return id;
  }

  // Binds the program's shared blocks to their buffers. False when a block's size differs from
  // the C++ struct that fills it: the program would then read its values from the wrong places.
  bool bind_blocks(GLuint id, const std::string& name) {
    struct Block {
      const char* name;
      GLuint binding;
      std::size_t size;
    };
    static const Block blocks[] = {{"LumFrame", 0, sizeof(FrameBlock)},
                                   {"LumPass", 1, sizeof(mat4)},
                                   {"LumSkin", 2, sizeof(mat4) * MAX_JOINTS}};
    bool ok = true;
    for (const Block& b : blocks) {
      GLuint index = glGetUniformBlockIndex(id, b.name);
      if (index == GL_INVALID_INDEX) continue;
      glUniformBlockBinding(id, index, b.binding);
      GLint size = 0;
      glGetActiveUniformBlockiv(id, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
      if (std::size_t(size) != b.size) {
        std::fprintf(stderr, "lumarel: %s: block %s is %d bytes, its C++ struct %zu\n", name.c_str(), b.name, size, b.size);
        ok = false;
      }
    }
    return ok;
  }

  void introspect(Program& p) {
    GLuint id = p.id;
    glUseProgram(id);
    st_prog = id;
    p.u_model = glGetUniformLocation(id, "lum_model");
    p.u_model_cofactor = glGetUniformLocation(id, "lum_model_cofactor");
    p.u_unshaded = glGetUniformLocation(id, "lum_unshaded");
    p.u_fog_on = glGetUniformLocation(id, "lum_fog_on");
    p.u_omni_count = glGetUniformLocation(id, "lum_omni_count");
    p.u_omni_pos = glGetUniformLocation(id, "lum_omni_pos");
    p.u_omni_color = glGetUniformLocation(id, "lum_omni_color");
    p.u_sky_energy = glGetUniformLocation(id, "lum_sky_energy");
    GLint l = glGetUniformLocation(id, "lum_shadow_map");
    if (l >= 0) glUniform1i(l, UNIT_SHADOW);
    l = glGetUniformLocation(id, "lum_sky_radiance");
    if (l >= 0) glUniform1i(l, UNIT_SKY);
    l = glGetUniformLocation(id, "lum_aerial");
    if (l >= 0) glUniform1i(l, UNIT_AERIAL);
    l = glGetUniformLocation(id, "lum_shadow_mask");
    if (l >= 0) glUniform1i(l, UNIT_SHADOW_MASK);
    GLint n = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &n);
    int unit = UNIT_USER;
    for (GLint i = 0; i < n; ++i) {
      char name[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(id, GLuint(i), sizeof name, &len, &size, &type, name);
      GLint block = -1;
      GLuint ui = GLuint(i);
      glGetActiveUniformsiv(id, 1, &ui, GL_UNIFORM_BLOCK_INDEX, &block);
      if (block != -1) continue;
      std::string nm(name, std::size_t(len));
      if (nm.rfind("lum_", 0) == 0) continue;
      if (nm.size() > 3 && nm.compare(nm.size() - 3, 3, "[0]") == 0) nm.resize(nm.size() - 3);
      UniformInfo u;
      u.name = nm;
      u.loc = glGetUniformLocation(id, nm.c_str());
      u.type = type;
      u.size = size;
      if (is_sampler(type)) {
        u.unit = unit++;
        glUniform1i(u.loc, u.unit);
      } else {
        int c = components(type);
        if (c == 0) continue;
        for (GLint e = 0; e < size; ++e) {
          std::string en = size > 1 ? nm + "[" + std::to_string(e) + "]" : nm;
          GLint el = glGetUniformLocation(id, en.c_str());
          if (is_int_type(type)) {
            int tmp[4] = {0, 0, 0, 0};
            if (el >= 0) glGetUniformiv(id, el, tmp);
            u.def_i.insert(u.def_i.end(), tmp, tmp + c);
          } else {
            float tmp[16] = {};
            if (el >= 0) glGetUniformfv(id, el, tmp);
            u.def_f.insert(u.def_f.end(), tmp, tmp + c);
          }
        }
      }
      p.user.push_back(std::move(u));
    }
  }

  // kind: 0 material, 1 sky
  Program* program(const std::string& name, bool skinned, bool shadow, int kind = 0, int variant = 0) {
    std::string key = name + (kind ? "|sky" : "") + (skinned ? "|skin" : "") + (shadow ? "|shadow" : "") + "|v" +
                      std::to_string(variant);
    auto it = programs.find(key);
    if (it != programs.end()) return it->second->ok ? it->second.get() : nullptr;
    auto prog = std::make_unique<Program>();
    Program* raw = prog.get();
    programs.emplace(key, std::move(prog));
    const std::string* src = source_of(name);
    if (!src) {
      const std::string where = shader_dir.empty() ? program_dirs(FileKind::shaders).front().string() : shader_dir;
      report_once("missing:" + name, ("shader \"" + name + "\" not found in " + where).c_str());
      return nullptr;
    }
    static const std::regex vfn(R"(\bvoid\s+vertex\s*\()"), ffn(R"(\bvoid\s+fragment\s*\()"), sfn(R"(\bvec3\s+sky\s*\()");
    std::string defs;
    if (skinned) defs += "#define SKINNED\n";
    if (shadow) defs += "#define SHADOW_PASS\n";
    if (variant & V_UNSHADED) defs += "#define LUM_UNSHADED\n";
    if (variant & V_FOG) defs += "#define LUM_FOG\n";
    if (variant & V_SHADOWS) defs += "#define LUM_SHADOWS\n";
    if (variant & V_OMNI) defs += "#define LUM_OMNI\n";
    if (variant & V_SOFT_SHADOWS) defs += "#define LUM_SOFT_SHADOWS\n";
    if (variant & V_TONEMAP) defs += "#define LUM_TONEMAP\n";
    if (variant & V_ADJUST) defs += "#define LUM_ADJUST\n";
    if (variant & V_EQUIRECT) defs += "#define LUM_SKY_EQUIRECT\n";
    if (variant & V_BILLBOARD) defs += "#define LUM_BILLBOARD\n";
    if (variant & V_SHADOW_MASK) defs += "#define LUM_SHADOW_MASK\n";
    defs += "#define LUM_DIR_LIGHTS " + std::to_string((variant >> V_DIR_SHIFT) & 7) + "\n";
    if (std::regex_search(*src, vfn)) defs += "#define LUM_HAS_VERTEX\n";
    if (std::regex_search(*src, ffn)) defs += "#define LUM_HAS_FRAGMENT\n";
    std::string user = "#line 1 1\n" + *src + "\n#line 100000 0\n";
    std::string vs, fs;
    if (kind == 1) {
      if (!std::regex_search(*src, sfn)) {
        report_once("nosky:" + name, ("shader \"" + name + "\" has no sky(dir) function").c_str());
        return nullptr;
      }
      vs = std::string("#version 330 core\n#define VERTEX_STAGE\n") + glsl::COMMON + glsl::SKY_VERTEX;
      fs = std::string("#version 330 core\n#define FRAGMENT_STAGE\n") + defs + glsl::COMMON + glsl::DISPLAY + user +
           glsl::SKY_FRAGMENT_MAIN;
    } else {
      vs = std::string("#version 330 core\n#define VERTEX_STAGE\n") + defs + glsl::COMMON + glsl::VERTEX_HEAD + user +
           glsl::VERTEX_MAIN;
      fs = std::string("#version 330 core\n#define FRAGMENT_STAGE\n") + defs + glsl::COMMON + glsl::DISPLAY +
           glsl::FRAGMENT_HEAD + user + glsl::FRAGMENT_MAIN;
    }
    raw->id = link_gl_program(vs, fs, name + ".glsl");
    if (!raw->id) {
      report_once("bad:" + key, ("shader \"" + name + "\" failed; its objects fall back to the standard shader").c_str());
      return nullptr;
    }
    if (!bind_blocks(raw->id, name + ".glsl")) {
      report_once("block:" + key, ("shader \"" + name + "\" disagrees with the renderer's uniform blocks").c_str());
      return nullptr;
    }
    raw->ok = true;
    raw->standard = name == "standard";
    static const std::regex discard_word(R"(\bdiscard\b)");
    raw->discards = std::regex_search(*src, discard_word);
    static const std::regex view_words(
        R"(\b(CAMERA_POSITION|VIEWPORT_SIZE|VIEW|PROJECTION|VIEW_PROJECTION|INV_VIEW|INV_PROJECTION|lum_camera|lum_viewport)\b)");
    static const std::regex time_words(R"(\bTIME\b)");
    raw->reads_view = kind == 1 && std::regex_search(*src, view_words);
    raw->reads_time = kind == 1 && std::regex_search(*src, time_words);
    introspect(*raw);
    return raw;
  }

  Program* material_program(const Material& m, bool skinned, bool shadow, int variant = 0) {
    auto* mg = static_cast<MaterialGpu*>(m.gpu.get());
    if (!mg || mg->gen != g_generation || mg->shader != m.shader || mg->epoch != epoch) {
      auto g = std::make_shared<MaterialGpu>();
      g->gen = g_generation;
      g->shader = m.shader;
      g->epoch = epoch;
      m.gpu = g;
      mg = g.get();
    }
    int slot = (skinned ? 1 : 0) + (shadow ? 2 : 0) + 4 * (variant & (VARIANTS - 1));
    Program*& slot_prog = mg->prog[slot];
    if (!slot_prog) {
      const std::string& name = m.shader.empty() ? std::string("standard") : m.shader;
      Program* p = program(name, skinned, shadow, 0, variant);
      if (!p) p = program("standard", skinned, shadow, 0, variant);
      slot_prog = p;
    }
    return slot_prog;
  }

  // ---------------------------------------------------------------- uploads
  GLuint texture(const Texture* t) {
    if (!t || !t->image() || t->image()->empty()) return white_tex;
    auto* g = static_cast<TexGpu*>(t->gpu.get());
    if (!g || g->gen != g_generation || g->owner != t->serial()) {
      auto ng = std::make_shared<TexGpu>();
      ng->gen = g_generation;
      ng->owner = t->serial();
      glGenTextures(1, &ng->tex);
      t->gpu = ng;
      g = ng.get();
    }
    if (g->version != t->version()) {
      g->version = t->version();
      const Image& img = *t->image();
      glActiveTexture(GL_TEXTURE0 + 15);
      glBindTexture(GL_TEXTURE_2D, g->tex);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, t->srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, img.width(), img.height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, img.data().data());
      bool mip = t->filter == TextureFilter::LinearMipmap;
      if (mip) glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      t->filter == TextureFilter::Nearest ? GL_NEAREST : mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR);
      GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      glActiveTexture(GL_TEXTURE0);
    }
    return g->tex;
  }

  static void mesh_attribs(const GpuSurface& s) {
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    GLsizei stride = s.skinned ? sizeof(PackedSkinned) : sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, c)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    if (s.skinned) {
      glEnableVertexAttribArray(4);
      glVertexAttribIPointer(4, 4, GL_UNSIGNED_SHORT, stride, reinterpret_cast<void*>(offsetof(PackedSkinned, j)));
      glEnableVertexAttribArray(5);
      glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedSkinned, w)));
    }
    if (s.ibo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
  }

  static void instance_attribs(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (int i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(GLuint(6 + i));
      glVertexAttribPointer(GLuint(6 + i), 4, GL_FLOAT, GL_FALSE, sizeof(PackedInstance),
                            reinterpret_cast<void*>(std::size_t(i) * 16));
      glVertexAttribDivisor(GLuint(6 + i), 1);
    }
  }

  static void pack_vertex(const Surface& src, std::size_t i, PackedVertex& v) {
    std::memcpy(v.p, &src.positions[i], sizeof v.p);
    vec3 nn = i < src.normals.size() ? src.normals[i] : vec3(0, 1, 0);
    std::memcpy(v.n, &nn, sizeof v.n);
    Color c = i < src.colors.size() ? glm::clamp(src.colors[i], 0.0f, 1.0f) : Color(1.0f);
    for (int k = 0; k < 4; ++k) v.c[k] = std::uint8_t(std::lround(c[k] * 255.0f));
    vec2 uv = i < src.uvs.size() ? src.uvs[i] : vec2(0.0f);
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
  }

  // A skinned mesh instance skinned on the processor: its own vertex buffers, plain layout,
  // rewritten whenever the pose or the mesh changes, drawing with the mesh's index buffers.
  //
  // Its back faces are dropped on the processor too, once toward the camera and once toward the
  // sun, and each pass draws from a buffer of only the vertices its kept triangles use: the
  // software rasteriser shades every vertex in the range an indexed draw spans before it culls
  // anything, so a figure costs it about half as much this way. Only triangles plainly facing
  // away go (see CULL_MARGIN); the rasteriser still culls the rest, so what is drawn does not
  // change.
  struct CulledList {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t skin_version = 0;
    vec3 from{0.0f};  // the eye, or the light's direction, in the mesh's space
    float sign = 1.0f;
    mat4 clip{0.0f};  // mesh to clip space, for the view's list
    vec2 size{0.0f};  // the view's size in pixels
    bool valid = false;
    bool pending = false;  // idx and verts not in the list's own buffers yet
    // The frame whose shared stream holds the list, at `base` (vertices) and `first` (indices).
    std::uint64_t streamed = 0;
    GLint base = 0;
    std::size_t first = 0;
    std::vector<std::uint32_t> idx;
    std::vector<PackedVertex> verts;
  };
  // A triangle set up for testing pixel centres (see figure_hidden).
  struct Raster {
    int cx0 = 0, cx1 = -1, cy0 = 0, cy1 = -1;
    bool ok = true;
    float nx[3], ny[3], d[3];
    float qx, qy, qc;
  };
  // What one thread's culling works in.
  struct CullScratch {
    std::vector<std::int32_t> remap;
    std::vector<vec3> window;  // per vertex: window x, y and whether in front of the eye
    // The figure's own occlusion (see figure_hidden).
    std::vector<float> depth;
    std::vector<std::vector<vec3>> place;          // per surface and vertex: window x, y and 1 / w
    std::vector<std::vector<std::uint8_t>> hidden;  // per surface and triangle
    std::vector<std::vector<std::int8_t>> turn;     // per surface and triangle: which way it faces
    std::vector<std::vector<Raster>> raster;        // per surface and triangle
    std::vector<float> signs;
  };
  struct CpuSkin {
    std::uint64_t gen = 0, mesh_serial = 0, mesh_version = 0, skin_version = 0, seen = 0;
    const SkinPose* skin = nullptr;
    std::vector<GpuSurface> surfaces;  // vao 0: a surface drawn from the mesh's own buffers
    std::vector<std::vector<PackedVertex>> rest;  // colours and coordinates packed once; positions and normals per pose
    std::vector<std::vector<PackedVertex>> skinned;  // this pose's vertices
    std::vector<std::uint64_t> uploaded;             // the pose the surface's own buffer holds
    std::vector<std::vector<std::uint32_t>> tris;  // every surface's triangles, three indices each
    std::vector<CulledList> view;                    // per surface
    std::vector<std::array<CulledList, 4>> cascade;  // per surface and shadow cascade
    void release() {
      if (!gl_usable(gen)) return;
      for (auto& s : surfaces) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        if (s.vbo) glDeleteBuffers(1, &s.vbo);
      }
      auto drop = [](CulledList& l) {
        if (l.vao) glDeleteVertexArrays(1, &l.vao);
        if (l.vbo) glDeleteBuffers(1, &l.vbo);
        if (l.ibo) glDeleteBuffers(1, &l.ibo);
      };
      for (auto& l : view) drop(l);
      for (auto& ls : cascade)
        for (auto& l : ls) drop(l);
      surfaces.clear();
      view.clear();
      cascade.clear();
    }
    ~CpuSkin() { release(); }
  };
  // A triangle goes when the eye (or the light) lies behind its plane by more than this share
  // of the distance: far from edge-on, where the rasteriser's own test cannot disagree.
  static constexpr float CULL_MARGIN = 1e-3f;
  CullScratch cull_scratch;  // the driving thread's
  std::unordered_map<std::uint64_t, std::unique_ptr<CpuSkin>> cpu_skins;  // by node serial

  // The instance's copy, its buffers made (GL, on the driving thread) and, with `pose_now`, its
  // vertices skinned for the current pose.
  CpuSkin* cpu_skin(const MeshInstance3D& mi, const MeshGpu& mg, bool pose_now = true) {
    const Mesh& m = *mi.mesh;
    const SkinPose& pose = *mi.skin;
    auto& slot = cpu_skins[mi.serial()];
    if (!slot) slot = std::make_unique<CpuSkin>();
    CpuSkin& cs = *slot;
    cs.seen = frame;
    const bool rebuilt = cs.gen != g_generation || cs.mesh_serial != m.serial() || cs.mesh_version != mg.version ||
                         cs.surfaces.size() != mg.surfaces.size();
    if (!rebuilt && cs.skin == &pose && cs.skin_version == pose.version) return &cs;
    if (rebuilt) {
      cs.release();
      cs.gen = g_generation;
      cs.mesh_serial = m.serial();
      cs.mesh_version = mg.version;
      cs.surfaces.assign(mg.surfaces.size(), GpuSurface{});
      cs.rest.assign(mg.surfaces.size(), {});
      cs.skinned.assign(mg.surfaces.size(), {});
      cs.uploaded.assign(mg.surfaces.size(), 0);
      cs.tris.assign(mg.surfaces.size(), {});
      cs.view.assign(mg.surfaces.size(), CulledList{});
      cs.cascade.assign(mg.surfaces.size(), {});
      glBindVertexArray(0);
      st_vao = 0;
      for (std::size_t i = 0; i < mg.surfaces.size() && i < m.surfaces.size(); ++i) {
        const GpuSurface& src = mg.surfaces[i];
        if (!src.skinned) continue;
        GpuSurface& s = cs.surfaces[i];
        const Surface& su = m.surfaces[i];
        cs.rest[i].resize(su.positions.size());
        for (std::size_t v = 0; v < su.positions.size(); ++v) pack_vertex(su, v, cs.rest[i][v]);
        if (src.mode == GL_TRIANGLES) {
          auto& t = cs.tris[i];
          if (su.indices.empty()) {
            for (std::uint32_t v = 0; v + 2 < su.positions.size(); ++v) t.push_back(v);
          } else {
            t.assign(su.indices.begin(), su.indices.end() - std::ptrdiff_t(su.indices.size() % 3));
          }
          // An index past the vertices would make the culling read outside its copy: such a
          // surface keeps the mesh's own draw.
          for (std::uint32_t ix : t)
            if (ix >= su.positions.size()) {
              t.clear();
              break;
            }
        }
        s = src;
        s.skinned = false;
        s.ibo = 0;  // the mesh's own, not ours to free
        glGenVertexArrays(1, &s.vao);
        glBindVertexArray(s.vao);
        glGenBuffers(1, &s.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.surfaces[i].positions.size() * sizeof(PackedVertex)), nullptr,
                     GL_STREAM_DRAW);
        mesh_attribs(s);
        if (src.ibo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, src.ibo);
        glBindVertexArray(0);
      }
    }
    if (pose_now) skin_pose(cs, m, pose);
    return &cs;
  }

  static bool pose_stale(const CpuSkin& cs, const SkinPose& pose) { return cs.skin != &pose || cs.skin_version != pose.version; }

  // The skinning itself: processor work only, safe on any thread for distinct copies.
  static void skin_pose(CpuSkin& cs, const Mesh& m, const SkinPose& pose) {
    if (!pose_stale(cs, pose)) return;
    cs.skin = &pose;
    cs.skin_version = pose.version;
    const auto& jm = pose.joint_matrices;
    const std::size_t joints = std::min<std::size_t>(jm.size(), MAX_JOINTS);
    for (std::size_t i = 0; i < cs.surfaces.size(); ++i) {
      GpuSurface& s = cs.surfaces[i];
      if (!s.vao) continue;
      const Surface& src = m.surfaces[i];
      const std::size_t n = src.positions.size();
      std::vector<PackedVertex>& buf = cs.skinned[i];
      buf = cs.rest[i];
      static const mat4 none(0.0f);
      auto joint = [&](std::uint16_t k) -> const float* {
        k = std::min<std::uint16_t>(k, MAX_JOINTS - 1);
        return glm::value_ptr(k < joints ? jm[k] : none);
      };
      for (std::size_t v = 0; v < n; ++v) {
        PackedVertex& out = buf[v];
        // The blend of the vertex program, on the processor: most vertices follow one bone.
        // Written out (the upper three rows of each column) in the order glm's operators add,
        // so the figures come out to the bit as they did through them, at a fraction of the cost.
        const glm::u16vec4 j = src.joints[v];
        const vec4 w = src.weights[v];
        float sk[12];
        if (w.x == 1.0f) {
          const float* a = joint(j.x);
          for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) sk[c * 3 + r] = a[c * 4 + r];
        } else {
          const float *a = joint(j.x), *b = joint(j.y), *c2 = joint(j.z), *d = joint(j.w);
          for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) {
              const int e = c * 4 + r;
              sk[c * 3 + r] = ((w.x * a[e] + w.y * b[e]) + w.z * c2[e]) + w.w * d[e];
            }
        }
        const vec3& q = src.positions[v];
        const vec3 nq = v < src.normals.size() ? src.normals[v] : vec3(0, 1, 0);
        for (int r = 0; r < 3; ++r) {
          out.p[r] = (sk[r] * q.x + sk[3 + r] * q.y) + (sk[6 + r] * q.z + sk[9 + r]);
          out.n[r] = (sk[r] * nq.x + sk[3 + r] * nq.y) + sk[6 + r] * nq.z;
        }
      }
    }
  }

  // The surface's own buffer with this pose's vertices (uploaded only when a pass draws all of
  // them).
  const GpuSurface& whole(CpuSkin& cs, std::size_t i) {
    GpuSurface& s = cs.surfaces[i];
    if (s.vao && cs.uploaded[i] != cs.skin_version) {
      const auto& buf = cs.skinned[i];
      glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(buf.size() * sizeof(PackedVertex)), buf.data(), GL_STREAM_DRAW);
      cs.uploaded[i] = cs.skin_version;
    }
    return s;
  }

  // The surface's triangles that face `from` (an eye point, or with `directional` the way
  // toward the light), in the mesh's space, as an index list of its own; redone only when the
  // pose or `from` changes. `sign` -1 keeps the back faces instead (front culling, or a
  // mirroring transform).
  //
  // With `clip` (mesh to clip space) and the view's `size` in pixels, triangles that cover no
  // pixel centre go too: the rasteriser samples each pixel at its centre, so a triangle whose
  // bounds hold none (by more than CENTRE_MARGIN) draws nothing. Far figures are mostly made of
  // such triangles.
  static constexpr float CENTRE_MARGIN = 1.0f / 32.0f;
  const CulledList* culled(CpuSkin& cs, std::size_t i, CulledList& l, const vec3& from, bool directional,
                           float sign, const mat4* clip = nullptr, vec2 size = vec2(0.0f)) {
    if (cs.tris[i].empty() || !cs.surfaces[i].vao) return nullptr;
    cull_list(cs, i, l, from, directional, sign, clip, size, cull_scratch);
    if (l.pending && l.streamed != frame_serial) upload_list(cs, i, l);
    return &l;
  }

  // A figure's triangles for the cascade being drawn: made before the items for the cascades
  // planned then, else here; either way for this cascade's own matrix.
  const CulledList* cascade_list(const DrawItem& it) {
    auto& cs = *static_cast<CpuSkin*>(it.figure);
    const std::size_t i = it.figure_surface, c = std::size_t(shadow_cascade);
    if (c >= 4 || c >= cascade_plan.size() || i >= cs.cascade.size()) return nullptr;
    CulledList& l = cs.cascade[i][c];
    const mat4 clip = cascade_plan[c].fit.view_proj * it.model;
    cull_list(cs, i, l, it.figure_sun, true, it.figure_sign, &clip, vec2(float(shadow_w / 2)), cull_scratch);
    if (l.pending && l.streamed != frame_serial) upload_list(cs, i, l);
    return &l;
  }

  // The lists made before the items go to the GPU together: one buffer of vertices and one of
  // indices for the frame, storage given up and mapped once, filled by the threads that made
  // them, instead of two buffers allocated and filled per list on the driving thread.
  std::uint64_t frame_serial = 0;
  GLuint stream_vao = 0, stream_vbo = 0, stream_ibo = 0;
  std::size_t stream_vcap = 0, stream_icap = 0;
  std::vector<CulledList*> stream_lists;
  void stream_figures(const GpuSurface& layout) {
    std::size_t nv = 0, ni = 0;
    for (CulledList* l : stream_lists) {
      l->base = GLint(nv);
      l->first = ni;
      nv += l->verts.size();
      ni += l->idx.size();
    }
    if (nv == 0 || ni == 0) return;
    if (!stream_vao) {
      glBindVertexArray(0);
      glGenVertexArrays(1, &stream_vao);
      glGenBuffers(1, &stream_vbo);
      glGenBuffers(1, &stream_ibo);
      glBindVertexArray(stream_vao);
      GpuSurface own = layout;
      own.vbo = stream_vbo;
      own.ibo = stream_ibo;
      mesh_attribs(own);
      glBindVertexArray(0);
      st_vao = 0;
    }
    // Room to grow, so that the storage keeps its size from frame to frame.
    if (nv > stream_vcap) stream_vcap = nv + nv / 2;
    if (ni > stream_icap) stream_icap = ni + ni / 2;
    glBindBuffer(GL_COPY_WRITE_BUFFER, stream_vbo);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(stream_vcap * sizeof(PackedVertex)), nullptr, GL_STREAM_DRAW);
    auto* vp = static_cast<PackedVertex*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(nv * sizeof(PackedVertex)),
                                                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    glBindBuffer(GL_COPY_READ_BUFFER, stream_ibo);
    glBufferData(GL_COPY_READ_BUFFER, GLsizeiptr(stream_icap * 4), nullptr, GL_STREAM_DRAW);
    auto* ip = static_cast<std::uint32_t*>(
        glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(ni * 4), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    if (vp && ip) {
      parallel_for(stream_lists.size(), [&](std::size_t k, CullScratch&) {
        CulledList& l = *stream_lists[k];
        if (!l.verts.empty()) std::memcpy(vp + l.base, l.verts.data(), l.verts.size() * sizeof(PackedVertex));
        if (!l.idx.empty()) std::memcpy(ip + l.first, l.idx.data(), l.idx.size() * 4);
      });
    }
    bool ok = vp && ip;
    if (vp) ok = glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE && ok;
    if (ip) ok = glUnmapBuffer(GL_COPY_READ_BUFFER) == GL_TRUE && ok;
    if (!ok) return;  // each list then fills its own buffers
    for (CulledList* l : stream_lists) {
      l->streamed = frame_serial;
      l->count = GLsizei(l->idx.size());
    }
  }

  // Whether a small triangle (in window pixels) may cover one of the pixel centres in its
  // bounds: each centre is tested against its three edges, counted inside when within
  // CENTRE_MARGIN of all of them. Larger triangles and slivers too thin to judge keep.
  static bool covers_centre(const vec3& a, const vec3& b, const vec3& c, float x0, float x1, float y0, float y1,
                            vec2 size) {
    const int cx0 = std::max(0, int(std::ceil(x0 - 0.5f - CENTRE_MARGIN)));
    const int cx1 = std::min(int(size.x) - 1, int(std::floor(x1 - 0.5f + CENTRE_MARGIN)));
    const int cy0 = std::max(0, int(std::ceil(y0 - 0.5f - CENTRE_MARGIN)));
    const int cy1 = std::min(int(size.y) - 1, int(std::floor(y1 - 0.5f + CENTRE_MARGIN)));
    if (cx1 < cx0 || cy1 < cy0) return true;  // the bounds test's to decide
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 16) return true;
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-6f) return true;
    const float s = area > 0.0f ? 1.0f : -1.0f;
    // Each edge as s * (n . p + d) >= 0 inside, scaled to pixels from the edge.
    struct Edge {
      float nx, ny, d;
    } e[3];
    const vec3* v[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      const vec3& p0 = *v[k];
      const vec3& p1 = *v[(k + 1) % 3];
      const float ex = p1.x - p0.x, ey = p1.y - p0.y;
      const float len = std::sqrt(ex * ex + ey * ey);
      if (len < 1e-6f) return true;
      e[k] = {-ey * s / len, ex * s / len, 0.0f};
      e[k].d = -(e[k].nx * p0.x + e[k].ny * p0.y);
    }
    for (int y = cy0; y <= cy1; ++y)
      for (int x = cx0; x <= cx1; ++x) {
        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
        bool in = true;
        for (const Edge& ed : e) in = in && ed.nx * px + ed.ny * py + ed.d >= -CENTRE_MARGIN;
        if (in) return true;
      }
    return false;
  }

  // The triangles of an opaque figure that its own nearer triangles hide at every pixel centre
  // they might cover: what the depth test would throw away. Occluders are only triangles that
  // surely face the eye, and only at the centres they surely cover; a triangle is hidden where
  // it lies behind them by more than HIDE_MARGIN (metres, plus HIDE_SHARE of the distance), far
  // beyond the depth buffer's steps. Far figures, a few pixels wide, are mostly made of such
  // triangles. Fills scratch.hidden per surface (empty: nothing decided); false when the figure
  // is not judged at all (it reaches behind the eye, or it is very large on screen).
  //
  // With `directional`, `eye` is the way toward the light and `clip` a shadow cascade's
  // (orthographic) matrix: depth is then the window depth, and each occluder counts as pushed
  // back by the most the shadow pass's polygon offset (SHADOW_OFFSET_*) can add to it.
  static constexpr float HIDE_MARGIN = 0.01f, HIDE_SHARE = 1e-3f;
  static constexpr int HIDE_MAX_CENTRES = 1 << 18;
  static constexpr float SHADOW_OFFSET_FACTOR = 1.5f, SHADOW_OFFSET_UNITS = 3.0f;
  static bool figure_hidden(const CpuSkin& cs, const std::vector<float>& signs, const vec3& eye, bool directional,
                            const mat4& clip, vec2 size, CullScratch& sc) {
    const std::size_t ns = cs.surfaces.size();
    sc.place.resize(ns);
    sc.hidden.resize(ns);
    sc.turn.resize(ns);
    sc.raster.resize(ns);
    for (auto& h : sc.hidden) h.clear();
    float bx0 = 1e30f, bx1 = -1e30f, by0 = 1e30f, by1 = -1e30f;
    const float* m = glm::value_ptr(clip);
    bool any = false;
    for (std::size_t i = 0; i < ns; ++i) {
      if (signs[i] == 0.0f) continue;
      const auto& p = cs.skinned[i];
      auto& w = sc.place[i];
      w.resize(p.size());
      for (std::size_t v = 0; v < p.size(); ++v) {
        const float x = p[v].p[0], y = p[v].p[1], z = p[v].p[2];
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(cw > 1e-3f)) return false;
        const float iw = 0.5f / cw;
        const float q = directional ? (m[2] * x + m[6] * y + m[10] * z + m[14]) * iw + 0.5f : 1.0f / cw;
        w[v] = vec3((cx * iw + 0.5f) * size.x, (cy * iw + 0.5f) * size.y, q);
        bx0 = std::min(bx0, w[v].x);
        bx1 = std::max(bx1, w[v].x);
        by0 = std::min(by0, w[v].y);
        by1 = std::max(by1, w[v].y);
      }
      any = true;
    }
    if (!any) return false;
    // Pixel centres x + 0.5 over the figure's bounds, clamped to the view.
    const int x0 = std::max(0, int(std::floor(bx0))), x1 = std::min(int(size.x) - 1, int(std::floor(bx1)));
    const int y0 = std::max(0, int(std::floor(by0))), y1 = std::min(int(size.y) - 1, int(std::floor(by1)));
    if (x1 < x0 || y1 < y0) return false;
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    if (bw * bh > HIDE_MAX_CENTRES) return false;
    sc.depth.assign(std::size_t(bw * bh), 1e30f);
    const float m2 = CULL_MARGIN * CULL_MARGIN;
    // The light's margin in window depth: HIDE_MARGIN along it, and a few of the depth
    // buffer's steps (24 bits).
    const float step = 1.0f / float(1 << 23);
    const float z_margin = directional ? HIDE_MARGIN * 0.5f * glm::length(vec3(m[2], m[6], m[10])) + 8.0f * step : 0.0f;
    // A triangle's pixel centres: its bounds' centres, its edges (distances in pixels, positive
    // inside) and its depth quantity as a plane over the window. `ok` false: a triangle too thin
    // to judge; no centres when cx1 < cx0.
    auto setup = [&](const vec3& a, const vec3& b, const vec3& c, Raster& r) {
      r.cx0 = std::max(x0, int(std::ceil(std::min({a.x, b.x, c.x}) - 0.5f - CENTRE_MARGIN)));
      r.cx1 = std::min(x1, int(std::floor(std::max({a.x, b.x, c.x}) - 0.5f + CENTRE_MARGIN)));
      r.cy0 = std::max(y0, int(std::ceil(std::min({a.y, b.y, c.y}) - 0.5f - CENTRE_MARGIN)));
      r.cy1 = std::min(y1, int(std::floor(std::max({a.y, b.y, c.y}) - 0.5f + CENTRE_MARGIN)));
      r.ok = true;
      if (r.cx1 < r.cx0 || r.cy1 < r.cy0) return;
      const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      r.ok = std::abs(area) >= 1e-6f;
      if (!r.ok) return;
      const float sg = area > 0.0f ? 1.0f : -1.0f;
      const vec3* v[3] = {&a, &b, &c};
      r.qx = r.qy = r.qc = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const vec3& p0 = *v[(k + 1) % 3];
        const vec3& p1 = *v[(k + 2) % 3];
        const float ex = p1.x - p0.x, ey = p1.y - p0.y;
        const float len = std::sqrt(ex * ex + ey * ey);
        r.ok = len >= 1e-6f;
        if (!r.ok) return;
        r.nx[k] = -ey * sg / len;
        r.ny[k] = ex * sg / len;
        r.d[k] = -(r.nx[k] * p0.x + r.ny[k] * p0.y);
        // The distance to the opposite edge over the vertex's own weighs each vertex.
        const float wk = v[k]->z / (r.nx[k] * v[k]->x + r.ny[k] * v[k]->y + r.d[k]);
        r.qx += r.nx[k] * wk;
        r.qy += r.ny[k] * wk;
        r.qc += r.d[k] * wk;
      }
    };
    // f(centre, nearest edge distance, distance) for each centre; true once f returns true.
    auto scan = [&](const Raster& r, auto&& f) {
      for (int y = r.cy0; y <= r.cy1; ++y) {
        const float py = float(y) + 0.5f;
        const float r0 = r.ny[0] * py + r.d[0], r1 = r.ny[1] * py + r.d[1], r2 = r.ny[2] * py + r.d[2];
        const float rq = r.qy * py + r.qc;
        for (int x = r.cx0; x <= r.cx1; ++x) {
          const float px = float(x) + 0.5f;
          const float e = std::min(std::min(r.nx[0] * px + r0, r.nx[1] * px + r1), r.nx[2] * px + r2);
          const float q = r.qx * px + rq;
          const float dist = directional ? q : q > 0.0f ? 1.0f / q : -1.0f;
          if (f(std::size_t((y - y0) * bw + (x - x0)), e, dist)) return true;
        }
      }
      return false;
    };
    // 1: surely toward the eye; -1: plainly away (culled before it is drawn, see cull_list).
    auto facing = [&](const PackedVertex* p, const std::uint32_t* t, float sign) {
      return triangle_facing(p[t[0]].p, p[t[1]].p, p[t[2]].p, eye, directional, sign, m2);
    };
    // The most the polygon offset adds to a triangle's depth: its slope bounded by the sum of
    // both gradients, and the units by twice the step.
    auto offset = [&](const vec3& a, const vec3& b, const vec3& c) {
      const float ux = b.x - a.x, uy = b.y - a.y, uq = b.z - a.z;
      const float vx = c.x - a.x, vy = c.y - a.y, vq = c.z - a.z;
      const float det = ux * vy - uy * vx;
      const float gx = (uq * vy - vq * uy) / det, gy = (vq * ux - uq * vx) / det;
      return SHADOW_OFFSET_FACTOR * (std::abs(gx) + std::abs(gy)) + SHADOW_OFFSET_UNITS * step;
    };
    for (std::size_t i = 0; i < ns; ++i) {
      if (signs[i] == 0.0f) continue;
      const auto& t = cs.tris[i];
      const auto& w = sc.place[i];
      auto& turn = sc.turn[i];
      turn.resize(t.size() / 3);
      sc.raster[i].resize(t.size() / 3);
      for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
        turn[k / 3] = std::int8_t(facing(cs.skinned[i].data(), &t[k], signs[i]));
        if (turn[k / 3] != 1) continue;
        Raster& r = sc.raster[i][k / 3];
        setup(w[t[k]], w[t[k + 1]], w[t[k + 2]], r);
        if (!r.ok || r.cx1 < r.cx0 || r.cy1 < r.cy0) continue;
        const float push = directional ? offset(w[t[k]], w[t[k + 1]], w[t[k + 2]]) : 0.0f;
        if (!std::isfinite(push)) continue;
        scan(r, [&](std::size_t c, float e, float dist) {
          if (e >= CENTRE_MARGIN && (directional || dist > 0.0f)) sc.depth[c] = std::min(sc.depth[c], dist + push);
          return false;
        });
      }
    }
    for (std::size_t i = 0; i < ns; ++i) {
      if (signs[i] == 0.0f) continue;
      const auto& t = cs.tris[i];
      const auto& w = sc.place[i];
      auto& h = sc.hidden[i];
      h.assign(t.size() / 3, 0);
      const auto& turn = sc.turn[i];
      for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
        if (turn[k / 3] < 0) {
          h[k / 3] = 1;  // plainly facing away
          continue;
        }
        Raster& r = sc.raster[i][k / 3];
        if (turn[k / 3] == 0) setup(w[t[k]], w[t[k + 1]], w[t[k + 2]], r);
        if (!r.ok) continue;
        const bool shown = scan(r, [&](std::size_t c, float e, float dist) {
          if (e < -CENTRE_MARGIN) return false;
          if (directional) return !std::isfinite(dist) || dist <= sc.depth[c] + z_margin;
          return !(dist > 0.0f) || dist <= sc.depth[c] + HIDE_MARGIN + HIDE_SHARE * sc.depth[c];
        });
        // Hidden: every centre it may cover lies behind an occluder, or it may cover none.
        if (!shown) h[k / 3] = 1;
      }
    }
    return true;
  }

  // The list's triangles and vertices, on the processor: safe on any thread for distinct lists.
  static void cull_list(const CpuSkin& cs, std::size_t i, CulledList& l, const vec3& from, bool directional, float sign,
                        const mat4* clip, vec2 size, CullScratch& scratch,
                        const std::vector<std::uint8_t>* hidden = nullptr) {
    const auto& t = cs.tris[i];
    const mat4 clip_key = clip ? *clip : mat4(0.0f);
    if (l.valid && l.skin_version == cs.skin_version && l.from == from && l.sign == sign && l.clip == clip_key &&
        l.size == size)
      return;
    const auto& p = cs.skinned[i];
    const float m2 = CULL_MARGIN * CULL_MARGIN;
    auto& cull_buf = l.idx;
    auto keep = [&](std::size_t k) {
      for (int c = 0; c < 3; ++c) {
        std::int32_t& r = scratch.remap[t[k + std::size_t(c)]];
        if (r < 0) {
          r = std::int32_t(l.verts.size());
          l.verts.push_back(p[t[k + std::size_t(c)]]);
        }
        l.idx.push_back(std::uint32_t(r));
      }
    };
    auto done = [&] {
      l.skin_version = cs.skin_version;
      l.from = from;
      l.sign = sign;
      l.clip = clip_key;
      l.size = size;
      l.valid = true;
      l.pending = true;
      l.streamed = 0;
    };
    if (hidden) {
      // figure_hidden has judged every triangle: the faces turned away, those that cover no
      // centre and those hidden there go by its verdict alone.
      l.idx.clear();
      l.verts.clear();
      scratch.remap.assign(p.size(), -1);
      for (std::size_t k = 0; k + 2 < t.size(); k += 3)
        if (!(*hidden)[k / 3]) keep(k);
      done();
      return;
    }
    auto& cull_verts = l.verts;
    auto& cull_remap = scratch.remap;
    auto& cull_window = scratch.window;
    cull_buf.clear();
    cull_verts.clear();
    cull_remap.assign(p.size(), -1);
    if (clip) {
      cull_window.resize(p.size());
      const float* m = glm::value_ptr(*clip);
      for (std::size_t v = 0; v < p.size(); ++v) {
        const float x = p[v].p[0], y = p[v].p[1], z = p[v].p[2];
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        // Only vertices well in front of the eye are placed; a triangle with any other keeps.
        if (cw > 1e-3f) {
          const float iw = 0.5f / cw;
          cull_window[v] = vec3((cx * iw + 0.5f) * size.x, (cy * iw + 0.5f) * size.y, 1.0f);
        } else {
          cull_window[v] = vec3(0.0f);
        }
      }
    }
    // Whether [lo, hi] holds no k + 0.5 inside [0, n], widened by the margin. Centres outside
    // the view draw nothing, so the span is first clamped to just round it; shifted to be
    // positive, a cast rounds down.
    auto no_centre = [](float lo, float hi, float n) {
      lo = std::max(lo, -1.0f) + 1.5f - CENTRE_MARGIN;
      hi = std::min(hi, n + 1.0f) + 1.5f + CENTRE_MARGIN;
      if (hi < lo) return true;
      const int below = int(hi);                        // floor: the last centre at or below hi
      const int above = int(lo) + (float(int(lo)) < lo);  // ceil: the first at or above lo
      return below < above;
    };
    for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
      if (clip) {
        const vec3& w0 = cull_window[t[k]];
        const vec3& w1 = cull_window[t[k + 1]];
        const vec3& w2 = cull_window[t[k + 2]];
        if (w0.z > 0.0f && w1.z > 0.0f && w2.z > 0.0f) {
          const float x0 = std::min({w0.x, w1.x, w2.x}), x1 = std::max({w0.x, w1.x, w2.x});
          const float y0 = std::min({w0.y, w1.y, w2.y}), y1 = std::max({w0.y, w1.y, w2.y});
          if (no_centre(x0, x1, size.x) || no_centre(y0, y1, size.y)) continue;
          if (!covers_centre(w0, w1, w2, x0, x1, y0, y1, size)) continue;
        }
      }
      // Back faces, plainly turned away, go; those near edge-on stay.
      if (triangle_facing(p[t[k]].p, p[t[k + 1]].p, p[t[k + 2]].p, from, directional, sign, m2) < 0) continue;
      keep(k);
    }
    done();
  }

  void upload_list(const CpuSkin& cs, std::size_t i, CulledList& l) {
    const auto& cull_buf = l.idx;
    const auto& cull_verts = l.verts;
    if (!l.vao) {
      glBindVertexArray(0);
      st_vao = 0;
      glGenVertexArrays(1, &l.vao);
      glGenBuffers(1, &l.vbo);
      glGenBuffers(1, &l.ibo);
      glBindVertexArray(l.vao);
      GpuSurface own = cs.surfaces[i];
      own.vbo = l.vbo;
      own.ibo = l.ibo;
      mesh_attribs(own);
      glBindVertexArray(0);
    }
    bind_vao(l.vao);
    glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(cull_verts.size(), 1) * sizeof(PackedVertex)),
                 cull_verts.empty() ? nullptr : cull_verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(cull_buf.size(), 3) * 4),
                 cull_buf.empty() ? nullptr : cull_buf.data(), GL_STREAM_DRAW);
    l.count = GLsizei(cull_buf.size());
    l.pending = false;
  }

  MeshGpu* mesh_gpu(const Mesh& m) {
    auto* g = static_cast<MeshGpu*>(m.gpu.get());
    if (!g || g->gen != g_generation || g->owner != m.serial()) {
      auto ng = std::make_shared<MeshGpu>();
      ng->gen = g_generation;
      ng->owner = m.serial();
      m.gpu = ng;
      g = ng.get();
    }
    if (g->version == m.version() && g->surfaces.size() == m.surfaces.size()) return g;
    g->version = m.version();
    glBindVertexArray(0);
    st_vao = 0;
    for (auto& s : g->surfaces) {
      glDeleteVertexArrays(1, &s.vao);
      glDeleteBuffers(1, &s.vbo);
      if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
    g->surfaces.clear();
    for (const Surface& src : m.surfaces) {
      GpuSurface s;
      std::size_t n = src.positions.size();
      s.skinned = src.joints.size() == n && src.weights.size() == n && n > 0;
      s.mode = src.primitive == PrimitiveType::Lines ? GL_LINES : GL_TRIANGLES;
      s.triangles = src.triangle_count();
      std::vector<PackedSkinned> buf(n);
      for (std::size_t i = 0; i < n; ++i) {
        pack_vertex(src, i, buf[i].v);
        if (s.skinned) {
          for (int k = 0; k < 4; ++k) {
            buf[i].j[k] = std::min<std::uint16_t>(src.joints[i][k], MAX_JOINTS - 1);
            buf[i].w[k] = src.weights[i][k];
          }
        }
      }
      glGenVertexArrays(1, &s.vao);
      glBindVertexArray(s.vao);
      glGenBuffers(1, &s.vbo);
      glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
      if (s.skinned) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(PackedSkinned)), buf.data(), GL_STATIC_DRAW);
      } else {
        std::vector<PackedVertex> plain(n);
        for (std::size_t i = 0; i < n; ++i) plain[i] = buf[i].v;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(PackedVertex)), plain.data(), GL_STATIC_DRAW);
      }
      if (!src.indices.empty()) {
        glGenBuffers(1, &s.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(src.indices.size() * 4), src.indices.data(), GL_STATIC_DRAW);
        s.indexed = true;
        s.count = GLsizei(src.indices.size());
      } else {
        s.count = GLsizei(n);
      }
      mesh_attribs(s);
      glBindVertexArray(0);
      g->surfaces.push_back(s);
    }
    return g;
  }

  MultiGpu* multi_gpu(const MultiMesh& mm) {
    auto* g = static_cast<MultiGpu*>(mm.gpu.get());
    if (!g || g->gen != g_generation || g->owner != mm.serial()) {
      auto ng = std::make_shared<MultiGpu>();
      ng->gen = g_generation;
      ng->owner = mm.serial();
      glGenBuffers(1, &ng->vbo);
      mm.gpu = ng;
      g = ng.get();
    }
    MeshGpu* mg = mesh_gpu(*mm.mesh);
    if (g->version != mm.version()) {
      g->version = mm.version();
      std::size_t n = mm.drawn_count();
      inst_buf.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const Transform3D& t = mm.transforms[i];
        PackedInstance& p = inst_buf[i];
        for (int c = 0; c < 3; ++c) {
          p.r0[c] = t.basis[c][0];
          p.r1[c] = t.basis[c][1];
          p.r2[c] = t.basis[c][2];
        }
        p.r0[3] = t.origin.x;
        p.r1[3] = t.origin.y;
        p.r2[3] = t.origin.z;
        Color col = i < mm.colors.size() ? mm.colors[i] : Color(1.0f);
        Color cus = i < mm.custom_data.size() ? mm.custom_data[i] : Color(0.0f);
        std::memcpy(p.color, &col, 16);
        std::memcpy(p.custom, &cus, 16);
      }
      glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<std::size_t>(n, 1) * sizeof(PackedInstance)), nullptr,
                   GL_DYNAMIC_DRAW);
      if (n) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n * sizeof(PackedInstance)), inst_buf.data());
      g->count = n;
    }
    if (g->mesh_gpu != mg || g->mesh_serial != mm.mesh->serial() || g->mesh_version != mg->version ||
        g->vaos.size() != mg->surfaces.size()) {
      glBindVertexArray(0);
      st_vao = 0;
      if (!g->vaos.empty()) glDeleteVertexArrays(GLsizei(g->vaos.size()), g->vaos.data());
      g->vaos.assign(mg->surfaces.size(), 0);
      for (std::size_t i = 0; i < mg->surfaces.size(); ++i) {
        glGenVertexArrays(1, &g->vaos[i]);
        glBindVertexArray(g->vaos[i]);
        mesh_attribs(mg->surfaces[i]);
        instance_attribs(g->vbo);
      }
      glBindVertexArray(0);
      g->mesh_gpu = mg;
      g->mesh_serial = mm.mesh->serial();
      g->mesh_version = mg->version;
    }
    return g;
  }

  // ---------------------------------------------------------------- state
  void set_cull(CullMode c) {
    int v = int(c);
    if (v == st_cull) return;
    st_cull = v;
    if (c == CullMode::Disabled) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(c == CullMode::Back ? GL_BACK : GL_FRONT);
    }
  }
  void set_blend(BlendMode b) {
    int v = int(b);
    if (v == st_blend) return;
    st_blend = v;
    if (b == BlendMode::Opaque) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      if (b == BlendMode::Alpha)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
  }
  void set_depth(bool test, bool write) {
    if (int(test) != st_dtest) {
      st_dtest = test;
      if (test)
        glEnable(GL_DEPTH_TEST);
      else
        glDisable(GL_DEPTH_TEST);
    }
    if (int(write) != st_dwrite) {
      st_dwrite = write;
      glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
  }
  void use_program(GLuint id) {
    if (id != st_prog) {
      glUseProgram(id);
      st_prog = id;
    }
  }
  void bind_vao(GLuint v) {
    if (v != st_vao) {
      glBindVertexArray(v);
      st_vao = v;
    }
  }
  void reset_state_cache() {
    last_skin = nullptr;
    st_cull = st_blend = st_dwrite = st_dtest = -1;
    st_prog = 0;
    st_vao = 0;
  }

  void apply_uniform(const UniformInfo& u, const UniformValue* v) {
    if (u.loc < 0) return;
    if (is_sampler(u.type)) {
      const Texture* t = nullptr;
      if (v) {
        if (auto* tp = std::get_if<std::shared_ptr<Texture>>(v)) t = tp->get();
      }
      GLuint id = texture(t);
      glActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
      glBindTexture(GL_TEXTURE_2D, id);
      glActiveTexture(GL_TEXTURE0);
      return;
    }
    int c = components(u.type);
    const float* data = nullptr;
    int count = u.size;
    if (v && !std::holds_alternative<std::shared_ptr<Texture>>(*v)) {
      flatten(*v, c, fbuf);
      if (fbuf.empty()) return;
      count = std::min<int>(u.size, int(fbuf.size()) / c);
      data = fbuf.data();
      if (is_int_type(u.type)) {
        ibuf.resize(fbuf.size());
        for (std::size_t i = 0; i < fbuf.size(); ++i) ibuf[i] = int(std::lround(fbuf[i]));
      }
    } else if (is_int_type(u.type)) {
      ibuf = u.def_i;
    } else {
      data = u.def_f.data();
    }
    if (count <= 0) return;
    switch (u.type) {
      case GL_FLOAT: glUniform1fv(u.loc, count, data); break;
      case GL_FLOAT_VEC2: glUniform2fv(u.loc, count, data); break;
      case GL_FLOAT_VEC3: glUniform3fv(u.loc, count, data); break;
      case GL_FLOAT_VEC4: glUniform4fv(u.loc, count, data); break;
      case GL_FLOAT_MAT3: glUniformMatrix3fv(u.loc, count, GL_FALSE, data); break;
      case GL_FLOAT_MAT4: glUniformMatrix4fv(u.loc, count, GL_FALSE, data); break;
      case GL_INT: case GL_BOOL: glUniform1iv(u.loc, count, ibuf.data()); break;
      case GL_INT_VEC2: glUniform2iv(u.loc, count, ibuf.data()); break;
      case GL_INT_VEC3: glUniform3iv(u.loc, count, ibuf.data()); break;
      case GL_INT_VEC4: glUniform4iv(u.loc, count, ibuf.data()); break;
      default: break;
    }
  }

  static Program::StandardValues standard_values(const Material& m) {
    return {m.albedo, m.emission, m.emission_energy, m.albedo_texture.get(), m.use_vertex_color, m.vertex_color_srgb};
  }

  void bind_material(Program& p, const Material& m) {
    if (p.last_mat == m.serial() && p.last_ver == m.version() && p.last_epoch == epoch &&
        (!p.standard || p.last_std == standard_values(m))) {
      // Uniforms live in the program, but texture units are shared: bind those again.
      for (const UniformInfo& u : p.user) {
        if (u.unit >= 0) apply_uniform(u, p.standard && u.name == "albedo_texture" ? nullptr : m.get(u.name));
        if (u.unit >= 0 && p.standard && u.name == "albedo_texture") {
          UniformValue tex = m.albedo_texture;
          apply_uniform(u, &tex);
        }
      }
      return;
    }
    p.last_mat = m.serial();
    p.last_ver = m.version();
    p.last_epoch = epoch;
    if (p.standard) {
      p.last_std = standard_values(m);
      Color alb = srgb_to_linear(m.albedo);
      Color em = srgb_to_linear(m.emission);
      UniformValue tex = m.albedo_texture;
      for (const UniformInfo& u : p.user) {
        UniformValue v;
        if (u.name == "albedo") v = vec4(alb);
        else if (u.name == "albedo_texture") v = tex;
        else if (u.name == "use_albedo_texture") v = int(m.albedo_texture != nullptr);
        else if (u.name == "use_vertex_color") v = int(m.use_vertex_color);
        else if (u.name == "vertex_color_srgb") v = int(m.vertex_color_srgb);
        else if (u.name == "emission") v = vec4(em);
        else if (u.name == "emission_energy") v = m.emission_energy;
        else { apply_uniform(u, m.get(u.name)); continue; }
        apply_uniform(u, &v);
      }
    } else {
      for (const UniformInfo& u : p.user) apply_uniform(u, m.get(u.name));
    }
  }

  // ---------------------------------------------------------------- scene
  void add_item(DrawItem&& it) {
    ItemKey k;
    k.bounds = it.bounds;
    k.dist = it.dist;
    k.program = reinterpret_cast<std::uintptr_t>(it.prog);
    k.material = reinterpret_cast<std::uintptr_t>(it.mat);
    k.mesh = it.vao;
    k.transparent = it.mat->is_transparent();
    k.casts_shadow = it.cast_shadow && it.shadow_prog;
    keys.push_back(k);
    items.push_back(std::move(it));
  }

  // One instanced draw per surface; `proto` carries what the node gives (transform, bounds, shadow).
  void add_instanced(const MultiMesh& mm, const Material* override_mat, const Mesh& materials, const DrawItem& proto) {
    MultiGpu* g = multi_gpu(mm);
    const MeshGpu* mg = g->mesh_gpu;
    for (std::size_t i = 0; i < mg->surfaces.size(); ++i) {
      const GpuSurface& s = mg->surfaces[i];
      if (s.count == 0) continue;
      DrawItem it = proto;
      const Material* m = override_mat ? override_mat
                          : i < materials.surfaces.size() ? materials.surfaces[i].material.get()
                                                          : nullptr;
      it.mat = m ? m : &default_material;
      it.prog = material_program(*it.mat, false, false);
      it.shadow_prog = it.cast_shadow ? material_program(*it.mat, false, true) : nullptr;
      it.vao = g->vaos[i];
      it.mode = s.mode;
      it.count = s.count;
      it.indexed = s.indexed;
      it.instances = GLsizei(g->count);
      it.billboard = it.mat->billboard;
      it.triangles = s.triangles * g->count;
      if (it.prog) add_item(std::move(it));
    }
  }

  // How a processor-skinned figure's faces are dropped: where the camera and the sun lie in the
  // mesh's space, and whether its transform mirrors (which turns the front).
  struct FigureView {
    vec3 eye{0.0f}, sun{0.0f};
    float mirror = 1.0f;
    mat4 clip{1.0f};
  };
  static FigureView figure_view(const mat4& model, const vec3& cam_pos, const DirectionalLight3D* sun,
                                const mat4& view_proj) {
    FigureView f;
    const mat4 inv = glm::inverse(model);
    f.eye = vec3(inv * vec4(cam_pos, 1.0f));
    if (sun) f.sun = mat3(inv) * -sun->direction();
    if (glm::determinant(mat3(model)) < 0.0f) f.mirror = -1.0f;
    f.clip = view_proj * model;
    return f;
  }
  // 0 when the surface draws all its triangles; else the side kept (see culled).
  static float cull_sign(const MeshInstance3D& mi, const CpuSkin& cs, const MeshGpu& mg, std::size_t i, float mirror) {
    if (i >= cs.surfaces.size() || !cs.surfaces[i].vao || !mg.surfaces[i].indexed || cs.tris[i].empty()) return 0.0f;
    const std::shared_ptr<Material> m = mi.material_for(i);
    if (!m || m->cull == CullMode::Disabled || m->billboard) return 0.0f;
    return (m->cull == CullMode::Back ? 1.0f : -1.0f) * mirror;
  }

  // Threads kept for the frame's processor work, started with the first figures: each run
  // hands every thread the same job and waits until all are done.
  struct Workers {
    std::vector<std::thread> threads;
    std::mutex m;
    std::condition_variable wake, done;
    const std::function<void(std::size_t)>* job = nullptr;
    std::uint64_t round = 0;
    std::size_t busy = 0;
    bool quit = false;
    void start(std::size_t n) {
      for (std::size_t w = 0; w < n; ++w)
        threads.emplace_back([this, w] {
          std::uint64_t seen = 0;
          std::unique_lock<std::mutex> lock(m);
          for (;;) {
            wake.wait(lock, [&] { return quit || round != seen; });
            if (quit) return;
            seen = round;
            const auto* f = job;
            lock.unlock();
            (*f)(w);
            lock.lock();
            if (--busy == 0) done.notify_one();
          }
        });
    }
    void run(const std::function<void(std::size_t)>& f) {
      std::unique_lock<std::mutex> lock(m);
      job = &f;
      busy = threads.size();
      ++round;
      wake.notify_all();
      done.wait(lock, [&] { return busy == 0; });
      job = nullptr;
    }
    ~Workers() {
      {
        std::lock_guard<std::mutex> lock(m);
        quit = true;
      }
      wake.notify_all();
      for (auto& t : threads) t.join();
    }
  };

  // Runs f(i, scratch) for i < n on those threads, each with scratch of its own; the driving
  // thread only waits, since on the software rasteriser it is the one that also does all vertex
  // work, set-up and binning. A handful runs in place. The threads are the processor's cores
  // less the driving one: the rasteriser's have no pixels to shade at that point of the frame.
  std::vector<CullScratch> thread_scratch;
  std::unique_ptr<Workers> workers;
  template <class F>
  void parallel_for(std::size_t n, F&& f) {
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(std::size_t(hw) - 1, 16);
    if (n < 4 || threads <= 1) {
      for (std::size_t i = 0; i < n; ++i) f(i, cull_scratch);
      return;
    }
    if (!workers) {
      thread_scratch.resize(threads);
      workers = std::make_unique<Workers>();
      workers->start(threads);
    }
    std::atomic<std::size_t> next{0};
    const std::function<void(std::size_t)> work = [&](std::size_t w) {
      for (std::size_t i = next++; i < n; i = next++) f(i, thread_scratch[w]);
    };
    workers->run(work);
  }

  // The processor's work for skinned figures, before the items are made: their poses, and the
  // faces each pass keeps, spread over the threads. Each figure's copy is its own, so they
  // share nothing but read-only meshes; the buffers are made and filled on the driving thread
  // alone, before (their storage) and after (the uploads, in build_items).
  struct FigureJob {
    const MeshInstance3D* mi = nullptr;
    CpuSkin* cs = nullptr;
    const MeshGpu* mg = nullptr;
    mat4 model{1.0f};
    bool in_view = false, casts = false;
    AABB box;
    std::vector<CulledList*> lists;  // made for this frame, for the shared stream
  };
  std::vector<FigureJob> figure_jobs;
  void skin_figures(const vec3& cam_pos, const DirectionalLight3D* sun, const mat4& view_proj, vec2 view_size,
                    const Frustum& frustum) {
    ++frame_serial;
    figure_jobs.clear();
    for (VisualInstance3D* v : scene.visuals) {
      auto* mi = dynamic_cast<MeshInstance3D*>(v);
      if (!mi || !mi->mesh || !mi->skin_on_cpu || !mi->skin || mi->skin->joint_matrices.empty()) continue;
      const AABB box = v->global_aabb();
      if (!box.valid) continue;
      if (v->visibility_range_end > 0.0f && glm::length(box.center() - cam_pos) > v->visibility_range_end) continue;
      const MeshGpu* mg = mesh_gpu(*mi->mesh);
      FigureJob j;
      j.mi = mi;
      j.mg = mg;
      j.cs = cpu_skin(*mi, *mg, false);
      j.model = v->global_transform().to_mat4();
      j.in_view = frustum.intersects(box);
      j.casts = sun && v->cast_shadows;
      j.box = box;
      figure_jobs.push_back(j);
    }
    parallel_for(figure_jobs.size(), [&](std::size_t k, CullScratch& sc) {
      FigureJob& j = figure_jobs[k];
      j.lists.clear();
      skin_pose(*j.cs, *j.mi->mesh, *j.mi->skin);
      const FigureView f = figure_view(j.model, cam_pos, sun, view_proj);
      // Opaque surfaces that write depth hide one another's triangles in the view.
      auto& opaque = sc.signs;
      opaque.assign(j.cs->surfaces.size(), 0.0f);
      for (std::size_t i = 0; i < opaque.size(); ++i) {
        const std::shared_ptr<Material> m = j.mi->material_for(i);
        if (m && m->blend == BlendMode::Opaque && m->depth_test && m->depth_write)
          opaque[i] = cull_sign(*j.mi, *j.cs, *j.mg, i, f.mirror);
      }
      const bool judged = j.in_view && figure_hidden(*j.cs, opaque, f.eye, false, f.clip, view_size, sc);
      for (std::size_t i = 0; i < j.cs->surfaces.size(); ++i) {
        const float sign = cull_sign(*j.mi, *j.cs, *j.mg, i, f.mirror);
        if (sign == 0.0f) continue;
        const std::vector<std::uint8_t>* hidden = judged && !sc.hidden[i].empty() ? &sc.hidden[i] : nullptr;
        if (j.in_view) {
          cull_list(*j.cs, i, j.cs->view[i], f.eye, false, sign, &f.clip, view_size, sc, hidden);
          j.lists.push_back(&j.cs->view[i]);
        }
      }
      if (!j.casts) return;
      // The cascades the shadow pass will draw it into (the same test it makes), each with what
      // the figure hides of itself from the sun there.
      for (std::size_t c = 0; c < cascade_plan.size() && c < 4; ++c) {
        const CascadePlan& pl = cascade_plan[c];
        if (!pl.frustum.intersects(j.box) || !shadow_reaches_slice(j.box, pl.slice)) continue;
        const mat4 clip = pl.fit.view_proj * j.model;
        const vec2 tile(float(shadow_w / 2));
        const bool seen = figure_hidden(*j.cs, opaque, f.sun, true, clip, tile, sc);
        for (std::size_t i = 0; i < j.cs->surfaces.size(); ++i) {
          const float sign = cull_sign(*j.mi, *j.cs, *j.mg, i, f.mirror);
          if (sign == 0.0f) continue;
          const std::vector<std::uint8_t>* hidden = seen && !sc.hidden[i].empty() ? &sc.hidden[i] : nullptr;
          cull_list(*j.cs, i, j.cs->cascade[i][c], f.sun, true, sign, &clip, tile, sc, hidden);
          j.lists.push_back(&j.cs->cascade[i][c]);
        }
      }
    });
    stream_lists.clear();
    const GpuSurface* layout = nullptr;
    for (const FigureJob& j : figure_jobs) {
      stream_lists.insert(stream_lists.end(), j.lists.begin(), j.lists.end());
      for (const GpuSurface& su : j.cs->surfaces)
        if (su.vao && !layout) layout = &su;
    }
    if (layout) stream_figures(*layout);
  }

  // `view_proj`, `view_size` (pixels) and `frustum` place processor-skinned figures on screen.
  // A label in the part of the frame the interface covers: seen through a translucent panel it
  // would read as text printed on it. Its extent is its own rectangle on screen (a billboard
  // faces the camera), so a wide, short name is not taken for a tall one.
  static bool label_under_interface(const Label3D& lb, const mat4& view_proj) {
    const auto& covers = render_server().interface_covers;
    if (!covers) return false;
    const vec4 c = view_proj * vec4(lb.global_position(), 1.0f);
    if (c.w <= 1e-4f) return false;
    const mat3 b = lb.global_transform().basis;
    const AABB box = lb.local_aabb();
    const vec3 half = (box.max - box.min) * 0.5f, centre = (box.max + box.min) * 0.5f;
    vec3 ax = b[0], ay = b[1];
    if (lb.billboard) {
      // The screen's own right and up at the label's depth, of the lengths the basis gives.
      const mat4 inv = glm::inverse(view_proj);
      const float z = c.z / c.w;
      auto world_at = [&](vec2 ndc) {
        const vec4 w = inv * vec4(ndc, z, 1.0f);
        return vec3(w) / w.w;
      };
      const vec2 m = vec2(c) / c.w;
      const vec3 o = world_at(m);
      ax = glm::normalize(world_at(m + vec2(0.01f, 0.0f)) - o) * glm::length(b[0]);
      ay = glm::normalize(world_at(m + vec2(0.0f, 0.01f)) - o) * glm::length(b[1]);
    }
    const vec3 p = lb.global_position() + ax * centre.x + ay * centre.y;
    vec2 lo(1e9f), hi(-1e9f);
    for (const vec2 s : {vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1)}) {
      const vec4 e = view_proj * vec4(p + ax * (s.x * half.x) + ay * (s.y * half.y), 1.0f);
      if (e.w <= 1e-4f) return false;
      // NDC (y up) to fractions of the frame (y down).
      const vec2 f(e.x / e.w * 0.5f + 0.5f, 0.5f - e.y / e.w * 0.5f);
      lo = glm::min(lo, f);
      hi = glm::max(hi, f);
    }
    return covers(lo, hi);
  }

  void build_items(const vec3& cam_pos, const DirectionalLight3D* sun, const mat4& view_proj, vec2 view_size,
                   const Frustum& frustum) {
    const bool shadows_on = sun != nullptr;
    items.clear();
    keys.clear();
    skin_figures(cam_pos, sun, view_proj, view_size, frustum);
    for (VisualInstance3D* v : scene.visuals) {
      AABB box = v->global_aabb();
      if (!box.valid) continue;
      // Visibility end distance with hysteresis, measured to the bounds' centre.
      if (v->visibility_range_end > 0.0f) {
        float d = glm::length(box.center() - cam_pos);
        RangeState& state = range_hidden[v->serial()];
        if (visibility_range_update(state, d, v->visibility_range_end, v->visibility_range_end_margin)) continue;
      }
      const Transform3D& gt = v->global_transform();
      mat4 model = gt.to_mat4();
      auto base = [&](DrawItem& it) {
        it.model = model;
        it.bounds = box;
        it.cast_shadow = shadows_on && v->cast_shadows;
        it.dist = glm::length(box.center() - cam_pos);
      };
      if (auto* mi = dynamic_cast<MeshInstance3D*>(v)) {
        if (!mi->mesh) continue;
        MeshGpu* mg = mesh_gpu(*mi->mesh);
        bool skin = mi->skin && !mi->skin->joint_matrices.empty();
        CpuSkin* cs = skin && mi->skin_on_cpu ? cpu_skin(*mi, *mg) : nullptr;
        const FigureView fig = cs ? figure_view(model, cam_pos, sun, view_proj) : FigureView{};
        const bool fig_in_view = cs && frustum.intersects(box);
        for (std::size_t i = 0; i < mg->surfaces.size(); ++i) {
          const GpuSurface& s = cs && cs->surfaces[i].vao ? cs->surfaces[i] : mg->surfaces[i];
          const float sign = cs ? cull_sign(*mi, *cs, *mg, i, fig.mirror) : 0.0f;
          if (s.count == 0) continue;
          DrawItem it;
          base(it);
          std::shared_ptr<Material> m = mi->material_for(i);
          it.mat = m ? m.get() : &default_material;
          bool sk = skin && s.skinned;
          it.skin = sk ? mi->skin.get() : nullptr;
          it.prog = material_program(*it.mat, sk, false);
          it.shadow_prog = it.cast_shadow ? material_program(*it.mat, sk, true) : nullptr;
          it.vao = s.vao;
          it.mode = s.mode;
          it.count = s.count;
          it.indexed = s.indexed;
          it.billboard = it.mat->billboard;
          it.triangles = s.triangles;
          if (sign != 0.0f) {
            // Out of view the main pass never draws it (the same bounds and frustum decide): no
            // list is made for it.
            if (fig_in_view) {
              const CulledList* l = culled(*cs, i, cs->view[i], fig.eye, false, sign, &fig.clip, view_size);
              const bool streamed = l->streamed == frame_serial;
              it.vao = streamed ? stream_vao : l->vao;
              it.count = l->count;
              it.base_vertex = streamed ? l->base : 0;
              it.first_index = streamed ? l->first : 0;
            }
            if (it.cast_shadow) {
              it.figure = cs;
              it.figure_surface = std::uint32_t(i);
              it.figure_sign = sign;
              it.figure_sun = fig.sun;
            }
          } else if (cs && cs->surfaces[i].vao) {
            whole(*cs, i);
          }
          if (it.prog) add_item(std::move(it));
        }
      } else if (auto* mmi = dynamic_cast<MultiMeshInstance3D*>(v)) {
        const MultiMesh* mm = mmi->multimesh.get();
        if (!mm || !mm->mesh || mm->drawn_count() == 0) continue;
        DrawItem proto;
        base(proto);
        add_instanced(*mm, mmi->material_override.get(), *mm->mesh, proto);
      } else if (auto* pt = dynamic_cast<Particles3D*>(v)) {
        const MultiMesh* mm = pt->multimesh().get();
        if (!pt->draw_mesh || !mm || pt->alive_count() == 0) continue;
        DrawItem proto;
        base(proto);
        if (!pt->local_coords) proto.model = mat4(1.0f);
        add_instanced(*mm, pt->material_override.get(), *pt->draw_mesh, proto);
      } else if (auto* lb = dynamic_cast<Label3D*>(v)) {
        const auto& mesh = lb->mesh();
        if (!mesh || mesh->surfaces.empty() || mesh->surfaces[0].indices.empty()) continue;
        if (label_under_interface(*lb, view_proj)) continue;
        FontAtlas* font = FontAtlas::default_font();
        if (!font) continue;
        MeshGpu* mg = mesh_gpu(*mesh);
        const GpuSurface& s = mg->surfaces[0];
        DrawItem it;
        base(it);
        it.cast_shadow = false;
        it.mat = &label_material;
        it.label = lb;
        it.prog = material_program(label_material, false, false);
        it.vao = s.vao;
        it.mode = s.mode;
        it.count = s.count;
        it.indexed = s.indexed;
        it.billboard = lb->billboard;
        it.triangles = s.triangles;
        if (it.prog) add_item(std::move(it));
      }
    }
  }

  void draw(const DrawItem& it, bool shadow_pass) {
    Program* p = shadow_pass ? it.shadow_prog : it.prog;
    if (!p) return;
    int v = it.billboard ? V_BILLBOARD : 0;
    if (!shadow_pass) {
      v |= (it.mat->unshaded ? V_UNSHADED : 0) | (frame_fog && it.mat->receive_fog ? V_FOG : 0) |
           (frame_shadows && !it.past_shadows
                ? (it.in_depth_pass ? V_SHADOW_MASK : V_SHADOWS | (frame_soft_shadows ? V_SOFT_SHADOWS : 0))
                : 0) |
           (it.omni_n > 0 ? V_OMNI : 0) |
           (frame_dir_lights << V_DIR_SHIFT) | frame_display;
    }
    if (v) {
      if (Program* pv = material_program(*it.mat, it.skin != nullptr, shadow_pass, v)) p = pv;
    }
    use_program(p->id);
    const Material& m = *it.mat;
    if (it.label) {
      const Label3D& lb = *it.label;
      p->last_mat = 0;  // label values are per object
      for (const UniformInfo& u : p->user) {
        UniformValue v;
        if (u.name == "font_atlas") v = FontAtlas::default_font()->texture();
        else if (u.name == "fill_color") v = vec4(lb.modulate);
        else if (u.name == "outline_color") v = vec4(lb.outline_modulate);
        else if (u.name == "outline_px")
          v = std::min(float(FontAtlas::PADDING) - 0.5f, lb.outline_size * FontAtlas::BASE_SIZE / lb.font_size());
        else continue;
        apply_uniform(u, &v);
      }
    } else {
      bind_material(*p, m);
    }
    if (p->u_model >= 0) glUniformMatrix4fv(p->u_model, 1, GL_FALSE, glm::value_ptr(it.model));
    if (p->u_model_cofactor >= 0) {
      mat3 m3(it.model);
      mat3 cof(glm::cross(m3[1], m3[2]), glm::cross(m3[2], m3[0]), glm::cross(m3[0], m3[1]));
      glUniformMatrix3fv(p->u_model_cofactor, 1, GL_FALSE, glm::value_ptr(cof));
    }
    if (!shadow_pass) {
      int un = m.unshaded ? 1 : 0;
      if (p->cur_unshaded != un && p->u_unshaded >= 0) {
        glUniform1i(p->u_unshaded, un);
        p->cur_unshaded = un;
      }
      int fog = m.receive_fog ? 1 : 0;
      if (p->cur_fog != fog && p->u_fog_on >= 0) {
        glUniform1i(p->u_fog_on, fog);
        p->cur_fog = fog;
      }
      if ((it.omni_n > 0 || p->cur_omni != 0) && p->u_omni_count >= 0) {
        vec4 pos[4], col[4];
        for (int i = 0; i < it.omni_n; ++i) {
          const OmniLight3D* o = scene.omnis[std::size_t(it.omni[i])];
          pos[i] = vec4(o->global_position(), o->range);
          col[i] = vec4(vec3(srgb_to_linear(o->color)) * o->energy, o->attenuation);
        }
        glUniform1i(p->u_omni_count, it.omni_n);
        if (it.omni_n) {
          glUniform4fv(p->u_omni_pos, it.omni_n, glm::value_ptr(pos[0]));
          glUniform4fv(p->u_omni_color, it.omni_n, glm::value_ptr(col[0]));
        }
        p->cur_omni = it.omni_n;
      }
      if (m.is_transparent()) {
        set_blend(m.blend);
        set_depth(m.depth_test && !(it.label && it.label->no_depth_test), false);
      } else {
        set_blend(BlendMode::Opaque);
        set_depth(m.depth_test, m.depth_write);
      }
    }
    set_cull(m.cull);
    // The joint matrices go up once for all the draws of one pose in a row (a figure's
    // surfaces), not once per draw.
    if (it.skin && (it.skin != last_skin || it.skin->version != last_skin_version)) {
      glBindBuffer(GL_UNIFORM_BUFFER, skin_ubo);
      std::size_t n = std::min<std::size_t>(it.skin->joint_matrices.size(), MAX_JOINTS);
      glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(n * sizeof(mat4)), it.skin->joint_matrices.data());
      last_skin = it.skin;
      last_skin_version = it.skin->version;
    }
    GLuint vao = it.vao;
    GLsizei count = it.count;
    GLint base = it.base_vertex;
    std::size_t first = it.first_index;
    if (shadow_pass && it.figure && shadow_cascade >= 0)
      if (const CulledList* l = cascade_list(it)) {
        const bool streamed = l->streamed == frame_serial;
        vao = streamed ? stream_vao : l->vao;
        count = l->count;
        base = streamed ? l->base : 0;
        first = streamed ? l->first : 0;
      }
    bind_vao(vao);
    if (it.instances > 0) {
      if (it.indexed)
        glDrawElementsInstanced(it.mode, count, GL_UNSIGNED_INT, nullptr, it.instances);
      else
        glDrawArraysInstanced(it.mode, 0, count, it.instances);
    } else {
      if (it.indexed && (base || first))
        glDrawElementsBaseVertex(it.mode, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * 4), base);
      else if (it.indexed)
        glDrawElements(it.mode, count, GL_UNSIGNED_INT, nullptr);
      else
        glDrawArrays(it.mode, 0, count);
    }
    ++stats.draw_calls;
    if (shadow_pass) ++stats.shadow_draw_calls;
  }

  static void default_instance_attribs() {
    // Attributes without arrays read these: an identity instance, white, no custom data.
    glVertexAttrib4f(6, 1, 0, 0, 0);
    glVertexAttrib4f(7, 0, 1, 0, 0);
    glVertexAttrib4f(8, 0, 0, 1, 0);
    glVertexAttrib4f(9, 1, 1, 1, 1);
    glVertexAttrib4f(10, 0, 0, 0, 0);
  }

  void set_pass_matrix(const mat4& vp) {
    glBindBuffer(GL_UNIFORM_BUFFER, pass_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(mat4), glm::value_ptr(vp));
  }

  // The post programs' uniforms, looked up once each: a lookup is a question to the driver, and
  // when GL runs on a thread of its own each question waits for every command queued before it.
  // The programs live as long as the renderer, and the names are literals.
  std::map<std::pair<GLuint, const char*>, GLint> uniform_locs;
  GLint uniform_at(GLuint prog, const char* name) {
    auto [it, fresh] = uniform_locs.try_emplace({prog, name}, -1);
    if (fresh) it->second = glGetUniformLocation(prog, name);
    return it->second;
  }

  void fullscreen(bool counted = true) {
    bind_vao(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (counted) ++stats.draw_calls;
  }

  // Irradiance of the sky for six facing directions, from a small level of the radiance map:
  // surfaces then read their ambient light with a few multiplies instead of a texture lookup.
  // `given`: that level as already read back, instead of reading it here.
  void ambient_cube(FrameBlock& f, const std::vector<float>* given = nullptr) {
    const int level = 3, w = std::max(1, SKY_W >> level), h = std::max(1, SKY_H >> level);
    cube_buf.resize(std::size_t(w * h * 4));
    if (given && given->size() == cube_buf.size()) {
      cube_buf = *given;
    } else {
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, cube_buf.data());
    }
    static const vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    vec3 sum[6] = {};
    float wsum[6] = {};
    for (int y = 0; y < h; ++y) {
      float th = (float(y) + 0.5f) / float(h) * float(PI);
      for (int x = 0; x < w; ++x) {
        float ph = ((float(x) + 0.5f) / float(w) - 0.5f) * 2.0f * float(PI);
        vec3 dir(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph));
        const float* px = &cube_buf[std::size_t((y * w + x) * 4)];
        vec3 c(px[0], px[1], px[2]);
        for (int k = 0; k < 6; ++k) {
          float wt = std::max(0.0f, glm::dot(dir, axes[k])) * std::sin(th);
          sum[k] += c * wt;
          wsum[k] += wt;
        }
      }
    }
    for (int k = 0; k < 6; ++k) f.ambient_cube[k] = vec4(wsum[k] > 0 ? sum[k] / wsum[k] : vec3(0.0f), 0.0f);
  }
  std::vector<float> cube_buf;

  // The radiance map's smaller levels made here from its first, read back once: each its own
  // pass on the software rasteriser, and its threads meet at the end of every one. Each level
  // is the mean of 2x2 texels of the one before, kept at half precision as the texture keeps it.
  static constexpr int SKY_LEVELS = 7;  // 64x32 down to 1x1
  std::vector<float> sky_levels[SKY_LEVELS];
  std::uint64_t sky_levels_serial = 0;  // the radiance map drawing they were made from
  std::vector<std::uint16_t> sky_halves;
  void sky_mips_from_level0() {
    sky_levels[0].resize(std::size_t(SKY_W * SKY_H * 4));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, sky_levels[0].data());
    int pw = SKY_W, ph = SKY_H;
    for (int l = 1; l < SKY_LEVELS; ++l) {
      const int w = std::max(1, pw / 2), h = std::max(1, ph / 2);
      const std::vector<float>& src = sky_levels[l - 1];
      std::vector<float>& dst = sky_levels[l];
      dst.assign(std::size_t(w * h * 4), 0.0f);
      sky_halves.resize(dst.size());
      const int sx = pw > 1 ? 2 : 1, sy = ph > 1 ? 2 : 1;
      const float k = 1.0f / float(sx * sy);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          float* o = &dst[std::size_t((y * w + x) * 4)];
          for (int j = 0; j < sy; ++j) {
            for (int i = 0; i < sx; ++i) {
              const float* q = &src[std::size_t(((y * sy + j) * pw + x * sx + i) * 4)];
              for (int c = 0; c < 4; ++c) o[c] += q[c];
            }
          }
          for (int c = 0; c < 4; ++c) {
            const std::size_t at = std::size_t((y * w + x) * 4 + c);
            sky_halves[at] = std::uint16_t(glm::packHalf1x16(o[c] * k));
            o[c] = glm::unpackHalf1x16(sky_halves[at]);
          }
        }
      }
      glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, w, h, GL_RGBA, GL_HALF_FLOAT, sky_halves.data());
      pw = w;
      ph = h;
    }
  }
  std::uint64_t radiance_serial = 0;  // counts the radiance map's redraws

  // The radiance map (and the ambient light read back from it) is redrawn only when what the
  // sky could depend on changes: its material, program, energy, the lights and fog of the frame
  // block; every frame for a sky whose text reads the camera; and for one that reads the time
  // (drifting clouds), once the time has moved on by RADIANCE_TIME_STEP. The read-back stalls
  // the pipeline, so a still sky saves more than its own small pass; the light of the sky as a
  // whole does not change visibly within that step.
  static constexpr float RADIANCE_TIME_STEP = 1.0f;
  struct SkyKey {
    bool valid = false;
    std::uint64_t serial = 0, version = 0, epoch = 0;
    const Program* prog = nullptr;
    float energy = 0.0f;
    float time = 0.0f;
    FrameBlock lights{};
    vec4 cube[6];
  } sky_key;
  bool sky_changed(const Program& p, const Material& m, float energy, const FrameBlock& f) {
    FrameBlock lights = f;  // without the camera and the shadow cascades, which follow it
    for (mat4& cascade : lights.shadow_mat) cascade = mat4(0.0f);
    for (vec4& bias : lights.shadow_bias) bias = vec4(0.0f);
    lights.shadow_split = vec4(0.0f);
    lights.counts.y = lights.counts.z = lights.counts.w = 0.0f;
    lights.view = lights.proj = lights.view_proj = lights.inv_view = lights.inv_proj = mat4(0.0f);
    lights.camera = lights.viewport = vec4(0.0f);
    const float time = f.camera.w;
    bool same = sky_key.valid && !p.reads_view && sky_key.serial == m.serial() && sky_key.version == m.version() &&
                sky_key.epoch == epoch && sky_key.prog == &p && sky_key.energy == energy &&
                (!p.reads_time || std::abs(time - sky_key.time) < RADIANCE_TIME_STEP) &&
                std::memcmp(&sky_key.lights, &lights, sizeof lights) == 0;
    if (same) return false;
    sky_key.valid = true;
    sky_key.serial = m.serial();
    sky_key.version = m.version();
    sky_key.epoch = epoch;
    sky_key.prog = &p;
    sky_key.energy = energy;
    sky_key.time = time;
    sky_key.lights = lights;
    return true;
  }
  // The gradient's colours, changed (and the material's version bumped) only when they differ.
  void set_gradient_sky(const Environment& env) {
    auto put = [&](const char* name, const Color& c) {
      vec4 v(srgb_to_linear(c));
      if (gradient_sky.get_or(name, vec4(-1.0f)) != v) gradient_sky.set(name, v);
    };
    put("top_color", env.sky_top_color);
    put("horizon_color", env.sky_horizon_color);
    put("ground_color", env.ground_bottom_color);
  }

  // A framebuffer of one colour texture and one depth texture, remade when either changes.
  struct PairFbo {
    GLuint fbo = 0, color = 0, depth = 0;
  };
  static GLuint pair_fbo(PairFbo& p, GLuint color, GLuint depth) {
    if (p.fbo && p.color == color && p.depth == depth) return p.fbo;
    if (!p.fbo) glGenFramebuffers(1, &p.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    p.color = color;
    p.depth = depth;
    return p.fbo;
  }
  // The blur's target with the mask; the composite's and the edge pass's with the 3D pass's depth.
  PairFbo ao_blur_fbo, ao_blur_fbo_q, post_fbo, edge_fbo;

  // The output's colour with the 3D pass's depth, for frames drawn straight to the output.
  GLuint direct_target() {
    if (direct_fbo && direct_color == out.color && direct_depth == hdr.depth) return direct_fbo;
    if (!direct_fbo) glGenFramebuffers(1, &direct_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, direct_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, hdr.depth, 0);
    direct_color = out.color;
    direct_depth = hdr.depth;
    return direct_fbo;
  }

  // ---------------------------------------------------------------- frame
  // What one frame's passes share: sizes, the camera and the sky chosen for it.
  struct FrameView {
    int W = 1, H = 1, iw = 1, ih = 1;
    float aspect = 1.0f;
    mat4 proj{1.0f}, view{1.0f}, vp{1.0f};
    Transform3D cam_t;
    vec3 cam_pos{0.0f};
    Frustum frustum;
    float time = 0.0f;
    DirectionalLight3D* sun = nullptr;
    const Material* sky_mat = nullptr;
    const std::string* sky_name = nullptr;
    Program* sky_prog = nullptr;
    bool direct = false;
  };

  void render(Node* root, Camera3D* cam, const Environment* env_in, int W, int H, bool present) {
    auto t0 = std::chrono::steady_clock::now();
    const Environment& env = env_in ? *env_in : default_env;
    // The game's meshes choose theirs before the next frame.
    terrain_middle_level() = levers.terrain_mid;
    pass_start();
    FrameView fv = begin_frame(W, H);
    collect_pass(root, cam);
    pass_end("collect");
    if (!cam) {
      clear_output(fv);
      finish(fv.W, fv.H, present, t0);
      return;
    }
    camera_setup(fv, root, cam, t0);
    fv.sun = order_directional_lights(scene.dirs);
    omni_refs.clear();
    for (OmniLight3D* o : scene.omnis) omni_refs.push_back({o->global_position(), o->range});
    ensure_shadow_atlas(render_server().settings.shadow_atlas_size, fv.sun ? fv.sun->shadow_splits : 2);
    plan_cascades(fv.sun, cam, fv.cam_t, fv.aspect);
    build_items(fv.cam_pos, fv.sun, fv.vp, vec2(float(fv.iw), float(fv.ih)), fv.frustum);
    pass_end("items");
    fill_frame_block(fv, env);
    upload_frame_block();
    // Shadows before the sky: the radiance map's read-back waits for everything queued before
    // it, and the shadow casters' vertex work on this thread then overlaps the rasteriser's
    // finishing of the frame before instead of following it.
    if (fv.sun) shadow_pass(*fv.sun, cam, fv.cam_t, fv.aspect);
    pass_end("shadows");
    radiance_pass(fv, env);
    upload_frame_block();
    pass_end("sky radiance");
    cull_pass(fv, env);
    pass_end("cull");
    aerial_pass(fv);
    pass_end("aerial");
    main_pass_begin(fv);
    pass_end("main clear");
    const bool masked = shadow_mask_pass(fv);
    if (masked) pass_end("depth and shadow mask");
    opaque_pass();
    if (masked) glDepthFunc(GL_LESS);
    for (std::uint32_t i : opaque) items[i].in_depth_pass = false;
    pass_end("opaque");
    sky_background_pass(fv, env);
    pass_end("sky");
    transparent_pass();
    pass_end("transparent");
    main_pass_stats();
    to_window = present && !fv.direct && window_takes_frame();
    if (!fv.direct) post(env, fv.W, fv.H, fv.iw, fv.ih, fv.proj);
    finish(fv.W, fv.H, present && !in_window, t0);
    pass_end("finish");
  }

  RenderLevers levers;
  LeverBench lever_bench;
  // Before drawing a frame again for the picture check: what a still view keeps between frames
  // is made anew, so that each drawing makes its own.
  void forget_kept_images() {
    sky_key.valid = false;
    aerial_valid = false;
    sky_kept_valid = false;
  }

  // ---- pass timing (profiling only)
  bool pass_timing = false;
  std::vector<Renderer::PassTime> pass_times;
  std::chrono::steady_clock::time_point pass_t{};
  double pass_cpu = 0.0, pass_process = 0.0;
  static double cpu_ms(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
  }
  void pass_start() {
    if (!pass_timing) return;
    pass_times.clear();
    glFinish();
    pass_t = std::chrono::steady_clock::now();
    pass_cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID) + gl_thread_ms();
    pass_process = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
  }
  void pass_end(const char* name) {
    if (!pass_timing) return;
    glFinish();
    auto t = std::chrono::steady_clock::now();
    const double c = cpu_ms(CLOCK_THREAD_CPUTIME_ID) + gl_thread_ms(), pc = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    pass_times.push_back(
        {name, std::chrono::duration<double, std::milli>(t - pass_t).count(), c - pass_cpu, pc - pass_process});
    pass_t = t;
    pass_cpu = c;
    pass_process = pc;
  }

  // Counters, targets and GL state every frame starts from.
  FrameView begin_frame(int W, int H) {
    ++frame;
    in_window = false;
    stats.objects = stats.primitives = stats.draw_calls = stats.shadow_draw_calls = 0;
    FrameView fv;
    fv.W = std::max(1, W);
    fv.H = std::max(1, H);
    float scale = std::clamp(render_server().settings.render_scale, 0.5f, 1.0f);
    fv.iw = std::max(1, int(std::lround(float(fv.W) * scale)));
    fv.ih = std::max(1, int(std::lround(float(fv.H) * scale)));
    reset_state_cache();
    glFrontFace(GL_CW);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ensure_target(hdr, fv.iw, fv.ih, GL_RGBA16F, true);
    ensure_target(out, fv.W, fv.H, GL_RGBA8, false);
    return fv;
  }

  void collect_pass(Node* root, Camera3D* cam) {
    scene.clear();
    if (root && cam) collect_scene(root, scene);
    // Forget range state of objects no longer drawn, so the table does not grow without end.
    if (frame % 600 == 0) {
      std::unordered_set<std::uint64_t> live;
      for (const VisualInstance3D* v : scene.visuals) live.insert(v->serial());
      for (auto it = range_hidden.begin(); it != range_hidden.end();) it = live.count(it->first) ? std::next(it) : range_hidden.erase(it);
      for (auto it = cpu_skins.begin(); it != cpu_skins.end();) it = live.count(it->first) ? std::next(it) : cpu_skins.erase(it);
    }
  }

  void clear_output(const FrameView& fv) {
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glViewport(0, 0, fv.W, fv.H);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void camera_setup(FrameView& fv, Node* root, Camera3D* cam, std::chrono::steady_clock::time_point t0) {
    fv.aspect = float(fv.iw) / float(fv.ih);
    fv.proj = cam->projection(fv.aspect);
    fv.view = cam->view();
    fv.vp = fv.proj * fv.view;
    fv.cam_t = Transform3D::from_mat4(glm::inverse(fv.view));
    fv.cam_pos = fv.cam_t.origin;
    fv.frustum = Frustum::from_matrix(fv.vp);
    fv.time = float(std::chrono::duration<double>(t0 - start_time).count());
    if (SceneTree* tr = root->tree()) fv.time = float(tr->time());
  }

  void fill_frame_block(const FrameView& fv, const Environment& env) {
    const auto& dirs = scene.dirs;
    FrameBlock& f = fb;
    f = FrameBlock{};
    f.view = fv.view;
    f.proj = fv.proj;
    f.view_proj = fv.vp;
    f.inv_view = glm::inverse(fv.view);
    f.inv_proj = glm::inverse(fv.proj);
    f.camera = vec4(fv.cam_pos, fv.time);
    f.viewport = vec4(float(fv.iw), float(fv.ih), 1.0f / float(fv.iw), 1.0f / float(fv.ih));
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      f.dir_dir[i] = vec4(-dirs[i]->direction(), (fv.sun && i == 0) ? 1.0f : 0.0f);
      f.dir_color[i] = vec4(vec3(srgb_to_linear(dirs[i]->color)) * dirs[i]->energy, 0.0f);
    }
    if (!dirs.empty()) {
      f.main_light = vec4(-dirs[0]->direction(), 1.0f);
      f.main_color = f.dir_color[0];
    }
    f.counts = vec4(float(dirs.size()), 0.0f, 0.0f, 0.0f);
    f.fog = vec4(vec3(srgb_to_linear(env.fog_light_color)) * env.fog_light_energy, env.fog_density);
    f.fog2 = vec4(env.fog_aerial_perspective, env.fog_enabled ? 1.0f : 0.0f, env.fog_sky_affect, 0.0f);
    f.ambient = vec4(vec3(srgb_to_linear(env.ambient_color)) * env.ambient_energy, std::clamp(env.ambient_sky_contribution, 0.0f, 1.0f));
    f.ambient2 = vec4(env.ambient_energy, 0.0f, 0.0f, 0.0f);
    f.tonemap = vec4(env.tonemap_exposure, 1.0f / filmic_curve(std::max(env.tonemap_white, 0.001f) * 2.0f), 0.0f, 0.0f);
    f.adjust = vec4(env.adjustment_brightness, env.adjustment_contrast, env.adjustment_saturation, 0.0f);
  }

  void upload_frame_block() {
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &fb);
  }

  // The sky radiance map (ambient light and aerial perspective read it), redrawn only when the
  // sky changed; the frame block takes its ambient light either way.
  void radiance_pass(FrameView& fv, const Environment& env) {
    FrameBlock& f = fb;
    const Material* sky_mat = env.sky_material ? env.sky_material.get() : nullptr;
    if (!sky_mat) {
      set_gradient_sky(env);
      sky_mat = &gradient_sky;
    }
    const std::string* sky_name = &sky_mat->shader;
    static const std::string gradient_name = "_sky_gradient";
    if (sky_name->empty()) sky_name = &gradient_name;
    Program* skyp = program(*sky_name, false, false, 1, V_EQUIRECT);
    if (!skyp) {
      sky_mat = &gradient_sky;
      sky_name = &gradient_name;
      set_gradient_sky(env);
      skyp = program(gradient_name, false, false, 1, V_EQUIRECT);
    }
    fv.sky_mat = sky_mat;
    fv.sky_name = sky_name;
    fv.sky_prog = skyp;
    set_pass_matrix(fv.vp);
    set_blend(BlendMode::Opaque);
    set_depth(false, false);
    set_cull(CullMode::Disabled);
    if (skyp && sky_changed(*skyp, *sky_mat, env.sky_energy, f)) {
      glBindFramebuffer(GL_FRAMEBUFFER, sky.fbo);
      glViewport(0, 0, SKY_W, SKY_H);
      use_program(skyp->id);
      bind_material(*skyp, *sky_mat);
      glUniform1f(skyp->u_sky_energy, env.sky_energy);
      fullscreen();
      glBindTexture(GL_TEXTURE_2D, sky.color);
      if (levers.sky_mips) {
        sky_mips_from_level0();
        sky_levels_serial = radiance_serial + 1;
        ambient_cube(f, &sky_levels[3]);
      } else {
        glGenerateMipmap(GL_TEXTURE_2D);
        ambient_cube(f);
      }
      ++radiance_serial;
      std::copy(std::begin(f.ambient_cube), std::end(f.ambient_cube), std::begin(sky_key.cube));
    } else if (skyp) {
      std::copy(std::begin(sky_key.cube), std::end(sky_key.cube), std::begin(f.ambient_cube));
    }
  }

  // Whether every point of an item lies beyond the shadow distance along the camera's axis, where
  // the shadow read gives exactly 1: the program without it draws the same pixels for less. The
  // margin covers what vertex programs move (sway, waves); billboards and skinned figures reach
  // past their boxes and keep the read.
  bool past_shadow_distance(const DrawItem& it) const {
    if (it.billboard || it.skin || it.figure || !it.bounds.valid) return false;
    constexpr float MARGIN = 2.0f;
    const vec3 eye(fb.inv_view[3]), fwd = -vec3(fb.inv_view[2]);
    // The nearest corner along the axis: per axis, the bound the axis points away from.
    vec3 p(fwd.x >= 0.0f ? it.bounds.min.x : it.bounds.max.x, fwd.y >= 0.0f ? it.bounds.min.y : it.bounds.max.y,
           fwd.z >= 0.0f ? it.bounds.min.z : it.bounds.max.z);
    return glm::dot(p - eye, fwd) > fb.counts.w + MARGIN;
  }

  // What of the items the camera sees, their point lights, and whether the frame can go
  // straight to the 8-bit output.
  void cull_pass(FrameView& fv, const Environment& env) {
    set_pass_matrix(fv.vp);
    frame_fog = env.fog_enabled;
    frame_shadows = fv.sun != nullptr;
    frame_dir_lights = int(scene.dirs.size());
    // Wider than the 2x2 filter of one bilinear comparison: four of them.
    frame_soft_shadows = fv.sun && fv.sun->shadow_blur + fv.sun->angular_size * 0.5f > 1.0f;
    cull_to_view(fv.frustum, keys, opaque, transparent_idx);
    for (auto* list : {&opaque, &transparent_idx}) {
      for (std::uint32_t i : *list) {
        DrawItem& it = items[i];
        it.in_view = true;
        it.past_shadows = frame_shadows && past_shadow_distance(it);
        if (!omni_refs.empty() && !(it.mat->unshaded)) {
          nearest_point_lights(it.bounds, omni_refs, 4, light_tmp);
          it.omni_n = int(light_tmp.size());
          for (int k = 0; k < it.omni_n; ++k) it.omni[k] = light_tmp[std::size_t(k)];
        }
      }
    }
    // Straight to the 8-bit output when nothing needs the float image: no glow or occlusion, full
    // size, and nothing transparent in view (blending must happen before tone mapping). Each
    // program then tone maps its own pixels, which gives the composite pass's colours without the
    // float target and the extra full-screen pass.
    fv.direct = !(env.glow_enabled && p_glow_pre && p_glow_down && p_glow_up) &&
                !(env.ssao_enabled && p_ssao && p_ssao_blur) && !(env.edge_aa_enabled && p_edge_aa) && fv.iw == fv.W && fv.ih == fv.H && transparent_idx.empty();
    frame_display = fv.direct ? V_TONEMAP | (env.adjustments_enabled ? V_ADJUST : 0) : 0;
  }

  void main_pass_begin(const FrameView& fv) {
    glBindFramebuffer(GL_FRAMEBUFFER, fv.direct ? direct_target() : hdr.fbo);
    glViewport(0, 0, fv.iw, fv.ih);
    set_depth(true, true);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    // The sky is drawn wherever the depth stays clear and what is opaque covers the rest, so the
    // colour needs no clear when there is a sky to draw: a whole float image less to write.
    const bool sky_covers = fv.sky_prog && program(*fv.sky_name, false, false, 1, frame_display);
    glClear(sky_covers ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
    glBindTexture(GL_TEXTURE_2D, sky.color);
    glActiveTexture(GL_TEXTURE0 + UNIT_AERIAL);
    glBindTexture(GL_TEXTURE_2D, aerial_drawn ? aerial.color : white_tex);
    glActiveTexture(GL_TEXTURE0);
    default_instance_attribs();
  }

  // The fog's aerial colour across the screen (see aerial_color in glsl.h), for frames whose fog
  // takes on the sky. It depends on the view's turn and lens and on the radiance map, not on
  // where the camera stands, and is drawn again only when one of those changed.
  struct AerialKey {
    mat4 turn{0.0f}, inv_proj{0.0f};
    int w = 0, h = 0;
    std::uint64_t radiance = 0;
    bool operator==(const AerialKey& o) const {
      return turn == o.turn && inv_proj == o.inv_proj && w == o.w && h == o.h && radiance == o.radiance;
    }
  } aerial_key;
  bool aerial_drawn = false;  // this frame's fog reads the image
  bool aerial_valid = false;  // the image holds aerial_key's colours

  void aerial_pass(const FrameView& fv) {
    aerial_drawn = frame_fog && fb.fog2.x > 0.0f && p_aerial;
    if (!aerial_drawn) return;
    AerialKey k;
    k.turn = fb.inv_view;
    k.turn[3] = vec4(0.0f, 0.0f, 0.0f, 1.0f);
    k.inv_proj = fb.inv_proj;
    k.w = std::max(1, (fv.iw + AERIAL_DIVISOR - 1) / AERIAL_DIVISOR);
    k.h = std::max(1, (fv.ih + AERIAL_DIVISOR - 1) / AERIAL_DIVISOR);
    k.radiance = radiance_serial;
    if (aerial_valid && k == aerial_key) return;
    glActiveTexture(GL_TEXTURE0 + UNIT_AERIAL);
    // Full floats: half floats' rounding alone changed a step of 255 in thousands of pixels.
    ensure_target(aerial, k.w, k.h, GL_RGBA32F, false);
    // Right after the radiance map's read-back (which waited for all before it) the image can
    // be written from here with no wait, from the levels made on the processor: one pass less.
    if (levers.aerial_cpu && sky_levels_serial == radiance_serial) {
      aerial_on_cpu(k.w, k.h);
      glBindTexture(GL_TEXTURE_2D, aerial.color);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, k.w, k.h, GL_RGBA, GL_FLOAT, aerial_buf.data());
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
      aerial_key = k;
      aerial_valid = true;
      return;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + UNIT_SKY);
    glBindTexture(GL_TEXTURE_2D, sky.color);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, aerial.fbo);
    glViewport(0, 0, k.w, k.h);
    set_blend(BlendMode::Opaque);
    set_depth(false, false);
    set_cull(CullMode::Disabled);
    use_program(p_aerial);
    fullscreen(false);  // like an upload: a still view's frames count alike
    aerial_key = k;
    aerial_valid = true;
  }

  // What the aerial pass's program draws (sky_radiance at LUM_AERIAL_BLUR for each pixel's view
  // direction), from the radiance map's levels as kept here: bilinear in each of the two levels
  // the blur falls between, wrapping round in longitude and clamped in latitude.
  std::vector<float> aerial_buf;
  vec3 sky_level_at(int level, float u, float v) const {
    const int w = std::max(1, SKY_W >> level), h = std::max(1, SKY_H >> level);
    const std::vector<float>& t = sky_levels[level];
    const float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    auto texel = [&](int i, int j) {
      i = ((i % w) + w) % w;
      j = std::clamp(j, 0, h - 1);
      const float* p = &t[std::size_t((j * w + i) * 4)];
      return vec3(p[0], p[1], p[2]);
    };
    const int i0 = int(fx), j0 = int(fy);
    return glm::mix(glm::mix(texel(i0, j0), texel(i0 + 1, j0), ax), glm::mix(texel(i0, j0 + 1), texel(i0 + 1, j0 + 1), ax), ay);
  }
  void aerial_on_cpu(int w, int h) {
    constexpr float BLUR = 0.55f;  // LUM_AERIAL_BLUR
    const float lod = BLUR * 5.0f;
    const int l0 = int(std::floor(lod)), l1 = std::min(l0 + 1, SKY_LEVELS - 1);
    const float f = lod - float(l0);
    aerial_buf.resize(std::size_t(w * h * 4));
    const mat3 turn(fb.inv_view);
    const mat4 inv_proj = fb.inv_proj;
    parallel_for(std::size_t(h), [&](std::size_t row, auto&) {
      const float py = (float(row) + 0.5f) / float(h) * 2.0f - 1.0f;
      for (int x = 0; x < w; ++x) {
        const float px = (float(x) + 0.5f) / float(w) * 2.0f - 1.0f;
        const vec4 vp = inv_proj * vec4(px, py, 1.0f, 1.0f);
        const vec3 d = glm::normalize(turn * (vec3(vp) / vp.w));
        const float u = std::atan2(d.x, d.z) / (2.0f * float(PI)) + 0.5f;
        const float v = std::acos(std::clamp(d.y, -1.0f, 1.0f)) / float(PI);
        const vec3 c = glm::mix(sky_level_at(l0, u, v), sky_level_at(l1, u, v), f);
        float* o = &aerial_buf[(row * std::size_t(w) + std::size_t(x)) * 4];
        o[0] = c.r;
        o[1] = c.g;
        o[2] = c.b;
        o[3] = 1.0f;
      }
    });
  }

  // With the lever: the depth of what is opaque first (the depth pass's programs, no colour),
  // the sun's shadow from it into the half-size mask, and the lit pass then shades each pixel
  // once against that depth and reads its shadow from the mask. What can discard pixels keeps
  // its own shadow read and stays out of the depth pass.
  bool shadow_mask_pass(const FrameView& fv) {
    if (!levers.shadow_mask || !frame_shadows || !hdr.depth) return false;
    const GLuint pm = p_shadow_mask[frame_soft_shadows ? 1 : 0];
    if (!pm) return false;
    order_opaque(keys, opaque);
    const GLuint target = fv.direct ? direct_target() : hdr.fbo;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    set_blend(BlendMode::Opaque);
    set_depth(true, true);
    // A little back, so that the lit pass's own depth, from other programs, passes its test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 4.0f);
    const int shadow_calls = stats.shadow_draw_calls;
    for (std::uint32_t i : opaque) {
      DrawItem& it = items[i];
      it.in_depth_pass = false;
      if (it.label || !it.mat || it.mat->is_transparent() || !it.mat->depth_test || !it.mat->depth_write ||
          it.mat->unshaded || it.past_shadows || !it.prog || it.prog->discards || it.instances > 0 || it.skin || it.figure)
        continue;
      Program* keep = it.shadow_prog;
      it.shadow_prog = material_program(*it.mat, it.skin != nullptr, true);
      if (it.shadow_prog && !it.shadow_prog->discards) {
        draw(it, true);
        it.in_depth_pass = true;
      }
      it.shadow_prog = keep;
    }
    stats.shadow_draw_calls = shadow_calls;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int mw = std::max(1, (fv.iw + 1) / 2), mh = std::max(1, (fv.ih + 1) / 2);
    ensure_target(shadow_mask, mw, mh, GL_RG32F, false);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_mask.fbo);
    glViewport(0, 0, mw, mh);
    set_depth(false, false);
    set_cull(CullMode::Disabled);
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW_MASK);
    glBindTexture(GL_TEXTURE_2D, hdr.depth);
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    use_program(pm);
    fullscreen();
    glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW_MASK);
    glBindTexture(GL_TEXTURE_2D, shadow_mask.color);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, fv.iw, fv.ih);
    glDepthFunc(GL_LEQUAL);
    return true;
  }

  void opaque_pass() {
    order_opaque(keys, opaque);
    // The software rasteriser starts on the pixels of what it was given at a flush while the
    // driving thread goes on with the next draws; without one it waits for the whole pass.
    // Scenes are rasterised in order, so the pixels do not change.
    constexpr std::size_t FLUSH_DRAWS = 16, FLUSH_TRIANGLES = 20000;
    std::size_t draws = 0, tris = 0;
    for (std::uint32_t i : opaque) {
      draw(items[i], false);
      tris += items[i].triangles;
      if (++draws >= FLUSH_DRAWS || tris >= FLUSH_TRIANGLES) {
        glFlush();
        draws = tris = 0;
      }
    }
  }

  // Sky behind everything opaque: drawn only where the depth is still clear. Where the sky
  // stays (the same program, material, lights, view turn and lens for a second frame in a
  // row; a sky that reads the time within SKY_VIEW_TIME_STEP), it is drawn once whole into a
  // kept image and from then on copied in, which costs the software rasteriser far less than
  // the sky's own program. A view that keeps turning draws the sky as before.
  static constexpr float SKY_VIEW_TIME_STEP = 0.25f;
  Target sky_view;
  GLenum sky_view_format = 0;
  struct SkyViewKey {
    const Program* prog = nullptr;
    std::uint64_t serial = 0, version = 0, epoch = 0;
    float energy = 0.0f, time = 0.0f;
    int w = 0, h = 0;
    GLuint target = 0;
    FrameBlock block{};
    bool operator==(const SkyViewKey& o) const {
      return prog == o.prog && serial == o.serial && version == o.version && epoch == o.epoch && energy == o.energy &&
             time == o.time && w == o.w && h == o.h && target == o.target &&
             std::memcmp(&block, &o.block, sizeof block) == 0;
    }
  };
  SkyViewKey sky_seen, sky_kept;  // last frame's sky, and the one in the kept image
  bool sky_kept_valid = false;

  SkyViewKey sky_view_key(const FrameView& fv, const Program& p, const Material& m, float energy) {
    SkyViewKey k;
    k.prog = &p;
    k.serial = m.serial();
    k.version = m.version();
    k.epoch = epoch;
    k.energy = energy;
    k.w = fv.iw;
    k.h = fv.ih;
    k.target = fv.direct ? direct_fbo : hdr.fbo;
    k.block = fb;
    // The sky reads directions only: the view's turn, not where the camera stands.
    k.block.view[3] = k.block.inv_view[3] = vec4(0.0f, 0.0f, 0.0f, 1.0f);
    k.block.view_proj = mat4(0.0f);
    k.block.camera = vec4(0.0f);
    k.time = p.reads_time ? std::floor(fb.camera.w / SKY_VIEW_TIME_STEP) : 0.0f;
    return k;
  }

  void draw_sky(Program& skyp, const Material& mat, float energy, bool counted = true) {
    use_program(skyp.id);
    bind_material(skyp, mat);
    glUniform1f(skyp.u_sky_energy, energy);
    fullscreen(counted);
  }

  void sky_background_pass(const FrameView& fv, const Environment& env) {
    Program* skyp = fv.sky_prog ? program(*fv.sky_name, false, false, 1, frame_display) : nullptr;
    if (!skyp) return;
    set_blend(BlendMode::Opaque);
    set_cull(CullMode::Disabled);
    bool keep = p_sky_copy && !skyp->reads_view;
    SkyViewKey key;
    if (keep) {
      key = sky_view_key(fv, *skyp, *fv.sky_mat, env.sky_energy);
      const bool kept = sky_kept_valid && key == sky_kept;
      const bool stays = key == sky_seen;
      sky_seen = key;
      if (!kept && stays) {
        // Drawn whole into the kept image, in the format of the frame's target.
        const GLenum format = fv.direct ? GL_RGBA8 : GL_RGBA16F;
        if (sky_view_format != format) free_target(sky_view);
        ensure_target(sky_view, fv.iw, fv.ih, format, false);
        sky_view_format = format;
        // Making the image bound it where the shadow map sits.
        glActiveTexture(GL_TEXTURE0 + UNIT_SHADOW);
        glBindTexture(GL_TEXTURE_2D, shadow_tex);
        glBindFramebuffer(GL_FRAMEBUFFER, sky_view.fbo);
        glViewport(0, 0, fv.iw, fv.ih);
        set_depth(false, false);
        // Once per still view, like an upload: not counted, so that a still view's frames count alike.
        draw_sky(*skyp, *fv.sky_mat, env.sky_energy, false);
        glBindFramebuffer(GL_FRAMEBUFFER, fv.direct ? direct_target() : hdr.fbo);
        glViewport(0, 0, fv.iw, fv.ih);
        sky_kept = key;
        sky_kept_valid = true;
      }
      keep = sky_kept_valid && key == sky_kept;
    }
    set_depth(true, false);
    glDepthFunc(GL_LEQUAL);
    if (keep) {
      use_program(p_sky_copy);
      glActiveTexture(GL_TEXTURE0 + UNIT_SKY_VIEW);
      glBindTexture(GL_TEXTURE_2D, sky_view.color);
      glActiveTexture(GL_TEXTURE0);
      fullscreen();
    } else {
      draw_sky(*skyp, *fv.sky_mat, env.sky_energy);
    }
    glDepthFunc(GL_LESS);
  }

  void transparent_pass() {
    sort_buf.clear();
    for (std::uint32_t i : transparent_idx) {
      const DrawItem& it = items[i];
      int prio = it.label ? it.label->render_priority + (it.label->no_depth_test ? 1000000 : 0) : it.mat->render_priority;
      sort_buf.push_back({it.dist, prio, i});
    }
    sort_back_to_front(sort_buf);
    for (const SortItem& s : sort_buf) draw(items[s.index], false);
  }

  void main_pass_stats() {
    for (std::uint32_t i : opaque) stats.primitives += items[i].triangles;
    for (std::uint32_t i : transparent_idx) stats.primitives += items[i].triangles;
    stats.objects = count_objects();
  }

  std::size_t count_objects() {
    // Items of one visual share its model matrix and bounds; count distinct (bounds, model) pairs in view.
    std::size_t n = 0;
    const DrawItem* prev = nullptr;
    for (const DrawItem& it : items) {
      if (!it.in_view) continue;
      bool same = prev && prev->bounds.min == it.bounds.min && prev->bounds.max == it.bounds.max && prev->model == it.model;
      if (!same) ++n;
      prev = &it;
    }
    return n;
  }

  // Where each cascade of this frame's sun lies: planned before the items are made, so that
  // processor-skinned figures can keep only the triangles that reach a shadow texel of it.
  struct CascadePlan {
    float d0 = 0.0f, d1 = 0.0f, zone = 0.0f;
    CascadeFit fit;
    Frustum frustum;
    CascadeSlice slice;
  };
  std::vector<CascadePlan> cascade_plan;
  void plan_cascades(const DirectionalLight3D* sun, const Camera3D* cam, const Transform3D& cam_t, float aspect) {
    cascade_plan.clear();
    if (!sun || !cam) return;
    int splits = sun->shadow_splits > 2 ? 4 : 2;
    float max_d = std::min(sun->shadow_max_distance, cam->far);
    std::vector<float>& d = split_buf;
    d = cascade_split_distances(cam->near, max_d, splits);
    int tile = shadow_w / 2;
    vec3 ldir = sun->direction();
    for (int c = 0; c < splits; ++c) {
      CascadePlan pl;
      pl.zone = sun->shadow_blend_splits && c + 1 < splits ? (d[std::size_t(c)] - (c ? d[std::size_t(c - 1)] : cam->near)) * 0.1f : 0.0f;
      pl.d0 = c == 0 ? cam->near : d[std::size_t(c - 1)] - (sun->shadow_blend_splits ? (d[std::size_t(c - 1)] - (c > 1 ? d[std::size_t(c - 2)] : cam->near)) * 0.1f : 0.0f);
      pl.d1 = d[std::size_t(c)];
      auto corners = frustum_slice_corners(cam_t, deg_to_rad(cam->fov), aspect, pl.d0, pl.d1);
      pl.fit = fit_cascade(corners, ldir, tile, 80.0f);
      pl.frustum = Frustum::from_matrix(pl.fit.view_proj);
      // Only what can shadow a receiver of this cascade's slice: the fitted box holds far more
      // of the view than the slice, so without this a caster draws into two or three cascades.
      pl.slice.eye = cam_t.origin;
      pl.slice.forward = -glm::normalize(cam_t.basis[2]);
      pl.slice.light_dir = glm::normalize(ldir);
      pl.slice.near = pl.d0;
      pl.slice.far = pl.d1;
      cascade_plan.push_back(pl);
    }
  }
  int shadow_cascade = -1;  // the cascade being drawn, in the shadow pass
  struct FarCascade {
    std::uint64_t drawn = 0;  // the frame it was drawn in
    int w = 0, h = 0, splits = 0;
    mat4 mat{1.0f};
    float split = 0.0f;
    vec4 bias{0.0f};
  } far_cascade;

  void shadow_pass(const DirectionalLight3D& sun, const Camera3D* cam, const Transform3D& cam_t, float aspect) {
    int splits = sun.shadow_splits > 2 ? 4 : 2;
    float max_d = std::min(sun.shadow_max_distance, cam->far);
    plan_cascades(&sun, cam, cam_t, aspect);  // the same as planned before the items, unless the atlas changed
    int tile = shadow_w / 2;
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glViewport(0, 0, shadow_w, shadow_h);
    set_depth(true, true);
    // Every other frame the farthest cascade stays as the frame before drew it, with its
    // matrix: at that distance a frame's lag does not show, and its casters are the most.
    const int far = splits - 1;
    const bool keep_far = levers.far_cascade_alternate && far_cascade.drawn + 1 == frame && far_cascade.w == shadow_w &&
                          far_cascade.h == shadow_h && far_cascade.splits == splits;
    if (keep_far) {
      glEnable(GL_SCISSOR_TEST);
      for (int c = 0; c < far; ++c) {
        glScissor((c % 2) * tile, (c / 2) * tile, tile, tile);
        glClear(GL_DEPTH_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(SHADOW_OFFSET_FACTOR, SHADOW_OFFSET_UNITS);
    set_blend(BlendMode::Opaque);
    default_instance_attribs();
    FrameBlock& f = fb;
    // The shadow pass reads the camera block too (billboards, TIME), so upload it first.
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &f);
    for (int c = 0; c < splits; ++c) {
      if (c == far && keep_far) {
        f.shadow_mat[c] = far_cascade.mat;
        f.shadow_split[c] = far_cascade.split;
        f.shadow_bias[c] = far_cascade.bias;
        continue;
      }
      const CascadePlan& pl = cascade_plan[std::size_t(c)];
      const float zone = pl.zone, d1 = pl.d1;
      const CascadeFit& fit = pl.fit;
      int tx = c % 2, ty = c / 2;
      glViewport(tx * tile, ty * tile, tile, tile);
      set_pass_matrix(fit.view_proj);
      cull_shadow_casters(pl.frustum, keys, casters, &pl.slice);
      shadow_cascade = c;
      for (std::uint32_t i : casters) draw(items[i], true);
      shadow_cascade = -1;
      // World to atlas tile: clip space to the tile's uv rectangle, depth to 0..1.
      float sx = float(tile) / float(shadow_w), sy = float(tile) / float(shadow_h);
      mat4 bias(1.0f);
      bias[0][0] = 0.5f * sx;
      bias[1][1] = 0.5f * sy;
      bias[2][2] = 0.5f;
      bias[3] = vec4(0.5f * sx + float(tx) * sx, 0.5f * sy + float(ty) * sy, 0.5f, 1.0f);
      f.shadow_mat[c] = bias * fit.view_proj;
      f.shadow_split[c] = d1;
      float depth_range = 2.0f * fit.radius + 80.0f;
      float blur_uv = (sun.shadow_blur + sun.angular_size * 0.5f) / float(shadow_w);
      // Per cascade: the normal offset is the filter's reach (the bilinear texel, the soft taps'
      // spread) in this cascade's texels; the depth bias is scaled by the slant in the shader.
      const float reach = sun.shadow_normal_bias + 0.5f * blur_uv * float(shadow_w);
      f.shadow_bias[c] = vec4(sun.shadow_bias / depth_range, reach * fit.texel_world, blur_uv, zone);
      if (c == far) far_cascade = {frame, shadow_w, shadow_h, splits, f.shadow_mat[c], f.shadow_split[c], f.shadow_bias[c]};
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    f.counts.y = float(splits);
    f.counts.z = max_d * 0.85f;
    f.counts.w = max_d;
  }

  void post(const Environment& env, int W, int H, int iw, int ih, const mat4& proj) {
    set_blend(BlendMode::Opaque);
    set_depth(false, false);
    set_cull(CullMode::Disabled);
    bool glow_on = env.glow_enabled && p_glow_pre && p_glow_down && p_glow_up;
    bool ao_on = env.ssao_enabled && p_ssao && p_ssao_blur;
    int levels = 0;
    if (glow_on) {
      int w = std::max(1, iw / 4), h = std::max(1, ih / 4);
      for (int i = 0; i < GLOW_LEVELS; ++i) {
        ensure_target(glow[i], w, h, GL_R11F_G11F_B10F, false);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
      }
      levels = GLOW_LEVELS;
      const GlowKey gk{iw, ih, env.glow_hdr_threshold, env.glow_bloom, env.glow_strength};
      // Every other frame the halo of the frame before stays: its seven small passes are most
      // of their own cost in the rasteriser's threads meeting at each one's end.
      const bool keep = levers.glow_alternate && glow_drawn + 1 == frame && gk == glow_key;
      if (keep) {
        // Counted as if drawn, so that a still view's frames count alike.
        stats.draw_calls += std::uint64_t(2 * levels - 1);
      } else {
        glow_chain(env, iw, ih, levels);
        glow_drawn = frame;
      }
      glow_key = gk;
      pass_end("glow");
    }
    if (ao_on) {
      ao_passes(env, iw, ih, proj);
      pass_end("occlusion");
    }
    post_composite(env, W, H, iw, ih, proj, glow_on, ao_on);
  }

  struct GlowKey {
    int iw = 0, ih = 0;
    float threshold = 0, bloom = 0, strength = 0;
    bool operator==(const GlowKey& o) const {
      return iw == o.iw && ih == o.ih && threshold == o.threshold && bloom == o.bloom && strength == o.strength;
    }
  } glow_key;
  std::uint64_t glow_drawn = 0;  // the frame the halo was last drawn in

  void glow_chain(const Environment& env, int iw, int ih, int levels) {
    {
      glBindFramebuffer(GL_FRAMEBUFFER, glow[0].fbo);
      glViewport(0, 0, glow[0].w, glow[0].h);
      use_program(p_glow_pre);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, hdr.color);
      glUniform1i(uniform_at(p_glow_pre, "u_src"), 0);
      glUniform1f(uniform_at(p_glow_pre, "u_threshold"), env.glow_hdr_threshold);
      glUniform1f(uniform_at(p_glow_pre, "u_bloom"), env.glow_bloom);
      glUniform1f(uniform_at(p_glow_pre, "u_strength"), env.glow_strength);
      glUniform2f(uniform_at(p_glow_pre, "u_texel"), 1.0f / float(iw), 1.0f / float(ih));
      fullscreen();
      use_program(p_glow_down);
      glUniform1i(uniform_at(p_glow_down, "u_src"), 0);
      for (int i = 1; i < levels; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, glow[i].fbo);
        glViewport(0, 0, glow[i].w, glow[i].h);
        glBindTexture(GL_TEXTURE_2D, glow[i - 1].color);
        glUniform2f(uniform_at(p_glow_down, "u_texel"), 1.0f / float(glow[i - 1].w), 1.0f / float(glow[i - 1].h));
        fullscreen();
      }
      use_program(p_glow_up);
      glUniform1i(uniform_at(p_glow_up, "u_src"), 0);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      st_blend = -1;
      for (int i = levels - 1; i > 0; --i) {
        glBindFramebuffer(GL_FRAMEBUFFER, glow[i - 1].fbo);
        glViewport(0, 0, glow[i - 1].w, glow[i - 1].h);
        glBindTexture(GL_TEXTURE_2D, glow[i].color);
        glUniform2f(uniform_at(p_glow_up, "u_texel"), 1.0f / float(glow[i].w), 1.0f / float(glow[i].h));
        fullscreen();
      }
      set_blend(BlendMode::Opaque);
    }
  }

  void ao_passes(const Environment& env, int iw, int ih, const mat4& proj) {
    {
      // Only texels in front of the far plane are shaded: the mask pass marks them in a
      // half-size depth and whitens the occlusion's sky; the occlusion and the blur test
      // against it, their fragments put at 0.25 and 0.75 by the depth range.
      // A quarter of the size each way instead of half: its own images, so that switching
      // between the two remakes nothing.
      GLuint p_occ = levers.ao_table && p_ssao_turned ? p_ssao_turned : p_ssao, p_mask = p_ssao_mask, p_blur = p_ssao_blur;
      // Only where a quarter still leaves the occlusion AO_QUARTER_MIN_WIDTH texels across: in a
      // smaller view the darkening at a wall's foot faded.
      const int step = levers.ao_quarter && iw / 4 >= AO_QUARTER_MIN_WIDTH && quarter_program(levers.ao_table ? 1 : 0) &&
                               quarter_program(3) &&
                               (!p_ssao_mask || quarter_program(2))
                           ? 4
                           : 2;
      if (step == 4) {
        p_occ = quarter_program(levers.ao_table ? 1 : 0);
        p_mask = p_ssao_mask ? quarter_program(2) : 0;
        p_blur = quarter_program(3);
      }
      Target& ssao = step == 4 ? ssao_q : this->ssao;
      Target& ssao_blur = step == 4 ? ssao_blur_q : this->ssao_blur;
      PairFbo& blur_fbo = step == 4 ? ao_blur_fbo_q : ao_blur_fbo;
      ao_used = &ssao_blur;
      const bool masked = p_mask != 0;
      ensure_target(ssao, std::max(1, iw / step), std::max(1, ih / step), GL_R8, masked);
      ensure_target(ssao_blur, ssao.w, ssao.h, GL_RG32F, false);
      const float tx = 1.0f / float(ssao.w), ty = 1.0f / float(ssao.h);
      glBindFramebuffer(GL_FRAMEBUFFER, ssao.fbo);
      glViewport(0, 0, ssao.w, ssao.h);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, hdr.depth);
      if (masked) {
        set_depth(true, true);
        glDepthFunc(GL_ALWAYS);
        use_program(p_mask);
        glUniform1i(uniform_at(p_mask, "u_depth"), 0);
        glUniform2f(uniform_at(p_mask, "u_texel"), tx, ty);
        fullscreen();
        set_depth(true, false);
        glDepthFunc(GL_GREATER);
        glDepthRange(0.25, 0.25);
      }
      const GLuint pa = p_occ;
      use_program(pa);
      glUniform1i(uniform_at(pa, "u_depth"), 0);
      glUniform4f(uniform_at(pa, "u_persp"), proj[0][0], proj[1][1], proj[2][2], proj[3][2]);
      glUniform2f(uniform_at(pa, "u_texel"), 1.0f / float(iw), 1.0f / float(ih));
      glUniform1f(uniform_at(pa, "u_radius"), env.ssao_radius);
      glUniform1f(uniform_at(pa, "u_intensity"), env.ssao_intensity);
      glUniform1f(uniform_at(pa, "u_power"), env.ssao_power);
      fullscreen();
      // The noise repeats every 4x4 pixels, so a 4x4 box over it averages every rotation.
      if (masked) {
        glBindFramebuffer(GL_FRAMEBUFFER, pair_fbo(blur_fbo, ssao_blur.color, ssao.depth));
        // The sky's texels: no occlusion, at the far plane's distance (what the blur writes there).
        glClearColor(1.0f, proj[3][2] / (1.0f + proj[2][2]), 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDepthRange(0.75, 0.75);
      } else {
        glBindFramebuffer(GL_FRAMEBUFFER, ssao_blur.fbo);
      }
      use_program(p_blur);
      glBindTexture(GL_TEXTURE_2D, ssao.color);
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, hdr.depth);
      glUniform1i(uniform_at(p_blur, "u_ao"), 0);
      glUniform1i(uniform_at(p_blur, "u_depth"), 1);
      glUniform2f(uniform_at(p_blur, "u_texel"), tx, ty);
      glUniform2f(uniform_at(p_blur, "u_linear"), proj[2][2], proj[3][2]);
      fullscreen();
      glActiveTexture(GL_TEXTURE0);
      glDepthRange(0.0, 1.0);
      glDepthFunc(GL_LESS);
      set_depth(false, false);
    }
  }

  void post_composite(const Environment& env, int W, int H, int iw, int ih, const mat4& proj, bool glow_on, bool ao_on) {
    // Composite: tone map, glow, occlusion, adjustments; upscales to the output, or to the edge
    // pass's input (its luma in the alpha), which then writes the output. Folding the edge
    // smoothing into the composite cost more: its taps there read the float image.
    const bool edge_pass = env.edge_aa_enabled && p_edge_aa;
    if (edge_pass) ensure_target(pre_aa, W, H, GL_RGBA8, false);
    const bool exact = iw == W && ih == H;
    // At full size the 3D pass's depth splits the composite: the sky's pixels take the program
    // without the occlusion, whose upscale is most of the pass's cost.
    const bool split = ao_on && exact;
    const bool two = edge_pass && exact && p_edge_find;
    // The last pass draws straight into the window when the frame is presented, which saves
    // copying the whole output there; the split composite needs the 3D pass's depth, the two
    // edge passes a depth of the window's.
    const bool window = to_window && (edge_pass ? !two || window_depth : !split);
    const Target& dst = edge_pass ? pre_aa : out;
    glBindFramebuffer(GL_FRAMEBUFFER, split ? pair_fbo(post_fbo, dst.color, hdr.depth) : window && !edge_pass ? 0 : dst.fbo);
    glViewport(0, 0, W, H);
    const int bits = (ao_on ? 1 : 0) | (glow_on ? 2 : 0) | (env.adjustments_enabled ? 4 : 0) | (exact ? 8 : 0) |
                     (edge_pass ? 16 : 0);
    GLuint pc = composite_program(bits);
    GLuint pc_sky = split ? composite_program(bits & ~1) : 0;
    if (!pc || (split && !pc_sky)) return;
    CompositeArgs& a = final_pass.args;
    a.ao = ao_on;
    a.glow = glow_on;
    a.linear[0] = proj[2][2];
    a.linear[1] = proj[3][2];
    a.ao_texel[0] = ao_on ? 1.0f / float(ao_used->w) : 0.0f;
    a.ao_texel[1] = ao_on ? 1.0f / float(ao_used->h) : 0.0f;
    a.glow_intensity = env.glow_intensity;
    a.exposure = env.tonemap_exposure;
    a.white_scale = 1.0f / filmic_curve(std::max(env.tonemap_white, 0.001f) * 2.0f);
    a.adjust[0] = env.adjustment_brightness;
    a.adjust[1] = env.adjustment_contrast;
    a.adjust[2] = env.adjustment_saturation;
    final_pass.edge = edge_pass;
    final_pass.two = two;
    final_pass.prog = pc;
    final_pass.W = W;
    final_pass.H = H;
    composite_inputs(a);
    if (split) {
      set_depth(true, false);
      glDepthFunc(GL_GREATER);
      composite_draw(pc, a);
      glDepthFunc(GL_LEQUAL);
      composite_draw(pc_sky, a);
      glDepthFunc(GL_LESS);
      set_depth(false, false);
    } else {
      composite_draw(pc, a);
    }
    // Leave sampler units as the next frame expects them.
    glActiveTexture(GL_TEXTURE0);
    pass_end("composite");
    if (edge_pass) {
      edge_passes(W, H, two, window);
      pass_end("edge aa");
    }
    in_window = window;
  }

  // What the composite reads besides its program, kept with the frame's last pass.
  struct CompositeArgs {
    bool ao = false, glow = false;
    float linear[2]{}, ao_texel[2]{}, glow_intensity = 0.0f, exposure = 1.0f, white_scale = 1.0f, adjust[3]{};
  };
  void composite_inputs(const CompositeArgs& a) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hdr.color);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, a.glow ? glow[0].color : white_tex);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, a.ao ? ao_used->color : white_tex);
    if (a.ao) {
      glActiveTexture(GL_TEXTURE3);
      glBindTexture(GL_TEXTURE_2D, hdr.depth);
    }
    glActiveTexture(GL_TEXTURE0);
  }
  void composite_draw(GLuint prog, const CompositeArgs& a, bool counted = true) {
    use_program(prog);
    if (a.ao) {
      glUniform1i(uniform_at(prog, "u_depth"), 3);
      glUniform2f(uniform_at(prog, "u_linear"), a.linear[0], a.linear[1]);
    }
    glUniform1i(uniform_at(prog, "u_color"), 0);
    glUniform1i(uniform_at(prog, "u_glow"), 1);
    glUniform1i(uniform_at(prog, "u_ao"), 2);
    glUniform2f(uniform_at(prog, "u_ao_texel"), a.ao_texel[0], a.ao_texel[1]);
    glUniform1f(uniform_at(prog, "u_glow_intensity"), a.glow_intensity);
    glUniform1f(uniform_at(prog, "u_exposure"), a.exposure);
    glUniform1f(uniform_at(prog, "u_white_scale"), a.white_scale);
    glUniform3f(uniform_at(prog, "u_adjust"), a.adjust[0], a.adjust[1], a.adjust[2]);
    fullscreen(counted);
  }

  // Edge smoothing of the composite's output into the output target, or into the window.
  void edge_passes(int W, int H, bool two, bool window, bool counted = true) {
    // At full size a depth, the 3D pass's (no longer needed this frame) or the window's, holds
    // which pixels the smoothing changes: most have too little contrast, and its taps along the
    // edge are most of its cost.
    glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : two ? pair_fbo(edge_fbo, out.color, hdr.depth) : out.fbo);
    glViewport(0, 0, W, H);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pre_aa.color);
    if (two) {
      set_depth(true, true);
      glDepthFunc(GL_ALWAYS);
      use_program(p_edge_find);
      glUniform1i(uniform_at(p_edge_find, "u_src"), 0);
      glUniform2f(uniform_at(p_edge_find, "u_texel"), 1.0f / float(W), 1.0f / float(H));
      fullscreen(counted);
      set_depth(true, false);
      glDepthFunc(GL_GREATER);
    }
    use_program(p_edge_aa);
    glUniform1i(uniform_at(p_edge_aa, "u_src"), 0);
    glUniform2f(uniform_at(p_edge_aa, "u_texel"), 1.0f / float(W), 1.0f / float(H));
    fullscreen(counted);
    if (two) {
      glDepthFunc(GL_LESS);
      set_depth(false, false);
    }
  }

  // The frame's last pass as drawn, to draw it again.
  struct FinalPass {
    bool edge = false, two = false;
    GLuint prog = 0;  // the composite's, when it is the last pass
    CompositeArgs args;
    int W = 0, H = 0;
  };
  FinalPass final_pass;
  bool to_window = false;   // this frame is presented and the window can take its last pass
  bool in_window = false;   // the last frame's last pass and interface went to the window only
  bool window_depth = false;
  int window_checked = 0;   // 0 not yet, 1 the window takes 8-bit colour, -1 not

  // Whether the window's framebuffer can take the last pass as the output would: 8-bit colour
  // (then the same values as the copy gave), and a depth for the edge pass's mask.
  bool window_takes_frame() {
    if (window_checked) return window_checked > 0;
    window_checked = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint draw = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw);
    const GLenum colour = draw == GL_FRONT || draw == GL_FRONT_LEFT ? GL_FRONT_LEFT : GL_BACK_LEFT;
    GLint r = 0, g = 0, b = 0, d = 0, samples = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &r);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &g);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &b);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &d);
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool ok = glGetError() == GL_NO_ERROR && r == 8 && g == 8 && b == 8 && samples == 0;
    window_depth = ok && d > 0;
    window_checked = ok ? 1 : -1;
    return ok;
  }

  // Draws a frame that went straight to the window again into the output, interface included.
  void redraw_output() {
    if (!in_window) return;
    in_window = false;
    const FinalPass& f = final_pass;
    reset_state_cache();
    glDisable(GL_SCISSOR_TEST);
    set_blend(BlendMode::Opaque);
    set_depth(false, false);
    set_cull(CullMode::Disabled);
    if (f.edge) {
      edge_passes(f.W, f.H, f.two, false, false);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
      glViewport(0, 0, f.W, f.H);
      composite_inputs(f.args);
      composite_draw(f.prog, f.args, false);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
    glViewport(0, 0, f.W, f.H);
    RenderServer& srv = render_server();
    if (srv.interface_hook) {
      srv.interface_hook(f.W, f.H);
      reset_state_cache();
      glFrontFace(GL_CW);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    st_vao = 0;
  }

  static float filmic_curve(float x) {
    const float A = 0.22f, B = 0.30f, C = 0.10f, D = 0.20f, E = 0.01f, F = 0.30f;
    return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
  }
  // Composite programs by feature bits: 1 occlusion, 2 glow, 4 adjustments, 8 exact size, 16
  // luma in the alpha for the edge pass.
  GLuint composite_program(int bits) {
    GLuint& p = composite_progs[std::size_t(bits & 31)];
    if (p) return p;
    std::string src = glsl::COMPOSITE;
    std::string defs;
    if (bits & 1) defs += "#define AO\n";
    if (bits & 2) defs += "#define GLOW\n";
    if (bits & 4) defs += "#define LUM_ADJUST\n";
    if (bits & 8) defs += "#define EXACT\n";
    if (bits & 16) defs += "#define LUMA_OUT\n";
    src.insert(src.find('\n') + 1, defs + glsl::DISPLAY);
    p = link_gl_program(glsl::FS_VERTEX, src.c_str(), "composite");
    return p;
  }
  std::array<GLuint, 32> composite_progs{};

  // present: copy the output to the window (not needed when the last pass drew there).
  void finish(int W, int H, bool present, std::chrono::steady_clock::time_point t0) {
    // The interface draws over the finished frame at full resolution.
    RenderServer& srv = render_server();
    glBindFramebuffer(GL_FRAMEBUFFER, in_window ? 0 : out.fbo);
    glViewport(0, 0, W, H);
    if (srv.interface_hook) {
      srv.interface_hook(W, H);
      reset_state_cache();
      glFrontFace(GL_CW);
    }
    if (present) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    st_vao = 0;
    auto t1 = std::chrono::steady_clock::now();
    stats.frame_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    frame_rate.add(std::chrono::duration<double>(t1.time_since_epoch()).count());
    stats.fps = frame_rate.fps();
    srv.stats = stats;
  }

  std::vector<float> split_buf;
  bool frame_fog = false, frame_shadows = false, frame_soft_shadows = false;
  int frame_dir_lights = 0;
  int frame_display = 0;  // V_TONEMAP (and V_ADJUST) when the frame draws straight to the output
  GLuint direct_fbo = 0, direct_color = 0, direct_depth = 0;  // the output's colour, the 3D pass's depth
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  impl_->levers.from_environment();
  impl_->lever_bench.from_environment();
  Renderer* self = this;
  render_server().capture_hook = [self] { return self->capture(); };
}

Renderer::~Renderer() {
  render_server().capture_hook = nullptr;
}

void Renderer::render(SceneTree& tree, int width, int height, bool present) {
  WorldEnvironment* we = WorldEnvironment::find(&tree);
  render(tree.root(), Camera3D::current(&tree), we ? we->environment.get() : nullptr, width, height, present);
}

void Renderer::render(Node* root, Camera3D* camera, const Environment* env, int width, int height, bool present) {
  Impl& m = *impl_;
  if (!m.lever_bench.active() || !m.lever_bench.begin_frame(m.levers)) {
    m.render(root, camera, env, width, height, present);
    return;
  }
  // The picture check: this frame as set, then again the plain way, from the same scene.
  auto levels = [&] {
    terrain_middle_level() = m.levers.terrain_mid;
    if (detail_refresh().run) detail_refresh().run();
  };
  levels();
  m.forget_kept_images();
  m.render(root, camera, env, width, height, present);
  Image as_set = capture();
  const RenderLevers kept = m.levers;
  m.levers = RenderLevers::all_off();
  levels();
  m.forget_kept_images();
  m.render(root, camera, env, width, height, present);
  Image plain = capture();
  m.levers = kept;
  m.lever_bench.shot(as_set, plain);
}

Image Renderer::capture() const {
  // A frame presented straight to the window is drawn again into the output: the window's
  // pixels may be gone once it has been swapped.
  impl_->redraw_output();
  const Target& t = impl_->out;
  if (!t.fbo) return {};
  std::vector<std::uint8_t> px(std::size_t(t.w) * std::size_t(t.h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, t.w, t.h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom up.
  Image img(t.w, t.h);
  std::size_t row = std::size_t(t.w) * 4;
  for (int y = 0; y < t.h; ++y) {
    std::memcpy(img.data().data() + std::size_t(y) * row, px.data() + std::size_t(t.h - 1 - y) * row, row);
  }
  return img;
}

void Renderer::add_shader_source(const std::string& name, std::string source) {
  impl_->sources[name] = std::move(source);
  // Programs built from an older source are rebuilt on next use; materials look theirs up again.
  for (auto it = impl_->programs.begin(); it != impl_->programs.end();) {
    if (it->first == name || it->first.rfind(name + "|", 0) == 0) {
      impl_->retired.push_back(std::move(it->second));
      it = impl_->programs.erase(it);
    } else {
      ++it;
    }
  }
  ++impl_->epoch;
}

void Renderer::set_shader_dir(std::string dir) { impl_->shader_dir = std::move(dir); }

bool Renderer::shader_ok(const std::string& name) { return impl_->program(name, false, false) != nullptr; }

const RenderStats& Renderer::stats() const { return impl_->stats; }

bool Renderer::set_lever(const std::string& name, bool on) {
  bool* f = impl_->levers.find(name);
  if (f) *f = on;
  return f != nullptr;
}

void Renderer::set_pass_timing(bool on) { impl_->pass_timing = on; }

const std::vector<Renderer::PassTime>& Renderer::pass_times() const { return impl_->pass_times; }

}  // namespace lum
