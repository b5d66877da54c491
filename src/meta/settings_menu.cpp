/*
 * Turns button presses into edits of the shared settings and redraws the labels from them. A press
 * ends in Changed, which saves, applies and redraws in that order; the labels are also rewritten
 * on each frame.
 */
#include "meta/settings_menu.h"

#include <cmath>
#include <string>

#include "meta/settings.h"
#include "platform/core/log.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + " %"; }

void Show(const Handle<Text>& text, const std::string& s) {
  if (text) text->text = s;
}

}  // namespace

void SettingsMenu::OnFrame() {
  const Settings& s = CurrentSettings();
  Show(musicTxt, "Music: " + Percent(s.musicVolume));
  Show(effectsTxt, "Effects: " + Percent(s.effectsVolume));
  Show(shakeTxt, "Camera shake: " + Percent(s.cameraShake));
  Show(stickSizeTxt, "Stick size: " + Percent(s.stickSize));
  Show(stickOpacityTxt, "Stick opacity: " + Percent(s.stickOpacity));
  Show(fullscreenTxt, std::string("Fullscreen: ") + (s.fullscreen ? "ON" : "OFF"));
  Show(movementStickTxt, std::string("Movement stick: ") + (s.dragStick ? "DRAG" : "FIXED"));
}

void SettingsMenu::Step(float Settings::*value, float by) {
  Settings& s = CurrentSettings();
  // Tenths exactly, so that ten steps up and down come back to the same value.
  s.*value = std::round((s.*value + by) * 10) / 10;
  // The step may leave the range, so it is clamped after rounding: 1 + 0.1 gives 1.1, which falls
  // back to 1 for a volume but stands for the stick size.
  s = Clamped(s);
  Changed();
}

void SettingsMenu::ToggleFullscreen() {
  CurrentSettings().fullscreen = !CurrentSettings().fullscreen;
  Changed();
}

void SettingsMenu::ToggleMovementStick() {
  CurrentSettings().dragStick = !CurrentSettings().dragStick;
  Changed();
}

void SettingsMenu::Changed() {
  std::string error;
  // A failed save is only logged; the changed value stays in memory and is still applied.
  if (!SaveSettings(PersistentDataPath(), CurrentSettings(), &error)) LogError("Settings: " + error);
  ApplySettings(world());
  OnFrame();
}

void SettingsApplier::OnStart() { ApplySettings(world()); }

}  // namespace emberfall
