#pragma once
// The local stand-in for an ad network's rewarded-video SDK. Nothing leaves the machine: a
// requested video "loads" after a short delay, and showing it plays a countdown that the game
// draws as a sponsored break (ShowingSecondsLeft); watched to the end it raises Rewarded, then
// Closed; closed early (CloseVideo) only Closed. The outcome of a request can be chosen.
//
// Like a real SDK it takes its calls on a thread of its own, and raises there the events they
// cause. Its clock is the game's unscaled time handed to Update, and Update waits for the thread
// to catch up with what is due by then, so a headless run sees every event in the same frame each
// time; a step that only falls due by then, with no call waiting, Update takes itself while the
// thread is idle.

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/ads/rewarded_video.h"

namespace emberfall {

/// What the stand-in does with a request.
enum class AdOutcome {
  Reward,  // loads; a video shown plays to its end and rewards
  Close,   // loads; the viewer closes every video early (no reward)
  Fail,    // every load fails
  Never,   // a load never answers (no video is ever available)
};

/// "reward", "close", "fail", "never" to an outcome; false for anything else.
bool ParseAdOutcome(const std::string& text, AdOutcome* out);

struct LocalRewardedVideoSettings {
  AdOutcome outcome = AdOutcome::Reward;
  double load_seconds = 1.0;   // from the request to Loaded (or FailedToLoad)
  double video_seconds = 5.0;  // the countdown of a video watched to its end
  double close_after = 2.0;    // when the viewer closes it with AdOutcome::Close
};

class LocalRewardedVideo : public RewardedVideoSdk {
 public:
  explicit LocalRewardedVideo(LocalRewardedVideoSettings settings = {});
  ~LocalRewardedVideo() override;

  void SetListener(Listener listener) override;
  void Initialize(const std::string& app_id) override;
  void Load(const std::string& ad_unit_id) override;
  bool IsLoaded() const override;
  void Show() override;
  void Update(double now) override;
  std::optional<double> ShowingSecondsLeft() const override;
  void CloseVideo() override;

  /// Requests made so far (any ad unit).
  int loads_requested() const { return loads_requested_; }

 private:
  enum class Command { Load, Show, Close };
  enum class State { Idle, Loading, Loaded, Showing };
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  void Run();
  /// Worker thread: one command at time `now`, then the events that are due by `now`.
  void Apply(Command command, double now);
  void Advance(double now);
  void Raise(AdEvent event);

  const LocalRewardedVideoSettings settings_;
  Listener listener_;

  // Shared with the worker thread, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Command> commands_;
  double batch_now_ = 0;  // the time the queued commands and the advance happen at
  bool batch_ready_ = false;
  bool stop_ = false;

  // The worker's state, under mutex_ between batches (Update reads it, and takes due steps).
  State state_ = State::Idle;
  double due_ = kNever;        // next timed step: load answered, video ends, viewer closes
  double video_end_ = kNever;  // end of the countdown of the video playing

  // The game thread's view, refreshed after every batch.
  bool loaded_ = false;
  std::optional<double> showing_end_;
  double next_due_ = kNever;
  double now_ = 0;
  bool commands_waiting_ = false;
  int loads_requested_ = 0;

  std::thread worker_;
};

}  // namespace emberfall
