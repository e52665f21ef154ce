/*
 * Finds a tree's active environment through a node group joined at construction, and owns the
 * process's one render server, which is built on first use.
 */
#include "engine/render/environment.h"

#include "engine/core/scene_tree.h"
#include "engine/render/render_server.h"

namespace lum {

namespace {
constexpr const char* ENV_GROUP = "_world_environment";
}

WorldEnvironment::WorldEnvironment(std::string name, std::shared_ptr<Environment> env)
    : Node(std::move(name)), environment(std::move(env)) {
  add_to_group(ENV_GROUP);
}

WorldEnvironment* WorldEnvironment::find(const SceneTree* tree) {
  if (!tree) return nullptr;
  for (Node* n : tree->nodes_in_group(ENV_GROUP)) {
    auto* w = static_cast<WorldEnvironment*>(n);
    // Nodes whose environment is null are passed over, so a later node that has one can still be
    // chosen.
    if (w->environment) return w;
  }
  return nullptr;
}

RenderServer& render_server() {
  static RenderServer rs;
  return rs;
}

}  // namespace lum
