/*
 * Turns placed primitives into vertex arrays and writes them, with palette, skeleton and clips, as
 * one glTF document. Placement matrices feed the blob and tube generators, which compute rings of
 * points and pass them to a shared grid emitter. The per-vertex arrays of a Geometry must stay
 * equally long, because the writer uses one vertex count for them. The writer fills a single model
 * in a fixed order, appending vertex, matrix and key data to buffer 0 and linking the pieces by
 * index.
 */
#include "pack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <tiny_gltf.h>

namespace pack {

namespace {

// Raises the magnitude and then restores the sign, because std::pow of a negative base with a
// fractional exponent gives NaN.
float spow(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }

// Scales d along its own direction onto the surface, so d may have any length except zero. With p
// = 40 the diagonal (0.707, 0, 0.707) lands at about 0.983 on both axes, so a box falls slightly
// short of its nominal half size in x and z.
vec3 superpoint(vec3 d, float p) {
  float s = std::pow(std::fabs(d.x), p) + std::pow(std::fabs(d.y), p) + std::pow(std::fabs(d.z), p);
  return d * std::pow(s, -1.0f / p);
}

// Gradient of the surface equation without its constant factor p. The result is not unit length,
// so callers normalise it after applying the normal matrix.
vec3 supernormal(vec3 q, float p) { return {spow(q.x, p - 1), spow(q.y, p - 1), spow(q.z, p - 1)}; }

struct Placed {
  vec3 pos, nor;
};

}  // namespace

// Scales the columns of the rotation, so s acts along the shape's own axes before it is turned. No
// component of s may be zero for blob or tube, which invert this basis.
Transform3D at(vec3 o, vec3 s, vec3 euler) {
  mat3 r = lum::basis_from_euler(euler);
  r[0] *= s.x;
  r[1] *= s.y;
  r[2] *= s.z;
  return {r, o};
}

Transform3D between(vec3 a, vec3 b, float r) {
  vec3 d = b - a;
  float len = glm::length(d);
  vec3 y = len > 0 ? d / len : vec3(0, 1, 0);
  // The cross product below needs an axis that is not nearly parallel to y. Within about 26
  // degrees of vertical, up would make it close to zero, so the x axis takes over.
  vec3 ref = std::fabs(y.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
  vec3 x = glm::normalize(glm::cross(ref, y));
  vec3 z = glm::cross(x, y);
  // Half the length goes into the y column because tube runs from -1 to 1. The two points must
  // differ, or this column is zero and tube cannot invert the basis.
  mat3 m(x * r, y * (len * 0.5f), z * r);
  return {m, (a + b) * 0.5f};
}

// Adds three vertices of its own per call instead of sharing corners, which gives the face one
// constant normal. A zero-area triangle is still stored, with an up normal.
void Geometry::tri(vec3 a, vec3 b, vec3 c, Cell cell, int joint) {
  vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  n = l > 0 ? n / l : vec3(0, 1, 0);
  std::uint32_t base = std::uint32_t(positions.size());
  for (vec3 p : {a, b, c}) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(cell_uv(cell));
    joints.push_back(joint);
  }
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

namespace {

// Emits a closed grid (rows of points around a centre) with outward winding.
void emit_grid(Geometry& g, const std::vector<std::vector<Placed>>& grid, vec3 centre, Cell cell, int joint, bool flat,
               bool wrap) {
  const std::size_t rows = grid.size(), cols = grid[0].size();
  // Swaps two corners when the face normal points towards centre. This works only while every face
  // looks away from centre, as on a convex solid around it.
  auto oriented = [&](vec3& a, vec3& b, vec3& c) {
    vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0) std::swap(b, c);
  };
  if (flat) {
    for (std::size_t r = 0; r + 1 < rows; ++r)
      for (std::size_t i = 0; i < cols - (wrap ? 0 : 1); ++i) {
        std::size_t j = (i + 1) % cols;
        vec3 a = grid[r][i].pos, b = grid[r][j].pos, c = grid[r + 1][j].pos, d = grid[r + 1][i].pos;
        // In the first row of a blob, a and b are both the pole, so this half of the quad has no
        // area and is dropped; the other half closes the top.
        if (glm::length(glm::cross(b - a, c - a)) > 1e-9f) {
          vec3 x = a, y = b, z = c;
          oriented(x, y, z);
          g.tri(x, y, z, cell, joint);
        }
        if (glm::length(glm::cross(c - a, d - a)) > 1e-9f) {
          vec3 x = a, y = c, z = d;
          oriented(x, y, z);
          g.tri(x, y, z, cell, joint);
        }
      }
    return;
  }
  // Smooth path: stores each grid point once, so neighbouring faces share its normal. Indices
  // start at base because the geometry may already hold other pieces.
  std::uint32_t base = std::uint32_t(g.positions.size());
  for (const auto& row : grid)
    for (const auto& p : row) {
      g.positions.push_back(p.pos);
      g.normals.push_back(p.nor);
      g.uvs.push_back(cell_uv(cell));
      g.joints.push_back(joint);
    }
  auto idx = [&](std::size_t r, std::size_t i) { return base + std::uint32_t(r * cols + i); };
  auto push = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    vec3 pa = g.positions[a], pb = g.positions[b], pc = g.positions[c];
    vec3 n = glm::cross(pb - pa, pc - pa);
    if (glm::length(n) < 1e-9f) return;
    if (glm::dot(n, (pa + pb + pc) / 3.0f - centre) < 0) std::swap(b, c);
    g.indices.insert(g.indices.end(), {a, b, c});
  };
  for (std::size_t r = 0; r + 1 < rows; ++r)
    for (std::size_t i = 0; i < cols - (wrap ? 0 : 1); ++i) {
      std::size_t j = (i + 1) % cols;
      push(idx(r, i), idx(r, j), idx(r + 1, j));
      push(idx(r, i), idx(r + 1, j), idx(r + 1, i));
    }
}

}  // namespace

void Geometry::blob(const Transform3D& xf, float p, int segs, int rings, Cell cell, int joint, bool flat) {
  // The inverse transpose keeps normals perpendicular to the surface under unequal scales; the
  // plain basis would tilt them.
  mat3 nm = glm::transpose(glm::inverse(xf.basis));
  std::vector<std::vector<Placed>> grid;
  for (int r = 0; r <= rings; ++r) {
    float th = float(lum::PI) * float(r) / float(rings);
    std::vector<Placed> row;
    for (int i = 0; i < segs; ++i) {
      float ph = float(lum::TAU) * float(i) / float(segs);
      vec3 d(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph));
      vec3 q = superpoint(d, p);
      vec3 n = supernormal(q, p);
      if (r == 0) n = vec3(0, 1, 0);
      if (r == rings) n = vec3(0, -1, 0);
      row.push_back({xf.xform(q), glm::normalize(nm * n)});
    }
    grid.push_back(row);
  }
  emit_grid(*this, grid, xf.origin, cell, joint, flat, true);
}

void Geometry::tube(const Transform3D& xf, float r0, float r1, float p, int segs, Cell cell, int joint, bool flat) {
  mat3 nm = glm::transpose(glm::inverse(xf.basis));
  // With four segments the points must lie on the diagonals, where a high p pushes them into the
  // corners of a square. Without the offset they would form a diamond.
  float off = segs == 4 ? float(lum::PI) / 4.0f : 0.0f;
  std::vector<Placed> ring0, ring1;
  for (int i = 0; i < segs; ++i) {
    float ph = off + float(lum::TAU) * float(i) / float(segs);
    vec3 d(std::sin(ph), 0, std::cos(ph));
    vec3 q = superpoint(d, p);
    vec3 n = supernormal(q, p);
    // The radius changes by r1 - r0 over a height of 2, so the normal leans by half the
    // difference. With r0 = 0.088 and r1 = 0.104 the factor is -0.008: a wall that widens upwards
    // faces slightly down.
    n.y = (r0 - r1) * 0.5f * glm::length(vec2(n.x, n.z));
    ring0.push_back({xf.xform(vec3(q.x * r0, -1, q.z * r0)), glm::normalize(nm * n)});
    ring1.push_back({xf.xform(vec3(q.x * r1, 1, q.z * r1)), glm::normalize(nm * n)});
  }
  emit_grid(*this, {ring0, ring1}, xf.origin, cell, joint, flat, true);
  // Caps, flat.
  vec3 c0 = xf.xform(vec3(0, -1, 0)), c1 = xf.xform(vec3(0, 1, 0));
  for (int i = 0; i < segs; ++i) {
    int j = (i + 1) % segs;
    for (auto [ring, c] : {std::pair{&ring0, c0}, std::pair{&ring1, c1}}) {
      vec3 a = c, b = (*ring)[std::size_t(i)].pos, d = (*ring)[std::size_t(j)].pos;
      if (glm::length(glm::cross(b - a, d - a)) < 1e-9f) continue;
      vec3 n = glm::cross(b - a, d - a);
      vec3 outward = c - xf.origin;
      if (glm::length(outward) < 1e-9f) outward = c == c0 ? -xf.basis[1] : xf.basis[1];
      if (glm::dot(n, outward) < 0) std::swap(b, d);
      tri(a, b, d, cell, joint);
    }
  }
}

namespace {

// Pads the buffer to a multiple of 4 first, so a size of 10 becomes 12, since glTF wants data
// aligned to its component size. Buffer 0 must exist already. A target of 0 leaves the view's
// usage unset.
int add_buffer_data(tinygltf::Model& m, const void* data, std::size_t bytes, int target) {
  auto& buf = m.buffers[0].data;
  while (buf.size() % 4) buf.push_back(0);
  tinygltf::BufferView bv;
  bv.buffer = 0;
  bv.byteOffset = buf.size();
  bv.byteLength = bytes;
  bv.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  buf.insert(buf.end(), p, p + bytes);
  m.bufferViews.push_back(bv);
  return int(m.bufferViews.size() - 1);
}

int add_accessor(tinygltf::Model& m, const void* data, std::size_t count, int ctype, int type, std::size_t elem_bytes,
                 int target, std::vector<double> mn = {}, std::vector<double> mx = {}) {
  tinygltf::Accessor a;
  a.bufferView = add_buffer_data(m, data, count * elem_bytes, target);
  a.byteOffset = 0;
  a.componentType = ctype;
  a.count = count;
  a.type = type;
  a.minValues = std::move(mn);
  a.maxValues = std::move(mx);
  m.accessors.push_back(a);
  return int(m.accessors.size() - 1);
}

}  // namespace

bool write_gltf(const File& f, const std::string& path) {
  tinygltf::Model m;
  m.asset.version = "2.0";
  m.asset.generator = "lumarel standin_pack";
  m.buffers.emplace_back();

  // Palette image.
  tinygltf::Image img;
  img.name = "palette";
  img.width = COLS * CELL_PX;
  img.height = ROWS * CELL_PX;
  img.component = 4;
  img.bits = 8;
  img.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  img.mimeType = "image/png";
  img.image.resize(std::size_t(img.width * img.height * 4));
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Color c = f.palette.colors[y / CELL_PX][x / CELL_PX];
      std::size_t o = std::size_t((y * img.width + x) * 4);
      for (int k = 0; k < 4; ++k) img.image[o + std::size_t(k)] = (unsigned char)std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f);
    }
  m.images.push_back(img);
  tinygltf::Sampler smp;
  smp.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  smp.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
  smp.wrapS = smp.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  m.samplers.push_back(smp);
  tinygltf::Texture tex;
  tex.source = 0;
  tex.sampler = 0;
  m.textures.push_back(tex);
  tinygltf::Material mat;
  mat.name = "palette";
  mat.pbrMetallicRoughness.baseColorTexture.index = 0;
  mat.pbrMetallicRoughness.metallicFactor = 0.0;
  mat.pbrMetallicRoughness.roughnessFactor = 1.0;
  m.materials.push_back(mat);

  // Joints first, so node index == joint index.
  const bool skinned = !f.joints.empty();
  for (std::size_t j = 0; j < f.joints.size(); ++j) {
    tinygltf::Node n;
    n.name = f.joints[j].name;
    // Joint positions are in model space but node translations are relative to the parent: a
    // parent at y = 1 and a child at y = 1.5 give 0.5.
    vec3 t = f.joints[j].pos - (f.joints[j].parent >= 0 ? f.joints[std::size_t(f.joints[j].parent)].pos : vec3(0));
    n.translation = {t.x, t.y, t.z};
    m.nodes.push_back(n);
  }
  for (std::size_t j = 0; j < f.joints.size(); ++j)
    if (f.joints[j].parent >= 0) m.nodes[std::size_t(f.joints[j].parent)].children.push_back(int(j));

  tinygltf::Scene scene;
  scene.name = "Scene";
  // Only joint 0 becomes a scene root, so the other joints must descend from it to be part of the
  // scene.
  if (skinned) scene.nodes.push_back(0);

  for (const auto& mn : f.meshes) {
    const Geometry& g = mn.geo;
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = 0;
    vec3 lo(1e9f), hi(-1e9f);
    for (vec3 p : g.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    const std::size_t n = g.positions.size();
    prim.attributes["POSITION"] = add_accessor(m, g.positions.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                               12, TINYGLTF_TARGET_ARRAY_BUFFER, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    prim.attributes["NORMAL"] = add_accessor(m, g.normals.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 12,
                                             TINYGLTF_TARGET_ARRAY_BUFFER);
    prim.attributes["TEXCOORD_0"] = add_accessor(m, g.uvs.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, 8,
                                                 TINYGLTF_TARGET_ARRAY_BUFFER);
    if (skinned && mn.skinned) {
      std::vector<std::uint16_t> jo;
      std::vector<float> we;
      for (int j : g.joints) {
        // One joint with full weight; the other three slots are padding, since glTF stores
        // influences in groups of four.
        jo.insert(jo.end(), {std::uint16_t(j), 0, 0, 0});
        we.insert(we.end(), {1.0f, 0.0f, 0.0f, 0.0f});
      }
      prim.attributes["JOINTS_0"] = add_accessor(m, jo.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                                                 8, TINYGLTF_TARGET_ARRAY_BUFFER);
      prim.attributes["WEIGHTS_0"] = add_accessor(m, we.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 16,
                                                  TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    prim.indices = add_accessor(m, g.indices.data(), g.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                TINYGLTF_TYPE_SCALAR, 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    tinygltf::Mesh mesh;
    mesh.name = mn.name;
    mesh.primitives.push_back(prim);
    m.meshes.push_back(mesh);
    tinygltf::Node node;
    node.name = mn.name;
    node.mesh = int(m.meshes.size() - 1);
    if (skinned && mn.skinned) node.skin = 0;
    m.nodes.push_back(node);
    scene.nodes.push_back(int(m.nodes.size() - 1));
  }

  if (skinned) {
    std::vector<mat4> ibm;
    // Joints carry no rest rotation, so undoing the rest pose is just a translation by -pos.
    for (const auto& j : f.joints) ibm.push_back(glm::translate(mat4(1.0f), -j.pos));
    tinygltf::Skin skin;
    skin.name = "Rig";
    skin.skeleton = 0;
    for (std::size_t j = 0; j < f.joints.size(); ++j) skin.joints.push_back(int(j));
    skin.inverseBindMatrices =
        add_accessor(m, ibm.data(), ibm.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 64, 0);
    m.skins.push_back(skin);
  }

  for (const auto& c : f.clips) {
    tinygltf::Animation a;
    a.name = c.name;
    float tmax = c.times.empty() ? 0.0f : c.times.back();
    // The tracks of a clip share this time accessor, so each non-empty track needs one key per
    // time. Times must ascend from 0, because the bounds are taken as 0 and the last entry.
    int input = add_accessor(m, c.times.data(), c.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, 4, 0,
                             {0.0}, {double(tmax)});
    for (std::size_t j = 0; j < c.rot.size(); ++j) {
      if (!c.rot[j].empty()) {
        std::vector<float> q;
        // Components are written out one by one because glTF wants w last, whatever order glm
        // keeps in memory.
        for (const auto& r : c.rot[j]) q.insert(q.end(), {r.x, r.y, r.z, r.w});
        tinygltf::AnimationSampler s;
        s.input = input;
        s.interpolation = "LINEAR";
        s.output = add_accessor(m, q.data(), c.rot[j].size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, 16, 0);
        a.samplers.push_back(s);
        tinygltf::AnimationChannel ch;
        ch.sampler = int(a.samplers.size() - 1);
        ch.target_node = int(j);
        ch.target_path = "rotation";
        a.channels.push_back(ch);
      }
      // trans may be shorter than rot or hold empty tracks; a joint without a track keeps its rest
      // translation.
      if (j < c.trans.size() && !c.trans[j].empty()) {
        tinygltf::AnimationSampler s;
        s.input = input;
        s.interpolation = "LINEAR";
        s.output = add_accessor(m, c.trans[j].data(), c.trans[j].size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                12, 0);
        a.samplers.push_back(s);
        tinygltf::AnimationChannel ch;
        ch.sampler = int(a.samplers.size() - 1);
        ch.target_node = int(j);
        ch.target_path = "translation";
        a.channels.push_back(ch);
      }
    }
    m.animations.push_back(a);
  }

  m.buffers[0].name = "data";
  m.scenes.push_back(scene);
  m.defaultScene = 0;
  tinygltf::TinyGLTF w;
  if (!w.WriteGltfSceneToFile(&m, path, true, true, false, false)) {
    std::fprintf(stderr, "standin_pack: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace pack
