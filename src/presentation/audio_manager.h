#pragma once
// The sound catalogue: every sound the game plays goes by name through the one live catalogue,
// which owns one audio source per entry, so a sound restarts instead of overlapping itself.

#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "presentation/sound.h"

namespace emberfall {

class AudioManager : public Behaviour {
 public:
  std::vector<Sound> sounds;
  /// The live catalogue; the first one created keeps it for the whole program.
  static Handle<AudioManager> AuInstance;

  void Fields(FieldList& f) override { f.AddStructs("sounds", sounds); }
  void OnCreate() override;
  void OnStart() override;

  /// Plays the first entry named exactly `name` from its beginning; a missing name logs
  /// "Sound: NAME not found!" and does nothing else.
  void Play(std::string_view name);
};

/// How every caller plays a sound: through the first catalogue in the scene, looked up at the
/// moment of the call. Without a catalogue nothing is played.
void PlaySound(std::string_view name);

}  // namespace emberfall
