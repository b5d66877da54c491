// The two shops through the headless runner: buttons pressed by name change the save file
// exactly, and the play scene that follows fires with what was bought.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "meta/player_data.h"
#include "meta/save_system.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

class ShopRunner : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::FreshTempFolder("shop-runner"); }
  void TearDown() override { fs::remove_all(dir_); }

  void PlaceSave(int coins) { ASSERT_TRUE(SavePlayerData(dir_.string(), NewPlayerData(coins, 0), nullptr)); }
  /// Runs scene 0 with `script` for `seconds`; returns the log, the dump in `*dump`.
  std::string Run(const std::string& script, double seconds, nlohmann::json* dump = nullptr) {
    const fs::path input = dir_ / "input.txt";
    std::ofstream(input) << script;
    const fs::path out = dir_ / "dump.json";
    const std::string command = std::string(EMBERFALL_SIM_PATH) + " --scene 0 --seconds " +
                                std::to_string(seconds) + " --input " + input.string() + " --data-dir " +
                                dir_.string() + " --trace sound,scene --log - --dump-state " + out.string();
    FILE* pipe = popen(command.c_str(), "r");
    std::string log;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) log.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    if (dump) *dump = nlohmann::json::parse(std::ifstream(out));
    return log;
  }
  static int Count(const std::string& log, const std::string& suffix) {
    std::istringstream in(log);
    std::string line;
    int c = 0;
    while (std::getline(in, line))
      c += line.size() >= suffix.size() &&
           line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
    return c;
  }

  fs::path dir_;
};

TEST_F(ShopRunner, PressingTheShopButtonsByNameChangesTheSaveFileExactly) {
  PlaceSave(20000);
  nlohmann::json dump;
  const std::string log =
      Run("0.2 press UpgradeShopButton\n"
          "0.4 press UpgradeItem1\n"
          "0.6 press UpgradeItem2\n"
          "0.8 press UpgradeItem2\n"
          "0.9 press UpgradeItem3\n"  // the pink gun is not owned: its item is hidden
          "1.0 press UpgradeBackButton\n"
          "1.2 press UnlockShopButton\n"
          "1.4 press UnlockItem1\n"
          "1.6 press UnlockItem1\n"   // owned already: refused
          "1.7 press UnlockItem3\n",  // too few coins left
          2, &dump);
  EXPECT_EQ(dump["save"]["coins"], 20000 - 2000 - 2 * 1500 - 12500);
  EXPECT_EQ(dump["save"]["quantityUpdate"], nlohmann::json({0, 1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(dump["save"]["quantityShop"], nlohmann::json({0, 1, 0, 0}));
  EXPECT_GE(Count(log, "sound ButtonClick"), 8);
  const LoadResult file = LoadPlayerData(dir_.string());
  ASSERT_EQ(file.status, LoadStatus::Ok);
  EXPECT_EQ(file.data.dcoins, 2500);
}

TEST_F(ShopRunner, ABlueGunFireRateLevelGivesThreeVolleysASecondInTheNextRun) {
  const std::string play =
      "1.0 press PlayButton\n"
      "1.5 aim 0 1\n";
  PlaceSave(0);
  const std::string before = Run("0.2 press UpgradeShopButton\n0.5 press UpgradeBackButton\n" + play, 5.5);
  PlaceSave(2000);
  const std::string after =
      Run("0.2 press UpgradeShopButton\n0.4 press UpgradeItem1\n0.5 press UpgradeBackButton\n" + play, 5.5);
  ASSERT_EQ(Count(after, "scene 1"), 1);
  const int base = Count(before, "sound ShootSenjataBiru");
  const int bought = Count(after, "sound ShootSenjataBiru");
  EXPECT_NEAR(base, 8, 1);     // 2 a second for 4 s
  EXPECT_NEAR(bought, 12, 1);  // 3 a second
}

/// Whether the dump's texts hold one from an object below `path`.
bool Shows(const nlohmann::json& dump, const std::string& path) {
  for (const auto& t : dump["texts"])
    if (t["object"].get<std::string>().rfind(path, 0) == 0) return true;
  return false;
}

TEST_F(ShopRunner, TheKeyboardAloneGoesFromPlayToTheShopBuysAndComesBack) {
  PlaceSave(2000);
  const std::string keys =
      "0.2 key Down\n"     // PLAY -> ENDLESS ARENA
      "0.25 key Down\n"    // -> HOW TO PLAY
      "0.3 key Down\n"     // -> UPGRADES
      "0.4 key Return\n"   // the upgrade shop, focus on its first item
      "0.6 key Return\n"   // buys blue gun fire rate
      "0.8 key Escape\n";  // back to the front screen
  nlohmann::json inShop, back;
  Run(keys, 0.7, &inShop);
  EXPECT_TRUE(Shows(inShop, "Menu Canvas/Upgrade Shop/UpgradeItem1"));
  EXPECT_FALSE(Shows(inShop, "Menu Canvas/Main/"));
  PlaceSave(2000);
  const std::string log = Run(keys, 1.0, &back);
  EXPECT_TRUE(Shows(back, "Menu Canvas/Main/PlayButton"));
  EXPECT_FALSE(Shows(back, "Menu Canvas/Upgrade Shop/"));
  EXPECT_EQ(back["save"]["coins"], 0);
  EXPECT_EQ(back["save"]["quantityUpdate"][1], 1);
  EXPECT_EQ(Count(log, "sound ButtonClick"), 3);
}

}  // namespace
}  // namespace emberfall
