/*
 * Holds one process-wide copy of the settings, read from disk on first use, and pushes it into a
 * world's audio, camera shake and HUD sticks. CurrentSettings hands that copy out by reference: a
 * caller edits it in place, then saves and applies it as separate steps. Values pass through
 * Clamped on the way in from the file and on the way out to it. Stick scaling multiplies what is
 * already there, so a handle to the run state last handled keeps a second call from compounding
 * it.
 */
#include "meta/settings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"
#include "platform/io/file_store.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_rect.h"
#include "presentation/camera_shake.h"
#include "presentation/movement_joystick.h"

namespace emberfall {
namespace {

constexpr size_t kMaxSettingsBytes = 16 * 1024;

// Infinity and NaN both take the fallback, as std::clamp would let a NaN through. With the range
// 0..1, 1.7 becomes 1, but infinity becomes the default.
float Within(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

std::unique_ptr<Settings>& Loaded() {
  static std::unique_ptr<Settings> loaded;
  return loaded;
}

/// The run state whose sticks have the settings applied; a kept run state is not scaled twice.
Handle<GameObject>& AppliedRunState() {
  static Handle<GameObject> applied;
  return applied;
}

/// Scales a HUD stick's box, its reach and every fixed-size part in it (the knob) by the size, and
/// the opacity of all its pictures.
void ScaleStick(GameObject* stick, const Settings& s) {
  if (!stick) return;
  if (auto* joystick = stick->Get<Joystick>()) joystick->radius *= s.stickSize;
  std::vector<GameObject*> open{stick};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    // Equal anchors mean the rect has a size of its own, so it is scaled here: 200 wide at stick
    // size 1.5 becomes 300. A rect stretched between its anchors follows its parent and would
    // otherwise be scaled twice.
    if (auto* rect = o->Get<UiRect>(); rect && rect->anchorMin == rect->anchorMax) rect->size *= s.stickSize;
    if (auto* image = o->Get<Image>()) image->color.a *= s.stickOpacity;
    for (GameObject* c : o->children()) open.push_back(c);
  }
}

}  // namespace

Settings Clamped(Settings s) {
  const Settings d;
  s.musicVolume = Within(s.musicVolume, 0, 1, d.musicVolume);
  s.effectsVolume = Within(s.effectsVolume, 0, 1, d.effectsVolume);
  s.cameraShake = Within(s.cameraShake, 0, 1, d.cameraShake);
  s.stickSize = Within(s.stickSize, 0.5f, 1.5f, d.stickSize);
  s.stickOpacity = Within(s.stickOpacity, 0.2f, 1, d.stickOpacity);
  return s;
}

std::string SettingsFilePath(const std::string& persistentDataFolder) {
  return persistentDataFolder + "/Emberfall.settings";
}

Settings LoadSettings(const std::string& persistentDataFolder) {
  const std::string path = SettingsFilePath(persistentDataFolder);
  if (!FileExists(path)) return {};
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, kMaxSettingsBytes);
  Settings s;
  // Unreadable bytes, bad JSON, a missing key and a wrong type all end in the one handler below.
  // It returns fresh defaults, since `s` may be half filled by then.
  try {
    if (!bytes) throw std::runtime_error("unreadable");
    const nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end());
    if (!j.is_object()) throw std::runtime_error("not an object");
    s.musicVolume = j.at("musicVolume").get<float>();
    s.effectsVolume = j.at("effectsVolume").get<float>();
    s.cameraShake = j.at("cameraShake").get<float>();
    s.stickSize = j.at("stickSize").get<float>();
    s.stickOpacity = j.at("stickOpacity").get<float>();
    s.fullscreen = j.at("fullscreen").get<bool>();
    const std::string stick = j.at("movementStick").get<std::string>();
    if (stick != "fixed" && stick != "drag") throw std::runtime_error("movementStick");
    s.dragStick = stick == "drag";
  } catch (const std::exception&) {
    LogWarning("Settings: " + path + " is damaged, using the defaults");
    return {};
  }
  return Clamped(s);
}

bool SaveSettings(const std::string& persistentDataFolder, const Settings& settings, std::string* error) {
  // Clamping first also keeps NaN out of the file: the JSON library writes it as null, which
  // LoadSettings could not read back as a number.
  const Settings s = Clamped(settings);
  const nlohmann::json j = {{"musicVolume", s.musicVolume},
                            {"effectsVolume", s.effectsVolume},
                            {"cameraShake", s.cameraShake},
                            {"stickSize", s.stickSize},
                            {"stickOpacity", s.stickOpacity},
                            {"fullscreen", s.fullscreen},
                            {"movementStick", s.dragStick ? "drag" : "fixed"}};
  const std::string text = j.dump(1) + "\n";
  std::string reason;
  const bool written =
      WriteFileAtomically(SettingsFilePath(persistentDataFolder),
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &reason);
  if (error) *error = reason;
  return written;
}

Settings& CurrentSettings() {
  std::unique_ptr<Settings>& loaded = Loaded();
  if (!loaded) loaded = std::make_unique<Settings>(LoadSettings(PersistentDataPath()));
  return *loaded;
}

void ForgetSettings() {
  // Destroys the shared copy, so references taken from CurrentSettings earlier must not be used
  // after this.
  Loaded().reset();
  AppliedRunState().reset();
}

void ApplySettings(World& world) {
  const Settings& s = CurrentSettings();
  if (auto* audio = world.system<AudioSystem>()) audio->set_group_volumes(s.musicVolume, s.effectsVolume);
  CameraShake::strength = s.cameraShake;
  GameObject* run = world.FindWithTag("LevelManager");
  // Volumes and shake above are plain assignments and are renewed on each call. The sticks are set
  // up once per run state, so a stick setting changed during a run shows from the next run state
  // on.
  if (!run || AppliedRunState().get() == run) return;
  AppliedRunState() = run;
  ScaleStick(run->FindChild("Controls/Move Stick"), s);
  ScaleStick(run->FindChild("Controls/Fire Stick"), s);
  GameObject* drag = run->FindChild("Controls/Drag Stick");
  if (!drag) return;
  GameObject* move = run->FindChild("Controls/Move Stick");
  if (move) move->SetActive(!s.dragStick);
  drag->SetActive(s.dragStick);
  GameObject* player = world.FindWithTag("Player");
  if (auto* touch = drag->Get<movementJoystick>()) touch->player = player;
  if (auto* mouse = drag->Get<movementControler>()) mouse->player = player;
}

}  // namespace emberfall
