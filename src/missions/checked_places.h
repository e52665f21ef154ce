#pragma once
// Gathers, from a phase's built places and its director, everything they name in the content
// (interaction points with their conditions, events, effects and dialogues, the targets, the
// director's hooks and requests), for the content checker to hold against the quests.

#include "data/place_refs.h"

namespace lum {

class Locations;
class MissionDirector;

// The director may be null (the places alone).
PlaceRefs gather_place_refs(const Locations& loc, const MissionDirector* director);

}  // namespace lum
