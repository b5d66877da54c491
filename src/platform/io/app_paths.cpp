#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

std::string& DataPath() {
  static std::string path = EMBERFALL_DATA_DIR;
  return path;
}

std::string& Persistent() {
  static std::string path = ".";
  return path;
}

bool& Quit() {
  static bool quit = false;
  return quit;
}

}  // namespace

void QuitApplication() { Quit() = true; }
bool QuitRequested() { return Quit(); }

const std::string& GameDataPath() { return DataPath(); }
void SetGameDataPath(std::string path) { DataPath() = std::move(path); }

const std::string& PersistentDataPath() { return Persistent(); }
void SetPersistentDataPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Persistent() = std::move(path);
}

}  // namespace emberfall
