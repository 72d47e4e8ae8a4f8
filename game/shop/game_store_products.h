// The built-in product list: the store identifiers registered with the platform store and the
// packs the shop lists. Made once, first of the run-long objects; nothing changes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/model/json_records.h"

namespace game::shop {

// Keeps the identifiers as constants and the lists built from them as plain public vectors. The
// constants cover all platforms, while the vectors are already cut down for the platform the
// constructor saw, so a constant may have no entry in them. No method rebuilds the lists
// afterwards.
class GameStoreProducts {
 public:
  using Offers = std::vector<std::shared_ptr<model::JsonInGameCurrency>>;

  // The number in a credit or coin identifier equals the amount in the matching row of the
  // constructor, so 20credit belongs to the row with amount 20. Compare these constants as
  // std::string or std::string_view: == between two const char* compares addresses, not text.
  static constexpr const char* Product20Credit = "com.brindlecove.quillora.20credit";
  static constexpr const char* Product50Credit = "com.brindlecove.quillora.50credit";
  static constexpr const char* Product110Credit = "com.brindlecove.quillora.110credit";
  static constexpr const char* Product230Credit = "com.brindlecove.quillora.230credit";
  static constexpr const char* Product600Credit = "com.brindlecove.quillora.600credit";
  static constexpr const char* Product1325Credit = "com.brindlecove.quillora.1325credit";
  static constexpr const char* Product2800Credit = "com.brindlecove.quillora.2800credit";
  static constexpr const char* Product2400Coin = "com.brindlecove.quillora.2400coin";
  static constexpr const char* Product6000Coin = "com.brindlecove.quillora.6000coin";
  static constexpr const char* Product13000Coin = "com.brindlecove.quillora.13000coin";
  static constexpr const char* Product28000Coin = "com.brindlecove.quillora.28000coin";
  static constexpr const char* Product75000Coin = "com.brindlecove.quillora.75000coin";
  static constexpr const char* Product160000Coin = "com.brindlecove.quillora.160000coin";
  static constexpr const char* Product350000Coin = "com.brindlecove.quillora.350000coin";
  // Sale packs have identifiers of their own with a shorter prefix, so the regular prefix does not
  // match them.
  static constexpr const char* ProductSale20Credit = "quillora.sale.20credit";
  static constexpr const char* ProductSale50Credit = "quillora.sale.50credit";
  // Has no regular counterpart. It stays on iOS, where the 50 credit sale pack is removed, and is
  // dropped on Android.
  static constexpr const char* ProductSale60Credit = "quillora.sale.60credit";
  static constexpr const char* ProductSale110Credit = "quillora.sale.110credit";
  static constexpr const char* ProductSale230Credit = "quillora.sale.230credit";
  static constexpr const char* ProductSale600Credit = "quillora.sale.600credit";
  static constexpr const char* ProductSale1325Credit = "quillora.sale.1325credit";
  static constexpr const char* ProductSale2800Credit = "quillora.sale.2800credit";
  static constexpr const char* ProductSale2400Coin = "quillora.sale.2400coin";
  static constexpr const char* ProductSale6000Coin = "quillora.sale.6000coin";
  // The coin pack handled the same way: kept on iOS in place of the 6000 coin sale pack.
  static constexpr const char* ProductSale7200Coin = "quillora.sale.7200coin";
  static constexpr const char* ProductSale13000Coin = "quillora.sale.13000coin";
  static constexpr const char* ProductSale28000Coin = "quillora.sale.28000coin";
  static constexpr const char* ProductSale75000Coin = "quillora.sale.75000coin";
  static constexpr const char* ProductSale160000Coin = "quillora.sale.160000coin";
  static constexpr const char* ProductSale350000Coin = "quillora.sale.350000coin";
  // The bundles are listed among the consumables, but no Offers list below contains them.
  static constexpr const char* ProductBundleCotton = "quillora.bundle.cotton";
  static constexpr const char* ProductBundleDenim = "quillora.bundle.denim";
  static constexpr const char* ProductBundleEmerald = "quillora.bundle.emerald";
  static constexpr const char* ProductBundleLace = "quillora.bundle.lace";
  static constexpr const char* ProductBundleOpal = "quillora.bundle.opal";
  static constexpr const char* ProductBundleRuby = "quillora.bundle.ruby";
  static constexpr const char* ProductBundleSapphire = "quillora.bundle.sapphire";
  static constexpr const char* ProductBundleSilk = "quillora.bundle.silk";
  static constexpr const char* ProductBundleTopaz = "quillora.bundle.topaz";
  static constexpr const char* ProductBundleVelvet = "quillora.bundle.velvet";
  static constexpr const char* SubscriptionSilver = "quillora.subscription.silver";
  static constexpr const char* SubscriptionGold = "quillora.subscription.gold";
  static constexpr const char* SubscriptionPlatinum = "quillora.subscription.platinum";
  static constexpr const char* SubscriptionPearl = "quillora.subscription.pearl";
  static constexpr const char* SubscriptionDiamond = "quillora.subscription.diamond";
  // Common start of the five subscription identifiers above; a new tier has to keep it for prefix
  // tests to match.
  static constexpr const char* SubscriptionPrefix = "quillora.subscription.";

  // Built for the platform Settings reports now.
  GameStoreProducts();

  // InAppPurchaseService passes these to the store as consumables, so a new product needs an entry
  // here as well as an offer.
  std::vector<std::string> AllConsumableProductIds;
  // Not filtered: the same five on each platform.
  std::vector<std::string> AllSubscriptionProductIds;
  Offers CreditOffers;
  // Filled from the same rows as CreditOffers but with other names, prices and identifiers. The
  // two lists can differ in length and position, so do not pair them by index.
  Offers SaleCreditOffers;
  Offers CoinOffers;
  Offers SaleCoinOffers;
  // This list and the two after it are priced in credits, not bought through a store product.
  Offers SpinOffers;
  Offers TokenOffers;
  Offers EnergyOffers;
};

}  // namespace game::shop
