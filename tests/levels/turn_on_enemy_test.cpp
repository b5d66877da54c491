// Rooms: the filled slots switch off at the start and come on together when the player walks
// in; a room is cleared when all 16 slots are empty, whatever emptied them.

#include "levels/turn_on_enemy.h"

#include <gtest/gtest.h>

#include "enemies/enemy_rig.h"
#include "levels/levels_fixture.h"

namespace emberfall::test {
namespace {

// The colours a room paints: while its enemies live the backdrop is black and the room's own
// sprite red; once cleared they are white and green.
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed{1, 0.06448636f, 0, 1};
constexpr Color kGreen{0, 1, 0.0233767f, 1};

// Tests build a room with Room, run a step so that it starts and switches its enemies off, then
// walk the player in with Enter. The objects are kept as raw pointers, so enemies that have been
// destroyed must not be read again.
class RoomTest : public ::testing::Test {
 protected:
  /// A room around (20, 0) with `n` enemies in slots 0..n-1 (`minus` = 16 - n), an entrance, an
  /// exit unless `last`, a backdrop and a zone.
  TurnOnEnemy* Room(int n, bool last = false, bool real_enemies = false) {
    room_ = a_.Area("Room", {20, 0}, {6, 6});
    wall1_ = a_.Sprite("Wall 1", {16, 0});
    wall2_ = last ? nullptr : a_.Sprite("Wall 2", {24, 0});
    backdrop_ = a_.Sprite("Backdrop", {20, 0});
    zone_ = a_.Sprite("Zone", {30, 0});
    // Starts hidden, so a zone seen active later was shown by the room.
    zone_->SetActive(false);
    auto* r = room_->Add<TurnOnEnemy>();
    r->effekSpawn = a_.Effect();
    for (int i = 0; i < n; ++i) {
      // A dummy is enough to fill a slot, but a test that deals damage or counts kills needs a
      // real enemy.
      GameObject* e = real_enemies ? a_.Ranged({18.f + i * 0.5f, 1}) : a_.Dummy({18.f + i * 0.5f, 1});
      enemies_.push_back(e);
      r->enemy[i] = e;
    }
    // With 5 enemies this is 11, and the room then works on slots 0 to 4.
    r->minus = kRoomSlots - n;
    r->wall1 = wall1_;
    r->wall2 = wall2_;
    r->background = backdrop_;
    r->changePlace = zone_;
    return r;
  }
  // Places the player in the middle of the room and leaves two steps for the trigger to fire.
  void Enter() {
    a_.MovePlayer({20, 0});
    a_.Steps(2);
  }

  LevelArena a_;
  GameObject *room_ = nullptr, *wall1_ = nullptr, *wall2_ = nullptr, *backdrop_ = nullptr, *zone_ = nullptr;
  std::vector<GameObject*> enemies_;
};

TEST_F(RoomTest, FiveEnemiesSwitchOnExactlySlotsZeroToFourAndClearWhenTheyDie) {
  // Real enemies, because this test kills them through TakeDamage and counts the kills.
  TurnOnEnemy* r = Room(5, false, true);
  GameObject* stray = a_.Dummy({19, -1});  // an object outside the filled slots is not touched
  a_.Steps(1);
  for (GameObject* e : enemies_) EXPECT_FALSE(e->active_self());
  EXPECT_TRUE(stray->active_self());
  EXPECT_FALSE(wall1_->active_self());
  EXPECT_TRUE(r->spawn);

  a_.effects.clear();
  Enter();
  for (GameObject* e : enemies_) EXPECT_TRUE(e->active_self());
  ASSERT_EQ(a_.effects.size(), 5u) << "one spawn effect per enemy";
  // Effects are recorded as they spawn, so this checks the slot order as well as the places.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a_.effects[i], enemies_[i]->transform().position());
  EXPECT_FALSE(r->spawn);
  EXPECT_TRUE(wall1_->active_self());
  EXPECT_EQ(LevelArena::ColorOf(backdrop_), kBlack);
  EXPECT_EQ(LevelArena::ColorOf(room_), kRed);
  EXPECT_TRUE(wall2_->active_self());

  const int kills = a_.run()->point;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(wall2_->active_self()) << "still " << 5 - i << " alive";
    // The slot holds the rig while the Enemy sits on the rig's moving child, so the hit goes
    // through Mover.
    Mover(enemies_[i])->Get<Enemy>()->TakeDamage(100000);
    a_.Frames(1);
  }
  // The room sees the last slot empty only after the rig is gone, so it gets one more frame.
  a_.Frames(1);
  EXPECT_EQ(a_.run()->point, kills + 5);
  EXPECT_FALSE(wall2_->active_self()) << "the exit opens";
  EXPECT_TRUE(wall1_->active_self()) << "the entrance stays closed";
  EXPECT_EQ(LevelArena::ColorOf(room_), kGreen);
  EXPECT_EQ(LevelArena::ColorOf(backdrop_), kWhite);
  EXPECT_FALSE(zone_->active_self()) << "a room with an exit does not show the zone";
}

// Each way gets a fresh arena with one enemy in slot 0 and minus = 15. No spawn effect is set, so
// the room also has to manage without one.
TEST(RoomOnItsOwn, DestructionOfAnyKindEmptiesASlot) {
  for (const char* how : {"killed", "lava", "left behind", "destroyed"}) {
    LevelArena fresh;
    GameObject* room = fresh.Area("Room", {20, 0}, {6, 6});
    GameObject* exit = fresh.Sprite("Wall 2", {24, 0});
    auto* r = room->Add<TurnOnEnemy>();
    GameObject* e = fresh.Ranged({19, 1});
    r->enemy[0] = e;
    r->minus = 15;
    r->wall1 = fresh.Sprite("Wall 1", {16, 0});
    r->wall2 = exit;
    r->background = fresh.Sprite("Backdrop", {20, 0});
    fresh.MovePlayer({20, 0});
    // The room has not run yet, so these steps cover both its start and the player's entry.
    fresh.Steps(3);
    ASSERT_TRUE(e->active_self()) << how;
    auto* enemy = Mover(e)->Get<Enemy>();
    const std::string h = how;
    if (h == "killed") {
      enemy->TakeDamage(100000);
    } else if (h == "lava") {
      enemy->deathByLava = true;
      enemy->TakeDamage(100000);
    } else if (h == "left behind") {
      DespawnRig(*Mover(e));
      // A rig left behind lingers for a second: at 0.5 s the exit is still closed, and 0.5 + 0.6 =
      // 1.1 s is past it.
      fresh.Seconds(0.5f);
      EXPECT_TRUE(exit->active_self()) << "the rig goes only after its second";
      fresh.Seconds(0.6f);
    } else {
      fresh.world->Destroy(e);
    }
    fresh.Frames(2);
    EXPECT_FALSE(exit->active_self()) << how;
  }
}

TEST(RoomOnItsOwn, AnEmptyRoomIsClearedAtItsFirstFrameTick) {
  for (bool last : {false, true}) {
    LevelArena fresh;
    GameObject* room = fresh.Area("Room", {20, 0}, {6, 6});
    GameObject* zone = fresh.Sprite("Zone", {30, 0});
    zone->SetActive(false);
    // A room without an exit is the last one: clearing it shows the zone, while clearing the
    // others opens the exit.
    GameObject* exit = last ? nullptr : fresh.Sprite("Wall 2", {24, 0});
    GameObject* backdrop = fresh.Sprite("Backdrop", {20, 0});
    // Grey to begin with, so the white checked at the end must have been painted by the room.
    backdrop->Get<SpriteRenderer>()->color = {0.5f, 0.5f, 0.5f, 1};
    auto* r = room->Add<TurnOnEnemy>();
    // All 16 slots count as unfilled, so the room is clear from the start with the player still at
    // the origin.
    r->minus = 16;
    r->wall1 = fresh.Sprite("Wall 1", {16, 0});
    r->wall2 = exit;
    r->background = backdrop;
    r->changePlace = zone;
    fresh.Frames(1);
    if (last) {
      EXPECT_TRUE(zone->active_self()) << "the last room shows its zone before the player comes";
    } else {
      EXPECT_FALSE(exit->active_self());
      EXPECT_FALSE(zone->active_self());
    }
    EXPECT_EQ(LevelArena::ColorOf(backdrop), kWhite);
  }
}

TEST_F(RoomTest, OnlyThePlayerStartsARoom) {
  TurnOnEnemy* r = Room(3);
  a_.Steps(1);
  GameObject* enemy = a_.Collider("Enemy", 9, {20, 0}, true);
  GameObject* shot = a_.Collider("PlayerBullet", 10, {20.5f, 0}, true);
  // Enemy and bullet both lie inside the room, which spans x from 17 to 23, and it must stay
  // asleep for all three steps.
  a_.Steps(3);
  EXPECT_TRUE(r->spawn);
  EXPECT_FALSE(wall1_->active_self());
  for (GameObject* e : enemies_) EXPECT_FALSE(e->active_self());
  EXPECT_EQ(LevelArena::ColorOf(backdrop_), kWhite);
  a_.world->Destroy(enemy);
  a_.world->Destroy(shot);
  // The player's entry then wakes the same room, which shows that the earlier contacts had not
  // used it up.
  Enter();
  EXPECT_FALSE(r->spawn);
  for (GameObject* e : enemies_) EXPECT_TRUE(e->active_self());
}

TEST_F(RoomTest, ReEnteringAClearedRoomBringsNothingBackAndEndsTheFrameCleared) {
  Room(2);
  a_.Steps(1);
  Enter();
  for (GameObject* e : enemies_) a_.world->Destroy(e);
  a_.Frames(2);
  ASSERT_FALSE(wall2_->active_self());
  // Well outside the room, so that the Enter below is a new entry and not a stay.
  a_.MovePlayer({40, 0});
  a_.Steps(3);
  a_.effects.clear();
  Enter();
  EXPECT_TRUE(a_.effects.empty()) << "no enemies come back";
  // The entry closes the entrance again even in a cleared room, but the exit stays open, so the
  // player is not locked in.
  EXPECT_TRUE(wall1_->active_self());
  EXPECT_FALSE(wall2_->active_self());
  EXPECT_EQ(LevelArena::ColorOf(backdrop_), kWhite) << "the frame tick restores the cleared colours";
  EXPECT_EQ(LevelArena::ColorOf(room_), kGreen);
}

TEST_F(RoomTest, EverySpawnEffectStartsBlack) {
  TurnOnEnemy* r = Room(1);
  // Set on the template that the spawned effects are copied from. The room has to blacken it by
  // its first frame, before an entry can make a copy.
  r->effekSpawn->Get<ParticleEmitter>()->startColor = {1, 0, 1, 1};
  a_.Frames(1);
  EXPECT_EQ(r->effekSpawn->Get<ParticleEmitter>()->startColor, kBlack);
}

}  // namespace
}  // namespace emberfall::test
