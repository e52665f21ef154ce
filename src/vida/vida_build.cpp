// Building placement and the structures in use: the ghost that follows the hero, the rules of a
// good spot, paying and recording a build, making a structure in the scene from its record, and
// what each structure offers (farming, cooking, resting, prayer, taking it down).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "actors/character_model.h"
#include "actors/npc.h"
#include "actors/player.h"
#include "engine/core/scene_tree.h"
#include "engine/input/input.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_helpers.h"
#include "vida/vida_props.h"
#include "vida/vida_spot.h"
#include "vida/vida_words.h"
#include "world/props.h"
#include "world/props_common.h"
#include "world/sky_system.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

using vida_detail::fmt;
using vida_detail::hdist;
using vida_detail::toast;

namespace {

std::string str(std::string_view v) { return std::string(v); }

// Lower case for the game's names: ASCII and the accented capitals of Latin-1 in UTF-8.
std::string lower(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = char(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      // In UTF-8 the capitals À to Þ are C3 80 to C3 9E and their lower case lies 32 higher in the
      // second byte: Á, C3 81, becomes á, C3 A1. C3 97 is the multiplication sign and stays.
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 32);
      ++i;
    }
  }
  return out;
}

// Adds up the counts, so an item listed twice in a cost is asked for once with the total.
std::map<std::string, int64_t> cost_map(const VD::StructureDef& def) {
  std::map<std::string, int64_t> m;
  for (const VD::ItemCount& c : def.cost) m[str(c.id)] += c.count;
  return m;
}

std::string item_name(std::string_view id) {
  const VD::ItemDef* d = VD::item(id);
  return d ? str(d->name) : str(id);
}

double round_to(double v, double step) { return std::round(v / step) * step; }

Game* game() { return Game::get(); }

std::shared_ptr<Mesh> plot_mesh(const std::string& look) {
  // Three looks, shared by every plot.
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  auto& m = cache[look];
  if (!m) m = VidaProps::plot(look);
  return m;
}

std::shared_ptr<Material> unshaded(const Color& c) {
  auto m = std::make_shared<Material>(MissionDirector::UNSHADED);
  m->set("color", vec4(c.r, c.g, c.b, c.a));
  return m;
}

}  // namespace

// ---------------------------------------------------------------- the entry's record

BuildRecord* BuildEntry::data() const {
  Game* g = game();
  // Entries link to their record by index, not by pointer, because the vector may move its records
  // when it grows.
  if (!g || index >= g->vida.builds.size()) return nullptr;
  BuildRecord& r = g->vida.builds[index];
  // The type check catches an index that has come to point at a different kind of record; callers
  // then treat the entry as gone.
  return r.type == type ? &r : nullptr;
}

// Wraps an action for a panel button. The callback holds the entry's id and a weak reference
// instead of pointers, since the structure or the whole controller may be gone by the time the
// button is pressed; then it does nothing.
std::function<void()> VidaNoCampo::_on_entry(std::uint64_t id,
                                             std::function<void(VidaNoCampo&, BuildEntry*)> fn) {
  const Weak<VidaNoCampo> self(this);
  return [self, id, fn = std::move(fn)] {
    VidaNoCampo* c = self.get();
    if (BuildEntry* be = c ? c->_entry(id) : nullptr) fn(*c, be);
  };
}

BuildEntry* VidaNoCampo::_entry(std::uint64_t id) const {
  for (const auto& e : _built)
    if (e->id == id) return e->data() ? e.get() : nullptr;
  return nullptr;
}

// ---------------------------------------------------------------- placement

void VidaNoCampo::begin_place(const std::string& type) {
  const VD::StructureDef* def = VD::structure(type);
  if (!def) return;
  // Ends any placement already running. It must come before _place_type is set, because
  // place_cancel clears that field.
  place_cancel();
  _place_type = type;
  // Half a turn added to the hero's yaw makes the new structure face back towards the hero.
  _place_rot = (player && player->model ? player->model->yaw() : 0.0f) + float(M_PI);
  _ghost = add<Node3D>("Fantasma");
  _ghost_mat = unshaded(GHOST_OK);
  _ghost_mat->blend = BlendMode::Alpha;
  _ghost_mat->depth_write = false;
  _ghost_mesh = _ghost->add<MeshInstance3D>("Malha", _structure_mesh(type).mesh);
  _ghost_mesh->material_override = _ghost_mat;
  _ghost_mesh->cast_shadows = false;
  // A fainter copy drawn through whatever stands in front: grass taller than a plot, at dusk,
  // would hide the ghost.
  _ghost_through_mat = unshaded(GHOST_OK);
  _ghost_through_mat->blend = BlendMode::Alpha;
  _ghost_through_mat->depth_write = false;
  _ghost_through_mat->depth_test = false;
  _ghost_through_mat->render_priority = -1;
  auto* through = _ghost->add<MeshInstance3D>("Atraves", _ghost_mesh->mesh);
  through->material_override = _ghost_through_mat;
  through->cast_shadows = false;
  // place_cancel does not clear this flag itself; it sets _place_release to PLACE_RELEASE when a
  // placement ends.
  if (Game* g = game()) g->placing = true;
  if (ui) ui->show_placement(true, str(def->name));
  _update_ghost();
}

void VidaNoCampo::place_rotate() {
  if (!is_placing()) return;
  // An eighth of a turn per press, so eight presses come back to the starting angle.
  _place_rot += float(M_PI / 4.0);
  // Kept in one turn so that many turns lose no precision.
  _place_rot = float(std::fmod(double(_place_rot), 2.0 * M_PI));
  if (_ghost) _ghost->set_rotation(vec3(0.0f, _place_rot, 0.0f));
}

vec3 VidaNoCampo::_place_position() const {
  const VD::StructureDef* def = VD::structure(_place_type);
  const float r = def ? def->r : 1.0f;
  if (!player) return vec3(0.0f);
  const float yaw = player->model ? player->model->yaw() : 0.0f;
  // The spot lies straight ahead of the hero, and the structure's radius is added so that its near
  // edge stays 1.4 away: with r = 2 the centre is 3.4 ahead.
  const vec3 p = player->global_position() + vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * (r + 1.4f);
  return world ? world->ground(p.x, p.z) : vec3(p.x, 0.0f, p.z);
}

// Returns the first problem found as text for the player, or an empty string when the spot is
// good. Cost comes last, so the player hears about missing materials only where the structure
// could otherwise stand. Both _update_ghost and place_confirm rely on empty meaning allowed.
std::string VidaNoCampo::_placement_problem(const vec3& p) const {
  const VD::StructureDef* def = VD::structure(_place_type);
  if (!def) return "Faltam materiais.";
  const float r = def->r;
  if (!_flat_dry(p, 0.8f * r, 0.25f, 1.3f)) return "O chão aqui é muito inclinado ou tem água.";
  for (const auto& e : _built) {
    const VD::StructureDef* other = VD::structure(e->type);
    if (!other || !e->node) continue;
    // Both radii plus a gap of 0.2 must fit: for r = 1.5 and 2.0, centres nearer than 3.7 are
    // refused.
    if (hdist(p, e->node->global_position()) < r + other->r + 0.2f) return "Muito perto de outra construção.";
  }
  if (loc && !loc->_free_spot(vec2(p.x, p.z), 0.8f * r)) return "Já existe uma casa ou obra aqui.";
  for (const AvoidDisc& d : avoid)
    if (hdist(p, d.p) < r + std::max(1.5f, 0.7f * d.r)) return "Deixe livre este lugar (missão, loja ou caminho).";
  if (SceneTree* t = tree())
    for (Node* n : t->nodes_in_group(InteractionTarget::GROUP))
      if (auto* npc = dynamic_cast<NPC*>(n); npc && npc->is_inside_tree() && !npc->is_queued_for_deletion())
        if (hdist(p, npc->global_position()) < r + 1.0f) return "Tem alguém aqui.";
  const Game* g = game();
  if (!g || !g->can_afford(cost_map(*def))) return "Faltam materiais.";
  return {};
}

void VidaNoCampo::_update_ghost() {
  if (!_ghost) return;
  const vec3 p = _place_position();
  _ghost->set_position(p);
  _ghost->set_rotation(vec3(0.0f, _place_rot, 0.0f));
  const std::string problem = _placement_problem(p);
  // This one result drives the colour of both ghost copies, the status in the bar and whether
  // place_confirm goes ahead.
  _place_ok = problem.empty();
  const Color c = _place_ok ? GHOST_OK : GHOST_BAD;
  if (_ghost_mat) _ghost_mat->set("color", vec4(c.r, c.g, c.b, c.a));
  if (_ghost_through_mat) _ghost_through_mat->set("color", vec4(c.r, c.g, c.b, GHOST_THROUGH_ALPHA));
  if (ui) ui->set_place_status(_place_ok, problem);
}

BuildRecord VidaNoCampo::_make_record(const std::string& type, const vec3& p, double rot) {
  BuildRecord r;
  r.type = type;
  // Position is kept to a hundredth. Height is not recorded; _spawn_build takes it from the ground
  // again.
  r.x = round_to(double(p.x), 0.01);
  r.z = round_to(double(p.z), 0.01);
  double a = std::fmod(rot, 2.0 * M_PI);
  // fmod keeps the sign of its input, so a negative angle is moved up one turn: -1.0 becomes about
  // 5.283.
  if (a < 0.0) a += 2.0 * M_PI;
  // 2pi is 6.28318...: the rounded value stays below a whole turn.
  r.rot = round_to(a, 0.001);
  if (type == "canteiro") {
    r.state = "vazio";
    r.growth = 0.0;
  }
  return r;
}

bool VidaNoCampo::place_confirm() {
  if (!_ghost) return false;
  // Checks again at once, so the decision rests on where the hero stands now and not on the last
  // update.
  _update_ghost();
  const VD::StructureDef* def = VD::structure(_place_type);
  Game* g = game();
  if (!def || !g) return false;
  if (!_place_ok) {
    toast(_placement_problem(_ghost->global_position()), "info");
    return false;
  }
  // Payment is the last step that can refuse; a build is recorded only once it has been paid for.
  if (!g->pay(cost_map(*def))) return false;
  // A copy, because place_cancel clears _place_type below and the hoe hint still needs the type.
  const std::string type = _place_type;
  g->vida.builds.push_back(_make_record(type, _ghost->global_position(), double(_place_rot)));
  // The record must already be in the list, since _spawn_build works out its index from its
  // address there.
  _spawn_build(g->vida.builds.back());
  _hero_anim("Interact");
  toast(fmt("Você construiu: %s!", str(def->name).c_str()), "done");
  place_cancel();
  _save();
  if (type == "canteiro" && !g->has_item("enxada"))
    toast("Dica: compre uma Enxada na loja para arar o canteiro.", "info");
  return true;
}

void VidaNoCampo::place_cancel() {
  if (_ghost) {
    _ghost->queue_free();
    _ghost = nullptr;
    // The mesh nodes are children of the ghost and go with it, so the pointers must be dropped
    // together.
    _ghost_mesh = nullptr;
    _ghost_mat.reset();
    _ghost_through_mat.reset();
  }
  // May be called with nothing being placed, as begin_place does; the bar and the release time are
  // touched only if a type was set.
  if (!_place_type.empty()) {
    if (ui) ui->show_placement(false, "");
    _place_release = PLACE_RELEASE;
  }
  _place_type.clear();
  _place_ok = false;
}

void VidaNoCampo::_attach_place_input() {
  if (Input* in = Input::current())
    in->add_consumer(LIFE_INPUT_ORDER + 1, [this](const InputEvent& ev) { return _place_input(ev); }, this);
}

bool VidaNoCampo::_place_input(const InputEvent& ev) {
  const Game* g = game();
  const Input* in = Input::current();
  // While a menu is open or play has stopped, the keys are left to the other consumers.
  if (!_ghost || !g || !g->playing || g->menu_open || !in) return false;
  auto pressed = [&](std::string_view a) {
    return in->actions().has_action(a) && in->actions().event_is_action_pressed(ev, a);
  };
  if (pressed("rotate_build")) {
    place_rotate();
    return true;
  }
  if (pressed("interact")) {
    // The press is consumed even when the build is refused, so the same key does not also use
    // something nearby.
    place_confirm();
    return true;
  }
  if (pressed("pause")) {
    // Consumed as well: during placement the pause key cancels and goes no further.
    place_cancel();
    return true;
  }
  return false;
}

void VidaNoCampo::_hero_anim(const std::string& anim) {
  if (player && player->model) player->model->play_once(anim, "Idle");
}

// ---------------------------------------------------------------- structures in the scene

StructureMesh VidaNoCampo::_structure_mesh(const std::string& type) {
  // One model per type, shared by every structure and ghost of that type.
  static std::map<std::string, StructureMesh> cache;
  // The result is a copy, but its mesh pointer is shared, so the mesh itself must not be changed
  // for a single structure.
  if (auto it = cache.find(type); it != cache.end()) return it->second;
  StructureMesh s;
  if (type == "canteiro") {
    // The plot has no boxes, like the campfire and the tent, and _spawn_build then gives it no
    // collision body.
    s.mesh = plot_mesh("vazio");
  } else if (type == "cerca") {
    s.mesh = VidaProps::fence();
    s.boxes = {{vec3(0.0f, 0.5f, 0.0f), vec3(3.1f, 1.0f, 0.2f)}};
  } else if (type == "fogueira") {
    s.mesh = CommonProps::campfire();
  } else if (type == "forno") {
    s.mesh = VidaProps::oven();
    s.boxes = {{vec3(0.0f, 0.5f, 0.0f), vec3(1.8f, 1.2f, 1.8f)}};
  } else if (type == "poco") {
    s.mesh = Props::well().mesh;
    s.boxes = {{vec3(0.0f, 0.4f, 0.0f), vec3(2.0f, 1.0f, 2.0f)}};
  } else if (type == "tenda") {
    s.mesh = CommonProps::tent(darkened(Props::FABRICS[4], 0.1f));
  } else if (type == "casa") {
    const VidaProps::MudHouse h = VidaProps::mud_house();
    s.mesh = h.mesh;
    for (const VidaProps::WallBox& b : h.boxes) s.boxes.push_back({b.centre, b.size});
  } else if (type == "altar") {
    s.mesh = VidaProps::altar();
    s.boxes = {{vec3(0.0f, 0.45f, 0.0f), vec3(1.2f, 0.9f, 1.0f)}};
  } else {
    // An unknown type gives an empty model and is not stored in the cache.
    return s;
  }
  cache[type] = s;
  return s;
}

// Makes the scene side of a record: node, mesh, collision, fire or crop, and the spot where the
// hero uses it. data must be an element of the game's builds list, not a copy. Returns null, with
// nothing added, when the type is unknown, the record lies outside the list, or there is no parent
// node.
BuildEntry* VidaNoCampo::_spawn_build(BuildRecord& data) {
  Game* g = game();
  const VD::StructureDef* def = VD::structure(data.type);
  if (!g || !def || !structures) return nullptr;
  auto& list = g->vida.builds;
  // The address range test comes before the subtraction, which has meaning only for pointers into
  // the same array.
  if (list.empty() || &data < list.data() || &data >= list.data() + list.size()) return nullptr;
  const std::size_t index = std::size_t(&data - list.data());

  auto e = std::make_unique<BuildEntry>();
  // The id stays the same for the entry's life, while index shifts when an earlier build is taken
  // down; that is why callbacks keep the id.
  e->id = _next_build_id++;
  e->index = index;
  e->type = data.type;
  const vec3 at = world ? world->ground(float(data.x), float(data.z)) : vec3(float(data.x), 0.0f, float(data.z));
  e->node = structures->add<Node3D>("Obra_" + data.type);
  e->node->set_position(at);
  e->node->set_rotation(vec3(0.0f, float(data.rot), 0.0f));
  const StructureMesh sm = _structure_mesh(data.type);
  e->mesh = e->node->add<MeshInstance3D>("Malha", sm.mesh);
  // What is built stands on bare ground: no blade grows through a plot or a floor.
  if (loc && loc->veg) loc->veg->clear_ground_cover(vec2(at.x, at.z), def->r + GROUND_CLEAR);
  if (!sm.boxes.empty()) {
    auto* b = e->node->add<StaticBody3D>("Colisao");
    b->set_collision_layer(1);
    for (const StructureMesh::Box& box : sm.boxes) b->add_box(Transform3D(mat3(1.0f), box.centre), box.size);
  }
  if (data.type == "fogueira") {
    // One material for every flame: steady, unlit.
    static const std::shared_ptr<Material> flame_mat = unshaded(Color(1.0f, 1.0f, 1.0f, 1.0f));
    e->flame = e->node->add<MeshInstance3D>("Chama", CommonProps::flame());
    e->flame->material_override = flame_mat;
    e->flame->cast_shadows = false;
    e->flame->set_position(vec3(0.0f, 0.05f, 0.0f));
    e->light = e->node->add<OmniLight3D>("Luz");
    e->light->color = FIRE_LIGHT;
    e->light->range = FIRE_RANGE;
    e->light->energy = FIRE_ENERGY;
    e->light->set_position(vec3(0.0f, 0.8f, 0.0f));
  }
  if (data.type == "canteiro") {
    // The plant gets its mesh from _refresh_plot; until then there is nothing to show.
    e->crop = e->node->add<MeshInstance3D>("Planta");
    e->crop->hide();
  }
  const std::uint64_t id = e->id;
  // The prompt is worked out each time it is asked for, so it follows the plot's state. Both
  // callbacks look the entry up again by id and do nothing once it is gone.
  auto spot = VidaSpot::make(
      "Obra",
      [this, id] {
        BuildEntry* be = _entry(id);
        return be ? _build_prompt(be) : std::string();
      },
      [this, id] {
        if (BuildEntry* be = _entry(id)) _use_build(be);
      },
      def->r + 1.2f);
  // No animation on the spot itself; _use_build plays the hero's.
  spot->anim.clear();
  spot->set_position(vec3(0.0f, 0.3f, 0.0f));
  e->spot = e->node->add_child(std::move(spot));
  // Moving the unique_ptr into the list does not move the entry, so this pointer stays good.
  BuildEntry* raw = e.get();
  _built.push_back(std::move(e));
  if (raw->crop) _refresh_plot(raw);
  return raw;
}

void VidaNoCampo::_free_builds() {
  // Only the scene side goes; the records in the game's builds list are left as they are.
  for (const auto& e : _built)
    if (e->node) e->node->queue_free();
  _built.clear();
}

std::vector<OmniLight3D*> VidaNoCampo::fire_lights() const {
  // The nodes own these lights, so the pointers are good only until the builds are freed.
  std::vector<OmniLight3D*> out;
  for (const auto& e : _built)
    if (e->light) out.push_back(e->light);
  return out;
}

// ---------------------------------------------------------------- prompts and options

std::string VidaNoCampo::_build_prompt(BuildEntry* e) const {
  const BuildRecord* d = e ? e->data() : nullptr;
  const VD::StructureDef* def = d ? VD::structure(d->type) : nullptr;
  if (!def) return {};
  const Game* g = game();
  if (d->type == "canteiro") {
    const std::string st = d->state.value_or("vazio");
    if (st == "arado") return "Plantar no canteiro";
    if (st == "plantado") {
      const VD::CropDef* c = VD::crop(d->crop.value_or(""));
      const std::string name = c ? str(c->name) : d->crop.value_or("");
      const double gr = d->growth.value_or(0.0);
      // What is gathered is the fruit: "Colher uvas", not the vine.
      if (gr >= 1.0) return "Colher " + lower(c && c->yield.size ? item_name(c->yield.items[0].id) : name);
      // The percentage is cut, not rounded, so 0.999 shows as 99% and 100% never appears on a crop
      // that is not yet ripe.
      return fmt("%s crescendo (%d%%)", name.c_str(), int(gr * 100.0));
    }
    return std::string("Arar o canteiro") + (g && g->has_item("enxada") ? "" : " (precisa de enxada)");
  }
  if (def->action == "assar") return "Assar na fogueira";
  if (def->action == "pao") return "Assar pão no forno";
  if (def->action == "descansar") return "Descansar";
  if (def->action == "rezar") return "Rezar no altar";
  return str(def->name);
}

void VidaNoCampo::_use_build(BuildEntry* e) {
  const BuildRecord* d = e ? e->data() : nullptr;
  const VD::StructureDef* def = d ? VD::structure(d->type) : nullptr;
  Game* g = game();
  if (!def || !g) return;
  std::string text = str(def->desc);
  std::vector<ActionOption> options;
  // The options outlive this call inside the panel, so they take the id and not the entry pointer.
  const std::uint64_t id = e->id;
  if (def->action == "plantar") {
    _plot_options(e, options);
    text = _plot_text(e);
  } else if (def->action == "assar" || def->action == "pao") {
    const char* verb = def->action == "assar" ? "Assar" : "Fazer pão";
    // One option per recipe that matches the structure's action. A recipe the player lacks items
    // for is still listed, but disabled, and its text shows how many they have.
    for (const VD::CookRecipe& rc : VD::COOK) {
      if (rc.action != def->action) continue;
      const int64_t have = g->item_count(rc.source);
      const std::string src = str(rc.source), out = str(rc.output);
      const int n = rc.count;
      options.push_back({fmt("%s: %s → %s (você tem %d)", verb, item_counted(n, rc.source).c_str(),
                             item_counted(1, rc.output).c_str(), int(have)),
                         _on_entry(id, [src, n, out](VidaNoCampo& c, BuildEntry*) { c._cook(src, n, out); }),
                         have >= n});
    }
  } else if (def->action == "descansar") {
    options.push_back({"Dormir até o amanhecer",
                       _on_entry(id, [](VidaNoCampo& c, BuildEntry*) { c._rest(); }),
                       true});
  } else if (def->action == "rezar") {
    options.push_back({"Rezar uma oração",
                       _on_entry(id, [](VidaNoCampo& c, BuildEntry*) { c._pray(); }),
                       true});
  }
  // These two end the list for each kind of structure; a null action leaves the button with
  // nothing to run.
  options.push_back({"Desmontar (devolve os materiais)", _on_entry(id, &VidaNoCampo::_demolish), true});
  options.push_back({"Fechar", nullptr, true});
  _hero_anim("Interact");
  if (ui) ui->open_actions(str(def->name), text, std::move(options));
}

std::string VidaNoCampo::_plot_text(BuildEntry* e) const {
  const BuildRecord* d = e ? e->data() : nullptr;
  if (!d) return {};
  const std::string st = d->state.value_or("vazio");
  if (st == "arado") return "Terra pronta! Escolha uma semente da sua mochila.";
  if (st != "plantado") return "A terra está dura. Use a enxada para arar.";
  const VD::CropDef* c = VD::crop(d->crop.value_or(""));
  const std::string name = c ? str(c->name) : d->crop.value_or("");
  const double gr = d->growth.value_or(0.0);
  const VidaWord w = crop_word(d->crop.value_or(""));
  if (gr >= 1.0) return fmt("%s %s %s. Hora de colher!", name.c_str(), estar(w), agreed("maduro", w).c_str());
  const bool wet = d->watered.value_or(false) || (e->node && _near_well(e->node->global_position()));
  const double hours = c ? c->hours : 1.0;
  // The inverse of the growth step in _advance_crops: a crop of 10 hours at 0.4 has 6 hours left
  // dry, and that figure is divided by WATER_BONUS when wet. An unknown crop counts as 1 hour.
  const double left = (1.0 - gr) * hours / (wet ? VD::WATER_BONUS : 1.0);
  const std::string s =
      fmt("%s: %d%% %s. Faltam cerca de %.1f horas do jogo.%s", name.c_str(), int(gr * 100.0),
          agreed("crescido", w).c_str(), left,
          wet ? " (regado)" : " Regue com o cântaro para crescer mais rápido.") +
      "\nDica: segure F para orar e o tempo passa mais depressa.";
  const Game* g = game();
  return g ? g->fill_text(s) : s;
}

void VidaNoCampo::_plot_options(BuildEntry* e, std::vector<ActionOption>& options) {
  const BuildRecord* d = e ? e->data() : nullptr;
  Game* g = game();
  if (!d || !g) return;
  const std::uint64_t id = e->id;
  const std::string st = d->state.value_or("vazio");
  if (st == "arado") {
    bool any = false;
    for (const VD::ItemDef& it : VD::ITEMS) {
      if (it.kind != "semente") continue;
      const int64_t have = g->item_count(it.id);
      // Only seeds the player holds are listed; _plant checks again when the button is pressed.
      if (have <= 0) continue;
      any = true;
      const std::string seed = str(it.id);
      options.push_back({fmt("Plantar %s (você tem %d)", lower(it.name).c_str(), int(have)),
                         _on_entry(id, [seed](VidaNoCampo& c, BuildEntry* be) { c._plant(be, seed); }),
                         true});
    }
    // A disabled line that explains the empty list instead of leaving it bare.
    if (!any) options.push_back({"Você não tem sementes. Compre na loja!", nullptr, false});
  } else if (st == "plantado") {
    if (d->growth.value_or(0.0) >= 1.0) {
      options.push_back({"Colher", _on_entry(id, &VidaNoCampo::_harvest), true});
    } else if (!d->watered.value_or(false) && !(e->node && _near_well(e->node->global_position()))) {
      options.push_back({"Regar com o cântaro", _on_entry(id, &VidaNoCampo::_water), g->has_item("cantaro")});
    }
  } else {
    // A state other than ploughed or planted is treated as hard ground, as _plot_text and
    // _refresh_plot also do.
    options.push_back({"Arar com a enxada", _on_entry(id, &VidaNoCampo::_plow), g->has_item("enxada")});
  }
}

// Wells count by distance between centres, the limit included. Text, options, look and growth all
// ask here, so they agree on whether a plot is wet.
bool VidaNoCampo::_near_well(const vec3& p) const {
  for (const auto& e : _built)
    if (e->type == "poco" && e->node && hdist(e->node->global_position(), p) <= float(VD::WELL_RANGE)) return true;
  return false;
}

// Brings the plot's look in line with its record. It must be called after a change to state, crop,
// growth or watered; meshes are swapped only when the look or the stage differs from the last one.
void VidaNoCampo::_refresh_plot(BuildEntry* e) {
  const BuildRecord* d = e ? e->data() : nullptr;
  if (!d || !e->mesh) return;
  const std::string st = d->state.value_or("vazio");
  const bool planted = st == "plantado";
  std::string look = "arado";
  if (st == "vazio" || (st != "arado" && !planted)) look = "vazio";
  else if (planted && (d->watered.value_or(false) || (e->node && _near_well(e->node->global_position()))))
    look = "molhado";
  if (look != e->plot_state) {
    e->plot_state = look;
    e->mesh->mesh = plot_mesh(look);
  }
  if (!e->crop) return;
  if (!planted) {
    e->crop->hide();
    // Forgets the stage. The check below compares stages and not crops, so without this a new crop
    // starting at the old stage would keep the old plant's mesh.
    e->stage = -1;
    return;
  }
  // Five stages of a fifth each: 0.5 gives floor(2.5) = 2, and the last begins at 0.8. Growth 1.0
  // would give 5, so the clamp holds it at 4.
  const int stage = std::clamp(int(std::floor(d->growth.value_or(0.0) * 5.0)), 0, 4);
  if (stage != e->stage) {
    e->stage = stage;
    e->crop->mesh = VidaProps::crop(d->crop.value_or(""), stage);
  }
  e->crop->show();
}

// ---------------------------------------------------------------- farming

void VidaNoCampo::_plow(BuildEntry* e) {
  BuildRecord* d = e ? e->data() : nullptr;
  if (!d) return;
  d->state = "arado";
  _hero_anim("1H_Melee_Attack_Chop");
  toast("Canteiro arado. Agora plante uma semente!", "info");
  _refresh_plot(e);
}

void VidaNoCampo::_plant(BuildEntry* e, const std::string& seed_id) {
  BuildRecord* d = e ? e->data() : nullptr;
  Game* g = game();
  const VD::ItemDef* seed = VD::item(seed_id);
  if (!d || !g || !seed || seed->kind != "semente") return;
  // The seed is taken before the record changes, so a failed take leaves the plot ploughed and
  // unplanted.
  if (!g->take_item(seed_id, 1)) return;
  d->state = "plantado";
  d->crop = str(seed->crop);
  d->growth = 0.0;
  d->watered = false;
  _hero_anim("PickUp");
  toast(fmt("Você plantou %s.", with_article(item_word(seed_id), seed->name).c_str()) +
            " \"Um semeou, outro regou, mas Deus fez crescer\" (1 Coríntios 3:6).",
        "info");
  _refresh_plot(e);
}

void VidaNoCampo::_water(BuildEntry* e) {
  BuildRecord* d = e ? e->data() : nullptr;
  if (!d) return;
  d->watered = true;
  _hero_anim("Use_Item");
  toast("Canteiro regado: vai crescer mais depressa!", "info");
  _refresh_plot(e);
}

void VidaNoCampo::_harvest(BuildEntry* e) {
  BuildRecord* d = e ? e->data() : nullptr;
  Game* g = game();
  // Checked again because the panel may have been open while the plot changed.
  if (!d || !g || d->state.value_or("vazio") != "plantado") return;
  const VD::CropDef* c = VD::crop(d->crop.value_or(""));
  // Only a ripe crop is taken.
  if (!c || d->growth.value_or(0.0) < 1.0) return;
  std::string parts;
  for (const VD::ItemCount& y : c->yield) {
    g->add_item(str(y.id), y.count);
    if (!parts.empty()) parts += ", ";
    parts += "+" + item_counted(y.count, y.id);
  }
  _hero_anim("PickUp");
  toast("Colheita! " + parts, "done");
  if (c->regrows()) {
    // A crop that regrows stays planted and falls back to its regrow value, dry again. Other crops
    // leave an unploughed plot, which needs the hoe before the next seed.
    d->growth = c->regrow;
    d->watered = false;
  } else {
    d->state = "vazio";
    d->crop.reset();
    d->growth = 0.0;
    d->watered = false;
  }
  _refresh_plot(e);
  _save();
}

// Grows the planted plots by a number of game hours, however large, as after a night's rest.
void VidaNoCampo::_advance_crops(double hours) {
  if (hours <= 0.0) return;
  for (const auto& up : _built) {
    BuildEntry* e = up.get();
    BuildRecord* d = e->data();
    if (!d || d->type != "canteiro" || d->state.value_or("vazio") != "plantado") continue;
    const double gr = d->growth.value_or(0.0);
    // Ripe crops are skipped, so the ready message appears once, on the step that reaches 1.0.
    if (gr >= 1.0) continue;
    const VD::CropDef* c = VD::crop(d->crop.value_or(""));
    if (!c || c->hours <= 0.0) continue;
    const bool wet = d->watered.value_or(false) || (e->node && _near_well(e->node->global_position()));
    // Without water, a crop of 8 hours at 0.5 gains 2 / 8 in two hours and reaches 0.75. Wet
    // ground multiplies the gain by WATER_BONUS, and the result stops at 1.0.
    const double next = std::min(1.0, gr + hours / c->hours * (wet ? VD::WATER_BONUS : 1.0));
    d->growth = next;
    if (next >= 1.0) {
      const VidaWord w = crop_word(c->id);
      toast(fmt("%s %s %s para colher!", str(c->name).c_str(), estar(w), agreed("pronto", w).c_str()), "done");
    }
    _refresh_plot(e);
  }
}

// ---------------------------------------------------------------- cooking, rest, prayer

void VidaNoCampo::_cook(const std::string& src, int n, const std::string& out) {
  Game* g = game();
  // The count is checked again here, since the button's enabled state dates from when the panel
  // opened. Each use gives one item of output.
  if (!g || n <= 0 || g->item_count(src) < n) return;
  if (!g->take_item(src, n)) return;
  g->add_item(out, 1);
  _hero_anim("Interact");
  toast("+" + item_counted(1, out), "info");
}

void VidaNoCampo::_rest() {
  // One rest at a time: a second use during the fades would add the night twice.
  if (_resting || !sky) return;
  if (sky->paused) {
    toast("Agora não é hora de dormir.", "info");
    return;
  }
  const double h = sky->hour();
  // Rest is allowed from 18:00 through midnight to 5:00, both ends included.
  if (h > 5.0 && h < 18.0) {
    toast("Ainda é dia! Volte para descansar depois das 18 horas.", "info");
    return;
  }
  // Hours until the next REST_TO. If that were 6, then at 22 the difference is -16, and adding 24
  // gives 8; at 3 it is simply 3.
  double skip = std::fmod(REST_TO - h, 24.0);
  if (skip < 0.0) skip += 24.0;
  // Set before the task starts, so that a second use is already refused during the first fade.
  _resting = true;
  start(_rest_run(skip));
}

// Runs the night as a coroutine: fade, move the time on, wait, fade back. Game and the fade
// service are looked up again for each fade because time passes in between; without a service the
// rest goes on with no fade.
Task<void> VidaNoCampo::_rest_run(double skip) {
  if (Game* g = game())
    if (auto* f = g->ui_service<UiFadeService>()) co_await f->fade(1.0f, 0.8);
  // Setting the sky's clock and passing on the slept hours are separate steps, and both happen
  // between the fades.
  if (sky) sky->set_time(REST_TO);
  _advance_hours(skip);
  co_await wait_seconds(0.4);
  if (Game* g = game())
    if (auto* f = g->ui_service<UiFadeService>()) co_await f->fade(0.0f, 0.8);
  // Cleared only after the second fade, so no new rest can start while the screen is still
  // changing.
  _resting = false;
  toast("Você descansou. Bom dia! As plantas cresceram durante a noite.", "info");
  _save();
}

// Shows the next prayer in turn and, on the first prayer of a game day, lets the answer button add
// one point of virtue.
void VidaNoCampo::_pray() {
  Game* g = game();
  if (!g) return;
  const VidaTables& t = vida_tables();
  // Whole days of game time: 47.5 hours is day 1, 48 hours is day 2.
  const int64_t day = int64_t(std::floor(g->vida.hours / 24.0));
  const int64_t count = std::min<int64_t>(6, int64_t(t.prayers.size()));
  Prayer shown{"Oração", ""};
  int64_t idx = 0;
  if (count > 0) {
    // The double remainder also brings a negative stored number into range: with 6 prayers, -1
    // becomes 5. An empty table skips this and avoids dividing by zero.
    idx = ((g->vida.prayer % count) + count) % count;
    shown = t.prayers[std::size_t(idx)];
  }
  // May equal count after the last prayer; the remainder above turns 6 back to 0 next time.
  g->vida.prayer = idx + 1;
  _hero_anim("Interact");
  std::function<void()> amen;
  // The day is marked as the prayer opens. Later prayers on that day leave amen empty, so their
  // button gives nothing.
  if (g->vida.altar_day != day) {
    g->vida.altar_day = day;
    amen = [] {
      if (Game* gg = Game::get()) gg->add_virtue("fe", 1);
    };
  }
  if (ui) ui->open_actions(shown.title, shown.text, {ActionOption{"Amém", std::move(amen), true}});
}

void VidaNoCampo::_demolish(BuildEntry* e) {
  Game* g = game();
  BuildRecord* d = e ? e->data() : nullptr;
  const VD::StructureDef* def = d ? VD::structure(d->type) : nullptr;
  if (!g || !def) return;
  // The whole cost comes back, whatever has been done with the structure; a crop still in the plot
  // is not returned.
  for (const VD::ItemCount& c : def->cost) g->add_item(str(c.id), c.count);
  // Read before anything is erased. From the erase on, d no longer points to this record, so only
  // def, e and this copy are used.
  const std::size_t index = e->index;
  g->vida.builds.erase(g->vida.builds.begin() + std::ptrdiff_t(index));
  // The records after it moved down by one; so do their entries' links.
  for (const auto& other : _built)
    if (other.get() != e && other->index > index) --other->index;
  if (e->node) e->node->queue_free();
  const std::string name = str(def->name);
  const VidaWord w = structure_word(def->type);
  // This destroys e, so it comes after the last use of it. Callbacks still holding its id now find
  // nothing.
  std::erase_if(_built, [e](const std::unique_ptr<BuildEntry>& p) { return p.get() == e; });
  toast(fmt("%s %s. Os materiais voltaram para a mochila.", name.c_str(), agreed("desmontado", w).c_str()), "info");
  _save();
}

}  // namespace lum
