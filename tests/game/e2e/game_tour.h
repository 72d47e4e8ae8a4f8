// The tour's fixture: the whole game played as a new player plays it, through the screens, against
// the stand-in server in this process. Each leg is a small helper that reaches its screens, writes
// a numbered screenshot named by the screen, and fails with that screen's name when it is not
// reached.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/ui/canvas.h"
#include "game/closet/closet_controller.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shop/rewarded_ads.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "platform/ads/mobile_ads.h"
#include "platform/purchases/purchase_store.h"
#include "server/lib/server.h"
#include "tests/support/store_grid_on_screen.h"
#include "tests/support/store_visit_screen_test.h"

namespace game::e2e {
namespace tour {

using ::tests::CellOnScreen;
using ::tests::DropCellFor;
using ::tests::ScreenOf;

inline constexpr char kReceiptKey[] = "tour-receipt-key";
inline constexpr char kShop[] = "StoreCanvas/Shop/StorePopup/Frame/Content/";
inline constexpr char kClub[] = "VipClubCanvas/VipClubPopup/Frame/";
inline constexpr char kLobby[] = "FashionShowLobbyCanvas/FashionShowLobby/Frame/";

inline server::ServerOptions TourOptions() {
  server::ServerOptions options = tests::ClientScreenTest::StandInOptions(/*tutorial=*/true);
  options.receipt_key = kReceiptKey;
  return options;
}
inline platform::LocalPurchaseStoreConfig StoreConfig() {
  platform::LocalPurchaseStoreConfig config;
  config.platform = "android";
  config.receipt_key = kReceiptKey;
  return config;
}
inline platform::LocalMobileAdsConfig AdsConfig() {
  platform::LocalMobileAdsConfig config;
  config.rewards[shop::AdmobRewardedButton::Spins] = {"Spin", 1};
  return config;
}
inline std::vector<int32_t> Sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class GameTourTest : public tests::StoreVisitScreenTest {
 protected:
  GameTourTest()
      : StoreVisitScreenTest(TourOptions()),
        store_(StoreConfig()),
        store_scope_(&store_),
        ads_(AdsConfig()),
        ads_scope_(&ads_) {}

  // Steps until `screen` holds; the failure names the screen. Then the numbered screenshot.
  ::testing::AssertionResult Reach(const std::string& screen, const std::function<bool()>& there,
                                   int limit = 600) {
    auto reached = player_.StepUntil(there, limit, screen);
    if (!reached) return ::testing::AssertionFailure() << "did not reach " << reached.message();
    Shot(screen);
    return reached;
  }
  ::testing::AssertionResult ReachShown(const std::string& screen, const std::string& path,
                                        int limit = 600) {
    return Reach(
        screen, [this, path] { return player_.IsShown(path); }, limit);
  }
  void Shot(const std::string& screen) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d_", ++shots_);
    player_.Screenshot(number + screen);
  }
  void Picture(const std::string& screen) override { Shot(screen); }
  ::testing::AssertionResult Gone(const std::string& screen, const std::string& path) {
    return player_.StepUntil([this, path] { return !player_.IsShown(path); }, 300,
                             screen + " closed");
  }
  shell::GameManager& Manager() { return *shell::GameManager::Instance(); }
  const model::Stats& Stats() { return *Manager().User()->Stats; }
  template <typename F>
  auto World(F f) {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([&](server::World& world) { return f(*world.FindUser(id)); });
  }
  std::vector<int32_t> ServerOutfit() {
    return World([](const model::User& u) {
      return Sorted({u.Avatar->Items->begin(), u.Avatar->Items->end()});
    });
  }
  std::vector<int32_t> HeldOutfit() {
    const auto& items = *Manager().User()->Avatar->Items;
    return Sorted({items.begin(), items.end()});
  }
  ::testing::AssertionResult TapStep(const std::string& step) {
    std::string button = "TutorialCanvas/" + step + "/Hint/Button";
    auto shown = player_.StepUntilShown(button, 300);
    if (!shown)
      return ::testing::AssertionFailure() << "tutorial " << step << ": " << shown.message();
    player_.Step(2);
    return player_.Tap(button);
  }
  // "Home" with no fade over it (its floor blocker stays after a panel; the buttons are above it).
  // The paths below `path` of the shown objects whose names start with `prefix`, in order.
  std::vector<std::string> AllShown(const std::string& path, const std::string& prefix) {
    std::vector<std::string> found;
    engine::GameObject* parent = player_.Find(path);
    if (!parent) return found;
    for (engine::Transform* child : parent->transform().children()) {
      const std::string child_path = path + "/" + child->game_object().name();
      if (!player_.IsShown(child_path)) continue;
      if (child->game_object().name().rfind(prefix, 0) == 0) {
        found.push_back(child_path);
      } else {
        for (std::string& below : AllShown(child_path, prefix)) found.push_back(std::move(below));
      }
    }
    return found;
  }
  // "Home" with no fade over it (its floor blocker stays after a panel; the buttons are above it).
  bool HomeSettled() { return OnHome() && Uncovered(); }
  // No scene fade (or loading overlay) over the screen.
  bool Uncovered(const char* cover = "Fader") {
    engine::GameObject* fader = player_.Find(cover);
    auto* group = fader ? fader->GetComponent<engine::CanvasGroup>() : nullptr;
    return !group || (group->alpha() == 0 && !group->blocks_raycasts());
  }

  // ---- Legs ----
  // Legs defined in this folder's tour_*_leg.cpp files (one declaration per line).
  void VisitsWithAPurchase();
  void TutorialToTheEnd();
  void EveryHomePanel();
  void Settings();
  void EverySideGame();

  // First launch: the guest is registered and lands on "Home" with the tutorial's first step.
  void FirstLaunch() {
    ASSERT_TRUE(Reach(
        "home_first_launch", [&] { return OnHome(); }, 3000));
    ASSERT_TRUE(Stats().Tutorial()) << "a new player has the tutorial ahead";
    ASSERT_TRUE(ReachShown("tutorial_step1", "TutorialCanvas/Step1", 300));
  }

  // The tutorial's closet steps: the dressing and the save, up to the coins.
  void TutorialToTheCoins() {
    ASSERT_TRUE(TapStep("Step1"));
    ASSERT_TRUE(ReachShown("tutorial_closet", "ClosetCanvas/ActionButton", 300));
    for (const char* step : {"Step2", "Step4", "Step6", "Step7", "Step9"}) {
      ASSERT_TRUE(TapStep(step)) << step;
    }
    Shot("tutorial_closet_dressed");
    ASSERT_TRUE(TapStep("Step10"));
    ASSERT_TRUE(ReachShown("tutorial_step13_home", "TutorialCanvas/Step13", 600));
    EXPECT_TRUE(player_.StepUntil([&] { return ServerOutfit() == HeldOutfit(); }, 300,
                                  "the tutorial's outfit on the server"));
    ASSERT_TRUE(TapStep("Step13"));
    ASSERT_TRUE(ReachShown("tutorial_step15_coins", "TutorialCanvas/Step15", 200));
    EXPECT_EQ(net::Auth::TutorialStep(), 14);
  }

  // "Log out" on Home, then the guest again from the log-in screen.
  void LogOutAndIn(const std::string& label) {
    ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before " + label));
    const int64_t me = net::Auth::UserId();
    ASSERT_TRUE(player_.Tap("HomeCanvas/LogOutButton"));
    ASSERT_NO_FATAL_FAILURE(LogInAgain(label, me));
  }
  // From the log-in screen a log-out leads to, the same guest back on "Home".
  void LogInAgain(const std::string& label, int64_t me) {
    ASSERT_TRUE(Reach(label + "_login", [&] {
      return OnScene("Login") && player_.IsShown("LoginCanvas/LoginModePanel/ButtonPlayAsGuest");
    }));
    player_.Step(40);  // the fade uncovers the choices
    ASSERT_TRUE(player_.Tap("LoginCanvas/LoginModePanel/ButtonPlayAsGuest"));
    ASSERT_TRUE(Reach(
        label + "_home", [&] { return HomeSettled(); }, 3000));
    EXPECT_EQ(net::Auth::UserId(), me) << "the same guest";
  }

  // Edit mode: a shelf dragged out of the furniture list onto a free place of the floor is
  // bought and placed on the server's floor.
  void EditModeDragAndDrop() {
    ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before edit mode"));
    ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/EnterEditModeButton"));
    player_.Step(24);  // the edit menus slide in
    ASSERT_TRUE(ReachShown("edit_mode", "HomeCanvas/EditUI/MenuButtons/FurnitureButton", 120));
    ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
    store::StoreGameObject* store = store::StoreGameObject::Instance();
    ASSERT_TRUE(player_.StepUntil([&] { return !store->_itemsAll.empty(); }, 60,
                                  "edit mode's furniture list"));
    player_.Step(3);
    Shot("edit_mode_furniture");
    const int32_t shelf = store->_itemsAll.front();
    const std::string cell =
        "HomeCanvas/EditUI/TabsAndList/Items/Content/ItemCell " + std::to_string(shelf);
    engine::Vector2 from;
    ASSERT_TRUE(player_.CentreOf(cell, &from));
    auto target = DropCellFor(*store->CachedItemsData[shelf], from);
    ASSERT_TRUE(target) << "edit mode: no free place above the list";
    const size_t pieces = ServerPieces();
    player_.DragBetween(from, CellOnScreen(target->first, target->second), 24);
    ASSERT_TRUE(player_.StepUntil([&] { return ServerPieces() == pieces + 1; }, 600,
                                  "edit mode: the dropped shelf on the server's floor"));
    EXPECT_TRUE(
        player_.StepUntil([&] { return Manager().Store()->Identifiers->size() == pieces + 1; }, 600,
                          "edit mode: the dropped shelf in the held floor"));
    ASSERT_TRUE(player_.StepUntil([&] { return Uncovered("LoadingAnimation"); }, 300,
                                  "edit mode: the overlay gone"));
    player_.Step(4);
    Shot("edit_mode_dropped");
    ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/BackButton"));
    player_.Step(2);
    ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/ExitEditModeButton"));
    player_.Step(24);  // Home's buttons slide back
    ASSERT_TRUE(Reach("home_after_edit_mode", [&] {
      return !store->EditMode() && player_.IsShown("HomeCanvas/Buttons/ClosetButton");
    }));
  }
  size_t ServerPieces() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld(
        [id](server::World& world) { return world.FindStore(id, 1)->store->Identifiers->size(); });
  }
  // The closet from Home: the clothes taken off and saved, the server's outfit the held one.
  void ClosetWithASave() {
    ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the closet"));
    ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/ClosetButton"));
    ASSERT_TRUE(ReachShown("closet", "ClosetCanvas/ActionButton", 300));
    player_.Step(8);
    const std::vector<int32_t> before = ServerOutfit();
    // The first piece of the first category that lists one, put on (or off when worn).
    std::string cell;
    for (const char* menu : {"Clothes", "Jewelry", "Character"}) {
      ASSERT_TRUE(player_.Tap(std::string("ClosetCanvas/Menus/") + menu + "CategoryButton"));
      player_.Step(8);
      for (const std::string& category : AllShown("ClosetCanvas/Categories", "CategoryCell ")) {
        ASSERT_TRUE(player_.Tap(category));
        player_.Step(16);
        // A piece the server has in the player's closet (free parts are listed too).
        const std::vector<int32_t> owned = World([](const model::User& u) {
          return Sorted({u.Wardrobe->Closet->begin(), u.Wardrobe->Closet->end()});
        });
        for (const std::string& each : AllShown("ClosetCanvas/Items", "ItemCell ")) {
          const int32_t id = std::atoi(each.substr(each.rfind(' ') + 1).c_str());
          if (std::binary_search(owned.begin(), owned.end(), id)) {
            cell = each;
            break;
          }
        }
        if (!cell.empty()) break;
      }
      if (!cell.empty()) break;
    }
    ASSERT_FALSE(cell.empty()) << "closet: nothing listed to wear";
    ASSERT_TRUE(player_.Tap(cell));
    player_.Step(8);
    // A piece already worn: undress instead, so the outfit changes either way.
    const int32_t picked = std::atoi(cell.substr(cell.rfind(' ') + 1).c_str());
    if (std::binary_search(before.begin(), before.end(), picked)) {
      ASSERT_TRUE(player_.Tap("ClosetCanvas/UndressButton"));
      player_.Step(8);
    }
    ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
    // The save's answer: the outfit the server keeps is the one the client holds.
    ASSERT_TRUE(player_.StepUntil([&] { return ServerOutfit() == HeldOutfit(); }, 600,
                                  "the save's answer in the player's record"));
    player_.Step(40);  // the overlay fades out
    Shot("closet_saved");
    ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
    ASSERT_TRUE(Gone("closet", "ClosetCanvas/ActionButton"));
    ASSERT_TRUE(Reach("home_after_closet", [&] { return HomeSettled(); }));
  }

  // The shop: a credits pack for real money through the store stand-in.
  void ShopPurchase() {
    ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the shop"));
    ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/ShopButton"));
    ASSERT_TRUE(ReachShown("shop", std::string(kShop) + "List/Content/Cell 0 to 0", 300));
    player_.Step(16);
    const int32_t credit = Stats().Credit;
    ASSERT_TRUE(player_.Tap(std::string(kShop) + "List/Content/Cell 0 to 0"));
    ASSERT_TRUE(player_.StepUntil([&] { return Stats().Credit == credit + 20; }, 600,
                                  "the shop's 20 credits"));
    EXPECT_EQ(World([](const model::User& u) { return u.Stats->Credit; }), Stats().Credit);
    Shot("shop_bought");
    ASSERT_TRUE(player_.Tap("StoreCanvas/Shop/StorePopup/Frame/CloseButton"));
    ASSERT_TRUE(Gone("shop", "StoreCanvas/Shop/StorePopup"));
  }

  // The club: joined at gold.
  void Club() {
    ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/VipClubButton"));
    ASSERT_TRUE(Reach("club", [&] {
      return player_.IsShown(std::string(kClub) + "goldActions/JoinButton") &&
             !player_.IsShown(std::string(kClub) + "UiBlocker");
    }));
    ASSERT_TRUE(player_.Tap(std::string(kClub) + "goldActions/JoinButton"));
    ASSERT_TRUE(Reach("club_joined", [&] {
      return player_.IsShown(std::string(kClub) + "goldActions/Owned") &&
             !player_.IsShown(std::string(kClub) + "UiBlocker");
    }));
    EXPECT_TRUE(Manager().User()->IsVip);
    EXPECT_TRUE(World([](const model::User& u) { return bool(u.IsVip); }));
    ASSERT_TRUE(player_.Tap(std::string(kClub) + "CloseButton"));
    ASSERT_TRUE(Gone("club", "VipClubCanvas/VipClubPopup"));
  }

  // A rewarded ad: the spin the server grants is the one shown.
  void RewardedAd() {
    ASSERT_TRUE(player_.StepUntil(
        [&] {
          auto* button = engine::GameObject::Find("RewardedAdButton");
          auto* ad = button ? button->GetComponent<shop::AdmobRewardedButton>() : nullptr;
          return ad && ad->HasAd();
        },
        120, "an ad loaded"));
    const int32_t spins = World([](const model::User& u) { return u.Stats->Spins; });
    ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/RewardedAdButton"));
    ASSERT_TRUE(Reach("rewarded_ad", [&] { return Stats().Spins == spins + 1; }));
    EXPECT_EQ(World([](const model::User& u) { return u.Stats->Spins; }), spins + 1);
  }

  // The fashion-show lobby from Home, then closed.
  void FashionShowLobby() {
    ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the lobby"));
    ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/FashionShowButton"));
    // It opens on the tab shown last.
    ASSERT_TRUE(
        ReachShown("fashion_show_lobby", std::string(kLobby) + "Content/TabPopularShowsButton"));
    player_.Step(20);
    ASSERT_TRUE(player_.Tap(std::string(kLobby) + "CloseButton"));
    ASSERT_TRUE(Gone("fashion show lobby", std::string(kLobby) + "Content/TabPopularShowsButton"));
  }

  int shots_ = 0;
  platform::LocalPurchaseStore store_;
  platform::ScopedPurchaseStore store_scope_;
  platform::LocalMobileAds ads_;
  platform::ScopedMobileAds ads_scope_;
};

}  // namespace tour
}  // namespace game::e2e
