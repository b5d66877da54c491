#pragma once
// A headless world with the game's systems and data, for combat tests.

#include "../support/game_world.h"

namespace emberfall {

class CombatWorld : public test::GameWorld {
 public:
  /// Runs `n` frames of 1/60 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->input().BeginFrame();
      world->Frame(1 / 60.f);
    }
  }
};

}  // namespace emberfall
