#pragma once
// The life layer's texts, read from data/vida/vida.json with their written order kept:
// the characters of each phase (merchant, resident quiz-giver, visitors, theme keywords),
// the visitors' greetings, the quiz panel's encouragements, the altar's prayers and the
// donation line. The numbers and ids the rules rely on are in data/vida_data.h.
//
//   {"PEOPLE": {phase id: {"merchant": {"name", "spec"},
//                          "fixed": {"name", "spec", "cats", "hello"},
//                          "visitors": [{"name", "spec", "cats"}], "keywords": [..]}},
//    "VISITOR_HELLO": [..], "VISITOR_AFTER_QUEST": "..%s..",
//    "ENCOURAGE_RIGHT": [..], "ENCOURAGE_RETRY": [..], "ENCOURAGE_WRONG": [..],
//    "PRAYERS": [{"title", "text"}], "DONATE_TEXT": "..",
//    "WORDS": {"ITEMS"|"CROPS"|"STRUCTURES": {id: {"gender", "number", "one", "many"}}}}

#include <filesystem>
#include <string>
#include <vector>

#include "data/content_loader.h"
#include "data/ordered_map.h"
#include "data/vida_data.h"
#include "engine/io/json.h"

namespace lum {

namespace VD = VidaData;

struct VidaPerson {
  std::string name;
  std::string spec;               // look kind; empty for the merchant: an unattended stall
  std::vector<std::string> cats;  // question categories; empty: any
  std::string hello;              // the resident quiz-giver's greeting
};

struct PhasePeople {
  VidaPerson merchant;
  VidaPerson fixed;  // the resident quiz-giver by the shop
  std::vector<VidaPerson> visitors;
  std::vector<std::string> keywords;  // theme of the first question of a round
};

struct Prayer {
  std::string title;
  std::string text;
};

// How a name of the fixed tables agrees: the gender and number of the display name
// itself, and the lower-case forms a count takes ("1 tijolo de barro", "4 tijolos de barro").
struct VidaWord {
  bool feminine = false;
  bool plural = false;  // the display name is a plural ("Uvas", "Sementes de trigo")
  std::string one;
  std::string many;
};

struct VidaTables {
  OrderedMap<PhasePeople> people;  // phase id -> characters
  std::vector<std::string> visitor_hello;
  std::string visitor_after_quest;  // one "%s": the title of the quest just completed
  std::vector<std::string> encourage_right;
  std::vector<std::string> encourage_retry;
  std::vector<std::string> encourage_wrong;
  std::vector<Prayer> prayers;
  std::string donate_text;
  OrderedMap<VidaWord> item_words;       // item id -> word
  OrderedMap<VidaWord> crop_words;       // crop id -> word
  OrderedMap<VidaWord> structure_words;  // structure type -> word

  // The phase's row, or the "galileia" row for a phase without one (null only when
  // that row is missing too).
  const PhasePeople* people_for(const std::string& phase) const;
};

inline constexpr const char* kVidaFolder = "vida";
inline constexpr const char* kVidaTablesFile = "vida.json";

struct VidaTablesLoad {
  VidaTables tables;
  std::vector<ContentIssue> issues;
};

// Never fails: what cannot be read is left empty and reported.
VidaTablesLoad read_vida_tables(const OrderedJson& doc, const std::string& file);
VidaTablesLoad load_vida_tables(const std::filesystem::path& file);

// The game's own tables (content_root()/vida/vida.json), read once on first use.
const VidaTables& vida_tables();

}  // namespace lum
