/*
 * Drives the boss room through two flags. The start step arms the first wave, the player's entry
 * releases it and arms the second, and the frame step releases the second once the first ten slots
 * are empty. The frame step also polls for the cleared room, where enemies and boss must all be
 * gone.
 */
#include "levels/room_boss_script.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace emberfall {

void RoomBossScript::Fields(FieldList& f) {
  f.Add("effekSpawn", effekSpawn);
  f.Add("enemyBoss", enemyBoss);
  f.Add("enemy", enemy);
  f.Add("spawnKe1", spawnKe1);
  f.Add("spawnKe2", spawnKe2);
  f.Add("wall1", wall1);
  f.Add("background", background);
  f.Add("minus", minus, Range{0, kRoomSlots});
  f.Add("changeScenePlace", changeScenePlace);
}

void RoomBossScript::OnStart() {
  // `minus` leaves out that many slots at the end of the list; a negative result just skips the
  // loop.
  const int n = static_cast<int>(enemy.size()) - minus;
  for (int i = 0; i < n; ++i)
    if (GameObject* e = enemy[i].get()) e->SetActive(false);
  spawnKe1 = true;
  if (GameObject* w = wall1.get()) w->SetActive(false);
  if (GameObject* z = changeScenePlace.get()) z->SetActive(false);
}

bool RoomBossScript::Empty(int from, int to) const {
  // Slots past the end of the list count as empty.
  for (int i = from; i < to; ++i)
    if (i < static_cast<int>(enemy.size()) && !SlotEmpty(enemy[i])) return false;
  return true;
}

void RoomBossScript::Release(GameObject* o) {
  if (!o) return;
  SpawnEffectAt(world(), effekSpawn.get(), o->transform().position());
  o->SetActive(true);
}

void RoomBossScript::OnTriggerEnter(Collider& other) {
  if (other.game_object().tag() != "Player") return;
  if (GameObject* w = wall1.get()) w->SetActive(true);
  SetSpriteColor(background.get(), {0, 0, 0, 1});
  if (!spawnKe1) return;
  // Every slot but the last six: the first wave.
  const int n = static_cast<int>(enemy.size()) - 6;
  for (int i = 0; i < n; ++i) Release(enemy[i].get());
  spawnKe1 = false;
  spawnKe2 = true;
}

void RoomBossScript::OnFrame() {
  SetEffectStartColor(effekSpawn.get(), {0, 0, 0, 1});
  if (Empty(0, kRoomSlots) && SlotEmpty(enemyBoss)) {
    if (GameObject* z = changeScenePlace.get()) z->SetActive(true);
    SetSpriteColor(background.get(), {1, 1, 1, 1});
    return;
  }
  if (Empty(0, 10) && spawnKe2) {
    for (int i = 10; i < static_cast<int>(enemy.size()); ++i) Release(enemy[i].get());
    Release(enemyBoss.get());
    spawnKe2 = false;
  }
}

}  // namespace emberfall
