#pragma once
// One entry of the sound catalogue: a name callers ask for and the clip with its voice settings.

#include <string>

#include "platform/core/assets.h"
#include "platform/core/fields.h"
#include "platform/core/handle.h"

namespace emberfall {

class AudioSource;

struct Sound {
  std::string name;
  AudioClip clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // 0.1..3
  /// The entry's single voice, made by the catalogue at its creation step (not authored).
  Handle<AudioSource> source;
  bool loop = false;

  void Fields(FieldList& f) {
    f.Add("name", name);
    f.Add("clip", clip);
    f.Add("volume", volume, kUnitRange);
    f.Add("pitch", pitch, kPitchRange);
    f.Add("loop", loop);
  }
};

}  // namespace emberfall
