#pragma once
// The life layer's fixed tables: the numbers and ids its rules rely on (purse, quiz
// rewards and levels, items and prices, the shop, crops, structures, recipes). They live
// here, beside Game, because Game reads the purse and the level thresholds; the texts of
// the life layer (characters, greetings, prayers) and the question bank are content under
// data/vida/, read by the life layer itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace lum::VidaData {

inline constexpr int64_t START_COINS = 10;        // the purse of a fresh life-layer state
inline constexpr int QUIZ_ROUND = 3;              // questions in one round
inline constexpr int QUIZ_PERFECT_BONUS = 5;      // extra coins for a round answered all right
inline constexpr int64_t LEVEL_2_AT = 12;         // right answers for quiz level 2
inline constexpr int64_t LEVEL_3_AT = 40;         // right answers for quiz level 3
inline constexpr double WATER_BONUS = 1.6;        // growth factor of a watered plot
inline constexpr double WELL_RANGE = 14.0;        // metres within which a well waters a plot

// Coins for a right answer at the first try, by question level; 5 for a level not listed.
inline constexpr std::array<int, 3> QUIZ_REWARD = {5, 8, 12};
inline constexpr int QUIZ_REWARD_DEFAULT = 5;
inline constexpr int quiz_reward(int lvl) {
  return lvl >= 1 && lvl <= static_cast<int>(QUIZ_REWARD.size()) ? QUIZ_REWARD[static_cast<std::size_t>(lvl - 1)]
                                                                  : QUIZ_REWARD_DEFAULT;
}

// The question categories, in display order.
inline constexpr std::array<std::string_view, 10> CATEGORIES = {
    "Bíblia",      "Antigo Testamento", "Novo Testamento", "Evangelhos", "Sacramentos",
    "Doutrina",    "Santos",            "Mandamentos",     "Liturgia",   "História da Igreja"};
inline constexpr bool is_category(std::string_view c) {
  for (std::string_view k : CATEGORIES)
    if (k == c) return true;
  return false;
}

// An item id and a count: one entry of a cost or a yield.
struct ItemCount {
  std::string_view id;
  int count = 0;
};

// A short fixed list of item counts, kept in its written order.
struct Amounts {
  std::array<ItemCount, 3> items{};
  std::size_t size = 0;
  constexpr const ItemCount* begin() const { return items.data(); }
  constexpr const ItemCount* end() const { return items.data() + size; }
};

struct ItemDef {
  std::string_view id;
  std::string_view name;
  std::string_view kind;  // "semente", "ferramenta", "material" or "alimento"
  int buy = 0;            // shop price
  int sell = 0;           // paid per unit sold; 0: cannot be sold
  std::string_view crop;  // seeds: the crop it grows
  std::string_view desc;
};

// Stored order: the bag listing and a plot's seed options follow it.
inline constexpr std::array<ItemDef, 25> ITEMS = {{
    {"semente_trigo", "Sementes de trigo", "semente", 4, 0, "trigo", "Cresce rápido. Dá trigo e palha."},
    {"semente_cevada", "Sementes de cevada", "semente", 4, 0, "cevada", "O pão dos pobres. Dá cevada e palha."},
    {"semente_lentilha", "Sementes de lentilha", "semente", 6, 0, "lentilha",
     "Lembra o guisado de Jacó e Esaú (Gênesis 25)."},
    {"muda_videira", "Muda de videira", "semente", 12, 0, "videira",
     "\"Eu sou a videira, vós os ramos\" (João 15:5). Dá uvas várias vezes."},
    {"muda_figueira", "Muda de figueira", "semente", 14, 0, "figueira",
     "Árvore de Zaqueu e das parábolas. Dá figos várias vezes."},
    {"enxada", "Enxada", "ferramenta", 8, 0, "", "Para arar o canteiro antes de plantar."},
    {"cantaro", "Cântaro de água", "ferramenta", 6, 0, "", "Regar faz a planta crescer mais depressa."},
    {"machado", "Machado", "ferramenta", 10, 0, "", "Para cortar lenha das árvores secas."},
    {"rede_pesca", "Rede de pesca", "ferramenta", 12, 0, "", "Lance a rede na água, como Pedro e André."},
    {"rede_caca", "Rede de caça", "ferramenta", 12, 0, "", "Para apanhar codornas no campo (Êxodo 16:13)."},
    {"madeira", "Madeira", "material", 3, 1, "", "Corte com o machado ou compre."},
    {"pedra", "Pedra", "material", 2, 1, "", "Junte nos montes de pedras ou compre."},
    {"palha", "Palha", "material", 2, 1, "", "Sobra da colheita de trigo e cevada."},
    {"tijolo", "Tijolo de barro", "material", 4, 0, "", "Barro e palha secos ao sol."},
    {"tecido", "Pano de lã", "material", 5, 0, "", "Para tendas e toldos."},
    {"trigo", "Trigo", "alimento", 0, 2, "", "Faz pão no forno (3 trigos)."},
    {"cevada", "Cevada", "alimento", 0, 2, "", "Também faz pão no forno."},
    {"lentilha", "Lentilha", "alimento", 0, 3, "", "Alimento nutritivo."},
    {"uva", "Uvas", "alimento", 0, 3, "", "Fruto da videira."},
    {"figo", "Figos", "alimento", 0, 4, "", "Doce fruto da figueira."},
    {"peixe", "Peixe", "alimento", 0, 4, "", "Asse na fogueira."},
    {"codorna", "Codorna", "alimento", 0, 5, "", "Asse na fogueira."},
    {"pao", "Pão", "alimento", 0, 10, "", "\"O pão nosso de cada dia nos dai hoje.\""},
    {"peixe_assado", "Peixe assado", "alimento", 0, 7, "", "Como Jesus preparou na praia (João 21:9)."},
    {"codorna_assada", "Codorna assada", "alimento", 0, 9, "", "Uma boa refeição."},
}};

inline constexpr const ItemDef* item(std::string_view id) {
  for (const ItemDef& i : ITEMS)
    if (i.id == id) return &i;
  return nullptr;
}

// The shop's buying tabs (the shop adds its selling and donation tabs after them).
struct ShopTab {
  std::string_view title;
  std::array<std::string_view, 5> items;
};
inline constexpr std::array<ShopTab, 3> SHOP_TABS = {{
    {"Sementes", {"semente_trigo", "semente_cevada", "semente_lentilha", "muda_videira", "muda_figueira"}},
    {"Ferramentas", {"enxada", "cantaro", "machado", "rede_pesca", "rede_caca"}},
    {"Materiais", {"madeira", "pedra", "palha", "tijolo", "tecido"}},
}};

// One crop: growth, harvest and the colours of its fruit or grain and of its leaves.
struct CropDef {
  std::string_view id;
  vec3 color;
  vec3 leaf;
  std::string_view name;
  double hours = 0.0;    // game hours from planting to ripe at the base rate
  Amounts yield;         // given at each harvest, in this order
  double regrow = -1.0;  // growth fraction after a harvest; below 0: the plot empties
  bool regrows() const { return regrow >= 0.0; }
};

inline const std::array<CropDef, 5> CROPS = {{
    {"trigo", {0.93f, 0.78f, 0.36f}, {0.52f, 0.7f, 0.3f}, "Trigo", 3.0, {{{{"trigo", 3}, {"palha", 1}}}, 2}, -1.0},
    {"cevada", {0.86f, 0.8f, 0.5f}, {0.58f, 0.72f, 0.36f}, "Cevada", 2.5, {{{{"cevada", 3}, {"palha", 1}}}, 2}, -1.0},
    {"lentilha", {0.78f, 0.52f, 0.3f}, {0.4f, 0.62f, 0.28f}, "Lentilha", 4.0, {{{{"lentilha", 4}}}, 1}, -1.0},
    {"videira", {0.45f, 0.2f, 0.45f}, {0.38f, 0.6f, 0.26f}, "Videira", 6.0, {{{{"uva", 4}}}, 1}, 0.45},
    {"figueira", {0.42f, 0.3f, 0.42f}, {0.3f, 0.54f, 0.24f}, "Figueira", 7.0, {{{{"figo", 4}}}, 1}, 0.5},
}};

// The crop's row, or null.
inline const CropDef* crop(std::string_view id) {
  for (const CropDef& c : CROPS)
    if (c.id == id) return &c;
  return nullptr;
}

// One buildable structure; the type is stored in every placed record.
struct StructureDef {
  std::string_view type;
  std::string_view name;
  Amounts cost;             // taken when built, given back when demolished, in this order
  float r = 1.0f;           // footprint and interaction radius, metres
  std::string_view action;  // "plantar", "assar", "pao", "descansar", "rezar" or empty
  std::string_view desc;
};

inline constexpr std::array<StructureDef, 8> STRUCTURES = {{
    {"canteiro", "Canteiro (horta)", {{{{"madeira", 2}}}, 1}, 1.3f, "plantar",
     "Um pedaço de terra para arar, plantar, regar e colher."},
    {"cerca", "Cerca de madeira", {{{{"madeira", 2}}}, 1}, 1.6f, "", "Três metros de cerca para proteger a horta."},
    {"fogueira", "Fogueira", {{{{"madeira", 2}, {"pedra", 3}}}, 2}, 0.9f, "assar",
     "Asse peixes e codornas. Ilumina a noite."},
    {"forno", "Forno de barro", {{{{"tijolo", 4}, {"pedra", 2}}}, 2}, 1.0f, "pao",
     "Transforma 3 grãos (trigo ou cevada) em 1 pão."},
    {"poco", "Poço", {{{{"pedra", 8}, {"madeira", 2}}}, 2}, 1.3f, "",
     "Os canteiros perto do poço ficam sempre regados."},
    {"tenda", "Tenda de pano", {{{{"madeira", 3}, {"tecido", 3}}}, 2}, 1.9f, "descansar",
     "Lugar para descansar à noite, como Abraão em Manre."},
    {"casa", "Casa de barro", {{{{"tijolo", 8}, {"madeira", 4}, {"palha", 4}}}, 3}, 2.7f, "descansar",
     "Uma casa de verdade, com telhado de palha."},
    {"altar", "Altar de pedras", {{{{"pedra", 7}}}, 1}, 1.0f, "rezar",
     "Para rezar e agradecer a Deus (+1 Fé por dia)."},
}};

inline constexpr const StructureDef* structure(std::string_view type) {
  for (const StructureDef& s : STRUCTURES)
    if (s.type == type) return &s;
  return nullptr;
}

// The order of the build panel's cards.
inline constexpr std::array<std::string_view, 8> BUILD_ORDER = {"canteiro", "cerca", "fogueira", "forno",
                                                                "poco",     "tenda", "casa",     "altar"};

// A cooking recipe: `count` of `source` make one `output`.
struct CookRecipe {
  std::string_view action;  // "assar" or "pao"
  std::string_view source;
  int count = 1;
  std::string_view output;
};
// Offered in this order.
inline constexpr std::array<CookRecipe, 4> COOK = {{
    {"assar", "peixe", 1, "peixe_assado"},
    {"assar", "codorna", 1, "codorna_assada"},
    {"pao", "trigo", 3, "pao"},
    {"pao", "cevada", 3, "pao"},
}};

}  // namespace lum::VidaData
