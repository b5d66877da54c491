#pragma once
// The window's input devices (keyboard, mouse, touch screen, game controllers) turned into the
// controls the game reads from Input. The window loop calls, once per frame:
//
//   input.BeginFrame();
//   while (SDL_PollEvent(&e)) devices.HandleEvent(e, input);
//   devices.Update(input);
//
// Keyboard WASD moves, the arrow keys aim and fire and E presses the HUD's skill button; holding
// the left mouse button aims the fire stick from the player towards the pointer; a controller's
// left stick moves, its right stick fires, its left and right shoulder buttons press the HUD's
// ultimate and skill buttons and Start pauses.
// When several devices deflect the same stick the largest deflection wins, so letting go of one
// device never cancels another.

#include <SDL2/SDL.h>

#include <bitset>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace emberfall {

class InputDevices {
 public:
  /// Where the player stands on the screen, in pixels with the origin bottom-left, or nullopt
  /// while there is no player (the mouse then does not aim).
  using AimOrigin = std::function<std::optional<Vec2>()>;

  /// Controller sticks read zero inside this radius (of a full deflection of 1); outside it the
  /// deflection is rescaled so that it still grows smoothly from 0 to 1.
  static constexpr float kDeadZone = 0.2f;
  /// The HUD's objects that the shoulder buttons press.
  static constexpr const char* kUltimateButton = "BtnUlt";
  static constexpr const char* kSkillButton = "BtnSkill";

  InputDevices() = default;
  /// Closes the controllers opened on their SDL_CONTROLLERDEVICEADDED events.
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  /// The mouse aims from here. Without one it aims from the middle of the screen, where the
  /// follow camera keeps the player.
  void set_aim_origin(AimOrigin origin) { aim_origin_ = std::move(origin); }

  /// Takes one polled event. Keys, mouse buttons, touches and button presses reach `input` at
  /// once; the sticks are set by Update. Controllers are reported only once SDL's game
  /// controller subsystem is initialised (SDL_INIT_GAMECONTROLLER); those present at start-up
  /// arrive as SDL_CONTROLLERDEVICEADDED events too.
  void HandleEvent(const SDL_Event& event, Input& input);

  /// After the frame's events: sets both sticks from every device and finishes one-frame presses.
  void Update(Input& input);

  /// Number of controllers currently known (opened or seen sending events).
  size_t controller_count() const { return controllers_.size(); }

 private:
  struct Controller {
    SDL_GameController* handle = nullptr;  // null for one never opened here
    float axes[SDL_CONTROLLER_AXIS_MAX] = {};
  };
  enum class EscapePulse { None, Pressed, ReleaseNow };

  void OnKey(const SDL_KeyboardEvent& key, Input& input);
  void OnFinger(const SDL_TouchFingerEvent& finger, Input& input);
  void OnControllerButton(const SDL_ControllerButtonEvent& button, Input& input);
  void AddController(int device_index);
  void RemoveController(SDL_JoystickID id);
  /// Lets go of every key and the mouse button: a window that loses focus gets no key-ups.
  void ReleaseAll(Input& input);
  /// Window coordinates to screen pixels with the origin bottom-left.
  Vec2 PointerToScreen(Uint32 window_id, int x, int y, const Input& input) const;
  bool HoldsEscapeKey() const;
  Vec2 KeyboardStick(SDL_Scancode right, SDL_Scancode left, SDL_Scancode up, SDL_Scancode down) const;

  AimOrigin aim_origin_;
  // Keys by physical position (movement keeps its place on any layout) and the name each held
  // key was pressed under, so that its release matches even if the layout changed meanwhile.
  std::bitset<SDL_NUM_SCANCODES> held_scancodes_;
  std::unordered_map<int, std::string> held_names_;
  bool mouse_aiming_ = false;  // the left button is held on a real mouse, not a touch's echo
  std::map<SDL_JoystickID, Controller> controllers_;
  EscapePulse escape_pulse_ = EscapePulse::None;
  // SDL's (touch device, finger) to the small finger ids the game sees, reused once lifted.
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> finger_ids_;
  // Taps that ended in the frame they began: reported as ended one frame later, so that the
  // frame that sees them begin is not lost.
  std::vector<int> ends_deferred_, ends_due_;
};

}  // namespace emberfall
