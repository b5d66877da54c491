#pragma once
// Where a text sits relative to its anchor (world text) or inside its rectangle (UI text).

#include <string_view>

namespace emberfall {

struct TextAlignment {
  /// 0 left, 0.5 centre, 1 right.
  float x = 0.5f;
  /// 0 bottom, 0.5 middle, 1 top.
  float y = 0.5f;
};

/// Reads words such as "center", "left", "top-right", "bottom left" (any order, separated by
/// spaces, '-' or '_'; "middle" and "centre" also work). Returns false for an unknown word and
/// leaves `out` centred on the axes it could not read.
bool ParseTextAlignment(std::string_view text, TextAlignment& out);

}  // namespace emberfall
