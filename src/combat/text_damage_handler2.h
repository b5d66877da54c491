#pragma once
// A floating damage number: "-N" where the target stands, still for half a second, then rising
// while it fades. Critical hits show larger and in red.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class TextMesh;

class TextDamageHandler2 : public Behaviour {
 public:
  /// Drawing order handed to the next number; never reset, so newer numbers draw on top.
  static int sortingOrder;
  static constexpr float DISAPPEAR_TIME_MAX = 0.5f;

  Handle<TextMesh> textMesh;
  float disappearTimer = 0;
  Color textColor;
  Color awaltextColor;
  Vec3 moveVector{0, 0, 0};

  void OnCreate() override;
  void OnFrame() override;
  void Setup(int damage, bool isCriticalHit);

  /// Spawns a copy of `textDamage2` at `position` and sets it up.
  static TextDamageHandler2* Create(GameObject* textDamage2, Vec3 position, int damage, bool isCriticalHit);
};

/// The older variant: moves by (1, 0.5) in its parent's space and removes itself after 0.5 s.
class TextDamageHandler : public Behaviour {
 public:
  void OnStart() override;
};

}  // namespace emberfall
