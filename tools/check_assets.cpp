// Developer tool: checks the asset files of a data folder the way the game reads them (the
// checks are in platform/io/asset_check.h; the demo screen's asset page shows the same).
// Use: check_assets [DATA_DIR]   (default: the game's data folder). Prints one line per problem,
// "PATH: problem", and exits 1 when there is one.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/app_paths.h"
#include "platform/io/asset_check.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [DATA_DIR]\n", argv[0]);
    return 2;
  }
  if (argc == 2) emberfall::SetGameDataPath(argv[1]);
  const fs::path data = emberfall::GameDataPath();
  if (!fs::is_directory(data / "sprites") && !fs::is_directory(data / "sounds")) {
    std::fprintf(stderr, "%s: no sprites/ or sounds/ folder\n", data.string().c_str());
    return 2;
  }

  int problems = 0;
  auto report = [&](const std::string& path, const std::string& problem) {
    if (problem.empty()) return;
    std::printf("%s: %s\n", path.c_str(), problem.c_str());
    ++problems;
  };
  const std::vector<std::string> sprites = emberfall::AssetFiles((data / "sprites").string(), ".svg");
  const std::vector<std::string> sounds = emberfall::AssetFiles((data / "sounds").string(), ".sfx");
  for (const std::string& p : sprites) report(p, emberfall::CheckSprite(fs::path(p).stem().string()));
  for (const std::string& p : sounds) report(p, emberfall::CheckSoundFile(p));

  std::printf("check_assets: %zu sprites, %zu sounds in %s: %d problem%s\n", sprites.size(), sounds.size(),
              data.string().c_str(), problems, problems == 1 ? "" : "s");
  return problems == 0 ? 0 : 1;
}
