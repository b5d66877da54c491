#pragma once
// The ad network's place in the frame: owns the application's rewarded-video object and, once a
// frame after the UI's input (so that a click's Show is taken at once), hands the events that
// the SDK raised on its own thread over to the game thread and runs their handlers.

#include <memory>

#include "platform/ads/rewarded_video.h"
#include "platform/core/system.h"

namespace emberfall {

class TypeRegistry;

class AdSystem : public System {
 public:
  explicit AdSystem(std::unique_ptr<RewardedVideoSdk> sdk) : video_(std::move(sdk)) {}

  /// The one rewarded-video object of the application.
  RewardedVideo& rewarded_video() { return video_; }

  void FrameUpdate(World& world, float dt) override;

 private:
  RewardedVideo video_;
};

/// Registers the ads' component types (the sponsored break panel).
void RegisterAdTypes(TypeRegistry& registry);

}  // namespace emberfall
