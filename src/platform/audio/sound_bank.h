#pragma once
// The synthesised sounds of the whole program, shared by every world: a description is read and
// checked on the thread that asks for it (quick, so errors come at once and in order), and
// rendered once on a worker thread (the slow part: the theme takes tens of milliseconds), so
// that neither a scene load nor a first frame waits for it. A clip's length is known before it
// is rendered, so game logic never waits for samples; only what needs them (the sound device)
// does, or asks whether they are ready yet.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/sound_synth.h"

namespace emberfall {

class SoundBank {
 public:
  /// One description's clip, mono at kSynthSampleRate. Lives as long as the program.
  class Clip {
   public:
    /// The length in samples, known before the samples are rendered.
    size_t sample_count() const { return plan_.samples; }
    /// True once the samples are rendered (never blocks).
    bool ready() const;
    /// Renders the samples on this thread when nobody has started on them and they are at most
    /// `max_samples` long (a short effect costs well under a millisecond); true when they are
    /// ready afterwards. Never waits for the worker.
    bool RenderIfShort(size_t max_samples) const;
    /// The samples, rendered on this thread when the worker has not taken them up yet, else
    /// waited for. Exactly sample_count() of them.
    const std::vector<int16_t>& samples() const;

   private:
    friend class SoundBank;
    enum class State { Planned, Queued, Rendering, Ready };
    SoundBank* bank_ = nullptr;
    mutable SoundPlan plan_;                // its data is dropped once rendered
    mutable State state_ = State::Planned;  // guarded by the bank's mutex
    mutable std::vector<int16_t> samples_;  // written once, before state_ becomes Ready
  };

  /// The program's bank.
  static SoundBank& Get();
  SoundBank() = default;
  /// Stops the worker (after the clip it is rendering).
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  /// The clip of the description file at `path`, read and checked now; the same text always
  /// gives the same clip. Null with the reason in *error ("<path>: line N: problem", or
  /// "<path>: cannot be read") when it cannot be made. Nothing is rendered yet.
  const Clip* Load(const std::string& path, std::string* error = nullptr);
  /// Queues the clip's rendering on the worker (started on first use); shorter clips first, so
  /// that the effects are ready before a long theme is.
  void Request(const Clip& clip);
  /// Reads every description (*.sfx) in `folder` and queues them all: at program start, before
  /// any scene asks for them. Unreadable or bad ones are left for Load to report.
  void Preload(const std::string& folder);

  /// Clips rendered so far, by the worker and on callers' threads.
  int rendered() const;

 private:
  const Clip* Add(const std::string& text, std::string* error);
  void Work();
  /// Renders a clip that the caller moved to Rendering, then marks it Ready.
  void RenderHere(const Clip& clip, std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  mutable std::condition_variable done_;  // a clip became Ready
  std::condition_variable queued_;        // work for the worker, or stop
  std::unordered_map<std::string, std::unique_ptr<Clip>> by_text_;
  std::vector<const Clip*> queue_;
  std::vector<std::string> preload_;  // description files for the worker to read and queue
  int rendered_ = 0;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace emberfall
