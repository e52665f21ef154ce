#include "engine/anim/gltf_scene.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include <tiny_gltf.h>

#include "engine/anim/animation_player.h"
#include "engine/render/visual.h"

namespace lum {

namespace {

// Where an accessor's elements lie, checked against its buffer and its view.
struct AccessorData {
  const tinygltf::Accessor* accessor = nullptr;
  const unsigned char* first = nullptr;
  std::size_t stride = 0;
  int comps = 0;  // components per element
  int csize = 0;  // bytes per component
  const unsigned char* at(std::size_t i) const { return first + i * stride; }
};

std::optional<AccessorData> accessor_data(const tinygltf::Model& m, int index) {
  if (index < 0 || std::size_t(index) >= m.accessors.size()) return std::nullopt;
  const auto& a = m.accessors[std::size_t(index)];
  if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size()) return std::nullopt;
  const auto& bv = m.bufferViews[std::size_t(a.bufferView)];
  if (bv.buffer < 0 || std::size_t(bv.buffer) >= m.buffers.size()) return std::nullopt;
  const auto& buf = m.buffers[std::size_t(bv.buffer)].data;
  AccessorData d;
  d.accessor = &a;
  d.comps = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
  d.csize = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
  const int stride = a.ByteStride(bv);
  if (d.comps <= 0 || d.csize <= 0 || stride <= 0) return std::nullopt;
  d.stride = std::size_t(stride);
  const std::size_t start = bv.byteOffset + a.byteOffset;
  if (start > buf.size()) return std::nullopt;
  if (a.count > 0) {
    const std::size_t last = start + (a.count - 1) * d.stride + std::size_t(d.comps) * std::size_t(d.csize);
    if (last > buf.size() || last > bv.byteOffset + bv.byteLength) return std::nullopt;
  }
  d.first = buf.data() + start;
  return d;
}

// Reads an accessor as floats, n components per element; normalised integers are scaled to
// 0..1, other integers converted as they are. Empty when the accessor does not fit its buffer.
std::vector<float> read_floats(const tinygltf::Model& m, int index, int* comps_out = nullptr) {
  std::vector<float> out;
  const auto d = accessor_data(m, index);
  if (!d) return out;
  const auto& a = *d->accessor;
  const int comps = d->comps, csize = d->csize;
  if (comps_out) *comps_out = comps;
  out.resize(a.count * std::size_t(comps));
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = d->at(i);
    for (int c = 0; c < comps; ++c) {
      const unsigned char* q = p + c * csize;
      float v = 0.0f;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*q) / (a.normalized ? 255.0f : 1.0f); break;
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

std::vector<std::uint32_t> read_indices(const tinygltf::Model& m, int index) {
  std::vector<std::uint32_t> out;
  const auto d = accessor_data(m, index);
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

BoneTRS node_local(const tinygltf::Node& n) {
  BoneTRS p;
  if (n.matrix.size() == 16) {
    mat4 m;
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(n.matrix[std::size_t(i)]);
    return BoneTRS::from_transform(Transform3D::from_mat4(m));
  }
  if (n.translation.size() == 3) p.translation = vec3(n.translation[0], n.translation[1], n.translation[2]);
  if (n.rotation.size() == 4)
    p.rotation = glm::normalize(quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) p.scale = vec3(n.scale[0], n.scale[1], n.scale[2]);
  return p;
}

std::shared_ptr<Texture> make_texture(const tinygltf::Model& m, const tinygltf::Texture& t) {
  if (t.source < 0 || std::size_t(t.source) >= m.images.size()) return nullptr;
  const auto& im = m.images[std::size_t(t.source)];
  if (im.width <= 0 || im.height <= 0 || im.bits != 8 || im.component < 1 || im.component > 4) return nullptr;
  const std::size_t px = std::size_t(im.width) * std::size_t(im.height);
  if (im.image.size() < px * std::size_t(im.component)) return nullptr;
  auto img = std::make_shared<Image>(im.width, im.height);
  auto& d = img->data();
  for (std::size_t i = 0; i < px; ++i) {
    const unsigned char* s = im.image.data() + i * std::size_t(im.component);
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
    tex->repeat = s.wrapS != TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  }
  return tex;
}

}  // namespace

std::shared_ptr<const GltfScene> GltfScene::load(const std::string& path, std::string* error) {
  tinygltf::Model m;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  std::filesystem::path fp(path);
  bool ok = fp.extension() == ".glb" ? loader.LoadBinaryFromFile(&m, &err, &warn, path)
                                     : loader.LoadASCIIFromFile(&m, &err, &warn, path);
  if (!ok) {
    if (error) *error = err.empty() ? "cannot read " + path : err;
    return nullptr;
  }
  auto sc = std::make_shared<GltfScene>();
  sc->name = fp.stem().string();

  for (const auto& t : m.textures) sc->textures.push_back(make_texture(m, t));
  for (const auto& gm : m.materials) {
    auto mat = std::make_shared<Material>();
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4)
      mat->albedo = Color(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
    int ti = pbr.baseColorTexture.index;
    if (ti >= 0 && std::size_t(ti) < sc->textures.size()) mat->albedo_texture = sc->textures[std::size_t(ti)];
    mat->roughness = float(pbr.roughnessFactor);
    mat->metallic = float(pbr.metallicFactor);
    if (gm.doubleSided) mat->cull = CullMode::Disabled;
    if (gm.alphaMode == "BLEND") mat->blend = BlendMode::Alpha;
    sc->materials.push_back(mat);
  }

  for (const auto& gmesh : m.meshes) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gmesh.name;
    for (const auto& prim : gmesh.primitives) {
      if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
      auto attr = [&](const char* key) -> int {
        auto it = prim.attributes.find(key);
        return it == prim.attributes.end() ? -1 : it->second;
      };
      int comps = 0;
      std::vector<float> pos = read_floats(m, attr("POSITION"), &comps);
      if (pos.empty() || comps != 3) continue;
      Surface& s = mesh->add_surface();
      const std::size_t n = pos.size() / 3;
      for (std::size_t i = 0; i < n; ++i) s.positions.emplace_back(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
      std::vector<float> nor = read_floats(m, attr("NORMAL"), &comps);
      if (nor.size() == n * 3)
        for (std::size_t i = 0; i < n; ++i) s.normals.emplace_back(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]);
      std::vector<float> uv = read_floats(m, attr("TEXCOORD_0"), &comps);
      if (uv.size() == n * 2)
        for (std::size_t i = 0; i < n; ++i) s.uvs.emplace_back(uv[i * 2], uv[i * 2 + 1]);
      std::vector<float> col = read_floats(m, attr("COLOR_0"), &comps);
      if (col.size() == n * std::size_t(comps) && (comps == 3 || comps == 4))
        for (std::size_t i = 0; i < n; ++i)
          s.colors.emplace_back(col[i * std::size_t(comps)], col[i * std::size_t(comps) + 1],
                                col[i * std::size_t(comps) + 2], comps == 4 ? col[i * 4 + 3] : 1.0f);
      std::vector<float> jo = read_floats(m, attr("JOINTS_0"), &comps);
      std::vector<float> we = read_floats(m, attr("WEIGHTS_0"));
      if (jo.size() == n * 4 && we.size() == n * 4) {
        for (std::size_t i = 0; i < n; ++i) {
          s.joints.emplace_back(std::uint16_t(jo[i * 4]), std::uint16_t(jo[i * 4 + 1]), std::uint16_t(jo[i * 4 + 2]),
                                std::uint16_t(jo[i * 4 + 3]));
          s.weights.emplace_back(we[i * 4], we[i * 4 + 1], we[i * 4 + 2], we[i * 4 + 3]);
        }
      }
      if (prim.indices >= 0) s.indices = read_indices(m, prim.indices);
      else
        for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) s.indices.push_back(i);
      s.indices.resize(s.indices.size() / 3 * 3);
      bool bad = false;
      for (auto idx : s.indices) bad |= idx >= n;
      if (bad) s.indices.clear();
      // glTF fronts are counter-clockwise; ours are clockwise.
      for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) std::swap(s.indices[i + 1], s.indices[i + 2]);
      if (prim.material >= 0 && std::size_t(prim.material) < sc->materials.size())
        s.material = sc->materials[std::size_t(prim.material)];
      else
        s.material = std::make_shared<Material>();
      s.name = gmesh.name;
    }
    mesh->changed();
    sc->meshes.push_back(mesh);
  }

  sc->nodes.resize(m.nodes.size());
  for (std::size_t i = 0; i < m.nodes.size(); ++i) {
    const auto& gn = m.nodes[i];
    auto& ni = sc->nodes[i];
    ni.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
    ni.local = node_local(gn);
    ni.mesh = gn.mesh >= 0 && std::size_t(gn.mesh) < sc->meshes.size() ? gn.mesh : -1;
    ni.skin = gn.skin >= 0 && std::size_t(gn.skin) < m.skins.size() ? gn.skin : -1;
    for (int c : gn.children)
      if (c >= 0 && std::size_t(c) < m.nodes.size() && sc->nodes[std::size_t(c)].parent < 0 && std::size_t(c) != i) {
        ni.children.push_back(c);
        sc->nodes[std::size_t(c)].parent = int(i);
      }
  }
  // A node may only be reached once from the roots (cycles in a bad file would loop forever).
  for (std::size_t i = 0; i < sc->nodes.size(); ++i) {
    int steps = 0;
    for (int p = sc->nodes[i].parent; p >= 0 && steps <= int(sc->nodes.size()); p = sc->nodes[std::size_t(p)].parent) ++steps;
    if (steps > int(sc->nodes.size())) {
      if (error) *error = "node cycle in " + path;
      return nullptr;
    }
  }
  int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (std::size_t(scene) < m.scenes.size()) {
    for (int r : m.scenes[std::size_t(scene)].nodes)
      if (r >= 0 && std::size_t(r) < sc->nodes.size() && sc->nodes[std::size_t(r)].parent < 0) sc->roots.push_back(r);
  } else {
    for (std::size_t i = 0; i < sc->nodes.size(); ++i)
      if (sc->nodes[i].parent < 0) sc->roots.push_back(int(i));
  }

  for (const auto& gs : m.skins) {
    auto b = std::make_shared<SkinBinding>();
    std::vector<float> ibm = read_floats(m, gs.inverseBindMatrices);
    for (std::size_t j = 0; j < gs.joints.size(); ++j) {
      int jn = gs.joints[j];
      b->joint_names.push_back(jn >= 0 && std::size_t(jn) < sc->nodes.size() ? sc->nodes[std::size_t(jn)].name : "");
      mat4 mm(1.0f);
      if (ibm.size() >= (j + 1) * 16)
        for (int k = 0; k < 16; ++k) mm[k / 4][k % 4] = ibm[j * 16 + std::size_t(k)];
      b->inverse_binds.push_back(mm);
    }
    sc->skins.push_back(b);
  }
  if (!m.skins.empty()) {
    for (int jn : m.skins[0].joints)
      if (jn >= 0 && std::size_t(jn) < sc->nodes.size()) sc->skeleton_joints.push_back(jn);
    // Bones in an order where parents come first: by depth in the node tree.
    auto depth = [&](int n) {
      int d = 0;
      for (int p = sc->nodes[std::size_t(n)].parent; p >= 0; p = sc->nodes[std::size_t(p)].parent) ++d;
      return d;
    };
    // Keep the file's joint order when parents already come first (it is then the order of
    // the skin, which other models' skins share); otherwise sort by depth.
    bool parents_first = true;
    for (std::size_t i = 0; i < sc->skeleton_joints.size(); ++i)
      for (int p = sc->nodes[std::size_t(sc->skeleton_joints[i])].parent; p >= 0; p = sc->nodes[std::size_t(p)].parent) {
        auto at = std::find(sc->skeleton_joints.begin(), sc->skeleton_joints.end(), p);
        if (at != sc->skeleton_joints.end()) {
          if (std::size_t(at - sc->skeleton_joints.begin()) > i) parents_first = false;
          break;
        }
      }
    if (!parents_first)
      std::stable_sort(sc->skeleton_joints.begin(), sc->skeleton_joints.end(),
                       [&](int a, int b) { return depth(a) < depth(b); });
    for (int jn : sc->skeleton_joints) {
      Skeleton::Bone bone;
      bone.name = sc->nodes[std::size_t(jn)].name;
      bone.rest = sc->nodes[std::size_t(jn)].local;
      for (int p = sc->nodes[std::size_t(jn)].parent; p >= 0; p = sc->nodes[std::size_t(p)].parent)
        if (int b = sc->bone_of_node(p); b >= 0) {
          bone.parent = b;
          break;
        }
      sc->bones.push_back(bone);
    }
    // The skeleton sits where the top joint's non-joint ancestors put it.
    int top = sc->skeleton_joints.front();
    Transform3D t;
    for (int p = sc->nodes[std::size_t(top)].parent; p >= 0; p = sc->nodes[std::size_t(p)].parent)
      t = sc->nodes[std::size_t(p)].local.to_transform() * t;
    sc->skeleton_transform = t;
    // Bones below a non-joint ancestor inside the skeleton keep that ancestor's offset.
    for (std::size_t i = 0; i < sc->bones.size(); ++i) {
      int jn = sc->skeleton_joints[i];
      Transform3D extra;
      for (int p = sc->nodes[std::size_t(jn)].parent; p >= 0; p = sc->nodes[std::size_t(p)].parent) {
        if (sc->bone_of_node(p) >= 0 || p == sc->nodes[std::size_t(top)].parent) break;
        if (sc->bones[i].parent < 0) break;
        extra = sc->nodes[std::size_t(p)].local.to_transform() * extra;
      }
      if (sc->bones[i].parent >= 0) sc->bones[i].rest = BoneTRS::from_transform(extra * sc->bones[i].rest.to_transform());
    }
  }

  sc->animations = std::make_shared<AnimationLibrary>();
  for (const auto& ga : m.animations) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = ga.name;
    std::map<int, std::size_t> track_of_node;
    for (const auto& ch : ga.channels) {
      if (ch.sampler < 0 || std::size_t(ch.sampler) >= ga.samplers.size()) continue;
      if (ch.target_node < 0 || std::size_t(ch.target_node) >= sc->nodes.size()) continue;
      const auto& smp = ga.samplers[std::size_t(ch.sampler)];
      std::vector<float> times = read_floats(m, smp.input);
      int comps = 0;
      std::vector<float> vals = read_floats(m, smp.output, &comps);
      if (times.empty()) continue;
      const bool cubic = smp.interpolation == "CUBICSPLINE";
      const std::size_t per = cubic ? 3 : 1;  // cubic keys carry in- and out-tangents
      if (vals.size() != times.size() * per * std::size_t(comps)) continue;
      auto [it, fresh] = track_of_node.emplace(ch.target_node, clip->tracks.size());
      if (fresh) {
        clip->tracks.emplace_back();
        clip->tracks.back().bone = sc->nodes[std::size_t(ch.target_node)].name;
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
      clip->length = std::max(clip->length, times.back());
    }
    sc->animations->clips.push_back(clip);
  }
  return sc;
}

std::shared_ptr<const GltfScene> GltfScene::cached(const std::string& path) {
  static std::map<std::string, std::shared_ptr<const GltfScene>> cache;
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  auto sc = load(path);
  cache.emplace(path, sc);
  return sc;
}

int GltfScene::bone_of_node(int node) const {
  for (std::size_t i = 0; i < skeleton_joints.size(); ++i)
    if (skeleton_joints[i] == node) return int(i);
  return -1;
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
  std::function<void(int, Node3D*)> make = [&](int n, Node3D* under) {
    const NodeInfo& ni = nodes[std::size_t(n)];
    if (skel && bone_of_node(n) >= 0) {
      for (int c : ni.children) {
        if (bone_of_node(c) >= 0) make(c, skel);
        else make(c, skel->attachment(ni.name));
      }
      return;
    }
    Node3D* made = nullptr;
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
    ap->set_skeleton(skel);
  }
  if (skel) skel->update();
  return root;
}

MeshInstance3D* first_mesh_instance(Node* root) {
  if (!root) return nullptr;
  if (auto* mi = dynamic_cast<MeshInstance3D*>(root); mi && mi->mesh) return mi;
  for (const auto& c : root->children())
    if (auto* f = first_mesh_instance(c.get())) return f;
  return nullptr;
}

}  // namespace lum
