// The content check: every scene (by build index and by file, variants included), template and
// record under data/ loads through the real loader into a world with the game's types and
// systems. A failure names the file and gives the loader's error line.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../support/game_world.h"
#include "platform/core/log.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// The .json files below `folder` (and its subfolders), as paths relative to `root`, sorted.
std::vector<std::string> JsonFiles(const fs::path& root, const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      files.push_back(fs::relative(it->path(), root).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

/// What is wrong with the content under `data_dir`: one line per file that does not load (or
/// logs an error while it loads), naming the file relative to the folder.
std::vector<std::string> ContentProblems(const std::string& data_dir) {
  const std::string previous_data = GameDataPath();
  SetGameDataPath(data_dir);
  std::vector<std::string> problems;
  // Each file in a world of its own, so that an error belongs to the file that was loaded.
  auto check = [&](const std::string& what, const std::function<bool(test::GameWorld&)>& load) {
    test::GameWorld game;
    std::vector<std::string> errors;
    LogSink outer = SetLogSink([&](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors.emplace_back(text);
    });
    const bool loaded = load(game);
    SetLogSink(std::move(outer));
    if (!loaded || !errors.empty())
      problems.push_back(what + ": " + (errors.empty() ? "does not load" : errors.front()));
  };

  const fs::path root(data_dir);
  int scene_count = 0;
  check("scenes/index.json", [&](test::GameWorld& game) {
    scene_count = game.loader->scene_count();
    return scene_count > 0;
  });
  for (int i = 0; i < scene_count; ++i) {
    check("scenes/index.json: build index " + std::to_string(i),
          [&](test::GameWorld& game) { return game.world->LoadSceneNow(i); });
  }
  for (const std::string& file : JsonFiles(root, "scenes")) {
    if (file == "scenes/index.json") continue;
    check(file, [&](test::GameWorld& game) {
      return game.loader->LoadSceneFile(*game.world, (root / file).string());
    });
  }
  for (const std::string& file : JsonFiles(root, "templates")) {
    const std::string name = fs::path(file).stem().string();
    check(file, [&](test::GameWorld& game) { return game.loader->Template(*game.world, name) != nullptr; });
  }
  for (const std::string& file : JsonFiles(root, "records")) {
    const std::string name = fs::path(file).stem().string();
    check(file, [&](test::GameWorld& game) { return game.loader->FindRecord(name) != nullptr; });
  }
  SetGameDataPath(previous_data);
  return problems;
}

TEST(Content, EverySceneTemplateAndRecordLoads) {
  const std::string data_dir = GameDataPath();
  ASSERT_FALSE(JsonFiles(data_dir, "scenes").empty()) << "no scenes under " << data_dir;
  ASSERT_FALSE(JsonFiles(data_dir, "templates").empty()) << "no templates under " << data_dir;
  for (const std::string& problem : ContentProblems(data_dir)) ADD_FAILURE() << problem;
}

/// A data folder of files written by the test, removed afterwards.
class ScratchData {
 public:
  ScratchData() {
    std::string pattern = (fs::temp_directory_path() / "emberfall-content-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchData() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void Write(const std::string& relative, const std::string& text) const {
    const fs::path full = fs::path(path_) / relative;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << text;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(Content, EachBrokenFileIsNamedAndTheGoodOnesAreNot) {
  ScratchData data;
  data.Write("sprites/floor_tile.svg",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"/>)");
  data.Write("scenes/index.json", R"({"scenes": ["good.json", "missing.json"]})");
  data.Write("scenes/good.json", R"({"objects": [{"name": "Floor", "components": [
      {"type": "TiledFloor", "sprite": "floor_tile", "columns": 2, "rows": 2}]}]})");
  data.Write("scenes/good_variant.json",
             R"({"base": "good.json", "set": {"Floor": {"TiledFloor": {"rows": 3}}}})");
  data.Write(
      "scenes/levels/bad_field.json",
      R"({"objects": [{"name": "Mark", "components": [{"type": "SpriteRenderer", "colour": "#fff"}]}]})");
  data.Write("scenes/lost_variant.json", R"({"base": "nothing.json"})");
  data.Write("templates/Fine.json", R"({"name": "Fine"})");
  data.Write("templates/Broken.json", R"({"name": "Broken",)");
  data.Write("records/Odd.json", R"({"type": "NoSuchRecord"})");

  const std::vector<std::string> problems = ContentProblems(data.path());
  auto named = [&](const std::string& start) {
    return std::count_if(problems.begin(), problems.end(),
                         [&](const std::string& p) { return p.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(named("scenes/index.json: build index 1: "), 1);
  EXPECT_EQ(named("scenes/levels/bad_field.json: "), 1);
  EXPECT_EQ(named("scenes/lost_variant.json: "), 1);
  EXPECT_EQ(named("templates/Broken.json: "), 1);
  EXPECT_EQ(named("records/Odd.json: "), 1);
  EXPECT_EQ(problems.size(), 5u) << ::testing::PrintToString(problems);
  for (const std::string& p : problems) {
    EXPECT_EQ(p.find("good.json:"), std::string::npos) << p;
    EXPECT_EQ(p.find("Fine.json"), std::string::npos) << p;
  }
}

}  // namespace
}  // namespace emberfall
