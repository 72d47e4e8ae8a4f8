/*
 * Exercises what players do to each other over HTTP: gifts, neighbour relations, closet items,
 * photos and look books, plus the Graph-style routes that answer for a social login. Most tests
 * act as the guest towards one seeded neighbour, then look at the other side, either in the world
 * or through a request with the neighbour's own token. That second look matters because these
 * actions change two users at once. Tests with a once-a-day rule fix the clock first.
 */
#include <algorithm>

#include "game/model/json_records.h"
#include "game/model/json_social.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// Adds the seeded neighbour that serves as the other party in most of these tests.
class SocialTest : public ServerTest {
 protected:
  // The id is above 4294967295, so it needs a 64-bit type wherever it is held as a number.
  static constexpr int64_t kNeighbour = 100000000001LL;
  // Requests and list answers carry user ids as text, so comparisons with them use this form.
  std::string Neighbour() const { return std::to_string(kNeighbour); }
};

TEST_F(SocialTest, FreeGiftsReachFriendsOncePerDayAndAreAccepted) {
  // A fixed time keeps both sends on one day. It is 08:00 UTC, well away from midnight, so a slow
  // run can't split them.
  server_->SetClock(std::chrono::system_clock::from_time_t(1800000000));
  std::string path = Path("/api/v1/user/{id}/gift/2003");
  auto sent = Post(path, {{"giftType", "FR"}, {"invitees", Neighbour()}});
  ASSERT_TRUE(sent && sent->status == 200);
  auto today = game::model::FromJsonStrict<game::model::JsonStringDataListResponse>(sent->body);
  // The answer lists the friends who have been sent a gift today, here just the neighbour.
  EXPECT_EQ(*today->data, std::vector<std::string>{Neighbour()});
  // Sent again the same day: no second gift.
  ASSERT_EQ(Post(path, {{"giftType", "FR"}, {"invitees", Neighbour()}})->status, 200);
  // The repeated send also answered 200, so the status can't show whether a second gift was made.
  // The neighbour's pending gifts are counted in the world instead.
  auto gifts = server_->WithWorld(
      [&](World& world) { return world.FindUser(kNeighbour)->ReceivedGifts->size(); });
  EXPECT_EQ(gifts, 1u);
  EXPECT_EQ(Post(path, {{"giftType", "XX"}, {"invitees", Neighbour()}})->status, 400);

  // The neighbour accepts it.
  std::string token = server_->IssueSocialToken(kNeighbour);
  // The neighbour comes from the seed and not from CreateGuest, so their credentials are put
  // together here around a freshly issued token.
  Server::Credentials neighbour{kNeighbour, token, "", ""};
  // The inventory returns null for an item the neighbour has never held, which counts as 0.
  // Accepting then has to give 1; with 3 in stock it would have to give 4.
  int32_t before = server_->WithWorld([&](World& world) {
    const int32_t* count = world.FindUser(kNeighbour)->Stockroom->Inventory->get(2003);
    return count ? *count : 0;
  });
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/gifts", neighbour), {{"action", "accept"}})->status, 200);
  auto user = ReadUser(neighbour);
  EXPECT_TRUE(user->ReceivedGifts->empty());
  EXPECT_EQ(*user->Stockroom->Inventory->get(2003), before + 1);
  // Accepting emptied the list, so no waiting gift can match this id.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/gifts/12345", neighbour), {{"action", "ignore"}})->status,
            400);
}

TEST_F(SocialTest, NeighbourRequestsAreAcceptedAndDeletedOnBothSides) {
  auto other = server_->CreateGuest();
  // The request is placed straight into the guest's friends, as if the other player had sent it.
  // The other player has no entry for the guest until the request is accepted.
  server_->WithWorld([&](World& world) {
    auto request = std::make_shared<game::model::JsonFriend>();
    request->id = std::to_string(other.user_id);
    request->type = "Request";
    world.FindUser(guest_.user_id)->friends->push_back(request);
  });
  std::string path = Path("/api/v1/user/{id}/relations/" + std::to_string(other.user_id));
  ASSERT_EQ(Post(path, {{"action", "accept"}})->status, 200);
  auto relations = game::model::FromJsonStrict<game::model::JsonFriendData>(
      Get(Path("/api/v1/user/{id}/relations", other))->body);
  // Accepting must write to both users. The other player's list is read with their own credentials
  // and must now hold the guest as a full neighbour.
  EXPECT_TRUE(std::any_of(relations->data->begin(), relations->data->end(), [&](const auto& r) {
    return r->id == std::to_string(guest_.user_id) && r->type == "Neighbor";
  }));
  ASSERT_EQ(Post(path, {{"action", "delete"}})->status, 200);
  EXPECT_EQ(Post(path, {{"action", "delete"}})->status, 400);  // gone
  // Both are new guests with equal lists to begin with. If the deletion had reached just one side,
  // the counts would differ by one.
  EXPECT_EQ(ReadUser(other)->friends->size(), ReadUser()->friends->size());
}

TEST_F(SocialTest, GraphStandInAnswersForItsOwnTokensOnly) {
  std::string token = server_->IssueSocialToken(kNeighbour);
  // These routes take the token as access_token, where the game's own routes use api_token.
  auto friends = Get("/v15.0/me/friends?fields=id,name&access_token=" + token);
  ASSERT_TRUE(friends && friends->status == 200);
  auto list = game::model::FromJsonStrict<game::model::FbUserFriendsData>(friends->body);
  EXPECT_EQ(list->data->size(), 4u);  // the other seeded neighbours
  auto me = Get("/v15.0/me?fields=name&access_token=" + token);
  ASSERT_TRUE(me && me->status == 200);
  // The path says "me", so the user can come from nothing but the token.
  EXPECT_EQ(game::model::FbUser::CreateFromJson(me->body)->id, kNeighbour);
  auto picture = Get("/v15.0/" + Neighbour() + "/picture?type=normal&access_token=" + token);
  ASSERT_TRUE(picture && picture->status == 200);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips the
  // first byte.
  EXPECT_EQ(picture->body.substr(1, 3), "PNG");
  EXPECT_EQ(Get("/v15.0/me/friends?access_token=forged")->status, 401);
  // A game token is a token of the same world, so it reads too; nothing else does.
  EXPECT_EQ(Get("/v15.0/me/friends")->status, 401);
}

TEST_F(SocialTest, ClosetGiftsAndFriendLookUps) {
  const int32_t item = 1040;  // nobody owns it yet
  // The item is put into the closet directly, since the guest must own it before giving it away.
  server_->WithWorld(
      [&](World& world) { world.FindUser(guest_.user_id)->Wardrobe->Closet->push_back(item); });
  std::string give = Path("/api/v1/user/{id}/friend/" + Neighbour() +
                          "/giveItemFromCloset?itemId=" + std::to_string(item));
  auto given = client_->Post(give.c_str(), "", "");
  ASSERT_TRUE(given && given->status == 200);
  auto closet = game::model::FromJsonStrict<game::model::JsonIntDataListResponse>(given->body);
  // The answer is the giver's closet after the gift, so the item must be missing from it.
  EXPECT_EQ(std::find(closet->data->begin(), closet->data->end(), item), closet->data->end());
  EXPECT_EQ(client_->Post(give.c_str(), "", "")->status, 400);  // not in the closet any more

  // Nobody else held the item before, so the neighbour can appear among its owners only if the
  // gift arrived in their closet.
  auto owners = Get(Path("/api/v1/user/{id}/findfriendswithitem?itemId=" + std::to_string(item)));
  ASSERT_TRUE(owners && owners->status == 200);
  auto ids = game::model::FromJsonStrict<game::model::JsonStringDataListResponse>(owners->body);
  EXPECT_NE(std::find(ids->data->begin(), ids->data->end(), Neighbour()), ids->data->end());

  ASSERT_EQ(Post(Path("/api/v1/facebook/{id}/apprequest"),
                 {{"data", "{}"}, {"message", "come"}, {"ids", Neighbour()}})
                ->status,
            200);
  // The server keeps the requests it was asked to send, which lets the test check the recipient
  // without anything being delivered.
  ASSERT_EQ(server_->AppRequests().size(), 1u);
  EXPECT_EQ(server_->AppRequests()[0].ids, Neighbour());
}

TEST_F(SocialTest, PhotosMustBePng) {
  // The photo is the eight-byte PNG signature followed by filler, not a picture that could be
  // decoded. Its acceptance shows that an upload needs the signature but not valid image data
  // after it.
  httplib::MultipartFormDataItems png = {
      {"photo", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "photo.png", "image/png"},
      {"type", "my_closet_view", "", ""}};
  auto uploaded = client_->Post(Path("/api/v1/user/{id}/photo").c_str(), png);
  ASSERT_TRUE(uploaded && uploaded->status == 200);
  auto photo = game::model::FromJsonStrict<game::model::JsonPhotoIdResponse>(uploaded->body);
  EXPECT_GT(photo->photoId, 0);
  httplib::MultipartFormDataItems text = {{"photo", "hello", "photo.png", "image/png"}};
  EXPECT_EQ(client_->Post(Path("/api/v1/user/{id}/photo").c_str(), text)->status, 400);
}

TEST_F(SocialTest, LookBooksTakeOneLookPerFriendPerDay) {
  // Both looks must fall on the same day for the second one to be refused.
  server_->SetClock(std::chrono::system_clock::from_time_t(1800000000));
  std::string avatar = R"({"Items":[1001,1002],"KittyItems":[],"PuppyItems":[],"Makeup":{}})";
  std::string book = "/api/v2/user/" + Neighbour() + "/lookbook";
  // The neighbour's book may already hold seeded looks, so the later count is compared with this
  // one.
  size_t seeded = game::model::FromJsonStrict<game::model::JsonLookBookData>(Get(Path(book))->body)
                      ->data->size();
  auto saved = Post(Path(book), {{"avatar", avatar}});
  ASSERT_TRUE(saved && saved->status == 200);
  auto data = game::model::FromJson<game::model::JsonLookBookData>(saved->body);
  ASSERT_FALSE(data->data->empty());
  // The new look comes first in the answer. In it, userId is the owner of the book and otherUserId
  // the player who made the look.
  auto look = (*data->data)[0];
  EXPECT_EQ(look->userId, Neighbour());
  EXPECT_EQ(look->otherUserId, std::to_string(guest_.user_id));
  EXPECT_EQ(Post(Path(book), {{"avatar", avatar}})->status, 400);
  auto recipients = game::model::FromJsonStrict<game::model::JsonStringDataListResponse>(
      Get(Path("/api/v2/user/{id}/lookbookrecipients"))->body);
  // Lists the friends the guest has already given a look today, which must agree with the refusal
  // just above.
  EXPECT_EQ(*recipients->data, std::vector<std::string>{Neighbour()});

  auto entries = game::model::FromJsonStrict<game::model::JsonLookBookData>(Get(Path(book))->body);
  // One more than before, although two looks were posted: the refused one was not stored.
  ASSERT_EQ(entries->data->size(), seeded + 1);
  auto avatar_of = Get(Path("/api/v1/user/" + Neighbour() + "/avatar"));
  ASSERT_TRUE(avatar_of && avatar_of->status == 200);
  EXPECT_FALSE(game::model::FromJson<game::model::User>(avatar_of->body)->Avatar->Items->empty());

  // Only the book's owner deletes from it.
  std::string entry =
      "/api/v2/user/" + Neighbour() + "/lookbook/" + std::to_string(look->lookBookId);
  // The guest made this look, but that gives no right to delete it from another user's book.
  EXPECT_EQ(client_->Delete(Path(entry).c_str())->status, 401);
  std::string token = server_->IssueSocialToken(kNeighbour);
  // The token is appended by hand because Path would add the guest's.
  EXPECT_EQ(client_->Delete((entry + "?api_token=" + token).c_str())->status, 200);
}

}  // namespace
}  // namespace server::testing
