// The save file through the headless runner: scene 0 holds the save data.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

std::string ReadText(const fs::path& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// The player may not read the save file (it belongs to another user): the run plays on with zero
// coins in memory, says so once, and leaves the file with its 777 coins as it was. Run as the
// unprivileged user "nobody" (uid 65534) through setpriv; the folder is open to all, so that
// keeping the file aside as damaged (the old mistake) would succeed.
TEST(SaveThroughRunner, AFileThePlayerMayNotReadKeepsItsCoins) {
  if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0)
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  const fs::path dir = fs::temp_directory_path() / ("save-denied-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::all);
  ASSERT_TRUE(SavePlayerData(dir.string(), NewPlayerData(777, 31), nullptr));
  const std::string save = SaveFilePath(dir.string());
  const std::string before = ReadText(save);
  fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
  const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                              std::string(EMBERFALL_SIM_PATH) + " --scene 0 --frames 30 --data-dir " +
                              dir.string() + " --log " + (dir / "log.txt").string() + " --dump-state " +
                              (dir / "dump.json").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const nlohmann::json dump = nlohmann::json::parse(ReadText(dir / "dump.json"));
  EXPECT_EQ(dump["save"]["coins"], 0) << "the values in memory";
  EXPECT_EQ(ReadText(save), before) << "the file is left as it was";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Emberfall.fun", "dump.json", "log.txt"}));
  const std::string log = ReadText(dir / "log.txt");
  size_t mentions = 0;
  for (size_t at = log.find("cannot be read"); at != std::string::npos;
       at = log.find("cannot be read", at + 1))
    ++mentions;
  EXPECT_EQ(mentions, 1u) << "said once: " << log;
  EXPECT_NE(log.find("Permission denied"), std::string::npos) << log;
  fs::remove_all(dir);
}

// Temporaries that saves killed part-way left behind (ten of them once filled a small disk) are
// gone after the next start; the save itself stays.
TEST(SaveThroughRunner, TheNextStartRemovesTemporariesOfKilledSaves) {
  const fs::path dir = fs::temp_directory_path() / ("save-stale-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(SavePlayerData(dir.string(), NewPlayerData(55, 1), nullptr));
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  for (int n = 0; n < 10; ++n) {
    FILE* f = std::fopen(
        (SaveFilePath(dir.string()) + ".tmp-" + std::to_string(gone) + "-" + std::to_string(n)).c_str(),
        "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("half a save", f);
    std::fclose(f);
  }
  const nlohmann::json dump = RunScene0(dir, 2);
  EXPECT_EQ(dump["save"]["coins"], 55);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Emberfall.fun"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace emberfall
