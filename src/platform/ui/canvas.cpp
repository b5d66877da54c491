/*
 * Turns a tree of UI objects into a flat list of screen boxes and works from that list.
 * MapToScreen settles how canvas units become pixels, Walk places each element in its parent's box
 * while carrying origin and scale down the tree, and DrawNodes paints the list in order, so
 * children cover their parents. Draw and DrawOverlay share this path and the nodes_ buffer and
 * differ in the view they pass. Prepare walks the same tree with hidden elements included, so that
 * pictures are asked for at matching sizes.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace emberfall {
namespace {

/// Maps points of an element's own frame (origin at its pivot, canvas units before its scale)
/// to canvas units: canvas = origin + scale * q.
struct Frame {
  Vec2 origin{0, 0};
  Vec2 scale{1, 1};
};

// A negative scale swaps corners; sorting them on each axis keeps the size of a mirrored element
// positive.
UiBox Ordered(Vec2 a, Vec2 b) { return {glm::min(a, b), glm::max(a, b)}; }

void Walk(GameObject& o, const UiBox& parent_box, const Frame& parent, const Canvas::Mapping& m,
          std::vector<UiNode>& out, bool hidden_too = false) {
  if (!hidden_too && !o.active_in_hierarchy()) return;
  const UiRect* r = o.Get<UiRect>();
  // An object without a UiRect takes its parent's whole box and a centred pivot, so plain grouping
  // objects can stand between elements.
  const UiBox box = r ? r->Place(parent_box) : parent_box;
  const Vec2 pivot = r ? r->pivot : Vec2(0.5f, 0.5f);
  const Vec3 lp = o.transform().local_position(), ls = o.transform().local_scale();
  const Vec2 at = box.min + box.size() * pivot + Vec2(lp.x, lp.y);
  // Scale acts about the pivot and multiplies down the tree: a parent origin of (100, 50) at scale
  // 2 puts a pivot at (10, 5) on (120, 60).
  const Frame f{parent.origin + parent.scale * at, parent.scale * Vec2(ls.x, ls.y)};
  const Vec2 pivot_point = box.min + box.size() * pivot;
  // The box seen from its own pivot: 200 by 40 with a centred pivot runs from (-100, -20) to (100,
  // 20). The local position is left out, as f.origin already holds it.
  const UiBox own{box.min - pivot_point, box.max - pivot_point};
  const UiBox canvas = Ordered(f.origin + f.scale * own.min, f.origin + f.scale * own.max);
  out.push_back({&o, Ordered(m.origin + m.scale * canvas.min, m.origin + m.scale * canvas.max),
                 glm::abs(m.scale * f.scale)});
  for (GameObject* child : o.children()) Walk(*child, own, f, m, out, hidden_too);
}

}  // namespace

void Canvas::Fields(FieldList& f) {
  static const char* const kModes[] = {"overlay", "world"};
  static const char* const kScales[] = {"letterbox", "match", "expand"};
  f.AddChoice("renderMode", renderMode, kModes);
  f.Add("referenceResolution", referenceResolution);
  f.AddChoice("scaleMode", scaleMode, kScales);
  f.Add("match", match);
  AddDrawFields(f);
}

Canvas::~Canvas() {
  // OnDetach clears ui_, so this acts only on a canvas destroyed while still attached.
  if (ui_) ui_->Remove(*this);
}

void Canvas::OnAttach() {
  Drawable::OnAttach();
  if ((ui_ = world().system<UiSystem>())) ui_->Add(*this);
}

void Canvas::OnDetach() {
  Drawable::OnDetach();
  if (ui_) ui_->Remove(*this);
  ui_ = nullptr;
}

Canvas::View Canvas::ViewOf(const Camera* camera, Vec2 screen) {
  // The default view has pixels_per_unit 0, at which Layout and Prepare skip a world canvas.
  if (!camera) return {};
  const Vec3 c = camera->view_position();
  return {{c.x, c.y}, camera->PixelsPerUnit(screen)};
}

Canvas::Mapping Canvas::MapToScreen(Vec2 screen, const View& view) const {
  Mapping m;
  // Keeps a zero or negative reference size out of the divisions below.
  const Vec2 ref = glm::max(referenceResolution, Vec2(1, 1));
  if (renderMode == RenderMode::World) {
    const UiRect* r = game_object().Get<UiRect>();
    m.size = r ? r->size : ref;
    const Vec2 pivot = r ? r->pivot : Vec2(0.5f, 0.5f);
    const Transform& t = game_object().transform();
    const Vec3 s = t.lossy_scale();
    const Vec3 p = t.position();
    // The object's position is where the pivot lies, so step back to the lower corner: position
    // 10, size 100, pivot 0.5 and scale 0.02 give 10 - 1 = 9.
    const Vec2 world_min = Vec2(p.x, p.y) - m.size * pivot * Vec2(s.x, s.y);
    m.scale = Vec2(s.x, s.y) * view.pixels_per_unit;
    m.origin = (world_min - view.center) * view.pixels_per_unit + screen * 0.5f;
    return m;
  }
  if (scaleMode == ScaleMode::Match) {
    // Blending logarithms gives a weighted geometric mean, so doubling one side and halving the
    // other cancel out: ratios 2 and 0.5 at match 0.5 give 1, where a plain average gives 1.25.
    const float k = std::exp(std::log(screen.x / ref.x) * (1 - match) + std::log(screen.y / ref.y) * match);
    m.scale = {k, k};
    m.size = screen / k;
    return m;
  }
  // The smaller ratio fits both axes. A 1080 by 1920 screen with a 1920 by 1080 reference gives
  // 0.5625: expand makes the canvas about 3413 units high, while letterbox keeps 1080 and starts
  // 656.25 pixels up.
  const float k = std::min(screen.x / ref.x, screen.y / ref.y);
  m.scale = {k, k};
  if (scaleMode == ScaleMode::Expand) {
    m.size = screen / k;  // the reference area fits; the canvas reaches every edge
    return m;
  }
  m.size = ref;
  m.origin = (screen - ref * k) * 0.5f;
  return m;
}

void Canvas::Layout(Vec2 screen, const View& view, std::vector<UiNode>& out) const {
  GameObject& root = game_object();
  if (!root.active_in_hierarchy() || !enabled) return;
  if (renderMode == RenderMode::World && view.pixels_per_unit <= 0) return;
  const Mapping m = MapToScreen(screen, view);
  const UiBox whole{{0, 0}, m.size};
  // The root is added directly, not through Walk: in a world canvas its transform is already part
  // of the mapping and would count twice.
  out.push_back({&root, {m.origin, m.origin + m.size * m.scale}, m.scale});
  const Frame frame;
  for (GameObject* child : root.children()) Walk(*child, whole, frame, m, out);
}

namespace {

/// A frame just inside a button's box, 6 canvas units wide (at least 2 pixels).
void DrawHighlight(const RenderContext& ctx, const UiNode& n, Color color) {
  SDL_Renderer* sdl = ctx.Sdl();
  if (!sdl) return;
  const float w = std::max(2.0f, 6 * n.scale.x);
  // UI boxes have their origin bottom-left; the target's is top-left.
  const float x0 = n.screen.min.x, x1 = n.screen.max.x;
  const float y0 = ctx.target_size.y - n.screen.max.y, y1 = ctx.target_size.y - n.screen.min.y;
  const SDL_FRect sides[] = {
      {x0, y0, x1 - x0, w}, {x0, y1 - w, x1 - x0, w}, {x0, y0, w, y1 - y0}, {x1 - w, y0, w, y1 - y0}};
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
  SDL_RenderFillRectsF(sdl, sides, 4);
}

}  // namespace

void Canvas::DrawNodes(const RenderContext& ctx, const std::vector<UiNode>& nodes) {
  for (const UiNode& n : nodes) {
    GameObject& o = *n.object;
    // The image comes before the text of the same object, so a label lies on top of it and of the
    // highlight, which needs an enabled image.
    if (Image* image = o.Get<Image>(); image && image->enabled) {
      const Button* button = o.Get<Button>();
      image->DrawUi(ctx, n.screen, button ? button->tint() : Color{});
      if (button && button->highlighted()) DrawHighlight(ctx, n, button->highlightColor);
    }
    if (Text* text = o.Get<Text>(); text && text->enabled) text->DrawUi(ctx, n);
  }
}

void Canvas::Prepare(const RenderContext& ctx) {
  // Every element, shown or not (a panel opened later, a template's health bar), laid out as
  // it would be drawn now.
  const View view{ctx.view_center, ctx.pixels_per_unit};
  if (renderMode == RenderMode::World && view.pixels_per_unit <= 0) return;
  const Mapping m = MapToScreen(ctx.target_size, renderMode == RenderMode::World ? view : View{});
  std::vector<UiNode> nodes{{&game_object(), {m.origin, m.origin + m.size * m.scale}, m.scale}};
  for (GameObject* child : game_object().children())
    Walk(*child, UiBox{{0, 0}, m.size}, Frame{}, m, nodes, true);
  // Walk was told to include hidden objects, so visibility is worked out again here for the canvas
  // and below for each object.
  const bool shown = enabled && game_object().active_in_hierarchy();
  for (const UiNode& n : nodes) {
    if (Image* image = n.object->Get<Image>())
      image->PrepareUi(ctx, n.screen, ctx.prepare_soon || !shown || !n.object->active_in_hierarchy());
    if (Text* text = n.object->Get<Text>()) text->PrepareUi(ctx, n);
    if (Slider* slider = n.object->Get<Slider>()) PrepareFill(ctx, *slider, nodes);
  }
}

void Canvas::PrepareFill(const RenderContext& ctx, const Slider& slider, const std::vector<UiNode>& nodes) {
  // The fill spans its parent at the full value and shrinks along the slider's direction: its
  // picture at every whole pixel size it passes through (stretched sizes share rasters in
  // steps, so this asks for a few).
  const UiRect* fill = slider.fillRect.get();
  if (!fill) return;
  const GameObject* fill_object = &fill->game_object();
  const UiNode* parent = nullptr;
  const UiNode* own = nullptr;
  for (const UiNode& n : nodes) {
    if (n.object == fill_object->parent()) parent = &n;
    if (n.object == fill_object) own = &n;
  }
  Image* image = fill_object->Get<Image>();
  // A fill outside this canvas's tree has no node here and is skipped.
  if (!parent || !own || !image) return;
  const bool across = slider.direction == Slider::Direction::LeftToRight ||
                      slider.direction == Slider::Direction::RightToLeft;
  const UiBox full = parent->screen;
  const int longest = static_cast<int>(std::lround(across ? full.size().x : full.size().y));
  // Goes from the full length, at most 4096, down to 1; a bar shorter than half a pixel rounds to
  // 0 and asks for nothing.
  for (int pixels = std::min(longest, 4096); pixels >= 1; --pixels) {
    // Only the size varies; the box keeps its left or lower edge even when the slider runs the
    // other way.
    UiBox box = full;
    if (across)
      box.max.x = full.min.x + static_cast<float>(pixels);
    else
      box.max.y = full.min.y + static_cast<float>(pixels);
    image->PrepareUi(ctx, box, true);
  }
}

void Canvas::Draw(const RenderContext& ctx) {
  nodes_.clear();
  Layout(ctx.target_size, View{ctx.view_center, ctx.pixels_per_unit}, nodes_);
  DrawNodes(ctx, nodes_);
}

void Canvas::DrawOverlay(const RenderContext& ctx) {
  nodes_.clear();
  // An overlay ignores the view, while a world canvas passed through here is skipped by Layout and
  // draws nothing.
  Layout(ctx.target_size, View{}, nodes_);
  DrawNodes(ctx, nodes_);
}

}  // namespace emberfall
