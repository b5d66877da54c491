/*
 * Copies the target's x and y plus an offset and forces z to 0.
 */
#include "presentation/bilboard.h"

namespace emberfall {

void bilboard::OnFrame() {
  GameObject* target = player.get();
  if (!target) return;
  const Vec3 p = target->transform().position();
  game_object().transform().set_position({p.x + posX, p.y + posY, 0});
}

}  // namespace emberfall
