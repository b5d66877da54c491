#include "meta/save_system.h"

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
  const std::vector<uint8_t> bytes = EncodePlayerData(data);
  return WriteFileAtomically(SaveFilePath(persistentDataFolder), bytes, error);
}

LoadResult LoadPlayerData(const std::string& persistentDataFolder) {
  const std::string path = SaveFilePath(persistentDataFolder);
  LoadResult result;
  if (!FileExists(path)) {
    result.status = LoadStatus::Missing;
    result.message = "Save file not found in " + path;
    return result;
  }
  std::string why;
  if (const auto bytes = ReadWholeFile(path, kMaxSaveFileBytes, &why)) {
    if (auto data = DecodePlayerData(*bytes)) {
      result.status = LoadStatus::Ok;
      result.data = std::move(*data);
      return result;
    }
    why = "not a PlayerData object graph";
  }
  result.status = LoadStatus::Damaged;
  const std::string aside = path + ".damaged";
  std::string renameError;
  if (RenameReplacing(path, aside, &renameError)) {
    result.message = "Save file " + path + " is damaged (" + why + "); kept aside as " + aside;
  } else {
    result.message = "Save file " + path + " is damaged (" + why + ") and could not be kept aside as " +
                     aside + ": " + renameError;
  }
  return result;
}

}  // namespace emberfall
