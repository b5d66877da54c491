// The pause menu and death screen on the real templates (run state, player, pause menu, ads):
// the run's results and their one payment, pausing, continuing, the video reward and the ways out.

#include "meta/pause_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "../support/game_world.h"
#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "meta/admob_ads.h"
#include "meta/game_managers.h"
#include "meta/player_data.h"
#include "meta/save_system.h"
#include "meta/scenes.h"
#include "platform/io/app_paths.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

class PauseMenuTest : public ::testing::Test, public test::GameWorld {
 protected:
  PauseMenuTest() {
    folder_ = test::FreshTempFolder("pause-test");
    SetPersistentDataPath(folder_.string());
    PauseMenu::GameIsPause = false;
  }
  ~PauseMenuTest() override {
    world.reset();  // before the folder goes: nothing writes after this
    fs::remove_all(folder_);
  }

  /// A play scene in miniature: the save (with `coins` and `high` already in the file), the run
  /// state with its HUD, the player, the ad wrapper when `with_ads`, the pause menu; started.
  void Build(int coins = 0, int high = 0, bool with_ads = true) {
    ASSERT_TRUE(SavePlayerData(folder_.string(), NewPlayerData(coins, high), nullptr));
    run_object = world->Spawn(*Template("RunState"));
    run = run_object->Get<LevelManager>();
    player_object = Spawn("Player", {0, 0});
    player = player_object->Get<Player>();
    player->healthBar = run_object->FindChild("Health")->Get<HealthBar>();
    world->CreateObject("Game Managers")->Add<GameManagers>();
    if (with_ads) Spawn("Ads", {0, 0});
    GameObject* m = world->Spawn(*Template("PauseMenu"));
    menu = m->Get<PauseMenu>();
    menu->joystickMenuUI = run_object->FindChild("Controls");
    menu->player = player_object;
    Frame(0);
  }

  /// One frame of `seconds` (0: the clock stands still, the ticks run).
  void Frame(float seconds = 1 / 60.f) {
    world->Frame(seconds);
    world->input().BeginFrame();
  }
  void Frames(int n, float seconds = 1 / 60.f) {
    for (int i = 0; i < n; ++i) Frame(seconds);
  }
  /// A key that goes down in the next frame and is let go after it.
  void Key(const std::string& name) {
    world->input().PressKey(name);
    Frame(0.25f);
    world->input().ReleaseKey(name);
  }
  void Press(const std::string& button) {
    world->input().PressButton(button);
    Frame();
  }
  /// The player dies and the death screen takes its first frame, the clock standing still.
  void Die() {
    player->TakeDamage(player->currentHealth + 1000);
    Frame(0);
  }

  PlayerData Saved() const {
    LoadResult r = LoadPlayerData(folder_.string());
    EXPECT_EQ(r.status, LoadStatus::Ok) << r.message;
    return r.data;
  }
  static std::string TextOf(const Handle<Text>& t) { return t ? t->text : "<missing>"; }
  static bool Shown(const Handle<GameObject>& o) { return o && o->active_self(); }

  fs::path folder_;
  GameObject* run_object = nullptr;
  LevelManager* run = nullptr;
  GameObject* player_object = nullptr;
  Player* player = nullptr;
  PauseMenu* menu = nullptr;
};

struct PayCase {
  float seconds;
  int kills;
  const char* survive;
  const char* coins;
  int earned;
  friend void PrintTo(const PayCase& c, std::ostream* os) { *os << c.coins; }
};

class PauseMenuPays : public PauseMenuTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(PauseMenuPays, WholeSecondsPlusTenPerKillOnceAndShowsTheResults) {
  const PayCase& c = GetParam();
  Build(100, 50);
  run->point = c.kills;
  menu->timeStart = c.seconds;
  ASSERT_TRUE(Shown(menu->joystickMenuUI));
  Die();
  EXPECT_EQ(TextOf(menu->surviveTxt), c.survive);
  EXPECT_EQ(TextOf(menu->killTxt), "Kills: " + std::to_string(c.kills));
  EXPECT_EQ(TextOf(menu->coinsTxt), c.coins);
  EXPECT_EQ(TextOf(menu->myCoinsTxt), "My Coins: $" + std::to_string(100 + c.earned));
  EXPECT_EQ(Saved().dcoins, 100 + c.earned);
  EXPECT_TRUE(Shown(menu->deathMenuUI));
  EXPECT_FALSE(Shown(menu->joystickMenuUI));
  EXPECT_FALSE(menu->timerAktif);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, PauseMenuPays, ::testing::Values(
    PayCase{12.9f,   3, "Survive Time: 12.90s ", "$: 12 + 30 = $42", 42},
    PayCase{0.99f,   0, "Survive Time: 0.99s ",  "$: 0 + 0 = $0",     0},
    PayCase{59.999f, 1, "Survive Time: 60.00s ", "$: 59 + 10 = $69", 69}));  // shown rounded, paid truncated
// clang-format on

struct HighScoreCase {
  int stored, kills;
  const char* line;
  int kept;
  friend void PrintTo(const HighScoreCase& c, std::ostream* os) { *os << c.line; }
};

class PauseMenuHighScore : public PauseMenuTest, public ::testing::WithParamInterface<HighScoreCase> {};

TEST_P(PauseMenuHighScore, OnlyMoreKillsThanTheStoredBestAreNewAndSavedWithTheCoins) {
  const HighScoreCase& c = GetParam();
  Build(7, c.stored);
  run->point = c.kills;
  menu->timeStart = 2.5f;
  Die();
  EXPECT_EQ(TextOf(menu->highScoreKillTxt), c.line);
  const PlayerData saved = Saved();  // the one save holds both
  EXPECT_EQ(saved.dhighScoreKill, c.kept);
  EXPECT_EQ(saved.dcoins, 7 + 2 + 10 * c.kills);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kills, PauseMenuHighScore, ::testing::Values(
    HighScoreCase{3, 3, "High Score: 3 kills",     3},  // a tie is not new
    HighScoreCase{3, 4, "New High Score: 4 kills", 4},
    HighScoreCase{5, 0, "High Score: 5 kills",     5}));
// clang-format on

TEST_F(PauseMenuTest, EscapePausesAndResumesAndPausedTimeIsNeitherSurvivedNorPaid) {
  Build();
  Frames(4, 0.25f);
  EXPECT_FLOAT_EQ(menu->timeStart, 1.0f);
  Key("Escape");  // this frame still runs at full speed; the pause starts after it
  EXPECT_FLOAT_EQ(world->clock().time_scale, 0);
  EXPECT_TRUE(PauseMenu::GameIsPause);
  EXPECT_TRUE(Shown(menu->pauseMenuUI));
  EXPECT_FALSE(Shown(menu->joystickMenuUI));
  Frames(40, 0.25f);
  EXPECT_FLOAT_EQ(menu->timeStart, 1.25f);
  Key("Escape");
  EXPECT_FLOAT_EQ(world->clock().time_scale, 1);
  EXPECT_FALSE(PauseMenu::GameIsPause);
  EXPECT_FALSE(Shown(menu->pauseMenuUI));
  EXPECT_TRUE(Shown(menu->joystickMenuUI));
  Frames(3, 0.25f);
  Die();
  EXPECT_EQ(TextOf(menu->surviveTxt), "Survive Time: 2.00s ");
  EXPECT_EQ(TextOf(menu->coinsTxt), "$: 2 + 0 = $2");
  EXPECT_EQ(Saved().dcoins, 2);
}

TEST_F(PauseMenuTest, ThePauseScreensButtonsResumeToo) {
  Build();
  Key("Escape");
  Press("BtnResume");
  EXPECT_FLOAT_EQ(world->clock().time_scale, 1);
  EXPECT_FALSE(Shown(menu->pauseMenuUI));
  EXPECT_TRUE(Shown(menu->joystickMenuUI));
}

TEST_F(PauseMenuTest, GoingToTheBackgroundPausesAPlayingGameOnly) {
  Build();
  world->input().NotifyWentToBackground();
  Frame();
  EXPECT_TRUE(PauseMenu::GameIsPause);
  world->input().NotifyWentToBackground();  // already paused: it stays paused
  Frame();
  EXPECT_TRUE(PauseMenu::GameIsPause);
  Key("Escape");
  ASSERT_FALSE(PauseMenu::GameIsPause);
  Die();
  world->input().NotifyWentToBackground();  // nor on the death screen
  Frame();
  Key("Escape");  // and Escape does nothing there either
  EXPECT_FALSE(PauseMenu::GameIsPause);
  EXPECT_FLOAT_EQ(world->clock().time_scale, 1);
  EXPECT_FALSE(Shown(menu->pauseMenuUI));
  EXPECT_TRUE(Shown(menu->deathMenuUI));
}

TEST_F(PauseMenuTest, ManyDeadFramesPayOnceAndReadTheSaveEveryFrame) {
  Build(10, 0);
  run->point = 2;
  menu->timeStart = 3.5f;
  Die();
  Frames(200);
  EXPECT_EQ(Saved().dcoins, 10 + 3 + 20);
  // Coins spent elsewhere meanwhile show at once and are not paid again.
  ASSERT_TRUE(SavePlayerData(folder_.string(), NewPlayerData(1, 2), nullptr));
  Frames(3);
  EXPECT_EQ(TextOf(menu->myCoinsTxt), "My Coins: $1");
  EXPECT_EQ(Saved().dcoins, 1);
  EXPECT_EQ(TextOf(menu->surviveTxt), "Survive Time: 3.50s ");
}

TEST_F(PauseMenuTest, DeadFramesWithoutASaveFileLogOneLineNotOnePerFrame) {
  Build();
  Die();
  log.clear();
  fs::remove(SaveFilePath(folder_.string()));
  Frames(120);
  EXPECT_EQ(Count("Save file not found in " + SaveFilePath(folder_.string())), 1);
  int save_lines = 0;
  for (const std::string& line : log) save_lines += line.rfind("Save file", 0) == 0;
  EXPECT_EQ(save_lines, 1);
}

TEST_F(PauseMenuTest, TheVideoRewardPaysOncePerSceneAndHidesItsButton) {
  Build();
  menu->timeStart = 1;
  Die();
  ASSERT_TRUE(Shown(menu->btnAds));
  menu->rewaredPlayer();
  menu->rewaredPlayer();  // a second reward in the same scene
  EXPECT_EQ(Saved().dcoins, 1 + 2000);
  EXPECT_FALSE(Shown(menu->btnAds));
  EXPECT_FALSE(menu->adsAktif);
  EXPECT_EQ(Count("masok"), 2);
  EXPECT_EQ(Count("asdsda"), 1);
}

TEST_F(PauseMenuTest, AVideoWatchedToTheEndPaysAndOneClosedEarlyPaysNothing) {
  Build();
  Frames(90);  // the stand-in's video has loaded
  ASSERT_EQ(Count("Video Loaded"), 1);
  Die();
  const int paid = Saved().dcoins;

  Press("BtnAds");
  Frame();
  EXPECT_EQ(Count("Video Loading"), 1);
  Press("BtnCloseBreak");  // the sponsored break's close button
  Frames(400);
  EXPECT_EQ(Count("Video Loading failed"), 1);  // the closed event's line
  EXPECT_EQ(Count("masok"), 0);
  EXPECT_EQ(Saved().dcoins, paid);
  EXPECT_TRUE(Shown(menu->btnAds));

  // No new video is requested within the scene: the next press finds none.
  Press("BtnAds");
  EXPECT_EQ(Count("Rewarded Video ad not loaded"), 1);

  // A fresh scene requests again; this time the video plays to its end.
  world->input().PressButton("BtnPlayAgain");
  Frame();
  menu = PauseMenu::GMinstance.get();
  ASSERT_NE(menu, nullptr);
  Frames(90);
  EXPECT_EQ(Count("Video Loaded"), 2);
  GameObject* p = world->FindWithTag("Player");
  ASSERT_NE(p, nullptr);
  p->Get<Player>()->TakeDamage(1000);
  Frame(0);
  const int paid_again = Saved().dcoins;
  Press("BtnAds");
  Frames(400);
  EXPECT_EQ(Count("masok"), 1);
  EXPECT_EQ(Saved().dcoins, paid_again + 2000);
  EXPECT_FALSE(Shown(menu->btnAds));
}

TEST_F(PauseMenuTest, AskingForCoinsBeforeAVideoLoadedChangesNothing) {
  Build();
  Die();  // at once: the video is still loading
  Press("BtnAds");
  Frames(400);
  EXPECT_EQ(Count("Rewarded Video ad not loaded"), 1);
  EXPECT_EQ(Count("Video Loading"), 0);
  EXPECT_EQ(Saved().dcoins, 0);
  EXPECT_TRUE(Shown(menu->btnAds));
}

TEST_F(PauseMenuTest, WithoutTheAdWrapperAskingForCoinsSaysNoVideo) {
  Build(0, 0, false);
  Die();
  menu->GetCoinsADS();
  EXPECT_EQ(Count("Rewarded Video ad not loaded"), 1);
}

TEST_F(PauseMenuTest, ContinueRestoresHealthAndControlsAndTheNextDeathPaysNothingMore) {
  Build();
  run->point = 1;
  Frames(4, 0.25f);
  Die();
  const PlayerData first = Saved();
  EXPECT_EQ(first.dcoins, 1 + 10);

  Press("BtnContinue");
  EXPECT_TRUE(player_object->active_self());
  EXPECT_EQ(player->currentHealth, player->maxHealth);
  EXPECT_FLOAT_EQ(player->healthBar->slider->value(), 100);
  EXPECT_TRUE(Shown(menu->joystickMenuUI));
  EXPECT_FALSE(Shown(menu->deathMenuUI));

  Frames(8, 0.25f);
  run->point = 6;
  Die();
  EXPECT_EQ(TextOf(menu->surviveTxt), "Survive Time: 1.00s ");  // frozen at the first death
  EXPECT_EQ(TextOf(menu->killTxt), "Kills: 6");                 // refreshed
  EXPECT_EQ(TextOf(menu->coinsTxt), "$: 1 + 10 = $11");
  EXPECT_EQ(TextOf(menu->highScoreKillTxt), "New High Score: 1 kills");
  EXPECT_EQ(Saved(), first);
}

TEST_F(PauseMenuTest, ASecondAdWrapperRemovesItselfAndTheFirstStays) {
  Build();
  AdmobAds* first = AdmobAds::instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->game_object().survives_scene_load());
  Handle<GameObject> second = Spawn("Ads", {0, 0});
  Frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(AdmobAds::instance.get(), first);
}

TEST_F(PauseMenuTest, TheMainMenuFromThePauseScreenStartsUnfrozenWithoutTheRun) {
  Build();
  Key("Escape");
  Press("BtnPauseMainMenu");
  EXPECT_EQ(world->scene_index(), 0);
  EXPECT_FLOAT_EQ(world->clock().time_scale, 1);
  EXPECT_FALSE(PauseMenu::GameIsPause);
  EXPECT_EQ(LevelManager::lvlmanager.get(), nullptr);
}

TEST_F(PauseMenuTest, PlayAgainRestartsTheArenaForARunBegunThere) {
  Build();
  run->startScene = kArenaScene;
  menu->PlayAgin();
  Frame();
  EXPECT_EQ(world->scene_index(), kArenaScene);
  Frame();
  ASSERT_NE(LevelManager::lvlmanager.get(), nullptr);
  EXPECT_EQ(LevelManager::lvlmanager->point, 0);
  EXPECT_EQ(LevelManager::lvlmanager->startScene, kArenaScene) << "and the next Play Again too";
}

TEST_F(PauseMenuTest, PlayAgainStartsAFreshRunInSceneOneUnfrozen) {
  Build();
  run->point = 9;
  Handle<LevelManager> old_run = run;
  Key("Escape");
  menu->PlayAgin();  // reachable from the pause screen too: the new run must not start frozen
  Frame();
  EXPECT_EQ(world->scene_index(), 1);
  EXPECT_FLOAT_EQ(world->clock().time_scale, 1);
  EXPECT_FALSE(PauseMenu::GameIsPause);
  EXPECT_FALSE(old_run);
  Frame();
  ASSERT_NE(LevelManager::lvlmanager.get(), nullptr);
  EXPECT_EQ(LevelManager::lvlmanager->point, 0);
  EXPECT_NE(PauseMenu::GMinstance.get(), nullptr);
  EXPECT_NE(PauseMenu::GMinstance.get(), menu);
}

}  // namespace
}  // namespace emberfall
