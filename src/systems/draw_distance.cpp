/*
 * Sets a drawn object's visibility range from its size and the current level. New nodes announced
 * by the tree wait in a queue until a deferred flush handles them, while a level change walks the
 * whole tree through the same handler. Both share one table of measures, which keeps the size and
 * the first shadow flag, so a later level starts from them and not from values already changed.
 */
#include "systems/draw_distance.h"

#include "engine/core/scene_tree.h"
#include "engine/render/particles.h"
#include "engine/render/visual.h"

namespace lum {

float DrawDistance::mult(const std::string& level) {
  if (level == "baixa") return 0.7f;
  if (level == "media") return 1.0f;
  return 0.0f;
}

float DrawDistance::distance_for(float size, const std::string& level) {
  // Bands go from small to large and the first that fits wins: size 2.0 at "baixa" passes over
  // 0.8, fits 2.5 and gets 95 * 0.7 = 66.5 m.
  for (const Band& b : BANDS)
    if (size <= b.limit) return b.distance * mult(level);
  return 0.0f;
}

bool DrawDistance::concerned(const Node* n) {
  return dynamic_cast<const VisualInstance3D*>(n) != nullptr && dynamic_cast<const Particles3D*>(n) == nullptr;
}

DrawDistance::DrawDistance(std::string name) : Node(std::move(name)) {}

DrawDistance::~DrawDistance() = default;

void DrawDistance::enter_tree() {
  if (!in_quality_) {
    in_quality_ = true;
    add_to_group("quality");
  }
  if (!connected_) {
    connected_ = true;
    added_conn_ = tree()->node_added.connect(this, [this](Node* n) {
      if (concerned(n)) _queue(n);
    });
  }
}

void DrawDistance::exit_tree() {
  if (connected_) {
    tree()->node_added.disconnect(added_conn_);
    connected_ = false;
  }
}

void DrawDistance::_queue(Node* n) {
  // Waiting for the end of the frame lets the code that made the object set it up first.
  if (waiting_.empty() && tree()) tree()->call_deferred(this, [this] { _flush(); });
  waiting_.emplace_back(n);
}

void DrawDistance::_flush() {
  std::vector<Weak<Node>> batch;
  // Emptied before the loop, so a node queued during it finds an empty queue and schedules a flush
  // of its own.
  batch.swap(waiting_);
  for (const Weak<Node>& w : batch) {
    Node* n = w.get();
    if (!n || !n->is_inside_tree()) continue;
    if (auto* v = dynamic_cast<VisualInstance3D*>(n)) _handle(v);
  }
}

void DrawDistance::apply_quality(const std::string& level) {
  if (level != "baixa" && level != "media" && level != "alta") return;
  level_ = level;
  std::erase_if(measured_, [](const auto& e) { return e.second.node.gone(); });
  SceneTree* t = tree();
  if (!t) return;
  t->root()->walk([this](Node* n) {
    if (concerned(n)) _handle(static_cast<VisualInstance3D*>(n));
  });
}

float DrawDistance::measured_size(const Node* n) const {
  auto it = measured_.find(n);
  if (it == measured_.end() || !it->second.node.same(n) || it->second.node.gone()) return -1.0f;
  return it->second.size;
}

void DrawDistance::_handle(VisualInstance3D* v) {
  auto it = measured_.find(v);
  // A freed object's address may come back as another object: the handle tells them apart.
  if (it != measured_.end() && it->second.node.get() != v) {
    measured_.erase(it);
    it = measured_.end();
  }
  if (it == measured_.end()) {
    // Tested only before the first measure; afterwards the range found here is the one set below.
    if (v->visibility_range_end > 0.0f) return;
    for (const Node* p = v; p; p = p->parent())
      if (p->is_in_group("sempre_visivel")) return;
    const AABB box = v->local_aabb();
    if (!box.valid || glm::length(box.size()) <= 0.0f) return;
    const mat3& b = v->global_transform().basis;
    const vec3 scale(glm::length(b[0]), glm::length(b[1]), glm::length(b[2]));
    it = measured_.emplace(v, Measure{v, glm::length(box.size() * scale), v->cast_shadows}).first;
  }
  const Measure& m = it->second;
  v->visibility_range_end = distance_for(m.size, level_);
  // "alta" restores the stored flag, so an object that cast no shadow at first does not gain one.
  if (m.size <= SMALL_SHADOW) v->cast_shadows = level_ == "alta" ? m.shadow : false;
}

}  // namespace lum
