/*
 * Checks the JSON helpers from text to value and back, in memory and on disk. The parse and load
 * functions return an empty optional on failure, so results are asserted before they are
 * dereferenced. Expected values come from exact dump text or, for the ordered reader, from the
 * library's own parse of the same input.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/json.h"
#include "scratch_dir.h"

namespace {

TEST(Json, SaveDumpIsSortedTwoSpaceWithoutTrailingNewline) {
  // Keys are out of order at both depths, b before a and z before y, so sorting only the outer
  // object would fail.
  auto j = lum::parse_json(R"({"b": 1, "a": [true, null], "c": {"z": "é", "y": 2.5}})");
  ASSERT_TRUE(j);
  EXPECT_EQ(lum::dump_json(*j),
            "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1,\n  \"c\": {\n    \"y\": 2.5,\n    \"z\": \"é\"\n  }\n}");
}

TEST(Json, ContentKeepsWrittenOrder) {
  auto j = lum::parse_ordered_json(R"({"zeta": 1, "alfa": 2, "meio": 3})");
  ASSERT_TRUE(j);
  std::string keys;
  for (auto it = j->begin(); it != j->end(); ++it) keys += it.key() + ",";
  EXPECT_EQ(keys, "zeta,alfa,meio,");
}

// The ordered reader builds what the library's own ordered parse builds, keys in written
// order, a key written twice in its first place with its last value, and names each repeat.
TEST(Json, OrderedReadMatchesTheLibrary) {
  // The second case must give a=3, b=2. The two long numbers are the largest unsigned and the
  // lowest signed 64-bit integers.
  const char* cases[] = {
      R"({"zeta": 1, "alfa": {"b": [1, {"c": null, "a": true}], "a": -2.5e3}, "meio": []})",
      R"({"a": 1, "b": 2, "a": 3})",
      R"({"a": {"x": 1, "y": [1]}, "b": 0, "a": "texto"})",
      R"({"a": [], "a": {"z": 1, "z": {}}})",
      R"([{"b": 1, "a": 2}, {}, [[], {"é": "ção"}], 18446744073709551615, -9223372036854775808])",
      R"("só um texto")",
      "17",
      "{}",
  };
  for (const char* text : cases) {
    const std::optional<lum::OrderedJson> ours = lum::parse_ordered_json(text);
    ASSERT_TRUE(ours) << text;
    const lum::OrderedJson theirs = lum::OrderedJson::parse(text);
    EXPECT_EQ(*ours, theirs) << text;
    EXPECT_EQ(lum::dump_json(*ours), lum::dump_json(theirs)) << text;
  }
  std::vector<lum::JsonDuplicateKey> dups;
  // Repeats are listed in reading order. The x inside a and the outer x are separate keys, and k
  // has an empty parent because its object sits in a list.
  ASSERT_TRUE(lum::parse_ordered_json(R"({"a": {"x": 1, "x": 2}, "x": 3, "l": [{"k": 1, "k": 2}], "x": 4})", dups));
  ASSERT_EQ(dups.size(), 3u);
  EXPECT_EQ(dups[0].parent + "/" + dups[0].key, "a/x");
  EXPECT_EQ(dups[1].parent + "/" + dups[1].key, "/k");
  EXPECT_EQ(dups[2].parent + "/" + dups[2].key, "/x");
}

TEST(Json, BadInputGivesNothingAndNeverThrows) {
  const char* cases[] = {"", "{", "{\"a\": }", "[1, 2,]", "nul", "\"unterminated", "1e99999", "{\"a\":1} trailing",
                         "\xff\xfe{}"};
  for (const char* c : cases) {
    EXPECT_FALSE(lum::parse_json(c)) << c;
    EXPECT_FALSE(lum::parse_ordered_json(c)) << c;
  }
  std::string deep(200000, '[');
  EXPECT_FALSE(lum::parse_json(deep));
  deep += std::string(200000, ']');
  // The temporary result is destroyed here too, so freeing 200000 nested lists must not exhaust
  // the stack either.
  EXPECT_TRUE(lum::parse_json(deep));  // deep but valid: parsed without running out of stack
}

TEST(Json, InvalidUtf8InAStringDumpsWithoutThrowing) {
  // The literal is split because "\xffb" would take the b as another hex digit.
  lum::Json j = {{"nome", std::string("a\xff" "b")}};
  // The single bad byte becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(lum::dump_json(j), "{\n  \"nome\": \"a\xef\xbf\xbd" "b\"\n}");
}

TEST(Json, FilesRoundTrip) {
  auto dir = lum_test::scratch_dir();
  lum::Json j = {{"fase", "galileia"}, {"virtudes", {{"fe", 3}}}};
  ASSERT_TRUE(lum::save_json(dir / "s.json", j));
  EXPECT_EQ(lum::load_json(dir / "s.json"), j);
  EXPECT_FALSE(lum::load_json(dir / "missing.json"));
  lum::write_file_atomic(dir / "bad.json", "{\"fase\": ");
  EXPECT_FALSE(lum::load_json(dir / "bad.json"));
}

}  // namespace
