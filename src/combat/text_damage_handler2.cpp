/*
 * Puts damage numbers into the world and animates them until they remove themselves. Create copies
 * a template and hands the copy to Setup, which writes its text, colour, drift and timer. The
 * frame step counts the timer down, then moves and fades the number. The drawing-order counter is
 * shared by all numbers.
 */
#include "combat/text_damage_handler2.h"

#include <string>

#include "platform/core/world.h"
#include "platform/render/text_mesh.h"

namespace emberfall {

int TextDamageHandler2::sortingOrder = 0;

TextDamageHandler2* TextDamageHandler2::Create(GameObject* textDamage2, Vec3 position, int damage,
                                               bool isCriticalHit) {
  World* world = World::Current();
  if (!world || !textDamage2) return nullptr;
  GameObject* copy = world->Spawn(*textDamage2, position, kIdentityRotation);
  auto* handler = copy->Get<TextDamageHandler2>();
  if (handler) handler->Setup(damage, isCriticalHit);
  return handler;
}

void TextDamageHandler2::OnCreate() {
  // Setup leaves early without this handle, so it must be filled before Create calls Setup on the
  // new copy.
  textMesh = game_object().Get<TextMesh>();
  Transform& t = game_object().transform();
  const Vec3 p = t.position();
  t.set_position({p.x, p.y, 0});
}

void TextDamageHandler2::Setup(int damage, bool isCriticalHit) {
  TextMesh* text = textMesh.get();
  if (!text) return;
  text->text = "-" + std::to_string(damage);
  if (isCriticalHit) {
    Color c;
    if (ParseHexColor("#FF0100", c)) textColor = c;
    text->fontSize = 8;
  } else {
    text->fontSize = 5;
    Color c;
    if (ParseHexColor("#FFBA00", c)) {
      awaltextColor = c;
      textColor = awaltextColor;
    }
  }
  text->color = textColor;
  // The starting drift is 7.5 units per second upward.
  moveVector = Vec3(0, 0.5f, 0) * 15.0f;
  disappearTimer = DISAPPEAR_TIME_MAX;
  sortingOrder += 1;
  text->sortingOrder = sortingOrder;
}

void TextDamageHandler2::OnFrame() {
  Transform& t = game_object().transform();
  t.set_local_scale({1, 1, 1});
  const float dt = world().clock().delta;
  disappearTimer -= dt;
  if (disappearTimer >= 0) return;
  t.set_position(t.position() + moveVector * dt);
  // Damps the drift in proportion to itself: at a 0.02 s frame, 7.5 becomes 7.2.
  moveVector -= moveVector * 2.0f * dt;
  // An opaque number fades out in about half a second, and the object goes once alpha drops below
  // zero.
  textColor.a -= 2 * dt;
  if (TextMesh* text = textMesh.get()) text->color = textColor;
  if (textColor.a < 0) world().Destroy(&game_object());
}

void TextDamageHandler::OnStart() {
  world().Destroy(&game_object(), 0.5f);
  Transform& t = game_object().transform();
  t.set_local_position(t.local_position() + Vec3(1, 0.5f, 0));
}

}  // namespace emberfall
