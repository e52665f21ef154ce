/*
 * Builds Eden's camp, farm, spring, woods, quarry, hill and garden as nodes under one Locations
 * object, in the three loading steps of its plan. The camp comes first, because several later
 * methods measure from its centre or turn toward it. Results are filed under string keys as nodes,
 * targets, areas and groups, and looks for later quest stages are prepared in advance as hidden
 * meshes or disabled colliders. Ground is excluded as it is used, so the order of calls also
 * shapes where later random pickups may land. Random layouts draw from generators with their own
 * seeds, apart from the sheep, which use the shared one.
 */
#include "phases/eden/eden_places.h"

#include <cmath>

#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "actors/sheep.h"
#include "data/phases.h"
#include "engine/physics/collision_object.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particles.h"
#include "engine/render/primitives.h"
#include "engine/render/visual.h"
#include "game/game.h"
#include "missions/geometry.h"
#include "phases/eden/eden_props.h"
#include "phases/eden/eden_world.h"
#include "world/mesh_kit.h"
#include "world/vegetation.h"

namespace lum {

namespace {

// Scales first, in the mesh's own axes, then yaws, then moves. With a scale of (2, 1, 1) a mesh is
// stretched along its own x whatever the yaw; the reverse product would stretch it along the
// parent's x and shear it.
Transform3D turned(float yaw, const vec3& at, const vec3& scl = vec3(1.0f)) {
  mat3 s(1.0f);
  s[0][0] = scl.x;
  s[1][1] = scl.y;
  s[2][2] = scl.z;
  return Transform3D(rot_y(yaw) * s, at);
}

}  // namespace

EdenPlaces::EdenPlaces(std::string name) : Locations(std::move(name)) {}

Locations::BuildPlan EdenPlaces::_plan() {
  BuildPlan plan;
  plan.seed = SEED;
  plan.prepare_meshes = true;
  // The names must match the group names used below: _farm dereferences the "plots" list and
  // _add_tree the "madeira" list without a null test.
  plan.group_lists = {"madeira", "pedra", "sagrada", "plots"};
  plan.steps = {{"Montando o acampamento...",
                 [this] {
                   // Must run before the rest: it sets c_, which _farm, _spring and _woods read,
                   // and camp, which _hill turns the altar toward.
                   _camp();
                   _farm();
                   _spring();
                 }},
                {"Espalhando galhos secos e pedras...",
                 [this] {
                   _woods();
                   _quarry();
                 }},
                {"Preparando a colina e as Portas do Éden...",
                 [this] {
                   _hill();
                   _garden();
                 }}};
  return plan;
}

// ------------------------------------------------------------------ camp and hut

void EdenPlaces::_camp() {
  // Without a world the camp falls back to a fixed spot; _woods, _quarry and _hill do the same
  // with their own places.
  c_ = world ? world->place_xz("acampamento") : vec2(0.0f, 40.0f);
  camp = gv(c_);
  title_focus = camp + vec3(0.0f, 2.0f, 0.0f);

  const vec3 fire = gv(c_ + vec2(0.0f, 2.0f));
  _fire(fire, "fogo");
  _exclude(c_, 12.0f);

  _mesh(EdenProps::bedroll(), turned(0.9f, gv(c_ + vec2(-2.6f, 4.2f))));
  _mesh(EdenProps::bedroll(), turned(-0.8f, gv(c_ + vec2(2.4f, 4.6f))));
  _kk("bucket_empty", gv(c_ + vec2(3.2f, 0.5f)), 0.4f, 3.4f);
  _kk("sack", gv(c_ + vec2(3.6f, 1.4f)), 1.2f, 4.0f);

  // The hut: its door side (local +z) faces the fire.
  const vec2 hp = c_ + vec2(-7.0f, -5.0f);
  const vec3 hut_at = gv(hp);
  auto* hut = add<Node3D>("Choupana");
  hut->set_position(hut_at);
  // Position and yaw have to be final before the wall posts and the hoe's interaction point are
  // worked out below, since both are converted to global coordinates once and do not follow the
  // hut afterwards.
  hut->set_yaw(yaw_to(hut_at, fire));
  // The same store also takes a vec3 and vectors, so the cast passes a plain Node* whatever the
  // concrete class is.
  nodes.set("choupana", static_cast<Node*>(hut));
  const HutParts parts = EdenProps::hut_parts();
  for (const char* key : HutParts::KEYS) {
    // Every part gets the identity transform under the hut, so showing a part is enough to put it
    // in its place; nothing has to be moved during the raising.
    MeshInstance3D* mi = _mesh(parts.at(key), Transform3D(), hut);
    mi->set_name(std::string("Hut_") + key);
    mi->hide();
    nodes.set(std::string("hut_") + key, static_cast<Node*>(mi));
  }
  MeshInstance3D* details = _mesh(EdenProps::hut_details(), Transform3D(), hut);
  details->hide();
  nodes.set("hut_details", static_cast<Node*>(details));

  MeshKit stakes;
  // Six stakes, 60 degrees apart, trace the hut's wall radius. They start visible, while the
  // parts, details and piles start hidden.
  for (int i = 0; i < 6; ++i) {
    const float a = float(TAU) * float(i) / 6.0f;
    const vec3 p(std::cos(a) * EdenProps::HUT_RADIUS, 0.0f, std::sin(a) * EdenProps::HUT_RADIUS);
    stakes.cylinder(Transform3D(mat3(1.0f), p), 0.04f, 0.03f, 0.6f, 4, EdenProps::POLE);
  }
  nodes.set("hut_stakes", static_cast<Node*>(_mesh(stakes.build(Props::rigid_material()), Transform3D(), hut)));

  auto* piles = hut->add<Node3D>("Montes");
  piles->set_position(vec3(2.6f, 0.0f, 1.8f));
  _mesh(EdenProps::log_pile(), Transform3D(), piles);
  _mesh(EdenProps::stone_pile(), Transform3D(mat3(1.0f), vec3(0.1f, 0.0f, 1.2f)), piles);
  piles->hide();
  nodes.set("hut_piles", static_cast<Node*>(piles));

  // Twelve wall posts around the ring, less the one across the door.
  std::vector<ColliderRef> cols;
  for (int i = 0; i < 12; ++i) {
    const double a = TAU * double(i) / 12.0;
    double off = std::fmod(std::abs(a - PI / 2.0), TAU);
    // Takes the shorter way round the circle from the door's direction, PI/2. Post 3 lies at 90
    // degrees, so off is 0 and it is skipped; posts 2 and 4 are 30 degrees away, 0.524 rad, and
    // just pass the 0.5 limit. Eleven colliders remain, and raising the limit above 0.524 would
    // drop two more.
    off = std::min(off, TAU - off);
    if (off < 0.5) continue;
    const vec3 local(float(std::cos(a)) * EdenProps::HUT_RADIUS, 0.0f, float(std::sin(a)) * EdenProps::HUT_RADIUS);
    ColliderRef col = _col(hut->to_global(local), 0.35f, 2.0f);
    // The posts start disabled so that the empty building site does not block the hero; the list
    // is stored so they can be switched on together.
    col.set_enabled(false);
    cols.push_back(col);
  }
  nodes.set("hut_cols", std::move(cols));
  _exclude(hp, 4.5f);
  _area("canteiro", hut_at, 7.0f);

  // The hoe leans at the hut until it is taken.
  auto* hoe = hut->add<Node3D>("Enxada");
  hoe->set_position(vec3(1.9f, 0.62f, 1.7f));
  hoe->set_rotation(vec3(0.25f, 0.0f, 0.0f));
  _mesh(EdenProps::hoe(), Transform3D(), hoe);
  hoe->hide();
  nodes.set("enxada_vis", static_cast<Node*>(hoe));
  // A separate object placed at the hoe's global position, so hiding the hoe's mesh does not
  // decide whether it can be taken; the stage condition does.
  Interactable* take = _interact("enxada", "Pegar a enxada", "stage:sustento:0", hoe->global_position(), 2.2f);
  take->event = "interact:enxada";
  take->fx = {"flag:tem_enxada"};
  take->anim = "PickUp";
  _target("enxada", take);

  // The partner: Eva beside Adão, Adão beside Eva.
  Game* game = Game::get();
  // Without a Game the hero is taken to be "adao", which makes the partner "eva". An identifier
  // with no known look falls back to a default one rather than failing.
  const std::string pid = game ? game->partner_id() : std::string("eva");
  const std::string pname = game ? game->partner_name() : PhaseData::partner_name("adao");
  const CharacterSpec look = Characters::look(PhaseData::hero_look(pid)).value_or(Characters::jesus());
  const vec3 home = gv(c_ + vec2(-1.6f, 5.0f));
  NPC* partner = _npc("parceiro", "parceiro", pname, look, home, float(0.9 * PI), "idle");
  _target("parceiro", partner);
  nodes.set("parceiro_home", home);

  const vec3 spawn = gv(c_ + vec2(1.5f, 7.5f));
  spawn_pos = spawn + vec3(0.0f, 0.1f, 0.0f);
  // Turns the hero's local -z toward the partner. From spawn to home is (-3.1, -2.5) on the
  // ground, ignoring terrain height, so the yaw is atan2(3.1, 2.5), about 0.89 rad.
  spawn_yaw = std::atan2(-(home.x - spawn.x), -(home.z - spawn.z));
  _area("acampamento", camp, 20.0f);
}

// ------------------------------------------------------------------ farm

void EdenPlaces::_farm() {
  const vec2 f = c_ + vec2(-15.0f, 13.0f);
  const vec2 d = glm::normalize(vec2(1.0f, -0.25f));
  // Aligns local +z of the plots with the row's direction. Changing d therefore turns the plots
  // together with the line they stand on.
  const float yaw = std::atan2(d.x, d.y);
  // The meshes are made once, outside the loop, and shared by the three plots; an edit to one of
  // them would show on all three.
  const auto marker = EdenProps::plot_marker();
  const auto dry = EdenProps::tilled(false), wet = EdenProps::tilled(true);
  const auto sprouts = EdenProps::sprouts(), wheat = EdenProps::wheat(), sheaf = EdenProps::sheaf();
  for (int i = 0; i < 3; ++i) {
    // Centres the row on f: plots 0, 1 and 2 sit at -2.6, 0 and +2.6 along d.
    const vec2 p = f + d * (float(i - 1) * 2.6f);
    const vec3 at = gv(p);
    auto* root = add<Node3D>("Canteiro_" + std::to_string(i));
    root->set_position(at);
    root->set_yaw(yaw);
    PlotEntry e;
    e.index = i;
    e.root.reset(root);
    // Creates one look of the plot and files it in e.vis under its name. All looks exist from the
    // start with the marker alone visible, so a change of state needs just visibility switches.
    // The lambda captures root and e by reference and must not outlive this pass of the loop.
    auto look = [&](const char* name, const std::shared_ptr<Mesh>& m, const Transform3D& xf, bool shown) {
      MeshInstance3D* mi = _mesh(m, xf, root);
      mi->set_name(name);
      mi->set_visible(shown);
      e.vis[name].reset(mi);
    };
    look("marker", marker, Transform3D(), true);
    look("tilled", dry, Transform3D(), false);
    look("wet", wet, Transform3D(), false);
    look("sprouts", sprouts, Transform3D(), false);
    look("wheat", wheat, Transform3D(), false);
    look("sheaf", sheaf, turned(0.4f, vec3(0.95f, 0.0f, -0.5f)), false);
    // Starts with an empty prompt and the condition "never"; the entry keeps a handle to it so
    // that both can be changed as the plot's state moves on.
    Interactable* it = _interact("canteiro_" + std::to_string(i), "", "never", at + vec3(0.0f, 0.6f, 0.0f), 2.0f);
    e.it.reset(it);
    // The list receives a copy, so e must be complete here: a look or handle added to e after this
    // line would not reach the list.
    groups.list("plots")->push_back(e);
    _exclude(p, 1.8f);
  }
  _target("roca", gv(f));
  _exclude(f, 5.0f);
}

// ------------------------------------------------------------------ spring

void EdenPlaces::_spring() {
  const vec2 P = EdenWorld::POND;
  vec2 u = c_ - P;
  // Normalising a zero vector would give NaN, so a camp exactly on the pond's centre gets +z as
  // its direction instead.
  u = glm::length(u) > 0.0f ? glm::normalize(u) : vec2(0.0f, 1.0f);
  // Looks outward from the pond toward the camp for the first sample above 0.35, so the spring
  // sits on the bank facing the camp rather than in the water.
  const vec3 E = _march(P, u, [](float h) { return h > 0.35f; }, 30.0f, 0.25f);

  Rng rng(SEED_SPRING);
  MeshKit ring;
  // Fills 10 of 14 slots, about 25.7 degrees apart, from 117 to 348 degrees. The four slots left
  // out leave an opening of about 129 degrees in the ring.
  for (int i = 0; i < 10; ++i) {
    const double a = PI + TAU * double(i) / 14.0 - 0.35 * PI;
    const vec3 p(float(std::cos(a)) * 1.1f, 0.1f, float(std::sin(a)) * 1.1f);
    // The turn and the colour are drawn in separate statements because C++ does not fix the order
    // in which function arguments are evaluated; drawing both inside the call could change the
    // layout between compilers.
    const float turn = rand_yaw(rng);
    const Color c = Props::vary(Props::STONE, rng, 0.1f);
    ring.sphere(turned(turn, p, vec3(1.3f, 0.8f, 1.0f)), 0.22f, 6, 3, c);
  }
  _mesh(ring.build(Props::rigid_material()), turned(std::atan2(-u.x, -u.y), E));

  // Open from stage 3 up to, but not including, stage 5, and not while water is being carried. Its
  // own effect sets that flag, so it closes after one draw until the flag is cleared elsewhere.
  Interactable* spring = _interact("fonte_agua", "Encher o balde na fonte",
                                   "stage_ge:sustento:3&!stage_ge:sustento:5&!flag:carregando_agua",
                                   E + vec3(0.0f, 0.6f, 0.0f), 2.6f);
  spring->event = "draw:agua";
  spring->fx = {"flag:carregando_agua"};
  spring->anim = "PickUp";
  _target("fonte_agua", spring);
  _area("fonte", gv(P + u * 14.0f), 18.0f);

  for (int i = 0; i < 4; ++i) {
    // These draws come from the shared _rng, so changing their number shifts the values of
    // whatever draws from it next.
    const double a = _rng.randf_range(0.0, TAU);
    const double r = _rng.randf_range(15.0, 22.0);
    const vec3 at = gv(P + vec2(float(std::cos(a) * r), float(std::sin(a) * r)));
    auto s = std::make_unique<Sheep>("Ovelha_" + std::to_string(i));
    s->world.reset(world);
    s->home = at;
    s->wander_radius = 5.0f;
    s->set_position(at);
    add_child(std::move(s));
  }
}

// ------------------------------------------------------------------ woods and quarry

void EdenPlaces::_add_tree(vec2 p, Rng& rng, const std::shared_ptr<Mesh>& stump, int n) {
  const vec3 at = gv(p);
  auto mesh = EdenProps::dry_tree(rng);
  const float yaw = rand_yaw(rng);
  // The number n makes the pickup's key, so callers must not repeat it.
  _pickup("madeira", "arvore_" + std::to_string(n), std::move(mesh), at, yaw, "Recolher madeira",
          "need:abrigo:coletar:madeira", "coletar:madeira", "1H_Melee_Attack_Chop", 2.4f);
  MeshInstance3D* st = _mesh(stump, turned(rand_yaw(rng), at));
  st->set_name("Toco_" + std::to_string(n));
  st->hide();
  // Links the hidden stump to the entry in the list, relying on _pickup having just appended it.
  // Another "madeira" pickup added in between would receive this stump. The pointer form of
  // any_cast gives null on a type mismatch, and the link is then skipped.
  if (PickupEntry* e = std::any_cast<PickupEntry>(&groups.list("madeira")->back()))
    e->extra["stump"] = Weak<MeshInstance3D>(st);
  _col(at, 0.26f, 1.2f);
  _exclude(p, 2.2f);
}

void EdenPlaces::_woods() {
  const vec2 w = world ? world->place_xz("bosque_seco") : vec2(56.0f, 70.0f);
  if (veg) veg->add_exclusion(w, 24.0f);
  Rng rng(SEED_WOODS);
  const auto stump = EdenProps::stump();
  int n = 0;
  // The cap on tries guarantees an end when the ground is crowded, at the cost of perhaps fewer
  // trees. Radii are uniform, not areas, so trees gather toward the middle: half the draws fall
  // within 11 units, which is under a third of the ring's area.
  for (int tries = 0; tries < 400 && n < WOOD_TREES; ++tries) {
    const double a = rng.randf_range(0.0, TAU);
    const double r = rng.randf_range(2.0, 20.0);
    const vec2 p = w + vec2(float(std::cos(a) * r), float(std::sin(a) * r));
    if (!_free_spot(p, 2.2f)) continue;
    if (world && world->path_at(p.x, p.y) > 0.3f) continue;
    _add_tree(p, rng, stump, n++);
  }
  // These two stand near the camp whatever the loop managed to place, as they skip its spot and
  // path tests. They continue the numbering, so up to WOOD_TREES + 2 trees exist.
  _add_tree(c_ + vec2(14.0f, -2.0f), rng, stump, n++);
  _add_tree(c_ + vec2(11.0f, 12.0f), rng, stump, n++);
  _area("bosque_seco", gv(w), 24.0f);
  _target("coleta", gv(w));
}

void EdenPlaces::_quarry() {
  const vec2 q = world ? world->place_xz("pedreira") : vec2(-54.0f, 4.0f);
  if (veg) veg->add_exclusion(q, 16.0f);
  Rng rng(SEED_QUARRY);
  for (int i = 0; i < 5; ++i) {
    // Slots are 1.257 rad apart and the jitter stays between 0 and 1, so neighbouring boulders
    // keep their order and at least 0.257 rad between them.
    const double a = TAU * double(i) / 5.0 + rng.randf_range(0.0, 1.0);
    const double r = rng.randf_range(10.0, 18.0);
    const float s = float(rng.randf_range(1.4, 2.4));
    const vec2 p = q + vec2(float(std::cos(a) * r), float(std::sin(a) * r));
    const vec3 at = gv(p);
    // Drawn before the mesh lookup, so the random sequence, and with it the stones below, is the
    // same whether or not vegetation is present. The collider and exclusion are made in either
    // case.
    const float yaw = rand_yaw(rng);
    if (auto m = veg ? veg->mesh("boulder_" + std::to_string(i % 3)) : nullptr)
      _mesh(m, turned(yaw, at - vec3(0.0f, 0.4f * s, 0.0f), vec3(s, 0.8f * s, s)));
    _cylinder_col(at - vec3(0.0f, 1.0f, 0.0f), s, 2.0f + s);
    _exclude(p, 1.4f * s);
  }
  int n = 0;
  for (int tries = 0; tries < 300 && n < STONES; ++tries) {
    const double a = rng.randf_range(0.0, TAU);
    const double r = rng.randf_range(1.5, 14.0);
    const vec2 p = q + vec2(float(std::cos(a) * r), float(std::sin(a) * r));
    // Boulders and earlier stones have already excluded their ground, so this must stay after the
    // boulder loop. A rejected spot uses up a try but no number.
    if (!_free_spot(p, 1.4f)) continue;
    auto mesh = EdenProps::loose_stone(rng);
    const float yaw = rand_yaw(rng);
    _pickup("pedra", "pedra_" + std::to_string(n), std::move(mesh), gv(p), yaw, "Recolher pedra",
            "need:abrigo:coletar:pedra", "coletar:pedra", "PickUp", 2.0f);
    _exclude(p, 1.2f);
    ++n;
  }
  _area("pedreira", gv(q), 20.0f);
}

// ------------------------------------------------------------------ hill

void EdenPlaces::_hill() {
  const vec2 t = world ? world->place_xz("colina") : vec2(38.0f, -40.0f);
  const vec3 top = gv(t);
  _exclude(t, 6.0f);
  Node3D* root = _altar_nodes("altar", top, yaw_to(top, camp), "Altar");

  // Building and praying share nearly the same point but belong to different stages of one quest,
  // so the two are not open together.
  Interactable* build = _interact("altar_local", "Construir o Altar de Oração", "stage:perdao:1",
                                  top + vec3(0.0f, 0.8f, 0.0f), 3.0f);
  build->event = "interact:altar_local";
  build->dialogue = "construir_altar";
  build->anim = "PickUp";
  _target("altar_local", build);
  Interactable* pray = _interact("altar", "Orar diante do altar (Ação de Graças)", "stage:perdao:3",
                                 top + vec3(0.0f, 0.9f, 0.0f), 3.2f);
  pray->event = "interact:altar";
  pray->dialogue = "oracao";
  pray->anim = "Interact";
  _target("altar", pray);

  const vec3 F = root->to_global(vec3(0.0f, 0.0f, 1.9f));
  // F lies 1.9 units in front of the altar, on the side facing the camp. The further 1.3 and 0.4
  // are along world axes, so they do not turn with the altar.
  nodes.set("parceiro_altar", g(F.x + 1.3f, F.z + 0.4f));
  _area("colina", top, 14.0f);

  Rng rng(SEED_SACRED);
  int n = 0;
  for (int tries = 0; tries < 400 && n < SACRED; ++tries) {
    // The slot comes from n, which moves on just when a stone is placed, so a rejected try repeats
    // the same direction with new jitter and radius. This keeps the stones spread round the hill
    // instead of leaving a blocked sector empty.
    const double a = TAU * double(n) / double(SACRED) + rng.randf_range(-0.3, 0.3);
    const double r = rng.randf_range(8.0, 24.0);
    const vec2 p = t + vec2(float(std::cos(a) * r), float(std::sin(a) * r));
    if (!_free_spot(p, 1.5f)) continue;
    auto mesh = EdenProps::sacred_stone(rng);
    const float yaw = rand_yaw(rng);
    PickupEntry e = _pickup("sagrada", "sagrada_" + std::to_string(n), std::move(mesh), gv(p), yaw,
                            "Recolher pedra sagrada", "need:perdao:coletar:pedra_sagrada", "coletar:pedra_sagrada",
                            "PickUp", 2.0f);
    // Parented to the stone's holder, so the sparkles go wherever the holder goes.
    _sparkles(e.holder(), Color(1.0f, 0.95f, 0.7f, 1.0f));
    _exclude(p, 1.2f);
    ++n;
  }
  _target("pedra_sagrada", top);
}

// ------------------------------------------------------------------ garden

void EdenPlaces::_garden() {
  const vec2 G = EdenWorld::GARDEN;
  const float R = EdenWorld::GARDEN_R;
  Rng rng(SEED_GARDEN);

  // The wall: cypresses all round but across the gate, bushes inside every other one.
  for (int i = 0; i < CYPRESS_SLOTS; ++i) {
    const double a = TAU * double(i) / double(CYPRESS_SLOTS);
    // Leaves the gate's gap at +z, 0.13 rad to either side, which is about 0.26 R wide. The angles
    // run from 0 to just under TAU and the gap is far from that seam, so no wrapping is needed.
    if (std::abs(a - PI / 2.0) < 0.13) continue;
    const vec2 dir(float(std::cos(a)), float(std::sin(a)));
    const float r = R + float(rng.randf_range(-0.6, 0.6));
    const vec3 at = gv(G + dir * r);
    const float yaw = rand_yaw(rng);
    const float s = float(rng.randf_range(1.0, 1.35));
    if (auto m = veg ? veg->mesh("cypress_" + std::to_string(i % 2)) : nullptr)
      _mesh(m, turned(yaw, at - vec3(0.0f, 0.3f, 0.0f), vec3(1.3f * s, s, 1.3f * s)));
    _col(at - vec3(0.0f, 1.0f, 0.0f), 1.35f, 9.0f);
    // Even slots alone get a bush; for i = 0, 2, 4 the remainder by 3 gives 0, 2, 1, so all three
    // bush meshes still take turns.
    if (i % 2 == 0) {
      const float byaw = rand_yaw(rng);
      if (auto m = veg ? veg->mesh("bush_" + std::to_string(i % 3)) : nullptr)
        _mesh(m, turned(byaw, gv(G + dir * (R - 2.5f)), vec3(1.6f)));
    }
  }

  MeshInstance3D* life = _mesh(EdenProps::tree_of_life(), Transform3D(mat3(1.0f), gv(G) - vec3(0.0f, 0.2f, 0.0f)));
  life->set_name("ArvoreDaVida");
  auto* glow = add<OmniLight3D>("LuzDaVida");
  glow->color = Color(1.0f, 0.92f, 0.6f, 1.0f);
  glow->range = 12.0f;
  glow->energy = 1.4f;
  glow->set_position(gv(G) + vec3(0.0f, 5.5f, 0.0f));

  for (int i = 0; i < 14; ++i) {
    const double a = rng.randf_range(0.0, TAU);
    // Keeps the trees 7 units from the centre, where the tree of life stands, and inside the
    // bushes at R - 2.5. They get no colliders, as the garden is closed to the hero.
    const double r = rng.randf_range(7.0, R - 5.0);
    auto m = EdenProps::garden_tree(rng);
    const float yaw = rand_yaw(rng);
    _mesh(std::move(m), turned(yaw, gv(G + vec2(float(std::cos(a) * r), float(std::sin(a) * r)))));
  }
  _exclude(G, R + 2.0f);

  // The gate, and a box across its opening: nobody enters the garden.
  const vec3 gate = gv(G + vec2(0.0f, R));
  const PropBuild gp = EdenProps::eden_gate(4.0f);
  // Shared by the gate's mesh and its collision boxes, so the two cannot drift apart when the gate
  // is moved.
  const Transform3D gxf(mat3(1.0f), gate);
  _mesh(gp.mesh, gxf);
  _boxes(gp.boxes, gxf);
  if (_body) _body->add_box(gate + vec3(0.0f, 2.0f, 0.0f), vec3(4.2f, 4.0f, 1.2f));

  // One material serves the sword and both cherubs, so a change to it shows on all three.
  auto shine = glow_material();
  MeshInstance3D* sword = _mesh(EdenProps::flaming_sword(), Transform3D(mat3(1.0f), gate + vec3(0.0f, 2.4f, 0.9f)),
                                nullptr, false);
  sword->set_name("Espada");
  sword->material_override = shine;
  nodes.set("espada", static_cast<Node*>(sword));
  if (auto* fire = dynamic_cast<Particles3D*>(_sparkles(sword, Color(1.0f, 0.6f, 0.2f, 1.0f), 0.6f))) {
    fire->set_amount(24);
    fire->set_position(vec3(0.0f, 1.0f, 0.0f));
  }
  // A child of the places, not of the sword, so moving or turning the sword leaves this light
  // where it is, while the sparkles above follow.
  auto* sword_light = add<OmniLight3D>("LuzDaEspada");
  sword_light->color = Color(1.0f, 0.6f, 0.25f, 1.0f);
  sword_light->range = 8.0f;
  sword_light->energy = 1.6f;
  sword_light->set_position(gate + vec3(0.0f, 3.0f, 1.5f));

  std::vector<Node*> cherubs;
  for (float x : {-1.0f, 1.0f}) {
    // The sign of x mirrors the pair: the left one stands at -3.9 with yaw +0.35, the right one at
    // +3.9 with yaw -0.35, which turns local +z of both toward the middle.
    MeshInstance3D* c = _mesh(EdenProps::cherub(), turned(x * -0.35f, gate + vec3(x * 3.9f, 0.6f, 1.8f)), nullptr,
                              false);
    c->set_name(x < 0.0f ? "Querubim_E" : "Querubim_D");
    c->material_override = shine;
    cherubs.push_back(c);
  }
  nodes.set("querubins", cherubs);

  Interactable* watch = _interact("querubim", "Observar a espada flamejante", "stage:portas_eden:1",
                                  gate + vec3(0.0f, 1.0f, 2.8f), 3.5f);
  watch->event = "interact:querubim";
  watch->dialogue = "querubim";
  watch->anim = "";
  // Its condition is the exact negation of the one above, so one of the two is open at any stage
  // and they never compete for the hero.
  Interactable* closed = _interact("portas", "Tentar entrar no jardim", "!stage:portas_eden:1",
                                   gate + vec3(0.0f, 1.0f, 2.6f), 3.0f);
  closed->event = "interact:portas";
  closed->dialogue = "portas_fechadas";
  closed->anim = "";
  // The "portas" target leads to the sword's interaction, not to the one named "portas".
  _target("portas", watch);
  _area("eden", g(gate.x, gate.z + 8.0f), 14.0f);
  _exclude(xz(gate), 6.0f);
}

}  // namespace lum
