#include "meta/menu_navigation.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"

namespace emberfall {
namespace {

/// The frame in which some screen last took a key, shared by all screens.
long g_handled_frame = -1;

bool Shown(const GameObject* o) { return o && o->active_in_hierarchy(); }

bool AnyDown(const Input& in, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (in.GetKeyDown(k)) return true;
  return false;
}

}  // namespace

void MenuNavigation::OnEnable() {
  // Coming back to a screen keeps its focus (back from a shop, the shop's button is focused).
  enabled_frame_ = world().clock().frame_count;
  if (!Shown(Focused())) Move(1);
  ShowFocus();
}

void MenuNavigation::OnStart() { OnEnable(); }

GameObject* MenuNavigation::Focused() const {
  if (focus < 0 || focus >= static_cast<int>(buttons.size())) return nullptr;
  GameObject* o = buttons[focus].get();
  return Shown(o) ? o : nullptr;
}

void MenuNavigation::Move(int step) {
  const int n = static_cast<int>(buttons.size());
  for (int i = 1; i <= n; ++i) {
    int next = ((focus + step * i) % n + n) % n;
    if (Shown(buttons[next].get())) {
      focus = next;
      return;
    }
  }
}

void MenuNavigation::ShowFocus() {
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (GameObject* b = buttons[i].get()) {
      if (GameObject* marker = b->FindChild("Focus"))
        marker->SetActive(i == focus);
      else if (auto* button = b->Get<Button>())
        button->set_focused(i == focus);  // a button without a frame of its own is highlighted
    }
}

void MenuNavigation::OnFrame() {
  const long frame = world().clock().frame_count;
  // A screen shown by this frame's key press waits for the next press.
  if (frame == enabled_frame_ || frame == g_handled_frame) return;
  const Input& in = world().input();
  if (!Shown(Focused())) Move(1);
  int step = AnyDown(in, {"Down", "Right", "Gamepad Down", "Gamepad Right"}) ? 1
             : AnyDown(in, {"Up", "Left", "Gamepad Up", "Gamepad Left"})     ? -1
                                                                             : 0;
  bool press = AnyDown(in, {"Return", "Keypad Enter", "Gamepad A"});
  bool leave = AnyDown(in, {"Escape", "Gamepad B"});
  if (!step && !press && !leave) {
    ShowFocus();
    return;
  }
  g_handled_frame = frame;
  if (step) Move(step);
  ShowFocus();
  GameObject* target = press ? Focused() : leave && Shown(back.get()) ? back.get() : nullptr;
  if (Button* b = target ? target->Get<Button>() : nullptr) b->Click();
}

}  // namespace emberfall
