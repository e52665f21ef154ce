// The catalogue of looks: the table of fixed looks, the two templates and their draws from the
// caller's generator, and the index wrap of the looks drawn by index.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "actors/character_spec.h"
#include "world/props.h"

using namespace lum;

namespace {

// Expected values for character looks are kept in two constant tables, and the tests build looks
// and compare them field by field. The row table drives both the field comparison and the lookup
// by name, while the cell table bounds which cells a body may have coloured. Looks that depend on
// arguments get fixed colours, indices or a seeded generator instead. For the generator, a copy of
// its state taken before the call shows afterwards how many outputs the call consumed. The tests
// share no changing state, so they can run in any order.
bool same(const Color& a, const Color& b) { return glm::length(a - b) < 1e-5f; }
Color c3(float r, float g, float b) { return Color(r, g, b, 1.0f); }

const char* const BEARDED = "Barbarian:Barbarian_Head";

// Cells each body's colour texture paints (what the stand-in pack gives every body a region for).
const std::map<std::string, std::set<std::pair<int, int>>> CELLS_OF = {
    {"Mage", {{0, 0}, {1, 0}, {7, 2}, {0, 1}, {4, 0}, {3, 0}, {5, 0}, {2, 2}, {7, 1}, {3, 2}, {2, 1}, {6, 2}, {3, 1}}},
    {"Barbarian", {{0, 1}, {1, 1}, {2, 1}, {6, 0}, {7, 0}, {3, 0}, {3, 2}, {7, 1}, {7, 2}, {0, 0}, {1, 0}}},
    {"Rogue", {{0, 1}, {1, 1}, {6, 0}, {3, 0}, {5, 0}, {5, 2}, {7, 1}, {3, 2}, {0, 0}, {1, 0}}},
    {"Rogue_Hooded", {{0, 1}, {1, 1}, {6, 0}, {3, 0}, {5, 0}, {5, 2}, {7, 1}, {3, 2}, {0, 0}, {1, 0}}},
    {"Knight", {{3, 0}, {7, 0}, {0, 1}, {2, 2}, {3, 1}, {4, 1}, {0, 0}}},
};

// Rows are filled by position, so moving a field here shifts the meaning of each row below. Only
// the last field has a default, which is why nearly all rows stop before it.
struct Row {
  const char* name;
  // A std::function holds both a plain factory and a lambda that binds an index, as in mago(0).
  // The table only stores the callables; looks are first built inside the tests, not during static
  // initialisation.
  std::function<CharacterSpec()> make;
  const char* body;
  const char* head;  // "" when the look keeps its own head
  std::vector<std::string> extras;
  const char* hair_style;  // "" without hair
  // Compared only when the built look has hair, so the NONE in hairless rows is a filler and not
  // an expected colour.
  Color hair;
  float scale;
  std::size_t colours;
  // One painted cell whose exact colour is checked. Together with the cell count it pins a look
  // without listing its whole palette.
  PaletteCell telling;
  Color telling_colour;
  const char* glow_id = "";
};

using V = std::vector<std::string>;
// LOOKS copies these lists while it is being initialised. Within one source file that happens in
// order of definition, so they have to stay above it.
const V CAPE{"Mage_Cape"}, STAFF{"2H_Staff"}, CAPE_STAFF{"Mage_Cape", "2H_Staff"}, ROGUE_CAPE{"Rogue_Cape"};
const Color NONE(0.0f);

// clang-format off
const std::vector<Row> LOOKS = {
  {"jesus", Characters::jesus, "Mage", BEARDED, CAPE, "long", c3(0.45f, 0.3f, 0.18f), 0.85f, 10, {2, 1}, c3(0.66f, 0.13f, 0.13f), "jesus"},
  {"adao", Characters::adao, "Barbarian", "", {}, "long", c3(0.26f, 0.17f, 0.1f), 0.85f, 11, {0, 1}, c3(0.62f, 0.45f, 0.28f)},
  {"eva", Characters::eva, "Rogue", "", {}, "long", c3(0.3f, 0.18f, 0.1f), 0.85f, 10, {0, 1}, c3(0.7f, 0.52f, 0.34f)},
  {"noe", Characters::noe, "Mage", BEARDED, {}, "long", c3(0.9f, 0.88f, 0.84f), 0.85f, 10, {0, 1}, c3(0.82f, 0.72f, 0.54f)},
  {"sem", Characters::sem, "Barbarian", "", {}, "short", c3(0.24f, 0.16f, 0.1f), 0.85f, 11, {2, 1}, c3(0.36f, 0.46f, 0.3f)},
  {"cam", Characters::cam, "Barbarian", "", {}, "short", c3(0.14f, 0.1f, 0.07f), 0.85f, 11, {0, 1}, c3(0.7f, 0.38f, 0.26f)},
  {"jafe", Characters::jafe, "Rogue", BEARDED, {}, "short", c3(0.36f, 0.24f, 0.14f), 0.85f, 10, {0, 1}, c3(0.46f, 0.54f, 0.66f)},
  {"esposa_noe", Characters::esposa_noe, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.55f, 0.36f, 0.4f)},
  {"maria", Characters::maria, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.22f, 0.4f, 0.72f)},
  {"joao_batista", Characters::joao_batista, "Barbarian", "", {"Barbarian_Cape"}, "wild", c3(0.36f, 0.24f, 0.15f), 0.85f, 11, {2, 1}, c3(0.74f, 0.6f, 0.42f)},
  {"pedro", Characters::pedro, "Barbarian", "", {}, "short", c3(0.52f, 0.5f, 0.48f), 0.85f, 11, {0, 1}, c3(0.72f, 0.52f, 0.3f)},
  {"andre", Characters::andre, "Rogue", BEARDED, {}, "short", c3(0.28f, 0.18f, 0.11f), 0.85f, 10, {0, 1}, c3(0.52f, 0.58f, 0.4f)},
  {"tiago", Characters::tiago, "Barbarian", "", {}, "short", c3(0.18f, 0.12f, 0.08f), 0.85f, 11, {0, 1}, c3(0.66f, 0.32f, 0.24f)},
  {"joao_ap", Characters::joao_ap, "Rogue", "", {}, "", NONE, 0.85f, 10, {0, 1}, c3(0.86f, 0.78f, 0.58f)},
  {"menino", Characters::menino, "Rogue", "", {}, "", NONE, 0.58f, 10, {0, 1}, c3(0.82f, 0.66f, 0.42f)},
  {"mestre_sala", Characters::mestre_sala, "Mage", BEARDED, CAPE, "short", c3(0.55f, 0.53f, 0.5f), 0.85f, 9, {0, 1}, c3(0.46f, 0.28f, 0.52f)},
  {"pastor", Characters::pastor, "Mage", BEARDED, STAFF, "short", c3(0.62f, 0.6f, 0.56f), 0.85f, 11, {4, 0}, c3(0.92f, 0.9f, 0.84f)},
  {"abraao", Characters::abraao, "Mage", BEARDED, CAPE_STAFF, "long", c3(0.88f, 0.86f, 0.82f), 0.85f, 12, {4, 0}, c3(0.64f, 0.3f, 0.22f)},
  {"sara", Characters::sara, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.28f, 0.42f, 0.56f)},
  {"lo", Characters::lo, "Rogue", BEARDED, {}, "short", c3(0.22f, 0.14f, 0.09f), 0.85f, 10, {0, 1}, c3(0.66f, 0.44f, 0.26f)},
  {"eliezer", Characters::eliezer, "Barbarian", "", {}, "short", c3(0.3f, 0.28f, 0.26f), 0.85f, 11, {0, 1}, c3(0.5f, 0.46f, 0.38f)},
  {"visitante", Characters::visitante, "Mage", BEARDED, CAPE, "short", c3(0.4f, 0.3f, 0.2f), 0.85f, 10, {0, 1}, c3(0.97f, 0.96f, 0.92f)},
  {"moises", Characters::moises, "Mage", BEARDED, CAPE_STAFF, "long", c3(0.62f, 0.58f, 0.54f), 0.85f, 12, {4, 0}, c3(0.42f, 0.3f, 0.52f)},
  {"arao", Characters::arao, "Mage", BEARDED, CAPE, "short", c3(0.7f, 0.68f, 0.64f), 0.85f, 10, {4, 0}, c3(0.28f, 0.42f, 0.62f)},
  {"miriam", Characters::miriam, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.72f, 0.34f, 0.24f)},
  {"zipora", Characters::zipora, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.3f, 0.5f, 0.46f)},
  {"filha_jetro(0)", [] { return Characters::filha_jetro(0); }, "Rogue_Hooded", "", {}, "", NONE, 0.74f, 10, {1, 1}, c3(0.66f, 0.3f, 0.34f)},
  {"jetro", Characters::jetro, "Mage", BEARDED, CAPE_STAFF, "long", c3(0.9f, 0.88f, 0.84f), 0.85f, 12, {4, 0}, c3(0.56f, 0.2f, 0.18f)},
  {"josue", Characters::josue, "Barbarian", "", {"Barbarian_Round_Shield"}, "short", c3(0.18f, 0.12f, 0.08f), 0.85f, 11, {0, 1}, c3(0.62f, 0.48f, 0.3f)},
  {"hur", Characters::hur, "Barbarian", "", {}, "short", c3(0.52f, 0.5f, 0.48f), 0.85f, 11, {2, 1}, c3(0.46f, 0.4f, 0.56f)},
  {"anciao", Characters::anciao, "Mage", BEARDED, {}, "short", c3(0.86f, 0.84f, 0.8f), 0.85f, 10, {0, 1}, c3(0.74f, 0.64f, 0.46f)},
  {"anciana", Characters::anciana, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.44f, 0.36f, 0.3f)},
  {"farao", Characters::farao, "Mage", "", CAPE, "", NONE, 0.92f, 11, {1, 0}, c3(0.08f, 0.07f, 0.07f)},
  {"guarda_egipcio", Characters::guarda_egipcio, "Knight", "", {"1H_Sword", "Rectangle_Shield"}, "", NONE, 0.85f, 7, {4, 1}, c3(0.22f, 0.36f, 0.64f)},
  {"davi", Characters::davi, "Rogue", "", ROGUE_CAPE, "short", c3(0.58f, 0.28f, 0.14f), 0.8f, 10, {1, 1}, c3(0.44f, 0.58f, 0.4f)},
  {"jesse", Characters::jesse, "Mage", BEARDED, STAFF, "short", c3(0.86f, 0.84f, 0.8f), 0.85f, 10, {4, 0}, c3(0.4f, 0.52f, 0.36f)},
  {"samuel", Characters::samuel, "Mage", BEARDED, CAPE_STAFF, "long", c3(0.92f, 0.9f, 0.86f), 0.85f, 10, {0, 1}, c3(0.95f, 0.93f, 0.88f)},
  {"eliabe", Characters::eliabe, "Barbarian", "", {"Barbarian_Round_Shield", "1H_Axe"}, "short", c3(0.2f, 0.13f, 0.08f), 0.95f, 11, {2, 1}, c3(0.52f, 0.24f, 0.2f)},
  {"saul", Characters::saul, "Knight", "", {"Knight_Cape", "1H_Sword"}, "", NONE, 1.0f, 7, {0, 1}, c3(0.48f, 0.2f, 0.4f)},
  {"jonatas", Characters::jonatas, "Rogue", BEARDED, ROGUE_CAPE, "short", c3(0.26f, 0.17f, 0.1f), 0.85f, 10, {1, 1}, c3(0.46f, 0.26f, 0.42f)},
  {"golias", Characters::golias, "Knight", "", {"Knight_Helmet", "2H_Sword", "Spike_Shield"}, "", NONE, 1.7f, 7, {0, 1}, c3(0.3f, 0.26f, 0.24f)},
  {"filisteu", Characters::filisteu, "Knight", "", {"Knight_Helmet", "1H_Sword", "Round_Shield"}, "", NONE, 0.85f, 7, {0, 1}, c3(0.62f, 0.22f, 0.16f)},
  {"nata", Characters::nata, "Mage", BEARDED, CAPE, "long", c3(0.4f, 0.36f, 0.32f), 0.85f, 10, {4, 0}, c3(0.5f, 0.44f, 0.6f)},
  {"levita", Characters::levita, "Mage", BEARDED, {}, "short", c3(0.2f, 0.14f, 0.09f), 0.85f, 10, {2, 2}, c3(0.3f, 0.4f, 0.66f)},
  {"mefibosete", Characters::mefibosete, "Rogue", BEARDED, {}, "short", c3(0.24f, 0.16f, 0.1f), 0.85f, 10, {0, 1}, c3(0.7f, 0.64f, 0.52f)},
  {"ziba", Characters::ziba, "Barbarian", "", {}, "short", c3(0.36f, 0.34f, 0.3f), 0.85f, 11, {0, 1}, c3(0.56f, 0.48f, 0.36f)},
  {"soldado", Characters::soldado, "Knight", "", {"Knight_Helmet", "Knight_Cape", "1H_Sword", "Rectangle_Shield"}, "", NONE, 0.85f, 7, {0, 1}, c3(0.72f, 0.14f, 0.12f)},
  {"jose", Characters::jose, "Mage", BEARDED, CAPE, "short", c3(0.3f, 0.19f, 0.11f), 0.85f, 10, {2, 1}, c3(0.66f, 0.5f, 0.22f)},
  {"isabel", Characters::isabel, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.4f, 0.46f, 0.58f)},
  {"zacarias", Characters::zacarias, "Mage", BEARDED, CAPE, "long", c3(0.92f, 0.9f, 0.86f), 0.85f, 10, {4, 0}, c3(0.3f, 0.4f, 0.66f)},
  {"simeao", Characters::simeao, "Mage", BEARDED, CAPE, "short", c3(0.86f, 0.84f, 0.8f), 0.85f, 10, {0, 1}, c3(0.9f, 0.88f, 0.82f)},
  {"ana_profetisa", Characters::ana_profetisa, "Rogue_Hooded", "", ROGUE_CAPE, "", NONE, 0.85f, 10, {1, 1}, c3(0.3f, 0.26f, 0.3f)},
  {"sacerdote", Characters::sacerdote, "Mage", BEARDED, CAPE, "short", c3(0.2f, 0.14f, 0.09f), 0.85f, 10, {2, 2}, c3(0.62f, 0.2f, 0.3f)},
  {"mago(0)", [] { return Characters::mago(0); }, "Mage", BEARDED, CAPE, "long", c3(0.86f, 0.84f, 0.8f), 0.85f, 10, {0, 1}, c3(0.48f, 0.2f, 0.46f)},
  {"jesus_menino", Characters::jesus_menino, "Rogue", "", {}, "long", c3(0.4f, 0.26f, 0.15f), 0.64f, 10, {1, 1}, c3(0.66f, 0.16f, 0.14f)},
  {"egipcio", Characters::egipcio, "Rogue", "", {}, "", NONE, 0.85f, 10, {1, 1}, c3(0.3f, 0.46f, 0.7f)},
};
// clang-format on

}  // namespace

TEST(Characters, CatalogueTableOfLooks) {
  for (const auto& r : LOOKS) {
    SCOPED_TRACE(r.name);
    const CharacterSpec s = r.make();
    EXPECT_EQ(s.body_name(), r.body);
    // An absent head and a head set to the empty text both read as "" here, so this row check
    // accepts either. The extras below are treated alike: absent and empty lists both match {}.
    EXPECT_EQ(s.head.value_or(""), r.head);
    EXPECT_EQ(s.extras.value_or(V{}), r.extras);
    // Hair must be present exactly when the row names a style. For joao_ap the style is "", so any
    // hair colour at all fails.
    EXPECT_EQ(s.hair.has_value(), *r.hair_style != '\0');
    if (s.hair) {
      // A look with hair but no style counts as "long". It therefore satisfies a "long" row and
      // fails a "short" one.
      EXPECT_EQ(s.hair_style.value_or("long"), r.hair_style);
      EXPECT_TRUE(same(*s.hair, r.hair));
    }
    EXPECT_FLOAT_EQ(s.scale_or_default(), r.scale);
    EXPECT_EQ(s.glow_id.value_or(""), r.glow_id);
    EXPECT_EQ(s.colors.size(), r.colours);
    const Color* tell = s.colors.get(r.telling);
    // The pointer is null when the look does not paint this cell. ASSERT leaves the whole test,
    // which protects the dereference below but also means that later rows go unchecked after such
    // a failure.
    ASSERT_TRUE(tell);
    EXPECT_TRUE(same(*tell, r.telling_colour));

    // Every look paints the skin; a transplant carries the skin and hair of its head; each cell
    // is one that the body's texture paints.
    EXPECT_TRUE(s.colors.get({0, 0}));
    if (s.has_transplant()) {
      ASSERT_TRUE(s.head_colors.get({0, 0}));
      // Only the presence of the head's hair cell is required. Its colour may differ from the
      // look's hair, as it does for jesus.
      ASSERT_TRUE(s.head_colors.get({1, 0}));
      // Head and body come from different models, so their skin cells have to agree or the face
      // would not match the hands.
      EXPECT_TRUE(same(*s.head_colors.get({0, 0}), *s.colors.get({0, 0})));
    }
    for (const auto& [cell, col] : s.colors) {
      // The lookup pairs column with row, the order used in CELLS_OF. at() throws for a body
      // without an entry there, so a look on a new body needs its cells added first.
      EXPECT_TRUE(CELLS_OF.at(r.body).count({cell.col, cell.row})) << cell.col << "," << cell.row;
      EXPECT_FLOAT_EQ(col.a, 1.0f);
    }
  }
}

// Each row name without an argument list must lead to the same record as calling its factory
// directly. This compares whole records, so it also covers fields that the table does not list.
TEST(Characters, FixedLooksByName) {
  int named = 0;
  for (const auto& r : LOOKS) {
    const std::string n = r.name;
    if (n.find('(') != std::string::npos) {
      // "filha_jetro(0)" is cut to "filha_jetro", which must find nothing, because a name alone
      // cannot supply the index.
      EXPECT_FALSE(Characters::look(n.substr(0, n.find('('))));  // takes an argument
      continue;
    }
    auto s = Characters::look(n);
    ASSERT_TRUE(s) << n;
    EXPECT_EQ(*s, r.make()) << n;
    ++named;
  }
  // LOOKS has 56 rows, and the two with a parenthesis are skipped, leaving 54. A new fixed look
  // needs a row, and this number goes up with it.
  EXPECT_EQ(named, 54);  // the 57 factories but the three that take an argument
  // Names match by case: "jesus" is found above, "Jesus" is not.
  EXPECT_FALSE(Characters::look("Jesus"));
  EXPECT_FALSE(Characters::look(""));
}

TEST(Characters, FixedLooksAreNewRecordsEachCall) {
  CharacterSpec a = Characters::pedro();
  CharacterSpec b = Characters::pedro();
  // Equality is established before the edits, so the later inequality can only come from them.
  ASSERT_EQ(a, b);
  a.colors.set({0, 1}, c3(1, 0, 0));
  a.extras = V{"1H_Axe"};
  EXPECT_NE(a, b);
  // b was never edited, so a third call that equals it shows that the changes to a did not reach
  // what the factory returns.
  EXPECT_EQ(Characters::pedro(), b);
}

TEST(Characters, LooksDrawnByIndexWrapAlsoBelowZero) {
  // mago(3) takes mago(0)'s colours with short hair; the style tests i itself, not i mod 3.
  CharacterSpec m0 = Characters::mago(0), m3 = Characters::mago(3);
  EXPECT_EQ(m3.colors, m0.colors);
  // The style must really be set to "long" here; an unset optional would not compare equal to the
  // text.
  EXPECT_EQ(m0.hair_style, "long");
  EXPECT_EQ(m3.hair_style, "short");
  // 4 wraps to 1 in a table of three. Whole records are compared here, whereas the mago checks
  // compare colours alone because the hair style does not wrap.
  EXPECT_EQ(Characters::filha_jetro(4), Characters::filha_jetro(1));
  // A negative index counts from the end rather than reading before the tables.
  EXPECT_EQ(Characters::mago(-1).colors, Characters::mago(2).colors);
  // In C++ -4 % 3 is -1, so a plain remainder is not enough: the index has to be brought up to 2.
  // This case lies more than one table length below zero.
  EXPECT_EQ(Characters::mago(-4).colors, Characters::mago(2).colors);
  EXPECT_EQ(Characters::filha_jetro(-1), Characters::filha_jetro(2));
  // An exact negative multiple must give 0. Adding 3 to its remainder of 0 without wrapping again
  // would give 3, one past the end.
  EXPECT_EQ(Characters::filha_jetro(-3), Characters::filha_jetro(0));
}

TEST(Characters, CopiesReplaceCellsInPlace) {
  // A replaced cell keeps its place in the map; the copy changes only what it lists.
  const CharacterSpec anciao = Characters::anciao(), jesse = Characters::jesse();
  // Equal sizes are asserted first because the loop indexes both lists with anciao's length.
  ASSERT_EQ(jesse.colors.size(), anciao.colors.size());
  for (std::size_t i = 0; i < anciao.colors.size(); ++i)
    EXPECT_EQ(jesse.colors.entries()[i].first, anciao.colors.entries()[i].first);
  // The extras come from jesse itself, since anciao has none, while the head colours in the next
  // check stay those of anciao.
  EXPECT_EQ(jesse.extras, V{"2H_Staff"});
  EXPECT_EQ(jesse.head_colors, anciao.head_colors);
  // jesus' hair is lighter than its head's cell; nata makes both the same.
  const CharacterSpec jesus = Characters::jesus(), nata = Characters::nata();
  EXPECT_FALSE(same(*jesus.hair, *jesus.head_colors.get({1, 0})));
  EXPECT_TRUE(same(*nata.hair, c3(0.4f, 0.36f, 0.32f)));
  EXPECT_TRUE(same(*nata.head_colors.get({1, 0}), c3(0.4f, 0.36f, 0.32f)));
  // Checked as a set value, which the table test cannot do because it reads a missing style as
  // "long".
  EXPECT_EQ(nata.hair_style, "long");
}

TEST(Characters, DiscipuloForms) {
  const Color t = c3(0.6f, 0.5f, 0.4f), m = c3(0.3f, 0.4f, 0.5f), h = c3(0.2f, 0.1f, 0.1f), s = c3(0.8f, 0.6f, 0.4f);
  // Barbarian: its own bearded head, so the beard flag changes nothing.
  EXPECT_EQ(Characters::discipulo(t, m, h, s, false), Characters::discipulo(t, m, h, s, true));
  // With the last two arguments left out, the result is the Barbarian form.
  const CharacterSpec barb = Characters::discipulo(t, m, h, s);
  EXPECT_EQ(barb.body, "Barbarian");
  EXPECT_FALSE(barb.head);
  EXPECT_EQ(barb.hair_style, "short");
  // Cells beside the main cloth take shades computed from the arguments. Passing a different t or
  // m therefore recolours them as well, with no fixed colour to keep in step.
  EXPECT_TRUE(same(*barb.colors.get({1, 1}), darkened(t, 0.08f)));
  EXPECT_TRUE(same(*barb.colors.get({7, 0}), darkened(m, 0.15f)));
  EXPECT_TRUE(same(*barb.colors.get({3, 0}), lightened(t, 0.1f)));
  // Any other body text gives the Rogue form.
  for (const char* body : {"Knight", "Rogue", "Mage", ""}) {
    SCOPED_TRACE(body);
    const CharacterSpec r = Characters::discipulo(t, m, h, s, true, body);
    EXPECT_EQ(r.body, "Rogue");
    EXPECT_EQ(r.head, BEARDED);
    // The transplanted head gets the skin argument in {0, 0} and the hair argument in {1, 0}.
    EXPECT_EQ(r.head_colors, (CellColors{{{0, 0}, s}, {{1, 0}, h}}));
    EXPECT_EQ(r.hair_style, "short");
  }
  // Without the beard the Rogue keeps its own head, so the transplant, its head colours and the
  // separate hair all drop out. The hair argument then shows only through the body's own cell {1,
  // 0}.
  const CharacterSpec bare = Characters::discipulo(t, m, h, s, false, "Rogue");
  EXPECT_FALSE(bare.head);
  EXPECT_FALSE(bare.hair);
  EXPECT_TRUE(bare.head_colors.empty());
  EXPECT_TRUE(same(*bare.colors.get({1, 0}), h));
  // The template leaves these fields unset in both forms, rather than filling in default values.
  EXPECT_FALSE(barb.extras || barb.scale || barb.glow_id || bare.extras || bare.scale || bare.glow_id);
}

namespace {

// How many draws a call takes from the generator: the generator's next output afterwards
// matches a copy advanced by that many draws.
template <class F>
int draws_of(Rng& rng, F&& call) {
  // Copying the generator has to copy its full state, since the count comes from replaying this
  // copy.
  Rng before = rng;
  call(rng);
  // The next output is read from a copy, so measuring does not advance the caller's generator by
  // an extra step.
  Rng after = rng;
  const uint32_t next = after.next_u32();
  // Tries 0 to 31 draws and returns the first match; beyond that the result is -1. After a call
  // with five draws, the probe that skips five outputs yields the sixth, which equals next. One
  // draw means one next_u32 step, so a helper that steps twice counts as two.
  for (int n = 0; n < 32; ++n) {
    Rng probe = before;
    for (int i = 0; i < n; ++i) probe.next_u32();
    if (probe.next_u32() == next) return n;
  }
  return -1;
}

}  // namespace

// Groups villagers by body and kind, then requires a constant number of draws in each group. The
// count matters because a caller that goes on with the same generator gets different values
// afterwards if a form takes one draw more or less.
TEST(Characters, VillagerDrawsByForm) {
  struct Seen {
    int count = 0;
    // -1 marks a form not met yet, so its first count has nothing to disagree with.
    int draws = -1;
    bool consistent = true;
  };
  std::map<std::string, Seen> forms;
  // 199 seeds times four kinds gives 796 villagers, enough for each expected form to turn up at
  // least once.
  for (uint64_t seed = 1; seed < 200; ++seed)
    for (int kind = 0; kind < 4; ++kind) {
      // Kinds 0 to 3 are man, woman, boy and girl.
      const bool female = kind == 1 || kind == 3, child = kind >= 2;
      Rng rng(seed);
      CharacterSpec v;
      const int n = draws_of(rng, [&](Rng& r) { v = Characters::villager(r, female, child); });
      // Girls are filed under " woman" too, because female is tested first. Both must therefore
      // take the same number of draws.
      std::string form = v.body_name() + (female ? " woman" : child ? " boy" : " man");
      Seen& s = forms[form];
      // Each count is compared with the previous one, and the flag never returns to true. The last
      // count checked below thus stands for all calls of that form.
      if (s.draws >= 0 && s.draws != n) s.consistent = false;
      s.draws = n;
      ++s.count;
      const float sc = v.scale_or_default();
      if (child) {
        EXPECT_GE(sc, 0.5f);
        EXPECT_LE(sc, 0.62f);
      } else {
        EXPECT_GE(sc, 0.8f);
        EXPECT_LE(sc, 0.9f);
      }
      if (female) {
        EXPECT_EQ(v.body, "Rogue_Hooded");
        ASSERT_TRUE(v.extras);
        // For women and girls the list is set even when there is no cape, unlike the robed Mage,
        // where no cape may mean no list.
        EXPECT_TRUE(v.extras->empty() || *v.extras == ROGUE_CAPE);
        EXPECT_FALSE(v.hair);
      }
      if (v.body == "Mage") {
        EXPECT_TRUE(!v.extras || *v.extras == CAPE);
        // A robed boy shows the Mage's own head: the empty text, and no hair.
        EXPECT_EQ(v.head, child ? "" : BEARDED);
        EXPECT_EQ(v.hair.has_value(), !child);
        // The robed boy carries both head colour cells as well, although he has no transplanted
        // head.
        EXPECT_EQ(v.head_colors.size(), 2u);
      }
      // Same generator state and arguments, same look.
      Rng again(seed);
      EXPECT_EQ(Characters::villager(again, female, child), v);
    }
  const std::map<std::string, int> expected = {
      {"Rogue_Hooded woman", 7}, {"Mage man", 8}, {"Rogue man", 9}, {"Barbarian man", 9},
      {"Mage boy", 8},           {"Rogue boy", 8}, {"Barbarian boy", 8}};
  for (const auto& [form, n] : expected) {
    SCOPED_TRACE(form);
    // Indexing the map creates an empty entry for a form that never occurred, so a zero count
    // means the form was missed.
    ASSERT_GT(forms[form].count, 0);
    EXPECT_TRUE(forms[form].consistent);
    EXPECT_EQ(forms[form].draws, n);
  }
  // All seven expected forms are known to be present by now, so an equal size rules out any other,
  // such as a "Mage woman".
  EXPECT_EQ(forms.size(), expected.size());
}

TEST(Characters, SoldadoIsraelTakesFiveDraws) {
  Rng rng(42);
  CharacterSpec s;
  EXPECT_EQ(draws_of(rng, [&](Rng& r) { s = Characters::soldado_israel(r); }), 5);
  EXPECT_EQ(s.body, "Barbarian");
  EXPECT_EQ(s.extras, V{"Barbarian_Round_Shield"});
  EXPECT_GE(*s.scale, 0.84f);
  EXPECT_LE(*s.scale, 0.92f);
  // A second generator with the same seed repeats the first two picks. Declarators are evaluated
  // left to right, so the tunic is drawn from CLOTH before the mantle from LEATHER, and swapping
  // them would change both colours.
  Rng replay(42);
  const Color tunic = replay.pick(Characters::CLOTH), mantle = replay.pick(Characters::LEATHER);
  EXPECT_TRUE(same(*s.colors.get({0, 1}), tunic));
  EXPECT_TRUE(same(*s.colors.get({2, 1}), mantle));
}
