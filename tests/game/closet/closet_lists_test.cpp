// The closet's lists apart from the closet: the item rows' colours, the info button's pop-up
// mode, the category icons, row counts and jumps, and views recycled as the lists scroll.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_category_scroller.h"
#include "game/closet/closet_color_lists.h"
#include "game/closet/closet_item_cell.h"
#include "game/closet/closet_items_scroller.h"
#include "game/shell/pictures/item_preview.h"

namespace game::closet {
namespace {

using Mode = shell::ItemPreviewPopupMode;

// The item gets an empty asset list rather than none, because a cell whose item has no list is
// drawn with its container switched off, as ItemsWithoutAnAssetListShowAsEmptyPlaces shows. With
// the default of 0 credits the item is free, so its title is white until it is selected.
std::shared_ptr<model::Item> MakeItem(int32_t id, int32_t credits = 0) {
  auto item = std::make_shared<model::Item>();
  item->Id = id;
  item->Name = "Item " + std::to_string(id);
  item->Category = 506;
  item->CostInCredits = credits;
  item->SetAssets(std::make_shared<model::ItemAssetList>());
  return item;
}

// The rows overlap on purpose, so that they fix the order of the rules: selection beats club, club
// beats price, and price beats plain white. "Selected club item" has selection, a club flag and a
// price of 3 and must come out green; "a club item for credits" has the flag and the price and
// must come out pink. A club flag counts when it is 1, so 2 gives white, and a price counts when
// it is above zero, so -1 gives white.
TEST(RowCellLookTest, FirstCaseThatAppliesGivesTheColours) {
  struct Case {
    const char* what;
    bool selected;
    // Four separate flags lead to the same pink. Each has a row where it is the one flag set, so
    // dropping the test of one flag fails one named row.
    int32_t vip, vip_store, vip_collection, vip_decor;
    int32_t credits, original_credits;
    engine::Color colour;
    bool highlighted;
  } cases[] = {
      {"free", false, 0, 0, 0, 0, 0, 0, engine::Color::White(), false},
      {"free and selected", true, 0, 0, 0, 0, 0, 0, RowCellView::GreenColor, true},
      {"sold for credits", false, 0, 0, 0, 0, 3, 0, RowCellView::OrangeColor, true},
      {"only an earlier price", false, 0, 0, 0, 0, 0, 4, RowCellView::OrangeColor, true},
      {"a club item for credits", false, 1, 0, 0, 0, 3, 3, RowCellView::PinkColor, true},
      {"a club store item", false, 0, 1, 0, 0, 0, 0, RowCellView::PinkColor, true},
      {"a club collection item", false, 0, 0, 1, 0, 0, 0, RowCellView::PinkColor, true},
      {"a club decoration", false, 0, 0, 0, 1, 0, 0, RowCellView::PinkColor, true},
      {"a flag of 2 is not set", false, 2, 0, 0, 0, 0, 0, engine::Color::White(), false},
      {"selected club item", true, 1, 0, 0, 0, 3, 0, RowCellView::GreenColor, true},
      {"a negative price is free", false, 0, 0, 0, 0, -1, -1, engine::Color::White(), false},
  };
  for (const Case& c : cases) {
    // The trace puts the row's name into a failure message. The checks below are EXPECTs, so a
    // failing row does not stop the later ones.
    SCOPED_TRACE(c.what);
    auto item = MakeItem(1, c.credits);
    // MakeItem sets just the current price. The earlier price has to be set apart from it, since
    // the row with prices 0 and 4 must still be orange.
    item->OriginalCostInCredits = c.original_credits;
    item->IsVip = c.vip;
    item->IsVipStore = c.vip_store;
    item->IsVipCollection = c.vip_collection;
    item->IsVipDecor = c.vip_decor;
    RowCellLook look = LookOf(*item, c.selected);
    EXPECT_EQ(look.title, c.colour);
    EXPECT_EQ(look.shadow, c.colour);
    EXPECT_EQ(look.highlighted, c.highlighted);
    // A highlighted shadow reaches 5 units past its frame at both corners, which makes it 10 units
    // larger on each axis around the same centre. Without a highlight both offsets must be exactly
    // zero, so a reused row does not keep the larger shadow.
    engine::Vector2 max = c.highlighted ? engine::Vector2{5, 5} : engine::Vector2{0, 0};
    engine::Vector2 min = c.highlighted ? engine::Vector2{-5, -5} : engine::Vector2{0, 0};
    EXPECT_EQ(look.offset_max, max);
    EXPECT_EQ(look.offset_min, min);
  }
}

// A gift needs four things at once: a category from 501 to 525 with both ends included, a
// gift-only flag that is not 1, an item missing from the saved outfit, and a registered player.
// Each row that expects None breaks one of these and leaves the others as in the dress row, so a
// failure points at a single condition.
TEST(InfoModeTest, GiftOnlyForAnUnwornClosetPieceOfARegisteredPlayer) {
  struct Case {
    const char* what;
    int32_t category;
    int32_t pdd;
    bool worn;
    bool guest;
    Mode mode;
  } cases[] = {
      {"a dress", 506, 0, false, false, Mode::CanGift},
      {"the first gift category", 501, 0, false, false, Mode::CanGift},
      {"the last gift category", 525, 0, false, false, Mode::CanGift},
      {"below the range", 500, 0, false, false, Mode::None},
      {"above the range", 526, 0, false, false, Mode::None},
      {"hair", 601, 0, false, false, Mode::None},
      {"worn by the saved avatar", 506, 0, true, false, Mode::None},
      {"a gift-only item", 506, 1, false, false, Mode::None},
      {"a flag of 2 is not set", 506, 2, false, false, Mode::CanGift},
      {"a guest", 506, 0, false, true, Mode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto item = MakeItem(42);
    item->Category = c.category;
    item->IsPdd = c.pdd;
    // The saved outfit holds two unrelated ids in all rows, so the result depends on finding the
    // item's own id and not on the list being empty. Only the worn row adds 42, the id given to
    // MakeItem above.
    std::vector<int32_t> saved = {7, 9};
    if (c.worn) saved.push_back(42);
    EXPECT_EQ(InfoModeOf(*item, saved, c.guest), c.mode);
  }
}

// The first lines fix exact names, including two numbers, 1101 and 702, that share one icon. The
// loop then walks the menus' own category lists, so a category added to one of these menus without
// an icon fails here. The ItemAssets menu is left out because it lists no categories.
TEST(CategorySpritesTest, EveryMenuCategoryHasAnIconAndOthersNone) {
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(503), "FlatShoes");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(521), "BackAccessories");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(1101), "PetCoat");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(702), "PetCoat");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(1102), "PetShoes");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(901), "PuppySkin");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(1001), "KittySkin");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(1607), "Eyeshadow");
  // This number lies between clothing categories that do have icons, yet has none itself. An
  // unknown category gives an empty name instead of a failure, and the loop below relies on that
  // to tell the two apart.
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(507), "");
  EXPECT_EQ(CategoriesScrollerCellView::GetCategorySpriteName(0), "");
  for (MenuType menu : {MenuType::Clothes, MenuType::Jewelry, MenuType::Character, MenuType::Makeup,
                        MenuType::Puppy, MenuType::Kitty}) {
    for (int32_t category : CategoriesOf(menu))
      EXPECT_NE(CategoriesScrollerCellView::GetCategorySpriteName(category), "") << category;
  }
}

// A canvas with one panel, lists built into it as the closet builds them.
class ClosetListsTest : public ::testing::Test {
 protected:
  // The screen has the same size as the canvas's reference resolution, so the panel sizes given in
  // the tests are meant to hold without scaling. The body creates game objects, which is possible
  // because the engine member is built before it runs.
  ClosetListsTest() {
    engine::Screen::Set(1280, 720, 100);
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    canvas_ = root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->SetReferenceResolution({1280, 720});
  }
  // The panel's height decides how many rows a list has on screen, and so whether a jump moves it
  // and when its views are reused. The tests choose the sizes for that reason.
  engine::Transform* Panel(const char* name, engine::Vector2 size) {
    engine::RectTransform* panel = engine::RectTransform::Create(name, &canvas_->transform());
    panel->SetSizeDelta(size);
    return &panel->transform();
  }
  // A view keeps its title object when it is reused, so calling this again on the same view reads
  // the text and colour of the item it shows now. The result is null when the view has no such
  // child.
  static engine::Text* TitleOf(engine::GameObject* view) {
    engine::Transform* title = view->transform().Find("Container/Title");
    return title ? title->game_object().GetComponent<engine::Text>() : nullptr;
  }
  // One frame at sixty a second. The tests run it after a reload or a jump, before they ask a list
  // which view shows which item.
  void Tick() { engine_.Tick(1.0f / 60); }

  engine::Engine engine_;
  engine::RectTransform* canvas_ = nullptr;
};

// The tall list is used to count rows and cells, the short one to see where a jump ends. Rows are
// the item count divided by the row width, rounded up: 7 items at three to a row make 3 rows. The
// jump turns an id into an index and then a row: 105 is index 5, and 5 / 3 is row 1. Id 999 is not
// in the list and leaves it at the top.
TEST_F(ClosetListsTest, ItemRowsHoldOneOrThreeItemsAndJumpOnlyPastTheFirstRow) {
  // Every row on screen in the tall panel; one row in the short one, so a jump moves it.
  ClosetItemsScroller* tall = BuildClosetItemsScroller(Panel("Tall", {460, 2000}));
  ClosetItemsScroller* shortlist = BuildClosetItemsScroller(Panel("Short", {460, 56}));
  for (int i = 0; i < 7; ++i) tall->Data.push_back(std::make_shared<ItemCell>(MakeItem(100 + i)));
  shortlist->Data = tall->Data;
  struct Case {
    int per_row;
    int rows;
    int jump_to;  // an item id
    int row_reached;
  } cases[] = {{1, 7, 100, 0}, {3, 3, 105, 1}, {3, 3, 100, 0}, {3, 3, 999, 0}, {1, 7, 106, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.per_row) + " to a row, to " + std::to_string(c.jump_to));
    // The cases run one after another on the same two lists. The second case leaves the short list
    // at row 1, and the third expects it at the top again, so nothing of an earlier jump may last
    // past the reload and the next jump.
    for (ClosetItemsScroller* items : {tall, shortlist}) {
      items->NumberOfCellsPerRow = c.per_row;
      items->Reload();
    }
    Tick();
    EXPECT_EQ(tall->list->row_count(), c.rows);
    EXPECT_EQ(tall->list->active_cell_count(), 7u) << "the last row's free places stay empty";
    ASSERT_NE(tall->CellOf(106), nullptr);
    EXPECT_EQ(tall->CellOf(106)->name(), "ItemCell 106");
    shortlist->ScrollToIndex(c.jump_to);
    // Row 0 is compared with a plain zero and not with its RowStart, because the list is expected
    // to rest at its very top there.
    double reached = c.row_reached == 0 ? 0 : shortlist->list->RowStart(c.row_reached);
    EXPECT_NEAR(shortlist->list->scroll_offset(), reached, 0.01);
  }
}

// A view goes through three states here: bound to item 100 and selected, reused for an item near
// row 30, then sent changes from both its old and its new cell. The old cell must have no effect
// left, neither in the colour it gave nor through its later changes.
TEST_F(ClosetListsTest, ARecycledItemRowShowsItsNewItemAndFollowsOnlyItsNewCell) {
  ClosetItemsScroller* items = BuildClosetItemsScroller(Panel("Items", {460, 216}));
  // Ids start at an even number, so the id's parity follows the index: even ids are free and
  // white, odd ids cost 5 credits and are orange. The colour check further down relies on this
  // when it looks at ItemId % 2.
  for (int i = 0; i < 40; ++i)
    items->Data.push_back(std::make_shared<ItemCell>(MakeItem(100 + i, i % 2 ? 5 : 0)));
  items->Reload();
  Tick();
  engine::GameObject* first_view = items->CellOf(100);
  ASSERT_NE(first_view, nullptr);
  // The title turns green with no reload and no frame in between, so the view reacts to the cell's
  // own change.
  items->Data[0]->SetSelected(true);
  EXPECT_EQ(TitleOf(first_view)->color(), RowCellView::GreenColor);
  items->list->JumpToRow(30);
  Tick();
  std::set<engine::GameObject*> shown;
  // Which of the rows from 30 on receives the old view is left open, so four candidates are
  // collected. A row that is off screen may add a null, which does no harm because first_view is
  // known not to be null. The checks that follow take the expected name, text and colour from the
  // cell now bound to the view.
  for (int i = 30; i < 34; ++i) shown.insert(items->CellOf(100 + i));
  ASSERT_TRUE(shown.contains(first_view)) << "the first row's view is used again";
  const auto& cell = first_view->GetComponent<RowCellView>()->cell();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(first_view->name(), "ItemCell " + std::to_string(cell->ItemId));
  EXPECT_EQ(TitleOf(first_view)->text(), "Item " + std::to_string(cell->ItemId));
  engine::Color sold = cell->ItemId % 2 ? RowCellView::OrangeColor : engine::Color::White();
  EXPECT_EQ(TitleOf(first_view)->color(), sold) << "the earlier selection does not stay";
  // This cell has been selected since before the jump, so it is cleared first to make the next
  // call a real change. A view still following it would turn green here.
  items->Data[0]->SetSelected(false);
  items->Data[0]->SetSelected(true);
  EXPECT_EQ(TitleOf(first_view)->color(), sold) << "the earlier cell no longer reaches the view";
  cell->SetSelected(true);
  EXPECT_EQ(TitleOf(first_view)->color(), RowCellView::GreenColor);
}

TEST_F(ClosetListsTest, ItemsWithoutAnAssetListShowAsEmptyPlaces) {
  ClosetItemsScroller* items = BuildClosetItemsScroller(Panel("Items", {460, 600}));
  auto bare = MakeItem(7);
  // The asset list is removed outright, not emptied. The row must keep a view for item 7, which
  // CellOf finds, and switch off just the container inside it.
  bare->SetAssets(nullptr);
  items->Data = {std::make_shared<ItemCell>(MakeItem(6)), std::make_shared<ItemCell>(bare)};
  items->Reload();
  Tick();
  EXPECT_TRUE(items->CellOf(6)->transform().Find("Container")->game_object().active_self());
  EXPECT_FALSE(items->CellOf(7)->transform().Find("Container")->game_object().active_self());
}

// The tap and the picture can come in either order. A tap before the picture is held back, and it
// has to be forgotten when the view is given another item, or the pop-up would open for an item
// the player can no longer see. This scene cannot open the pop-up, so an attempt shows up as a log
// line that names the item.
TEST_F(ClosetListsTest, AnInfoTapWaitingForItsPictureIsDroppedWhenTheRowShowsAnotherItem) {
  ClosetItemsScroller* items = BuildClosetItemsScroller(Panel("Items", {460, 600}));
  auto picture = engine::Sprite::Create(engine::Texture2D::Create(4, 4));
  bool arrived = false;  // the pictures come when the test says so
  // The binder takes the place of the picture loading. While it hands over no sprite the row
  // counts as waiting, and the refresh below runs it again with the sprite present.
  items->preview_binder = [&](engine::Image& image, const ItemCell&) {
    image.SetSprite(arrived ? picture : nullptr);
  };
  items->Data = {std::make_shared<ItemCell>(MakeItem(1))};
  items->Reload();
  Tick();
  // The button is looked up again on each use through the view of row 0, so the presses go to
  // whatever view the row has at that moment.
  auto info = [&] {
    return items->list->GetCellView(0)
        ->transform()
        .Find("Container/InfoButton")
        ->game_object()
        .GetComponent<engine::Button>();
  };
  engine::LogCapture log;
  info()->Press();
  Tick();
  EXPECT_FALSE(log.Contains("can't open popup")) << "nothing before the picture";
  // The same view shows another item, whose picture is there at once.
  arrived = true;
  // Replacing the cell and refreshing gives the visible row new content without a reload. The two
  // frames that follow give a tap that was wrongly kept the time to go through.
  items->Data[0] = std::make_shared<ItemCell>(MakeItem(2));
  items->list->RefreshVisible();
  Tick();
  Tick();
  EXPECT_FALSE(log.Contains("item 1")) << "the earlier item's tap went on";
  // The second press must work. It shows that the silence before it came from the dropped tap and
  // not from a button that had stopped reacting.
  info()->Press();
  Tick();
  EXPECT_TRUE(log.Contains("can't open popup for item 2 on this scene"));
}

// The first item has an asset whose picture has not come, and the second has no assets. The same
// view shows one after the other, and only then does the first picture arrive.
TEST_F(ClosetListsTest, ALatePictureOfTheEarlierItemStaysOffARecycledRow) {
  ClosetItemsScroller* items = BuildClosetItemsScroller(Panel("Items", {460, 600}));
  auto pictured = MakeItem(1);
  auto asset = std::make_shared<model::ItemAsset>();
  asset->Id = 501;
  pictured->Assets()->push_back(asset);
  items->Data = {std::make_shared<ItemCell>(pictured)};
  items->Reload();
  Tick();
  engine::GameObject* view = items->list->GetCellView(0);
  auto* picture =
      view->transform().Find("Container/Preview")->game_object().GetComponent<engine::Image>();
  // The view shows an item without a picture before the first one's answer comes.
  items->Data[0] = std::make_shared<ItemCell>(MakeItem(2));
  items->list->RefreshVisible();
  Tick();
  ASSERT_EQ(items->list->GetCellView(0), view);
  auto late = engine::Sprite::Create(engine::Texture2D::Create(4, 4));
  // The event is raised by hand, as a finished download would raise it, with the asset's id as
  // text for its key. A view that still listened for 501 would take the sprite and switch its
  // image on.
  shell::ItemPreview::OnSpriteDownloaded.Raise(nullptr, {"501", late});
  EXPECT_NE(picture->sprite(), late);
  EXPECT_FALSE(picture->enabled());
}

TEST_F(ClosetListsTest, CategoryStripSelectsOneAndJumpsToIt) {
  ClosetCategoriesScroller* strip = BuildClosetCategoriesScroller(Panel("Categories", {556, 116}));
  strip->SetData(MenuType::Makeup, 1606);
  ASSERT_EQ(strip->data().size(), 2u);
  EXPECT_EQ(strip->data()[0]->Category, 1607);
  EXPECT_EQ(strip->data()[1]->Category, 1606);
  EXPECT_TRUE(strip->data()[1]->Selected());
  // A menu without categories must clear the strip, so the two makeup entries may not stay behind.
  strip->SetData(MenuType::ItemAssets, 0);
  EXPECT_TRUE(strip->data().empty());

  // With two to a row, 522 at index 10 is alone in row 5 and 514 at index 9 sits in row 4. The
  // colour checks need the views of 522, 520 and 514 on screen together, so each is asserted to
  // exist before the selection changes.
  strip->SetData(MenuType::Clothes, 522);  // the last of eleven, two to a row
  strip->Reload();
  strip->ScrollToIndex(522);
  Tick();
  EXPECT_GT(strip->list->scroll_offset(), 0) << "the list jumps towards the last row";
  ASSERT_NE(strip->CellOf(522), nullptr);
  ASSERT_NE(strip->CellOf(520), nullptr);
  ASSERT_NE(strip->CellOf(514), nullptr);
  strip->MarkCategoryCellAsSelected(514);
  int selected = 0;
  // Counting the selected cells catches an earlier selection that was not released, which looking
  // at 514 alone would miss.
  for (const auto& cell : strip->data()) selected += cell->Selected() ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(strip->data()[9]->Selected());
  // The colours are compared with one another and not with fixed values. The cell that lost the
  // selection must look like 520, which did not have it, and 514 must look different.
  EXPECT_EQ(strip->CellOf(522)->GetComponent<engine::Image>()->color(),
            strip->CellOf(520)->GetComponent<engine::Image>()->color())
      << "the earlier selected cell shows unselected";
  EXPECT_NE(strip->CellOf(514)->GetComponent<engine::Image>()->color(),
            strip->CellOf(522)->GetComponent<engine::Image>()->color());
}

// The first choice is priced and selected, so its row shows a buy button. When its view is reused
// for a choice from version 10 on, the button must go, and it may come back only if that choice is
// both selected and priced. Raw names such as MAKEUP_SHADE_11_LIPSTICK are shown as "Shade 11".
TEST_F(ClosetListsTest, ARecycledColourRowShowsItsNewChoice) {
  ColorPickersScroller* versions = BuildColorPickersScroller(Panel("ColorPickers", {200, 110}));
  std::vector<model::ColorPicker> choices(12);
  for (int i = 0; i < 12; ++i) {
    choices[i].Version = i + 1;
    choices[i].Name = "MAKEUP_SHADE_" + std::to_string(i + 1) + "_LIPSTICK";
    choices[i].Category = 1606;
    choices[i].Cost = i % 2 ? 0 : 30;
    choices[i].Currency = model::GameResourceType::Credit;
  }
  choices[0].SetSelected(true);
  // The list is given the address of the vector and not a copy. The SetSelected calls on the
  // vector's elements further down therefore act on the same objects that the rows follow, and the
  // vector has to stay in place while the list shows it.
  versions->Data = &choices;
  versions->Reload();
  Tick();
  engine::GameObject* first_view = versions->CellOf(1);
  ASSERT_NE(first_view, nullptr);
  EXPECT_TRUE(first_view->transform().Find("Container/BuyButton")->game_object().active_self());
  versions->list->JumpToRow(10);
  Tick();
  ASSERT_EQ(versions->CellOf(1), nullptr);
  const std::string name = first_view->name();
  // The view's name tells which choice it shows now. The prefix with its space is 16 characters
  // long, so "ColorPickerCell 11" gives version 11.
  ASSERT_EQ(name.rfind("ColorPickerCell ", 0), 0u);
  int32_t version = std::stoi(name.substr(16));
  ASSERT_GE(version, 10) << "the first row's view is used again";
  ASSERT_EQ(versions->CellOf(version), first_view);
  EXPECT_EQ(TitleOf(first_view)->text(), "Shade " + std::to_string(version));
  EXPECT_FALSE(first_view->transform().Find("Container/BuyButton")->game_object().active_self())
      << "the buy button belonged to the earlier choice";
  choices[0].SetSelected(false);
  choices[static_cast<size_t>(version - 1)].SetSelected(true);
  // Versions count from 1 and costs alternate from index 0, so version 11 is index 10 and costs
  // 30, while versions 10 and 12 are free. The test does not fix which of them took over the view
  // and works out the expected button from the choice itself.
  bool priced = choices[static_cast<size_t>(version - 1)].Cost > 0;
  EXPECT_EQ(first_view->transform().Find("Container/BuyButton")->game_object().active_self(),
            priced);
  EXPECT_EQ(versions->FindIndexForVersion(12), 11);
  EXPECT_EQ(versions->FindIndexForVersion(13), -1);
}

// Version, index and amount differ by fixed steps: index 0 is version 2 with amount 1. At two to a
// row the last of the ten rows holds indexes 18 and 19, which are versions 20 and 21. A view
// reused for version 20 must therefore show "x19", and an apply button only after that colour is
// selected.
TEST_F(ClosetListsTest, ARecycledOwnedColourShowsItsOwnAmountAndApplyButton) {
  ColorsScroller* owned = BuildColorsScroller(Panel("Colors", {460, 110}));
  std::vector<model::ColorPicker> choices(20);
  for (int i = 0; i < 20; ++i) {
    choices[i].Version = i + 2;
    choices[i].Name = "Shade " + std::to_string(i + 2);
    choices[i].Category = 1607;
    choices[i].Amount = i + 1;
  }
  choices[0].SetSelected(true);
  owned->Data = &choices;
  owned->Reload();
  Tick();
  EXPECT_EQ(owned->list->row_count(), 10) << "two to a row";
  engine::GameObject* first_view = owned->CellOf(2);
  ASSERT_NE(first_view, nullptr);
  // This reads the part's own active flag, which tells whether the row switched the part on or off
  // for its current colour.
  auto shown = [](engine::GameObject* view, const char* part) {
    return view->transform().Find(std::string("Container/") + part)->game_object().active_self();
  };
  EXPECT_TRUE(shown(first_view, "ApplyButton"));
  owned->list->JumpToRow(9);
  Tick();
  ASSERT_EQ(owned->CellOf(2), nullptr);
  const std::string name = first_view->name();
  ASSERT_EQ(name.rfind("ColorCell ", 0), 0u);
  // The prefix is 10 characters long here. The bound of 16 leaves open which of the lower rows
  // took the view, since more than the last row fits in the panel.
  int32_t version = std::stoi(name.substr(10));
  ASSERT_GE(version, 16) << "the first row's view is used again";
  auto* amount =
      first_view->transform().Find("Container/Amount")->game_object().GetComponent<engine::Text>();
  EXPECT_EQ(amount->text(), "x" + std::to_string(version - 1));
  EXPECT_FALSE(shown(first_view, "ApplyButton"))
      << "the apply button belonged to the earlier colour";
  choices[static_cast<size_t>(version - 2)].SetSelected(true);
  EXPECT_TRUE(shown(first_view, "ApplyButton"));
}

}  // namespace
}  // namespace game::closet
