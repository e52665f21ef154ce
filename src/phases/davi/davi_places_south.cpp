// David's southern places: the pasture, the spring, Belém, the hill of Belém and Saul's Gibeá.
#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_places.h"
#include "phases/davi/davi_props.h"
#include "phases/eden/eden_props.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

namespace {

using P = DaviProps;

// The same small helpers exist beside the northern places; the unnamed namespace gives each source
// its own copy, so the equal names do not clash at link time.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// Keeps x and z only, with z stored as y, for arithmetic on the ground plane.
vec2 flat(const vec3& p) { return vec2(p.x, p.z); }

// Builds numbered keys: "irmao_" and 3 give "irmao_3". Other code finds the nodes by such strings.
std::string idx(const char* prefix, int i) { return prefix + std::to_string(i); }

}  // namespace

// ------------------------------------------------------------------ the pasture

void DaviPlaces::_pasto() {
  // The pasture's centre; the pen lies 8 m west and 4 m south of it, at (52, 154).
  const vec2 p(60.0f, 150.0f);
  const vec2 pen = p + vec2(-8.0f, 4.0f);
  const vec3 pen_at = gv(pen);
  // The fence's opening faces north, toward the road.
  _mesh(AbraaoProps::fence(4.5f), turned(float(PI), pen_at));
  nodes.set("pen_pasto", pen_at);
  _exclude(pen, 5.5f);

  std::vector<vec3> homes;
  for (int i = 0; i < 6; ++i) {
    // Six sheep 60 degrees apart, 2.4 m from the pen's centre.
    const float a = float(TAU) * float(i) / 6.0f;
    const vec3 at = gv(pen + 2.4f * vec2(std::cos(a), std::sin(a)));
    // Sheep 0 and 3 are the males, opposite each other in the circle.
    _sheep("rebanho", at, idx("ovelha_", i), i != 0 && i != 3);
    // Filled in step with the "rebanho" group, so entry i of "rebanho_homes" is the home of sheep
    // i.
    homes.push_back(at);
  }
  nodes.set("rebanho_homes", std::move(homes));

  LocList* strays = groups.list("ovelhas");
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    const vec3 at = gv(p + STRAYS[std::size_t(i)]);
    // The empty group name keeps _sheep from adding a plain Weak<Node>; the stray gets a richer
    // entry in "ovelhas" below, and one list should not mix the two types.
    Animal* sheep = _sheep("", at, "perdida_" + n, i % 2 == 0);
    // Replaces the 2.5 m set by _sheep, so a stray stays nearer to the place where it is to be
    // found.
    sheep->wander_radius = 1.5f;
    // The point is parented to the sheep and closes through a flag of its own, such as "ovelha_2",
    // so the four can be gathered in any order and count once.
    Interactable* it = _point("ovelha_" + n, "Chamar a ovelha", "stage:pastor:0&!flag:ovelha_" + n,
                              at + vec3(0.0f, 0.9f, 0.0f), 2.4f, "Interact", {}, "reunir:ovelha", {"flag:ovelha_" + n},
                              sheep);
    // Only weak references are kept, since the node tree owns the sheep and its point. The
    // position is stored too, because the sheep itself moves.
    strays->push_back(StraySheepEntry{i, Weak<Animal>(sheep), Weak<Interactable>(it), at});
  }
  _target("ovelhas", gv(p));

  for (vec2 o : {vec2(10.0f, -6.0f), vec2(-16.0f, 12.0f), vec2(4.0f, 16.0f)}) _prop_tree(p + o);
  _fire(gv(p + vec2(-2.0f, 10.0f)), "fogo_pasto", FireKind::NoCollider);
  nodes.erase("fogo_pasto_luz");  // the director only flickers the flame

  // The hero starts beside the fire, the camera looking at the pen.
  spawn_pos = gv(p + vec2(-2.0f, 6.0f)) + vec3(0.0f, 0.1f, 0.0f);
  const vec2 to_pen = pen - flat(spawn_pos);
  // The signs are flipped because this yaw looks along -z at 0, unlike the NPCs' yaw. From (58,
  // 156) to the pen at (52, 154) the vector is (-6, -2), which gives about 1.25.
  spawn_yaw = std::atan2(-to_pen.x, -to_pen.y);
  _area("pasto", gv(p), 18.0f);
}

// ------------------------------------------------------------------ the spring

void DaviPlaces::_fonte() {
  const vec2 f(84.0f, 112.0f);
  const vec2 hp(80.0f, 117.0f);
  const vec3 stone = gv(hp);
  _mesh(P::harp_stone(), turned(0.0f, stone));
  // The harp rests 0.3 m up on the stone, a little off its middle.
  _mesh(P::harp(), turned(0.4f, stone + vec3(0.1f, 0.3f, 0.0f)));
  _col(stone, 0.6f, 0.4f);
  _exclude(hp, 1.8f);
  _prop_tree(hp + vec2(-2.4f, 1.6f));
  Interactable* harpa = _point("harpa", "Tocar a harpa e cantar ao Senhor", "stage:pastor:4",
                               stone + vec3(0.0f, 0.8f, 0.0f), 2.6f, "", "harpa");
  _target("harpa", harpa);

  nodes.set("fonte_herd", gv(f + vec2(-6.0f, -2.0f)));
  // A second place for Jessé's servant, who is built at "servo_home"; here he stands beside the
  // harp's stone and faces it.
  const vec3 servo = gv(hp + vec2(3.0f, 3.0f));
  nodes.set("servo_fonte", NpcSpot{servo, yaw_to(servo, stone)});

  // The lion's thicket: the offsets, the bush's own draws, then its turn.
  Rng rng(SEED_THICKET);
  const vec2 lp = f + vec2(18.0f, 16.0f);
  for (int i = 0; i < 5; ++i) {
    // Each draw has its own statement because C++ leaves the order of evaluating function
    // arguments open; drawn inside one call, the same seed could give another thicket.
    const float ox = float(rng.randf_range(-4.0, 4.0));
    // The depth offset is never negative, so the bushes stand 1 to 5 m south of the lion and leave
    // its northern side open.
    const float oz = float(rng.randf_range(1.0, 5.0));
    std::shared_ptr<Mesh> bush = Props::bush(rng);
    const float yaw = float(rng.randf_range(0.0, TAU));
    _mesh(std::move(bush), turned(yaw, gv(lp + vec2(ox, oz))));
  }

  Animal* lion = add_child(Animal::make("leao", false, world));
  lion->set_name("Leao");
  const vec3 lion_at = gv(lp);
  lion->set_global_position(lion_at);
  // home is set along with the position, since moving the node alone would leave the wandering
  // tied to another place.
  lion->home = lion_at;
  lion->wander_radius = 0.5f;
  nodes.set("leao_animal", static_cast<Node*>(lion));
  nodes.set("leao_home", lion_at);
  // The lion's flight point is 30 m east and 34 m south of its lair, beyond the thicket.
  nodes.set("leao_fuga", gv(lp + vec2(30.0f, 34.0f)));
  // Parented to the lion, so the prompt leaves with it. Stage 2 here, 3 for the lamb and 4 for the
  // harp make the three open one after another.
  _point("leao", "Afugentar o leão com o cajado", "stage:pastor:2", lion_at + vec3(0.0f, 1.0f, 0.0f), 3.4f,
         "1H_Melee_Attack_Chop", "leao", {}, {}, lion);
  _target("leao", lion);

  Animal* lamb = add_child(Animal::make("ovelha", true, world));
  lamb->set_name("Cordeirinho");
  // About 2.3 m from the lion, on the side away from the bushes.
  const vec3 lamb_at = gv(lp + vec2(-2.0f, -1.2f));
  lamb->set_global_position(lamb_at);
  lamb->set_scale(0.55f);
  lamb->home = lamb_at;
  lamb->wander_radius = 0.3f;
  nodes.set("cordeirinho_animal", static_cast<Node*>(lamb));
  nodes.set("cordeirinho_home", lamb_at);
  _point("cordeirinho", "Pegar o cordeirinho no colo", "stage:pastor:3", lamb_at + vec3(0.0f, 1.4f, 0.0f), 2.6f,
         "PickUp", "cordeirinho", {}, {}, lamb);
  _target("cordeirinho", lamb);

  _area("fonte", gv(f), 9.0f);
  // No boulder on the bank east of the spring: its top is a hollow the hero drops into and
  // cannot climb out of.
  _exclude(f + vec2(10.0f, 4.0f), 4.0f);
}

// ------------------------------------------------------------------ Belém

void DaviPlaces::_belem() {
  const vec2 c(-10.0f, 120.0f);
  // Jessé's house, its door toward the court.
  _house(c + vec2(6.0f, -8.0f), 0.0f, 6.5f, 5.5f, 3.4f, true);
  const vec2 cy = c + vec2(6.0f, 0.0f);
  // Must be set before the brothers' spots below, which are turned toward it, and before the last
  // step of _plan, which puts the "salmo" target on it.
  court = gv(cy);
  const vec2 field = c + vec2(-26.0f, 22.0f);
  _exclude(cy, 6.0f);
  _exclude(field, 12.0f);
  _fill_town(c, 11.0f, 22.0f, 12);

  NPC* jesse = _npc("jesse", "jesse", "Jessé", Characters::jesse(), gv(cy + vec2(-3.0f, -2.0f)), 0.4f);
  jesse->wander_radius = 0.0f;
  _target("jesse", jesse);
  NPC* samuel = _npc("samuel", "samuel", "Samuel", Characters::samuel(), gv(cy + vec2(0.0f, -2.6f)), 0.0f);
  samuel->wander_radius = 0.0f;
  // The offset is relative to Samuel, his child node: 1 m up and a little to the side, so the horn
  // moves with him.
  _mesh(P::oil_horn(), Transform3D(mat3(1.0f), vec3(0.35f, 1.0f, 0.25f)), samuel);
  _target("samuel", samuel);
  // This point stands 1.6 m in front of Samuel, on the ground of the court, and is not his child.
  Interactable* uncao = _point("uncao", "Ajoelhar-se diante do profeta Samuel", "stage:uncao:2",
                               gv(cy + vec2(0.0f, -1.0f)) + vec3(0.0f, 0.8f, 0.0f), 2.6f, "", "uncao");
  _target("uncao", uncao);

  std::vector<NpcSpot> fila, casa;
  for (int i = 0; i < 7; ++i) {
    // The row before Samuel: x from -4.5 to 4.5 in steps of 1.5 m, facing north toward him.
    fila.push_back({gv(cy + vec2(-4.5f + 1.5f * float(i), 2.6f)), float(PI)});
    // Angles from 0.6 to 4.8 radians on an ellipse of 5 by 3 m, shifted 1 m south, spread the
    // brothers loosely round the court.
    const float a = 0.6f + 0.7f * float(i);
    const vec3 home = gv(cy + vec2(5.0f * std::cos(a), 3.0f * std::sin(a) + 1.0f));
    casa.push_back({home, yaw_to(home, court)});
  }
  for (int i = 0; i < 7; ++i) {
    const NpcSpot& h = casa[std::size_t(i)];
    NPC* n = nullptr;
    // The eldest has a key and a target of his own so that he can be addressed alone; the others
    // are "irmao_1" to "irmao_6".
    if (i == 0) {
      n = _npc("eliabe", "eliabe", IRMAOS[0], Characters::eliabe(), h.pos, h.yaw);
      _target("eliabe", n);
    } else {
      // Index arithmetic instead of random draws: brothers 1 to 6 get cloths 3, 6, 9, 1, 4 and 7,
      // so no two of them share one.
      const CharacterSpec look =
          Characters::discipulo(Characters::CLOTH[std::size_t(3 * i % 11)], Characters::LEATHER[std::size_t(i % 3)],
                                Characters::HAIR[std::size_t((i + 2) % 5)], rgb(0.84f, 0.62f, 0.46f), i % 2 == 0);
      n = _npc(idx("irmao_", i), "irmao", IRMAOS[std::size_t(i)], look, h.pos, h.yaw);
    }
    n->wander_radius = 1.5f;
    // Appended in index order, so member i matches entry i of both "irmaos_fila" and
    // "irmaos_casa".
    groups.list("irmaos")->push_back(std::any(Weak<Node>(n)));
  }
  nodes.set("irmaos_fila", std::move(fila));
  // Moved only now, because the loop above still reads casa; an earlier move would leave it empty
  // there.
  nodes.set("irmaos_casa", std::move(casa));

  const vec3 servo_at = gv(c + vec2(12.0f, 6.0f));
  NPC* servo = _npc("servo", "servo", "Servo de Jessé",
                    Characters::discipulo(rgb(0.62f, 0.56f, 0.42f), rgb(0.5f, 0.42f, 0.3f), rgb(0.22f, 0.15f, 0.1f),
                                          rgb(0.76f, 0.54f, 0.38f)),
                    servo_at, 0.0f);
  servo->wander_radius = 2.0f;
  nodes.set("servo_home", NpcSpot{servo_at, 0.0f});

  for (int i = 0; i < 4; ++i) {
    // These draws come from the shared _rng, after the town's houses; adding or reordering one
    // shifts the villagers and towns built later.
    const double a = _rng.randf_range(0.0, TAU);
    const double d = _rng.randf_range(8.0, 16.0);
    const float yaw = float(_rng.randf_range(0.0, TAU));
    const vec2 at(float(double(c.x) + std::cos(a) * d), float(double(c.y) + std::sin(a) * d));
    _villager(idx("aldeao_", i), "aldeao", gv(at), yaw);
  }

  // The gifts Jessé sends to the king.
  struct Gift {
    std::shared_ptr<Mesh> mesh;
    // Offset from the court's centre, not from the town's.
    vec2 off;
    float scale;
    const char* prompt;
  };
  const Gift gifts[] = {{P::bread_basket(), {3.5f, -3.6f}, 1.0f, "Pegar os pães"},
                        {AbraaoProps::waterskin(), {5.0f, -3.2f}, 1.0f, "Pegar o odre de vinho"},
                        {P::kid_goat(), {8.6f, -3.0f}, 0.6f, "Pegar o cabrito"}};
  for (int i = 0; i < 3; ++i) {
    const Gift& gf = gifts[i];
    // The turns are 0, 54 and 108 degrees. The three share one condition and one event, so they
    // count toward the same task in any order.
    _pickup("presentes", idx("presente_", i), gf.mesh, gv(cy + gf.off), 0.3f * float(PI) * float(i), gf.prompt,
            "need:palacio:coletar:presente", "coletar:presente", "PickUp", 2.0f, gf.scale);
  }
  _target("presentes", court);

  // The wheat field, spread evenly over its disc.
  Rng rng(SEED_WHEAT);
  const std::shared_ptr<Mesh> wheat = EdenProps::wheat();
  for (int i = 0; i < 40; ++i) {
    const double a = rng.randf_range(0.0, TAU);
    // The square root evens out the spread, since area grows with the square of the radius: a draw
    // of 0.25 gives 5.5 m, and a quarter of the stalks fall within that quarter of the disc. The
    // 11 m stay inside the 12 m reserved for the field.
    const double d = 11.0 * std::sqrt(rng.randf());
    const float yaw = float(rng.randf_range(0.0, TAU));
    _mesh(wheat, turned(yaw, gv(field + vec2(float(std::cos(a) * d), float(std::sin(a) * d)))));
  }

  title_focus = court + vec3(0.0f, 3.0f, 0.0f);
  _area("belem", court, 15.0f);
}

// ------------------------------------------------------------------ the hill of Belém

void DaviPlaces::_colina() {
  const vec2 h(-56.0f, 164.0f);
  const vec3 at = gv(h);
  MeshKit k;
  // A sphere squashed to a low, wide shape and tilted makes the stone; few segments keep it rough.
  k.sphere(Props::T(vec3(0.0f, 0.25f, 0.0f), 30.0f, vec3(1.6f, 0.6f, 1.2f)), 0.6f, 8, 5, Props::STONE);
  _mesh(k.build(Props::rigid_material()), turned(0.0f, at));
  _col(at, 0.7f, 0.5f);
  _exclude(h, 2.0f);
  // With the 0.8 m that _salmo adds, the point ends 1 m above the ground.
  _salmo(0, at + vec3(0.0f, 0.2f, 0.0f), "Rezar um Salmo olhando o céu");
}

// ------------------------------------------------------------------ Gibeá

void DaviPlaces::_gibea() {
  const vec2 gb(-30.0f, -110.0f);
  const vec2 pc = gb + vec2(0.0f, -4.0f);
  const vec3 palace = gv(pc);
  _exclude(pc, 12.0f);
  // Every wall and tower stands on the palace's own level, a little sunk.
  auto at_palace = [&](vec2 o, float sink) { return vec3(pc.x + o.x, palace.y - sink, pc.y + o.y); };
  struct Wall {
    vec2 off;
    float len, yaw;
  };
  // The two front walls are 6.5 m long and centred at 5.75 m, so they run from 2.5 m to 9 m on
  // either side and leave a gate 5 m wide.
  const Wall walls[] = {{{0.0f, -9.0f}, 18.0f, 0.0f},
                        {{-9.0f, 0.0f}, 18.0f, float(PI) / 2.0f},
                        {{9.0f, 0.0f}, 18.0f, float(PI) / 2.0f},
                        {{-5.75f, 9.0f}, 6.5f, 0.0f},
                        {{5.75f, 9.0f}, 6.5f, 0.0f}};
  for (const Wall& w : walls) {
    const PropBuild b = P::wall_segment(w.len, 3.0f);
    const Transform3D xf = turned(w.yaw, at_palace(w.off, 0.3f));
    _mesh(b.mesh, xf);
    _boxes(b.boxes, xf);
  }
  for (float sx : {-3.4f, 3.4f}) {
    const PropBuild t = P::tower(2.2f, 4.4f);
    const Transform3D xf = turned(0.0f, at_palace({sx, 9.4f}, 0.3f));
    _mesh(t.mesh, xf);
    _boxes(t.boxes, xf);
  }
  const PropBuild throne = P::throne();
  const Transform3D txf = turned(0.0f, gv(pc + vec2(0.0f, -6.0f)));
  _mesh(throne.mesh, txf);
  // Only the dais is solid: the king sits on the seat.
  if (!throne.boxes.empty()) _boxes({throne.boxes.front()}, txf);

  // Saul stands beside and in front of the throne, raised 0.3 m above the ground; the same point
  // is stored as his spot, so returning him restores this height.
  const vec3 saul_at = gv(pc + vec2(1.0f, -5.0f)) + vec3(0.0f, 0.3f, 0.0f);
  NPC* saul = _npc("saul", "saul", "Rei Saul", Characters::saul(), saul_at, 0.0f);
  saul->wander_radius = 0.0f;
  nodes.set("saul_gibea", NpcSpot{saul_at, 0.0f});
  _target("saul", saul);

  const vec3 stool = gv(pc + vec2(-2.4f, -4.2f));
  MeshKit k;
  // A cube of 0.5 m centred at 0.25 m stands on the ground, and its top at 0.5 m is where the harp
  // is placed.
  k.box(Transform3D(mat3(1.0f), vec3(0.0f, 0.25f, 0.0f)), vec3(0.5f), P::CEDAR);
  _mesh(k.build(Props::rigid_material()), turned(0.0f, stool));
  _mesh(P::harp(), turned(0.3f, stool + vec3(0.0f, 0.5f, 0.0f)));
  Interactable* harpa = _point("harpa_palacio", "Tocar a harpa para o rei", "stage:palacio:3",
                               stool + vec3(0.0f, 0.9f, 0.0f), 2.4f, "", "harpa_saul");
  _target("harpa_palacio", harpa);

  const vec3 jon_at = gv(pc + vec2(4.0f, -2.0f));
  const float jon_yaw = yaw_to(jon_at, palace);
  NPC* jonatas = _npc("jonatas", "jonatas", "Jônatas", Characters::jonatas(), jon_at, jon_yaw);
  jonatas->wander_radius = 0.0f;
  // One of three places kept for Jônatas, with "jonatas_camp" in the valley and "jonatas_ezel" at
  // the stone below.
  nodes.set("jonatas_gibea", NpcSpot{jon_at, jon_yaw});
  _target("jonatas", jonatas);

  _npc("servo_saul", "servo_saul", "", Characters::ziba(), gv(pc + vec2(-3.0f, 0.0f)), 0.8f * float(PI), "idle",
       "Idle", false);
  // The guards keep the gate from just outside it.
  for (int i : {0, 2}) {
    // They stand 2 m outside the front wall, inside the width of the gate. Within this loop the
    // local g hides the helper g(x, z), so ground points must come from gv.
    NPC* g = _npc(idx("guarda_gibea_", i), "guarda", "", Characters::soldado(),
                  gv(pc + vec2(i == 0 ? -2.2f : 2.2f, 11.0f)), 0.0f, "idle", "Idle", false);
    g->wander_radius = 0.0f;
  }

  _fill_town(gb, 15.0f, 24.0f, 8);

  const vec2 ez = gb + vec2(26.0f, 18.0f);
  const vec3 ez_at = gv(ez);
  _mesh(P::ezel_stone(), turned(0.0f, ez_at));
  _col(ez_at, 1.2f, 1.4f);
  _exclude(ez, 2.5f);
  // He waits beside the stone, looking away from it to the southwest.
  const vec3 wait = gv(ez + vec2(-2.4f, 1.6f));
  nodes.set("jonatas_ezel", NpcSpot{wait, yaw_to(wait, gv(ez + vec2(-8.0f, 6.0f)))});

  _area("gibea", gv(pc + vec2(0.0f, 4.0f)), 11.0f);
}

}  // namespace lum
