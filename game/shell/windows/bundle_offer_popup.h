// The real-money bundle offer of the home scene: whether a campaign of the configuration may be
// shown to the player, and the pop-up with its headings, price and three prizes, bought through
// the host page on the web build and through the purchase service elsewhere.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/model/json_game.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game::shell {

class GameManager;
class ItemPreview;

// InAppPurchaseService.BuyProduct as the offer uses it; the shop provides it. Until then a
// purchase is only logged.
class BundlePurchaseService {
 public:
  using Buyer = std::function<void(const std::string& product_id)>;
  static void SetBuyer(Buyer buyer);
  static void BuyProduct(const std::string& product_id);
};

// The item ids of a "ClosetItem" value: one decimal id, or a JSON list beginning with "[". None
// when the value is neither.
std::optional<std::vector<int32_t>> ClosetItemIds(std::string_view value);

class BundleOfferItem : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::Text> prize;
  engine::Ref<engine::Text> value;
  engine::Ref<ItemPreview> closetItem;
  engine::Ref<engine::GameObject> spins;
  engine::Ref<engine::GameObject> credits;
  engine::Ref<engine::GameObject> tokens;
  engine::Ref<engine::GameObject> dollars;

  void Awake() override;
  // False when the slot cannot show its prize.
  bool Init(const std::string& prize_kind, const std::string& prize_value);

 private:
  engine::Ref<GameManager> game_manager_;
};

class BundleOfferQuilloraPopup : public QuilloraPopupWindow {
 public:
  // Set in the scene.
  engine::Ref<engine::Text> headerText;
  engine::Ref<engine::Text> subheaderText;
  engine::Ref<engine::Button> buyButton;
  engine::Ref<engine::Text> priceText;
  engine::Ref<BundleOfferItem> itemA;
  engine::Ref<BundleOfferItem> itemB;
  engine::Ref<BundleOfferItem> itemC;

  // Platform, target and all three prizes; an unreadable price list or prize makes it false.
  static bool CheckIfCanBeShown(const std::shared_ptr<model::JsonBundleCampaign>& campaign);
  static bool CheckIfPrizeCanBePurchased(const std::string& prize, const std::string& value);

  void OnEnable() override;
  void OnDisable() override;
  // The buy button starts enabled for every campaign; a slot that cannot show its prize or an
  // unreadable price disables it for this campaign.
  void SetCampaign(std::shared_ptr<model::JsonBundleCampaign> campaign);

  const std::shared_ptr<model::JsonBundleCampaign>& campaign() const { return campaign_; }

 private:
  void Purchase();

  std::shared_ptr<model::JsonBundleCampaign> campaign_;
  engine::EventToken buy_token_;
};

}  // namespace game::shell
