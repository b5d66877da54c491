#pragma once
// Rewarded videos of an ad network, as the game reaches them. A network's SDK raises its events
// on a thread of its own; RewardedVideo takes each event over to the game thread, and the
// handlers attached to it run there (AdSystem delivers them once a frame), so that no handler
// touches game state from another thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace emberfall {

/// The events of a rewarded video, as an SDK raises them.
enum class AdEvent { Loaded, FailedToLoad, Opening, Closed, Rewarded, LeavingApplication };

/// "loaded", "failed to load", "opening", "closed", "rewarded", "leaving the application".
const char* AdEventName(AdEvent event);

/// What a rewarded-video SDK offers. Every call comes from the game thread; the listener may be
/// called on any thread, at any time after the call that caused the event.
class RewardedVideoSdk {
 public:
  using Listener = std::function<void(AdEvent)>;
  virtual ~RewardedVideoSdk() = default;

  /// The one receiver of every event; set before any other call.
  virtual void SetListener(Listener listener) = 0;
  /// Readies the SDK for requests with the network's application identifier.
  virtual void Initialize(const std::string& app_id) = 0;
  /// Requests a video of the ad unit; Loaded or FailedToLoad tells the outcome.
  virtual void Load(const std::string& ad_unit_id) = 0;
  /// True while a loaded video waits to be shown (a video is shown once).
  virtual bool IsLoaded() const = 0;
  /// Plays the loaded video: Opening, then Rewarded if it is watched to the end, then Closed.
  virtual void Show() = 0;
  /// Once a frame on the game thread, with the game's unscaled time in seconds.
  virtual void Update(double now) {}

  /// For an SDK that leaves the drawing of its video to the game (the local stand-in): the
  /// seconds left of the video playing now, or nullopt when none plays or the SDK draws its own.
  virtual std::optional<double> ShowingSecondsLeft() const { return std::nullopt; }
  /// The viewer closes the playing video before its end: Closed, no reward.
  virtual void CloseVideo() {}
};

/// The application's one rewarded-video object over an SDK. Handlers attached to an event run
/// on the game thread, in the order attached, when Deliver hands the posted events over.
class RewardedVideo {
 public:
  using Handler = std::function<void()>;

  explicit RewardedVideo(std::unique_ptr<RewardedVideoSdk> sdk);
  ~RewardedVideo();
  RewardedVideo(const RewardedVideo&) = delete;
  RewardedVideo& operator=(const RewardedVideo&) = delete;

  void Attach(AdEvent event, Handler handler);
  void Initialize(const std::string& app_id) { sdk_->Initialize(app_id); }
  void Load(const std::string& ad_unit_id) { sdk_->Load(ad_unit_id); }
  bool IsLoaded() const { return sdk_->IsLoaded(); }
  void Show() { sdk_->Show(); }
  std::optional<double> ShowingSecondsLeft() const { return sdk_->ShowingSecondsLeft(); }
  void CloseVideo() { sdk_->CloseVideo(); }

  /// Game thread, once a frame: lets the SDK advance to `now`, then runs the handlers of every
  /// event posted so far, in the order they were raised.
  void Deliver(double now);
  /// Events raised and not yet delivered (any thread).
  size_t pending() const;

 private:
  void Post(AdEvent event);

  std::unique_ptr<RewardedVideoSdk> sdk_;
  mutable std::mutex mutex_;
  std::vector<AdEvent> posted_;  // guarded by mutex_
  std::vector<std::pair<AdEvent, Handler>> handlers_;
};

}  // namespace emberfall
