/*
 * Drives a slider and tints its fill from the gradient, with each missing part skipped.
 */
#include "combat/health_bar.h"

#include "platform/ui/image.h"
#include "platform/ui/slider.h"

namespace emberfall {

void HealthBar::Fields(FieldList& f) {
  f.Add("slider", slider);
  f.Add("gradient", gradient);
  f.Add("fill", fill);
}

void HealthBar::SetMaxHealth(int health) {
  if (Slider* s = slider.get()) {
    // The maximum goes first: the slider clamps its value, so a larger health would be cut to the
    // old maximum.
    s->set_maxValue(static_cast<float>(health));
    s->set_value(static_cast<float>(health));
  }
  if (Image* i = fill.get()) i->color = gradient.Evaluate(1);
}

void HealthBar::SetHealth(int health) {
  Slider* s = slider.get();
  if (!s) return;
  s->set_value(static_cast<float>(health));
  if (Image* i = fill.get()) i->color = gradient.Evaluate(s->normalizedValue());
}

}  // namespace emberfall
