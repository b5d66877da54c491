#include "platform/io/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace emberfall {
namespace {

FileFaultHook& FaultHook() {
  static FileFaultHook hook;
  return hook;
}

/// The errno the fault seam injects for `operation` on `path`, or 0. Also sets errno to it.
int Injected(FileOperation operation, const std::string& path) {
  const FileFaultHook& hook = FaultHook();
  if (!hook) return 0;
  const int err = hook(operation, path);
  if (err != 0) errno = err;
  return err;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

std::string Reason(const char* action, const std::string& path, int err) {
  return std::string(action) + " " + path + ": " + std::strerror(err);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& path, std::span<const uint8_t> bytes, int* err) {
  if (const int injected = Injected(FileOperation::Write, path)) {
    *err = injected;
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      *err = errno;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

// Makes a rename inside `folder` durable. Some file systems cannot sync a folder and say so with
// EINVAL or ENOTSUP; there is nothing more to do on those, so that is not a failure.
bool SyncFolder(const std::string& folder, std::string* error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Reason("cannot open folder", folder, errno));
    return false;
  }
  bool ok = true;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    SetError(error, Reason("cannot sync folder", folder, errno));
    ok = false;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  // Unique per process and per call, so that two writers (even two threads) never share a temporary.
  static std::atomic<unsigned> counter{0};
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = Injected(FileOperation::Create, temp) ? -1 : ::open(temp.c_str(), kCreate, 0666);
  if (fd < 0 && errno == EEXIST) {
    // Left by a killed process that had our pid (pids repeat across boots, and in containers almost
    // always): no live process can own a name with our pid and count, so it is ours to replace.
    ::unlink(temp.c_str());
    fd = ::open(temp.c_str(), kCreate, 0666);
  }
  if (fd < 0) {
    SetError(error, Reason("cannot create", temp, errno));
    return false;
  }
  int err = 0;
  const char* failed = nullptr;
  if (!WriteAll(fd, temp, bytes, &err)) {
    failed = "cannot write";
  } else if (Injected(FileOperation::Sync, temp) || ::fsync(fd) != 0) {
    err = errno;
    failed = "cannot sync";
  }
  // close() can report a deferred write error (e.g. on network file systems).
  if (::close(fd) != 0 && failed == nullptr) {
    err = errno;
    failed = "cannot close";
  }
  if (failed == nullptr &&
      (Injected(FileOperation::Rename, path) || ::rename(temp.c_str(), path.c_str()) != 0)) {
    err = errno;
    SetError(error, "cannot rename " + temp + " to " + path + ": " + std::strerror(err));
    ::unlink(temp.c_str());
    return false;
  }
  if (failed != nullptr) {
    SetError(error, Reason(failed, temp, err));
    ::unlink(temp.c_str());
    return false;
  }
  std::string warning;
  if (!SyncFolder(FolderOf(path), &warning)) {
    SetError(error, "saved " + path + " but " + warning);
  } else {
    SetError(error, "");
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes,
                                                  std::string* error, ReadFailure* failure) {
  auto fail = [&](ReadFailure why, std::string text) -> std::optional<std::vector<uint8_t>> {
    SetError(error, std::move(text));
    if (failure != nullptr) *failure = why;
    return std::nullopt;
  };
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
  const int fd =
      Injected(FileOperation::Open, path) ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return fail(err == ENOENT || err == ENOTDIR ? ReadFailure::Missing : ReadFailure::Io,
                Reason("cannot open", path, err));
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(ReadFailure::Io, Reason("cannot inspect", path, err));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(ReadFailure::NotRegular, path + " is not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::vector<uint8_t> bytes;
  // The size is a hint only: the file may change while it is read. Read one byte past the limit to
  // tell "exactly maxBytes" from "more".
  const size_t hint = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  bytes.reserve(hint < maxBytes ? hint + 1 : maxBytes + 1);
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = Injected(FileOperation::Read, path) ? -1 : ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(ReadFailure::Io, Reason("cannot read", path, err));
    }
    if (got == 0) break;
    if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
      ::close(fd);
      return fail(ReadFailure::TooLarge, path + " is larger than " + std::to_string(maxBytes) + " bytes");
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  if (failure != nullptr) *failure = ReadFailure::None;
  return bytes;
}

bool FileExists(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

bool RenameReplacing(const std::string& from, const std::string& to, std::string* error) {
  if (Injected(FileOperation::Rename, to) || ::rename(from.c_str(), to.c_str()) != 0) {
    SetError(error, "cannot rename " + from + " to " + to + ": " + std::strerror(errno));
    return false;
  }
  SetError(error, "");
  SyncFolder(FolderOf(to), nullptr);  // best effort: the rename itself has happened
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error, bool* taken) {
  if (taken != nullptr) *taken = false;
  int result = Injected(FileOperation::Rename, to)
                   ? -1
                   : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    // A file system without the no-replace rename: a hard link fails when `to` exists.
    result = ::link(from.c_str(), to.c_str());
    if (result == 0) {
      ::unlink(from.c_str());
    } else if (errno != EEXIST) {
      // Nor hard links (e.g. FAT): look first. Only a racing writer of the same name could slip in.
      struct stat info;
      if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
      } else {
        result = ::rename(from.c_str(), to.c_str());
      }
    }
  }
  if (result != 0) {
    const int err = errno;
    if (taken != nullptr) *taken = err == EEXIST;
    SetError(error, "cannot rename " + from + " to " + to + ": " + std::strerror(err));
    return false;
  }
  SetError(error, "");
  SyncFolder(FolderOf(to), nullptr);  // best effort: the rename itself has happened
  return true;
}

int RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // Exactly "<pid>-<n>" after the prefix, both decimal: nothing else is ours.
    unsigned long long pid = 0, n = 0;
    int used = 0;
    if (std::sscanf(name.c_str() + prefix.size(), "%llu-%llu%n", &pid, &n, &used) != 2 ||
        prefix.size() + static_cast<size_t>(used) != name.size() ||
        name.find_first_not_of("0123456789-", prefix.size()) != std::string::npos)
      continue;
    const std::string full = folder + "/" + name;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const bool ours = pid == static_cast<unsigned long long>(::getpid());
    const bool gone = pid > 0 && pid <= static_cast<unsigned long long>(INT32_MAX) &&
                      ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    const bool old = now - info.st_mtime > 60;
    if ((ours || gone || old) && ::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

void SetFileFaultHook(FileFaultHook hook) { FaultHook() = std::move(hook); }

}  // namespace emberfall
