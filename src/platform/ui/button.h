#pragma once
// A UI button: a press that starts and ends on it (a click or a tap), or a press by name from
// Input::pressed_buttons() (scripts, controller shoulder buttons), calls its `onClick`
// operations in order. Each names a component type on a target object and one of that type's
// parameterless operations registered in the type registry:
//   "onClick": [{"target": {"ref": "Player"}, "operation": "shooting.UltWp"}]
// The Image on the button's object is drawn darker while pressed, faded while not interactable.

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

  void Fields(FieldList& f) override {
    f.Add("interactable", interactable);
    f.AddStructs("onClick", onClick);
    f.Add("pressedColor", pressedColor);
    f.Add("disabledColor", disabledColor);
  }
  void OnAttach() override;

  /// Makes the button the event system's selected object and calls its operations, when it is
  /// interactable and active. Returns whether it did. A call whose target or operation is
  /// missing is logged as a warning and skipped.
  bool Click();
  /// True while a pointer that went down on the button is held.
  bool pressed() const { return pressed_; }
  void set_pressed(bool pressed) { pressed_ = pressed; }
  /// The colour the button's image is multiplied by now.
  Color tint() const { return !interactable ? disabledColor : pressed_ ? pressedColor : Color{}; }

 private:
  bool pressed_ = false;
};

}  // namespace emberfall
