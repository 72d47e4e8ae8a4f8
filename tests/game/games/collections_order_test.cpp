// The order panel's recalculation over the run-long records: delivery slots, instant delivery
// and the subscriber's free instant order; and an unlock answer for a collection the catalogue
// lacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/order_panel.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/tutorial/tutorial.h"
#include "tests/support/shell_world.h"

namespace game::collections {
namespace {

// Runs the order panel on widgets made by hand, with a catalogue of four goods and a player whose
// coins, credits and delivery slots are fixed. Tests set ActiveItems and ActiveMultiplier and call
// Recalculate, or reach the panel through its toggle, a collection change or the tutorial's
// actions, then read prices, texts and button states. An unlock answer is handed to a collection
// row directly, and an instant order is followed as far as the request it sends.
engine::Text* TextObject(const char* name) {
  return engine::GameObject::Create(name)->AddComponent<engine::Text>();
}

class OrderPanelTest : public ::testing::Test {
 protected:
  OrderPanelTest() {
    auto catalogue = std::make_shared<model::Catalogue>();
    catalogue->items = std::make_shared<model::ItemMap>();
    catalogue->collections = std::make_shared<model::CollectionMap>();
    for (auto [id, coins] : {std::pair{11, 100}, {12, 250}, {13, 40}, {14, 60}}) {
      auto item = std::make_shared<model::Item>();
      item->Id = id;
      item->Type = model::Item::ItemType::PlayerGoods;
      item->CostInCoins = coins;
      catalogue->items->Set(id, item);
    }
    world_.manager->CatalogueController()->SetCatalogue(catalogue);
    model::Stats& stats = *world_.manager->User()->Stats;
    stats.TutorialStep = 40;
    // Far more than the 350 that goods 11 and 12 cost together, so in the first test the slots
    // alone decide whether the order button works.
    stats.SetCoins(10000);
    stats.SetCredits(3);
    stats.DeliverySlots = 3;
    // Two deliveries against three slots leave one free, which is the 1 in the "2/1" shown for an
    // order of two goods.
    for (int i = 0; i < 2; ++i) {
      world_.manager->User()->Stockroom->Deliveries->push_back(std::make_shared<model::Delivery>());
    }
    engine::GameObject* object = engine::GameObject::Create("Order");
    order_ = object->AddComponent<Order>();
    order_->YouPayText = TextObject("YouPay");
    order_->DeliveryInText = TextObject("DeliveryIn");
    order_->DeliverySlotsText = TextObject("DeliverySlots");
    order_->DeliveryInstantPrice = TextObject("DeliveryInstantPrice");
    order_->OrderButton = engine::GameObject::Create("OrderButton")->AddComponent<engine::Button>();
    order_->DeliveryInstantToggleButton =
        engine::GameObject::Create("Toggle")->AddComponent<engine::Button>();
    order_->DeliveryInstantIconObject = engine::GameObject::Create("CreditIcon");
  }

  shell::testing::ShellWorld world_;
  Order* order_ = nullptr;
};

// A normal order needs a free slot for each good, so two goods on one slot lock the button;
// instant delivery needs no slot and charges credits instead.
TEST_F(OrderPanelTest, TooFewSlotsRefuseANormalOrderAndInstantDeliveryCostsACreditAGood) {
  order_->ActiveItems = {11, 12};
  order_->Recalculate();
  EXPECT_EQ(order_->DeliverySlotsText->text(), "2/1");
  EXPECT_EQ(order_->DeliverySlotsText->color(), shell::SpriteHelper::ColorRed);
  EXPECT_FALSE(order_->OrderButton->interactable());
  EXPECT_EQ(order_->TotalPrice, 350);
  EXPECT_EQ(order_->DeliveryInText->text(), "1m") << "no option for x1: 60 s";
  // Off, instant delivery costs nothing: 0 beside the credit icon.
  EXPECT_EQ(order_->DeliveryPrice, 0);
  EXPECT_EQ(order_->DeliveryInstantPrice->text(), "0");
  EXPECT_TRUE(order_->DeliveryInstantIconObject->active_self());

  // The click recalculates by itself, so the button and texts are read with no Recalculate call in
  // between.
  order_->OnDeliveryInstantToggleClick();
  EXPECT_TRUE(order_->OrderButton->interactable());
  EXPECT_EQ(order_->DeliverySlotsText->text(), "~");
  EXPECT_EQ(order_->DeliveryInText->text(), "Instant");
  // These fields are plain inputs that Recalculate turns into prices. Four goods at quantity 5
  // still cost 4 credits, not 20, and 4 is more than the 3 held, hence the red.
  order_->ActiveItems = {11, 12, 13, 14};
  order_->ActiveMultiplier = 5;
  order_->Recalculate();
  EXPECT_EQ(order_->DeliveryPrice, 4) << "one credit a good, whatever the quantity";
  EXPECT_EQ(order_->DeliveryInstantPrice->text(), "4");
  EXPECT_EQ(order_->DeliveryInstantPrice->color(), shell::SpriteHelper::ColorRed) << "3 credits";

  // Set before the click because the click's recalculation reads it; instant delivery then stays
  // on, costs 0 and locks the toggle.
  world_.manager->User()->IsVip = true;
  order_->OnDeliveryInstantToggleClick();  // off, but a subscriber's order is always instant
  EXPECT_TRUE(order_->IsDeliveryInstant);
  EXPECT_EQ(order_->DeliveryInstantPrice->text(), "FREE");
  EXPECT_FALSE(order_->DeliveryInstantIconObject->active_self());
  EXPECT_EQ(order_->DeliveryPrice, 0);
  EXPECT_FALSE(order_->DeliveryInstantToggleButton->interactable());
}

// Good 999 is not among the catalogue's 11 to 14, so it is left out of ActiveItems instead of
// being priced or treated as an error.
TEST_F(OrderPanelTest, AnOutfitWithoutPricedGoodsHasNoRowsAndCostsNothing) {
  auto collection = std::make_shared<model::Collection>();
  collection->Id = 5;
  collection->Avatar = R"({"Items":[999]})";
  order_->HandleCollectionChange(collection);
  EXPECT_TRUE(order_->ActiveItems.empty());
  EXPECT_EQ(order_->TotalPrice, 0);
  EXPECT_EQ(order_->DeliveryPrice, 0);
}

// The catalogue's collection map is empty here, so the row has to unlock the very object it got in
// SetData and record its id, as text, in the user's Collections. The answer's 7 credits also
// replace the 3 the fixture set.
TEST_F(OrderPanelTest, AnUnlockAnswerForACollectionTheCatalogueLacksStillUnlocksTheRow) {
  auto collection = std::make_shared<model::Collection>();
  collection->Id = 404;
  collection->Name = "Lost";
  engine::GameObject* object = engine::GameObject::Create("Row");
  auto* row = object->AddComponent<Element>();
  row->SetData(collection);
  auto stats = std::make_shared<model::Stats>();
  stats->RegularUnlocks = 0;
  stats->Credit = 7;
  row->OnPostSuccess(stats);
  EXPECT_TRUE(collection->ForceUnlock);
  EXPECT_TRUE(world_.manager->User()->Collections->contains("404"));
  EXPECT_EQ(world_.manager->User()->Stats->Credit, 7);
}

TEST_F(OrderPanelTest, TheTutorialsStepsOpenThePanelPickTheThirdQuantityAndOrderInstantly) {
  engine::GameObject* multipliers = engine::GameObject::Create("Multipliers");
  order_->Multipliers = &multipliers->transform();
  // Created in this order, so the third child carries 10, the amount that tap_third_multiplier has
  // to end on.
  for (int32_t amount : {1, 5, 10}) {
    engine::GameObject* object =
        engine::GameObject::Create("Multiplier", &multipliers->transform());
    auto* button = object->AddComponent<Multiplier>();
    button->Amount = amount;
  }
  engine::GameObject* root = engine::GameObject::Create("Collections");
  // Inactive while its fields are filled, so code that runs on activation finds them set.
  root->SetActive(false);
  auto* controller = root->AddComponent<Controller>();
  controller->order = order_;
  controller->orderWrapper = &order_->game_object();
  controller->blockRaycast = engine::GameObject::Create("BlockRaycast");
  root->SetActive(true);
  // Hidden first, so that the check after the first step proves that the step opened it.
  order_->game_object().SetActive(false);
  auto first = std::make_shared<model::Collection>();
  first->Id = 1;
  first->ForceUnlock = true;
  first->Avatar = R"({"Items":[11,12]})";
  controller->CurrentPool = {first};

  InstallCollectionTutorialActions();
  shell::TutorialActions& steps = shell::TutorialActions::Get();
  steps.show_first_collection_order();
  EXPECT_TRUE(order_->game_object().active_in_hierarchy());
  EXPECT_EQ(order_->Collection, first);
  steps.tap_third_multiplier();
  EXPECT_EQ(order_->ActiveMultiplier, 10);
  steps.make_instant_order();  // no checks of its own: the server is the guard
  world_.Tick(4);
  const engine::RecordedHttpRequest* sent = world_.FirstRequest();
  ASSERT_NE(sent, nullptr);
  EXPECT_NE(sent->url.find("/stockroom"), std::string::npos);
  // The toggle is not tapped in this test, so instantly=1 comes from the step itself; the quantity
  // is the 10 chosen one step earlier.
  EXPECT_NE(sent->body.find("instantly=1"), std::string::npos) << sent->body;
  EXPECT_NE(sent->body.find("quantity=10"), std::string::npos) << sent->body;
}

}  // namespace
}  // namespace game::collections
