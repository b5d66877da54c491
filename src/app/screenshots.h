#pragma once
// The headless runner's screenshots: each PATH@SECONDS is taken at the first frame whose end
// time reaches SECONDS, rendered in software at 1280 x 720 and written as PNG: whole or not at all
// (through a temporary file beside it), a failed write being an output failure of the run.

#include <vector>

#include "app/sim_runner.h"

namespace emberfall {

class World;

class Screenshots {
 public:
  using Shot = SimOptions::Shot;
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  Screenshots(std::vector<Shot> shots, double frame_seconds);

  /// Before frame `frame` (0 first) runs: asks for the frame's picture when a shot falls due.
  void BeforeFrame(World& world, long frame);
  /// After it: writes the shots due. False, with the reason on stderr, when one failed.
  bool AfterFrame(World& world, long frame);
  /// False, with the reason on stderr, when the run ended before a shot fell due.
  bool CheckAllTaken() const;

 private:
  bool Due(const Shot& s, long frame) const;
  std::vector<Shot> shots_;
  std::vector<bool> taken_;
  double frame_seconds_;
};

}  // namespace emberfall
