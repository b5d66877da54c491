#include "enemies/wall.h"

#include "platform/core/world.h"

namespace emberfall {

void Wall::Fields(FieldList& f) {
  f.Add("goneRange", goneRange, kDistanceRange);
  f.Add("player", player);
}

void Wall::OnStart() { player = world().FindWithTag("Player"); }

void Wall::OnFrame() {
  // A dead player keeps its position, so the test goes on; without any player the obstacle stays.
  // Once requested, the removal stands even if the player comes back within the second.
  GameObject* p = player.get();
  if (p && Distance2D(game_object().transform().position(), p->transform().position()) > goneRange)
    world().Destroy(&game_object(), 1);
}

}  // namespace emberfall
