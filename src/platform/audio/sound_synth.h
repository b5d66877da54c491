// Sound synthesiser: renders the short text descriptions in data/sounds (*.sfx) to PCM at load time, so
// that no binary audio is kept. The description language is documented in data/sounds/README.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emberfall {

/// Sample rate of every synthesised clip, in Hz.
inline constexpr int kSynthSampleRate = 44100;

/// A rendered sound: mono, signed 16-bit samples at sampleRate.
struct SynthClip {
  int sampleRate = kSynthSampleRate;
  std::vector<int16_t> samples;  // mono
};

struct SoundPlanData;

/// A description read and checked, its length known: everything that can refuse a description
/// refuses it while planning (quick), so rendering (the slow part) always succeeds.
struct SoundPlan {
  /// The clip's length in samples at kSynthSampleRate (at least 1).
  size_t samples = 0;
  std::shared_ptr<const SoundPlanData> data;
};

/// Reads and checks a description as SynthesizeSound does, without rendering it.
std::optional<SoundPlan> PlanSound(std::string_view text, std::string* error = nullptr);
/// The samples of a planned sound: exactly plan.samples of them, the same SynthesizeSound gives.
/// Safe to call on any thread.
SynthClip RenderSound(const SoundPlan& plan);

/// Renders a sound description to PCM; the same text always gives the same samples. Bad content returns
/// nullopt and, when error is not null, sets it to "line N: problem". Never throws.
std::optional<SynthClip> SynthesizeSound(std::string_view text, std::string* error = nullptr);

/// Reads the description file at path and renders it as SynthesizeSound does; an error reads
/// "<path>: line N: problem", or "<path>: cannot be read".
std::optional<SynthClip> SynthesizeSoundFile(const std::string& path, std::string* error = nullptr);

}  // namespace emberfall
