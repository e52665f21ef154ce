/*
 * Picks Portuguese word forms for names and counts. The three word lookups try the loaded table
 * first, then the display name from the fixed data, then the id itself. The VidaWord they return
 * carries the gender, number and count forms that the remaining helpers use to build text.
 */
#include "vida/vida_words.h"

#include "data/vida_data.h"
#include "vida/quiz.h"

namespace lum {

namespace {

VidaWord from_name(std::string_view name) {
  VidaWord w;
  w.one = w.many = Quiz::lower(name);
  return w;
}

VidaWord lookup(const OrderedMap<VidaWord>& table, std::string_view id, std::string_view name) {
  if (const VidaWord* w = table.find(id)) return *w;
  // An id unknown to the fixed data too still yields a printable word: the id in lower case.
  return from_name(name.empty() ? id : name);
}

}  // namespace

VidaWord item_word(std::string_view id, const VidaTables& t) {
  const VidaData::ItemDef* d = VidaData::item(id);
  return lookup(t.item_words, id, d ? d->name : std::string_view());
}

VidaWord crop_word(std::string_view id, const VidaTables& t) {
  const VidaData::CropDef* d = VidaData::crop(id);
  return lookup(t.crop_words, id, d ? d->name : std::string_view());
}

VidaWord structure_word(std::string_view type, const VidaTables& t) {
  const VidaData::StructureDef* d = VidaData::structure(type);
  return lookup(t.structure_words, type, d ? d->name : std::string_view());
}

std::string counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string counted(int64_t n, const VidaWord& w) { return counted(n, w.one, w.many); }

std::string agreed(std::string_view masculine, const VidaWord& w) {
  std::string out(masculine);
  // The gender change has to come before the plural "s", since it looks for "o" as the last
  // letter. A word with another ending keeps it.
  if (w.feminine && !out.empty() && out.back() == 'o') out.back() = 'a';
  if (w.plural) out += 's';
  return out;
}

const char* estar(const VidaWord& w) { return w.plural ? "estão" : "está"; }

const char* faltar(int64_t n) { return n == 1 ? "Falta" : "Faltam"; }

std::string with_article(const VidaWord& w, std::string_view name) {
  const std::string lowered = Quiz::lower(name);
  if (w.plural) return lowered;
  return (w.feminine ? "uma " : "um ") + lowered;
}

const char* pronoun_for_look(std::string_view look) {
  return look == "mulher" || look == "menina" ? "ela" : "ele";
}

}  // namespace lum
