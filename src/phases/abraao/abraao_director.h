#pragma once
// Abraham's director: rebuilds the journey's scene from the quests and flags (Harã's tents and
// waterskins, Lot at his Jordan camp, the stray sheep, the two altars, the cairns, the Manre camp,
// the visitors and their meal, the well of Berseba, Sarai's name, the waterskin in the hero's
// hand), answers the story's events with small effects and counts, keeps the caravan where the
// story stands, and plays the set pieces: the sandstorm, the raising of the altars and the camp,
// Lot's departure, the night of the stars, the new names and the visitors' arrival.
//
// Every timed scene notes the scene counter and stops once a rebuild has moved it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "missions/caravan.h"

namespace lum {

class AbraaoPlaces;
class MultiMeshInstance3D;
class Particles3D;
class Tween;
struct PickupEntry;

class AbraaoDirector : public CaravanDirector {
 public:
  static const std::map<std::string, std::string>& ITEM_NAMES();

  explicit AbraaoDirector(std::string name = "Director");

  void setup(World* w, Locations* l, Player* p, SkySystem* s, Vegetation* v) override;
  void attach_hand_items() override;
  void apply_state() override;
  void process(double dt) override;
  void content_refs(PlaceRefs& out) const override;

  AbraaoPlaces* al = nullptr;
  Node3D* _odre = nullptr;
  Particles3D* _sand = nullptr;
  MultiMeshInstance3D* _stars = nullptr;

  // --- the caravan's hooks
  std::vector<std::string> _caravan_members() const override;
  std::string _caravan_mode() const override;
  CaravanSpot _spot(const std::string& mode, const std::string& key, int idx) const override;
  bool _caravan_skip(const std::string& key, NPC* n) override;
  std::vector<Animal*> _herd_members() const override;
  vec3 _herd_point(const std::string& mode, int i, Animal* a) const override;
  int _herd_slot(int i, const std::vector<Animal*>& herd) const override;
  bool _herd_on_point(const std::string& mode) const override { return mode == "hara"; }
  bool _menino_lost() const;
  void _refresh_povo_its();

  // --- refreshers
  void _refresh_hara();
  void _refresh_lo();
  void _refresh_lost_sheep();
  void _refresh_marcos();
  void _refresh_manre();
  void _refresh_visitors();
  void _refresh_berseba();
  void _refresh_names();
  void _refresh_hands() override;
  // The sandstorm on exactly at stage 1 of the crossing; `ease` false keeps the rebuild's quick fade.
  void _refresh_storm(bool ease = true);

  // --- scenes
  void _build_sand();
  void _show_stars();
  void _clear_stars();
  Task<void> _build_altar_siquem();
  Task<void> _build_camp();
  void _push_player_out();
  void _altar_glow(const std::string& prefix);
  Task<void> _lo_departs();
  Task<void> _starry_sky();
  void _rename();
  Task<void> _visitors_arrive();

 protected:
  void _on_event(const std::string& ev) override;
  void _on_stage(const std::string& id, int stage) override;
  void _on_completed(const std::string& id) override;
  void _update_targets() override;

  void _collect_fx(const std::string& ev);
  void _shelter_people();
  void _give_water();
  void _rescue_sheep();
  void _raise_markers();
  void _clean_well();
  void _take_calf();
  void _serve_meal();

  Rng _fx_rng = Rng::from_entropy();
};

}  // namespace lum
