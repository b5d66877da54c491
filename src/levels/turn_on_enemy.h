#pragma once
// A room of a level: a trigger area with enemies placed in it by hand. They wait switched off
// until the player walks in; then the entrance closes, the room darkens and every enemy comes on
// at once with a spawn effect. When all slots are empty the room lights up and opens its exit,
// or, for the last room of a level, shows the scene change zone.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

/// The number of enemy slots of a room.
inline constexpr int kRoomSlots = 16;

/// True when `slot` holds no scene object or one that is destroyed (or about to be).
bool SlotEmpty(const Handle<GameObject>& slot);

/// Spawns a copy of `effect` at `at` with no rotation and removes it 0.8 s later.
void SpawnEffectAt(World& world, GameObject* effect, Vec3 at);

/// Sets the start colour of `effect`'s particle emitter (on the template itself).
void SetEffectStartColor(GameObject* effect, Color color);

/// Sets the colour of `object`'s sprite renderer.
void SetSpriteColor(GameObject* object, Color color);

class TurnOnEnemy : public Behaviour {
 public:
  Handle<GameObject> effekSpawn;
  std::vector<Handle<GameObject>> enemy = std::vector<Handle<GameObject>>(kRoomSlots);
  bool spawn = false;
  Handle<GameObject> wall1;
  Handle<GameObject> wall2;
  Handle<GameObject> background;
  int minus = 0;
  Handle<GameObject> changePlace;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  /// The filled slots: 0 to (length of `enemy`) - `minus` - 1.
  int Filled() const;
};

}  // namespace emberfall
