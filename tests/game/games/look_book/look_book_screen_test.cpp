// A friend's look book paged against the stand-in: opened as from that friend's store, the
// looks the server holds are shown one by one, and the shopper the buy button opens buys one of
// the look's items from the server; the counters follow.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/games/look_book/look_book_controller.h"
#include "game/net/net.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games::look_book {
namespace {

constexpr int64_t kFriend = 100000000001LL;

class LookBookScreenTest : public testing::StandInScreenTest {
 protected:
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
      int32_t held = static_cast<int32_t>(std::count(closet.begin(), closet.end(), item_id));
      for (const auto& [good, count] : *user.Stockroom->Inventory)
        if (good == item_id) held += count;
      return held;
    });
  }
  bool Reacts(const std::string& path) {
    engine::GameObject* object = player_.Find(path);
    return object && object->GetComponent<engine::Button>()->interactable();
  }
};

TEST_F(LookBookScreenTest, PageAFriendsBookAndBuyALooksItem) {
  ASSERT_TRUE(ReachHome());
  auto book = ServerBook(kFriend);
  ASSERT_EQ(book.size(), 2u);
  // As the store's look-book button does in the friend's store.
  net::Auth::SetStoreId(kFriend);
  Manager().lookBookLaunchUserId = kFriend;
  Manager().sceneControlsManager()->FadeAndLoadScene("LookBook", {});
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnScene("LookBook") && player_.TextAt("LookBookCanvas/LookBooksCounter") == "1/2";
      },
      900, "the friend's first look"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt("LookBookCanvas/Page/FriendName").rfind("by ", 0) == 0; }, 600,
      "the author's name"));
  auto* controller = engine::GameObject::FindObjectOfType<LookBookController>(true);
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->behaviour(), LookBookControllerBehaviour::FriendsLookBook);
  std::string expected_title = "Friend's Look Book";
  for (const auto& relation : *Manager().User()->friends)
    if (relation && relation->id == std::to_string(kFriend))
      expected_title = relation->name + "'s Look Book";
  EXPECT_EQ(player_.TextAt("LookBookCanvas/TitleText"), expected_title);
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
  ASSERT_FALSE(data.items.empty());
  int32_t item_id = data.items.front()->Id;
  int32_t held = ServerHolds(item_id);
  bool bought = false;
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
  EXPECT_TRUE(after.coins < before.coins || after.credit < before.credit);
  EXPECT_EQ(ClientCounters(), after);
  player_.Step(8);
  player_.Screenshot("look_book_bought");

  ASSERT_TRUE(player_.Tap("LookBookCanvas/BtnPrev"));
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("LookBookCanvas/LookBooksCounter"), "1/2");
}

}  // namespace
}  // namespace game::games::look_book
