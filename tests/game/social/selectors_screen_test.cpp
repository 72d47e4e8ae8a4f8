// Both friend selectors opened as the screens that use them do, against the stand-in's social
// graph: exclusions, search, a capped select-all, the two closes of the multiple selector, and
// the single selector's pick.
#include <algorithm>

#include "engine/input/input_events.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "game/social/selectors/single_friend_selector.h"
#include "server/lib/seed_social.h"
#include "tests/game/social/social_test_support.h"

namespace game::social {
namespace {

// Drives both friend selectors with scripted taps and typed text, then checks the labels on screen
// against the records the pop-up objects hold. Each test fills a data struct with exclusions and
// callbacks, opens the selector through its opener and steps frames until the first cell appears,
// because nothing in the list can be tapped before that. The callbacks write into locals of the
// test, which is how sends, picks and closes are counted and put in order. Each test then opens
// the same selector a second time, so state left by the first opening is part of what is checked.
constexpr const char* kMulti = "PopupsCanvas/MultiFriendSelector/Frame/Content/";
constexpr const char* kSingle = "PopupsCanvas/SingleFriendSelector/Frame/Content/";

std::string At(const char* base, const std::string& rest) { return std::string(base) + rest; }

// Multi() and Single() cast whatever window the manager holds without checking its type, so they
// are for use after the matching opener has run.
class SelectorsScreenTest : public testing::SocialScreenTest {
 protected:
  MultiFriendSelectorQuilloraPopup* Multi() {
    return static_cast<MultiFriendSelectorQuilloraPopup*>(
        shell::PopupsWindowManager::Instance()->multiFriendSelectorQuilloraPopup.window.get());
  }
  SingleFriendsSelectorQuilloraPopup* Single() {
    return static_cast<SingleFriendsSelectorQuilloraPopup*>(
        shell::PopupsWindowManager::Instance()->singleFriendsSelectorQuilloraPopup.window.get());
  }
  // The tap gives the field focus and the step lets it settle before the text event is queued. An
  // ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test as well.
  void Type(const std::string& path, const std::string& text) {
    ASSERT_TRUE(player_.Tap(path));
    player_.Step(1);
    engine::PushInputEvent(engine::InputEvent::Text(text));
    player_.Step(2);
  }
  // Queues one backspace per character, so the count has to match what was typed: 4 for "PARK". A
  // smaller count would leave letters in front of the next search term.
  void Erase(const std::string& path, int characters) {
    ASSERT_TRUE(player_.Tap(path));
    player_.Step(1);
    for (int i = 0; i < characters; ++i) {
      engine::PushInputEvent(engine::InputEvent::KeyDown(engine::Key::kBackspace));
    }
    player_.Step(2);
  }
  // Builds the path of a friend's cell from its list index. Rows hold three and are named by their
  // first and last index, so index 5 gives 5 / 3 * 3 = 3, "Cell 3 to 5", and 5 % 3 = 2, "Friend
  // 2". The integer division must come before the multiplication.
  static std::string Cell(size_t index, const std::string& rest) {
    return "List/Content/Cell " + std::to_string(index / 3 * 3) + " to " +
           std::to_string(index / 3 * 3 + 2) + "/Friend " + std::to_string(index % 3) + rest;
  }
  // Counts over the unfiltered list, so a selected friend hidden by a search still counts.
  int Selected() {
    const auto& all = Multi()->unfiltered();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const FriendRecord& r) { return r->Selected; }));
  }
};

TEST_F(SelectorsScreenTest, MultipleSelectorCapsSelectAllSearchesAndClosesTwoWays) {
  const std::string excluded = std::to_string(testing::kFirstNeighbour);
  // Gets one entry per send, so the comparison near the end also proves that the first opening
  // sent nothing.
  std::vector<std::vector<std::string>> sent;
  int closed = 0;
  shell::MultiFriendsSelectorData data;
  data.title = "Ask your friends to vote";
  data.excluded_friends = {excluded};
  data.selectable_max = 5;
  data.on_users_selected = [&](std::vector<std::string> ids) { sent.push_back(ids); };
  data.on_close = [&] { ++closed; };
  OpenMultiFriendSelector(*Manager(), data);
  ASSERT_TRUE(player_.StepUntilShown(At(kMulti, Cell(0, "/ActionButton")), 200));
  player_.Step(20);
  // Kept for the whole test and read after both closes, so it relies on the pop-up object
  // outliving its closing.
  MultiFriendSelectorQuilloraPopup* multi = Multi();
  // The player's relations in the graph minus the excluded neighbour: 5 + 4 + 2 - 1.
  ASSERT_EQ(multi->unfiltered().size(), 10u);
  // This is a count of rows, not friends: ten at three a row need 3 + 3 + 3 + 1, so four.
  EXPECT_EQ(multi->GetNumberOfCells(), 4);
  for (const auto& record : multi->unfiltered()) EXPECT_NE(record->Id, excluded);
  // The last row holds one friend and two empty cells.
  player_.Step(2);
  EXPECT_EQ(player_.TextAt(At(kMulti, "SelectedAmount")), "Selected 0 from max 5");
  EXPECT_FALSE(
      player_.Find(At(kMulti, "SendButton"))->GetComponent<engine::Button>()->interactable());

  // Two picked by hand, then a search in capitals.
  ASSERT_TRUE(player_.Tap(At(kMulti, Cell(0, "/ActionButton"))));
  ASSERT_TRUE(player_.Tap(At(kMulti, Cell(1, "/ActionButton"))));
  player_.Step(2);
  EXPECT_EQ(Selected(), 2);
  // The search narrows shown() only; unfiltered() keeps all ten, with the two picks still marked.
  ASSERT_NO_FATAL_FAILURE(Type(At(kMulti, "SearchField"), "PARK"));
  std::vector<std::string> found;
  for (const auto& record : multi->shown()) found.push_back(record->Name);
  EXPECT_EQ(found, (std::vector<std::string>{"Mia Park", "Cleo Park"}));
  player_.Screenshot("multi_selector_search");

  // Select all fills the room in list order, friends hidden by the search included.
  ASSERT_TRUE(player_.Tap(At(kMulti, "SelectAllButton")));
  player_.Step(2);
  // Indexes 0 and 1 were picked by hand, so select-all adds just 2, 3 and 4 to reach the maximum
  // of 5.
  EXPECT_EQ(Selected(), 5);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(multi->unfiltered()[i]->Selected) << i;
  EXPECT_FALSE(multi->unfiltered()[5]->Selected);
  EXPECT_EQ(player_.TextAt(At(kMulti, "SelectedAmount")), "Selected 5 from max 5");
  EXPECT_FALSE(
      player_.Find(At(kMulti, "SelectAllButton"))->GetComponent<engine::Button>()->interactable());
  ASSERT_NO_FATAL_FAILURE(Erase(At(kMulti, "SearchField"), 4));
  EXPECT_EQ(multi->shown().size(), 10u) << "an empty search shows everyone again";
  EXPECT_EQ(Selected(), 5) << "searching keeps the selection";

  // At the maximum another friend stays unselected; unselecting one frees select-all.
  ASSERT_TRUE(player_.Tap(At(kMulti, Cell(5, "/ActionButton"))));
  player_.Step(2);
  EXPECT_FALSE(multi->unfiltered()[5]->Selected) << "refused at the maximum";
  EXPECT_EQ(Selected(), 5);
  ASSERT_TRUE(player_.Tap(At(kMulti, Cell(0, "/ActionButton"))));
  player_.Step(2);
  EXPECT_EQ(Selected(), 4);
  EXPECT_TRUE(
      player_.Find(At(kMulti, "SelectAllButton"))->GetComponent<engine::Button>()->interactable());
  player_.Screenshot("multi_selector_capped");

  // A tap outside runs the base close: the lists stay until the next load.
  ASSERT_TRUE(player_.Tap("PopupsCanvas/MultiFriendSelector/Blocker", {-600, 0}));
  // Gives the close time to finish before the pop-up is expected to be hidden.
  player_.Step(30);
  EXPECT_FALSE(player_.IsShown("PopupsCanvas/MultiFriendSelector"));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(multi->unfiltered().size(), 10u);
  EXPECT_EQ(Selected(), 4);

  // Reopened to send and close: the callback, then the close, and the lists emptied.
  data.close_on_send = true;
  // The same data carries the same callbacks, so the counts run on: closed goes from 1 to 2.
  OpenMultiFriendSelector(*Manager(), data);
  // The size alone would prove nothing, because the ten old records are still there after the
  // first close. Four of them were selected, so a selection of zero is what shows that the new
  // load has replaced them.
  ASSERT_TRUE(player_.StepUntil([&] { return multi->unfiltered().size() == 10 && Selected() == 0; },
                                200, "a fresh load with nothing selected"));
  player_.Step(20);
  ASSERT_TRUE(player_.Tap(At(kMulti, Cell(2, "/ActionButton"))));
  // Copied before the send, because the close that follows empties the list the id is read from.
  std::string picked = multi->unfiltered()[2]->Id;
  ASSERT_TRUE(player_.Tap(At(kMulti, "SendButton")));
  player_.Step(30);
  EXPECT_EQ(sent, (std::vector<std::vector<std::string>>{{picked}}));
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(multi->unfiltered().empty());
  EXPECT_FALSE(player_.IsShown("PopupsCanvas/MultiFriendSelector"));
}

TEST_F(SelectorsScreenTest, SingleSelectorExcludesSearchesAndHandsThePickBeforeClosing) {
  auto item = Manager()->CatalogueController()->GetItem(Manager()->Game()->currentGifts->front());
  const std::string excluded = std::to_string(server::kFirstGraphFriendId);  // "Ada Moss"
  // Both callbacks append here, so the vector shows their order as well as how often they ran.
  std::vector<std::string> order;
  std::shared_ptr<model::FbUser> chosen;
  shell::SingleFriendsSelectorData data;
  data.item = item;
  data.title = "Up for grabs!";
  data.message =
      "Send this <color=#ff00ffff>" + *item->Name + "</color> to your friends. Choose one";
  data.item_call_to_action = "SEND";
  data.excluded_friends = {excluded};
  data.on_user_selected = [&](std::shared_ptr<model::FbUser> user) {
    chosen = user;
    order.push_back("selected");
  };
  data.on_close = [&] { order.push_back("closed"); };
  OpenSingleFriendSelector(*Manager(), data);
  ASSERT_TRUE(player_.StepUntilShown(At(kSingle, "List/Content/Cell 0/ActionButton"), 200));
  player_.Step(30);
  SingleFriendsSelectorQuilloraPopup* single = Single();
  // The second opening excludes nobody and shows 11; leaving out one gives 10 here.
  EXPECT_EQ(single->shown().size(), 10u);
  for (const auto& user : single->shown()) EXPECT_NE(std::to_string(user->id), excluded);
  EXPECT_EQ(player_.TextAt(At(kSingle, "List/Content/Cell 0/ActionButton")), "SEND");
  EXPECT_TRUE(player_.IsShown(At(kSingle, "ItemPreview")));
  player_.Screenshot("single_selector");

  // A term in any case at any position; the excluded "Ada Moss" stays out.
  ASSERT_NO_FATAL_FAILURE(Type(At(kSingle, "SearchField"), "MOSS"));
  // The only match is the excluded friend, so a search must not bring back what the exclusion
  // removed.
  EXPECT_TRUE(single->shown().empty());
  ASSERT_NO_FATAL_FAILURE(Erase(At(kSingle, "SearchField"), 4));
  ASSERT_NO_FATAL_FAILURE(Type(At(kSingle, "SearchField"), "Rh"));
  ASSERT_EQ(single->shown().size(), 1u);
  EXPECT_EQ(single->shown()[0]->name, "Lily Rhee");
  player_.Step(10);
  // Cell 0 now means the first search result, not the first friend of the whole list.
  ASSERT_TRUE(player_.Tap(At(kSingle, "List/Content/Cell 0/ActionButton")));
  player_.Step(30);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->name, "Lily Rhee");
  EXPECT_EQ(order, (std::vector<std::string>{"selected", "closed"}));
  EXPECT_FALSE(single->CloseSoundEnabled) << "a pick closes without the click";
  EXPECT_FALSE(player_.IsShown("PopupsCanvas/SingleFriendSelector"));

  // Opened without an item (the look book): no preview; the close button closes with the click.
  data.item = nullptr;
  data.excluded_friends.clear();
  // The entries of the first opening would otherwise stand before the single "closed" expected
  // below.
  order.clear();
  OpenSingleFriendSelector(*Manager(), data);
  ASSERT_TRUE(player_.StepUntilShown(At(kSingle, "List/Content/Cell 0/ActionButton"), 200));
  player_.Step(10);
  EXPECT_FALSE(player_.IsShown(At(kSingle, "ItemPreview")));
  EXPECT_EQ(single->shown().size(), 11u);
  ASSERT_TRUE(player_.Tap("PopupsCanvas/SingleFriendSelector/Frame/CloseButton"));
  player_.Step(30);
  // The pick left this flag false, so the second opening must not inherit it.
  EXPECT_TRUE(single->CloseSoundEnabled);
  EXPECT_EQ(order, std::vector<std::string>{"closed"});
}

}  // namespace
}  // namespace game::social
