#pragma once
// The persistent wrapper around the ad network's rewarded videos: readies the SDK, requests a video
// when a play scene starts, shows it when the death screen asks, and hands the earned reward to
// the pause menu, which pays for it. It keeps no game state of its own. Its handlers run on the
// game thread: the rewarded-video object hands every SDK event over before they run.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"

namespace emberfall {

class RewardedVideo;

/// An event of the wrapper with subscribe and unsubscribe, declared for listeners.
class AdsEvent {
 public:
  /// Returns the id that unsubscribes.
  int Subscribe(std::function<void()> listener) {
    listeners_.emplace_back(++last_id_, std::move(listener));
    return last_id_;
  }
  void Unsubscribe(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  size_t listener_count() const { return listeners_.size(); }

 private:
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int last_id_ = 0;
};

class AdmobAds : public Behaviour {
 public:
  std::string GameID = "emberfall-local-app";
  std::string rewarded_Ad_ID = "emberfall-local-rewarded-video";
  RewardedVideo* rewardedAd = nullptr;  // the application's one rewarded-video object
  /// The one live wrapper.
  static Handle<AdmobAds> instance;
  // Declared for listeners; the wrapper raises none of them.
  AdsEvent OnAdLoaded, OnAdFailedToLoad, OnAdOpening, OnAdStarted, OnAdClosed, OnAdRewarded,
      OnAdLeavingApplication, OnAdCompleted;

  void Fields(FieldList& f) override {
    f.Add("GameID", GameID);
    f.Add("rewarded_Ad_ID", rewarded_Ad_ID);
  }
  void OnCreate() override;
  void OnStart() override;

  /// Requests a video (once per play scene, from the pause menu's start step).
  void loadRewardVideo();
  /// Shows the loaded video, or logs "Rewarded Video ad not loaded".
  void showVideoAd();

  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad();
  void HandleRewardedAdOpening();
  void HandleRewardedAdClosed();
  void HandleRewardedAdFailedToShow();
  void HandleUserEarnedReward();
  void HandleOnRewardAdleavingApp();

 private:
  bool handlers_attached_ = false;
};

}  // namespace emberfall
