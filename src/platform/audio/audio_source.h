#pragma once
// A voice on a scene object: plays one clip, and playing it again restarts it instead of
// overlapping itself. Each source has a mixer channel of its own (see AudioSystem).

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace emberfall {

class AudioSystem;
struct AudioClipData;

class AudioSource : public Component {
 public:
  /// The description under data/sounds that is played.
  AudioClip clip;
  /// 0..1; a change is heard at once.
  float volume = 1;
  /// Playback speed, 0.1..3: 2 plays an octave higher in half the time. Like `clip` and `loop`,
  /// it takes effect at the next Play.
  float pitch = 1;
  bool loop = false;
  /// Starts playing when the source enters the scene active, or its object is activated.
  bool playOnAwake = false;

  ~AudioSource() override;

  void Fields(FieldList& f) override {
    f.Add("clip", clip);
    f.Add("volume", volume, kUnitRange);
    f.Add("pitch", pitch, kPitchRange);
    f.Add("loop", loop);
    f.Add("playOnAwake", playOnAwake);
  }
  void OnAttach() override;
  void OnDetach() override;
  /// Deactivation stops the source.
  void OnActiveChanged(bool active) override;

  /// Plays the clip from its beginning, cutting off what this source was playing. A clip that
  /// cannot be made plays nothing (the audio system logs it once).
  void Play();
  void Stop();
  /// True from Play until a clip that does not loop has run out, or Stop. Without an audio
  /// system in the world a source only records that it was started.
  bool isPlaying() const { return playing_; }
  /// Seconds into the clip as it is heard (at the source's pitch), 0 when not playing.
  double time() const { return position_; }
  /// The mixer channel this source plays on, -1 before it has one.
  int channel() const { return channel_; }

 private:
  friend class AudioSystem;
  bool attached_ = false;          // in a scene (templates never play)
  AudioSystem* system_ = nullptr;  // set while attached to a world with an audio system
  int channel_ = -1;               // mixer channel, owned while attached
  const AudioClipData* playing_clip_ = nullptr;
  bool playing_ = false;
  bool playing_loop_ = false;
  double position_ = 0;
  long started_frame_ = -1;
  int applied_volume_ = -1;  // the mixer volume last given to the channel
};

}  // namespace emberfall
