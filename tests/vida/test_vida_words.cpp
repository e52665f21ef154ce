// The life layer's templated texts agree with every name they fill in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vida/vida_check.h"
#include "vida/vida_words.h"

namespace {

using namespace lum;
namespace VD = VidaData;

// Each issue ends with a newline, so the tests can search the whole report with find() and print
// it in full when an expected message is absent.
std::string joined(const std::vector<ContentIssue>& issues) {
  std::string s;
  for (const ContentIssue& i : issues) s += format_issue(i) + "\n";
  return s;
}

TEST(VidaWords, CountsOfEveryItem) {
  struct Row {
    const char* id;
    const char* one;    // a count of 1
    const char* three;  // a count of 3
  };
  const Row rows[] = {
      {"semente_trigo", "1 semente de trigo", "3 sementes de trigo"},
      {"semente_cevada", "1 semente de cevada", "3 sementes de cevada"},
      {"semente_lentilha", "1 semente de lentilha", "3 sementes de lentilha"},
      {"muda_videira", "1 muda de videira", "3 mudas de videira"},
      {"muda_figueira", "1 muda de figueira", "3 mudas de figueira"},
      {"enxada", "1 enxada", "3 enxadas"},
      {"cantaro", "1 cântaro de água", "3 cântaros de água"},
      {"machado", "1 machado", "3 machados"},
      {"rede_pesca", "1 rede de pesca", "3 redes de pesca"},
      {"rede_caca", "1 rede de caça", "3 redes de caça"},
      {"madeira", "1 madeira", "3 madeiras"},
      {"pedra", "1 pedra", "3 pedras"},
      {"palha", "1 palha", "3 palhas"},
      {"tijolo", "1 tijolo de barro", "3 tijolos de barro"},
      {"tecido", "1 pano de lã", "3 panos de lã"},
      {"trigo", "1 trigo", "3 trigos"},
      {"cevada", "1 cevada", "3 cevadas"},
      {"lentilha", "1 lentilha", "3 lentilhas"},
      {"uva", "1 uva", "3 uvas"},
      {"figo", "1 figo", "3 figos"},
      {"peixe", "1 peixe", "3 peixes"},
      {"codorna", "1 codorna", "3 codornas"},
      {"pao", "1 pão", "3 pães"},
      {"peixe_assado", "1 peixe assado", "3 peixes assados"},
      {"codorna_assada", "1 codorna assada", "3 codornas assadas"},
  };
  // ASSERT stops the test here, because the loop uses one index for both tables and would read
  // past the shorter one. It also makes an item added without a row here fail at once.
  ASSERT_EQ(std::size(rows), VD::ITEMS.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(VD::ITEMS[i].id, r.id) << "every item, in table order";
    EXPECT_EQ(item_counted(1, r.id), r.one);
    EXPECT_EQ(item_counted(3, r.id), r.three);
  }
  // Zero takes the plural form: 0 gives "tijolos", as 3 does, and only a count of 1 gives the
  // singular.
  EXPECT_EQ(item_counted(0, "tijolo"), "0 tijolos de barro");
  // counted() also accepts the two forms directly, for words that are not items.
  EXPECT_EQ(counted(1, "acerto", "acertos"), "1 acerto");
  // The verb and the noun each choose their form from a count, so a caller must hand both the same
  // number: 1 gives "Falta" with "madeira", 2 gives "Faltam" with "madeiras".
  EXPECT_EQ(std::string(faltar(1)) + " " + item_counted(1, "madeira"), "Falta 1 madeira");
  EXPECT_EQ(std::string(faltar(2)) + " " + item_counted(2, "madeira"), "Faltam 2 madeiras");
}

// "%s está maduro", "pronto para colher", "%d%% crescido" and what a harvest gathers.
TEST(VidaWords, EveryCropAgrees) {
  struct Row {
    const char* id;
    const char* ripe;
    const char* grown;
    const char* planted;  // the seed planted
  };
  const Row rows[] = {
      {"trigo", "Trigo está maduro, pronto", "crescido", "sementes de trigo"},
      {"cevada", "Cevada está madura, pronta", "crescida", "sementes de cevada"},
      {"lentilha", "Lentilha está madura, pronta", "crescida", "sementes de lentilha"},
      {"videira", "Videira está madura, pronta", "crescida", "uma muda de videira"},
      {"figueira", "Figueira está madura, pronta", "crescida", "uma muda de figueira"},
  };
  ASSERT_EQ(std::size(rows), VD::CROPS.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const VD::CropDef& c = VD::CROPS[i];
    EXPECT_EQ(c.id, r.id);
    // This one lookup drives the verb and each adjective below, so a wrong gender in the crop's
    // entry shows up in several texts at once.
    const VidaWord w = crop_word(c.id);
    // The adjectives go in as masculine singular and come out agreeing with the word. For "cevada"
    // the parts are "Cevada", "está", "madura" and "pronta", which join to "Cevada está madura,
    // pronta".
    EXPECT_EQ(std::string(c.name) + " " + estar(w) + " " + agreed("maduro", w) + ", " + agreed("pronto", w), r.ripe);
    EXPECT_EQ(agreed("crescido", w), r.grown);
    // A crop does not name its seed; the link runs from the item's crop field. Seeds spoken of in
    // the plural take no article ("sementes de trigo"), while a single cutting takes one ("uma
    // muda de videira").
    for (const VD::ItemDef& seed : VD::ITEMS) {
      if (seed.crop != c.id) continue;
      EXPECT_EQ(with_article(item_word(seed.id), seed.name), r.planted);
    }
  }
}

TEST(VidaWords, EveryStructureAgreesWhenDismantled) {
  struct Row {
    const char* type;
    const char* text;
  };
  const Row rows[] = {
      {"canteiro", "Canteiro (horta) desmontado"}, {"cerca", "Cerca de madeira desmontada"},
      {"fogueira", "Fogueira desmontada"},         {"forno", "Forno de barro desmontado"},
      {"poco", "Poço desmontado"},                 {"tenda", "Tenda de pano desmontada"},
      {"casa", "Casa de barro desmontada"},        {"altar", "Altar de pedras desmontado"},
  };
  ASSERT_EQ(std::size(rows), VD::STRUCTURES.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const VD::StructureDef& s = VD::STRUCTURES[i];
    EXPECT_EQ(s.type, rows[i].type);
    // Agreement comes from the word stored for the type, not from the end of the displayed name.
    // "Canteiro (horta)" therefore gives "desmontado" although "horta" is feminine, and "Altar de
    // pedras" stays masculine singular.
    EXPECT_EQ(std::string(s.name) + " " + agreed("desmontado", structure_word(s.type)), rows[i].text);
  }
}

TEST(VidaWords, VisitorsAreSpokenOfByTheirLook) {
  // Counts the female visitors met, so that the check after the loops can prove the "ela" case was
  // really exercised and the test did not pass on men alone.
  int women = 0;
  for (const auto& [phase, row] : vida_tables().people)
    for (const VidaPerson& v : row.visitors) {
      const bool woman = v.spec == "mulher" || v.spec == "menina";
      women += woman;
      // STREQ compares the characters; a plain EXPECT_EQ on two C strings would compare their
      // addresses.
      EXPECT_STREQ(pronoun_for_look(v.spec), woman ? "ela" : "ele") << v.name;
    }
  EXPECT_GT(women, 0);
  // A look outside the two female ones falls to "ele", including one that is not a person's.
  EXPECT_STREQ(pronoun_for_look("anjo"), "ele");
}

// A hand-edited table: the broken entry is reported and its name serves in its place;
// the checker names the missing word, the stray one and a form that is not the name.
TEST(VidaWords, BrokenWordsAreReportedAndFallBackToTheName) {
  // Each entry is wrong in its own way: "tijolo" has an invalid gender, "pedra" is well formed but
  // is another word than the item's name, and "ouro" matches no item. CROPS is empty, and
  // STRUCTURES is a number where an object belongs.
  const OrderedJson doc = OrderedJson::parse(R"({"WORDS": {
    "ITEMS": {"tijolo": {"gender": "x", "number": "sg", "one": "tijolo", "many": "tijolos"},
              "pedra": {"gender": "f", "number": "sg", "one": "rocha", "many": "rochas"},
              "ouro": {"gender": "m", "number": "sg", "one": "ouro", "many": "ouros"}},
    "CROPS": {}, "STRUCTURES": 3}})");
  // Reading does not stop at the first bad entry. It returns the usable tables together with the
  // issues, so both can be examined below.
  VidaTablesLoad load = read_vida_tables(doc, "t.json");
  const std::string read = joined(load.issues);
  EXPECT_NE(read.find("WORDS.ITEMS.tijolo: 'gender' is not \"m\" or \"f\""), std::string::npos) << read;
  EXPECT_NE(read.find("WORDS.STRUCTURES"), std::string::npos) << read;
  const VidaTables& t = load.tables;
  // One bad field drops the whole entry, even though its number and both forms were readable.
  EXPECT_FALSE(t.item_words.contains("tijolo"));
  // With no word to inflect, the item's name is used unchanged for any count, so 4 gives "4 tijolo
  // de barro" and not a plural.
  EXPECT_EQ(counted(4, item_word("tijolo", t)), "4 tijolo de barro");
  // Without a stored word the adjective keeps the masculine form it was given. With the full
  // tables "casa" gives "desmontada".
  EXPECT_EQ(agreed("desmontado", structure_word("casa", t)), "desmontado");
  // The reader looks at the shape of an entry, not at its meaning, so "rocha" is accepted and used
  // here. Only the checker below compares it with the item's name.
  EXPECT_EQ(counted(2, item_word("pedra", t)), "2 rochas");

  // The checker works on the tables as they were read, so an entry the reader dropped appears here
  // as a missing word: "tijolo" is reported in both stages, for different reasons.
  const std::string checked = joined(check_vida_tables(t, "t.json"));
  EXPECT_NE(checked.find("WORDS.ITEMS: has no word for 'tijolo'"), std::string::npos) << checked;
  EXPECT_NE(checked.find("WORDS.CROPS: has no word for 'videira'"), std::string::npos) << checked;
  EXPECT_NE(checked.find("WORDS.ITEMS: names 'ouro', which is not in the fixed tables"), std::string::npos) << checked;
  EXPECT_NE(checked.find("WORDS.ITEMS.pedra: the 'one' form is not the name 'Pedra' in lower case"), std::string::npos)
      << checked;
}

}  // namespace
