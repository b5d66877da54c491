/*
 * Computes an element's box from its parent's: with parent 0..400, anchors 0.5, size 100, pivot 0
 * and no offset, 200..300.
 */
#include "platform/ui/ui_rect.h"

namespace emberfall {

UiBox UiRect::Place(const UiBox& parent) const {
  const Vec2 extent = parent.size();
  const Vec2 a0 = parent.min + extent * anchorMin;
  const Vec2 a1 = parent.min + extent * anchorMax;
  const Vec2 box = (a1 - a0) + size;
  const Vec2 at = a0 + (a1 - a0) * pivot + anchoredPosition;  // where the pivot sits
  const Vec2 min = at - box * pivot;
  return {min, min + box};
}

}  // namespace emberfall
