#pragma once
// Everything that outlives a run: coins, the kill high score, what the unlock shop sold and the
// levels of the weapon upgrades. The save file is the source of truth: readers reload from it
// first (LoadPlayer) and every change is written back at once.

#include <string>
#include <vector>

#include "meta/save_system.h"
#include "platform/core/component.h"

namespace emberfall {

struct PlayerData;

class GameManagers : public Behaviour {
 public:
  std::vector<int> quantityShop = std::vector<int>(4);    // by unlock-shop item id; slot 0 unused
  std::vector<int> quantityUpdate = std::vector<int>(7);  // by upgrade item id; slot 0 unused
  int coins = 0;
  int highScoreKill = 0;
  /// The one live instance, claimed in its start step.
  static Handle<GameManagers> GMManagers;

  void Fields(FieldList& f) override {
    f.Add("quantityShop", quantityShop);
    f.Add("quantityUpdate", quantityUpdate);
    f.Add("coins", coins);
    f.Add("highScoreKill", highScoreKill);
  }
  void OnStart() override;

  /// Reloads the live values from the save file. When the file is missing, damaged or unreadable
  /// the live values stay as they are and the error is logged (a damaged or unreadable file's once,
  /// until the file loads again).
  void LoadPlayer();
  /// Writes the live values to the save file (never over a file that cannot be read).
  void SavePlayer();
  /// Plays the button click through the sound catalogue (menu buttons call it).
  void AudioBtn();

 private:
  // What the last reload ran into, and the line it logged.
  LoadStatus load_problem_ = LoadStatus::Ok;
};

/// The save record built from the live values: slots 0 are always 0.
PlayerData ToPlayerData(const GameManagers& managers);

namespace SaveSystem {
/// Builds the record from `gmanagers` and writes the save file; a failure is logged as an error
/// and leaves the previous file as it was.
void SavePlayer(const GameManagers& gmanagers);
}  // namespace SaveSystem

}  // namespace emberfall
