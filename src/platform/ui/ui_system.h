#pragma once
// The UI's input: routes touches and the mouse to the topmost UI element under them, presses
// buttons named in Input::pressed_buttons(), and drags the on-screen sticks. It runs after the
// late frame ticks (before particles and drawing), so behaviours see this frame's clicks and
// drags from the next frame tick on, while device stick values are always read live.
//
// A press goes to the topmost element under the pointer that takes presses (an Image or Text
// with raycastTarget, a Button, a Joystick), and from there to the nearest Button or Joystick
// on it or above it; what it lands on blocks everything underneath. A button clicks when the
// press that went down on it is let go over it; a stick follows the press until it is let go.

#include <map>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/system.h"
#include "platform/ui/ui_rect.h"

namespace emberfall {

class Button;
class Canvas;
class Component;
class Joystick;
class World;

class UiSystem : public System {
 public:
  /// The mouse's pointer id (touches use their finger ids, 0 and up).
  static constexpr int kMousePointer = -1;

  void FrameUpdate(World& world, float dt) override;
  void OnSceneUnload(World& world) override { presses_.clear(); }

  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);
  void Add(Joystick& stick);
  void Remove(Joystick& stick);

  /// Overlay canvases in drawing order (sorting order, then entry order).
  std::vector<Canvas*> OverlayCanvases() const;
  /// Lays out every canvas on a screen, world canvases first, in drawing order.
  void Layout(World& world, Vec2 screen, std::vector<UiNode>& out) const;

  /// What takes a press at `screen` (pixels, origin bottom-left) on the input's screen: a
  /// Button or a Joystick, or nullptr. `over_ui` tells whether any UI element lies there.
  Component* Pick(World& world, Vec2 screen, bool* over_ui = nullptr);
  /// True while the mouse button is held on a press that went down on the UI, so that the
  /// game does not aim at where the mouse clicks a button.
  bool mouse_captured() const;
  /// The button the mouse pointer is over this frame (a mouse player's only), or nullptr.
  Button* hovered() const;

  /// Buttons a pointer (the mouse, a finger) clicked in the last frame, in order: a session
  /// recorder writes them as presses by name.
  struct PointerClick {
    std::string name;   // the button's object name
    bool by_name;       // that name finds this button (no earlier object has it)
    Vec2 screen{0, 0};  // where the pointer let go, pixels with the origin bottom-left
  };
  const std::vector<PointerClick>& pointer_clicks() const { return pointer_clicks_; }

 private:
  struct Press {
    Handle<Component> owner;
    bool over_ui = false;
  };
  struct StickPlace {
    Joystick* stick;
    Vec2 middle;          // screen pixels
    float radius_pixels;  // full deflection on the screen
    float radius_canvas;  // the same in canvas units
  };
  /// Layout() of the canvases in `only` (all when null).
  void LayoutOf(World& world, Vec2 screen, const std::vector<Canvas*>* only, std::vector<UiNode>& out) const;
  /// The layout and the sticks' places are taken again when next asked for.
  void Invalidate();
  void Relayout(World& world);
  void PlaceSticks(const std::vector<UiNode>& nodes);
  void PressAt(World& world, int pointer, Vec2 at);
  void DragTo(World& world, int pointer, Vec2 at);
  void Release(World& world, int pointer, Vec2 at, bool click);
  /// Where the stick is on the screen this frame, or nullptr when it is not shown.
  const StickPlace* PlaceOf(World& world, const Joystick* stick);

  std::vector<Canvas*> canvases_;  // entry order
  std::vector<Joystick*> sticks_;
  std::map<int, Press> presses_;  // pointer id -> what it went down on
  std::vector<PointerClick> pointer_clicks_;
  std::vector<UiNode> nodes_;  // the input screen's layout, drawing order
  std::vector<StickPlace> places_;
  std::vector<UiNode> stick_nodes_;  // the layout of the canvases that hold sticks
  bool layout_valid_ = false;
  bool places_valid_ = false;
  Handle<Component> hovered_;  // the button under the mouse pointer
};

}  // namespace emberfall
