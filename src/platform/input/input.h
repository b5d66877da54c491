#pragma once
// What the devices (or a script) report this frame. The window layer and the headless runner
// fill it before each frame; behaviours and widgets read it.

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

namespace emberfall {

/// Which on-screen stick a device drives.
enum class StickRole { Move, Fire };

struct Touch {
  enum class Phase { Began, Moved, Stationary, Ended, Canceled };
  int finger_id = 0;
  Phase phase = Phase::Began;
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
};

/// The kinds of device a player plays with.
enum class InputDevice { None, Touch, KeyboardMouse, Controller };

class Input {
 public:
  /// Starts a frame: clears the went-down and went-up edges of keys, buttons and UI presses.
  void BeginFrame();

  // Keys by name ("Escape", "Space", "W", "Left Ctrl", ...).
  void PressKey(const std::string& key);
  void ReleaseKey(const std::string& key);
  bool GetKeyDown(const std::string& key) const { return down_.count(key) > 0; }
  bool GetKey(const std::string& key) const { return held_.count(key) > 0; }
  bool GetKeyUp(const std::string& key) const { return up_.count(key) > 0; }
  /// Every key that went down in this frame.
  const std::unordered_set<std::string>& keys_down() const { return down_; }
  /// The virtual button "Fire1": the left mouse button, left Ctrl, or the key "Fire1" a replayed
  /// script holds.
  bool GetButton(const std::string& button) const;
  /// The virtual button went down / up in this frame.
  bool GetButtonDown(const std::string& button) const;
  bool GetButtonUp(const std::string& button) const;

  // Mouse button 0 (left) and the pointer, in screen pixels with the origin bottom-left.
  void SetMouseButton(bool down);
  bool GetMouseButtonDown() const { return mouse_down_; }
  bool GetMouseButton() const { return mouse_held_; }
  bool GetMouseButtonUp() const { return mouse_up_; }
  Vec2 mouse_position{0, 0};

  std::vector<Touch> touches;

  /// Stick values from keys, controllers or a script (-1..1 each); the on-screen sticks add
  /// their own drags on top. A zero vector means "not deflected by a device".
  void SetStick(StickRole role, Vec2 value) { stick_[static_cast<int>(role)] = value; }
  Vec2 stick(StickRole role) const { return stick_[static_cast<int>(role)]; }

  /// UI buttons pressed this frame by object name (scripts, controller shoulder buttons).
  void PressButton(const std::string& object_name) { pressed_buttons_.push_back(object_name); }
  const std::vector<std::string>& pressed_buttons() const { return pressed_buttons_; }

  /// The window lost the focus or was minimised, or the phone sends the app to the background,
  /// in this frame: a game in play pauses itself.
  void NotifyWentToBackground() { went_to_background_ = true; }
  bool WentToBackground() const { return went_to_background_; }

  /// The device the player used last (a touch, a key or mouse use, a controller button or a
  /// stick tilted past its dead zone); kept from frame to frame. None until one is used.
  InputDevice last_device() const { return last_device_; }
  void NoteDevice(InputDevice device) { last_device_ = device; }

  /// Screen size in pixels, for widgets that map touches onto the canvas.
  Vec2 screen_size{1920, 1080};

 private:
  std::unordered_set<std::string> down_, held_, up_;
  bool mouse_down_ = false, mouse_held_ = false, mouse_up_ = false;
  Vec2 stick_[2] = {{0, 0}, {0, 0}};
  std::vector<std::string> pressed_buttons_;
  bool went_to_background_ = false;
  InputDevice last_device_ = InputDevice::None;
};

}  // namespace emberfall
