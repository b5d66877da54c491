#pragma once
// A UI slider (health and stack bars): a value kept inside [minValue, maxValue] whenever any of
// the three changes, shown by stretching the fill element across the normalised part of the
// slider's box.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace emberfall {

class UiRect;

class Slider : public Component {
 public:
  /// The element stretched to show the value: the slider sets its anchors, so a `size` of
  /// (0, 0) makes it cover exactly the filled part of its parent.
  Handle<UiRect> fillRect;
  /// "leftToRight", "rightToLeft", "bottomToTop" or "topToBottom".
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Direction direction = Direction::LeftToRight;

  void Fields(FieldList& f) override;
  /// Applies the authored values: clamps and shows them.
  void OnAttach() override;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  float value() const { return value_; }
  /// Each setter clamps the value into the range again: below the minimum it becomes the
  /// minimum, otherwise above the maximum the maximum.
  void set_minValue(float v);
  void set_maxValue(float v);
  void set_value(float v);
  /// The value mapped from the range to 0..1; 0 when the range is empty.
  float normalizedValue() const;
  void set_normalizedValue(float t);

 private:
  void Refresh();
  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

}  // namespace emberfall
