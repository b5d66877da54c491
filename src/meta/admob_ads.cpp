/*
 * Keeps one ad wrapper alive across scenes and turns the ad object's events into member calls.
 * Creation settles which instance survives and fetches the ad object, the start step initialises
 * it, and each load request asks for a video, with the handlers attached on the first one. With a
 * null ad object, initialising and loading do nothing and showing only logs.
 */
#include "meta/admob_ads.h"

#include "meta/pause_menu.h"
#include "platform/ads/ad_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace emberfall {

Handle<AdmobAds> AdmobAds::instance;

void AdmobAds::OnCreate() {
  // A second wrapper removes itself before fetching the ad object, so its own pointer stays null
  // and it never initialises the ads again.
  if (AdmobAds* live = instance.get(); live && live != this) {
    world().Destroy(&game_object());
    return;
  }
  instance = this;
  world().KeepOnLoad(&game_object());
  AdSystem* ads = world().system<AdSystem>();
  rewardedAd = ads ? &ads->rewarded_video() : nullptr;
}

void AdmobAds::OnStart() {
  if (rewardedAd) rewardedAd->Initialize(GameID);
}

void AdmobAds::loadRewardVideo() {
  if (!rewardedAd) return;
  rewardedAd->Load(rewarded_Ad_ID);
  // Attached once: attaching again with every play scene would run each handler once more per
  // scene played.
  if (handlers_attached_) return;
  handlers_attached_ = true;
  // The callbacks hold a handle, not a raw pointer, so an event that arrives after the wrapper is
  // gone is dropped.
  const Handle<AdmobAds> self = this;
  auto attach = [&](AdEvent event, void (AdmobAds::*handler)()) {
    rewardedAd->Attach(event, [self, handler] {
      if (AdmobAds* ads = self.get()) (ads->*handler)();
    });
  };
  attach(AdEvent::Loaded, &AdmobAds::HandleRewardedAdLoaded);
  attach(AdEvent::Closed, &AdmobAds::HandleRewardedAdClosed);
  attach(AdEvent::Opening, &AdmobAds::HandleRewardedAdOpening);
  attach(AdEvent::FailedToLoad, &AdmobAds::HandleRewardedAdFailedToLoad);
  attach(AdEvent::Rewarded, &AdmobAds::HandleUserEarnedReward);
  attach(AdEvent::LeavingApplication, &AdmobAds::HandleOnRewardAdleavingApp);
}

void AdmobAds::showVideoAd() {
  if (rewardedAd && rewardedAd->IsLoaded()) {
    rewardedAd->Show();
    return;
  }
  LogInfo("Rewarded Video ad not loaded");
}

void AdmobAds::HandleRewardedAdLoaded() { LogInfo("Video Loaded"); }
void AdmobAds::HandleRewardedAdFailedToLoad() { LogInfo("Video not loaded"); }
void AdmobAds::HandleRewardedAdOpening() { LogInfo("Video Loading"); }
void AdmobAds::HandleRewardedAdClosed() { LogInfo("Video Loading failed"); }
void AdmobAds::HandleRewardedAdFailedToShow() { LogInfo("Video Loading failed"); }
void AdmobAds::HandleOnRewardAdleavingApp() { LogInfo("when user clicks the video and open a new window"); }

void AdmobAds::HandleUserEarnedReward() {
  // The reward goes to whichever pause menu is live at this moment; with none, nothing is paid.
  if (PauseMenu* menu = PauseMenu::GMinstance.get()) menu->rewaredPlayer();
}

}  // namespace emberfall
