// The save file through the headless runner: scene 0 holds the save data.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "meta/player_data.h"
#include "meta/save_system.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

nlohmann::json RunScene0(const fs::path& data_dir, int frames) {
  const std::string command = std::string(EMBERFALL_SIM_PATH) + " --scene 0 --frames " +
                              std::to_string(frames) + " --data-dir " + data_dir.string() + " --dump-state -";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return nlohmann::json::parse(out);
}

TEST(SaveThroughRunner, TheFileAppearsAfterTheFirstFrameAndTheDumpShowsIt) {
  const fs::path dir = fs::temp_directory_path() / ("save-runner-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const nlohmann::json first = RunScene0(dir, 1);
  EXPECT_TRUE(fs::exists(SaveFilePath(dir.string())));
  EXPECT_EQ(first["save"]["coins"], 0);
  EXPECT_EQ(first["save"]["quantityUpdate"].size(), 7u);

  PlayerData placed = NewPlayerData(777, 31);
  placed.dquantityShop[2] = 1;
  placed.dquantityUpdate[6] = 5;
  ASSERT_TRUE(SavePlayerData(dir.string(), placed, nullptr));
  const nlohmann::json second = RunScene0(dir, 3);
  EXPECT_EQ(second["save"]["coins"], 777);
  EXPECT_EQ(second["save"]["highScoreKill"], 31);
  EXPECT_EQ(second["save"]["quantityShop"], nlohmann::json({0, 0, 1, 0}));
  EXPECT_EQ(second["save"]["quantityUpdate"], nlohmann::json({0, 0, 0, 0, 0, 0, 5}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace emberfall
