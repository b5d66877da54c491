#pragma once
// A UI text inside its element's box: `fontSize` in canvas units (reference pixels), wrapped to
// the box's width unless `wrap` is off, and placed in the box by `alignment`.

#include <string>

#include "platform/core/component.h"
#include "platform/render/drawable.h"
#include "platform/render/text_alignment.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/ui_rect.h"

namespace emberfall {

class Text : public Component {
 public:
  std::string text;
  float fontSize = 36;
  Color color;
  bool bold = false;
  /// "center" (default), "left", "top-left", "bottom-right", ...
  std::string alignment = "center";
  bool wrap = true;
  bool enabled = true;
  /// Takes pointer presses while shown (off: presses go to what lies under it).
  bool raycastTarget = false;

  void Fields(FieldList& f) override {
    f.Add("text", text);
    f.Add("fontSize", fontSize);
    f.Add("color", color);
    f.Add("bold", bold);
    f.Add("alignment", alignment);
    f.Add("wrap", wrap);
    f.Add("enabled", enabled);
    f.Add("raycastTarget", raycastTarget);
  }
  void OnAttach() override;
  /// The text, for the state dump (none while hidden).
  const std::string* DisplayText() const override { return enabled ? &text : nullptr; }

  /// Draws into the laid-out element `node`.
  void DrawUi(const RenderContext& context, const UiNode& node);
  /// Renders ahead the glyphs of its text and of numbers at the size it is drawn in `node`.
  void PrepareUi(const RenderContext& context, const UiNode& node);

 private:
  TextureCache::Memo memo_;
  std::string parsed_alignment_;
  TextAlignment align_;
};

}  // namespace emberfall
