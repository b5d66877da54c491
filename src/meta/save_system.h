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
/// Refuses to write over a file that is there but cannot be read (no permission, an I/O error, a
/// folder or a FIFO in its place): the player's progress may be in it. Returns false with the reason
/// in `*error` (if given); the old file is then unchanged.
bool SavePlayerData(const std::string& persistentDataFolder, const PlayerData& data, std::string* error);

enum class LoadStatus {
  Ok,          // `data` holds the file's content
  Missing,     // no file: `message` is the log error "Save file not found in " + path
  Damaged,     // read, but not a PlayerData graph or too large: kept aside (see LoadPlayerData)
  Unreadable,  // there but not readable (permission, I/O error, not a regular file): left in place
};

struct LoadResult {
  LoadStatus status = LoadStatus::Missing;
  PlayerData data;      // only meaningful when status == Ok; arrays have the lengths the file gave
  std::string message;  // empty when Ok; otherwise the text for the log (an error line)
};

/// Reads the save file. A damaged file is moved aside to path + ".damaged-<UTC time>" (with "-2",
/// "-3", ... when that name is taken; earlier copies are never replaced), so that the next save starts
/// clean and the bad bytes stay available for inspection. An unreadable file is not damage: it stays
/// where it is, and SavePlayerData will not write over it.
LoadResult LoadPlayerData(const std::string& persistentDataFolder);

/// The name a damaged file read at `utcSeconds` (seconds since 1970) is kept aside under, before a
/// "-2", "-3", ... for a name already taken: path + ".damaged-YYYYMMDD-HHMMSS".
std::string DamagedCopyPath(const std::string& savePath, long long utcSeconds);

/// Removes the temporary files of saves killed part-way in `persistentDataFolder` (see
/// RemoveStaleTemporaries); returns how many. Called once when the save data holder starts.
int RemoveStaleSaveTemporaries(const std::string& persistentDataFolder);

}  // namespace emberfall
