#pragma once
// A UI picture: a sprite stretched over its element's box (or a plain colour without a sprite),
// optionally filled only in part: from one side ("horizontal", "vertical") or as a clock hand
// sweeping round its middle ("radial360"), by `fillAmount` 0..1.

#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/render/drawable.h"
#include "platform/render/texture_cache.h"
#include "platform/ui/ui_rect.h"

namespace emberfall {

class Image : public Component {
 public:
  Sprite sprite;
  Color color;
  bool enabled = true;
  /// Takes pointer presses (blocking what lies under it) while shown.
  bool raycastTarget = true;
  /// "none" (the whole image; `fillAmount` unused), "horizontal", "vertical" or "radial360"
  /// ("radial" is the same).
  enum class FillMethod { None, Horizontal, Vertical, Radial360, Radial };
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  /// Where the fill starts: "left"/"right" (horizontal), "bottom"/"top" (vertical), or the
  /// side the hand starts pointing at (radial: "bottom", "right", "top", "left"). "default"
  /// takes left, bottom and bottom respectively.
  enum class FillOrigin { Default, Left, Right, Bottom, Top };
  FillOrigin fillOrigin = FillOrigin::Default;
  bool fillClockwise = true;
  /// Fits the sprite inside the box with its own proportions instead of stretching it.
  bool preserveAspect = false;

  void Fields(FieldList& f) override;

  /// Draws into `screen` (screen pixels, origin bottom-left), colour multiplied by `tint`.
  void DrawUi(const RenderContext& context, const UiBox& screen, Color tint);
  /// Asks for the sprite at the size DrawUi would take it at in `screen`, and for those the game
  /// said it may show here later (ShowsLater), in the background.
  void PrepareUi(const RenderContext& context, const UiBox& screen, bool soon);
  /// `later` may be put in this image while the scene runs (a skill button that starts empty, so
  /// that there is no picture to prepare with the scene): it is made ready ahead as well, and its
  /// canvas is prepared again if it was already. Kept with this image only, never saved.
  void ShowsLater(const Sprite& later);

 private:
  /// The box sprite `name` covers inside `screen`.
  UiBox SpriteBox(const UiBox& screen, const std::string& name) const;
  void DrawRadial(const RenderContext& context, const UiBox& box, SDL_Texture* texture, Color c,
                  float amount);
  TextureCache::Memo memo_;
  std::vector<std::string> later_;  // ShowsLater's sprites
};

}  // namespace emberfall
