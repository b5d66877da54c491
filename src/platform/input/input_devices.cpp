#include "platform/input/input_devices.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace emberfall {
namespace {

// The key name the game reads: SDL's name of the key under the current layout, so "W", "Space",
// "Escape", "Left Ctrl", "Up", "F11". A phone's Back key pauses like Escape.
std::string KeyName(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_AC_BACK || key.sym == SDLK_AC_BACK) return "Escape";
  std::string name = key.sym != SDLK_UNKNOWN ? SDL_GetKeyName(key.sym) : "";
  if (name.empty()) name = SDL_GetScancodeName(key.scancode);
  return name;
}

// The key names menus read for the D-pad and the A and B buttons (held while the button is).
const char* MenuKey(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "Gamepad Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "Gamepad Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "Gamepad Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "Gamepad Right";
    case SDL_CONTROLLER_BUTTON_A:
      return "Gamepad A";
    case SDL_CONTROLLER_BUTTON_B:
      return "Gamepad B";
    default:
      return nullptr;
  }
}

// A controller stick with the radial dead zone applied and the length kept within 1.
Vec2 ShapeStick(float x, float y) {
  const Vec2 raw{x, y};
  const float length = glm::length(raw);
  if (length < InputDevices::kDeadZone) return {0, 0};
  const float scaled = std::min(1.0f, (length - InputDevices::kDeadZone) / (1 - InputDevices::kDeadZone));
  return raw * (scaled / length);
}

// Of several devices' values for one stick, the largest deflection.
Vec2 Largest(std::initializer_list<Vec2> values) {
  Vec2 best{0, 0};
  for (Vec2 v : values)
    if (glm::dot(v, v) > glm::dot(best, best)) best = v;
  return best;
}

Touch* FindTouch(Input& input, int finger_id) {
  for (Touch& t : input.touches)
    if (t.finger_id == finger_id) return &t;
  return nullptr;
}

}  // namespace

InputDevices::~InputDevices() {
  for (auto& [id, controller] : controllers_)
    if (controller.handle) SDL_GameControllerClose(controller.handle);
}

void InputDevices::HandleEvent(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.type == SDL_KEYDOWN) input.NoteDevice(InputDevice::KeyboardMouse);
      OnKey(event.key, input);
      break;

    // Mouse events that SDL echoes from touches are left out: a touch already reports itself,
    // and on a phone it must not aim the fire stick at the finger on the movement stick.
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      input.NoteDevice(InputDevice::KeyboardMouse);
      input.mouse_position = PointerToScreen(event.motion.windowID, event.motion.x, event.motion.y, input);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      input.NoteDevice(InputDevice::KeyboardMouse);
      input.mouse_position = PointerToScreen(event.button.windowID, event.button.x, event.button.y, input);
      if (event.button.button != SDL_BUTTON_LEFT) break;
      mouse_aiming_ = event.type == SDL_MOUSEBUTTONDOWN;
      input.SetMouseButton(mouse_aiming_);
      break;

    // Likewise touches that SDL makes from the mouse (only when an app hint asks for them).
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      if (event.type == SDL_FINGERDOWN) input.NoteDevice(InputDevice::Touch);
      OnFinger(event.tfinger, input);
      break;

    case SDL_CONTROLLERDEVICEADDED:
      AddController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemoveController(event.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (event.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
        const float value = std::clamp(event.caxis.value / 32767.0f, -1.0f, 1.0f);
        controllers_[event.caxis.which].axes[event.caxis.axis] = value;
        if (std::abs(value) > kDeadZone) input.NoteDevice(InputDevice::Controller);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      input.NoteDevice(InputDevice::Controller);
      OnControllerButton(event.cbutton, input);
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (const char* key = MenuKey(event.cbutton.button)) input.ReleaseKey(key);
      break;

    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        ReleaseAll(input);
        input.NotifyWentToBackground();
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseAll(input);
      input.NotifyWentToBackground();
      break;
    default:
      break;
  }
}

void InputDevices::OnKey(const SDL_KeyboardEvent& key, Input& input) {
  if (key.repeat) return;
  const SDL_Scancode code = key.keysym.scancode;
  if (code <= SDL_SCANCODE_UNKNOWN || code >= SDL_NUM_SCANCODES) return;
  if (key.type == SDL_KEYDOWN) {
    const std::string name = KeyName(key.keysym);
    if (name.empty()) return;
    held_scancodes_.set(code);
    held_names_[code] = name;
    input.PressKey(name);
    // The key where E sits presses the skill button, so that a dash can go where WASD points.
    if (code == SDL_SCANCODE_E) input.PressButton(kSkillButton);
    return;
  }
  held_scancodes_.reset(code);
  auto it = held_names_.find(code);
  if (it == held_names_.end()) return;
  const std::string name = std::move(it->second);
  held_names_.erase(it);
  // Two keys may share a name (Escape and Back): the name stays held while either is down.
  for (const auto& [other, other_name] : held_names_)
    if (other_name == name) return;
  input.ReleaseKey(name);
}

void InputDevices::OnFinger(const SDL_TouchFingerEvent& finger, Input& input) {
  const std::pair<SDL_TouchID, SDL_FingerID> key{finger.touchId, finger.fingerId};
  const Vec2 position{finger.x * input.screen_size.x, (1 - finger.y) * input.screen_size.y};
  auto known = finger_ids_.find(key);

  if (finger.type == SDL_FINGERDOWN) {
    int id = 0;
    if (known != finger_ids_.end()) {
      id = known->second;
    } else {
      // The lowest id that neither a held finger nor a touch still listed this frame uses.
      auto taken = [&](int candidate) {
        for (const auto& [k, v] : finger_ids_)
          if (v == candidate) return true;
        return FindTouch(input, candidate) != nullptr;
      };
      while (taken(id)) ++id;
      finger_ids_[key] = id;
    }
    std::erase(ends_deferred_, id);
    std::erase(ends_due_, id);
    Touch* touch = FindTouch(input, id);
    if (!touch) touch = &input.touches.emplace_back();
    *touch = Touch{id, Touch::Phase::Began, position};
    return;
  }

  if (known == finger_ids_.end()) return;
  const int id = known->second;
  Touch* touch = FindTouch(input, id);
  if (finger.type == SDL_FINGERUP) finger_ids_.erase(known);
  if (!touch) return;
  touch->position = position;
  if (finger.type == SDL_FINGERMOTION) {
    if (touch->phase != Touch::Phase::Began) touch->phase = Touch::Phase::Moved;
  } else if (touch->phase == Touch::Phase::Began) {
    ends_deferred_.push_back(id);
  } else {
    touch->phase = Touch::Phase::Ended;
  }
}

void InputDevices::OnControllerButton(const SDL_ControllerButtonEvent& button, Input& input) {
  switch (button.button) {
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      input.PressButton(kUltimateButton);
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      input.PressButton(kSkillButton);
      break;
    case SDL_CONTROLLER_BUTTON_START:
      // Start is an Escape press held for one frame. A second press before that frame is over
      // releases and presses again, so that it too is seen going down.
      if (escape_pulse_ != EscapePulse::None && !HoldsEscapeKey()) input.ReleaseKey("Escape");
      input.PressKey("Escape");
      escape_pulse_ = EscapePulse::Pressed;
      break;
    default:
      if (const char* key = MenuKey(button.button)) input.PressKey(key);
      break;
  }
}

void InputDevices::AddController(int device_index) {
  SDL_GameController* handle = SDL_GameControllerOpen(device_index);
  if (!handle) {
    LogWarning("Input: cannot open game controller " + std::to_string(device_index) + ": " + SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  Controller& controller = controllers_[id];
  // SDL counts opens: a controller announced twice is closed again once.
  if (controller.handle) {
    SDL_GameControllerClose(handle);
    return;
  }
  controller.handle = handle;
  const char* name = SDL_GameControllerName(handle);
  LogInfo(std::string("Input: game controller connected: ") + (name ? name : "unnamed"));
}

void InputDevices::RemoveController(SDL_JoystickID id) {
  auto it = controllers_.find(id);
  if (it == controllers_.end()) return;
  if (it->second.handle) SDL_GameControllerClose(it->second.handle);
  controllers_.erase(it);
}

void InputDevices::ReleaseAll(Input& input) {
  for (const auto& [code, name] : held_names_) input.ReleaseKey(name);
  held_names_.clear();
  held_scancodes_.reset();
  if (mouse_aiming_) input.SetMouseButton(false);
  mouse_aiming_ = false;
  // Controllers send nothing while the window is in the background.
  for (auto& [id, controller] : controllers_)
    std::fill(std::begin(controller.axes), std::end(controller.axes), 0.0f);
  // A finger lifted while away would never report its end.
  for (Touch& t : input.touches)
    if (t.phase != Touch::Phase::Ended) t.phase = Touch::Phase::Canceled;
  finger_ids_.clear();
  ends_deferred_.clear();
  ends_due_.clear();
}

Vec2 InputDevices::PointerToScreen(Uint32 window_id, int x, int y, const Input& input) const {
  // Window coordinates are points; on a high-density display the screen has more pixels.
  Vec2 scale{1, 1};
  if (SDL_Window* window = window_id ? SDL_GetWindowFromID(window_id) : nullptr) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) scale = input.screen_size / Vec2(w, h);
  }
  return {x * scale.x, input.screen_size.y - y * scale.y};
}

bool InputDevices::HoldsEscapeKey() const {
  for (const auto& [code, name] : held_names_)
    if (name == "Escape") return true;
  return false;
}

Vec2 InputDevices::KeyboardStick(SDL_Scancode right, SDL_Scancode left, SDL_Scancode up,
                                 SDL_Scancode down) const {
  return {static_cast<float>(held_scancodes_[right]) - static_cast<float>(held_scancodes_[left]),
          static_cast<float>(held_scancodes_[up]) - static_cast<float>(held_scancodes_[down])};
}

void InputDevices::Update(Input& input) {
  if (escape_pulse_ == EscapePulse::ReleaseNow) {
    if (!HoldsEscapeKey()) input.ReleaseKey("Escape");
    escape_pulse_ = EscapePulse::None;
  } else if (escape_pulse_ == EscapePulse::Pressed) {
    escape_pulse_ = EscapePulse::ReleaseNow;
  }

  for (int id : ends_due_)
    if (Touch* t = FindTouch(input, id)) t->phase = Touch::Phase::Ended;
  ends_due_ = std::move(ends_deferred_);
  ends_deferred_.clear();

  // Keys act like a snapped stick: each axis -1, 0 or 1, so a diagonal is (1, 1).
  Vec2 move = KeyboardStick(SDL_SCANCODE_D, SDL_SCANCODE_A, SDL_SCANCODE_W, SDL_SCANCODE_S);
  Vec2 fire = KeyboardStick(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN);

  if (mouse_aiming_) {
    const std::optional<Vec2> origin =
        aim_origin_ ? aim_origin_() : std::optional<Vec2>(input.screen_size * 0.5f);
    if (origin) {
      const Vec2 towards = input.mouse_position - *origin;
      // On the player itself there is no direction to aim in.
      if (glm::length(towards) >= 1) fire = Largest({fire, glm::normalize(towards)});
    }
  }

  for (const auto& [id, c] : controllers_) {
    // SDL's stick y grows downwards; the game's grows upwards.
    move = Largest({move, ShapeStick(c.axes[SDL_CONTROLLER_AXIS_LEFTX], -c.axes[SDL_CONTROLLER_AXIS_LEFTY])});
    fire =
        Largest({fire, ShapeStick(c.axes[SDL_CONTROLLER_AXIS_RIGHTX], -c.axes[SDL_CONTROLLER_AXIS_RIGHTY])});
  }

  input.SetStick(StickRole::Move, move);
  input.SetStick(StickRole::Fire, fire);
}

}  // namespace emberfall
