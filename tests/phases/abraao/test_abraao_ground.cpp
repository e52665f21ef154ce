// Abraham's land with its plants and rocks scattered and the places built: every rock, plant and
// prop of the places touches the ground it stands on; none hangs in the air.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/visual.h"
#include "missions/mission_director.h"
#include "phases/abraao/abraao_places.h"
#include "phases/abraao/abraao_world.h"
#include "phases/phase_scene.h"

namespace {

using namespace lum;
using AbraaoScene = lum_test::PhaseScene<AbraaoWorld, AbraaoPlaces, MissionDirector>;

// How far the lowest point of a mesh placed by xf is above the ground under that point.
float lift(const World& w, const Mesh& mesh, const Transform3D& xf) {
  float gap = 1e9f;
  for (const Surface& s : mesh.surfaces)
    for (const vec3& v : s.positions) {
      const vec3 p = xf.xform(v);
      gap = std::min(gap, p.y - w.get_height(p.x, p.z));
    }
  return gap;
}

TEST(AbraaoGround, EveryRockPlantAndPropTouchesTheGround) {
  AbraaoScene s("abraao", lum_test::SceneParts{false, true, false, false});
  const World& w = *s.world;
  // Stacked on purpose: the altars' upper stones and the sand heaped in Berseba's well.
  auto stacked = [](const std::string& path) {
    return path.find("/Altar_") != std::string::npos || path.find("/Areia_0/") != std::string::npos;
  };
  std::vector<std::string> floating;
  int rocks = 0;
  std::function<void(Node*, const std::string&)> walk = [&](Node* n, const std::string& path) {
    const std::string p = path + "/" + n->name();
    // Characters and animals stand on their own feet, their limbs above the ground.
    if (p.find("/NPC_") != std::string::npos || p.find("/Animal_") != std::string::npos ||
        p.find("Ovelha") != std::string::npos)
      return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->mesh && !stacked(p)) {
      const float g = lift(w, *mi->mesh, mi->global_transform());
      if (g > 0.3f && g < 1e8f) floating.push_back(p);
    }
    if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(n); mm && mm->multimesh && mm->multimesh->mesh) {
      const bool rock = p.find("rock") != std::string::npos || p.find("boulder") != std::string::npos;
      for (const Transform3D& t : mm->multimesh->transforms) {
        rocks += rock ? 1 : 0;
        const float g = lift(w, *mm->multimesh->mesh, mm->global_transform() * t);
        if (g > 0.3f && g < 1e8f) floating.push_back(p);
      }
    }
    for (const auto& c : n->children()) walk(c.get(), p);
  };
  walk(s.scene, "");
  EXPECT_GT(rocks, 100);
  EXPECT_EQ(floating, std::vector<std::string>{});
}

}  // namespace
