#include "platform/audio/audio_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/io/app_paths.h"

namespace emberfall {
namespace {

constexpr int kOutputRate = kSynthSampleRate;
constexpr float kMinPitch = 0.1f, kMaxPitch = 3.0f;
// A clip up to this long (2 s, a few milliseconds to render) is rendered when it is played,
// should the worker not have done it yet; a longer one starts late instead.
constexpr size_t kRenderOnPlaySamples = 2 * kOutputRate;

// SDL_mixer's device and channels are process-wide: only one system may own them.
bool g_device_taken = false;

// `in` read `speed` times faster (fewer samples for speed > 1), by linear interpolation.
std::vector<int16_t> Resample(const std::vector<int16_t>& in, double speed) {
  if (in.empty()) return {};
  const size_t count = std::max<size_t>(1, static_cast<size_t>(std::llround(in.size() / speed)));
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    const double at = i * speed;
    const size_t k = static_cast<size_t>(at);
    if (k + 1 >= in.size()) {
      out[i] = in[std::min(k, in.size() - 1)];
      continue;
    }
    const double f = at - k;
    out[i] = static_cast<int16_t>(std::lround(in[k] * (1 - f) + in[k + 1] * f));
  }
  return out;
}

}  // namespace

void RegisterAudioTypes(TypeRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

AudioSystem::AudioSystem(Output output) {
  if (output == Output::Device) device_open_ = OpenDevice();
}

AudioSystem::~AudioSystem() {
  for (AudioSource* source : channels_)
    if (source) source->system_ = nullptr, source->channel_ = -1, source->playing_clip_ = nullptr;
  if (audio_started_unused_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (!device_open_) return;
  Mix_HaltChannel(-1);
  for (auto& [key, clip] : clips_)
    if (clip->chunk) Mix_FreeChunk(clip->chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  g_device_taken = false;
}

bool AudioSystem::OpenDevice() {
  if (g_device_taken) {
    LogWarning("Audio: the sound device is already in use; this world plays silently");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogWarning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
    return false;
  }
  if (Mix_OpenAudio(kOutputRate, AUDIO_S16SYS, 2, 1024) != 0) {
    LogWarning(std::string("Audio: cannot open the sound device (") + Mix_GetError() + "); playing silently");
    audio_started_unused_ = true;
    return false;
  }
  // The device may have chosen another rate or channel count; clips are converted to it.
  Mix_QuerySpec(&device_frequency_, &device_format_, &device_channels_);
  mixer_channels_ = Mix_AllocateChannels(std::max(16, static_cast<int>(channels_.size())));
  g_device_taken = true;
  return true;
}

const std::vector<int16_t>& AudioClipData::samples() const {
  static const std::vector<int16_t> kNone;
  if (!source) return kNone;
  if (speed == 1000) return source->samples();
  // Pitch is playback speed: the same samples, read speed / 1000 times faster.
  if (resampled_.empty()) resampled_ = Resample(source->samples(), speed / 1000.0);
  return resampled_;
}

void AudioSystem::MakeChunk(AudioClipData& clip) {
  const std::vector<int16_t>& samples = clip.samples();
  if (samples.empty()) return;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kOutputRate, device_format_, device_channels_,
                        device_frequency_) < 0) {
    LogError(std::string("Audio: cannot convert clips for the sound device: ") + SDL_GetError());
    return;
  }
  cvt.len = static_cast<int>(samples.size() * sizeof(int16_t));
  clip.device_samples.resize(static_cast<size_t>(cvt.len) * cvt.len_mult);
  std::memcpy(clip.device_samples.data(), samples.data(), cvt.len);
  cvt.buf = clip.device_samples.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    LogError(std::string("Audio: cannot convert a clip for the sound device: ") + SDL_GetError());
    clip.device_samples.clear();
    return;
  }
  clip.device_samples.resize(cvt.needed ? cvt.len_cvt : cvt.len);
  // The chunk borrows device_samples, which lives as long as the clip.
  clip.chunk = Mix_QuickLoad_RAW(clip.device_samples.data(), static_cast<Uint32>(clip.device_samples.size()));
}

const AudioClipData* AudioSystem::Clip(const std::string& name, float pitch) {
  pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, kMinPitch, kMaxPitch);
  const std::pair<std::string, int> key{name, static_cast<int>(std::lround(pitch * 1000))};
  if (auto it = clips_.find(key); it != clips_.end()) return it->second.get();
  if (failed_.count(name)) return nullptr;

  auto source = synthesised_.find(name);
  if (source == synthesised_.end()) {
    std::string error;
    const SoundBank::Clip* made = SoundBank::Get().Load(GameDataPath() + "/sounds/" + name + ".sfx", &error);
    if (!made) {
      failed_.insert(name);
      LogError("Audio: clip " + name + " cannot be made: " + error);
      return nullptr;
    }
    source = synthesised_.emplace(name, made).first;
  }

  auto clip = std::make_unique<AudioClipData>();
  clip->source = source->second;
  clip->speed = key.second;
  // As many samples as Resample makes: the length is known before anything is rendered.
  const size_t rendered = clip->source->sample_count();
  clip->sample_count =
      key.second == 1000
          ? rendered
          : std::max<size_t>(1, static_cast<size_t>(std::llround(rendered / (key.second / 1000.0))));
  clip->seconds = double(clip->sample_count) / kOutputRate;
  // Only the device needs the samples: headless runs never render them.
  if (device_open_) SoundBank::Get().Request(*clip->source);
  return (clips_[key] = std::move(clip)).get();
}

int AudioSystem::voice_count() const {
  return static_cast<int>(std::count_if(channels_.begin(), channels_.end(),
                                        [](const AudioSource* s) { return s && s->playing_; }));
}

void AudioSystem::Attach(AudioSource& source) {
  if (source.channel_ >= 0) return;
  unprepared_.push_back(&source);
  auto free = std::find(channels_.begin(), channels_.end(), nullptr);
  const int channel = static_cast<int>(free - channels_.begin());
  if (free == channels_.end())
    channels_.push_back(&source);
  else
    *free = &source;
  // Grow the mixer's channels in steps, so that a catalogue of sources reallocates rarely.
  if (device_open_ && channel >= mixer_channels_)
    mixer_channels_ = Mix_AllocateChannels(std::max(channel + 1, mixer_channels_ * 2));
  source.channel_ = channel;
  source.system_ = this;
  source.applied_volume_ = -1;
}

void AudioSystem::Detach(AudioSource& source) {
  std::erase(unprepared_, &source);
  Halt(source);
  if (source.channel_ >= 0 && source.channel_ < channel_count()) channels_[source.channel_] = nullptr;
  source.channel_ = -1;
  source.system_ = nullptr;
}

void AudioSystem::Halt(AudioSource& source) {
  if (!waiting_.empty()) std::erase(waiting_, &source);
  if (device_open_ && source.channel_ >= 0) Mix_HaltChannel(source.channel_);
  source.playing_ = false;
  source.playing_clip_ = nullptr;
  source.position_ = 0;
}

namespace {
float Unit(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }
}  // namespace

void AudioSystem::set_group_volumes(float music, float effects) {
  music_volume_ = Unit(music);
  effects_volume_ = Unit(effects);
}

float AudioSystem::mixer_volume(const AudioSource& source) const {
  return Unit(source.volume) * (source.loop ? music_volume_ : effects_volume_);
}

void AudioSystem::ApplyVolume(AudioSource& source) {
  if (!device_open_ || source.channel_ < 0) return;
  const float volume = mixer_volume(source);
  const int mixer_volume = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
  if (mixer_volume == source.applied_volume_) return;
  Mix_Volume(source.channel_, mixer_volume);
  source.applied_volume_ = mixer_volume;
}

void AudioSystem::Start(AudioSource& source, long frame) {
  Halt(source);
  Attach(source);
  const AudioClipData* clip = source.clip ? Clip(source.clip.name, source.pitch) : nullptr;
  if (!clip) return;
  source.playing_clip_ = clip;
  source.playing_ = true;
  source.playing_loop_ = source.loop;
  source.position_ = 0;
  source.started_frame_ = frame;
  if (!device_open_) return;
  // A long clip whose samples the worker has not finished (the theme, played as its scene
  // loads) starts on the device when they are ready (FrameUpdate), a few frames late, rather
  // than this frame waiting for it; a short one is rendered now if need be.
  if (!PlayOnDevice(source, true)) waiting_.push_back(&source);
}

bool AudioSystem::PlayOnDevice(AudioSource& source, bool render_short) {
  auto* clip = const_cast<AudioClipData*>(source.playing_clip_);
  if (!clip->chunk) {
    if (!(render_short ? clip->source->RenderIfShort(kRenderOnPlaySamples) : clip->ready())) return false;
    MakeChunk(*clip);
    if (!clip->chunk) return true;  // cannot be converted (logged): nothing to wait for
  }
  ApplyVolume(source);
  Mix_PlayChannel(source.channel_, clip->chunk, source.playing_loop_ ? -1 : 0);
  return true;
}

void AudioSystem::FrameUpdate(World& world, float dt) {
  for (AudioSource* source : unprepared_)
    if (source->clip) Clip(source->clip.name, source->pitch);
  unprepared_.clear();
  // Halt takes a source off the list, so one that stopped meanwhile is not started late.
  std::erase_if(waiting_, [this](AudioSource* source) {
    return !source->playing_ || !source->playing_clip_ || PlayOnDevice(*source, false);
  });
  const GameClock& clock = world.clock();
  for (AudioSource* source : channels_) {
    if (!source || !source->playing_) continue;
    ApplyVolume(*source);
    // A clip started during this frame is heard from the next mix on: it has not advanced yet.
    if (source->started_frame_ == clock.frame_count) continue;
    const double length = source->playing_clip_->seconds;
    source->position_ += clock.unscaled_delta;
    if (source->position_ < length) continue;
    if (source->playing_loop_ && length > 0) {
      source->position_ = std::fmod(source->position_, length);
    } else {
      // The mixer ends the channel by itself; halting it here could clip the last buffer.
      source->playing_ = false;
      source->playing_clip_ = nullptr;
      source->position_ = 0;
    }
  }
}

}  // namespace emberfall
