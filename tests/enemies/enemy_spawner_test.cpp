// The arena's enemy spawner: the upgrade rule read from the save file and the difficulty text,
// the first spawn check inside the start step, the cap and the unchanging rhythm of the checks,
// the normal and crazy phases with their alarm windows, and what stops or freezes spawning.
// Frames here last 1/64 s, which float and double hold exactly, so phase frame counts are exact;
// spawn counts are looked at away from the spawn checks.

#include "enemies/enemy_spawner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy2.h"
#include "meta/game_managers.h"
#include "meta/player_data.h"
#include "meta/save_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/text.h"
#include "support/arena_scene.h"
#include "support/arena_world.h"
#include "support/temp_folder.h"

namespace emberfall::test {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1 / 64.f;

class EnemySpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTempFolder("spawner-test");
    SetPersistentDataPath(folder_.string());
    player_ = arena_.Start({0, 0});
    ASSERT_NE(player_, nullptr);
    player_->kebal = true;  // the enemies' attacks must not end the run during a test
    arena_.world->on_spawn = [this](const GameObject& o) {
      if (o.name() == "Enemy Ranged" || o.name() == "Enemy Drill")
        spawned_.push_back(o.transform().position());
    };
  }
  void TearDown() override {
    arena_.world.reset();
    fs::remove_all(folder_);
  }

  /// The save file holds these upgrade levels (slots 1..6); the save data holder is started.
  void Save(const std::vector<int>& levels) {
    PlayerData data = NewPlayerData();
    for (size_t i = 0; i < levels.size(); ++i) data.dquantityUpdate[i + 1] = levels[i];
    ASSERT_TRUE(SavePlayerData(folder_.string(), data, nullptr));
    GameObject* o = arena_.world->CreateObject("Game Managers");
    arena_.world->AddComponent<GameManagers>(*o);
    Frames(1);
    ASSERT_EQ(GameManagers::GMManagers.get(), o->Get<GameManagers>());
  }

  /// A spawner with both enemy rigs, nine arena sprites and a HUD text; it starts in the next
  /// frame. `configure` sets authored values before that.
  template <class F>
  EnemySpawner* AddSpawner(int cap, F configure) {
    GameObject* o = arena_.world->CreateObject("Enemy Spawner");
    auto* spawner = arena_.world->AddComponent<EnemySpawner>(*o);
    spawner->banyaknyaSpawn = cap;
    spawner->enemy = {arena_.Template("EnemyRanged"), arena_.Template("EnemyDrill")};
    spawner->newSprite = Sprite{"crazy"};
    spawner->oldSprite = Sprite{"calm"};
    for (int i = 0; i < 9; ++i) {
      GameObject* s = arena_.world->CreateObject("Arena Sprite " + std::to_string(i));
      spawner->spriteRenderer.push_back(arena_.world->AddComponent<SpriteRenderer>(*s));
    }
    GameObject* hud = arena_.world->CreateObject("Difficulty");
    spawner->txtDificulty = arena_.world->AddComponent<Text>(*hud);
    configure(*spawner);
    return spawner;
  }
  EnemySpawner* AddSpawner(int cap) {
    return AddSpawner(cap, [](EnemySpawner&) {});
  }

  void Frames(int n) { arena_.Frames(n, kFrame); }
  void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
  size_t Alive() const { return arena_.Tagged("Enemy") + arena_.Tagged("Enemy2"); }
  /// Every arena sprite shows `name`.
  bool Shows(const EnemySpawner& spawner, const std::string& name) const {
    for (const Handle<SpriteRenderer>& r : spawner.spriteRenderer)
      if (r->sprite.name != name) return false;
    return true;
  }

  Arena arena_;
  Player* player_ = nullptr;
  fs::path folder_;
  std::vector<Vec3> spawned_;
};

// ---- upgrade rule and difficulty text ----

TEST(EnemySpawnerRules, EveryBoughtLevelUpToFivePerSlotTakesOffFourHundredths) {
  struct Case {
    float authored;
    std::vector<int> quantityUpdate;  // slot 0 unused
    float interval;
    const char* text;
  };
  const Case cases[] = {
      {1.5f, {0, 0, 0, 0, 0, 0, 0}, 1.5f, "Difficulty: Normal"},
      {1.5f, {0, 2, 0, 0, 0, 0, 0}, 1.42f, "Difficulty: Normal"},
      {1.5f, {0, 3, 0, 0, 0, 0, 0}, 1.38f, "Difficulty: Hard"},
      {1.5f, {0, 0, 0, 0, 0, 0, 5}, 1.3f, "Difficulty: Hard"},
      {1.5f, {0, 0, 0, 0, 0, 0, 9}, 1.3f, "Difficulty: Hard"},    // above 5 takes no more
      {1.5f, {9, 0, 0, 0, 0, 0, 0}, 1.5f, "Difficulty: Normal"},  // slot 0 is not an upgrade
      {1.5f, {0, 5, 5, 5, 5, 5, 5}, 0.3f, "Difficulty: Hard"},
      {1.8f, {0, 0, 0, 0, 0, 0, 0}, 1.8f, "Difficulty: Easy"},
      {1.9f, {0, 1, 1, 0, 0, 0, 0}, 1.82f, "Difficulty: Easy"},
      {1.9f, {0, 1, 1, 1, 0, 0, 0}, 1.78f, "Difficulty: Normal"},
      {1.5f, {0, 5}, 1.3f, "Difficulty: Hard"},  // a short list: the missing slots count as 0
      {1.5f, {}, 1.5f, "Difficulty: Normal"},
  };
  for (const Case& c : cases) {
    const float interval = ReducedSpawnInterval(c.authored, c.quantityUpdate);
    EXPECT_NEAR(interval, c.interval, 1e-5f)
        << c.authored << " " << ::testing::PrintToString(c.quantityUpdate);
    EXPECT_EQ(DifficultyText(interval), c.text)
        << c.authored << " " << ::testing::PrintToString(c.quantityUpdate);
  }
}

TEST(EnemySpawnerRules, TheDifficultyBoundsBelongToTheEasierText) {
  EXPECT_EQ(DifficultyText(1.8f), "Difficulty: Easy");
  EXPECT_EQ(DifficultyText(std::nextafter(1.8f, 0.f)), "Difficulty: Normal");
  EXPECT_EQ(DifficultyText(1.4f), "Difficulty: Normal");
  EXPECT_EQ(DifficultyText(std::nextafter(1.4f, 0.f)), "Difficulty: Hard");
}

TEST_F(EnemySpawnerTest, TheStartStepReadsTheUpgradesFromTheSaveFileAndShowsTheDifficulty) {
  struct Case {
    std::vector<int> levels;
    float interval;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, 1.5f, "Difficulty: Normal"},
      {{2, 1, 0, 0, 0, 0}, 1.38f, "Difficulty: Hard"},
      {{1, 0, 0, 0, 0, 0}, 1.46f, "Difficulty: Normal"},
      {{5, 5, 5, 5, 5, 5}, 0.3f, "Difficulty: Hard"},
  };
  for (const Case& c : cases) {
    Save(c.levels);
    // The holder's own values were cleared at its start; only a reload brings the file's levels.
    ASSERT_EQ(GameManagers::GMManagers->quantityUpdate, std::vector<int>(7, 0));
    EnemySpawner* spawner = AddSpawner(0);
    Frames(1);
    EXPECT_NEAR(spawner->normalDelayTimeSpawn, c.interval, 1e-5f) << c.text;
    EXPECT_EQ(spawner->txtDificulty->text, c.text);
    arena_.world->Destroy(&spawner->game_object());
    arena_.world->Destroy(&GameManagers::GMManagers->game_object());
    Frames(1);
  }
}

TEST_F(EnemySpawnerTest, WithoutTheSaveDataHolderTheAuthoredIntervalStands) {
  EnemySpawner* spawner = AddSpawner(0, [](EnemySpawner& s) { s.delayTimeSpawn = 2; });
  Frames(1);
  EXPECT_FLOAT_EQ(spawner->normalDelayTimeSpawn, 2);
  EXPECT_EQ(spawner->txtDificulty->text, "Difficulty: Easy");
}

// ---- spawning ----

TEST_F(EnemySpawnerTest, TheFirstCheckRunsInTheStartStepAndItsWaitUsesTheReducedInterval) {
  Save({5, 5, 5, 5, 5, 5});  // 0.3 s instead of the authored 1.5 s
  AddSpawner(10);
  Frames(1);
  EXPECT_EQ(Alive(), 1u) << "spawned in the start frame";
  Seconds(0.15f);
  EXPECT_EQ(Alive(), 1u);
  Seconds(0.3f);
  EXPECT_EQ(Alive(), 2u) << "the first wait was 0.3 s";
  for (const Vec3& at : spawned_) {
    EXPECT_NEAR(Distance2D(at, {0, 0, 0}), 7, 1e-3f) << "on the spawn circle";
    EXPECT_EQ(at.z, 0);
  }
}

TEST_F(EnemySpawnerTest, TheCapHoldsAndADeathIsFilledAtTheNextCheckNotEarlier) {
  // Checks at 0, 1.5, 3, 4.5, 6 s ...; the normal phase lasts the whole test.
  AddSpawner(2, [](EnemySpawner& s) { s.delayWaktuSpawnGila = 1000; });
  Frames(1);
  Seconds(0.75f);
  EXPECT_EQ(Alive(), 1u);
  for (size_t expected : {2u, 2u, 2u}) {
    Seconds(1.5f);
    EXPECT_EQ(Alive(), expected);
  }
  EXPECT_EQ(spawned_.size(), 2u) << "no spawn while the cap is reached";
  // At 5.25 s one enemy goes; the check at 6 s fills the gap, not one 1.5 s after the death.
  GameObject* one = arena_.world->FindAllWithTag("Enemy").empty() ? arena_.world->FindAllWithTag("Enemy2")[0]
                                                                  : arena_.world->FindAllWithTag("Enemy")[0];
  arena_.world->Destroy(one->parent());
  Frames(1);
  EXPECT_EQ(Alive(), 1u);
  Seconds(0.6f);  // 5.9 s
  EXPECT_EQ(Alive(), 1u);
  Seconds(0.2f);  // 6.1 s
  EXPECT_EQ(Alive(), 2u);
  EXPECT_EQ(spawned_.size(), 3u);
}

TEST_F(EnemySpawnerTest, OnlyRangedAndDrillEnemiesCountAgainstTheCap) {
  GameObject* other = arena_.world->CreateObject("Path Enemy");
  other->set_tag("Enemy2Patchfinder");
  AddSpawner(1);
  Frames(1);
  EXPECT_EQ(spawned_.size(), 1u);
}

TEST_F(EnemySpawnerTest, NothingIsSpawnedWithACapOfZeroOrAnEmptyList) {
  AddSpawner(0);
  AddSpawner(5, [](EnemySpawner& s) { s.enemy.clear(); });
  AddSpawner(5, [](EnemySpawner& s) { s.enemy = {Handle<GameObject>()}; });
  Seconds(20);
  EXPECT_EQ(Alive(), 0u);
}

TEST_F(EnemySpawnerTest, NothingIsSpawnedWhileThePlayerIsDeadButThePhasesGoOn) {
  EnemySpawner* spawner = AddSpawner(10);
  arena_.player->SetActive(false);
  Seconds(11);  // up to the frame before the check at 11 s
  EXPECT_EQ(Alive(), 0u);
  EXPECT_TRUE(Shows(*spawner, "crazy")) << "the phase cycle goes on";
  EXPECT_GT(arena_.Count("2"), 0);
  arena_.player->SetActive(true);
  Seconds(0.25f);  // the crazy waits of 0.5 s kept running meanwhile: a check at 11 s
  EXPECT_EQ(Alive(), 1u);
}

// ---- phases ----

TEST_F(EnemySpawnerTest, NormalAndCrazyPhasesAlternateWithAOneFrameRestart) {
  EnemySpawner* spawner = AddSpawner(0);
  // Frame n of the spawner: normal for n = 1..640 (10 s), crazy for 641..896 (4 s), restart at
  // 897, normal again from 898.
  struct Case {
    int frame;
    const char* sprite;
    float interval;
  };
  const Case cases[] = {{1, "calm", 1.5f},    {640, "calm", 1.5f},  {641, "crazy", 0.5f},
                        {896, "crazy", 0.5f}, {897, "crazy", 0.5f}, {898, "calm", 1.5f},
                        {1537, "calm", 1.5f}, {1538, "crazy", 0.5f}};
  int at = 0;
  for (const Case& c : cases) {
    Frames(c.frame - at);
    at = c.frame;
    EXPECT_TRUE(Shows(*spawner, c.sprite)) << "frame " << c.frame;
    EXPECT_FLOAT_EQ(spawner->delayTimeSpawn, c.interval) << "frame " << c.frame;
  }
  EXPECT_FLOAT_EQ(spawner->normalDelayTimeSpawn, 1.5f);
}

TEST_F(EnemySpawnerTest, AlarmWindowsByCrazyPhaseLength) {
  // Frames with 1/64 s: a window [w - 0.1, w] holds 7 frames, or 6 when it begins the phase.
  struct Case {
    float crazy;
    int one, two, three;
  };
  for (const Case c : {Case{4, 0, 6, 7}, Case{6.5f, 7, 7, 7}, Case{3, 0, 0, 7}, Case{1, 0, 0, 0}}) {
    Arena& a = arena_;
    const int lines = a.Count("1") + a.Count("2") + a.Count("3");
    const int alarms = a.Count("sound AlarmModeRame");
    const int before[] = {a.Count("1"), a.Count("2"), a.Count("3")};
    EnemySpawner* spawner = AddSpawner(0, [&](EnemySpawner& s) { s.durasiSpawnMenggila = c.crazy; });
    Frames(640);
    EXPECT_EQ(a.Count("1") + a.Count("2") + a.Count("3"), lines) << "no alarm in the normal phase";
    Frames(static_cast<int>(c.crazy * 64) + 1);
    EXPECT_EQ(a.Count("1") - before[0], c.one) << c.crazy;
    EXPECT_EQ(a.Count("2") - before[1], c.two) << c.crazy;
    EXPECT_EQ(a.Count("3") - before[2], c.three) << c.crazy;
    EXPECT_EQ(a.Count("sound AlarmModeRame") - alarms, c.one + c.two + c.three) << c.crazy;
    arena_.world->Destroy(&spawner->game_object());
    Frames(1);
  }
}

TEST_F(EnemySpawnerTest, AtTheDefaultCrazyPhaseTheAlarmSoundsAtItsStartAndTwoSecondsLater) {
  AddSpawner(0);
  Frames(640);
  EXPECT_EQ(arena_.Count("2"), 0);
  Frames(1);  // the crazy phase's first frame already lies in the window of "2"
  EXPECT_EQ(arena_.Count("2"), 1);
  EXPECT_EQ(arena_.Count("sound AlarmModeRame"), 1);
  Frames(126);  // just before the window of "3", 2 s into the phase
  EXPECT_EQ(arena_.Count("2"), 6);
  EXPECT_EQ(arena_.Count("3"), 0);
  Frames(1);
  EXPECT_EQ(arena_.Count("3"), 1);
  Frames(128);
  EXPECT_EQ(arena_.Count("3"), 7);
  EXPECT_EQ(arena_.Count("1"), 0);
  EXPECT_EQ(arena_.Count("sound AlarmModeRame"), 13);
}

TEST_F(EnemySpawnerTest, PhasesChangeTheIntervalOnlyForWaitsBegunAfterwards) {
  // Normal checks at 0, 1.5, ..., 9; the wait begun at 9 runs to 10.5 although the crazy phase
  // starts at 10; then every 0.5 s until a wait begun at 14 (the last crazy frame) ends at 14.5.
  AddSpawner(100);
  Frames(1);
  struct Case {
    float at;
    size_t spawned;
  };
  int frame = 1;
  for (const Case c : {Case{9.1f, 7}, Case{10.4f, 7}, Case{10.6f, 8}, Case{11.1f, 9}, Case{13.9f, 14},
                       Case{14.1f, 15}, Case{14.6f, 16}, Case{15.9f, 16}, Case{16.1f, 17}}) {
    const int target = static_cast<int>(c.at * 64 + 0.5f);
    Frames(target - frame);
    frame = target;
    EXPECT_EQ(spawned_.size(), c.spawned) << "at " << c.at << " s";
  }
}

TEST_F(EnemySpawnerTest, EverythingStandsStillAtTimeScaleZero) {
  EnemySpawner* spawner = AddSpawner(10);
  Seconds(10.5f);  // into the crazy phase
  const float a = spawner->loopTimeA, b = spawner->loopTimeB;
  const size_t spawned = spawned_.size();
  const int alarms = arena_.Count("sound AlarmModeRame");
  arena_.world->clock().time_scale = 0;
  Frames(64 * 30);
  EXPECT_EQ(spawner->loopTimeA, a);
  EXPECT_EQ(spawner->loopTimeB, b);
  EXPECT_EQ(spawned_.size(), spawned);
  EXPECT_EQ(arena_.Count("sound AlarmModeRame"), alarms);
  arena_.world->clock().time_scale = 1;
  Seconds(0.6f);
  EXPECT_LT(spawner->loopTimeB, b);
  EXPECT_GT(spawned_.size(), spawned);
}

TEST_F(EnemySpawnerTest, FewerThanNineArenaSpritesStillChange) {
  EnemySpawner* spawner = AddSpawner(0, [](EnemySpawner& s) {
    s.spriteRenderer.resize(3);
    s.spriteRenderer[1] = Handle<SpriteRenderer>();
  });
  Frames(641);
  EXPECT_EQ(spawner->spriteRenderer[0]->sprite.name, "crazy");
  EXPECT_EQ(spawner->spriteRenderer[2]->sprite.name, "crazy");
}

// ---- the difficulty curve ----

TEST_F(EnemySpawnerTest, TheCurveRaisesTheCapAndShortensBothIntervalsOverItsRampThenHolds) {
  Save({1, 0, 0, 0, 0, 0});  // one level bought: the normal interval starts at 1.46
  EnemySpawner* spawner = AddSpawner(99);
  auto* curve = arena_.world->AddComponent<DifficultyCurve>(spawner->game_object());
  curve->spawner = spawner;
  curve->rampTime = 100;
  curve->startCap = 4;
  curve->endCap = 14;
  curve->endIntervalFactor = 0.5f;
  Frames(1);
  EXPECT_EQ(spawner->banyaknyaSpawn, 4) << "the curve starts at its own cap";
  const float normal = 1.5f - 0.04f, crazy = 0.5f;
  EXPECT_NEAR(spawner->normalDelayTimeSpawn, normal, 1e-5f) << "after the upgrade rule";
  // clang-format off
  struct Step { float until; int cap; float factor; };
  const Step steps[] = {{25, 7, 0.875f}, {50, 9, 0.75f}, {100, 14, 0.5f}, {160, 14, 0.5f}};
  // clang-format on
  for (const Step& st : steps) {
    Seconds(st.until - curve->runTime);
    SCOPED_TRACE(testing::Message() << "at " << curve->runTime << " s");
    EXPECT_NEAR(spawner->banyaknyaSpawn, st.cap, 0.5f);
    EXPECT_NEAR(spawner->normalDelayTimeSpawn, normal * st.factor, 0.01f);
    EXPECT_NEAR(spawner->crazyDelayTimeSpawn, crazy * st.factor, 0.01f);
  }
}

TEST_F(EnemySpawnerTest, TheCurveWaitsWhileThePlayerIsDead) {
  EnemySpawner* spawner = AddSpawner(99);
  auto* curve = arena_.world->AddComponent<DifficultyCurve>(spawner->game_object());
  curve->spawner = spawner;
  curve->rampTime = 10;
  Seconds(4);
  const float at = curve->runTime;
  arena_.player->SetActive(false);
  Seconds(20);
  EXPECT_FLOAT_EQ(curve->runTime, at);
  EXPECT_LT(curve->Progress(curve->runTime), 1);
}

TEST(ArenaSpawnRules, EnemiesSpawnInsideTheirChaseRangesAndTheCurveDrivesTheSpawner) {
  Arena arena;
  GameObject* spawner = nullptr;
  ASSERT_TRUE(arena.world->LoadSceneNow(kArenaScene));
  arena.Frames(1);
  for (GameObject* root : arena.world->Roots())
    if (GameObject* s = root->FindChild("Enemy Spawner")) spawner = s;
  ASSERT_NE(spawner, nullptr);
  const float radius = spawner->Get<EnemySpawner>()->spawnRadius;
  ASSERT_NE(spawner->Get<DifficultyCurve>(), nullptr);
  GameObject* ranged = Mover(arena.Template("EnemyRanged"));
  GameObject* drill = Mover(arena.Template("EnemyDrill"));
  EXPECT_LT(radius, ranged->Get<Enemy>()->mengejarPadaJarak) << "a still player is come for";
  EXPECT_LT(radius, drill->Get<Enemy2>()->mengejarPadaJarak);
}

}  // namespace
}  // namespace emberfall::test
