#pragma once
// Building blocks of the stand-in model pack: a palette of 8 x 3 flat swatches, low-poly solids
// whose UVs sit at the centre of one swatch, rigid skinning to one joint per piece, and a glTF
// writer (embedded buffers and image).

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"

namespace pack {

using lum::Color;
using lum::mat3;
using lum::mat4;
using lum::Transform3D;
using lum::vec2;
using lum::vec3;
using lum::vec4;

constexpr int COLS = 8, ROWS = 3, CELL_PX = 16;

struct Cell {
  int col = 0, row = 0;
};
// Row 0 is the top row of the image; glTF's v runs down from the top as well.
inline vec2 cell_uv(Cell c) { return {(float(c.col) + 0.5f) / COLS, (float(c.row) + 0.5f) / ROWS}; }

struct Palette {
  Color colors[ROWS][COLS];
};

// One mesh node's geometry: triangles counter-clockwise from outside (glTF's front faces).
struct Geometry {
  std::vector<vec3> positions, normals;
  std::vector<vec2> uvs;
  std::vector<int> joints;
  std::vector<std::uint32_t> indices;

  // A rounded box / ellipsoid: |x|^p + |y|^p + |z|^p = 1 placed by xf (scale in the basis).
  // p = 2 is an ellipsoid; larger p squarer. flat: faceted shading.
  void blob(const Transform3D& xf, float p, int segs, int rings, Cell cell, int joint, bool flat = false);
  // A solid of revolution along y from -1 to 1 with superellipse sections (radius r0 at the
  // bottom, r1 at the top), capped; placed by xf.
  void tube(const Transform3D& xf, float r0, float r1, float p, int segs, Cell cell, int joint, bool flat = false);
  void box(const Transform3D& xf, Cell cell, int joint) { tube(xf, 1.0f, 1.0f, 40.0f, 4, cell, joint, true); }
  // Appends raw triangles (positions already placed) with face normals.
  void tri(vec3 a, vec3 b, vec3 c, Cell cell, int joint);
  void quad(vec3 a, vec3 b, vec3 c, vec3 d, Cell cell, int joint) {
    tri(a, b, c, cell, joint);
    tri(a, c, d, cell, joint);
  }
};

// Transform helpers: placed at o, scaled by s (semi-axes), turned by Euler angles (radians,
// R = Ry * Rx * Rz).
Transform3D at(vec3 o, vec3 s, vec3 euler = vec3(0));
// A segment from a to b of radius r (a tube between two points).
Transform3D between(vec3 a, vec3 b, float r);

// Skeleton: joints in order, each with a parent (earlier) and a model-space rest position.
struct Joint {
  std::string name;
  int parent;
  vec3 pos;
};

struct Keyframes {
  std::vector<float> times;
  std::vector<glm::quat> rotations;  // per joint track
  std::vector<vec3> translations;
};

struct Clip {
  std::string name;
  float length;
  // Per joint: rotation keys, and translation keys (absolute local translation).
  std::vector<std::vector<glm::quat>> rot;
  std::vector<std::vector<vec3>> trans;
  std::vector<float> times;
};

struct MeshNode {
  std::string name;
  Geometry geo;
  bool skinned = true;
};

struct File {
  std::vector<Joint> joints;  // empty: no skin
  std::vector<MeshNode> meshes;
  std::vector<Clip> clips;
  Palette palette;
};

// Writes a .gltf with embedded buffer and PNG; false on failure (message on stderr).
bool write_gltf(const File& f, const std::string& path);

}  // namespace pack

// The two families of files.
namespace pack {
std::vector<Joint> rig();
File character(const std::string& body);
std::vector<Clip> clips(const std::vector<Joint>& joints);
std::map<std::string, File> props();
}  // namespace pack
