// Developer tool: renders sound descriptions to WAV files for listening.
// Built by CMake as render_sounds (build/NAME/tools/render_sounds).
// Use:   render_sounds OUT_DIR data/sounds/*.sfx
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/sound_synth.h"

namespace {

// Emits the low `bytes` bytes, least significant first as RIFF needs, whatever the host's byte
// order: 0x1234 in 2 bytes goes out as 34, 12.
void Put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const emberfall::SynthClip& clip) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * 2);
  // The RIFF size leaves out its own 8-byte header: 36 is "WAVE" (4), the format chunk (24) and
  // the data header (8), so 100 samples give 236.
  out.write("RIFF", 4), Put(out, 36 + dataBytes, 4), out.write("WAVEfmt ", 8);
  // A 16-byte format chunk: PCM, one channel, then rate, bytes per second, bytes per frame and
  // bits per sample.
  Put(out, 16, 4), Put(out, 1, 2), Put(out, 1, 2), Put(out, clip.sampleRate, 4);
  Put(out, clip.sampleRate * 2, 4), Put(out, 2, 2), Put(out, 16, 2);
  out.write("data", 4), Put(out, dataBytes, 4);
  for (int16_t s : clip.samples) Put(out, static_cast<uint16_t>(s), 2);
  // A failed open stays set through the writes above, so this one test reports it.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR FILE.sfx...\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    std::string error;
    const auto clip = emberfall::SynthesizeSoundFile(argv[i], &error);
    const std::string wav =
        (std::filesystem::path(argv[1]) / std::filesystem::path(argv[i]).stem()).string() + ".wav";
    // The order matters: `clip` is dereferenced only once synthesis has succeeded.
    if (!clip || !WriteWav(wav, *clip)) {
      std::fprintf(stderr, "%s\n", clip ? ("cannot write " + wav).c_str() : error.c_str());
      ++failures;
      continue;
    }
    std::printf("%s: %.3f s\n", wav.c_str(), static_cast<double>(clip->samples.size()) / clip->sampleRate);
  }
  return failures == 0 ? 0 : 1;
}
