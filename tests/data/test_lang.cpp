/*
 * Feeds short texts to parse_condition, parse_effect and parse_int and compares the parsed fields.
 * A condition is split at "&" into parts, while an effect is parsed whole. In both, malformed text
 * still yields a result with well_formed false, so the tables can hold good and bad rows side by
 * side. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "data/lang.h"

namespace {

using namespace lum;

struct CondCase {
  const char* text;
  bool well_formed;
};

TEST(ConditionSyntax, WellFormedAndMalformedParts) {
  const CondCase cases[] = {
      {"always", true},
      {"never", true},
      {"flag:fogo", true},
      {"!flag:fogo", true},
      {"  active:abrigo  ", true},
      {"stage:rei:2", true},
      {"stage_ge:nazare:-1", true},
      {"need:abrigo:coletar:madeira", true},
      {"started:a", true},
      {"done:a", true},
      {"flag:visited:lago", false},  // the name would be cut at the colon
      {"stage:rei", false},
      {"stage:rei:dois", false},
      {"stage::2", false},
      {"need:abrigo", false},
      {"need:abrigo:", false},
      {"active:", false},
      {"quando:x", false},
      {"", false},
      {"always:x", false},
  };
  // Each row is judged on its own as parts[1]; for the empty text the parser sees "always&", which
  // must still give two parts.
  for (const CondCase& c : cases) {
    // Wrap in a second part so that an empty text is an empty part, not a blank condition.
    const std::vector<CondPart> parts = parse_condition(std::string("always&") + c.text);
    // The assertion ends the test before parts[1] is read from a shorter vector.
    ASSERT_EQ(parts.size(), 2u) << c.text;
    EXPECT_EQ(parts[1].well_formed, c.well_formed) << c.text << ": " << parts[1].problem;
  }
}

// The name of a need ends at the second colon and the event takes all the rest, so
// "coletar:madeira" stays in one piece.
TEST(ConditionSyntax, NeedKeepsColonsOfTheEventAndNegationIsOneCharacter) {
  auto parts = parse_condition("need:abrigo:coletar:madeira & ! flag:x");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].kind, CondKind::Need);
  EXPECT_EQ(parts[0].name, "abrigo");
  EXPECT_EQ(parts[0].event, "coletar:madeira");
  // Nothing after "!" is trimmed: " flag" is an unknown kind.
  EXPECT_TRUE(parts[1].negate);
  EXPECT_EQ(parts[1].kind, CondKind::Other);
  EXPECT_TRUE(parse_condition("   ").empty());
  EXPECT_EQ(parse_condition("a&&b").size(), 3u);
}

struct EffectCase {
  const char* text;
  EffectKind kind;
  const char* name;
  const char* arg;
  bool well_formed;
};

// Unlike a flag condition, a flag effect keeps colons in its name: "visited:lago" is well formed
// here. An action splits once more, so "follow:a:b" gives the name "follow" and the arg "a:b".
TEST(EffectSyntax, Table) {
  const EffectCase cases[] = {
      {"virtue:fe:2", EffectKind::Virtue, "fe", "", true},
      {"virtue:compaixao:-1", EffectKind::Virtue, "compaixao", "", true},
      {"virtue:fe", EffectKind::Virtue, "fe", "", false},
      {"virtue:coragem:1", EffectKind::Virtue, "coragem", "", false},
      {"flag:visited:lago", EffectKind::Flag, "visited:lago", "", true},
      {"unflag:fogo", EffectKind::Unflag, "fogo", "", true},
      {"teach:amor", EffectKind::Teach, "amor", "", true},
      {"start:poco", EffectKind::Start, "poco", "", true},
      {"event:talk:tiago", EffectKind::Event, "talk:tiago", "", true},
      {"action:sonho:on", EffectKind::Action, "sonho", "on", true},
      {"action:follow:a:b", EffectKind::Action, "follow", "a:b", true},
      {"action:chapter_end", EffectKind::Action, "chapter_end", "", true},
      {"notify:Olá: mundo", EffectKind::Notify, "Olá: mundo", "", true},
      {"flag:", EffectKind::Flag, "", "", false},
      {"explodir", EffectKind::Other, "", "", false},
  };
  for (const EffectCase& c : cases) {
    const Effect e = parse_effect(c.text);
    EXPECT_EQ(e.kind, c.kind) << c.text;
    EXPECT_EQ(e.name, c.name) << c.text;
    EXPECT_EQ(e.arg, c.arg) << c.text;
    EXPECT_EQ(e.well_formed, c.well_formed) << c.text;
  }
  // The amount is no column of the table, so it is checked here.
  EXPECT_EQ(parse_effect("virtue:fe:2").amount, 2);
}

TEST(LangHelpers, ParseIntIsStrict) {
  EXPECT_EQ(parse_int("12"), 12);
  EXPECT_EQ(parse_int("-3"), -3);
  EXPECT_EQ(parse_int("+4"), 4);
  EXPECT_FALSE(parse_int("1x"));
  EXPECT_FALSE(parse_int(""));
  // The value is above 2147483647, the limit of a 32-bit int, and must be refused, not clamped or
  // wrapped.
  EXPECT_FALSE(parse_int("99999999999"));
}

}  // namespace
