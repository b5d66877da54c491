#include "platform/ads/local_rewarded_video.h"

#include <algorithm>
#include <utility>

namespace emberfall {

bool ParseAdOutcome(const std::string& text, AdOutcome* out) {
  static const std::pair<const char*, AdOutcome> kNames[] = {{"reward", AdOutcome::Reward},
                                                             {"close", AdOutcome::Close},
                                                             {"fail", AdOutcome::Fail},
                                                             {"never", AdOutcome::Never}};
  for (const auto& [name, outcome] : kNames)
    if (text == name) {
      if (out) *out = outcome;
      return true;
    }
  return false;
}

LocalRewardedVideo::LocalRewardedVideo(LocalRewardedVideoSettings settings)
    : settings_(settings), worker_([this] { Run(); }) {}

LocalRewardedVideo::~LocalRewardedVideo() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void LocalRewardedVideo::SetListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

// Nothing to set up locally; the identifier only matters to a real network.
void LocalRewardedVideo::Initialize(const std::string& app_id) {}

void LocalRewardedVideo::Load(const std::string& ad_unit_id) {
  ++loads_requested_;
  std::lock_guard lock(mutex_);
  commands_.push_back(Command::Load);
  commands_waiting_ = true;
}

bool LocalRewardedVideo::IsLoaded() const { return loaded_; }

void LocalRewardedVideo::Show() {
  loaded_ = false;  // a video is shown once, whatever the thread makes of it
  std::lock_guard lock(mutex_);
  commands_.push_back(Command::Show);
  commands_waiting_ = true;
}

void LocalRewardedVideo::CloseVideo() {
  std::lock_guard lock(mutex_);
  commands_.push_back(Command::Close);
  commands_waiting_ = true;
}

std::optional<double> LocalRewardedVideo::ShowingSecondsLeft() const {
  if (!showing_end_) return std::nullopt;
  return std::max(0.0, *showing_end_ - now_);
}

void LocalRewardedVideo::Update(double now) {
  now_ = now;
  std::unique_lock lock(mutex_);
  // Idle frames cost nothing: only new commands need the thread.
  if (!commands_waiting_) {
    if (now < next_due_) return;
    // A step that merely falls due (a load answered, a video over) is taken here, under the lock,
    // while the thread waits idle between batches: the same state and the same events in the same
    // frame, without waking a thread that has slept for seconds (that wake alone cost a fifth of
    // a millisecond of the frame).
    Advance(now);
  } else {
    batch_now_ = now;
    batch_ready_ = true;
    wake_.notify_one();
    done_.wait(lock, [this] { return !batch_ready_; });
    commands_waiting_ = false;
  }
  loaded_ = state_ == State::Loaded;
  showing_end_ = state_ == State::Showing ? std::optional<double>(video_end_) : std::nullopt;
  next_due_ = due_;
}

void LocalRewardedVideo::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return batch_ready_ || stop_; });
    if (stop_) return;
    const double now = batch_now_;
    Advance(now);  // what fell due before this frame's commands
    while (!commands_.empty()) {
      const Command command = commands_.front();
      commands_.pop_front();
      Apply(command, now);
    }
    Advance(now);
    batch_ready_ = false;
    done_.notify_one();
  }
}

void LocalRewardedVideo::Apply(Command command, double now) {
  switch (command) {
    case Command::Load:
      // A request while one loads, waits or plays changes nothing.
      if (state_ != State::Idle) return;
      state_ = State::Loading;
      due_ = settings_.outcome == AdOutcome::Never ? kNever : now + settings_.load_seconds;
      return;
    case Command::Show:
      if (state_ != State::Loaded) return;
      state_ = State::Showing;
      video_end_ = now + settings_.video_seconds;
      due_ = settings_.outcome == AdOutcome::Close ? std::min(video_end_, now + settings_.close_after)
                                                   : video_end_;
      Raise(AdEvent::Opening);
      return;
    case Command::Close:
      if (state_ != State::Showing) return;
      state_ = State::Idle;
      due_ = video_end_ = kNever;
      Raise(AdEvent::Closed);
      return;
  }
}

void LocalRewardedVideo::Advance(double now) {
  if (due_ > now) return;
  if (state_ == State::Loading) {
    const bool failed = settings_.outcome == AdOutcome::Fail;
    state_ = failed ? State::Idle : State::Loaded;
    due_ = kNever;
    Raise(failed ? AdEvent::FailedToLoad : AdEvent::Loaded);
  } else if (state_ == State::Showing) {
    const bool watched = due_ >= video_end_;
    state_ = State::Idle;
    due_ = video_end_ = kNever;
    if (watched) Raise(AdEvent::Rewarded);
    Raise(AdEvent::Closed);
  } else {
    due_ = kNever;
  }
}

void LocalRewardedVideo::Raise(AdEvent event) {
  if (listener_) listener_(event);
}

}  // namespace emberfall
