#pragma once
// The Galilee chapter's director: it turns the nine quests' progress into the scene of the
// Galilee places (Mary's place, the table, the baptism, the desert's gloom, the fishermen who
// follow, the jars and the wine, the fed crowd, the lost sheep) and runs the boat crossing with
// its storm. Everything is rebuilt from Game's state by apply_state, which may run twice.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "missions/mission_director.h"

namespace lum {

class GalileiaPlaces;
class MeshInstance3D;
class NPC;
class Sheep;

class GalileiaDirector : public MissionDirector {
 public:
  static inline const std::array<std::string, 4> FOLLOWER_ORDER = {"pedro", "andre", "tiago", "joao_ap"};
  static constexpr double CROSSING_TIME = 55.0;
  static constexpr double STORM_AT = 0.42;
  static constexpr float ARC_OFFSET = 12.0f;
  static constexpr double BAPTISM_VOICE_DELAY = 4.2;
  static constexpr double PANIC_DELAY = 1.5;
  static constexpr double TEMPTATION_DELAY = 1.5;
  // How long the seated followers' cheer after the calm is left to play.
  static constexpr double CHEER_TIME = 2.0;
  static inline const Color WINE{0.45f, 0.05f, 0.12f, 1.0f};
  static inline const Color WATER{0.35f, 0.6f, 0.72f, 1.0f};

  explicit GalileiaDirector(std::string name = "Director");

  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;
  // "sailing", "storm", "calm" or "arriving" while the boat crosses, else empty.
  std::string boat_state() const override { return _boat_state; }

  // The boat's course point at progress t (an arc 12 m off the chord at half way).
  static vec3 course_point(const vec3& a, const vec3& b, double t);
  // The seated followers' pose for the storm value s, or "" while their cheer plays.
  static std::string seated_anim(float storm, bool cheering);
  // Where the i-th seated follower stands after the landing (before the terrain height).
  static vec3 landing_spot(const vec3& landing, int i);

  double boat_t() const { return _boat_t; }
  // Moves the crossing on (the walk-through skips most of it).
  void _set_boat_t(double t) { _boat_t = t; }
  // Points the desert's quest target at the ford while the hero has the river yet to cross.
  void _aim_at_ford();
  const std::vector<std::pair<Weak<NPC>, Weak<Node3D>>>& boat_seated() const { return _boat_seated; }
  Node3D* dove() const { return _dove.get(); }
  MeshInstance3D* heaven_beam() const { return _heaven_beam.get(); }
  double cheer_left() const { return _cheer_left; }
  bool sheep_ashore() const { return _sheep_ashore; }

  // Pieces of the scene, also used by the hooks.
  void place_maria();
  void refresh_jars();
  void refresh_groups();
  void move_multitude_target();
  void calm_storm();

 protected:
  // The boat's course, from the Galilee places (zero on other places).
  struct Course {
    vec3 start{0.0f}, end{0.0f}, landing{0.0f};
  };
  GalileiaPlaces* _places() const;
  Course _course() const;
  void _after_trip(const vec3& at) override;
  void _feed_group();

  void _start_baptism();
  void _end_baptism();
  void _turn_to_wine();
  void _request_later(double seconds, const std::string& dialogue, bool drop_after_calm = false);
  Task<void> _start_boat();
  Task<void> _arrive();
  void _boat_frame(double dt);
  void _return_sheep();
  Sheep* _sheep() const;

  std::string _boat_state;
  std::vector<std::pair<Weak<NPC>, Weak<Node3D>>> _boat_seated;
  Weak<Node3D> _dove;
  Weak<MeshInstance3D> _heaven_beam;
  double _boat_t = 0.0;
  double _cheer_left = 0.0;
  bool _sheep_ashore = false;
  float _boat_yaw = 0.0f;
  Rng _shake = Rng::from_entropy();
};

}  // namespace lum
