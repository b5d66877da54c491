#pragma once
// The sponsored break: how a video of an SDK that leaves its drawing to the game (the local
// stand-in) appears on the desktop. While a video plays, `panel` is shown over everything with
// the seconds left in `countdown`; its close button (Close) ends the video early, which gives no
// reward.

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace emberfall {

class RewardedVideo;
class Text;

class SponsoredBreakPanel : public Behaviour {
 public:
  Handle<GameObject> panel;
  Handle<Text> countdown;

  void Fields(FieldList& f) override;
  void OnStart() override { Refresh(); }
  /// Late, so that a video that started or ended in this frame's ticks shows at once.
  void OnLateFrame() override { Refresh(); }

  /// The viewer closes the video before its end.
  void Close();

 private:
  RewardedVideo* Video() const;
  void Refresh();
};

}  // namespace emberfall
