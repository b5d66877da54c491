#pragma once
// An arena obstacle (tag "Wall", solid collider) that removes itself once the player is far.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Wall : public Behaviour {
 public:
  float goneRange = 50;  // farther than this from the player, the obstacle goes 1 s later
  Handle<GameObject> player;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;
};

}  // namespace emberfall
