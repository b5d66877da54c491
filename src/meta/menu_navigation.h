#pragma once
// Keyboard and controller use of a menu screen: the arrow keys (or the D-pad) move the focus
// through the screen's buttons in their listed order, skipping hidden ones; Enter (or A) presses
// the focused button as a click would; Escape (or B) presses the screen's back button. The
// focused button shows its child "Focus" (a frame around it); a screen shown again keeps its focus. Only
// screens that are shown take keys, and one key press is taken by one screen only, so a press that opens
// another screen does not also act there.

#include <vector>

#include "platform/core/component.h"

namespace emberfall {

class MenuNavigation : public Behaviour {
 public:
  std::vector<Handle<GameObject>> buttons;
  Handle<GameObject> back;
  /// Index into `buttons` of the focused one.
  int focus = 0;

  void Fields(FieldList& f) override {
    f.Add("buttons", buttons);
    f.Add("back", back);
    f.Add("focus", focus);
  }
  void OnEnable() override;
  void OnStart() override;
  void OnFrame() override;

  /// The focused button's object, or nullptr when none of the buttons is shown.
  GameObject* Focused() const;

 private:
  void Move(int step);
  void ShowFocus();
  long enabled_frame_ = -1;
};

}  // namespace emberfall
