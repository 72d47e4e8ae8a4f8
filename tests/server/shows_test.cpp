/*
 * Drives the fashion show routes over HTTP against a server with a seeded world, and checks status
 * codes and parsed bodies. A test usually reads a show, changes it through a post and reads it
 * again, so its expectations are differences from the seeded values. Where a route can't set up
 * the case, the test edits the world through WithWorld or moves the server's clock. Requests act
 * as the fixture's guest unless other credentials are passed to Path.
 */
#include "game/model/fashion_show.h"
#include "game/net/answers.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using ShowsTest = ServerTest;

TEST_F(ShowsTest, LobbyAndOneShowAreReadable) {
  auto lobby = Get(Path("/api/v1/fashionshows?format=json"));
  ASSERT_TRUE(lobby && lobby->status == 200);
  auto shows = game::model::FromJson<game::model::AllFashionShows>(lobby->body);
  ASSERT_TRUE(shows);
  EXPECT_FALSE(shows->Latest->empty());
  EXPECT_FALSE(shows->Neighbor->empty());
  // The id comes from the lobby's own answer, so the single-show request is known to name a show
  // that exists.
  int32_t id = (*shows->Latest)[0]->Id;
  auto one = Get(Path("/api/v1/fashionshow/" + std::to_string(id)));
  ASSERT_TRUE(one && one->status == 200);
  auto show = game::model::FromJson<game::model::DictionaryFashionShow>(one->body);
  EXPECT_EQ(show->Id, id);
  EXPECT_FALSE(show->Error);
  EXPECT_EQ(Get(Path("/api/v1/fashionshow/999"))->status, 404);
}

// Checks two separate reasons for refusing a vote. The show and its first entry are read before
// voting and serve as the baseline for the totals at the end.
TEST_F(ShowsTest, OneVotePerVoterAndEnergyIsNeeded) {
  // Show 2 of the seeded world is running.
  auto show = game::model::FromJson<game::model::DictionaryFashionShow>(
      Get(Path("/api/v1/fashionshow/2"))->body);
  ASSERT_EQ(show->Status, "active");
  auto entry = (*show->Participants)[0];
  std::string vote = "/api/v1/fashionshow/2/entry/" + std::to_string(entry->Id) + "/vote";
  auto voted = client_->Post(Path(vote).c_str(), "", "");
  ASSERT_TRUE(voted && voted->status == 200);
  auto answer = game::model::FromJsonStrict<game::net::JsonFashionShowVoteResponse>(voted->body);
  EXPECT_TRUE(answer->success);
  // The answer carries the voter's energy after the vote was paid for, not the price of the vote.
  EXPECT_EQ(answer->energy, 85);
  EXPECT_EQ(answer->experience, 3);
  EXPECT_EQ(client_->Post(Path(vote).c_str(), "", "")->status, 400);  // a second vote

  // A second voter is needed because the guest has already voted and would be refused for that
  // reason, whatever their energy.
  auto other = server_->CreateGuest();
  // Energy 14 is too little for a vote. The refusal is read through InBandCode as 1006, unlike the
  // repeated vote, which gives HTTP status 400.
  server_->WithWorld([&](World& world) { world.FindUser(other.user_id)->Stats->Energy = 14; });
  EXPECT_EQ(InBandCode(client_->Post(Path(vote, other).c_str(), "", "")), 1006);
  auto after = game::model::FromJson<game::model::DictionaryFashionShow>(
      Get(Path("/api/v1/fashionshow/2"))->body);
  // Three votes were posted but one counted, so the show and the entry both rise by exactly one. A
  // refused vote must leave no trace in either total.
  EXPECT_EQ(after->Votes, show->Votes + 1);
  EXPECT_EQ((*after->Participants)[0]->Votes, entry->Votes + 1);
}

// Follows one show through its whole life: open while it fills, active once full, ended a day
// later, then paid out. The steps depend on each other, since the prize can't be claimed until the
// clock has moved.
TEST_F(ShowsTest, JoiningFillsAShowWhichThenRunsEndsAndPaysAPrize) {
  auto start = std::chrono::system_clock::from_time_t(1800000000);
  server_->SetClock(start);
  // Start from no open show, so the eight players fill one new show.
  server_->WithWorld([](World& world) {
    auto& shows = world.state().shows;
    // An open show left from seeding could already hold entrants and would fill before the eighth
    // player joined.
    std::erase_if(shows, [](const auto& show) { return show->Status == "new"; });
  });
  std::vector<Server::Credentials> players = {guest_};
  for (int i = 0; i < 7; ++i) players.push_back(server_->CreateGuest());
  std::string avatar = R"({"Items":[1001],"KittyItems":[],"PuppyItems":[],"Makeup":{}})";
  int32_t show_id = 0;
  // The first join fixes the show id and the later ones must land in the same show. With eight
  // players, the join at i = 6 still sees "new" (7 < 8), and the one at i = 7 sees "active" (8 < 8
  // is false).
  for (size_t i = 0; i < players.size(); ++i) {
    auto joined = Post(Path("/api/v1/fashionshow", players[i]), {{"avatar", avatar}});
    ASSERT_TRUE(joined && joined->status == 200);
    auto show = game::model::FromJson<game::model::DictionaryFashionShow>(joined->body);
    if (i == 0) show_id = show->Id;
    EXPECT_EQ(show->Id, show_id);
    EXPECT_EQ(show->Status, i + 1 < players.size() ? "new" : "active");
  }
  EXPECT_EQ(Post(Path("/api/v1/fashionshow"), {{"avatar", "not json"}})->status, 400);
  std::string id = std::to_string(show_id);
  auto show = game::model::FromJson<game::model::DictionaryFashionShow>(
      Get(Path("/api/v1/fashionshow/" + id))->body);
  // The clock was set to 1800000000, which is this moment in UTC. The match shows that activation
  // takes its time from the server's clock and not from the machine's.
  EXPECT_EQ(show->ActivatedAt, "2027-01-15 08:00:00");
  // The guest joined first, so the first participant is the entry whose prize the guest may claim.
  std::string entry = std::to_string((*show->Participants)[0]->Id);
  std::string claim = Path("/api/v1/fashionshow/" + id + "/entry/" + entry + "/claimprize");
  EXPECT_EQ(client_->Post(claim.c_str(), "", "")->status, 400);  // still running

  server_->AdvanceClock(std::chrono::hours(24));
  // Credits are read after the clock moves and just before the claim, so the difference of 20
  // below comes from the prize alone.
  int32_t credits = ReadUser()->Stats->Credit;
  auto claimed = client_->Post(claim.c_str(), "", "");
  ASSERT_TRUE(claimed && claimed->status == 200);
  auto rank = game::model::FromJson<game::net::FashionShowClaimPrize>(claimed->body);
  EXPECT_EQ(rank->Rank, 1);
  EXPECT_EQ(ReadUser()->Stats->Credit, credits + 20);
  EXPECT_EQ(client_->Post(claim.c_str(), "", "")->status, 400);  // claimed once
}

// The current show is the one the player entered, never someone else's running show.
TEST_F(ShowsTest, CurrentShowIsThePlayersOwnEntry) {
  // The seeded world has a running show, yet a player who entered none gets 404.
  EXPECT_EQ(Get(Path("/api/v1/fashionshow"))->status, 404);
  std::string avatar = R"({"Items":[1001],"KittyItems":[],"PuppyItems":[],"Makeup":{}})";
  auto joined = Post(Path("/api/v1/fashionshow"), {{"avatar", avatar}});
  ASSERT_TRUE(joined && joined->status == 200);
  int32_t id = game::model::FromJson<game::model::DictionaryFashionShow>(joined->body)->Id;
  auto current = Get(Path("/api/v1/fashionshow"));
  ASSERT_TRUE(current && current->status == 200);
  EXPECT_EQ(game::model::FromJson<game::model::DictionaryFashionShow>(current->body)->Id, id);
  // Another new player still has none.
  EXPECT_EQ(Get(Path("/api/v1/fashionshow", server_->CreateGuest()))->status, 404);
}

TEST_F(ShowsTest, InvitesAreRecordedOnce) {
  std::string path = Path("/api/v1/fashionshow/2/invites");
  // The first id is listed twice. Three ids go in and two come out, in the order they first
  // appeared.
  ASSERT_EQ(Post(path, {{"invitees", "100000000001,100000000002,100000000001"}})->status, 200);
  auto list = game::model::FromJsonStrict<game::model::JsonStringDataListResponse>(Get(path)->body);
  EXPECT_EQ(*list->data, (std::vector<std::string>{"100000000001", "100000000002"}));
  EXPECT_EQ(Post(path, {{"invitees", "x"}})->status, 400);
}

}  // namespace
}  // namespace server::testing
