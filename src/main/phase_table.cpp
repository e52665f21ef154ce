#include "main/phase_table.h"

#include <vector>

#include "missions/locations.h"
#include "missions/mission_director.h"
#include "world/world.h"

namespace lum {

namespace {
PhaseClasses galilee_row(std::string id, bool own = false) {
  PhaseClasses row;
  row.phase = std::move(id);
  row.own_classes = own;
  row.world = [] { return std::make_unique<World>("World"); };
  row.places = [] { return std::make_unique<Locations>(); };
  row.director = [] { return std::make_unique<MissionDirector>(); };
  return row;
}

const std::vector<PhaseClasses>& rows() {
  // Eden, Noah, Abraham, Moses, David and the Nativity take their own classes as they land.
  static const std::vector<PhaseClasses> table = {
      galilee_row("eden"),   galilee_row("noe"),  galilee_row("abraao"), galilee_row("moises"),
      galilee_row("davi"),   galilee_row("natal"), galilee_row("galileia", true),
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
