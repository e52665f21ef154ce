#pragma once
// VidaNoCampo: the life layer's logic, one 3D node named "Vida" per scene. It lays out the
// market corner near the spawn by seeded draws (the same every time a phase is built), runs the
// visitors and the resident quiz-giver, the life-layer hours and the timed save, turns the
// story's gathering events into bag items, and rebuilds its scene from Game's VidaState.
// Gathering and fishing hang on the hooks marked below; building placement and the structures
// in use are the block so marked (vida_build.cpp).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node3d.h"
#include "engine/core/random.h"
#include "game/game.h"
#include "game/services.h"
#include "vida/vida_build.h"
#include "vida/vida_tables.h"
#include "vida/vida_view.h"

namespace lum {

class World;
class Locations;
class Player;
class SkySystem;
class MissionDirector;
class StaticBody3D;
class MeshInstance3D;
class Mesh;
class Material;
class VidaNPC;
class VidaSpot;
struct CharacterSpec;
class Quail;
class Tween;
struct InputEvent;

class VidaNoCampo : public Node3D, public VidaService, public VidaPlacement {
 public:
  static constexpr double FIRST_VISIT = 50.0;
  static constexpr double VISIT_EVERY_MIN = 140.0;
  static constexpr double VISIT_EVERY_MAX = 200.0;
  static constexpr double VISITOR_PATIENCE = 110.0;
  static constexpr double FIXED_COOLDOWN = 40.0;
  static constexpr double RESPAWN_RES = 120.0;
  // How far past a structure's footprint the grass is cleared when it is built (the grass keeps
  // 0.5 m inside the disc it is cleared from, so this reaches 0.3 m past the footprint).
  static constexpr float GROUND_CLEAR = 0.8f;
  static constexpr double RESPAWN_QUAIL = 60.0;
  static constexpr double FISH_COOLDOWN = 20.0;
  static constexpr double AUTOSAVE = 60.0;
  static constexpr double VISIT_RETRY = 8.0;
  static constexpr double AFTER_QUEST_VISIT = 7.0;
  static constexpr double LEAVE_FREE_AFTER = 20.0;
  // The last search for the hub before the untested point.
  static constexpr float HUB_WIDE_R = 80.0f;

  VidaNoCampo();
  ~VidaNoCampo() override;

  void setup(World* w, Locations* l, Player* p, SkySystem* s, MissionDirector* d, VidaView* vui);

  // --- VidaService
  void apply_state() override;
  void place_cancel() override;
  void set_visitors_enabled(bool on) override { visitors_enabled = on; }
  void set_autosave(bool on) override { autosave = on; }

  // --- building placement: see the structures block below
  void begin_place(const std::string& type) override;
  void place_rotate() override;
  bool place_confirm() override;
  bool is_placing() const override { return !_place_type.empty(); }

  bool spawn_visitor();

  // --- references
  World* world = nullptr;
  Locations* loc = nullptr;
  Player* player = nullptr;
  SkySystem* sky = nullptr;
  MissionDirector* director = nullptr;
  VidaView* ui = nullptr;

  bool visitors_enabled = true;
  bool autosave = true;

  vec3 hub{0.0f};
  bool hub_fallback = false;  // the untested point was taken
  float hub_yaw = 0.0f;
  Node3D* merchant = nullptr;  // a VidaNPC, or the stall's VidaSpot (Eden)
  VidaNPC* fixed_npc = nullptr;
  VidaNPC* visitor = nullptr;
  PhasePeople people;
  StaticBody3D* body = nullptr;
  Node3D* structures = nullptr;
  Node3D* shop_sign = nullptr;  // the floating "Loja" over an unattended stall

  // --- visitor state
  double visit_countdown = FIRST_VISIT;
  double visitor_age = 0.0;
  std::string visitor_state;  // "", "coming", "talking", "leaving"
  VidaPerson visitor_def;
  std::string pending_quest_title;
  double fixed_cooldown = 0.0;
  // Visitors walking away, each freed on arrival or LEAVE_FREE_AFTER after setting off.
  struct Leaving {
    Weak<VidaNPC> npc;
    double age = 0.0;
  };
  std::vector<Leaving> leaving;

  double save_countdown = AUTOSAVE;
  int saves = 0;  // timed and event saves asked of Game (tests read it)

  struct AvoidDisc {
    vec3 p;
    float r;
  };
  std::vector<AvoidDisc> avoid;

  // --- layout
  void _collect_avoid();
  bool _clear_of_avoid(const vec3& p, float r) const;
  bool _flat_dry(const vec3& p, float r, float min_h = 0.45f, float max_drop = 0.9f) const;
  std::optional<vec3> _find_spot(const vec3& center, float r0, float r1, float clear_r, int tries = 240);
  void _reserve(const vec3& p, float r);
  void _build_hub();
  VidaNPC* _make_npc(const std::string& key, const std::string& display, const std::string& spec_kind,
                     const vec3& pos, float yaw, const std::string& sign = "");
  CharacterSpec _spec(const std::string& kind);

  // --- visitors and the resident quiz-giver
  void _talk_fixed(VidaNPC* n);
  void _talk_visitor(VidaNPC* n);
  void _visitor_leave();
  bool _can_spawn_visitor() const;
  void _walk_visitor_to_player();
  // Where a visitor coming up stops: 2.2 m from the hero on the side of the camera's view that
  // the visitor comes from, a little ahead, so that it stands beside the hero, not between the
  // camera and the hero.
  static vec3 visitor_goal(const vec3& visitor, const vec3& hero, float camera_yaw);
  // Whether a visitor stands between the camera (behind the hero) and the hero.
  static bool visitor_in_the_way(const vec3& visitor, const vec3& hero, float camera_yaw);
  void _update_visitor(double delta);
  void _on_quest_completed(const std::string& id);
  std::vector<QuizItem> _round(const std::vector<std::string>& cats);

  // --- the rest of the frame
  void _advance_hours(double h);
  void _on_event(const std::string& ev);
  void _save();

  // ================================================================ gathering, quails and fishing
  // (vida_gather.cpp) Dead trees and stone heaps, quail flocks and fishing posts, laid out right
  // after the hub with the seeded generator; each has a spot and a cooldown.
  struct ResourceEntry {
    std::string kind;  // "lenha" or "pedras"
    Node3D* root = nullptr;
    MeshInstance3D* full = nullptr;   // shown while it can be used
    MeshInstance3D* empty = nullptr;  // shown while it regrows
    double timer = 0.0;               // seconds until it can be used again
    VidaSpot* spot = nullptr;
    StaticBody3D* trunk = nullptr;    // a tree's: takes clicks while the tree stands
  };
  struct QuailEntry {
    Quail* node = nullptr;
    double timer = 0.0;  // seconds until a caught bird returns; 0 while free
    VidaSpot* spot = nullptr;  // a child of the bird
  };
  struct FishSpotEntry {
    Node3D* root = nullptr;
    MeshInstance3D* ripple = nullptr;
    double timer = 0.0;  // seconds until the post can be fished again
    VidaSpot* spot = nullptr;
    std::shared_ptr<Tween> ripple_tween;  // the rings of the last cast
  };
  // A found fishing post: its ground point and the water point its net reaches for.
  struct FishPost {
    vec3 ground;
    vec3 water;
  };
  static constexpr int RESOURCES_EACH = 5;
  static constexpr int FLOCKS = 3;
  static constexpr int FLOCK_SIZE = 4;
  static constexpr int FISH_POSTS = 3;
  static constexpr int FISH_DRAWS = 4000;
  static constexpr int FISH_NEAR_DRAWS = 1500;
  static constexpr float FISH_NEAR_R = 160.0f;
  static constexpr float FISH_FAR_R = 420.0f;
  static constexpr float FISH_APART = 25.0f;
  static constexpr float SHORE_MIN = 0.15f;
  static constexpr float SHORE_MAX = 1.6f;
  static constexpr float FISH_DEEP = -0.6f;

  std::vector<ResourceEntry> resources;
  std::vector<QuailEntry> quails;
  std::vector<FishSpotEntry> fish_spots;

  // The resources, the flocks and the posts, in this order.
  void _build_gathering();
  void _build_resources();
  void _build_quails();
  void _build_fish_spots();
  // The post search alone, with the controller's generator.
  std::vector<FishPost> _find_fish_posts();

  std::string _res_prompt(const ResourceEntry& r) const;
  void _use_resource(ResourceEntry& r);
  std::string _quail_prompt() const;
  void _catch_quail(QuailEntry& e);
  std::string _fish_prompt(const FishSpotEntry& e) const;
  void _fish(FishSpotEntry& e);
  // The cast's outcome for a roll in [0, 1): the number of fish.
  static int fish_for_roll(double r);
  void _update_respawns(double delta);
  // The roll of a cast, uniform in [0, 1) (a seam: tests give their own).
  virtual double _fish_roll();
  // ================================================================ end of gathering

  void process(double dt) override;

  Rng& rng() { return rng_; }

  // ================================================================ building placement and
  // structures in use (vida_build.cpp)
  static constexpr double PLACE_RELEASE = 0.15;
  static constexpr Color GHOST_OK{0.4f, 1.0f, 0.5f, 0.45f};
  static constexpr Color GHOST_BAD{1.0f, 0.35f, 0.3f, 0.45f};
  static constexpr float GHOST_THROUGH_ALPHA = 0.25f;
  static constexpr Color FIRE_LIGHT{1.0f, 0.65f, 0.3f, 1.0f};
  static constexpr float FIRE_RANGE = 7.0f;
  static constexpr float FIRE_ENERGY = 1.4f;
  static constexpr double REST_TO = 6.5;

  // The built list: every structure standing in the scene, in the order built.
  std::vector<std::unique_ptr<BuildEntry>> _built;
  bool _place_ok = false;
  float _place_rot = 0.0f;
  Node3D* _ghost = nullptr;
  MeshInstance3D* _ghost_mesh = nullptr;
  std::shared_ptr<Material> _ghost_mat;
  std::shared_ptr<Material> _ghost_through_mat;  // the copy seen through grass
  bool _resting = false;  // from the first fade until the screen is back

  const std::string& place_type() const { return _place_type; }
  vec3 _place_position() const;
  std::string _placement_problem(const vec3& p) const;
  void _update_ghost();
  // The record as it is saved: position to 0.01 m, rotation in [0, 2pi) to 0.001 rad.
  static BuildRecord _make_record(const std::string& type, const vec3& p, double rot);

  static StructureMesh _structure_mesh(const std::string& type);
  // Makes the structure of a record of the state's builds; null for a record outside it or of
  // an unknown type.
  BuildEntry* _spawn_build(BuildRecord& data);
  BuildEntry* _entry(std::uint64_t id) const;
  // An action-panel callback on the structure of `id`: it finds the structure again by id when
  // chosen, so one taken down meanwhile does nothing.
  std::function<void()> _on_entry(std::uint64_t id, std::function<void(VidaNoCampo&, BuildEntry*)> fn);
  std::string _build_prompt(BuildEntry* e) const;
  void _use_build(BuildEntry* e);
  std::string _plot_text(BuildEntry* e) const;
  void _plot_options(BuildEntry* e, std::vector<ActionOption>& options);
  bool _near_well(const vec3& p) const;
  void _refresh_plot(BuildEntry* e);
  void _plow(BuildEntry* e);
  void _plant(BuildEntry* e, const std::string& seed_id);
  void _water(BuildEntry* e);
  void _harvest(BuildEntry* e);
  void _cook(const std::string& src, int n, const std::string& out);
  void _rest();
  void _pray();
  void _demolish(BuildEntry* e);
  void _advance_crops(double hours);
  // The standing campfires' lights (the bench and tests read them).
  std::vector<OmniLight3D*> fire_lights() const;

 protected:
  // Whether the hero stands on the floor (a seam for headless scenes without collision).
  virtual bool _hero_on_floor() const;

  // --- building placement and structures in use, continued (vida_build.cpp)
  void _free_builds();
  void _attach_place_input();
  bool _place_input(const InputEvent& ev);
  Task<void> _rest_run(double skip);
  void _hero_anim(const std::string& anim);
  std::uint64_t _next_build_id = 1;
  std::string _place_type;
  double _place_release = 0.0;
  // ================================================================ end of the building block

 private:
  Rng rng_;
};

}  // namespace lum
