// The settings screen and the settings in effect: each setting changes what it names, and the
// values survive a restart.

#include "meta/settings_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/render/camera_noise.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_rect.h"
#include "presentation/camera_shake.h"
#include "presentation/movement_joystick.h"
#include "support/game_world.h"
#include "support/temp_folder.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

/// A fresh persistent data folder and no settings loaded yet.
class SettingsWorld : public test::GameWorld {
 public:
  // Both the volumes and the shake strength live outside the world, so they are reset here before
  // the menu exists. The folder is set first: once the loaded settings are forgotten, the next
  // read has to come from this test's own folder. Each label is a child of the settings object and
  // is assigned before a frame runs.
  explicit SettingsWorld(const fs::path& dir) {
    SetPersistentDataPath(dir.string());
    ForgetSettings();
    CameraShake::strength = 1;
    GameObject* o = world->CreateObject("Settings");
    menu = world->AddComponent<SettingsMenu>(*o);
    for (Handle<Text>* t : {&menu->musicTxt, &menu->effectsTxt, &menu->shakeTxt, &menu->stickSizeTxt,
                            &menu->stickOpacityTxt, &menu->fullscreenTxt, &menu->movementStickTxt})
      *t = world->AddComponent<Text>(*world->CreateObject("Value", o));
  }
  // Undoes the same shared state on the way out, so a later test starts with full shake strength
  // and without values read from this folder.
  ~SettingsWorld() override {
    ForgetSettings();
    CameraShake::strength = 1;
  }
  AudioSystem* audio() const { return world->system<AudioSystem>(); }
  SettingsMenu* menu = nullptr;
};

// Each test declares its world inside its body, so the world is destroyed before TearDown removes
// the folder it reads from and writes to.
class SettingsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::FreshTempFolder("settings-menu"); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// A source's mixer volume is its own volume times that of its group. Three steps of 10 % take
// music from 100 % to 70 %, so 0.8 becomes 0.56; one step leaves effects at 90 %, so 0.5 becomes
// 0.45.
TEST_F(SettingsMenuTest, TheVolumesReachTheMixerByGroup) {
  SettingsWorld w(dir_);
  GameObject* o = w.world->CreateObject("Sources");
  auto* music = w.world->AddComponent<AudioSource>(*o);
  // No group is named on either source. This flag is set on this one alone, and the checks below
  // expect it to follow the music setting and the other source the effects setting.
  music->loop = true;
  music->volume = 0.8f;
  auto* effect = w.world->AddComponent<AudioSource>(*w.world->CreateObject("Effect"));
  effect->volume = 0.5f;
  for (int i = 0; i < 3; ++i) w.menu->MusicDown();
  w.menu->EffectsDown();
  EXPECT_NEAR(w.audio()->mixer_volume(*music), 0.8f * 0.7f, 1e-5);
  EXPECT_NEAR(w.audio()->mixer_volume(*effect), 0.5f * 0.9f, 1e-5);
  // Seven presses are enough to go from 70 % to zero; the other thirteen must not push the value
  // below it.
  for (int i = 0; i < 20; ++i) w.menu->MusicDown();  // stops at silence
  EXPECT_FLOAT_EQ(w.audio()->mixer_volume(*music), 0);
  // The mixer was read above without a frame in between, so a press takes effect at once. The
  // labels are read after a tick.
  w.Frames(1);
  EXPECT_EQ(w.menu->musicTxt->text, "Music: 0 %");
  EXPECT_EQ(w.menu->effectsTxt->text, "Effects: 90 %");
}

// The amplitude is the requested one times the strength in effect at the call, which is why
// ShakeCamera is called anew after each change. Four steps down leave 60 %, so a shake of 2
// becomes 1.2.
TEST_F(SettingsMenuTest, TheShakeStrengthScalesEveryCameraShake) {
  SettingsWorld w(dir_);
  GameObject* cam = w.world->CreateObject("Camera");
  w.world->AddComponent<CameraNoise>(*cam);
  auto* shake = w.world->AddComponent<CameraShake>(*cam);
  w.Frames(1);
  shake->ShakeCamera(2, 1);
  EXPECT_FLOAT_EQ(shake->amplitude(), 2);
  for (int i = 0; i < 4; ++i) w.menu->ShakeDown();
  shake->ShakeCamera(2, 1);
  EXPECT_NEAR(shake->amplitude(), 1.2f, 1e-5);
  // These are steps five to ten. The float comparison leaves practically no slack around zero, so
  // the tenth step must end on zero itself and not on a rounding remainder.
  for (int i = 0; i < 6; ++i) w.menu->ShakeDown();
  shake->ShakeCamera(2, 1);
  EXPECT_FLOAT_EQ(shake->amplitude(), 0);
  w.Frames(1);
  EXPECT_EQ(w.menu->shakeTxt->text, "Camera shake: 0 %");
}

// The settings are changed before the run exists, so its sticks must pick them up when they
// appear. At 150 % the stick grows from 380 to 570, its radius from 150 to 225 and its handle from
// 170 to 255.
TEST_F(SettingsMenuTest, StickSizeAndOpacityReachTheHudSticksOfTheRun) {
  SettingsWorld w(dir_);
  for (int i = 0; i < 5; ++i) w.menu->StickSizeUp();       // 150 %
  for (int i = 0; i < 5; ++i) w.menu->StickOpacityDown();  // 50 %
  w.SpawnRunState();
  w.Frames(2);
  GameObject* move = w.run_state->FindChild("Controls/Move Stick");
  EXPECT_FLOAT_EQ(move->Get<UiRect>()->size.x, 380 * 1.5f);
  EXPECT_FLOAT_EQ(move->Get<Joystick>()->radius, 150 * 1.5f);
  EXPECT_FLOAT_EQ(move->FindChild("Handle")->Get<UiRect>()->size.x, 170 * 1.5f);
  EXPECT_FLOAT_EQ(move->FindChild("Idle")->Get<UiRect>()->size.x, 0);  // stretched with the stick
  // Opacity multiplies the image's own alpha instead of replacing it: 0x55 is 85 of 255, about
  // 0.333, and half of that is about 0.167.
  EXPECT_NEAR(move->FindChild("Idle")->Get<Image>()->color.a, 0x55 / 255.f * 0.5f, 1e-4);
  // The fire stick follows the same setting, here through its handle: 192 of 255 is about 0.753,
  // halved to about 0.376.
  EXPECT_NEAR(w.run_state->FindChild("Controls/Fire Stick/Handle")->Get<Image>()->color.a,
              0xC0 / 255.f * 0.5f, 1e-4);
  // Applying again (another scene of the same run) does not scale twice.
  ApplySettings(*w.world);
  // Scaling the current size again would give 855 instead of 570, so the result has to be derived
  // from the unscaled size.
  EXPECT_FLOAT_EQ(move->Get<UiRect>()->size.x, 380 * 1.5f);
  EXPECT_TRUE(move->active_self());
  EXPECT_FALSE(w.run_state->FindChild("Controls/Drag Stick")->active_self());
}

// The player is spawned after the run state, so the drag stick cannot have had it at its creation.
// One frame later both of its components must refer to that same player.
TEST_F(SettingsMenuTest, TheDragStickReplacesTheFixedStickAndWalksThePlayer) {
  SettingsWorld w(dir_);
  w.menu->ToggleMovementStick();
  w.Frames(1);
  EXPECT_EQ(w.menu->movementStickTxt->text, "Movement stick: DRAG");
  w.SpawnRunState();
  w.SpawnPlayer();
  w.Frames(1);
  EXPECT_FALSE(w.run_state->FindChild("Controls/Move Stick")->active_self());
  GameObject* drag = w.run_state->FindChild("Controls/Drag Stick");
  ASSERT_TRUE(drag->active_self());
  EXPECT_EQ(drag->Get<movementJoystick>()->player.get(), w.player);
  EXPECT_EQ(drag->Get<movementControler>()->player.get(), w.player);
}

// The inner scope destroys the first world, whose destructor forgets the settings. What the second
// world shows can therefore come only from the file.
TEST_F(SettingsMenuTest, TheSettingsSurviveARestart) {
  {
    SettingsWorld w(dir_);
    w.menu->MusicDown();
    w.menu->StickSizeDown();
    w.menu->ToggleFullscreen();
    w.menu->ToggleMovementStick();
  }
  SettingsWorld again(dir_);  // forgets what was loaded: reads the file
  again.Frames(1);
  EXPECT_EQ(again.menu->musicTxt->text, "Music: 90 %");
  EXPECT_EQ(again.menu->stickSizeTxt->text, "Stick size: 90 %");
  EXPECT_EQ(again.menu->fullscreenTxt->text, "Fullscreen: ON");
  EXPECT_EQ(again.menu->movementStickTxt->text, "Movement stick: DRAG");
  // Effects were not touched before the restart, so saving the other values must leave this one at
  // its default.
  EXPECT_EQ(again.menu->effectsTxt->text, "Effects: 100 %");
}

TEST_F(SettingsMenuTest, ADamagedFileFallsBackToTheDefaultsOnTheScreen) {
  // The temporary stream is flushed and closed at the end of this statement, so the text is on
  // disk before the world is built.
  std::ofstream(SettingsFilePath(dir_.string())) << "{ broken";
  SettingsWorld w(dir_);
  w.Frames(1);
  EXPECT_EQ(w.menu->musicTxt->text, "Music: 100 %");
  EXPECT_EQ(w.menu->movementStickTxt->text, "Movement stick: FIXED");
  // Exactly one warning is expected, although the menu has ticked by now: a damaged file must not
  // be reported again with each use of the settings.
  EXPECT_EQ(w.Count("Settings: " + SettingsFilePath(dir_.string()) + " is damaged, using the defaults"), 1);
}

}  // namespace
}  // namespace emberfall
