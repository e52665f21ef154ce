/*
 * Drives ConfigFile through its text form and through files on disk. Most tests decode a literal
 * text, or fill a config with set_value, then look at it through sections(), keys() and the typed
 * getters. The encoded text is the yardstick for whole objects: two configs count as the same when
 * encode() gives the same text. sample() supplies the content for the round trip, the random
 * damage and the save test, so a change to it reaches all three. Tests that touch the disk take
 * their folder from scratch_dir(), which empties it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "scratch_dir.h"

namespace {

using lum::ConfigFile;

// The unnamed stream closes at the end of the statement, so the bytes are in the file before the
// next statement reads it. Binary mode keeps line ends as given.
void write_plain(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Mixes plain values with awkward ones: empty text, empty lists and maps, both ends of int64_t,
// text with quotes and control characters. RoundTripOfEveryType spells out the section names in
// this order, so a new section must be added there too.
ConfigFile sample() {
  ConfigFile c;
  c.set_value("controles", "andar_com_clique", true);
  c.set_value("controles", "correr_sempre", false);
  c.set_value("controles", "sensibilidade_mouse", 0.0028);
  c.set_value("controles", "tamanho_botoes", 1.0);
  // The space after \x7f is needed: a hex escape takes every hex digit that follows, and the f of
  // "fim" is one.
  c.set_value("grafico", "qualidade", std::string("média \"alta\" \\ \n\t\x01\x7f fim"));
  c.set_value("progresso", "ultima_fase", std::string());
  c.set_value("progresso", "fases_concluidas", ConfigFile::StringList{"eden", "noe", ""});
  c.set_value("quiz", "acertos", int64_t{-42});
  // The lowest int64_t has a magnitude one above the highest, so a reader that parses the digits
  // first and negates afterwards would overflow here.
  c.set_value("quiz", "grande", std::numeric_limits<int64_t>::min());
  c.set_value("quiz", "acertadas", ConfigFile::IntList{3, 17, std::numeric_limits<int64_t>::max()});
  c.set_value("quiz", "por_tema", ConfigFile::IntMap{{"Gênesis", 4}, {"Êxodo \"x\"", -1}});
  c.set_value("quiz", "vazio", ConfigFile::IntMap{});
  c.set_value("quiz", "inteiros_vazios", ConfigFile::IntList{});
  return c;
}

TEST(ConfigFile, RoundTripOfEveryType) {
  ConfigFile c = sample();
  ConfigFile d = ConfigFile::decode(c.encode());
  EXPECT_EQ(d.sections(), (std::vector<std::string>{"controles", "grafico", "progresso", "quiz"}));
  EXPECT_EQ(d.keys("controles"), c.keys("controles"));
  EXPECT_EQ(d.keys("quiz"), c.keys("quiz"));
  // Walks the keys of c, so a key that only d holds would slip past this loop; comparing the
  // encoded texts at the end catches it.
  for (const std::string& s : c.sections())
    for (const std::string& k : c.keys(s)) EXPECT_EQ(d.get_value(s, k), c.get_value(s, k)) << s << "/" << k;
  // The typed reads see the same values.
  EXPECT_TRUE(d.get_bool("controles", "andar_com_clique"));
  EXPECT_EQ(d.get_real("controles", "sensibilidade_mouse"), 0.0028);
  EXPECT_EQ(d.get_string("grafico", "qualidade"), "média \"alta\" \\ \n\t\x01\x7f fim");
  EXPECT_EQ(d.get_int("quiz", "grande"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(d.get_int_map("quiz", "por_tema").at("Êxodo \"x\""), -1);
  // Encoding again gives the same text.
  EXPECT_EQ(d.encode(), c.encode());
}

TEST(ConfigFile, RealsReadBackAsRealsExactly) {
  // 1.0 and 100.0 could be mistaken for whole numbers, 5e-324 is the smallest double above zero,
  // and the last one lies beyond 2^53, where doubles no longer hold every integer: it is stored as
  // 123456789012345680.
  const double cases[] = {1.0, -0.0, 100.0, 0.1, 1.0 / 3.0, 1e300, 5e-324, -2.5e-10, 123456789012345678.0};
  for (double v : cases) {
    ConfigFile c;
    c.set_value("s", "k", v);
    ConfigFile d = ConfigFile::decode(c.encode());
    auto got = d.get_value("s", "k");
    // Asks for the stored type through get_value because get_real also accepts a whole number, and
    // so would hide a 1.0 that came back as the integer 1.
    ASSERT_TRUE(got && std::holds_alternative<double>(*got)) << c.encode();
    EXPECT_EQ(std::get<double>(*got), v);
    // -0.0 compares equal to 0.0, so a lost sign shows only in the sign bit.
    EXPECT_EQ(std::signbit(std::get<double>(*got)), std::signbit(v));
  }
  ConfigFile c;
  EXPECT_FALSE(c.set_value("s", "k", std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(c.set_value("s", "k", std::nan("")));
  // A refused value must leave no entry behind, not even an empty one.
  EXPECT_FALSE(c.has_key("s", "k"));
}

TEST(ConfigFile, EncodedTextIsReadable) {
  ConfigFile c;
  c.set_value("a", "b", true);
  c.set_value("a", "n", int64_t{7});
  c.set_value("a", "r", 2.0);
  c.set_value("z", "l", ConfigFile::IntList{1, 2, 3});
  c.set_value("z", "s", ConfigFile::StringList{"a", "b"});
  c.set_value("z", "m", ConfigFile::IntMap{{"a", 1}, {"b", 2}});
  // Pins the layout to the character: a real keeps its ".0", one blank line stands between
  // sections, and none follows the last.
  EXPECT_EQ(c.encode(),
            "[a]\nb=true\nn=7\nr=2.0\n\n[z]\nl=[1, 2, 3]\ns=[\"a\", \"b\"]\nm={\"a\": 1, \"b\": 2}\n");
}

TEST(ConfigFile, DamagedLinesReadAsAbsentAndKeepTheGoodOnes) {
  // Adjacent literals join before any + runs. The zero byte comes in as its own std::string
  // because a literal converted to a string stops at its first zero.
  std::string text =
      "[s]\n"
      "good1=1\n"
      "unterminated=\"abc\n"
      "bad_escape=\"a\\qb\"\n"
      "short_unicode=\"\\u12\"\n"
      "surrogate=\"\\ud800\"\n"
      "too_big=9223372036854775808\n"
      "too_small=-9223372036854775809\n"
      "real_overflow=1e400\n"
      "not_finite=inf\n"
      "nan=nan\n"
      "hex=0x10\n"
      "plus=+5\n"
      "expression=1+1\n"
      "call=OS.execute(\"rm\")\n"
      "bare_word=hello\n"
      "no equals sign here\n"
      "=no_key\n"
      "bad key=1\n"
      "junk=\x01\x02\xff\xfe\n"
      "nul=\"a" + std::string(1, '\0') + "b\"\n"
      "nested=[[1], [2]]\n"
      "deep=" + std::string(100000, '[') + "\n"
      "mixed=[1, \"a\"]\n"
      "trailing_comma=[1, 2,]\n"
      "list_overflow=[1, 99999999999999999999]\n"
      "map_text_value={\"a\": \"b\"}\n"
      "map_unquoted={a: 1}\n"
      "open_map={\"a\": 1\n"
      "after_string=\"ok\" junk\n"
      "long=\"" + std::string(ConfigFile::kMaxLine, 'a') + "\"\n"  // valid but over-long
      "good2=\"fine\"\n"
      "[broken\n"
      "lost=1\n"
      "[t]\n"
      "good3=[1, 2]\n"
      "good1=2\n";
  ConfigFile c = ConfigFile::decode(text);
  // Checks all the damaged lines at once, since any of them that was read would add its key here.
  // It also shows that "lost", under the broken header, did not fall back into s.
  EXPECT_EQ(c.keys("s"), (std::vector<std::string>{"good1", "good2"}));
  // t holds a good1 of 2, so 1 here shows that equal keys in two sections stay apart.
  EXPECT_EQ(c.get_int("s", "good1"), 1);
  EXPECT_EQ(c.get_string("s", "good2"), "fine");
  EXPECT_EQ(c.sections(), (std::vector<std::string>{"s", "t"}));
  EXPECT_EQ(c.keys("t"), (std::vector<std::string>{"good3", "good1"}));
  EXPECT_EQ(c.get_int_list("t", "good3"), (ConfigFile::IntList{1, 2}));
  // The number is one past the int64_t maximum. Getting the fallback shows that it was neither
  // clamped to the maximum nor wrapped to the minimum.
  EXPECT_EQ(c.get_int("s", "too_big", -1), -1);
}

TEST(ConfigFile, EveryLineEndingReads) {
  const std::pair<const char*, std::string> cases[] = {
      {"LF", "[a]\nx=1\ny=\"dois\"\n[b]\nz=[3]\n"},
      {"CR LF", "[a]\r\nx=1\r\ny=\"dois\"\r\n[b]\r\nz=[3]\r\n"},
      {"CR", "[a]\rx=1\ry=\"dois\"\r[b]\rz=[3]\r"},
      {"mixed, no final end", "[a]\r\nx=1\ry=\"dois\"\n\r\n[b]\rz=[3]"},
  };
  for (const auto& [name, text] : cases) {
    ConfigFile c = ConfigFile::decode(text);
    EXPECT_EQ(c.sections(), (std::vector<std::string>{"a", "b"})) << name;
    EXPECT_EQ(c.get_int("a", "x"), 1) << name;
    EXPECT_EQ(c.get_string("a", "y"), "dois") << name;
    EXPECT_EQ(c.get_int_list("b", "z"), (ConfigFile::IntList{3})) << name;
  }
}

// A header too long to read ends the section above it: the keys below it are lost,
// never filed under the wrong section.
TEST(ConfigFile, OverLongHeaderEndsTheSection) {
  const std::string name(ConfigFile::kMaxLine + 10, 'b');
  // The header is too long in each form: closed, indented with no closing bracket, and followed by
  // other text.
  for (const std::string& header : {"[" + name + "]", "  [" + name, "[" + name + "] trailing"}) {
    ConfigFile c = ConfigFile::decode("[a]\nx=1\n" + header + "\ny=2\n[c]\nz=3\n");
    EXPECT_EQ(c.sections(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(c.keys("a"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(c.get_int("c", "z"), 3);
  }
}

// A file is missing, unreadable (keep it before replacing it) or read.
TEST(ConfigFile, FileStates) {
  using State = ConfigFile::FileState;
  auto dir = lum_test::scratch_dir();
  std::string utf16 = "\xFF\xFE";
  // A zero byte after each ASCII character, behind the FF FE mark, makes little-endian UTF-16.
  for (char ch : std::string("[controles]\r\nandar_com_clique=false\r\n")) utf16 += std::string{ch, '\0'};
  struct Case {
    const char* name;
    std::string text;
    State state;
  };
  // Skipped lines alone do not make a file unreadable: in the fourth case the header [a] is the
  // one sound line and the state is still ok. The last case opens with sound lines too, but its 8
  // bytes plus kMaxFile exceed the limit.
  const Case cases[] = {
      {"settings", "[a]\nx=1\n", State::ok},
      {"empty", "", State::ok},
      {"comments only", "; nada\n# ainda\n\n", State::ok},
      {"one good line among garbage", "\x01\x02\n[a]\n\xff\xfe\n", State::ok},
      {"UTF-16", utf16, State::unreadable},
      {"binary garbage", "\x01\x02 not a settings file {{{", State::unreadable},
      {"garbage past the size limit", "[a]\nx=1\n" + std::string(ConfigFile::kMaxFile, 'z'), State::unreadable},
  };
  for (const Case& c : cases) {
    const auto path = dir / "c.cfg";
    write_plain(path, c.text);
    EXPECT_EQ(ConfigFile::inspect(path), c.state) << c.name;
    ConfigFile cfg;
    // A marker that shows whether load_file replaced the contents: it is gone after ok and still
    // there after unreadable.
    cfg.set_value("keep", "k", true);
    EXPECT_EQ(cfg.load_file(path), c.state) << c.name;
    EXPECT_EQ(cfg.has_key("keep", "k"), c.state != State::ok) << c.name;
  }
  EXPECT_EQ(ConfigFile::inspect(dir / "missing.cfg"), State::missing);
  // A folder at the path counts as missing, not as unreadable.
  EXPECT_EQ(ConfigFile::inspect(dir), State::missing);
}

// Every line skipped as damaged is counted; comments, blank lines and sound lines are not.
TEST(ConfigFile, CountsTheLinesItSkips) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"; c\n\n[a]\nx=1\n# d\n", 0},
      {"[a\nx=1\n", 2},                  // a broken header, and the key under it
      {"[a]\nx=5abc\ny=2\n", 1},         // letters after a number
      {"[a]\nx 5\n=3\n[ ]\n", 3},        // no equals sign, no key, an empty header
      {"x=1\n[a]\ny=\"open\n", 2},       // a key before any header, an unterminated text
      {"[a]\nx=[1, 2\ny={\"k\": 1,}\n", 2},
  };
  for (const auto& [text, skipped] : cases) {
    const ConfigFile c = ConfigFile::decode(text);
    EXPECT_EQ(c.skipped_lines(), skipped) << text;
    // Skipped lines are not carried along, so the re-encoded text has nothing left to skip.
    EXPECT_EQ(ConfigFile::decode(c.encode()).skipped_lines(), 0u) << text;
  }
}

TEST(ConfigFile, DuplicatesLastWinsFirstPlaceKept) {
  // x goes from 1 to 3 in first place. The second [a] reopens the section instead of adding one: w
  // joins at the end, and y turns from 2 into text but stays second.
  ConfigFile c = ConfigFile::decode("[a]\nx=1\ny=2\nx=3\n[b]\nz=1\n[a]\nw=4\ny=\"dois\"\n");
  EXPECT_EQ(c.sections(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.keys("a"), (std::vector<std::string>{"x", "y", "w"}));
  EXPECT_EQ(c.get_int("a", "x"), 3);
  EXPECT_EQ(c.get_string("a", "y"), "dois");
}

TEST(ConfigFile, RandomBytesNeverCrash) {
  ConfigFile good = sample();
  std::string base = good.encode();
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. It must not be
  // zero, because shifts and xors would then yield zero forever.
  uint64_t x = 88172645463325252ull;
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    for (int k = 0; k < 8; ++k) {  // flip a few bytes
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      // The position comes from the whole number and the new byte from bits 40 to 47. The
      // remainder needs a text that is not empty, which sample() provides.
      text[x % text.size()] = static_cast<char>(x >> 40);
    }
    // Damage may drop lines or change values, so the result cannot be compared with base; one more
    // trip through text must change nothing, though.
    ConfigFile c = ConfigFile::decode(text);
    // Whatever survived must encode and decode to itself.
    EXPECT_EQ(ConfigFile::decode(c.encode()).encode(), c.encode());
  }
}

TEST(ConfigFile, TolerantFormsAndTypedFallbacks) {
  ConfigFile c = ConfigFile::decode(
      "\xEF\xBB\xBF; comment\r\n# another\r\n[ s ]\r\n  a = true  \r\nn=5\r\nlist=[ ]\r\nmap={ }\r\nkey_before=1\n");
  EXPECT_TRUE(c.get_bool("s", "a"));
  EXPECT_EQ(c.get_real("s", "n"), 5.0);          // a whole number serves as a real
  // The stored true is not turned into 1; a whole number read as a real is the one conversion
  // shown here.
  EXPECT_EQ(c.get_int("s", "a", 9), 9);          // wrong type: fallback
  EXPECT_EQ(c.get_string("s", "n", "x"), "x");
  // The fallbacks hold an element, so an empty result can come only from the stored value.
  EXPECT_TRUE(c.get_string_list("s", "list", {"fallback"}).empty());  // [] is either list
  EXPECT_TRUE(c.get_int_list("s", "list", {5}).empty());
  EXPECT_TRUE(c.get_int_map("s", "map", {{"a", 1}}).empty());
  EXPECT_EQ(c.get_int("s", "missing", 11), 11);
  EXPECT_EQ(c.get_int("nosection", "n", 12), 12);
  // Keys before any section header belong nowhere.
  EXPECT_FALSE(ConfigFile::decode("x=1\n[a]\ny=2\n").has_key("", "x"));
}

TEST(ConfigFile, EditingKeepsOrderAndDropsEmptySections) {
  ConfigFile c;
  // Such names could not be read back: decode drops "bad key=1" and "=no_key" as damaged, and
  // "k=v" would split at its first equals sign.
  EXPECT_FALSE(c.set_value("bad section", "k", true));
  EXPECT_FALSE(c.set_value("s", "k=v", true));
  EXPECT_FALSE(c.set_value("s", "", true));
  // Refused keys must not leave the section s behind either.
  EXPECT_TRUE(c.sections().empty());
  c.set_value("s", "a", int64_t{1});
  c.set_value("s", "b", int64_t{2});
  c.set_value("t", "c", int64_t{3});
  c.set_value("s", "a", std::string("now text"));
  EXPECT_EQ(c.keys("s"), (std::vector<std::string>{"a", "b"}));
  // Removing a moves b from second place to first, so the lookup of b below fails if positions are
  // not updated.
  c.erase("s", "a");
  EXPECT_EQ(c.keys("s"), (std::vector<std::string>{"b"}));
  EXPECT_EQ(c.get_int("s", "b"), 2);
  c.erase("s", "b");
  EXPECT_FALSE(c.has_section("s"));
  EXPECT_EQ(c.get_int("t", "c"), 3);  // positions were rebuilt
  c.erase_section("t");
  EXPECT_TRUE(c.sections().empty());
  EXPECT_EQ(c.encode(), "");
}

TEST(ConfigFile, LoadAndSave) {
  auto dir = lum_test::scratch_dir();
  auto path = dir / "configuracoes.cfg";
  ConfigFile c = sample();
  ASSERT_TRUE(c.save(path));
  ConfigFile d;
  // Shows that load replaces the contents rather than merging into them.
  d.set_value("old", "x", true);
  ASSERT_TRUE(d.load(path));
  EXPECT_FALSE(d.has_section("old"));
  EXPECT_EQ(d.encode(), c.encode());

  ConfigFile e;
  e.set_value("keep", "x", true);
  EXPECT_FALSE(e.load(dir / "missing.cfg"));
  EXPECT_TRUE(e.get_bool("keep", "x"));
  // A failed save leaves the old file whole.
  std::filesystem::create_directories(dir / "blocked" / "inner");
  // A folder with something in it stands at the target, and a file cannot replace that.
  EXPECT_FALSE(e.save(dir / "blocked"));
  EXPECT_EQ(lum::read_file(path), c.encode());
}

}  // namespace
