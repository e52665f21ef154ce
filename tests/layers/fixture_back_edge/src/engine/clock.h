#pragma once
#include "game/game.h"
