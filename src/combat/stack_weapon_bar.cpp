/*
 * Maps a stack count onto one slider segment: the range is fixed at start, and each later count
 * moves the value and recolours the fill.
 */
#include "combat/stack_weapon_bar.h"

#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace emberfall {

void StackWeaponBar::Fields(FieldList& f) {
  f.Add("slider", slider);
  f.Add("gradient", gradient);
  f.Add("fill", fill);
  f.Add("maxStack", maxStack);
  f.Add("minStack", minStack);
}

void StackWeaponBar::OnStart() {
  Slider* s = slider.get();
  if (!s) return;
  s->set_maxValue(static_cast<float>(maxStack));
  s->set_minValue(static_cast<float>(minStack));
  s->set_value(s->minValue());
}

void StackWeaponBar::setStackWeapon(int stack) {
  Slider* s = slider.get();
  if (!s) return;
  s->set_value(static_cast<float>(stack));
  // Read after the value is set, so the colour follows the new position: a 3 to 7 range at count 5
  // gives 0.5.
  if (Image* i = fill.get()) i->color = gradient.Evaluate(s->normalizedValue());
}

}  // namespace emberfall
