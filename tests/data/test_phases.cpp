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
    EXPECT_EQ(p.number, int(i) + 1);
    EXPECT_FALSE(p.heroes.empty());
    EXPECT_FALSE(p.summary.empty());
    EXPECT_FALSE(p.intro.empty());
    EXPECT_FALSE(p.end.quote.empty());
    saves.insert(p.save);
    // A loading quote: a quotation in double quotes, two spaces, an em dash, a space, the reference.
    EXPECT_EQ(p.loading_quote.front(), '"') << p.id;
    EXPECT_NE(p.loading_quote.find("\"  — "), std::string::npos) << p.id;
    EXPECT_NE(p.end.quote.find("\"  — "), std::string::npos) << p.id;
    if (i + 1 < want.size()) {
      EXPECT_EQ(p.end.next, want[i + 1]);
    }
  }
  EXPECT_EQ(saves.size(), 7u);
  EXPECT_TRUE(PhaseData::info("galileia").end.next.empty());
  EXPECT_EQ(PhaseData::info("galileia").title, "Lumarel");
  EXPECT_NE(PhaseData::info("galileia").end.note.find("(J)"), std::string::npos);
}

TEST(PhaseRegistry, FixedFields) {
  const PhaseInfo& eden = PhaseData::info("eden");
  EXPECT_EQ(eden.title, "O Recomeço fora do Éden");
  EXPECT_EQ(eden.save, "fase1_eden.save.json");
  EXPECT_EQ(eden.heroes, (std::vector<std::string>{"adao", "eva"}));
  EXPECT_DOUBLE_EQ(eden.start_time, 12.5);
  EXPECT_EQ(PhaseData::info("davi").ref, "1 Samuel 16 – 2 Samuel 9; Salmos");
  EXPECT_EQ(PhaseData::info("natal").heroes, (std::vector<std::string>{"jose"}));
  EXPECT_DOUBLE_EQ(PhaseData::info("noe").start_time, 8.0);
  EXPECT_EQ(PhaseData::info("galileia").save, "lumarel.save.json");
  EXPECT_EQ(PhaseData::info("galileia").intro_title, "Nazaré da Galileia, por volta do ano 27");
}

TEST(PhaseRegistry, Fallbacks) {
  EXPECT_EQ(PhaseData::info("atlantida").id, "galileia");
  EXPECT_EQ(PhaseData::info("").id, "galileia");
  EXPECT_FALSE(PhaseData::has_phase("atlantida"));
  EXPECT_EQ(PhaseData::hero_name("maria"), "Jesus");
  EXPECT_EQ(PhaseData::hero_name("eva"), "Eva");
  EXPECT_EQ(PhaseData::partner_name("jose"), "");  // maria has no row of her own
  EXPECT_EQ(PhaseData::partner_id("jose"), "maria");
  EXPECT_EQ(PhaseData::partner_name("adao"), "Eva");
  EXPECT_EQ(PhaseData::partner_name("jesus"), "");
  EXPECT_EQ(PhaseData::partner_name("ninguem"), "");
  EXPECT_EQ(PhaseData::partner_name("noe"), "Sem");
}

}  // namespace
