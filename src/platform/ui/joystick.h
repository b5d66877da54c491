#pragma once
// An on-screen stick. A touch or mouse press that starts inside its element drags it: the
// offset from the element's middle, divided by `radius`, gives Horizontal and Vertical (-1..1,
// at most length 1). Without a drag it reports the devices' value for its role
// (Input::stick: keyboard, controller, scripts). Inside the dead zone it reads 0; a snapped
// axis reads -1, 0 or 1, the stick then pointing in one of eight directions. The `handle`
// element is moved to where the stick is held.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace emberfall {

class UiRect;
class UiSystem;

class Joystick : public Component {
 public:
  /// "move" or "fire": which device stick it reports when not dragged; "none" none.
  enum class Role { None, Move, Fire };
  Role role = Role::None;
  /// Canvas units from the middle to full deflection; 0: half the element's smaller side.
  float radius = 0;
  /// Deflections shorter than this (0..1) read 0.
  float deadZone = 0;
  bool snapX = false;
  bool snapY = false;
  /// The knob, moved to `handleRange` x radius x the value from the element's middle.
  Handle<UiRect> handle;
  float handleRange = 1;

  ~Joystick() override;
  void Fields(FieldList& f) override;
  void OnAttach() override;
  void OnDetach() override;
  /// Deactivation lets go of a drag.
  void OnActiveChanged(bool active) override;

  float Horizontal() const { return Value().x; }
  float Vertical() const { return Value().y; }
  /// (Horizontal, Vertical).
  Vec2 Value() const;
  /// True while a pointer drags the stick.
  bool dragging() const { return pointer_ != kNoPointer; }

  // Driven by the UI system.
  static constexpr int kNoPointer = -1000;
  void BeginDrag(int pointer) { pointer_ = pointer, drag_ = {0, 0}; }
  void EndDrag() { pointer_ = kNoPointer, drag_ = {0, 0}; }
  int pointer() const { return pointer_; }
  /// The pointer is at `screen` (pixels); `middle` and `radius_pixels` locate the stick there.
  void DragTo(Vec2 screen, Vec2 middle, float radius_pixels);
  /// Moves the handle to the current value.
  void PlaceHandle(float radius_canvas);

 private:
  Vec2 Shape(Vec2 raw) const;
  UiSystem* ui_ = nullptr;
  int pointer_ = kNoPointer;
  Vec2 drag_{0, 0};  // shaped value of the drag
};

}  // namespace emberfall
