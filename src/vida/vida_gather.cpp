// Gathering, quails and fishing: the dead trees and stone heaps, the quail flocks and the
// fishing posts of the life layer, their spots, what using them gives and their cooldowns.

#include <cmath>
#include <cstdio>

#include "engine/core/tween.h"
#include "engine/physics/collision_object.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "missions/locations.h"
#include "missions/mission_director.h"
#include "world/props_common.h"
#include "vida/quail.h"
#include "vida/vida_no_campo.h"
#include "vida/vida_helpers.h"
#include "vida/vida_props.h"
#include "vida/vida_spot.h"
#include "vida/vida_words.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

using vida_detail::fmt;
using vida_detail::hdist;
using vida_detail::toast;

namespace {

// False when there is no game at all, so prompts then show the missing-tool wording and uses are
// refused. Prompts and uses both ask here, which keeps what a prompt says in step with what a
// click does.
bool holds(const char* id) {
  const Game* g = Game::get();
  return g && g->has_item(id);
}

// The fixed meshes, built once and shared by every resource.
template <auto Build>
const std::shared_ptr<Mesh>& shared() {
  // Every Build function makes its own instantiation and so its own static: the first call builds
  // the mesh, later calls hand out the same pointer. Only builders without arguments fit; the dead
  // trees take the random generator and are built one by one.
  static const std::shared_ptr<Mesh> m = Build();
  return m;
}

const std::shared_ptr<Material>& ripple_material() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>(MissionDirector::UNSHADED);
    mat->set("color", vec4(1.0f, 1.0f, 1.0f, 0.55f));
    mat->blend = BlendMode::Alpha;
    // A see-through ring that wrote depth would hide whatever is drawn after it and lies behind
    // it.
    mat->depth_write = false;
    return mat;
  }();
  return m;
}

}  // namespace

// All three draw from the same rng_, which setup seeds with a fixed number just before the layout.
// Changing this order, or the number of draws in one step, moves everything placed after it.
void VidaNoCampo::_build_gathering() {
  _build_resources();
  _build_quails();
  _build_fish_spots();
}

// ---------------------------------------------------------------- wood and stone

void VidaNoCampo::_build_resources() {
  // The first RESOURCES_EACH rounds place wood, the rest stone. A round that finds no spot is
  // skipped, so there may be fewer than planned.
  for (int i = 0; i < 2 * RESOURCES_EACH; ++i) {
    const bool wood = i < RESOURCES_EACH;
    const std::optional<vec3> p = _find_spot(hub, 14.0f, 60.0f, 1.2f);
    if (!p) continue;
    // Must come before the next round's search. That search asks for 1.2 m of its own, so the next
    // resource lands at least 1.2 + 2.0 = 3.2 m from this one.
    _reserve(*p, 2.0f);
    ResourceEntry r;
    r.kind = wood ? "lenha" : "pedras";
    r.root = add<Node3D>("Vida_" + r.kind);
    r.root->set_position(*p);
    if (wood) {
      r.full = r.root->add<MeshInstance3D>("Arvore", Props::dead_tree(rng_));
      r.full->set_yaw(float(rng_.randf_range(0.0, TAU)));
      auto* logs = r.root->add<MeshInstance3D>("Toras", shared<&CommonProps::log_pile>());
      logs->set_position(vec3(1.0f, 0.0f, 0.4f));
      logs->set_yaw(float(rng_.randf_range(0.0, TAU)));
      r.empty = r.root->add<MeshInstance3D>("Toco", shared<&VidaProps::stump>());
      // The trunk takes the click ray: a click on the tree above its foot would otherwise land
      // on the ground far behind it, out of the spot's reach, and only walk there.
      r.trunk = r.root->add<StaticBody3D>("Tronco");
      r.trunk->set_collision_layer(1);
      r.trunk->add_box(vec3(0.0f, 1.15f, 0.0f), vec3(0.5f, 2.3f, 0.5f));
    } else {
      r.full = r.root->add<MeshInstance3D>("Monte", shared<&CommonProps::stone_pile>());
      r.full->set_yaw(float(rng_.randf_range(0.0, TAU)));
      r.full->set_scale(1.4f);
      r.empty = r.root->add<MeshInstance3D>("Cascalho", shared<&VidaProps::pebbles>());
    }
    // Both looks exist from the start and only their visibility changes; a resource begins full.
    r.empty->hide();
    // The callbacks keep the index, not a reference: push_back may move the entries and leave a
    // reference dangling. k is right only because this entry is the next one pushed, and it stays
    // right as long as nothing is erased or reordered.
    const std::size_t k = resources.size();
    auto spot = VidaSpot::make(
        "Usar", [this, k] { return _res_prompt(resources[k]); }, [this, k] { _use_resource(resources[k]); }, 2.2f);
    spot->anim = wood ? "1H_Melee_Attack_Chop" : "PickUp";
    r.spot = r.root->add_child(std::move(spot));
    resources.push_back(r);
  }
}

std::string VidaNoCampo::_res_prompt(const ResourceEntry& r) const {
  if (r.kind == "lenha") return holds("machado") ? "Cortar lenha" : "Cortar lenha (precisa de machado)";
  return "Juntar pedras";
}

// Gives two units and closes the resource until _update_respawns opens it again. Wood needs the
// axe; stone needs no tool. A refusal for the missing axe changes nothing, so the player can come
// back with one.
void VidaNoCampo::_use_resource(ResourceEntry& r) {
  // Still regrowing: the spot is closed, and so is this way in.
  if (r.timer > 0.0) return;
  const bool wood = r.kind == "lenha";
  if (wood && !holds("machado")) {
    toast("Você precisa de um Machado. Compre na loja do mercador.");
    return;
  }
  const std::string id = wood ? "madeira" : "pedra";
  if (Game* g = Game::get()) g->add_item(id, 2);
  toast("+" + item_counted(2, id));
  if (r.full) r.full->hide();
  if (r.empty) r.empty->show();
  if (r.spot) r.spot->enabled = false;
  // The hidden tree's box would otherwise still catch clicks in the air above the stump. Stone
  // heaps have no trunk, hence the check.
  if (r.trunk) r.trunk->set_collision_layer(0);
  r.timer = RESPAWN_RES;
}

// ---------------------------------------------------------------- quails

void VidaNoCampo::_build_quails() {
  for (int f = 0; f < FLOCKS; ++f) {
    const std::optional<vec3> centre = _find_spot(hub, 25.0f, 80.0f, 3.0f);
    if (!centre) continue;
    for (int i = 0; i < FLOCK_SIZE; ++i) {
      // Birds scatter up to 2.5 m from the centre on each axis, so up to about 3.5 m on the
      // diagonal. The centre is not reserved, so flocks may overlap each other.
      const float x = centre->x + float(rng_.randf_range(-2.5, 2.5));
      const float z = centre->z + float(rng_.randf_range(-2.5, 2.5));
      auto bird = std::make_unique<Quail>("Vida_codorna");
      bird->world = Weak<World>(world);
      // Home is the flock's centre, not the bird's own starting point; _update_respawns also
      // brings a caught bird back around it.
      bird->home = *centre;
      bird->set_position(world ? world->ground(x, z) : vec3(x, centre->y, z));
      Quail* q = add_child(std::move(bird));
      QuailEntry e;
      e.node = q;
      const std::size_t k = quails.size();
      auto spot = VidaSpot::make(
          "Codorna", [this] { return _quail_prompt(); }, [this, k] { _catch_quail(quails[k]); }, 1.8f);
      spot->anim = "PickUp";
      // Being a child of the bird, the spot travels with it as it moves.
      e.spot = q->add_child(std::move(spot));
      quails.push_back(e);
    }
  }
}

std::string VidaNoCampo::_quail_prompt() const {
  return holds("rede_caca") ? "Apanhar codorna" : "Apanhar codorna (precisa de rede de caça)";
}

// The bird is hidden and stopped rather than freed, so the pointers in its entry stay valid and
// the same node returns when the timer runs out.
void VidaNoCampo::_catch_quail(QuailEntry& e) {
  // A bird already in the bag cannot be caught again before it returns.
  if (e.timer > 0.0) return;
  if (!holds("rede_caca")) {
    toast("Você precisa de uma Rede de caça. Compre na loja do mercador.");
    return;
  }
  if (Game* g = Game::get()) g->add_item("codorna", 1);
  toast("Você apanhou uma codorna com a rede! (+1 codorna)");
  if (e.node) {
    e.node->hide();
    e.node->set_process(false);
  }
  if (e.spot) e.spot->enabled = false;
  e.timer = RESPAWN_QUAIL;
}

// ---------------------------------------------------------------- fishing

std::vector<VidaNoCampo::FishPost> VidaNoCampo::_find_fish_posts() {
  std::vector<FishPost> posts;
  if (!world) return posts;
  const vec3 spawn = loc ? loc->spawn_pos : vec3(0.0f);
  // Ends at FISH_POSTS posts or after FISH_DRAWS draws, so a map with little shore yields fewer
  // posts, or none. The first FISH_NEAR_DRAWS draws stay within the near radius, the later ones
  // use the far one.
  for (int i = 0; i < FISH_DRAWS && int(posts.size()) < FISH_POSTS; ++i) {
    const double R = i < FISH_NEAR_DRAWS ? FISH_NEAR_R : FISH_FAR_R;
    const double a = rng_.randf_range(0.0, TAU);
    // The square root spreads the draws evenly over the disc's area. A roll of 0.25 gives half of
    // R, and the inner half-radius disc holds just that quarter of the area; without the root the
    // points would crowd round the spawn.
    const double d = std::sqrt(rng_.randf()) * R;
    const float x = spawn.x + float(std::cos(a) * d), z = spawn.z + float(std::sin(a) * d);
    if (std::abs(x) > 290.0f || std::abs(z) > 290.0f) continue;
    // Dry, low shore.
    const float h = world->get_height(x, z);
    if (h < SHORE_MIN || h > SHORE_MAX) continue;
    std::optional<vec3> water;
    // Probes eight directions 45 degrees apart, the whole 3.5 m ring before the 5 m one, and keeps
    // the first deep point. For example, k = 2 looks straight along +z.
    for (float reach : {3.5f, 5.0f}) {
      for (int k = 0; k < 8 && !water; ++k) {
        const double b = double(k) * PI / 4.0;
        const float wx = x + float(std::cos(b)) * reach, wz = z + float(std::sin(b)) * reach;
        if (world->get_height(wx, wz) < FISH_DEEP) water = vec3(wx, 0.0f, wz);
      }
      if (water) break;
    }
    if (!water) continue;
    const vec3 ground{x, h, z};
    bool near = false;
    // Posts are not added to the avoid list, so their distance from each other is checked here.
    for (const FishPost& p : posts) near = near || hdist(p.ground, ground) < FISH_APART;
    if (near) continue;
    if (!_clear_of_avoid(ground, 1.0f)) continue;
    posts.push_back({ground, *water});
  }
  return posts;
}

void VidaNoCampo::_build_fish_spots() {
  for (const FishPost& p : _find_fish_posts()) {
    FishSpotEntry e;
    e.root = add<Node3D>("Vida_pesca");
    e.root->set_position(p.ground);
    const vec3 to_water = p.water - p.ground;
    auto* post = e.root->add<MeshInstance3D>("Poste", shared<&VidaProps::fishing_post>());
    // The net arm lies along the post's +x: it reaches out over the water.
    post->set_yaw(std::atan2(to_water.x, to_water.z) - float(PI / 2.0));
    e.ripple = e.root->add<MeshInstance3D>("Ondas", shared<&VidaProps::ripple_ring>());
    e.ripple->material_override = ripple_material();
    e.ripple->cast_shadows = false;
    // The ripple is a child of the root, which stands at shore height, so that height is taken off
    // again. On a shore at 0.6 the local height is -0.55, which puts the ring at 0.05.
    e.ripple->set_position(vec3(to_water.x, 0.05f - p.ground.y, to_water.z));
    const std::size_t k = fish_spots.size();
    auto spot = VidaSpot::make(
        "Pesca", [this, k] { return _fish_prompt(fish_spots[k]); }, [this, k] { _fish(fish_spots[k]); }, 2.6f);
    e.spot = e.root->add_child(std::move(spot));
    fish_spots.push_back(e);
  }
}

// Rounding up means a running rest never reads 0: with 0.2 s left it says 1.
std::string VidaNoCampo::_fish_prompt(const FishSpotEntry& e) const {
  if (e.timer > 0.0) return fmt("Os peixes estão voltando... (%d s)", int(std::ceil(e.timer)));
  return holds("rede_pesca") ? "Lançar a rede de pesca" : "Lançar a rede de pesca (precisa de rede)";
}

// Below 0.1 gives three fish, from there to 0.5 inclusive one, above 0.5 and under 0.8 two, and
// the rest none. Over even rolls that is 10, 40, 30 and 20 percent, or 1.3 fish a cast on average.
int VidaNoCampo::fish_for_roll(double r) {
  if (r < 0.1) return 3;
  if (r < 0.8) return r > 0.5 ? 2 : 1;
  return 0;
}

double VidaNoCampo::_fish_roll() { return rng_.randf(); }

// The spot stays enabled during the rest, so the timer test here is what refuses a second cast.
void VidaNoCampo::_fish(FishSpotEntry& e) {
  if (!holds("rede_pesca")) {
    toast("Você precisa de uma Rede de pesca. Compre na loja do mercador.");
    return;
  }
  if (e.timer > 0.0) {
    toast("Espere os peixes voltarem para perto da margem.");
    return;
  }
  // Set before the roll, so an empty cast rests the post as well.
  e.timer = FISH_COOLDOWN;
  const int n = fish_for_roll(_fish_roll());
  if (n == 3)
    toast("“Lançai a rede à direita do barco e achareis” (João 21:6). A rede veio cheia: +3 peixes!", "teaching");
  else if (n > 0)
    toast(fmt("Você puxou a rede: +%d peixe%s!", n, n == 2 ? "s" : ""));
  else
    toast("A rede voltou vazia. Tente de novo daqui a pouco!");
  if (n > 0)
    if (Game* g = Game::get()) g->add_item("peixe", n);
  // The water rings out after every cast, an empty one too.
  if (MeshInstance3D* rp = e.ripple) {
    // A tween still running from the cast before would set the scale against the new one.
    if (e.ripple_tween) e.ripple_tween->kill();
    rp->set_scale(0.4f);
    auto t = rp->create_tween();
    auto set = [rp](const float& s) { rp->set_scale(s); };
    // The ring grows to four times its starting scale in 0.8 s, then settles at 1.0, its resting
    // size, in 0.4 s. The second step starts at 1.6 because the first ends there.
    t->tween_method<float>(set, 0.4f, 1.6f, 0.8);
    t->tween_method<float>(set, 1.6f, 1.0f, 0.4);
    e.ripple_tween = t;
  }
}

// ---------------------------------------------------------------- cooldowns

void VidaNoCampo::_update_respawns(double delta) {
  // A timer of zero means ready. The frame that carries it past zero restores the resource once:
  // 0.05 s left and a delta of 0.1 give -0.05, which is reset to 0. Whatever _use_resource
  // switches off has to be switched back on here.
  for (ResourceEntry& r : resources) {
    if (r.timer <= 0.0) continue;
    r.timer -= delta;
    if (r.timer > 0.0) continue;
    r.timer = 0.0;
    if (r.full) r.full->show();
    if (r.empty) r.empty->hide();
    if (r.spot) r.spot->enabled = true;
    if (r.trunk) r.trunk->set_collision_layer(1);
  }
  for (QuailEntry& e : quails) {
    if (e.timer <= 0.0) continue;
    e.timer -= delta;
    if (e.timer > 0.0) continue;
    e.timer = 0.0;
    if (Quail* q = e.node) {
      // The bird comes back at a fresh point within 2 m of home on each axis, not where it was
      // caught.
      const float x = q->home.x + float(rng_.randf_range(-2.0, 2.0));
      const float z = q->home.z + float(rng_.randf_range(-2.0, 2.0));
      q->set_position(world ? world->ground(x, z) : vec3(x, q->home.y, z));
      q->show();
      q->set_process(true);
    }
    if (e.spot) e.spot->enabled = true;
  }
  // A resting post keeps its spot: only its prompt and the cast reflect the rest.
  for (FishSpotEntry& e : fish_spots)
    if (e.timer > 0.0) e.timer = std::max(0.0, e.timer - delta);
}

}  // namespace lum
