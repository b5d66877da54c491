/*
 * Runs two countdowns in turn on the frame clock: while loopTimeA lasts, the body moves at speed
 * with the old sprite, then loopTimeB moves it at speed + 5 with the new one.
 */
#include "meta/menu_cam.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/body.h"
#include "platform/render/sprite_renderer.h"

namespace emberfall {

void MenuCam::Fields(FieldList& f) {
  f.Add("spriteRenderer", spriteRenderer);
  f.Add("newSprite", newSprite);
  f.Add("oldSprite", oldSprite);
  f.Add("speed", speed);
  f.Add("loopTimeA", loopTimeA);
  f.Add("delayWaktuSpawnGila", delayWaktuSpawnGila);
  f.Add("loopTimeB", loopTimeB);
  f.Add("durasiSpawnMenggila", durasiSpawnMenggila);
}

void MenuCam::OnStart() { rb = game_object().Get<Body>(); }

void MenuCam::ShowOnTiles(const Sprite& sprite) {
  for (size_t i = 0; i < 9 && i < spriteRenderer.size(); ++i)
    if (spriteRenderer[i]) spriteRenderer[i]->sprite = sprite;
}

void MenuCam::OnFrame() {
  float dt = world().clock().delta;
  Body* body = rb.get();
  if (loopTimeA > 0) {
    if (body) body->set_velocity({speed, body->velocity().y});
    ShowOnTiles(oldSprite);
    loopTimeA -= dt;
  } else if (loopTimeB <= 0) {
    // Both timers are refilled together, and this frame changes neither velocity nor sprite.
    // Starting from 0 and 0 with the default lengths, 10 seconds of normal phase and then 4 crazy
    // ones follow.
    loopTimeA = delayWaktuSpawnGila;
    loopTimeB = durasiSpawnMenggila;
  } else {
    if (body) body->set_velocity({speed + 5, body->velocity().y});
    ShowOnTiles(newSprite);
    loopTimeB -= dt;
  }
}

}  // namespace emberfall
