// The asset checks on the tool's folder of one good and several bad files: each bad one is named
// with its problem, the good ones pass, and the listing is sorted and filtered by extension.

#include "platform/io/asset_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/io/app_paths.h"
#include "platform/render/sprite_library.h"

namespace emberfall {
namespace {

const std::string kAssets = std::string(EMBERFALL_TEST_DIR) + "/../tools/fixtures/assets";

class AssetCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = GameDataPath();
    SetGameDataPath(kAssets);
    SpriteLibrary::Get().Clear();
  }
  void TearDown() override {
    SetGameDataPath(previous_);
    SpriteLibrary::Get().Clear();
  }
  std::string previous_;
};

TEST_F(AssetCheckTest, ListsTheFilesOfOneExtensionByName) {
  const auto sprites = AssetFiles(kAssets + "/sprites", ".svg");
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(std::filesystem::path(sprites.front()).filename(), "broken.svg");
  EXPECT_EQ(std::filesystem::path(sprites.back()).filename(), "stretched.svg");
  EXPECT_EQ(AssetFiles(kAssets + "/sounds", ".svg").size(), 0u);
  EXPECT_EQ(AssetFiles(kAssets + "/no_such_folder", ".svg").size(), 0u);
}

TEST_F(AssetCheckTest, NamesWhatIsWrongWithEachSprite) {
  // clang-format off
  struct Case { const char* name; const char* problem; };
  const Case cases[] = {
      {"good",      ""},
      {"broken",    "Sprite: broken has no size"},
      {"offset",    "its viewBox does not start at 0 0"},
      {"stretched", "its viewBox is 100 x 100 but its size 200 x 100"},
      {"missing",   "Sprite: missing not found"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string problem = CheckSprite(c.name);
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "") << c.name;
    else
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.name << ": " << problem;
  }
}

TEST_F(AssetCheckTest, NamesTheLineOfABrokenSoundAndAFileThatIsNotThere) {
  EXPECT_EQ(CheckSoundFile(kAssets + "/sounds/good.sfx"), "");
  EXPECT_EQ(CheckSoundFile(kAssets + "/sounds/kazoo.sfx").rfind("line 3: ", 0), 0u);
  EXPECT_EQ(CheckSoundFile(kAssets + "/sounds/none.sfx"), "cannot open the file: No such file or directory");
}

}  // namespace
}  // namespace emberfall
