// libFuzzer target for the save file reader. Any input: DecodePlayerData must not crash,
// hang or over-allocate; whatever it accepts must survive EncodePlayerData and decode to the same data,
// and encoding must be canonical (encode(decode(encode(x))) == encode(x)).
//
// With EMBERFALL_SAVE_FUZZ_SEEDS=<folder> set, the binary instead writes a seed corpus of real files
// into that folder and exits (see run_save_fuzz.sh).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "meta/save_file_format.h"
#include "nrbf_builder.h"  // tests/meta: hand-built files in other writers' shapes

namespace {

using emberfall::PlayerData;

void WriteSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = folder + "/" + name + ".nrbf";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void WriteSeeds(const std::string& folder) {
  PlayerData sample = emberfall::NewPlayerData(1234, 56);
  sample.dquantityShop = {0, 1, 0, 1};
  sample.dquantityUpdate = {0, 5, 4, 3, 2, 1, 0};
  PlayerData extremes;
  extremes.dcoins = INT32_MIN;
  extremes.dhighScoreKill = INT32_MAX;
  extremes.dquantityShop = {-1, INT32_MAX, INT32_MIN, 0};
  extremes.dquantityUpdate = {0, -5, 5, INT32_MIN, 1, 2, 3, 4};
  WriteSeed(folder, "zeros", emberfall::EncodePlayerData(emberfall::NewPlayerData()));
  WriteSeed(folder, "sample", emberfall::EncodePlayerData(sample));
  WriteSeed(folder, "extremes", emberfall::EncodePlayerData(extremes));
  WriteSeed(folder, "empty_arrays", emberfall::EncodePlayerData(PlayerData{}));
  WriteSeed(folder, "other_writer_library", emberfall::EncodePlayerData(sample, "Other.Game.Data"));
  WriteSeed(folder, "long_library", emberfall::EncodePlayerData(sample, std::string(200, 'L')));
  for (const auto& shape : emberfall::nrbf_test::AcceptedShapes(sample))
    WriteSeed(folder, shape.name, shape.bytes);
  WriteSeed(folder, "nested", emberfall::nrbf_test::WithNestedArrays(sample, 8));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (const char* folder = std::getenv("EMBERFALL_SAVE_FUZZ_SEEDS")) {
    WriteSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<PlayerData> decoded = emberfall::DecodePlayerData({data, size});
  if (!decoded) return 0;
  const std::vector<uint8_t> encoded = emberfall::EncodePlayerData(*decoded);
  const std::optional<PlayerData> again = emberfall::DecodePlayerData(encoded);
  if (!again || !(*again == *decoded)) {
    std::fprintf(stderr, "re-encoded save data decodes differently: %s\n",
                 emberfall::ToString(*decoded).c_str());
    std::abort();
  }
  if (emberfall::EncodePlayerData(*again) != encoded) {
    std::fprintf(stderr, "encoding is not canonical\n");
    std::abort();
  }
  return 0;
}
