/*
 * Loads a glTF or GLB file into a shared scene description and builds node trees from it. load
 * wraps load_checked, which has read_model parse the file through confined callbacks and then runs
 * the steps of GltfImport, each relying on what the earlier ones stored. Damage is noted in a
 * Problems record and refuses the whole file, while smaller oddities, such as a material index out
 * of range, are skipped or replaced by a default. instantiate walks the stored nodes and makes a
 * new tree whose instances share meshes, skin bindings and clips.
 */
#include "engine/anim/gltf_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include <tiny_gltf.h>

#include "engine/anim/animation_player.h"
#include "engine/io/files.h"
#include "engine/render/visual.h"

namespace lum {

namespace {

// Where an accessor's elements lie, checked against its buffer and its view.
struct AccessorData {
  const tinygltf::Accessor* accessor = nullptr;
  // Points into the model's own buffer, so it holds only as long as the tinygltf::Model lives and
  // its buffers are not changed.
  const unsigned char* first = nullptr;
  // Bytes from one element's start to the next; larger than comps * csize when several attributes
  // are interleaved in one view.
  std::size_t stride = 0;
  int comps = 0;  // components per element
  int csize = 0;  // bytes per component
  const unsigned char* at(std::size_t i) const { return first + i * stride; }
};

// The first problem found in a file; a file with one is refused whole.
struct Problems {
  std::string first;
  void add(std::string what) {
    if (first.empty()) first = std::move(what);
  }
  bool any() const { return !first.empty(); }
};

// Every sum and product below is checked before it is formed: the counts and offsets come from
// the file and may be anything up to 2^64 - 1.
std::optional<AccessorData> accessor_data(const tinygltf::Model& m, int index, Problems& problems) {
  const std::string which = "accessor " + std::to_string(index);
  if (index < 0 || std::size_t(index) >= m.accessors.size()) {
    problems.add(which + " does not exist");
    return std::nullopt;
  }
  const auto& a = m.accessors[std::size_t(index)];
  if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size()) {
    problems.add(which + " has no buffer view");
    return std::nullopt;
  }
  const auto& bv = m.bufferViews[std::size_t(a.bufferView)];
  if (bv.buffer < 0 || std::size_t(bv.buffer) >= m.buffers.size()) {
    problems.add(which + ": its view has no buffer");
    return std::nullopt;
  }
  const auto& buf = m.buffers[std::size_t(bv.buffer)].data;
  AccessorData d;
  d.accessor = &a;
  d.comps = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
  d.csize = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
  // ByteStride gives the packed element size when the view names no stride, and -1 when the stride
  // does not suit the component type, which the test below turns into a refusal.
  const int stride = a.ByteStride(bv);
  if (d.comps <= 0 || d.csize <= 0 || stride <= 0) {
    problems.add(which + " has an unknown type or stride");
    return std::nullopt;
  }
  d.stride = std::size_t(stride);
  // Written as a subtraction because byteOffset + byteLength could wrap around and look small. The
  // first half of the test must come first: it keeps the subtraction from going below zero.
  if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset) {
    problems.add(which + ": its view reaches past its buffer");
    return std::nullopt;
  }
  if (a.byteOffset > bv.byteLength) {
    problems.add(which + " starts past its view");
    return std::nullopt;
  }
  if (a.count > 0) {
    const std::size_t room = bv.byteLength - a.byteOffset;
    const std::size_t elem = std::size_t(d.comps) * std::size_t(d.csize);
    // The last element needs only its own bytes, not a full stride. With 44 bytes of room, 12-byte
    // elements and a stride of 16, (44 - 12) / 16 = 2, so three elements fit, at 0, 16 and 32. The
    // test for room < elem guards the subtraction in the second half.
    if (room < elem || a.count - 1 > (room - elem) / d.stride) {
      problems.add(which + " holds more elements than its view");
      return std::nullopt;
    }
  }
  d.first = buf.data() + bv.byteOffset + a.byteOffset;
  return d;
}

// Reads an accessor as floats, n components per element; normalised integers are scaled to
// 0..1, other integers converted as they are. Empty for no accessor (index -1); a damaged one
// is noted in `problems`.
std::vector<float> read_floats(const tinygltf::Model& m, int index, Problems& problems, int* comps_out = nullptr) {
  std::vector<float> out;
  // A missing accessor is no damage, since attributes such as normals are optional; callers
  // recognise it by the empty result.
  if (index < 0) return out;
  const auto d = accessor_data(m, index, problems);
  if (!d) return out;
  const auto& a = *d->accessor;
  const int comps = d->comps, csize = d->csize;
  // Left untouched when there is no accessor or it is damaged, so a caller that reuses one
  // variable for several reads still sees the count from the read before.
  if (comps_out) *comps_out = comps;
  out.resize(a.count * std::size_t(comps));
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = d->at(i);
    for (int c = 0; c < comps; ++c) {
      const unsigned char* q = p + c * csize;
      float v = 0.0f;
      switch (a.componentType) {
        // Copied byte by byte because nothing has checked that the file's offsets are aligned for
        // a float.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*q) / (a.normalized ? 255.0f : 1.0f); break;
        // The cast to a signed byte comes first, so the stored byte 129 is read as -127 and
        // becomes -1 when normalised, not a value above 1.
        case TINYGLTF_COMPONENT_TYPE_BYTE: v = float(std::int8_t(*q)) / (a.normalized ? 127.0f : 1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t s;
          std::memcpy(&s, q, 2);
          v = float(s) / (a.normalized ? 65535.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          std::int16_t s;
          std::memcpy(&s, q, 2);
          v = float(s) / (a.normalized ? 32767.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          std::uint32_t s;
          std::memcpy(&s, q, 4);
          v = float(s);
          break;
        }
        default: break;
      }
      out[i * std::size_t(comps) + std::size_t(c)] = v;
    }
  }
  return out;
}

// Vertex indices stay integers here because a float cannot hold every whole number above 2^24:
// 16777217 would come back as 16777216. Unlike read_floats, an index of -1 is noted as a problem,
// so the caller tests for a missing accessor first.
std::vector<std::uint32_t> read_indices(const tinygltf::Model& m, int index, Problems& problems) {
  std::vector<std::uint32_t> out;
  const auto d = accessor_data(m, index, problems);
  if (!d) return out;
  const int csize = d->csize;
  out.resize(d->accessor->count);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char* q = d->at(i);
    std::uint32_t v = 0;
    if (csize == 1) v = *q;
    else if (csize == 2) {
      std::uint16_t s;
      std::memcpy(&s, q, 2);
      v = s;
    } else std::memcpy(&v, q, 4);
    out[i] = v;
  }
  return out;
}

// Every number a float can hold: finite and within its range (a larger double has no float).
bool fit_floats(const std::vector<double>& values) {
  for (double d : values)
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
  return true;
}
bool all_finite(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}
// Needed besides fit_floats because finite input can still give an infinite pose: a matrix column
// with entries near 1e30 overflows when its length is taken, and the scale becomes infinite.
bool finite_pose(const BoneTRS& p) {
  const float v[10] = {p.translation.x, p.translation.y, p.translation.z, p.scale.x,    p.scale.y,
                       p.scale.z,       p.rotation.x,    p.rotation.y,    p.rotation.z, p.rotation.w};
  return std::all_of(std::begin(v), std::end(v), [](float f) { return std::isfinite(f); });
}

// A full matrix wins over separate translation, rotation and scale. Whatever the node leaves out
// keeps BoneTRS's default, the identity.
BoneTRS node_local(const tinygltf::Node& n) {
  BoneTRS p;
  if (n.matrix.size() == 16) {
    mat4 m;
    // Both glTF and glm store matrices by column, so entry 13 lands in m[3][1], the y of the
    // translation.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(n.matrix[std::size_t(i)]);
    return BoneTRS::from_transform(Transform3D::from_mat4(m));
  }
  if (n.translation.size() == 3) p.translation = vec3(n.translation[0], n.translation[1], n.translation[2]);
  // glTF orders a quaternion x, y, z, w while this constructor takes w first, hence index 3 in
  // front. Normalising makes up for rounded values in the file.
  if (n.rotation.size() == 4)
    p.rotation = glm::normalize(quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) p.scale = vec3(n.scale[0], n.scale[1], n.scale[2]);
  return p;
}

// Converts a decoded picture to RGBA with its sampler settings. It returns null for a picture it
// cannot use, which leaves the material without a texture instead of refusing the model.
std::shared_ptr<Texture> make_texture(const tinygltf::Model& m, const tinygltf::Texture& t) {
  if (t.source < 0 || std::size_t(t.source) >= m.images.size()) return nullptr;
  const auto& im = m.images[std::size_t(t.source)];
  if (im.width <= 0 || im.height <= 0 || im.bits != 8 || im.component < 1 || im.component > 4) return nullptr;
  const std::size_t px = std::size_t(im.width) * std::size_t(im.height);
  // The pixel loop reads px * component bytes, so a picture with less data than its size promises
  // is turned away here.
  if (im.image.size() < px * std::size_t(im.component)) return nullptr;
  auto img = std::make_shared<Image>(im.width, im.height);
  auto& d = img->data();
  for (std::size_t i = 0; i < px; ++i) {
    const unsigned char* s = im.image.data() + i * std::size_t(im.component);
    // One component is grey and is copied to all three colours; two are grey and alpha, so (90,
    // 128) becomes (90, 90, 90, 128). Without an alpha component the pixel is opaque.
    unsigned char r = s[0], g = s[0], b = s[0], a = 255;
    if (im.component >= 3) {
      g = s[1];
      b = s[2];
    }
    if (im.component == 2) a = s[1];
    if (im.component == 4) a = s[3];
    d[i * 4 + 0] = r;
    d[i * 4 + 1] = g;
    d[i * 4 + 2] = b;
    d[i * 4 + 3] = a;
  }
  auto tex = std::make_shared<Texture>(img);
  if (t.sampler >= 0 && std::size_t(t.sampler) < m.samplers.size()) {
    const auto& s = m.samplers[std::size_t(t.sampler)];
    if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) tex->filter = TextureFilter::Nearest;
    // Horizontal wrapping decides for both directions, and mirrored repeat counts as plain repeat.
    tex->repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  }
  return tex;
}

// Deeper node trees are refused: instancing and every walk up or down the tree stay shallow.
constexpr int MAX_NODE_DEPTH = 512;
// No file that a model names (nor the model itself) is read when it is larger than this.
constexpr std::size_t MAX_FILE_BYTES = std::size_t{256} << 20;

// Deeper JSON is refused before it is parsed: the parser and the copy of its values recurse.
constexpr int MAX_JSON_DEPTH = 256;

// Whether the JSON text nests arrays and objects no deeper than MAX_JSON_DEPTH.
bool json_depth_ok(const unsigned char* p, std::size_t n) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (in_string) {
      // Skips the escaped character, so that an escaped quote does not end the string. Brackets
      // inside strings are text and must not count as nesting.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Counted as the bracket opens, so 256 open levels pass and the 257th is refused. The scan
      // uses a counter and no recursion, so deep input costs it no stack.
      if (++depth > MAX_JSON_DEPTH) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// The JSON of a model file: the whole text of a .gltf, the first chunk of a .glb.
bool model_json_depth_ok(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // A .glb starts with a 12-byte header, followed by the first chunk's 4-byte length and 4-byte
  // type: the length is read at byte 12 and the JSON starts at byte 20.
  if (bytes.size() >= 20 && bytes.compare(0, 4, "glTF") == 0) {
    std::uint32_t len = 0;
    std::memcpy(&len, p + 12, 4);
    // The length comes from the file, so it is cut to the bytes that are really there.
    return json_depth_ok(p + 20, std::min<std::size_t>(len, bytes.size() - 20));
  }
  return json_depth_ok(p, bytes.size());
}

// What the loader may read: the model file and regular files inside the model's own folder.
struct Confinement {
  std::filesystem::path folder;  // canonical
  std::filesystem::path model;   // canonical

  bool allows(const std::string& path) const {
    std::error_code ec;
    // Symbolic links and ".." are resolved before the comparison, so a link inside the folder is
    // judged by where it points.
    const auto p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    // Tested before the folder rule because a model opened through a link can have its resolved
    // file in another folder than the link.
    if (p == model) return true;
    // For the folder /a/m, the file /a/m/tex/x.png gives tex/x.png and is allowed, while /a/y.png
    // gives ../y.png and is not. An empty result means the two paths cannot be related, and is
    // refused as well.
    const auto rel = p.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
  }
};

bool confined_exists(const std::string& path, void* user) {
  return static_cast<const Confinement*>(user)->allows(path);
}

// The path goes back unchanged, so a tilde or a variable in a file name is plain text and the name
// that was checked is the name that is read.
std::string no_expansion(const std::string& path, void*) { return path; }

bool confined_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  // Asks allows itself and does not count on confined_exists having been called for the same path.
  if (!static_cast<const Confinement*>(user)->allows(path)) {
    std::error_code ec;
    if (err) *err += (std::filesystem::exists(path, ec) ? "not a file in the model's folder: " : "no such file: ") + path;
    return false;
  }
  std::optional<std::string> bytes = read_file(path, MAX_FILE_BYTES);
  if (!bytes) {
    if (err) *err += "cannot read " + path;
    return false;
  }
  std::error_code ec;
  // Only the model file holds JSON; buffers and pictures may contain any bytes. The check sits
  // here because this is the last point before the parser receives the text.
  if (std::filesystem::weakly_canonical(path, ec) == static_cast<const Confinement*>(user)->model &&
      !model_json_depth_ok(*bytes)) {
    if (err) *err += "its JSON nests deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
    return false;
  }
  out->assign(bytes->begin(), bytes->end());
  return true;
}

bool no_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not allowed";
  return false;
}

// Pictures named by a file or a data uri are decoded as they come; those inside a buffer view are
// left for later, when the view has been checked against its buffer.
bool load_image_unless_in_view(tinygltf::Image* image, const int index, std::string* err, std::string* warn, int w,
                               int h, const unsigned char* bytes, int size, void*) {
  // Returning true tells the parser that all is well although nothing is decoded yet;
  // load_view_images must run after parsing to fill these pictures in.
  if (image->bufferView >= 0) return true;
  return tinygltf::LoadImageData(image, index, err, warn, w, h, bytes, size, nullptr);
}

void load_view_images(tinygltf::Model& m, Problems& problems) {
  for (std::size_t i = 0; i < m.images.size(); ++i) {
    auto& im = m.images[i];
    // Pictures without a view were already handled while the file was parsed.
    if (im.bufferView < 0) continue;
    const std::string which = "image " + std::to_string(i);
    if (std::size_t(im.bufferView) >= m.bufferViews.size()) return problems.add(which + " has no buffer view");
    const auto& bv = m.bufferViews[std::size_t(im.bufferView)];
    if (bv.buffer < 0 || std::size_t(bv.buffer) >= m.buffers.size()) return problems.add(which + ": its view has no buffer");
    const auto& buf = m.buffers[std::size_t(bv.buffer)].data;
    // The same overflow-proof bounds test as in accessor_data. The length is also capped at the
    // largest int, because LoadImageData takes its size as an int and a larger value would change
    // in the cast.
    if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset || bv.byteLength == 0 ||
        bv.byteLength > std::size_t(std::numeric_limits<int>::max()))
      return problems.add(which + ": its view does not fit its buffer");
    std::string err, warn;
    if (!tinygltf::LoadImageData(&im, int(i), &err, &warn, 0, 0, buf.data() + bv.byteOffset, int(bv.byteLength),
                                 nullptr))
      return problems.add(which + " cannot be decoded");
  }
}

// %xx escapes of a uri decoded, as the file reader sees it.
std::string uri_decoded(const std::string& uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // "a%20b.png" becomes "a b.png", and "%2e%2e" becomes "..", so an escaped climb is seen by the
    // folder check. A percent sign without two hex digits after it is kept as it stands.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

// A buffer or picture file must be a relative name of a file inside the model's folder.
void check_uri(const std::string& uri, const std::string& which, const Confinement& box, Problems& problems) {
  // An empty uri means the content lies in the .glb itself or in a buffer view, and a data uri
  // carries it inline; neither names a file.
  if (uri.empty() || uri.rfind("data:", 0) == 0) return;
  const std::filesystem::path rel(uri_decoded(uri));
  // The root name is tested apart from is_absolute because on Windows a name such as "C:x" has a
  // drive and yet is not absolute; joined to the folder, it could replace it.
  if (rel.is_absolute() || rel.has_root_name() || !box.allows((box.folder / rel).string()))
    problems.add(which + " names \"" + uri + "\", which is not a file in the model's folder");
}

// One line: the file and why it was refused.
void refuse(const std::string& path, std::string why, std::string* error) {
  // The parser's message may span several lines; joining them keeps the log to one line per
  // refused model.
  std::replace(why.begin(), why.end(), '\n', ' ');
  while (!why.empty() && why.back() == ' ') why.pop_back();
  std::fprintf(stderr, "lumarel: model %s refused: %s\n", path.c_str(), why.c_str());
  if (error) *error = std::move(why);
}

// Parses the file, reading nothing outside the model's folder, checks the files it names and
// decodes the pictures held in buffer views.
bool read_model(const std::string& path, tinygltf::Model& m, Problems& problems) {
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  const std::filesystem::path fp(path);
  std::error_code ec;
  Confinement box;
  // The path is made absolute first, since a bare name such as m.glb has no parent folder. Folder
  // and model are then canonical, as allows compares them with canonical paths.
  box.folder = std::filesystem::weakly_canonical(std::filesystem::absolute(fp, ec).parent_path(), ec);
  box.model = std::filesystem::weakly_canonical(fp, ec);
  // The loader keeps the address of box and hands it back to each callback, so box must live as
  // long as the loader is used; here both are local to this call.
  loader.SetFsCallbacks({&confined_exists, &no_expansion, &confined_read, &no_write, &box});
  loader.SetImageLoader(&load_image_unless_in_view, nullptr);
  const bool ok = fp.extension() == ".glb" ? loader.LoadBinaryFromFile(&m, &err, &warn, path)
                                           : loader.LoadASCIIFromFile(&m, &err, &warn, path);
  if (!ok) {
    problems.add(err.empty() ? "cannot read it" : err);
    return false;
  }
  // The names are checked after parsing too, because the parser can pass over a picture it failed
  // to read with a mere warning; here that refuses the model.
  for (std::size_t i = 0; i < m.buffers.size(); ++i)
    check_uri(m.buffers[i].uri, "buffer " + std::to_string(i), box, problems);
  for (std::size_t i = 0; i < m.images.size(); ++i)
    check_uri(m.images[i].uri, "image " + std::to_string(i), box, problems);
  load_view_images(m, problems);
  return !problems.any();
}

}  // namespace

// One parsed file turned into a scene, step by step. Each step stops at the first damage it
// finds, which it keeps in `problems`, and returns false.
class GltfImport {
 public:
  // Keeps references to both arguments, so the parsed model and the scene must outlive the import.
  GltfImport(const tinygltf::Model& m, GltfScene& sc) : m_(m), sc_(sc) {}

  bool materials();
  bool primitives();
  bool nodes();
  bool skins();
  bool animations();

  Problems problems;

 private:
  bool primitive(const tinygltf::Mesh& gmesh, const tinygltf::Primitive& prim, Mesh& mesh);
  void skeleton();

  const tinygltf::Model& m_;
  GltfScene& sc_;
  std::vector<int> depth_;  // of each node below the top of the tree
};

std::shared_ptr<const GltfScene> GltfScene::load(const std::string& path, std::string* error) {
  // Nothing a damaged file does may escape as an exception.
  try {
    return load_checked(path, error);
  } catch (const std::exception& e) {
    refuse(path, std::string("cannot read it: ") + e.what(), error);
  } catch (...) {
    refuse(path, "cannot read it", error);
  }
  return nullptr;
}

std::shared_ptr<const GltfScene> GltfScene::load_checked(const std::string& path, std::string* error) {
  tinygltf::Model m;
  Problems problems;
  if (!read_model(path, m, problems)) {
    refuse(path, problems.first, error);
    return nullptr;
  }
  auto sc = std::make_shared<GltfScene>();
  // The file name without folder and extension, so "props/barrel.gltf" gives "barrel"; instantiate
  // uses it for the root node.
  sc->name = std::filesystem::path(path).stem().string();
  GltfImport import(m, *sc);
  // The order matters: primitives look up materials, nodes test mesh indices against the finished
  // meshes, skins need node names and the meshes' joints, and animations need node names. The &&
  // chain stops at the first step that fails.
  if (!(import.materials() && import.primitives() && import.nodes() && import.skins() && import.animations())) {
    refuse(path, import.problems.first, error);
    return nullptr;
  }
  return sc;
}

// Textures, then the materials that use them.
bool GltfImport::materials() {
  // An unusable texture still takes its place as a null entry, so the file's texture indices
  // remain valid for this list.
  for (const auto& t : m_.textures) sc_.textures.push_back(make_texture(m_, t));
  for (const auto& gm : m_.materials) {
    auto mat = std::make_shared<Material>();
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mat->albedo = Color(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
    int ti = pbr.baseColorTexture.index;
    if (ti >= 0 && std::size_t(ti) < sc_.textures.size()) mat->albedo_texture = sc_.textures[std::size_t(ti)];
    mat->roughness = float(pbr.roughnessFactor);
    mat->metallic = float(pbr.metallicFactor);
    if (gm.doubleSided) mat->cull = CullMode::Disabled;
    if (gm.alphaMode == "BLEND") mat->blend = BlendMode::Alpha;
    sc_.materials.push_back(mat);
  }
  return true;
}

// Every mesh with its triangle primitives, one surface each.
bool GltfImport::primitives() {
  for (const auto& gmesh : m_.meshes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gmesh.name;
    for (const auto& prim : gmesh.primitives)
      if (!primitive(gmesh, prim, *mesh)) return false;
    mesh->changed();
    // Added even when it has no surface, because nodes refer to meshes by their place in the file.
    sc_.meshes.push_back(mesh);
  }
  return true;
}

bool GltfImport::primitive(const tinygltf::Mesh& gmesh, const tinygltf::Primitive& prim, Mesh& mesh) {
  // Lines, points, strips and fans are skipped without refusing the file. A mode of -1 is
  // tinygltf's unset value and is read as triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;
  auto attr = [&](const char* key) -> int {
    auto it = prim.attributes.find(key);
    return it == prim.attributes.end() ? -1 : it->second;
  };
  int comps = 0;
  std::vector<float> pos = read_floats(m_, attr("POSITION"), problems, &comps);
  if (problems.any()) return false;
  // Left before add_surface, so a primitive without usable positions leaves no empty surface
  // behind.
  if (pos.empty() || comps != 3) return true;
  Surface& s = mesh.add_surface();
  const std::size_t n = pos.size() / 3;
  for (std::size_t i = 0; i < n; ++i) s.positions.emplace_back(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
  std::vector<float> nor = read_floats(m_, attr("NORMAL"), problems, &comps);
  // An optional attribute is taken when it has one value per vertex; with any other count it is
  // dropped, since the surface's lists run in parallel by vertex.
  if (nor.size() == n * 3)
    for (std::size_t i = 0; i < n; ++i) s.normals.emplace_back(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]);
  std::vector<float> uv = read_floats(m_, attr("TEXCOORD_0"), problems, &comps);
  if (uv.size() == n * 2)
    for (std::size_t i = 0; i < n; ++i) s.uvs.emplace_back(uv[i * 2], uv[i * 2 + 1]);
  std::vector<float> col = read_floats(m_, attr("COLOR_0"), problems, &comps);
  // Without COLOR_0, comps still holds the count of an earlier attribute. That does no harm: n is
  // at least 1 here, so an empty list cannot match the product.
  if (col.size() == n * std::size_t(comps) && (comps == 3 || comps == 4))
    for (std::size_t i = 0; i < n; ++i)
      s.colors.emplace_back(col[i * std::size_t(comps)], col[i * std::size_t(comps) + 1],
                            col[i * std::size_t(comps) + 2], comps == 4 ? col[i * 4 + 3] : 1.0f);
  std::vector<float> jo = read_floats(m_, attr("JOINTS_0"), problems, &comps);
  std::vector<float> we = read_floats(m_, attr("WEIGHTS_0"), problems);
  if (problems.any()) return false;
  // Joints and weights are kept together or not at all, four per vertex. The range test below is
  // written as a negation so that a NaN, for which every comparison is false, is refused as well.
  if (jo.size() == n * 4 && we.size() == n * 4) {
    // A joint index, whatever its stored type, must be a 16-bit number before it is one.
    for (float j : jo)
      if (!(j >= 0.0f && j <= 65535.0f)) {
        problems.add("mesh \"" + gmesh.name + "\" has a joint index that is no 16-bit number");
        return false;
      }
    for (std::size_t i = 0; i < n; ++i) {
      s.joints.emplace_back(std::uint16_t(jo[i * 4]), std::uint16_t(jo[i * 4 + 1]), std::uint16_t(jo[i * 4 + 2]),
                            std::uint16_t(jo[i * 4 + 3]));
      s.weights.emplace_back(we[i * 4], we[i * 4 + 1], we[i * 4 + 2], we[i * 4 + 3]);
    }
  }
  // A primitive without indices uses its vertices in order, so later code can treat each surface
  // as indexed.
  if (prim.indices >= 0) s.indices = read_indices(m_, prim.indices, problems);
  else
    for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) s.indices.push_back(i);
  if (problems.any()) return false;
  // Drops an incomplete last triangle: 8 indices give 8 / 3 * 3 = 6.
  s.indices.resize(s.indices.size() / 3 * 3);
  for (auto idx : s.indices)
    if (idx >= n) {
      problems.add("mesh \"" + gmesh.name + "\" has a vertex index past its vertices");
      return false;
    }
  // glTF fronts are counter-clockwise; ours are clockwise.
  for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) std::swap(s.indices[i + 1], s.indices[i + 2]);
  // A missing or unknown material is replaced by a new default one, so each surface made here has
  // a material.
  if (prim.material >= 0 && std::size_t(prim.material) < sc_.materials.size())
    s.material = sc_.materials[std::size_t(prim.material)];
  else
    s.material = std::make_shared<Material>();
  s.name = gmesh.name;
  return true;
}

// The node tree: names, transforms, meshes and skins, parents, depths and the scene's roots.
bool GltfImport::nodes() {
  // Sized before the loop because a node writes its index as parent into its children's entries,
  // which may come later in the list.
  sc_.nodes.resize(m_.nodes.size());
  for (std::size_t i = 0; i < m_.nodes.size(); ++i) {
    const auto& gn = m_.nodes[i];
    auto& ni = sc_.nodes[i];
    // Tracks, skin bindings and bones refer to nodes by name, so a nameless node gets one from its
    // index, such as "Node3".
    ni.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
    // A pose that is no number would spread through every transform below it.
    if (!fit_floats(gn.matrix) || !fit_floats(gn.translation) || !fit_floats(gn.rotation) || !fit_floats(gn.scale)) {
      problems.add("node " + std::to_string(i) + " has a transform that is not a finite number");
      return false;
    }
    ni.local = node_local(gn);
    if (!finite_pose(ni.local)) {
      problems.add("node " + std::to_string(i) + " has a transform that makes no pose");
      return false;
    }
    // An index out of range becomes -1, the mark for none. The skin is compared with the file's
    // list because the scene's own skins are not filled until the next step.
    ni.mesh = gn.mesh >= 0 && std::size_t(gn.mesh) < sc_.meshes.size() ? gn.mesh : -1;
    ni.skin = gn.skin >= 0 && std::size_t(gn.skin) < m_.skins.size() ? gn.skin : -1;
    // The first node to claim a child keeps it; later claims, links to itself and indices out of
    // range are ignored. The child list and the parent are set together, so both directions of the
    // tree agree.
    for (int c : gn.children)
      if (c >= 0 && std::size_t(c) < m_.nodes.size() && sc_.nodes[std::size_t(c)].parent < 0 && std::size_t(c) != i) {
        ni.children.push_back(c);
        sc_.nodes[std::size_t(c)].parent = int(i);
      }
  }
  // Depths from the top nodes down, in one pass. Every node has at most one parent, so a node
  // that no top node reaches lies on a cycle, which would loop every walk up the tree.
  depth_.assign(sc_.nodes.size(), -1);
  std::vector<int> todo;
  for (std::size_t i = 0; i < sc_.nodes.size(); ++i)
    if (sc_.nodes[i].parent < 0) {
      depth_[i] = 0;
      todo.push_back(int(i));
    }
  // Each node enters the list at most once, as it has at most one parent, so the loop ends and a
  // plain count is enough. If nodes 3 and 4 of five are each other's child, neither is a top node,
  // reached stops at 3 and the file is refused.
  std::size_t reached = todo.size();
  while (!todo.empty()) {
    const int n = todo.back();
    todo.pop_back();
    for (int c : sc_.nodes[std::size_t(n)].children) {
      depth_[std::size_t(c)] = depth_[std::size_t(n)] + 1;
      if (depth_[std::size_t(c)] > MAX_NODE_DEPTH) {
        problems.add("its node tree is deeper than " + std::to_string(MAX_NODE_DEPTH));
        return false;
      }
      todo.push_back(c);
      ++reached;
    }
  }
  if (reached < sc_.nodes.size()) {
    problems.add("its nodes form a cycle");
    return false;
  }
  int scene = m_.defaultScene >= 0 ? m_.defaultScene : 0;
  if (std::size_t(scene) < m_.scenes.size()) {
    // A listed root that has a parent is left out, since instancing its parent already makes it.
    for (int r : m_.scenes[std::size_t(scene)].nodes)
      if (r >= 0 && std::size_t(r) < sc_.nodes.size() && sc_.nodes[std::size_t(r)].parent < 0) sc_.roots.push_back(r);
  } else {
    // A file without a usable scene shows every node that has no parent.
    for (std::size_t i = 0; i < sc_.nodes.size(); ++i)
      if (sc_.nodes[i].parent < 0) sc_.roots.push_back(int(i));
  }
  return true;
}

// The skin bindings, their joints checked against the meshes that use them, and the skeleton of
// the first skin.
bool GltfImport::skins() {
  for (std::size_t si = 0; si < m_.skins.size(); ++si) {
    const auto& gs = m_.skins[si];
    const std::string which = "skin " + std::to_string(si);
    // skeleton takes the first joint of its list as the top one, so an empty list must not get
    // that far.
    if (gs.joints.empty()) {
      problems.add(which + " has no joints");
      return false;
    }
    auto b = std::make_shared<SkinBinding>();
    std::vector<float> ibm = read_floats(m_, gs.inverseBindMatrices, problems);
    if (problems.any()) return false;
    if (!all_finite(ibm)) {
      problems.add(which + " has inverse bind matrices that are not finite");
      return false;
    }
    for (std::size_t j = 0; j < gs.joints.size(); ++j) {
      int jn = gs.joints[j];
      if (jn < 0 || std::size_t(jn) >= sc_.nodes.size()) {
        problems.add(which + " names a joint that is no node");
        return false;
      }
      // Names are kept in the skin's order: entry j belongs to inverse_binds[j] and to the joint
      // index j stored in the vertices.
      b->joint_names.push_back(sc_.nodes[std::size_t(jn)].name);
      mat4 mm(1.0f);
      // Joint 2 reads floats 32 to 47 and so needs 48 of them. A joint without a matrix in the
      // file keeps the identity.
      if (ibm.size() >= (j + 1) * 16)
        for (int k = 0; k < 16; ++k) mm[k / 4][k % 4] = ibm[j * 16 + std::size_t(k)];
      b->inverse_binds.push_back(mm);
    }
    sc_.skins.push_back(b);
  }
  // Every vertex of a skinned mesh must name one of its skin's joints.
  for (const auto& ni : sc_.nodes) {
    if (ni.mesh < 0 || ni.skin < 0) continue;
    // Checked per node because mesh and skin meet only there: the same mesh may be used with two
    // skins of different sizes.
    const std::size_t count = sc_.skins[std::size_t(ni.skin)]->joint_names.size();
    for (const Surface& s : sc_.meshes[std::size_t(ni.mesh)]->surfaces)
      for (const auto& j : s.joints)
        if (std::size_t(std::max({j.x, j.y, j.z, j.w})) >= count) {
          problems.add("mesh \"" + ni.name + "\" names a joint its skin does not have");
          return false;
        }
  }
  if (!m_.skins.empty()) skeleton();
  return true;
}

void GltfImport::skeleton() {
  for (int jn : m_.skins[0].joints)
    if (jn >= 0 && std::size_t(jn) < sc_.nodes.size()) sc_.skeleton_joints.push_back(jn);
  // Keep the file's joint order when parents already come first (it is then the order of
  // the skin, which other models' skins share); otherwise sort by depth in the node tree.
  sc_.index_bones();
  // Each joint's nearest joint ancestor is looked up and compared by place. If a spine is at place
  // 0 and its parent hip at place 1, then at = 1 is greater than i = 0 and the list needs sorting.
  bool parents_first = true;
  for (std::size_t i = 0; i < sc_.skeleton_joints.size(); ++i)
    for (int p = sc_.nodes[std::size_t(sc_.skeleton_joints[i])].parent; p >= 0; p = sc_.nodes[std::size_t(p)].parent) {
      if (const int at = sc_.bone_of_node(p); at >= 0) {
        if (std::size_t(at) > i) parents_first = false;
        break;
      }
    }
  if (!parents_first) {
    // An ancestor has a smaller depth than anything below it, so sorting by depth puts parents
    // first. The stable sort keeps the file's order among joints of equal depth.
    std::stable_sort(sc_.skeleton_joints.begin(), sc_.skeleton_joints.end(),
                     [&](int a, int b) { return depth_[std::size_t(a)] < depth_[std::size_t(b)]; });
    // The places have changed, so the lookup must be rebuilt before the parents below are
    // resolved; the old one would link bones to the wrong parents.
    sc_.index_bones();
  }
  for (int jn : sc_.skeleton_joints) {
    Skeleton::Bone bone;
    bone.name = sc_.nodes[std::size_t(jn)].name;
    bone.rest = sc_.nodes[std::size_t(jn)].local;
    // Nodes between two joints that are no joints themselves are passed over, so the parent is the
    // nearest ancestor with a bone; with parents first its index is below the bone's own.
    for (int p = sc_.nodes[std::size_t(jn)].parent; p >= 0; p = sc_.nodes[std::size_t(p)].parent)
      if (int b = sc_.bone_of_node(p); b >= 0) {
        bone.parent = b;
        break;
      }
    sc_.bones.push_back(bone);
  }
  // The skeleton sits where the top joint's non-joint ancestors put it.
  int top = sc_.skeleton_joints.front();
  Transform3D t;
  // Each ancestor is multiplied on the left, from the nearest outwards: after a parent P and a
  // grandparent G, t is G * P.
  for (int p = sc_.nodes[std::size_t(top)].parent; p >= 0; p = sc_.nodes[std::size_t(p)].parent)
    t = sc_.nodes[std::size_t(p)].local.to_transform() * t;
  sc_.skeleton_transform = t;
  // Bones below a non-joint ancestor inside the skeleton keep that ancestor's offset.
  for (std::size_t i = 0; i < sc_.bones.size(); ++i) {
    int jn = sc_.skeleton_joints[i];
    Transform3D extra;
    // Gathers the transforms of the plain nodes between this joint and its parent bone. For a
    // joint J below a plain node N below a joint K, the walk takes in N and stops at K, and the
    // rest pose of J becomes N * J.
    for (int p = sc_.nodes[std::size_t(jn)].parent; p >= 0; p = sc_.nodes[std::size_t(p)].parent) {
      if (sc_.bone_of_node(p) >= 0 || p == sc_.nodes[std::size_t(top)].parent) break;
      if (sc_.bones[i].parent < 0) break;
      extra = sc_.nodes[std::size_t(p)].local.to_transform() * extra;
    }
    if (sc_.bones[i].parent >= 0) sc_.bones[i].rest = BoneTRS::from_transform(extra * sc_.bones[i].rest.to_transform());
  }
}

// The clips: one track per animated node, keys by channel.
bool GltfImport::animations() {
  sc_.animations = std::make_shared<AnimationLibrary>();
  for (const auto& ga : m_.animations) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = ga.name;
    // The file gives translation, rotation and scale as separate channels; this map brings the
    // channels of one node together in one track.
    std::map<int, std::size_t> track_of_node;
    for (const auto& ch : ga.channels) {
      // A channel without a valid sampler or node is skipped, whereas a damaged accessor below
      // refuses the file.
      if (ch.sampler < 0 || std::size_t(ch.sampler) >= ga.samplers.size()) continue;
      if (ch.target_node < 0 || std::size_t(ch.target_node) >= sc_.nodes.size()) continue;
      const auto& smp = ga.samplers[std::size_t(ch.sampler)];
      std::vector<float> times = read_floats(m_, smp.input, problems);
      int comps = 0;
      std::vector<float> vals = read_floats(m_, smp.output, problems, &comps);
      if (problems.any()) return false;
      // The player searches the key times in order and divides by their gaps.
      const std::string which = "animation \"" + ga.name + "\"";
      if (!all_finite(times) || !all_finite(vals)) {
        problems.add(which + " has key times or values that are not finite");
        return false;
      }
      // Equal neighbouring times pass: sample_keys gives a fraction of 0 for a gap of zero length.
      if (std::adjacent_find(times.begin(), times.end(), std::greater<float>()) != times.end()) {
        problems.add(which + " has key times that go backwards");
        return false;
      }
      if (times.empty()) continue;
      const bool cubic = smp.interpolation == "CUBICSPLINE";
      // Each cubic key has three entries with the value in the middle, so key 2 reads entry 2 * 3
      // + 1 = 7, which is floats 21 to 23 for three components. The tangents are not used, and
      // such keys are sampled linearly.
      const std::size_t per = cubic ? 3 : 1;  // cubic keys carry in- and out-tangents
      if (vals.size() != times.size() * per * std::size_t(comps)) continue;
      // The map holds the track's index and not its address, because adding tracks can move the
      // vector's elements. emplace leaves an existing entry alone, and fresh tells whether a track
      // must be added.
      auto [it, fresh] = track_of_node.emplace(ch.target_node, clip->tracks.size());
      if (fresh) {
        clip->tracks.emplace_back();
        clip->tracks.back().bone = sc_.nodes[std::size_t(ch.target_node)].name;
      }
      BoneTrack& tr = clip->tracks[it->second];
      if (smp.interpolation == "STEP") tr.interpolation = Interpolation::Step;
      auto value = [&](std::size_t k, int c) { return vals[(k * per + (cubic ? 1 : 0)) * std::size_t(comps) + std::size_t(c)]; };
      if (ch.target_path == "translation" && comps == 3) {
        tr.t_times = times;
        for (std::size_t k = 0; k < times.size(); ++k) tr.translations.emplace_back(value(k, 0), value(k, 1), value(k, 2));
      } else if (ch.target_path == "rotation" && comps == 4) {
        tr.r_times = times;
        for (std::size_t k = 0; k < times.size(); ++k)
          tr.rotations.push_back(glm::normalize(quat(value(k, 3), value(k, 0), value(k, 1), value(k, 2))));
      } else if (ch.target_path == "scale" && comps == 3) {
        tr.s_times = times;
        for (std::size_t k = 0; k < times.size(); ++k) tr.scales.emplace_back(value(k, 0), value(k, 1), value(k, 2));
      }
      // The clip ends at the latest key of the channels that get here, so shorter ones hold their
      // last value until then.
      clip->length = std::max(clip->length, times.back());
    }
    sc_.animations->clips.push_back(clip);
  }
  return true;
}

std::shared_ptr<const GltfScene> GltfScene::cached(const std::string& path) {
  static std::map<std::string, std::shared_ptr<const GltfScene>> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  auto sc = load(path);
  // A null result is stored too, so a refused file is parsed and reported once, not at each
  // request. The key is the path as written: two spellings of one file give two entries, and both
  // stay in memory until the program ends.
  cache.emplace(path, sc);
  return sc;
}

// Must run again whenever skeleton_joints changes, because bone_of_node answers from this table
// and not from the list.
void GltfScene::index_bones() {
  bone_of_node_.assign(nodes.size(), -1);
  // A joint listed twice is the bone of its first place, as a search from the start would find.
  for (std::size_t i = skeleton_joints.size(); i-- > 0;) bone_of_node_[std::size_t(skeleton_joints[i])] = int(i);
}

int GltfScene::bone_of_node(int node) const {
  // Gives -1 for a node that is no joint, for an index out of range and, as the table is then
  // empty, before index_bones has run.
  return node >= 0 && std::size_t(node) < bone_of_node_.size() ? bone_of_node_[std::size_t(node)] : -1;
}

std::unique_ptr<Node3D> GltfScene::instantiate() const {
  auto root = std::make_unique<Node3D>(name);
  Skeleton* skel = nullptr;
  if (!bones.empty()) {
    skel = root->add<Skeleton>("Skeleton");
    skel->set_transform(skeleton_transform);
    skel->set_bones(bones);
  }
  std::vector<SkinnedMeshInstance3D*> skinned;
  // Builds node n and, by calling itself, everything below it; the recursion goes no deeper than
  // MAX_NODE_DEPTH allows, as nodes has checked.
  std::function<void(int, Node3D*)> make = [&](int n, Node3D* under) {
    const NodeInfo& ni = nodes[std::size_t(n)];
    // A joint makes no scene node, as the skeleton already holds it as a bone. Its joint children
    // are passed on the same way, and other children, such as an item held in a hand, go under the
    // attachment for that bone.
    if (skel && bone_of_node(n) >= 0) {
      for (int c : ni.children) {
        if (bone_of_node(c) >= 0) make(c, skel);
        else make(c, skel->attachment(ni.name));
      }
      return;
    }
    Node3D* made = nullptr;
    // A skinned mesh goes directly under the skeleton and its node's transform is left out: in
    // glTF the joints alone place a skinned mesh, so applying the transform would move it twice.
    if (ni.mesh >= 0 && ni.skin >= 0 && skel) {
      auto* mi = skel->add<SkinnedMeshInstance3D>(ni.name, meshes[std::size_t(ni.mesh)]);
      mi->binding = skins[std::size_t(ni.skin)];
      skinned.push_back(mi);
      made = mi;
    } else if (ni.mesh >= 0) {
      made = under->add<MeshInstance3D>(ni.name, meshes[std::size_t(ni.mesh)]);
      made->set_transform(ni.local.to_transform());
    } else {
      made = under->add<Node3D>(ni.name);
      made->set_transform(ni.local.to_transform());
    }
    for (int c : ni.children) make(c, made);
  };
  for (int r : roots) make(r, root.get());
  for (auto* mi : skinned) skel->bind(mi);
  if (animations && !animations->clips.empty()) {
    auto* ap = root->add<AnimationPlayer>("AnimationPlayer");
    ap->library = animations;
    // For a model without a skin this is null: the player then still advances its clips, but
    // apply_pose returns before it poses anything.
    ap->set_skeleton(skel);
  }
  if (skel) skel->update();
  return root;
}

// Searches depth first, a node before its children and the children in order. An instance without
// a mesh is passed over but its children are still searched; the result belongs to the tree, and
// null means no mesh was found.
MeshInstance3D* first_mesh_instance(Node* root) {
  if (!root) return nullptr;
  if (auto* mi = dynamic_cast<MeshInstance3D*>(root); mi && mi->mesh) return mi;
  for (const auto& c : root->children())
    if (auto* f = first_mesh_instance(c.get())) return f;
  return nullptr;
}

}  // namespace lum
