#pragma once
// The whole Galilee scene built headless on the real world: Game with the chapter's content,
// the generated world, an unscattered vegetation, the sky, the places, a still hero, the
// director and a stand-in interface.

#include "phases/galileia/galileia_director.h"
#include "phases/galileia/galileia_places.h"
#include "phases/galileia/galileia_world.h"
#include "phases/phase_scene.h"

namespace lum_test {

struct GalileiaScene : PhaseScene<GalileiaWorld, GalileiaPlaces, GalileiaDirector> {
  // with_director false stops after the places (the build alone).
  explicit GalileiaScene(bool with_director = true, bool scatter = false)
      : PhaseScene("galileia", SceneParts{with_director, scatter}) {}
};

}  // namespace lum_test
