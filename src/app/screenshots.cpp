#include "app/screenshots.h"

#include <SDL2/SDL_image.h>

#include <cstdio>

#include "platform/core/world.h"
#include "platform/render/renderer.h"

namespace emberfall {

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
    } else if (IMG_SavePNG(picture, shots_[i].path.c_str()) != 0) {
      std::fprintf(stderr, "emberfall-sim: cannot write the screenshot %s: %s\n", shots_[i].path.c_str(),
                   IMG_GetError());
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
