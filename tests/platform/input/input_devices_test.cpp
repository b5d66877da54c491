/*
 * Drives the input device layer with hand-built SDL events and checks what the game then reads
 * from the input state. A test passes events to the fixture's frame helper, which starts a frame,
 * lets the devices handle the events in order, and then has them work out the sticks; the
 * expectations after it read that one frame's result. State that lasts, such as held keys, stored
 * axis values and open touches, carries over from frame to frame within a test, so the order of
 * the frames matters. SDL counts y downwards from the top, the game upwards from the bottom, and
 * many expected numbers come from that flip.
 */
#include "platform/input/input_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace emberfall {
namespace {

// The scancode is the key's place on the board and the sym is what the layout makes of it. They
// are separate parameters so that a test can let them disagree, as on a French keyboard. The
// repeat flag marks the extra key-downs a system sends while a key is held.
SDL_Event Key(bool down, SDL_Scancode code, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = sym;
  return e;
}

// A key whose name under a US layout is its scancode's: letters, arrows, Escape, Space...
SDL_Event Key(bool down, SDL_Scancode code) { return Key(down, code, SDL_GetKeyFromScancode(code)); }

// The which argument is the mouse's id. Passing SDL_TOUCH_MOUSEID makes the event look like one
// SDL derives from a finger, which the devices must ignore. Coordinates are window pixels from the
// top left.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Carries a position but no button, so a test can move the pointer with or without a press. The id
// works as it does for the button events.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// One builder serves down, motion and up, chosen by the type argument. Positions are fractions of
// the window, not pixels. SDL_MOUSE_TOUCHID as the device marks a touch that SDL made from the
// mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL reports the two axes of a stick in separate events, so a diagonal takes two of these. Values
// run from -32768 to 32767, one step further on the negative side, and a positive y points down.
SDL_Event Axis(SDL_JoystickID which, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// Presses by default. Tests that send no matching release leave the button held, which is how they
// show that a press counts for one frame only.
SDL_Event Button(SDL_JoystickID which, SDL_GameControllerButton button, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = which;
  e.cbutton.button = button;
  return e;
}

// For a removal, which is the same instance id that the axis and button events carry, so it picks
// out one controller among several.
SDL_Event Removed(SDL_JoystickID which) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = which;
  return e;
}

// Losing focus is a subtype of the window event, not an event type of its own, so both fields have
// to be set.
SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// One frame of the window loop: begin, the events, update.
class InputDevicesTest : public testing::Test {
 protected:
  // The size is the base for turning window positions into the game's: y becomes 600 minus SDL's
  // y, and touch fractions are multiplied by 800 and 600. The expected positions in the tests
  // depend on these two numbers.
  void SetUp() override { input.screen_size = {800, 600}; }

  // The order is part of what is tested. BeginFrame ends the previous frame's edges, so it must
  // come before the events that set new ones, and Update must come last because the sticks depend
  // on the state after all events. Called without events, it shows what persists and what fades.
  void Frame(const std::vector<SDL_Event>& events = {}) {
    input.BeginFrame();
    for (const SDL_Event& e : events) devices.HandleEvent(e, input);
    devices.Update(input);
  }
  Vec2 Move() const { return input.stick(StickRole::Move); }
  Vec2 Fire() const { return input.stick(StickRole::Fire); }
  // Searches the list of HUD buttons pressed in this frame. A button that is merely still held is
  // not in it.
  bool Pressed(const std::string& button) const {
    const auto& p = input.pressed_buttons();
    return std::find(p.begin(), p.end(), button) != p.end();
  }

  // GoogleTest builds a new fixture for each test, so held keys, controllers and touches never
  // leak from one test into the next.
  Input input;
  InputDevices devices;
};

// Compares each axis with a tolerance of 0.0001, enough for rounded values such as 0.70711 and for
// 19660 / 32767, which is not quite 0.6. A NaN fails both comparisons and is reported as a
// mismatch. The message prints both vectors, which a plain boolean check would not.
testing::AssertionResult Near(Vec2 actual, float x, float y) {
  if (std::abs(actual.x - x) <= 1e-4f && std::abs(actual.y - y) <= 1e-4f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << x << ", " << y
                                     << ")";
}

// ---- keyboard ----

struct KeyStickCase {
  // Keys pressed together in one frame, and the two sticks expected from them. A key of one group
  // must leave the other stick at zero, so both are stated in each case.
  std::vector<SDL_Scancode> held;
  Vec2 move, fire;
};

class KeyboardSticks : public InputDevicesTest, public testing::WithParamInterface<KeyStickCase> {};

// Presses the keys, waits a frame, then releases them. The empty frame matters: without it, a
// stick that only reacted to key-down events would pass.
TEST_P(KeyboardSticks, HeldKeysDeflectLikeASnappedStick) {
  std::vector<SDL_Event> downs;
  for (SDL_Scancode code : GetParam().held) downs.push_back(Key(true, code));
  Frame(downs);
  EXPECT_TRUE(Near(Move(), GetParam().move.x, GetParam().move.y));
  EXPECT_TRUE(Near(Fire(), GetParam().fire.x, GetParam().fire.y));

  // Held keys keep the sticks over later frames; letting go of all of them centres both.
  Frame();
  EXPECT_TRUE(Near(Move(), GetParam().move.x, GetParam().move.y));
  // The releases repeat the scancodes of the presses, so each held key gets its own key-up within
  // a single frame.
  std::vector<SDL_Event> ups;
  for (SDL_Scancode code : GetParam().held) ups.push_back(Key(false, code));
  Frame(ups);
  EXPECT_TRUE(Near(Move(), 0, 0));
  EXPECT_TRUE(Near(Fire(), 0, 0));
}

// Two perpendicular keys give (1, 1), not a vector scaled to length 1, so a keyboard diagonal is
// about 1.41 long. Opposite keys cancel: W, S and D together add up to 0 vertically and 1
// horizontally, giving (1, 0). WASD drives the move stick and the arrows the fire stick, and the A
// with Up case shows both working at once.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardSticks,
    testing::Values(
        KeyStickCase{{SDL_SCANCODE_W}, {0, 1}, {0, 0}}, KeyStickCase{{SDL_SCANCODE_S}, {0, -1}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_A}, {-1, 0}, {0, 0}}, KeyStickCase{{SDL_SCANCODE_D}, {1, 0}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_W, SDL_SCANCODE_D}, {1, 1}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_W, SDL_SCANCODE_A}, {-1, 1}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_S, SDL_SCANCODE_A}, {-1, -1}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_S, SDL_SCANCODE_D}, {1, -1}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 0}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_D}, {1, 0}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_UP}, {0, 0}, {0, 1}}, KeyStickCase{{SDL_SCANCODE_LEFT}, {0, 0}, {-1, 0}},
        KeyStickCase{{SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT}, {0, 0}, {1, -1}},
        KeyStickCase{{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, {0, 0}, {0, 0}},
        KeyStickCase{{SDL_SCANCODE_A, SDL_SCANCODE_UP}, {-1, 0}, {0, 1}}));

// The stick is chosen by scancode while the key's name comes from the sym, and this test sets the
// two apart.
TEST_F(InputDevicesTest, MovementFollowsKeyPositionsNotLetters) {
  // On a French layout the key where W sits types Z: it still moves up, and the game sees "Z".
  Frame({Key(true, SDL_SCANCODE_W, SDLK_z)});
  EXPECT_TRUE(Near(Move(), 0, 1));
  EXPECT_TRUE(input.GetKey("Z"));
  EXPECT_FALSE(input.GetKey("W"));
  // The release carries the same sym as the press, so the name that went down is the one that
  // comes up.
  Frame({Key(false, SDL_SCANCODE_W, SDLK_z)});
  EXPECT_FALSE(input.GetKey("Z"));
}

// The name is what the game asks for. It is given separately from both codes because two different
// keys may share one name.
struct KeyNameCase {
  SDL_Scancode code;
  SDL_Keycode sym;
  const char* name;
};

class KeyNames : public InputDevicesTest, public testing::WithParamInterface<KeyNameCase> {};

// Press and release fall in separate frames, so each edge is checked by itself and a name that
// worked for only one of them would fail.
TEST_P(KeyNames, KeysReachTheGameByTheirNames) {
  const KeyNameCase& c = GetParam();
  Frame({Key(true, c.code, c.sym)});
  EXPECT_TRUE(input.GetKeyDown(c.name));
  Frame({Key(false, c.code, c.sym)});
  EXPECT_TRUE(input.GetKeyUp(c.name));
}

// The Android back key, AC_BACK, is expected under the name Escape, so game code needs one check
// for both. The other names include ones with a space, such as Left Ctrl, which must match to the
// letter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyNames,
                         testing::Values(KeyNameCase{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape"},
                                         KeyNameCase{SDL_SCANCODE_SPACE, SDLK_SPACE, "Space"},
                                         KeyNameCase{SDL_SCANCODE_W, SDLK_w, "W"},
                                         KeyNameCase{SDL_SCANCODE_A, SDLK_a, "A"},
                                         KeyNameCase{SDL_SCANCODE_S, SDLK_s, "S"},
                                         KeyNameCase{SDL_SCANCODE_D, SDLK_d, "D"},
                                         KeyNameCase{SDL_SCANCODE_UP, SDLK_UP, "Up"},
                                         KeyNameCase{SDL_SCANCODE_DOWN, SDLK_DOWN, "Down"},
                                         KeyNameCase{SDL_SCANCODE_LEFT, SDLK_LEFT, "Left"},
                                         KeyNameCase{SDL_SCANCODE_RIGHT, SDLK_RIGHT, "Right"},
                                         KeyNameCase{SDL_SCANCODE_LCTRL, SDLK_LCTRL, "Left Ctrl"},
                                         KeyNameCase{SDL_SCANCODE_RETURN, SDLK_RETURN, "Return"},
                                         KeyNameCase{SDL_SCANCODE_F11, SDLK_F11, "F11"},
                                         KeyNameCase{SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, "Escape"}));

// Walks one key through press, repeat, release and rest, then squeezes a press and a release into
// one frame. The edges must vanish with the next frame while the held state stays until the
// release.
TEST_F(InputDevicesTest, KeyEdgesLastOneFrame) {
  Frame({Key(true, SDL_SCANCODE_SPACE)});
  EXPECT_TRUE(input.GetKeyDown("Space"));
  EXPECT_TRUE(input.GetKey("Space"));

  // Auto-repeat while held is not a new press.
  Frame({Key(true, SDL_SCANCODE_SPACE, SDLK_SPACE, /*repeat=*/true)});
  EXPECT_FALSE(input.GetKeyDown("Space"));
  EXPECT_TRUE(input.GetKey("Space"));

  Frame({Key(false, SDL_SCANCODE_SPACE)});
  EXPECT_TRUE(input.GetKeyUp("Space"));
  EXPECT_FALSE(input.GetKey("Space"));

  // An empty frame is enough to clear the key-up edge; no further event from the key is needed.
  Frame();
  EXPECT_FALSE(input.GetKeyUp("Space"));

  // Down and up within one frame: both edges are seen, the key is not held.
  Frame({Key(true, SDL_SCANCODE_SPACE), Key(false, SDL_SCANCODE_SPACE)});
  EXPECT_TRUE(input.GetKeyDown("Space"));
  EXPECT_TRUE(input.GetKeyUp("Space"));
  EXPECT_FALSE(input.GetKey("Space"));
}

// Two physical keys stand behind one name. Letting go of one must not release the name while the
// other is down, so a plain flag per name set by the latest event would not do.
TEST_F(InputDevicesTest, EscapeAndBackShareTheirName) {
  Frame({Key(true, SDL_SCANCODE_ESCAPE), Key(true, SDL_SCANCODE_AC_BACK)});
  Frame({Key(false, SDL_SCANCODE_AC_BACK)});
  EXPECT_TRUE(input.GetKey("Escape"));  // still held on the other key
  // Only now is the last holder gone, and the name goes up.
  Frame({Key(false, SDL_SCANCODE_ESCAPE)});
  EXPECT_TRUE(input.GetKeyUp("Escape"));
}

// Once the window has lost focus, key-ups may go to another window, so a key could stay held
// forever if the devices waited for them. The first frame therefore leaves a move key, a fire key,
// the mouse button and a finger all down.
TEST_F(InputDevicesTest, LosingFocusLetsGoOfEverything) {
  Frame({Key(true, SDL_SCANCODE_W), Key(true, SDL_SCANCODE_UP), MouseButton(true, 10, 10),
         Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
  Frame({FocusLost()});
  // The forced release still gives normal up edges, so game code waiting for a key-up or a
  // mouse-up sees one.
  EXPECT_TRUE(input.GetKeyUp("W"));
  EXPECT_FALSE(input.GetKey("Up"));
  EXPECT_TRUE(input.GetMouseButtonUp());
  ASSERT_EQ(input.touches.size(), 1u);
  // The touch ends as Canceled rather than Ended, so the game can tell an interrupted finger from
  // one lifted on purpose. It stays in the list for this frame to carry that phase.
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Canceled);
  EXPECT_TRUE(Near(Move(), 0, 0));
  EXPECT_TRUE(Near(Fire(), 0, 0));
  // The key-ups that arrive after focus returns change nothing.
  Frame({Key(false, SDL_SCANCODE_W)});
  // The key already went up in the frame of the focus loss, so a late key-up must not produce a
  // second edge.
  EXPECT_FALSE(input.GetKeyUp("W"));
}

// ---- mouse ----

// Losing the focus, being minimised and being sent to the background pause a game in play;
// other window events (the focus coming back) do not.
TEST_F(InputDevicesTest, GoingToTheBackgroundIsAnEdgeOfOneFrame) {
  // Builds a window event of a given subtype. The background notice below is an application event
  // with its own type, so it cannot be made this way.
  auto window = [](SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
  };
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  // clang-format off
  const struct { SDL_Event event; bool away; } cases[] = {
      {window(SDL_WINDOWEVENT_FOCUS_LOST), true},
      {window(SDL_WINDOWEVENT_MINIMIZED), true},
      {background, true},
      {window(SDL_WINDOWEVENT_FOCUS_GAINED), false},
      {window(SDL_WINDOWEVENT_RESTORED), false},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The cases share one fixture, so the empty frame after each must clear the edge before the
    // next case starts. Otherwise a case that expects false would see the one before it.
    Frame({c.event});
    EXPECT_EQ(input.WentToBackground(), c.away) << c.event.type << " " << int(c.event.window.event);
    Frame();
    EXPECT_FALSE(input.WentToBackground());
  }
}

// Window position (100, 50) becomes (100, 600 - 50) = (100, 550).
TEST_F(InputDevicesTest, PointerIsInScreenPixelsFromTheBottomLeft) {
  Frame({MouseMotion(100, 50)});
  EXPECT_TRUE(Near(input.mouse_position, 100, 550));
  // The press has no motion before it, so the button event itself must move the pointer. The
  // bottom edge, y = 600, maps to 0.
  Frame({MouseButton(true, 0, 600)});
  EXPECT_TRUE(Near(input.mouse_position, 0, 0));
  EXPECT_TRUE(input.GetMouseButtonDown());
  // The left button also counts as the named button Fire1, so code asking by that name works with
  // the mouse.
  EXPECT_TRUE(input.GetButton("Fire1"));
  Frame();
  EXPECT_FALSE(input.GetMouseButtonDown());
  EXPECT_TRUE(input.GetMouseButton());
  Frame({MouseButton(false, 0, 600)});
  EXPECT_TRUE(input.GetMouseButtonUp());
  EXPECT_FALSE(input.GetMouseButton());
}

// The aim is the direction from the origin to the pointer, scaled to length 1, and exists only
// while the left button is held. Distance plays no part: (300, 300) gives (0.70711, 0.70711).
TEST_F(InputDevicesTest, HeldLeftButtonAimsFromThePlayerToThePointer) {
  Vec2 player{200, 100};
  // The lambda captures the player by reference, so assigning a new position below changes what
  // the next frame asks for. The devices must call it anew in each frame, not keep an earlier
  // answer.
  devices.set_aim_origin([&]() -> std::optional<Vec2> { return player; });

  Frame({MouseMotion(500, 200)});  // screen (500, 400): not held yet, no aim
  EXPECT_TRUE(Near(Fire(), 0, 0));

  Frame({MouseButton(true, 500, 200)});  // (300, 300) from the player
  EXPECT_TRUE(Near(Fire(), 0.70711f, 0.70711f));

  Frame({MouseMotion(200, 600)});  // screen (200, 0): straight down
  EXPECT_TRUE(Near(Fire(), 0, -1));

  // The pointer is still at (200, 0), so from (400, 0) it lies 200 to the left.
  player = {400, 0};  // the player walks; the aim follows without a mouse event
  Frame();
  EXPECT_TRUE(Near(Fire(), -1, 0));

  // Pointer and player coincide, so the difference is (0, 0). Scaling that to length 1 would
  // divide by zero; the stick is centred instead.
  Frame({MouseMotion(400, 600)});  // on the player: no direction
  EXPECT_TRUE(Near(Fire(), 0, 0));

  // The motion alone would aim right, from (400, 0) to (700, 0). The release in the same frame
  // wins, since the aim is worked out after all the events.
  Frame({MouseMotion(700, 600), MouseButton(false, 700, 600)});
  EXPECT_TRUE(Near(Fire(), 0, 0));
}

// No origin function and a function that returns nothing are different cases. The first falls back
// to the middle of the screen; the second means there is nobody to aim from, so the stick stays
// centred.
TEST_F(InputDevicesTest, MouseAimsFromTheScreenMiddleWithoutOriginAndNotWithoutPlayer) {
  Frame({MouseButton(true, 400, 100)});  // screen (400, 500), the middle is (400, 300)
  EXPECT_TRUE(Near(Fire(), 0, 1));

  devices.set_aim_origin([]() -> std::optional<Vec2> { return std::nullopt; });
  Frame();
  EXPECT_TRUE(Near(Fire(), 0, 0));
  // The button is still reported as held: a missing player turns off the aim, not the mouse.
  EXPECT_TRUE(input.GetMouseButton());
}

// SDL sends mouse events for fingers as well. Counting those would make a touch fire like the left
// button, on top of being a touch.
TEST_F(InputDevicesTest, OtherButtonsAndTouchEchoesAreNotTheMouse) {
  Frame({MouseButton(true, 10, 10, 0, SDL_BUTTON_RIGHT)});
  EXPECT_FALSE(input.GetMouseButton());
  Frame({MouseMotion(300, 300, SDL_TOUCH_MOUSEID), MouseButton(true, 300, 300, SDL_TOUCH_MOUSEID)});
  EXPECT_FALSE(input.GetMouseButton());
  EXPECT_TRUE(Near(Fire(), 0, 0));
  // The position still comes from the right button's event, (10, 600 - 10). Had the echoes at
  // (300, 300) been taken, it would read (300, 300).
  EXPECT_TRUE(Near(input.mouse_position, 10, 590));
}

// ---- controllers ----

struct StickCase {
  Sint16 x, y;    // SDL's values, y growing downwards
  Vec2 expected;  // the game's stick, y growing upwards
};

// Each case runs on both sticks, since they share the dead zone and the scaling.
class ControllerSticks : public InputDevicesTest, public testing::WithParamInterface<StickCase> {};

// The dead zone applies to the length of the stick vector, not to each axis. Beyond it the length
// is rescaled to start from 0: 19660 is about 0.6, and (0.6 - 0.2) / 0.8 = 0.5. Lengths above 1,
// as with both axes at 32767, are cut to 1. No connection event is sent first; axis events are
// enough.
TEST_P(ControllerSticks, LeftStickMovesAndRightStickFiresWithARadialDeadZone) {
  const StickCase& c = GetParam();
  Frame({Axis(3, SDL_CONTROLLER_AXIS_LEFTX, c.x), Axis(3, SDL_CONTROLLER_AXIS_LEFTY, c.y)});
  EXPECT_TRUE(Near(Move(), c.expected.x, c.expected.y));
  EXPECT_TRUE(Near(Fire(), 0, 0));
  // The left stick has to be centred by events of its own, because an axis keeps its last value
  // until a new one arrives.
  Frame({Axis(3, SDL_CONTROLLER_AXIS_LEFTX, 0), Axis(3, SDL_CONTROLLER_AXIS_LEFTY, 0),
         Axis(3, SDL_CONTROLLER_AXIS_RIGHTX, c.x), Axis(3, SDL_CONTROLLER_AXIS_RIGHTY, c.y)});
  EXPECT_TRUE(Near(Move(), 0, 0));
  EXPECT_TRUE(Near(Fire(), c.expected.x, c.expected.y));
}

// 32767 is a full deflection; 0.2 of it is 6553.4.
INSTANTIATE_TEST_SUITE_P(Sticks, ControllerSticks,
                         testing::Values(StickCase{0, 0, {0, 0}}, StickCase{6000, 0, {0, 0}},
                                         StickCase{4000, -4000, {0, 0}},  // 0.17 diagonally
                                         StickCase{32767, 0, {1, 0}}, StickCase{0, -32768, {0, 1}},
                                         StickCase{0, 32767, {0, -1}}, StickCase{19660, 0, {0.5f, 0}},
                                         StickCase{-19660, 0, {-0.5f, 0}},
                                         StickCase{32767, 32767, {0.70711f, -0.70711f}}));

// In the middle frame the left shoulder is released and the right one pressed, so the release must
// add nothing. In the last frame the right shoulder is still held, yet the list is empty.
TEST_F(InputDevicesTest, ShoulderButtonsPressTheHudButtonsForOneFrame) {
  Frame({Button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER)});
  EXPECT_TRUE(Pressed("BtnUlt"));
  EXPECT_FALSE(Pressed("BtnSkill"));
  Frame(
      {Button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false), Button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)});
  EXPECT_FALSE(Pressed("BtnUlt"));
  EXPECT_TRUE(Pressed("BtnSkill"));
  Frame();
  EXPECT_TRUE(input.pressed_buttons().empty());
}

// One key feeds two outputs, the HUD button and the ordinary key state, and neither may swallow
// the other. The HUD button reacts to the first key-down only.
TEST_F(InputDevicesTest, TheEKeyPressesTheSkillButtonOncePerPress) {
  Frame({Key(true, SDL_SCANCODE_E)});
  EXPECT_TRUE(Pressed("BtnSkill"));
  EXPECT_TRUE(input.GetKeyDown("E")) << "and is still a key like any other";
  Frame({Key(true, SDL_SCANCODE_E, SDLK_e, /*repeat=*/true)});
  EXPECT_FALSE(Pressed("BtnSkill")) << "holding it is one press";
  Frame({Key(false, SDL_SCANCODE_E)});
  EXPECT_FALSE(Pressed("BtnSkill"));
}

// A Start press is turned into a short Escape: down in its own frame and up in the next, without
// waiting for the button's release.
TEST_F(InputDevicesTest, StartIsAnEscapePressOfOneFrame) {
  Frame({Button(0, SDL_CONTROLLER_BUTTON_START)});
  EXPECT_TRUE(input.GetKeyDown("Escape"));
  Frame();  // the button is still held: Escape is not
  EXPECT_TRUE(input.GetKeyUp("Escape"));
  EXPECT_FALSE(input.GetKey("Escape"));

  // Pressed again in the very next frame, it goes down again.
  Frame({Button(0, SDL_CONTROLLER_BUTTON_START)});
  Frame({Button(0, SDL_CONTROLLER_BUTTON_START)});
  EXPECT_TRUE(input.GetKeyDown("Escape"));

  // The keyboard's Escape held meanwhile stays held.
  Frame({Key(true, SDL_SCANCODE_ESCAPE), Button(0, SDL_CONTROLLER_BUTTON_START)});
  Frame();
  Frame();
  EXPECT_TRUE(input.GetKey("Escape"));
}

// Controllers 7 and 8 are counted from their first axis events. A removed controller sends no
// centring events, so its stored axes must go with it; the other one's stick, fully down, must
// stay.
TEST_F(InputDevicesTest, ARemovedControllerLetsGoOfItsSticks) {
  Frame({Axis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767), Axis(8, SDL_CONTROLLER_AXIS_RIGHTY, 32767)});
  EXPECT_EQ(devices.controller_count(), 2u);
  Frame({Removed(7)});
  EXPECT_TRUE(Near(Move(), 0, 0));
  EXPECT_TRUE(Near(Fire(), 0, -1));
  EXPECT_EQ(devices.controller_count(), 1u);
}

// ---- several devices ----

TEST_F(InputDevicesTest, TheLargestDeflectionWinsAndLettingGoDoesNotCancelTheOther) {
  devices.set_aim_origin([]() -> std::optional<Vec2> { return Vec2{400, 300}; });
  // Half a left stick to the right, then the A key: the key's full deflection wins.
  Frame({Axis(1, SDL_CONTROLLER_AXIS_LEFTX, 19660)});
  EXPECT_TRUE(Near(Move(), 0.5f, 0));
  Frame({Key(true, SDL_SCANCODE_A)});
  EXPECT_TRUE(Near(Move(), -1, 0));
  Frame({Key(false, SDL_SCANCODE_A)});
  EXPECT_TRUE(Near(Move(), 0.5f, 0));

  // A second controller's larger deflection wins over the first.
  Frame({Axis(2, SDL_CONTROLLER_AXIS_LEFTY, -32768)});
  // A length of 1 beats the first controller's 0.5, which is still held to the right. A sum would
  // have given (0.5, 1).
  EXPECT_TRUE(Near(Move(), 0, 1));

  // Fire: the right stick half up, the mouse pointing left, the arrows diagonally.
  Frame({Axis(1, SDL_CONTROLLER_AXIS_RIGHTY, -19660)});
  EXPECT_TRUE(Near(Fire(), 0, 0.5f));
  // Window (100, 300) is also 300 from the bottom, so from the origin at (400, 300) the aim is
  // straight left with length 1, longer than the stick's 0.5.
  Frame({MouseButton(true, 100, 300)});
  EXPECT_TRUE(Near(Fire(), -1, 0));
  Frame({Key(true, SDL_SCANCODE_DOWN), Key(true, SDL_SCANCODE_RIGHT)});
  // The arrow diagonal is about 1.41 long and so beats the mouse's 1. If keyboard diagonals were
  // scaled to length 1, the two would tie.
  EXPECT_TRUE(Near(Fire(), 1, -1));
  Frame({Key(false, SDL_SCANCODE_DOWN), Key(false, SDL_SCANCODE_RIGHT)});
  EXPECT_TRUE(Near(Fire(), -1, 0));
  Frame({MouseButton(false, 100, 300)});
  // The stick sent nothing since it was tilted; its stored value shows once the stronger sources
  // are gone.
  EXPECT_TRUE(Near(Fire(), 0, 0.5f));
}

// ---- touches ----

TEST_F(InputDevicesTest, TouchesGoThroughTheirPhasesInScreenPixels) {
  // SDL gives 0..1 from the top-left; the game has pixels from the bottom-left (800 x 600).
  Frame({Finger(SDL_FINGERDOWN, 1234567, 0.25f, 0.25f)});
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].finger_id, 0);  // small ids, as phones number fingers
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Began);
  // 0.25 of 800 is 200, and (1 - 0.25) of 600 is 450.
  EXPECT_TRUE(Near(input.touches[0].position, 200, 450));

  Frame({Finger(SDL_FINGERDOWN, 99, 1, 1)});
  ASSERT_EQ(input.touches.size(), 2u);
  // A finger without an event in a frame is still listed, as Stationary, so Began lasts one frame.
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Stationary);
  EXPECT_EQ(input.touches[1].finger_id, 1);
  EXPECT_EQ(input.touches[1].phase, Touch::Phase::Began);
  EXPECT_TRUE(Near(input.touches[1].position, 800, 0));

  Frame({Finger(SDL_FINGERMOTION, 1234567, 0.5f, 0.5f)});
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Moved);
  EXPECT_TRUE(Near(input.touches[0].position, 400, 300));
  EXPECT_EQ(input.touches[1].phase, Touch::Phase::Stationary);

  Frame({Finger(SDL_FINGERUP, 1234567, 0.5f, 0.5f)});
  // A lifted finger stays in the list for the frame in which it ends, so the game can read its
  // phase and position.
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Ended);

  // The ended touch is gone and its id is free again for the next finger.
  Frame({Finger(SDL_FINGERDOWN, 555, 0, 0)});
  ASSERT_EQ(input.touches.size(), 2u);
  // The finger with id 1 has moved up to index 0 and the new one is appended with the freed id 0.
  // Code that follows a finger must therefore go by its id, not its index.
  EXPECT_EQ(input.touches[0].finger_id, 1);
  EXPECT_EQ(input.touches[1].finger_id, 0);
  EXPECT_EQ(input.touches[1].phase, Touch::Phase::Began);
}

// A touch has one phase per frame, so a down and an up in the same frame cannot both show. Began
// comes first and the end waits for the next frame; otherwise the game would miss quick taps. The
// position is already the latest one, 0.2 of 800 and 0.9 of 600.
TEST_F(InputDevicesTest, ATapWithinOneFrameBeginsThenEndsInTheNext) {
  Frame({Finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f), Finger(SDL_FINGERMOTION, 4, 0.2f, 0.1f),
         Finger(SDL_FINGERUP, 4, 0.2f, 0.1f)});
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Began);
  EXPECT_TRUE(Near(input.touches[0].position, 160, 540));

  // A new finger meanwhile does not take the tapped finger's id.
  Frame({Finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f)});
  ASSERT_EQ(input.touches.size(), 2u);
  EXPECT_EQ(input.touches[0].phase, Touch::Phase::Ended);
  // Id 0 is still in use while the delayed end is shown, so the new finger gets 1. Sharing the id
  // would make two fingers look like one.
  EXPECT_EQ(input.touches[1].finger_id, 1);

  Frame();
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].finger_id, 1);
}

// The first touch comes from SDL's mouse emulation. The other two belong to fingers that never
// went down, so there is no touch to move or to end.
TEST_F(InputDevicesTest, TouchesFromTheMouseAndUnknownFingersAreLeftOut) {
  Frame({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f),
         Finger(SDL_FINGERUP, 78, 0.5f, 0.5f)});
  EXPECT_TRUE(input.touches.empty());
}

// ---- the device last used ----

TEST_F(InputDevicesTest, TheLastDeviceUsedIsKeptAcrossFramesAndEchoesOfTouchesDoNotCount) {
  // Before any event there is no last device, a state of its own rather than a default device.
  EXPECT_EQ(input.last_device(), InputDevice::None);
  // clang-format off
  struct Case { const char* what; SDL_Event event; InputDevice after; };
  // The rows run in order on one fixture, and each starts from the device the previous row left.
  // The repeated finger rows set it back to Touch, so that the next row shows either a change or
  // the lack of one. A stick at 3000 is about 0.09, inside the dead zone of 0.2; 20000 is about
  // 0.61.
  const Case cases[] = {
    {"a finger down", Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), InputDevice::Touch},
    {"the mouse SDL echoes from it", MouseButton(true, 10, 10, SDL_TOUCH_MOUSEID), InputDevice::Touch},
    {"its echoed motion", MouseMotion(20, 20, SDL_TOUCH_MOUSEID), InputDevice::Touch},
    {"a key", Key(true, SDL_SCANCODE_W), InputDevice::KeyboardMouse},
    {"a finger again", Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f), InputDevice::Touch},
    {"the real mouse moving", MouseMotion(30, 30), InputDevice::KeyboardMouse},
    {"a finger again", Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), InputDevice::Touch},
    {"a controller stick inside its dead zone", Axis(0, SDL_CONTROLLER_AXIS_LEFTX, 3000), InputDevice::Touch},
    {"a controller stick tilted", Axis(0, SDL_CONTROLLER_AXIS_LEFTX, 20000), InputDevice::Controller},
    {"a mouse click", MouseButton(true, 10, 10), InputDevice::KeyboardMouse},
    {"a controller button", Button(0, SDL_CONTROLLER_BUTTON_A), InputDevice::Controller},
  };
  // clang-format on
  for (const Case& c : cases) {
    Frame({c.event});
    EXPECT_EQ(input.last_device(), c.after) << c.what;
    // Nothing is released between rows, so the tilted stick is still tilted when the mouse click
    // comes. The empty frame shows that a stick merely held does not take the device back.
    Frame();
    EXPECT_EQ(input.last_device(), c.after) << c.what << ", a frame later";
  }
}

}  // namespace
}  // namespace emberfall
