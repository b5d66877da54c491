/*
 * Drives a play scene from OnFrame: while an object tagged Player is found it counts time and
 * handles pausing, and once none is found it fills in the death screen every frame. Flags set in
 * OnStart make the payout and the high score check happen once although the death step repeats.
 * Save data goes through GameManagers, reloaded before it is changed. The static GameIsPause and
 * the clock's time scale outlive a single menu, so they are always changed together.
 */
#include "meta/pause_menu.h"

#include <cstdio>
#include <string>

#include "combat/health_bar.h"
#include "combat/level_manager.h"
#include "combat/player.h"
#include "combat/weapon.h"
#include "meta/admob_ads.h"
#include "meta/game_managers.h"
#include "meta/scenes.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/ui/text.h"

namespace emberfall {
namespace {

void SetShown(const Handle<GameObject>& object, bool shown) {
  if (GameObject* o = object.get()) o->SetActive(shown);
}

void SetText(const Handle<Text>& text, std::string value) {
  if (Text* t = text.get()) t->text = std::move(value);
}

// Rounds, while the coin count truncates: 83.999 seconds reads as 84.00 but pays 83 coins.
std::string TwoDecimals(float seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(seconds));
  return buffer;
}

}  // namespace

Handle<PauseMenu> PauseMenu::GMinstance;
bool PauseMenu::GameIsPause = false;

void PauseMenu::Fields(FieldList& f) {
  f.Add("pauseMenuUI", pauseMenuUI);
  f.Add("deathMenuUI", deathMenuUI);
  f.Add("joystickMenuUI", joystickMenuUI);
  f.Add("player", player);
  f.Add("btnAds", btnAds);
  f.Add("highScoreKillTxt", highScoreKillTxt);
  f.Add("killTxt", killTxt);
  f.Add("surviveTxt", surviveTxt);
  f.Add("coinsTxt", coinsTxt);
  f.Add("myCoinsTxt", myCoinsTxt);
  f.Add("DefaultWeapon", DefaultWeapon);
  f.Add("timeStart", timeStart);
  f.Add("timerAktif", timerAktif);
  f.Add("coinAktif", coinAktif);
  f.Add("highScoreKillAktif", highScoreKillAktif);
  f.Add("adsAktif", adsAktif);
}

void PauseMenu::OnCreate() {
  GMinstance = this;
  adsAktif = true;
}

void PauseMenu::OnStart() {
  highScoreKillAktif = timerAktif = coinAktif = true;
  // A scene entered while the game stood paused would otherwise start frozen.
  if (GameIsPause) Unpause();
  if (AdmobAds* ads = AdmobAds::instance.get()) ads->loadRewardVideo();
}

void PauseMenu::OnFrame() {
  if (timerAktif) timeStart += world().clock().delta;  // scaled: paused time does not count
  // Death is noticed by this lookup finding nothing. While it finds a player, the death screen is
  // switched off each frame.
  if (world().FindWithTag("Player")) {
    SetShown(deathMenuUI, false);
    const Input& input = world().input();
    if (input.GetKeyDown("Escape")) {
      if (GameIsPause)
        Resume();
      else
        Pause();
    } else if (input.WentToBackground() && !GameIsPause) {
      // Going to the background can only pause; the check on GameIsPause keeps it from pausing a
      // second time, and resuming is left to the player.
      Pause();
    }
    return;
  }
  OnDeadFrame();
}

void PauseMenu::OnDeadFrame() {
  LevelManager* run = LevelManager::lvlmanager.get();
  if (run && run->wp) run->wp->ult = 0;
  // Stops the count, so the time shown and the coins worked out from it stay the same on later
  // frames.
  timerAktif = false;
  SetText(surviveTxt, "Survive Time: " + TwoDecimals(timeStart) + "s ");
  // Without a level manager the run counts as zero kills.
  const int point = run ? run->point : 0;
  SetText(killTxt, "Kills: " + std::to_string(point));
  if (GameManagers* save = GameManagers::GMManagers.get()) {
    // The reload has to come before any change, because it overwrites the live coins and high
    // score with the saved ones.
    save->LoadPlayer();
    // Written once only: after the new record is saved, the next frame would compare it as a tie
    // and replace "New High Score" with "High Score".
    if (highScoreKillAktif) {
      std::string prefix = "High Score: ";
      if (save->highScoreKill < point) {  // a tie is not a new high score
        save->highScoreKill = point;
        prefix = "New High Score: ";
      }
      SetText(highScoreKillTxt, prefix + std::to_string(save->highScoreKill) + " kills");
      highScoreKillAktif = false;
    }
    // Without this flag the coins would be paid again every frame. For 83.7 seconds and 12 kills
    // the line reads 83 + 120 = $203.
    if (coinAktif) {
      const int seconds = static_cast<int>(timeStart);  // whole seconds, truncated
      const int killCoins = point * 10;
      const int earned = seconds + killCoins;
      SetText(coinsTxt, "$: " + std::to_string(seconds) + " + " + std::to_string(killCoins) + " = $" +
                            std::to_string(earned));
      save->coins += earned;
      SaveSystem::SavePlayer(*save);  // also stores the high score raised above
      coinAktif = false;
    }
    // Outside the flags on purpose of refreshing: coins from a video reward appear here on the
    // next frame.
    SetText(myCoinsTxt, "My Coins: $" + std::to_string(save->coins));
  }
  SetShown(joystickMenuUI, false);
  SetShown(deathMenuUI, true);
}

void PauseMenu::Resume() {
  SetShown(joystickMenuUI, true);
  SetShown(pauseMenuUI, false);
  world().clock().time_scale = 1;
  GameIsPause = false;
}

void PauseMenu::Pause() {
  SetShown(joystickMenuUI, false);
  SetShown(pauseMenuUI, true);
  world().clock().time_scale = 0;
  GameIsPause = true;
}

void PauseMenu::Unpause() {
  world().clock().time_scale = 1;
  GameIsPause = false;
}

void PauseMenu::PlayAgin() {
  // Also from the pause screen: the fresh run must not start frozen.
  Unpause();
  // A run begun in the open arena starts over there; any other starts at the first level.
  int again = kFirstLevelScene;
  if (GameObject* run = world().FindWithTag("LevelManager")) {
    // startScene is read before the level manager is destroyed below. If there is none, the first
    // level is kept as the choice.
    if (auto* state = run->Get<LevelManager>(); state && state->startScene == kArenaScene)
      again = kArenaScene;
    world().Destroy(run);
  }
  world().LoadScene(again);
}

void PauseMenu::PlayAginADS() {
  if (GameObject* p = player.get()) {
    // Once the tagged player can be found again, OnFrame returns to its living branch.
    p->SetActive(true);
    if (Player* body = p->Get<Player>()) {
      body->currentHealth = body->maxHealth;
      if (HealthBar* bar = body->healthBar.get()) bar->SetHealth(body->currentHealth);
    }
  }
  SetShown(deathMenuUI, false);
  SetShown(joystickMenuUI, true);
}

void PauseMenu::GetCoinsADS() {
  if (AdmobAds* ads = AdmobAds::instance.get())
    ads->showVideoAd();
  else
    LogInfo("Rewarded Video ad not loaded");
}

void PauseMenu::rewaredPlayer() {
  LogInfo("masok");
  if (!adsAktif) return;
  LogInfo("asdsda");
  if (GameManagers* save = GameManagers::GMManagers.get()) {
    // Reloading first adds the reward to the saved balance, not to an outdated live one.
    save->LoadPlayer();
    save->coins += 2000;
    SaveSystem::SavePlayer(*save);
  }
  adsAktif = false;
  SetShown(btnAds, false);
}

void PauseMenu::LoadMenu() {
  Unpause();
  world().LoadScene(kMainMenuScene);
  if (GameObject* run = world().FindWithTag("LevelManager")) world().Destroy(run);
}

void PauseMenu::QuitGame() {
  LogInfo("Quit Game ...");
  QuitApplication();
}

}  // namespace emberfall
