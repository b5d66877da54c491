// The save data holder: first launch, the singleton, reloads, and damaged files.

#include "meta/game_managers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/type_setup.h"
#include "meta/player_data.h"
#include "meta/save_file_format.h"
#include "meta/save_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_store.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

class GameManagersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAllTypes();
    folder_ = test::FreshTempFolder("gm-test");
    SetPersistentDataPath(folder_.string());
    previous_ = SetLogSink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::Error) errors_.emplace_back(text);
    });
  }
  void TearDown() override {
    SetFileFaultHook({});
    SetLogSink(previous_);
    fs::remove_all(folder_);
  }

  GameManagers* Spawn(World& world, int coins = 0, int high = 0) {
    GameObject* o = world.CreateObject("Game Managers");
    auto* gm = world.AddComponent<GameManagers>(*o);
    gm->coins = coins;
    gm->highScoreKill = high;
    return gm;
  }

  std::string file() const { return SaveFilePath(folder_.string()); }
  std::vector<std::string> DamagedCopies() const {
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string().rfind("Emberfall.fun.damaged-", 0) == 0)
        copies.push_back(entry.path().string());
    return copies;
  }

  fs::path folder_;
  LogSink previous_;
  std::vector<std::string> errors_;
};

TEST_F(GameManagersTest, FirstLaunchWritesTheLiveValuesWithZeroArrays) {
  World world;
  GameManagers* gm = Spawn(world, 5, 9);
  gm->quantityShop = {7, 7, 7, 7};  // authored arrays are discarded at the start step
  EXPECT_FALSE(fs::exists(file()));
  world.Frame(1 / 60.f);
  ASSERT_TRUE(fs::exists(file()));
  LoadResult loaded = LoadPlayerData(folder_.string());
  ASSERT_EQ(loaded.status, LoadStatus::Ok);
  EXPECT_EQ(loaded.data, NewPlayerData(5, 9));
  EXPECT_EQ(GameManagers::GMManagers.get(), gm);
}

TEST_F(GameManagersTest, AnExistingFileIsNotOverwrittenAtStart) {
  ASSERT_TRUE(SavePlayerData(folder_.string(), NewPlayerData(123, 4), nullptr));
  World world;
  Spawn(world, 0, 0);
  world.Frame(1 / 60.f);
  EXPECT_EQ(LoadPlayerData(folder_.string()).data.dcoins, 123);
}

TEST_F(GameManagersTest, ASecondInstanceRemovesItselfAndTheFirstStaysLive) {
  World world;
  GameManagers* first = Spawn(world);
  world.Frame(1 / 60.f);
  GameManagers* second = Spawn(world);
  Handle<GameObject> second_object = &second->game_object();
  world.Frame(1 / 60.f);
  EXPECT_FALSE(second_object);
  EXPECT_EQ(GameManagers::GMManagers.get(), first);
  EXPECT_TRUE(first->game_object().survives_scene_load());
}

TEST_F(GameManagersTest, SaveAndReloadRoundTripsEverySlotButZero) {
  World world;
  GameManagers* gm = Spawn(world);
  world.Frame(1 / 60.f);
  gm->coins = -17;
  gm->highScoreKill = 2147483647;
  gm->quantityShop = {9, 1, 0, 1};
  gm->quantityUpdate = {9, 5, 4, 3, 2, 1, -2147483647 - 1};
  gm->SavePlayer();
  const PlayerData saved = LoadPlayerData(folder_.string()).data;
  EXPECT_EQ(saved.dquantityShop[0], 0);
  EXPECT_EQ(saved.dquantityUpdate[0], 0);

  gm->coins = 1000;  // a change in memory that is never saved...
  gm->quantityShop = {4, 0, 0, 0};
  gm->quantityUpdate.assign(7, 0);
  gm->LoadPlayer();  // ...is undone by the next reload
  EXPECT_EQ(gm->coins, -17);
  EXPECT_EQ(gm->highScoreKill, 2147483647);
  EXPECT_EQ(gm->quantityShop, (std::vector<int>{4, 1, 0, 1}));  // slot 0 is never loaded
  EXPECT_EQ(gm->quantityUpdate, (std::vector<int>{0, 5, 4, 3, 2, 1, -2147483647 - 1}));
}

TEST_F(GameManagersTest, ADamagedFileKeepsTheLiveValuesAndIsKeptAside) {
  World world;
  GameManagers* gm = Spawn(world);
  world.Frame(1 / 60.f);
  gm->coins = 42;
  { std::ofstream(file(), std::ios::binary | std::ios::trunc) << "not a save file"; }
  errors_.clear();
  gm->LoadPlayer();
  EXPECT_EQ(gm->coins, 42);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find(file()), std::string::npos);
  EXPECT_NE(errors_[0].find(file() + ".damaged-"), std::string::npos);
  ASSERT_EQ(DamagedCopies().size(), 1u);
  gm->SavePlayer();  // the next save starts clean; the damaged bytes stay aside
  EXPECT_EQ(LoadPlayerData(folder_.string()).data.dcoins, 42);
  EXPECT_EQ(DamagedCopies().size(), 1u);
}

// Permission denied is not damage: the file stays as it is with the coins in it, the game goes on
// with the values it has, says so once, and never writes over the file while it cannot read it.
TEST_F(GameManagersTest, AnUnreadableFileKeepsItsCoinsAndIsNeverWrittenOver) {
  ASSERT_TRUE(SavePlayerData(folder_.string(), NewPlayerData(500, 12), nullptr));
  const std::string path = file();
  SetFileFaultHook([path](FileOperation operation, const std::string& at) {
    return operation == FileOperation::Open && at == path ? EACCES : 0;
  });
  World world;
  GameManagers* gm = Spawn(world, 7, 0);
  world.Frame(1 / 60.f);
  errors_.clear();
  for (int i = 0; i < 3; ++i) {
    gm->LoadPlayer();  // every reader reloads first
    gm->coins += 10;
    gm->SavePlayer();
  }
  EXPECT_EQ(gm->coins, 37) << "play goes on with the values in memory";
  ASSERT_EQ(errors_.size(), 2u) << "once for the load, once for the save";
  EXPECT_NE(errors_[0].find(path), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[0].find("Permission denied"), std::string::npos) << errors_[0];
  EXPECT_NE(errors_[1].find("not written over"), std::string::npos) << errors_[1];
  SetFileFaultHook({});
  EXPECT_TRUE(DamagedCopies().empty());
  EXPECT_EQ(LoadPlayerData(folder_.string()).data, NewPlayerData(500, 12));

  // Readable again: the file's values come back, and saving works again.
  gm->LoadPlayer();
  EXPECT_EQ(gm->coins, 500);
  gm->coins += 1;
  gm->SavePlayer();
  EXPECT_EQ(LoadPlayerData(folder_.string()).data.dcoins, 501);
  EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(GameManagersTest, TheStartClearsTemporariesOfKilledSaves) {
  const std::string stale = file() + ".tmp-" + std::to_string(::getpid()) + "-99";
  { std::ofstream(stale) << "half a save"; }
  World world;
  Spawn(world, 3, 0);
  world.Frame(1 / 60.f);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(LoadPlayerData(folder_.string()).data.dcoins, 3);
}

// Readers reload every frame (the death screen, the shops): a problem is told once, and the file
// missing after a damaged one was kept aside is that same problem. Once a load works again, the
// next problem is told again.
TEST_F(GameManagersTest, RepeatedReloadsTellEachProblemOnce) {
  World world;
  GameManagers* gm = Spawn(world);
  world.Frame(1 / 60.f);
  { std::ofstream(file(), std::ios::binary | std::ios::trunc) << "not a save file"; }
  errors_.clear();
  for (int i = 0; i < 50; ++i) gm->LoadPlayer();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("damaged"), std::string::npos) << errors_[0];

  gm->SavePlayer();
  gm->LoadPlayer();
  fs::remove(file());
  for (int i = 0; i < 50; ++i) gm->LoadPlayer();
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1], "Save file not found in " + file());
}

TEST_F(GameManagersTest, AMissingFileAtLoadLogsWhereItLooked) {
  World world;
  GameManagers* gm = Spawn(world);
  world.Frame(1 / 60.f);
  fs::remove(file());
  gm->coins = 8;
  errors_.clear();
  gm->LoadPlayer();
  EXPECT_EQ(gm->coins, 8);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Save file not found in " + file());
}

}  // namespace
}  // namespace emberfall
