#pragma once
// The life-layer run: coins, the quiz, the shop, gathering, building, farming, fishing, cooking,
// selling, donating, prayer, save and load and the visitor, checked end to end in the loaded
// phase through the life layer's own operations and the interface's buttons.
//
// It plays in the run's own data folder (as every automation run does), and what it changes
// there (the quiz counters in the settings file, the phase's save) is put back at its end. The
// copy it puts back from is a file in that folder, written before anything changes and removed
// only once everything is back: a run killed half-way leaves it, and the next run puts it back
// first.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"
#include "game/game.h"

namespace lum {

class Main;

// The whole run, ending the program (exit status 1 when a check failed or a step could not be done).
Task<void> vida_test(Main& m);
// A picture of the run: only when "vidatest" was given a folder (made with its parents), after
// 20 frames, as <folder>/<file>.png, told as "SHOT <file>". Without a folder it neither waits nor
// prints; a folder that cannot be made or a picture that cannot be written is a step's error.
Task<void> vida_shot(Main& m, std::string file);

// What the run puts back: the quiz counters and the phase's save (none when there was none).
struct VidaBackup {
  std::string phase;
  QuizStats quiz;
  std::optional<std::string> save;
};

// The backup's files in the data folder: the record, and the save's own bytes beside it.
std::filesystem::path vida_backup_path(const std::filesystem::path& data_dir);
std::filesystem::path vida_backup_save_path(const std::filesystem::path& data_dir);

// Written save first, record last, each in one step: the record is there only when complete.
bool write_vida_backup(const std::filesystem::path& data_dir, const VidaBackup& b);
// None when there is no record, or it cannot be read.
std::optional<VidaBackup> read_vida_backup(const std::filesystem::path& data_dir);
// The counters back into Game and its settings file, the save rewritten (or deleted when there
// was none); the backup's files go only once all of that is done. False when something could
// not be put back (the backup is then kept).
bool restore_vida_backup(Game& game, const std::filesystem::path& data_dir, const VidaBackup& b);

// The check table: names in the order first recorded, a name recorded again keeps its place.
class VidaChecks {
 public:
  void set(const std::string& name, bool ok);
  const std::vector<std::pair<std::string, bool>>& entries() const { return entries_; }
  int failures() const;
  // "  ok  <name>" / "FALHA <name>", one per check.
  std::vector<std::string> lines() const;

 private:
  std::vector<std::pair<std::string, bool>> entries_;
};

// "VIDATEST fase=<id> OK|<n> FALHA(S)  moedas=<n> itens={id: n, ...}".
std::string vida_summary(const std::string& phase, int failures, long long coins, const OrderedMap<int64_t>& bag);

}  // namespace lum
