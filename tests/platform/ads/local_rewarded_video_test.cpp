// The local stand-in of a rewarded-video SDK and the hand-over of its events to the game thread.

#include "platform/ads/local_rewarded_video.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/rewarded_video.h"

namespace emberfall {
namespace {

/// The rewarded-video object over a stand-in, with every event's handler recording it (with the
/// frame it came in) and the thread it ran on; time moves in frames of 1/60 s. A call is taken at
/// the next frame; the delays fall between frames, so each event has one frame to come in.
class StandIn {
 public:
  explicit StandIn(AdOutcome outcome) {
    LocalRewardedVideoSettings settings;
    settings.outcome = outcome;
    settings.load_seconds = 0.99;
    settings.video_seconds = 4.99;
    settings.close_after = 1.99;
    auto sdk = std::make_unique<LocalRewardedVideo>(settings);
    sdk_ = sdk.get();
    video = std::make_unique<RewardedVideo>(std::move(sdk));
    for (AdEvent e : {AdEvent::Loaded, AdEvent::FailedToLoad, AdEvent::Opening, AdEvent::Closed,
                      AdEvent::Rewarded, AdEvent::LeavingApplication})
      video->Attach(e, [this, e] {
        events.push_back(std::string(AdEventName(e)) + "@" + std::to_string(frame_));
        if (std::this_thread::get_id() != game_thread_) ++off_thread;
      });
  }
  /// Frames until `seconds` of game time have passed in all.
  void RunTo(double seconds) {
    while (frame_ / 60.0 < seconds - 1e-9) Step();
  }
  void Step() {
    ++frame_;
    video->Deliver(frame_ / 60.0);
  }

  std::unique_ptr<RewardedVideo> video;
  std::vector<std::string> events;
  int off_thread = 0;

 private:
  LocalRewardedVideo* sdk_ = nullptr;
  long frame_ = 0;
  std::thread::id game_thread_ = std::this_thread::get_id();
};

struct OutcomeCase {
  const char* name;
  AdOutcome outcome;
  bool loads;
  std::vector<std::string> events;  // a request at frame 0, a show as soon as one is loaded
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class LocalRewardedVideoOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(LocalRewardedVideoOutcomes, EachOutcomeRaisesItsEventsAtTheirFrames) {
  const OutcomeCase& c = GetParam();
  AdOutcome parsed = AdOutcome::Never;
  ASSERT_TRUE(ParseAdOutcome(c.name, &parsed));
  ASSERT_EQ(parsed, c.outcome);
  StandIn ads(c.outcome);
  ads.video->Load("unit");
  ads.RunTo(0.9);
  EXPECT_FALSE(ads.video->IsLoaded());
  ads.RunTo(1.1);
  EXPECT_EQ(ads.video->IsLoaded(), c.loads);
  if (ads.video->IsLoaded()) {
    ads.video->Show();
    EXPECT_FALSE(ads.video->IsLoaded()) << "a video is shown once";
  }
  ads.RunTo(1.5);
  if (c.loads) {
    ASSERT_TRUE(ads.video->ShowingSecondsLeft().has_value());
    EXPECT_NEAR(*ads.video->ShowingSecondsLeft(), 67 / 60.0 + 4.99 - 1.5, 1e-6);
  }
  ads.RunTo(30);
  EXPECT_EQ(ads.events, c.events);
  EXPECT_FALSE(ads.video->ShowingSecondsLeft().has_value());
  EXPECT_FALSE(ads.video->IsLoaded());
  EXPECT_EQ(ads.off_thread, 0) << "handlers run on the game thread";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outcomes, LocalRewardedVideoOutcomes, ::testing::Values(
    OutcomeCase{"reward", AdOutcome::Reward, true,
                {"loaded@61", "opening@67", "rewarded@367", "closed@367"}},
    OutcomeCase{"close", AdOutcome::Close, true, {"loaded@61", "opening@67", "closed@187"}},
    OutcomeCase{"fail", AdOutcome::Fail, false, {"failed to load@61"}},
    OutcomeCase{"never", AdOutcome::Never, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(LocalRewardedVideo, UnknownOutcomesAreRefused) {
  for (const char* text : {"", "Reward", "rewarded", "none"})
    EXPECT_FALSE(ParseAdOutcome(text, nullptr)) << text;
}

TEST(LocalRewardedVideo, ClosingEarlyEndsTheVideoWithoutReward) {
  StandIn ads(AdOutcome::Reward);
  ads.video->Load("unit");
  ads.RunTo(1.1);
  ads.video->Show();
  ads.RunTo(3);
  ads.video->CloseVideo();
  ads.RunTo(30);
  EXPECT_EQ(ads.events, (std::vector<std::string>{"loaded@61", "opening@67", "closed@181"}));
}

TEST(LocalRewardedVideo, RequestsAndShowsOutOfTurnChangeNothing) {
  StandIn ads(AdOutcome::Reward);
  ads.video->Show();  // nothing loaded yet
  ads.video->CloseVideo();
  ads.video->Load("unit");
  ads.RunTo(0.5);
  ads.video->Load("unit");  // while one loads
  ads.RunTo(2);
  ads.video->Load("unit");  // while one waits: it stays the one
  ads.RunTo(4);
  EXPECT_TRUE(ads.video->IsLoaded());
  EXPECT_EQ(ads.events, (std::vector<std::string>{"loaded@61"}));
}

TEST(LocalRewardedVideo, TheEventsAreRaisedOnAThreadOfTheirOwn) {
  LocalRewardedVideoSettings settings;
  settings.load_seconds = 0;
  LocalRewardedVideo sdk(settings);
  std::thread::id raised_on;
  sdk.SetListener([&](AdEvent) { raised_on = std::this_thread::get_id(); });
  sdk.Load("unit");
  sdk.Update(0);
  EXPECT_NE(raised_on, std::thread::id());
  EXPECT_NE(raised_on, std::this_thread::get_id());
}

TEST(LocalRewardedVideo, AHandlerAttachedDuringDeliveryHearsOnlyLaterEvents) {
  StandIn ads(AdOutcome::Reward);
  // A handler that attaches another: the new one hears the next events only.
  int late = 0;
  ads.video->Attach(AdEvent::Loaded, [&] { ads.video->Attach(AdEvent::Opening, [&] { ++late; }); });
  ads.video->Load("unit");
  ads.RunTo(1.1);
  ads.video->Show();
  ads.RunTo(2);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(ads.video->pending(), 0u);
}

}  // namespace
}  // namespace emberfall
