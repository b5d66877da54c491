/*
 * Reads a whole regular file into a string, up to a size limit, and can test a path against the
 * same rules without opening it. Both entry points share one check of kind and size, so their
 * refusals read alike. The reader opens first, checks the open descriptor, then reads in chunks
 * and keeps enforcing the limit. On success `*error` is left as it was.
 */
#include "platform/io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace emberfall {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

/// Why a file of this kind and size is refused, or "" when it is accepted.
std::string Refusal(const struct stat& info, size_t max_bytes) {
  if (S_ISDIR(info.st_mode)) return "not a regular file (a folder)";
  if (S_ISFIFO(info.st_mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "not a regular file (a device)";
  if (S_ISSOCK(info.st_mode)) return "not a regular file (a socket)";
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // The limit itself is allowed: a file of exactly `max_bytes` passes.
  if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > max_bytes)
    return "larger than " + std::to_string(max_bytes) + " bytes";
  return "";
}

}  // namespace

std::optional<std::string> ReadDataFile(const std::string& path, std::string* error, size_t max_bytes) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; the kind is checked
  // before the first read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, path + ": cannot open the file: " + std::strerror(errno));
    return std::nullopt;
  }
  struct stat info;
  // Asking the descriptor rather than the path means the file checked is the file read, even if
  // the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    SetError(error, path + ": cannot open the file: " + std::strerror(errno));
    ::close(fd);
    return std::nullopt;
  }
  if (std::string why = Refusal(info, max_bytes); !why.empty()) {
    SetError(error, path + ": " + why);
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  // Refusal has already bounded this size, so the reservation cannot exceed `max_bytes`.
  text.reserve(static_cast<size_t>(info.st_size));
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetError(error, path + ": cannot read the file: " + std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    // The file may grow while it is read.
    if (static_cast<size_t>(got) > max_bytes - text.size()) {
      SetError(error, path + ": larger than " + std::to_string(max_bytes) + " bytes");
      ::close(fd);
      return std::nullopt;
    }
    // The text never outgrows `max_bytes`, so the subtraction above cannot wrap. With a limit of
    // 10 and 8 bytes held, 2 more fit and 3 are refused.
    text.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

// Does not try to open the file, so true does not promise that ReadDataFile will succeed, for
// example without read permission.
bool IsDataFile(const std::string& path, std::string* error, size_t max_bytes) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    SetError(error, path + ": cannot open the file: " + std::strerror(errno));
    return false;
  }
  if (std::string why = Refusal(info, max_bytes); !why.empty()) {
    SetError(error, path + ": " + why);
    return false;
  }
  return true;
}

}  // namespace emberfall
