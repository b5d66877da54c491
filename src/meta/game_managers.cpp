#include "meta/game_managers.h"

#include <set>
#include <string>

#include "meta/player_data.h"
#include "meta/save_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "presentation/audio_manager.h"

namespace emberfall {
namespace {

/// Copies slots 1.. of `from` into `to`, as far as both reach.
void CopySlots(std::vector<int>& to, const std::vector<int32_t>& from) {
  for (size_t i = 1; i < to.size() && i < from.size(); ++i) to[i] = from[i];
}

/// Logs a save file problem once: readers reload the file often, and an unreadable file would
/// otherwise repeat its line on every reload and every save. Forgotten once the file works again.
std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

void ReportOnce(const std::string& text) {
  if (Reported().insert(text).second) LogError(text);
}

}  // namespace

Handle<GameManagers> GameManagers::GMManagers;

PlayerData ToPlayerData(const GameManagers& m) {
  PlayerData data = NewPlayerData(m.coins, m.highScoreKill);
  for (size_t i = 1; i < data.dquantityShop.size() && i < m.quantityShop.size(); ++i)
    data.dquantityShop[i] = m.quantityShop[i];
  for (size_t i = 1; i < data.dquantityUpdate.size() && i < m.quantityUpdate.size(); ++i)
    data.dquantityUpdate[i] = m.quantityUpdate[i];
  return data;
}

void SaveSystem::SavePlayer(const GameManagers& gmanagers) {
  std::string error;
  if (!SavePlayerData(PersistentDataPath(), ToPlayerData(gmanagers), &error)) {
    ReportOnce(error);
  } else {
    Reported().clear();
  }
}

void GameManagers::OnStart() {
  // The authored arrays are discarded; the file is not read here.
  quantityShop.assign(4, 0);
  quantityUpdate.assign(7, 0);
  if (!GMManagers.get()) RemoveStaleSaveTemporaries(PersistentDataPath());  // left by killed saves
  if (!SaveFileExists(PersistentDataPath())) SaveSystem::SavePlayer(*this);
  if (GameManagers* live = GMManagers.get(); live && live != this) {
    world().Destroy(&game_object());
    return;
  }
  GMManagers = this;
  world().KeepOnLoad(&game_object());
}

void GameManagers::LoadPlayer() {
  LoadResult result = LoadPlayerData(PersistentDataPath());
  if (result.status != LoadStatus::Ok) {
    // One line per cause: readers reload every frame (the death screen, the shops), and the file
    // missing after a damaged one was kept aside is that same damage.
    const bool after_damage = result.status == LoadStatus::Missing && load_problem_ == LoadStatus::Damaged;
    if (!after_damage) {
      ReportOnce(result.message);
      load_problem_ = result.status;
    }
    return;
  }
  load_problem_ = LoadStatus::Ok;
  Reported().clear();
  coins = result.data.dcoins;
  highScoreKill = result.data.dhighScoreKill;
  CopySlots(quantityShop, result.data.dquantityShop);
  CopySlots(quantityUpdate, result.data.dquantityUpdate);
}

void GameManagers::SavePlayer() { SaveSystem::SavePlayer(*this); }

void GameManagers::AudioBtn() { PlaySound("ButtonClick"); }

}  // namespace emberfall
