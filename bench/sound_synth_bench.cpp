// Load-time cost of the sound synthesiser: the whole catalogue of data/sounds, and the theme alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/sound_synth.h"

namespace {

// Collects the paths of the .sfx files before any timing starts, then times whole passes over that
// list, and separately one file on its own, so directory reading stays out of both figures.
std::vector<std::string> SoundFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(EMBERFALL_DATA_DIR) / "sounds")) {
    // extension() keeps the leading dot, and the comparison is case-sensitive.
    if (entry.path().extension() == ".sfx") files.push_back(entry.path().string());
  }
  return files;
}

void BM_SynthesizeAllSounds(benchmark::State& state) {
  const std::vector<std::string> files = SoundFiles();
  for (auto _ : state) {
    for (const std::string& file : files) benchmark::DoNotOptimize(emberfall::SynthesizeSoundFile(file));
  }
  // Each iteration covers the full list, so dividing its time by this count gives the mean per
  // sound; a count of 0 means empty passes were timed.
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_SynthesizeAllSounds)->Unit(benchmark::kMillisecond);

void BM_SynthesizeTheme(benchmark::State& state) {
  const std::string file = (std::filesystem::path(EMBERFALL_DATA_DIR) / "sounds" / "SoundTheme.sfx").string();
  for (auto _ : state) benchmark::DoNotOptimize(emberfall::SynthesizeSoundFile(file));
}
BENCHMARK(BM_SynthesizeTheme)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
