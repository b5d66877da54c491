#pragma once
// The root of a UI: lays out its tree of elements (UiRect) in canvas units and maps them to the
// screen. Overlay canvases cover the screen and are drawn over the world in `sortingOrder`; a
// world canvas (an enemy's health bar) sits at its object in the world, one canvas unit being
// the object's scale in world units, and is sorted with the world's drawables.
//
// Overlay scaling, from `referenceResolution` (1920 x 1080):
//   "letterbox": the whole reference area is shown as large as fits, centred; the screen's
//                extra width or height is left outside it.
//   "match":     the canvas grows to the screen's proportions; its scale follows the width
//                (`match` 0), the height (1) or a blend of both.
//   "expand":    scaled as "letterbox", so the whole reference area fits, but the canvas grows
//                to the screen's proportions: what is anchored to an edge sits at that edge of
//                the screen in any aspect ratio (a HUD in a portrait window).

#include <string>
#include <vector>

#include "platform/render/drawable.h"
#include "platform/ui/ui_rect.h"

namespace emberfall {

class Camera;
class UiSystem;

class Canvas : public Drawable {
 public:
  /// "overlay" or "world".
  enum class RenderMode { Overlay, World };
  RenderMode renderMode = RenderMode::Overlay;
  Vec2 referenceResolution{1920, 1080};
  /// "letterbox", "match" or "expand".
  enum class ScaleMode { Letterbox, Match, Expand };
  ScaleMode scaleMode = ScaleMode::Letterbox;
  float match = 0.5f;

  ~Canvas() override;
  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnDetach() override;
  bool DrawsInWorld() const override { return renderMode == RenderMode::World; }

  /// How the canvas lies on a screen: screen pixel = origin + canvas point * scale.
  struct Mapping {
    Vec2 origin{0, 0};
    Vec2 scale{1, 1};
    Vec2 size{0, 0};  // the canvas in canvas units
  };
  /// The view a world canvas is seen through (unused by overlays).
  struct View {
    Vec2 center{0, 0};
    float pixels_per_unit = 0;  // 0: no camera, a world canvas is not shown
  };
  Mapping MapToScreen(Vec2 screen, const View& view) const;
  /// The view of `camera` on a screen (a null camera gives no view).
  static View ViewOf(const Camera* camera, Vec2 screen);

  /// Appends the active elements of the tree, parents before children (the drawing order).
  void Layout(Vec2 screen, const View& view, std::vector<UiNode>& out) const;

  /// Rasterises the sprites of every image in the tree, hidden ones too, at the size they
  /// would be drawn now.
  void Prepare(const RenderContext& context) override;
  /// Draws a world canvas in the world pass.
  void Draw(const RenderContext& context) override;
  /// Draws an overlay canvas over the world.
  void DrawOverlay(const RenderContext& context);

 private:
  /// Asks for the picture of `slider`'s fill at the sizes it takes as its value goes down.
  static void PrepareFill(const RenderContext& context, const class Slider& slider,
                          const std::vector<UiNode>& nodes);
  void DrawNodes(const RenderContext& context, const std::vector<UiNode>& nodes);
  UiSystem* ui_ = nullptr;
  std::vector<UiNode> nodes_;  // reused by every draw
};

}  // namespace emberfall
