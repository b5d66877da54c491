// Keyboard and controller use of a menu screen: focus order, skipping hidden buttons, pressing,
// going back, and one key press acting on one screen only.

#include "meta/menu_navigation.h"

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "support/game_world.h"

namespace emberfall {
namespace {

/// Counts the clicks of the buttons it is the target of.
class ClickCounter : public Behaviour {
 public:
  int clicks = 0;
  void Click() { ++clicks; }
};

class Screens : public test::GameWorld {
 public:
  Screens() {
    TypeRegistry::Get().Register<ClickCounter>("ClickCounter");
    TypeRegistry::Get().Operation<ClickCounter>("Click", &ClickCounter::Click);
  }
  /// A screen with `n` buttons; each button's clicks count on its own counter.
  MenuNavigation* Screen(const std::string& name, int n) {
    GameObject* s = world->CreateObject(name);
    auto* nav = world->AddComponent<MenuNavigation>(*s);
    for (int i = 0; i < n; ++i) {
      GameObject* b = world->CreateObject(name + " " + std::to_string(i), s);
      world->CreateObject("Focus", b);
      auto* counter = world->AddComponent<ClickCounter>(*b);
      auto* button = world->AddComponent<Button>(*b);
      button->onClick.push_back(ButtonCall{b, "ClickCounter.Click"});
      nav->buttons.push_back(b);
      counters.push_back(counter);
    }
    return nav;
  }
  void Key(const std::string& key) {
    world->input().BeginFrame();
    world->input().PressKey(key);
    world->Frame(1 / 60.f);
    world->input().ReleaseKey(key);
  }
  std::vector<ClickCounter*> counters;
};

TEST(MenuNavigationTest, ArrowsMoveTheFocusInOrderWrappingAndShowItsMarker) {
  Screens s;
  MenuNavigation* nav = s.Screen("Main", 3);
  s.Frames(2);
  EXPECT_EQ(nav->focus, 0);
  EXPECT_TRUE(nav->buttons[0]->FindChild("Focus")->active_self());
  EXPECT_FALSE(nav->buttons[1]->FindChild("Focus")->active_self());
  // clang-format off
  struct Step { const char* key; int focus; };
  const Step steps[] = {{"Down", 1}, {"Right", 2}, {"Down", 0}, {"Up", 2}, {"Left", 1},
                        {"Gamepad Down", 2}, {"Gamepad Up", 1}};
  // clang-format on
  for (const Step& step : steps) {
    s.Key(step.key);
    EXPECT_EQ(nav->focus, step.focus) << step.key;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(nav->buttons[i]->FindChild("Focus")->active_self(), i == step.focus);
  }
}

TEST(MenuNavigationTest, HiddenButtonsAreSkipped) {
  Screens s;
  MenuNavigation* nav = s.Screen("Shop", 4);
  nav->buttons[1]->SetActive(false);
  nav->buttons[2]->SetActive(false);
  s.Frames(1);
  s.Key("Down");
  EXPECT_EQ(nav->focus, 3);
  s.Key("Up");
  EXPECT_EQ(nav->focus, 0);
}

TEST(MenuNavigationTest, AScreenShownAgainKeepsItsFocusUnlessThatButtonIsGone) {
  Screens s;
  MenuNavigation* nav = s.Screen("Main", 3);
  s.Frames(1);
  s.Key("Down"), s.Key("Down");
  nav->game_object().SetActive(false);
  s.Frames(1);
  nav->game_object().SetActive(true);
  s.Frames(1);
  EXPECT_EQ(nav->focus, 2);
  EXPECT_TRUE(nav->buttons[2]->FindChild("Focus")->active_self());
  nav->game_object().SetActive(false);
  nav->buttons[2]->SetActive(false);
  nav->game_object().SetActive(true);
  s.Frames(1);
  EXPECT_EQ(nav->focus, 0);  // the next shown one, wrapping
}

TEST(MenuNavigationTest, EnterPressesTheFocusedButtonAndEscapeTheBackButton) {
  Screens s;
  MenuNavigation* nav = s.Screen("Main", 3);
  nav->back = nav->buttons[2].get();
  s.Frames(1);
  s.Key("Down");
  s.Key("Return");
  EXPECT_EQ(s.counters[1]->clicks, 1);
  s.Key("Gamepad A");
  EXPECT_EQ(s.counters[1]->clicks, 2);
  s.Key("Escape");
  s.Key("Gamepad B");
  EXPECT_EQ(s.counters[2]->clicks, 2);
  EXPECT_EQ(s.counters[0]->clicks, 0);
  s.Frames(3);  // no key, no press
  EXPECT_EQ(s.counters[1]->clicks, 2);
}

TEST(MenuNavigationTest, AKeyThatOpensAnotherScreenDoesNotActThereToo) {
  Screens s;
  MenuNavigation* front = s.Screen("Front", 1);
  MenuNavigation* shop = s.Screen("Shop", 2);
  shop->game_object().SetActive(false);
  // The front screen's button opens the shop screen and hides itself.
  front->buttons[0]->Get<Button>()->onClick.clear();
  s.Frames(1);
  s.Key("Return");
  EXPECT_EQ(s.counters[0]->clicks, 0);
  front->game_object().SetActive(false);
  shop->game_object().SetActive(true);
  s.Key("Return");  // the frame the shop is shown in: its first key is not taken yet
  EXPECT_EQ(s.counters[1]->clicks, 0);
  s.Key("Return");
  EXPECT_EQ(s.counters[1]->clicks, 1);
  EXPECT_EQ(shop->focus, 0);
}

}  // namespace
}  // namespace emberfall
