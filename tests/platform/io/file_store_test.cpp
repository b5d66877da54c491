/*
 * Checks the file functions against a real temporary folder: whole-file writes that go through a
 * temporary file and a rename, reads with a size limit, and renames with and without replacing.
 * The common pattern is to put a known file in place, make one step fail, and then check that the
 * old bytes are intact and no temporary is left. Failures come from the file system itself, from a
 * process limit, or from a hook that supplies an errno value. Tests that need their own limits,
 * process id or timeout run the call in a forked child, which reports through its exit code.
 */
#include "platform/io/file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace emberfall {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Owns a folder with a unique name and removes it with its contents at the end of the scope, also
// when an ASSERT leaves the test early.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp needs the six X characters at the end and overwrites them in place, so it gets the
    // string's own buffer. The path is kept only if the folder was made.
    std::string pattern = (fs::temp_directory_path() / "emberfall-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // Errors go into a code that is dropped, because an exception leaving a destructor would end the
  // test program.
  ~TempFolder() {
    std::error_code ignored;
    if (path_.empty()) return;
    // A test may have taken away the write permission and stopped before giving it back. Without
    // it the files inside could not be deleted.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  // Joins with a slash. Since / binds tighter than +, an expression such as "cannot rename " +
  // folder / "a" builds the path first and needs no brackets.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes directly, without the functions under test, so that a fixture file does not depend on
// them. The stream closes when the function returns, so the bytes can be read right after.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Sorted because a directory is listed in no particular order. Comparing the full list with the
// expected names is how the tests find a forgotten temporary.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The new content is longer than the old and holds a zero byte and 0xFF, so treating it as text or
// stopping at a zero would show.
const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', 0, 1, 2, 0xFF};

TEST(FileStoreTest, WriteCreatesAndReplacesWholeFiles) {
  TempFolder folder;
  const std::string path = folder / "save.bin";
  // Starts with text in it, to show that a successful write clears the message.
  std::string error = "stale";
  ASSERT_TRUE(WriteFileAtomically(path, kOld, &error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(ReadWholeFile(path, 100), kOld);
  ASSERT_TRUE(WriteFileAtomically(path, kNew, &error)) << error;
  EXPECT_EQ(ReadWholeFile(path, 100), kNew);
  // Empty content is a valid file and reads back as an empty vector, not as a failure. The null
  // pointer shows that the message is optional.
  ASSERT_TRUE(WriteFileAtomically(path, {}, nullptr));
  EXPECT_EQ(ReadWholeFile(path, 100), Bytes{});
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"save.bin"});
}

TEST(FileStoreTest, WriteIntoAMissingFolderFails) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(folder / "missing/save.bin", kNew, &error));
  // The message names the temporary, not the target, since creating that is the step that fails.
  EXPECT_NE(error.find(folder / "missing/save.bin.tmp-"), std::string::npos) << error;
  EXPECT_TRUE(Entries(folder.path()).empty());
}

// A file cannot be renamed over a directory, so this fails at the last step, after the temporary
// has been fully written. The temporary must then be removed.
TEST(FileStoreTest, WriteOverAFolderFailsAndLeavesItAlone) {
  TempFolder folder;
  const std::string path = folder / "save.bin";
  fs::create_directory(path);
  WriteBytes(path + "/inside", kOld);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, kNew, &error));
  EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(ReadWholeFile(path + "/inside", 100), kOld);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"save.bin"});  // no temporary left
}

TEST(FileStoreTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
  // Permission bits do not hold root back, so the write would succeed and the test would fail for
  // no fault of the code.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
  TempFolder folder;
  const std::string path = folder / "save.bin";
  ASSERT_TRUE(WriteFileAtomically(path, kOld, nullptr));
  // 0500 lets the owner list and enter the folder but not create anything in it, so the write
  // stops before a temporary exists.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0500), 0);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, kNew, &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0700), 0);
  EXPECT_EQ(ReadWholeFile(path, 100), kOld);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"save.bin"});
}

// The write itself fails half-way (the file size limit stands in for a full disk). Done in a child,
// whose limit does not touch this process; it reports by exit code.
TEST(FileStoreTest, FailedWriteRemovesTheTemporaryAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "save.bin";
  ASSERT_TRUE(WriteFileAtomically(path, kOld, nullptr));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must leave through _exit. A normal return would run the folder's destructor and
  // delete the files the parent is about to check.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of being killed
    // Ten bytes for both the soft and the hard limit. Of the 1000 bytes written below, at most ten
    // fit, so the failure comes after the temporary has been created and perhaps partly filled.
    const rlimit limit = {10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool ok = WriteFileAtomically(path, Bytes(1000, 'x'), &error);
    ::_exit(!ok && error.find("cannot write") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WIFEXITED comes first because the exit code means something only if the child ended by itself
  // and not by a signal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadWholeFile(path, 100), kOld);
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"save.bin"});
}

// pids repeat (after a reboot, and in containers nearly always), so a temporary left by a killed
// process may carry the very name this one picks; it must not block saving.
TEST(FileStoreTest, StaleTemporaryWithOurNameIsReplaced) {
  TempFolder folder;
  const std::string path = folder / "save.bin";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The names hold the process id, so the same process has to create the stale files and then
  // save; the parent's id would give other names.
  if (child == 0) {
    // The counter part of the name is below 1000 in this test program; occupy all those names.
    for (int n = 0; n < 1000; ++n) {
      // The name is the target, then .tmp-, the process id, a dash and a counter. If the format
      // changes in the code under test, these files no longer collide and the test passes without
      // testing anything.
      WriteBytes(path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n), kOld);
    }
    const bool ok = WriteFileAtomically(path, kNew, nullptr);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The folder's entries are not compared here, since the stale files with the other counter
  // values are still in it.
  EXPECT_EQ(ReadWholeFile(path, 100), kNew);
}

TEST(FileStoreTest, ReadWholeFileHonoursTheLimit) {
  TempFolder folder;
  const std::string path = folder / "f";
  Bytes bytes(10000);
  // The bytes follow i * 7 modulo 256, so neighbours differ and a shifted or dropped piece shows:
  // index 37 gives 259, stored as 3.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  WriteBytes(path, bytes);
  EXPECT_EQ(ReadWholeFile(path, 10000), bytes);
  // The largest possible limit must work as "no limit". Adding one to it would wrap round to 0.
  EXPECT_EQ(ReadWholeFile(path, SIZE_MAX), bytes);
  std::string error;
  // The limit is inclusive: 10000 bytes pass at 10000 and fail at 9999. An oversized file gives no
  // value at all rather than its first part.
  EXPECT_EQ(ReadWholeFile(path, 9999, &error), std::nullopt);
  EXPECT_EQ(error, path + " is larger than 9999 bytes");
  WriteBytes(path, {});
  // An empty file fits even a limit of zero.
  EXPECT_EQ(ReadWholeFile(path, 0), Bytes{});
}

TEST(FileStoreTest, ReadWholeFileFailsOnMissingFilesAndFolders) {
  TempFolder folder;
  std::string error;
  EXPECT_EQ(ReadWholeFile(folder / "none", 100, &error), std::nullopt);
  EXPECT_NE(error.find(folder / "none"), std::string::npos) << error;
  // Opening a folder for reading can succeed on POSIX systems, so the kind of file has to be
  // checked for this message to appear.
  EXPECT_EQ(ReadWholeFile(folder.path(), 100, &error), std::nullopt);
  EXPECT_EQ(error, folder.path() + " is not a regular file");
}

// A folder counts as existing too. A path that runs through a plain file is reported as absent,
// just like a missing name.
TEST(FileStoreTest, FileExists) {
  TempFolder folder;
  WriteBytes(folder / "f", kOld);
  EXPECT_TRUE(FileExists(folder / "f"));
  EXPECT_TRUE(FileExists(folder.path()));
  EXPECT_FALSE(FileExists(folder / "none"));
  EXPECT_FALSE(FileExists(folder / "f/under-a-file"));
}

TEST(FileStoreTest, RenameReplacing) {
  TempFolder folder;
  WriteBytes(folder / "a", kNew);
  WriteBytes(folder / "b", kOld);
  std::string error;
  EXPECT_TRUE(RenameReplacing(folder / "a", folder / "b", &error)) << error;
  EXPECT_EQ(ReadWholeFile(folder / "b", 100), kNew);
  EXPECT_FALSE(FileExists(folder / "a"));
  // The first rename moved the source away, so the same call now fails, and the target must keep
  // what it got from the first.
  EXPECT_FALSE(RenameReplacing(folder / "a", folder / "b", &error));
  EXPECT_NE(error.find("cannot rename " + folder / "a"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(folder / "b", 100), kNew);
}

// Every way a read can fail, told apart: callers treat damage (too large) and I/O errors (no
// permission, not a regular file) differently. A FIFO answers at once (the child's alarm ends a hang).
TEST(FileStoreTest, ReadWholeFileSaysWhyItFailed) {
  TempFolder folder;
  WriteBytes(folder / "file", kNew);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder / "dir");
  const std::string denied = folder / "denied";
  WriteBytes(denied, kOld);
  // The hook returns an errno value to make an operation fail, or 0 to let it go on. Unlike
  // permission bits, this also works when the tests run as root. It is set before the fork so that
  // the child inherits it.
  SetFileFaultHook([&](FileOperation operation, const std::string& path) {
    return operation == FileOperation::Open && path == denied ? EACCES : 0;
  });
  struct Case {
    std::string path;
    size_t limit;
    ReadFailure failure;
    std::string error;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {folder / "file",         100, ReadFailure::None,       ""},
      {folder / "none",         100, ReadFailure::Missing,    "cannot open " + folder / "none" + ": No such file or directory"},
      {folder / "file/below",   100, ReadFailure::Missing,    "cannot open " + folder / "file/below" + ": Not a directory"},
      {folder / "file",         3,   ReadFailure::TooLarge,   folder / "file" + " is larger than 3 bytes"},
      {folder / "dir",          100, ReadFailure::NotRegular, folder / "dir" + " is not a regular file"},
      {folder / "fifo",         100, ReadFailure::NotRegular, folder / "fifo" + " is not a regular file"},
      {"/dev/null",             100, ReadFailure::NotRegular, "/dev/null is not a regular file"},
      {denied,                  100, ReadFailure::Io,         "cannot open " + denied + ": Permission denied"},
  };
  // clang-format on
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(5);
    // One bit per case, so the parent can name the cases that failed: if only case 3 is wrong, the
    // exit code is 8. An exit code carries eight bits, which the eight cases fill; a ninth would
    // be lost.
    int wrong = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
      // Both outputs start with leftover values, so a successful read that did not set the failure
      // to None would be noticed.
      std::string error = "stale";
      ReadFailure failure = ReadFailure::Missing;
      const auto bytes = ReadWholeFile(cases[i].path, cases[i].limit, &error, &failure);
      // Three things must agree: the reason, whether there is a value, and the message. An empty
      // expected message means that it is not compared.
      const bool ok = failure == cases[i].failure &&
                      bytes.has_value() == (cases[i].failure == ReadFailure::None) &&
                      (cases[i].error.empty() || error == cases[i].error);
      if (!ok) wrong |= 1 << i;
    }
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The hook refers to a local of this test, so it is removed before the assertions that follow
  // can end the test early.
  SetFileFaultHook({});
  // A read that hangs on the FIFO is ended by the alarm's signal, which makes WIFEXITED false.
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed: " << status;
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_FALSE(WEXITSTATUS(status) & (1 << i)) << "case " << i << ": " << cases[i].path;
}

// Fails the save at each of four steps in turn. The later the step, the more there is to undo: at
// Rename the temporary is already complete.
TEST(FileStoreTest, AnInjectedWriteErrorFailsTheWriteAndKeepsTheOldFile) {
  TempFolder folder;
  const std::string path = folder / "save.bin";
  ASSERT_TRUE(WriteFileAtomically(path, kOld, nullptr));
  for (FileOperation operation :
       {FileOperation::Create, FileOperation::Write, FileOperation::Sync, FileOperation::Rename}) {
    // The operation is captured by value, so each round's hook keeps its own step. The other steps
    // get 0 and really run.
    SetFileFaultHook(
        [operation](FileOperation at, const std::string&) { return at == operation ? ENOSPC : 0; });
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(path, kNew, &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // Removed before the checks, so that they and the next round start without a fault.
    SetFileFaultHook({});
    EXPECT_EQ(ReadWholeFile(path, 100), kOld);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"save.bin"});
  }
}

TEST(FileStoreTest, RenameNoReplaceNeverReplaces) {
  TempFolder folder;
  WriteBytes(folder / "a", kNew);
  WriteBytes(folder / "b", kOld);
  std::string error;
  bool taken = false;
  // Both files exist, so the call must refuse and leave both as they were. The taken flag tells
  // the caller that the name is in use, as opposed to other failures, and that another name may
  // work.
  EXPECT_FALSE(RenameNoReplace(folder / "a", folder / "b", &error, &taken));
  EXPECT_TRUE(taken);
  EXPECT_NE(error.find("cannot rename " + folder / "a"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(folder / "a", 100), kNew);
  EXPECT_EQ(ReadWholeFile(folder / "b", 100), kOld);
  EXPECT_TRUE(RenameNoReplace(folder / "a", folder / "c", &error, &taken)) << error;
  // The flag was true from the call before, so this also shows that success resets it.
  EXPECT_FALSE(taken);
  EXPECT_EQ(ReadWholeFile(folder / "c", 100), kNew);
  EXPECT_FALSE(FileExists(folder / "a"));
  // The source has already become c and d is free, so the failure has nothing to do with the
  // target.
  EXPECT_FALSE(RenameNoReplace(folder / "a", folder / "d", &error, &taken));
  EXPECT_FALSE(taken) << "failed because there is nothing to rename";
}

}  // namespace
}  // namespace emberfall
