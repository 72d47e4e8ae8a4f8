// The closet played through its screen against the stand-in server in this process: from "Home"
// open it, pick a category, take an item off, save, put it back on, save, close and reopen; the
// server's saved outfit follows what the closet shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture.h"
#include "engine/input/collider.h"
#include "engine/input/input_events.h"
#include "engine/input/screen.h"
#include "engine/io/file_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/avatar/avatar_draggable_asset.h"
#include "game/avatar/avatar_parts.h"
#include "game/closet/closet_avatar_view.h"
#include "game/closet/closet_colors.h"
#include "game/closet/closet_controller.h"
#include "game/closet/closet_item_assets.h"
#include "game/closet/closet_snapshot.h"
#include "game/closet/closet_test_scenes.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/pictures/remote_image.h"
#include "platform/share/share_sheet.h"
#include "platform/social/social_network_sdk.h"
#include "platform/web_page/host_page.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/temp_folder.h"

namespace game::closet {
namespace {

constexpr const char* kClosetButton = "HomeCanvas/Buttons/ClosetButton";

// The tests act through the scripted player and then compare the outfit the server has stored with
// the one the closet shows. Both helpers return sorted ids, so a plain comparison does not depend
// on the order in which pieces were put on.
class ClosetScreenTest : public tests::ClientScreenTest {
 protected:
  // The server knows the offset tool's token in all tests of this fixture, while the client gets
  // it only where a test installs its own client configuration.
  static server::ServerOptions Options() {
    server::ServerOptions options = StandInOptions();
    options.tool_token = "t00l42";
    return options;
  }
  ClosetScreenTest() : tests::ClientScreenTest(Options()) {}

  static ClosetItemAssets* closet_assets() {
    return ClosetController::Instance()->closetItemAssets;
  }
  // The items are copied inside the callback, so the test keeps no pointer into the server's world
  // once the call is over. Repeated ids are kept, unlike in Shown, so a doubled item stored by the
  // server makes the comparison fail.
  std::vector<int32_t> ServerAvatar() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const model::User* user = world.FindUser(id);
      std::vector<int32_t> items(user->Avatar->Items->begin(), user->Avatar->Items->end());
      std::sort(items.begin(), items.end());
      return items;
    });
  }
  // This is the outfit on the avatar now, saved or not. The ids are sorted before std::unique
  // runs, because it removes only repeats that stand next to each other.
  static std::vector<int32_t> Shown() {
    auto avatar = ClosetController::Instance()->dressingController->GetAvatar();
    std::vector<int32_t> items(avatar->Items->begin(), avatar->Items->end());
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
  }
  ::testing::AssertionResult Save(const std::vector<int32_t>& expected) {
    // A save is done in two places, and each has its own wait: first the server stores the outfit,
    // then its answer updates the player's record in the client. A step that fails returns its own
    // result, so the caller's assertion says which of them did not happen. The expected list must
    // be sorted, since it is compared with sorted copies.
    auto tapped = player_.Tap("ClosetCanvas/ActionButton");
    if (!tapped) return tapped;
    auto saved = player_.StepUntil([&] { return ServerAvatar() == expected; }, 600,
                                   "the server's saved outfit");
    if (!saved) return saved;
    auto answered = player_.StepUntil(
        [&] {
          // The record is fetched from the manager again on each poll, so the check also holds if
          // the answer replaces the avatar object.
          const auto& items = *shell::GameManager::Instance()->User()->Avatar->Items;
          std::vector<int32_t> record(items.begin(), items.end());
          std::sort(record.begin(), record.end());
          return record == expected;
        },
        600, "the save's answer in the player's record");
    player_.Step(40);  // the overlay fades out
    return answered;
  }
};

// This is one long session, and its stages depend on each other. Each save builds on the outfit
// left by the one before: the dress, then the bag in its place, then a skin, then a hair. The
// cache and the owned ids noted on the way are compared again after the closet has been reopened
// for the player, for a friend and for the show.
TEST_F(ClosetScreenTest, OpenPickTryOnSaveTakeOffSaveCloseReopen) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  // The player has won a dress and a bag (the server's closet, then the client's read of it).
  int32_t dress = manager->CatalogueController()->GetIdsByCategory(506).front();
  int32_t bag = manager->CatalogueController()->GetIdsByCategory(502).front();
  int64_t user_id = net::Auth::UserId();
  // The items are put straight into the server's world, so the client does not know about them
  // until it reads the closet again below.
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Wardrobe->Closet->push_back(dress);
    world.FindUser(user_id)->Wardrobe->Closet->push_back(bag);
    return 0;
  });
  bool refreshed = false;
  // The refresh finishes later and reports through the callback, so the test has to wait for the
  // flag. Opening the closet before that could list it without the dress and the bag.
  manager->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
  ASSERT_TRUE(player_.StepUntil([&] { return refreshed; }, 600, "the closet read again"));
  const auto& closet_ids = *manager->User()->Wardrobe->Closet;
  // This is a copy of the owned ids with the dress and the bag already in them. Later stages
  // compare it with the list itself, to see whether opening the closet has added the free parts to
  // what the player owns.
  std::vector<int32_t> owned_before(closet_ids.begin(), closet_ids.end());
  // The outfit from before any change is the base for the expected lists below.
  std::vector<int32_t> worn = ServerAvatar();

  player_.Step(8);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  ASSERT_NE(closet, nullptr);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Save");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Exit");
  EXPECT_EQ(closet->selected_category(), 506) << "the clothes menu opens on dresses";
  EXPECT_EQ(Shown(), worn);
  player_.Step(8);
  player_.Screenshot("closet_clothes");

  // Another category and back: the dress is listed under dresses.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 504"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 504);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 506"));
  player_.Step(2);
  std::string dress_cell = "ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(dress);
  ASSERT_TRUE(player_.IsShown(dress_cell)) << "the owned dress is listed";

  ASSERT_TRUE(player_.Tap(dress_cell));
  player_.Step(4);
  EXPECT_EQ(closet->selected_item_id(), dress);
  // The expected outfit is the starting one plus the dress. This needs a starting outfit in which
  // the dress pushes nothing out. The sort is needed because Shown returns sorted ids.
  std::vector<int32_t> with_dress = worn;
  with_dress.push_back(dress);
  std::sort(with_dress.begin(), with_dress.end());
  EXPECT_EQ(Shown(), with_dress);
  player_.Screenshot("closet_dress_tried_on");
  ASSERT_TRUE(Save(with_dress));
  player_.Step(2);
  std::vector<int32_t> saved(manager->User()->Avatar->Items->begin(),
                             manager->User()->Avatar->Items->end());
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, with_dress) << "the player's record follows the save";

  // The jewellery menu: the bag on, then the dress taken off, saved.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/JewelryCategoryButton"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 502);
  // The bag goes on over the saved dress, and nothing is saved yet. Going back to the clothes menu
  // must not lose it, as the next outfit checked contains it.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(bag)));
  player_.Step(2);
  player_.Screenshot("closet_jewelry");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ClothesCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/TakeOffClothesButton"));
  player_.Step(2);
  // The take-off button removes the dress but leaves the bag and the starting pieces, so the
  // expected outfit is built from the starting one and not from the last save.
  std::vector<int32_t> with_bag = worn;
  with_bag.push_back(bag);
  std::sort(with_bag.begin(), with_bag.end());
  EXPECT_EQ(Shown(), with_bag);
  ASSERT_TRUE(Save(with_bag));
  EXPECT_EQ(Shown(), ServerAvatar());

  // A free skin the player does not own: worn and saved, the server takes it as it is shown.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/CharacterCategoryButton"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 605);
  // A linear search is used because some of the lists passed in, such as the items shown, are in
  // display order and not sorted.
  auto held = [](const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  int32_t skin = 0;
  std::vector<int32_t> skins = closet->items_shown();
  // Only the first nine items are considered, since the test can tap just the cells that are on
  // screen. Owned and worn skins are passed over, so the save really sends an item that is missing
  // from the player's closet.
  for (size_t i = 0; i < skins.size() && i < 9 && skin == 0; ++i)
    if (!held(owned_before, skins[i]) && !held(Shown(), skins[i])) skin = skins[i];
  ASSERT_NE(skin, 0) << "a free skin the player neither owns nor wears, on screen";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(skin)));
  player_.Step(2);
  // The outfit is read from the closet and not worked out, so the test makes no assumption about
  // which worn part the skin replaces. The next line makes sure the tap did put the skin on, or
  // the save would prove nothing.
  std::vector<int32_t> with_skin = Shown();
  ASSERT_TRUE(held(with_skin, skin));
  ASSERT_TRUE(Save(with_skin));
  EXPECT_EQ(ServerAvatar(), Shown());
  player_.Screenshot("closet_free_skin_saved");

  // A hair from the character menu, and a priced colour of it bought.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 601"));
  player_.Step(2);
  ASSERT_FALSE(closet->items_shown().empty()) << "free hair is offered";
  int32_t hair = 0;
  for (int32_t id : closet->items_shown()) {
    auto item = manager->CatalogueController()->GetItem(id);
    // Items without version data are passed over, and once a hair has been found the rest of the
    // list is skipped, so the first listed match is used. It has the best chance of being among
    // the nine cells on screen.
    if (!item->HairVersionInfo || hair != 0) continue;
    for (const auto& entry : *item->HairVersionInfo)
      if (entry->Cost > 0) hair = id;
  }
  ASSERT_NE(hair, 0) << "a listed hair with a priced colour";
  auto listed = closet->items_shown();
  ASSERT_LT(std::find(listed.begin(), listed.end(), hair) - listed.begin(), 9) << "on screen";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(hair)));
  player_.Step(2);
  const model::ColorPicker* priced = nullptr;
  for (const auto& choice : closet->color_pickers())
    if (choice.Cost > 0 && !priced) priced = &choice;
  ASSERT_NE(priced, nullptr) << "the hair has a priced colour";
  // The version is copied before the purchase, so the later steps do not depend on the choice
  // object the pointer refers to, which belongs to the closet's list.
  int32_t version = priced->Version;
  // The balance is noted before buying, and the check after it asks just for a lower one. The
  // exact price is left to the game data.
  int32_t credits = manager->User()->Stats->Credit;
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " +
                          std::to_string(version)));
  player_.Step(2);
  // Trying a colour shows it on the avatar at once, but an outfit with an unbought colour may not
  // be saved. The closet's state and, below, the button itself are checked separately, as one
  // could change without the other.
  EXPECT_FALSE(closet->action_usable()) << "an unbought colour greys the action button";
  const std::string hair_buy = "ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " +
                               std::to_string(version) + "/Container/BuyButton";
  ASSERT_TRUE(player_.IsShown(hair_buy));
  player_.Screenshot("closet_hair_colours");
  EXPECT_FALSE(closet->actionButton->interactable()) << "the grey button does not react";
  ASSERT_TRUE(player_.Tap(hair_buy));
  // The owned colours are kept per hair, under the hair's id as text. Before the first purchase
  // there may be no entry or an empty pointer, so both are tested before the list is searched for
  // the version.
  auto owns_colour = [&] {
    const auto* owned = manager->User()->Wardrobe->Makeup->ItemMakeup->get(std::to_string(hair));
    return owned && *owned &&
           std::find((*owned)->begin(), (*owned)->end(), version) != (*owned)->end();
  };
  ASSERT_TRUE(player_.StepUntil(owns_colour, 600, "the bought colour in the player's record"));
  player_.Step(40);
  EXPECT_TRUE(closet->action_usable());
  EXPECT_FALSE(player_.IsShown(hair_buy));
  EXPECT_LT(manager->User()->Stats->Credit, credits);
  std::vector<int32_t> with_hair = Shown();
  // The binary search needs sorted ids, which Shown provides. It checks that the hair was still on
  // the avatar after the purchase, before that outfit is saved.
  ASSERT_TRUE(std::binary_search(with_hair.begin(), with_hair.end(), hair));
  ASSERT_TRUE(Save(with_hair));
  player_.Screenshot("closet_hair_bought");

  // The makeup menu lists the lipsticks and eye shadows for sale; no items, no take-off.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/MakeupCategoryButton"));
  player_.Step(2);
  EXPECT_EQ(closet->selected_category(), 1607);
  // Makeup is sold as colours and not as items, so the item list has to be empty and the colour
  // list takes its place on the screen.
  EXPECT_TRUE(closet->items_shown().empty());
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/TakeOffClothesButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/ColorPickers"));
  player_.Step(4);
  player_.Screenshot("closet_makeup");

  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);
  EXPECT_FALSE(player_.IsShown("ClosetCanvas"));
  EXPECT_TRUE(OnHome());

  // Reopened: the same cache, the saved outfit, the clothes menu on dresses.
  std::vector<int32_t> cache = closet->Cache();
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  // Closing and reopening for the same purpose must give the same ids in the same order. This
  // comparison is direct and not sorted, since the order of the cache affects how skins are
  // listed.
  EXPECT_EQ(closet->Cache(), cache);
  EXPECT_EQ(closet->selected_category(), 506);
  EXPECT_EQ(Shown(), ServerAvatar());
  std::vector<int32_t> owned_after(closet_ids.begin(), closet_ids.end());
  EXPECT_EQ(owned_after, owned_before) << "the closet's free parts joined the owned list";
  player_.Step(4);
  player_.Screenshot("closet_reopened");

  // A friend's look: another behaviour rebuilds the cache with every offered clothing item.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);
  // The friend wears just the bag, so the outfit shown cannot be mistaken for the player's own,
  // which has more pieces by now.
  auto friend_avatar = std::make_shared<model::UserAvatar>();
  friend_avatar->Items = std::make_shared<model::List<int32_t>>(std::vector<int32_t>{bag});
  std::shared_ptr<model::UserAvatar> look;
  bool opened = false;
  // The first callback has to run before this call returns, as the test checks its flag without
  // running a frame. The second hands over the finished avatar when the action button is tapped,
  // and no save to the server is expected.
  closet->OpenCreateFriendsLook(
      friend_avatar, [&] { opened = true; },
      [&](std::shared_ptr<model::UserAvatar> dressed) { look = std::move(dressed); });
  ASSERT_TRUE(opened);
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Create");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Cancel");
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/CharacterCategoryButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/MakeupCategoryButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/BackgroundBlue"));
  std::vector<int32_t> friends_cache = closet->Cache();
  EXPECT_GT(friends_cache.size(), cache.size());
  // Sorting puts equal ids side by side, where adjacent_find can see them. It works on a copy and
  // leaves the cache order as it is.
  std::vector<int32_t> sorted = friends_cache;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a repeated id";
  EXPECT_EQ(Shown(), std::vector<int32_t>{bag}) << "the friend's avatar is dressed";
  player_.Step(4);
  player_.Screenshot("closet_friends_look");
  // One more piece on top of the bag makes two, which is the size checked in the avatar handed
  // back.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " +
                          std::to_string(closet->items_shown().front())));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->Items->size(), 2u);
  std::vector<int32_t> still_owned(closet_ids.begin(), closet_ids.end());
  EXPECT_EQ(still_owned, owned_before);

  // The fashion-show entrance: the player's own avatar and the own cache again.
  closet->Close();
  std::shared_ptr<model::UserAvatar> entered;
  // No callback for the opening is passed here, so a null one must be accepted. The last opening
  // was for a friend, so the cache has to be rebuilt, and it must come out exactly as it was for
  // the player's own closet.
  closet->OpenFashionShowEntrance(
      nullptr, [&](std::shared_ptr<model::UserAvatar> dressed) { entered = std::move(dressed); });
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Enter");
  EXPECT_EQ(player_.TextAt("ClosetCanvas/CancelButton"), "Exit");
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Menus/CharacterCategoryButton"));
  EXPECT_EQ(closet->Cache(), cache) << "rebuilt as the player's own";
  EXPECT_EQ(Shown(), ServerAvatar());
  player_.Step(4);
  player_.Screenshot("closet_fashion_show_entrance");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  ASSERT_NE(entered, nullptr);
  closet->Close();
}

// Typed as the keyboard would: the text, then Enter.
void TypeAndEnter(tests::ScriptedPlayer& player, const std::string& text) {
  // The text gets a frame of its own before Enter, so the field has taken it when the entry is
  // confirmed. The last two frames let the screen react.
  engine::PushInputEvent(engine::InputEvent::Text(text));
  player.Step(1);
  engine::PushInputEvent(engine::InputEvent::KeyDown(engine::Key::kEnter));
  engine::PushInputEvent(engine::InputEvent::KeyUp(engine::Key::kEnter));
  player.Step(2);
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// One session covers search, the wide item panel, buying and applying makeup, and the shared
// snapshot. The steps run in this order on the same open closet, and each begins from the menu and
// category the previous one left.
TEST_F(ClosetScreenTest, SearchExpandOwnedMakeupAndSnapshot) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  auto catalogue = manager->CatalogueController();
  std::vector<int32_t> dresses = catalogue->GetIdsByCategory(506);
  ASSERT_GE(dresses.size(), 2u);
  // Two dresses with names that tell them apart.
  int32_t first = dresses[0], second = 0;
  std::string first_name = Lower(catalogue->GetItem(first)->Name.value_or(""));
  for (int32_t id : dresses) {
    std::string name = Lower(catalogue->GetItem(id)->Name.value_or(""));
    // A dress whose name contains the first one's name would be found by the same search, so it
    // cannot serve as the second. If the first were "Gown", "Blue gown" would be passed over and
    // "Jacket" taken. The loop does not stop at a match, so the last suitable dress is used.
    if (id != first && name.find(first_name) == std::string::npos) second = id;
  }
  // An empty name is contained in any other, so no second dress could be found, and there would be
  // nothing to type into the search field.
  ASSERT_FALSE(first_name.empty());
  ASSERT_NE(second, 0);
  int64_t user_id = net::Auth::UserId();
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Wardrobe->Closet->push_back(first);
    world.FindUser(user_id)->Wardrobe->Closet->push_back(second);
    // The extra credits and coins let the player pay for a lipstick in the makeup part, in either
    // currency.
    world.FindUser(user_id)->Stats->Credit += 500;
    world.FindUser(user_id)->Stats->Coins += 5000;
    return 0;
  });
  bool refreshed = false;
  manager->RefreshUserStatsWithCloset([&] { refreshed = true; }, false);
  ASSERT_TRUE(player_.StepUntil([&] { return refreshed; }, 600, "the closet read again"));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  // The list is read from the closet at each call, so the same helper serves before the search,
  // after it and once the field has been emptied.
  auto listed = [&](int32_t id) {
    const auto& shown = closet->items_shown();
    return std::find(shown.begin(), shown.end(), id) != shown.end();
  };
  ASSERT_TRUE(listed(first) && listed(second));

  // Search: the first dress's name in capitals finds it alone; emptying the field lists all.
  std::string term = first_name;
  // The name is typed in capitals to check that the search in the closet ignores case.
  for (char& c : term) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  TypeAndEnter(player_, term);
  EXPECT_TRUE(listed(first));
  EXPECT_FALSE(listed(second)) << "the search keeps only matching names";
  player_.Step(4);
  player_.Screenshot("closet_search");
  // Putting an item on updates the screen, and the list must not fall back to the whole category
  // while a search term is still in the field.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(first)));
  player_.Step(2);
  EXPECT_FALSE(listed(second)) << "trying an item on keeps the search result";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  // There is one backspace for each character typed, with a frame for each. Enter is not pressed
  // afterwards, so the full list has to come back as soon as the field is empty.
  for (size_t i = 0; i < term.size(); ++i) {
    engine::PushInputEvent(engine::InputEvent::KeyDown(engine::Key::kBackspace));
    engine::PushInputEvent(engine::InputEvent::KeyUp(engine::Key::kBackspace));
    player_.Step(1);
  }
  player_.Step(2);
  EXPECT_TRUE(listed(first) && listed(second)) << "an emptied search lists everything";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Search/SearchInputField"));
  // A term without a match leaves an empty list. The category change that follows must then clear
  // the field too, or the new category would be filtered by the old term.
  TypeAndEnter(player_, "no such dress anywhere");
  EXPECT_TRUE(closet->items_shown().empty());
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 504"));
  player_.Step(2);
  EXPECT_EQ(closet->searchInputField->text(), "") << "a category change clears the search";

  // Expanding: three to a row across a wider panel, and back.
  auto width = [&] {
    // The width is measured on the panel itself and not read from the expanded flag, so the test
    // sees that the layout really changed.
    return closet->itemsPanel->GetComponent<engine::RectTransform>()->size_delta().x;
  };
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 506"));
  player_.Step(2);
  // There are two expand buttons, one shown for dresses and the other for hair. The test checks
  // both each time, because showing the wrong one would still leave the player with a button.
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/Expand2Button"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/ExpandButton"));
  player_.Step(2);
  EXPECT_TRUE(closet->menu_expanded());
  EXPECT_GT(width(), 460);
  EXPECT_EQ(player_.TextAt("ClosetCanvas/Items/ExpandButton"), ">");
  EXPECT_TRUE(listed(first) && listed(second));
  player_.Step(4);
  player_.Screenshot("closet_expanded");
  // The character menu's skins have no expand arrow: the panel folds back.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/CharacterCategoryButton"));
  player_.Step(2);
  EXPECT_FALSE(closet->menu_expanded());
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 601"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Items/Expand2Button")) << "hair widens too";
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items/ExpandButton"));

  // Makeup: a lipstick bought joins the owned colours; tried, it greys the action button until
  // applied; applying it reaches the server and becomes the recorded state.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/MakeupCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Categories/List/Content/CategoryCell 1606"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/Colors"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/WashOffButton"));
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/WashOffMakeupButton"));
  // The first priced lipstick that CheckMakeupPurchase lets through is used. Asking that function
  // takes the game's rules and the player's balance into account, so the test does not pick a
  // colour whose purchase would be turned down before it is sent.
  int32_t version = 0;
  for (const auto& choice : closet->color_pickers()) {
    if (version == 0 && choice.Cost > 0 &&
        CheckMakeupPurchase(1606, choice.Version, *manager->Game(), *manager->User()->Stats) ==
            BuyCheck::kSend)
      version = choice.Version;
  }
  ASSERT_NE(version, 0) << "a lipstick the player can pay for";
  std::string v = std::to_string(version);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " + v));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ColorPickers/List/Content/ColorPickerCell " + v +
                          "/Container/BuyButton"));
  // The owned colours are read again at each poll, because the bought lipstick joins them only
  // once the purchase has been answered.
  auto owned = [&] {
    for (const auto& choice : closet->owned_colors())
      if (choice.Version == version) return true;
    return false;
  };
  ASSERT_TRUE(player_.StepUntil(owned, 600, "the bought lipstick among the owned colours"));
  player_.Step(40);
  // Version 1 is what the avatar shows with no lipstick tried on, and the wash-off at the end
  // returns to it. Buying puts the colour among the owned ones but does not apply it, so the
  // avatar goes back to this value.
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), 1) << "the unapplied colour came off";
  EXPECT_EQ(player_.TextAt("ClosetCanvas/Colors/List/Content/ColorCell " + v + "/Container/Amount"),
            "x1");
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Colors/List/Content/ColorCell " + v));
  player_.Step(2);
  // Owning a colour is not enough to save the outfit with it. It stays a trial until the apply
  // button has sent it to the server, and the action button is blocked for that long.
  EXPECT_FALSE(closet->action_usable()) << "an owned colour tried but not applied";
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), version);
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/Colors/List/Content/ColorCell " + v +
                              "/Container/ApplyButton"));
  player_.Screenshot("closet_makeup_owned");
  // Only events with the right category and version are counted, and exactly one is expected, so a
  // second report after the closet's re-read would fail. The listener refers to this local counter
  // and is therefore removed before the test goes on.
  int applied_events = 0;
  auto token = manager->AfterAvatarMakeupApplied.Subscribe([&](int32_t category, int64_t applied) {
    if (category == 1606 && applied == version) ++applied_events;
  });
  ASSERT_TRUE(
      player_.Tap("ClosetCanvas/Colors/List/Content/ColorCell " + v + "/Container/ApplyButton"));
  // Each level of the stored makeup can be missing, so the lookup checks them in turn and gives -1
  // when there is nothing. No lipstick version has that value, so the wait simply goes on.
  auto server_lips = [&] {
    return server_.WithWorld([&](server::World& world) -> int64_t {
      const auto* entry = world.FindUser(user_id)->Avatar->Makeup->get("101");
      return entry && *entry && (*entry)->get("version") ? *(*entry)->get("version") : -1;
    });
  };
  ASSERT_TRUE(player_.StepUntil([&] { return server_lips() == version; }, 600,
                                "the applied lipstick on the server"));
  // The server has the new colour before the client has read it back, so this is a second wait.
  // The action button comes back when the closet has taken the applied colour as its recorded
  // state.
  ASSERT_TRUE(player_.StepUntil([&] { return closet->action_usable(); }, 600, "the re-read"));
  player_.Step(40);
  EXPECT_EQ(applied_events, 1);
  manager->AfterAvatarMakeupApplied.Unsubscribe(token);
  // Wash-off takes the lipstick off the avatar.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/WashOffMakeupButton"));
  player_.Step(2);
  EXPECT_EQ(closet->dressingController->GetLipsVersion(), 1);

  // The snapshot: written to the user's own folder and handed to the share sheet.
  test_support::TempFolder temp;
  // The snapshot folder is a setting shared by the whole process. It is pointed at a temporary
  // folder so that nothing lands in the real user's files, and set back to empty at the end for
  // the tests that follow.
  SetSnapshotRoot(temp.path());
  // The local sheet records what it is asked to share instead of opening anything. The scope
  // object puts it in use until the test ends.
  platform::LocalShareSheet sheet;
  platform::ScopedShareSheet sheet_scope(&sheet);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ShareButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButton")) << "hidden until the sheet opened";
  ASSERT_TRUE(player_.StepUntil([&] { return sheet.shares().size() == 1; }, 60, "the share"));
  player_.Step(1);
  EXPECT_TRUE(player_.IsShown("ClosetCanvas/ShareButton"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButtonSpinner"));
  const platform::ShareRequest& shared = sheet.shares().front();
  EXPECT_EQ(shared.subject, "Subject goes here");
  EXPECT_EQ(shared.text, "Quillora!");
  EXPECT_EQ(shared.file.filename(), "shared-img.png");
  // The file lies one folder below the root, so the root is the parent of its parent.
  EXPECT_EQ(shared.file.parent_path().parent_path(), temp.path());
  auto perms = std::filesystem::status(shared.file).permissions();
  // The mask leaves just the permission bits, and the file must have exactly read and write for
  // its owner. For the folder the check is looser: others and the group may have no access, and
  // the owner's bits are not looked at.
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  auto folder_perms = std::filesystem::status(shared.file.parent_path()).permissions();
  EXPECT_EQ(folder_perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  auto bytes = engine::ReadFileToString(shared.file);
  ASSERT_TRUE(bytes);
  int w = 0, h = 0;
  // Reading a width and height from the bytes shows that a real picture was written, not an empty
  // or cut-off file with the right name.
  EXPECT_TRUE(engine::ReadImageSize(
      std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), &w, &h));
  EXPECT_GT(w, 0);
  player_.Screenshot("closet_snapshot");
  SetSnapshotRoot({});
  closet->Close();
}

// The web build: the page hands over who plays, and the snapshot goes up to the server for the
// page to share instead of to a file and the share sheet.
class ClosetOnTheWebTest : public ClosetScreenTest {
 protected:
  // The platform is set in the constructor, which gtest runs before SetUp and the test body, so
  // the client runs as the web build from its first frame.
  ClosetOnTheWebTest() { platform_ = "webgl"; }
};

// The same share button is pressed three times with different answers from the server. Only a
// photo that the server has stored may lead to a request to the page, and in all three cases the
// button has to come back and nothing may reach the local folder or the share sheet.
TEST_F(ClosetOnTheWebTest, TheSnapshotGoesUpAndOnlyAPhotoTheServerKeptIsShared) {
  player_.Step(30);
  // The id is far above the largest 32-bit number, 4294967295, so it also checks that ids stay
  // whole on the way from the page to the server and back into the stored photo.
  const int64_t id = 4100000000078;
  const std::string token = "page-token-78";
  server_.WithWorld([&](server::World& world) {
    world.CreatePlayer(id, "Page Player", 1798000000);
    world.AddToken(id, token);
    return 0;
  });
  platform::HostPageDriver page;
  // The player and the token must exist on the server before the page sends them, since the client
  // logs in with them. Until both have come the test does not expect to reach the home screen.
  ASSERT_TRUE(page.Send("GameManager", "SetUserId", std::to_string(id)));
  ASSERT_TRUE(page.Send("GameManager", "SetAccessToken", token));
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ShareButton", 60));
  player_.Step(8);
  ClosetController* closet = ClosetController::Instance();
  test_support::TempFolder temp;
  // The folder and the sheet are set up although the web build should use neither. Each case
  // checks that both are still empty, and that means something only if they would have caught a
  // file or a share.
  SetSnapshotRoot(temp.path());
  platform::LocalShareSheet sheet;
  platform::ScopedShareSheet sheet_scope(&sheet);

  // This answer reports success but has a photo id of 0, so the client must look at the id and not
  // just at the success flag. The other fault fails the request as a whole with status 500. Each
  // is used once and is spent before the next case begins.
  server::Fault no_photo;
  no_photo.kind = server::Fault::Kind::kBody;
  no_photo.body = R"({"success":true,"photoId":0,"shareURL":""})";
  no_photo.times = 1;
  server::Fault refused;
  refused.status = 500;
  refused.times = 1;
  struct Case {
    const char* what;
    std::optional<server::Fault> fault;
    bool kept;  // the server keeps the photo and the page is asked to share it
  };
  const Case cases[] = {
      {"a photo the server kept", std::nullopt, true},
      {"an answer without a photo", no_photo, false},
      {"a refused upload", refused, false},
  };
  for (const Case& c : cases) {
    if (c.fault) server_.InjectFault("UserPhoto", *c.fault);
    // The calls to the page are recorded for the whole process, so they are cleared to leave just
    // those made in this case.
    platform::HostPage::ClearCallsOut();
    // The count before the tap tells later whether this case stored a photo, since the one kept in
    // the first case stays in the world.
    size_t photos =
        server_.WithWorld([](server::World& world) { return world.state().photos.size(); });
    // What goes up is the closet's avatar picture itself, as a PNG.
    std::vector<uint8_t> png =
        shell::SpriteHelper::TextureToTexture2D(*closet->avatarTexture)->EncodeToPNG();
    ASSERT_TRUE(player_.Tap("ClosetCanvas/ShareButton")) << c.what;
    EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButton")) << c.what;
    EXPECT_TRUE(player_.IsShown("ClosetCanvas/ShareButtonSpinner")) << c.what;
    // The button must return after a failure as well as after a success, or the player could not
    // try again.
    ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ShareButton", 600)) << c.what;
    EXPECT_FALSE(player_.IsShown("ClosetCanvas/ShareButtonSpinner")) << c.what;
    player_.Step(40);  // the overlay fades out
    // The newest photo is the last one in key order, and it is taken only when the number has
    // grown. Without that check the failing cases would find the photo from the first case. The
    // two values of an entry are compared below with the owner's id and the size of the PNG in
    // bytes.
    std::vector<int64_t> kept = server_.WithWorld([&](server::World& world) {
      const auto& all = world.state().photos;
      return all.size() > photos ? all.rbegin()->second : std::vector<int64_t>{};
    });
    // Other calls to the page can be in the record too, so only those that open the share dialog
    // are kept.
    std::vector<std::string> shared;
    for (const auto& call : platform::HostPage::calls_out())
      if (call.function == "WebglFbShareDialog") shared.push_back(call.argument);
    if (c.kept) {
      ASSERT_EQ(kept.size(), 2u) << c.what;
      EXPECT_EQ(kept[0], id) << c.what << ": the photo is the player's";
      EXPECT_EQ(kept[1], static_cast<int64_t>(png.size())) << c.what;
      int64_t photo_id = server_.WithWorld(
          [](server::World& world) { return world.state().photos.rbegin()->first; });
      EXPECT_EQ(shared, std::vector<std::string>{R"({"href":"/share/photo/)" +
                                                 std::to_string(photo_id) + R"("})"})
          << c.what;
      player_.Screenshot("closet_web_snapshot_shared");
    } else {
      EXPECT_TRUE(kept.empty()) << c.what;
      EXPECT_TRUE(shared.empty()) << c.what << ": nothing to share";
    }
    EXPECT_TRUE(sheet.shares().empty()) << c.what << ": the web build has no share sheet";
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << c.what << ": no file is written";
  }
  // The overlay is gone: the closet still answers the player.
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);
  EXPECT_FALSE(player_.IsShown("ClosetCanvas"));
  SetSnapshotRoot({});
}

// A mouse press at `from`, moved by `by` over a few frames, released.
void MouseDrag(tests::ScriptedPlayer& player, engine::Vector2 from, engine::Vector2 by) {
  using engine::InputEvent;
  // The pointer is moved to the start and given a frame before the press, so the press falls on
  // what lies under it. The way is then split into eight moves with a frame each: a drag of {0,
  // -40} goes down 5 units at a time. The handlers thus see a running drag and not one leap.
  engine::PushInputEvent(InputEvent::PointerMove(engine::kMousePointerId, from));
  player.Step(1);
  engine::PushInputEvent(InputEvent::PointerDown(engine::kMousePointerId, from));
  player.Step(1);
  for (int i = 1; i <= 8; ++i) {
    engine::PushInputEvent(
        InputEvent::PointerMove(engine::kMousePointerId, from + by * (static_cast<float>(i) / 8)));
    player.Step(1);
  }
  engine::PushInputEvent(InputEvent::PointerUp(engine::kMousePointerId, from + by));
  player.Step(2);
}

// The same drag gesture has two meanings, depending on where it starts: on the avatar it lifts the
// avatar, beside it the camera moves. Each part checks that the other one stays still, and the end
// checks that reopening undoes it all.
TEST_F(ClosetScreenTest, TheAvatarViewZoomsPansAndLiftsTheAvatar) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  player_.Step(8);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  ClosetController* closet = ClosetController::Instance();
  AvatarCameraZoom* view = closet->avatarCameraZoom;
  ASSERT_NE(view, nullptr);
  // The layout is brought up to date first, because the rectangle of the picture is read from it
  // in the next line.
  engine::Canvas::ForceUpdateCanvases();
  // The picture is 480 by 800, and DrawnRect gives the area it covers inside the view. Points for
  // the mouse are taken from that area and not from the whole view.
  engine::Rect drawn = DrawnRect(closet->avatarView->rect_transform()->WorldRect(), 480, 800);
  engine::Vector2 middle{drawn.x + drawn.width / 2, drawn.y + drawn.height / 2};

  // The wheel over the picture: in narrows the view, out widens it, never to the limits.
  EXPECT_FLOAT_EQ(view->field_of_view(), 125);
  // For an orthographic camera this size is half the visible height, so a smaller value shows less
  // of the scene and means zooming in.
  float size = closet->avatarCamera->orthographic_size();
  // The wheel works on what is under the pointer, so the pointer has to be over the picture before
  // the first turn.
  engine::PushInputEvent(engine::InputEvent::PointerMove(engine::kMousePointerId, middle));
  player_.Step(1);
  for (int i = 0; i < 3; ++i) {
    engine::PushInputEvent(engine::InputEvent::Wheel({0, 1}));
    player_.Step(1);
  }
  // Each turn changes the value by 1, so three turns inward go from 125 to 122.
  EXPECT_FLOAT_EQ(view->field_of_view(), 122);
  EXPECT_LT(closet->avatarCamera->orthographic_size(), size) << "zoomed in";
  for (int i = 0; i < 6; ++i) {
    engine::PushInputEvent(engine::InputEvent::Wheel({0, -1}));
    player_.Step(1);
  }
  // Six turns outward would lead from 122 to 128, but the value stops at 124. The upper limit
  // itself is not reached by the wheel, although the view starts at 125.
  EXPECT_FLOAT_EQ(view->field_of_view(), 124);
  player_.Screenshot("closet_zoom");

  // A drag on the avatar lifts it, no higher than its bound; the camera stays.
  engine::Transform& body = closet->dressingController->game_object().transform();
  float rest = body.local_position().y;
  engine::Vector3 camera_at = closet->avatarCamera->game_object().transform().position();
  MouseDrag(player_, middle, {0, 20});
  EXPECT_GT(body.local_position().y, rest);
  // The first drag is small and has to raise the avatar at all. This one is far longer than the
  // room above it, so the height must end exactly at the bound.
  MouseDrag(player_, middle, {0, 300});
  EXPECT_FLOAT_EQ(body.local_position().y, kAvatarMaxY);
  EXPECT_EQ(closet->avatarCamera->game_object().transform().position().y, camera_at.y);

  // A drag beside the avatar pans the camera against the pointer, on the avatar's plane.
  engine::Vector2 beside{drawn.x + 8, drawn.y + drawn.height - 8};
  MouseDrag(player_, beside, {0, -40});
  engine::Vector3 panned = closet->avatarCamera->game_object().transform().position();
  // The pointer went down and the camera must go up, because raising the camera makes the scene
  // move down with the pointer. The depth of the camera may not change.
  EXPECT_GT(panned.y, camera_at.y) << "the picture follows the pointer down";
  EXPECT_FLOAT_EQ(panned.z, camera_at.z);
  player_.Step(2);
  player_.Screenshot("closet_zoom_panned");
  closet->Close();
  // Closing and opening again is enough to reset the zoom, the camera's place and the height of
  // the avatar. No callback is given, as the test does not need to know when the closet has
  // opened.
  closet->OpenOwnCloset(nullptr);
  EXPECT_FLOAT_EQ(view->field_of_view(), 125) << "each opening starts from the whole avatar";
  EXPECT_EQ(closet->avatarCamera->game_object().transform().position().y, camera_at.y);
  EXPECT_FLOAT_EQ(body.local_position().y, rest);
  closet->Close();
}

// A number as the tool's labels write it: the shortest text that reads back as the same float.
std::string Decimal(float value) {
  // to_chars writes no terminating zero, so the end of the text is taken from the pointer it
  // returns. The buffer has ample room for the shortest form of a float.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// Where a point of the avatar's world shows on screen, inside the closet's avatar picture.
engine::Vector2 OnAvatarView(ClosetController& closet, engine::Vector3 world) {
  // The layout is updated first, so the rectangle read below belongs to the current state of the
  // screen.
  engine::Canvas::ForceUpdateCanvases();
  AvatarCameraZoom* view = closet.avatarCameraZoom;
  engine::Rect drawn = DrawnRect(closet.avatarView->rect_transform()->WorldRect(),
                                 view->picture_size.x, view->picture_size.y);
  engine::Vector3 camera = closet.avatarCamera->game_object().transform().position();
  float half_height = closet.avatarCamera->orthographic_size();
  // The camera's size covers half the height, and half the width follows from the shape of the
  // picture. At 480 by 800 the width is 0.6 of the height.
  float half_width = half_height * view->picture_size.x / view->picture_size.y;
  // This turns the distance from the camera into a share of the picture's width. A point straight
  // ahead gives 0.5, the middle, and one at half_width to the right gives 1, the right edge. The
  // height works the same way, and both shares are then laid over the drawn rectangle.
  float u = ((world.x - camera.x) / half_width + 1) / 2;
  float v = ((world.y - camera.y) / half_height + 1) / 2;
  return {drawn.x + u * drawn.width, drawn.y + v * drawn.height};
}

// One piece goes through the whole life of an adjustment: found, dragged, saved, dragged again and
// reset, and at last saved without success. After each step the row's text, the piece on the
// avatar and, for the save, the server's record have to agree.
TEST_F(ClosetScreenTest, TheItemOffsetToolFetchesAdjustsAndSavesAPiece) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  player_.Step(8);
  // Without the tool's token nobody sees the menu, an administrator neither.
  std::string id = std::to_string(manager->User()->Info->user_id);
  // The player is made an administrator before the first opening, so the missing menu can be put
  // down to the missing token alone.
  manager->Game()->admins->push_back(id);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 60));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Menus/ItemAssetsCategoryButton"));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/CancelButton"));
  player_.Step(2);

  // The current configuration is copied and just the token is changed, so the rest of the client
  // keeps its settings. The closet was closed before this and is opened again, as the menu stayed
  // hidden in the first opening.
  net::ClientConfig with_token = net::Settings::Config();
  with_token.item_tool_access_token = "t00l42";
  net::ScopedClientConfig tool(with_token);
  // The capture starts before the closet opens, to catch the line about the tool. It runs to the
  // end of the test, so the later search for the token covers the messages of the fetch and the
  // save as well.
  engine::LogCapture log;
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/Menus/ItemAssetsCategoryButton", 60));
  EXPECT_TRUE(log.Contains("enabling asset editing option for admin: " + id));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ItemAssetsCategoryButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.IsShown("ClosetCanvas/ItemAssets"));
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/Items"));

  int32_t dress = manager->CatalogueController()->GetIdsByCategory(506).front();
  // The tool fetches the item from the server by itself. Both the catalogue's pointer and the
  // price are compared afterwards, so that the fetch neither swaps the record nor writes over its
  // other values.
  auto record = manager->CatalogueController()->GetItem(dress);
  int32_t price = record->CostInCoins;
  std::vector<int32_t> pieces;
  // Only the pieces drawn on the avatar can be moved, so assets with another display type are left
  // out. Their order is kept, because the rows must follow it.
  for (const auto& asset : *record->Assets())
    if (asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::AP)
      pieces.push_back(asset->Id);
  ASSERT_FALSE(pieces.empty());
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputField"));
  TypeAndEnter(player_, std::to_string(dress));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputButton"));
  std::string row =
      "ClosetCanvas/ItemAssets/Rows/List/Content/AssetCell " + std::to_string(pieces[0]);
  ASSERT_TRUE(player_.StepUntilShown(row, 300));
  std::vector<int32_t> listed;
  for (const auto& asset : closet_assets()->ap_assets()) listed.push_back(asset->Id);
  EXPECT_EQ(listed, pieces) << "the pieces drawn on the avatar, in the item's order";
  EXPECT_EQ(manager->CatalogueController()->GetItem(dress), record) << "the record is kept";
  EXPECT_EQ(record->CostInCoins, price);
  std::shared_ptr<model::ItemAsset> piece = closet_assets()->ap_assets().front();
  // The stored offsets are copied as numbers, since saving changes the piece they come from and
  // the labels below still need the old values.
  const float stored_x = piece->OffsetX, stored_y = piece->OffsetY;
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: " + Decimal(stored_x));
  EXPECT_EQ(player_.TextAt(row + "/OffsetY"), "y: " + Decimal(stored_y));
  // The row shows the piece's own picture, the one the content server keeps for it.
  std::string picture_path =
      "/qlm/items/1.0/" + std::to_string(dress) + "/l/" + std::to_string(pieces[0]) + ".png";
  // The expected size is read from the file that the content server hands out. Comparing it with
  // the texture shows that the row has this piece's picture and not a placeholder.
  auto picture = engine::ReadFileToString(
      std::filesystem::path(std::string(QUILLORA_BINARY_DIR) + "/content" + picture_path));
  ASSERT_TRUE(picture) << picture_path;
  int picture_w = 0, picture_h = 0;
  ASSERT_TRUE(engine::ReadImageSize(
      std::span(reinterpret_cast<const uint8_t*>(picture->data()), picture->size()), &picture_w,
      &picture_h));
  engine::GameObject* preview_object = player_.Find(row + "/ItemPreview");
  ASSERT_NE(preview_object, nullptr);
  auto* preview = preview_object->GetComponent<engine::Image>();
  // The picture comes some frames after the row. The image, its sprite and the texture are checked
  // in that order, so nothing is used before it exists.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return preview->enabled() && preview->sprite() && preview->sprite()->texture(); }, 300,
      "the piece's picture"));
  EXPECT_EQ(preview_object->GetComponent<shell::RemoteImage>()->url(),
            net::UrlManager::Instance().BuildCdnUrl(picture_path));
  EXPECT_EQ(preview->sprite()->texture()->width(), picture_w);
  EXPECT_EQ(preview->sprite()->texture()->height(), picture_h);
  player_.Step(4);
  player_.Screenshot("closet_offset_tool");

  ASSERT_TRUE(player_.Tap(row + "/AdjustButton"));
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown(row + "/SaveButton"));
  EXPECT_TRUE(player_.IsShown(row + "/ResetButton"));
  EXPECT_FALSE(player_.IsShown(row + "/AdjustButton"));
  // The piece is dragged on the avatar's picture, right and down; the avatar itself stays.
  ClosetController* closet = ClosetController::Instance();
  auto parts = closet->dressingController->game_object()
                   .GetComponentsInChildren<avatar::AvatarDraggableAsset>();
  // Just one part of the avatar may react to a drag while a row is being adjusted. The number of
  // draggable parts on the avatar is how the test sees this.
  ASSERT_EQ(parts.size(), 1u) << "only the adjusted piece is draggable";
  engine::Transform& part = parts[0]->game_object().transform();
  auto* box = parts[0]->game_object().GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  // The piece has to be gripped inside its collider, which need not lie around the origin of the
  // piece. The middle of the collider is therefore turned into a world position first and then
  // into a point on the screen.
  engine::Vector3 centre = part.TransformPoint({box->offset().x, box->offset().y, 0});
  engine::Vector2 from = OnAvatarView(*closet, centre);
  engine::Vector3 part_before = part.local_position();
  engine::Transform& body = closet->dressingController->game_object().transform();
  engine::Vector3 body_before = body.local_position();
  player_.DragBetween(from, from + engine::Vector2{24, -18});
  player_.Step(2);
  engine::Vector3 dropped = part.local_position();
  EXPECT_GT(dropped.x, part_before.x);
  EXPECT_LT(dropped.y, part_before.y);
  EXPECT_EQ(dropped.z, 0);
  // A dropped piece rests on a grid of hundredths, so 1.234 would become 1.23. That keeps the
  // offsets short in the labels and in what is sent to the server.
  EXPECT_FLOAT_EQ(dropped.x, std::nearbyint(dropped.x * 100) / 100) << "snapped to hundredths";
  EXPECT_FLOAT_EQ(dropped.y, std::nearbyint(dropped.y * 100) / 100) << "snapped to hundredths";
  // Dragging on the avatar normally lifts it, as the zoom test shows. While a piece is being
  // adjusted the same gesture must move the piece alone.
  EXPECT_EQ(body.local_position().y, body_before.y) << "the avatar does not move meanwhile";
  // The y offset counts downwards while positions in the scene count upwards, so its sign is
  // turned. A piece at -1.25 has the offset 1.25, and dragging it down makes the offset larger.
  const float dragged_x = dropped.x, dragged_y = -dropped.y;
  EXPECT_GT(dragged_y, stored_y) << "dragged down: a larger y offset";
  // A changed value is shown in brackets behind the stored one, so a stored 1.5 dragged to 1.73
  // reads "x: 1.5(1.73)". After the save the new value stands alone.
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"),
            "x: " + Decimal(stored_x) + "(" + Decimal(dragged_x) + ")");
  EXPECT_EQ(player_.TextAt(row + "/OffsetY"),
            "y: " + Decimal(stored_y) + "(" + Decimal(dragged_y) + ")");
  player_.Screenshot("closet_offset_tool_dragged");
  ASSERT_TRUE(player_.Tap(row + "/SaveButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return player_.TextAt(row + "/Status") == "Saved"; }, 300,
                                "the saved offsets"));
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: " + Decimal(dragged_x));
  EXPECT_TRUE(closet->dressingController->game_object()
                  .GetComponentsInChildren<avatar::AvatarDraggableAsset>()
                  .empty())
      << "a saved piece is fixed again";
  server_.WithWorld([&](server::World& world) {
    // The server keeps the offsets under the item's id and the piece's id. They must equal the
    // dragged values exactly and not nearly, so no digit may be lost on the way.
    EXPECT_EQ(world.state().tool_offsets[std::to_string(dress) + "/" + std::to_string(pieces[0])],
              (std::vector<float>{dragged_x, dragged_y}));
    return 0;
  });
  // All messages up to this point are searched, the whole fetch and save among them, because the
  // token must not end up in the log.
  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("t00l42"), std::string::npos) << entry.message;
  player_.Screenshot("closet_offset_tool_saved");

  // A reset after another drag puts the piece back where it was saved.
  ASSERT_TRUE(player_.Tap(row + "/AdjustButton"));
  player_.Step(2);
  // Adjusting again gives the piece a new tap area.
  box = part.game_object().GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  // The start of the drag is worked out again, as the piece now lies elsewhere and the old point
  // on the screen could miss it.
  from = OnAvatarView(*closet, part.TransformPoint({box->offset().x, box->offset().y, 0}));
  player_.DragBetween(from, from + engine::Vector2{-30, 30});
  player_.Step(2);
  EXPECT_NE(part.local_position().x, dropped.x);
  // The bracket shows that the row has a change that is not saved yet, which is what the reset has
  // to take back.
  EXPECT_NE(player_.TextAt(row + "/OffsetX").find('('), std::string::npos);
  ASSERT_TRUE(player_.Tap(row + "/ResetButton"));
  // The item is put on again, so the piece is drawn anew at the stored place.
  const std::string piece_name = "item-" + std::to_string(dress) + "-assetPieceId-" +
                                 std::to_string(static_cast<int32_t>(piece->PieceId));
  // The reset draws the item anew, so the old reference to the part can no longer be relied on and
  // the piece is searched for by its name. Its x must match the saved offset and its y the
  // negative of the saved one, within a small tolerance. The drawing may take some frames, hence
  // the wait.
  auto drawn_at_saved_place = [&] {
    for (auto* drawn :
         closet->dressingController->game_object().GetComponentsInChildren<avatar::AvatarAsset>()) {
      engine::Vector3 at = drawn->game_object().transform().local_position();
      if (drawn->game_object().name() == piece_name && std::fabs(at.x - dragged_x) < 1e-4f &&
          std::fabs(at.y + dragged_y) < 1e-4f)
        return true;
    }
    return false;
  };
  EXPECT_TRUE(player_.StepUntil(drawn_at_saved_place, 300, "the piece back at its saved place"));
  EXPECT_EQ(player_.TextAt(row + "/OffsetX"), "x: " + Decimal(dragged_x));
  EXPECT_EQ(player_.TextAt(row + "/OffsetY"), "y: " + Decimal(dragged_y));
  EXPECT_TRUE(player_.IsShown(row + "/AdjustButton"));
  EXPECT_FALSE(player_.IsShown(row + "/SaveButton"));

  // A save the server refuses says so and leaves the row adjustable.
  server_.Stop();
  // The server has been stopped, so this save gets no answer. Nothing after this point may need
  // the server, which is why the failing save comes last.
  ASSERT_TRUE(player_.Tap(row + "/AdjustButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap(row + "/SaveButton"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return player_.TextAt(row + "/Status") == "Not saved, try again"; },
                        600, "the failed save reported"));
  // The save button is still there after the failure, so the player can try again without dragging
  // the piece once more.
  EXPECT_TRUE(player_.IsShown(row + "/SaveButton"));
  ClosetController::Instance()->Close();
}

// The views of the offset tool's rows on screen now.
std::set<engine::GameObject*> ToolRowViews(tests::ScriptedPlayer& player) {
  // Only active rows are collected, because cells waiting to be reused may be children of the same
  // object. The result is empty while the tool's list does not exist.
  std::set<engine::GameObject*> views;
  if (engine::GameObject* content = player.Find("ClosetCanvas/ItemAssets/Rows/List/Content"))
    for (engine::Transform* child : content->transform().children())
      if (child->game_object().active_self()) views.insert(&child->game_object());
  return views;
}

// The list has fewer cells than pieces, so a cell that scrolls out is used for another piece. The
// state of an adjustment must stay with the piece: the reused cell starts idle, and the first
// piece still has its dragged values when it comes back. Pictures that arrive late must not end up
// in a cell that has moved on.
TEST_F(ClosetScreenTest, TheOffsetToolsRowsScrollIntoReusedCellsThatShowTheirOwnPiece) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  auto* manager = shell::GameManager::Instance();
  player_.Step(8);
  manager->Game()->admins->push_back(std::to_string(manager->User()->Info->user_id));
  net::ClientConfig with_token = net::Settings::Config();
  with_token.item_tool_access_token = "t00l42";
  net::ScopedClientConfig tool(with_token);
  ASSERT_TRUE(player_.Tap(kClosetButton));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/Menus/ItemAssetsCategoryButton", 60));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ItemAssetsCategoryButton"));
  player_.Step(2);

  // A hair: two pieces for each of its colours, more rows than the panel shows.
  int32_t hair = manager->CatalogueController()->GetIdsByCategory(601).front();
  std::vector<std::shared_ptr<model::ItemAsset>> pieces;
  for (const auto& asset : *manager->CatalogueController()->GetItem(hair)->Assets())
    if (asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::AP) pieces.push_back(asset);
  // There must be more rows than fit on the panel, or nothing would scroll and no cell would be
  // used twice.
  ASSERT_GE(pieces.size(), 5u);
  const std::string rows = "ClosetCanvas/ItemAssets/Rows/List";
  // A row is named after the piece it shows and not after its cell, so this path leads to the
  // piece wherever it is at the moment.
  auto cell = [&](const model::ItemAsset& piece) {
    return rows + "/Content/AssetCell " + std::to_string(piece.Id);
  };
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputField"));
  TypeAndEnter(player_, std::to_string(hair));
  ASSERT_TRUE(player_.Tap("ClosetCanvas/ItemAssets/SearchInputButton"));
  ASSERT_TRUE(player_.StepUntilShown(cell(*pieces.front()), 300));
  const std::string first = cell(*pieces.front()), last = cell(*pieces.back());
  EXPECT_FALSE(player_.IsShown(last)) << "the last piece starts off screen";
  // The first piece is being adjusted, and dragged, when it scrolls away.
  ASSERT_TRUE(player_.Tap(first + "/AdjustButton"));
  player_.Step(2);
  ClosetController* closet = ClosetController::Instance();
  // The event is raised directly with offsets 7.5 and 3 in place of a drag on the avatar. This
  // gives a known value to look for in the label later.
  closet->dressingController->ItemAssetOffsetsChanged.Raise(hair, pieces.front()->Id, 7.5f, 3);
  EXPECT_EQ(player_.TextAt(first + "/OffsetX"), "x: " + Decimal(pieces.front()->OffsetX) + "(7.5)");
  // The cells are noted while the first rows are on screen. The last piece must later show up in
  // one of them, which proves that a cell was reused and not made new.
  std::set<engine::GameObject*> first_views = ToolRowViews(player_);

  // Scrolled at once, before the first rows' pictures had time to come.
  for (int flick = 0; flick < 6 && !player_.IsShown(last); ++flick) {
    // Each flick moves the list by a fixed distance and then waits for it to settle. The loop ends
    // once the last piece is visible, and the limit of six keeps a list that does not scroll from
    // holding up the test.
    ASSERT_TRUE(player_.Drag(rows, {0, 160}, 6));
    player_.Step(30);
  }
  ASSERT_TRUE(player_.IsShown(last)) << "the last piece never scrolled into view";
  EXPECT_FALSE(player_.IsShown(first));
  EXPECT_TRUE(first_views.contains(player_.Find(last))) << "the last piece came into a reused cell";
  // Every row on screen shows its own piece, idle, with its own picture.
  auto picture_of = [&](const model::ItemAsset& piece) {
    // The expected address is built from the piece itself, so a cell that kept the address of its
    // earlier piece fails.
    return net::UrlManager::Instance().BuildCdnUrl(piece.GetAssetValue(hair));
  };
  for (const auto& piece : pieces) {
    std::string path = cell(*piece);
    // Pieces off screen have no row at the moment and are passed over. The checks for the others
    // run before the wait for the pictures, so what they see is the state straight after the cells
    // were reused.
    if (!player_.IsShown(path)) continue;
    SCOPED_TRACE(path);
    EXPECT_EQ(player_.TextAt(path + "/AssetId"), PieceLabel(piece->PieceId));
    // One of these cells may have belonged to the first piece, which was being adjusted. Neither
    // its bracket nor its save and reset buttons may be left over here.
    EXPECT_EQ(player_.TextAt(path + "/OffsetX"), "x: " + Decimal(piece->OffsetX));
    EXPECT_EQ(player_.TextAt(path + "/OffsetY"), "y: " + Decimal(piece->OffsetY));
    EXPECT_EQ(player_.TextAt(path + "/Status"), "");
    EXPECT_TRUE(player_.IsShown(path + "/AdjustButton"));
    EXPECT_FALSE(player_.IsShown(path + "/SaveButton"));
    EXPECT_FALSE(player_.IsShown(path + "/ResetButton"));
    engine::GameObject* preview = player_.Find(path + "/ItemPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetComponent<shell::RemoteImage>()->url(), picture_of(*piece));
  }
  // Before this wait just the requested addresses could be compared. Afterwards the pictures
  // themselves are checked, since a late answer for an earlier piece could still have replaced the
  // right one.
  player_.Step(60);  // every picture, early or late, has come
  for (const auto& piece : pieces) {
    std::string path = cell(*piece);
    if (!player_.IsShown(path)) continue;
    SCOPED_TRACE(path);
    std::string file = std::string(QUILLORA_BINARY_DIR) + "/content/qlm/items/1.0/" +
                       std::to_string(hair) + "/l/" + std::to_string(piece->Id) + ".png";
    auto bytes = engine::ReadFileToString(file);
    ASSERT_TRUE(bytes) << file;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::ReadImageSize(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), &w, &h));
    auto* image = player_.Find(path + "/ItemPreview")->GetComponent<engine::Image>();
    ASSERT_TRUE(image->sprite() && image->sprite()->texture());
    EXPECT_EQ(image->sprite()->texture()->width(), w);
    EXPECT_EQ(image->sprite()->texture()->height(), h);
  }
  player_.Screenshot("closet_offset_tool_scrolled");

  // Back at the top, the first piece is still being adjusted, with its dragged offsets.
  for (int flick = 0; flick < 6 && !player_.IsShown(first); ++flick) {
    // The drag goes the other way now, back to the top, with the same limit on the number of
    // flicks.
    ASSERT_TRUE(player_.Drag(rows, {0, -160}, 6));
    player_.Step(30);
  }
  ASSERT_TRUE(player_.IsShown(first));
  EXPECT_EQ(player_.TextAt(first + "/OffsetX"), "x: " + Decimal(pieces.front()->OffsetX) + "(7.5)");
  EXPECT_TRUE(player_.IsShown(first + "/SaveButton"));
  EXPECT_FALSE(player_.IsShown(first + "/AdjustButton"));
  ASSERT_TRUE(player_.Tap(first + "/ResetButton"));
  player_.Step(2);
  // The offsets of this piece were not saved, so the reset must bring back the stored value with
  // no bracket behind it.
  EXPECT_EQ(player_.TextAt(first + "/OffsetX"), "x: " + Decimal(pieces.front()->OffsetX));
  EXPECT_TRUE(player_.IsShown(first + "/AdjustButton"));
  closet->Close();
}

class DressingRoomSceneTest : public ClosetScreenTest {
 protected:
  // The scene is chosen in the constructor, before the test starts. It takes the place of the way
  // through the home screen, which the other tests of this closet use.
  DressingRoomSceneTest() { starting_scene_ = "DressingRoom"; }
};

// The first half checks that the scene brings up the closet by itself for a player built into it,
// with outfit, closet and makeup in place. The second half loads another scene and checks that the
// catalogue survives when its own cannot be fetched.
TEST_F(DressingRoomSceneTest, TheClosetOpensOnTheFixedPlayerAndTheDebugSceneLoadsOnlyACatalogue) {
  engine::LogCapture log;
  // The controller may not exist in the first frames, so its presence is tested before it is asked
  // whether it is open.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return ClosetController::Instance() && ClosetController::Instance()->is_open(); }, 3000,
      "the dressing room's closet"))
      << [&] {
           // This text is put together only when the wait fails. It lists the messages above the
           // plain log level, so that the reason the scene did not start can be read from the
           // test's output.
           std::string lines;
           for (const auto& entry : log.entries())
             if (entry.level != engine::LogLevel::kLog) lines += entry.message + "\n";
           return lines;
         }();
  EXPECT_TRUE(log.Contains(engine::LogLevel::kLog, "done opening closet"));
  ClosetController* closet = ClosetController::Instance();
  auto* manager = shell::GameManager::Instance();
  EXPECT_EQ(*manager->User()->Avatar->Items, (std::vector<int32_t>{60149, 60150}));
  EXPECT_EQ(manager->User()->Wardrobe->Closet->size(), 10u);
  EXPECT_EQ(closet->behaviour(), ClosetController::ClosetControllerBehaviour::UserCloset);
  // The makeup is stored as a map within a map, with pointers at both levels. The entry and its
  // version are checked with ASSERTs before they are read, so a missing one fails the test instead
  // of crashing it.
  const auto* lips = manager->User()->Avatar->Makeup->get("101");
  ASSERT_TRUE(lips && *lips);
  ASSERT_NE((*lips)->get("version"), nullptr);
  EXPECT_EQ(*(*lips)->get("version"), 3) << "the avatar's makeup in the stored form";
  EXPECT_FALSE(manager->User()->Wardrobe->Makeup->ItemMakeup->empty());
  // Its own catalogue, the stand-in's.
  EXPECT_FALSE(manager->CatalogueController()->GetIdsByCategory(506).empty());
  player_.Step(8);
  player_.Screenshot("dressing_room_scene");
  // The room follows a piece dragged on the avatar's picture (the second hair is the one drawn).
  auto worn = manager->CatalogueController()->GetItem(60150);
  std::shared_ptr<model::ItemAsset> piece;
  // The condition on the pointer keeps the first piece that is drawn on the avatar and ignores the
  // later ones.
  for (const auto& asset : *worn->Assets())
    if (!piece && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::AP) piece = asset;
  ASSERT_NE(piece, nullptr);
  // The piece is made draggable by a direct call, since this test does not go through the offset
  // tool. The matching call after the drag takes it back, so the closet is closed in its usual
  // state.
  closet->dressingController->MakeDraggable(*worn, *piece);
  auto parts = closet->dressingController->game_object()
                   .GetComponentsInChildren<avatar::AvatarDraggableAsset>();
  ASSERT_FALSE(parts.empty()) << "the worn piece is drawn";
  auto* box = parts[0]->game_object().GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  // The drag starts at the middle of the collider, as in the offset tool's test, so that it grips
  // the piece and not the avatar.
  engine::Vector2 from = OnAvatarView(*closet, parts[0]->game_object().transform().TransformPoint(
                                                   {box->offset().x, box->offset().y, 0}));
  player_.DragBetween(from, from + engine::Vector2{10, 10});
  EXPECT_TRUE(log.Contains(engine::LogLevel::kLog, "moving item: 60150"));
  closet->dressingController->MakeNonDraggable(*worn, *piece);

  // The debug scene's fixed path is not served here: the catalogue in use stays.
  closet->Close();
  // The controller's pointer is kept, and after the scene has had 60 frames for its attempt the
  // same object must still be in use. Comparing pointers also catches a new catalogue with equal
  // content.
  auto before = manager->CatalogueController();
  engine_.scenes().LoadSceneAsync("Debug");
  ASSERT_TRUE(player_.StepUntilShown("DebugCanvas", 120));
  player_.Step(60);
  EXPECT_EQ(manager->CatalogueController(), before);
  player_.Screenshot("debug_scene");
}

}  // namespace
}  // namespace game::closet
