// The shop's tables: the packs of each tab, price and amount texts, the deal labels, and what a
// tap on a pack does with the player's credit and energy.
#include "game/shop/store_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/ui/layout.h"
#include "game/shop/game_store_products.h"
#include "tests/game/shop/shop_test_support.h"

namespace game::shop {
namespace {

using InAppPurchase::DealLabel;
using model::GameResourceType;
using Tab = InAppPurchaseModalWindowTab;

// Checks the shop from its plain tables up to the requests a purchase sends. Packs made here have
// no name or product id, which is enough for the price, amount and label functions and for
// purchases with credits; the real-money test fills in the product itself. The buying tests set up
// routes and counters on a StorePopupWorld, call the shop, tick until requests have been answered,
// and then look at the messages, the sent requests and the overlay.
model::JsonInGameCurrency Pack(GameResourceType type, int32_t amount, float price) {
  model::JsonInGameCurrency pack;
  pack.type = type;
  pack.amount = amount;
  pack.price = price;
  return pack;
}

TEST(StorePopupTables, EachTabListsItsPacksAndTheSaleOnlyChangesCreditsAndCoins) {
  GameStoreProducts products;
  struct Case {
    Tab tab;
    bool sale;
    size_t count;
    const char* first;
  };
  // The count is the same with and without a sale for credits and coins, 7 each, so a sale swaps
  // the packs and adds none.
  for (const Case& c :
       {Case{Tab::Credits, false, 7, "Fistful of Credits"},
        Case{Tab::Credits, true, 7, "Fistful of Credits, <color=#85bb65>50% Off</color>"},
        Case{Tab::Coins, false, 7, "Fistful of Mall Dollars"},
        Case{Tab::Coins, true, 7, "Fistful of Mall Dollars, <color=#85bb65>50% Off</color>"},
        Case{Tab::Spins, true, 3, "Clutch of Spins"},
        Case{Tab::Tokens, false, 3, "Clutch of Tokens"}, Case{Tab::Energy, true, 8, "Tart"}}) {
    auto packs = OffersForTab(products, c.tab, c.sale);
    ASSERT_EQ(packs.size(), c.count) << static_cast<int>(c.tab) << " sale " << c.sale;
    EXPECT_EQ(packs.front()->name, c.first);
  }
  // An unknown tab gives an empty list rather than a failure.
  EXPECT_TRUE(OffersForTab(products, static_cast<Tab>(9), false).empty());
  auto sale_credits = OffersForTab(products, Tab::Credits, true);
  EXPECT_EQ(sale_credits.front()->product, "quillora.sale.20credit");
}

TEST(StorePopupTables, PriceTexts) {
  struct Case {
    GameResourceType type;
    float price;
    const char* text;
    bool icon;
  };
  // Spins and tokens show a bare number with the credit icon, credits and coins a dollar amount
  // with two decimals, and an energy price of 0 reads FREE without the icon. 1.99f has to be
  // rounded to cents, since a float does not hold 1.99 exactly.
  for (const Case& c :
       {Case{GameResourceType::Spins, 2, "2", true}, Case{GameResourceType::Tokens, 10, "10", true},
        Case{GameResourceType::Energy, 0, "FREE", false},
        Case{GameResourceType::Credit, 1.99f, "$1.99", false},
        Case{GameResourceType::Coins, 199.99f, "$199.99", false}}) {
    InAppPurchase::PriceLabel label = InAppPurchase::PriceText(Pack(c.type, 1, c.price));
    EXPECT_EQ(label.text, c.text);
    EXPECT_EQ(label.credit_icon, c.icon) << c.text;
  }
  EXPECT_FALSE(InAppPurchase::PriceText(Pack(GameResourceType::Bundle, 1, 3)).changed);
}

TEST(StorePopupTables, AmountWords) {
  struct Case {
    GameResourceType type;
    int32_t amount;
    const char* text;
  };
  // Zero takes the singular like 1, while Energy has the same form at 1 and 50. Thousands are
  // grouped by commas, and a type with no word, such as Bundle, leaves the number and its trailing
  // space.
  for (const Case& c :
       {Case{GameResourceType::Spins, 1, "1 Spin"}, Case{GameResourceType::Spins, 0, "0 Spin"},
        Case{GameResourceType::Spins, 20, "20 Spins"},
        Case{GameResourceType::Credit, 1325, "1,325 Credits"},
        Case{GameResourceType::Coins, 1, "1 Dollar"},
        Case{GameResourceType::Coins, 350000, "350,000 Dollars"},
        Case{GameResourceType::Tokens, 250, "250 Tokens"},
        Case{GameResourceType::Energy, 1, "1 Energy"},
        Case{GameResourceType::Energy, 50, "50 Energy"}, Case{GameResourceType::Bundle, 3, "3 "}}) {
    EXPECT_EQ(InAppPurchase::DeterminateAmountText(Pack(c.type, c.amount, 1)), c.text);
  }
}

TEST(StorePopupTables, TheBiggestPackOfThePlatformsListCarriesBestDeal) {
  struct Case {
    GameResourceType type;
    int32_t amount;
    bool ios, sale;
    DealLabel label;
  };
  // The label depends on which list is on display. On iOS 1325 credits is the best deal without a
  // sale, but with a sale it gets none and 2800 takes the label. Off iOS, 2800 already has it
  // without a sale. The biggest spins and tokens rows get BestValue instead, and energy at 100
  // stays unlabelled.
  for (const Case& c : {Case{GameResourceType::Credit, 1325, true, false, DealLabel::BestDeal},
                        Case{GameResourceType::Credit, 2800, true, true, DealLabel::BestDeal},
                        Case{GameResourceType::Credit, 1325, true, true, DealLabel::None},
                        Case{GameResourceType::Credit, 2800, false, false, DealLabel::BestDeal},
                        Case{GameResourceType::Coins, 160000, true, false, DealLabel::BestDeal},
                        Case{GameResourceType::Coins, 350000, false, true, DealLabel::BestDeal},
                        Case{GameResourceType::Spins, 20, false, false, DealLabel::BestValue},
                        Case{GameResourceType::Tokens, 250, true, false, DealLabel::BestValue},
                        Case{GameResourceType::Tokens, 150, true, false, DealLabel::None},
                        Case{GameResourceType::Energy, 100, false, false, DealLabel::None}}) {
    EXPECT_EQ(InAppPurchase::LabelFor(Pack(c.type, c.amount, 1), c.ios, c.sale), c.label)
        << c.amount << " ios " << c.ios << " sale " << c.sale;
  }
  EXPECT_EQ(InAppPurchase::DeterminateSpriteSize(22), 400);
  EXPECT_EQ(InAppPurchase::DeterminateSpriteSize(31), 300);
  // One name is mapped to a different sprite while the other comes back unchanged, so pack names
  // and sprite names cannot be assumed equal.
  EXPECT_EQ(InAppPurchase::SpriteNameForIAP("FistfulOfSpins"), "WatchAndEarn");
  EXPECT_EQ(InAppPurchase::SpriteNameForIAP("PurseOfCredits"), "PurseOfCredits");
}

// A shop in the boot scene over the fake transport, with the messages it shows.
class StorePopupWorld : public testing::PurchaseWorld {
 public:
  StorePopupWorld() {
    shop = BuildStorePopup(&shell::ui::ScreenCanvas("Canvas", 0)->transform());
    // The shower captures this and is held outside the world, so the destructor has to clear it
    // before messages is gone.
    shell::SystemMessageSeam::SetShower([this](std::string_view message, model::SystemMessageType) {
      messages.emplace_back(message);
    });
  }
  ~StorePopupWorld() { shell::SystemMessageSeam::SetShower(nullptr); }
  // Matches by part of the URL. The pointers refer to the transport's own records, so they should
  // be read before more requests are made.
  std::vector<const engine::RecordedHttpRequest*> Sent(const std::string& part) const {
    std::vector<const engine::RecordedHttpRequest*> found;
    for (const auto& request : transport->sent()) {
      if (request.url.find(part) != std::string::npos) found.push_back(&request);
    }
    return found;
  }

  StorePopup* shop = nullptr;
  std::vector<std::string> messages;
};

TEST(StorePopupBuying, CreditAndEnergyChecksComeBeforeAnyRequest) {
  struct Case {
    const char* name;
    GameResourceType type;
    int32_t credit, energy;
    float price;
    const char* message;  // "" when the request is sent
    const char* path;
  };
  // Credit equal to the price is enough: 10 against 10 is sent, 9 is not. The energy check comes
  // first, so with 0 credit and 100 energy the message is about energy. At 99 a pack of 100 is
  // still sent whole, since the check looks at the current energy and not at the sum.
  const Case cases[] = {
      {"spins at exactly the price", GameResourceType::Spins, 10, 0, 10, "", "/spins"},
      {"spins one credit short", GameResourceType::Spins, 9, 0, 10, "Not enough credits", "/spins"},
      {"tokens short", GameResourceType::Tokens, 1, 0, 10, "Not enough credits", "/tokens"},
      {"energy full even without credit", GameResourceType::Energy, 0, 100, 2,
       "Your energy is full!", "/energy"},
      {"energy full above 100", GameResourceType::Energy, 50, 140, 2, "Your energy is full!",
       "/energy"},
      {"energy at 99 buys the whole pack", GameResourceType::Energy, 5, 99, 2, "", "/energy"},
      {"energy short", GameResourceType::Energy, 1, 20, 2, "Not enough credits", "/energy"},
  };
  for (const Case& c : cases) {
    StorePopupWorld world;
    world.transport->Route("/user/42?", engine::FakeHttpAnswer::Ok("{}"));
    world.transport->Route("/user/42/", engine::FakeHttpAnswer::Ok("{}"));
    model::Stats& stats = *world.manager->User()->Stats;
    stats.SetCredits(c.credit);
    stats.SetEnergy(c.energy);
    world.shop->Buy(Pack(c.type, 100, c.price));
    world.Tick(4);
    if (*c.message) {
      EXPECT_EQ(world.messages, std::vector<std::string>{c.message}) << c.name;
      EXPECT_TRUE(world.Sent(c.path).empty()) << c.name;
    } else {
      ASSERT_EQ(world.Sent(c.path).size(), 1u) << c.name;
      EXPECT_NE(world.Sent(c.path)[0]->body.find("=100"), std::string::npos)
          << c.name << ": " << world.Sent(c.path)[0]->body;
    }
  }
}

TEST(StorePopupBuying, TheOverlayComesDownHoweverTheReadAfterAPurchaseEnds) {
  for (bool read_answers : {true, false}) {
    StorePopupWorld world;
    world.transport->Route("/spins", engine::FakeHttpAnswer::Ok("{}"));
    // The purchase itself succeeds in both rounds; only the read of the user that follows it
    // differs.
    world.transport->Route("/user/42?", read_answers
                                            ? engine::FakeHttpAnswer::Ok(R"({"Stats":{"Spins":8}})")
                                            : engine::FakeHttpAnswer::ConnectionError());
    world.manager->User()->Stats->SetCredits(50);
    world.shop->BuySpins(5);
    // Checked before any tick, so the overlay has to go up within the call itself.
    EXPECT_TRUE(world.scene_controls.overlay_visible);
    world.Tick(12);
    EXPECT_FALSE(world.scene_controls.overlay_visible) << "read answers " << read_answers;
    if (read_answers) {
      EXPECT_EQ(world.messages,
                std::vector<std::string>{"You have successfully purchased 5 spins"});
      // 8 is the count the read returned, not 5 added to the held spins.
      EXPECT_EQ(world.manager->User()->Stats->Spins, 8);
    }
  }
}

TEST(StorePopupBuying, AFailedPurchaseSaysSoAndTakesTheOverlayDown) {
  for (const char* kind : {"tokens", "energy"}) {
    StorePopupWorld world;
    world.transport->Route(std::string("/") + kind, engine::FakeHttpAnswer::ConnectionError());
    // Wrapped in a string because == on two char pointers compares addresses, not text.
    if (std::string(kind) == "tokens") {
      world.shop->BuyTokens(1);
    } else {
      world.shop->BuyEnergy(1);
    }
    world.Tick(6);
    EXPECT_FALSE(world.scene_controls.overlay_visible);
    EXPECT_EQ(world.messages, std::vector<std::string>{std::string("Unable to buy ") + kind});
  }
}

TEST(StorePopupBuying, RealMoneyPacksGoToTheStoreOrThePage) {
  StorePopupWorld world;
  ASSERT_TRUE(world.Initialize());
  model::JsonInGameCurrency pack = Pack(GameResourceType::Credit, 20, 1.99f);
  pack.product = "com.brindlecove.quillora.20credit";
  world.shop->Buy(pack);
  ASSERT_EQ(world.store.purchases().size(), 1u);
  EXPECT_EQ(world.store.purchases()[0].product_id, pack.product);

  net::ClientConfig web = net::testing::TestConfig();
  web.platform = "webgl";
  // In force until the test ends, so the restore call below runs as the web build too. The store's
  // count staying at 1 shows that the second buy did not reach it.
  net::ScopedClientConfig scoped(web);
  engine::LogCapture log;
  world.shop->Buy(pack);
  EXPECT_TRUE(log.Contains(
      "calling WebglBuyProduct method in javascript, product: com.brindlecove.quillora.20credit"));
  EXPECT_EQ(world.store.purchases().size(), 1u);
  world.shop->RestoreAppleTransactions();
  EXPECT_EQ(world.messages.back(), "Restoration failed");
}

}  // namespace
}  // namespace game::shop
