#pragma once
// The Galilee chapter's places: Nazareth, Cana, Capernaum with the boats, the mount, Bethsaida,
// Gadara, the Jordan with its ford, the desert, the shepherd's hills and the travellers, built
// in three steps of the framework's loading template; and the boat's course across the lake.

#include <memory>
#include <string>
#include <vector>

#include "missions/locations.h"

namespace lum {

class MeshInstance3D;
class NPC;

// One seated group of the crowd at Bethsaida.
struct BreadGroup {
  Weak<Node3D> node;               // "Grupo_<id>" at the ground of the group's centre
  std::vector<Weak<NPC>> members;  // five, in creation order
  Weak<MeshInstance3D> food;       // its bread basket, hidden at build
  int id = 0;                      // 1 to 5
};

// The records of groups "grupos", in id order.
std::vector<BreadGroup> bread_groups_of(const LocMap& groups);

class GalileiaPlaces : public Locations {
 public:
  static constexpr std::uint64_t SEED = 2024;
  static inline const vec3 TITLE_FOCUS{40.0f, 3.0f, -186.0f};

  explicit GalileiaPlaces(std::string name = "Locations") : Locations(std::move(name)) {
    title_focus = TITLE_FOCUS;
  }

  // The mount crowd's rows (radius, people) and the guests' ceiling at Cana.
  static constexpr int MONTE_ROWS[3] = {6, 8, 10};
  static constexpr float MONTE_RADII[3] = {5.5f, 7.7f, 9.9f};
  static constexpr int MAX_GUESTS = 12;

  // The bread groups in id order (empty before the build).
  std::vector<BreadGroup> bread_groups() const;
  // Ford stones placed by the Jordan builder (their points), and the Jordan's search results.
  std::vector<vec3> ford_stones;
  vec3 bank_point{0.0f}, river_point{0.0f};
  vec3 ford_west{0.0f}, ford_east{0.0f};  // ground at the ford's two ends
  int guest_count = 0;
  // The boat at the quay, at its mooring off Gadara, and where the hero steps ashore there.
  vec3 boat_start{0.0f}, boat_end{0.0f}, gadara_landing{0.0f};

 protected:
  BuildPlan _plan() override;

  void _nazare();
  void _cana();
  void _cafarnaum();
  void _monte();
  void _betsaida();
  void _gadara();
  void _jordao();
  void _deserto();
  void _pastor();
  void _travelers();

  Interactable* _point(const std::string& id, const std::string& prompt, const std::string& cond, const vec3& pos,
                       float radius, const std::string& dialogue, const std::string& event, const std::string& anim,
                       const std::vector<std::string>& fx = {}, Node3D* parent = nullptr);
  vec2 _c(const char* id) const;
};

}  // namespace lum
