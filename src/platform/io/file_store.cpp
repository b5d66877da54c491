#include "platform/io/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace emberfall {
namespace {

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

bool WriteAll(int fd, std::span<const uint8_t> bytes, int* err) {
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
  int fd = ::open(temp.c_str(), kCreate, 0666);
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
  if (!WriteAll(fd, bytes, &err)) {
    failed = "cannot write";
  } else if (::fsync(fd) != 0) {
    err = errno;
    failed = "cannot sync";
  }
  // close() can report a deferred write error (e.g. on network file systems).
  if (::close(fd) != 0 && failed == nullptr) {
    err = errno;
    failed = "cannot close";
  }
  if (failed == nullptr && ::rename(temp.c_str(), path.c_str()) != 0) {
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
                                                  std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, Reason("cannot open", path, errno));
    return std::nullopt;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    SetError(error, Reason("cannot inspect", path, errno));
    ::close(fd);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    SetError(error, path + " is not a regular file");
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // The size is a hint only: the file may change while it is read. Read one byte past the limit to
  // tell "exactly maxBytes" from "more".
  const size_t hint = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  bytes.reserve(hint < maxBytes ? hint + 1 : maxBytes + 1);
  uint8_t chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetError(error, Reason("cannot read", path, errno));
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    if (static_cast<size_t>(got) > maxBytes - bytes.size()) {
      SetError(error, path + " is larger than " + std::to_string(maxBytes) + " bytes");
      ::close(fd);
      return std::nullopt;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

bool FileExists(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

bool RenameReplacing(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    SetError(error, "cannot rename " + from + " to " + to + ": " + std::strerror(errno));
    return false;
  }
  SetError(error, "");
  SyncFolder(FolderOf(to), nullptr);  // best effort: the rename itself has happened
  return true;
}

}  // namespace emberfall
