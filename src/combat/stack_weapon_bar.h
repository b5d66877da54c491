#pragma once
// One of the HUD's three weapon-stack bars: it shows the part of the stack count that lies
// between its own minStack and maxStack.

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace emberfall {

class Image;
class Slider;

class StackWeaponBar : public Behaviour {
 public:
  Handle<Slider> slider;
  Gradient gradient;
  Handle<Image> fill;
  int maxStack = 0;
  int minStack = 0;

  void Fields(FieldList& f) override;
  void OnStart() override;
  /// Slider value = `stack` (clamped into the bar's range); the fill shows the gradient there.
  void setStackWeapon(int stack);
};

/// An empty marker behaviour of the HUD.
class StackWeapon : public Behaviour {};

}  // namespace emberfall
