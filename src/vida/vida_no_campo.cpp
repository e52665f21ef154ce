/*
 * Lays out the life layer around the hero's spawn and then runs it frame by frame: the market
 * corner, the resident quiz-giver, passing visitors, game hours and autosaves. setup comes first,
 * since it stores the pointers, gathers the places to keep clear and fixes the hub that the
 * gathering places are searched around. From then on process drives the timers, while talks,
 * finished quizzes and game signals come in through callbacks. The current visitor goes from
 * "coming" to "talking" to "leaving", then moves to a separate list so that another can follow.
 * apply_state clears visits and rebuilds the structures from the game's records.
 */
#include "vida/vida_no_campo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/actor_util.h"
#include "actors/character_model.h"
#include "actors/character_spec.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_object.h"
#include "engine/render/label3d.h"
#include "engine/render/visual.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "vida/vida_helpers.h"
#include "vida/vida_npc.h"
#include "vida/vida_props.h"
#include "vida/vida_spot.h"
#include "vida/vida_words.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

using vida_detail::fmt;
using vida_detail::hdist;

VidaNoCampo::VidaNoCampo() : Node3D("Vida"), rng_(4242) {}

VidaNoCampo::~VidaNoCampo() = default;

void VidaNoCampo::setup(World* w, Locations* l, Player* p, SkySystem* s, MissionDirector* d, VidaView* vui) {
  world = w;
  loc = l;
  player = p;
  sky = s;
  director = d;
  ui = vui;
  if (ui) ui->attach(this);
  // The whole layout below comes out the same every time the phase is built.
  rng_.seed(4242);
  Game* g = Game::get();
  const VidaTables& t = vida_tables();
  // With no row for the phase, people keeps the value it had.
  if (const PhasePeople* row = t.people_for(g ? g->phase : std::string())) people = *row;
  body = add<StaticBody3D>("VidaColisao");
  body->set_collision_layer(1);
  structures = add<Node3D>("Construcoes");
  // The order matters: the avoid list must be filled before the first search, and the hub must be
  // settled and reserved before _build_gathering searches around it.
  _collect_avoid();
  _build_hub();
  _build_gathering();
  _attach_place_input();
  if (g) {
    g->quest_completed.connect(this, [this](std::string id) { _on_quest_completed(id); });
    g->event_emitted.connect(this, [this](std::string ev) { _on_event(ev); });
  }
  // Visitors, their looks and the rounds differ from run to run.
  rng_.seed(random_seed());
}

// ---------------------------------------------------------------- layout

void VidaNoCampo::_collect_avoid() {
  // Starts afresh with discs round the interaction targets, the registered quest targets and the
  // spawn; _reserve adds to it later. It is a snapshot, so a target that moves or appears
  // afterwards is not covered.
  avoid.clear();
  if (SceneTree* t = tree())
    for (Node* n : t->nodes_in_group(InteractionTarget::GROUP))
      if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && n3->is_inside_tree())
        avoid.push_back({n3->global_position(), 2.5f});
  if (const Game* g = Game::get())
    for (const auto& [id, node] : g->targets)
      if (Node3D* n = node.get()) avoid.push_back({n->global_position(), 5.0f});
  if (loc) avoid.push_back({loc->spawn_pos, 5.0f});
}

// Two discs may touch but not overlap. With a clearance of 1.2, a point needs at least 6.2 m to
// the spawn, whose disc is 5.
bool VidaNoCampo::_clear_of_avoid(const vec3& p, float r) const {
  for (const AvoidDisc& d : avoid)
    if (hdist(p, d.p) < r + d.r) return false;
  return true;
}

bool VidaNoCampo::_flat_dry(const vec3& p, float r, float min_h, float max_drop) const {
  if (!world) return false;
  const float hs[5] = {world->get_height(p.x, p.z), world->get_height(p.x + r, p.z), world->get_height(p.x - r, p.z),
                       world->get_height(p.x, p.z + r), world->get_height(p.x, p.z - r)};
  float lo = hs[0], hi = hs[0];
  for (float h : hs) {
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  return lo > min_h && hi - lo < max_drop;
}

// Draws random points in the ring from r0 to r1 and returns the first that passes every test, at
// ground height, or nothing once the tries are used up or without a world. The point is not
// reserved: a caller that puts something lasting there must call _reserve before the next search.
std::optional<vec3> VidaNoCampo::_find_spot(const vec3& center, float r0, float r1, float clear_r, int tries) {
  if (!world) return std::nullopt;
  for (int i = 0; i < tries; ++i) {
    const float a = float(rng_.randf_range(0.0, 2.0 * M_PI));
    // The distance is drawn evenly, not by area, so points lean towards the inner edge of the
    // ring.
    const float d = float(rng_.randf_range(r0, r1));
    const vec3 p{center.x + std::sin(a) * d, 0.0f, center.z + std::cos(a) * d};
    if (std::abs(p.x) > 290.0f || std::abs(p.z) > 290.0f) continue;
    if (!_flat_dry(p, clear_r)) continue;
    if (loc && !loc->_free_spot(vec2(p.x, p.z), clear_r)) continue;
    if (!_clear_of_avoid(p, clear_r)) continue;
    if (world->path_at(p.x, p.z) > 0.3f) continue;
    return world->ground(p.x, p.z);
  }
  return std::nullopt;
}

// The avoid list serves this layer's own searches, the exclusion keeps vegetation off. Only
// searches made afterwards see the new disc.
void VidaNoCampo::_reserve(const vec3& p, float r) {
  avoid.push_back({p, r});
  if (loc && loc->veg) loc->veg->add_exclusion(vec2(p.x, p.z), r);
}

void VidaNoCampo::_build_hub() {
  const vec3 spawn = loc ? loc->spawn_pos : vec3(0.0f);
  // The search widens in steps: first 12 to 26 m from the spawn with 5 m of clearance, then 8 to
  // 45 m with 4 m and 600 tries. Each later step runs only if the one before found nothing.
  std::optional<vec3> spot = _find_spot(spawn, 12.0f, 26.0f, 5.0f);
  if (!spot) spot = _find_spot(spawn, 8.0f, 45.0f, 4.0f, 600);
  // Wider still before anything untested: the stall never stands in water or in a building.
  if (!spot) spot = _find_spot(spawn, 8.0f, HUB_WIDE_R, 4.0f, 1200);
  hub_fallback = !spot;
  if (spot) {
    hub = *spot;
  } else {
    // Rings outward for any dry ground outside the buildings; the spawn itself last.
    auto usable = [this](float x, float z) {
      return world && world->get_height(x, z) > 0.45f && (!loc || loc->_free_spot(vec2(x, z), 2.0f)) &&
             std::abs(x) <= 290.0f && std::abs(z) <= 290.0f;
    };
    vec3 p = spawn;
    // One fixed offset near the spawn is tried before the rings.
    if (usable(spawn.x + 10.0f, spawn.z + 6.0f)) {
      p = vec3(spawn.x + 10.0f, 0.0f, spawn.z + 6.0f);
    } else {
      bool found = false;
      // Rings 2 m apart with 24 directions each, 15 degrees between them, nearest ring first; k =
      // 6 looks along +x. If none is usable, p is still the spawn.
      for (float d = 8.0f; d <= HUB_WIDE_R && !found; d += 2.0f)
        for (int k = 0; k < 24 && !found; ++k) {
          const float a = float(k) * float(M_PI) / 12.0f;
          const float x = spawn.x + std::sin(a) * d, z = spawn.z + std::cos(a) * d;
          if (usable(x, z)) {
            p = vec3(x, 0.0f, z);
            found = true;
          }
        }
    }
    hub = world ? world->ground(p.x, p.z) : p;
    std::fprintf(stderr, "vida: no flat, dry spot for the market corner within %.0f m; using (%.1f, %.1f)\n",
                 double(HUB_WIDE_R), double(hub.x), double(hub.z));
  }
  _reserve(hub, 6.0f);

  const vec3 to_spawn = spawn - hub;
  // Turns the corner's local +z towards the spawn. With the spawn 10 m along +x, atan2(10, 0) is a
  // quarter turn, which carries +z onto +x. Positions given to at() follow from this: positive z
  // is the customers' side, negative z is behind the stall.
  hub_yaw = std::atan2(to_spawn.x, to_spawn.z);
  const mat3 b = rot_y(hub_yaw);
  auto at = [&](const vec3& local) { return hub + b * local; };

  auto* stall = add<MeshInstance3D>("Vida_Banca", VidaProps::merchant_stall());
  stall->set_transform(Transform3D(b, hub));
  // The box is 1 m high and placed by its centre, so it is raised 0.5 to stand on the ground.
  body->add_box(Transform3D(b, hub + b * vec3(0.0f, 0.5f, 0.0f)), vec3(2.6f, 1.0f, 1.0f));

  const std::string shop = people.merchant.name;
  // Without a character to show, a clickable spot and a floating sign take the merchant's place.
  // Both branches set merchant, which the target registration at the end relies on.
  if (people.merchant.spec.empty()) {
    auto spot_node = VidaSpot::make(
        "Vida_Loja", [shop] { return "Abrir a " + shop; }, [this, shop] {
          if (ui) ui->open_shop(shop);
        },
        3.4f);
    spot_node->set_position(at(vec3(0.0f, 0.0f, 0.9f)));
    merchant = add_child(std::move(spot_node));
    auto* sign = add<Label3D>("Vida_LojaPlaca", "Loja");
    sign->set_font_size(54.0f);
    sign->set_pixel_size(0.006f);
    sign->outline_size = 14.0f;
    sign->modulate = Color(1.0f, 0.9f, 0.55f, 1.0f);
    sign->billboard = true;
    sign->cast_shadows = false;
    sign->set_position(hub + vec3(0.0f, 3.0f, 0.0f));
    shop_sign = sign;
  } else {
    VidaNPC* m = _make_npc("mercador", shop, people.merchant.spec, at(vec3(0.0f, 0.0f, -1.0f)), hub_yaw, "Loja");
    m->interact_radius = 4.0f;
    // The callback holds its own copy of the shop name and reads ui when the talk happens.
    m->on_talk = [this, shop](VidaNPC*) {
      if (ui) ui->open_shop(shop);
    };
    merchant = m;
  }

  fixed_npc = _make_npc("sabio", people.fixed.name, people.fixed.spec, at(vec3(2.8f, 0.0f, 0.8f)), hub_yaw, "?");
  fixed_npc->interact_radius = 2.8f;
  fixed_npc->on_talk = [this](VidaNPC* n) { _talk_fixed(n); };

  if (Game* g = Game::get()) g->register_target("vida_loja", merchant);
}

// Fills in the character before it joins the tree; add_child then takes ownership, and the
// returned pointer is only borrowed. The glow comes afterwards because it needs the model, which
// may be absent.
VidaNPC* VidaNoCampo::_make_npc(const std::string& key, const std::string& display, const std::string& spec_kind,
                                const vec3& pos, float yaw, const std::string& sign) {
  auto n = std::make_unique<VidaNPC>("Vida_" + key);
  n->npc_id = "vida_" + key;
  n->display_name = display;
  n->spec = _spec(spec_kind);
  n->home = pos;
  n->home_yaw = yaw;
  n->world = Weak<World>(world);
  n->sign_text = sign;
  n->set_position(pos);
  VidaNPC* raw = add_child(std::move(n));
  if (spec_kind == "anjo" && raw->model) raw->model->set_glow(0.22f, Color(1.0f, 0.95f, 0.8f, 1.0f));
  return raw;
}

// Villager looks draw from rng_: during setup they repeat from build to build, after the reseeding
// they vary. An unknown kind falls through to a plain villager instead of failing.
CharacterSpec VidaNoCampo::_spec(const std::string& kind) {
  if (kind == "anjo") return Characters::visitante();
  if (kind == "pastor") return Characters::pastor();
  if (kind == "rei" || kind == "ancião") return Characters::mestre_sala();
  if (kind == "menino") return Characters::villager(rng_, false, true);
  if (kind == "menina") return Characters::villager(rng_, true, true);
  if (kind == "mulher") return Characters::villager(rng_, true, false);
  if (kind == "mercador") {
    CharacterSpec s = Characters::villager(rng_, false, false);
    s.extras = std::vector<std::string>{"Mage_Cape"};
    return s;
  }
  return Characters::villager(rng_, false, false);
}

// ---------------------------------------------------------------- visitors and the resident quiz-giver

std::vector<QuizItem> VidaNoCampo::_round(const std::vector<std::string>& cats) {
  // Without a game the round is picked at level 1 with no questions seen. The static empty list
  // gives the reference something lasting to bind to.
  const Game* g = Game::get();
  static const std::vector<int64_t> none;
  const std::vector<int64_t>& seen = g ? g->quiz_stats.seen : none;
  return Quiz::pick_round(quiz_bank(), g ? g->quiz_level() : 1, seen, cats, VD::QUIZ_ROUND, people.keywords, &rng_);
}

void VidaNoCampo::_talk_fixed(VidaNPC* n) {
  if (!n) return;
  // During the rest only a notice opens. The seconds are rounded up, so 4.2 left reads as 5.
  if (fixed_cooldown > 0.0) {
    if (ui)
      ui->open_actions(n->display_name,
                       fmt("Vamos descansar um pouquinho. Volte daqui a %d segundos para mais perguntas!",
                           int(std::ceil(fixed_cooldown))),
                       {ActionOption{"Está bem", nullptr, true}});
    return;
  }
  if (player) n->face_toward(player->global_position());
  if (!ui) return;
  // The rest begins when the round ends, not when it opens. The callback holds a weak handle
  // because the layer may be gone by then; it also clears the sign, which process sets back to "?"
  // after the rest.
  ui->open_quiz(n->display_name, people.fixed.hello, _round(people.fixed.cats),
                [self = Weak<VidaNoCampo>(this)](int) {
                  VidaNoCampo* c = self.get();
                  if (!c) return;
                  c->fixed_cooldown = FIXED_COOLDOWN;
                  if (c->fixed_npc) c->fixed_npc->set_sign("");
                });
}

bool VidaNoCampo::_hero_on_floor() const { return player && player->is_on_floor(); }

// Holds a visit back while the hero is busy, off the ground, in a story or boat scene, in a flood
// or on ground at 0.3 or lower. Without a game, a player or a world the answer is no.
bool VidaNoCampo::_can_spawn_visitor() const {
  const Game* g = Game::get();
  if (!visitors_enabled || !g || !g->playing || g->menu_open || g->in_dialogue || g->placing) return false;
  if (!player || player->cinematic || player->seated_on.get() || !_hero_on_floor()) return false;
  if (director && (!director->boat_state().empty() || director->holds_story())) return false;
  if (world && world->flood_level > 0.5f) return false;
  if (const auto* popups = g->ui_service<UiPopupService>(); popups && popups->has_pending_popup()) return false;
  const vec3 p = player->global_position();
  return world && world->get_height(p.x, p.z) > 0.3f;
}

// Checks only that there is no visitor yet and that there is somebody to send; whether the moment
// suits is for _can_spawn_visitor, which _update_visitor asks first. When it returns false, no
// visitor has been made and the countdown is untouched.
bool VidaNoCampo::spawn_visitor() {
  if (visitor || !player || people.visitors.empty()) return false;
  const vec3 hero = player->global_position();
  const std::optional<vec3> spot = _find_spot(hero, 11.0f, 17.0f, 0.8f, 120);
  if (!spot) return false;
  // Kept for the whole visit: _talk_visitor takes the question categories from it.
  visitor_def = rng_.pick(people.visitors);
  const vec3 d = hero - *spot;
  visitor = _make_npc("visitante", visitor_def.name, visitor_def.spec, *spot, std::atan2(d.x, d.z), "?");
  visitor->interact_radius = 2.8f;
  visitor->gives_way = true;
  visitor->on_talk = [this](VidaNPC* n) { _talk_visitor(n); };
  visitor_age = 0.0;
  visitor_state = "coming";
  _walk_visitor_to_player();
  if (Game* g = Game::get())
    g->notify.emit(fmt("%s quer fazer perguntas sobre Deus! Fale com %s para ganhar moedas.", visitor_def.name.c_str(),
                       pronoun_for_look(visitor_def.spec)),
                   "side");
  return true;
}

vec3 VidaNoCampo::visitor_goal(const vec3& visitor, const vec3& hero, float camera_yaw) {
  const vec3 forward(-std::sin(camera_yaw), 0.0f, -std::cos(camera_yaw));
  const vec3 right(std::cos(camera_yaw), 0.0f, -std::sin(camera_yaw));
  const float side = glm::dot(visitor - hero, right) < 0.0f ? -1.0f : 1.0f;
  const vec3 off = glm::normalize(right * side + forward * 0.35f) * 2.2f;
  return vec3(hero.x + off.x, hero.y, hero.z + off.z);
}

// True when the visitor is on the camera's side of the hero and within 1.6 m of the line of sight.
// With yaw 0, an offset of (0.5, 0, 3) is in the way; at 2 m to the side it is not.
bool VidaNoCampo::visitor_in_the_way(const vec3& visitor, const vec3& hero, float camera_yaw) {
  const vec3 off = actor::flat(visitor - hero);
  const vec3 forward(-std::sin(camera_yaw), 0.0f, -std::cos(camera_yaw));
  const vec3 right(std::cos(camera_yaw), 0.0f, -std::sin(camera_yaw));
  return glm::dot(off, forward) < 0.0f && std::abs(glm::dot(off, right)) < 1.6f;
}

void VidaNoCampo::_walk_visitor_to_player() {
  if (!visitor || !player) return;
  const vec3 v = visitor->global_position(), h = player->global_position();
  const float d = hdist(v, h);
  // Near enough and out of the view means staying put. The goal is 2.2 m away, inside this 3.2 m
  // limit, so a visitor who arrives does not set off again for a small step of the hero.
  if (d < 3.2f && !visitor_in_the_way(v, h, player->yaw)) return;
  vec3 goal = visitor_goal(v, h, player->yaw);
  if (world) goal = world->ground(goal.x, goal.z);
  visitor->walk_to(goal, 2.6f, [self = Weak<VidaNoCampo>(this)] {
    // Only the visitor still current turns to the hero.
    VidaNoCampo* c = self.get();
    if (c && c->visitor && c->player) c->visitor->face_toward(c->player->global_position());
  });
}

void VidaNoCampo::_talk_visitor(VidaNPC* n) {
  // Ignores a character that is no longer the current visitor, and one already on its way out.
  if (!n || n != visitor || visitor_state == "leaving") return;
  // No round in the middle of a story scene: the visitor goes its way.
  if (director && director->holds_story()) {
    _visitor_leave();
    return;
  }
  // Leaving "coming" also stops the following and the patience limit in _update_visitor, so the
  // visitor does not walk off in the middle of a round.
  visitor_state = "talking";
  if (player) n->face_toward(player->global_position());
  const VidaTables& t = vida_tables();
  std::string hello;
  // The finished quest is mentioned once, then forgotten. The table's line is itself the format,
  // so it must hold a single %s and no other conversion.
  if (!pending_quest_title.empty()) {
    hello = fmt(t.visitor_after_quest.c_str(), pending_quest_title.c_str());
    pending_quest_title.clear();
  } else if (!t.visitor_hello.empty()) {
    hello = rng_.pick(t.visitor_hello);
  }
  if (!ui) return;
  ui->open_quiz(n->display_name, hello, _round(visitor_def.cats),
                [self = Weak<VidaNoCampo>(this), asker = Weak<VidaNPC>(n)](int) {
                  // A visitor freed by a rebuild since the round began is gone already.
                  VidaNoCampo* c = self.get();
                  if (c && asker.get() && c->visitor == asker.get()) c->_visitor_leave();
                });
}

void VidaNoCampo::_visitor_leave() {
  if (!visitor) return;
  VidaNPC* v = visitor;
  visitor_state = "leaving";
  v->set_sign("");
  v->talkable = false;
  vec3 away = player ? actor::flat(v->global_position() - player->global_position()) : vec3(0.0f);
  // A visitor standing on the hero has no direction away, and normalizing a zero vector would give
  // no usable goal; -z is used instead.
  if (glm::length(away) < 0.1f) away = vec3(0.0f, 0.0f, -1.0f);
  away = glm::normalize(away);
  vec3 goal = v->global_position() + away * 28.0f;
  if (world) goal = world->ground(goal.x, goal.z);
  Weak<VidaNPC> handle(v);
  v->walk_to(goal, 2.4f, [handle] {
    if (VidaNPC* n = handle.get()) n->queue_free();
  });
  // The walker is freed on arrival or by process after LEAVE_FREE_AFTER, whichever comes first.
  // Handing it to this list and clearing visitor lets the next visit be counted down while it is
  // still walking.
  leaving.push_back({handle, 0.0});
  visitor = nullptr;
  visit_countdown = rng_.randf_range(VISIT_EVERY_MIN, VISIT_EVERY_MAX);
}

void VidaNoCampo::_update_visitor(double delta) {
  if (!visitor) {
    visit_countdown -= delta;
    if (visit_countdown <= 0.0) {
      if (_can_spawn_visitor() && spawn_visitor()) return;
      // Reached when the moment does not suit or no spot was found. Waiting again avoids repeating
      // the search every frame.
      visit_countdown = VISIT_RETRY;
    }
    return;
  }
  visitor_age += delta;
  if (visitor_state != "coming") return;
  // A story scene begun while it came: it does not follow the hero into it.
  if (director && director->holds_story()) {
    if (Game* g = Game::get())
      g->notify.emit(fmt("%s seguiu viagem. Outro visitante aparecerá mais tarde.", visitor->display_name.c_str()), "info");
    _visitor_leave();
    return;
  }
  // True for half a second in every three: ages 0 to 0.5, 3 to 3.5 and so on. Several frames fall
  // in that window, and has_move_target keeps them from restarting a walk under way.
  if (int64_t(visitor_age * 2.0) % 6 == 0 && !visitor->has_move_target) _walk_visitor_to_player();
  // The age runs from the moment of appearing, so the walk counts against the patience too.
  if (visitor_age > VISITOR_PATIENCE) {
    if (Game* g = Game::get())
      g->notify.emit(fmt("%s seguiu viagem. Outro visitante aparecerá mais tarde.", visitor->display_name.c_str()), "info");
    _visitor_leave();
  }
}

void VidaNoCampo::_on_quest_completed(const std::string& id) {
  if (!visitors_enabled) return;
  const Game* g = Game::get();
  const QuestDef* def = g ? g->quest_def(id) : nullptr;
  // A later quest replaces the title, and an unknown id clears it. A visitor who is present but
  // not yet spoken to will use it.
  pending_quest_title = def ? def->title : std::string();
  // The minimum only brings a visit forward; one due sooner keeps its time.
  if (!visitor) visit_countdown = std::min(visit_countdown, AFTER_QUEST_VISIT);
}

// ---------------------------------------------------------------- the frame

void VidaNoCampo::_advance_hours(double h) {
  // Held below the limit a save may carry, so the day number stays exact.
  if (Game* g = Game::get()) g->vida.hours = std::min(Game::MAX_HOURS, g->vida.hours + h);
  _advance_crops(h);
}

void VidaNoCampo::_on_event(const std::string& ev) {
  Game* g = Game::get();
  if (!g || !g->playing) return;
  std::string id;
  // A trunk counts as wood, and each event adds one unit whatever was collected. Other events are
  // ignored.
  if (ev == "coletar:madeira" || ev == "coletar:tronco") id = "madeira";
  else if (ev == "coletar:pedra") id = "pedra";
  else return;
  g->add_item(id, 1);
  g->notify.emit("+" + item_counted(1, id) + " na mochila (para construir)", "info");
}

void VidaNoCampo::_save() {
  if (!autosave) return;
  // Counts the saves asked for, even when there is no game to write one; with autosave off nothing
  // is counted.
  ++saves;
  if (Game* g = Game::get()) g->save_game();
}

void VidaNoCampo::process(double dt) {
  Game* g = Game::get();
  if (_place_release > 0.0) {
    // Runs before the playing test, so the placing flag is released even while play is stopped. A
    // new placement begun meanwhile keeps the flag.
    _place_release -= dt;
    if (_place_release <= 0.0 && !is_placing() && g) g->placing = false;
  }
  if (!g || !g->playing) return;
  // At time scale 1, DAY_LENGTH seconds add 24 hours and half of that adds 12. A paused sky stops
  // the hours, and the crops with them, but not the timers below.
  if (sky && !sky->paused) _advance_hours(dt * sky->time_scale * 24.0 / SkySystem::DAY_LENGTH);
  _update_respawns(dt);
  _update_visitor(dt);
  for (Leaving& l : leaving) {
    l.age += dt;
    if (l.age >= LEAVE_FREE_AFTER)
      if (VidaNPC* n = l.npc.get(); n && !n->is_queued_for_deletion()) n->queue_free();
  }
  // Drops both those who arrived and were freed and those whose time ran out just above.
  std::erase_if(leaving, [](const Leaving& l) { return !l.npc.get() || l.age >= LEAVE_FREE_AFTER; });
  if (fixed_cooldown > 0.0) {
    fixed_cooldown -= dt;
    if (fixed_cooldown <= 0.0) {
      fixed_cooldown = 0.0;
      if (fixed_npc) fixed_npc->set_sign("?");
    }
  }
  if (_ghost) _update_ghost();
  save_countdown -= dt;
  if (save_countdown <= 0.0) {
    save_countdown = AUTOSAVE;
    // A save falling due under a menu or dialogue waits for the next one.
    if (!g->menu_open && !g->in_dialogue) _save();
  }
}

// Brings the layer in line with the game's current records. Any placement is cancelled first, then
// visits are cleared and their timers restarted, and the structures are rebuilt last.
void VidaNoCampo::apply_state() {
  place_cancel();
  // The visitor goes at once; its pending callbacks find it gone.
  for (Leaving& l : leaving)
    if (VidaNPC* n = l.npc.get()) n->queue_free();
  leaving.clear();
  if (visitor) {
    // queue_free removes the node later, so until then it must neither answer a talk nor finish
    // its walk.
    visitor->on_talk = nullptr;
    visitor->on_arrive = nullptr;
    visitor->has_move_target = false;
    visitor->talkable = false;
    visitor->queue_free();
    visitor = nullptr;
  }
  visitor_state.clear();
  visitor_age = 0.0;
  visit_countdown = FIRST_VISIT;
  save_countdown = AUTOSAVE;
  // The old structures go first, or each record would stand twice. Records of a type unknown to
  // VD::structure are kept in the list but not built.
  _free_builds();
  if (Game* g = Game::get())
    for (BuildRecord& r : g->vida.builds)
      if (VD::structure(r.type)) _spawn_build(r);
}

}  // namespace lum
