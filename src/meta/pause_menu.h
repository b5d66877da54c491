#pragma once
// The pause menu and death screen of a play scene: counts the time survived on the scaled clock,
// pauses and resumes on Escape (the phone's Back key, a controller's Start), pauses by itself when
// the game goes to the background, notices the player's death, fills in the death screen, pays the
// run's coins into the save data once, and offers the ways out of a dead run: continue, coins for
// a rewarded video, play again, the main menu, quit. One sits in every play scene.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class Text;
class Weapon;

class PauseMenu : public Behaviour {
 public:
  /// The most recently created pause menu; the video reward reaches the death screen through it.
  static Handle<PauseMenu> GMinstance;
  /// True while the game is paused by a pause menu.
  static bool GameIsPause;

  Handle<GameObject> pauseMenuUI;
  Handle<GameObject> deathMenuUI;
  Handle<GameObject> joystickMenuUI;  // the control overlay, hidden while paused or dead
  Handle<GameObject> player;
  Handle<GameObject> btnAds;
  Handle<Text> highScoreKillTxt;
  Handle<Text> killTxt;
  Handle<Text> surviveTxt;
  Handle<Text> coinsTxt;
  Handle<Text> myCoinsTxt;
  Weapon* DefaultWeapon = nullptr;  // authored; no operation uses it
  float timeStart = 0;              // seconds survived in this run
  bool timerAktif = false;
  bool coinAktif = false;
  bool highScoreKillAktif = false;
  bool adsAktif = false;

  void Fields(FieldList& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  /// Shows the controls, hides the pause screen, time scale 1.
  void Resume();
  /// Hides the controls, shows the pause screen, time scale 0.
  void Pause();
  /// A fresh run: the run state goes and the first level loads (the open arena for a run begun
  /// there), at time scale 1.
  void PlayAgin();
  /// Continues the dead run at full health.
  void PlayAginADS();
  /// Asks the ad wrapper for a rewarded video.
  void GetCoinsADS();
  /// Pays the video reward (2000 coins), once per play scene.
  void rewaredPlayer();
  /// The main menu (scene 0) at time scale 1; the run state goes.
  void LoadMenu();
  /// Logs "Quit Game ..." and ends the application.
  void QuitGame();

 private:
  void OnDeadFrame();
  /// Ends a pause for a scene change: the next scene must not start frozen.
  void Unpause();
};

}  // namespace emberfall
