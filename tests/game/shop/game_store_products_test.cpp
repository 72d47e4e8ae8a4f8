// The built-in product list per platform: what is registered and what the shop offers.
#include "game/shop/game_store_products.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/net/settings.h"
#include "tests/support/net_world.h"

namespace game::shop {
namespace {

// Builds the product lists under one platform setting at a time and compares what is registered
// with the store against what the shop offers. The platform comes from the scoped client
// configuration, which must be in place before GameStoreProducts is constructed. Registered ids
// and offers are separate lists: real-money offers must name a registered id, while packs paid for
// with credits name none.
bool Has(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct PlatformCase {
  const char* platform;
  // The totals follow from the other columns. With both sale pairs there are 40; Android lacks the
  // 60-credit pair, giving 38. iOS lacks the 50-credit pair and has six regular packs instead of
  // seven for both credits and coins, giving 40 - 2 - 2 = 36.
  size_t consumables;
  bool sale50;  // "quillora.sale.50credit" and "quillora.sale.6000coin"
  bool sale60;  // "quillora.sale.60credit" and "quillora.sale.7200coin" registered
  size_t regular_packs;
  const char* last_credit_pack;
};

class GameStoreProductsTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(GameStoreProductsTest, RegistersAndOffersWhatThePlatformSells) {
  const PlatformCase& c = GetParam();
  net::ClientConfig config = net::testing::TestConfig();
  config.platform = c.platform;
  net::ScopedClientConfig scoped(config);
  GameStoreProducts products;

  EXPECT_EQ(products.AllConsumableProductIds.size(), c.consumables);
  EXPECT_EQ(Has(products.AllConsumableProductIds, "quillora.sale.50credit"), c.sale50);
  EXPECT_EQ(Has(products.AllConsumableProductIds, "quillora.sale.6000coin"), c.sale50);
  EXPECT_EQ(Has(products.AllConsumableProductIds, "quillora.sale.60credit"), c.sale60);
  EXPECT_EQ(Has(products.AllConsumableProductIds, "quillora.sale.7200coin"), c.sale60);
  EXPECT_EQ(products.AllConsumableProductIds.front(), "com.brindlecove.quillora.20credit");
  EXPECT_EQ(products.AllConsumableProductIds.back(), "quillora.bundle.velvet");
  ASSERT_EQ(products.AllSubscriptionProductIds.size(), 5u);
  for (const std::string& id : products.AllSubscriptionProductIds) {
    EXPECT_TRUE(id.starts_with("quillora.subscription.")) << id;
  }

  EXPECT_EQ(products.CreditOffers.size(), c.regular_packs);
  EXPECT_EQ(products.CoinOffers.size(), c.regular_packs);
  EXPECT_EQ(products.CreditOffers.back()->name, c.last_credit_pack);
  // These two sizes are asserted, not just expected, because the second sale pack is read by index
  // further down.
  ASSERT_EQ(products.SaleCreditOffers.size(), 7u);
  ASSERT_EQ(products.SaleCoinOffers.size(), 7u);
  // Every offered real-money pack is one the store knows.
  for (const auto* list : {&products.CreditOffers, &products.SaleCreditOffers, &products.CoinOffers,
                           &products.SaleCoinOffers}) {
    for (const auto& offer : *list) {
      EXPECT_TRUE(Has(products.AllConsumableProductIds, offer->product)) << offer->product;
    }
  }
  // Registering a pack does not put it on offer: webgl and the empty platform register both the 50
  // and the 60 credit sale, yet offer 50 here.
  const auto& wallet = *products.SaleCreditOffers[1];
  EXPECT_EQ(wallet.name, "Wallet of Credits, <color=#85bb65>50% Off</color>");
  // Only iOS offers the 60-credit Wallet.
  EXPECT_EQ(wallet.amount, std::string(c.platform) == "ios" ? 60 : 50);
}

// An empty platform gets the same expectations as webgl, with every sale id registered. Test names
// may not have an empty suffix, so that case is called "none".
INSTANTIATE_TEST_SUITE_P(
    Platforms, GameStoreProductsTest,
    ::testing::Values(PlatformCase{"ios", 36, false, true, 6, "Suitcase of Credits"},
                      PlatformCase{"android", 38, true, false, 7, "Sack of Credits"},
                      PlatformCase{"webgl", 40, true, true, 7, "Sack of Credits"},
                      PlatformCase{"", 40, true, true, 7, "Sack of Credits"}),
    [](const auto& info) {
      return std::string(*info.param.platform ? info.param.platform : "none");
    });

TEST(GameStoreProductsPacks, CreditPacksCarryTheirCurrencyAndNoProduct) {
  GameStoreProducts products;
  // The sizes are asserted first because the checks below index up to [2] and [7].
  ASSERT_EQ(products.SpinOffers.size(), 3u);
  ASSERT_EQ(products.TokenOffers.size(), 3u);
  ASSERT_EQ(products.EnergyOffers.size(), 8u);
  for (const auto* list : {&products.SpinOffers, &products.TokenOffers, &products.EnergyOffers}) {
    for (const auto& offer : *list) {
      EXPECT_EQ(offer->currency, "CREDIT");
      EXPECT_TRUE(offer->product.empty());
      EXPECT_EQ(offer->bonus, 0);
    }
  }
  EXPECT_EQ(products.SpinOffers[2]->amount, 20);
  EXPECT_EQ(products.SpinOffers[2]->price, 10.0f);
  EXPECT_EQ(products.EnergyOffers[7]->name, "Chocolate Cake");
  EXPECT_EQ(products.EnergyOffers[7]->amount, 100);
  // The last coin pack shows the opposite of the credit-priced ones: real money leaves the
  // currency empty.
  const auto& sack = *products.CoinOffers.back();
  EXPECT_EQ(sack.amount, 350000);
  EXPECT_EQ(sack.bonus, 110000);
  EXPECT_EQ(sack.pdd, 4);
  // 199.99 has no exact binary form, so the float literal is needed to get the same rounding as a
  // float price.
  EXPECT_EQ(sack.price, 199.99f);
  EXPECT_TRUE(sack.currency.empty());
}

}  // namespace
}  // namespace game::shop
