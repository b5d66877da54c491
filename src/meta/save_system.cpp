/*
 * Turns a PlayerData into the bytes of one file in the given folder and back again. Saving and
 * loading both read the file first and branch on the ReadFailure: a missing file is no obstacle to
 * a save, while an I/O failure or a non-regular file stops either one with the file untouched.
 * Content that does not decode is renamed aside by the load, so a later save does not replace it.
 * No state is kept between calls; the path is rebuilt from the folder each time.
 */
#include "meta/save_system.h"

#include <ctime>

#include "meta/save_file_format.h"
#include "platform/io/file_store.h"

namespace emberfall {

std::string SaveFilePath(const std::string& persistentDataFolder) {
  return persistentDataFolder + "/Emberfall.fun";
}

bool SaveFileExists(const std::string& persistentDataFolder) {
  return FileExists(SaveFilePath(persistentDataFolder));
}

bool SavePlayerData(const std::string& persistentDataFolder, const PlayerData& data, std::string* error) {
  const std::string path = SaveFilePath(persistentDataFolder);
  // The file in place must be readable (or absent, or damage that a load keeps aside): one that
  // cannot be read may hold the player's progress, which the values in memory do not.
  std::string why;
  ReadFailure failure = ReadFailure::None;
  if (!ReadWholeFile(path, kMaxSaveFileBytes, &why, &failure) &&
      (failure == ReadFailure::Io || failure == ReadFailure::NotRegular)) {
    if (error != nullptr) *error = "Save file " + path + " cannot be read (" + why + "); not written over";
    return false;
  }
  const std::vector<uint8_t> bytes = EncodePlayerData(data);
  return WriteFileAtomically(path, bytes, error);
}

// The stamp is in UTC, so 0 seconds gives ".damaged-19700101-000000". It resolves only to the
// second, so two calls can return the same name.
std::string DamagedCopyPath(const std::string& savePath, long long utcSeconds) {
  const auto seconds = static_cast<std::time_t>(utcSeconds);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return savePath + ".damaged-" + stamp;
}

LoadResult LoadPlayerData(const std::string& persistentDataFolder) {
  const std::string path = SaveFilePath(persistentDataFolder);
  LoadResult result;
  std::string why;
  ReadFailure failure = ReadFailure::None;
  const auto bytes = ReadWholeFile(path, kMaxSaveFileBytes, &why, &failure);
  if (failure == ReadFailure::Missing) {
    result.status = LoadStatus::Missing;
    result.message = "Save file not found in " + path;
    return result;
  }
  if (failure == ReadFailure::Io || failure == ReadFailure::NotRegular) {
    result.status = LoadStatus::Unreadable;
    result.message = "Save file " + path + " cannot be read (" + why +
                     "); left as it is, the game goes on with the values it has";
    return result;
  }
  // Without bytes, why keeps the text of the failed read; with undecodable bytes it is replaced
  // below. Both cases end as Damaged.
  if (bytes) {
    if (auto data = DecodePlayerData(*bytes)) {
      result.status = LoadStatus::Ok;
      result.data = std::move(*data);
      return result;
    }
    why = "not a PlayerData object graph";
  }
  result.status = LoadStatus::Damaged;
  const std::string first = DamagedCopyPath(path, static_cast<long long>(std::time(nullptr)));
  std::string aside = first;
  std::string renameError;
  bool taken = false;
  // Another name is tried only while the last one was taken: first, then first-2 up to first-999.
  // Any other failure ends the loop, leaving aside at the name last tried for the message.
  for (int n = 2; !RenameNoReplace(path, aside, &renameError, &taken) && taken && n < 1000; ++n)
    aside = first + "-" + std::to_string(n);
  if (renameError.empty()) {
    result.message = "Save file " + path + " is damaged (" + why + "); kept aside as " + aside;
  } else {
    result.message = "Save file " + path + " is damaged (" + why + ") and could not be kept aside as " +
                     aside + ": " + renameError;
  }
  return result;
}

int RemoveStaleSaveTemporaries(const std::string& persistentDataFolder) {
  return RemoveStaleTemporaries(SaveFilePath(persistentDataFolder));
}

}  // namespace emberfall
