// Abraham's places along the journey: the dunes with the rock shelter, the lost boy's spot and
// the stray sheep; the oasis spring; Siquém; Betel with the lookout and the cairn spots; Lot's
// camp on the Jordan plain; Manre; and the well of Berseba.
#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_props.h"
#include "phases/abraao/abraao_world.h"
#include "world/mesh_kit.h"
#include "world/props.h"
#include "world/props_common.h"
#include "world/vegetation.h"
#include "world/world.h"

namespace lum {

namespace {

using P = AbraaoProps;

// Turns the model about its own origin first and then moves it to the spot, so the yaw never
// swings it away from its place.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

float rand_yaw(Rng& rng) { return float(rng.randf_range(0.0, TAU)); }

vec2 flat(const vec3& p) { return vec2(p.x, p.z); }

// A diagonal matrix scaling along the model's own axes. Written to the right of rot_y it acts
// before the turn, so a boulder's flattened height stays vertical whatever its yaw.
mat3 stretch(const vec3& s) {
  mat3 m(1.0f);
  m[0][0] = s.x;
  m[1][1] = s.y;
  m[2][2] = s.z;
  return m;
}

// The angle runs from +x toward +z, because the second component of a ground vec2 is the world's
// z. The sum is worked in double and narrowed once at the end.
vec2 polar(vec2 c, double a, double r) {
  return vec2(float(double(c.x) + std::cos(a) * r), float(double(c.y) + std::sin(a) * r));
}

// Without a world the position comes from the static table in AbraaoWorld, so the sites can still
// be laid out.
vec2 place(const World* w, const char* id) {
  return w ? w->place_xz(id) : AbraaoWorld::place_pos2(id);
}

}  // namespace

// ------------------------------------------------------------------ the dunes

void AbraaoPlaces::_desert() {
  // One generator serves the boulders first and the scattered people after them. Adding a boulder
  // or another draw in that loop moves the spots of "povo_espalhado" as well.
  const vec2 d = place(world, "dunas");
  Rng rng(SEED_DESERT);
  _area("dunas", gv(d), 16.0f);

  // Three boulders east of the shelter break the wind; the people sit in their lee.
  const float angles[3] = {-0.9f, 0.0f, 0.9f};
  for (int i = 0; i < 3; ++i) {
    // With a reach of 4.2 m, angle 0 puts a boulder at (54.2, -56), and the angles of plus and
    // minus 0.9 put the others 2.6 m east and 3.3 m to either side in z.
    const vec2 p = SHELTER + 4.2f * vec2(std::cos(angles[i]), std::sin(angles[i]));
    const float s = float(rng.randf_range(2.4, 3.0));
    const float yaw = rand_yaw(rng);
    const vec3 at = gv(p);
    // Size and yaw are drawn before this test, so a missing vegetation library or mesh drops the
    // picture but leaves the random sequence, the collider and the excluded disc as they were. The
    // boulder sinks by 0.3 of its scale: 0.9 m at scale 3.
    if (std::shared_ptr<Mesh> m = veg ? veg->mesh("boulder_" + std::to_string(i)) : nullptr)
      _mesh(std::move(m), Transform3D(rot_y(yaw) * stretch(vec3(s, 0.9f * s, s)), at - vec3(0.0f, 0.3f * s, 0.0f)));
    _col(at - vec3(0.0f, 1.0f, 0.0f), 0.95f * s, 2.0f + s);
    _exclude(p, 1.3f * s);
  }
  std::vector<vec3> seats;
  for (int i = 0; i < 10; ++i) {
    // Two rows of five on the side away from the boulders. Seat 0 is at (48.4, -59.4) and seat 9,
    // row 1 and place 4, at (46.8, -52.6).
    const int row = i / 5, k = i % 5;
    seats.push_back(gv(vec2(SHELTER.x - 1.6f - 1.6f * float(row), SHELTER.y - 3.4f + 1.7f * float(k))));
  }
  nodes.set("abrigo_spots", std::move(seats));
  nodes.set("abrigo_herd", gv(SHELTER + vec2(-9.0f, 0.0f)));
  _target("povo", gv(SHELTER));

  std::vector<vec3> strayed;
  // The people scatter around the centre of the dunes, not around the shelter, 72 degrees apart
  // and 13 to 20 m out. The divisor 5.0 has to follow POVO or the circle is no longer evenly
  // shared.
  for (int i = 0; i < POVO; ++i) strayed.push_back(gv(polar(d, TAU * double(i) / 5.0 + 0.5, rng.randf_range(13.0, 20.0))));
  nodes.set("povo_espalhado", std::move(strayed));
  nodes.set("menino_perdido", gv(LOST_BOY));
  _exclude(LOST_BOY, 2.0f);

  LocList* lost = groups.list("perdidas");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const vec3 at = gv(LOST_SHEEP[std::size_t(i)]);
    Animal* sheep = add_child(Animal::make("ovelha", i % 2 == 0, world));
    sheep->set_name("OvelhaPerdida_" + n);
    sheep->set_global_position(at);
    // Home has to be the same spot the sheep is placed on, since the wander radius of 1.5 m is
    // meant around it and the map spot is fixed in LOST_SHEEP.
    sheep->home = at;
    sheep->wander_radius = 1.5f;
    // Using the point sets the very flag its condition forbids, so a sheep can be brought back
    // once. The flag is set before the event "resgatar" goes out, so a listener already finds this
    // sheep counted. The point hangs on the sheep and moves with it.
    Interactable* it = _point("ovelha_" + n, "Trazer a ovelha de volta", "active:rebanho&!flag:ovelha_" + n,
                              at + vec3(0.0f, 0.9f, 0.0f), 2.4f, "Interact", {}, "resgatar", {"flag:ovelha_" + n}, sheep);
    lost->push_back(StraySheepEntry{i, Weak<Animal>(sheep), Weak<Interactable>(it), at});
    _exclude(LOST_SHEEP[std::size_t(i)], 2.0f);
  }
  _target("ovelha_perdida", gv(LOST_SHEEP[0]));
}

// ------------------------------------------------------------------ the oasis

void AbraaoPlaces::_oasis() {
  const vec2 pond = AbraaoWorld::OASIS;
  // Unit direction from the pond to the road. The gap in the palms, the spring, the camp and the
  // herd are all laid out along it, so they turn together when the pond moves. The pond must not
  // lie exactly on the road point, or there is no direction to normalize.
  const vec2 to_road = glm::normalize(vec2(26.0f, -2.0f) - pond);
  Rng rng(SEED_OASIS);

  // A ring of palms, open on the side the caravan walks in from.
  for (int i = 0; i < 12; ++i) {
    const float a = float(TAU) * float(i) / 12.0f + float(rng.randf_range(-0.15, 0.15));
    const float far = float(rng.randf_range(0.95, 1.2));
    const float scale = float(rng.randf_range(0.9, 1.25));
    const float yaw = rand_yaw(rng);
    // Leaves out palms within about 37 degrees of the road, as the cosine of 37 degrees is 0.8.
    // The skip comes after the four draws, so a palm left out uses as many random numbers as one
    // that stands, and the later palms keep their shapes and places.
    if (glm::dot(vec2(std::cos(a), std::sin(a)), to_road) > 0.8f) continue;
    // The ring is an ellipse, 15 m along x and 12.5 m along z, stretched by 0.95 to 1.2 for a
    // ragged edge. The test above uses the angle before this squash.
    const vec2 p = pond + vec2(15.0f * std::cos(a), 12.5f * std::sin(a)) * far;
    const vec3 at = gv(p);
    if (std::shared_ptr<Mesh> m = veg ? veg->mesh("palm_" + std::to_string(i % 3)) : nullptr)
      _mesh(std::move(m), Transform3D(rot_y(yaw) * mat3(scale), at - vec3(0.0f, 0.1f, 0.0f)));
    _col(at, 0.3f, 3.0f);
    _exclude(p, 1.6f);
  }

  // The spring: the first dry point of the shore toward the road, ringed by a crescent of stones.
  const vec3 edge = _march(pond, to_road, [](float h) { return h > 0.35f; }, 30.0f, 0.25f);
  const vec2 e = flat(edge);
  // Ten stones at a fourteenth of a turn span nine steps, about 231 degrees, and leave some 129
  // degrees open. They draw from the generator after the palms, so a change in the palm loop's
  // draws reshapes them too. The yaw turns the ring's +z toward the water.
  _mesh(_pebble_ring(10, 1.1f, 0.1f, 0.22f, vec3(1.3f, 0.8f, 1.0f), 0.65f * float(PI), float(TAU) / 14.0f, &rng,
                     Props::STONE, 0.1f),
        turned(std::atan2(-to_road.x, -to_road.y), edge));
  // Filling the skin sets "carregando_agua", which closes the spring for as long as that flag
  // stands. The effect runs before the event "draw:agua".
  _point("fonte", "Encher o odre na fonte", "need:travessia:draw:agua&!flag:carregando_agua",
         edge + vec3(0.0f, 0.6f, 0.0f), 2.6f, "PickUp", {}, "draw:agua", {"flag:carregando_agua"});
  _target("fonte", edge);

  const vec2 camp = e + 6.0f * to_road;
  // Nine spots, one for each name in CARAVAN; the count is a literal here and at the other camps
  // and has to follow that array.
  nodes.set("oasis_spots", _spots(gv(camp), edge, 9, 1.9f));
  // The second vector is the road direction turned a quarter. With the road along (1, 0) the herd
  // stands 12 m inland and 8 m toward -z, clear of the 4 m disc around the camp.
  nodes.set("oasis_herd", gv(e + 12.0f * to_road + 8.0f * vec2(to_road.y, -to_road.x)));
  _exclude(camp, 4.0f);
  _area("oasis", gv(camp), 16.0f);
}

// ------------------------------------------------------------------ Siquém

void AbraaoPlaces::_siquem() {
  const vec2 c = place(world, "siquem");
  Rng rng(SEED_SIQUEM);
  // The oak comes first because its ground point is needed below: the altar is turned toward it
  // and the camp spots are laid out with regard to it.
  const vec3 oak = _oak(c + vec2(0.0f, -6.0f), 1.5f, rng);

  const vec3 altar = gv(c + vec2(6.0f, 1.0f));
  _altar("sq_altar", altar, yaw_to(altar, oak));
  // This point carries a dialogue but no event and no effect of its own, so it is the stage in its
  // condition that opens and closes it.
  Interactable* raise = _point("altar_local", "Erguer um altar ao Senhor", "stage:travessia:6",
                               altar + vec3(0.0f, 0.8f, 0.0f), 3.0f, "PickUp", "construir_altar");
  _target("altar_local", raise);
  _exclude(flat(altar), 3.0f);

  const vec2 camp = c + vec2(-2.0f, 7.0f);
  nodes.set("siquem_spots", _spots(gv(camp), oak, 9, 1.8f));
  nodes.set("siquem_herd", gv(c + vec2(-12.0f, 10.0f)));
  _exclude(camp, 4.5f);

  _fill_town(c + vec2(-30.0f, -12.0f), 2.0f, 12.0f, 4);
  _area("siquem", gv(c), 14.0f);
}

// ------------------------------------------------------------------ Betel, the lookout and the cairns

void AbraaoPlaces::_betel() {
  const vec2 c = place(world, "betel");
  const vec3 well_at = gv(c);
  const PropBuild well = Props::well();
  // Mesh and boxes share one transform, so the colliders lie where the well is seen. Moving one
  // means moving the other.
  _mesh(well.mesh, Transform3D(mat3(1.0f), well_at));
  _boxes(well.boxes, Transform3D(mat3(1.0f), well_at));
  _exclude(c, 5.0f);

  // The two shepherds quarrel face to face across the well.
  const vec3 pa = gv(c + vec2(2.6f, 1.8f));
  const vec3 pl = gv(c + vec2(-2.6f, 1.8f));
  _npc("pastor_abrao", "pastor_abrao", "Pastor de Abrão", Characters::pastor(), pa, -float(PI) / 2.0f);
  _npc("pastor_lo", "pastor_lo", "Pastor de Ló",
       Characters::discipulo(rgb(0.58f, 0.4f, 0.28f), rgb(0.44f, 0.36f, 0.26f), rgb(0.2f, 0.13f, 0.08f),
                             rgb(0.72f, 0.5f, 0.34f)),
       pl, float(PI) / 2.0f);
  // His starting point is kept under its own key, so it is still known after he has been moved.
  nodes.set("pastor_lo_home", pl);
  _target("pastores", pa);

  const vec2 camp = c + vec2(13.0f, 11.0f);
  nodes.set("betel_spots", _spots(gv(camp), well_at, 9, 1.8f));
  _exclude(camp, 5.5f);
  // The herds lie on opposite sides of the well, 30 m apart in x and 20 m in z, about 36 m in all,
  // so their discs of 5 m never touch.
  const vec2 herd_a = c + vec2(-14.0f, 11.0f), herd_l = c + vec2(16.0f, -9.0f);
  nodes.set("betel_herd_abrao", gv(herd_a));
  nodes.set("betel_herd_lo", gv(herd_l));
  _exclude(herd_a, 5.0f);
  _exclude(herd_l, 5.0f);

  _fill_town(c, 12.0f, 22.0f, 7);
  _area("betel", well_at, 18.0f);

  // The lookout between Betel and Ai: a few stones on the summit where the land is shown.
  Rng rng(SEED_LOOKOUT);
  const vec2 m = place(world, "mirante");
  _mesh(_pebble_ring(6, 0.6f, 0.2f, 0.3f, vec3(1.3f, 0.8f, 1.0f), 0.0f, float(TAU) / 6.0f, &rng, Props::STONE, 0.1f),
        Transform3D(mat3(1.0f), gv(m + vec2(2.5f, 2.5f))));
  _area("mirante", gv(m), 7.0f);

  // Passing no generator makes this ring regular and takes nothing from rng. The one mesh is
  // shared by the three spots, as is the cairn below.
  const std::shared_ptr<Mesh> ring = _pebble_ring(6, 0.9f, 0.05f, 0.08f, vec3(1.0f), 0.0f, float(TAU) / 6.0f,
                                                  nullptr, Props::STONE_DARK, 0.0f);
  const std::shared_ptr<Mesh> cairn = P::marker_stones();
  LocList* marcos = groups.list("marcos");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const vec2 p = MARCOS[std::size_t(i)];
    const vec3 at = gv(p);
    MeshInstance3D* r = _mesh(ring, Transform3D(mat3(1.0f), at));
    // Only the yaw tells the three cairns apart. It is drawn after the lookout's stones, so a
    // change in their draws turns the cairns as well.
    MeshInstance3D* s = _mesh(cairn, turned(rand_yaw(rng), at));
    s->hide();
    Interactable* it = _point("marco_" + n, "Erguer um marco de pedra", "stage:lo:4&!flag:marco_" + n,
                              at + vec3(0.0f, 0.7f, 0.0f), 2.6f, "PickUp", {}, "marco", {"flag:marco_" + n});
    // The raised cairn goes before the ring on the ground. Both fields have the same type, so
    // swapping them would still compile and would show the wrong one.
    marcos->push_back(MarkerStoneEntry{i, Weak<MeshInstance3D>(s), Weak<MeshInstance3D>(r), Weak<Interactable>(it)});
    _exclude(p, 1.5f);
  }
  _target("marco", gv(MARCOS[0]));
}

// ------------------------------------------------------------------ the Jordan plain

void AbraaoPlaces::_jordao() {
  const vec2 c = place(world, "jordao");
  const vec2 camp = c + vec2(-14.0f, -12.0f);
  // Lot's tents stand ready, hidden until he settles here.
  const vec3 face = gv(camp + vec2(0.0f, 4.0f));
  LocList* tents = groups.list("lo_tents");
  for (vec2 off : {vec2(-3.0f, -2.0f), vec2(3.0f, -3.0f)}) {
    const vec3 at = gv(camp + off);
    // Both tents turn toward one point 4 m to the +z side of the camp's centre, so they open on a
    // common yard where the spots below are set.
    MeshInstance3D* t = _mesh(P::tent(true), turned(yaw_to(at, face), at));
    t->hide();
    tents->push_back(Weak<Node>(t));
    _exclude(camp + off, 3.0f);
  }
  nodes.set("lo_camp", gv(camp + vec2(0.0f, 3.0f)));
  nodes.set("lo_pastor_camp", gv(camp + vec2(2.5f, 4.0f)));
  nodes.set("lo_herd_camp", gv(camp + vec2(-6.0f, 8.0f)));
  _exclude(camp, 5.0f);

  // SODOMA is given in world coordinates, not as an offset from c, so moving the place "jordao"
  // leaves the town where it is.
  _fill_town(SODOMA, 3.0f, 14.0f, 6);
  _area("jordao", gv(c), 30.0f);
}

// ------------------------------------------------------------------ Manre

void AbraaoPlaces::_manre() {
  const vec2 c = place(world, "manre");
  manre = gv(c);
  Rng rng(SEED_MANRE);
  // The four oaks share one generator, so their order decides their shapes. The great oak is drawn
  // first, and its ground point is passed on to place the visitors and the meal.
  const vec3 great = _oak(c + vec2(0.0f, -9.0f), 1.6f, rng);
  nodes.set("carvalho_manre", great);
  _oak(c + vec2(-15.0f, -5.0f), 1.2f, rng);
  _oak(c + vec2(13.0f, -13.0f), 1.3f, rng);
  _oak(c + vec2(-9.0f, 15.0f), 1.1f, rng);

  const vec2 camp = c + vec2(0.0f, 3.0f);
  _manre_camp(c, camp);
  _manre_guests(c, great, camp);
  _area("manre", manre, 24.0f);
}

void AbraaoPlaces::_manre_camp(vec2 c, vec2 camp) {
  const vec3 C = gv(camp);
  // The tents wait hidden for the pitching; their stakes already mark the ground.
  const vec2 offs[4] = {{-9.0f, 1.0f}, {-4.0f, 9.0f}, {5.0f, 9.0f}, {10.0f, 1.0f}};
  LocList* tents = groups.list("tendas_manre");
  MeshKit stakes;
  std::vector<vec3> tent_at;
  for (int i = 0; i < 4; ++i) {
    const vec2 p = camp + offs[i];
    const vec3 at = gv(p);
    const float yaw = yaw_to(at, C);
    MeshInstance3D* t = _mesh(P::tent(i == 1 || i == 3), turned(yaw, at));
    t->hide();
    // The collider is made now and switched off, so nobody bumps into a tent that cannot be seen.
    // The entry keeps its handle beside the mesh because the two have to be switched together.
    ColliderRef col = _col(at, 1.5f, 2.0f);
    col.set_enabled(false);
    tents->push_back(CampTentEntry{Weak<MeshInstance3D>(t), col});
    _exclude(p, 3.0f);
    tent_at.push_back(at);
    const mat3 turn = rot_y(yaw);
    for (float sx : {-1.6f, 1.6f})
      for (float sz : {-1.7f, 1.7f}) {
        // The corner is turned with the tent and the ground is then read again under it, so on a
        // slope each stake stands at its own height. C is subtracted because the sixteen stakes
        // form one mesh placed at C, which lets a single node hide them.
        const vec3 s = at + turn * vec3(sx, 0.0f, sz);
        const vec3 ground = g(s.x, s.z);
        stakes.cylinder(Transform3D(mat3(1.0f), ground - C), 0.04f, 0.03f, 0.6f, 5, CommonProps::POLE);
      }
  }
  nodes.set("manre_estacas", static_cast<Node*>(_mesh(stakes.build(Props::rigid_material()), Transform3D(mat3(1.0f), C))));

  // The hearth waits cold, without a collider, until the camp is pitched.
  LocList* fire = groups.list("fogo_manre");
  const FireNodes f = _fire(C, "fogo_manre", FireKind::NoCollider);
  // The casts give the three pointers one common type, which the braced list needs before the loop
  // can run over it.
  for (Node3D* n : {static_cast<Node3D*>(f.campfire), static_cast<Node3D*>(f.flame), static_cast<Node3D*>(f.light)}) {
    n->hide();
    fire->push_back(Weak<Node>(n));
  }
  Interactable* pitch = _point("acampar", "Armar as tendas junto aos carvalhos", "stage:lo:6",
                               C + vec3(0.0f, 0.7f, 0.0f), 3.2f, "PickUp");
  _target("acampar", pitch);
  _exclude(camp, 3.0f);

  const vec3 altar = gv(c + vec2(14.0f, -3.0f));
  _altar("mn_altar", altar, yaw_to(altar, C));
  Interactable* pray = _point("altar_manre", "Orar diante do altar", "stage:alianca:3", altar + vec3(0.0f, 0.9f, 0.0f),
                              3.2f, "Interact", "novo_nome");
  _target("altar_manre", pray);
  _exclude(flat(altar), 3.0f);

  // The flat stone where Abraham sits under the stars.
  const vec2 seat_xz = c + vec2(-19.0f, -17.0f);
  const vec3 seat = gv(seat_xz);
  MeshKit k;
  // The ball of radius 0.5 is flattened to 0.3 m and centred at 0.15, so the seat rises 0.45 m and
  // its lowest 0.15 m is in the ground.
  k.sphere(Props::T(vec3(0.0f, 0.15f, 0.0f), 20.0f, vec3(1.6f, 0.6f, 1.2f)), 0.5f, 8, 5, Props::STONE);
  _mesh(k.build(Props::rigid_material()), Transform3D(mat3(1.0f), seat));
  // Still there while the stars are to be counted: a game continued at that stage has no scene.
  Interactable* stars = _point("estrelas", "Sair da tenda e olhar para o céu",
                               "stage_ge:alianca:1&!stage_ge:alianca:3",
                               seat + vec3(0.0f, 0.8f, 0.0f), 3.0f, "", "noite_manre");
  // The point is open at stages 1 and 2: at 0 the first test fails, at 3 the second does, and from
  // there the altar's own point answers.
  _target("estrelas", stars);
  _exclude(seat_xz, 2.0f);

  // The keys have to match the names in CARAVAN: four are set by hand and the loop adds povo_0 to
  // povo_4.
  std::map<std::string, NpcSpot> spots;
  const vec3 t0 = tent_at[0];
  spots["sara"] = {gv(flat(t0) + vec2(1.2f, 2.6f)), yaw_to(t0, C) + 0.4f};
  spots["eliezer"] = {gv(c + vec2(17.0f, -1.0f)), -float(PI) / 2.0f};
  spots["menino"] = {gv(camp + vec2(2.0f, 3.5f)), float(PI)};
  spots["lo"] = {gv(camp + vec2(3.0f, -3.0f)), float(PI)};
  for (int i = 0; i < POVO; ++i) {
    // The people stand 3.2 m around the hearth. For i = 0 the angle 0.3 gives an offset of (3.06,
    // 0.95), and the yaw from the negated cosine and sine looks back at the fire.
    const float a = float(TAU) * float(i) / 5.0f + 0.3f;
    spots["povo_" + std::to_string(i)] = {gv(camp + 3.2f * vec2(std::cos(a), std::sin(a))),
                                          std::atan2(-std::cos(a), -std::sin(a))};
  }
  nodes.set("manre_spots", std::move(spots));
  nodes.set("manre_herd", gv(c + vec2(22.0f, -6.0f)));
}

void AbraaoPlaces::_manre_guests(vec2 c, const vec3& oak, vec2 camp) {
  const vec2 o = flat(oak);
  // The three visitors rest south of the great oak, toward the meal.
  std::vector<vec3> spots = {gv(o + vec2(-1.7f, 3.0f)), gv(o + vec2(0.0f, 3.5f)), gv(o + vec2(1.7f, 3.0f))};
  // Copied rather than moved, because the loop below still reads the spots.
  nodes.set("visitante_spots", spots);
  nodes.set("visitante_chegada", gv(c + vec2(4.0f, -32.0f)));
  LocList* guests = groups.list("visitantes");
  for (int i = 0; i < 3; ++i) {
    NPC* v = _npc("visitante_" + std::to_string(i), "visitante", "Visitante", Characters::visitante(),
                  spots[std::size_t(i)], 0.0f);
    guests->push_back(Weak<Node>(v));
    // The middle visitor, half a metre in front of the other two, is the one the target points to.
    if (i == 1) _target("visitante", v);
  }

  const vec3 meal = gv(o + vec2(0.0f, 5.2f));
  MeshInstance3D* served = _mesh(P::meal(), Transform3D(mat3(1.0f), meal));
  served->hide();
  nodes.set("refeicao", static_cast<Node*>(served));
  Interactable* serve = _point("servir", "Servir a refeição debaixo do carvalho", "stage:visitantes:2",
                               meal + vec3(0.0f, 0.7f, 1.2f), 3.0f, "PickUp");
  _target("servir", serve);

  const vec3 basin = gv(o + vec2(3.2f, 4.4f));
  MeshInstance3D* b = _mesh(P::basin(), Transform3D(mat3(1.0f), basin));
  b->hide();
  nodes.set("bacia_vis", static_cast<Node*>(b));
  _point("bacia", "Trazer água e lavar os pés dos visitantes", "need:visitantes:lavar:pes",
         basin + vec3(0.0f, 0.7f, 0.0f), 2.6f, "PickUp", {}, "lavar:pes", {"flag:pes_lavados"});
  _target("hospitalidade", basin);
  // One disc covers the whole scene: from its centre the visitors are at most 2.3 m away, the meal
  // 0.7 m and the basin 3.2 m, all within the 4 m.
  _exclude(o + vec2(0.0f, 4.5f), 4.0f);

  // The calf in its pen, two ewes beside it.
  const vec2 pen = c + vec2(16.0f, 11.0f);
  const vec3 pen_at = gv(pen);
  // The fence leaves its gate toward its own +z, so this yaw turns the opening to the camp.
  _mesh(P::fence(4.0f), turned(yaw_to(pen_at, gv(camp)), pen_at));
  Animal* calf = add_child(Animal::make("boi", true, world));
  calf->set_name("Bezerro");
  calf->set_scale(0.62f);
  calf->set_global_position(pen_at);
  calf->home = pen_at;
  calf->wander_radius = 1.8f;
  nodes.set("bezerro_animal", static_cast<Node*>(calf));
  _point("bezerro", "Escolher um bezerro tenro e bom", "need:visitantes:escolher:bezerro",
         pen_at + vec3(0.0f, 1.4f, 0.0f), 2.8f, "Interact", "bezerro", "escolher:bezerro", {"flag:bezerro_escolhido"},
         calf);
  int k = 0;
  for (vec2 off : {vec2(1.5f, 1.0f), vec2(-1.5f, 1.0f)}) {
    Animal* s = add_child(Animal::make("ovelha", k == 0, world));
    s->set_name("OvelhaManre_" + std::to_string(k++));
    // The ewes start 1.8 m from the centre and wander 1.5 m, 3.3 m at the furthest, which keeps
    // them inside the 4 m ring and away from its open gate. A wider radius or a smaller fence
    // needs this sum done again.
    s->set_global_position(gv(pen + off));
    s->home = s->global_position();
    s->wander_radius = 1.5f;
  }
  _exclude(pen, 5.0f);
}

// ------------------------------------------------------------------ Berseba

void AbraaoPlaces::_berseba() {
  const vec2 c = place(world, "berseba");
  Rng rng(SEED_BERSEBA);
  const vec3 well_at = gv(c);
  const PropBuild well = Props::well();
  _mesh(well.mesh, Transform3D(mat3(1.0f), well_at));
  _boxes(well.boxes, Transform3D(mat3(1.0f), well_at));
  _exclude(c, 4.0f);

  // The sand the herdsmen of Gerar threw in: one heap in the well's mouth, two beside it.
  const vec3 piles[3] = {well_at + vec3(0.0f, 0.75f, 0.0f), gv(c + vec2(1.6f, 0.6f)), gv(c + vec2(-1.3f, -1.2f))};
  LocList* sand = groups.list("areia");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    auto* holder = add<Node3D>("Areia_" + n);
    holder->set_global_position(piles[i]);
    // The holder carries the position and the mesh sits at its origin. Each heap is drawn afresh
    // from rng, and the tamarisk after them, so the number of heaps also decides the shape of the
    // tree.
    _mesh(P::sand_pile(rng), Transform3D(), holder);
    Interactable* it = _point("areia_" + n, "Tirar a areia do poço", "stage:poco:0&!flag:areia_" + n,
                              piles[i] + vec3(0.0f, 0.6f, 0.0f), 2.4f, "PickUp", {}, "limpar", {"flag:areia_" + n});
    // The point is not a child of the holder, so the entry keeps both: hiding the sand does not by
    // itself take the point away.
    sand->push_back(SandPileEntry{i, Weak<Node3D>(holder), Weak<Interactable>(it)});
  }
  _target("poco", well_at);

  auto* tree = add<Node3D>("Tamargueira");
  tree->set_global_position(gv(c + vec2(5.0f, -3.0f)));
  _mesh(P::oak(rng, 0.55f), Transform3D(), tree);
  tree->hide();
  nodes.set("tamargueira", static_cast<Node*>(tree));

  const vec3 shepherd = gv(c + vec2(4.0f, 3.5f));
  NPC* gerar = _npc("pastor_gerar", "pastor_gerar", "Pastor de Gerar", Characters::pastor(), shepherd,
                    yaw_to(shepherd, well_at));
  _target("pastor_gerar", gerar);
  int k = 0;
  for (vec2 off : {vec2(8.0f, 6.0f), vec2(10.0f, 6.0f)}) {
    Animal* s = add_child(Animal::make("ovelha", k == 1, world));
    s->set_name("OvelhaBerseba_" + std::to_string(k++));
    s->set_global_position(gv(c + off));
    s->home = s->global_position();
    s->wander_radius = 3.0f;
  }
  _area("berseba", well_at, 12.0f);
}

}  // namespace lum
