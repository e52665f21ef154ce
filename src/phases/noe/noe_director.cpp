/*
 * Runs the Noah chapter on top of MissionDirector: the constructor ties events, quest stages and
 * actions to methods that play timed scenes or refresh what is shown. Quest stages and flags
 * decide the look of the world, so apply_state can rebuild it by placing the ark and water first
 * and then running the _refresh_ methods. The building scenes are coroutines that note _scene when
 * they start and give up after a wait if it has changed. Conditions listed in content_refs are
 * written again where the points are refreshed, so the two must change together.
 */
#include "phases/noe/noe_director.h"

#include <algorithm>
#include <cmath>

#include "actors/animal.h"
#include "actors/character_model.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/strf.h"
#include "engine/core/tween.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "phases/noe/noe_props.h"
#include "world/sky_system.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NoeProps;

const Color kBuild(1.0f, 0.85f, 0.5f, 1.0f);
const Color kPitch(0.35f, 0.3f, 0.28f, 1.0f);

// fast_travel is a plain function that hands on a Task, so a refused trip needs a coroutine that
// finishes at once to return.
Task<void> nothing_to_do() { co_return; }

constexpr const char* kTravelRefused = "Noé está dentro da arca. É preciso esperar o tempo de Deus.";

// Gives null when the pickup has no stump entry, when the entry holds another type (the pointer
// form of any_cast does not throw) or when the mesh is gone. Callers test for it.
MeshInstance3D* stump_of(const PickupEntry& e) {
  auto it = e.extra.find("stump");
  if (it == e.extra.end()) return nullptr;
  const auto* w = std::any_cast<Weak<MeshInstance3D>>(&it->second);
  return w ? w->get() : nullptr;
}

// A cut cypress's crown no longer holds the camera off.
void crown_shown(const PickupEntry& e, bool shown) {
  auto it = e.extra.find("crown");
  if (it == e.extra.end()) return;
  const auto* c = std::any_cast<std::pair<Weak<StaticBody3D>, int>>(&it->second);
  // A negative shape index means there is no crown shape to switch, and the weak body may already
  // have died; in both cases nothing is done.
  if (c && c->first && c->second >= 0) c->first->set_shape_disabled(c->second, !shown);
}

// The resting scale that _refresh_pickups puts back after _collect_fx has shrunk a node to 0.05. A
// missing, mistyped, non-finite, zero or negative value gives 1, so a bad entry can't make a
// pickup vanish or turn inside out.
float scale_of(const PickupEntry& e) {
  auto it = e.extra.find("scale");
  if (it == e.extra.end()) return 1.0f;
  const float* s = std::any_cast<float>(&it->second);
  return s && std::isfinite(*s) && *s > 0.0f ? *s : 1.0f;
}

// What the building point offers at a stage of the ark.
struct ObraRow {
  const char* prompt;
  const char* cond;
};

// content_refs and _refresh_obra both read this table, which keeps the listed condition and the
// live one the same. Other stages, and the -1 passed when the quest is not active, give the
// condition "never".
ObraRow obra_row(int stage) {
  if (stage == 2) return {"Montar a quilha e o casco", "stage:arca:2&!flag:construindo"};
  if (stage == 3) return {"Erguer as paredes, os andares e o telhado", "stage:arca:3&!flag:construindo"};
  return {"", "never"};
}

}  // namespace

const std::map<std::string, std::string>& NoeDirector::ITEM_NAMES() {
  // The constructor listens for exactly these keys. QUEST_OF and GROUP_OF must hold the same ones:
  // without a group _collect_fx stops before any effect, and without a quest it plays the burst
  // but gives no notice.
  static const std::map<std::string, std::string> m = {{"coletar:madeira", "Madeira de cipreste"},
                                                       {"coletar:betume", "Betume"},
                                                       {"coletar:alimento", "Alimento"},
                                                       {"coletar:tronco", "Madeira"}};
  return m;
}

const std::map<std::string, std::string>& NoeDirector::QUEST_OF() {
  static const std::map<std::string, std::string> m = {{"coletar:madeira", "arca"},
                                                       {"coletar:betume", "arca"},
                                                       {"coletar:alimento", "animais"},
                                                       {"coletar:tronco", "cultivo"}};
  return m;
}

const std::map<std::string, std::string>& NoeDirector::GROUP_OF() {
  static const std::map<std::string, std::string> m = {{"coletar:madeira", "madeira"},
                                                       {"coletar:betume", "betume"},
                                                       {"coletar:alimento", "alimento"},
                                                       {"coletar:tronco", "tronco"}};
  return m;
}

NoeDirector::NoeDirector(std::string name) : MissionDirector(std::move(name)) {
  // The init-capture copies the event name into the handler, which outlives this loop; it also
  // avoids capturing a structured binding directly, which older C++ standards do not allow.
  for (const auto& [ev, item] : ITEM_NAMES()) on_event(ev, [this, ev = ev] { _collect_fx(ev); });
  on_event("interact:obra", [this] {
    // One interaction serves two building steps, so the stage picks the scene; at any other stage
    // the event does nothing here.
    if (_active_at("arca", 2)) _play(_build_hull());
    else if (_active_at("arca", 3)) _play(_build_house());
  });
  on_event("vedar", [this] { _seal_fx(); });
  on_event("interact:deposito", [this] { _store_food(); });
  on_event("alimentar", [this] { _feed_fx(); });
  on_event("soltar", [this] { _release_next(); });
  on_event("soltar:corvo", [this] { _send_bird(false); });
  on_event("soltar:pomba", [this] { _send_bird(true); });
  on_event("interact:porta_sair", [this] { _open_exit_door(); });
  on_event("interact:altar_local", [this] { _play(_raise_altar()); });
  on_event("arar", [this] { _farm_fx(false); });
  on_event("plantar", [this] { _farm_fx(true); });
  for (const char* sp : SPECIES) on_event(std::string("chamar:") + sp, [this, s = std::string(sp)] { _call_pair(s); });

  on_stage("arca", 1, [this] {
    _game->notify.emit("Material suficiente! Leve tudo ao estaleiro.", "info");
    _refresh_ark();
  });
  on_stage("arca", 4, [this] { _refresh_ark(); });
  on_stage("animais", 2, [this] { _refresh_animals(); });
  on_stage("animais", 3, [this] {
    _refresh_family();
    _birds_arrive();
  });
  on_stage("diluvio", 0, [this] { _play(_rain_scene()); });
  on_stage("diluvio", 2, [this] { _game->request_dialogue("animais_alimentados", nullptr); });
  on_stage("diluvio", 3, [this] { _play(_ararat_scene()); });
  on_stage("recomeco", 1, [this] { _refresh_family(); });
  on_stage("cultivo", 3, [this] { _refresh_cabin(); });
  on_stage("cultivo", 4, [this] { _play(_build_cabin()); });

  on_completed("arca", [this] {
    // The refresh has to come first: through _refresh_door it sets the door straight to its open
    // angle, and _door_appears then closes it again and swings it down. The other way round, the
    // refresh would undo the closed start.
    _refresh_ark();
    _door_appears();
  });
  on_completed("diluvio", [this] {
    _refresh_fires();
    // Trunks may be taken once this quest is done, so the pickups need another pass to appear.
    _refresh_pickups();
    _refresh_altar();
    _refresh_plots();
  });

  on_action("entrar_arca", [this](const std::string&) { _play(_enter_ark()); });
  on_action("arco_iris", [this](const std::string&) { _play(_rainbow_scene()); });
}

void NoeDirector::setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) {
  MissionDirector::setup(w, l, p, s, v);
  // nl is null if the locations are of another type. Methods that need the ark test it and leave,
  // and apply_state stops after its resets.
  nl = dynamic_cast<NoePlaces*>(l);
  // The facings the places gave the family at home; the other modes overwrite theirs.
  _home_yaws.clear();
  if (loc)
    for (const char* key : NoePlaces::FAMILY)
      if (const NPC* n = loc->npc(key)) _home_yaws[key] = n->home_yaw;
}

void NoeDirector::content_refs(PlaceRefs& out) const {
  MissionDirector::content_refs(out);
  // These ids are requested or emitted by string from the scenes, so nothing but this list ties
  // them to the content; a new request_dialogue or emit needs its entry here.
  for (const char* d : {"casco_pronto", "telhado_pronto", "arca_pronta", "animais_completos", "porta_fechada",
                        "chuva_fim", "animais_alimentados", "deus_lembrou", "ararat", "corvo", "pomba_1", "pomba_2",
                        "pomba_3", "sair", "porta_aberta", "alianca", "cabana_pronta"})
    out.dialogues.push_back(d);
  for (const char* e : {"built:casco", "built:telhado", "built:altar", "built:cabana", "chuva:fim"}) out.emits.push_back(e);
  for (const char* sp : SPECIES) out.emits.push_back(std::string("embarcar:") + sp);
  for (int st : {2, 3}) out.points.push_back(PlacePoint{"obra", obra_row(st).cond, "", {}, ""});
  for (std::size_t i = 0; i < SPECIES.size(); ++i) {
    // Stalls are named by the position in SPECIES, so the order of that list decides which species
    // belongs to baia_0, baia_1 and so on.
    const std::string s = SPECIES[i], baia = "baia_" + std::to_string(i);
    // A pair can be called while it is neither following nor aboard. The flags seguindo_ and
    // embarcou_ are read again in _update_targets, so their spelling must match there.
    out.points.push_back(PlacePoint{"chamar_" + s, "stage:animais:2&!flag:seguindo_" + s + "&!flag:embarcou_" + s,
                                    "chamar:" + s, {}, ""});
    out.points.push_back(PlacePoint{baia, "stage:diluvio:1&!flag:alimentado_" + s, "alimentar", {"flag:alimentado_" + s}, ""});
    out.points.push_back(PlacePoint{baia, "stage:recomeco:1&!flag:solto_" + s, "soltar", {"flag:solto_" + s}, ""});
  }
  out.points.push_back(PlacePoint{"janela", "stage:diluvio:3&!flag:ave_voando", "soltar:corvo", {"flag:ave_voando"}, ""});
  out.points.push_back(PlacePoint{"janela", "stage:diluvio:4&!flag:ave_voando", "soltar:pomba", {"flag:ave_voando"}, ""});
  out.points.push_back(PlacePoint{"altar_local", "stage:recomeco:2&!flag:construindo", "", {}, "construir_altar"});
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    out.points.push_back(PlacePoint{"vinha_" + n, "stage:cultivo:0&!flag:arado_" + n, "arar", {"flag:arado_" + n}, ""});
    out.points.push_back(PlacePoint{"vinha_" + n, "stage:cultivo:1&!flag:plantado_" + n, "plantar", {"flag:plantado_" + n}, ""});
  }
}

// ------------------------------------------------------------------ derived conditions

bool NoeDirector::confined() const {
  // True from the start of the flood until the first stage of recomeco has passed. It refuses fast
  // travel, seats the family in the ark and makes apply_state put the player inside.
  Game* g = _game;
  return g && (g->is_active("diluvio") || _active_at("recomeco", 0));
}

bool NoeDirector::released(const std::string& sp) const {
  Game* g = _game;
  // From recomeco stage 2 on, each species counts as released even if its own flag was not set, so
  // a later state does not depend on the separate flags.
  return g && (g->has_flag("solto_" + sp) || g->check("stage_ge:recomeco:2"));
}

bool NoeDirector::door_open() const {
  Game* g = _game;
  // Open between the ark's completion and the flood, shut while the flood quest is known, and open
  // again from recomeco stage 1. The quest stays in quests after it ends, hence the second test.
  return g && g->is_done("arca") && (!g->quests.contains("diluvio") || g->check("stage_ge:recomeco:1"));
}

std::string NoeDirector::_ark_state() const {
  Game* g = _game;
  // Flood stage 0 still counts as the yard, 1 and 2 float, 3 and 4 rest on the mountain with water
  // round it, and 5 or a finished quest gives dry land. _place_ark turns the name into a position
  // and a water level.
  if (!g || !g->quests.contains("diluvio")) return "estaleiro";
  if (g->is_active("diluvio")) {
    const int st = g->stage_of("diluvio");
    if (st <= 0) return "estaleiro";
    if (st <= 2) return "flutuando";
    if (st <= 4) return "ararat_agua";
  }
  return "ararat";
}

std::string NoeDirector::_family_mode() const {
  Game* g = _game;
  if (!g) return "casa";
  // The order matters: the ramp and the ark are tested before the plain presence of recomeco,
  // because at its stage 0 the quest exists while the family must still be inside.
  if (_active_at("animais", 3)) return "rampa";
  if (confined()) return "arca";
  if (g->quests.contains("recomeco")) return "ararat";
  return "casa";
}

std::string NoeDirector::article(const std::string& sp, bool caps) {
  const auto it = NoePlaces::NAMES().find(sp);
  // An unknown species falls back to its id instead of failing. The noun follows the article, so
  // callers can append the result straight to a prompt.
  std::string name = it == NoePlaces::NAMES().end() ? sp : it->second;
  std::string art = sp == "ovelha" ? "as" : "os";
  if (caps) {
    // toupper is undefined for negative values, and char may be signed, hence the cast. One byte
    // is changed, so this works for names that begin with a plain ASCII letter.
    art[0] = char(std::toupper(static_cast<unsigned char>(art[0])));
    if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
  }
  return art + " " + name;
}

// ------------------------------------------------------------------ owned tweens, small helpers

void NoeDirector::_start_cine(const vec3& pos, const vec3& look, Node3D* follow) {
  MissionDirector::_start_cine(pos, look, follow, 60.0f);
}

void NoeDirector::_set_banner(const std::string& text) {
  if (auto* b = _game ? _game->ui_service<UiBannerService>() : nullptr) b->set_banner(text);
}


MeshInstance3D* NoeDirector::_part(const std::string& key) const {
  // Null has three causes: no parts registered, an unknown key, or a mesh that has since been
  // destroyed.
  const ArkParts* parts = loc ? loc->nodes.get<ArkParts>("ark_parts") : nullptr;
  if (!parts) return nullptr;
  auto it = parts->find(key);
  return it == parts->end() ? nullptr : it->second.get();
}

std::vector<Node3D*> NoeDirector::_ark_lights() const {
  return loc ? loc->nodes.node_list<Node3D>("ark_lights") : std::vector<Node3D*>{};
}

// ------------------------------------------------------------------ restore

void NoeDirector::apply_state() {
  ApplyOpening o;
  o.storm = false;
  o.animal_scale = false;
  _open_apply_state(o);
  // The door's swing, the shutter, the grow-ins, the pickups' bursts and the stores' growth of
  // the old state end here, before anything is rebuilt.
  _stop_tweens();
  if (sky) {
    sky->rain_anchor.reset();
    sky->rain_blocked = false;
  }
  _clear_birds();
  _boarding.clear();
  _released.clear();
  _rows.clear();
  Animal::time_scale = time_mult;
  // Both flags describe something under way, and the old scene ends here. Left set by a saved
  // game, they would keep the window and building points shut, since those conditions ask for the
  // flags to be absent.
  if (Game* g = _game) {
    g->set_flag("ave_voando", false);
    g->set_flag("construindo", false);
  }
  if (!_game || !nl) return;
  const std::string state = _ark_state();
  // This comes before the refreshes because ramp spots, seats and the door's angle are worked out
  // from where the ark stands.
  _place_ark(state);
  if (sky) sky->set_storm(state == "flutuando" ? 0.3f : 0.0f, 5.0f);
  _set_banner("");

  _refresh_ark();
  _refresh_pickups();
  _refresh_village();
  _refresh_animals(true);
  _refresh_family();
  _refresh_stalls();
  _refresh_window();
  _refresh_obra();
  _refresh_altar();
  _refresh_plots();
  _refresh_cabin();
  _refresh_rainbow();
  _refresh_fires();
  // The set was emptied above and is filled again from the flags, so species let go in the loaded
  // game are known as released from the start.
  for (const char* sp : SPECIES)
    if (released(sp)) _released.insert(sp);

  // The player is moved last, when ark, colliders and village are in their final state; tested
  // earlier, the position could be right for the old state and wrong for the new one.
  if (confined()) _ensure_inside();
  else _push_hero_clear();

  // These two stages are carried forward by a scene, so a game saved in the middle of one starts
  // that scene again from the beginning.
  if (_active_at("diluvio", 0)) _play(_rain_scene());
  if (_active_at("cultivo", 4)) _play(_build_cabin());
  // Saved after the land dried or after the cabin stood, before the closing talk ended: the
  // talk comes again, or the stage would wait for ever.
  if (_active_at("diluvio", 5)) _play(_ask_again("sair", "diluvio", 5));
  if (_active_at("cultivo", 5)) _play(_ask_again("cabana_pronta", "cultivo", 5));
  _update_targets();
}

// The strings are taken by value because a coroutine resumes after the caller's arguments may be
// gone. The scene number is compared after the wait, and the stage is checked once more after the
// popups, so the talk is not asked for in a state that has moved on.
Task<void> NoeDirector::_ask_again(std::string dialogue_id, std::string quest, int stage) {
  const int s = _scene;
  co_await wait_seconds(0.4);
  if (_scene != s) co_return;
  const bool quiet = co_await _wait_popups(s);
  if (!quiet || !_active_at(quest, stage)) co_return;
  _game->request_dialogue(dialogue_id, nullptr);
}

void NoeDirector::_place_ark(const std::string& state) {
  if (!nl || !nl->ark) return;
  const vec3* rest = loc->nodes.get<vec3>("ark_rest");
  const vec3* ararat = loc->nodes.get<vec3>("ararat_rest");
  const float* ay = loc->nodes.get<float>("ararat_y");
  if (!rest) return;
  nl->ark->set_rotation(vec3(0.0f));
  float level = 0.0f;
  if (state == "estaleiro") {
    nl->ark->set_position(*rest);
  } else if (state == "flutuando") {
    // max keeps the ark from sinking below its yard position when the flood level less the draft
    // is lower than the resting height.
    nl->ark->set_position(vec3(rest->x, std::max(rest->y, FLOOD_LEVEL - DRAFT), rest->z));
    level = FLOOD_LEVEL;
  } else {
    nl->ark->set_position(ararat ? *ararat : *rest);
    // The water stands 3 below the mountain height, so an ararat_y of 40 would give a level of 37.
    // In the yard and on dry land the level stays 0.
    if (state == "ararat_agua") level = (ay ? *ay : 0.0f) - 3.0f;
  }
  if (world) world->set_flood_level(level);
}

void NoeDirector::_scaffold_camera(bool on) {
  // With layer 0 the body stays in the world but is on no collision layer, so the camera is no
  // longer held off by a scaffold that is hidden.
  if (auto* b = loc ? loc->nodes.node<StaticBody3D>("scaffold_camera") : nullptr)
    b->set_collision_layer(on ? CAMERA_ONLY_LAYER : 0u);
}

void NoeDirector::_refresh_ark() {
  Game* g = _game;
  if (!g || !loc) return;
  if (const ArkParts* parts = loc->nodes.get<ArkParts>("ark_parts"))
    for (const auto& [key, w] : *parts)
      if (MeshInstance3D* m = w.get()) {
        // A building scene cut short can leave a part half grown or above its place, so size and
        // position are put back before visibility is decided.
        m->set_scale(vec3(1.0f));
        m->set_position(vec3(0.0f));
      }
  const bool casco = g->check("stage_ge:arca:3");
  const bool telhado = g->check("stage_ge:arca:4");
  const bool building = g->is_active("arca") && g->stage_of("arca") >= 1;
  auto show = [this](const std::string& key, bool on) {
    if (MeshInstance3D* m = _part(key)) m->set_visible(on);
  };
  show("frame", casco);
  show("floor", casco);
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    // A section has a bare and a pitched mesh for hull and walls, and this picks one of the two. A
    // finished quest counts as pitched even without the separate flags.
    const bool pitched = g->is_done("arca") || g->has_flag("vedado_" + n);
    show("hull_w_" + n, casco && !pitched);
    show("hull_p_" + n, casco && pitched);
    show("walls_w_" + n, telhado && !pitched);
    show("walls_p_" + n, telhado && pitched);
  }
  for (const char* k : {"interior", "roof", "lamps"}) show(k, telhado);
  for (Node3D* l : _ark_lights()) l->set_visible(telhado);
  show("storage_full", g->check("stage_ge:animais:2"));
  show("birds", g->check("stage_ge:animais:3"));
  show("scaffold", building);
  _scaffold_camera(building);
  // The log piles go at stage 4 while the scaffold stays until the quest ends, as the walls and
  // roof are up by then but the sealing is not done.
  show("piles", building && g->stage_of("arca") <= 3);
  if (Node3D* st = loc->nodes.node<Node3D>("ark_stakes")) st->set_visible(!casco);
  // Colliders follow the same two conditions as the meshes, so nobody bumps into a hull that is
  // not there or walks through one that is.
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("ark_col_hull"))
    for (const ColliderRef& c : *cols) c.set_enabled(casco);
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("ark_col_walls"))
    for (const ColliderRef& c : *cols) c.set_enabled(telhado);
  if (Node3D* sh = loc->nodes.node<Node3D>("shutter")) {
    sh->set_rotation(vec3(0.0f));
    sh->set_visible(telhado);
  }
  _refresh_door();
}

vec3 NoeDirector::_ramp_foot() const {
  return nl ? nl->ark_ground(vec2(0.0f, 8.6f)) : vec3(0.0f);
}

float NoeDirector::_door_angle() const {
  if (!nl || !nl->ark) return float(PI / 2.0);
  const vec3 hinge = nl->ark_point(P::HINGE);
  const vec3 foot = nl->ark_point(vec3(0.0f, 0.0f, 7.8f));
  const float ground = world ? world->get_height(foot.x, foot.z) : 0.0f;
  const float drop = hinge.y + 0.09f - ground;
  // The angle runs from 0, shut upright, past 90 degrees, level, to below level. A drop of half of
  // DOOR_LEN gives c = -0.5 and 120 degrees, which is 30 below level. The clamp holds the result
  // between 90 and about 162 degrees, and a non-finite height gives 90.
  float c = -drop / P::DOOR_LEN;
  if (!std::isfinite(c)) c = 0.0f;
  return std::acos(std::clamp(c, -0.95f, 0.0f));
}

void NoeDirector::_refresh_door() {
  Game* g = _game;
  Node3D* door = loc ? loc->nodes.node<Node3D>("door") : nullptr;
  if (!g || !door) return;
  const bool shown = g->is_done("arca");
  door->set_visible(shown);
  if (const ColliderRef* c = loc->nodes.get<ColliderRef>("door_col")) c->set_enabled(shown);
  // The door is set straight to its end position; the slow swing belongs to _door_appears.
  door->set_rotation(vec3(door_open() ? _door_angle() : 0.0f, 0.0f, 0.0f));
}

void NoeDirector::_refresh_obra() {
  Game* g = _game;
  Interactable* it = loc ? loc->nodes.node<Interactable>("obra") : nullptr;
  if (!g || !it) return;
  const ObraRow row = obra_row(g->is_active("arca") ? g->stage_of("arca") : -1);
  it->prompt = row.prompt;
  it->condition = row.cond;
}

void NoeDirector::_refresh_stalls() {
  Game* g = _game;
  const LocList* stalls = loc ? loc->groups.list("stalls") : nullptr;
  if (!g || !stalls) return;
  const bool flood = g->is_active("diluvio");
  for (const std::any& a : *stalls) {
    const ArkStall* s = std::any_cast<ArkStall>(&a);
    if (!s) continue;
    const std::string& sp = s->species;
    // Hay is shown during the flood in stalls already fed, so it survives a reload and goes when
    // the quest ends.
    if (MeshInstance3D* hay = s->hay.get()) hay->set_visible(flood && g->has_flag("alimentado_" + sp));
    Interactable* it = s->it.get();
    if (!it) continue;
    // Cleared first so that a stall which ends up with "never" does not keep the flag of an
    // earlier stage.
    it->fx.clear();
    if (_active_at("diluvio", 1)) {
      it->prompt = "Alimentar " + article(sp);
      it->condition = "stage:diluvio:1&!flag:alimentado_" + sp;
      it->event = "alimentar";
      // The effect sets the same flag that the condition forbids, so a species can be fed once;
      // the release below works the same way.
      it->fx = {"flag:alimentado_" + sp};
      it->anim = "PickUp";
    } else if (_active_at("recomeco", 1)) {
      it->prompt = "Abrir a porteira: soltar " + article(sp);
      it->condition = "stage:recomeco:1&!flag:solto_" + sp;
      it->event = "soltar";
      it->fx = {"flag:solto_" + sp};
      it->anim = "Interact";
    } else {
      it->prompt = "";
      it->condition = "never";
    }
  }
}

void NoeDirector::_refresh_window() {
  Interactable* it = loc ? loc->nodes.node<Interactable>("janela") : nullptr;
  if (!it) return;
  // Setting this flag on use shuts the window point while a bird is out, because both conditions
  // below require it to be absent.
  it->fx = {"flag:ave_voando"};
  if (_active_at("diluvio", 3)) {
    it->prompt = "Abrir a janela e soltar o corvo";
    it->condition = "stage:diluvio:3&!flag:ave_voando";
    it->event = "soltar:corvo";
  } else if (_active_at("diluvio", 4)) {
    it->prompt = "Soltar a pomba pela janela";
    it->condition = "stage:diluvio:4&!flag:ave_voando";
    it->event = "soltar:pomba";
  } else {
    it->prompt = "";
    it->condition = "never";
  }
}

void NoeDirector::_refresh_pickups() {
  Game* g = _game;
  if (!g || !loc) return;
  for (const char* group : {"madeira", "betume", "alimento", "tronco"}) {
    const LocList* list = loc->groups.list(group);
    if (!list) continue;
    // Trunks belong to the time after the flood, so they stay hidden until that quest is done; the
    // other groups depend on their own flags alone.
    const bool allowed = std::string(group) != "tronco" || g->is_done("diluvio");
    for (const std::any& a : *list) {
      const PickupEntry* e = std::any_cast<PickupEntry>(&a);
      if (!e) continue;
      const bool taken = g->has_flag(e->flag);
      _pickup_visible(*e, taken || !allowed);
      if (Node3D* n = e->node.get()) n->set_scale(vec3(scale_of(*e)));
      // A stump is tied to the flag and not to visibility: a trunk that is hidden because it is
      // not yet allowed must not look cut.
      if (MeshInstance3D* st = stump_of(*e)) st->set_visible(taken);
      crown_shown(*e, !taken);
    }
  }
}

void NoeDirector::_refresh_village() {
  Game* g = _game;
  // The village stands until the flood quest is first known, and does not come back when that
  // quest ends.
  if (g) _set_village(!g->quests.contains("diluvio"));
}

void NoeDirector::_set_village(bool show) {
  if (!loc) return;
  if (Node3D* city = loc->nodes.node<Node3D>("cidade")) city->set_visible(show);
  if (auto* body = loc->nodes.node<StaticBody3D>("cidade_corpo"))
    body->set_all_shapes_disabled(!show);
  if (const LocList* people = loc->groups.list("village_npcs"))
    for (const std::any& a : *people) _set_npc_active(item_node<NPC>(a), show);
  // Its collision shapes have just been switched on again and the hero may be standing inside one.
  if (show) _push_hero_clear();
}

void NoeDirector::_npc_to(NPC* n, const vec3& pos, float yaw, const std::string& mode) {
  if (!n || !loc) return;
  // A person seated in the ark is its child, so the parent is changed back before the new place is
  // set; otherwise they would keep moving with the ark.
  if (n->parent() != loc) n->reparent(loc);
  n->set_rotation(vec3(0.0f));
  n->set_mode(mode, "Idle");
  n->home = pos;
  n->home_yaw = yaw;
  // Dropping the old walking goal stops the person from setting off towards it from the new place.
  n->has_move_target = false;
  n->place(pos + vec3(0.0f, 0.1f, 0.0f), yaw);
}

void NoeDirector::_refresh_family() {
  Game* g = _game;
  if (!g || !nl) return;
  const std::string mode = _family_mode();
  const auto* ararat = loc->nodes.get<std::map<std::string, vec3>>("ararat_family");
  Node3D* fire = loc->nodes.node<Node3D>("fogo_ararat");
  for (const char* key : NoePlaces::FAMILY) {
    NPC* n = loc->npc(key);
    if (!n) continue;
    n->has_move_target = false;
    if (mode == "arca") {
      // As children of the ark they rise and turn with it, and the seat is given in the ark's own
      // space. Home is read after the move, when the global position is right.
      if (n->parent() != nl->ark) n->reparent(nl->ark);
      n->set_mode("sit", "Sit_Floor_Idle");
      n->set_rotation(vec3(0.0f));
      n->set_position(NoePlaces::ARK_SEATS().at(key));
      n->velocity = vec3(0.0f);
      n->home = n->global_position();
    } else if (mode == "rampa") {
      // at() throws on a missing key, so RAMP_SPOTS, like ARK_SEATS above, needs an entry for each
      // name in FAMILY.
      const vec3 p = nl->ark_ground(NoePlaces::RAMP_SPOTS().at(key));
      _npc_to(n, p, yaw_of(nl->ark->global_position() - p), "idle");
    } else if (mode == "ararat") {
      const vec3 p = ararat && ararat->contains(key) ? ararat->at(key) : nl->ararat;
      const vec3 look = fire ? fire->global_position() : nl->ararat;
      _npc_to(n, p, yaw_of(look - p), "idle");
    } else {
      const vec3* home = loc->nodes.get<vec3>(std::string("home_") + key);
      if (!home) continue;
      const std::string k = key;
      // The yaw comes from the copy made in setup, because _npc_to overwrites home_yaw whenever
      // the person is sent elsewhere.
      const auto yi = _home_yaws.find(k);
      _npc_to(n, *home, yi == _home_yaws.end() ? n->home_yaw : yi->second, k == "cam" || k == "jafe" ? "wander" : "idle");
    }
  }
}

void NoeDirector::_ensure_inside() {
  if (!player || !nl || !nl->ark) return;
  // Tested in the ark's own space, so it holds wherever the ark stands. A player already well
  // inside keeps their place; otherwise they go to ARK_INSIDE, raised 0.1 so as not to start in
  // the floor.
  const vec3 l = nl->ark->to_local(player->global_position());
  if (std::abs(l.x) < P::END_X - 0.4f && std::abs(l.z) < P::WALL_Z - 0.3f && l.y > 0.6f && l.y < 5.5f) return;
  player->teleport(nl->ark_point(NoePlaces::ARK_INSIDE) + vec3(0.0f, 0.1f, 0.0f));
  player->yaw = float(-PI / 2.0);
}

bool NoeDirector::_push_player_out(float max_y) {
  if (!player || !nl || !nl->ark) return false;
  const vec3 l = nl->ark->to_local(player->global_position());
  // The box is the ark's outline widened by 0.5 and cut off at max_y, so a player above that
  // height stays put. Written as a negated test, it also leaves a player with NaN coordinates
  // alone.
  if (!(std::abs(l.x) < P::HALF_L + 0.5f && std::abs(l.z) < P::HALF_W + 0.5f && l.y < max_y)) return false;
  // The way out is on the +z side, 3 clear of the hull, whichever side the player was on; x is
  // held to 18 either way, so 20 becomes 18.
  const vec3 to = nl->ark_ground(vec2(std::clamp(l.x, -18.0f, 18.0f), P::HALF_W + 3.0f));
  player->teleport(to + vec3(0.0f, 0.2f, 0.0f));
  return true;
}

// ------------------------------------------------------------------ building the ark

void NoeDirector::_build_sparkles() {
  if (!nl) return;
  for (int i = 0; i < 4; ++i)
    _sparkle(nl->ark_point(vec3(_rand(-18.0f, 18.0f), _rand(1.0f, 5.0f), _rand(-5.5f, 5.5f))), kBuild, 14);
}

Task<void> NoeDirector::_build_hull() {
  // A second use of the building point while parts are still growing ends here, so two scenes
  // can't grow the same meshes.
  if (_building || !loc) co_return;
  _building = true;
  // The building point's condition asks for this flag to be absent, so its prompt goes away during
  // the work.
  _game->set_flag("construindo", true);
  const int s = _scene;
  // Waits are divided by the speed, so zero or a negative value is read as 1. At 1 the five parts
  // take 5.5 seconds, at 2 half of that.
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  if (Node3D* st = loc->nodes.node<Node3D>("ark_stakes")) st->hide();
  for (const char* key : {"frame", "floor", "hull_w_0", "hull_w_1", "hull_w_2"}) {
    _grow(_part(key), 0.0f, GrowStyle::DropToOrigin);
    _build_sparkles();
    co_await wait_seconds(1.1 / m);
    // A changed number means the state was rebuilt during the wait; going on would place parts and
    // colliders into a game that no longer matches this scene.
    if (_scene != s) co_return;
  }
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("ark_col_hull"))
    for (const ColliderRef& c : *cols) c.set_enabled(true);
  // The hull has just become solid, so a player standing where it grew has to be moved out or
  // would be stuck in it.
  _push_player_out(P::FLOOR_Y + 0.4f);
  _building = false;
  _game->set_flag("construindo", false);
  // The talk is asked for only if the quest is still at this stage, and after the flag is cleared,
  // so listeners to the event find the building work finished.
  if (_active_at("arca", 2)) {
    _game->emit_event("built:casco");
    _game->request_dialogue("casco_pronto", nullptr);
  }
}

Task<void> NoeDirector::_build_house() {
  if (_building || !loc) co_return;
  _building = true;
  _game->set_flag("construindo", true);
  const int s = _scene;
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  for (const char* key : {"walls_w_0", "walls_w_1", "walls_w_2", "interior"}) {
    _grow(_part(key), 0.0f, GrowStyle::DropToOrigin);
    _build_sparkles();
    co_await wait_seconds(1.1 / m);
    if (_scene != s) co_return;
  }
  _grow(_part("roof"), 4.0f, GrowStyle::DropToOrigin);
  if (Node3D* sh = loc->nodes.node<Node3D>("shutter")) sh->show();
  if (MeshInstance3D* l = _part("lamps")) l->show();
  for (Node3D* l : _ark_lights()) l->show();
  co_await wait_seconds(1.3 / m);
  if (_scene != s) co_return;
  // As in _build_hull, the walls turn solid once they are fully up. The height limit now reaches 1
  // above ROOF_Y, so a player anywhere in the new rooms is moved out as well.
  if (const auto* cols = loc->nodes.get<std::vector<ColliderRef>>("ark_col_walls"))
    for (const ColliderRef& c : *cols) c.set_enabled(true);
  _push_player_out(P::ROOF_Y + 1.0f);
  if (MeshInstance3D* p = _part("piles")) p->hide();
  _building = false;
  _game->set_flag("construindo", false);
  if (_active_at("arca", 3)) {
    _game->emit_event("built:telhado");
    _game->request_dialogue("telhado_pronto", nullptr);
  }
}

void NoeDirector::_seal_fx() {
  Game* g = _game;
  if (!g || !nl) return;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    MeshInstance3D* bare = _part("hull_w_" + n);
    // The bare mesh serves as the record of what is left to do: a section is swapped while its
    // flag is set and the bare hull still shows, so a later event does not repeat its effect.
    if (!g->has_flag("vedado_" + n) || !bare || !bare->is_visible()) continue;
    bare->hide();
    if (MeshInstance3D* w = _part("walls_w_" + n)) w->hide();
    if (MeshInstance3D* p = _part("hull_p_" + n)) p->show();
    if (MeshInstance3D* p = _part("walls_p_" + n)) p->show();
    const float x = NoePlaces::VEDAR_XS[std::size_t(i)];
    for (int k = 0; k < 4; ++k) _sparkle(nl->ark_point(vec3(x + _rand(-5.0f, 5.0f), _rand(1.0f, 5.0f), 5.1f)), kPitch, 16);
  }
  g->notify.emit(strf("Betume por dentro e por fora  (%d/3)", _count_flags("vedado_%d", 3)), "info");
}

void NoeDirector::_collect_fx(const std::string& ev) {
  Game* g = _game;
  const auto gi = GROUP_OF().find(ev);
  const LocList* list = loc && gi != GROUP_OF().end() ? loc->groups.list(gi->second) : nullptr;
  if (!g || !list) return;
  for (const std::any& a : *list) {
    const PickupEntry* e = std::any_cast<PickupEntry>(&a);
    Node3D* node = e ? e->node.get() : nullptr;
    // The event does not say which pickup was taken. It is the one whose flag is set while its
    // node can still be seen, since earlier ones have been hidden.
    if (!node || !node->is_visible() || !g->has_flag(e->flag)) continue;
    Node* it = e->it.get();
    // Its point already hidden: the burst and shrink of this pickup are under way.
    if (it && !it->is_visible()) continue;
    // Hiding the interaction point at once marks this pickup as handled, so a second event during
    // the animation passes over it.
    if (it) it->set_visible(false);
    _sparkle(node->global_position() + vec3(0.0f, 0.8f, 0.0f), kTake, 20);
    // Weak references, because the tween's steps run later and the node or stump may have been
    // destroyed by then.
    Weak<Node3D> w(node);
    Weak<MeshInstance3D> stump(stump_of(*e));
    const vec3 from = node->scale();
    auto tw = node->create_tween();
    // The pickup waits 0.35 seconds, shrinks for 0.35, then hides and shows its stump. Handing the
    // tween to _keep lets _stop_tweens end it when the state is rebuilt.
    tw->tween_interval(0.35);
    tw->tween_method<vec3>([w](const vec3& sc) { if (Node3D* n = w.get()) n->set_scale(sc); }, from, vec3(0.05f), 0.35);
    tw->tween_callback([w, stump] {
      if (Node3D* n = w.get()) n->hide();
      if (MeshInstance3D* st = stump.get()) st->show();
    });
    _keep(tw);
  }
  const auto qi = QUEST_OF().find(ev);
  if (qi == QUEST_OF().end()) return;
  _pickup_notice(qi->second, ev, ITEM_NAMES().at(ev));
}

void NoeDirector::_door_appears() {
  Node3D* door = loc ? loc->nodes.node<Node3D>("door") : nullptr;
  if (!door || !nl) return;
  door->show();
  if (const ColliderRef* c = loc->nodes.get<ColliderRef>("door_col")) c->set_enabled(true);
  // The door starts shut, whatever the refresh before it set, so that the swing below has its full
  // way to go.
  door->set_rotation(vec3(0.0f));
  if (MeshInstance3D* sc = _part("scaffold")) sc->hide();
  _scaffold_camera(false);
  for (int i = 0; i < 5; ++i) _sparkle(nl->ark_point(vec3(_rand(-20.0f, 20.0f), _rand(2.0f, 8.0f), _rand(-5.0f, 5.0f))), kHoly, 20);
  const double m = time_mult > 0.0 ? time_mult : 1.0;
  // Timers and the swing belong to this scene state: a rebuild drops them, so no dialogue of a
  // finished ark reaches a game loaded meanwhile.
  Weak<Node3D> w(door);
  _one_shot(0.8 / m, [this, w, m] {
    Node3D* d = w.get();
    if (!d) return;
    auto tw = d->create_tween();
    tw->tween_method<float>([w](const float& a) { if (Node3D* n = w.get()) n->set_rotation(vec3(a, 0.0f, 0.0f)); },
                            0.0f, _door_angle(), 2.2 / m)
        .set_trans(Trans::Sine)
        .set_ease(Ease::InOut);
    _keep(tw);
    // Counted from the start of the swing: at speed 1 the talk comes 2.0 seconds after the door
    // appears, while the swing itself ends at 3.0.
    _one_shot(1.2 / m, [this] {
      if (_game) _game->request_dialogue("arca_pronta", nullptr);
    });
  });
}

// ------------------------------------------------------------------ hooks, frame, targets

void NoeDirector::_on_event(const std::string& ev) {
  if (!_game) return;
  // The base class goes first because its handling may change flags, and the targets are chosen
  // from those flags.
  MissionDirector::_on_event(ev);
  _update_targets();
}

void NoeDirector::_on_stage(const std::string& id, int stage) {
  if (!_game) return;
  _inside.clear();
  // The points get their prompts and conditions for the new stage before the base class is called,
  // and the targets are worked out once both are done.
  _refresh_obra();
  _refresh_stalls();
  _refresh_window();
  _refresh_plots();
  _refresh_altar();
  _refresh_cabin();
  MissionDirector::_on_stage(id, stage);
  _update_targets();
}

void NoeDirector::_on_completed(const std::string& id) {
  if (!_game) return;
  MissionDirector::_on_completed(id);
  _refresh_stalls();
  _update_targets();
}

Task<void> NoeDirector::fast_travel(const std::string& place_id) {
  // During a cutscene a trip would pull the player out of the running scene, so it is refused just
  // like leaving the closed ark; both cases give the same notice.
  if (confined() || (player && player->cinematic)) {
    if (_game) _game->notify.emit(kTravelRefused, "info");
    return nothing_to_do();
  }
  return MissionDirector::fast_travel(place_id);
}

void NoeDirector::process(double dt) {
  MissionDirector::process(dt);
  // Each flame's phase is the length of its key, so the three never beat together.
  for (const char* key : {"fogo", "fogo_betume", "fogo_ararat"}) {
    FlameSpec f;
    f.key = key;
    f.phase = double(std::string(key).size());
    f.only_visible = true;
    _flicker(f);
  }
  // Runs before the playing test, so camera scenes and flames go on while play itself is halted.
  _cine_frame();
  Game* g = _game;
  if (!g || !g->playing) return;
  if (_active_at("animais", 2)) {
    _boarding_check();
    _hold_pairs_for_call();
  }
  _tick_targets(dt);
}

void NoeDirector::_update_targets() {
  Game* g = _game;
  Node3D* h = hero();
  if (!g || !loc || !h) return;
  const vec3 hp = h->global_position();
  if (_active_at("arca", 0))
    if (Node3D* n = _nearest_needed("arca", {{"madeira", "coletar:madeira"}, {"betume", "coletar:betume"}}))
      _set_target("coleta", n->global_position());
  if (_active_at("arca", 4))
    if (const LocList* spots = loc->groups.list("vedar"))
      for (const std::any& a : *spots) {
        const TaskSpotEntry* e = std::any_cast<TaskSpotEntry>(&a);
        Interactable* it = e ? e->it.get() : nullptr;
        // The first unsealed spot in list order becomes the target, not the nearest one.
        if (!it || g->has_flag("vedado_" + std::to_string(e->index))) continue;
        _set_target("vedar", it->global_position());
        break;
      }
  if (_active_at("animais", 0))
    if (Node3D* n = _nearest_open("alimento")) _set_target("alimento", n->global_position());
  if (_active_at("animais", 2)) {
    bool follows = false, in_field = false;
    const Animal* near = nullptr;
    float near_d = 0.0f;
    for (const char* sp : SPECIES) {
      const std::string s = sp;
      // Species aboard or on their way up need no guiding, so they count neither as followers nor
      // as left in the field.
      if (g->has_flag("embarcou_" + s) || _boarding.count(s)) continue;
      if (g->has_flag("seguindo_" + s)) {
        follows = true;
        continue;
      }
      const AnimalPair* p = _pair(s);
      const Animal* m = p ? p->m.get() : nullptr;
      if (!m) continue;
      in_field = true;
      const vec3 d = m->global_position() - hp;
      // Squared distances are enough to find the nearest animal and spare a square root.
      const float d2 = glm::dot(d, d);
      if (!near || d2 < near_d) {
        near = m;
        near_d = d2;
      }
    }
    // Once any pair follows, the marker leads to the ramp, even if other animals are nearer. It
    // also points there when no animal is left to fetch.
    if (follows || !in_field || !near) _set_target("animal", _ramp_foot());
    else _set_target("animal", near->global_position());
  }
  const bool feeding = _active_at("diluvio", 1), opening = _active_at("recomeco", 1);
  if (feeding || opening)
    if (const LocList* stalls = loc->groups.list("stalls"))
      for (const std::any& a : *stalls) {
        const ArkStall* s = std::any_cast<ArkStall>(&a);
        Interactable* it = s ? s->it.get() : nullptr;
        // Feeding and releasing share this search and differ in the flag's prefix, so the marker
        // moves to the next stall in list order as soon as one is done.
        if (!it || g->has_flag((feeding ? "alimentado_" : "solto_") + s->species)) continue;
        _set_target("baia", it->global_position());
        break;
      }
  if (g->is_active("cultivo")) {
    const int st = g->stage_of("cultivo");
    const LocList* plots = loc->groups.list("plots");
    const PlotEntry* to = nullptr;
    if (plots)
      for (const std::any& a : *plots) {
        const PlotEntry* p = std::any_cast<PlotEntry>(&a);
        if (!p) continue;
        const std::string i = std::to_string(p->index);
        // With plot 0 ploughed at stage 0, the marker goes to plot 1. From stage 2 on neither test
        // applies, so the first plot is the target.
        if (st == 0 && g->has_flag("arado_" + i)) continue;
        if (st == 1 && g->has_flag("plantado_" + i)) continue;
        to = p;
        break;
      }
    if (to)
      if (Node3D* root = to->root.get()) _set_target("roca", root->global_position());
    // The trunk marker has a key of its own and is set in addition to the plot marker.
    if (st == 2)
      if (Node3D* n = _nearest_open("tronco")) _set_target("coleta_tronco", n->global_position());
  }
}

}  // namespace lum
