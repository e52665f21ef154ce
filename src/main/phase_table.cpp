#include "main/phase_table.h"

#include <vector>

#include "missions/locations.h"
#include "missions/mission_director.h"
#include "phases/eden/eden_phase.h"
#include "phases/galileia/galileia_phase.h"
#include "phases/galileia/galileia_places.h"
#include "world/world.h"

namespace lum {

namespace {
// A phase whose own classes are not built yet: the Galilee world with the base places and director.
PhaseClasses galilee_row(std::string id) {
  PhaseClasses row;
  row.phase = std::move(id);
  row.world = galileia::make_world;
  row.places = [] {
    // Over the Galilee world, the title looks where Galilee's does (and the hero starts below).
    auto l = std::make_unique<Locations>();
    l->title_focus = GalileiaPlaces::TITLE_FOCUS;
    return l;
  };
  row.director = [] { return std::make_unique<MissionDirector>(); };
  return row;
}

PhaseClasses galileia_row() {
  PhaseClasses row = galilee_row("galileia");
  row.own_classes = true;
  row.places = galileia::make_places;
  row.director = galileia::make_director;
  return row;
}

PhaseClasses eden_row() {
  PhaseClasses row;
  row.phase = "eden";
  row.own_classes = true;
  row.world = eden::make_world;
  row.places = eden::make_places;
  row.director = eden::make_director;
  return row;
}

const std::vector<PhaseClasses>& rows() {
  // Noah, Abraham, Moses, David and the Nativity take their own classes as they land.
  static const std::vector<PhaseClasses> table = {
      eden_row(),   galilee_row("noe"),  galilee_row("abraao"), galilee_row("moises"),
      galilee_row("davi"),   galilee_row("natal"), galileia_row(),
  };
  return table;
}
}  // namespace

const PhaseClasses& phase_classes(std::string_view phase) {
  for (const PhaseClasses& r : rows())
    if (r.phase == phase) return r;
  return rows().back();
}

}  // namespace lum
