#pragma once
// The hero the user steers: a character body with a third-person camera on a spring arm,
// walking, running and jumping by keys and stick, click-to-move with its ground marker and
// hover cursor, the interaction scan and its locks, water, prayer, seats and teleporting.

#include <cstdint>
#include <optional>
#include <string>

#include "actors/character_spec.h"
#include "engine/core/signal.h"
#include "engine/input/input.h"
#include "engine/physics/character_body.h"
#include "engine/render/camera.h"

namespace lum {

class CharacterModel;
class InteractionTarget;
class MeshInstance3D;
class OmniLight3D;
class SkySystem;
class World;

// A camera arm: it reaches from its node backwards along +z, sweeps a sphere against the
// mask (ignoring one body) and pulls its children in to the hit, `margin` short.
class SpringArm3D : public Node3D {
 public:
  explicit SpringArm3D(std::string name = "SpringArm") : Node3D(std::move(name)) {}

  float spring_length = 6.5f;
  float margin = 0.3f;
  float probe_radius = 0.25f;
  std::uint32_t mask = 1;
  // Colliders that hold the arm off only from `soft_reach` on (tree crowns): one nearer, over
  // the hero's head, would fold the camera into his head; the arm passes through it instead.
  std::uint32_t soft_mask = 0;
  float soft_reach = 2.2f;
  Weak<CollisionObject3D> exclude;

  // Sweeps now and places every Node3D child at the reach found.
  void update();
  float hit_length() const { return hit_length_; }

 private:
  float hit_length_ = 6.5f;
};

// The hero's camera: a camera whose sideways offset (the storm's shake) shifts it along its own
// x axis after the arm has placed it.
class PlayerCamera : public Camera3D {
 public:
  explicit PlayerCamera(std::string name = "Camera") : Camera3D(std::move(name)) {}
  float h_offset = 0.0f;
};

class Player : public CharacterBody3D {
 public:
  // --- movement (metres, seconds, metres per second)
  static constexpr float WALK = 4.3f;
  static constexpr float RUN = 7.8f;
  static constexpr float JUMP = 7.0f;
  static constexpr float GRAVITY = 22.0f;
  static constexpr float ACCEL = 12.0f;
  static constexpr float COYOTE_TIME = 0.12f;
  static constexpr float JUMP_BUFFER = 0.15f;
  static constexpr float CLICK_RAY_LENGTH = 260.0f;
  // The hero's figure fades while the camera is nearer its head (the pivot) than this, and is
  // gone at the second distance: the head is large, and from closer it fills the view.
  // How high over the ground or the water the camera always stays: over the grass, which
  // would hide the hero from a camera pushed down a slope.
  static constexpr float CAMERA_CLEARANCE = 1.0f;
  static constexpr float CAMERA_FADE_START = 1.6f;
  static constexpr float CAMERA_FADE_FULL = 1.1f;
  static constexpr float PITCH_MIN = -1.25f;
  static constexpr float PITCH_MAX = 0.45f;
  static constexpr float ZOOM_MIN = 2.5f;
  static constexpr float ZOOM_MAX = 12.0f;
  static constexpr float SCAN_INTERVAL = 0.12f;
  // How long after a dialogue or menu lets go the interact key stays idle.
  static constexpr float UNLOCK_GRACE = 0.3f;
  static constexpr float PRAYER_EVENT_TIME = 3.0f;
  // After the widgets (20) and the interface's late pass in the input chain.
  static constexpr int INPUT_ORDER = 40;

  explicit Player(std::string name = "Player");
  ~Player() override;

  // --- rig and scene (set by the root scene before the body enters it)
  CharacterModel* model = nullptr;
  Node3D* pivot = nullptr;
  SpringArm3D* spring = nullptr;
  PlayerCamera* camera = nullptr;
  Weak<World> world;
  Weak<SkySystem> sky;

  // --- camera (yaw 0 looks along -z)
  float yaw = 0.0f;
  float pitch = -0.32f;
  // The pitch the camera looks at: the player's, lowered toward the level under a low roof.
  float view_pitch() const;
  // An arm shorter than this has folded into the hero; the level the view lowers to then.
  static constexpr float SHORT_ARM = 2.2f;
  static constexpr float LOW_ROOF_PITCH = -0.04f;
  float zoom = 6.5f;

  // --- click-to-move
  vec3 move_target{0.0f};
  bool has_move_target = false;
  Weak<Node3D> move_target_node;
  bool move_run = false;
  MeshInstance3D* marker = nullptr;
  bool _hovering = false;

  // --- hero state
  std::string hero_name = "Jesus";
  bool night_aura = true;
  bool praying = false;
  // Ends a prayer now: the clock back to its pace and the glow off.
  void end_prayer() {
    if (praying) prayer_step(0.0, false);
  }
  Weak<Node3D> seated_on;
  std::string seat_anim = "Sit_Floor_Idle";
  bool cinematic = false;
  Weak<Node3D> interact_target;
  OmniLight3D* aura = nullptr;

  Signal<Node3D*> interact_target_changed;

  // --- operations
  void queue_jump();
  bool is_running() const;
  void _click_at(vec2 screen, bool run, bool hold = false);
  void _cancel_move();
  // Walks to a ground point as a click there would, without the marker (scripted walks).
  void walk_to(const vec3& point, bool run);
  void _set_hover(bool on);

  // Interaction is locked while play is not running, in dialogues, menus, building placement
  // and cut-scenes.
  bool interaction_locked() const;
  // Moving, jumping and praying are locked like interaction, except that placement leaves
  // them free (the hero walks to choose a building spot), and also while seated.
  bool controls_locked() const;
  void interact_now();
  void _scan_interactables();
  void teleport(const vec3& pos, std::optional<float> face_yaw = std::nullopt);
  void focus_camera(const vec3& point);
  // A dialogue's camera: focused on a point beside the speaker, SPEAKER_SIDE off the line from
  // the hero (on the side nearer the current yaw), so the hero does not stand in front of it.
  void focus_on_speaker(const vec3& speaker);
  static constexpr float SPEAKER_SIDE = 0.6f;
  void sit_on(Node3D* seat, const std::string& anim = "Sit_Floor_Idle");
  void stand_up(const vec3& pos);
  void set_character(const CharacterSpec& look, const std::string& name);
  // Seated from sit_on until stand_up, also when the seat has gone meanwhile.
  bool is_seated() const { return seated_; }

  // Mouse, wheel and key events that the interface left (the input chain calls it); true when
  // the event was used.
  bool handle_input(const InputEvent& ev);

  // The screen size the click ray works in (the input hub's, else 1280 x 720).
  vec2 viewport_size() const;
  // The interaction target under a ray hit, or none (the click's and the hover's picking).
  InteractionTarget* pick_at(const vec3& point, CollisionObject3D* body) const;
  // With the ray's start: a target the ray passes through (an animal, a sheaf: things the ray
  // does not stop at) is picked too when nothing lies near the point the ray struck; and a
  // character the ray passes right through before the one it struck is picked instead of it.
  InteractionTarget* pick_at(const vec3& point, CollisionObject3D* body, const vec3& from) const;
  // The group of floating quest markers: a click whose ray passes through one walks to the
  // ground point under it, not to the ground far behind.
  static constexpr const char* MARKER_GROUP = "marcador_missao";
  // The ground point of the marker the ray from `from` to `point` passes through first, if any.
  std::optional<vec3> marker_at(const vec3& point, const vec3& from) const;
  float prayer_time() const { return prayer_time_; }
  const vec3& last_safe_point() const { return safe_point_; }

  void ready() override;
  void exit_tree() override;
  void physics_process(double dt) override;

 private:
  // Whether a character other than the hero and the speaker stands in or just before a camera
  // at this yaw, in its view of the two.
  bool _someone_before_camera(double cam_yaw, const vec3& speaker) const;
  struct ClickHit {
    vec3 point{0.0f};
    CollisionObject3D* body = nullptr;
    vec3 from{0.0f};  // where the ray started
  };
  std::optional<ClickHit> click_ray(vec2 screen) const;
  void click_update(double dt);
  vec3 steer(double dt);
  void arrive();
  void interact_with(InteractionTarget* t);
  void seat_step(double dt);
  void prayer_step(double dt, bool wish);

  void animate(double dt, float hs);
  void camera_update(double dt);
  void scan_and_key(double dt);
  void place_pivot(const vec3& p);
  void _flatten_under_roof(double dt);
  float terrain_at(const vec3& p) const;
  bool walks_on_water() const;
  void end_drag();
  void attach_input();

  float coyote_ = 0.0f;
  float jump_timer_ = 0.0f;
  float air_time_ = 0.0f;
  float anim_lock_ = 0.0f;
  bool was_on_floor_ = false;
  bool seated_ = false;
  float scan_timer_ = 0.0f;
  float unlock_grace_ = 0.0f;
  float prayer_time_ = 0.0f;
  bool prayer_emitted_ = false;
  vec3 safe_point_{0.0f};
  vec3 pivot_pos_{0.0f};
  float flatten_ = 0.0f;  // 0: the player's pitch; 1: level under a low roof

  // click-to-move
  std::optional<vec2> pending_click_;
  bool pending_run_ = false;
  bool left_held_ = false;
  float hold_timer_ = 0.0f;
  float stuck_timer_ = 0.0f;
  bool dragging_ = false;
  vec2 drag_from_{0.0f};
  float hover_timer_ = 0.0f;
  vec3 marker_pos_{0.0f};
  float marker_turn_ = 0.0f;
  double clock_ms_ = 0.0;

  ConsumerId consumer_ = 0;
  Weak<Input> input_;
};

}  // namespace lum
