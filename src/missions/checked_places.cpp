/*
 * Walks the tree of built places for interaction points, then adds the target keys, the reach
 * areas and whatever the director names itself, all into one record.
 */
#include "missions/checked_places.h"

#include <string_view>

#include "actors/interactable.h"
#include "missions/locations.h"
#include "missions/mission_director.h"

namespace lum {

namespace {

void gather_points(const Node& n, std::vector<PlacePoint>& out) {
  // The node itself is tested before its children, so points come out in tree order.
  if (const auto* it = dynamic_cast<const Interactable*>(&n))
    out.push_back(PlacePoint{it->id, it->condition, it->event, it->fx, it->dialogue});
  for (std::size_t i = 0; i < n.child_count(); ++i) gather_points(*n.child(i), out);
}

}  // namespace

PlaceRefs gather_place_refs(const Locations& loc, const MissionDirector* director) {
  PlaceRefs r;
  gather_points(loc, r.points);
  constexpr std::string_view kTarget = "target_";
  // Only a leading prefix counts: "target_x" is listed as "x".
  for (const std::string& key : loc.nodes.keys())
    if (key.rfind(kTarget, 0) == 0) r.targets.push_back(key.substr(kTarget.size()));
  for (const ReachArea& a : loc.areas) r.areas.push_back(a.id);
  if (director) director->content_refs(r);
  return r;
}

}  // namespace lum
