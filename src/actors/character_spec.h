#pragma once
// Character looks: which body model of the pack, which of its meshes, which palette cells to
// paint over and with what, what hair to add and how large to draw it. `Characters` is the
// catalogue: class-level factories that each return a new, unshared record.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace lum {

// One swatch of the pack's colour texture, a grid of 8 columns by 3 rows.
struct PaletteCell {
  int col = 0;
  int row = 0;
  bool operator==(const PaletteCell&) const = default;
};

// Colour overrides by cell, kept in the order they were first added; a new colour for a cell
// already present keeps its place.
class CellColors {
 public:
  using Entry = std::pair<PaletteCell, Color>;
  CellColors() = default;
  CellColors(std::initializer_list<Entry> e) {
    for (const auto& [c, col] : e) set(c, col);
  }
  void set(PaletteCell c, const Color& col);
  const Color* get(PaletteCell c) const;
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const CellColors&) const = default;

 private:
  std::vector<Entry> entries_;
};

struct CharacterSpec {
  std::optional<std::string> body;                 // "Mage" when absent
  std::optional<std::string> head;                 // "Model:Mesh"; empty or absent: no transplant
  std::optional<std::vector<std::string>> extras;  // further meshes of the body to show
  CellColors colors;                               // overrides for the body's meshes
  CellColors head_colors;                          // overrides for the transplanted head
  std::optional<Color> hair;                       // procedural hair of this colour
  std::optional<std::string> hair_style;           // "short", "wild" or "long" (the default)
  std::optional<float> scale;                      // 0.85 when absent
  std::optional<std::string> glow_id;              // keeps this look's materials apart

  std::string body_name() const { return body.value_or("Mage"); }
  float scale_or_default() const { return scale.value_or(0.85f); }
  bool has_transplant() const { return head && !head->empty(); }
  bool operator==(const CharacterSpec&) const = default;
};

class Characters {
 public:
  Characters() = delete;

  static const std::vector<Color> SKIN_TONES;
  static const std::vector<Color> HAIR;
  static const std::vector<Color> CLOTH;
  static const std::vector<Color> LEATHER;

  // A man in tunic and mantle: the Barbarian form when body is exactly "Barbarian" (its own
  // bearded head), else the Rogue form (body "Rogue"), bearded by transplant when beard.
  static CharacterSpec discipulo(const Color& tunic, const Color& mantle, const Color& hair, const Color& skin,
                                 bool beard = true, const std::string& body = "Barbarian");
  // A random commoner, drawn from rng in a fixed order (7, 8 or 9 draws by form).
  static CharacterSpec villager(Rng& rng, bool female = false, bool child = false);

  // A fixed look by the name of its factory ("jesus", "sara"...), for callers that keep looks by
  // name (the phase registry's hero looks); nullopt for an unknown name and for the factories
  // that take an argument.
  static std::optional<CharacterSpec> look(std::string_view name);

  // The fixed looks, in catalogue order.
  static CharacterSpec jesus();
  static CharacterSpec adao();
  static CharacterSpec eva();
  static CharacterSpec noe();
  static CharacterSpec sem();
  static CharacterSpec cam();
  static CharacterSpec jafe();
  static CharacterSpec esposa_noe();
  static CharacterSpec maria();
  static CharacterSpec joao_batista();
  static CharacterSpec pedro();
  static CharacterSpec andre();
  static CharacterSpec tiago();
  static CharacterSpec joao_ap();
  static CharacterSpec menino();
  static CharacterSpec mestre_sala();
  static CharacterSpec pastor();
  static CharacterSpec abraao();
  static CharacterSpec sara();
  static CharacterSpec lo();
  static CharacterSpec eliezer();
  static CharacterSpec visitante();
  static CharacterSpec moises();
  static CharacterSpec arao();
  static CharacterSpec miriam();
  static CharacterSpec zipora();
  static CharacterSpec filha_jetro(int i);
  static CharacterSpec jetro();
  static CharacterSpec josue();
  static CharacterSpec hur();
  static CharacterSpec anciao();
  static CharacterSpec anciana();
  static CharacterSpec farao();
  static CharacterSpec guarda_egipcio();
  static CharacterSpec davi();
  static CharacterSpec jesse();
  static CharacterSpec samuel();
  static CharacterSpec eliabe();
  static CharacterSpec soldado_israel(Rng& rng);
  static CharacterSpec saul();
  static CharacterSpec jonatas();
  static CharacterSpec golias();
  static CharacterSpec filisteu();
  static CharacterSpec nata();
  static CharacterSpec levita();
  static CharacterSpec mefibosete();
  static CharacterSpec ziba();
  static CharacterSpec soldado();
  static CharacterSpec jose();
  static CharacterSpec isabel();
  static CharacterSpec zacarias();
  static CharacterSpec simeao();
  static CharacterSpec ana_profetisa();
  static CharacterSpec sacerdote();
  static CharacterSpec mago(int i);
  static CharacterSpec jesus_menino();
  static CharacterSpec egipcio();
};

}  // namespace lum
