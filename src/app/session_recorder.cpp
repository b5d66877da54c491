#include "app/session_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/input_script.h"
#include "platform/io/app_paths.h"
#include "platform/ui/ui_system.h"

namespace emberfall {
namespace {

/// A stick value as the script's parser reads it back into the same float.
std::string StickValue(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(std::clamp(v, -1.0f, 1.0f)));
  return text;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

/// The script's alias of a HUD button ("ult", "skill"), or its object name.
std::string ButtonWord(const std::string& name) {
  if (const char* alias = ButtonAlias("ult"); name == alias) return "ult";
  if (const char* alias = ButtonAlias("skill"); name == alias) return "skill";
  return name;
}

/// A name the script can hold: one word (a key such as "Left Ctrl" cannot be written).
bool OneWord(const std::string& name) {
  return !name.empty() && name.find_first_of(" \t#") == std::string::npos;
}

}  // namespace

std::string FrameTime(long frame) {
  const long tenths_of_ms = frame * 10000 / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%04ld", tenths_of_ms / 10000, tenths_of_ms % 10000);
  return text;
}

bool SessionRecorder::WindowKey(const std::string& name) {
  return name == "F2" || name == "F9" || name == "F11";
}

void SessionRecorder::Begin(int scene, unsigned long long seed) {
  recording_ = true;
  scene_ = scene;
  seed_ = seed;
  lines_.clear();
  move_ = aim_ = {0, 0};
  fire_ = false;
}

void SessionRecorder::Add(long frame, const std::string& event) { lines_.push_back({frame, event}); }

void SessionRecorder::BeforeFrame(long frame, const Input& input) {
  if (!recording_) return;
  const Vec2 move = input.stick(StickRole::Move), aim = input.stick(StickRole::Fire);
  if (move != move_) Add(frame, "move " + StickValue(move.x) + " " + StickValue(move.y));
  if (aim != aim_) Add(frame, "aim " + StickValue(aim.x) + " " + StickValue(aim.y));
  move_ = move;
  aim_ = aim;
  // The fire button as one held button: the laser fires while it is held, whichever device holds it.
  if (const bool fire = input.GetButton("Fire1"); fire != fire_) {
    Add(frame, std::string(fire ? "hold" : "release") + " Fire1");
    fire_ = fire;
  }
  std::vector<std::string> keys(input.keys_down().begin(), input.keys_down().end());
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys)
    if (OneWord(key) && !WindowKey(key)) Add(frame, "key " + key);
  for (const std::string& name : input.pressed_buttons())
    if (OneWord(name)) Add(frame, "press " + ButtonWord(name));
  if (input.WentToBackground()) Add(frame, "background");
}

void SessionRecorder::AfterFrame(long frame, const UiSystem* ui, Vec2 screen_size) {
  if (!recording_ || ui == nullptr) return;
  for (const UiSystem::PointerClick& click : ui->pointer_clicks()) {
    if (click.by_name && OneWord(click.name)) {
      Add(frame, "press " + ButtonWord(click.name));
    } else if (frame > 0 && screen_size.x > 0 && screen_size.y > 0) {
      // A button its name does not find: a tap on it that lets go in this frame, so it began in
      // the one before.
      const double x = std::clamp(click.screen.x / screen_size.x * 1920.0f, 0.0f, 1920.0f);
      const double y = std::clamp(click.screen.y / screen_size.y * 1080.0f, 0.0f, 1080.0f);
      Add(frame - 1, "tap " + Number(x) + " " + Number(y));
    }
  }
}

std::string SessionRecorder::Script(long frames) const {
  std::string text =
      "# emberfall session: replay with emberfall-sim --input FILE, or emberfall --replay FILE\n";
  text += std::string("# build emberfall ") + GameVersion() + "\n";
  text += "# scene " + std::to_string(scene_) + "\n";
  text += "# seed " + std::to_string(seed_) + "\n";
  text += "# frames " + std::to_string(frames) + "\n";
  std::vector<Line> sorted = lines_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Line& a, const Line& b) { return a.frame < b.frame; });
  for (const Line& line : sorted) text += FrameTime(line.frame) + " " + line.event + "\n";
  return text;
}

}  // namespace emberfall
