// The nativity's southern, eastern and western places: Belém, the cave, the shepherds' field, the
// magi's camp and Egypt; last the donkey and the boy Jesus, on points Nazaré left behind.
#include <cmath>

#include "actors/animal.h"
#include "actors/character_spec.h"
#include "actors/interactable.h"
#include "actors/npc.h"
#include "engine/render/light.h"
#include "engine/render/visual.h"
#include "phases/abraao/abraao_props.h"
#include "phases/davi/davi_props.h"
#include "phases/eden/eden_props.h"
#include "phases/moises/moises_props.h"
#include "phases/natal/natal_places.h"
#include "phases/natal/natal_props.h"
#include "phases/natal/natal_world.h"
#include "phases/noe/noe_props.h"
#include "world/props.h"
#include "world/world.h"

namespace lum {

namespace {

using P = NatalProps;

// Turns about the vertical axis first and moves to `at` afterwards, so a shape modelled around its
// own origin stands at that point facing yaw.
Transform3D turned(float yaw, const vec3& at) { return Transform3D(rot_y(yaw), at); }

// Drops the height. The y of the result holds the world's z, which is the form gv, ring and
// _exclude work with.
vec2 flat(const vec3& p) { return vec2(p.x, p.z); }

// The angle is in radians, starts at +x and grows toward +z: a = 0 gives c + (r, 0) and a = PI/2
// gives c + (0, r).
vec2 ring(vec2 c, float a, float r) { return c + r * vec2(std::cos(a), std::sin(a)); }

// Joins prefix and number, so ("acolher_", 2) gives "acolher_2". For the pilgrims and the magi's
// gifts the result is also the name of a flag.
std::string idx(const char* prefix, int i) { return prefix + std::to_string(i); }

constexpr vec3 UP(0.0f, 1.0f, 0.0f);

}  // namespace

// ------------------------------------------------------------------ Belém

void NatalPlaces::_belem() {
  const vec2 c = NatalWorld::place_pos2("belem");
  belem = gv(c);
  // Reservations in this function have to come before _fill_town, which sets the town's houses
  // around them.
  _exclude(c, 5.0f);

  // dir points out of the door along the ground. Together with s below it forms the door's own
  // frame: multiples of dir lead into the yard, multiples of s run along the house front.
  const auto [door, dir] = _house_with_door(c + vec2(-11.0f, 5.0f), c, 6.4f, 5.2f, 3.2f);
  casa_door = door;
  casa_dir = dir;
  // s: to the left when looking out of the door.
  const vec3 s(dir.z, 0.0f, -dir.x);
  // A point offset from the door keeps the door's height, so this takes the ground's height again
  // at the new place. Use it for things that stand some way out on uneven ground.
  auto ground = [this](const vec3& p) { return gv(flat(p)); };
  // atan2(x, z) is the yaw that turns +z onto a direction: dir = (1, 0, 0) gives PI/2.
  nodes.set("maria_casa", NpcSpot{door + 1.2f * s, std::atan2(dir.x, dir.z)});

  std::vector<Node*> gifts;
  // The gifts lie in a row beside the door at 0.65, 1.2 and 1.75 along s, centred on Maria's
  // place, and start hidden. The yaw comes from the shared _rng, so adding or removing a draw here
  // shifts the random layout that follows.
  for (int i = 0; i < 3; ++i) {
    const vec3 at = ground(door + 1.5f * dir + (1.2f + float(i - 1) * 0.55f) * s);
    MeshInstance3D* m = _mesh(P::gift(i), turned(float(_rng.randf() * TAU), at));
    m->hide();
    gifts.push_back(m);
  }
  nodes.set("presentes_mesh", gifts);
  // Three places further out, at -0.2, 1.2 and 2.6 along s. The yaw uses -dir, so whoever takes
  // them looks back at the house.
  std::vector<NpcSpot> kneel;
  for (int i = 0; i < 3; ++i)
    kneel.push_back({ground(door + 3.4f * dir + (1.2f + float(i - 1) * 1.4f) * s), std::atan2(-dir.x, -dir.z)});
  nodes.set("magos_casa", kneel);
  _area("casa", door + 1.0f * dir, 3.5f);

  Interactable* estrela = _point("estrela", "Olhar o céu da noite", "stage:magos:1",
                                 door + 2.6f * dir - 1.6f * s + 0.8f * UP, 2.6f, "", "estrela", "interact:estrela");
  // The mat lies on the side of the door away from Maria and the gifts. Its long axis is its local
  // z, and the yaw of s lays that along the house front.
  const vec3 mat = door - 2.6f * s + 0.6f * dir;
  _mesh(P::sleeping_mat(), turned(std::atan2(s.x, s.z), mat));
  Interactable* dormir = _point("dormir_belem", "Deitar e descansar", "stage:egito:0", mat + 0.6f * UP, 2.4f, "",
                                "sonho_fuga", "interact:dormir_belem");
  nodes.set("jumento_casa", door + 3.0f * dir - 4.0f * s);

  struct Load {
    std::shared_ptr<Mesh> mesh;
    const char* prompt;
  };
  // Row i pairs a mesh with its prompt, and the loop below also derives the item's id and place
  // from i, so the loop's bound must match the rows.
  const Load loads[] = {{P::toolbox(), "Pegar as ferramentas"},
                        {P::bundle(), "Pegar as mantas"},
                        {DaviProps::bread_basket(), "Pegar a comida"}};
  for (int i = 0; i < 3; ++i) {
    // Zigzags the loads away from the door: 1.2 out and 1.4 aside, then 2.1 and 2.2, then 3.0 and
    // 1.4.
    const vec3 at = ground(door + (1.2f + 0.9f * float(i)) * dir - (1.4f + 0.8f * float(i % 2)) * s);
    _take("bagagem", idx("bagagem_", i), loads[i].mesh, at, 0.5f * float(i), loads[i].prompt,
          "need:egito:coletar:bagagem", "coletar:bagagem");
  }
  _target("bagagem", door);

  struct Inn {
    vec2 off;
    float w, d;
    const char* display;
    bool female;
  };
  // Offsets are measured from the town's centre. The female field is used twice below, for the
  // look that villager() makes and for the NPC's own flag, and the two must agree.
  const Inn inns[] = {{{9.0f, -8.0f}, 4.6f, 4.0f, "Oleiro", false},
                      {{-5.0f, -11.0f}, 6.6f, 5.0f, "Hospedeiro", false},
                      {{13.0f, 7.0f}, 4.4f, 4.0f, "Moradora de Belém", true}};
  for (int i = 0; i < 3; ++i) {
    // The innkeeper stands on the returned door point, and `out` turns him away from his house.
    const auto [at, out] = _house_with_door(c + inns[i].off, c, inns[i].w, inns[i].d, 3.0f);
    const std::string key = idx("hospedeiro_", i);
    NPC* n = _still(key, key, inns[i].display, Characters::villager(_rng, inns[i].female), at,
                    std::atan2(out.x, out.z));
    n->female = inns[i].female;
  }
  _target("hospedeiros", belem);
  nodes.set("maria_praca", NpcSpot{gv(c + vec2(-2.4f, 2.4f)), 0.8f});

  for (int i = 0; i < PEREGRINOS; ++i) {
    // Spaces the pilgrims evenly around the centre, with the whole ring turned by half a radian.
    // Its radius of 3.6 stays inside the 5.0 reserved above.
    const float a = float(TAU) * float(i) / float(PEREGRINOS) + 0.5f;
    const vec3 at = gv(ring(c, a, 3.6f));
    NPC* n = _villager(idx("peregrino_", i), "peregrino", at, yaw_to(at, belem), "sit", "Sit_Floor_Idle", i % 2);
    // These pilgrims sit, so they get no room to wander from their place in the ring.
    n->wander_radius = 0.0f;
    // The condition tests a flag named after this id, so welcoming one pilgrim leaves the offer to
    // the others open.
    const std::string id = idx("acolher_", i);
    _child_it(n, id, "Oferecer pão e água", "active:peregrinos&!flag:" + id, "acolher", {"flag:" + id},
              "peregrino_obrigado");
    // The group holds weak handles and does not keep the pilgrims alive. std::any gives a value
    // back only as its exact type, so readers have to ask for Weak<Node>, not Weak<NPC>.
    groups.list("peregrinos")->push_back(std::any(Weak<Node>(n)));
  }
  _target("peregrinos", belem);

  // A point 20 out from the centre toward (36, 60). The centre must not coincide with that point,
  // or normalize has no direction to give.
  nodes.set("entrada_norte", gv(c + 20.0f * glm::normalize(vec2(36.0f, 60.0f) - c)));
  const vec2 e = glm::normalize(vec2(52.0f, 132.0f) - c);
  const vec2 entry = c + 15.0f * e;
  std::vector<NpcSpot> arrive;
  // The bound is inclusive because the chief comes on top of the PASTORES others. The places form
  // a line across the way in, at -2.0, -0.7, 0.6 and so on, 16.5 from the centre.
  for (int i = 0; i <= PASTORES; ++i) {
    const vec3 at = gv(entry + vec2(e.y, -e.x) * (-2.0f + 1.3f * float(i)) + 1.5f * e);
    arrive.push_back(_spot(at, belem));
  }
  nodes.set("pastores_entrada", arrive);

  // The town's houses keep off the cave's straw and firewood.
  for (vec2 q : _cave_yard()) _exclude(q, 1.2f);
  _fill_town(c, 12.0f, 22.0f, 12);
  // The three draws are separate statements because C++ does not fix the order in which a call's
  // arguments are evaluated; inside one call, the same seed could give different villagers.
  for (int i = 0; i < 5; ++i) {
    const float a = float(_rng.randf_range(0.0, TAU));
    const float d = float(_rng.randf_range(7.0, 14.0));
    const float yaw = float(_rng.randf_range(0.0, TAU));
    _villager(idx("bel_", i), "aldeao_belem", gv(_open_ground(ring(c, a, d))), yaw);
  }
  _area("belem", belem, 14.0f);
  _target("estrela", estrela);
  _target("dormir_belem", dormir);
}

// ------------------------------------------------------------------ the cave

void NatalPlaces::_gruta() {
  const vec2 g = NatalWorld::place_pos2("gruta");
  cave_pos = gv(g);
  // The cave's mouth looks toward Belém. This direction and u form the frame for what follows:
  // +fwd leads outside, -fwd deeper in.
  const vec2 f2 = glm::normalize(NatalWorld::place_pos2("belem") - g);
  cave_fwd = vec3(f2.x, 0.0f, f2.y);
  const vec3 fwd = cave_fwd;
  // u: to the left when looking out of the mouth.
  const vec3 u(fwd.z, 0.0f, -fwd.x);
  const float yaw = std::atan2(fwd.x, fwd.z);
  auto ground = [this](const vec3& p) { return gv(flat(p)); };

  const PropBuild shell = DaviProps::cave();
  // The shell is sunk 0.05 into the ground. Mesh and colliders share this transform, so move them
  // together.
  const Transform3D cxf = turned(yaw, cave_pos - vec3(0.0f, 0.05f, 0.0f));
  _mesh(shell.mesh, cxf);
  _boxes(shell.boxes, cxf);
  _exclude(g, 9.0f);

  const vec3 mg = cave_pos - 1.0f * fwd;
  // The manger's long side is its local z; the quarter turn lays it across the cave's axis.
  const float manger_yaw = yaw + float(PI) / 2.0f;
  _mesh(P::manger(), turned(manger_yaw, mg));
  // The box is centred at 0.4 and 0.8 high, so it stands on the floor and reaches just above the
  // manger's sides.
  _boxes({ColliderBox{vec3(0.0f, 0.4f, 0.0f), vec3(0.7f, 0.8f, 1.5f)}}, turned(manger_yaw, mg));
  nodes.set("manjedoura_pos", mg);
  auto* infant = add<Node3D>("Menino");
  // The origin lies at 0.74, just over the centre of the manger's straw at 0.72. Mesh and light
  // are children of this node, so hiding or showing it takes both along.
  infant->set_transform(turned(manger_yaw, mg + 0.74f * UP));
  _mesh(P::baby(), Transform3D(mat3(1.0f), vec3(0.0f)), infant, false);
  auto* glow = infant->add<OmniLight3D>("Luz");
  glow->color = Color(1.0f, 0.93f, 0.78f, 1.0f);
  glow->range = 6.5f;
  glow->energy = 1.3f;
  glow->set_position(vec3(0.0f, 0.9f, 0.0f));
  infant->hide();
  nodes.set("menino_manjedoura", static_cast<Node*>(infant));

  // Both at the manger; the census and the naming never meet.
  const vec3 at_manger = mg + 0.9f * UP + 0.8f * fwd;
  Interactable* manjedoura = _point("manjedoura", "Ficar junto de Maria", "stage:recenseamento:5", at_manger, 2.6f, "",
                                    "nascimento", "interact:manjedoura");
  Interactable* nome = _point("nome_jesus", "Dar o nome ao Menino", "stage:templo:0", at_manger, 2.6f, "", "nome_jesus",
                              "interact:nome_jesus");
  // Maria's place is on the -u side of the manger; the shepherds' arc further down bends round the
  // +u side, which leaves hers free.
  const vec3 maria_at = mg - 1.1f * u + 0.4f * fwd;
  nodes.set("maria_gruta", _spot(maria_at, mg));

  // The ox stands behind the manger, on the other side from the donkey's place at +1.7 u. Its home
  // equals its starting point, so the small wander radius holds it there.
  const vec3 ox_at = cave_pos - 3.2f * fwd - 1.5f * u;
  Animal* ox = add_child(Animal::make("boi", true, world));
  ox->set_global_position(ox_at);
  ox->set_rotation(vec3(0.0f, yaw, 0.0f));
  ox->home = ox_at;
  ox->wander_radius = 0.3f;
  nodes.set("boi", static_cast<Node*>(ox));
  nodes.set("jumento_gruta", cave_pos - 3.2f * fwd + 1.7f * u);

  const vec3 lamp = cave_pos + 1.5f * fwd + 3.4f * u;
  _mesh(P::oil_lamp(), turned(yaw, lamp));
  // The flame's offset follows the oil lamp's mesh, whose spout starts at height 0.56 and 0.1
  // along local z, which the yaw turns onto fwd. Change the two together.
  Node3D* lamp_flame = _flame(lamp + 0.6f * UP + 0.1f * fwd, 0.18f, 1.6f, 9.0f);
  lamp_flame->hide();
  nodes.set("lamparina_luz", static_cast<Node*>(lamp_flame));
  // The condition wants the lamparina_acesa flag unset, and the same flag is handed over in the
  // last argument.
  Interactable* lamparina =
      _point("lamparina", "Acender a lamparina", "stage:recenseamento:4&!flag:lamparina_acesa", lamp + 0.9f * UP, 2.4f,
             "Interact", {}, "interact:lamparina", {"flag:lamparina_acesa"});

  // A generator of its own, so the turns of straw and wood neither depend on _rng nor shift its
  // later draws. Points 0 to 2 of the yard take straw and 3 to 5 wood; _belem reserves the same
  // six, so _cave_yard must give both callers equal points.
  Rng turns(SEED_CAVE);
  const std::array<vec2, 6> yard = _cave_yard();
  for (int i = 0; i < 3; ++i)
    _take("palha", idx("palha_", i), P::straw(), gv(yard[std::size_t(i)]), float(turns.randf() * TAU),
          "Juntar a palha", "need:recenseamento:coletar:palha", "coletar:palha");
  _target("gruta_preparar", cave_pos);
  const vec3 wood = cave_pos + 10.0f * fwd;
  for (int i = 0; i < 3; ++i)
    _take("lenha", idx("lenha_", i), P::firewood(), gv(yard[std::size_t(i + 3)]), float(turns.randf() * TAU),
          "Juntar a lenha", "need:pastores:coletar:lenha", "coletar:lenha");
  _target("lenha", wood);

  // The fire lies 5.4 outside the cave, too far to reuse the floor's height, so the ground is
  // sampled anew.
  const vec3 fire = ground(cave_pos + 5.4f * fwd - 2.2f * u);
  _mesh(EdenProps::campfire(), turned(0.0f, fire));
  Node3D* fire_flame = _flame(fire + 0.05f * UP, 1.0f, 1.4f, 10.0f);
  fire_flame->hide();
  nodes.set("fogueira_luz", static_cast<Node*>(fire_flame));
  Interactable* fogueira = _point("fogueira", "Acender a fogueira", "stage:pastores:1", fire + 0.6f * UP, 2.6f,
                                  "Interact", "fogueira", "interact:fogueira");

  // Places on an arc of radius 2 around the manger, starting 0.55 radians off fwd and moving 0.45
  // at a time toward u. The fourth, at 1.9, is already slightly behind the manger.
  std::vector<NpcSpot> kneel;
  for (int i = 0; i <= PASTORES; ++i) {
    const float a = 0.55f + 0.45f * float(i);
    const vec3 at = mg + 2.0f * (std::cos(a) * fwd + std::sin(a) * u);
    kneel.push_back(_spot(at, mg));
  }
  nodes.set("pastores_gruta", kneel);

  // o.x runs along u and o.y along fwd: (-8, 3) is 8 to the right when looking out, and 3 in
  // front.
  for (vec2 o : {vec2(-8.0f, 3.0f), vec2(7.0f, 6.0f), vec2(-5.0f, 10.0f)})
    _prop_tree(g + o.x * vec2(fwd.z, -fwd.x) + o.y * vec2(fwd.x, fwd.z));
  title_focus = cave_pos + 4.0f * fwd + 2.5f * UP;
  _area("gruta", cave_pos + 0.5f * fwd, 4.0f);

  _target("manjedoura", manjedoura);
  _target("nome_jesus", nome);
  _target("lamparina", lamparina);
  _target("fogueira", fogueira);
}

// ------------------------------------------------------------------ the shepherds' field

void NatalPlaces::_campo() {
  const vec2 c = NatalWorld::place_pos2("campo");
  const vec3 c_at = gv(c);
  const vec2 pen = c + vec2(7.0f, -5.0f);
  _mesh(AbraaoProps::fence(5.0f), turned(float(PI), gv(pen)));
  _exclude(pen, 6.0f);
  // Eight sheep, 45 degrees apart; numbers 0, 3 and 6 are made with false where the others get
  // true.
  for (int i = 0; i < 8; ++i) {
    const float a = float(TAU) * float(i) / 8.0f;
    Animal* sheep = _sheep(gv(ring(pen, a, 2.6f)), i != 0 && i != 3 && i != 6, 2.2f);
    groups.list("ovelhas")->push_back(std::any(Weak<Node>(sheep)));
  }
  _mesh(EdenProps::campfire(), turned(0.0f, c_at));
  // This flame is left visible, unlike the one at the cave, which starts hidden.
  nodes.set("fogo_campo", static_cast<Node*>(_flame(c_at + 0.05f * UP, 1.0f, 1.2f, 9.0f)));

  // key differs for each shepherd, while three of them share the npc_id "pastor". The lookup of
  // the chief after the loop relies on his key and on the loop having run.
  struct Shepherd {
    const char* key;
    const char* npc_id;
    const char* display;
    CharacterSpec look;
  };
  const auto& K = Characters::CLOTH;
  const auto& L = Characters::LEATHER;
  const auto& H = Characters::HAIR;
  const auto& S = Characters::SKIN_TONES;
  // The loop below reads rows 0 to PASTORES inclusive, so raising PASTORES needs a new row here
  // first.
  const Shepherd shepherds[] = {
      {"pastor_chefe", "pastor_chefe", "Chefe dos pastores", Characters::pastor()},
      {"pastor_1", "pastor", "Pastor", Characters::discipulo(K[4], L[1], H[1], S[2])},
      {"pastor_2", "pastor", "Pastor", Characters::discipulo(K[8], L[2], H[2], S[3])},
      {"pastor_3", "pastor", "Pastorzinho", Characters::menino()},
  };
  std::vector<NpcSpot> spots;
  for (int i = 0; i <= PASTORES; ++i) {
    const float a = 0.3f * float(PI) + 0.9f * float(i);
    const vec3 at = gv(ring(c, a, 2.4f));
    const Shepherd& sh = shepherds[i];
    NPC* n = _still(sh.key, sh.npc_id, sh.display, sh.look, at, yaw_to(at, c_at), true);
    groups.list("pastores")->push_back(std::any(Weak<Node>(n)));
    spots.push_back(_spot(at, c_at));
  }
  nodes.set("pastores_campo", spots);
  _target("pastor_chefe", npc("pastor_chefe"));

  const vec3 lamb_at = c_at + vec3(1.0f, 0.0f, -1.0f);
  Animal* lamb = add_child(Animal::make("ovelha", true, world));
  lamb->set_global_position(lamb_at);
  lamb->set_scale(0.55f);
  lamb->home = lamb_at;
  lamb->wander_radius = 0.5f;
  nodes.set("cordeirinho", static_cast<Node*>(lamb));

  // A shallow arc north of the choir's node, higher toward its ends, the angels facing +z.
  auto* choir = add<Node3D>("Coro");
  // Everything in the choir is placed relative to this node, and one hide() covers the angels and
  // their light.
  choir->set_global_position(c_at + vec3(0.0f, 6.0f, -4.0f));
  const std::shared_ptr<Mesh> angel = P::angel();
  // The angle runs from -1.2 to 1.2 and odd angels stand on a wider radius, 11.5 instead of 9. The
  // middle one (i = 4) lands at (0, 2, -5.4), the first at about (-8.4, 5.6, -2.0); the factor 0.6
  // flattens the arc in depth.
  for (int i = 0; i < 9; ++i) {
    const float a = -1.2f + 0.3f * float(i);
    const float rho = 9.0f + 2.5f * float(i % 2);
    const vec3 at(rho * std::sin(a), 2.0f + 0.9f * float(std::abs(i - 4)) + 1.2f * float(i % 2), -0.6f * rho * std::cos(a));
    const float s = 1.1f + 0.1f * float(i % 3);
    _mesh(angel, Transform3D(rot_y(float(PI) + a / 2.0f) * mat3(s), at), choir, false);
  }
  // A single larger angel, lower and nearer than the arc: 5 above the field's fire and 2 to its
  // north.
  _mesh(angel, Transform3D(rot_y(float(PI)) * mat3(1.4f), vec3(0.0f, -1.0f, 2.0f)), choir, false);
  auto* light = choir->add<OmniLight3D>("Luz");
  light->color = Color(1.0f, 0.95f, 0.8f, 1.0f);
  light->range = 34.0f;
  light->energy = 2.4f;
  choir->hide();
  nodes.set("coro", static_cast<Node*>(choir));
  nodes.set("coro_cam", c_at + vec3(-12.0f, 3.0f, 14.0f));
}

// ------------------------------------------------------------------ the magi's camp

void NatalPlaces::_caravana() {
  const vec2 c = NatalWorld::place_pos2("caravana");
  const vec3 c_at = gv(c);
  const Color cloth[] = {rgb(0.62f, 0.22f, 0.4f), rgb(0.24f, 0.42f, 0.62f), rgb(0.8f, 0.62f, 0.26f)};
  for (int i = 0; i < 3; ++i) {
    // The tents stand at about 108, 160 and 211 degrees, on the -x side of the fire; the magi's
    // angles of -0.6, 0 and 0.6 put them on the +x side.
    const float a = 0.6f * float(PI) + 0.9f * float(i);
    const vec2 q = ring(c, a, 7.0f);
    const vec3 at = gv(q);
    _mesh(NoeProps::tent(cloth[i]), turned(yaw_to(at, c_at), at));
    _col(at, 1.5f, 2.2f);
    _exclude(q, 3.0f);
  }
  _mesh(EdenProps::campfire(), turned(0.0f, c_at));

  // gifts, talks, MAGO_IDS, MAGOS and Characters::mago are read with the same index, and
  // NatalProps::gift also has the gold at 0. Reorder them together.
  const char* gifts[] = {"Receber o ouro", "Receber o incenso", "Receber a mirra"};
  const char* talks[] = {"presente_ouro", "presente_incenso", "presente_mirra"};
  std::vector<NpcSpot> homes;
  for (int i = 0; i < 3; ++i) {
    const float a = -0.6f + 0.6f * float(i);
    const vec3 at = gv(ring(c, a, 3.0f));
    NPC* mago = _still(MAGO_IDS[i], MAGO_IDS[i], MAGOS[i], Characters::mago(i), at, yaw_to(at, c_at));
    const std::string id = idx("presente_", i);
    _child_it(mago, id, gifts[i], "stage:magos:4&!flag:" + id, "presente_mago", {"flag:" + id}, talks[i], "Interact",
              2.6f);
    groups.list("magos")->push_back(std::any(Weak<Node>(mago)));
    homes.push_back(_spot(at, c_at));
  }
  nodes.set("magos_caravana", homes);

  std::vector<vec3> camel_homes;
  for (int i = 0; i < 3; ++i) {
    const vec3 at = gv(c + vec2(-8.0f, -4.0f + 4.0f * float(i)));
    Animal* camel = add_child(Animal::make("camelo", i != 1, world));
    camel->set_global_position(at);
    camel->home = at;
    camel->wander_radius = 1.0f;
    groups.list("camelos")->push_back(std::any(Weak<Node>(camel)));
    camel_homes.push_back(at);
  }
  nodes.set("camelos_caravana", camel_homes);
  // Looks up an NPC made in the loop above, so it has to stay after it, and "melquior" must remain
  // one of MAGO_IDS.
  _target("melquior", npc("melquior"));
  _target("magos", c_at);

  for (int i = 0; i < 2; ++i) {
    const vec3 at = gv(c + vec2(4.0f + 1.6f * float(i), 5.0f));
    NPC* n = _npc(idx("servo_mago_", i), "mago_servo", "", Characters::egipcio(), at, yaw_to(at, c_at), "idle", "Idle",
                  false);
    n->wander_radius = 1.5f;
  }
}

// ------------------------------------------------------------------ Egypt

void NatalPlaces::_egito() {
  const vec2 c = NatalWorld::place_pos2("egito");
  const vec2 h = c + vec2(0.0f, -7.0f);
  const PropBuild house = MoisesProps::hebrew_house(_rng);
  _mesh(house.mesh, turned(0.0f, gv(h)));
  _boxes(house.boxes, turned(0.0f, gv(h)));
  _exclude(h, 3.6f);
  // Adding door_z straight to z works because the house is placed with yaw 0; a turned house would
  // need this offset turned as well.
  const vec3 d = gv(h + vec2(0.0f, house.value("door_z") + 1.2f));
  nodes.set("maria_egito", NpcSpot{d + vec3(1.4f, 0.0f, 0.4f), 0.0f});
  nodes.set("jumento_egito", d + vec3(-4.0f, 0.0f, 1.0f));

  const vec2 shop_at = c + vec2(7.5f, -5.0f);
  const PropBuild shop = Props::workshop(_rng);
  _mesh(shop.mesh, turned(-0.3f, gv(shop_at)));
  _boxes(shop.boxes, turned(-0.3f, gv(shop_at)));
  _exclude(shop_at, 3.8f);

  const vec3 mat = d + vec3(-2.0f, 0.0f, 1.2f);
  // The quarter turn lays the mat's length along x, parallel to the house front.
  _mesh(P::sleeping_mat(), turned(float(PI) / 2.0f, mat));
  Interactable* dormir = _point("dormir_egito", "Deitar e descansar", "stage:egito:5", mat + 0.6f * UP, 2.4f, "",
                                "sonho_volta", "interact:dormir_egito");

  const vec3 n_at = gv(c + vec2(-6.0f, 3.0f));
  NPC* egipcio = _still("egipcio", "egipcio", "Vizinho egípcio", Characters::egipcio(), n_at, yaw_to(n_at, d));

  for (int i = 0; i < 4; ++i) {
    const float a = 0.2f * float(PI) + 1.3f * float(i);
    const vec2 q = ring(c, a, 13.0f);
    const vec3 at = gv(q);
    // Built anew on each pass, so the houses can differ; every call receives _rng and can shift
    // what is drawn later.
    const PropBuild b = MoisesProps::hebrew_house(_rng);
    const float yaw = yaw_to(at, gv(c));
    _mesh(b.mesh, turned(yaw, at));
    _boxes(b.boxes, turned(yaw, at));
    _exclude(q, 3.6f);
  }
  for (int i = 0; i < 3; ++i) {
    // One draw serves as both the angle on the ring and the villager's yaw.
    const float a = float(_rng.randf_range(0.0, TAU));
    _villager(idx("egipcio_", i), "egipcios", gv(_open_ground(ring(c, a, 8.0f))), a);
  }

  // Palms along both banks of the Nile's middle reach.
  const vec2 na = NatalWorld::NILE[1], nb = NatalWorld::NILE[2];
  const vec2 b = glm::normalize(nb - na);
  const vec2 n(b.y, -b.x);
  // Dividing by 11 makes the twelve steps include both ends of the reach. The palms stand 4, 5.5
  // or 7 beyond the river's half width, in turn.
  for (int i = 0; i < 12; ++i) {
    const vec2 a = lerp(na, nb, float(i) / 11.0f);
    for (float side : {-1.0f, 1.0f}) {
      const vec2 q = a + side * n * (NatalWorld::NILE_HALF + 4.0f + 1.5f * float(i % 3));
      // The river bends, so a point clear of this reach may fall in the next one; such palms are
      // dropped.
      if (NatalWorld::nile_dist(q.x, q.y) > NatalWorld::NILE_HALF + 1.5f) _prop_tree(q, false);
    }
  }
  for (int i = 0; i < 3; ++i) _prop_tree(ring(c + vec2(0.0f, 4.0f), float(TAU) * float(i) / 3.0f, 6.0f), false);
  // The pyramids use world coordinates, so they do not move along if Egypt's place is changed.
  _mesh(MoisesProps::pyramid(16.0f), turned(0.4f, g(-78.0f, 168.0f)));
  _mesh(MoisesProps::pyramid(10.0f), turned(0.4f, g(-60.0f, 176.0f)));
  _area("egito", gv(c), 14.0f);

  _target("dormir_egito", dormir);
  _target("egipcio", egipcio);
}

// ------------------------------------------------------------------ the donkey and the boy

void NatalPlaces::_jumento_e_menino() {
  // Both points must be in nodes before this runs. If either is missing, neither the donkey nor
  // the boy is made, and their targets are not set.
  const vec3* pen = nodes.get<vec3>("jumento_nazare");
  const NpcSpot* shop = nodes.get<NpcSpot>("jesus_oficina");
  if (!pen || !shop) return;
  Animal* donkey = add_child(Animal::make("jumento", true, world));
  donkey->set_name("Jumento");
  donkey->set_global_position(*pen);
  donkey->home = *pen;
  donkey->wander_radius = 1.0f;
  nodes.set("jumento_animal", static_cast<Node*>(donkey));
  struct Saddle {
    const char* id;
    const char* cond;
    const char* dialogue;
  };
  // Two interactables on one donkey, with the same prompt but different stages and dialogues. As
  // children they move with it, 1.2 above its origin.
  for (const Saddle& sd : {Saddle{"jumento", "stage:recenseamento:1", "jumento"},
                           Saddle{"jumento_partir", "stage:egito:2", "partida_noite"}}) {
    Interactable* it = donkey->add_child(Interactable::make(sd.id, "Preparar o jumentinho", sd.cond, 2.6f));
    it->set_position(vec3(0.0f, 1.2f, 0.0f));
    it->dialogue = sd.dialogue;
    it->event = std::string("interact:") + sd.id;
    it->anim = "Interact";
    nodes.set(sd.id, static_cast<Node*>(it));
    // The marker follows the donkey wherever it is led.
    _target(sd.id, donkey);
  }
  NPC* jesus = _still("jesus_menino", "jesus_menino", "Jesus", Characters::jesus_menino(), shop->pos, shop->yaw);
  _target("jesus_menino", jesus);
}

}  // namespace lum
