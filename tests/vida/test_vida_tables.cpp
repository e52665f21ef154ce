/*
 * Pins the life layer's numbers and proves that its tables agree: an id named in one table has to
 * resolve in another, through lookups such as VD::crop that give null for an unknown id. A second
 * group reads people and prayers from the content folder with load_vida_tables, then passes the
 * result to check_vida_tables. Reading and checking both return lists of issues, so bad data shows
 * up as printed failures and not as an exception. No fixture is used, but the tests on game data
 * need the content folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "vida/vida_check.h"
#include "vida/vida_tables.h"

namespace {

using namespace lum;

TEST(VidaData, ScalarsAndThresholds) {
  EXPECT_EQ(VD::START_COINS, 10);
  EXPECT_EQ(VD::QUIZ_ROUND, 3);
  EXPECT_EQ(VD::QUIZ_PERFECT_BONUS, 5);
  EXPECT_EQ(VD::LEVEL_2_AT, 12);
  EXPECT_EQ(VD::LEVEL_3_AT, 40);
  // Arguments with no reward of their own still get an answer: 0 and 4 both pay 5, while 2 pays 8.
  EXPECT_EQ(VD::quiz_reward(2), 8);
  EXPECT_EQ(VD::quiz_reward(0), 5);
  EXPECT_EQ(VD::quiz_reward(4), 5);
}

TEST(VidaData, EverySeedGrowsACropAndOnlySeedsDo) {
  int seeds = 0;
  for (const VD::ItemDef& i : VD::ITEMS) {
    SCOPED_TRACE(std::string(i.id));
    if (i.kind == "semente") {
      ++seeds;
      EXPECT_NE(VD::crop(i.crop), nullptr);
    } else {
      EXPECT_TRUE(i.crop.empty());
    }
  }
  // The total keeps the loop from passing on a table that has lost its seeds.
  EXPECT_EQ(seeds, 5);
}

TEST(VidaData, EveryYieldCostAndRecipeNamesAnItem) {
  for (const VD::CropDef& c : VD::CROPS) {
    EXPECT_GT(c.yield.size, 0u) << c.id;
    for (const VD::ItemCount& y : c.yield) EXPECT_NE(VD::item(y.id), nullptr) << c.id << " yields " << y.id;
  }
  for (const VD::StructureDef& s : VD::STRUCTURES) {
    EXPECT_GT(s.cost.size, 0u) << s.type;
    for (const VD::ItemCount& k : s.cost) {
      EXPECT_NE(VD::item(k.id), nullptr) << s.type << " costs " << k.id;
      EXPECT_GT(k.count, 0) << s.type;
    }
  }
  for (const VD::CookRecipe& r : VD::COOK) {
    EXPECT_NE(VD::item(r.source), nullptr) << r.source;
    EXPECT_NE(VD::item(r.output), nullptr) << r.output;
  }
  // The library's own check of these tables has to agree with the loops above and report nothing.
  EXPECT_TRUE(check_vida_constants().empty());
}

TEST(VidaData, ShopSellsPricedItemsAndNoFood) {
  std::set<std::string_view> offered;
  for (const VD::ShopTab& tab : VD::SHOP_TABS)
    for (std::string_view id : tab.items) {
      const VD::ItemDef* i = VD::item(id);
      ASSERT_NE(i, nullptr) << id;
      EXPECT_GT(i->buy, 0) << id;
      EXPECT_NE(i->kind, "alimento") << id;
      // insert reports false when the id is already there; the set spans all tabs, so an item
      // offered in two different tabs is caught too.
      EXPECT_TRUE(offered.insert(id).second) << id << " offered twice";
    }
  EXPECT_EQ(offered.size(), 15u);
}

TEST(VidaData, BuildOrderIsAPermutationOfTheStructures) {
  std::vector<std::string_view> order(VD::BUILD_ORDER.begin(), VD::BUILD_ORDER.end());
  std::vector<std::string_view> types;
  for (const VD::StructureDef& s : VD::STRUCTURES) types.push_back(s.type);
  // The form with both end iterators also compares lengths, so a structure missing from the order
  // fails.
  EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), types.begin(), types.end()));
  std::sort(order.begin(), order.end());
  // Sorting puts equal types side by side. This catches a type doubled in both lists, which would
  // still count as a permutation.
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
}

TEST(VidaData, CropsRegrowOnlyForVineAndFig) {
  struct Case {
    const char* crop;
    double regrow;
  };
  // A negative value here only marks a crop that does not regrow; the number stored for it in the
  // table is not compared.
  const Case cases[] = {{"trigo", -1.0}, {"cevada", -1.0}, {"lentilha", -1.0}, {"videira", 0.45}, {"figueira", 0.5}};
  for (const Case& c : cases) {
    const VD::CropDef* row = VD::crop(c.crop);
    ASSERT_NE(row, nullptr) << c.crop;
    EXPECT_EQ(row->regrows(), c.regrow >= 0.0) << c.crop;
    if (c.regrow >= 0.0) {
      EXPECT_DOUBLE_EQ(row->regrow, c.regrow) << c.crop;
    }
  }
  EXPECT_EQ(VD::crop("milho"), nullptr);
}

TEST(VidaData, BreadTakesThreeGrainsAndRoastingOne) {
  struct Case {
    const char* action;
    const char* source;
    int count;
    const char* output;
  };
  const Case cases[] = {{"pao", "trigo", 3, "pao"},
                        {"pao", "cevada", 3, "pao"},
                        {"assar", "peixe", 1, "peixe_assado"},
                        {"assar", "codorna", 1, "codorna_assada"}};
  for (const Case& c : cases) {
    // Action and source are needed together, since bread can be made from two grains.
    const auto it = std::find_if(VD::COOK.begin(), VD::COOK.end(),
                                 [&](const VD::CookRecipe& r) { return r.action == c.action && r.source == c.source; });
    ASSERT_NE(it, VD::COOK.end()) << c.source;
    EXPECT_EQ(it->count, c.count);
    EXPECT_EQ(it->output, c.output);
  }
}

TEST(VidaTables, GameTablesReadCleanAndCheckClean) {
  const std::filesystem::path file = content_root() / kVidaFolder / kVidaTablesFile;
  VidaTablesLoad load = load_vida_tables(file);
  // ADD_FAILURE does not stop the test, so one run prints every issue in the file.
  for (const ContentIssue& i : load.issues) ADD_FAILURE() << format_issue(i);
  for (const ContentIssue& i : check_vida_tables(load.tables, file.string())) ADD_FAILURE() << format_issue(i);
  const VidaTables& t = load.tables;
  EXPECT_EQ(t.people.keys(),
            (std::vector<std::string>{"eden", "noe", "abraao", "moises", "davi", "natal", "galileia"}));
  for (const auto& [phase, row] : t.people) {
    SCOPED_TRACE(phase);
    EXPECT_FALSE(row.visitors.empty());
    for (const VidaPerson& v : row.visitors)
      for (const std::string& c : v.cats) EXPECT_TRUE(VD::is_category(c)) << c;
    EXPECT_TRUE(row.fixed.cats.empty());
  }
  EXPECT_TRUE(t.people.find("eden")->merchant.spec.empty());  // an unattended stall
  ASSERT_EQ(t.prayers.size(), 6u);
  EXPECT_EQ(t.prayers[1].title, "Pai-Nosso");
  EXPECT_NE(t.prayers[1].text.find("O pão nosso de cada dia nos dai hoje"), std::string::npos);
}

TEST(VidaTables, PhaseWithoutRowGetsGalileeCharacters) {
  const VidaTables& t = vida_tables();
  const PhasePeople* galileia = t.people.find("galileia");
  ASSERT_NE(galileia, nullptr);
  // Compares addresses: the fallback must be Galilee's own row, not a copy or a null.
  EXPECT_EQ(t.people_for("desconhecida"), galileia);
  EXPECT_EQ(t.people_for(""), galileia);
  EXPECT_EQ(t.people_for("noe")->merchant.name, "Mercador Jubal");
}

TEST(VidaTables, MalformedTablesAreReportedNotThrown) {
  // Each value has a wrong shape: a number for the merchant and for a visitor, a string for the
  // greeting, a prayer without text.
  const OrderedJson doc = OrderedJson::parse(R"({"PEOPLE": {"eden": {"merchant": 3, "visitors": [1]}},
    "VISITOR_HELLO": "oi", "PRAYERS": [{"title": "Ave-Maria"}]})");
  VidaTablesLoad load = read_vida_tables(doc, "t.json");
  EXPECT_FALSE(load.issues.empty());
  // What can be kept is kept: the row for eden stays with no visitors, and the incomplete prayer
  // stays for check_vida_tables to report.
  ASSERT_EQ(load.tables.people.size(), 1u);
  EXPECT_TRUE(load.tables.people.find("eden")->visitors.empty());
  EXPECT_TRUE(load.tables.visitor_hello.empty());
  ASSERT_EQ(load.tables.prayers.size(), 1u);
  EXPECT_FALSE(check_vida_tables(load.tables, "t.json").empty());
  // An array at the top level has no keys to read, and must also end in an issue.
  EXPECT_FALSE(read_vida_tables(OrderedJson::array(), "t.json").issues.empty());
}

}  // namespace
