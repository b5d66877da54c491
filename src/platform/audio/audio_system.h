#pragma once
// The audio layer: the sound device (SDL_mixer), the clips synthesised from data/sounds and the
// play state of every audio source. Each source owns one mixer channel, so a source never
// overlaps itself while different sources play together.
//
// The play state (playing, position) is kept by the game clock's unscaled time, with or without
// a device: headless runs and tests see exactly what a player would hear, and a pause (time
// scale 0) does not stop sounds, as on the device.

#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/sound_bank.h"
#include "platform/core/system.h"

namespace emberfall {

class AudioSource;
class TypeRegistry;

/// Registers AudioSource (scene files' type "AudioSource").
void RegisterAudioTypes(TypeRegistry& registry);

/// One clip at one pitch. Its length is known at once; its samples are rendered by the sound
/// bank's worker and needed only by the sound device.
struct AudioClipData {
  /// The clip at its own pitch, shared by every world of the program.
  const SoundBank::Clip* source = nullptr;
  /// Playback speed, in 1/1000 (1000: the clip as rendered).
  int speed = 1000;
  /// Mono samples at 44100 Hz once resampled for the pitch, and how long that plays in seconds.
  size_t sample_count = 0;
  double seconds = 0;
  /// The samples resampled for the pitch; waits for the rendering when it is not done yet.
  const std::vector<int16_t>& samples() const;
  /// Whether samples() would not wait.
  bool ready() const { return source && source->ready(); }
  /// The samples in the device's format; null without a device, or until they are rendered.
  Mix_Chunk* chunk = nullptr;
  std::vector<Uint8> device_samples;  // the memory behind `chunk`

 private:
  mutable std::vector<int16_t> resampled_;  // when speed != 1000, made on first use
};

class AudioSystem : public System {
 public:
  enum class Output {
    Device,  // the sound device; falls back to Silent (with a warning) when it cannot be opened
    Silent,  // no device: headless runs and tests
  };

  explicit AudioSystem(Output output);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// True when sounds are heard (a device is open).
  bool has_device() const { return device_open_; }

  /// Makes the clips of the sources that joined since the last frame (a scene's catalogue as it
  /// loads, a spawned object's sources): their descriptions are read and checked now, so that no
  /// file is read when a clip is first played, and with a device their rendering is queued on
  /// the sound bank's worker. Then starts on the device what was played before its samples were
  /// ready, advances every playing source by the frame's unscaled time and ends clips that ran
  /// out. A clip's play state never waits for its samples: headless runs are the same however
  /// fast the worker is.
  void FrameUpdate(World& world, float dt) override;

  /// The clip of that name (data/sounds/<name>.sfx) at a pitch (clamped into 0.1..3), read once
  /// per name; rendered once per program and resampled once per pitch when its samples are
  /// needed. Null when the clip cannot be made: the reason is logged as an error the first time
  /// only.
  const AudioClipData* Clip(const std::string& name, float pitch);

  /// Clips made so far (one per name and pitch).
  int clips_made() const { return static_cast<int>(clips_.size()); }

  /// Volume scales of the two groups: music (looping sources) and effects (all others), 0..1.
  void set_group_volumes(float music, float effects);
  float music_volume() const { return music_volume_; }
  float effects_volume() const { return effects_volume_; }
  /// What reaches the mixer for `source`, 0..1: its own volume times its group's.
  float mixer_volume(const AudioSource& source) const;
  /// Sources playing now: each is one voice.
  int voice_count() const;
  /// Mixer channels handed out to sources so far (free ones are reused).
  int channel_count() const { return static_cast<int>(channels_.size()); }

 private:
  friend class AudioSource;
  class TypeRegistry;

  /// Registers AudioSource (scene files' type "AudioSource").
  void RegisterAudioTypes(TypeRegistry& registry);
  void Attach(AudioSource& source);
  void Detach(AudioSource& source);
  void Start(AudioSource& source, long frame);
  void Halt(AudioSource& source);
  void ApplyVolume(AudioSource& source);
  bool OpenDevice();
  void MakeChunk(AudioClipData& clip);
  /// Starts `source`'s clip on its mixer channel; false while the samples are not ready. With
  /// `render_short` a short clip nobody has rendered yet is rendered here and now.
  bool PlayOnDevice(AudioSource& source, bool render_short);

  float music_volume_ = 1;
  float effects_volume_ = 1;
  bool device_open_ = false;
  // SDL's audio was started but no device opened: it is stopped with the system, not at once,
  // since stopping it waits for SDL's device watch thread (a tenth of a second at start-up).
  bool audio_started_unused_ = false;
  int device_frequency_ = 0;
  Uint16 device_format_ = 0;
  int device_channels_ = 0;
  int mixer_channels_ = 0;                // channels allocated in SDL_mixer
  std::vector<AudioSource*> channels_;    // channel -> source, null when free
  std::vector<AudioSource*> unprepared_;  // joined since the last frame; their clips are made then
  std::vector<AudioSource*> waiting_;     // played before their samples were ready (device only)
  std::map<std::string, const SoundBank::Clip*> synthesised_;
  std::map<std::pair<std::string, int>, std::unique_ptr<AudioClipData>> clips_;  // (name, pitch in 1/1000)
  std::set<std::string> failed_;
};

}  // namespace emberfall
