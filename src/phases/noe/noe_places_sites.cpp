// The flood phase's sites away from the shipyard: the tents, the cypress forest, the tar pools,
// the orchard, the city of men, the animal pairs and the summit of Ararat.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/physics/collision_object.h"
#include "engine/render/material.h"
#include "engine/render/visual.h"
#include "phases/eden/eden_props.h"
#include "phases/noe/noe_places.h"
#include "phases/noe/noe_props.h"
#include "phases/noe/noe_world.h"
#include "world/mesh_kit.h"
#include "world/vegetation.h"

namespace lum {

namespace {

using P = NoeProps;

Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// It draws from the generator it is given, so adding or dropping a call shifts whatever is drawn
// later from that generator.
float rand_yaw(Rng& rng) { return float(rng.randf_range(0.0, TAU)); }

// Angle 0 points along +x and a quarter turn along +z, since the vec2 holds x and z. The sum is
// done in double and narrowed only at the end.
vec2 polar(vec2 c, double a, double r) {
  return vec2(float(double(c.x) + std::cos(a) * r), float(double(c.y) + std::sin(a) * r));
}

}  // namespace

// ------------------------------------------------------------------ the tents

void NoePlaces::_tents() {
  const vec2 c = world ? world->place_xz("casa_noe") : vec2(-6.0f, 54.0f);
  const vec3 centre = gv(c);
  struct Tent {
    vec2 off;
    Color colour;
  };
  const Tent tents[] = {
      {{-5.5f, -1.5f}, rgb(0.78f, 0.66f, 0.5f)},
      {{5.0f, -2.5f}, rgb(0.62f, 0.42f, 0.34f)},
      {{-0.5f, -6.5f}, rgb(0.7f, 0.62f, 0.46f)},
  };
  for (const Tent& t : tents) {
    const vec3 at = gv(c + t.off);
    // Turned by the yaw from its own spot to the middle of the camp, and sunk 5 cm so that the
    // lower edge does not hang in the air on uneven ground.
    _mesh(P::tent(t.colour), turned(yaw_to(at, centre), at - vec3(0.0f, 0.05f, 0.0f)));
    _cylinder_col(at, 1.5f, 2.0f);
    _exclude(c + t.off, 3.0f);
  }
  _fire(gv(c + vec2(0.0f, 1.5f)), "fogo");
  _kk("bucket_empty", gv(c + vec2(2.5f, 3.5f)), 0.4f, 3.4f);
  _kk("sack", gv(c + vec2(-2.8f, 3.8f)), 1.2f, 4.0f);

  const vec3 wife_at = gv(c + vec2(1.8f, 4.2f));
  NPC* wife = _npc("esposa", "esposa", "Esposa de Noé", Characters::esposa_noe(), wife_at, float(PI), "idle");
  wife->wander_radius = 2.0f;
  nodes.set("home_esposa", wife_at);

  // The daughters-in-law sit round the fire in a ring of 4 m; they have no name and no talk.
  for (int i = 0; i < 3; ++i) {
    // The ring is centred on the fire, which is why the same 1.5 m is added in z below. For i = 0
    // the angle is 1.88 rad, which puts her at about (-1.24, 5.30) from the camp's centre; the
    // next ones follow 0.9 rad further on.
    const float a = 0.6f * float(PI) + 0.9f * float(i);
    const vec3 p = gv(c + 4.0f * vec2(std::cos(a), std::sin(a)) + vec2(0.0f, 1.5f));
    const std::string key = "nora_" + std::to_string(i);
    // The look is drawn from _rng, so the number of women here settles where the city's draws
    // begin: a fourth one would shift its houses.
    NPC* n = _npc(key, "nora", "", Characters::villager(_rng, true), p, a + float(PI), "idle", "Idle", false);
    n->wander_radius = 1.5f;
    nodes.set("home_" + key, p);
  }
  _exclude(c, 9.0f);
  _area("casa_noe", centre, 14.0f);
}

// ------------------------------------------------------------------ the cypress forest

void NoePlaces::_forest() {
  const vec2 c = world ? world->place_xz("floresta") : vec2(96.0f, 22.0f);
  Rng rng(SEED_FOREST);
  if (veg) veg->add_exclusion(c, 28.0f);
  const std::shared_ptr<Mesh> stump = EdenProps::stump();
  std::shared_ptr<Mesh> cypress[2];
  // Without the vegetation both entries stay null; crown() and the standing ring test for that
  // before they use the mesh.
  for (int i = 0; i < 2; ++i) cypress[i] = veg ? veg->mesh("cypress_" + std::to_string(i)) : nullptr;

  // The crowns hold the camera off as walls do; a cut tree's crown goes with it.
  auto* crowns = add<StaticBody3D>("CypressCrowns");
  crowns->set_collision_layer(CAMERA_ONLY_LAYER);
  // Adds a cylinder shaped from the mesh's bounds at the tree's point and scale, and returns its
  // index in the crowns body, or -1 when there is no mesh or no crown shape. The inner c is that
  // shape and hides the clearing's centre.
  auto crown = [&](int mesh, const vec3& at, float scale) {
    const auto c = cypress[mesh] ? crown_shape(cypress[mesh]->aabb(), at, vec3(scale)) : std::nullopt;
    return c ? crowns->add_cylinder(c->center, c->radius, c->height) : -1;
  };

  LocList* wood = groups.list("madeira");
  int n = 0;
  // n rises only when a tree is placed, so the ids run on without gaps and the two meshes
  // alternate. If the 500 tries run out first, the forest has fewer than twelve trees to cut.
  for (int tries = 0; n < CYPRESSES && tries < 500; ++tries) {
    const double a = rng.randf_range(0.0, TAU);
    const double d = rng.randf_range(3.0, 18.0);
    const vec2 p = polar(c, a, d);
    if (!_free_spot(p, 2.4f)) continue;
    // A try refused here or above has used only its two draws, angle and distance; the scale and
    // the yaws are drawn after both tests. Changing a test therefore changes the trees that follow
    // as well.
    if (world && world->path_at(p.x, p.y) > 0.3f) continue;
    const float scale = float(rng.randf_range(1.0, 1.25));
    const vec3 at = gv(p);
    PickupEntry e = _pickup("madeira", "cipreste_" + std::to_string(n), cypress[n % 2], at - vec3(0.0f, 0.2f, 0.0f),
                            rand_yaw(rng), "Cortar madeira de cipreste", "need:arca:coletar:madeira",
                            "coletar:madeira", "1H_Melee_Attack_Chop", 2.6f);
    // The scale goes on the holder after the pickup is made, and the same value shapes the crown's
    // collider below, so the two match.
    e.holder()->set_scale(scale);
    // The stump stands where the tree stood; the tree's collider stays.
    MeshInstance3D* st = _mesh(stump, turned(rand_yaw(rng), at));
    st->hide();
    e.extra["scale"] = scale;
    e.extra["stump"] = Weak<MeshInstance3D>(st);
    // The body and the index together name this tree's own cylinder, so cutting it can remove one
    // crown and leave the others. An index of -1 means that there is none.
    e.extra["crown"] = std::pair<Weak<StaticBody3D>, int>(crowns, crown(n % 2, at - vec3(0.0f, 0.2f, 0.0f), scale));
    // _pickup() has already put its entry at the end of the "madeira" list, and e is a copy.
    // Without this write the scale, the stump and the crown would be lost; nothing else may join
    // the list in between.
    wood->back() = e;
    _col(at, 0.3f, 1.2f);
    _exclude(p, 2.4f);
    ++n;
  }

  // The standing ring around the clearing; they reserve nothing.
  for (int i = 0; i < 18; ++i) {
    // The trees are 20 degrees apart, about 0.35 rad. Two neighbours can close in by at most 0.2
    // rad, so they never trade places. From 21 m outward the ring stays clear of the trees to cut,
    // which end at 18 m.
    const double a = TAU * double(i) / 18.0 + rng.randf_range(-0.1, 0.1);
    const double d = rng.randf_range(21.0, 27.0);
    const vec2 p = polar(c, a, d);
    // A taken spot is not tried again: it leaves a gap in the ring.
    if (!_free_spot(p, 2.0f)) continue;
    const float scale = float(rng.randf_range(1.0, 1.4));
    const float yaw = rand_yaw(rng);
    const vec3 at = gv(p) - vec3(0.0f, 0.2f, 0.0f);
    if (cypress[i % 2]) _mesh(cypress[i % 2], Transform3D(rot_y(yaw) * mat3(scale), at));
    _col(gv(p), 0.35f, 3.0f);
    crown(i % 2, at, scale);
  }
  _area("floresta", gv(c), 26.0f);
}

// ------------------------------------------------------------------ the tar pools

void NoePlaces::_tar_pools() {
  const vec2 c = world ? world->place_xz("betume") : vec2(-86.0f, 16.0f);
  Rng rng(SEED_TAR);
  if (veg) veg->add_exclusion(c, 22.0f);
  const std::shared_ptr<Mesh> pot = P::tar_pot();
  int n = 0;
  // Centres and radii come from NoeWorld; only the places and yaws of the pots are drawn here.
  // With two pots to a pool the total follows that table, and the 8 of TAR_POTS fits four pools.
  for (const TarPool& pool : NoeWorld::TAR_POOLS) {
    // The surface stops at 0.85 of the pool's radius and lies 3 cm above the ground, so that it
    // does not flicker against the terrain.
    _mesh(P::tar_surface(0.85f * pool.r), Transform3D(mat3(1.0f), gv(pool.c) + vec3(0.0f, 0.03f, 0.0f)), nullptr,
          false);
    _exclude(pool.c, pool.r);
    for (int k = 0; k < 2; ++k) {
      const double a = rng.randf_range(0.0, TAU);
      // The pot stands 1 m outside the pool's radius and asks for 0.9 m, so it clears the circle
      // its own pool has just reserved by 0.1 m.
      vec2 p = polar(pool.c, a, pool.r + 1.0);
      // A taken spot sends the pot to the far side, taken or not.
      if (!_free_spot(p, 0.9f)) p = polar(pool.c, a + PI, pool.r + 1.0);
      _pickup("betume", "betume_" + std::to_string(n++), pot, gv(p), rand_yaw(rng), "Recolher um pote de betume",
              "need:arca:coletar:betume", "coletar:betume", "PickUp", 2.2f);
      _exclude(p, 0.9f);
    }
  }
  _area("betume", gv(c), 20.0f);
}

// ------------------------------------------------------------------ the orchard and the wheat

void NoePlaces::_orchard() {
  const vec2 c = world ? world->place_xz("pomar") : vec2(-58.0f, 94.0f);
  Rng rng(SEED_ORCHARD);
  if (veg) veg->add_exclusion(c, 22.0f);
  std::vector<vec2> trees;
  for (int i = 0; i < 9; ++i) {
    // Nine trees 40 degrees apart, each shifted by up to 0.2 rad. A taken spot is skipped, so
    // there may be fewer than nine.
    const double a = TAU * double(i) / 9.0 + rng.randf_range(-0.2, 0.2);
    const double d = rng.randf_range(6.0, 14.0);
    const vec2 p = polar(c, a, d);
    if (!_free_spot(p, 2.2f)) continue;
    // Built in its own statement on purpose of order: the mesh draws from rng and so does the yaw
    // in the next call, and C++ does not fix the order in which arguments are evaluated.
    std::shared_ptr<Mesh> tree = P::fruit_tree(rng);
    _mesh(std::move(tree), turned(rand_yaw(rng), gv(p)));
    _col(gv(p), 0.3f, 2.0f);
    _exclude(p, 2.2f);
    trees.push_back(p);
  }
  // Baskets at the first five trees that found room.
  for (int k = 0; k < FRUIT_BASKETS && k < int(trees.size()); ++k) {
    const vec2 t = trees[std::size_t(k)];
    const vec2 to_c = c - t;
    const float len = glm::length(to_c);
    // The basket stands 1.8 m from the trunk on the side toward the centre: a tree 10 m away along
    // x gets its basket at 8.2 m. The test for zero length avoids a division by zero and falls
    // back to +z.
    const vec2 p = t + (len > 0.0f ? to_c / len : vec2(0.0f, 1.0f)) * 1.8f;
    // The basket's mesh is seeded with k and takes nothing from rng; only the yaw does.
    _pickup("alimento", "fruto_" + std::to_string(k), P::fruit_basket(std::uint64_t(k)), gv(p), rand_yaw(rng),
            "Colher frutos", "need:animais:coletar:alimento", "coletar:alimento", "PickUp", 2.2f);
  }
  const vec2 f = c + vec2(15.0f, 4.0f);
  const std::shared_ptr<Mesh> wheat = EdenProps::wheat();
  // A grid of three columns and two rows, 1.8 m apart and centred on f: i = 4 is column 1, row 1,
  // and lands at (0, 0.9).
  for (int i = 0; i < 6; ++i)
    _mesh(wheat, turned(rand_yaw(rng), gv(f + vec2(1.8f * float(i % 3) - 1.8f, 1.8f * float(i / 3) - 0.9f))));
  const std::shared_ptr<Mesh> sheaf = EdenProps::sheaf();
  // The sheaves join the same "alimento" list as the baskets, for nine pieces of food at most.
  // They are placed without testing the spot, so the four are there even when the trees found
  // little room.
  for (int i = 0; i < SHEAVES; ++i) {
    const vec2 p = f + vec2(-3.6f + 2.4f * float(i), 3.4f);
    _pickup("alimento", "trigo_" + std::to_string(i), sheaf, gv(p), rand_yaw(rng), "Recolher trigo",
            "need:animais:coletar:alimento", "coletar:alimento", "PickUp", 2.2f);
    _exclude(p, 1.0f);
  }
  _exclude(f, 4.0f);
  _area("pomar", gv(c), 22.0f);
  _target("alimento", gv(c));
}

// ------------------------------------------------------------------ the city of men

bool NoePlaces::_village_house(Node3D* village, StaticBody3D* body, vec2 p, float yaw) {
  // The sizes are drawn before any test, so a rejected try still uses its draws.
  const float w = float(_rng.randf_range(3.8, 6.0));
  const float d = float(_rng.randf_range(3.6, 5.2));
  const float h = float(_rng.randf_range(2.6, 3.4));
  const mat3 turn = rot_y(yaw);
  // Takes the ground at the centre and at the four turned corners; lo and hi are the extremes of
  // these five points.
  float lo = g(p.x, p.y).y, hi = lo;
  for (float su : {-0.5f, 0.5f})
    for (float sv : {-0.5f, 0.5f}) {
      const vec3 off = turn * vec3(su * w, 0.0f, sv * d);
      const float y = g(p.x + off.x, p.y + off.z).y;
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  // Ground that differs by more than 1.3 m is refused, because the floor goes to the lowest point
  // and the uphill side sinks in. With lo at 4.0 and hi at 5.0 the floor lies at 4.05, and 0.95 m
  // of the uphill corner is buried.
  if (hi - lo > 1.3f) return false;
  // Half the diagonal of a square is 0.707 of its side, so 0.72 of the longer side covers the
  // corners at any yaw; 0.8 m is added as a gap. A house of 5 by 4 m reserves 4.4 m.
  const float r = 0.72f * std::max(w, d) + 0.8f;
  if (!_free_spot(p, r)) return false;
  if (world && world->path_at(p.x, p.y) > 0.25f) return false;
  // Reached only by an accepted try, so an accepted house takes more draws from _rng than a
  // refused one.
  PropBuild house = Props::house(_rng, w, d, h);
  const Transform3D xf(turn, vec3(p.x, lo + 0.05f, p.y));
  _mesh(house.mesh, xf, village);
  // The boxes are in the house's own frame; xf takes them to where it also puts the mesh. The
  // city's node and body are made without an offset, so the one transform serves both.
  for (const ColliderBox& b : house.boxes) _box_col(body, xf * b.local(), b.size);
  _exclude(p, r);
  return true;
}

void NoePlaces::_city() {
  const vec2 c = world ? world->place_xz("cidade") : vec2(-108.0f, -74.0f);
  const vec3 centre = gv(c);
  // One node and one body, so the flood can take the whole city at once.
  auto* city = add<Node3D>("Cidade");
  nodes.set("cidade", static_cast<Node*>(city));
  auto* body = city->add<StaticBody3D>("CidadeCorpo");
  body->set_collision_layer(1);
  nodes.set("cidade_corpo", static_cast<Node*>(body));
  // Reserved before the houses are tried, so that they leave the middle free for the feast and the
  // people.
  _exclude(c, 7.0f);

  int placed = 0;
  // After 420 tries the city keeps the houses it has, perhaps fewer than fourteen. The distance,
  // the jitter and the sizes are drawn even for a refused try.
  for (int tries = 0; placed < CITY_HOUSES && tries < 420; ++tries) {
    const double a = _rng.randf_range(0.0, TAU);
    const double d = _rng.randf_range(9.0, 27.0);
    const vec2 p = polar(c, a, d);
    const float jitter = float(_rng.randf_range(-0.25, 0.25));
    if (_village_house(city, body, p, yaw_to(gv(p), centre) + jitter)) ++placed;
  }

  // Taken at the centre's height and not grounded anew, so table and canopy share one point and
  // stay level with each other.
  const vec3 feast = centre + vec3(-1.5f, 0.0f, 1.5f);
  _mesh(Props::long_table(_rng, 5.0f), turned(0.3f, feast), city);
  _mesh(Props::canopy(6.0f, 4.0f, 2.6f, rgb(0.75f, 0.25f, 0.2f), rgb(0.95f, 0.85f, 0.6f)), turned(0.3f, feast), city);
  for (vec2 off : {vec2(5.5f, -3.0f), vec2(5.5f, 2.0f)})
    _mesh(Props::market_stall(_rng), turned(-float(PI) / 2.0f, gv(c + off)), city);

  // The three neighbours and the six residents go into this one list, nine in all, so that the
  // director can handle the city's people together.
  LocList* people = groups.list("village_npcs");
  struct Neighbour {
    const char* key;
    const char* name;
    bool female;
    vec3 at;
    float yaw;
  };
  const Neighbour neighbours[] = {
      {"vizinho1", "Zombador", false, centre + vec3(1.5f, 0.0f, 4.0f), float(PI)},
      {"vizinho2", "Mercador", false, gv(c + vec2(4.2f, -3.0f)), -float(PI) / 2.0f},
      {"vizinho3", "Tecelã", true, gv(c + vec2(-6.0f, -4.0f)), 0.8f},
  };
  for (const Neighbour& nb : neighbours) {
    const CharacterSpec look = Characters::villager(_rng, nb.female);
    people->push_back(Weak<Node>(_npc(nb.key, nb.key, nb.name, look, nb.at, nb.yaw, "idle")));
  }
  for (int i = 0; i < RESIDENTS; ++i) {
    const double a = _rng.randf_range(0.0, TAU);
    const double d = _rng.randf_range(3.0, 9.0);
    const vec3 at = gv(polar(c, a, d));
    const float yaw = rand_yaw(_rng);
    // The first two residents sit and the other four wander; the mode and the idle animation must
    // be chosen together.
    const bool sits = i < 2;
    NPC* n = _villager("morador_" + std::to_string(i), "morador", at, yaw, sits ? "sit" : "wander",
                       sits ? "Sit_Floor_Idle" : "Idle");
    people->push_back(Weak<Node>(n));
  }
  _area("cidade", centre, 30.0f);
}

// ------------------------------------------------------------------ the animal pairs

void NoePlaces::_animals() {
  LocMap* pairs = groups.get<LocMap>("animals");
  // SPECIES drives the loop, and NAMES() and FIELD() are read with at(). A new species needs an
  // entry in both, and in ARARAT_HOMES() for _ararat(), or the build throws.
  for (const char* sp : SPECIES) {
    const std::string s = sp;
    const vec2 field = FIELD().at(s);
    Animal* m = add_child(Animal::make(s, false, world));
    // The home is read back after the animal has been placed, so it holds the grounded point. For
    // the sheep's field (36, -66) the male gets (34.8, -66) and the female (37.2, -65.4).
    m->set_global_position(gv(field + vec2(-1.2f, 0.0f)));
    m->home = m->global_position();
    Animal* f = add_child(Animal::make(s, true, world));
    f->set_global_position(gv(field + vec2(1.2f, 0.6f)));
    f->home = f->global_position();

    // The call rides on the male, so it walks with him; closed until the director opens it.
    const bool big = s == "elefante";
    Interactable* it = m->add_child(Interactable::make("chamar_" + s, "Chamar o casal de " + NAMES().at(s), "never",
                                                       big ? 3.6f : 2.8f));
    // The height is above the male's origin and follows the animal's size; the elephant also has a
    // wider reach, 3.6 m against 2.8.
    it->set_position(vec3(0.0f, big ? 2.2f : s == "camelo" ? 1.8f : 1.0f, 0.0f));
    // The species is part of the event, so one handler can tell which pair was called.
    it->event = "chamar:" + s;
    it->anim = "Interact";
    nodes.set("chamar_" + s, static_cast<Node*>(it));

    if (pairs) pairs->set(s, AnimalPair{Weak<Animal>(m), Weak<Animal>(f), Weak<Interactable>(it), gv(field)});
    _exclude(field, 3.0f);
  }
}

// ------------------------------------------------------------------ Ararat

void NoePlaces::_ararat() {
  const vec2 c = world ? world->place_xz("ararat") : vec2(0.0f, -176.0f);
  Rng rng(SEED_ARARAT);
  ararat = gv(c);
  nodes.set("ararat_y", ararat.y);
  const vec2 rest = c + vec2(0.0f, -8.0f);
  // The ark comes to rest 8 m to -z of the summit's place, by the same rule as in the shipyard but
  // with 0.35 m of clearance. The hull's half sizes are used unturned, so this fits an ark whose
  // keel lies along x.
  nodes.set("ararat_rest", vec3(rest.x, _max_ground(rest, P::HALF_L, P::HALF_W) + 0.35f, rest.y));
  _exclude(rest, 24.0f);
  if (veg) veg->add_exclusion(c, 34.0f);

  const vec3 fire = gv(c + vec2(4.0f, 19.0f));
  _fire(fire, "fogo_ararat");
  _exclude(c + vec2(4.0f, 19.0f), 3.0f);

  const vec2 altar_xz = c + vec2(15.0f, 11.0f);
  const vec3 t = gv(altar_xz);
  // The altar is turned toward the fire, so the fire's point has to be known first.
  _altar_nodes("altar", t, yaw_to(t, fire), "Altar");
  Interactable* raise = _interact("altar_local", "Erguer um altar ao Senhor", "stage:recomeco:2",
                                  t + vec3(0.0f, 0.8f, 0.0f), 3.0f);
  raise->anim = "PickUp";
  raise->dialogue = "construir_altar";
  _target("altar_local", raise);
  // It shares its place with "altar_local". The two ask for different stages, 2 and 3 of
  // "recomeco", so they are not open together: building the altar comes first, then the offering.
  Interactable* offer = _interact("altar", "Oferecer ações de graças", "stage:recomeco:3", t + vec3(0.0f, 0.9f, 0.0f),
                                  3.2f);
  offer->anim = "Interact";
  offer->dialogue = "oracao";
  _target("altar", offer);
  _exclude(altar_xz, 3.5f);

  // Three vine plots in a row; their points are rewritten at each step.
  const vec2 v = c + vec2(-17.0f, 13.0f);
  const std::shared_ptr<Mesh> marker = EdenProps::plot_marker(), tilled = EdenProps::tilled(true), vine = P::vine();
  LocList* plots = groups.list("plots");
  for (int i = 0; i < 3; ++i) {
    // Offsets of -2.8, 0 and 2.8 m along x, so the middle plot stands on v, the point that the
    // "roca" target marks.
    const vec2 p = v + vec2(2.8f * float(i - 1), 0.0f);
    const std::string n = std::to_string(i);
    auto* root = add<Node3D>("Vinha_" + n);
    root->set_position(gv(p));
    PlotEntry plot;
    plot.index = i;
    plot.root = Weak<Node3D>(root);
    // The three looks of a plot are built together under one root and start with only the marker
    // showing; a later step switches visibility and builds nothing.
    plot.vis["marker"] = Weak<MeshInstance3D>(_mesh(marker, Transform3D(), root));
    MeshInstance3D* soil = _mesh(tilled, Transform3D(), root);
    soil->hide();
    plot.vis["tilled"] = Weak<MeshInstance3D>(soil);
    MeshInstance3D* vines = _mesh(vine, Transform3D(), root);
    vines->hide();
    plot.vis["vine"] = Weak<MeshInstance3D>(vines);
    plot.it = Weak<Interactable>(_interact("vinha_" + n, "", "never", gv(p) + vec3(0.0f, 0.6f, 0.0f), 2.0f));
    // The list receives a copy, so the fields must be filled in before this line.
    plots->push_back(plot);
    _exclude(p, 1.8f);
  }
  _target("roca", gv(v));

  _ararat_cabin(c);
  _area("ararat", ararat + vec3(0.0f, 0.0f, 10.0f), 34.0f);

  const vec2 shore = c + vec2(0.0f, 12.0f);
  int n = 0;
  // Runs after the ark's rest, the fire, the altar, the plots and the cabin have reserved their
  // ground, so the wood keeps off them. It stops at eight pieces or after 400 tries, whichever
  // comes first.
  for (int tries = 0; n < DRIFTWOOD && tries < 400; ++tries) {
    const double a = rng.randf_range(0.0, TAU);
    const double d = rng.randf_range(8.0, 26.0);
    const vec2 p = polar(shore, a, d);
    if (!_free_spot(p, 1.6f)) continue;
    // Drawn before the call for the same reason as the fruit trees: mesh and yaw both use rng, and
    // their order must be fixed.
    std::shared_ptr<Mesh> piece = P::driftwood(rng);
    _pickup("tronco", "tronco_" + std::to_string(n++), std::move(piece), gv(p), rand_yaw(rng), "Juntar a madeira",
            "need:cultivo:coletar:tronco", "coletar:tronco", "PickUp", 2.3f);
    _exclude(p, 1.4f);
  }
  _target("coleta_tronco", gv(shore));

  std::map<std::string, vec3> family;
  for (std::size_t i = 0; i < FAMILY.size(); ++i) {
    // Seven places round the fire, 51 degrees apart; the 7 must match the length of FAMILY. The
    // first lies at about (3.25, 1.00) from the fire.
    const float a = float(TAU) * float(i) / 7.0f + 0.3f;
    const vec3 p = fire + 3.4f * vec3(std::cos(a), 0.0f, std::sin(a));
    // Only x and z of p are used: g() gives the height, so nobody stands at the fire's level on
    // sloping ground.
    family[FAMILY[i]] = g(p.x, p.z);
  }
  nodes.set("ararat_family", std::move(family));
  std::map<std::string, vec3> homes;
  for (const char* sp : SPECIES) homes[sp] = gv(c + ARARAT_HOMES().at(sp));
  nodes.set("ararat_homes", std::move(homes));

  _ararat_rainbow(c);
}

void NoePlaces::_ararat_cabin(vec2 c) {
  const vec3 at = gv(c + vec2(-4.0f, 23.0f));
  // Unturned: the door faces +z, down toward the valley.
  auto* cabin = add<Node3D>("Cabana");
  cabin->set_position(at);
  nodes.set("cabana", static_cast<Node*>(cabin));
  const CabinParts parts = P::cabin_parts();
  // The cabin's pieces are built now and hidden, and each is found again under "cab_" and its key.
  // The stakes made below stay visible and mark the site from the start.
  for (const char* key : CabinParts::KEYS) {
    MeshInstance3D* mi = _mesh(parts.at(key), Transform3D(), cabin);
    mi->set_name(std::string("Cab_") + key);
    mi->hide();
    nodes.set(std::string("cab_") + key, static_cast<Node*>(mi));
  }
  const float hw = P::CABIN_W / 2.0f, hd = P::CABIN_D / 2.0f;
  MeshKit stakes;
  for (float sx : {-hw, hw})
    for (float sz : {-hd, hd})
      stakes.cylinder(Transform3D(mat3(1.0f), vec3(sx, 0.0f, sz)), 0.05f, 0.035f, 0.7f, 4, EdenProps::POLE);
  nodes.set("cab_stakes", static_cast<Node*>(_mesh(stakes.build(Props::rigid_material()), Transform3D(), cabin)));

  auto* piles = cabin->add<Node3D>("Montes");
  piles->set_position(vec3(3.4f, 0.0f, 1.2f));
  _mesh(EdenProps::log_pile(), Transform3D(), piles);
  _mesh(EdenProps::log_pile(), turned(0.5f, vec3(0.3f, 0.0f, 1.4f)), piles);
  piles->hide();
  nodes.set("cab_piles", static_cast<Node*>(piles));

  // Walls of the cabin with a 1.1 m door gap in the front; off until the cabin stands.
  const float h = P::CABIN_H + 0.3f, front = (hw - 0.55f);
  const struct {
    vec3 centre, size;
  } walls[] = {
      {{0.0f, h / 2, -hd}, {P::CABIN_W, h, 0.3f}},
      {{-hw, h / 2, 0.0f}, {0.3f, h, P::CABIN_D}},
      {{hw, h / 2, 0.0f}, {0.3f, h, P::CABIN_D}},
      {{-(hw + 0.55f) / 2, h / 2, hd}, {front, h, 0.3f}},
      {{(hw + 0.55f) / 2, h / 2, hd}, {front, h, 0.3f}},
  };
  std::vector<ColliderRef> cols;
  for (const auto& wl : walls) {
    // The walls go on the shared body and not on the cabin's node, so the cabin's transform is
    // worked in here. If the cabin moved later, they would stay behind.
    ColliderRef col = _box_col(_body, cabin->global_transform() * Transform3D(mat3(1.0f), wl.centre), wl.size);
    col.set_enabled(false);
    cols.push_back(col);
  }
  nodes.set("cab_cols", std::move(cols));
  _exclude(vec2(at.x, at.z), 4.5f);
  _area("canteiro", at, 6.5f);
}

void NoePlaces::_ararat_rainbow(vec2 c) {
  // Fully clear as built; the director fades its alpha in.
  auto mat = std::make_shared<Material>();
  mat->unshaded = true;
  mat->use_vertex_color = true;
  mat->blend = BlendMode::Alpha;
  mat->cull = CullMode::Disabled;
  mat->receive_fog = false;
  // The mesh carries the colours of the bands; this white leaves them unchanged, and its alpha of
  // 0 alone makes the arc clear.
  mat->albedo = Color(1.0f, 1.0f, 1.0f, 0.0f);
  // The stored pointer is the same material that the arc uses as its override below, so a change
  // of alpha made through this key shows on the arc at once.
  nodes.set("arco_mat", mat);
  // The half ring's centre lies 175 m south of the summit and 42 m below its ground, so the arc
  // stands over the valley, facing the summit.
  MeshInstance3D* arc =
      _mesh(P::rainbow(130.0f, 16.0f), Transform3D(mat3(1.0f), vec3(c.x, ararat.y - 42.0f, c.y + 175.0f)), nullptr, false);
  arc->set_name("ArcoIris");
  arc->material_override = mat;
  arc->add_to_group("sempre_visivel");
  // Hidden as well as clear: the arc has to be shown before raising its alpha has any effect.
  arc->hide();
  nodes.set("arco_iris", static_cast<Node*>(arc));
}

}  // namespace lum
