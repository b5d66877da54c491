#pragma once
// Scripted input for the headless runner: one event a line, "SECONDS ACTION ARGS", '#' starts a
// comment.
//   move X Y   movement stick, held until changed     aim X Y   fire stick ("aim 0 0" releases)
//   press NAME the UI button of that object name ("ult" and "skill": the two HUD buttons)
//   key NAME   that key goes down in that frame       tap X Y   a touch at that canvas point
//   background the window lost the focus (a game in play pauses itself)
//   hold NAME  that key (or "Fire1", the fire button) goes down and stays held until release NAME
// A recorded session also names what it was played from in header lines the runner follows
// unless its options say otherwise: "# scene N", "# seed N", "# frames N" (and "# build ...").

#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace emberfall {

struct InputEvent {
  double seconds = 0;
  enum class Action { Move, Aim, Press, Key, Tap, Background, Hold, Release } action = Action::Move;
  float x = 0, y = 0;
  std::string name;
};

class InputScript {
 public:
  /// Parses a script; on a bad line returns false with "PATH:LINE: problem" in `error`.
  bool Parse(const std::string& text, const std::string& path, std::string* error);
  bool Load(const std::string& path, std::string* error);

  /// Applies every event due at or before `seconds` to `input` (after Input::BeginFrame) and
  /// releases the keys and taps of the previous frame.
  void Apply(double seconds, Input& input);
  const std::vector<InputEvent>& events() const { return events_; }

  /// The session's header lines, when the script has them.
  std::optional<int> scene() const { return scene_; }
  std::optional<unsigned long long> seed() const { return seed_; }
  std::optional<long> frames() const { return frames_; }

 private:
  std::vector<InputEvent> events_;
  std::optional<int> scene_;
  std::optional<unsigned long long> seed_;
  std::optional<long> frames_;
  size_t next_ = 0;
  std::vector<std::string> keys_down_;
  bool tap_down_ = false;
};

/// The object names of the UI buttons that scripts name "ult" and "skill".
const char* ButtonAlias(const std::string& name);

}  // namespace emberfall
