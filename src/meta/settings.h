#pragma once
// The player's settings: volumes, camera shake strength, the on-screen sticks and the window.
// They live in a small file of their own beside the save file ("/Emberfall.settings", JSON),
// written crash-safe like the save file; the save file never holds them. A missing file gives
// the defaults; a damaged one gives the defaults with one warning.

#include <string>

namespace emberfall {

class World;

struct Settings {
  float musicVolume = 1;    // 0..1
  float effectsVolume = 1;  // 0..1
  float cameraShake = 1;    // 0..1, the strength of every camera shake
  float stickSize = 1;      // 0.5..1.5, times the authored size of the HUD sticks
  float stickOpacity = 1;   // 0.2..1
  bool fullscreen = false;
  /// The movement stick: false the fixed on-screen stick, true the drag stick that appears where
  /// the finger (or the mouse) goes down.
  bool dragStick = false;

  bool operator==(const Settings&) const = default;
};

/// Keeps every value inside its range (a value that is not a number takes its default).
Settings Clamped(Settings s);

/// The settings file in `persistentDataFolder`.
std::string SettingsFilePath(const std::string& persistentDataFolder);

/// Reads the settings file: the defaults when it is missing, the defaults and one warning
/// ("Settings: " + path + " is damaged, using the defaults") when it cannot be read as settings.
/// Values out of range are brought into range.
Settings LoadSettings(const std::string& persistentDataFolder);

/// Writes the whole settings file crash-safe. Returns false with the reason in `*error`.
bool SaveSettings(const std::string& persistentDataFolder, const Settings& settings, std::string* error);

/// The settings in effect, loaded from the persistent data folder on first use.
Settings& CurrentSettings();
/// Forgets the loaded settings so that the next CurrentSettings() reads the file again.
void ForgetSettings();

/// Puts the current settings into effect in `world`: the audio group volumes, the camera shake
/// strength, and the size, opacity and kind of the HUD's movement and fire sticks (once per run
/// state: they scale the authored values).
void ApplySettings(World& world);

}  // namespace emberfall
