/*
 * Runs the advertising consent window in two modes, chosen by request_. Open shows the window and
 * writes the mode's texts; the next button then either asks the tracking service or records
 * consent through the game manager, and closes the window. The button's listener lives only while
 * the window is enabled.
 */
#include "game/shell/windows/personalized_ads.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"

namespace game::shell {

namespace {
// Returned by reference, so SetAnswer writes the same status that Request later reads.
int& TrackingAnswer() {
  static int status = 3;
  return status;
}
}  // namespace

void AdTrackingAuthorization::SetAnswer(int status) { TrackingAnswer() = status; }

// The receiver runs inside this call, before it returns. Off iOS it is not called at all, so
// callers must not wait for an answer.
void AdTrackingAuthorization::Request(const Receiver& receiver) {
  if (net::Settings::RuntimePlatform() != "ios") {
    engine::LogWarning("Ad tracking authorisation is only asked on iOS");
    return;
  }
  if (receiver) receiver(TrackingAnswer());
}

void PersonalizedAds::Awake() { game_manager_ = GameManager::Instance(); }

void PersonalizedAds::OnEnable() {
  if (nextButton) next_token_ = nextButton->on_click().AddListener([this] { OnNext(); });
}

void PersonalizedAds::OnDisable() {
  // Pairs with OnEnable. Without the removal, each reopening would add a listener and one click
  // would run OnNext several times.
  if (nextButton && next_token_) nextButton->on_click().RemoveListener(next_token_);
  next_token_ = {};
}

void PersonalizedAds::Open(bool request) {
  game_object().SetActive(true);
  // Shown through its opening clip like every window, so its blocker comes up and its closing
  // clip can end it; a window left in its hidden pose could never close.
  if (animator) animator->SetTrigger("Opened");
  request_ = request;
  if (request) {
    if (titleText) titleText->SetText("Make Your Ads More Relevant");
    if (bodyText) {
      bodyText->SetText(
          "Get ads that are more relevant and support keeping this game free by allowing "
          "tracking");
    }
    if (buttonText) buttonText->SetText("Next");
  } else {
    if (titleText) titleText->SetText("You Are In Control");
    if (bodyText) {
      bodyText->SetText(
          "To help you see the type of ads you are more likely to be interested in, some of the "
          "companies that advertise on Quillora use info about your activity to personalize the "
          "ads you see.\n\n If you prefer, you can turn these features off in your settings.");
    }
    if (buttonText) buttonText->SetText("Got It");
  }
}

void PersonalizedAds::AuthorizationTrackingReceived(int status) {
  engine::Log("Tracking status received: " + std::to_string(status));
}

// The window closes in both modes without waiting on a result; the tracking status is only logged.
// Without a game manager, notice mode just closes.
void PersonalizedAds::OnNext() {
  if (request_) {
    AdTrackingAuthorization::Request(&PersonalizedAds::AuthorizationTrackingReceived);
  } else if (game_manager_) {
    game_manager_->User()->Info->Personalized_Ads = model::PersonalizedAds::Yes;
    game_manager_->SetPersonalizedAdsForUser(true);
  }
  Close();
}

}  // namespace game::shell
