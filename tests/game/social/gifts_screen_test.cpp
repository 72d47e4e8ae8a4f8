// The gifts panel played from "Home" against the stand-in: a free gift to two friends through the
// multiple friend selector, accepting one gift and returning the favour, ignoring one, and
// accepting the rest; the server's world follows each step.
#include <algorithm>

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/social/gifts/gifts_controller.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "server/lib/seed_social.h"
#include "tests/game/social/social_test_support.h"

namespace game::social {
namespace {

// Both prefixes end in a slash, because At only joins the two texts and adds no separator of its
// own.
constexpr const char* kPanel = "GiftsCanvas/GiftsPanel/Frame/Content/";
constexpr const char* kSelector = "PopupsCanvas/MultiFriendSelector/Frame/Content/";

std::string At(const char* base, const std::string& rest) { return std::string(base) + rest; }

// Reads the server's side of the story. The helpers go through World and give back plain values,
// so a test compares copies and holds no pointers into the server's data.
class GiftsScreenTest : public testing::SocialScreenTest {
 protected:
  std::vector<int64_t> WorldGiftIds(int64_t user) {
    return World([user](server::World& world) {
      std::vector<int64_t> ids;
      for (const auto& gift : *world.FindUser(user)->ReceivedGifts) ids.push_back(gift->Id);
      return ids;
    });
  }
  // Looks at the gifts waiting for the recipient and keeps those from one sender, as pairs of
  // sender and item. The size of the result tells how many gifts arrived, so a gift delivered
  // twice would show.
  std::vector<std::pair<int64_t, int32_t>> GiftsFrom(int64_t recipient, int64_t sender) {
    return World([&](server::World& world) {
      std::vector<std::pair<int64_t, int32_t>> found;
      for (const auto& gift : *world.FindUser(recipient)->ReceivedGifts) {
        if (gift->SenderId == sender) found.emplace_back(gift->SenderId, gift->ItemId);
      }
      return found;
    });
  }
  // An item the player has never had is missing from the inventory and counts as 0. It is searched
  // with find, because indexing would add an entry to the world that is only being read.
  int32_t WorldStock(int32_t item) {
    return World([item](server::World& world) {
      const auto& inventory = *world.FindUser(testing::kPlayerId)->Stockroom->Inventory;
      auto it = inventory.find(item);
      return it == inventory.end() ? 0 : it->second;
    });
  }
  std::string Message() { return player_.TextAt("InfoWindowCanvas/SystemMessage/Text"); }
};

TEST_F(GiftsScreenTest, SendFreeGiftAcceptReturnIgnoreAndAcceptAll) {
  GiftsController* gifts = GiftsController::Instance();
  ASSERT_NE(gifts, nullptr);
  // A copy, so that it still shows the configured order if the screen were to sort the shared list
  // in place.
  auto configured = *Manager()->Game()->currentGifts;

  // The Send page: the configured free gifts in ascending order; the configuration keeps its own.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/GiftsButton"));
  ASSERT_TRUE(player_.StepUntilShown(At(kPanel, "SendList/Content/Card 0"), 60));
  player_.Step(20);
  // Sorted separately to give the expected page without touching the copy, which is needed in its
  // old order just below.
  std::vector<int32_t> sorted(configured.begin(), configured.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(gifts->send_gifts(), sorted);
  EXPECT_EQ(std::vector<int32_t>(Manager()->Game()->currentGifts->begin(),
                                 Manager()->Game()->currentGifts->end()),
            std::vector<int32_t>(configured.begin(), configured.end()));
  EXPECT_EQ(player_.TextAt(At(kPanel, "TabBodyLabelText")), "Fabulous gifts for your friends");
  EXPECT_FALSE(player_.IsShown(At(kPanel, "AcceptAll")));
  player_.Screenshot("gifts_send");

  // A free gift to the first two friends of the selector.
  int32_t free_gift = sorted.front();
  ASSERT_TRUE(player_.Tap(At(kPanel, "SendList/Content/Card 0/ActionButton")));
  auto* selector = static_cast<MultiFriendSelectorQuilloraPopup*>(
      shell::PopupsWindowManager::Instance()->multiFriendSelectorQuilloraPopup.window.get());
  // The texts after the assertion are printed only when it fails; they tell an empty friend list
  // from one that is still loading.
  ASSERT_TRUE(player_.StepUntilShown(At(kSelector, "List/Content/Cell 0 to 2/Friend 1"), 200))
      << selector->unfiltered().size() << " friends, " << selector->shown().size() << " shown, "
      << player_.TextAt(At(kSelector, "LoadingLabel"));
  player_.Step(30);
  ASSERT_FALSE(selector->unfiltered().empty());
  EXPECT_EQ(player_.TextAt("PopupsCanvas/MultiFriendSelector/Frame/Title"),
            "Send Your Friends a Free Gift");
  EXPECT_EQ(player_.TextAt(At(kSelector, "SelectedAmount")), "Selected 0 from max 50");
  // The second neighbour sent one of the waiting gifts, the fifth none.
  auto cell_of = [&](const std::string& id) {
    const auto& shown = selector->shown();
    size_t i = 0;
    while (i < shown.size() && shown[i]->Id != id) ++i;
    // An id that is not shown leaves the index at the list's size. This has to be an EXPECT, since
    // a fatal assertion cannot be used in a lambda that returns a value.
    EXPECT_LT(i, shown.size()) << id;
    return "List/Content/Cell " + std::to_string(i / 3 * 3) + " to " +
           std::to_string(i / 3 * 3 + 2) + "/Friend " + std::to_string(i % 3) + "/ActionButton";
  };
  // The first neighbour is at offset 0, so offset 1 is the second and offset 4 the fifth. The
  // difference matters later: a gift waiting from the second one is accepted after that friend has
  // already been served today.
  std::string first = std::to_string(testing::kFirstNeighbour + 1);
  std::string second = std::to_string(testing::kFirstNeighbour + 4);
  ASSERT_TRUE(player_.Tap(At(kSelector, cell_of(first))));
  ASSERT_TRUE(player_.Tap(At(kSelector, cell_of(second))));
  player_.Step(2);
  EXPECT_EQ(player_.TextAt(At(kSelector, "SelectedAmount")), "Selected 2 from max 50");
  player_.Screenshot("multi_friend_selector");
  // Taken before sending, because friends who were sent a gift leave the list and the check
  // further down expects exactly two fewer.
  size_t friends_before = selector->unfiltered().size();
  ASSERT_TRUE(player_.Tap(At(kSelector, "SendButton")));
  // Both ids in today's list of receivers mean that the answer has been taken in by the client, so
  // the checks of the server's world come after the gift was handled.
  ASSERT_TRUE(
      player_.StepUntil([&] { return Manager()->User()->UsersReceivedFreeGiftsToday->size() == 2; },
                        300, "the free gift's answer"));
  ASSERT_EQ(sdk_.app_requests().size(), 1u);
  EXPECT_EQ(sdk_.app_requests()[0].to, (std::vector<std::string>{first, second}));
  // A request with named receivers carries 0 here, although the selector speaks of 50. The limit
  // of 50 is sent only with the later request that names nobody.
  EXPECT_EQ(sdk_.app_requests()[0].max_recipients, std::optional<int32_t>(0));
  // Compared as text, so the order of the keys counts too. The gift is a number in it, while the
  // referrer is a quoted string.
  EXPECT_EQ(sdk_.app_requests()[0].data,
            "{\"qlrefcat\":\"gifts_page\",\"giftId\":" + std::to_string(free_gift) +
                ",\"referrer\":\"" + std::to_string(testing::kPlayerId) + "\"}");
  for (const std::string& id : {first, second}) {
    auto received = GiftsFrom(std::stoll(id), testing::kPlayerId);
    ASSERT_EQ(received.size(), 1u) << id;
    EXPECT_EQ(received[0].second, free_gift);
  }
  player_.Step(4);
  EXPECT_EQ(Message(), "The gift was sent successfully!");
  EXPECT_EQ(selector->unfiltered().size(), friends_before - 2) << "sent-to friends leave the list";
  EXPECT_EQ(player_.TextAt(At(kSelector, "SelectedAmount")), "Selected 0 from max 50");
  ASSERT_TRUE(player_.Tap("PopupsCanvas/MultiFriendSelector/Frame/CloseButton"));
  player_.Step(30);
  EXPECT_TRUE(selector->unfiltered().empty()) << "the close button empties the lists";

  // Accept: the three seeded gifts with their senders' names.
  ASSERT_TRUE(player_.Tap(At(kPanel, "TabAcceptButton")));
  // Cards are counted from 0, so Card 3 is the fourth and its appearance means that all four
  // waiting gifts have a card.
  ASSERT_TRUE(player_.StepUntilShown(At(kPanel, "AcceptList/Content/Card 3"), 60));
  // The cards appear before the senders' names are known, so the name needs a wait of its own.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return !player_.TextAt(At(kPanel, "AcceptList/Content/Card 0/SenderName")).empty(); },
      300, "the sender's name"));
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(At(kPanel, "TabBodyLabelText")), "Gifts received");
  player_.Screenshot("gifts_accept");
  // A copy of the list, so the entries and their numbering stay as they are now while gifts are
  // taken from the real one.
  auto waiting = *Manager()->User()->ReceivedGifts;
  ASSERT_EQ(waiting.size(), 4u);
  EXPECT_EQ(player_.TextAt("HomeCanvas/Buttons/GiftsButton/GiftsUnreadCounter"), "4");

  // The second gift's sender got a free gift today: it is only stocked.
  ASSERT_EQ(std::to_string(waiting[1]->SenderId), first);
  int32_t stocked_before = WorldStock(waiting[1]->ItemId);
  ASSERT_TRUE(player_.Tap(At(kPanel, "AcceptList/Content/Card 1/ActionButton")));
  // The wait is for the client's list to drop from 4 to 3; only then are the message and the stock
  // compared.
  ASSERT_TRUE(player_.StepUntil([&] { return Manager()->User()->ReceivedGifts->size() == 3; }, 300,
                                "the accepted gift leaves the list"));
  player_.Step(4);
  EXPECT_EQ(Message(), "Stocked to inventory");
  // Staying on this page is what sets this case apart from the next one, where accepting leads to
  // the Return page.
  EXPECT_EQ(gifts->shown_page(), GiftsModalWindowTab::Accept);
  EXPECT_EQ(WorldStock(waiting[1]->ItemId), stocked_before + 1);
  EXPECT_EQ(WorldGiftIds(testing::kPlayerId).size(), 3u);
  player_.Step(20);

  // The first gift's sender was not given a free gift today: stock it and give one back.
  auto gift = waiting[0];
  std::string sender = std::to_string(gift->SenderId);
  int32_t stock_before = WorldStock(gift->ItemId);
  ASSERT_TRUE(player_.Tap(At(kPanel, "AcceptList/Content/Card 0/ActionButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return gifts->shown_page() == GiftsModalWindowTab::Return; },
                                300, "the Return page"));
  player_.Step(4);
  EXPECT_EQ(Message(), "Stocked to inventory! Return the favor now!");
  // The controller has to remember whom to pay back, since the Return page shows gifts and not
  // people.
  EXPECT_EQ(gifts->SenderId, gift->SenderId);
  EXPECT_EQ(WorldGiftIds(testing::kPlayerId).size(), 2u);
  EXPECT_EQ(WorldStock(gift->ItemId), stock_before + 1);
  // The client's own stock must agree with the server's, so the new amount is checked on both
  // sides.
  EXPECT_EQ((*Manager()->User()->Stockroom->Inventory)[gift->ItemId], stock_before + 1);
  EXPECT_EQ(player_.TextAt(At(kPanel, "TabBodyLabelText")), "Gift back");
  EXPECT_TRUE(player_.IsShown(At(kPanel, "BackButton")));
  player_.Step(20);
  player_.Screenshot("gifts_return");
  // The count before the tap; one more request than this shows that the gift back was relayed by
  // the server.
  size_t relayed = server_.AppRequests().size();
  ASSERT_TRUE(player_.Tap(At(kPanel, "ReturnList/Content/Card 0/ActionButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return server_.AppRequests().size() == relayed + 1; }, 300,
                                "the relayed app request"));
  // The receiver is this one sender alone. The request does not go through the social dialog,
  // whose count is still 1 until the last gift back.
  EXPECT_EQ(server_.AppRequests().back().ids, sender);
  ASSERT_TRUE(player_.StepUntil([&] { return gifts->shown_page() == GiftsModalWindowTab::Accept; },
                                60, "back on Accept"));

  // Ignore the next one after the confirmation.
  player_.Step(10);
  // Two of the four gifts are gone, so this is the first of the two left. Id and item are copied
  // as values now, because the entry will have left the list when they are compared.
  int64_t ignored = (*Manager()->User()->ReceivedGifts)[0]->Id;
  int32_t ignored_item = (*Manager()->User()->ReceivedGifts)[0]->ItemId;
  int32_t ignored_stock = WorldStock(ignored_item);
  ASSERT_TRUE(player_.Tap(At(kPanel, "AcceptList/Content/Card 0/CancelButton")));
  // The tap on the card only opens the question; the gift is ignored once the dialog's own button
  // is pressed.
  ASSERT_TRUE(player_.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 60));
  player_.Step(10);
  EXPECT_EQ(player_.TextAt("ModalWindowCanvas/Dialog/Frame/Title"), "Ignore?");
  ASSERT_TRUE(player_.Tap("ModalWindowCanvas/Dialog/Frame/Content/ActionButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return WorldGiftIds(testing::kPlayerId).size() == 1; }, 300,
                                "the ignore on the server"));
  player_.Step(20);
  auto world_ids = WorldGiftIds(testing::kPlayerId);
  // A size of 1 does not say which gift went, so the ignored one is looked for by its id.
  EXPECT_EQ(std::count(world_ids.begin(), world_ids.end(), ignored), 0);
  EXPECT_EQ(WorldStock(ignored_item), ignored_stock) << "an ignored gift is not stocked";
  EXPECT_EQ(Manager()->User()->ReceivedGifts->size(), 1u);

  // Accept the rest at once: the Return page, then a dialog for up to 50 app users.
  ASSERT_TRUE(player_.Tap(At(kPanel, "AcceptAll")));
  ASSERT_TRUE(player_.StepUntil([&] { return gifts->AllAccepted; }, 300, "accept all"));
  EXPECT_TRUE(WorldGiftIds(testing::kPlayerId).empty());
  EXPECT_TRUE(Manager()->User()->ReceivedGifts->empty());
  // At zero the counter is hidden and does not show "0".
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/GiftsButton/GiftsUnreadCounter"));
  player_.Step(20);
  // The answer must be queued before the tap, since the dialog takes it when it is opened.
  sdk_.config().app_request_script.push_back(std::nullopt);  // the player cancels the dialog
  ASSERT_TRUE(player_.Tap(At(kPanel, "ReturnList/Content/Card 0/ActionButton")));
  player_.Step(2);
  // The first entry is the gift to the two friends and this dialog is the second. The single gift
  // back in between did not add one.
  ASSERT_EQ(sdk_.app_requests().size(), 2u);
  const platform::SocialAppRequest& back = sdk_.app_requests()[1];
  // No receiver is named after accepting all: the filter and the limit leave the choice to the
  // player in the dialog.
  EXPECT_TRUE(back.to.empty());
  EXPECT_EQ(back.filters, std::optional<std::vector<std::string>>({"app_users"}));
  EXPECT_EQ(back.max_recipients, std::optional<int32_t>(50));
  EXPECT_EQ(back.title, "Send gift back to your friend");
  EXPECT_FALSE(gifts->AllAccepted) << "a cancelled dialog still ends the gift back";
  EXPECT_EQ(gifts->shown_page(), GiftsModalWindowTab::Accept);
  player_.Step(10);
  // With no gifts left, the page shows a message, and the buttons that act on all gifts are
  // hidden.
  EXPECT_EQ(player_.TextAt(At(kPanel, "TabBodyMessageText")), "No new gifts currently");
  EXPECT_FALSE(player_.IsShown(At(kPanel, "AcceptAll")));
  EXPECT_FALSE(player_.IsShown(At(kPanel, "IgnoreAll")));
  player_.Screenshot("gifts_accept_empty");

  // The close button takes the panel and the home screen's blocker down.
  ASSERT_TRUE(player_.Tap("GiftsCanvas/GiftsPanel/Frame/CloseButton"));
  player_.Step(30);
  EXPECT_FALSE(player_.IsShown("GiftsCanvas/GiftsPanel"));
  // The blocker belongs to the home screen, not to the panel, so closing the panel does not by
  // itself prove that it is gone.
  EXPECT_FALSE(player_.IsShown("HomeCanvas/BlockRaycast"));
}

// Cards are recycled: a card that shows another gift keeps nothing of the one before (a gift
// whose item has no picture shows no sender), and each shows its own gift's sender.
TEST_F(GiftsScreenTest, RecycledAcceptCardsSetEveryValueAgain) {
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/GiftsButton"));
  player_.Step(4);
  ASSERT_TRUE(player_.Tap(At(kPanel, "TabAcceptButton")));
  // Looks the card up again at each call, so it reads what the card shows now and can be used
  // inside the waits.
  auto name_at = [&](int card) {
    return player_.TextAt(
        At(kPanel, "AcceptList/Content/Card " + std::to_string(card) + "/SenderName"));
  };
  // The old names must really have been on the cards first. Otherwise the empty name checked at
  // the end could be one that had never been filled in.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return name_at(0) == "Ava" && name_at(1) == "Mia" && name_at(2) == "Zoe"; }, 300,
      "the senders' names"));
  // The first gift goes (accepted elsewhere) and the third names an item without a picture.
  auto& held = *Manager()->User()->ReceivedGifts;
  ASSERT_EQ(held.size(), 4u);
  // The order was Ava, Mia, Zoe, Lily. Without the first entry it is Mia, Zoe, Lily, so index 1 on
  // the next line is Zoe's gift.
  held.erase(held.begin());
  held[1]->ItemId = 1;  // not in the catalogue
  // Leaving the page and coming back makes the cards take their values from the changed list.
  ASSERT_TRUE(player_.Tap(At(kPanel, "TabSendButton")));
  player_.Step(1);
  ASSERT_TRUE(player_.Tap(At(kPanel, "TabAcceptButton")));
  // Only cards 0 and 2 can be waited for, because card 1 is expected to show no name at all.
  ASSERT_TRUE(player_.StepUntil([&] { return name_at(0) == "Mia" && name_at(2) == "Lily"; }, 300,
                                "the new senders' names"));
  player_.Step(20);
  // Card 1 showed Mia before and stands for Zoe's gift now. With no picture for its item, both
  // names would be wrong here.
  EXPECT_EQ(name_at(1), "") << "the card showed Mia's gift before";
  engine::GameObject* picture = player_.Find(At(kPanel, "AcceptList/Content/Card 1/Picture"));
  ASSERT_NE(picture, nullptr);
  // The picture object stays in the card and only its image is switched off, so the check asks the
  // component and not whether the object exists.
  EXPECT_FALSE(picture->GetComponent<engine::Image>()->enabled()) << "nor the sender's picture";
}

}  // namespace
}  // namespace game::social
