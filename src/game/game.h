#pragma once
// Game: the one game-wide state object. Created before the first scene, it lives
// until exit and survives every scene reload (a SceneTree singleton). It owns the
// story state (quests, flags, teachings, virtues, tracking), the selected phase and
// hero, the settings, the life layer's state and the quiz counters, interprets the
// content (quest engine, conditions, effects, dialogue choice, text filling), writes
// the settings file and the phase saves, and is the hub of notification: every
// change is announced through its signals, delivered at once, in connection order.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/content.h"
#include "data/ordered_map.h"
#include "data/phases.h"
#include "data/vida_data.h"
#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/node3d.h"
#include "engine/core/object.h"
#include "engine/core/options.h"
#include "engine/core/random.h"
#include "engine/core/signal.h"
#include "engine/io/json_fwd.h"
#include "game/services.h"

namespace lum {

class ActionMap;
class SceneTree;
struct InputActionDef;  // game/input_actions.h

struct QuestState {
  int stage = 0;                      // current stage; the number of stages once done
  std::map<std::string, int> counts;  // event text -> occurrences during the current stage
  bool done = false;                  // state "done", else "active"
  const char* state() const { return done ? "done" : "active"; }
  bool operator==(const QuestState&) const = default;
};

struct TaskProgress {
  std::string text;  // filled
  std::string event;
  int have = 0;  // capped at need
  int need = 1;
  bool done = false;
};

struct ChecklistItem {
  std::string text;   // filled
  std::string state;  // "done", "current" or "todo"
  int have = 0;
  int need = 1;
};

// One structure the player placed; its fields belong to the life layer. A plot's
// fields are present on plots only. Members the game does not know come back from
// a save as they were written.
struct BuildRecord {
  std::string type;
  double x = 0.0;
  double z = 0.0;
  double rot = 0.0;
  std::optional<std::string> state;
  std::optional<double> growth;
  std::optional<std::string> crop;
  std::optional<bool> watered;
  std::vector<std::pair<std::string, std::string>> extra;  // member name -> its JSON text
  bool operator==(const BuildRecord&) const = default;
};

// The life layer's state in one phase.
struct VidaState {
  // Purse and bag counts stay within what a JSON reader gives back exactly (2^53).
  static constexpr int64_t MAX_AMOUNT = int64_t{1} << 53;
  int64_t coins = VidaData::START_COINS;
  OrderedMap<int64_t> inv;  // item id -> count above 0, in the order first added
  std::vector<BuildRecord> builds;
  double hours = 0.0;
  int64_t altar_day = -1;
  int64_t prayer = 0;
  bool operator==(const VidaState&) const = default;
};

struct QuizStats {
  int64_t correct = 0;
  int64_t answered = 0;
  std::vector<int64_t> seen;             // question ids answered right, each once
  std::map<std::string, int64_t> cats;   // category -> right answers
  bool operator==(const QuizStats&) const = default;
};

// Left for the next scene by start_phase; mode "new" or "continue".
struct PendingRequest {
  std::string mode;
  std::string hero;
  bool empty() const { return mode.empty(); }
};

class Game : public Node {
 public:
  struct Config {
    std::filesystem::path user_dir;      // settings and saves; empty: the user data folder
    std::filesystem::path content_root;  // phase content folders; empty: content_root()
  };

  explicit Game(const Options& options = {}, Config config = {});
  ~Game() override;

  // The live Game, or null.
  static Game* get();
  // Creates the Game as a singleton of the tree.
  static Game* install(SceneTree& tree, const Options& options = {}, Config config = {});

  // Asks a node for an optional service; null when it does not offer it.
  template <class S, class N>
  static S* service(const Weak<N>& node) {
    return dynamic_cast<S*>(node.get());
  }
  template <class S>
  S* ui_service() const {
    return service<S>(ui);
  }

  // ---------------------------------------------------------------- constants
  static constexpr std::array<const char*, 3> VIRTUES = {"fe", "compaixao", "sabedoria"};
  static std::string virtue_name(std::string_view id);  // "Fé", "Compaixão", "Sabedoria"
  // QUALITY_ORDER with the QUALITY_NAMES labels.
  static const std::vector<std::pair<std::string, std::string>>& quality_names();
  static constexpr float DEAD_ZONE = 0.25f;
  // The table's rows are defined in game/input_actions.h.
  static const std::vector<InputActionDef>& input_actions();
  // Keyboard phrase -> touch phrase, in replacement order.
  static const std::vector<std::pair<std::string, std::string>>& touch_phrases();
  static constexpr const char* SETTINGS_FILE = "configuracoes.cfg";
  // The ranges of the options' sliders; the settings file is held to them on loading.
  static constexpr double MOUSE_SENS_MIN = 0.0008, MOUSE_SENS_MAX = 0.006;
  static constexpr double TOUCH_SENS_MIN = 0.002, TOUCH_SENS_MAX = 0.012;
  static constexpr double BUTTON_SCALE_MIN = 0.8, BUTTON_SCALE_MAX = 1.4;
  static constexpr int SAVE_VERSION = 2;
  // Set when the last quest asks for the end card, cleared once the card shows: a game left
  // in between shows the card on Continue.
  static constexpr const char* END_CARD_FLAG = "cartao_final_pendente";
  // Saves are small; a larger file is damaged and is not read.
  static constexpr std::size_t MAX_SAVE_BYTES = std::size_t{8} << 20;
  // A save nests a few levels (the life layer's records a few more); a deeper one is
  // damaged, and copying it would run out of stack.
  static constexpr std::size_t MAX_SAVE_NESTING = 64;

  // ---------------------------------------------------------------- signals
  Signal<std::string> quest_started;              // id
  Signal<std::string, int> quest_stage_changed;   // id, stage
  Signal<std::string> quest_completed;            // id
  Signal<std::string> teaching_unlocked;          // id
  Signal<> virtues_changed;
  Signal<> flags_changed;
  Signal<std::string, std::string> notify;        // text, kind
  Signal<std::string> event_emitted;              // event
  Signal<std::string, std::string> action_requested;  // action, argument
  Signal<std::string, Node*> dialogue_requested;  // dialogue id, speaker (or null)
  Signal<> vida_changed;

  // ---------------------------------------------------------------- story state (saved)
  OrderedMap<QuestState> quests;  // in order of starting (after a load, the save's order)
  OrderedMap<bool> flags;
  std::vector<std::string> teachings;
  OrderedMap<int> virtues;  // fe, compaixao, sabedoria
  std::string tracked;

  // ---------------------------------------------------------------- phase state
  std::string phase = "eden";
  std::string hero = "adao";
  PendingRequest pending;
  OrderedMap<Weak<Node3D>> targets;

  // The selected phase's content.
  const PhaseContent& content() const { return *content_; }
  const OrderedMap<QuestDef>& quest_defs() const { return content_->quests; }
  const std::vector<std::string>& quest_order() const { return content_->order; }
  const std::string& first_quest() const { return content_->first_quest; }
  const OrderedMap<Dialogue>& dialogues() const { return content_->dialogues; }
  const OrderedMap<std::vector<DialogueRule>>& dialogue_rules() const { return content_->rules; }
  const OrderedMap<TeachingDef>& teaching_defs() const { return content_->teachings; }
  // Replaces a phase's content (tests, tools); takes effect at the next set_phase of it.
  void set_phase_content(const std::string& phase_id, PhaseContent content);

  // ---------------------------------------------------------------- scene references
  Weak<Node3D> player;
  Weak<Node> world, sky, ui, director;

  // ---------------------------------------------------------------- run state
  bool playing = false;
  bool in_dialogue = false;
  bool menu_open = false;
  bool placing = false;
  bool autosave = true;

  // ---------------------------------------------------------------- settings
  bool click_to_move = true;
  bool always_run = false;
  double mouse_sens = 0.0028;
  double touch_sens = 0.0055;
  double touch_scale = 1.0;
  std::string quality = "auto";
  std::string quality_level;  // in force; not saved
  bool touch_mode = false;
  std::string last_phase;
  std::vector<std::string> phases_done;
  VidaState vida;
  QuizStats quiz_stats;
  // What the input hub was told last.
  bool mouse_captured = false;

  // ---------------------------------------------------------------- phase and hero
  void set_phase(const std::string& id);
  const PhaseInfo& phase_info(std::string_view id = {}) const;
  std::string hero_name() const;
  std::string partner_id() const;
  std::string partner_name() const;
  // The look of the hero played (a name in the character catalogue).
  std::string hero_look() const;
  // Switches phase or hero by a scene reload at the end of the frame.
  void start_phase(const std::string& id, const std::string& mode, const std::string& hero_id = {});
  // The pending request, emptied.
  PendingRequest take_pending();
  // Play stops (return to the title screen): timed stage dialogues of this play never fire.
  void end_play();

  // ---------------------------------------------------------------- quests
  void new_game();
  void reset_state();
  const QuestDef* quest_def(std::string_view id) const;  // null when undefined
  void start_quest(const std::string& id);
  void emit_event(const std::string& ev);
  void advance_quest(const std::string& id);
  void complete_quest(const std::string& id);
  // Null when the quest is not active or its stage is past the last.
  const QuestStage* current_stage(std::string_view id) const;
  std::vector<TaskProgress> stage_tasks(std::string_view id) const;
  std::string stage_progress_text(std::string_view id) const;
  std::vector<ChecklistItem> quest_checklist(std::string_view id) const;
  std::vector<std::string> active_quests() const;
  std::vector<std::string> completed_quests() const;
  bool is_active(std::string_view id) const;
  bool is_done(std::string_view id) const;
  int stage_of(std::string_view id) const;  // -1 when never started

  // ---------------------------------------------------------------- flags, virtues, teachings
  void set_flag(const std::string& f, bool value = true);
  bool has_flag(std::string_view f) const;
  int virtue(std::string_view v) const;
  void add_virtue(const std::string& v, int amount);
  void unlock_teaching(const std::string& t);

  // ---------------------------------------------------------------- quest targets
  void register_target(const std::string& id, Node3D* node);
  std::optional<vec3> target_position(std::string_view id) const;
  std::optional<vec3> tracked_target() const;

  // ---------------------------------------------------------------- conditions, effects, dialogues, texts
  bool check(std::string_view cond) const;
  bool task_needed(std::string_view id, std::string_view ev) const;
  void apply_effects(const std::vector<std::string>& fx);
  std::string dialogue_for(std::string_view npc_id);
  void request_dialogue(const std::string& dialogue_id, Node* speaker = nullptr);
  // A dialogue id that the phase lacks is told on stderr the first time it is asked for;
  // true that first time.
  static bool note_missing_dialogue(std::string_view phase, std::string_view dialogue_id);
  std::string fill_text(std::string_view s) const;
  std::string touch_text(std::string_view s) const;
  // The tracked quest's open tasks, or "explorar esta terra".
  std::string objective_text() const;
  // A dialogue line's text: "{objetivo}" replaced, then filled.
  std::string fill_dialogue_text(std::string_view s) const;
  // Seeds the random choice of "a|b" rules (tests).
  void seed_random(uint64_t seed) { rng_.seed(seed); }

  // ---------------------------------------------------------------- settings, input, quality
  std::filesystem::path settings_path() const;
  void load_settings();
  bool save_settings() const;
  // Adds the game's actions to the map; one that the map already holds keeps its own bindings.
  static void register_input_actions(ActionMap& map);
  void capture_mouse();
  void set_always_run(bool on);
  void set_quality(const std::string& q);
  void apply_saved_quality();
  void apply_quality(const std::string& level);
  bool probe_decided() const { return probe_decided_; }
  // The platform name ("linux", "android", "ios", "web_android", ...), settable for tests.
  static std::string platform();
  static void set_platform(std::string name);
  static bool is_mobile();
  // True when "--touch" is given or the platform is mobile.
  static bool wants_touch(const Options& options);

  // ---------------------------------------------------------------- saves
  std::filesystem::path save_path(std::string_view id = {}) const;
  bool has_save(std::string_view id = {}) const;
  // The PhaseSave record of the current state (engine/io/json.h to use it).
  Json save_record() const;
  // Writes the phase save while playing; true only when the file was written.
  bool save_game();
  // The record read (empty when there is no usable save, and then nothing changes).
  Json load_game();
  std::string saved_hero(std::string_view id = {}) const;
  // The hero a Continue of the phase plays: the save's when the phase offers it, else the
  // phase's first (as load_game settles it).
  std::string continue_hero(std::string_view id = {}) const;
  std::string continue_phase() const;
  // True when the last played phase has a save file that cannot be read; Continue then offers
  // nothing, rather than another phase.
  bool last_save_damaged() const;
  // Copies the phase's save beside it as "<save>.anterior-N", N the first number free, so an
  // earlier copy is never written over. The copy's path, or nullopt when none could be made.
  std::optional<std::filesystem::path> keep_save_aside(std::string_view id = {}) const;
  void mark_phase_done();
  // Operating-system notifications.
  void on_close_request();
  void on_background();
  void on_resume();

  // ---------------------------------------------------------------- life layer and quiz
  static VidaState vida_default() { return VidaState{}; }
  int64_t coins() const { return vida.coins; }
  bool add_coins(int64_t n);
  bool spend(int64_t n);
  int64_t item_count(std::string_view id) const;
  bool has_item(std::string_view id) const { return item_count(id) > 0; }
  bool add_item(const std::string& id, int64_t n = 1);
  bool take_item(const std::string& id, int64_t n = 1);
  bool can_afford(const std::map<std::string, int64_t>& cost) const;
  bool pay(const std::map<std::string, int64_t>& cost);
  int quiz_level() const;
  void record_answer(int64_t qid, const std::string& cat, bool right);

  void process(double dt) override;

 private:
  std::shared_ptr<const PhaseContent> content_for(const std::string& phase_id);
  const QuestStage* stage_def(std::string_view id, int stage) const;
  void begin_stage(const std::string& id, int stage);
  void toast(const std::string& text, const std::string& kind) { notify.emit(text, kind); }
  void reset_virtues();

  std::filesystem::path user_dir_;
  std::filesystem::path content_root_;
  std::map<std::string, std::shared_ptr<const PhaseContent>> content_cache_;
  std::shared_ptr<const PhaseContent> content_;
  // Bumped by every change of state that a timed stage dialogue must not outlive.
  std::uint64_t generation_ = 0;
  Rng rng_;
  double probe_time_ = 0.0;
  int probe_frames_ = 0;
  bool probe_decided_ = true;
};

}  // namespace lum
