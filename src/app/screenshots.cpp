#include "app/screenshots.h"

#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/world.h"
#include "platform/io/file_store.h"
#include "platform/render/renderer.h"

namespace emberfall {
namespace {

/// An SDL stream that collects what is written to it in memory.
struct MemoryStream {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};

size_t StreamWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* m = static_cast<MemoryStream*>(rw->hidden.unknown.data1);
  const size_t n = size * count;
  if (m->at + n > m->bytes.size()) m->bytes.resize(m->at + n);
  std::memcpy(m->bytes.data() + m->at, data, n);
  m->at += n;
  return count;
}

Sint64 StreamSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* m = static_cast<MemoryStream*>(rw->hidden.unknown.data1);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(m->at)
                                              : static_cast<Sint64>(m->bytes.size());
  if (base + offset < 0) return SDL_SetError("seek before the start");
  m->at = static_cast<size_t>(base + offset);
  return base + offset;
}

Sint64 StreamSize(SDL_RWops* rw) {
  return static_cast<Sint64>(static_cast<MemoryStream*>(rw->hidden.unknown.data1)->bytes.size());
}

size_t StreamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int StreamClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

/// The picture as PNG bytes; false with SDL's reason in `*error`.
bool EncodePng(SDL_Surface* picture, std::vector<uint8_t>* png, std::string* error) {
  MemoryStream stream;
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &stream;
  rw->size = StreamSize;
  rw->seek = StreamSeek;
  rw->read = StreamRead;
  rw->write = StreamWrite;
  rw->close = StreamClose;
  const bool ok = IMG_SavePNG_RW(picture, rw, 1) == 0;
  if (!ok) {
    *error = IMG_GetError();
    return false;
  }
  *png = std::move(stream.bytes);
  return true;
}

/// Writes `bytes` through a link or to a file that is not a regular one (a device such as /dev/full),
/// where a temporary beside it and a rename would replace the link or the device.
bool WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  for (size_t done = 0; err == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) *error = std::strerror(err);
  return err == 0;
}

/// Writes the PNG so that a failure (a full disk) leaves no cut-off picture: into a temporary file
/// beside `path`, renamed over it when whole.
bool WritePng(const std::string& path, const std::vector<uint8_t>& png, std::string* error) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return WriteInPlace(path, png, error);
  return WriteFileAtomically(path, png, error);
}

}  // namespace

Screenshots::Screenshots(std::vector<Shot> shots, double frame_seconds)
    : shots_(std::move(shots)), taken_(shots_.size(), false), frame_seconds_(frame_seconds) {}

bool Screenshots::Due(const Shot& s, long frame) const {
  // A little slack, so that "@1" falls on frame 60 although 60 / 60.0 is computed in binary.
  return s.seconds <= (frame + 1) * frame_seconds_ + 1e-9;
}

void Screenshots::BeforeFrame(World& world, long frame) {
  for (size_t i = 0; i < shots_.size(); ++i) {
    if (taken_[i] || !Due(shots_[i], frame)) continue;
    if (Renderer* r = world.system<Renderer>()) r->RequestCapture(kWidth, kHeight);
    return;
  }
}

bool Screenshots::AfterFrame(World& world, long frame) {
  bool ok = true;
  Renderer* r = world.system<Renderer>();
  for (size_t i = 0; i < shots_.size(); ++i) {
    if (taken_[i] || !Due(shots_[i], frame)) continue;
    taken_[i] = true;
    SDL_Surface* picture = r ? r->capture() : nullptr;
    if (!picture) {
      std::fprintf(stderr, "emberfall-sim: no picture for the screenshot %s\n", shots_[i].path.c_str());
      ok = false;
      continue;
    }
    std::vector<uint8_t> png;
    std::string error;
    if (!EncodePng(picture, &png, &error) || !WritePng(shots_[i].path, png, &error)) {
      std::fprintf(stderr, "emberfall-sim: cannot write the screenshot %s: %s\n", shots_[i].path.c_str(),
                   error.c_str());
      ok = false;
    }
  }
  return ok;
}

bool Screenshots::CheckAllTaken() const {
  bool ok = true;
  for (size_t i = 0; i < shots_.size(); ++i) {
    if (taken_[i]) continue;
    std::fprintf(stderr, "emberfall-sim: the run ended before the screenshot %s at %g s\n",
                 shots_[i].path.c_str(), shots_[i].seconds);
    ok = false;
  }
  return ok;
}

}  // namespace emberfall
