/*
 * Builds the shop's catalogue for one platform in a single constructor. It first fills the
 * identifier lists meant for the platform store, then turns rows of Pack data into regular and
 * sale offers, and last adds the spin, token and energy packs that are paid for in credits.
 * Platform differences are handled by building everything and then erasing entries, once in the
 * identifier list and again in the offer lists, so the two sets of removals have to be kept in
 * step.
 */
#include "game/shop/game_store_products.h"

#include <algorithm>
#include <string_view>

#include "game/net/settings.h"

namespace game::shop {
namespace {

using Key = model::JsonInGameCurrency::PackageKey;
using model::GameResourceType;

// Rich-text markup added to the pack's name in the sale list only. The percentage is just text: no
// price is computed from it, and each row states its own sale price.
constexpr std::string_view kSaleSuffix = ", <color=#85bb65>50% Off</color>";

// One row yields one or two offers. Rows are filled by position, so amount, bonus and pdd, all
// int32_t, can be swapped without a compile error.
struct Pack {
  Key key;
  const char* name;
  int32_t amount;
  int32_t bonus;
  int32_t pdd;
  // Regular price, not read when product is nullptr; the sale-only rows therefore hold 0 here.
  float price;
  const char* product;  // nullptr: only in the sale list
  float sale_price;
  const char* sale_product;
};

// Takes price and currency before pdd, whereas Pack has pdd before price. A misplaced number
// converts between int and float without an error, so check the order when adding a call.
std::shared_ptr<model::JsonInGameCurrency> Offer(Key key, std::string name, GameResourceType type,
                                                 int32_t amount, int32_t bonus, float price,
                                                 std::string currency, int32_t pdd,
                                                 std::string product) {
  auto offer = std::make_shared<model::JsonInGameCurrency>();
  offer->name = std::move(name);
  offer->key = key;
  offer->type = type;
  offer->amount = amount;
  offer->bonus = bonus;
  offer->price = price;
  offer->currency = std::move(currency);
  offer->pdd = pdd;
  offer->product = std::move(product);
  return offer;
}

// The sale offer is added for each row, the regular one only when the row has a product. Eight
// credit rows thus give seven regular and eight sale offers before the platform removals. Offers
// are appended, so row order becomes list order.
void BuildRealMoney(GameResourceType type, std::initializer_list<Pack> packs,
                    GameStoreProducts::Offers& regular, GameStoreProducts::Offers& sale) {
  for (const Pack& pack : packs) {
    if (pack.product) {
      regular.push_back(Offer(pack.key, pack.name, type, pack.amount, pack.bonus, pack.price, "",
                              pack.pdd, pack.product));
    }
    sale.push_back(Offer(pack.key, std::string(pack.name) + std::string(kSaleSuffix), type,
                         pack.amount, pack.bonus, pack.sale_price, "", pack.pdd,
                         pack.sale_product));
  }
}

// Compares the text of the identifiers, not their addresses. One that is not in the list is
// ignored, and the remaining entries keep their order.
void Remove(std::vector<std::string>& ids, std::initializer_list<std::string_view> gone) {
  std::erase_if(ids, [&](const std::string& id) {
    return std::find(gone.begin(), gone.end(), id) != gone.end();
  });
}

void RemoveProducts(GameStoreProducts::Offers& offers,
                    std::initializer_list<std::string_view> gone) {
  // The pointers are read without a null check, which holds because Offer creates each entry with
  // make_shared.
  std::erase_if(offers, [&](const auto& offer) {
    return std::find(gone.begin(), gone.end(), offer->product) != gone.end();
  });
}

}  // namespace

GameStoreProducts::GameStoreProducts() {
  auto platform = net::Settings::RuntimePlatform();
  bool ios = platform == net::Settings::IosPlatform;
  bool android = platform == net::Settings::AndroidPlatform;

  // Starts from all 40 consumables; the removals below leave 36 on iOS and 38 on Android, while
  // another platform keeps the full 40.
  AllConsumableProductIds = {
      Product20Credit,       Product50Credit,       Product110Credit,     Product230Credit,
      Product600Credit,      Product1325Credit,     Product2800Credit,    Product2400Coin,
      Product6000Coin,       Product13000Coin,      Product28000Coin,     Product75000Coin,
      Product160000Coin,     Product350000Coin,     ProductSale20Credit,  ProductSale50Credit,
      ProductSale60Credit,   ProductSale110Credit,  ProductSale230Credit, ProductSale600Credit,
      ProductSale1325Credit, ProductSale2800Credit, ProductSale2400Coin,  ProductSale6000Coin,
      ProductSale7200Coin,   ProductSale13000Coin,  ProductSale28000Coin, ProductSale75000Coin,
      ProductSale160000Coin, ProductSale350000Coin, ProductBundleCotton,  ProductBundleDenim,
      ProductBundleEmerald,  ProductBundleLace,     ProductBundleOpal,    ProductBundleRuby,
      ProductBundleSapphire, ProductBundleSilk,     ProductBundleTopaz,   ProductBundleVelvet};
  AllSubscriptionProductIds = {SubscriptionSilver, SubscriptionGold, SubscriptionPlatinum,
                               SubscriptionPearl, SubscriptionDiamond};
  if (ios) {
    // These four are the same products that the iOS branch further down erases from the offers.
    // Changing only one place would list a pack without its identifier, or keep an identifier
    // without its pack.
    Remove(AllConsumableProductIds,
           {Product2800Credit, Product350000Coin, ProductSale50Credit, ProductSale6000Coin});
  } else if (android) {
    Remove(AllConsumableProductIds, {ProductSale60Credit, ProductSale7200Coin});
  }

  // Amount and bonus are passed on separately and never added here: the Clutch row carries 110 and
  // 10. The 50 and 60 credit rows share the key WalletOfCredits, so before the removals a key does
  // not identify a single sale offer.
  BuildRealMoney(GameResourceType::Credit,
                 {{Key::FistfulOfCredits, "Fistful of Credits", 20, 0, 0, 1.99f, Product20Credit,
                   0.99f, ProductSale20Credit},
                  {Key::WalletOfCredits, "Wallet of Credits", 50, 0, 0, 4.99f, Product50Credit,
                   2.49f, ProductSale50Credit},
                  {Key::WalletOfCredits, "Wallet of Credits", 60, 0, 0, 0, nullptr, 2.99f,
                   ProductSale60Credit},
                  {Key::ClutchOfCredits, "Clutch of Credits", 110, 10, 0, 9.99f, Product110Credit,
                   4.99f, ProductSale110Credit},
                  {Key::PurseOfCredits, "Purse of Credits", 230, 30, 0, 19.99f, Product230Credit,
                   9.99f, ProductSale230Credit},
                  {Key::BagOfCredits, "Bag of Credits", 600, 100, 1, 49.99f, Product600Credit,
                   24.99f, ProductSale600Credit},
                  {Key::SuitcaseOfCredits, "Suitcase of Credits", 1325, 325, 2, 99.99f,
                   Product1325Credit, 49.99f, ProductSale1325Credit},
                  {Key::SackOfCredits, "Sack of Credits", 2800, 800, 4, 199.99f, Product2800Credit,
                   99.99f, ProductSale2800Credit}},
                 CreditOffers, SaleCreditOffers);
  // Same layout as the credits: 7200 is the sale-only row and shares its key with 6000.
  BuildRealMoney(GameResourceType::Coins,
                 {{Key::FistfulOfCoins, "Fistful of Mall Dollars", 2400, 0, 0, 1.99f,
                   Product2400Coin, 0.99f, ProductSale2400Coin},
                  {Key::WalletOfCoins, "Wallet of Mall Dollars", 6000, 0, 0, 4.99f, Product6000Coin,
                   2.49f, ProductSale6000Coin},
                  {Key::WalletOfCoins, "Wallet of Mall Dollars", 7200, 0, 0, 0, nullptr, 2.99f,
                   ProductSale7200Coin},
                  {Key::ClutchOfCoins, "Clutch of Mall Dollars", 13000, 1000, 0, 9.99f,
                   Product13000Coin, 4.99f, ProductSale13000Coin},
                  {Key::PurseOfCoins, "Purse of Mall Dollars", 28000, 4000, 0, 19.99f,
                   Product28000Coin, 9.99f, ProductSale28000Coin},
                  {Key::BagOfCoins, "Bag of Mall Dollars", 75000, 15000, 1, 49.99f,
                   Product75000Coin, 24.99f, ProductSale75000Coin},
                  {Key::SuitcaseOfCoins, "Suitcase of Mall Dollars", 160000, 40000, 2, 99.99f,
                   Product160000Coin, 49.99f, ProductSale160000Coin},
                  {Key::SackOfCoins, "Sack of Mall Dollars", 350000, 110000, 4, 199.99f,
                   Product350000Coin, 99.99f, ProductSale350000Coin}},
                 CoinOffers, SaleCoinOffers);
  // Leaves one Wallet pack in each sale list: 60 credits and 7200 dollars on iOS, 50 and 6000
  // elsewhere. iOS also loses the largest regular packs, so six regular credit offers remain there
  // against seven elsewhere, but the sale versions of those largest packs stay.
  if (ios) {
    RemoveProducts(CreditOffers, {Product2800Credit});
    RemoveProducts(CoinOffers, {Product350000Coin});
    RemoveProducts(SaleCreditOffers, {ProductSale50Credit});
    RemoveProducts(SaleCoinOffers, {ProductSale6000Coin});
  } else {
    // Taken on each platform other than iOS, not on Android alone.
    RemoveProducts(SaleCreditOffers, {ProductSale60Credit});
    RemoveProducts(SaleCoinOffers, {ProductSale7200Coin});
  }

  // Prices from here on count credits, so 20 spins cost 10 credits. These lists are the same on
  // each platform.
  const std::string credit = "CREDIT";
  SpinOffers = {
      Offer(Key::ClutchOfSpins, "Clutch of Spins", GameResourceType::Spins, 3, 0, 2, credit, 0, ""),
      Offer(Key::PurseOfSpins, "Purse of Spins", GameResourceType::Spins, 5, 0, 3, credit, 0, ""),
      Offer(Key::BagOfSpins, "Bag of Spins", GameResourceType::Spins, 20, 0, 10, credit, 0, "")};
  TokenOffers = {Offer(Key::ClutchOfTokens, "Clutch of Tokens", GameResourceType::Tokens, 50, 0, 10,
                       credit, 0, ""),
                 Offer(Key::PurseOfTokens, "Purse of Tokens", GameResourceType::Tokens, 150, 0, 20,
                       credit, 0, ""),
                 Offer(Key::BagOfTokens, "Bag of Tokens", GameResourceType::Tokens, 250, 0, 30,
                       credit, 0, "")};
  // Holds only what differs between the energy packs; bonus, currency and pdd are the same for all
  // of them and are filled in by the loop.
  struct Sweet {
    Key key;
    const char* name;
    int32_t amount;
    float price;
  };
  // Both sizes have the same rate: 50 energy for 1 credit, 100 for 2.
  for (const Sweet& sweet :
       {Sweet{Key::Tart, "Tart", 50, 1}, Sweet{Key::BoxOfChocolates, "Box of Chocolates", 50, 1},
        Sweet{Key::BerryMacaron, "Berry Macaron", 50, 1}, Sweet{Key::LavaCake, "Lava Cake", 50, 1},
        Sweet{Key::Coffee, "Coffee", 100, 2}, Sweet{Key::Cupcake, "Cupcake", 100, 2},
        Sweet{Key::Macarons, "Macarons", 100, 2},
        Sweet{Key::ChocolateCake, "Chocolate Cake", 100, 2}}) {
    EnergyOffers.push_back(Offer(sweet.key, sweet.name, GameResourceType::Energy, sweet.amount, 0,
                                 sweet.price, credit, 0, ""));
  }
}

}  // namespace game::shop
