/*
 * Builds character looks as plain data: a body name, palette-cell colours, an optional
 * transplanted head, extra meshes, procedural hair and a scale. The fixed looks mostly go through
 * shared builders, one per body form, which fill a fresh CharacterSpec that the factory then
 * adjusts; some later looks start from a copy of another look and repaint a few cells. Villagers
 * and Israelite soldiers instead draw their colours from the shared pools with the caller's Rng,
 * so the order of those draws is part of the result. Lookup by name runs the matching factory on
 * demand, so callers get a record of their own. The pools are filled during static initialisation,
 * so the factories that draw from them must not run from another source file's static initialiser.
 */
#include <array>

#include "actors/character_spec.h"
#include "world/props.h"

namespace lum {

// Updates in place or appends, so a cell occurs at most once. Setting {0,1} to A, {1,1} to B, then
// {0,1} to C leaves two entries: {0,1} with C first, {1,1} with B second. The order counts in the
// defaulted equality: two tables with the same cells and colours added in a different order
// compare unequal. Column and row are not range-checked here.
void CellColors::set(PaletteCell c, const Color& col) {
  for (auto& e : entries_)
    if (e.first == c) {
      e.second = col;
      return;
    }
  entries_.emplace_back(c, col);
}

// Linear search that returns null for a cell without an override, so callers must test the result.
// The pointer refers into the entry vector: a later set() that appends may reallocate and leave it
// dangling, while one that recolours the same cell changes the value it points to.
const Color* CellColors::get(PaletteCell c) const {
  for (const auto& e : entries_)
    if (e.first == c) return &e.second;
  return nullptr;
}

// Pool for the skin of random characters. Reordering this or any of the pools below changes which
// colour a given random sequence produces, even though the drawing code stays the same.
const std::vector<Color> Characters::SKIN_TONES = {rgb(0.86f, 0.64f, 0.48f), rgb(0.78f, 0.56f, 0.4f),
                                                   rgb(0.7f, 0.49f, 0.34f), rgb(0.9f, 0.7f, 0.54f),
                                                   rgb(0.62f, 0.42f, 0.29f)};
const std::vector<Color> Characters::HAIR = {rgb(0.23f, 0.15f, 0.1f), rgb(0.16f, 0.11f, 0.08f), rgb(0.33f, 0.22f, 0.14f),
                                             rgb(0.1f, 0.08f, 0.07f), rgb(0.45f, 0.42f, 0.4f)};
// Garment colours. A villager draws twice from this pool, independently, so both garments can come
// out the same colour; a soldier's tunic comes from here but his mantle comes from LEATHER.
const std::vector<Color> Characters::CLOTH = {
    rgb(0.92f, 0.88f, 0.78f), rgb(0.8f, 0.7f, 0.52f),  rgb(0.62f, 0.46f, 0.3f), rgb(0.55f, 0.6f, 0.42f),
    rgb(0.45f, 0.55f, 0.68f), rgb(0.7f, 0.42f, 0.3f),  rgb(0.86f, 0.76f, 0.56f), rgb(0.52f, 0.4f, 0.46f),
    rgb(0.74f, 0.62f, 0.42f), rgb(0.4f, 0.46f, 0.36f), rgb(0.82f, 0.58f, 0.36f)};
const std::vector<Color> Characters::LEATHER = {rgb(0.45f, 0.3f, 0.18f), rgb(0.36f, 0.24f, 0.15f),
                                                rgb(0.52f, 0.36f, 0.22f)};

namespace {

// A transplant reference in the "Model:Mesh" form that CharacterSpec::head expects: the mesh
// Barbarian_Head taken from the Barbarian model. Both the robed looks and the bearded Rogue form
// use it, and its colours go in head_colors rather than colors.
constexpr const char* BEARDED = "Barbarian:Barbarian_Head";
// Shared by both forms of discipulo for the cells that do not follow the tunic or mantle.
const Color BROWN = rgb(0.45f, 0.3f, 0.18f);
// Used by adao and eva in cells where discipulo would put BROWN, which gives those two looks a
// slightly darker tone there.
const Color STRAP = rgb(0.4f, 0.27f, 0.16f);

using V = std::vector<std::string>;

// A robed look on the Mage body, cells in the order of the robed table; nullopt leaves a cell
// unset.
struct Robe {
  // The digits are column then row, so c40 paints cell {4,0} and c71 paints {7,1}. Callers fill
  // this struct by position, so reordering the fields would silently move colours to other cells,
  // because nearly all of them have the same type.
  std::optional<Color> c01, c40, c30, c50, c22, c71, c32, c21;
  // Required, unlike the cells around it: robed() paints it on two body cells, and on the
  // transplanted head when there is one.
  Color skin;
  // Colour for cell {1,0} of the transplanted head. It also decides whether there is a transplant
  // at all: with nullopt the Mage body keeps its own head.
  std::optional<Color> head10;
};

// Turns the positional table into a spec on the Mage body. It sets no extras, hair or scale;
// callers add those afterwards.
CharacterSpec robed(const Robe& r) {
  CharacterSpec s;
  s.body = "Mage";
  // Pairs each cell with a pointer to its optional, which avoids copying the colours; the pointers
  // stay valid because r outlives the loop. The order here becomes the entry order in s.colors.
  const std::pair<PaletteCell, const std::optional<Color>*> cells[] = {
      {{0, 1}, &r.c01}, {{4, 0}, &r.c40}, {{3, 0}, &r.c30}, {{5, 0}, &r.c50},
      {{2, 2}, &r.c22}, {{7, 1}, &r.c71}, {{3, 2}, &r.c32}, {{2, 1}, &r.c21}};
  // An unset colour adds no entry at all, so get() on that cell returns null. For mestre_sala,
  // which passes nullopt for c22, cell {2,2} stays out of the table.
  for (const auto& [cell, col] : cells)
    if (*col) s.colors.set(cell, **col);
  s.colors.set({0, 0}, r.skin);
  s.colors.set({7, 2}, r.skin);
  // The head colours are written only together with the transplant. The skin is repeated here
  // because head_colors is a separate table from the body's, and without it the face would not
  // follow the tone of the body.
  if (r.head10) {
    s.head = BEARDED;
    s.head_colors.set({0, 0}, r.skin);
    s.head_colors.set({1, 0}, *r.head10);
  }
  return s;
}

// Sets colour and style together, replacing what an earlier builder chose. This is only the
// procedural hair: the {1,0} palette cells are separate, so a look that wants them to match must
// be given the same colour in both places.
void hair(CharacterSpec& s, const Color& c, const char* style) {
  s.hair = c;
  s.hair_style = style;
}

// Adds two cells that robed() does not touch, so it appends to the table and leaves the robe
// colours alone whether it is called before or after other changes.
void staff_colours(CharacterSpec& s) {
  s.colors.set({6, 2}, rgb(0.5f, 0.36f, 0.22f));
  s.colors.set({3, 1}, rgb(0.45f, 0.32f, 0.2f));
}

// A hooded woman on the Rogue_Hooded body, with the cape.
CharacterSpec hooded(const Color& c11, const Color& c01, const Color& c52, const Color& c71, const Color& c60,
                     const Color& c30, const Color& c50, const Color& c32, const Color& skin, const Color& hair_c) {
  // Starts with the cape among the extras; a caller that wants none must replace or clear the list
  // afterwards, as villager and filha_jetro do. There is neither a transplant nor procedural hair,
  // so hair_c shows only through cell {1,0}.
  CharacterSpec s;
  s.body = "Rogue_Hooded";
  s.colors = {{{1, 1}, c11}, {{0, 1}, c01}, {{5, 2}, c52}, {{7, 1}, c71}, {{6, 0}, c60},
              {{3, 0}, c30}, {{5, 0}, c50}, {{3, 2}, c32}, {{0, 0}, skin}, {{1, 0}, hair_c}};
  s.extras = V{"Rogue_Cape"};
  return s;
}

CharacterSpec woman(const Color& c11, const Color& c01, const Color& c52, const Color& c71, const Color& c60,
                    const Color& c30, const Color& skin, const Color& hair_c) {
  // Fixes the two colours the older and fixed women's looks share, for cells {5,0} and {3,2}. A
  // look needing other values there calls hooded directly, as maria does.
  return hooded(c11, c01, c52, c71, c60, c30, rgb(0.45f, 0.3f, 0.2f), rgb(0.42f, 0.28f, 0.18f), skin, hair_c);
}

// An armoured man on the Knight body.
CharacterSpec armoured(const Color& c30, const Color& c70, const Color& c01, const Color& c22, const Color& c31,
                       const Color& c41, const Color& skin, V extras, std::optional<float> scale = std::nullopt) {
  // The extras name meshes of the Knight body, so weapon and shield names must exist in that
  // model. When scale is left out the field stays absent and scale_or_default() gives 0.85. The
  // head is the body's own and no procedural hair is added.
  CharacterSpec s;
  s.body = "Knight";
  s.colors = {{{3, 0}, c30}, {{7, 0}, c70}, {{0, 1}, c01}, {{2, 2}, c22},
              {{3, 1}, c31}, {{4, 1}, c41}, {{0, 0}, skin}};
  s.extras = std::move(extras);
  s.scale = scale;
  return s;
}

}  // namespace

CharacterSpec Characters::discipulo(const Color& tunic, const Color& mantle, const Color& hair_c, const Color& skin,
                                    bool beard, const std::string& body) {
  CharacterSpec s;
  // Exact, case-sensitive comparison: any other name, "Mage" included, falls through to the Rogue
  // form instead of failing. The beard argument is not read in this branch, since the body already
  // brings its own head.
  if (body == "Barbarian") {
    s.body = "Barbarian";
    hair(s, hair_c, "short");
    // Two garment colours are spread over the cells as lighter and darker tints, so changing the
    // tunic or the mantle carries its related cells along. Skin goes in both {7,2} and {0,0} on
    // this body, while the Rogue form below needs only {0,0}.
    s.colors = {{{0, 1}, tunic},
                {{1, 1}, darkened(tunic, 0.08f)},
                {{2, 1}, mantle},
                {{6, 0}, BROWN},
                {{7, 0}, darkened(mantle, 0.15f)},
                {{3, 0}, lightened(tunic, 0.1f)},
                {{3, 2}, BROWN},
                {{7, 1}, darkened(mantle, 0.1f)},
                {{7, 2}, skin},
                {{0, 0}, skin},
                {{1, 0}, hair_c}};
    return s;
  }
  s.body = "Rogue";
  s.colors = {{{0, 1}, tunic},
              {{1, 1}, mantle},
              {{6, 0}, darkened(mantle, 0.1f)},
              {{3, 0}, lightened(tunic, 0.1f)},
              {{5, 0}, BROWN},
              {{5, 2}, darkened(tunic, 0.1f)},
              {{7, 1}, darkened(tunic, 0.15f)},
              {{3, 2}, BROWN},
              {{0, 0}, skin},
              {{1, 0}, hair_c}};
  // Transplant, head colours and procedural hair come as a group. Without a beard the spec has no
  // procedural hair, only the {1,0} cell on the body's own head, so a beardless look that wants
  // hair must call hair() itself, as davi and jesus_menino do.
  if (beard) {
    s.head = BEARDED;
    s.head_colors = {{{0, 0}, skin}, {{1, 0}, hair_c}};
    hair(s, hair_c, "short");
  }
  return s;
}

CharacterSpec Characters::villager(Rng& rng, bool female, bool child) {
  // The draws go into named locals, one statement each, because C++ leaves the evaluation order of
  // function arguments unspecified; drawing inside the builder calls could give different
  // villagers from the same seed on different compilers. Adding, removing or swapping a draw
  // changes this villager and whatever is drawn from rng afterwards.
  const Color skin = rng.pick(SKIN_TONES);
  const Color hair_c = rng.pick(HAIR);
  const Color c1 = rng.pick(CLOTH);
  const Color c2 = rng.pick(CLOTH);
  const Color leather = rng.pick(LEATHER);
  CharacterSpec s;
  if (female) {
    s = hooded(c2, c1, darkened(c1, 0.08f), darkened(c1, 0.1f), darkened(c2, 0.1f), lightened(c1, 0.1f), leather,
               leather, skin, hair_c);
    // Half of the women lose the cape that hooded() put in. The list is present but empty, which
    // the defaulted equality treats as different from an absent one.
    if (rng.randf() >= 0.5) s.extras = V{};
  } else if (rng.randf() < 0.5) {
    // The female test comes first, so the draw that chooses between the robed and discipulo forms
    // happens only for males. The second cloth colour covers {3,0} and {2,1} and, darkened, {2,2};
    // the first covers the other cloth cells.
    s = robed({c1, darkened(c1, 0.06f), c2, leather, darkened(c2, 0.1f), darkened(c1, 0.12f), leather, c2, skin, hair_c});
    // robed() put the hair colour only in head_colors, which applies to the transplanted head. The
    // body's own head takes its colours from this table, so a child, whose transplant is cancelled
    // below, needs the cell set here.
    s.colors.set({1, 0}, hair_c);
    // A child keeps its own head (its head colours stay, unused).
    if (child)
      s.head = "";
    else
      hair(s, hair_c, "short");
    if (rng.randf() < 0.3) s.extras = V{"Mage_Cape"};
  } else {
    // A child skips the beard draw altogether, so this path takes one draw fewer than for an
    // adult: eight against nine, counting the final scale.
    const bool beard = child ? false : rng.randf() < 0.7;
    const std::string body = rng.randf() < 0.5 ? "Rogue" : "Barbarian";
    s = discipulo(c1, c2, hair_c, skin, beard, body);
  }
  // Only the chosen side of the conditional runs, so this is one draw in either case. It comes
  // last, after the builders have replaced the whole spec; set earlier, the scale would be lost.
  // Children get about 0.5 to 0.62, adults 0.8 to 0.9.
  s.scale = float(child ? rng.randf_range(0.5, 0.62) : rng.randf_range(0.8, 0.9));
  return s;
}

// --- robed looks

CharacterSpec Characters::jesus() {
  // The head's {1,0} cell is given a darker brown than the procedural hair set below, whereas the
  // other robed looks with hair use one colour for both.
  CharacterSpec s = robed({rgb(0.95f, 0.92f, 0.85f), rgb(0.9f, 0.86f, 0.77f), rgb(0.93f, 0.89f, 0.8f),
                           rgb(0.55f, 0.4f, 0.25f), rgb(0.72f, 0.58f, 0.4f), rgb(0.9f, 0.85f, 0.75f),
                           rgb(0.52f, 0.36f, 0.22f), rgb(0.66f, 0.13f, 0.13f), rgb(0.84f, 0.62f, 0.46f),
                           rgb(0.26f, 0.16f, 0.1f)});
  s.extras = V{"Mage_Cape"};
  hair(s, rgb(0.45f, 0.3f, 0.18f), "long");
  // The only look in the catalogue that sets this id, so its materials are not shared with a look
  // that happens to have the same colours.
  s.glow_id = "jesus";
  return s;
}

CharacterSpec Characters::noe() {
  CharacterSpec s = robed({rgb(0.82f, 0.72f, 0.54f), rgb(0.76f, 0.66f, 0.48f), rgb(0.56f, 0.4f, 0.26f),
                           rgb(0.42f, 0.28f, 0.18f), rgb(0.6f, 0.44f, 0.28f), rgb(0.72f, 0.62f, 0.46f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.5f, 0.35f, 0.22f), rgb(0.78f, 0.56f, 0.4f),
                           rgb(0.9f, 0.88f, 0.84f)});
  hair(s, rgb(0.9f, 0.88f, 0.84f), "long");
  return s;
}

CharacterSpec Characters::abraao() {
  CharacterSpec s = robed({rgb(0.86f, 0.78f, 0.6f), rgb(0.64f, 0.3f, 0.22f), rgb(0.78f, 0.66f, 0.46f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.56f, 0.38f, 0.24f), rgb(0.76f, 0.66f, 0.48f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.52f, 0.24f, 0.18f), rgb(0.74f, 0.52f, 0.36f),
                           rgb(0.88f, 0.86f, 0.82f)});
  s.extras = V{"Mage_Cape", "2H_Staff"};
  hair(s, rgb(0.88f, 0.86f, 0.82f), "long");
  staff_colours(s);
  return s;
}

CharacterSpec Characters::moises() {
  CharacterSpec s = robed({rgb(0.8f, 0.7f, 0.52f), rgb(0.42f, 0.3f, 0.52f), rgb(0.72f, 0.6f, 0.42f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.56f, 0.38f, 0.24f), rgb(0.7f, 0.6f, 0.44f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.36f, 0.26f, 0.46f), rgb(0.74f, 0.52f, 0.36f),
                           rgb(0.62f, 0.58f, 0.54f)});
  s.extras = V{"Mage_Cape", "2H_Staff"};
  hair(s, rgb(0.62f, 0.58f, 0.54f), "long");
  staff_colours(s);
  return s;
}

CharacterSpec Characters::jose() {
  CharacterSpec s = robed({rgb(0.76f, 0.62f, 0.42f), rgb(0.62f, 0.48f, 0.3f), rgb(0.7f, 0.56f, 0.36f),
                           rgb(0.42f, 0.28f, 0.18f), rgb(0.56f, 0.44f, 0.24f), rgb(0.66f, 0.52f, 0.34f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.66f, 0.5f, 0.22f), rgb(0.8f, 0.58f, 0.42f),
                           rgb(0.3f, 0.19f, 0.11f)});
  s.extras = V{"Mage_Cape"};
  hair(s, rgb(0.3f, 0.19f, 0.11f), "short");
  return s;
}

CharacterSpec Characters::mestre_sala() {
  // The nullopt in fifth place is c22, so {2,2} gets no override; it must stay in the list to keep
  // the later colours in their positions.
  CharacterSpec s = robed({rgb(0.46f, 0.28f, 0.52f), rgb(0.86f, 0.7f, 0.3f), rgb(0.86f, 0.72f, 0.36f),
                           rgb(0.86f, 0.66f, 0.24f), std::nullopt, rgb(0.4f, 0.24f, 0.46f), rgb(0.4f, 0.26f, 0.16f),
                           rgb(0.3f, 0.18f, 0.36f), rgb(0.84f, 0.62f, 0.46f), rgb(0.55f, 0.53f, 0.5f)});
  s.extras = V{"Mage_Cape"};
  hair(s, rgb(0.55f, 0.53f, 0.5f), "short");
  return s;
}

CharacterSpec Characters::pastor() {
  // Here the eighth value, c21, is nullopt, so {2,1} gets no override.
  CharacterSpec s = robed({rgb(0.66f, 0.54f, 0.38f), rgb(0.92f, 0.9f, 0.84f), rgb(0.6f, 0.48f, 0.32f),
                           rgb(0.42f, 0.28f, 0.18f), rgb(0.5f, 0.36f, 0.22f), rgb(0.58f, 0.46f, 0.32f),
                           rgb(0.4f, 0.26f, 0.16f), std::nullopt, rgb(0.7f, 0.48f, 0.33f), rgb(0.62f, 0.6f, 0.56f)});
  s.extras = V{"2H_Staff"};
  hair(s, rgb(0.62f, 0.6f, 0.56f), "short");
  staff_colours(s);
  return s;
}

CharacterSpec Characters::visitante() {
  CharacterSpec s = robed({rgb(0.97f, 0.96f, 0.92f), rgb(0.94f, 0.92f, 0.86f), rgb(0.95f, 0.93f, 0.88f),
                           rgb(0.7f, 0.6f, 0.44f), rgb(0.9f, 0.88f, 0.82f), rgb(0.94f, 0.92f, 0.86f),
                           rgb(0.6f, 0.48f, 0.32f), rgb(0.92f, 0.86f, 0.66f), rgb(0.82f, 0.62f, 0.46f),
                           rgb(0.4f, 0.3f, 0.2f)});
  s.extras = V{"Mage_Cape"};
  hair(s, rgb(0.4f, 0.3f, 0.2f), "short");
  return s;
}

CharacterSpec Characters::arao() {
  CharacterSpec s = robed({rgb(0.88f, 0.84f, 0.74f), rgb(0.28f, 0.42f, 0.62f), rgb(0.84f, 0.78f, 0.64f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.56f, 0.4f, 0.26f), rgb(0.82f, 0.76f, 0.62f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.26f, 0.38f, 0.58f), rgb(0.76f, 0.54f, 0.38f),
                           rgb(0.7f, 0.68f, 0.64f)});
  s.extras = V{"Mage_Cape"};
  hair(s, rgb(0.7f, 0.68f, 0.64f), "short");
  return s;
}

CharacterSpec Characters::jetro() {
  CharacterSpec s = robed({rgb(0.86f, 0.8f, 0.66f), rgb(0.56f, 0.2f, 0.18f), rgb(0.8f, 0.72f, 0.56f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.56f, 0.38f, 0.24f), rgb(0.8f, 0.72f, 0.56f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.5f, 0.18f, 0.16f), rgb(0.68f, 0.47f, 0.32f),
                           rgb(0.9f, 0.88f, 0.84f)});
  s.extras = V{"Mage_Cape", "2H_Staff"};
  hair(s, rgb(0.9f, 0.88f, 0.84f), "long");
  staff_colours(s);
  return s;
}

CharacterSpec Characters::anciao() {
  CharacterSpec s = robed({rgb(0.74f, 0.64f, 0.46f), rgb(0.56f, 0.46f, 0.32f), rgb(0.66f, 0.56f, 0.4f),
                           rgb(0.42f, 0.28f, 0.18f), rgb(0.54f, 0.4f, 0.26f), rgb(0.66f, 0.56f, 0.4f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.5f, 0.4f, 0.28f), rgb(0.74f, 0.52f, 0.36f),
                           rgb(0.86f, 0.84f, 0.8f)});
  hair(s, rgb(0.86f, 0.84f, 0.8f), "short");
  return s;
}

CharacterSpec Characters::samuel() {
  CharacterSpec s = robed({rgb(0.95f, 0.93f, 0.88f), rgb(0.84f, 0.8f, 0.7f), rgb(0.92f, 0.9f, 0.84f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.8f, 0.76f, 0.66f), rgb(0.9f, 0.88f, 0.82f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.78f, 0.7f, 0.52f), rgb(0.76f, 0.54f, 0.38f),
                           rgb(0.92f, 0.9f, 0.86f)});
  s.extras = V{"Mage_Cape", "2H_Staff"};
  hair(s, rgb(0.92f, 0.9f, 0.86f), "long");
  return s;
}

CharacterSpec Characters::levita() {
  CharacterSpec s = robed({rgb(0.96f, 0.95f, 0.9f), rgb(0.94f, 0.92f, 0.86f), rgb(0.92f, 0.9f, 0.84f),
                           rgb(0.46f, 0.3f, 0.18f), rgb(0.3f, 0.4f, 0.66f), rgb(0.92f, 0.9f, 0.84f),
                           rgb(0.4f, 0.27f, 0.16f), rgb(0.3f, 0.4f, 0.66f), rgb(0.8f, 0.58f, 0.42f),
                           rgb(0.2f, 0.14f, 0.09f)});
  hair(s, rgb(0.2f, 0.14f, 0.09f), "short");
  return s;
}

CharacterSpec Characters::farao() {
  const Color gold = rgb(0.92f, 0.74f, 0.3f);
  // The last value is nullopt, so there is no transplant and the body keeps its own head. No
  // procedural hair is requested either.
  CharacterSpec s = robed({rgb(0.96f, 0.94f, 0.88f), gold, gold, darkened(gold, 0.2f), rgb(0.2f, 0.32f, 0.62f),
                           rgb(0.94f, 0.92f, 0.86f), rgb(0.5f, 0.36f, 0.2f), rgb(0.18f, 0.3f, 0.6f),
                           rgb(0.66f, 0.46f, 0.32f), std::nullopt});
  // With no transplant there is no use for head_colors, so the dark colour goes in the body's own
  // {1,0} cell, which robed() leaves unset.
  s.colors.set({1, 0}, rgb(0.08f, 0.07f, 0.07f));
  s.extras = V{"Mage_Cape"};
  s.scale = 0.92f;
  return s;
}

CharacterSpec Characters::mago(int i) {
  // The four tables are read with the same index and must keep the same length, which must also
  // match the 3 passed to posmod. An index of 4 gives entry 1 and an index of -1 gives entry 2.
  static const std::array<Color, 3> robe = {rgb(0.48f, 0.2f, 0.46f), rgb(0.2f, 0.42f, 0.34f), rgb(0.66f, 0.18f, 0.16f)};
  static const std::array<Color, 3> cape = {rgb(0.86f, 0.7f, 0.3f), rgb(0.84f, 0.8f, 0.7f), rgb(0.24f, 0.3f, 0.6f)};
  static const std::array<Color, 3> skin = {rgb(0.86f, 0.66f, 0.5f), rgb(0.74f, 0.52f, 0.36f), rgb(0.42f, 0.28f, 0.2f)};
  static const std::array<Color, 3> hair_c = {rgb(0.86f, 0.84f, 0.8f), rgb(0.4f, 0.26f, 0.14f), rgb(0.1f, 0.08f, 0.07f)};
  // A negative index wraps from the end instead of reading before the tables.
  const auto k = std::size_t(posmod(i, 3));
  const Color gold = rgb(0.92f, 0.74f, 0.3f);
  // One robe colour and one cape colour supply six cells: the robe directly, lightened and
  // darkened, and the cape colour in both {2,2} and {2,1}. The gold and its darker tint are the
  // same for every index.
  CharacterSpec s = robed({robe[k], gold, lightened(robe[k], 0.15f), darkened(gold, 0.2f), cape[k],
                           darkened(robe[k], 0.1f), rgb(0.4f, 0.27f, 0.16f), cape[k], skin[k], hair_c[k]});
  hair(s, hair_c[k], i == 0 ? "long" : "short");
  s.extras = V{"Mage_Cape"};
  return s;
}

// --- hooded women

CharacterSpec Characters::sara() {
  return woman(rgb(0.28f, 0.42f, 0.56f), rgb(0.9f, 0.84f, 0.7f), rgb(0.84f, 0.78f, 0.64f), rgb(0.82f, 0.76f, 0.62f),
               rgb(0.3f, 0.44f, 0.58f), rgb(0.8f, 0.72f, 0.58f), rgb(0.82f, 0.6f, 0.44f), rgb(0.56f, 0.54f, 0.52f));
}

CharacterSpec Characters::maria() {
  return hooded(rgb(0.22f, 0.4f, 0.72f), rgb(0.93f, 0.89f, 0.8f), rgb(0.9f, 0.86f, 0.77f), rgb(0.88f, 0.83f, 0.72f),
                rgb(0.3f, 0.46f, 0.74f), rgb(0.84f, 0.78f, 0.64f), rgb(0.55f, 0.4f, 0.26f), rgb(0.5f, 0.35f, 0.22f),
                rgb(0.86f, 0.66f, 0.5f), rgb(0.2f, 0.13f, 0.09f));
}

CharacterSpec Characters::esposa_noe() {
  return woman(rgb(0.55f, 0.36f, 0.4f), rgb(0.88f, 0.8f, 0.66f), rgb(0.82f, 0.74f, 0.6f), rgb(0.8f, 0.72f, 0.58f),
               rgb(0.52f, 0.34f, 0.38f), rgb(0.78f, 0.7f, 0.56f), rgb(0.8f, 0.6f, 0.44f), rgb(0.62f, 0.6f, 0.58f));
}

CharacterSpec Characters::miriam() {
  return woman(rgb(0.72f, 0.34f, 0.24f), rgb(0.9f, 0.82f, 0.64f), rgb(0.84f, 0.76f, 0.6f), rgb(0.82f, 0.74f, 0.58f),
               rgb(0.74f, 0.38f, 0.26f), rgb(0.8f, 0.7f, 0.54f), rgb(0.8f, 0.58f, 0.42f), rgb(0.58f, 0.56f, 0.54f));
}

CharacterSpec Characters::zipora() {
  return woman(rgb(0.3f, 0.5f, 0.46f), rgb(0.86f, 0.76f, 0.56f), rgb(0.8f, 0.7f, 0.52f), rgb(0.78f, 0.68f, 0.5f),
               rgb(0.32f, 0.52f, 0.48f), rgb(0.78f, 0.66f, 0.48f), rgb(0.7f, 0.49f, 0.34f), rgb(0.12f, 0.09f, 0.07f));
}

CharacterSpec Characters::anciana() {
  return woman(rgb(0.44f, 0.36f, 0.3f), rgb(0.8f, 0.72f, 0.58f), rgb(0.74f, 0.66f, 0.52f), rgb(0.72f, 0.64f, 0.5f),
               rgb(0.46f, 0.38f, 0.32f), rgb(0.72f, 0.64f, 0.5f), rgb(0.76f, 0.54f, 0.38f), rgb(0.82f, 0.8f, 0.76f));
}

CharacterSpec Characters::filha_jetro(int i) {
  static const std::array<Color, 3> mantles = {rgb(0.66f, 0.3f, 0.34f), rgb(0.84f, 0.62f, 0.3f), rgb(0.4f, 0.46f, 0.66f)};
  // A negative index wraps from the end instead of reading before the table.
  const Color m = mantles[std::size_t(posmod(i, 3))];
  CharacterSpec s = woman(m, rgb(0.88f, 0.8f, 0.62f), rgb(0.82f, 0.74f, 0.58f), rgb(0.8f, 0.72f, 0.56f),
                          darkened(m, 0.1f), rgb(0.8f, 0.7f, 0.54f), rgb(0.72f, 0.5f, 0.35f), rgb(0.14f, 0.1f, 0.08f));
  // Drops the cape that hooded() added by making the field absent again. This differs from
  // assigning an empty list, as villager does, when specs are compared.
  s.extras.reset();
  s.scale = 0.74f;
  return s;
}

// --- armoured men

CharacterSpec Characters::guarda_egipcio() {
  return armoured(rgb(0.9f, 0.74f, 0.36f), rgb(0.7f, 0.56f, 0.3f), rgb(0.94f, 0.92f, 0.84f), rgb(0.94f, 0.92f, 0.84f),
                  rgb(0.86f, 0.7f, 0.36f), rgb(0.22f, 0.36f, 0.64f), rgb(0.64f, 0.44f, 0.3f),
                  V{"1H_Sword", "Rectangle_Shield"});
}

CharacterSpec Characters::saul() {
  // The third and fourth colours, cells {0,1} and {2,2}, are equal here and in the other Knight
  // looks, so those two areas read as one garment; change them together to keep that.
  return armoured(rgb(0.7f, 0.62f, 0.5f), rgb(0.52f, 0.42f, 0.3f), rgb(0.48f, 0.2f, 0.4f), rgb(0.48f, 0.2f, 0.4f),
                  rgb(0.86f, 0.7f, 0.3f), rgb(0.9f, 0.76f, 0.32f), rgb(0.8f, 0.58f, 0.42f), V{"Knight_Cape", "1H_Sword"},
                  1.0f);
}

CharacterSpec Characters::golias() {
  // A scale of 1.7 is twice the default of 0.85, so he is drawn at double the size of a look that
  // sets no scale.
  return armoured(rgb(0.72f, 0.5f, 0.26f), rgb(0.56f, 0.38f, 0.2f), rgb(0.3f, 0.26f, 0.24f), rgb(0.3f, 0.26f, 0.24f),
                  rgb(0.74f, 0.52f, 0.28f), rgb(0.6f, 0.4f, 0.22f), rgb(0.8f, 0.6f, 0.46f),
                  V{"Knight_Helmet", "2H_Sword", "Spike_Shield"}, 1.7f);
}

CharacterSpec Characters::filisteu() {
  return armoured(rgb(0.74f, 0.54f, 0.3f), rgb(0.56f, 0.4f, 0.22f), rgb(0.62f, 0.22f, 0.16f), rgb(0.62f, 0.22f, 0.16f),
                  rgb(0.74f, 0.54f, 0.3f), rgb(0.64f, 0.44f, 0.24f), rgb(0.8f, 0.6f, 0.46f),
                  V{"Knight_Helmet", "1H_Sword", "Round_Shield"});
}

CharacterSpec Characters::soldado() {
  return armoured(rgb(0.8f, 0.62f, 0.34f), rgb(0.6f, 0.44f, 0.26f), rgb(0.72f, 0.14f, 0.12f), rgb(0.72f, 0.14f, 0.12f),
                  rgb(0.8f, 0.66f, 0.4f), rgb(0.86f, 0.74f, 0.3f), rgb(0.84f, 0.62f, 0.46f),
                  V{"Knight_Helmet", "Knight_Cape", "1H_Sword", "Rectangle_Shield"});
}

// --- looks made with discipulo

CharacterSpec Characters::sem() {
  return discipulo(rgb(0.64f, 0.52f, 0.34f), rgb(0.36f, 0.46f, 0.3f), rgb(0.24f, 0.16f, 0.1f), rgb(0.8f, 0.58f, 0.42f));
}
CharacterSpec Characters::cam() {
  return discipulo(rgb(0.7f, 0.38f, 0.26f), rgb(0.84f, 0.74f, 0.54f), rgb(0.14f, 0.1f, 0.07f), rgb(0.62f, 0.42f, 0.29f));
}
CharacterSpec Characters::jafe() {
  return discipulo(rgb(0.46f, 0.54f, 0.66f), rgb(0.8f, 0.7f, 0.52f), rgb(0.36f, 0.24f, 0.14f), rgb(0.88f, 0.68f, 0.52f),
                   true, "Rogue");
}
CharacterSpec Characters::pedro() {
  return discipulo(rgb(0.72f, 0.52f, 0.3f), rgb(0.4f, 0.46f, 0.6f), rgb(0.52f, 0.5f, 0.48f), rgb(0.76f, 0.54f, 0.38f));
}
CharacterSpec Characters::andre() {
  return discipulo(rgb(0.52f, 0.58f, 0.4f), rgb(0.78f, 0.68f, 0.5f), rgb(0.28f, 0.18f, 0.11f), rgb(0.78f, 0.56f, 0.4f),
                   true, "Rogue");
}
CharacterSpec Characters::tiago() {
  return discipulo(rgb(0.66f, 0.32f, 0.24f), rgb(0.86f, 0.78f, 0.6f), rgb(0.18f, 0.12f, 0.08f), rgb(0.8f, 0.58f, 0.42f));
}
CharacterSpec Characters::joao_ap() {
  return discipulo(rgb(0.86f, 0.78f, 0.58f), rgb(0.36f, 0.52f, 0.42f), rgb(0.3f, 0.19f, 0.11f), rgb(0.88f, 0.68f, 0.52f),
                   false, "Rogue");
}
CharacterSpec Characters::menino() {
  // The beardless Rogue form, so neither transplant nor procedural hair is set; the smaller scale
  // is what makes this a child.
  CharacterSpec s = discipulo(rgb(0.82f, 0.66f, 0.42f), rgb(0.62f, 0.44f, 0.3f), rgb(0.2f, 0.13f, 0.08f),
                              rgb(0.86f, 0.64f, 0.48f), false, "Rogue");
  s.scale = 0.58f;
  return s;
}
CharacterSpec Characters::lo() {
  return discipulo(rgb(0.66f, 0.44f, 0.26f), rgb(0.78f, 0.62f, 0.36f), rgb(0.22f, 0.14f, 0.09f), rgb(0.8f, 0.58f, 0.42f),
                   true, "Rogue");
}
CharacterSpec Characters::eliezer() {
  return discipulo(rgb(0.5f, 0.46f, 0.38f), rgb(0.7f, 0.6f, 0.44f), rgb(0.3f, 0.28f, 0.26f), rgb(0.66f, 0.46f, 0.32f));
}
CharacterSpec Characters::josue() {
  CharacterSpec s = discipulo(rgb(0.62f, 0.48f, 0.3f), rgb(0.5f, 0.3f, 0.22f), rgb(0.18f, 0.12f, 0.08f),
                              rgb(0.78f, 0.56f, 0.4f), false, "Barbarian");
  s.extras = V{"Barbarian_Round_Shield"};
  return s;
}
CharacterSpec Characters::hur() {
  return discipulo(rgb(0.7f, 0.62f, 0.46f), rgb(0.46f, 0.4f, 0.56f), rgb(0.52f, 0.5f, 0.48f), rgb(0.74f, 0.52f, 0.36f));
}
CharacterSpec Characters::davi() {
  CharacterSpec s = discipulo(rgb(0.82f, 0.68f, 0.46f), rgb(0.44f, 0.58f, 0.4f), rgb(0.58f, 0.28f, 0.14f),
                              rgb(0.88f, 0.66f, 0.5f), false, "Rogue");
  s.extras = V{"Rogue_Cape"};
  // The beardless form leaves the procedural hair unset, so it is added here, with the same colour
  // that was passed for the {1,0} cell. Keep the two literals in step.
  hair(s, rgb(0.58f, 0.28f, 0.14f), "short");
  s.scale = 0.8f;
  return s;
}
CharacterSpec Characters::eliabe() {
  CharacterSpec s = discipulo(rgb(0.56f, 0.44f, 0.3f), rgb(0.52f, 0.24f, 0.2f), rgb(0.2f, 0.13f, 0.08f),
                              rgb(0.82f, 0.6f, 0.44f));
  s.extras = V{"Barbarian_Round_Shield", "1H_Axe"};
  s.scale = 0.95f;
  return s;
}
CharacterSpec Characters::jonatas() {
  CharacterSpec s = discipulo(rgb(0.74f, 0.62f, 0.4f), rgb(0.46f, 0.26f, 0.42f), rgb(0.26f, 0.17f, 0.1f),
                              rgb(0.82f, 0.6f, 0.44f), true, "Rogue");
  s.extras = V{"Rogue_Cape"};
  return s;
}
CharacterSpec Characters::mefibosete() {
  return discipulo(rgb(0.7f, 0.64f, 0.52f), rgb(0.5f, 0.44f, 0.36f), rgb(0.24f, 0.16f, 0.1f), rgb(0.84f, 0.62f, 0.46f),
                   true, "Rogue");
}
CharacterSpec Characters::ziba() {
  return discipulo(rgb(0.56f, 0.48f, 0.36f), rgb(0.66f, 0.56f, 0.4f), rgb(0.36f, 0.34f, 0.3f), rgb(0.72f, 0.5f, 0.34f));
}
CharacterSpec Characters::jesus_menino() {
  CharacterSpec s = discipulo(rgb(0.94f, 0.9f, 0.82f), rgb(0.66f, 0.16f, 0.14f), rgb(0.4f, 0.26f, 0.15f),
                              rgb(0.84f, 0.62f, 0.46f), false, "Rogue");
  // Added by hand for the same reason as in davi, but long.
  hair(s, rgb(0.4f, 0.26f, 0.15f), "long");
  s.scale = 0.64f;
  return s;
}
CharacterSpec Characters::egipcio() {
  return discipulo(rgb(0.95f, 0.93f, 0.86f), rgb(0.3f, 0.46f, 0.7f), rgb(0.08f, 0.07f, 0.07f), rgb(0.64f, 0.44f, 0.3f),
                   false, "Rogue");
}
CharacterSpec Characters::soldado_israel(Rng& rng) {
  // Five draws in a fixed order: tunic, mantle, hair, skin and, at the end, scale. Separate
  // statements keep that order independent of how the compiler evaluates arguments, so a given
  // seed gives the same troop each time.
  const Color tunic = rng.pick(CLOTH);
  const Color mantle = rng.pick(LEATHER);
  const Color hair_c = rng.pick(HAIR);
  const Color skin = rng.pick(SKIN_TONES);
  // Takes the default arguments, hence the Barbarian form, which is the body the shield mesh named
  // below belongs to.
  CharacterSpec s = discipulo(tunic, mantle, hair_c, skin);
  s.extras = V{"Barbarian_Round_Shield"};
  s.scale = float(rng.randf_range(0.84, 0.92));
  return s;
}

// --- looks with a pattern of their own

CharacterSpec Characters::adao() {
  const Color hide = rgb(0.62f, 0.45f, 0.28f), fur = rgb(0.78f, 0.66f, 0.48f), skin = rgb(0.8f, 0.58f, 0.42f),
              h = rgb(0.26f, 0.17f, 0.1f);
  CharacterSpec s;
  s.body = "Barbarian";
  // Paints the same cells as the Barbarian form of discipulo, but written out because several
  // tints differ and the hair is long. A change to that form's set of cells does not reach this
  // look.
  s.colors = {{{0, 1}, hide},
              {{1, 1}, darkened(hide, 0.1f)},
              {{2, 1}, fur},
              {{6, 0}, rgb(0.36f, 0.24f, 0.14f)},
              {{7, 0}, darkened(fur, 0.15f)},
              {{3, 0}, lightened(hide, 0.08f)},
              {{3, 2}, STRAP},
              {{7, 1}, darkened(hide, 0.12f)},
              {{7, 2}, skin},
              {{0, 0}, skin},
              {{1, 0}, h}};
  hair(s, h, "long");
  return s;
}

CharacterSpec Characters::eva() {
  const Color hide = rgb(0.7f, 0.52f, 0.34f), fur = rgb(0.82f, 0.7f, 0.52f), skin = rgb(0.86f, 0.64f, 0.48f),
              h = rgb(0.3f, 0.18f, 0.1f);
  CharacterSpec s;
  s.body = "Rogue";
  // The same cells as the Rogue form of discipulo, with STRAP in place of BROWN. No transplant is
  // set, so the body's own head stays and the long hair is added to it.
  s.colors = {{{0, 1}, hide},
              {{1, 1}, fur},
              {{6, 0}, darkened(fur, 0.1f)},
              {{3, 0}, lightened(hide, 0.1f)},
              {{5, 0}, STRAP},
              {{5, 2}, darkened(hide, 0.1f)},
              {{7, 1}, darkened(hide, 0.15f)},
              {{3, 2}, STRAP},
              {{0, 0}, skin},
              {{1, 0}, h}};
  hair(s, h, "long");
  return s;
}

CharacterSpec Characters::joao_batista() {
  const Color skin = rgb(0.72f, 0.5f, 0.34f);
  CharacterSpec s;
  s.body = "Barbarian";
  s.colors = {{{7, 0}, rgb(0.62f, 0.48f, 0.3f)},
              {{6, 0}, rgb(0.42f, 0.28f, 0.17f)},
              {{2, 1}, rgb(0.74f, 0.6f, 0.42f)},
              {{0, 1}, rgb(0.55f, 0.4f, 0.25f)},
              {{1, 1}, rgb(0.58f, 0.44f, 0.28f)},
              {{3, 0}, rgb(0.5f, 0.36f, 0.22f)},
              {{3, 2}, rgb(0.58f, 0.44f, 0.28f)},
              {{7, 1}, rgb(0.5f, 0.36f, 0.22f)},
              {{7, 2}, skin},
              {{0, 0}, skin},
              {{1, 0}, rgb(0.2f, 0.13f, 0.09f)}};
  // Lighter than the {1,0} cell above on purpose of the data: the two colours are independent, so
  // changing one leaves the other as it is.
  hair(s, rgb(0.36f, 0.24f, 0.15f), "wild");
  s.extras = V{"Barbarian_Cape"};
  return s;
}

// --- copies with changes

CharacterSpec Characters::jesse() {
  // A fresh copy, so the changes below do not affect anciao. Both cells already exist there, so
  // set() recolours them in place; skin, head and hair carry over, and later edits to anciao show
  // up here too.
  CharacterSpec s = anciao();
  s.colors.set({4, 0}, rgb(0.4f, 0.52f, 0.36f));
  s.colors.set({2, 1}, rgb(0.36f, 0.48f, 0.32f));
  s.extras = V{"2H_Staff"};
  return s;
}

CharacterSpec Characters::simeao() {
  CharacterSpec s = anciao();
  s.colors.set({0, 1}, rgb(0.9f, 0.88f, 0.82f));
  s.colors.set({4, 0}, rgb(0.62f, 0.56f, 0.7f));
  s.colors.set({2, 1}, rgb(0.56f, 0.5f, 0.66f));
  s.extras = V{"Mage_Cape"};
  return s;
}

CharacterSpec Characters::nata() {
  CharacterSpec s = samuel();
  s.colors.set({4, 0}, rgb(0.5f, 0.44f, 0.6f));
  s.colors.set({2, 1}, rgb(0.44f, 0.38f, 0.56f));
  // The head's {1,0} cell and the procedural hair are changed to the same colour, so that neither
  // keeps samuel's near-white. Assigning s.hair directly leaves the inherited "long" style in
  // place.
  s.head_colors.set({1, 0}, rgb(0.4f, 0.36f, 0.32f));
  s.hair = rgb(0.4f, 0.36f, 0.32f);
  // Replaces the inherited list rather than adding to it, so samuel's staff is dropped and the
  // cape has to be named again.
  s.extras = V{"Mage_Cape"};
  return s;
}

CharacterSpec Characters::zacarias() {
  CharacterSpec s = samuel();
  s.colors.set({4, 0}, rgb(0.3f, 0.4f, 0.66f));
  s.colors.set({2, 1}, rgb(0.3f, 0.4f, 0.66f));
  s.extras = V{"Mage_Cape"};
  return s;
}

CharacterSpec Characters::sacerdote() {
  CharacterSpec s = levita();
  // In levita these two cells share one blue; here they get separate colours, and the cape is
  // added because levita has no extras.
  s.colors.set({2, 2}, rgb(0.62f, 0.2f, 0.3f));
  s.colors.set({2, 1}, rgb(0.86f, 0.7f, 0.3f));
  s.extras = V{"Mage_Cape"};
  return s;
}

CharacterSpec Characters::isabel() {
  CharacterSpec s = anciana();
  // Cells {1,1} and {6,0} hold a colour and its near match in the women's looks, so both are
  // repainted together. The cape, skin and hair cell still come from anciana.
  s.colors.set({1, 1}, rgb(0.4f, 0.46f, 0.58f));
  s.colors.set({6, 0}, rgb(0.42f, 0.48f, 0.6f));
  return s;
}

CharacterSpec Characters::ana_profetisa() {
  CharacterSpec s = anciana();
  s.colors.set({1, 1}, rgb(0.3f, 0.26f, 0.3f));
  s.colors.set({6, 0}, rgb(0.32f, 0.28f, 0.32f));
  return s;
}

// --- by name

std::optional<CharacterSpec> Characters::look(std::string_view name) {
  using F = CharacterSpec (*)();
  // Only factories without parameters convert to this pointer type, so "mago" or "filha_jetro"
  // finds nothing. A new fixed look must be added here by hand to be reachable by name. The table
  // is built once and holds functions, not specs.
  static const std::pair<std::string_view, F> table[] = {
      {"jesus", jesus},         {"adao", adao},
      {"eva", eva},             {"noe", noe},
      {"sem", sem},             {"cam", cam},
      {"jafe", jafe},           {"esposa_noe", esposa_noe},
      {"maria", maria},         {"joao_batista", joao_batista},
      {"pedro", pedro},         {"andre", andre},
      {"tiago", tiago},         {"joao_ap", joao_ap},
      {"menino", menino},       {"mestre_sala", mestre_sala},
      {"pastor", pastor},       {"abraao", abraao},
      {"sara", sara},           {"lo", lo},
      {"eliezer", eliezer},     {"visitante", visitante},
      {"moises", moises},       {"arao", arao},
      {"miriam", miriam},       {"zipora", zipora},
      {"jetro", jetro},         {"josue", josue},
      {"hur", hur},             {"anciao", anciao},
      {"anciana", anciana},     {"farao", farao},
      {"guarda_egipcio", guarda_egipcio}, {"davi", davi},
      {"jesse", jesse},         {"samuel", samuel},
      {"eliabe", eliabe},       {"saul", saul},
      {"jonatas", jonatas},     {"golias", golias},
      {"filisteu", filisteu},   {"nata", nata},
      {"levita", levita},       {"mefibosete", mefibosete},
      {"ziba", ziba},           {"soldado", soldado},
      {"jose", jose},           {"isabel", isabel},
      {"zacarias", zacarias},   {"simeao", simeao},
      {"ana_profetisa", ana_profetisa}, {"sacerdote", sacerdote},
      {"jesus_menino", jesus_menino}, {"egipcio", egipcio},
  };
  // Exact, case-sensitive linear search. Only the matching factory runs, and it builds a new spec
  // on each call, so a caller may alter the result without affecting later lookups.
  for (const auto& [n, f] : table)
    if (n == name) return f();
  return std::nullopt;
}

}  // namespace lum
