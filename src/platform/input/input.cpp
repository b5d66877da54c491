/*
 * Turns press and release reports into held state plus edges that last one frame. BeginFrame must
 * run before the frame's reports, or it would wipe their edges before anything reads them.
 */
#include "platform/input/input.h"

namespace emberfall {

void Input::BeginFrame() {
  down_.clear();
  up_.clear();
  mouse_down_ = mouse_up_ = false;
  pressed_buttons_.clear();
  went_to_background_ = false;
  for (auto it = touches.begin(); it != touches.end();) {
    if (it->phase == Touch::Phase::Ended || it->phase == Touch::Phase::Canceled) {
      // An ended or canceled touch stays listed for the frame that reported it and goes here;
      // erase returns the next element, so the iterator stays valid.
      it = touches.erase(it);
    } else {
      if (it->phase == Touch::Phase::Began || it->phase == Touch::Phase::Moved)
        it->phase = Touch::Phase::Stationary;
      ++it;
    }
  }
}

void Input::PressKey(const std::string& key) {
  // Only a key not yet held counts as going down, so repeated presses add no edge.
  if (held_.insert(key).second) down_.insert(key);
}

void Input::ReleaseKey(const std::string& key) {
  if (held_.erase(key)) up_.insert(key);
}

bool Input::GetButton(const std::string& button) const {
  if (button == "Fire1") return mouse_held_ || GetKey("Left Ctrl") || GetKey("Fire1");
  return GetKey(button);
}

bool Input::GetButtonDown(const std::string& button) const {
  if (button == "Fire1") return mouse_down_ || GetKeyDown("Left Ctrl") || GetKeyDown("Fire1");
  return GetKeyDown(button);
}

bool Input::GetButtonUp(const std::string& button) const {
  if (button == "Fire1") return mouse_up_ || GetKeyUp("Left Ctrl") || GetKeyUp("Fire1");
  return GetKeyUp(button);
}

void Input::SetMouseButton(bool down) {
  // Both edges compare against the old held state, so it is updated last.
  if (down && !mouse_held_) mouse_down_ = true;
  if (!down && mouse_held_) mouse_up_ = true;
  mouse_held_ = down;
}

}  // namespace emberfall
