#pragma once
// A text drawn in the world at its object's position (damage numbers, labels). A font size of
// 10 sets the font's em at one world unit (a line is about 1.16 units high), scaled with the
// object's y scale; the text does not turn with its object.

#include <string>
#include <vector>

#include "platform/render/drawable.h"
#include "platform/render/text_alignment.h"
#include "platform/render/texture_cache.h"

namespace emberfall {

/// World units per unit of a world text's font size.
inline constexpr float kWorldUnitsPerFontSize = 0.1f;

class TextMesh : public Drawable {
 public:
  std::string text;
  float fontSize = 10;
  Color color;
  bool bold = false;
  /// Which point of the text sits on the object's position: "center" (default), "left",
  /// "top-right", ...; lines of a text of several lines follow the horizontal part.
  std::string alignment = "center";
  /// Other font sizes the object's code may set (a critical hit's bigger number): their glyphs
  /// are rendered ahead too, so that the first text at such a size renders none.
  std::vector<float> alsoPrepareSizes;

  void Fields(FieldList& f) override {
    f.Add("text", text);
    f.Add("fontSize", fontSize);
    f.Add("color", color);
    f.Add("bold", bold);
    f.Add("alignment", alignment);
    f.Add("alsoPrepareSizes", alsoPrepareSizes);
    AddDrawFields(f);
  }
  void OnAttach() override;
  /// The text, for the state dump (none while hidden).
  const std::string* DisplayText() const override { return enabled ? &text : nullptr; }

  void Draw(const RenderContext& context) override;
  /// Renders the glyphs of its text and of numbers at the size it is drawn: a damage number
  /// then costs no font rasterising whatever its value.
  void Prepare(const RenderContext& context) override;

 private:
  TextureCache::Memo memo_;
  std::string parsed_alignment_;  // `alignment` as last read into `align_`
  TextAlignment align_;
};

}  // namespace emberfall
