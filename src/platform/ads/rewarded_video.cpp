#include "platform/ads/rewarded_video.h"

#include <utility>

namespace emberfall {

const char* AdEventName(AdEvent event) {
  switch (event) {
    case AdEvent::Loaded:
      return "loaded";
    case AdEvent::FailedToLoad:
      return "failed to load";
    case AdEvent::Opening:
      return "opening";
    case AdEvent::Closed:
      return "closed";
    case AdEvent::Rewarded:
      return "rewarded";
    case AdEvent::LeavingApplication:
      return "leaving the application";
  }
  return "unknown";
}

RewardedVideo::RewardedVideo(std::unique_ptr<RewardedVideoSdk> sdk) : sdk_(std::move(sdk)) {
  sdk_->SetListener([this](AdEvent event) { Post(event); });
}

RewardedVideo::~RewardedVideo() {
  // The SDK (and its thread) goes first, so that nothing posts into a queue being destroyed.
  sdk_.reset();
}

void RewardedVideo::Attach(AdEvent event, Handler handler) {
  handlers_.emplace_back(event, std::move(handler));
}

void RewardedVideo::Post(AdEvent event) {
  std::lock_guard lock(mutex_);
  posted_.push_back(event);
}

size_t RewardedVideo::pending() const {
  std::lock_guard lock(mutex_);
  return posted_.size();
}

void RewardedVideo::Deliver(double now) {
  sdk_->Update(now);
  std::vector<AdEvent> events;
  {
    std::lock_guard lock(mutex_);
    events.swap(posted_);
  }
  for (AdEvent event : events) {
    // By index: a handler may attach more handlers, which then hear the next events only.
    const size_t count = handlers_.size();
    for (size_t i = 0; i < count; ++i)
      if (handlers_[i].first == event) {
        const Handler handler = handlers_[i].second;  // a copy: attaching may move the list
        handler();
      }
  }
}

}  // namespace emberfall
