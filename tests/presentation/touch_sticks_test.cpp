// The run state's on-screen sticks are drawn only for a player who touches the screen: hidden
// at first and after a key, the mouse or a controller; shown from the first touch, which also
// moves the stick it lands on.

#include "presentation/touch_sticks.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/image.h"
#include "support/game_world.h"

namespace emberfall::test {
namespace {

/// Every Image under `o`, at any depth.
std::vector<Image*> Images(GameObject* o) {
  std::vector<Image*> out;
  std::vector<GameObject*> open{o};
  while (!open.empty()) {
    GameObject* g = open.back();
    open.pop_back();
    if (auto* i = g->Get<Image>()) out.push_back(i);
    for (GameObject* c : g->children()) open.push_back(c);
  }
  return out;
}

TEST(TouchSticksTest, TheSticksAreDrawnOnlyWhileATouchWasTheLastInput) {
  GameWorld game;
  game.SpawnRunState();
  game.SpawnPlayer({0, 0});
  game.Frames(1);
  GameObject* controls = game.run_state->FindChild("Controls");
  ASSERT_NE(controls, nullptr);
  auto* sticks = controls->Get<TouchSticks>();
  ASSERT_NE(sticks, nullptr);
  std::vector<Image*> pictures;
  for (const char* path : {"Controls/Move Stick", "Controls/Fire Stick", "Controls/Buttons/Fire Icons"})
    for (Image* i : Images(game.run_state->FindChild(path))) pictures.push_back(i);
  ASSERT_GE(pictures.size(), 6u);
  auto drawn = [&] {
    int n = 0;
    for (Image* i : pictures) n += i->enabled;
    return n;
  };
  EXPECT_EQ(drawn(), 0) << "no touch yet: a keyboard, mouse or controller player sees no stick";
  // clang-format off
  struct Step { InputDevice device; bool shown; };
  const Step steps[] = {{InputDevice::Touch, true}, {InputDevice::KeyboardMouse, false},
                        {InputDevice::Touch, true}, {InputDevice::Controller, false}};
  // clang-format on
  for (const Step& s : steps) {
    game.world->input().NoteDevice(s.device);
    game.Frames(1);
    EXPECT_EQ(sticks->shown(), s.shown);
    EXPECT_EQ(drawn(), s.shown ? static_cast<int>(pictures.size()) : 0);
  }
  // The ultimate and skill buttons stay for the mouse.
  EXPECT_TRUE(game.run_state->FindChild("Controls/Buttons/BtnUlt")->Get<Image>()->enabled);
}

}  // namespace
}  // namespace emberfall::test
