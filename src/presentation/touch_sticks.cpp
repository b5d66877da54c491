/*
 * Derives the stick pictures' visibility from the last input device and writes it through each
 * stick's object tree only when it changes.
 */
#include "presentation/touch_sticks.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"

namespace emberfall {

void TouchSticks::Apply() {
  const bool show = world().input().last_device() == InputDevice::Touch;
  // applied_ forces the first pass, as shown_ starts true before any picture was written.
  if (applied_ && show == shown_) return;
  applied_ = true;
  shown_ = show;
  for (const Handle<GameObject>& stick : sticks) {
    std::vector<GameObject*> open;
    if (GameObject* o = stick.get()) open.push_back(o);
    while (!open.empty()) {
      GameObject* o = open.back();
      open.pop_back();
      if (auto* image = o->Get<Image>()) image->enabled = show;
      for (GameObject* c : o->children()) open.push_back(c);
    }
  }
}

}  // namespace emberfall
