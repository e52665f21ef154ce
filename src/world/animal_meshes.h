#pragma once
// The game's animal and bird meshes live in the Noah prop library (NoeProps::animal, bird_body,
// bird_wing); this header names them for the actors that only need those.
#include "world/noe_props.h"
