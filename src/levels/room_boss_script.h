#pragma once
// The boss room: the room plan with two waves. Entering releases the first ten enemies; when
// those are gone the last six and the boss appear together; when all of them are gone and the
// boss is destroyed the scene change zone is shown.

#include <vector>

#include "levels/turn_on_enemy.h"

namespace emberfall {

class RoomBossScript : public Behaviour {
 public:
  Handle<GameObject> effekSpawn;
  Handle<GameObject> enemyBoss;
  std::vector<Handle<GameObject>> enemy = std::vector<Handle<GameObject>>(kRoomSlots);
  bool spawnKe1 = false;
  bool spawnKe2 = false;
  Handle<GameObject> wall1;
  Handle<GameObject> background;
  int minus = 0;
  Handle<GameObject> changeScenePlace;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  bool Empty(int from, int to) const;  // slots [from, to) all empty
  void Release(GameObject* o);
};

}  // namespace emberfall
