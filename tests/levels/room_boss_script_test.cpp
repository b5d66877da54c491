// The boss room: the first ten on entry, the last six and the boss once those are gone, and the
// zone only when all sixteen slots are empty and the boss as a whole is destroyed.

#include "levels/room_boss_script.h"

#include <gtest/gtest.h>

#include "levels/boss.h"
#include "levels/levels_fixture.h"

namespace emberfall::test {
namespace {

// A ten by ten room with sixteen plain enemies and a boss of three parts. Enemies, wall and zone
// are left switched on here; the room script itself turns them off when it starts.
class BossRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    room_ = a_.Area("Boss Room", {30, 0}, {10, 10});
    r_ = room_->Add<RoomBossScript>();
    r_->effekSpawn = a_.Effect();
    for (int i = 0; i < 16; ++i) {
      // Two rows of eight, x from 26 to 33: slots 0 to 7 at y = 3 and 8 to 15 at y = -3. Slot 10,
      // the first of the second wave, stands at (28, -3).
      enemies_.push_back(a_.Dummy({26.f + (i % 8), i < 8 ? 3.f : -3.f}));
      r_->enemy[i] = enemies_.back();
    }
    boss_ = a_.world->CreateObject("Boss");
    boss_->transform().set_position({34, 0, 0});
    auto* h = boss_->Add<BossHealth>();
    for (int i = 0; i < 3; ++i) {
      parts_[i] = a_.world->CreateObject("Part", boss_);
      parts_[i]->set_tag("Boss");
      parts_[i]->Add<BossBodyHealth>();
      h->bodyBoss[i] = parts_[i];
    }
    // Switched off before the first step, so the parts do not start until the room brings the boss
    // in.
    boss_->SetActive(false);
    r_->enemyBoss = boss_;
    r_->wall1 = a_.Sprite("Wall 1", {24, 0});
    r_->background = a_.Sprite("Backdrop", {30, 0});
    zone_ = a_.Sprite("Zone", {40, 0});
    r_->changeScenePlace = zone_;
    a_.Steps(1);
  }
  void Enter() {
    a_.MovePlayer({30, 0});
    a_.Steps(2);
  }
  // Destroys slots `from` up to but not including `to`, then runs a frame in which the room can
  // notice. The pointers are raw, so a slot must not be killed twice.
  void Kill(int from, int to) {
    for (int i = from; i < to; ++i) a_.world->Destroy(enemies_[i]);
    a_.Frames(1);
  }
  void KillBoss() {
    a_.Frames(1);  // the parts take hits once started
    for (GameObject* p : parts_) p->Get<BossBodyHealth>()->TakeDamage(100000);
    // The boss goes only after its parts, and the room can react only after the boss, hence two
    // frames.
    a_.Frames(2);
  }

  LevelArena a_;
  GameObject *room_ = nullptr, *boss_ = nullptr, *zone_ = nullptr;
  RoomBossScript* r_ = nullptr;
  std::vector<GameObject*> enemies_;
  std::array<GameObject*, 3> parts_{};
};

TEST_F(BossRoomTest, EntryReleasesTheFirstTenThenTheLastSixAndTheBossTogether) {
  for (GameObject* e : enemies_) EXPECT_FALSE(e->active_self());
  EXPECT_FALSE(zone_->active_self());
  EXPECT_FALSE(r_->wall1->active_self());
  // Cleared right before the entry, so that the count of ten below holds nothing from the setup.
  a_.effects.clear();
  Enter();
  EXPECT_TRUE(r_->wall1->active_self());
  EXPECT_EQ(LevelArena::ColorOf(r_->background.get()), (Color{0, 0, 0, 1}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(enemies_[i]->active_self(), i < 10) << i;
  EXPECT_EQ(a_.effects.size(), 10u);
  // The flag is true while the second wave is still to come and false once it has been released.
  EXPECT_TRUE(r_->spawnKe2);
  // Slots 0 to 8 go and slot 9 alone holds back the second wave.
  Kill(0, 9);
  EXPECT_FALSE(enemies_[10]->active_self()) << "one of the first wave is left";
  a_.effects.clear();
  Kill(9, 10);
  for (int i = 10; i < 16; ++i) EXPECT_TRUE(enemies_[i]->active_self()) << i;
  EXPECT_TRUE(boss_->active_self());
  EXPECT_EQ(a_.effects.size(), 7u) << "six enemies and the boss";
  EXPECT_FALSE(r_->spawnKe2);
}

TEST_F(BossRoomTest, TheSecondWaveDeadBeforeTheBossKeepsTheZoneShut) {
  Enter();
  Kill(0, 10);
  // With all sixteen slots empty, the living boss is the one thing left that keeps the zone shut.
  Kill(10, 16);
  a_.Frames(3);
  EXPECT_FALSE(zone_->active_self()) << "the boss still lives";
  KillBoss();
  EXPECT_TRUE(zone_->active_self());
  EXPECT_EQ(LevelArena::ColorOf(r_->background.get()), (Color{1, 1, 1, 1}));
}

// The reverse order of the test above: the boss falls first and slot 15 is the last obstacle, so
// neither condition may be enough by itself.
TEST_F(BossRoomTest, TheBossFirstAndTheEnemiesLastOpensTheZone) {
  Enter();
  Kill(0, 10);
  KillBoss();
  EXPECT_FALSE(zone_->active_self());
  Kill(10, 15);
  EXPECT_FALSE(zone_->active_self());
  Kill(15, 16);
  EXPECT_TRUE(zone_->active_self());
}

TEST_F(BossRoomTest, ASinglePartsDeathDoesNotOpenTheZone) {
  Enter();
  // The second wave is destroyed while still switched off, which leaves its slots empty when the
  // boss comes in.
  Kill(0, 16);
  a_.Frames(1);
  // Parts 0 and 2 die and part 1 keeps the boss alive, so the zone must wait for the boss as a
  // whole.
  parts_[0]->Get<BossBodyHealth>()->TakeDamage(100000);
  parts_[2]->Get<BossBodyHealth>()->TakeDamage(100000);
  a_.Frames(3);
  EXPECT_FALSE(zone_->active_self());
  parts_[1]->Get<BossBodyHealth>()->TakeDamage(100000);
  a_.Frames(2);
  EXPECT_TRUE(zone_->active_self());
}

}  // namespace
}  // namespace emberfall::test
