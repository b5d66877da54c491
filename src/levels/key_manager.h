#pragma once
// Keys and doors: three keys, three doors. Taking a key heals the player and puts the player
// back at a fixed spot; its door turns green; once all three keys are taken all doors vanish.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class keyManager : public Behaviour {
 public:
  std::vector<Handle<GameObject>> key = std::vector<Handle<GameObject>>(3);    // key[i] opens pintu[i]
  std::vector<Handle<GameObject>> pintu = std::vector<Handle<GameObject>>(3);  // the doors

  void Fields(FieldList& f) override;
  void OnFrame() override;
};

/// One key: the player who touches it gets 100 health (capped) and is put at `centerPlace`.
class Key : public Behaviour {
 public:
  Handle<GameObject> centerPlace;

  void Fields(FieldList& f) override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace emberfall
