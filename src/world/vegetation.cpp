/*
 * Scatters trees, rocks, water plants, grass and flowers over the world and keeps their instance
 * batches culled to the camera. build() runs the stages in a fixed order on one seeded generator,
 * so the order of the random draws is part of the layout. Trees and water plants are first
 * collected by mesh and chunk and then flushed into batches, while grass and flowers make theirs
 * cell by cell. A batch keeps its full instance list in `group` and draws from a culled copy,
 * split into a near part and an unshadowed far part. The plant positions in `placed_` run parallel
 * to those instances, which lets an exclusion disc remove plants after they were set.
 */
#include "world/vegetation.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/gltf_scene.h"
#include "engine/core/scene_tree.h"
#include "engine/io/program_files.h"
#include "engine/physics/collision_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_logic.h"
#include "world/props.h"

namespace lum {

namespace {

// The first mesh, depth first, of a model-pack file found among the asset folders.
std::shared_ptr<Mesh> load_pack_prop(const std::string& path) {
  // find_asset is given the path without its leading folder: "assets/a/b.gltf" is looked up as
  // "a/b.gltf", and a path without the prefix goes through as it is.
  const std::string prefix = "assets/";
  const std::string rel = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
  const std::string full = find_asset(rel);
  if (full.empty()) return nullptr;
  std::shared_ptr<const GltfScene> scene = GltfScene::cached(full);
  if (!scene) return nullptr;
  std::unique_ptr<Node3D> instance = scene->instantiate();
  // The instance is only a vehicle for finding the mesh and is destroyed on return; the shared
  // pointer keeps the mesh itself alive.
  MeshInstance3D* first = first_mesh_instance(instance.get());
  return first ? first->mesh : nullptr;
}

Vegetation::PropLoader& loader_slot() {
  static Vegetation::PropLoader loader = load_pack_prop;
  return loader;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The scale is applied before the rotation, so it stretches the plant along its own axes, and y
// stays up because the turn is about the vertical.
Transform3D plant_xform(float x, float y, float z, float angle, vec3 scl) {
  mat3 s(1.0f);
  s[0][0] = scl.x;
  s[1][1] = scl.y;
  s[2][2] = scl.z;
  return Transform3D(rot_y(angle) * s, vec3(x, y, z));
}

float u01(Rng& r) { return float(r.randf()); }
float uab(Rng& r, float a, float b) { return float(r.randf_range(a, b)); }
// Takes one draw from the generator, whatever n is; n must be above zero. Its values run from 0 to
// n - 1, so n has to match the number of meshes made under that name.
int draw_mod(Rng& r, int n) { return int(r.next_u32() % std::uint32_t(n)); }

// The widest window the culling allows for (21:9 and a little more); the camera does not know
// the shape of the window it is drawn into.
constexpr float MAX_ASPECT = 2.4f;

}  // namespace

// --- batches

namespace {

// The unshadowed far part of a plant group: it shares the group's bounds, so the renderer's
// distance and view tests take or leave both parts together.
class FarPlants : public MultiMeshInstance3D {
 public:
  explicit FarPlants(const AABB* bounds) : MultiMeshInstance3D("Far"), bounds_(bounds) {}
  AABB local_aabb() const override { return *bounds_; }

 private:
  // Points at the owning batch's member, so bounds rebuilt by regroup() are seen here without
  // being passed on.
  const AABB* bounds_;
};

// Copies the chosen instances of `from` into mm. Custom data and colours are taken only when there
// is one per instance; otherwise mm's lists are emptied. mm must not be `from` itself, since the
// copy would overwrite its own source.
void fill(MultiMesh& mm, const MultiMesh& from, const std::vector<std::uint32_t>& idx) {
  mm.mesh = from.mesh;
  const bool custom = from.custom_data.size() == from.transforms.size();
  const bool colors = from.colors.size() == from.transforms.size();
  mm.transforms.resize(idx.size());
  mm.custom_data.resize(custom ? idx.size() : 0);
  mm.colors.resize(colors ? idx.size() : 0);
  for (std::size_t k = 0; k < idx.size(); ++k) {
    mm.transforms[k] = from.transforms[idx[k]];
    if (custom) mm.custom_data[k] = from.custom_data[idx[k]];
    if (colors) mm.colors[k] = from.colors[idx[k]];
  }
  mm.visible_count = -1;
  mm.changed();
}

}  // namespace

// The base class is initialised before the members, so it gets a copy of the pointer and only then
// is `all` moved into `group`. Transforms and mesh should be in place by now, because regroup()
// reads them.
PlantBatch::PlantBatch(std::string name, std::shared_ptr<MultiMesh> all)
    : MultiMeshInstance3D(std::move(name), all), group(std::move(all)) {
  regroup();
}

// Rebuilds the bounds and one sphere per instance, with sphere i standing for instance i. It has
// to run after the group's transforms change; it ends in uncull() because the index lists of the
// last culling refer to the old order.
void PlantBatch::regroup() {
  bounds_ = {};
  spheres_.clear();
  if (group && group->mesh) {
    const AABB& m = group->mesh->aabb();
    spheres_.reserve(group->transforms.size());
    for (const Transform3D& t : group->transforms) {
      const AABB b = m.transformed(t);
      bounds_.merge(b);
      // The sphere reaches the corners of the plant's box: a box of 2 x 4 x 2 gives half the
      // diagonal, about 2.45.
      spheres_.emplace_back(b.center(), 0.5f * glm::length(b.size()));
    }
  }
  uncull();
}

// Goes back to drawing the whole group. The far part is refilled from the now empty list, or its
// plants would be drawn twice.
void PlantBatch::uncull() {
  culled_ = false;
  near_.clear();
  far_.clear();
  multimesh = group;
  if (far_node_ && far_node_->multimesh && far_node_->multimesh->drawn_count() > 0) fill(*far_node_->multimesh, *group, far_);
}

std::size_t PlantBatch::drawn_count() const { return (multimesh ? multimesh->drawn_count() : 0) + drawn_far(); }

std::size_t PlantBatch::drawn_far() const {
  return far_node_ && far_node_->multimesh ? far_node_->multimesh->drawn_count() : 0;
}

// Applies the distance range and shows or hides the far part along with it. Returns true while the
// batch is out of range, in which case cull_to_view leaves its lists alone.
bool PlantBatch::follow_range(float distance) {
  const bool hidden = visibility_range_update(range_, distance, visibility_range_end, visibility_range_end_margin);
  if (far_node_ && far_node_->is_visible() == hidden) far_node_->set_visible(!hidden);
  return hidden;
}

// Sorts the instances into near and far lists by view and shadow, and refills the drawn copies
// only where a list has changed. Returns true if anything was changed.
bool PlantBatch::cull(const View& v) {
  if (!group || !v.frustum) return false;
  const Frustum& view = *v.frustum;
  // drawn_count() takes in the thinning that process() sets through visible_count, so clumps
  // thinned away are not tested or copied.
  const std::size_t n = std::min(group->drawn_count(), spheres_.size());
  // Until the sun is known, a shadow caster is kept if it lies within `reach` of the view in any
  // direction, and nothing is moved to the far part. With the sun known, the shadow's own path is
  // tested instead.
  const bool unknown = cast_shadows && v.reach > 0.0f;
  const bool shadows = cast_shadows && !unknown && v.shadow_dir != vec3(0.0f);
  scratch_near_.clear();
  scratch_far_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const vec3 c(spheres_[i]);
    // The added half metre is slack for the test and also keeps r above zero, since the step count
    // below divides by it.
    const float r = spheres_[i].w + 0.5f;
    bool keep = view.intersects_sphere(c, r + (unknown ? v.reach : 0.0f));
    float len = 0.0f;
    // The floor of 0.1 on the slope bounds the length when the sun is low. For r = 2.5 and a
    // shadow falling at y = -0.5, len is 9 / 0.5 = 18, which gives 8 steps of 2.25 m, each tested
    // with a sphere of radius 3.
    if (shadows) {
      // Along the shadow: from the plant down to the ground below its foot and a little lower,
      // in steps no longer than the plant's radius.
      len = (2.0f * r + 4.0f) / std::max(-v.shadow_dir.y, 0.1f);
      const int steps = int(std::ceil(len / r));
      for (int k = 1; k <= steps && !keep; ++k) keep = view.intersects_sphere(c + v.shadow_dir * (len * float(k) / float(steps)), 1.2f * r);
    }
    if (!keep) continue;
    // A plant whose shadow cannot reach within the shadow distance need not be in the shadow pass.
    const bool far = shadows && glm::length(c - v.eye) - r - len > v.shadow_distance;
    (far ? scratch_far_ : scratch_near_).push_back(std::uint32_t(i));
  }
  // With both lists as they were, the copies are left untouched and need no new upload.
  if (culled_ && scratch_near_ == near_ && scratch_far_ == far_) return false;
  // After uncull() the batch draws `group` itself. A separate MultiMesh is needed before filling,
  // or the full list would be cut down to what is in view.
  if (!culled_ || multimesh == group) multimesh = std::make_shared<MultiMesh>();
  culled_ = true;
  // The mesh test catches a newly made copy: if no plant is in view, the new list equals the
  // cleared one, and without this test the copy would stay without a mesh.
  if (scratch_near_ != near_ || multimesh->mesh != group->mesh) {
    near_.swap(scratch_near_);
    fill(*multimesh, *group, near_);
  }
  if (scratch_far_ != far_) {
    far_.swap(scratch_far_);
    // The far part is made only once some plant falls beyond the shadow distance, and it starts
    // with the visibility the batch has at that moment.
    if (!far_node_) {
      far_node_ = add<FarPlants>(&bounds_);
      far_node_->multimesh = std::make_shared<MultiMesh>();
      far_node_->cast_shadows = false;
      far_node_->set_visible(!range_.hidden);
    }
    fill(*far_node_->multimesh, *group, far_);
  }
  // The far plants take the batch's range and material, so crossing the shadow distance changes
  // nothing but the shadow.
  if (far_node_) {
    far_node_->visibility_range_end = visibility_range_end;
    far_node_->visibility_range_end_margin = visibility_range_end_margin;
    far_node_->material_override = material_override;
  }
  return true;
}

// --- tables

float Vegetation::Multipliers::of(Kind k) const {
  switch (k) {
    case Kind::tree: return tree;
    case Kind::small: return small;
    case Kind::grass: return grass;
    case Kind::flower: return flower;
  }
  return 1.0f;
}

// The factors apply to base distances: at "baixa" grass reaches 75 * 0.45 = 33.75 m. An unknown
// level returns false and leaves `out` as it was.
bool Vegetation::range_by_quality(const std::string& level, Multipliers& out) {
  if (level == "baixa")
    out = {0.5f, 0.6f, 0.45f, 0.5f};
  else if (level == "media")
    out = {0.75f, 0.8f, 0.75f, 0.75f};
  else if (level == "alta")
    out = {1.0f, 1.0f, 1.0f, 1.0f};
  else
    return false;
  return true;
}

// The scatter stages pass these same figures to _range as literals, so a change here has to be
// made there too.
float Vegetation::base_distance(Kind k) {
  switch (k) {
    case Kind::tree: return 330.0f;
    case Kind::small: return 140.0f;
    case Kind::grass: return 75.0f;
    case Kind::flower: return 70.0f;
  }
  return 0.0f;
}

// An empty loader brings back the built-in one. Meshes a Vegetation has already cached are not
// loaded again, so a new loader counts only for names not yet asked for.
void Vegetation::set_prop_loader(PropLoader loader) {
  loader_slot() = loader ? std::move(loader) : PropLoader(load_pack_prop);
}
const Vegetation::PropLoader& Vegetation::prop_loader() { return loader_slot(); }

// --- node

Vegetation::Vegetation(std::string name) : Node3D(std::move(name)) {
  density_.set_seed(99);
  density_.set_frequency(0.008);
}

Vegetation::~Vegetation() = default;

void Vegetation::enter_tree() {
  // Guards against joining the group and connecting the signal a second time when the node enters
  // the tree again.
  if (!in_quality_) {
    in_quality_ = true;
    add_to_group("quality");
    tree()->frame_end.connect(this, [this] { cull_to_view(); });
  }
}

// A sun at or below the horizon casts nothing, whatever `casts` says. That also means the vector
// has length whenever sun_casts_ is true, so cull_to_view can normalise it.
void Vegetation::set_sun(const vec3& toward_sun, bool casts, float shadow_distance) {
  sun_known_ = true;
  shadow_distance_ = shadow_distance;
  sun_casts_ = casts && toward_sun.y > 0.0f;
  toward_sun_ = toward_sun;
}

// Runs at the end of each frame. Without a camera there is no view to test against, so the batches
// go back to drawing their whole groups.
void Vegetation::cull_to_view() {
  const Camera3D* cam = tree() ? Camera3D::current(tree()) : nullptr;
  if (!cam) {
    for (const Placed& p : placed_)
      if (PlantBatch* b = p.node.get()) b->uncull();
    return;
  }
  const Frustum view = Frustum::from_matrix(cam->projection(MAX_ASPECT) * cam->view());
  const vec3 eye = cam->global_position();
  PlantBatch::View pv;
  pv.frustum = &view;
  pv.eye = cam->global_position();
  // Points the way the light travels. A zero vector tells cull() that there are no shadows to
  // follow, leaving only the plant's own sphere to decide.
  pv.shadow_dir = sun_known_ && sun_casts_ ? -glm::normalize(toward_sun_) : vec3(0.0f);
  pv.shadow_distance = shadow_distance_;
  // Without word from the sky, a shadow may fall anywhere near its plant.
  pv.reach = sun_known_ ? 0.0f : 40.0f;
  for (const Placed& p : placed_) {
    PlantBatch* b = p.node.get();
    if (!b || !b->is_visible_in_tree()) continue;
    // Groups beyond their range are not drawn; they are brought up to date once back in it.
    if (b->follow_range(glm::length(b->global_aabb().center() - eye))) continue;
    b->cull(pv);
  }
}

// Works before and after the scatter: the stored disc keeps later stages from planting there, and
// _clear_disc removes what already stands. The reference to the last element holds because
// _clear_disc adds no disc.
void Vegetation::add_exclusion(vec2 p, float r) {
  exclusions.push_back({p, r});
  _clear_disc(exclusions.back());
}

bool Vegetation::_excluded(float x, float z, float margin) const {
  for (const ExclusionDisc& d : exclusions)
    if (d.excludes(x, z, margin)) return true;
  return false;
}

void Vegetation::_prepare_meshes() {
  // A generator of its own keeps the mesh shapes apart from the scatter: extra draws here do not
  // move any plant. Within this function the order of the calls still decides each shape.
  Rng rng(7);
  char name[32];
  auto put = [&](const char* fmt, int i, std::shared_ptr<Mesh> m) {
    std::snprintf(name, sizeof name, fmt, i);
    cache_[name] = std::move(m);
  };
  // The counts must agree with the draw_mod calls in the stages. A name drawn but not made here
  // has no mesh, and _flush_groups drops its plants.
  for (int i = 0; i < 5; ++i) put("olive_%d", i, Props::olive_tree(rng));
  for (int i = 0; i < 3; ++i) put("palm_%d", i, Props::palm_tree(rng));
  for (int i = 0; i < 2; ++i) put("cypress_%d", i, Props::cypress(rng));
  for (int i = 0; i < 3; ++i) put("bush_%d", i, Props::bush(rng));
  for (int i = 0; i < 2; ++i) put("drybush_%d", i, Props::bush(rng, true));
  put("dead_%d", 0, Props::dead_tree(rng));
  for (int i = 0; i < 2; ++i) put("reeds_%d", i, Props::reeds(rng));
  for (int i = 0; i < 3; ++i) {
    const float k = uab(rng, 0.8f, 1.2f);
    put("boulder_%d", i, Props::big_rock(rng, vec3(1.4f, 1.0f, 1.2f) * k));
  }
}

// Only names beginning with "kk_" are loaded on demand: "kk_rock_single_A" asks for
// "rock_single_A.gltf" under KAYKIT. Any other name must already be in the cache, or the result is
// null.
std::shared_ptr<Mesh> Vegetation::mesh(const std::string& name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  if (!starts_with(name, "kk_")) return nullptr;
  // Looked for once: a missing model is cached as none.
  std::shared_ptr<Mesh> m;
  if (const PropLoader& load = prop_loader()) m = load(KAYKIT + name.substr(3) + ".gltf");
  cache_[name] = m;
  return m;
}

// The grass material exists only once _grass has run, and the closed foliage only once asked for,
// hence the tests. The closed foliage is a duplicate and so needs the value set on it as well.
void Vegetation::set_storm(float v) {
  if (grass_material_) grass_material_->set("storm", v);
  Props::foliage_material()->set("storm", v);
  if (closed_foliage_) closed_foliage_->set("storm", v);
}

const std::shared_ptr<Material>& Vegetation::closed_foliage_material() {
  if (!closed_foliage_) {
    closed_foliage_ = Props::foliage_material()->duplicate();
    closed_foliage_->cull = CullMode::Back;
  }
  return closed_foliage_;
}

void Vegetation::apply_quality(const std::string& level) {
  Multipliers m;
  if (!range_by_quality(level, m)) return;
  mult_ = m;
  // process() does nothing at full grass, so the thinning it left behind has to be undone here. -1
  // means draw all.
  if (mult_.grass >= 1.0f) {
    for (const Ranged& r : ranged_)
      if (auto* n = dynamic_cast<PlantBatch*>(r.node.get()); n && r.kind == Kind::grass && n->group &&
                                                            n->group->visible_count >= 0) {
        n->group->visible_count = -1;
        n->group->changed();
      }
  }
  // ranged_ holds weak references and keeps entries of batches freed since; those resolve to null
  // and are passed over.
  for (const Ranged& r : ranged_)
    if (VisualInstance3D* n = r.node.get()) n->visibility_range_end = r.base * mult_.of(r.kind);
}

// A grass cell's clumps were tried in random order, so drawing only the first part of them thins
// the cell evenly. Far cells keep a fifth of their clumps, fading in steps of an eighth so that
// the instance data changes only now and then.
void Vegetation::process(double) {
  if (mult_.grass >= 1.0f) return;
  const Camera3D* cam = Camera3D::current(tree());
  if (!cam) return;
  const vec3 eye = cam->global_position();
  for (const Ranged& r : ranged_) {
    if (r.kind != Kind::grass) continue;
    // The cast relies on _grass being the one place that registers this kind, with a PlantBatch.
    auto* node = static_cast<PlantBatch*>(r.node.get());
    if (!node || !node->group) continue;
    MultiMesh& mm = *node->group;
    const float range = node->visibility_range_end;
    if (range <= 0.0f) continue;
    // Measured to the cell's middle, which thinning does not move (the bounds' centre would).
    const float d = glm::length(r.centre - vec2(eye.x, eye.z));
    // Full density up to a quarter of the range, then a straight fall to 0.2 at its end. At 0.625
    // of the range f is 0.6, which rounds up to 5/8; at the very end 0.2 rounds up to 2/8, so a
    // cell of 100 clumps still draws 25.
    const float f = std::clamp(1.0f - 0.8f * (d - 0.25f * range) / (0.75f * range), 0.2f, 1.0f);
    const float stepped = std::ceil(f * 8.0f) / 8.0f;
    const int count = stepped >= 1.0f ? -1 : int(std::ceil(stepped * float(mm.instance_count())));
    if (count == mm.visible_count) continue;
    mm.visible_count = count;
    mm.changed();
  }
}

// Applies the current multiplier at once, so a quality level chosen before the build counts for
// new batches too. `centre` is read only for grass.
void Vegetation::_range(VisualInstance3D* node, float base, Kind kind, vec2 centre) {
  ranged_.push_back({node, base, kind, centre});
  node->visibility_range_end = base * mult_.of(kind);
}

// --- scatter

Task<void> Vegetation::build(World* w, LoadProgress progress) {
  auto report = [&](float f, const char* text) {
    if (progress) progress(f, text);
  };
  world = w;
  // Seeded afresh at each build, so the same world and the same exclusions give the same scatter.
  rng_.seed(424242);
  // Trunks and crowns are separate bodies because they sit on different layers: the crowns are on
  // CAMERA_ONLY_LAYER. Both are made once and kept if build() runs again.
  if (!trunks_) {
    trunks_ = add<StaticBody3D>("TreeTrunks");
    trunks_->set_collision_layer(1);
  }
  if (!crowns_) {
    crowns_ = add<StaticBody3D>("TreeCrowns");
    crowns_->set_collision_layer(CAMERA_ONLY_LAYER);
  }
  _prepare_meshes();

  report(0.62f, "Plantando oliveiras e palmeiras...");
  // Each wait hands a frame back, so the progress just reported can be shown before the next heavy
  // stage.
  co_await next_frame();
  _trees();
  _water_plants();
  // Must follow both stages above, which only fill groups_; until this call their plants have no
  // nodes.
  _flush_groups();

  report(0.72f, "Semeando a relva...");
  co_await next_frame();
  co_await _grass(progress);

  report(0.86f, "Os lírios do campo...");
  co_await next_frame();
  _flowers();
  built_ = true;
}

// Files a plant under its mesh and map chunk, so that each pair becomes one batch. The offset of
// 300 makes the coordinates of the scattered area non-negative, where cutting off the fraction
// gives the chunk number. A new group takes the margin of the stage that opens it.
void Vegetation::_add_scaled(const std::string& mesh_name, float x, float y, float z, float angle, vec3 scl) {
  const int tx = int(std::trunc((x + 300.0f) / float(TREE_CHUNK)));
  const int tz = int(std::trunc((z + 300.0f) / float(TREE_CHUNK)));
  char key[64];
  std::snprintf(key, sizeof key, "%s|%d|%d", mesh_name.c_str(), tx, tz);
  auto it = group_index_.find(key);
  if (it == group_index_.end()) {
    it = group_index_.emplace(key, groups_.size()).first;
    groups_.push_back({key, mesh_name, {}, {}, stage_margin_});
  }
  Group& g = groups_[it->second];
  g.xforms.push_back(plant_xform(x, y, z, angle, scl));
  g.at.emplace_back(x, z);
  if (crowns_ && has_crown(mesh_name))
    if (const auto m = mesh(mesh_name))
      if (const auto c = crown_shape(m->aabb(), vec3(x, y, z), scl))
        crown_colliders_.push_back({PlantCollider::Shape::Cylinder, c->center, c->radius, c->height, vec2(x, z),
                                    crowns_->add_cylinder(c->center, c->radius, c->height)});
}

bool has_crown(const std::string& mesh_name) {
  return starts_with(mesh_name, "olive") || starts_with(mesh_name, "cypress") || starts_with(mesh_name, "palm");
}

std::optional<CrownShape> crown_shape(const AABB& box, const vec3& at, const vec3& scale) {
  const vec3 size = box.size();
  // Written as !(x > 0) so that NaN is turned away as well as zero and negative sizes.
  if (!box.valid || !(size.x > 0.0f) || !(size.y > 0.0f) || !(size.z > 0.0f)) return std::nullopt;
  const vec3 lo = box.min * scale, hi = box.max * scale;
  // The upper nine tenths of the foliage, and the inner part of its width: the camera may brush
  // the leaves' tips, not stand inside them.
  const float foot = std::max(CROWN_FOOT, lo.y + 0.35f * (hi.y - lo.y));
  const float top = 0.92f * hi.y;
  // Measured from the plant's own axis, not the middle of the box, and limited by the narrower
  // direction.
  const float radius = 0.7f * std::min(std::max(-lo.x, hi.x), std::max(-lo.z, hi.z));
  if (!(top - foot > 0.5f) || !(radius > 0.2f) || !std::isfinite(radius)) return std::nullopt;
  return CrownShape{vec3(at.x, at.y + 0.5f * (foot + top), at.z), radius, top - foot};
}

float Vegetation::steepest_ground(const std::string& mesh_name) {
  // The least up-component of the ground's normal each plant stands on: a trunk grows upright
  // and a rock rests half sunk, neither clings to a cliff. Water plants and the rest: anywhere.
  if (starts_with(mesh_name, "olive") || starts_with(mesh_name, "palm") || starts_with(mesh_name, "cypress") ||
      starts_with(mesh_name, "dead"))
    return TREE_STEEPEST_NY;
  if (starts_with(mesh_name, "bush") || starts_with(mesh_name, "drybush")) return BUSH_STEEPEST_NY;
  if (starts_with(mesh_name, "boulder") || starts_with(mesh_name, "kk_rock")) return ROCK_STEEPEST_NY;
  // A normal's up-component is never below -1, so this limit turns nothing away.
  return -1.0f;
}

// Sets one plant unless the ground is too steep for its kind, judged by ground_ny_, which the
// stage must set first. The result tells the caller whether a collider is wanted; vf stretches the
// height alone.
bool Vegetation::_add(const std::string& mesh_name, float x, float y, float z, float angle, float s, float vf) {
  // The draws for this plant are made all the same, so the rest of the scatter stays as it is.
  if (ground_ny_ < steepest_ground(mesh_name)) return false;
  _add_scaled(mesh_name, x, y, z, angle, vec3(s, s * vf, s));
  return true;
}

// Spans 0.2 m below to 2.8 m above the ground point.
void Vegetation::_trunk(float x, float h, float z, float r) {
  const vec3 c(x, h + 1.3f, z);
  // The plant's ground position is stored beside the shape so that _clear_disc can match the
  // collider to the disc that removes its plant.
  colliders_.push_back({PlantCollider::Shape::Cylinder, c, r, 3.0f, vec2(x, z), trunks_->add_cylinder(c, r, 3.0f)});
}

void Vegetation::_rock_collider(float x, float h, float z, float r) {
  const vec3 c(x, h, z);
  colliders_.push_back({PlantCollider::Shape::Sphere, c, r, 0.0f, vec2(x, z), trunks_->add_sphere(c, r)});
}

// Sets a boulder 45% of the time and otherwise a pack rock, sunk a little into the ground. Only
// boulders with s above 1.4 get a collider: at s = 2 the rock is set 0.6 m down and its sphere has
// radius 2.2.
void Vegetation::_rock(float x, float h, float z, float angle, bool desert) {
  char name[32];
  if (u01(rng_) < 0.45f) {
    float s = uab(rng_, 0.9f, 2.6f);
    if (desert) s *= 1.3f;
    std::snprintf(name, sizeof name, "boulder_%d", draw_mod(rng_, 3));
    const float vf = uab(rng_, 0.7f, 1.1f);
    if (_add(name, x, h - 0.3f * s, z, angle, s, vf) && s > 1.4f) _rock_collider(x, h, z, 1.1f * s);
  } else {
    std::snprintf(name, sizeof name, "kk_rock_single_%c", char('A' + draw_mod(rng_, 5)));
    const float s = uab(rng_, 3.5f, 7.0f);
    const float vf = uab(rng_, 1.0f, 1.6f);
    _add(name, x, h - 0.15f, z, angle, s, vf);
  }
}

void Vegetation::_trees() {
  stage_margin_ = TREE_MARGIN;
  const World& w = *world;
  char name[32];
  constexpr float CELL = 8.0f;
  // 75 cells of 8 m cover -300 to 300, with one candidate at a random spot in each. The jitter
  // avoids visible rows while keeping the plants spread out.
  for (int gz = 0; gz < 75; ++gz) {
    for (int gx = 0; gx < 75; ++gx) {
      const float x = -300.0f + (float(gx) + u01(rng_)) * CELL;
      const float z = -300.0f + (float(gz) + u01(rng_)) * CELL;
      if (std::abs(x) > 285.0f || std::abs(z) > 285.0f) continue;
      const float h = w.get_height(x, z);
      if (h < 0.7f) continue;
      if (w.path_at(x, z) > 0.12f || w.town_at(x, z) > 0.25f) continue;
      if (_excluded(x, z, TREE_MARGIN)) continue;
      const float ny = w.get_normal(x, z).y;
      // Kept for _add, which has no normal of its own to test.
      ground_ny_ = ny;
      const float dry = w.dryness(x, z);
      const float d = 0.5f * float(density_.sample(x, z)) + 0.5f;
      const float ld = w.lake_distance(x, z);
      // Drawn only for candidates that passed the tests above, so a change to the ground, the
      // paths or the exclusions also shifts the draws of the cells that follow.
      const float angle = u01(rng_) * float(TAU);
      // One roll decides the whole cell through rising thresholds: in the dry branch 3.5% become
      // dead trees, the next 12.5% dry bushes and the next 10% rocks, and the rest stay empty.
      const float roll = u01(rng_);

      if (ld > 0.95f && ld < 1.45f && h < 5.0f && roll < 0.28f) {
        std::snprintf(name, sizeof name, "palm_%d", draw_mod(rng_, 3));
        if (_add(name, x, h, z, angle, uab(rng_, 0.85f, 1.15f))) _trunk(x, h, z, 0.3f);
      } else if (dry > 0.55f) {
        if (roll < 0.035f) {
          _add("dead_0", x, h, z, angle, uab(rng_, 0.8f, 1.3f));
        } else if (roll < 0.16f) {
          std::snprintf(name, sizeof name, "drybush_%d", draw_mod(rng_, 2));
          _add(name, x, h - 0.1f, z, angle, uab(rng_, 0.6f, 1.1f));
        } else if (roll < 0.26f) {
          _rock(x, h, z, angle, true);
        }
      } else if (ny < 0.72f) {
        if (roll < 0.2f) {
          const float s = uab(rng_, 1.0f, 2.4f);
          std::snprintf(name, sizeof name, "boulder_%d", draw_mod(rng_, 3));
          const float vf = uab(rng_, 0.6f, 0.9f);
          // On steep ground the boulder is sunk deeper, by 0.55 of its scale, so that its downhill
          // side does not hang in the air.
          _add(name, x, h - 0.55f * s, z, angle, s, vf);
        } else if (roll < 0.3f && h < 60.0f) {
          std::snprintf(name, sizeof name, "cypress_%d", draw_mod(rng_, 2));
          _add(name, x, h - 0.4f, z, angle, uab(rng_, 0.7f, 1.0f));
        }
      } else if (h > 20.0f && roll < 0.18f * (1.0f - dry)) {
        std::snprintf(name, sizeof name, "cypress_%d", draw_mod(rng_, 2));
        if (_add(name, x, h, z, angle, uab(rng_, 0.8f, 1.2f))) _trunk(x, h, z, 0.3f);
      } else if (h > 34.0f) {
        if (roll < 0.22f) {
          std::snprintf(name, sizeof name, "cypress_%d", draw_mod(rng_, 2));
          if (_add(name, x, h - 0.2f, z, angle, uab(rng_, 0.7f, 1.1f))) _trunk(x, h, z, 0.3f);
        } else if (roll < 0.32f) {
          _rock(x, h, z, angle, false);
        }
      } else {
        // Olives gather where the density noise is high and the land is moist. With d = 0.625 and
        // dry = 0.2, p is 0.5 * 0.55 * 0.8 = 0.22: rolls below 0.22 give an olive, below 0.31 a
        // bush and below 0.35 a rock.
        const float p = smoothstep(0.45f, 0.8f, d) * 0.55f * (1.0f - dry);
        if (roll < p) {
          std::snprintf(name, sizeof name, "olive_%d", draw_mod(rng_, 5));
          if (_add(name, x, h - 0.05f, z, angle, uab(rng_, 0.8f, 1.2f))) _trunk(x, h, z, 0.4f);
        } else if (roll < p + 0.09f) {
          std::snprintf(name, sizeof name, "bush_%d", draw_mod(rng_, 3));
          _add(name, x, h - 0.1f, z, angle, uab(rng_, 0.6f, 1.2f));
        } else if (roll < p + 0.13f) {
          _rock(x, h, z, angle, false);
        }
      }
    }
  }
}

void Vegetation::_water_plants() {
  stage_margin_ = WATER_MARGIN;
  // Replaces the value left by the last tree candidate, which has nothing to do with these plants.
  ground_ny_ = 1.0f;
  const World& w = *world;
  char name[32];
  constexpr float CELL = 4.0f;
  for (int gz = 0; gz < 150; ++gz) {
    for (int gx = 0; gx < 150; ++gx) {
      const float x = -300.0f + (float(gx) + u01(rng_)) * CELL;
      const float z = -300.0f + (float(gz) + u01(rng_)) * CELL;
      const float h = w.get_height(x, z);
      if (h > 1.2f || h < -1.6f) continue;
      if (_excluded(x, z, WATER_MARGIN)) continue;
      if (w.town_at(x, z) > 0.3f) continue;
      const float roll = u01(rng_);
      const float angle = u01(rng_) * float(TAU);
      const bool away = w.lake_distance(x, z) > 1.25f;
      // Between -0.5 and -0.35 both kinds are possible: away from the lake a roll of 0.04 gives a
      // lily and 0.1 gives reeds. Lilies are set at a fixed height of 0.03, whatever the depth of
      // the ground.
      if (h < -0.35f && roll < (away ? 0.06f : 0.025f)) {
        std::snprintf(name, sizeof name, "kk_waterlily_%c", char('A' + draw_mod(rng_, 2)));
        _add(name, x, 0.03f, z, angle, uab(rng_, 2.5f, 4.0f));
      } else if (h > -0.5f && h < 0.9f && roll < (away ? 0.22f : 0.06f)) {
        std::snprintf(name, sizeof name, "reeds_%d", draw_mod(rng_, 2));
        _add(name, x, h, z, angle, uab(rng_, 0.8f, 1.3f));
      }
    }
  }
}

void Vegetation::_flush_groups() {
  for (Group& g : groups_) {
    std::shared_ptr<Mesh> m = mesh(g.mesh);
    // A name without a mesh loses its plants here without stopping the build.
    if (!m) continue;
    const bool small = starts_with(g.mesh, "bush") || starts_with(g.mesh, "drybush") || starts_with(g.mesh, "reeds") ||
                       starts_with(g.mesh, "kk_water");
    std::string node_name = g.key;
    for (char& c : node_name)
      if (c == '|') c = '_';
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = m;
    // The transforms have to be in place before the batch is made, since its constructor computes
    // the bounds and spheres from them.
    mm->transforms = std::move(g.xforms);
    mm->changed();
    auto* node = add<PlantBatch>(node_name, mm);
    // Closed shapes: their back faces are never seen, and drawing them costs as much as the front.
    if (m->surfaces.size() == 1 && m->surfaces[0].material == Props::foliage_material() &&
        (starts_with(g.mesh, "olive") || starts_with(g.mesh, "cypress") || starts_with(g.mesh, "bush") ||
         starts_with(g.mesh, "drybush")))
      node->material_override = closed_foliage_material();
    node->cast_shadows = !small;
    node->visibility_range_end_margin = 10.0f;
    _range(node, small ? 140.0f : 330.0f, small ? Kind::small : Kind::tree);
    // The positions were collected in step with the transforms, and _clear_disc depends on entry i
    // of both meaning the same plant.
    placed_.push_back({node, std::move(g.at), g.margin});
  }
  groups_.clear();
  group_index_.clear();
}

Task<void> Vegetation::_grass(LoadProgress progress) {
  const World& w = *world;
  grass_material_ = std::make_shared<Material>("grass");
  grass_material_->set("noise_tex", w.noise_tex);
  grass_material_->cull = CullMode::Disabled;
  std::shared_ptr<Mesh> clump = Props::grass_clump_mesh();
  clump->set_material(grass_material_);

  // An upper limit of 0.62 tries per square unit; the tests below leave fewer clumps.
  const int tries = int(std::trunc(float(GRASS_CHUNK * GRASS_CHUNK) * 0.62f));
  int nodes = 0;
  char name[32];
  for (int cz = 0; cz < 20; ++cz) {
    for (int cx = 0; cx < 20; ++cx) {
      const float x0 = -300.0f + float(GRASS_CHUNK * cx), z0 = -300.0f + float(GRASS_CHUNK * cz);
      auto mm = std::make_shared<MultiMesh>();
      std::vector<vec2> at;
      for (int i = 0; i < tries; ++i) {
        const float x = x0 + u01(rng_) * float(GRASS_CHUNK);
        const float z = z0 + u01(rng_) * float(GRASS_CHUNK);
        const float h = w.get_height(x, z);
        if (h < 1.1f || h > 42.0f) continue;
        const float dry = w.dryness(x, z);
        // The chance of being dropped grows with dryness: 55% at 0.5, and beyond 0.75 no grass at
        // all. The second draw is made only when the first test passes, so the order of the two
        // matters to the layout.
        if (dry > 0.75f || u01(rng_) < 1.1f * dry) continue;
        if (w.path_at(x, z) > 0.3f) continue;
        const float tm = w.town_at(x, z);
        if (tm > 0.2f && u01(rng_) < 1.2f * tm) continue;
        const float ny = w.get_normal(x, z).y;
        if (ny < 0.8f) continue;
        if (_excluded(x, z, GRASS_MARGIN)) continue;
        const float s = uab(rng_, 0.8f, 1.35f);
        const float angle = u01(rng_) * float(TAU);
        const float vf = uab(rng_, 0.8f, 1.3f);
        mm->transforms.push_back(plant_xform(x, h - 0.03f, z, angle, vec3(s, s * vf, s)));
        // Each clump carries the slightly lightened colour of the ground under it. One entry per
        // transform is required, as fill() and _clear_disc ignore the list if the counts differ.
        mm->custom_data.push_back(lightened(w.ground_color(x, z, h, ny), 0.04f));
        at.emplace_back(x, z);
      }
      if (mm->transforms.empty()) continue;
      mm->mesh = clump;
      mm->changed();
      std::snprintf(name, sizeof name, "Grass_%d_%d", cx, cz);
      auto* node = add<PlantBatch>(name, mm);
      node->cast_shadows = false;
      node->visibility_range_end_margin = 8.0f;
      // The middle of the cell, from which process() measures the distance for thinning.
      _range(node, 75.0f, Kind::grass, vec2(x0, z0) + vec2(0.5f * float(GRASS_CHUNK)));
      placed_.push_back({node, std::move(at), GRASS_MARGIN, true});
      // Counts only cells that got grass and gives a frame back after every 40 of them. The
      // progress runs from 0.72 towards 0.86, where the next stage takes over.
      if (++nodes % 40 == 0) {
        if (progress) progress(0.72f + 0.14f * float(cz * 20 + cx) / 400.0f, "Semeando a relva...");
        co_await next_frame();
      }
    }
  }
}

void Vegetation::_flowers() {
  const World& w = *world;
  static const Color PETALS[4] = {rgb(0.86f, 0.14f, 0.14f), rgb(0.97f, 0.96f, 0.92f), rgb(0.98f, 0.82f, 0.22f),
                                  rgb(0.62f, 0.42f, 0.82f)};
  std::shared_ptr<Mesh> meshes[4];
  for (int k = 0; k < 4; ++k) meshes[k] = Props::flower_mesh(PETALS[k]);
  Noise patch(314);
  patch.set_frequency(0.03);

  char name[40];
  for (int cz = 0; cz < 10; ++cz) {
    for (int cx = 0; cx < 10; ++cx) {
      const float x0 = -300.0f + float(FLOWER_CHUNK * cx), z0 = -300.0f + float(FLOWER_CHUNK * cz);
      std::vector<Transform3D> xf[4];
      std::vector<vec2> at[4];
      for (int i = 0; i < 320; ++i) {
        const float x = x0 + u01(rng_) * float(FLOWER_CHUNK);
        const float z = z0 + u01(rng_) * float(FLOWER_CHUNK);
        // The noise is tested first, so flowers stand in patches with bare ground between them.
        if (patch.sample(x, z) < 0.25) continue;
        const float h = w.get_height(x, z);
        if (h < 1.4f || h > 38.0f || w.dryness(x, z) > 0.4f || w.path_at(x, z) > 0.2f || w.town_at(x, z) > 0.3f)
          continue;
        if (_excluded(x, z, FLOWER_MARGIN)) continue;
        // Read at 0.3 of the patch scale, so neighbouring flowers tend to share a colour: a noise
        // of 0.5 gives 3.5, hence kind 3, and 0.65 gives 4.55, which wraps to kind 0. The draw
        // after it turns 45% to kind 0 regardless, mixing that colour into the others.
        int kind = int(std::trunc(std::abs(patch.sample(0.3 * x + 100.0, 0.3 * z)) * 7.0)) % 4;
        if (u01(rng_) < 0.45f) kind = 0;
        const float s = uab(rng_, 0.8f, 1.4f);
        const float angle = u01(rng_) * float(TAU);
        xf[kind].push_back(plant_xform(x, h - 0.02f, z, angle, vec3(s)));
        at[kind].emplace_back(x, z);
      }
      for (int k = 0; k < 4; ++k) {
        if (xf[k].empty()) continue;
        auto mm = std::make_shared<MultiMesh>();
        mm->mesh = meshes[k];
        mm->transforms = std::move(xf[k]);
        mm->changed();
        std::snprintf(name, sizeof name, "Flowers_%d_%d_%d", k, cx, cz);
        auto* node = add<PlantBatch>(name, mm);
        node->cast_shadows = false;
        _range(node, 70.0f, Kind::flower);
        placed_.push_back({node, std::move(at[k]), FLOWER_MARGIN, true});
      }
    }
  }
}

// A disc that arrives after the scatter clears what stands inside it, with each stage's margin,
// and the colliders of the trees and rocks it removes.
void Vegetation::clear_ground_cover(vec2 p, float r) { _clear_disc({p, r}, true); }

// Closes the gaps in each parallel list by moving the kept entries forward, which preserves their
// order. With cover_only set, plants still in groups_, batches not marked as cover and the
// colliders are left alone.
void Vegetation::_clear_disc(const ExclusionDisc& d, bool cover_only) {
  for (Group& g : groups_) {
    if (cover_only) break;
    std::size_t keep = 0;
    for (std::size_t i = 0; i < g.at.size(); ++i) {
      if (d.excludes(g.at[i].x, g.at[i].y, g.margin)) continue;
      g.xforms[keep] = g.xforms[i];
      g.at[keep] = g.at[i];
      ++keep;
    }
    g.xforms.resize(keep);
    g.at.resize(keep);
  }
  for (Placed& p : placed_) {
    PlantBatch* node = p.node.get();
    if (!node || (cover_only && !p.cover)) continue;
    // The full group is edited, not the culled copy, which would lose the change at the next
    // refill.
    MultiMesh& mm = *node->group;
    // Both tests must come before the transforms are resized, since they compare the counts.
    const bool custom = mm.custom_data.size() == mm.transforms.size();
    const bool colors = mm.colors.size() == mm.transforms.size();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < p.at.size(); ++i) {
      if (d.excludes(p.at[i].x, p.at[i].y, p.margin)) continue;
      mm.transforms[keep] = mm.transforms[i];
      if (custom) mm.custom_data[keep] = mm.custom_data[i];
      if (colors) mm.colors[keep] = mm.colors[i];
      p.at[keep] = p.at[i];
      ++keep;
    }
    // A batch the disc does not touch keeps its data and its culling state.
    if (keep == p.at.size()) continue;
    p.at.resize(keep);
    mm.transforms.resize(keep);
    if (custom) mm.custom_data.resize(keep);
    if (colors) mm.colors.resize(keep);
    mm.changed();
    // The spheres and index lists still describe the old instances; this brings them in line
    // before the next culling reads them.
    node->regroup();
    if (keep == 0) node->queue_free();
  }
  // Emptied batches leave the list at once, although their nodes are only queued for freeing.
  std::erase_if(placed_, [](const Placed& p) { return p.node.gone() || p.at.empty(); });
  if (cover_only) return;
  // Matched by the plant's position and the tree margin, the same test that removes the plant, so
  // neither is left without the other. The shape is switched off by its index instead of being
  // taken out of the body.
  std::erase_if(colliders_, [&](const PlantCollider& c) {
    if (!d.excludes(c.plant.x, c.plant.y, TREE_MARGIN)) return false;
    if (trunks_ && c.index >= 0) trunks_->set_shape_disabled(c.index, true);
    return true;
  });
  std::erase_if(crown_colliders_, [&](const PlantCollider& c) {
    if (!d.excludes(c.plant.x, c.plant.y, TREE_MARGIN)) return false;
    if (crowns_ && c.index >= 0) crowns_->set_shape_disabled(c.index, true);
    return true;
  });
}

}  // namespace lum
