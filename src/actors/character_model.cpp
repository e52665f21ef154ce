/*
 * Builds a figure from a model pack: setup instantiates the body's scene, drops the meshes not
 * asked for, recolours the rest, may graft on another model's head and hair, and starts the idle
 * clip. Materials, hair and merged meshes live in process-wide caches keyed by text, so figures of
 * one look share them and a change to a shared material shows on all of them. merge_parts can then
 * replace the separate skinned parts by one mesh, and has to come after setup, which finds the
 * skeleton and settles the parts and materials. set_glow reaches both the separate and the merged
 * form.
 */
#include "actors/character_model.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/random.h"
#include "engine/io/program_files.h"
#include "world/mesh_kit.h"
#include "world/props.h"

namespace lum {

const std::vector<std::string> CharacterModel::LOOPS = {
    "Idle",         "Unarmed_Idle", "Walking_A",      "Walking_B",      "Walking_C",
    "Walking_Backwards", "Running_A", "Running_B",    "Sit_Floor_Idle", "Sit_Chair_Idle",
    "Lie_Idle",     "Spellcasting", "Jump_Idle",      "Blocking",       "2H_Melee_Idle"};

namespace {

// Keyed by body name; a null entry records a model that was not found.
std::unordered_map<std::string, std::shared_ptr<const GltfScene>>& scenes() {
  static std::unordered_map<std::string, std::shared_ptr<const GltfScene>> m;
  return m;
}
// The keys contain texture addresses. Each cached material holds its texture, so that address
// cannot pass to another texture while the entry lives.
std::unordered_map<std::string, std::shared_ptr<Material>>& mat_cache() {
  static std::unordered_map<std::string, std::shared_ptr<Material>> m;
  return m;
}
std::unordered_map<std::string, std::shared_ptr<Mesh>>& hair_cache() {
  static std::unordered_map<std::string, std::shared_ptr<Mesh>> m;
  return m;
}
// Merged part sets, by the parts' meshes and how their surfaces group by material.
struct MergedParts {
  // Null until a merge has succeeded, which is how merge_parts tells a fresh entry from a finished
  // one.
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<const SkinBinding> binding;
};
std::unordered_map<std::string, MergedParts>& merged_cache() {
  static std::unordered_map<std::string, MergedParts> m;
  return m;
}
// A recolour material with a second palette: the first one's, for the vertices of a merged
// figure whose colour alpha is 1, and the second one's palette for those whose alpha is 0.
struct TwoPalettes {
  // Pairs are ordered: a with b and b with a are separate entries, because the alpha rule and the
  // glow depend on which comes first.
  std::shared_ptr<Material> first, second, both;
};
std::vector<TwoPalettes>& two_palette_cache() {
  static std::vector<TwoPalettes> c;
  return c;
}
// The merged surface glows as its first material does, whichever character set that glow.
void follow_glow(Material& both, const Material& first) {
  // A value the first material never had is left alone on the merged one.
  if (const UniformValue* g = first.get("glow")) both.set("glow", *g);
  if (const UniformValue* c = first.get("glow_color")) both.set("glow_color", *c);
}
std::shared_ptr<Material> two_palettes(const std::shared_ptr<Material>& a, const std::shared_ptr<Material>& b) {
  auto& cache = two_palette_cache();
  for (const TwoPalettes& t : cache)
    if (t.first == a && t.second == b) return t.both;
  // Starts as a copy of a, so texture and first palette carry over. The fallback cells of -10 lie
  // outside the 8 by 3 grid and name no real cell.
  auto slot = a->duplicate();
  slot->set("swap_count_2", b->get_or<int>("swap_count", 0));
  slot->set("swap_cells_2", b->get_or<std::vector<vec2>>("swap_cells", std::vector<vec2>(12, vec2(-10.0f))));
  slot->set("swap_colors_2", b->get_or<std::vector<vec3>>("swap_colors", std::vector<vec3>(12, vec3(1.0f))));
  cache.push_back({a, b, slot});
  return slot;
}
// Two models of the pack read their own copies of one colour texture: the same pixels and
// sampling count as one texture.
bool same_texture(const std::shared_ptr<Texture>& a, const std::shared_ptr<Texture>& b) {
  // Two missing textures do not count as the same one.
  if (!a || !b) return false;
  if (a == b) return true;
  const Image* ia = a->image().get();
  const Image* ib = b->image().get();
  // The image data is compared last, once sampling and size already agree.
  return ia && ib && a->filter == b->filter && a->repeat == b->repeat && a->srgb == b->srgb &&
         ia->width() == ib->width() && ia->height() == ib->height() && ia->data() == ib->data();
}
// The default of -1 means the setting is absent. two_palettes always writes swap_count_2, even as
// 0, so a material that already has two palettes is never paired again.
bool one_texture(const Material& a, const Material& b) {
  return a.shader == CharacterModel::RECOLOR && b.shader == CharacterModel::RECOLOR &&
         same_texture(a.albedo_texture, b.albedo_texture) && a.cull == b.cull && a.blend == b.blend &&
         a.get_or<int>("swap_count_2", -1) == -1 && b.get_or<int>("swap_count_2", -1) == -1;
}
// Bodies whose clips are already marked as looping. This relies on figures of one body sharing
// their clips.
std::set<std::string>& loops_done() {
  static std::set<std::string> s;
  return s;
}
// The game-wide, unseeded source of start offsets.
Rng& offsets() {
  static Rng r(random_seed());
  return r;
}

// Colours equal to four decimals give the same key and therefore share one material.
std::string colour_text(const Color& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f", double(c.r), double(c.g), double(c.b), double(c.a));
  return buf;
}

// Each channel is clamped to 0..1 and rounded to a byte, so 0.5 becomes 127.5 and then 80 in hex.
// Hair colours that round alike share one mesh.
std::string hex_rgba(const Color& c) {
  auto byte = [](float v) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

// Depth first, with the root included. A node with the right name but another type is passed over
// and the search goes on beneath it.
template <class T>
T* first_named(Node* root, const std::string& name) {
  if (auto* t = dynamic_cast<T*>(root); t && root->name() == name) return t;
  for (const auto& c : root->children())
    if (T* f = first_named<T>(c.get(), name)) return f;
  return nullptr;
}

template <class T>
T* first_of(Node* root) {
  if (auto* t = dynamic_cast<T*>(root)) return t;
  for (const auto& c : root->children())
    if (T* f = first_of<T>(c.get())) return f;
  return nullptr;
}

// Matches on name alone, so the caller has to test the type of what it gets.
Node* first_by_name(Node* root, const std::string& name) {
  if (root->name() == name) return root;
  for (const auto& c : root->children())
    if (Node* f = first_by_name(c.get(), name)) return f;
  return nullptr;
}

// compare stops at the end of s, so a string shorter than the prefix simply gives false.
bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

// A failed lookup is cached as well, so files that appear later under the same body name are not
// noticed.
std::shared_ptr<const GltfScene> CharacterModel::scene(const std::string& body) {
  auto& m = scenes();
  auto it = m.find(body);
  if (it != m.end()) return it->second;
  std::string path = find_asset(BASE + body + ".gltf");
  if (path.empty()) path = find_asset(BASE + body + ".glb");
  auto sc = path.empty() ? nullptr : GltfScene::cached(path);
  m.emplace(body, sc);
  return sc;
}

// The Mage model stands in for the whole pack.
bool CharacterModel::pack_found() {
  return !find_asset(BASE + "Mage.gltf").empty() || !find_asset(BASE + "Mage.glb").empty();
}

// Counts hair meshes along with recolour materials; merged meshes and two-palette materials are
// not included.
std::size_t CharacterModel::material_cache_size() { return mat_cache().size() + hair_cache().size(); }

// Maps a texture coordinate to one of 8 columns and 3 rows: (0.3, 0.5) gives 2.4 and 1.5, hence
// column 2, row 1. The clamp keeps a coordinate of exactly 1 in the last cell.
PaletteCell CharacterModel::cell_at(vec2 uv) {
  auto cell = [](float v, int n) { return std::clamp(int(std::floor(v * float(n))), 0, n - 1); };
  return {cell(uv.x, 8), cell(uv.y, 3)};
}

void CharacterModel::setup(const CharacterSpec& s) {
  spec = s;
  const std::string body = spec.body_name();
  auto sc = scene(body);
  // Without a scene the character keeps its spec but gets no model.
  if (!sc) return;
  auto inst = sc->instantiate();
  inst->set_name("Model");
  inst->set_scale(spec.scale_or_default());
  Node3D* model = add_child(std::move(inst));

  anim = first_named<AnimationPlayer>(model, "AnimationPlayer");
  skeleton = first_named<Skeleton>(model, "Skeleton");
  if (!skeleton) skeleton = first_of<Skeleton>(model);

  std::string prefix = body;
  // The hooded body names its parts with the plain prefix, so Rogue_Hooded has to look for Rogue_
  // names; only its head differs, as handled below.
  if (auto p = prefix.find("_Hooded"); p != std::string::npos) prefix.erase(p, 7);
  std::set<std::string> keep;
  for (const auto& part : PARTS) keep.insert(prefix + "_" + part);
  if (body == "Rogue_Hooded") {
    keep.erase("Rogue_Head");
    keep.insert("Rogue_Head_Hooded");
  }
  if (spec.extras)
    for (const auto& e : *spec.extras) keep.insert(e);
  // Runs after the extras are added, so a head named there goes too and the grafted one is the
  // only head.
  if (spec.has_transplant())
    for (auto it = keep.begin(); it != keep.end();) it = starts_with(*it, prefix + "_Head") ? keep.erase(it) : std::next(it);

  // Collected first, because removing nodes during the walk would change the child lists being
  // walked. The references are weak since dropping one mesh also destroys meshes beneath it.
  std::vector<Weak<MeshInstance3D>> meshes;
  model->walk([&](Node* n) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) meshes.emplace_back(mi);
  });
  for (const auto& w : meshes) {
    MeshInstance3D* mi = w.get();
    if (!mi) continue;
    if (!keep.count(mi->name())) {
      // Takes ownership of the removed node, which is destroyed at the end of this block.
      auto gone = mi->parent()->remove_child(mi);
      continue;
    }
    recolor(mi, spec.colors, body);
  }

  if (spec.has_transplant() && skeleton) {
    const std::string& h = *spec.head;
    // The text before the first colon names the donor model, the rest the mesh within it.
    auto colon = h.find(':');
    std::string model_name = colon == std::string::npos ? h : h.substr(0, colon);
    std::string mesh_name = colon == std::string::npos ? std::string() : h.substr(colon + 1);
    if (auto donor_scene = scene(model_name)) {
      auto donor = donor_scene->instantiate();
      if (Node* found = first_by_name(donor.get(), mesh_name); found && dynamic_cast<MeshInstance3D*>(found)) {
        // The head must leave the donor before the donor goes out of scope, as everything still
        // attached is destroyed with it.
        auto detached = found->parent()->remove_child(found);
        auto* mi = static_cast<MeshInstance3D*>(skeleton->add_child(std::move(detached)));
        // Binding to this skeleton makes the head follow this figure's bones instead of the
        // donor's.
        if (auto* sk = dynamic_cast<SkinnedMeshInstance3D*>(mi)) skeleton->bind(sk);
        // The donor's name goes into the material key, and the head has its own colour overrides.
        recolor(mi, spec.head_colors, model_name);
      }
    }
  }

  if (spec.hair && skeleton) add_hair(*spec.hair, spec.hair_style.value_or("long"));

  if (anim) {
    if (loops_done().insert(body).second)
      for (const auto& l : LOOPS)
        if (auto clip = anim->animation(l)) clip->loop = true;
    play("Idle", 0.0f);
    // A random start within the first 1.5 seconds keeps a crowd from breathing in step.
    anim->seek(float(offsets().randf_range(0.0, 1.5)), true);
  }
}

// Puts one skinned mesh in place of the visible parts to save draws. It works once per figure and
// does nothing with fewer than two suitable parts. The originals are hidden, not removed.
void CharacterModel::merge_parts() {
  if (!skeleton || merged_.get()) return;
  // Shown as far as this model goes: the character itself may still be hidden (a crowd that
  // appears later).
  auto shown_here = [this](const Node* n) {
    for (; n && n != this; n = n->parent())
      if (!n->is_visible()) return false;
    return true;
  };
  // The skinned parts drawn now, in tree order, each surface with the material it draws with.
  std::vector<SkinnedMeshInstance3D*> parts;
  walk([&](Node* n) {
    auto* sm = dynamic_cast<SkinnedMeshInstance3D*>(n);
    if (!sm || sm->skeleton() != skeleton || !sm->mesh || !sm->binding || !shown_here(sm)) return;
    for (const Surface& su : sm->mesh->surfaces)
      if (su.primitive != PrimitiveType::Triangles || su.joints.size() != su.positions.size() ||
          su.weights.size() != su.positions.size())
        return;  // a part drawn without skinning keeps its own draw
    parts.push_back(sm);
  });
  if (parts.size() < 2) return;
  // Surfaces that draw with one material become one surface; two recolour materials of one
  // texture (the body's and a transplanted head's) share one surface too, the second palette
  // picked by the vertex colour's alpha. The key names the parts and that grouping.
  std::vector<std::shared_ptr<Material>> groups;
  // Groups are told apart by material pointer, in order of first appearance.
  for (SkinnedMeshInstance3D* p : parts)
    for (std::size_t i = 0; i < p->mesh->surfaces.size(); ++i)
      if (std::find(groups.begin(), groups.end(), p->material_for(i)) == groups.end()) groups.push_back(p->material_for(i));
  // target gives each group its output surface, and second marks the groups that read the second
  // palette there.
  std::vector<int> target(groups.size(), -1);
  std::vector<bool> second(groups.size(), false);
  std::vector<std::shared_ptr<Material>> out_mats;
  // Each group takes at most one partner, as a material has room for two palettes. With groups A,
  // B and C where A and C share a texture, the targets become 0, 1, 0, C is marked second, and the
  // output materials are the A and C pair followed by B.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (target[g] >= 0) continue;
    target[g] = int(out_mats.size());
    out_mats.push_back(groups[g]);
    for (std::size_t h = g + 1; h < groups.size(); ++h) {
      if (target[h] >= 0 || !groups[g] || !groups[h] || !one_texture(*groups[g], *groups[h])) continue;
      target[h] = target[g];
      second[h] = true;
      out_mats.back() = two_palettes(groups[g], groups[h]);
      break;
    }
  }
  auto group_of = [&](const std::shared_ptr<Material>& m) {
    return std::size_t(std::find(groups.begin(), groups.end(), m) - groups.begin());
  };
  // A part with one surface in A and one in C from such a grouping adds its mesh address and then
  // "0,0b,;". The materials are not in the key, so figures that differ only in colour share the
  // geometry and bring their own materials to the node.
  std::string key;
  char ident[32];
  for (SkinnedMeshInstance3D* p : parts) {
    std::snprintf(ident, sizeof ident, "%p:", static_cast<const void*>(p->mesh.get()));
    key += ident;
    for (std::size_t i = 0; i < p->mesh->surfaces.size(); ++i) {
      const std::size_t g = group_of(p->material_for(i));
      key += std::to_string(target[g]) + (second[g] ? "b," : ",");
    }
    key += ";";
  }
  // Creates an empty entry when the key is new; the reference stays valid as long as that entry is
  // not erased.
  MergedParts& entry = merged_cache()[key];
  if (!entry.mesh) {
    // One joint per (bone, inverse bind) pair; joints of different parts that agree are shared.
    auto binding = std::make_shared<SkinBinding>();
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MergedParts";
    mesh->surfaces.resize(out_mats.size());
    // These are settled before any vertex is copied, because an array must cover every vertex of
    // its surface: if one part has normals, the others in that surface need filler.
    std::vector<bool> has_normals(out_mats.size()), has_colors(out_mats.size()), has_uvs(out_mats.size()),
        two(out_mats.size());
    for (SkinnedMeshInstance3D* p : parts)
      for (std::size_t i = 0; i < p->mesh->surfaces.size(); ++i) {
        const std::size_t g = group_of(p->material_for(i));
        const auto t = std::size_t(target[g]);
        const Surface& su = p->mesh->surfaces[i];
        has_normals[t] = has_normals[t] || !su.normals.empty();
        // A second palette forces colours in, since the alpha channel is what selects it.
        has_colors[t] = has_colors[t] || !su.colors.empty() || second[g];
        has_uvs[t] = has_uvs[t] || !su.uvs.empty();
        two[t] = two[t] || second[g];
      }
    for (SkinnedMeshInstance3D* p : parts) {
      const SkinBinding& b = *p->binding;
      // Translates the part's own joint numbers into the merged list.
      std::vector<std::uint16_t> remap(b.joint_names.size());
      for (std::size_t j = 0; j < b.joint_names.size(); ++j) {
        // A joint without a stored inverse bind counts as identity.
        const mat4 inv = j < b.inverse_binds.size() ? b.inverse_binds[j] : mat4(1.0f);
        std::size_t k = 0;
        // The matrices must match exactly. One bone bound differently by two parts gets two
        // joints, since sharing one would distort one of the parts.
        while (k < binding->joint_names.size() &&
               !(binding->joint_names[k] == b.joint_names[j] && binding->inverse_binds[k] == inv))
          ++k;
        if (k == binding->joint_names.size()) {
          binding->joint_names.push_back(b.joint_names[j]);
          binding->inverse_binds.push_back(inv);
        }
        // Joint numbers are 16-bit. A list long enough to need this cap is rejected below before
        // it can be drawn.
        remap[j] = std::uint16_t(std::min<std::size_t>(k, 0xffff));
      }
      for (std::size_t i = 0; i < p->mesh->surfaces.size(); ++i) {
        const std::size_t g = group_of(p->material_for(i));
        const auto t = std::size_t(target[g]);
        const Surface& su = p->mesh->surfaces[i];
        Surface& out = mesh->surfaces[t];
        if (!out.material) out.material = su.material;
        // Read before the vertices are appended: after a part of 100 vertices, index 5 of the next
        // becomes 105.
        const auto base = std::uint32_t(out.positions.size());
        const std::size_t n = su.positions.size();
        out.positions.insert(out.positions.end(), su.positions.begin(), su.positions.end());
        // Missing arrays take what the renderer gives a vertex without them.
        for (std::size_t v = 0; v < n; ++v) {
          if (has_normals[t]) out.normals.push_back(v < su.normals.size() ? su.normals[v] : vec3(0, 1, 0));
          if (has_colors[t]) {
            Color c = v < su.colors.size() ? su.colors[v] : Color(1.0f);
            // Overwrites the part's own alpha, but only in surfaces with two palettes.
            if (two[t]) c.a = second[g] ? 0.0f : 1.0f;
            out.colors.push_back(c);
          }
          if (has_uvs[t]) out.uvs.push_back(v < su.uvs.size() ? su.uvs[v] : vec2(0.0f));
          glm::u16vec4 jt = su.joints[v];
          // A number beyond the part's joint list falls back to merged joint 0.
          for (int c = 0; c < 4; ++c) jt[c] = jt[c] < remap.size() ? remap[jt[c]] : 0;
          out.joints.push_back(jt);
          out.weights.push_back(su.weights[v]);
        }
        // The merged surface is indexed, so a part without indices gets its vertices numbered in
        // order.
        if (su.indices.empty()) {
          for (std::uint32_t v = 0; v < n; ++v) out.indices.push_back(base + v);
        } else {
          for (std::uint32_t ix : su.indices) out.indices.push_back(base + ix);
        }
      }
    }
    // The renderer holds 128 joint matrices per draw.
    if (binding->joint_names.size() > 128) {
      // Nothing has been hidden or added yet, so the figure goes on drawing its separate parts.
      // The erase ends the life of entry, which must not be used after it.
      merged_cache().erase(key);
      return;
    }
    mesh->changed();
    // Filled only once the build is complete, so a rejected merge leaves no half-made result to be
    // reused.
    entry.mesh = mesh;
    entry.binding = binding;
  }
  auto node = std::make_unique<SkinnedMeshInstance3D>("MergedParts", entry.mesh);
  node->binding = entry.binding;
  for (std::size_t g = 0; g < out_mats.size(); ++g) {
    node->set_surface_material(g, out_mats[g]);
    // The paired materials are new to this figure, and adding them here lets set_glow reach them
    // directly.
    if (out_mats[g] && std::find(_own_materials.begin(), _own_materials.end(), out_mats[g]) == _own_materials.end())
      _own_materials.push_back(out_mats[g]);
  }
  // Drawn where the parts were: at the skeleton, whose own transform places the figure.
  auto* mi = static_cast<SkinnedMeshInstance3D*>(skeleton->add_child(std::move(node)));
  // One mesh has one shadow setting, so the first part decides for all.
  mi->cast_shadows = parts.front()->cast_shadows;
  mi->skin_on_cpu = true;
  skeleton->bind(mi);
  for (SkinnedMeshInstance3D* p : parts) p->set_visible(false);
  merged_.reset(mi);
}

// Gives each textured surface a palette-swapping material from the cache. The material is set on
// the instance, so other figures using the same mesh keep their own colours.
void CharacterModel::recolor(MeshInstance3D* mi, const CellColors& overrides, const std::string& source) {
  if (!mi || !mi->mesh) return;
  for (std::size_t i = 0; i < mi->mesh->surfaces.size(); ++i) {
    std::shared_ptr<Material> in_force = mi->material_for(i);
    // Surfaces that already use a named shader or have no texture stay as they are.
    if (!in_force || !in_force->shader.empty() || !in_force->albedo_texture) continue;
    std::string key = source;
    char ident[32];
    std::snprintf(ident, sizeof ident, "|%p|", static_cast<const void*>(in_force->albedo_texture.get()));
    key += ident;
    for (const auto& [cell, col] : overrides) key += std::to_string(cell.col) + "," + std::to_string(cell.row) + "=" + colour_text(col) + ";";
    // Glow is stored in the shared material, so a separate glow_id gives otherwise identical
    // figures a material of their own and lets them glow independently.
    key += "|" + spec.glow_id.value_or("");
    auto& slot = mat_cache()[key];
    if (!slot) {
      auto m = std::make_shared<Material>(RECOLOR);
      m->albedo_texture = in_force->albedo_texture;
      m->cull = in_force->cull;
      m->set("albedo_tex", in_force->albedo_texture);
      // Unused slots keep cell -10, which cell_at can never return.
      std::vector<vec2> cells(MAX_SWAPS, vec2(-10.0f));
      std::vector<vec3> colours(MAX_SWAPS, vec3(1.0f));
      int n = 0;
      for (const auto& [cell, col] : overrides) {
        if (n == MAX_SWAPS) break;  // a longer map is cut to its first twelve
        cells[std::size_t(n)] = vec2(float(cell.col), float(cell.row));
        colours[std::size_t(n)] = vec3(col);
        ++n;
      }
      m->set("swap_cells", cells);
      m->set("swap_colors", colours);
      m->set("swap_count", n);
      slot = m;
    }
    mi->set_surface_material(i, slot);
    // Several surfaces often share one material; it is listed once so that set_glow writes it
    // once.
    if (std::find(_own_materials.begin(), _own_materials.end(), slot) == _own_materials.end())
      _own_materials.push_back(slot);
  }
}

// The mesh is cached by colour and style, while the attachment is made per figure. A skeleton
// without a head bone gets no hair.
void CharacterModel::add_hair(const Color& h, const std::string& style) {
  const int head = skeleton->find_bone("head");
  if (head < 0) return;
  auto* att = skeleton->add<BoneAttachment>("HairAttachment", "head");
  const std::string key = "hair|" + hex_rgba(h) + "|" + style;
  auto& mesh = hair_cache()[key];
  if (!mesh) {
    Color c = lightened(h, 0.12f);
    c.a = 0.0f;
    MeshKit kit;
    // Scaling the basis columns turns a unit sphere into an ellipsoid with these half-axes.
    // Centres are in model space: the short cap at height 1.92 with half-height 0.36 tops out at
    // 2.28.
    auto ellipsoid = [&](vec3 semi, vec3 centre, int segs, int rings, const Color& col, bool flat) {
      Transform3D xf(mat3(1.0f), centre);
      xf.basis[0] *= semi.x;
      xf.basis[1] *= semi.y;
      xf.basis[2] *= semi.z;
      kit.sphere(xf, 1.0f, segs, rings, col, flat);
    };
    if (style == "short") {
      ellipsoid({0.57f, 0.36f, 0.52f}, {0, 1.92f, -0.07f}, 10, 6, c, false);
    } else if (style == "wild") {
      ellipsoid({0.62f, 0.48f, 0.56f}, {0, 1.84f, -0.08f}, 9, 6, c, true);
      ellipsoid({0.56f, 0.55f, 0.3f}, {0, 1.36f, -0.34f}, 8, 5, c, true);
    } else {
      // Any other style lands here: a cap, a fall behind the head and a lock on each side,
      // mirrored at x = 0.48.
      ellipsoid({0.565f, 0.4f, 0.52f}, {0, 1.86f, -0.06f}, 12, 7, c, false);
      ellipsoid({0.44f, 0.4f, 0.2f}, {0, 1.45f, -0.34f}, 10, 6, lightened(c, 0.04f), false);
      ellipsoid({0.13f, 0.32f, 0.18f}, {-0.48f, 1.52f, -0.08f}, 8, 5, c, false);
      ellipsoid({0.13f, 0.32f, 0.18f}, {0.48f, 1.52f, -0.08f}, 8, 5, c, false);
    }
    mesh = kit.build(Props::rigid_material());
  }
  auto* mi = att->add<MeshInstance3D>("Hair", mesh);
  // At rest the hair sits where it is modelled, in the model's own space.
  mi->set_transform(skeleton->bone_global_rest(head).affine_inverse());
}

// An unknown clip falls back to Idle. Asking again for the current clip changes only its speed, so
// callers may repeat the request every frame without restarting the motion.
void CharacterModel::play(const std::string& a, float blend, float speed) {
  if (!anim) return;
  std::string name = anim->has_animation(a) ? a : "Idle";
  if (name == current && anim->is_playing()) {
    anim->set_speed(speed);
    return;
  }
  current = name;
  anim->play(name, blend, speed);
}

void CharacterModel::play_once(const std::string& a, const std::string& then, float blend) {
  if (!anim || !anim->has_animation(a)) return;
  anim->play(a, blend);
  anim->queue(then);
  // current already names the follow-up while the one-shot is running. A play call for that
  // follow-up therefore lets the one-shot finish, whereas a call for any other clip cuts it short.
  current = then;
}

// Writes to shared materials, so every figure with the same look and glow_id changes with this
// one.
void CharacterModel::set_glow(float v, const Color& color) {
  for (const auto& m : _own_materials) {
    m->set("glow", v);
    m->set("glow_color", color);
  }
  // Looks share materials: a merged character of this look draws its two-palette surface.
  for (const TwoPalettes& t : two_palette_cache())
    if (std::find(_own_materials.begin(), _own_materials.end(), t.first) != _own_materials.end())
      follow_glow(*t.both, *t.first);
}

void CharacterModel::face(const vec3& dir, float delta, float speed) {
  // A direction of almost no length has no usable heading, so the present one is kept.
  if (glm::dot(dir, dir) < 0.0001f) return;
  const float target = std::atan2(dir.x, dir.z);
  const float cur = yaw();
  // Wraps the difference into half a turn either way. From 3.0 to -3.0 the raw difference is -6.0,
  // which becomes about +0.283, so the figure turns through the short gap.
  const float diff = float(fposmod(double(target - cur) + PI, TAU) - PI);
  // Capped at 1 so that a long frame lands on the target instead of swinging past it.
  const float f = std::clamp(delta * speed, 0.0f, 1.0f);
  set_yaw(float(fposmod(double(cur + diff * f) + PI, TAU) - PI));
}

}  // namespace lum
