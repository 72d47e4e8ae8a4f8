// The bundle offer: which campaigns may be offered, the pop-up's headings, price and prize slots,
// and its two purchase roads.
#include "game/shell/windows/bundle_offer_popup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/net/settings.h"
#include "game/shell/pictures/item_preview.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

// Tests the bundle offer through its static checks and as an open pop-up driven by simulated taps.
// Campaign builds the model that the tests vary, and the fixture supplies a player with a closet,
// a small catalogue and a buyer that records product ids. The pop-up tests choose a platform, call
// Open, then read or tap controls by their path. One pop-up object serves campaign after campaign,
// so a test waits for it to close before opening the next. Purchases show up in bought_ or, on the
// web build, in the log and the requests sent.
constexpr const char* kOffer = "PopupsCanvas/BundleOfferPopup";

// Builds a campaign with a readable price and three filled prizes, so a test only has to spoil the
// part it is about. A closet_value such as "[12,34]" turns prize C into a "ClosetItem" with that
// text as its value; an empty one leaves 25 "Tokens". The product id ends in the campaign id,
// which lets a recorded purchase be matched to its campaign.
std::shared_ptr<model::JsonBundleCampaign> Campaign(int32_t id, std::vector<std::string> platforms,
                                                    std::string target = "",
                                                    std::string closet_value = "") {
  auto campaign = std::make_shared<model::JsonBundleCampaign>();
  campaign->id = id;
  campaign->target = std::move(target);
  *campaign->Platform = std::move(platforms);
  campaign->PrimaryAssets = std::make_shared<model::JsonBundlePrimaryAssets>();
  auto& assets = *campaign->PrimaryAssets;
  assets.CurrencyList = R"({"USD":4.99})";
  assets.RewardPrizeA = "Credits";
  assets.RewardValueA = "500";
  assets.RewardPrizeB = "Spins";
  assets.RewardValueB = "10";
  assets.RewardPrizeC = closet_value.empty() ? "Tokens" : "ClosetItem";
  assets.RewardValueC = closet_value.empty() ? "25" : closet_value;
  assets.ProductId = "com.quillora.bundle." + std::to_string(id);
  return campaign;
}

class BundleOfferTest : public ::testing::Test {
 protected:
  BundleOfferTest() {
    *world_.manager->User()->Wardrobe->Closet.get() = {12, 56};
    // The admin list holds user ids as text, while Auth::SetUserId takes a number.
    world_.manager->Game()->admins->push_back("42");
    // Of the ids used in the tests, 34 is the one that is in the catalogue and not owned; 56 is in
    // both, 12 is owned but not in the catalogue, and 99 is in neither.
    for (int32_t id : {34, 56}) {
      world_.manager->CatalogueController()->SetItem(
          testing::WindowsWorld::MakeItem(id, "Prize " + std::to_string(id)));
    }
    BundlePurchaseService::SetBuyer([this](const std::string& id) { bought_.push_back(id); });
  }
  // The buyer callback captures this fixture, so it has to be taken out before the fixture is
  // gone; otherwise a later purchase would call into a destroyed object.
  ~BundleOfferTest() override { BundlePurchaseService::SetBuyer(nullptr); }

  // Copies the current client config, changes only the platform and puts the copy in force. The
  // emplace call destroys the former scoped config before it makes the new one, so two overrides
  // are not stacked when a test switches platform in a loop. No platform is passed on as an empty
  // name.
  void UsePlatform(std::optional<std::string> platform) {
    net::ClientConfig config = net::Settings::Config();
    config.platform = platform.value_or("");
    config_.emplace(config);
  }
  BundleOfferQuilloraPopup& offer() { return *world_.windows.popups->bundleOfferQuilloraPopup; }
  // Opens the pop-up directly, without asking CheckIfCanBeShown, which is how tests can open
  // campaigns with an unreadable price. A failed ASSERT leaves this helper only; the test body
  // goes on after it.
  void Open(std::shared_ptr<model::JsonBundleCampaign> campaign) {
    world_.StartOnScreen(world_.windows.popups->OpenBundleOfferPopup(std::move(campaign)));
    ASSERT_TRUE(world_.StepUntilOpen(offer().animator.get()));
  }
  void CloseIt() {
    ASSERT_TRUE(world_.player.Tap(std::string(kOffer) + "/Frame/CloseButton"));
    ASSERT_TRUE(world_.StepUntilClosed(&offer().game_object()));
  }

  // Declared first, so the world is built before the other members and destroyed after them, with
  // the scoped config gone by then.
  testing::WindowsWorld world_;
  std::optional<net::ScopedClientConfig> config_;
  std::vector<std::string> bought_;
};

TEST_F(BundleOfferTest, WhichCampaignsMayBeShown) {
  struct Case {
    const char* name;
    std::optional<std::string> platform;
    std::vector<std::string> list;
    std::string target;
    bool vip;
    std::string closet_value;  // empty: no closet prize
    bool shown;
  };
  // A row passes only if platform, target and closet prize all agree. On ios and webgl the list
  // must name "facebook", so {"ios"} alone fails on ios. For the closet, the player owns 12 and
  // 56: "[12,34]" passes because 34 is still missing, "[12,56]" does not, and a value with no
  // usable id counts as nothing to sell. An unknown target such as "everyone" holds nobody back.
  const Case cases[] = {
      {"android listed", "android", {"android"}, "", false, "", true},
      {"android not listed", "android", {"facebook", "ios"}, "", false, "", false},
      {"android not listed, vip", "android", {"ios"}, "vip", true, "", false},
      {"ios needs facebook", "ios", {"ios"}, "", false, "", false},
      {"ios with facebook", "ios", {"facebook"}, "", false, "", true},
      {"web with facebook", "webgl", {"facebook"}, "", false, "", true},
      {"no platform name: no condition", std::nullopt, {}, "", false, "", true},
      {"vip target, subscriber", "android", {"android"}, "vip", true, "", true},
      {"vip target, not one", "android", {"android"}, "vip", false, "", false},
      {"non_vip target, subscriber", "android", {"android"}, "non_vip", true, "", false},
      {"non_vip target, not one", "android", {"android"}, "non_vip", false, "", true},
      {"admins, listed", "android", {"android"}, "admins", false, "", true},
      {"other target", "android", {"android"}, "everyone", false, "", true},
      {"closet prize not owned", "android", {"android"}, "", false, "[12,34]", true},
      {"closet prizes all owned", "android", {"android"}, "", false, "[12,56]", false},
      {"closet prize id 0", "android", {"android"}, "", false, "0", false},
      {"closet prize unreadable", "android", {"android"}, "", false, "[12,", false},
      {"closet prize not a number", "android", {"android"}, "", false, "twelve", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UsePlatform(c.platform);
    // Written for every row, so a subscriber from one case does not carry over to the next.
    world_.manager->User()->IsVip = c.vip;
    EXPECT_EQ(
        BundleOfferQuilloraPopup::CheckIfCanBeShown(Campaign(1, c.list, c.target, c.closet_value)),
        c.shown);
  }
  UsePlatform("android");
  // User 43 is not in the admin list and is refused the campaign that user 42 got in the table.
  // The id goes back to 42 before the last two checks.
  net::Auth::SetUserId(43);
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfCanBeShown(Campaign(1, {"android"}, "admins")));
  net::Auth::SetUserId(42);
  auto unreadable_price = Campaign(1, {"android"});
  // This text is not JSON, so there is no price to read and the campaign is held back.
  unreadable_price->PrimaryAssets->CurrencyList = "USD 4.99";
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfCanBeShown(unreadable_price));
  auto no_assets = Campaign(1, {"android"});
  no_assets->PrimaryAssets = nullptr;
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfCanBeShown(no_assets));
}

TEST_F(BundleOfferTest, APrizeCanBePurchasedUnlessThePlayerOwnsIt) {
  // The value is of no interest for prizes other than closet items, so even "anything" passes.
  EXPECT_TRUE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("Spins", "anything"));
  EXPECT_TRUE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "[12,34]"));
  EXPECT_TRUE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "34"));
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "12"));
  // One item not owned is enough, as 34 in "[12,34]" shows. Here both are owned, and the rows
  // below hold no item id at all: an empty list, the id 0 and an object in place of a list.
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "[12,56]"));
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "[]"));
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "[0]"));
  EXPECT_FALSE(BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased("ClosetItem", "{\"a\":1}"));
}

TEST_F(BundleOfferTest, HeadingsPriceAndSlots) {
  UsePlatform("android");
  // This campaign id has headings of its own; id 7 further down gets the usual ones.
  Open(Campaign(160991, {"android"}, "", "[12,34]"));
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Title"), "Special Offer");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/Subheader"), "One Day Only");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/BuyButton"), "$4.99!");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/ItemA/Prize"), "Credits!");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/ItemA/Value"), "500");
  EXPECT_TRUE(world_.player.IsShown(std::string(kOffer) + "/Frame/Content/ItemA/Credits"));
  EXPECT_FALSE(world_.player.IsShown(std::string(kOffer) + "/Frame/Content/ItemA/Spins"));
  EXPECT_TRUE(world_.player.IsShown(std::string(kOffer) + "/Frame/Content/ItemB/Spins"));
  // A closet prize is shown by its item picture, and the prize name that the other slots use is
  // hidden.
  EXPECT_TRUE(world_.player.IsShown(std::string(kOffer) + "/Frame/Content/ItemC/ClosetItem"));
  EXPECT_FALSE(world_.player.IsShown(std::string(kOffer) + "/Frame/Content/ItemC/Prize"));
  EXPECT_EQ(offer().itemC->closetItem->item_id(), 34) << "the first prize item not owned";
  EXPECT_TRUE(offer().buyButton->enabled());
  world_.player.Screenshot("bundle_offer");
  // The same pop-up is filled again below, so it has to finish closing first. Its price label
  // keeps "$4.99!" through that, which the free campaign relies on.
  CloseIt();

  // Another campaign: the usual headings; a price of 0 leaves the price as it was.
  auto free = Campaign(7, {"android"});
  free->PrimaryAssets->CurrencyList = R"({"USD":0})";
  Open(free);
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Title"), "Limited-Time Offer");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/Subheader"),
            "AMAZING DEAL!");
  EXPECT_EQ(world_.player.TextAt(std::string(kOffer) + "/Frame/Content/BuyButton"), "$4.99!");
  CloseIt();
}

TEST_F(BundleOfferTest, AFailedSlotDisablesBuyingForThatCampaignOnly) {
  UsePlatform("android");
  Open(Campaign(8, {"android"}, "", "[12,99]"));  // 99: not in the catalogue, no picture
  EXPECT_FALSE(offer().buyButton->enabled());
  // The result of the tap is left unchecked on purpose: what counts is that ten steps later the
  // pop-up is still active.
  world_.player.Tap(std::string(kOffer) + "/Frame/Content/BuyButton");
  world_.player.Step(10);
  EXPECT_TRUE(offer().game_object().active_self()) << "the disabled button does nothing";
  CloseIt();
  EXPECT_TRUE(bought_.empty());

  auto unreadable = Campaign(9, {"android"});
  // Broken JSON. The pop-up still opens, but its buy button must be off.
  unreadable->PrimaryAssets->CurrencyList = "{";
  Open(unreadable);
  EXPECT_FALSE(offer().buyButton->enabled()) << "no price that can be read, nothing to buy";
  CloseIt();

  // The next campaign can be bought again.
  auto campaign = Campaign(10, {"android"});
  // The campaign is also entered in the game's own bundle list before it is opened and bought.
  world_.manager->Game()->campaigns = std::make_shared<model::JsonCampaigns>();
  world_.manager->Game()->campaigns->bundle->push_back(campaign);
  Open(campaign);
  EXPECT_TRUE(offer().buyButton->enabled());
  ASSERT_TRUE(world_.player.Tap(std::string(kOffer) + "/Frame/Content/BuyButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&offer().game_object()));
  // Exactly one id: the two disabled offers before it left nothing behind.
  EXPECT_EQ(bought_, std::vector<std::string>{"com.quillora.bundle.10"});
}

TEST_F(BundleOfferTest, OnTheWebBuildThePageBuysAndThePlayerIsReadAgain) {
  UsePlatform("webgl");
  // The answer has to be in place before the tap, because the purchase leads to a request for the
  // player's data.
  world_.transport->Route(
      "fields=closet",
      engine::FakeHttpAnswer::Ok(R"({"Info":{"user_id":42},"Stats":{"Credit":7,"Coins":900}})"));
  // Capturing starts before the tap so that the result line falls inside it.
  engine::LogCapture log;
  Open(Campaign(11, {"facebook"}));
  ASSERT_TRUE(world_.player.Tap(std::string(kOffer) + "/Frame/Content/BuyButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&offer().game_object()));
  EXPECT_TRUE(log.Contains("bundle purchase result: True"));
  // On this platform the purchase does not go through the buyer callback, so the recording stays
  // empty.
  EXPECT_TRUE(bought_.empty());
  world_.player.Step(4);
  bool read = false;
  // Any game request with "closet" in its address counts as the second reading; its place among
  // the others does not matter.
  for (const auto& request : world_.GameRequests())
    read |= request.url.find("closet") != std::string::npos;
  EXPECT_TRUE(read) << "the player's counters and closet are read again";
}

}  // namespace
}  // namespace game::shell
