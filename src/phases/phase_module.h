#pragma once
// One phase's module: everything the program needs to build, play and check the phase. Each
// phase gives its record from <id>::module(); the registry holds the registered ones.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coroutine.h"

namespace lum {

class World;
class Locations;
class MissionDirector;
class Main;

struct PhaseModule {
  std::string id;
  // The scene's classes, each new and not yet in a tree.
  std::function<std::unique_ptr<World>()> world;
  std::function<std::unique_ptr<Locations>()> places;
  std::function<std::unique_ptr<MissionDirector>()> director;
  // The walk-through from a new game, its checks printed through the run's report.
  std::function<Task<void>(Main&)> playtest;
  // The walk-through's steps from the state the game is in, passing over what is done, up to the
  // end card, without quitting: how a saved game at any stage is finished.
  std::function<Task<void>(Main&)> finish;
  // The tour's pictures into a folder (`only`: comma-separated tags, empty for all).
  std::function<Task<void>(Main&, std::string folder, std::string only)> shots;
  // Its quests, dialogues and teachings under the content root (the phase table's folder).
  std::string content_dir;
  // Stages that a continued game takes up earlier than saved, as the director rebuilds them (a
  // save made on the lake resumes ashore): the quest, the first such stage, the stage resumed.
  struct Rewind {
    std::string quest;
    int from = 0, to = 0;
  };
  std::vector<Rewind> resume_rewinds;
};

#define LUM_PHASE(id) \
  namespace id {      \
  PhaseModule module(); \
  }
#include "phases/registry.inc"
#undef LUM_PHASE

}  // namespace lum
