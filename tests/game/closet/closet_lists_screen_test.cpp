// The closet's lists played through the whole client against the stand-in server in this
// process: the category strip and the colour versions scrolled until later entries come into
// reused cells, which are tapped; the info button of a piece opens its preview with the gift
// action, which gives the piece to a friend and takes it off the list; the info button of the
// piece the saved outfit wears opens the preview without it, and so does a guest's; the eye
// colours open on the worn colour's row.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_category_scroller.h"
#include "game/closet/closet_color_lists.h"
#include "game/closet/closet_controller.h"
#include "game/closet/closet_items_scroller.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "tests/support/client_screen_test.h"

namespace game::closet {
namespace {

constexpr char kStrip[] = "ClosetCanvas/Categories/List";
constexpr char kVersions[] = "ClosetCanvas/ColorPickers/List";
constexpr char kItems[] = "ClosetCanvas/Items/List/Content/ItemCell ";
constexpr char kPreview[] = "PopupsCanvas/ItemPreviewPopup";
constexpr char kSingle[] = "PopupsCanvas/SingleFriendSelector/Frame/Content/";

// A player of the stand-in's social graph: a guest may not give pieces away.
constexpr int64_t kPlayerId = 100000000950LL;

class ClosetListsScreenTest : public tests::ClientScreenTest {
 protected:
  // Signed in before the log-in scene's first frame, once the stand-in runs (it makes the
  // player as it makes new players).
  void SetUp() override {
    ClientScreenTest::SetUp();
    if (!social_) return;
    sdk_.config().logged_in = true;
    sdk_.config().access_token = server_.IssueSocialToken(kPlayerId);
    sdk_.config().user_id = std::to_string(kPlayerId);
  }
  // The views of a list's cells on screen now.
  std::set<engine::GameObject*> Views(const std::string& list) {
    std::set<engine::GameObject*> views;
    if (engine::GameObject* content = player_.Find(list + "/Content")) {
      for (engine::Transform* child : content->transform().children())
        if (child->game_object().active_self()) views.insert(&child->game_object());
    }
    return views;
  }
  // Drags the list until `path` is shown, at most a few flicks.
  ::testing::AssertionResult ScrollUntilShown(const std::string& list, const std::string& path) {
    for (int flick = 0; flick < 6 && !player_.IsShown(path); ++flick) {
      auto dragged = player_.Drag(list, {0, 120}, 10);
      if (!dragged) return dragged;
      player_.Step(40);  // inertia settles
    }
    if (player_.IsShown(path)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << path << "\" never scrolled into view";
  }
  // The player comes to own the items (the server's closet, then the client's read of it).
  ::testing::AssertionResult Own(const std::vector<int32_t>& items) {
    int64_t user_id = net::Auth::UserId();
    server_.WithWorld([&](server::World& world) {
      for (int32_t item : items) world.FindUser(user_id)->Wardrobe->Closet->push_back(item);
      return 0;
    });
    bool refreshed = false;
    shell::GameManager::Instance()->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
    return player_.StepUntil([&] { return refreshed; }, 600, "the closet read again");
  }
  // Taps the item's info button: its preview opens, titled with its name.
  ::testing::AssertionResult OpenInfo(int32_t item) {
    auto tapped = player_.Tap(kItems + std::to_string(item) + "/Container/InfoButton");
    if (!tapped) return tapped;
    auto shown = player_.StepUntilShown(std::string(kPreview) + "/Frame", 300);
    if (!shown) return shown;
    player_.Step(20);
    std::string title = player_.TextAt(std::string(kPreview) + "/Frame/Title");
    std::string name =
        shell::GameManager::Instance()->CatalogueController()->GetItem(item)->Name.value_or("");
    if (title == name) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the preview shows \"" << title << "\", not \"" << name << "\"";
  }
  ::testing::AssertionResult CloseInfo() {
    auto tapped = player_.Tap(std::string(kPreview) + "/Frame/CloseButton");
    if (!tapped) return tapped;
    return player_.StepUntil([&] { return !player_.IsShown(kPreview); }, 120, "closed");
  }
  std::vector<int32_t> ServerCloset() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const auto& closet = *world.FindUser(id)->Wardrobe->Closet;
      return std::vector<int32_t>(closet.begin(), closet.end());
    });
  }

  bool social_ = true;  // signed in through the social network, else a guest
};

TEST_F(ClosetListsScreenTest, ScrolledListsReuseTheirCellsAndTheInfoButtonGivesAPieceAway) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  // The player owns two dresses: one to wear, one to give away.
  std::vector<int32_t> dresses = manager->CatalogueController()->GetIdsByCategory(506);
  ASSERT_GE(dresses.size(), 2u);
  const int32_t worn = dresses[0], gift = dresses[1];
  ASSERT_TRUE(Own({worn, gift}));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
  player_.Step(8);
  ClosetController* closet = ClosetController::Instance();

  // The category strip: eleven clothes categories, four rows of two on screen.
  const std::string strip(kStrip);
  const std::string wigs = strip + "/Content/CategoryCell 522";
  ASSERT_TRUE(player_.IsShown(strip + "/Content/CategoryCell 506"));
  EXPECT_FALSE(player_.IsShown(wigs)) << "the last category starts off screen";
  std::set<engine::GameObject*> first_views = Views(strip);
  ASSERT_TRUE(ScrollUntilShown(strip, wigs));
  EXPECT_TRUE(first_views.contains(player_.Find(wigs))) << "the wigs came into a reused cell";
  EXPECT_FALSE(player_.IsShown(strip + "/Content/CategoryCell 506"));
  ASSERT_TRUE(player_.Tap(wigs));
  player_.Step(4);
  EXPECT_EQ(closet->selected_category(), 522);
  int selected = 0;
  for (const auto& cell : closet->categoriesScroller->data()) selected += cell->Selected();
  EXPECT_EQ(selected, 1);
  auto* wigs_fill = player_.Find(wigs)->GetComponent<engine::Image>();
  for (engine::GameObject* view : Views(strip)) {
    if (view == player_.Find(wigs)) continue;
    EXPECT_NE(view->GetComponent<engine::Image>()->color(), wigs_fill->color())
        << view->name() << " still looks selected";
  }
  // Every category a menu lists has its icon in the atlas, plain and selected; the cells show
  // the look of their own selection.
  auto atlas = engine::Resources::Load<engine::SpriteAtlas>("Sprites/Icons/SubCategories");
  ASSERT_NE(atlas, nullptr);
  for (MenuType menu : {MenuType::Clothes, MenuType::Jewelry, MenuType::Character, MenuType::Makeup,
                        MenuType::Puppy, MenuType::Kitty}) {
    for (int32_t category : CategoriesOf(menu)) {
      std::string name(CategoriesScrollerCellView::GetCategorySpriteName(category));
      EXPECT_NE(atlas->GetSprite(name), nullptr) << name;
      EXPECT_NE(atlas->GetSprite(name + "Selected"), nullptr) << name;
    }
  }
  auto icon = [&](const std::string& cell) {
    return player_.Find(cell + "/Preview")->GetComponent<engine::Image>()->sprite();
  };
  EXPECT_EQ(icon(wigs), atlas->GetSprite("WigsSelected"));
  EXPECT_EQ(icon(strip + "/Content/CategoryCell 514"), atlas->GetSprite("Intimates"));
  player_.Screenshot("closet_strip_scrolled");

  // The eye shadows for sale: seven versions, five on screen; the last one, tapped in a reused
  // cell, shows its own buy button and greys the action button.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/MakeupCategoryButton"));
  player_.Step(4);
  ASSERT_EQ(closet->selected_category(), 1607);
  ASSERT_GT(closet->color_pickers().size(), 5u) << "more versions than the list shows at once";
  const model::ColorPicker& last = closet->color_pickers().back();
  ASSERT_GT(last.Cost, 0);
  const std::string versions(kVersions);
  const std::string last_cell =
      versions + "/Content/ColorPickerCell " + std::to_string(last.Version);
  EXPECT_FALSE(player_.IsShown(last_cell));
  first_views = Views(versions);
  ASSERT_TRUE(ScrollUntilShown(versions, last_cell));
  EXPECT_TRUE(first_views.contains(player_.Find(last_cell)));
  EXPECT_EQ(player_.TextAt(last_cell + "/Container/Title"), CleanUpName(last.Name));
  ASSERT_TRUE(player_.Tap(last_cell));
  player_.Step(4);
  EXPECT_TRUE(closet->color_pickers().back().Selected());
  EXPECT_TRUE(player_.IsShown(last_cell + "/Container/BuyButton"));
  EXPECT_FALSE(player_.IsShown(last_cell + "/Container/Price"));
  EXPECT_FALSE(closet->action_usable()) << "a priced colour tried on";
  for (engine::GameObject* view : Views(versions)) {
    if (view == player_.Find(last_cell)) continue;
    EXPECT_FALSE(view->transform().Find("Container/BuyButton")->game_object().active_self())
        << view->name();
  }
  player_.Screenshot("closet_versions_scrolled");

  // The dresses: the worn one saved, then the info buttons.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ClothesCategoryButton"));
  player_.Step(4);
  ASSERT_TRUE(player_.IsShown(kItems + std::to_string(worn)));
  ASSERT_TRUE(player_.Tap(kItems + std::to_string(worn)));
  player_.Step(4);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        const auto& items = *manager->User()->Avatar->Items;
        return std::find(items.begin(), items.end(), worn) != items.end();
      },
      600, "the saved outfit with the dress"));
  player_.Step(40);

  // The worn dress: the preview without the gift action.
  ASSERT_TRUE(OpenInfo(worn));
  EXPECT_FALSE(player_.IsShown(std::string(kPreview) + "/Frame/Content/GiftButton"));
  player_.Screenshot("closet_info_worn");
  ASSERT_TRUE(CloseInfo());

  // The other dress: the preview with the gift action, given to the first friend listed.
  ASSERT_TRUE(player_.Tap(kItems + std::to_string(gift) + "/Container/InfoButton"));
  ASSERT_TRUE(player_.StepUntilShown(std::string(kPreview) + "/Frame/Content/GiftButton", 300));
  player_.Step(20);
  player_.Screenshot("closet_info_can_gift");
  ASSERT_TRUE(player_.Tap(std::string(kPreview) + "/Frame/Content/GiftButton"));
  ASSERT_TRUE(
      player_.StepUntilShown(std::string(kSingle) + "List/Content/Cell 0/ActionButton", 600));
  player_.Step(30);
  player_.Screenshot("closet_gift_friends");
  ASSERT_TRUE(player_.Tap(std::string(kSingle) + "List/Content/Cell 0/ActionButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        std::vector<int32_t> owned = ServerCloset();
        return std::find(owned.begin(), owned.end(), gift) == owned.end();
      },
      600, "the dress gone from the server's closet"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(kPreview); }, 600, "the preview"));
  player_.Step(20);
  // The closet built its offer again: the given dress is no longer listed, the worn one is.
  const auto& cache = closet->Cache();
  EXPECT_EQ(std::find(cache.begin(), cache.end(), gift), cache.end());
  EXPECT_NE(std::find(cache.begin(), cache.end(), worn), cache.end());
  EXPECT_FALSE(player_.IsShown(kItems + std::to_string(gift)));
  EXPECT_TRUE(player_.IsShown(kItems + std::to_string(worn)));
  EXPECT_EQ(closet->selected_type(), MenuType::Clothes);
  player_.Screenshot("closet_after_gift");
}

TEST_F(ClosetListsScreenTest, TheEyeColoursOpenOnTheWornVersionsRow) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  player_.Step(8);
  const std::string versions(kVersions);
  const std::string eyes = std::string(kStrip) + "/Content/CategoryCell 602";
  ClosetController* closet = nullptr;
  auto open_eyes = [&]() -> ::testing::AssertionResult {
    auto tapped = player_.Tap("HomeCanvas/Buttons/ClosetButton");
    if (!tapped) return tapped;
    auto shown = player_.StepUntilShown("ClosetCanvas/ActionButton", 300);
    if (!shown) return shown;
    player_.Step(8);
    closet = ClosetController::Instance();
    if (!(tapped = player_.Tap("ClosetCanvas/Menus/CharacterCategoryButton"))) return tapped;
    player_.Step(4);
    if (!(tapped = player_.Tap(eyes))) return tapped;
    player_.Step(8);
    if (closet->selected_category() != 602)
      return ::testing::AssertionFailure() << "on category " << closet->selected_category();
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(open_eyes());
  ASSERT_GT(closet->color_pickers().size(), 5u) << "more versions than the list shows at once";
  const int32_t first_version = closet->color_pickers().front().Version;
  const int32_t last_version = closet->color_pickers().back().Version;
  const std::string first = versions + "/Content/ColorPickerCell " + std::to_string(first_version);
  const std::string last = versions + "/Content/ColorPickerCell " + std::to_string(last_version);
  ASSERT_TRUE(closet->color_pickers().front().Selected()) << "the first colour is worn at first";
  EXPECT_TRUE(player_.IsShown(first));
  EXPECT_FALSE(player_.IsShown(last));

  // A pair of eyes put on, in the last colour, and saved.
  ASSERT_FALSE(closet->items_shown().empty());
  ASSERT_TRUE(player_.Tap(kItems + std::to_string(closet->items_shown().front())));
  player_.Step(4);
  ASSERT_TRUE(ScrollUntilShown(versions, last));
  ASSERT_TRUE(player_.Tap(last));
  player_.Step(4);
  ASSERT_NE(closet->dressingController->GetEyes(), nullptr);
  EXPECT_EQ(closet->dressingController->GetEyesVersion(), last_version);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  // The saved outfit's record in the client holds the colour.
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        const auto* eye = shell::GameManager::Instance()->User()->Avatar->Makeup->get("103");
        const int64_t* version = eye && *eye ? (*eye)->get("version") : nullptr;
        return version && *version == last_version;
      },
      600, "the saved eye colour"));
  player_.Step(40);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 600, "Home again"));
  player_.Step(8);

  // Opened again, the list stands on the worn colour's row.
  ASSERT_TRUE(open_eyes());
  EXPECT_TRUE(player_.IsShown(last)) << "the worn colour is on screen";
  EXPECT_FALSE(player_.IsShown(first)) << "the list jumped past the first rows";
  EXPECT_TRUE(closet->color_pickers().back().Selected());
  player_.Screenshot("closet_eyes_on_worn_colour");
  closet->Close();
}

class ClosetGuestListsScreenTest : public ClosetListsScreenTest {
 protected:
  ClosetGuestListsScreenTest() { social_ = false; }
};

TEST_F(ClosetGuestListsScreenTest, AGuestsInfoButtonOpensThePreviewWithoutTheGiftAction) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  ASSERT_TRUE(net::Auth::IsGuest());
  auto* manager = shell::GameManager::Instance();
  // A dress not worn, the kind a signed-in player may give away.
  std::vector<int32_t> dresses = manager->CatalogueController()->GetIdsByCategory(506);
  ASSERT_GE(dresses.size(), 2u);
  const int32_t dress = dresses[1];
  ASSERT_TRUE(Own({dress}));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/ClosetButton"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
  player_.Step(8);
  ASSERT_TRUE(player_.IsShown(kItems + std::to_string(dress)));
  ASSERT_TRUE(OpenInfo(dress));
  EXPECT_FALSE(player_.IsShown(std::string(kPreview) + "/Frame/Content/GiftButton"));
  player_.Screenshot("closet_info_guest");
  ASSERT_TRUE(CloseInfo());
  const auto owned = ServerCloset();
  EXPECT_NE(std::find(owned.begin(), owned.end(), dress), owned.end()) << "still the guest's";
}

}  // namespace
}  // namespace game::closet
