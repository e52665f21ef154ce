#pragma once
// The records that a phase's places hand to its director: reach areas, character spots,
// pickups, altar stones, farm plots, a collider handle, and the keyed maps (`nodes`, `groups`)
// that hold whatever the builders want the director to find again.

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/ordered_map.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/object.h"

namespace lum {

class Animal;
class Interactable;
class MeshInstance3D;
class StaticBody3D;

// A disc the hero enters: fires "reach:<id>" on entry; also a quest target of the same id.
struct ReachArea {
  std::string id;
  vec3 center{0.0f};
  float radius = 0.0f;
};

// Where a character stands in a scene and which way it faces (node yaw, 0 faces +z).
struct NpcSpot {
  vec3 pos{0.0f};
  float yaw = 0.0f;
};

// One collider of the places' static body, kept so that a builder or the director can switch
// it on and off later. A handle whose body is gone does nothing.
struct ColliderRef {
  Weak<StaticBody3D> body;
  int index = -1;

  bool valid() const;
  void set_enabled(bool on) const;
  bool enabled() const;
};

// A collectible item: its key, its collected flag ("col_<key>"), the holder on the ground and
// the interactable above it. Phases keep their own extras (a stump node, a scale) in `extra`.
struct PickupEntry {
  std::string key;
  std::string flag;
  Weak<Node3D> node;
  Weak<Node> it;  // the Interactable
  std::map<std::string, std::any> extra;

  Node3D* holder() const { return node.get(); }
};

// A sheep strayed from its flock; brought back once the flag "ovelha_<index>" is set.
struct StraySheepEntry {
  int index = 0;
  Weak<Animal> animal;
  Weak<Interactable> it;  // rides on the sheep
  vec3 home{0.0f};
};

// A cairn spot (Abraham's "marco_<index>", the boundary of Sinai's "limite_<index>"): built once
// its phase's flag for the index is set.
struct MarkerStoneEntry {
  int index = 0;
  Weak<MeshInstance3D> stones;  // the cairn, hidden until built
  Weak<MeshInstance3D> ring;    // the pebbles marking the spot, shown until built
  Weak<Interactable> it;
};

// A spot of a counted task (sealing the hull, a psalm); done once its flag is set.
struct TaskSpotEntry {
  int index = 0;
  Weak<Interactable> it;
};

// One stone of a buildable altar: its mesh instance and its resting place under the altar's
// root, taken from the prop library's record (so a raise never reads a pose mid-fall).
struct AltarStoneNode {
  Weak<MeshInstance3D> mesh;
  vec3 home{0.0f};
};

// One farm plot of a phase's places (Eden's fields, Noah's vines): its index in the row, its root
// on the ground, its named looks and the point the director rewrites at each farming step.
struct PlotEntry {
  int index = 0;
  Weak<Node3D> root;
  std::map<std::string, Weak<MeshInstance3D>> vis;
  Weak<Interactable> it;

  MeshInstance3D* look(const std::string& name) const;
};

// A list inside `groups` (pickups, people, animals).
using LocList = std::vector<std::any>;

// Text-keyed values in insertion order. Nodes are held weakly: a freed node reads as null.
class LocMap {
 public:
  template <class T>
  void set(std::string_view key, T value) {
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Node, std::remove_pointer_t<T>>) {
      map_.set(key, std::any(Weak<Node>(static_cast<Node*>(value))));
    } else if constexpr (std::is_same_v<T, std::vector<Node*>>) {
      std::vector<Weak<Node>> w;
      for (Node* n : value) w.emplace_back(n);
      map_.set(key, std::any(std::move(w)));
    } else {
      map_.set(key, std::any(std::move(value)));
    }
  }
  bool has(std::string_view key) const { return map_.contains(key); }
  bool erase(std::string_view key) { return map_.erase(key); }
  std::size_t size() const { return map_.size(); }
  std::vector<std::string> keys() const { return map_.keys(); }
  void clear() { map_.clear(); }

  const std::any* raw(std::string_view key) const { return map_.find(key); }
  std::any* raw(std::string_view key) { return map_.find(key); }

  // The value stored under the key when it has exactly that type, else null.
  template <class T>
  const T* get(std::string_view key) const {
    const std::any* a = map_.find(key);
    return a ? std::any_cast<T>(a) : nullptr;
  }
  template <class T>
  T* get(std::string_view key) {
    std::any* a = map_.find(key);
    return a ? std::any_cast<T>(a) : nullptr;
  }
  // The node stored under the key, when it is alive and of that class.
  template <class T = Node>
  T* node(std::string_view key) const {
    const Weak<Node>* w = get<Weak<Node>>(key);
    return w ? dynamic_cast<T*>(w->get()) : nullptr;
  }
  // The live nodes of a stored node list, in order.
  template <class T = Node>
  std::vector<T*> node_list(std::string_view key) const {
    std::vector<T*> out;
    if (const auto* l = get<std::vector<Weak<Node>>>(key))
      for (const auto& w : *l)
        if (auto* n = dynamic_cast<T*>(w.get())) out.push_back(n);
    return out;
  }
  // A group's list (null when the key holds none).
  LocList* list(std::string_view key) { return get<LocList>(key); }
  const LocList* list(std::string_view key) const { return get<LocList>(key); }

  const std::vector<OrderedMap<std::any>::Entry>& entries() const { return map_.entries(); }

 private:
  OrderedMap<std::any> map_;
};

// The live node held by a list item (stored as Weak<Node>), or null.
template <class T = Node>
T* item_node(const std::any& a) {
  const Weak<Node>* w = std::any_cast<Weak<Node>>(&a);
  return w ? dynamic_cast<T*>(w->get()) : nullptr;
}

}  // namespace lum
