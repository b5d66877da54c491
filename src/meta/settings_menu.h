#pragma once
// The settings screen: each button steps one setting, which is saved to the settings file and
// put into effect at once; the texts show the values in effect. SettingsApplier puts the saved
// settings into effect when a scene starts (on the run state, it also sets up the HUD sticks).

#include "meta/settings.h"
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace emberfall {

class SettingsMenu : public Behaviour {
 public:
  Handle<Text> musicTxt, effectsTxt, shakeTxt, stickSizeTxt, stickOpacityTxt, fullscreenTxt, movementStickTxt;

  void Fields(FieldList& f) override {
    f.Add("musicTxt", musicTxt);
    f.Add("effectsTxt", effectsTxt);
    f.Add("shakeTxt", shakeTxt);
    f.Add("stickSizeTxt", stickSizeTxt);
    f.Add("stickOpacityTxt", stickOpacityTxt);
    f.Add("fullscreenTxt", fullscreenTxt);
    f.Add("movementStickTxt", movementStickTxt);
  }
  void OnFrame() override;

  void MusicDown() { Step(&Settings::musicVolume, -0.1f); }
  void MusicUp() { Step(&Settings::musicVolume, 0.1f); }
  void EffectsDown() { Step(&Settings::effectsVolume, -0.1f); }
  void EffectsUp() { Step(&Settings::effectsVolume, 0.1f); }
  void ShakeDown() { Step(&Settings::cameraShake, -0.1f); }
  void ShakeUp() { Step(&Settings::cameraShake, 0.1f); }
  void StickSizeDown() { Step(&Settings::stickSize, -0.1f); }
  void StickSizeUp() { Step(&Settings::stickSize, 0.1f); }
  void StickOpacityDown() { Step(&Settings::stickOpacity, -0.1f); }
  void StickOpacityUp() { Step(&Settings::stickOpacity, 0.1f); }
  void ToggleFullscreen();
  void ToggleMovementStick();

 private:
  void Step(float Settings::*value, float by);
  void Changed();
};

class SettingsApplier : public Behaviour {
 public:
  void OnStart() override;
};

}  // namespace emberfall
