// The consent window about personalised advertising: the request mode asks the player to allow
// tracking before the platform's own question; the notice mode records the player's agreement.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game::shell {

class GameManager;

// The platform's ad-tracking question. There is no such service here: on iOS the stand-in answers
// at once with the status of its setting (3, authorised, unless changed); elsewhere the request
// only logs that the platform is not iOS.
class AdTrackingAuthorization {
 public:
  using Receiver = std::function<void(int status)>;
  static void SetAnswer(int status);
  static void Request(const Receiver& receiver);
};

class PersonalizedAds : public QuilloraPopupWindow {
 public:
  // Set in the scene.
  engine::Ref<engine::Button> nextButton;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> bodyText;
  engine::Ref<engine::Text> buttonText;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Shows the window with the texts of its mode.
  void Open(bool request);
  void InitWithData(bool request) { request_ = request; }
  bool request() const { return request_; }

  static void AuthorizationTrackingReceived(int status);

 private:
  void OnNext();

  engine::Ref<GameManager> game_manager_;
  bool request_ = false;
  engine::EventToken next_token_;
};

}  // namespace game::shell
