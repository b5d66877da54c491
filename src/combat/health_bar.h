#pragma once
// A health bar: a slider whose fill takes the gradient's colour at the slider's normalised value.

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace emberfall {

class Image;
class Slider;

class HealthBar : public Behaviour {
 public:
  Handle<Slider> slider;
  Gradient gradient;
  Handle<Image> fill;

  void Fields(FieldList& f) override;
  /// Slider maximum and value = `health`; the fill shows the gradient at 1.
  void SetMaxHealth(int health);
  /// Slider value = `health` (clamped by the slider); the fill shows the gradient there.
  void SetHealth(int health);
};

}  // namespace emberfall
