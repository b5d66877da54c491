// A run that crosses scene loads: each scene's player and buttons reach the live run state's
// HUD, so after two loads the player walks and fires, the ultimate and the skill buttons work,
// and the HUD shows the run's kills, weapon, stack and skill.

#include <gtest/gtest.h>

#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/shooting.h"
#include "combat/stack_weapon_bar.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "skills/skill.h"
#include "skills/skill_dash.h"
#include "support/game_world.h"

namespace emberfall::test {
namespace {

// Two play scenes with a run state and a player each.
constexpr int kFirstScene = 4;   // the open arena
constexpr int kSecondScene = 5;  // the combat scene

/// One frame in which the UI button of that object name is pressed.
void Press(GameWorld& game, const std::string& button) {
  game.world->input().BeginFrame();
  game.world->input().PressButton(button);
  game.world->Frame(1 / 60.f);
}

TEST(RunAcrossScenes, AfterTwoLoadsThePlayerWalksFiresAndTheHudShowsTheRun) {
  GameWorld game;
  game.Seed(3);
  ASSERT_TRUE(game.world->LoadSceneNow(kFirstScene));
  game.Frames(2);
  LevelManager* first = game.run();
  ASSERT_NE(first, nullptr);
  Weapon* pink = game.Record("SenjataPink");
  auto* dash = dynamic_cast<Skill*>(game.loader->FindRecord("SkillDash"));
  ASSERT_NE(dash, nullptr);
  first->point = 7;
  first->wp = pink;
  first->skill = dash;
  first->stackWeapon = 9;

  for (int scene : {kSecondScene, kFirstScene}) {
    ASSERT_TRUE(game.world->LoadSceneNow(scene));
    game.Frames(2);
  }
  LevelManager* run = game.run();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(game.world->FindAllWithTag("LevelManager").size(), 1u) << "one run state";
  EXPECT_EQ(game.world->FindWithTag("LevelManager"), &run->game_object());
  EXPECT_EQ(run->point, 7);
  EXPECT_EQ(run->wp, pink);
  EXPECT_EQ(run->skill, dash);
  EXPECT_EQ(run->stackWeapon, 9);

  // The HUD of the live run state shows the run.
  ASSERT_NE(run->txtpoint.get(), nullptr);
  EXPECT_EQ(run->txtpoint->text, " : 7");
  ASSERT_NE(run->imgWp.get(), nullptr);
  EXPECT_EQ(run->imgWp->sprite, pink->IconWeapon);
  ASSERT_NE(run->imgSkill.get(), nullptr);
  EXPECT_EQ(run->imgSkill->sprite, dash->Picture(0));
  ASSERT_NE(run->swp3.get(), nullptr);
  EXPECT_EQ(run->swp1->slider->value(), 3.f) << "the three stack bars filled up to 9";
  EXPECT_EQ(run->swp2->slider->value(), 7.f);
  EXPECT_EQ(run->swp3->slider->value(), 9.f);

  GameObject* player = game.world->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* controller = player->Get<shooting>();
  EXPECT_EQ(controller->currentWeapon, pink);

  // Walk.
  const Vec3 from = player->transform().position();
  game.world->input().SetStick(StickRole::Move, {1, 0});
  game.Frames(30);
  game.world->input().SetStick(StickRole::Move, {0, 0});
  EXPECT_GT(player->transform().position().x, from.x + 1) << "the move stick walks the player";

  // Fire.
  const int shots = game.Count("sound ShootSenjataPink");
  game.world->input().SetStick(StickRole::Fire, {0, 1});
  game.Frames(60);
  game.world->input().SetStick(StickRole::Fire, {0, 0});
  EXPECT_GT(game.Count("sound ShootSenjataPink"), shots) << "the fire stick fires";

  // The ultimate button pays 7 of the 9 for level 2.
  Press(game, "BtnUlt");
  game.Frames(1);
  EXPECT_EQ(pink->ult, 2);
  EXPECT_EQ(run->stackWeapon, 2);
  EXPECT_EQ(run->swp1->slider->value(), 2.f);
  EXPECT_EQ(run->swp3->slider->value(), 7.f);

  // The skill button dashes.
  auto* skill_dash = player->Get<SkillDash>();
  ASSERT_NE(skill_dash, nullptr);
  Press(game, "BtnSkill");
  EXPECT_GT(skill_dash->delayDash + skill_dash->dashTime, 0.f) << "a dash ran or cools down";
  pink->ult = 0;
}

}  // namespace
}  // namespace emberfall::test
