/*
 * Keeps a value inside its range and shows it through the fill element's anchors. Each setter
 * stores its number and calls Refresh, so the order of calls counts: setting 150 while the maximum
 * is still 100 leaves 100, even if the maximum then becomes 200.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_rect.h"

namespace emberfall {

void Slider::Fields(FieldList& f) {
  static const char* const kDirections[] = {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"};
  f.Add("minValue", min_);
  f.Add("maxValue", max_);
  f.Add("value", value_);
  f.Add("fillRect", fillRect);
  f.AddChoice("direction", direction, kDirections);
}

void Slider::OnAttach() { Refresh(); }

void Slider::set_minValue(float v) {
  min_ = v;
  Refresh();
}

void Slider::set_maxValue(float v) {
  max_ = v;
  Refresh();
}

void Slider::set_value(float v) {
  value_ = v;
  Refresh();
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero.
  if (std::abs(max_ - min_) < 1e-6f) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::set_normalizedValue(float t) { set_value(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Refresh() {
  if (value_ < min_)
    value_ = min_;
  else if (value_ > max_)
    value_ = max_;
  UiRect* fill = fillRect.get();
  if (!fill) return;
  const float t = normalizedValue();
  // Both anchors start from the full box, so no edge set for an earlier direction remains;
  // rightToLeft at 0.25 then spans x 0.75 to 1.
  fill->anchorMin = {0, 0};
  fill->anchorMax = {1, 1};
  if (direction == Direction::RightToLeft)
    fill->anchorMin.x = 1 - t;
  else if (direction == Direction::BottomToTop)
    fill->anchorMax.y = t;
  else if (direction == Direction::TopToBottom)
    fill->anchorMin.y = 1 - t;
  else
    fill->anchorMax.x = t;
}

}  // namespace emberfall
