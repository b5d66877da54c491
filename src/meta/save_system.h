#pragma once
// SaveSystem: the save file's location and whole-file save and load. Stateless; logging is
// left to the caller, which gets the log text in the result.

#include <cstddef>
#include <string>

#include "meta/player_data.h"

namespace emberfall {

/// Largest save file a load reads (the game writes about 250 bytes); a larger file is damaged.
inline constexpr size_t kMaxSaveFileBytes = 64 * 1024;

/// The save file in `persistentDataFolder`: that folder followed directly by "/Emberfall.fun".
std::string SaveFilePath(const std::string& persistentDataFolder);

/// Whether anything is at the save file's place (GameManagers start step: write one only when not).
bool SaveFileExists(const std::string& persistentDataFolder);

/// Writes `data` as the whole save file, crash-safe (the old file or the new one, never a mix).
/// Returns false with the reason in `*error` (if given); the old file is then unchanged.
bool SavePlayerData(const std::string& persistentDataFolder, const PlayerData& data, std::string* error);

enum class LoadStatus {
  Ok,       // `data` holds the file's content
  Missing,  // no file: `message` is the log error "Save file not found in " + path
  Damaged,  // unreadable or not a PlayerData graph: kept aside as path + ".damaged"; `message` says so
};

struct LoadResult {
  LoadStatus status = LoadStatus::Missing;
  PlayerData data;      // only meaningful when status == Ok; arrays have the lengths the file gave
  std::string message;  // empty when Ok; otherwise the text for the log (an error line)
};

/// Reads the save file. A damaged file is moved aside to path + ".damaged" (replacing an older one)
/// so that the next save starts clean and the bad bytes stay available for inspection.
LoadResult LoadPlayerData(const std::string& persistentDataFolder);

}  // namespace emberfall
