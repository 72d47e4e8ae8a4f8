// A friend's look book paged against the stand-in: opened as from that friend's store, the
// looks the server holds are shown one by one, and the shopper the buy button opens buys one of
// the look's items from the server; the counters follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/games/look_book/look_book_controller.h"
#include "game/net/net.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "game/social/selectors/single_friend_selector.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games::look_book {
namespace {

constexpr int64_t kFriend = 100000000001LL;

class LookBookScreenTest : public testing::StandInScreenTest {
 protected:
  // Copies the owner's entries out while WithWorld gives access to the world, keeping the server's
  // order. The tests rely on that order: book[0] is the first page, and back() is the newest look.
  std::vector<server::LookBookEntry> ServerBook(int64_t owner) {
    return server_.WithWorld([owner](server::World& world) {
      std::vector<server::LookBookEntry> book;
      for (const auto& entry : world.state().look_books)
        if (entry.owner == owner) book.push_back(entry);
      return book;
    });
  }
  // How many of the item the player holds on the server: in the closet and in the stockroom.
  int32_t ServerHolds(int32_t item_id) {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id, item_id](server::World& world) {
      const model::User& user = *world.FindUser(id);
      const auto& closet = *user.Wardrobe->Closet;
      // The closet repeats an id for every piece held, while the stockroom keeps one count per
      // good. Two entries in the closet and a count of 3 in the stockroom give 5.
      int32_t held = static_cast<int32_t>(std::count(closet.begin(), closet.end(), item_id));
      for (const auto& [good, count] : *user.Stockroom->Inventory)
        if (good == item_id) held += count;
      return held;
    });
  }
  // A path that finds nothing counts as not reacting. An object that is found has to carry a
  // Button, because its state is read straight away.
  bool Reacts(const std::string& path) {
    engine::GameObject* object = player_.Find(path);
    return object && object->GetComponent<engine::Button>()->interactable();
  }
};

TEST_F(LookBookScreenTest, PageAFriendsBookAndBuyALooksItem) {
  ASSERT_TRUE(ReachHome());
  auto book = ServerBook(kFriend);
  // The counters "1/2" and "2/2" below depend on the server starting with exactly two looks for
  // this friend.
  ASSERT_EQ(book.size(), 2u);
  // As the store's look-book button does in the friend's store.
  net::Auth::SetStoreId(kFriend);
  // The store id and the launch id both name the friend before the scene loads, because the choice
  // of whose book opens is made from them.
  Manager().lookBookLaunchUserId = kFriend;
  Manager().sceneControlsManager()->FadeAndLoadScene("LookBook", {});
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnScene("LookBook") && player_.TextAt("LookBookCanvas/LookBooksCounter") == "1/2";
      },
      900, "the friend's first look"));
  // The author's name comes with an answer of its own, later than the look, hence a second wait.
  // rfind with position 0 tests whether the text starts with "by ".
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt("LookBookCanvas/Page/FriendName").rfind("by ", 0) == 0; }, 600,
      "the author's name"));
  auto* controller = engine::GameObject::FindObjectOfType<LookBookController>(true);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->behaviour(), LookBookControllerBehaviour::FriendsLookBook);
  // The name is in the title only if the player's friend list holds this id, so the expected title
  // is worked out from the same list, with the general one as the fallback.
  std::string expected_title = "Friend's Look Book";
  for (const auto& relation : *Manager().User()->friends)
    if (relation && relation->id == std::to_string(kFriend))
      expected_title = relation->name + "'s Look Book";
  EXPECT_EQ(player_.TextAt("LookBookCanvas/TitleText"), expected_title);
  // In a friend's book the way out leads back to the mall rather than home, and the looks cannot
  // be deleted.
  EXPECT_FALSE(player_.IsShown("LookBookCanvas/BtnHome"));
  EXPECT_TRUE(player_.IsShown("LookBookCanvas/BtnBackToMall"));
  EXPECT_FALSE(player_.IsShown("LookBookCanvas/Page/BtnDeleteLookBook"));
  EXPECT_FALSE(Reacts("LookBookCanvas/BtnPrev"));
  EXPECT_TRUE(Reacts("LookBookCanvas/BtnNext"));
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/Message"), book[0].message);
  EXPECT_EQ(controller->goods().size(), 2u);  // the two clothes; the avatar parts are no goods
  player_.Step(8);
  player_.Screenshot("look_book_first");

  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnNext"));
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/LookBooksCounter"), "2/2");
  // The index counts from 0 while the counter on the page counts from 1, so index 1 goes with
  // "2/2".
  EXPECT_EQ(controller->current_entry_index(), 1);
  EXPECT_EQ(controller->author_look_id(), book[1].id);
  EXPECT_TRUE(Reacts("LookBookCanvas/BtnPrev"));
  EXPECT_FALSE(Reacts("LookBookCanvas/BtnNext"));
  // The author wrote markup; it is shown as typed.
  EXPECT_EQ(player_.TextAt("LookBookCanvas/Page/Message"), book[1].message);
  player_.Step(8);
  player_.Screenshot("look_book_second");

  // The shopper is another part's window (made in this scene): this one records what it is handed
  // and buys the first item the way the shopper does.
  engine::GameObject* shopper_object = engine::GameObject::Create("TestShopper");
  auto* shopper = shopper_object->AddComponent<shell::QuilloraPopupWindow>();
  shopper_object->SetActive(false);
  std::vector<shell::ShopperForLookBookEntryData> handed;
  shell::PopupsWindowManager* popups = shell::PopupsWindowManager::Instance();
  ASSERT_NE(popups, nullptr);
  // Both the window and the function that fills it are replaced before the buy button is tapped.
  // The function keeps a reference to the local list, so it may be called only while this test
  // body runs.
  popups->tryItemQuilloraPopupWindow.window = shopper;
  popups->tryItemQuilloraPopupWindow.init_with_look_book_avatar_data =
      [&](const shell::ShopperForLookBookEntryData& data) { handed.push_back(data); };

  // Buy: the shopper gets the look's goods; one of them bought from the look.
  Counters before = ServerCounters();
  ASSERT_TRUE(player_.Tap("LookBookCanvas/Page/BtnBuyItems"));
  ASSERT_TRUE(player_.StepUntil([&] { return !handed.empty(); }, 60, "the shopper opened"));
  const auto& data = handed.front();
  EXPECT_EQ(data.title, "Look Book Items");
  ASSERT_NE(data.look_book, nullptr);
  EXPECT_EQ(data.look_book->lookBookId, book[1].id);
  // Stops the test here if the look has no goods, since front() on an empty list is undefined.
  ASSERT_FALSE(data.items.empty());
  int32_t item_id = data.items.front()->Id;
  // The player may own the item already, so the check after the purchase is for one more than this
  // count, not for one.
  int32_t held = ServerHolds(item_id);
  bool bought = false;
  // The answer's credits, coins and wardrobe are copied into the client's user here; without that
  // the client's counters would stay behind the server's. The flag is set last, so the wait ends
  // after the copying. An error leaves it false and shows up as the wait running out.
  Manager().StartRoutine(net::Net::RequestBuyItemFromLookBookAndUsersWardrobe(
      std::to_string(net::Auth::UserId()), item_id, data.look_book,
      [&](model::Shared<model::User> user, const std::string&) {
        model::Stats& stats = *Manager().User()->Stats;
        stats.SetCredits(user->Stats->Credit);
        stats.SetCoins(user->Stats->Coins);
        Manager().User()->Wardrobe = user->Wardrobe;
        bought = true;
      },
      [](model::ServerResponseErrorCode) {}));
  ASSERT_TRUE(player_.StepUntil([&] { return bought; }, 600, "the purchase"));
  EXPECT_EQ(ServerHolds(item_id), held + 1);
  Counters after = ServerCounters();
  // The item may be priced in either currency, so a drop in one of them is enough.
  EXPECT_TRUE(after.coins < before.coins || after.credit < before.credit);
  EXPECT_EQ(ClientCounters(), after);
  player_.Step(8);
  player_.Screenshot("look_book_bought");

  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnPrev"));
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/LookBooksCounter"), "1/2");
}

// A player of the social network dresses a friend from their own look book: the single selector
// (without the friends already dressed today), the friend's avatar in the closet's "Create", and
// the look lands in the friend's book on the server with an app request relayed to the friend.
class DressAFriendScreenTest : public LookBookScreenTest {
 protected:
  static constexpr int64_t kPlayer = 100000000900LL;
  // Set in the constructor so that it is in place before ReachHome signs the player in; the test
  // then confirms that the user id is this one.
  DressAFriendScreenTest() { social_player_ = kPlayer; }
  // Reads the friends as the open selector lists them, in order, so the first id belongs to the
  // first cell. Without a window the result is empty. The cast requires the window in this slot to
  // be the single friend selector.
  std::vector<int64_t> Offered() {
    std::vector<int64_t> ids;
    auto* popup = static_cast<social::SingleFriendsSelectorQuilloraPopup*>(
        shell::PopupsWindowManager::Instance()->singleFriendsSelectorQuilloraPopup.window.get());
    if (popup)
      for (const auto& user : popup->shown()) ids.push_back(user->id);
    return ids;
  }
  std::vector<int32_t> OwnOutfit() {
    // The items are copied into a vector of their own, so the result is a snapshot that later
    // changes on the server cannot alter.
    return server_.WithWorld([](server::World& world) {
      const auto& items = *world.FindUser(kPlayer)->Avatar->Items;
      return std::vector<int32_t>(items.begin(), items.end());
    });
  }
  // The first listed piece of the closet's shown category.
  int32_t FirstListedItem() {
    engine::GameObject* content = player_.Find("ClosetCanvas/Items/List/Content");
    if (!content) return 0;
    for (engine::Transform* child : content->transform().children()) {
      const std::string& name = child->game_object().name();
      // The item id is read from the cell's name: "ItemCell " is 9 characters long, so "ItemCell
      // 3001" gives 3001. Inactive cells are passed over, and 0 means that nothing is listed.
      if (name.rfind("ItemCell ", 0) == 0 && child->game_object().active_in_hierarchy())
        return std::atoi(name.c_str() + 9);
    }
    return 0;
  }
};

// Common start of the selector's paths. It is a plain character pointer, so it has to be wrapped
// in a std::string before another literal can be added.
constexpr const char* kSelector = "PopupsCanvas/SingleFriendSelector/Frame/";

TEST_F(DressAFriendScreenTest, DressAFriendThroughTheSelectorAndTheCloset) {
  ASSERT_TRUE(ReachHome());
  ASSERT_EQ(net::Auth::UserId(), kPlayer);
  // Taken before anything is dressed, to show at the end that the clothes went onto the friend and
  // not onto the player.
  const std::vector<int32_t> own_before = OwnOutfit();
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  player_.Step(12);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/LookBookButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return OnScene("LookBook") && player_.IsShown("LookBookCanvas/Page/BtnDressFriend"); },
      900, "the player's own look book"));
  EXPECT_EQ(player_.TextAt("LookBookCanvas/TitleText"), "My Look Book");
  player_.Step(40);
  player_.Screenshot("dress_friend_own_book");

  ASSERT_TRUE(player_.Tap("LookBookCanvas/Page/BtnDressFriend"));
  std::string first_pick = std::string(kSelector) + "Content/List/Content/Cell 0/ActionButton";
  ASSERT_TRUE(player_.StepUntilShown(first_pick, 600));
  player_.Step(30);
  EXPECT_EQ(player_.TextAt(std::string(kSelector) + "Title"), "Choose a Friend");
  EXPECT_EQ(player_.TextAt(first_pick), "Select");
  EXPECT_FALSE(player_.IsShown(std::string(kSelector) + "Content/ItemPreview"));
  std::vector<int64_t> offered = Offered();
  ASSERT_FALSE(offered.empty());
  const int64_t chosen = offered.front();
  // The friend may already have looks, so the new one is recognised by the book growing past this
  // size.
  const size_t held = ServerBook(chosen).size();
  player_.Screenshot("dress_friend_selector");

  ASSERT_TRUE(player_.Tap(first_pick));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 600));
  EXPECT_EQ(player_.TextAt("ClosetCanvas/ActionButton"), "Create");
  EXPECT_TRUE(
      player_.StepUntil([&] { return !player_.IsShown("PopupsCanvas/SingleFriendSelector"); }, 60,
                        "the selector closed"));
  player_.Step(20);
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Menus/ClothesCategoryButton"));
  player_.Step(16);
  const int32_t piece = FirstListedItem();
  ASSERT_NE(piece, 0) << "the closet lists something to put on the friend";
  ASSERT_TRUE(player_.Tap("ClosetCanvas/Items/List/Content/ItemCell " + std::to_string(piece)));
  player_.Step(16);
  player_.Screenshot("dress_friend_closet");

  ASSERT_TRUE(player_.Tap("ClosetCanvas/ActionButton"));
  // The book is read from the server again at each check until it has grown by one; the look at
  // its end is then taken as the new one.
  ASSERT_TRUE(player_.StepUntil([&] { return ServerBook(chosen).size() == held + 1; }, 600,
                                "the look in the friend's book"));
  const server::LookBookEntry look = ServerBook(chosen).back();
  EXPECT_EQ(look.author, kPlayer);
  const auto& worn = *look.avatar->Items;
  EXPECT_NE(std::find(worn.begin(), worn.end(), piece), worn.end()) << "the piece put on";
  // The look being stored does not mean that the app request has been relayed, so it gets a wait
  // of its own.
  ASSERT_TRUE(player_.StepUntil([&] { return !server_.AppRequests().empty(); }, 600,
                                "the app request to the friend"));
  server::AppRequest told = server_.AppRequests().back();
  EXPECT_EQ(told.sender, kPlayer);
  EXPECT_EQ(told.ids, std::to_string(chosen));
  // The form has to carry both the kind of reference and the id of the new look, which together
  // tell the friend's client what to open.
  EXPECT_NE(told.form.find("lookbookentry"), std::string::npos) << told.form;
  EXPECT_NE(told.form.find(std::to_string(look.id)), std::string::npos) << told.form;
  EXPECT_FALSE(player_.IsShown("ClosetCanvas/ActionButton")) << "the closet closed";
  EXPECT_EQ(OwnOutfit(), own_before) << "the player's own outfit is not the friend's look";
  player_.Step(30);
  player_.Screenshot("dress_friend_sent");

  // The friend dressed today is no longer offered.
  ASSERT_TRUE(player_.Tap("LookBookCanvas/Page/BtnDressFriend"));
  ASSERT_TRUE(player_.StepUntilShown(first_pick, 600));
  player_.Step(10);
  offered = Offered();
  // Without this check an empty list would also pass the next one, where the dressed friend must
  // be missing.
  EXPECT_FALSE(offered.empty());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), chosen), offered.end());
  ASSERT_TRUE(player_.Tap(std::string(kSelector) + "CloseButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return !player_.IsShown("PopupsCanvas/SingleFriendSelector"); }, 60, "closed"));
}

}  // namespace
}  // namespace game::games::look_book
