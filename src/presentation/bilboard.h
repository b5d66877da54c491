#pragma once
// Keeps its object at a fixed offset from another object (the player) without turning with it.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class bilboard : public Behaviour {
 public:
  Handle<GameObject> player;
  float posX = 0;
  float posY = 0;

  void Fields(FieldList& f) override {
    f.Add("player", player);
    f.Add("posX", posX);
    f.Add("posY", posY);
  }
  void OnFrame() override;
};

}  // namespace emberfall
