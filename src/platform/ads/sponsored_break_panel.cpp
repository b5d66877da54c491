/*
 * Polls the world's rewarded video and makes the panel's visibility and text follow its seconds
 * left, so no playing state is kept here.
 */
#include "platform/ads/sponsored_break_panel.h"

#include <cmath>
#include <string>

#include "platform/ads/ad_system.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace emberfall {

void SponsoredBreakPanel::Fields(FieldList& f) {
  f.Add("panel", panel);
  f.Add("countdown", countdown);
}

RewardedVideo* SponsoredBreakPanel::Video() const {
  AdSystem* ads = world().system<AdSystem>();
  return ads ? &ads->rewarded_video() : nullptr;
}

void SponsoredBreakPanel::Close() {
  if (RewardedVideo* video = Video()) video->CloseVideo();
}

void SponsoredBreakPanel::Refresh() {
  RewardedVideo* video = Video();
  const std::optional<double> left = video ? video->ShowingSecondsLeft() : std::nullopt;
  // Touches the panel only when its state differs, since this runs every frame.
  if (GameObject* p = panel.get(); p && p->active_self() != left.has_value()) p->SetActive(left.has_value());
  if (!left) return;
  // Rounds up: 4.2 seconds left reads 5, 0.3 reads 1.
  if (Text* t = countdown.get())
    t->text = "Your reward in " + std::to_string(static_cast<int>(std::ceil(*left))) + " s";
}

}  // namespace emberfall
