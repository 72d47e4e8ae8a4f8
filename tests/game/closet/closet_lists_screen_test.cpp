// The closet's lists played through the whole client against the stand-in server in this
// process: the category strip and the colour versions scrolled until later entries come into
// reused cells, which are tapped; the info button of a piece opens its preview with the gift
// action, which gives the piece to a friend and takes it off the list; the info button of the
// piece the saved outfit wears opens the preview without it.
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
  std::vector<int32_t> ServerCloset() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const auto& closet = *world.FindUser(id)->Wardrobe->Closet;
      return std::vector<int32_t>(closet.begin(), closet.end());
    });
  }
};

TEST_F(ClosetListsScreenTest, ScrolledListsReuseTheirCellsAndTheInfoButtonGivesAPieceAway) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  // The player owns two dresses: one to wear, one to give away.
  std::vector<int32_t> dresses = manager->CatalogueController()->GetIdsByCategory(506);
  ASSERT_GE(dresses.size(), 2u);
  const int32_t worn = dresses[0], gift = dresses[1];
  int64_t user_id = net::Auth::UserId();
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Wardrobe->Closet->push_back(worn);
    world.FindUser(user_id)->Wardrobe->Closet->push_back(gift);
    return 0;
  });
  bool refreshed = false;
  manager->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
  ASSERT_TRUE(player_.StepUntil([&] { return refreshed; }, 600, "the closet read again"));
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
  ASSERT_TRUE(player_.Tap(kItems + std::to_string(worn) + "/Container/InfoButton"));
  ASSERT_TRUE(player_.StepUntilShown(std::string(kPreview) + "/Frame", 300));
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(std::string(kPreview) + "/Frame/Title"),
            manager->CatalogueController()->GetItem(worn)->Name.value_or(""));
  EXPECT_FALSE(player_.IsShown(std::string(kPreview) + "/Frame/Content/GiftButton"));
  player_.Screenshot("closet_info_worn");
  ASSERT_TRUE(player_.Tap(std::string(kPreview) + "/Frame/CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(kPreview); }, 120, "closed"));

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

}  // namespace
}  // namespace game::closet
