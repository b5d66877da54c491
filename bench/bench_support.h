// What the benchmark programs share.

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/io/app_paths.h"

namespace emberfall {

/// Points the game's save folder at a throw-away folder made once per program and removed at its
/// exit, so that a bench never reads or writes the player's save or the working folder.
inline void UseBenchSaveFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/emberfall-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string("/tmp");
    static std::string made;
    made = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return pattern;
  }();
  SetPersistentDataPath(folder);
}

}  // namespace emberfall
