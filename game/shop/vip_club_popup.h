// The subscription club: five packages by eleven benefits, the current package highlighted, one
// action row per package, the renewal caption and the cancel button. A plain component of the
// boot scene that its own code shows and hides; every read and change goes through a provider.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/time/clocks.h"
#include "game/model/subscriptions.h"
#include "game/shop/subscriptions_data_providers.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game::shop {

using PackageAction = std::function<void(const std::string&)>;

class VipPackageActions : public engine::Component {
 public:
  static constexpr engine::Color NoneColor = engine::Color::FromBytes(234, 234, 234);
  static constexpr engine::Color SilverColor = engine::Color::FromBytes(113, 110, 115);
  static constexpr engine::Color GoldColor = engine::Color::FromBytes(214, 206, 129);
  static constexpr engine::Color PlatinumColor = engine::Color::FromBytes(159, 158, 165);
  static constexpr engine::Color PearlColor = engine::Color::FromBytes(161, 154, 145);
  static constexpr engine::Color DiamondColor = engine::Color::FromBytes(206, 138, 197);

  engine::Ref<engine::Image> backgroundImage;
  std::string packageName;
  engine::Ref<engine::Button> joinButton;
  engine::Ref<engine::Button> changeButton;
  engine::Ref<engine::Button> reactivateButton;
  engine::Ref<engine::Button> editPaymentButton;
  engine::Ref<engine::GameObject> ownedCation;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Init(const model::ISubscription* usersSubscription, PackageAction onJoinAction,
            PackageAction onUpgradeDowngradeAction, PackageAction onReactivateAction,
            PackageAction onEditPaymentAction);

  void OnJoinButtonClick();
  void OnUpgradeDowngradeButtonClick();
  void OnReactivateButtonClick();
  void OnEditPaymentClick();

 private:
  void HideAll();
  const model::ISubscription* _usersSubscription = nullptr;
  PackageAction _onJoinAction, _onUpgradeDowngradeAction, _onReactivateAction, _onEditPaymentAction;
};

class VipPopupEntry : public engine::Component {
 public:
  engine::Ref<engine::GameObject> dataBackgrounds[5];
  void Init(const model::ISubscription* usersSubscription);
};

// The current subscription, first match wins: an active web-canvas record with an id, an
// app-store record with a transaction id, an active play-store record with an order id.
const model::ISubscription* ChooseCurrentSubscription(const model::Subscriptions& subscriptions,
                                                      const engine::WallClock& clock);

class VipClubPopup : public engine::Component {
 public:
  enum class SubscriptionDataProvider : int32_t { MockObject = 0, GraphApi = 1 };
  static constexpr const char* kAppStoreSubscriptionsUrl =
      "https://apps.apple.com/account/subscriptions";

  engine::Ref<engine::Text> renewsCaption;
  engine::Ref<engine::Button> cancelButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::GameObject> uiBlocker;
  engine::Ref<engine::GameObject> loadingSpinner;
  SubscriptionDataProvider dataProvider = SubscriptionDataProvider::GraphApi;
  engine::Ref<engine::Button> selectPddButton;
  engine::Ref<engine::GameObject> selectPddCheckmark;
  engine::Ref<VipPackageActions> packageActions[5];  // silver to diamond
  engine::Ref<VipPopupEntry> entries[11];

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void RefreshUI();
  void OnSubscriptionsLoaded(std::shared_ptr<model::Subscriptions> subscriptions);
  void SetScreenInteractable(bool interactable);
  void OnJoinAction(const std::string& package);
  void OnUpgradeDowngradeAction(const std::string& package);
  void OnReactivateAction(const std::string& package);
  void OnEditPaymentAction(const std::string& package);
  void OnCancelButton();
  void OnCancelRequestConfirm();
  void OnCloseButton();
  void OnSelectPdd();
  static void ShowDifferentPlatformWarning(const std::string& platform);

  const model::ISubscription* current_subscription() const { return _currentSubscription; }
  ISubscriptionsDataProviderInterface* provider() const { return _subscriptionsDataProvider.get(); }

 private:
  bool OnOtherPlatform();
  std::string CurrentId() const;
  std::shared_ptr<model::Subscriptions> _subscriptions;
  const model::ISubscription* _currentSubscription = nullptr;
  std::unique_ptr<ISubscriptionsDataProviderInterface> _subscriptionsDataProvider;
  engine::EventToken purchased_token_, failed_token_;
};

// Builds the club into `canvas`, inactive until the club button opens it.
VipClubPopup* BuildVipClubPopup(engine::Transform* canvas,
                                VipClubPopup::SubscriptionDataProvider provider);

}  // namespace game::shop
