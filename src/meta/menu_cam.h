#pragma once
// The menu camera: drifts sideways through the backdrop, alternating a normal phase with a faster
// crazy phase in which the nine arena tiles show another sprite.

#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace emberfall {

class Body;
class SpriteRenderer;

class MenuCam : public Behaviour {
 public:
  std::vector<Handle<SpriteRenderer>> spriteRenderer;  // at least nine
  Sprite newSprite;                                    // crazy phase
  Sprite oldSprite;                                    // normal phase
  Handle<Body> rb;
  float speed = 0;
  float loopTimeA = 0;  // seconds left of the normal phase
  float delayWaktuSpawnGila = 10;
  float loopTimeB = 0;  // seconds left of the crazy phase
  float durasiSpawnMenggila = 4;

  void Fields(FieldList& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowOnTiles(const Sprite& sprite);
};

}  // namespace emberfall
