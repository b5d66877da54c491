/*
 * Turns a text script of timed input into calls on an Input, so that a run needs no devices.
 * Loading reads the file whole and parses it into events sorted by time, keeping the header
 * numbers apart for the caller. Apply is then called once a frame with a rising time, and a cursor
 * moves forward through the events until the next parse resets it. A key or tap is let go by the
 * following Apply, while a stick or a held name stays until a later event changes it.
 */
#include "app/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/io/file_store.h"

namespace emberfall {
namespace {

/// Largest script read; a longer one is a mistake (a replay of hours is a few megabytes).
constexpr size_t kMaxScriptBytes = 64 * 1024 * 1024;

/// A finite decimal number ("2", "0.5", "1e3"); not hexadecimal, not "inf".
bool ParseDecimal(const std::string& word, double& out) {
  const char* end = word.data() + word.size();
  auto [at, ec] = std::from_chars(word.data(), end, out, std::chars_format::general);
  // Parsing stops at the first character that does not fit, so "1.5s" leaves `at` on the s and is
  // refused. from_chars accepts "inf" and "nan"; isfinite turns them away.
  return ec == std::errc() && at == end && !word.empty() && std::isfinite(out);
}

/// A header line "# KEY N" of a recorded session: true with the key and the number; any other
/// comment is false.
bool ParseHeader(const std::string& line, std::string& key, unsigned long long& value) {
  std::istringstream words(line);
  std::string hash, number, extra;
  // The hash stands alone and exactly one word follows the key: "# scene 3" passes, while "#scene
  // 3" and "# scene 3 now" stay plain comments.
  if (!(words >> hash >> key >> number) || hash != "#" || (words >> extra)) return false;
  if (key != "scene" && key != "seed" && key != "frames") return false;
  const char* end = number.data() + number.size();
  auto [at, ec] = std::from_chars(number.data(), end, value);
  // "-1" or a number beyond 64 bits fails here, and the line then counts as a plain comment.
  return ec == std::errc() && at == end;
}

}  // namespace

// Null for any other name, which Apply then uses as it stands.
const char* ButtonAlias(const std::string& name) {
  if (name == "ult") return "BtnUlt";
  if (name == "skill") return "BtnSkill";
  return nullptr;
}

bool InputScript::Parse(const std::string& text, const std::string& path, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  events_.clear();
  scene_.reset();
  seed_.reset();
  frames_.reset();
  next_ = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string key;
    unsigned long long value = 0;
    // Tried before comments are cut, since the cut would empty a header line. A scene or frame
    // count over its bound is dropped without an error, leaving the field unset; a repeated header
    // replaces the earlier one.
    if (ParseHeader(line, key, value)) {
      // Bounded as the runner's own options are.
      if (key == "scene" && value <= 1000000000ULL) scene_ = static_cast<int>(value);
      if (key == "seed") seed_ = value;
      if (key == "frames" && value <= 1000000000000000ULL) frames_ = static_cast<long>(value);
      continue;
    }
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    auto fail = [&](const std::string& what) {
      if (error) *error = path + ":" + std::to_string(number) + ": " + what;
      return false;
    };
    InputEvent e;
    if (!ParseDecimal(first, e.seconds) || e.seconds < 0) return fail("expected the time in seconds first");
    std::string action;
    if (!(words >> action)) return fail("expected an action after the time");
    if (action == "move" || action == "aim" || action == "tap") {
      e.action = action == "move"  ? InputEvent::Action::Move
                 : action == "aim" ? InputEvent::Action::Aim
                                   : InputEvent::Action::Tap;
      std::string xs, ys;
      double x = 0, y = 0;
      if (!(words >> xs >> ys) || !ParseDecimal(xs, x) || !ParseDecimal(ys, y))
        return fail(action + " needs two numbers");
      // A stick is at most fully tilted each way; a tap lands on the reference canvas.
      const bool stick = e.action != InputEvent::Action::Tap;
      if (stick && (std::fabs(x) > 1 || std::fabs(y) > 1))
        return fail(action + " values go from -1 to 1 (a stick fully tilted each way)");
      if (!stick && (x < 0 || x > 1920 || y < 0 || y > 1080))
        return fail("tap needs a point of the 1920x1080 canvas");
      e.x = static_cast<float>(x);
      e.y = static_cast<float>(y);
    } else if (action == "press" || action == "key" || action == "hold" || action == "release") {
      e.action = action == "press"  ? InputEvent::Action::Press
                 : action == "key"  ? InputEvent::Action::Key
                 : action == "hold" ? InputEvent::Action::Hold
                                    : InputEvent::Action::Release;
      // A name is one word: "key Left Ctrl" stores "Left" and then fails on the leftover "Ctrl"
      // below.
      if (!(words >> e.name)) return fail(action + " needs a name");
    } else if (action == "background") {
      e.action = InputEvent::Action::Background;
    } else {
      return fail("unknown action \"" + action +
                  "\" (move, aim, press, key, tap, background, hold, release)");
    }
    std::string extra;
    if (words >> extra) return fail("unexpected \"" + extra + "\" at the end of the line");
    events_.push_back(e);
  }
  // Lines may come in any order. Stable, so that events of the same time keep their order in the
  // file: a hold and its release at 2.0 must not swap.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.seconds < b.seconds; });
  return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
  std::string why;
  const auto bytes = ReadWholeFile(path, kMaxScriptBytes, &why);
  if (!bytes) {
    if (error) *error = path + ": cannot open the input script (" + why + ")";
    return false;
  }
  return Parse(std::string(bytes->begin(), bytes->end()), path, error);
}

void InputScript::Apply(double seconds, Input& input) {
  // Releases come before the new events, so a key scripted in two successive frames goes up and
  // then down again instead of staying down.
  for (const std::string& key : keys_down_) input.ReleaseKey(key);
  keys_down_.clear();
  if (tap_down_) {
    // The touch added by the previous call is marked ended rather than removed, so a tap shows as
    // Began in one frame and Ended in the next.
    for (Touch& t : input.touches)
      if (t.finger_id == 0) t.phase = Touch::Phase::Ended;
    tap_down_ = false;
  }
  // The slack absorbs binary rounding: 0.7 + 0.1 comes out just under 0.8, yet an event at 0.8 is
  // still due. After a long step, all the events passed over are applied at once.
  while (next_ < events_.size() && events_[next_].seconds <= seconds + 1e-9) {
    const InputEvent& e = events_[next_++];
    switch (e.action) {
      case InputEvent::Action::Move:
        input.SetStick(StickRole::Move, {e.x, e.y});
        break;
      case InputEvent::Action::Aim:
        input.SetStick(StickRole::Fire, {e.x, e.y});
        break;
      case InputEvent::Action::Press: {
        const char* alias = ButtonAlias(e.name);
        input.PressButton(alias ? alias : e.name);
        break;
      }
      case InputEvent::Action::Key:
        input.PressKey(e.name);
        keys_down_.push_back(e.name);
        break;
      case InputEvent::Action::Tap: {
        // Canvas points are on the 1920x1080 reference; the screen may be another size.
        Touch t;
        t.finger_id = 0;
        t.phase = Touch::Phase::Began;
        // On a 1280x720 screen the canvas point 960 540 becomes 640, 360.
        t.position = {e.x / 1920.0f * input.screen_size.x, e.y / 1080.0f * input.screen_size.y};
        input.touches.push_back(t);
        input.NoteDevice(InputDevice::Touch);
        tap_down_ = true;
        break;
      }
      case InputEvent::Action::Background:
        input.NotifyWentToBackground();
        break;
      case InputEvent::Action::Hold:
        // Not added to keys_down_, or the next call would release it.
        input.PressKey(e.name);
        break;
      case InputEvent::Action::Release:
        input.ReleaseKey(e.name);
        break;
    }
  }
}

}  // namespace emberfall
