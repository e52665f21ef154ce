/*
 * Pins the registry of phases and heroes that PhaseData serves through static lookups. One test
 * walks the play order and checks that numbers, save names and next links agree with it, and two
 * more compare fixed fields with literal tables. The last covers ids without an entry, where some
 * lookups fall back to a default and others give an empty text. A change to the registry's data
 * therefore has to be matched in these tables.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/phases.h"

namespace {

using namespace lum;

TEST(PhaseRegistry, SevenPhasesInPlayOrder) {
  const std::vector<std::string> want = {"eden", "noe", "abraao", "moises", "davi", "natal", "galileia"};
  EXPECT_EQ(PhaseData::order(), want);
  std::set<std::string> saves;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const PhaseInfo& p = PhaseData::info(want[i]);
    // Numbers count from 1 along the play order: index 0 is "eden" with 1, index 6 is "galileia"
    // with 7.
    EXPECT_EQ(p.number, int(i) + 1);
    EXPECT_FALSE(p.heroes.empty());
    EXPECT_FALSE(p.summary.empty());
    EXPECT_FALSE(p.intro.empty());
    EXPECT_FALSE(p.end.quote.empty());
    // The set drops duplicates, so its size after the loop shows whether two phases share a save
    // file.
    saves.insert(p.save);
    // A loading quote: a quotation in double quotes, two spaces, an em dash, a space, the reference.
    EXPECT_EQ(p.loading_quote.front(), '"') << p.id;
    EXPECT_NE(p.loading_quote.find("\"  — "), std::string::npos) << p.id;
    EXPECT_NE(p.end.quote.find("\"  — "), std::string::npos) << p.id;
    // The last phase has no follower to compare with; its empty next is checked after the loop.
    if (i + 1 < want.size()) {
      EXPECT_EQ(p.end.next, want[i + 1]);
    }
  }
  EXPECT_EQ(saves.size(), 7u);
  EXPECT_TRUE(PhaseData::info("galileia").end.next.empty());
  EXPECT_EQ(PhaseData::info("galileia").title, "Lumarel");
  EXPECT_NE(PhaseData::info("galileia").end.note.find("(J)"), std::string::npos);
}

// The heroes are compared as a whole vector, so their order counts too: "eden" must list "adao"
// before "eva".
TEST(PhaseRegistry, FixedFieldsOfEveryPhase) {
  struct Row {
    const char* id;
    int number;
    const char* title;
    const char* ref;
    const char* save;
    std::vector<std::string> heroes;
    double start_time;
    const char* intro_title;
    const char* end_title;
    const char* next;
  };
  const Row rows[] = {
      {"eden", 1, "O Recomeço fora do Éden", "Gênesis 3", "fase1_eden.save.json", {"adao", "eva"}, 12.5,
       "Fora do Éden", "Fim da Fase 1", "noe"},
      {"noe", 2, "Noé e a Arca", "Gênesis 6–9", "fase2_noe.save.json", {"noe"}, 8.0, "Os dias de Noé",
       "Fim da Fase 2", "abraao"},
      {"abraao", 3, "A Aliança de Abraão", "Gênesis 12–18", "fase3_abraao.save.json", {"abraao"}, 21.0,
       "Harã, na Mesopotâmia", "Fim da Fase 3", "moises"},
      {"moises", 4, "Moisés e a Libertação", "Êxodo 2–40", "fase4_moises.save.json", {"moises"}, 9.5,
       "Madiã, longe do Egito", "Fim da Fase 4", "davi"},
      {"davi", 5, "Davi, o Pastor e Rei", "1 Samuel 16 – 2 Samuel 9; Salmos", "fase5_davi.save.json", {"davi"},
       8.5, "Os campos de Belém", "Fim da Fase 5", "natal"},
      {"natal", 6, "O Nascimento de Jesus", "Lucas 1–2; Mateus 1–2", "fase6_natal.save.json", {"jose"}, 8.0,
       "Nazaré da Galileia", "Fim da Fase 6", "galileia"},
      {"galileia", 7, "Lumarel", "Evangelhos", "lumarel.save.json", {"jesus"}, 7.4,
       "Nazaré da Galileia, por volta do ano 27", "Fim do Capítulo I", ""},
  };
  for (const Row& r : rows) {
    const PhaseInfo& p = PhaseData::info(r.id);
    // An unknown id would get the entry of "galileia" from info(), so this check tells a missing
    // phase from one with wrong fields.
    EXPECT_EQ(p.id, r.id);
    EXPECT_EQ(p.number, r.number) << r.id;
    EXPECT_EQ(p.title, r.title) << r.id;
    EXPECT_EQ(p.ref, r.ref) << r.id;
    EXPECT_EQ(p.save, r.save) << r.id;
    EXPECT_EQ(p.heroes, r.heroes) << r.id;
    EXPECT_DOUBLE_EQ(p.start_time, r.start_time) << r.id;
    EXPECT_EQ(p.intro_title, r.intro_title) << r.id;
    EXPECT_EQ(p.end.title, r.end_title) << r.id;
    EXPECT_EQ(p.end.next, r.next) << r.id;
  }
  // An entry that gives no start hour begins at 8.0.
  EXPECT_DOUBLE_EQ(PhaseInfo{}.start_time, 8.0);
}

// Partner links need not run both ways: "sara" points back to "abraao", but "jonatas", "arao" and
// "maria" are partners without a row of their own.
TEST(PhaseRegistry, Heroes) {
  struct Row {
    const char* id;
    const char* name;
    const char* partner;
    const char* look;
  };
  const Row rows[] = {
      {"jesus", "Jesus", "", "jesus"},      {"adao", "Adão", "eva", "adao"},    {"eva", "Eva", "adao", "eva"},
      {"noe", "Noé", "sem", "noe"},         {"sem", "Sem", "noe", "sem"},       {"abraao", "Abraão", "sara", "abraao"},
      {"sara", "Sara", "abraao", "sara"},   {"moises", "Moisés", "arao", "moises"},
      {"davi", "Davi", "jonatas", "davi"},  {"jose", "José", "maria", "jose"},
  };
  // Equal sizes, together with finding each of the distinct ids below, mean that the registry
  // holds no hero beyond this table.
  ASSERT_EQ(PhaseData::heroes().size(), std::size(rows));
  for (const Row& r : rows) {
    const HeroEntry* h = PhaseData::hero(r.id);
    // hero() gives null for an id without a row, so the test must stop here before h is used.
    ASSERT_NE(h, nullptr) << r.id;
    EXPECT_EQ(h->name, r.name);
    EXPECT_EQ(h->partner, r.partner) << r.id;
    EXPECT_EQ(PhaseData::hero_look(r.id), r.look);
  }
  // Any other id wears the look of jesus.
  EXPECT_EQ(PhaseData::hero_look("maria"), "jesus");
  EXPECT_EQ(PhaseData::hero_look(""), "jesus");
}

// info() never signals an unknown id, it answers with "galileia"; has_phase() is the call that
// tells the two apart. Names behave differently: hero_name() falls back to "Jesus", while
// partner_name() gives an empty text.
TEST(PhaseRegistry, Fallbacks) {
  EXPECT_EQ(PhaseData::info("atlantida").id, "galileia");
  EXPECT_EQ(PhaseData::info("").id, "galileia");
  EXPECT_FALSE(PhaseData::has_phase("atlantida"));
  EXPECT_EQ(PhaseData::hero_name("maria"), "Jesus");
  EXPECT_EQ(PhaseData::hero_name("eva"), "Eva");
  EXPECT_EQ(PhaseData::partner_name("jose"), "");  // maria has no row of her own
  // The id comes from the row of "jose" itself, so it is there even though the name lookup above
  // finds nothing.
  EXPECT_EQ(PhaseData::partner_id("jose"), "maria");
  EXPECT_EQ(PhaseData::partner_name("adao"), "Eva");
  EXPECT_EQ(PhaseData::partner_name("jesus"), "");
  EXPECT_EQ(PhaseData::partner_name("ninguem"), "");
  // The name is looked up through the partner's own row: "noe" leads to "sem", whose name is
  // "Sem".
  EXPECT_EQ(PhaseData::partner_name("noe"), "Sem");
}

}  // namespace
