#include "platform/ads/ad_system.h"

#include "platform/ads/sponsored_break_panel.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace emberfall {

void AdSystem::FrameUpdate(World& world, float dt) {
  // Unscaled: a video plays on while the game is paused.
  video_.Deliver(world.clock().unscaled_time);
}

void RegisterAdTypes(TypeRegistry& registry) {
  registry.Register<SponsoredBreakPanel>("SponsoredBreakPanel");
  registry.Operation<SponsoredBreakPanel>("Close", &SponsoredBreakPanel::Close);
}

}  // namespace emberfall
