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

std::unordered_map<std::string, std::shared_ptr<const GltfScene>>& scenes() {
  static std::unordered_map<std::string, std::shared_ptr<const GltfScene>> m;
  return m;
}
std::unordered_map<std::string, std::shared_ptr<Material>>& mat_cache() {
  static std::unordered_map<std::string, std::shared_ptr<Material>> m;
  return m;
}
std::unordered_map<std::string, std::shared_ptr<Mesh>>& hair_cache() {
  static std::unordered_map<std::string, std::shared_ptr<Mesh>> m;
  return m;
}
std::set<std::string>& loops_done() {
  static std::set<std::string> s;
  return s;
}
// The game-wide, unseeded source of start offsets.
Rng& offsets() {
  static Rng r(random_seed());
  return r;
}

std::string colour_text(const Color& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f", double(c.r), double(c.g), double(c.b), double(c.a));
  return buf;
}

std::string hex_rgba(const Color& c) {
  auto byte = [](float v) { return unsigned(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return buf;
}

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

Node* first_by_name(Node* root, const std::string& name) {
  if (root->name() == name) return root;
  for (const auto& c : root->children())
    if (Node* f = first_by_name(c.get(), name)) return f;
  return nullptr;
}

bool starts_with(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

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

std::size_t CharacterModel::material_cache_size() { return mat_cache().size() + hair_cache().size(); }

PaletteCell CharacterModel::cell_at(vec2 uv) {
  auto cell = [](float v, int n) { return std::clamp(int(std::floor(v * float(n))), 0, n - 1); };
  return {cell(uv.x, 8), cell(uv.y, 3)};
}

void CharacterModel::setup(const CharacterSpec& s) {
  spec = s;
  const std::string body = spec.body_name();
  auto sc = scene(body);
  if (!sc) return;
  auto inst = sc->instantiate();
  inst->set_name("Model");
  inst->set_scale(spec.scale_or_default());
  Node3D* model = add_child(std::move(inst));

  anim = first_named<AnimationPlayer>(model, "AnimationPlayer");
  skeleton = first_named<Skeleton>(model, "Skeleton");
  if (!skeleton) skeleton = first_of<Skeleton>(model);

  std::string prefix = body;
  if (auto p = prefix.find("_Hooded"); p != std::string::npos) prefix.erase(p, 7);
  std::set<std::string> keep;
  for (const auto& part : PARTS) keep.insert(prefix + "_" + part);
  if (body == "Rogue_Hooded") {
    keep.erase("Rogue_Head");
    keep.insert("Rogue_Head_Hooded");
  }
  if (spec.extras)
    for (const auto& e : *spec.extras) keep.insert(e);
  if (spec.has_transplant())
    for (auto it = keep.begin(); it != keep.end();) it = starts_with(*it, prefix + "_Head") ? keep.erase(it) : std::next(it);

  std::vector<Weak<MeshInstance3D>> meshes;
  model->walk([&](Node* n) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) meshes.emplace_back(mi);
  });
  for (const auto& w : meshes) {
    MeshInstance3D* mi = w.get();
    if (!mi) continue;
    if (!keep.count(mi->name())) {
      auto gone = mi->parent()->remove_child(mi);
      continue;
    }
    recolor(mi, spec.colors, body);
  }

  if (spec.has_transplant() && skeleton) {
    const std::string& h = *spec.head;
    auto colon = h.find(':');
    std::string model_name = colon == std::string::npos ? h : h.substr(0, colon);
    std::string mesh_name = colon == std::string::npos ? std::string() : h.substr(colon + 1);
    if (auto donor_scene = scene(model_name)) {
      auto donor = donor_scene->instantiate();
      if (Node* found = first_by_name(donor.get(), mesh_name); found && dynamic_cast<MeshInstance3D*>(found)) {
        auto detached = found->parent()->remove_child(found);
        auto* mi = static_cast<MeshInstance3D*>(skeleton->add_child(std::move(detached)));
        if (auto* sk = dynamic_cast<SkinnedMeshInstance3D*>(mi)) skeleton->bind(sk);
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
    anim->seek(float(offsets().randf_range(0.0, 1.5)), true);
  }
}

void CharacterModel::recolor(MeshInstance3D* mi, const CellColors& overrides, const std::string& source) {
  if (!mi || !mi->mesh) return;
  for (std::size_t i = 0; i < mi->mesh->surfaces.size(); ++i) {
    std::shared_ptr<Material> in_force = mi->material_for(i);
    if (!in_force || !in_force->shader.empty() || !in_force->albedo_texture) continue;
    std::string key = source;
    char ident[32];
    std::snprintf(ident, sizeof ident, "|%p|", static_cast<const void*>(in_force->albedo_texture.get()));
    key += ident;
    for (const auto& [cell, col] : overrides) key += std::to_string(cell.col) + "," + std::to_string(cell.row) + "=" + colour_text(col) + ";";
    key += "|" + spec.glow_id.value_or("");
    auto& slot = mat_cache()[key];
    if (!slot) {
      auto m = std::make_shared<Material>(RECOLOR);
      m->albedo_texture = in_force->albedo_texture;
      m->cull = in_force->cull;
      m->set("albedo_tex", in_force->albedo_texture);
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
    if (std::find(_own_materials.begin(), _own_materials.end(), slot) == _own_materials.end())
      _own_materials.push_back(slot);
  }
}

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
  current = then;
}

void CharacterModel::set_glow(float v, const Color& color) {
  for (const auto& m : _own_materials) {
    m->set("glow", v);
    m->set("glow_color", color);
  }
}

void CharacterModel::face(const vec3& dir, float delta, float speed) {
  if (glm::dot(dir, dir) < 0.0001f) return;
  const float target = std::atan2(dir.x, dir.z);
  const float cur = yaw();
  const float diff = float(fposmod(double(target - cur) + PI, TAU) - PI);
  const float f = std::clamp(delta * speed, 0.0f, 1.0f);
  set_yaw(float(fposmod(double(cur + diff * f) + PI, TAU) - PI));
}

}  // namespace lum
