#include "meta/save_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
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

std::vector<std::string> DamagedCopies(const std::string& folder) {
  std::vector<std::string> copies;
  for (const std::string& name : Entries(folder))
    if (name.rfind("Emberfall.fun.damaged-", 0) == 0) copies.push_back(folder + "/" + name);
  return copies;  // sorted by name, and so by time, then by the "-N" of the same second
}

TEST(SaveSystemTest, DamagedCopyIsNamedByTheTimeInUtc) {
  EXPECT_EQ(DamagedCopyPath("/p/Emberfall.fun", 0), "/p/Emberfall.fun.damaged-19700101-000000");
  EXPECT_EQ(DamagedCopyPath("/p/Emberfall.fun", 1798155557), "/p/Emberfall.fun.damaged-20261224-233917");
}

// Each damaged file gets a copy of its own: an earlier copy (even one of the same second, or one
// under the plain name older versions used) is never replaced.
TEST(SaveSystemTest, EveryDamagedFileIsKeptAsideInACopyOfItsOwn) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  const std::vector<uint8_t> full = EncodePlayerData(Sample());
  const std::vector<uint8_t> half(full.begin(), full.begin() + full.size() / 2);
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  WriteBytes(path + ".damaged", older);
  const std::vector<std::vector<uint8_t>> damaged = {half, {}, std::vector<uint8_t>(100, 0xAB)};
  for (size_t i = 0; i < damaged.size(); ++i) {
    WriteBytes(path, damaged[i]);
    const LoadResult result = LoadPlayerData(folder.path());
    EXPECT_EQ(result.status, LoadStatus::Damaged);
    const std::vector<std::string> copies = DamagedCopies(folder.path());
    ASSERT_EQ(copies.size(), i + 1);
    // The newest copy is the one the message names (the same second gives "-2", "-3", ...).
    std::string newest = copies.front();
    for (const std::string& c : copies)
      if (c.size() > newest.size() || (c.size() == newest.size() && c > newest)) newest = c;
    EXPECT_EQ(result.message,
              "Save file " + path + " is damaged (not a PlayerData object graph); kept aside as " + newest);
    EXPECT_EQ(FileBytes(newest), damaged[i]);
    EXPECT_FALSE(FileExists(path));
    // Now the file is gone: the next load says so, and a save starts clean.
    EXPECT_EQ(LoadPlayerData(folder.path()).status, LoadStatus::Missing);
  }
  EXPECT_EQ(FileBytes(path + ".damaged"), older);
  std::vector<std::vector<uint8_t>> kept;
  for (const std::string& c : DamagedCopies(folder.path())) kept.push_back(FileBytes(c));
  ASSERT_EQ(kept.size(), damaged.size());
  for (const std::vector<uint8_t>& bytes : damaged)
    EXPECT_EQ(std::count(kept.begin(), kept.end(), bytes), 1) << "every damaged file kept byte-exact";
  std::string error;
  ASSERT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
  EXPECT_EQ(LoadPlayerData(folder.path()).data, Sample());
}

TEST(SaveSystemTest, OversizedFileIsDamaged) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  // A file larger than any save: refused without decoding.
  std::vector<uint8_t> big = EncodePlayerData(Sample(), std::string(kMaxSaveFileBytes, 'x'));
  ASSERT_TRUE(DecodePlayerData(big).has_value());
  WriteBytes(path, big);
  LoadResult result = LoadPlayerData(folder.path());
  EXPECT_EQ(result.status, LoadStatus::Damaged);
  EXPECT_NE(result.message.find("larger than"), std::string::npos) << result.message;
  const std::vector<std::string> copies = DamagedCopies(folder.path());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(FileBytes(copies[0]).size(), big.size());
}

// A file that is there but cannot be read is not damage: it stays where it is, byte-exact, and no
// save writes over it, until it can be read again.
TEST(SaveSystemTest, AnUnreadableFileIsLeftInPlaceAndNotWrittenOver) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  std::string error;
  ASSERT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
  const std::vector<uint8_t> saved = FileBytes(path);
  struct Fault {
    const char* name;
    FileOperation operation;
    int err;
    const char* reason;
  };
  for (const Fault& f : {Fault{"permission denied", FileOperation::Open, EACCES, "Permission denied"},
                         Fault{"read error", FileOperation::Read, EIO, "Input/output error"}}) {
    SetFileFaultHook([&](FileOperation operation, const std::string& at) {
      return operation == f.operation && at == path ? f.err : 0;
    });
    const LoadResult result = LoadPlayerData(folder.path());
    EXPECT_EQ(result.status, LoadStatus::Unreadable) << f.name;
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(f.reason), std::string::npos) << result.message;
    EXPECT_FALSE(SavePlayerData(folder.path(), NewPlayerData(0, 0), &error)) << f.name;
    EXPECT_NE(error.find("not written over"), std::string::npos) << error;
    SetFileFaultHook({});
    EXPECT_EQ(FileBytes(path), saved) << f.name;
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"Emberfall.fun"}) << f.name;
    EXPECT_EQ(LoadPlayerData(folder.path()).data, Sample()) << f.name;
  }
}

// Really without permission: a child process that has given up root reads a file only root may read.
TEST(SaveSystemTest, AFileThePlayerMayNotReadIsLeftInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  std::string error;
  ASSERT_TRUE(SavePlayerData(folder.path(), Sample(), &error)) << error;
  const std::vector<uint8_t> saved = FileBytes(path);
  // The folder is open to all, so that keeping the file aside (the old mistake) would succeed.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const LoadResult result = LoadPlayerData(folder.path());
    if (result.status != LoadStatus::Unreadable) ::_exit(4);
    if (result.message.find("Permission denied") == std::string::npos) ::_exit(5);
    if (SavePlayerData(folder.path(), NewPlayerData(0, 0), nullptr)) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(FileBytes(path), saved);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"Emberfall.fun"});
}

// A folder or a FIFO in the file's place: an I/O error, not damage, and answered at once (a FIFO
// without a writer would block an ordinary open for ever). The child dies of its alarm if it hangs.
TEST(SaveSystemTest, AFolderOrAFifoInItsPlaceIsUnreadableAndDoesNotHang) {
  for (const char* kind : {"folder", "fifo"}) {
    TempFolder folder;
    const std::string path = SaveFilePath(folder.path());
    ASSERT_EQ(std::string(kind) == "folder" ? ::mkdir(path.c_str(), 0700) : ::mkfifo(path.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(5);
      const LoadResult result = LoadPlayerData(folder.path());
      if (result.status != LoadStatus::Unreadable) ::_exit(4);
      if (result.message.find("not a regular file") == std::string::npos) ::_exit(5);
      if (SavePlayerData(folder.path(), Sample(), nullptr)) ::_exit(6);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind << ": child status " << status;
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << kind;
    EXPECT_TRUE(std::string(kind) == "folder" ? S_ISDIR(info.st_mode) : S_ISFIFO(info.st_mode)) << kind;
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"Emberfall.fun"}) << kind;
  }
}

// Temporaries of saves killed part-way are cleared; those a live writer may still use are not, and
// nothing of another name is touched.
TEST(SaveSystemTest, StaleTemporariesAreRemoved) {
  TempFolder folder;
  const std::string path = SaveFilePath(folder.path());
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const pid_t live = ::getppid();  // the test's parent runs as long as the test
  const std::string tmp = path + ".tmp-";
  const std::vector<std::string> stale = {tmp + std::to_string(gone) + "-0",
                                          tmp + std::to_string(gone) + "-17",
                                          tmp + std::to_string(::getpid()) + "-3", tmp + "1-5"};
  const std::vector<std::string> kept = {tmp + std::to_string(live) + "-0", tmp + std::to_string(gone),
                                         tmp + std::to_string(gone) + "-1x", path + ".damaged",
                                         folder.path() + "/Other.fun.tmp-" + std::to_string(gone) + "-0"};
  for (const std::string& name : stale) WriteBytes(name, {1, 2, 3});
  for (const std::string& name : kept) WriteBytes(name, {1, 2, 3});
  // pid 1 is alive here, but this temporary is two hours old: no save takes that long.
  const struct timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (tmp + "1-5").c_str(), old, 0), 0);
  WriteBytes(path, EncodePlayerData(Sample()));

  EXPECT_EQ(RemoveStaleSaveTemporaries(folder.path()), static_cast<int>(stale.size()));
  for (const std::string& name : stale) EXPECT_FALSE(FileExists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(FileExists(name)) << name;
  EXPECT_EQ(LoadPlayerData(folder.path()).data, Sample());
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
  // Their writers are dead: the next start clears them all and keeps the save.
  EXPECT_EQ(RemoveStaleSaveTemporaries(folder.path()), leftovers);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"Emberfall.fun"});
  EXPECT_EQ(LoadPlayerData(folder.path()).data, Generation(last));
  RecordProperty("save_micros", static_cast<int>(saveMicros));
  RecordProperty("changes", changes);
  RecordProperty("temporaries_left_by_kills", leftovers);
}

}  // namespace
}  // namespace emberfall
