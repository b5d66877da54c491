#pragma once
// A UI button: a press that starts and ends on it (a click or a tap), or a press by name from
// Input::pressed_buttons() (scripts, controller shoulder buttons), calls its `onClick`
// operations in order. Each names a component type on a target object and one of that type's
// parameterless operations registered in the type registry:
//   "onClick": [{"target": {"ref": "Player"}, "operation": "shooting.UltWp"}]
// The Image on the button's object is drawn darker while pressed, faded while not interactable;
// a frame in `highlightColor` is drawn round it while the mouse hovers over it or while a menu
// has the keyboard or controller focus on it.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace emberfall {

class GameObject;

struct ButtonCall {
  Handle<GameObject> target;
  /// "Type.Operation".
  std::string operation;
  void Fields(FieldList& f) {
    f.Add("target", target);
    f.Add("operation", operation);
  }
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ButtonCall> onClick;
  /// Multiply the image's colour while pressed and while not interactable.
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  /// The frame round a hovered or focused button.
  Color highlightColor{1, 0.9f, 0.55f, 0.95f};

  void Fields(FieldList& f) override {
    f.Add("interactable", interactable);
    f.AddStructs("onClick", onClick);
    f.Add("pressedColor", pressedColor);
    f.Add("disabledColor", disabledColor);
    f.Add("highlightColor", highlightColor);
  }
  void OnAttach() override;

  /// Makes the button the event system's selected object and calls its operations, when it is
  /// interactable and active. Returns whether it did. A call whose target or operation is
  /// missing is logged as a warning and skipped.
  bool Click();
  /// True while a pointer that went down on the button is held.
  bool pressed() const { return pressed_; }
  void set_pressed(bool pressed) { pressed_ = pressed; }
  /// The mouse pointer is over it (set by the UI system each frame, for a mouse player only).
  bool hovered() const { return hovered_; }
  void set_hovered(bool hovered) { hovered_ = hovered; }
  /// A menu's keyboard or controller focus is on it.
  bool focused() const { return focused_; }
  void set_focused(bool focused) { focused_ = focused; }
  /// Whether the highlight frame is drawn: hovered or focused, and interactable.
  bool highlighted() const { return interactable && (hovered_ || focused_); }
  /// The colour the button's image is multiplied by now.
  Color tint() const { return !interactable ? disabledColor : pressed_ ? pressedColor : Color{}; }

 private:
  bool pressed_ = false;
  bool hovered_ = false;
  bool focused_ = false;
};

}  // namespace emberfall
