#pragma once
// The life layer's templated texts agree with the names they fill in: counts take the
// singular or plural form, participles and "está" follow the name's gender and number,
// a singular name takes its article. The forms come from the "WORDS" tables of vida.json.

#include <cstdint>
#include <string>
#include <string_view>

#include "vida/vida_tables.h"

namespace lum {

// The word of an item, crop or structure; one the tables lack is built from its display
// name (masculine, singular, the name in lower case for both counts).
VidaWord item_word(std::string_view id, const VidaTables& t = vida_tables());
VidaWord crop_word(std::string_view id, const VidaTables& t = vida_tables());
VidaWord structure_word(std::string_view type, const VidaTables& t = vida_tables());

// "1 tijolo de barro", "4 tijolos de barro" (0 takes the plural, as Portuguese does).
std::string counted(int64_t n, const VidaWord& w);
std::string counted(int64_t n, std::string_view one, std::string_view many);
inline std::string item_counted(int64_t n, std::string_view id) { return counted(n, item_word(id)); }

// A masculine singular participle or adjective in "-o" agreed with the word:
// "maduro" gives "madura", "maduros" or "maduras".
std::string agreed(std::string_view masculine, const VidaWord& w);
// "está" or "estão".
const char* estar(const VidaWord& w);
// "Falta" before a count of one, else "Faltam".
const char* faltar(int64_t n);
// The lower-case name with its indefinite article when the name is singular:
// "uma muda de videira", "sementes de trigo".
std::string with_article(const VidaWord& w, std::string_view name);

// The pronoun a visitor of that look kind is spoken of with.
const char* pronoun_for_look(std::string_view look);

}  // namespace lum
