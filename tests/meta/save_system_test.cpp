#include "meta/save_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "meta/save_file_format.h"
#include "nrbf_builder.h"
#include "platform/io/file_store.h"

namespace emberfall {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "emberfall-save-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<uint8_t> FileBytes(const std::string& path) {
  return ReadWholeFile(path, 1 << 20).value_or(std::vector<uint8_t>{});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

PlayerData Sample() {
  PlayerData data = NewPlayerData(4321, 17);
  data.dquantityShop = {0, 1, 1, 0};
  data.dquantityUpdate = {0, 5, 4, 0, -3, 2, INT32_MIN};
  return data;
}

TEST(SaveSystemTest, PathIsTheFolderFollowedBySlashEmberfallFun) {
  EXPECT_EQ(SaveFilePath("/home/p/.local/share/Emberfall"), "/home/p/.local/share/Emberfall/Emberfall.fun");
  EXPECT_EQ(SaveFilePath(""), "/Emberfall.fun");
}

TEST(SaveSystemTest, MissingFileIsReportedWithTheSpecsLogText) {
  TempFolder folder;
  EXPECT_FALSE(SaveFileExists(folder.path()));
  const LoadResult result = LoadPlayerData(folder.path());
  EXPECT_EQ(result.status, LoadStatus::Missing);
  EXPECT_EQ(result.message, "Save file not found in " + folder.path() + "/Emberfall.fun");
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST(SaveSystemTest, SaveThenLoadGivesTheDataBack) {
  TempFolder folder;
  std::string error = "stale";
  ASSERT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(SaveFileExists(folder.path()));
  EXPECT_EQ(FileBytes(SaveFilePath(folder.path())), EncodePlayerData(Sample()));
  const LoadResult result = LoadPlayerData(folder.path());
  EXPECT_EQ(result.status, LoadStatus::Ok);
  EXPECT_EQ(result.data, Sample());
  EXPECT_EQ(result.message, "");
  // A second save replaces the first whole and leaves nothing else behind.
  ASSERT_TRUE(SavePlayerData(folder.path(), NewPlayerData(1, 2), &error)) << error;
  EXPECT_EQ(LoadPlayerData(folder.path()).data, NewPlayerData(1, 2));
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"Emberfall.fun"});
}

TEST(SaveSystemTest, FilesOfOtherWritersLoad) {
  TempFolder folder;
  for (const auto& [name, bytes] : nrbf_test::AcceptedShapes(Sample())) {
    WriteBytes(SaveFilePath(folder.path()), bytes);
    const LoadResult result = LoadPlayerData(folder.path());
    EXPECT_EQ(result.status, LoadStatus::Ok) << name;
    EXPECT_EQ(result.data, Sample()) << name;
  }
}

TEST(SaveSystemTest, DamagedFileIsKeptAsideAndNamed) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  const std::vector<uint8_t> full = EncodePlayerData(Sample());
  const std::vector<uint8_t> half(full.begin(), full.begin() + full.size() / 2);
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  WriteBytes(path + ".damaged", older);
  for (const std::vector<uint8_t>& damaged :
       {half, std::vector<uint8_t>{}, std::vector<uint8_t>(100, 0xAB)}) {
    WriteBytes(path, damaged);
    const LoadResult result = LoadPlayerData(folder.path());
    EXPECT_EQ(result.status, LoadStatus::Damaged);
    EXPECT_EQ(result.message, "Save file " + path +
                                  " is damaged (not a PlayerData object graph); kept aside as " + path +
                                  ".damaged");
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(FileBytes(path + ".damaged"), damaged);  // the older one is replaced
    // Now the file is gone: the next load says so, and a save starts clean.
    EXPECT_EQ(LoadPlayerData(folder.path()).status, LoadStatus::Missing);
  }
  std::string error;
  ASSERT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
  EXPECT_EQ(LoadPlayerData(folder.path()).data, Sample());
}

TEST(SaveSystemTest, UnreadableOrOversizedFileIsDamaged) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  // A file larger than any save: refused without decoding.
  std::vector<uint8_t> big = EncodePlayerData(Sample(), std::string(kMaxSaveFileBytes, 'x'));
  ASSERT_TRUE(DecodePlayerData(big).has_value());
  WriteBytes(path, big);
  LoadResult result = LoadPlayerData(folder.path());
  EXPECT_EQ(result.status, LoadStatus::Damaged);
  EXPECT_NE(result.message.find("larger than"), std::string::npos) << result.message;
  EXPECT_EQ(FileBytes(path + ".damaged").size(), big.size());
  // A folder where the file should be: kept aside too, so saving works again.
  fs::remove(path + ".damaged");
  fs::create_directory(path);
  result = LoadPlayerData(folder.path());
  EXPECT_EQ(result.status, LoadStatus::Damaged);
  EXPECT_NE(result.message.find(path + ".damaged"), std::string::npos) << result.message;
  std::string error;
  EXPECT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
}

TEST(SaveSystemTest, SaveIntoAMissingFolderFailsWithTheReason) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(SavePlayerData(folder.path() + "/nope", Sample(), &error));
  EXPECT_NE(error.find(folder.path() + "/nope/Emberfall.fun"), std::string::npos) << error;
}

// The content a child saves as its k-th save: every field derived from k, so that any mix of two
// saves, or a cut-off one, is told apart from a whole save.
PlayerData Generation(int32_t k) {
  PlayerData data;
  data.dcoins = k;
  data.dhighScoreKill = -k;
  data.dquantityShop = {0, k & 1, (k >> 1) & 1, k * 3};
  data.dquantityUpdate = {0, k % 6, k % 5, k % 4, k % 3, k % 2, k ^ 0x5A5A5A5A};
  if (k % 3 == 0) data.dquantityUpdate.resize(static_cast<size_t>(7 + k % 50), k);  // vary the file size
  return data;
}

// A child saves in a loop and is killed at random moments, 200 times: the file is always the last
// save that the previous round left, or one of this round's, and never anything else.
TEST(SaveSystemTest, KilledWhileSavingLeavesTheOldOrTheNewFile) {
  TempFolder folder;
  std::string error;
  // Kill delays scale with how long a save takes here (fsync costs differ a lot between disks), so
  // that kills land before, inside and after whole saves on any machine.
  std::vector<int64_t> micros;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SavePlayerData(folder.path(), Generation(0), &error)) << error;
    micros.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  const int64_t saveMicros = micros[2];  // the median
  const auto maxDelayMicros = static_cast<uint32_t>(2000 + 4 * saveMicros);
  std::mt19937 random(7);
  int32_t last = 0;
  int32_t next = 1;
  int changes = 0;
  for (int round = 0; round < 200; ++round) {
    const int32_t first = next;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Only our own calls here, then _exit: no test framework, no exceptions, no atexit handlers.
      for (int32_t k = first; k < first + 100000; ++k) {
        if (!SavePlayerData(folder.path(), Generation(k), nullptr)) ::_exit(2);
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(random() % maxDelayMicros));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "round " << round << " status " << status;

    const auto bytes = ReadWholeFile(SaveFilePath(folder.path()), kMaxSaveFileBytes);
    ASSERT_TRUE(bytes.has_value()) << "round " << round;
    const std::optional<PlayerData> data = DecodePlayerData(*bytes);
    ASSERT_TRUE(data.has_value()) << "round " << round << ": the file is broken";
    const int32_t k = data->dcoins;
    ASSERT_TRUE(k == last || (k >= first && k < first + 100000)) << "round " << round << ": " << k;
    ASSERT_EQ(*data, Generation(k)) << "round " << round;
    ASSERT_EQ(*bytes, EncodePlayerData(Generation(k))) << "round " << round;
    if (k != last) ++changes;
    last = k;
    next = first + 100000;  // keep the generations of each round apart
  }
  // Some rounds got a save through, and some temporaries show kills in the middle of a write.
  EXPECT_GT(changes, 20);
  int leftovers = 0;
  for (const std::string& name : Entries(folder.path())) {
    if (name == "Emberfall.fun") continue;
    EXPECT_EQ(name.rfind("Emberfall.fun.tmp-", 0), 0u) << name;
    ++leftovers;
  }
  RecordProperty("save_micros", static_cast<int>(saveMicros));
  RecordProperty("changes", changes);
  RecordProperty("temporaries_left_by_kills", leftovers);
}

}  // namespace
}  // namespace emberfall
