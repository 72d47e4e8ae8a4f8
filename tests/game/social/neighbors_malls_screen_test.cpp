// The neighbours and malls panels played from "Home" against the stand-in: rows of three (and two
// for the subscribers' malls) with empty cells past the end, a neighbour request accepted and one
// declined, a neighbour's store and a mall opened, a friend invited.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/recycling_list.h"
#include "game/shell/store_seams.h"
#include "game/social/malls/malls_controller.h"
#include "game/social/neighbors/neighbors_controller.h"
#include "server/lib/seed_social.h"
#include "tests/game/social/social_test_support.h"

namespace game::social {
namespace {

// Scene paths are absolute from the canvas root. Rows below List/Content are named after the range
// of item indexes they hold, so a test has to work out the row name and the slot within it to
// reach one friend or mall.
constexpr const char* kNeighbors = "NeighborsCanvas/NeighborsPanel/Frame/Content/";
constexpr const char* kMalls = "MallsCanvas/MallsPanel/Frame/Content/";

std::string At(const char* base, const std::string& rest) { return std::string(base) + rest; }

// The id is taken as text rather than as a number, which lets a test build a relation whose id
// cannot be parsed.
std::shared_ptr<model::JsonFriend> Relation(std::string id, std::string name, std::string type) {
  auto relation = std::make_shared<model::JsonFriend>();
  relation->id = std::move(id);
  relation->name = std::move(name);
  relation->type = std::move(type);
  return relation;
}

class NeighborsMallsScreenTest : public testing::SocialScreenTest {
 protected:
  std::string RelationType(int64_t of, int64_t other) {
    return World([&](server::World& world) {
      for (const auto& relation : *world.FindUser(of)->friends) {
        if (relation->id == std::to_string(other)) return relation->type;
      }
      return std::string("none");
    });
  }
};

// One continuous session: each stage starts from the lists the stage before it left behind, so
// reordering the stages changes the expected counts. The accepted requester, for example, is later
// looked up among the neighbours on Visit.
TEST_F(NeighborsMallsScreenTest, VisitAcceptDeclineAndInvite) {
  // Two more neighbours in the held record: seven make three rows, the last with one friend.
  for (const char* name : {"Xena Hart", "Yara Bloom"}) {
    auto extra = std::make_shared<model::JsonFriend>();
    // The list grows by one on each pass, so adding its current size gives the two friends
    // different ids.
    extra->id = std::to_string(testing::kFirstNeighbour + 10 + Manager()->User()->friends->size());
    extra->name = name;
    extra->type = "Neighbor";
    Manager()->User()->friends->push_back(extra);
  }
  NeighborsController* panel = NeighborsController::Instance();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/NeighborsButton"));
  ASSERT_TRUE(
      player_.StepUntilShown(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0/Container"), 60));
  player_.Step(30);
  EXPECT_EQ(panel->active_tab(), NeighborsModalWindowTab::Visit);
  // Five neighbours are already there and two were added. Seven at three to a row round up to 3
  // rows: 0 to 2, 3 to 5 and 6 to 8.
  EXPECT_EQ(panel->shown().size(), 7u);
  EXPECT_EQ(panel->GetNumberOfCells(), 3);
  EXPECT_EQ(panel->Scroller->item_count(), 3);
  std::vector<std::string> names;
  for (const auto& relation : panel->shown()) names.push_back(relation->name);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "ordered by name";
  EXPECT_EQ(player_.TextAt(At(kNeighbors, "InfoText")),
            "Tap on your friends icons to visit their stores!");
  player_.Screenshot("neighbors_visit");
  // Row 2 holds indexes 6 to 8, but the last friend is index 6, so only Friend 0 has its container
  // shown.
  panel->Scroller->JumpToRow(2);
  player_.Step(2);
  EXPECT_TRUE(player_.IsShown(At(kNeighbors, "List/Content/Cell 6 to 8/Friend 0/Container")));
  EXPECT_FALSE(player_.IsShown(At(kNeighbors, "List/Content/Cell 6 to 8/Friend 1/Container")));
  EXPECT_FALSE(player_.IsShown(At(kNeighbors, "List/Content/Cell 6 to 8/Friend 2/Container")));
  // An empty slot hides its container but stays shown itself, so the tap below really lands on it
  // and tests that the handler ignores it.
  ASSERT_TRUE(player_.IsShown(At(kNeighbors, "List/Content/Cell 6 to 8/Friend 2")));
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell 6 to 8/Friend 2")));
  player_.Step(2);
  EXPECT_TRUE(visited_neighbours_.empty()) << "an empty cell does nothing";

  // Requests: accept the first (sorted by name), decline the other.
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "TabAcceptButton")));
  player_.Step(30);
  ASSERT_EQ(panel->shown().size(), 2u);
  EXPECT_TRUE(
      player_.IsShown(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0/Container/DeclineButton")));
  player_.Screenshot("neighbors_requests");
  const int64_t accepted = server::kFirstRequesterId;      // "Gia Lune"
  const int64_t declined = server::kFirstRequesterId + 1;  // "Hal Orr"
  // Tabs are ordered by name, which puts "Gia Lune" ahead of "Hal Orr". This is asserted because
  // the next tap picks a slot, not an id.
  ASSERT_EQ(panel->shown()[0]->id, std::to_string(accepted));
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0")));
  ASSERT_TRUE(player_.StepUntil([&] { return panel->shown().size() == 1; }, 300,
                                "the accepted request leaves the tab"));
  // Each user keeps their own list of relations, so accepting must change the type on both sides.
  EXPECT_EQ(RelationType(testing::kPlayerId, accepted), "Neighbor");
  EXPECT_EQ(RelationType(accepted, testing::kPlayerId), "Neighbor");
  player_.Step(20);
  // With the accepted request gone, the remaining one has moved up to Friend 0, so the same slot
  // path now means the other requester.
  ASSERT_TRUE(
      player_.Tap(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0/Container/DeclineButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return panel->shown().empty(); }, 300,
                                "the declined request leaves the tab"));
  EXPECT_EQ(RelationType(testing::kPlayerId, declined), "none");
  player_.Step(20);
  EXPECT_EQ(player_.TextAt(At(kNeighbors, "MessageText")), "No new requests currently");
  // The server was checked above; this checks the client's held record, which must drop the
  // relation too.
  for (const auto& relation : *Manager()->User()->friends) {
    EXPECT_NE(relation->id, std::to_string(declined)) << "declined leaves every tab";
  }

  // The accepted neighbour is on Visit now; a tap visits that store on floor 1.
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "TabVisitButton")));
  player_.Step(30);
  const auto& shown = panel->shown();
  // The new neighbour's place depends on how the name sorts, so it is searched for. A miss gives
  // an index equal to the list size, which the assertion below catches before a path is built from
  // it.
  size_t index = std::find_if(shown.begin(), shown.end(),
                              [&](const auto& r) { return r->id == std::to_string(accepted); }) -
                 shown.begin();
  ASSERT_LT(index, shown.size());
  // Starting from floor 3 means the floor 1 expected after the visit can only come from the visit
  // resetting it.
  net::Auth::SetStoreFloor(3);
  // Integer division finds the first index of the row and the remainder finds the slot: index 4
  // gives 4 / 3 * 3 = 3, so "Cell 3 to 5", and 4 % 3 = 1, so "Friend 1".
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell " + std::to_string(index / 3 * 3) +
                                             " to " + std::to_string(index / 3 * 3 + 2) +
                                             "/Friend " + std::to_string(index % 3))));
  player_.Step(2);
  EXPECT_EQ(visited_neighbours_, std::vector<int64_t>{accepted});
  EXPECT_EQ(net::Auth::NeighborId(), accepted);
  EXPECT_EQ(net::Auth::StoreId(), accepted);
  EXPECT_EQ(net::Auth::StoreFloor(), 1);
  // The visit closes the panel (it would cover the friend's store); opened again.
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(At(kNeighbors, "TabInviteButton")); },
                                120, "the panel closed by the visit"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/NeighborsButton"));
  ASSERT_TRUE(player_.StepUntilShown(At(kNeighbors, "TabInviteButton"), 60));
  player_.Step(20);

  // Invite: the friend leaves the list whatever the dialog answers.
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "TabInviteButton")));
  player_.Step(30);
  ASSERT_EQ(panel->shown().size(), 4u);
  player_.Screenshot("neighbors_invite");
  // Copied before the tap, since the invite removes this entry and index 0 then belongs to someone
  // else.
  std::string invited = panel->shown()[0]->id;
  // The dialog's answer is queued before the tap that opens it. A cancelled answer is the telling
  // case, as the list must still shrink from 4 to 3.
  sdk_.config().app_request_script.push_back(platform::SocialAppRequestResult{.cancelled = true});
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0")));
  player_.Step(2);
  ASSERT_EQ(sdk_.app_requests().size(), 1u);
  const platform::SocialAppRequest& invite = sdk_.app_requests()[0];
  EXPECT_EQ(invite.to, std::vector<std::string>{invited});
  EXPECT_FALSE(invite.filters.has_value());
  EXPECT_FALSE(invite.max_recipients.has_value()) << "no maximum, not 0";
  EXPECT_EQ(invite.message, "Play Quillora and we both get bonus Mall Credit to go shopping!");
  EXPECT_EQ(invite.data, "{\"qlrefcat\":\"friend_invite_i\",\"referrer\":\"" +
                             std::to_string(testing::kPlayerId) + "\"}");
  EXPECT_EQ(panel->shown().size(), 3u);
}

// A relation whose id is not a decimal number never reaches an address or the visited store.
TEST_F(NeighborsMallsScreenTest, ARelationWithAnIdThatIsNotANumberIsSkipped) {
  // Both ids begin with a digit, so a parser that stops at the first bad character would accept
  // them as 1 and 7. The name sorts first, which puts each relation at index 0 of its own tab.
  Manager()->User()->friends->push_back(Relation("1/../2", "Aaron Odd", "Request"));
  Manager()->User()->friends->push_back(Relation("7?x=1", "Aaron Odd", "Neighbor"));
  // Created before any tap so that it catches the messages those taps log.
  engine::LogCapture log;
  NeighborsController* panel = NeighborsController::Instance();
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/NeighborsButton"));
  player_.Step(30);
  ASSERT_EQ(panel->shown()[0]->id, "7?x=1");
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0")));
  player_.Step(2);
  EXPECT_TRUE(visited_neighbours_.empty());
  EXPECT_TRUE(log.Contains("skipped a neighbour whose id is not a decimal number"));
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "TabAcceptButton")));
  player_.Step(30);
  ASSERT_EQ(panel->shown()[0]->id, "1/../2");
  ASSERT_TRUE(player_.Tap(At(kNeighbors, "List/Content/Cell 0 to 2/Friend 0")));
  player_.Step(20);
  EXPECT_TRUE(log.Contains("skipped a neighbour request whose id is not a decimal number"));
  // The two requests seen in the first test plus the odd one added here.
  EXPECT_EQ(panel->shown().size(), 3u) << "nothing was sent, the list is unchanged";
  EXPECT_FALSE(log.Contains("RequestAcceptNeighbor"));
}

TEST_F(NeighborsMallsScreenTest, MallsPerTabAndOpeningOne) {
  MallsController* panel = MallsController::Instance();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/MallsButton"));
  ASSERT_TRUE(player_.StepUntilShown(At(kMalls, "List/Content/Cell 0 to 2/Mall 0/Container"), 60));
  player_.Step(40);
  EXPECT_EQ(panel->active_tab(), MallsModalWindowTab::Regular);
  auto regular = Manager()->CatalogueController()->GetRegularMalls();
  ASSERT_EQ(panel->shown().size(), regular.size());
  // Adding 2 before dividing by 3 rounds up, so 4 malls need 2 rows.
  EXPECT_EQ(panel->GetNumberOfCells(), static_cast<int>((regular.size() + 2) / 3));
  EXPECT_EQ(panel->GetCellViewSize(0), 425);
  for (const auto& mall : panel->shown()) {
    EXPECT_FALSE(mall->Closed);
    EXPECT_EQ(mall->Type, model::Mall::MallType::PremiumStore);
  }
  EXPECT_EQ(player_.TextAt(At(kMalls, "List/Content/Cell 0 to 2/Mall 0/Container/TitleText")),
            *panel->shown()[0]->Name);
  player_.Screenshot("malls_regular");
  ASSERT_TRUE(player_.Tap(At(kMalls, "List/Content/Cell 0 to 2/Mall 0")));
  player_.Step(2);
  int64_t regular_id = std::stoll(*panel->shown()[0]->Id);
  EXPECT_EQ(visited_malls_, std::vector<int64_t>{regular_id});
  // A regular mall must leave the overlay flag unset; the subscribers' mall at the end of the test
  // expects the opposite.
  EXPECT_FALSE(shell::MallStoreOverlay::Get());
  // The visit closes the panel (it would cover the mall's store); opened again.
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(At(kMalls, "TabVipButton")); }, 120,
                                "the panel closed by the visit"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/MallsButton"));
  ASSERT_TRUE(player_.StepUntilShown(At(kMalls, "TabVipButton"), 60));
  player_.Step(20);

  ASSERT_TRUE(player_.Tap(At(kMalls, "TabVipButton")));
  player_.Step(40);
  // The chosen tab is also stored on the manager, outside the panel.
  EXPECT_EQ(Manager()->mallsDefaultActiveCategory, MallsModalWindowTab::Vip);
  EXPECT_EQ(panel->GetCellViewSize(0), 688);
  ASSERT_EQ(panel->shown().size(), Manager()->CatalogueController()->GetVipMalls().size());
  // This tab places two malls in a row, so 5 malls need (5 + 1) / 2 = 3 rows, and the first row is
  // named "Cell 0 to 1".
  EXPECT_EQ(panel->GetNumberOfCells(), static_cast<int>((panel->shown().size() + 1) / 2));
  player_.Screenshot("malls_vip");
  const auto& vip = panel->shown()[0];
  ASSERT_TRUE(vip->Overlay);
  ASSERT_TRUE(player_.Tap(At(kMalls, "List/Content/Cell 0 to 1/Mall 0")));
  player_.Step(2);
  // The regular mall's visit is already recorded, so only the last entry belongs to this tap.
  EXPECT_EQ(visited_malls_.back(), std::stoll(*vip->Id));
  EXPECT_EQ(net::Auth::StoreId(), std::stoll(*vip->Id));
  EXPECT_EQ(net::Auth::StoreFloor(), 1);
  EXPECT_TRUE(shell::MallStoreOverlay::Get()) << "a subscribers' mall opens with the overlay";
}

}  // namespace
}  // namespace game::social
