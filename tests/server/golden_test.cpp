// Each route's answer against the keys and shapes the client reads, written out here by hand (not
// by the client's writer), so that a wire name renamed on one side fails here.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "server/lib/routes.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// A shape is JSON written by hand: an object names the members that must be there (extra ones are
// allowed), a list of one element gives every element's shape, and a text names a type: "int"
// (32-bit), "int64", "number", "string", "bool", "object", "list" or "any".
enum class Names { kExact, kAnyCase };  // the strict reader, the general reader

// Walks the shape and not the answer, so members the shape does not name go unnoticed. The path
// grows with each level, as in "Game.wheel" or "Relations.data[0].id", and tells in a failure
// message which member was wrong.
void ExpectShape(const rapidjson::Value& value, const rapidjson::Value& shape, Names names,
                 const std::string& path) {
  if (shape.IsString()) {
    std::string type = shape.GetString();
    // An "int" must fit in 32 bits: 3000000000 fails it but passes "int64", and a small number
    // passes both. A type name that is not in this list matches nothing, so a typing error in a
    // shape fails instead of passing unseen.
    bool ok = type == "any" || (type == "int" && value.IsInt()) ||
              (type == "int64" && value.IsInt64()) || (type == "number" && value.IsNumber()) ||
              (type == "string" && value.IsString()) || (type == "bool" && value.IsBool()) ||
              (type == "object" && value.IsObject()) || (type == "list" && value.IsArray());
    EXPECT_TRUE(ok) << path << " should be " << type;
    return;
  }
  // The shape's only element is applied to each element of the answer. An empty list passes, since
  // there is nothing to compare; a test that needs elements has to seed them first.
  if (shape.IsArray()) {
    // A failed ASSERT returns from this call only, so the caller goes on with the next member. It
    // can be used here because the function returns void.
    ASSERT_TRUE(value.IsArray()) << path << " should be a list";
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      ExpectShape(value[i], shape[0], names, path + "[" + std::to_string(i) + "]");
    }
    return;
  }
  ASSERT_TRUE(value.IsObject()) << path << " should be an object";
  for (const auto& expected : shape.GetObject()) {
    std::string name = expected.name.GetString();
    // Compares one member name of the answer with the expected one. In the any-case mode "userId"
    // and "UserId" are the same; in the exact mode they are not, as the strict reader would see
    // it.
    auto same = [&](const auto& member) {
      std::string have = member.name.GetString();
      if (names == Names::kExact) return have == name;
      // With both ends given, std::equal is false for names of different length, so a name does
      // not match a longer one that merely begins with it.
      return std::equal(have.begin(), have.end(), name.begin(), name.end(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char can have outside ASCII; the
        // cast to unsigned char prevents that.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
    };
    auto found = std::find_if(value.MemberBegin(), value.MemberEnd(), same);
    if (found == value.MemberEnd()) {
      // Records the failure and goes on, so that one run lists the missing members of an object
      // together. There is no value to descend into, hence the continue.
      ADD_FAILURE() << path << " lacks " << name;
      continue;
    }
    ExpectShape(found->value, expected.value, names, path + "." + name);
  }
}

// Parses both texts and hands them to the recursive overload, with the route's name as the start
// of the path.
void ExpectShape(const std::string& answer, const std::string& shape_text, Names names,
                 const std::string& what) {
  rapidjson::Document document, shape;
  document.Parse(answer.c_str(), answer.size());
  shape.Parse(shape_text.c_str(), shape_text.size());
  // The shape is checked before the answer, so that a slip in the handwritten JSON is reported as
  // such and not blamed on the server. The asserts also keep the comparison from running on a
  // document that did not parse.
  ASSERT_FALSE(shape.HasParseError()) << "the expected shape of " << what;
  ASSERT_FALSE(document.HasParseError()) << what << " is not JSON: " << answer.substr(0, 200);
  ExpectShape(document, shape, names, what);
}

// The counters of a change answer.
const std::string kStats =
    R"({"Credit":"int","Coins":"int64","CoinBalance":"int64","Spins":"int","Tokens":"int",
        "Energy":"int","Experience":"int","DeliverySlots":"int","SpecialUnlocks":"int",
        "PremiumUnlocks":"int","RegularUnlocks":"int","TutorialStep":"int",
        "MobileTutorialStep":"int","FiveDayRewardsTier":"int"})";
// Built from kStats when the program starts. Constants in one source file are initialised from top
// to bottom, so kStats has to stay above kChange and kUser, and kAvatar above kUser.
const std::string kChange = R"({"ChangeItems":)" + kStats + R"(,"SoldItems":["int64"]})";
const std::string kAvatar = R"({"Items":["int"],"Makeup":"object"})";
const std::string kUser = R"({"Info":{"user_id":"int64","user_name":"string"},"Stats":)" + kStats +
                          R"(,"Avatar":)" + kAvatar +
                          R"(,"Wardrobe":"object","Stockroom":"object","Floors":"int",
                              "IsVip":"bool","FiveDayGiftsData":"object"})";
const std::string kStore = R"({"Identifiers":"object","Positions":"object","Goods":"object",
                              "Merchandise":"object"})";
// The ids in these lists travel as text, so a list of numbers fails the shape.
const std::string kStringList = R"({"success":"bool","data":["string"]})";
const std::string kShow = R"({"Id":"int","Name":"string","Status":"string","Participants":[
                             {"Id":"int64","UserId":"int64","Avatar":"object","Votes":"int"}]})";

// Holds the expected answers as groups of cases. A group function prepares the world it needs and
// returns its list; Check sends the requests and compares the answers, and the last test of the
// fixture uses the same lists to find routes without a case.
class GoldenTest : public ServerTest {
 protected:
  // The base fixture has to run first, since it provides the server and the guest changed here.
  // The balances are large so that the purchases in the groups are not refused for lack of money:
  // Check accepts nothing but status 200.
  void SetUp() override {
    ServerTest::SetUp();
    server_->WithWorld([&](World& world) {
      model::User& user = *world.FindUser(guest_.user_id);
      user.Stats->Credit = 500;
      user.Stats->Coins = 500000;
      user.Stats->Spins = 5;
      user.Stats->Tokens = 50;
      user.Stats->Energy = 100;
      user.FreeDailySpins = true;
    });
  }
  // Gives 0 when the show is not there, has no participant list or has an empty one. The callers
  // put the result into a path or compare it with entry ids, so a 0 means the request names no
  // seeded entry.
  int64_t FirstEntry(int32_t show) {
    return server_->WithWorld([&](World& world) {
      auto* found = world.FindShow(show);
      return found && found->Participants && !found->Participants->empty()
                 ? (*found->Participants)[0]->Id
                 : int64_t{0};
    });
  }
  // One request and what its answer must look like. The last two members have defaults, so a case
  // can stop after its shape; one that sends files must spell out the content type as well,
  // because the values are given in order.
  struct Case {
    const char* route;  // the route the answer comes from; for a batch, its sub-request's
    const char* method;
    std::string path;
    httplib::Params form;
    Names names;
    std::string shape;  // empty: not JSON, then `content_type` is checked
    std::string content_type = "application/json";
    httplib::MultipartFormDataItems files = {};  // sent as a multipart form when given
  };
  using Cases = std::vector<Case>;

  void Check(const Case& c) {
    SCOPED_TRACE(c.route);
    std::string method = c.method;
    // The form is used only in the last branch. A GET or DELETE ignores it, and so does a case
    // with files, whose fields have to be listed among the multipart items.
    httplib::Result result = method == "GET"      ? Get(c.path)
                             : method == "DELETE" ? client_->Delete(c.path.c_str())
                             : !c.files.empty()   ? client_->Post(c.path.c_str(), c.files)
                                                  : Post(c.path, c.form);
    // False when no response arrived, so it has to come before the first look at the status.
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body.substr(0, 300);
    // The whole header value is compared, so an added charset would fail too.
    EXPECT_EQ(result->get_header_value("Content-Type"), c.content_type);
    // Without a shape the answer is not JSON, such as a picture, and only has to have a body.
    if (c.shape.empty()) {
      EXPECT_FALSE(result->body.empty());
      return;
    }
    ExpectShape(result->body, c.shape, c.names, c.route);
  }
  // Sends the cases in list order to one server, so a case sees what the earlier ones changed.
  // Several groups depend on this; keep the order when adding to them.
  void Check(const Cases& cases) {
    for (const Case& c : cases) Check(c);
  }

  // A clothing item that neither the player nor the first neighbour owns, other than `but`.
  int32_t UnownedClothing(int32_t but = 0) {
    // Gives the first match in the catalogue, or 0 if there is none. Passing an earlier result as
    // `but` yields a second, different item.
    return server_->WithWorld([&](World& world) {
      const auto& mine = *world.FindUser(guest_.user_id)->Wardrobe->Closet;
      const auto& theirs = *world.FindUser(kNeighbour)->Wardrobe->Closet;
      // Both closets are searched because the item is to be bought by the player out of a look or
      // a show entry, and must not be owned already.
      for (const auto& [id, item] : world.state().items) {
        if (item.kind == ItemInfo::Kind::kClothing && item.id != but &&
            std::find(mine.begin(), mine.end(), item.id) == mine.end() &&
            std::find(theirs.begin(), theirs.end(), item.id) == theirs.end()) {
          return item.id;
        }
      }
      return 0;
    });
  }
  // A batch of one purchase and the buyer's closet, as the buy buttons send it.
  std::string BuyBatch(const std::string& buy_url) const {
    // The purchase url has to contain a "?" already, since the token is appended with "&". The
    // request ids "BuyItem" and "User" become the member names of the batch answer, so the
    // expected shapes must use the same two.
    const std::string id = std::to_string(guest_.user_id);
    return R"([{"method":"POST","relative_url":")" + buy_url + "&api_token=" + guest_.token +
           R"(","request_id":"BuyItem"},{"method":"GET","relative_url":"api/v1/user/)" + id +
           "?fields=closet&api_token=" + guest_.token + R"(","request_id":"User"}])";
  }

  // The neighbour whose store, closet and look book the cases use. Some groups write the same
  // number as text in their paths, so a change here has to be made there as well; kNeighbour + 1
  // and kNeighbour + 4 stand for further users.
  static constexpr int64_t kNeighbour = 100000000001LL;

  // Each group has a test of its own near the end. A new one also has to be added to the list in
  // EveryRouteHasAGoldenAnswer, or its routes do not count as covered.
  Cases AccountAndPlayerReads();
  Cases StoreFloorAndEconomy();
  Cases SideGamesAndCloset();
  Cases ShowsGiftsAndLookBooks();
  Cases ConfigurationClearanceSubscriptionsAndTheStartUpBatch();
  Cases ToolMallsClosetShowsAndClearanceHelp();
  Cases PhotoUpload();
  Cases BodiesTheClientDoesNotRead();
  Cases StoreChangesAndPurchases();
  Cases ClosetChangesAndTheItemTool();
  Cases PrizesGiftsRelationsAndLooks();
  Cases SocialNetwork();
};

GoldenTest::Cases GoldenTest::AccountAndPlayerReads() {
  // The whole list is built before the first request goes out, so a case cannot use an earlier
  // answer. That is why the login takes the fixture's guest and not the account registered one
  // case before.
  return {
      {"GuestRegister",
       "POST",
       "/api/v1/mobile/user/register?buildVersion=1",
       {{"", ""}},
       Names::kAnyCase,
       R"({"Email":"string","Password":"string"})"},
      {"GuestLogin",
       "POST",
       "/api/v1/mobile/user/login?buildVersion=1",
       {{"email", guest_.email}, {"password", guest_.password}},
       Names::kAnyCase,
       R"({"UserId":"int64","Token":"string"})"},
      {"User",
       "GET",
       Path("/api/v1/user/{id}?fields=stockroom,closet"),
       {},
       Names::kAnyCase,
       kUser},
      {"Neighbor",
       "GET",
       Path("/api/v1/neighbor/100000000001"),
       {},
       Names::kAnyCase,
       R"({"Info":{"user_id":"int64","user_name":"string"},"Avatar":)" + kAvatar +
           R"(,"Floors":"int"})"},
      {"Store",
       "GET",
       Path("/api/v1/user/{id}/store/100000000001/floor/1"),
       {},
       Names::kAnyCase,
       kStore},
      {"Relations",
       "GET",
       Path("/api/v1/user/{id}/relations"),
       {},
       Names::kExact,
       R"({"data":[{"id":"string","name":"string","type":"string","IsNew":"bool"}]})"},
      {"UserProgress",
       "POST",
       Path("/api/v1/user/{id}/progress"),
       {{"", ""}},
       Names::kAnyCase,
       kChange},
      {"UserPrepareRequestedData",
       "POST",
       Path("/api/v1/user/{id}/preparerequesteddata"),
       {{"type", "json"}},
       Names::kExact,
       R"({"success":"bool","type":"string","dataUrl":"string"})"},
      {"UserRequestDeletion",
       "POST",
       Path("/api/v1/user/{id}/requestdeletion"),
       {{"", ""}},
       Names::kExact,
       R"({"success":"bool","deletionStatusUrl":"string"})"},
  };
}

GoldenTest::Cases GoldenTest::StoreFloorAndEconomy() {
  auto user = ReadUser();
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded with
  // EXPECT and an empty list is returned. The test still fails, but without reading the first
  // element of an empty storage.
  EXPECT_TRUE(user && !user->Stockroom->Storage->empty());
  if (!user || user->Stockroom->Storage->empty()) return {};
  // A piece of furniture from the player's own storage, so that the first case has something to
  // place on the floor.
  std::string shelf = std::to_string(user->Stockroom->Storage->begin()->first);
  return {
      {"StoreFurniture",
       "POST",
       Path("/api/v1/user/{id}/floor/1"),
       {{"itemId", shelf}, {"gridX", "9"}, {"gridY", "9"}, {"action", "add"}},
       Names::kAnyCase,
       R"({"Identifier":"int"})"},
      {"UserCoinBalance",
       "POST",
       Path("/api/v1/user/{id}/coinbalance"),
       {{"", ""}},
       Names::kAnyCase,
       kChange},
      {"UserClaimFiveDayRewards",
       "POST",
       Path("/api/v1/user/{id}/claimfivedayrewards"),
       {{"day", "1"}},
       Names::kAnyCase,
       kChange},
      {"UserFloorUnlock",
       "POST",
       Path("/api/v1/user/{id}/floorunlock"),
       {{"", ""}},
       Names::kAnyCase,
       R"({"ChangeItems":)" + kStats + R"(,"SoldItems":["int64"],"Floors":"int"})"},
      {"AdmobAdsReward",
       "POST",
       "/api/v1/app/admobads?buildVersion=1&api_token=" + guest_.token,
       {{"puid", std::to_string(guest_.user_id) + "&guest-spins"}, {"pc", "spins"}},
       Names::kAnyCase,
       kChange},
  };
}

GoldenTest::Cases GoldenTest::SideGamesAndCloset() {
  const std::string mall = "1";
  // The order matters for the last two cases: collection 1 must be unlocked before its piece 2001
  // can be ordered, as an order from a locked collection is answered with 400. The wheel's shape
  // names only Choice, Type and Mojo, because the draw decides which sector comes up and the shape
  // has to fit each of them.
  return {
      {"UserSpinWheel",
       "POST",
       Path("/api/v1/user/{id}/spinwheel"),
       {{"", ""}},
       Names::kAnyCase,
       R"({"ChangeItems":)" + kStats +
           R"(,"Reward":{"Choice":"int","Type":"string","Mojo":"number"}})"},
      {"UserPullSlotMachine",
       "POST",
       Path("/api/v1/user/{id}/store/" + mall + "/pullslots"),
       {{"", ""}},
       Names::kAnyCase,
       R"({"ChangeItems":)" + kStats +
           R"(,"RewardType":"int","TokensRewarded":"int","ItemsRewarded":["int"]})"},
      {"UserMysteryBox",
       "GET",
       Path("/api/v1/user/{id}/mysterybox"),
       {},
       Names::kAnyCase,
       R"({"Boxes":[{"Type":"string","Value":"string","Found":"bool"}],"Avatar":)" + kAvatar + "}"},
      {"UserGuessMysteryBox",
       "POST",
       Path("/api/v1/user/{id}/mysterybox"),
       {{"", ""}},
       Names::kAnyCase,
       R"({"ChangeItems":)" + kStats + R"(,"Boxes":[{"Type":"string","Found":"bool"}]})"},
      {"CollectionPurchase",
       "POST",
       Path("/api/v1/user/{id}/collection/1"),
       {{"", ""}},
       Names::kAnyCase,
       kChange},
      {"UserStockroom",
       "POST",
       Path("/api/v1/user/{id}/stockroom"),
       {{"collectionId", "1"}, {"items", "2001"}, {"quantity", "2"}, {"instantly", "1"}},
       Names::kExact,
       R"({"success":"bool","credit":"int","coins":"int","experience":"int",
           "addedDeliveries":[{"itemId":"int","quantity":"int","deliveryTime":"int64"}],
           "addedStoreGoods":[{"itemId":"int","quantity":"int"}]})"},
  };
}

GoldenTest::Cases GoldenTest::ShowsGiftsAndLookBooks() {
  const std::string neighbour = "100000000001";
  // Writing cases come before the reads of the same data: the gift of 2003 is sent before the
  // friends who received it are asked for, and the look is posted before the look book is listed.
  // "list" checks only that the member is a list and says nothing about its elements.
  return {
      {"GetFashionShows",
       "GET",
       Path("/api/v1/fashionshows"),
       {},
       Names::kAnyCase,
       R"({"Popular":[)" + kShow + R"(],"Latest":[)" + kShow + R"(],"Neighbor":"list",
           "User":"list"})"},
      {"GetFashionShow", "GET", Path("/api/v1/fashionshow/2"), {}, Names::kAnyCase, kShow},
      {"PostFashionShowJoin",
       "POST",
       Path("/api/v1/fashionshow"),
       {{"avatar", R"({"Items":[],"Makeup":{}})"}},
       Names::kAnyCase,
       kShow},
      {"UserFreeGift",
       "POST",
       Path("/api/v1/user/{id}/gift/2003"),
       {{"giftType", "FR"}, {"invitees", neighbour}},
       Names::kExact,
       kStringList},
      {"FriendsReceivedFreeGift",
       "GET",
       Path("/api/v1/user/{id}/gift/2003/friends"),
       {},
       Names::kExact,
       kStringList},
      {"UsersAvatar",
       "GET",
       Path("/api/v1/user/" + neighbour + "/avatar"),
       {},
       Names::kAnyCase,
       R"({"Avatar":)" + kAvatar + "}"},
      {"PostLookBook",
       "POST",
       Path("/api/v2/user/" + neighbour + "/lookbook"),
       {{"avatar", R"({"Items":[],"Makeup":{}})"}, {"message", "hi"}},
       Names::kAnyCase,
       R"({"data":[{"lookBookId":"int64","userId":"string","otherUserId":"string",
           "message":"string","createDate":"int64","avatar":"object"}]})"},
      {"UserLookBookEntries",
       "GET",
       Path("/api/v2/user/" + neighbour + "/lookbook"),
       {},
       Names::kAnyCase,
       R"({"data":"list"})"},
      {"GetLookBookRecipients",
       "GET",
       Path("/api/v2/user/{id}/lookbookrecipients"),
       {},
       Names::kExact,
       kStringList},
  };
}

GoldenTest::Cases GoldenTest::ConfigurationClearanceSubscriptionsAndTheStartUpBatch() {
  const std::string id = std::to_string(guest_.user_id);
  const std::string v = "buildVersion=1";
  // Four reads in one post, each with a url without a leading slash and a request id that names
  // its part of the answer. The user's id stands twice in the store url, first as the visitor and
  // then as the owner.
  const std::string batch =
      R"([{"method":"GET","relative_url":"api/v2/app/android?)" + v +
      R"(","request_id":"game"},{"method":"GET","relative_url":"api/v1/user/)" + id + "?" + v +
      R"(","request_id":"user"},{"method":"GET","relative_url":"api/v1/user/)" + id + "/store/" +
      id + "/floor/1?" + v +
      R"(","request_id":"store"},{"method":"GET","relative_url":"api/v1/user/)" + id +
      "/relations?" + v + R"(","request_id":"relations"}])";
  // The batch is sent with "encoded" set to true and its parts are expected as strings, that is,
  // JSON inside text. The purchase batches in other groups leave the field out and expect objects.
  // The vote needs an entry in show 2, which FirstEntry looks up while the list is built.
  return {
      {"Game",
       "GET",
       "/api/v2/app/android?buildVersion=1",
       {},
       Names::kExact,
       R"({"v2CatalogPath":"string","deliveryTimes":[{"quantity":"int","time":"int"}],
           "currentGifts":["int"],"returnGifts":["int"],"fiveDayRewards":[{"type":"string",
           "value":"int"}],"wheel":"object","makeup":[{"key":"string","value":["string"]}],
           "slotMachineMallId":"int64"})"},
      {"Batch",
       "POST",
       Path("/api/v1"),
       {{"batch", batch}, {"encoded", "true"}},
       Names::kExact,
       R"({"game":"string","user":"string","store":"string","relations":"string"})"},
      {"PostFashionShowVote",
       "POST",
       Path("/api/v1/fashionshow/2/entry/" + std::to_string(FirstEntry(2)) + "/vote"),
       {},
       Names::kExact,
       R"({"success":"bool","energy":"int","experience":"int"})"},
      {"GetFashionShowInvites",
       "GET",
       Path("/api/v1/fashionshow/2/invites"),
       {},
       Names::kExact,
       kStringList},
      {"UserFriendsWithItem",
       "GET",
       Path("/api/v1/user/{id}/findfriendswithitem?itemId=1001"),
       {},
       Names::kExact,
       kStringList},
      {"UserClearance",
       "GET",
       Path("/api/v2/user/{id}/clearance"),
       {},
       Names::kExact,
       R"({"success":"bool","clearanceItems":[{"itemId":"int","friendsNeeded":"int",
           "friendsHelping":"int","helperIds":["string"],"endDate":"int64",
           "clearanceType":"int"}]})"},
      {"UserSubscriptions",
       "GET",
       Path("/api/v2/user/{id}/subscriptions"),
       {},
       Names::kExact,
       R"({"isVip":"bool"})"},
  };
}

GoldenTest::Cases GoldenTest::ToolMallsClosetShowsAndClearanceHelp() {
  const std::string neighbour = "100000000001";
  // A piece of clothing the player owns and the neighbour does not.
  const std::string owned = std::to_string(server_->WithWorld([&](World& world) {
    // Looks for the first clothing item missing from the neighbour's closet and puts it into the
    // player's, so that the player has something to give which the neighbour can still receive.
    const auto& theirs = *world.FindUser(100000000001LL)->Wardrobe->Closet;
    for (const auto& [id, item] : world.state().items) {
      if (item.kind != ItemInfo::Kind::kClothing ||
          std::find(theirs.begin(), theirs.end(), id) != theirs.end()) {
        continue;
      }
      world.FindUser(guest_.user_id)->Wardrobe->Closet->push_back(item.id);
      return item.id;
    }
    // Reached only if the neighbour owns every clothing item; the cases would then ask for item 0.
    return 0;
  }));
  return {
      {"PendingMalls",
       "GET",
       "/api/v1/tool/pendingmalls",
       {},
       Names::kExact,
       R"({"ios":[{"id":"int64","asset":"string"}],"android":[{"id":"int64","asset":"string"}],
           "webgl":[{"id":"int64","asset":"string"}]})"},
      {"ItemWithAssets",
       "GET",
       "/api/v2/item/1001?accessToken=" + std::string(kToolToken),
       {},
       Names::kExact,
       R"({"item_id":"int","type_cd":"int","category_id":"int","item_name":"string",
           "status":"int","assets":[{"item_asset_id":"int","item_id":"int",
           "asset_piece_id":"int","x_pos":"number","y_pos":"number"}]})"},
      {"SlotMachine",
       "GET",
       Path("/api/v1/user/{id}/store/1/fashionmatch"),
       {},
       Names::kAnyCase,
       R"({"RewardItems":["int"],"TokensCost":"int"})"},
      {"GiveItemFromCloset",
       "POST",
       Path("/api/v1/user/{id}/friend/" + neighbour + "/giveItemFromCloset?itemId=" + owned),
       {},
       Names::kExact,
       R"({"success":"bool","data":["int"]})"},
      {"CurrentFashionShow", "GET", Path("/api/v1/fashionshow"), {}, Names::kAnyCase, kShow},
      // A bought item's part is empty, or the error record of a refusal.
      {"StoreBuyItem",
       "POST",
       Path("/api/v1"),
       {{"batch", R"([{"method":"POST","relative_url":"api/v1/user/)" +
                      std::to_string(guest_.user_id) + "/store/1/item/" + owned +
                      "?api_token=" + guest_.token + R"(","request_id":"BuyItem"},
                    {"method":"GET","relative_url":"api/v1/user/)" +
                      std::to_string(guest_.user_id) + "?fields=closet&api_token=" + guest_.token +
                      R"(","request_id":"User"}])"}},
       Names::kAnyCase,
       R"({"BuyItem":"object","User":)" + kUser + "}"},
      {"PostClearanceHelp",
       "POST",
       Path("/api/v2/user/" + neighbour + "/clearance/0/item/1001"),
       {},
       Names::kAnyCase,
       R"({"success":"bool","helperNumber":"int","errorMessageCode":"int","message":"string"})"},
  };
}

// Having files makes Check send a multipart form, in which "type" is an ordinary field without a
// file name. The photo is the eight-byte PNG signature followed by a few letters, so the route has
// to accept it without a complete image. The content type is written out only because the files
// come after it in Case.
GoldenTest::Cases GoldenTest::PhotoUpload() {
  // The client decodes any answer below 400; the stand-in answers 200.
  return {{"UserPhoto",
           "POST",
           Path("/api/v1/user/{id}/photo"),
           {},
           Names::kExact,
           R"({"success":"bool","photoId":"int","shareURL":"string"})",
           "application/json",
           {{"photo", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "photo.png", "image/png"},
            {"type", "my_closet_view", "", ""}}}};
}

// Answers whose body the client never reads (status 200 alone counts): an object, the stand-in's
// own choice of members, and the privacy pages the settings open in the browser.
GoldenTest::Cases GoldenTest::BodiesTheClientDoesNotRead() {
  // Keys of 32 equal characters, put straight into the player's state. The urls of the two privacy
  // pages are then known while the list is built, without first asking the server to prepare an
  // export or a deletion.
  const std::string export_key(32, 'e'), deletion_key(32, 'd');
  server_->WithWorld([&](World& world) {
    PlayerState& player = world.Player(guest_.user_id);
    player.export_type = "json";
    player.export_key = export_key;
    player.deletion_key = deletion_key;
  });
  // The shape "{}" asks for an object and names no members: any object passes, while a list, null
  // or text fails. The two privacy pages share one route name and differ in their path.
  return {
      {"Log",
       "POST",
       "/api/v1/app/log?buildVersion=1&platform=android",
       {{"message", "lost(Method: RequestUser, User: 0)"}},
       Names::kExact,
       "{}"},
      {"UserTutorial", "POST", Path("/api/v1/user/{id}/tutorial"), {{"", ""}}, Names::kExact, "{}"},
      {"UserPersonalizedAds",
       "POST",
       Path("/api/v1/user/{id}/personalizedads"),
       {{"option", "no"}},
       Names::kExact,
       "{}"},
      {"PrivacyPage",
       "GET",
       "/privacy/export/" + export_key,
       {},
       Names::kExact,
       R"({"type":"string","info":{"user_id":"int64","user_name":"string"},"stats":)" + kStats +
           "}"},
      {"PrivacyPage",
       "GET",
       "/privacy/deletion/" + deletion_key,
       {},
       Names::kExact,
       R"({"deletion":"string"})"},
      {"UserDeliveries",
       "POST",
       Path("/api/v1/user/{id}/deliveries"),
       {{"", ""}},
       Names::kExact,
       "{}"},
      {"UserDailySpins",
       "POST",
       Path("/api/v1/user/{id}/dailyspins"),
       {{"", ""}},
       Names::kExact,
       "{}"},
      {"CancelGoogleSubscription",
       "POST",
       Path("/api/v1/user/{id}/cancelgooglesubscription"),
       {},
       Names::kExact,
       "{}"},
  };
}

GoldenTest::Cases GoldenTest::StoreChangesAndPurchases() {
  // A shelf on the floor, a good in the stockroom to put on it, and another one to restock
  // (putting a good on a shelf puts all of its stock on sale).
  struct Floor {
    // Kept as text because they go into paths and form fields. An empty shelf means that the
    // seeding below found nothing to work with.
    std::string shelf;
    std::string good;
    std::string restocked;
  };
  Floor floor = server_->WithWorld([&](World& world) {
    model::User& user = *world.FindUser(guest_.user_id);
    StoreFloorState* store = world.FindStore(guest_.user_id, 1);
    // Checked before the first elements are read below. The empty Floor returned here is caught by
    // the EXPECT after the lambda.
    if (!store || user.Stockroom->Storage->empty() || user.Stockroom->Inventory->empty()) {
      return Floor{};
    }
    // Taken from the store's own counter, which moves on, so furniture placed later does not get
    // the same identifier. The shelf needs an entry under this key both in Identifiers and in
    // Positions.
    std::string identifier = std::to_string(store->next_identifier++);
    (*store->store->Identifiers)[identifier] = user.Stockroom->Storage->begin()->first;
    (*store->store->Positions)[identifier] = std::make_shared<model::Position>();
    const int32_t good = user.Stockroom->Inventory->begin()->first;
    int32_t restocked = 0;
    // Keeps the first good that differs from the one above; the test for 0 makes later matches
    // leave it alone. It must differ because putting a good on the shelf takes its whole stock,
    // which would leave nothing to restock.
    for (const auto& [item_id, item] : world.state().items) {
      if (item.kind == ItemInfo::Kind::kGoods && item.id != good && restocked == 0) {
        restocked = item.id;
      }
    }
    (*user.Stockroom->Inventory)[restocked] += 1;
    return Floor{identifier, std::to_string(good), std::to_string(restocked)};
  });
  EXPECT_FALSE(floor.shelf.empty());
  // Used in the path and in the signed receipt, which must name the same product. The transaction
  // id "golden-1" likewise stands both in the form and in the signature.
  const std::string product = "com.brindlecove.quillora.600credit";
  const std::string id = std::to_string(guest_.user_id);
  // Two different items, because both are bought by the same player: after the first purchase the
  // item would already be in the closet for the second.
  const int32_t look_item = UnownedClothing();
  const int32_t show_item = UnownedClothing(look_item);
  const int64_t entry = FirstEntry(2);
  // A look in the neighbour's book and an entry of a show that wear what the player buys.
  const int64_t look = server_->WithWorld([&](World& world) {
    // Owned by the neighbour and written by another user, so the player buys out of a book that is
    // not their own.
    LookBookEntry added;
    added.id = world.state().next_lookbook_id++;
    added.owner = kNeighbour;
    added.author = kNeighbour + 1;
    added.avatar->Items->push_back(look_item);
    world.state().look_books.push_back(added);
    // Dresses the entry that the purchase url names. With an entry of 0 nothing would match and
    // the show item would be worn by nobody.
    for (auto& participant : *world.FindShow(2)->Participants) {
      if (participant->Id == entry) participant->Avatar->Items->push_back(show_item);
    }
    return added.id;
  });
  const std::string bought = R"({"BuyItem":"object","User":)" + kUser + "}";
  // The last two cases are posted to the batch route but carry the name of the route they buy
  // through, which is how the coverage test counts them. The purchases draw on the balances from
  // SetUp.
  return {
      {"StoreGoodOnFurniture",
       "POST",
       Path("/api/v1/user/{id}/floor/1/shelf/" + floor.shelf),
       {{"itemId", floor.good}, {"shelfIndex", "1"}, {"method", "add"}},
       Names::kExact,
       "{}"},
      {"StoreRestockGoodOnFurniture",
       "POST",
       Path("/api/v1/user/{id}/floor/1/item/" + floor.restocked + "/restock"),
       {{"quantity", "1"}},
       Names::kExact,
       "{}"},
      {"UserBuySpins",
       "POST",
       Path("/api/v1/user/{id}/spins"),
       {{"spins", "3"}},
       Names::kExact,
       "{}"},
      {"UserBuyTokens",
       "POST",
       Path("/api/v1/user/{id}/tokens"),
       {{"tokens", "50"}},
       Names::kExact,
       "{}"},
      {"UserBuyEnergy",
       "POST",
       Path("/api/v1/user/{id}/energy"),
       {{"energy", "50"}},
       Names::kExact,
       "{}"},
      {"UserPurchase",
       "POST",
       Path("/api/v1/user/{id}/iap/" + product + "/android"),
       {{"transactionId", "golden-1"},
        {"receipt", Server::SignReceipt(kReceiptKey, "golden-1", product)}},
       Names::kExact,
       "{}"},
      {"LookBookBuyItem",
       "POST",
       Path("/api/v1"),
       {{"batch", BuyBatch("api/v2/user/" + std::to_string(kNeighbour) + "/lookbook/" +
                           std::to_string(look) + "/item/" + std::to_string(look_item) +
                           "?itemRecipientId=" + id + "&buildVersion=1")}},
       Names::kAnyCase,
       bought},
      {"FashionShowBuyItem",
       "POST",
       Path("/api/v1"),
       {{"batch", BuyBatch("api/v1/user/" + id + "/fashionshow/2/entry/" + std::to_string(entry) +
                           "/item/" + std::to_string(show_item) + "?buildVersion=1")}},
       Names::kAnyCase,
       bought},
  };
}

GoldenTest::Cases GoldenTest::ClosetChangesAndTheItemTool() {
  auto user = ReadUser();
  // Recorded as a failure and answered with an empty list, since front() and begin() below need at
  // least one element.
  EXPECT_TRUE(user && !user->Avatar->Items->empty() && !user->Stockroom->Inventory->empty());
  if (!user || user->Avatar->Items->empty() || user->Stockroom->Inventory->empty()) return {};
  // Joins the outfit the player is wearing already, for example "1001,1002", so that saving it
  // again is not refused for an item the player may not wear.
  std::string worn;
  for (int32_t item : *user->Avatar->Items)
    worn += (worn.empty() ? "" : ",") + std::to_string(item);
  const std::string good = std::to_string(user->Stockroom->Inventory->begin()->first);
  const std::string tool = "?accessToken=" + std::string(kToolToken);
  // Hair is bought for the first item of the outfit just read. The tool case names asset 10011 of
  // item 1001 directly, so the catalogue has to keep that pair.
  return {
      {"UserAvatar",
       "POST",
       Path("/api/v1/user/{id}/avatar"),
       {{"items", worn},
        {"puppyItems", ""},
        {"kittyItems", ""},
        {"eyeballAsset", "103"},
        {"eyeballVersion", "1"},
        {"hairAsset", "104"},
        {"hairVersion", "1"}},
       Names::kExact,
       "{}"},
      {"UserBuyHair",
       "POST",
       Path("/api/v1/user/{id}/hair"),
       {{"itemId", std::to_string(user->Avatar->Items->front())}, {"version", "2"}},
       Names::kExact,
       "{}"},
      {"UserBuyMakeup",
       "POST",
       Path("/api/v1/user/{id}/makeup"),
       {{"assetId", "101"}, {"version", "1"}},
       Names::kExact,
       "{}"},
      {"UserStockroomDeleteGood",
       "DELETE",
       Path("/api/v1/user/{id}/stockroom/" + good),
       {},
       Names::kExact,
       "{}"},
      {"UpdateItemAsset",
       "POST",
       "/api/v2/item/1001/assets/10011" + tool,
       {{"x_pos", "1.5"}, {"y_pos", "-2.25"}},
       Names::kExact,
       "{}"},
  };
}

GoldenTest::Cases GoldenTest::PrizesGiftsRelationsAndLooks() {
  // The player's entry of the finished show, a gift waiting, a neighbour and a look of its own.
  struct Seeded {
    // The ids the paths below need. An entry still 0 afterwards means that no finished show was
    // found.
    int64_t entry = 0, gift = 0, look = 0;
  };
  Seeded seeded = server_->WithWorld([&](World& world) {
    Seeded out;
    for (const auto& show : world.state().shows) {
      // If several shows were finished, the last one would set the entry, while the path below
      // names show 1. The catalogue of shows must therefore have show 1 as its finished one, with
      // at least one participant.
      if (show->Status != model::DictionaryFashionShow::StatusFinished) continue;
      auto& participant = (*show->Participants)[0];
      // Hands an existing entry over to the player, so that the prize claimed below belongs to the
      // one who asks for it.
      participant->UserId = guest_.user_id;
      out.entry = participant->Id;
    }
    model::User& user = *world.FindUser(guest_.user_id);
    auto gift = std::make_shared<model::ReceivedGift>();
    // One new id goes to both the gift and the path, and the counter moves on so that a gift sent
    // later gets another.
    gift->Id = out.gift = world.state().next_gift_id++;
    gift->SenderId = kNeighbour;
    gift->ItemId = 2003;
    user.ReceivedGifts->push_back(gift);
    auto relation = std::make_shared<model::JsonFriend>();
    // Relations hold the id as text, and the delete case below builds its path from the same
    // number.
    relation->id = std::to_string(kNeighbour + 4);
    relation->name = "Neighbour";
    relation->type = "Neighbor";
    user.friends->push_back(relation);
    LookBookEntry look;
    look.id = out.look = world.state().next_lookbook_id++;
    // The player is the owner, not the author: the delete case removes a look from the player's
    // own book.
    look.owner = guest_.user_id;
    look.author = kNeighbour;
    world.state().look_books.push_back(look);
    return out;
  });
  // The single gift is accepted before the remaining ones are ignored together. The other way
  // round, the gift might no longer be waiting when its own case runs.
  return {
      {"PostFashionShowClaimPrize",
       "POST",
       Path("/api/v1/fashionshow/1/entry/" + std::to_string(seeded.entry) + "/claimprize"),
       {},
       Names::kAnyCase,
       R"({"Rank":"int"})"},
      {"PostFashionShowInvites",
       "POST",
       Path("/api/v1/fashionshow/2/invites"),
       {{"invitees", std::to_string(kNeighbour)}},
       Names::kExact,
       "{}"},
      {"UserActionGift",
       "POST",
       Path("/api/v1/user/{id}/gifts/" + std::to_string(seeded.gift)),
       {{"action", "accept"}},
       Names::kExact,
       "{}"},
      {"UserActionGifts",
       "POST",
       Path("/api/v1/user/{id}/gifts"),
       {{"action", "ignore"}},
       Names::kExact,
       "{}"},
      {"UserActionRelations",
       "POST",
       Path("/api/v1/user/{id}/relations/" + std::to_string(kNeighbour + 4)),
       {{"action", "delete"}},
       Names::kExact,
       "{}"},
      {"DeleteLookBook",
       "DELETE",
       Path("/api/v2/user/{id}/lookbook/" + std::to_string(seeded.look)),
       {},
       Names::kExact,
       "{}"},
  };
}

// The Graph API stand-in answers as the social network would; the client reads its users with
// the strict reader.
GoldenTest::Cases GoldenTest::SocialNetwork() {
  // Issued by the server directly, so the cases need no login at the social network first.
  const std::string token = server_->IssueSocialToken(kNeighbour);
  const std::string picture =
      R"({"data":{"url":"string","width":"int","height":"int","is_silhouette":"bool"}})";
  // The id is expected as a number here, whereas the relations answer gives its ids as text.
  const std::string fb_user = R"({"id":"int64","installed":"bool","name":"string",
                                  "first_name":"string","picture":)" +
                              picture + "}";
  const std::string other = std::to_string(kNeighbour + 1);
  // Three of these go through the same route name with different paths: the friend list, a single
  // user and a picture. The picture cases have an empty shape, so only the content type and a body
  // are checked. The %7B and %7D in the first path are the braces around url in encoded form.
  return {
      {"Graph",
       "GET",
       "/v15.0/me/friends?fields=id,name,first_name,picture.type(normal)%7Burl%7D&limit=3000"
       "&access_token=" +
           token,
       {},
       Names::kExact,
       R"({"data":[)" + fb_user + "]}"},
      {"Graph",
       "GET",
       "/v15.0/" + other + "?fields=id,name,picture.type(normal)&access_token=" + token,
       {},
       Names::kExact,
       fb_user},
      {"Graph",
       "GET",
       "/v15.0/" + other + "/picture?type=normal&access_token=" + token,
       {},
       Names::kExact,
       "",
       "image/png"},
      {"GraphPicture",
       "GET",
       "/v15.0/pictures/" + other + ".png",
       {},
       Names::kExact,
       "",
       "image/png"},
      {"FacebookAppRequest",
       "POST",
       Path("/api/v1/facebook/{id}/apprequest"),
       {{"data", R"({"qlrefcat":"newlook"})"},
        {"message", "I just created a new look for you!"},
        {"ids", std::to_string(kNeighbour)}},
       Names::kExact,
       "{}"},
  };
}

// The list is built inside the test body, after SetUp, because the group functions read the guest
// and change the world.
TEST_F(GoldenTest, AccountAndPlayerReads) { Check(AccountAndPlayerReads()); }
TEST_F(GoldenTest, StoreFloorAndEconomy) { Check(StoreFloorAndEconomy()); }
TEST_F(GoldenTest, SideGamesAndCloset) { Check(SideGamesAndCloset()); }
TEST_F(GoldenTest, ShowsGiftsAndLookBooks) { Check(ShowsGiftsAndLookBooks()); }
TEST_F(GoldenTest, ConfigurationClearanceSubscriptionsAndTheStartUpBatch) {
  Check(ConfigurationClearanceSubscriptionsAndTheStartUpBatch());
}
TEST_F(GoldenTest, ToolMallsClosetShowsAndClearanceHelp) {
  Check(ToolMallsClosetShowsAndClearanceHelp());
}
TEST_F(GoldenTest, PhotoUpload) { Check(PhotoUpload()); }
TEST_F(GoldenTest, BodiesTheClientDoesNotRead) { Check(BodiesTheClientDoesNotRead()); }
TEST_F(GoldenTest, StoreChangesAndPurchases) { Check(StoreChangesAndPurchases()); }
TEST_F(GoldenTest, ClosetChangesAndTheItemTool) { Check(ClosetChangesAndTheItemTool()); }
TEST_F(GoldenTest, PrizesGiftsRelationsAndLooks) { Check(PrizesGiftsRelationsAndLooks()); }
TEST_F(GoldenTest, SocialNetwork) { Check(SocialNetwork()); }

// Every route of the table has a case above: a route added without one fails here.
TEST_F(GoldenTest, EveryRouteHasAGoldenAnswer) {
  // Holds addresses of table entries. This works because Routes() and MatchRoute refer to the same
  // table, so a route found either way has the same address.
  std::set<const Server::Route*> covered;
  // The groups are built here for their methods and paths only; no request is sent. They run one
  // after another on the same world, so a group function must cope with what the earlier ones have
  // seeded.
  for (const Cases& group :
       {AccountAndPlayerReads(), StoreFloorAndEconomy(), SideGamesAndCloset(),
        ShowsGiftsAndLookBooks(), ConfigurationClearanceSubscriptionsAndTheStartUpBatch(),
        ToolMallsClosetShowsAndClearanceHelp(), PhotoUpload(), BodiesTheClientDoesNotRead(),
        StoreChangesAndPurchases(), ClosetChangesAndTheItemTool(), PrizesGiftsRelationsAndLooks(),
        SocialNetwork()}) {
    for (const Case& c : group) {
      std::vector<std::string> segments;
      std::map<std::string, std::string> query, captures;
      ASSERT_TRUE(ParseTarget(c.path, segments, query)) << c.route;
      // Matched by method and path, as a request would be, so a case whose path leads to another
      // route than its name says is noticed below.
      const Server::Route* route = MatchRoute(c.method, segments, captures);
      ASSERT_TRUE(route) << c.route << " " << c.path;
      if (std::string(route->name) == c.route) {
        covered.insert(route);
        continue;
      }
      // A purchase inside a batch: its route is the one of that name.
      EXPECT_STREQ(route->name, "Batch") << c.route;
      // The batch path does not tell which route the purchase inside uses, so it is looked up by
      // name. A misspelt name matches nothing here, and the route it was meant for then turns up
      // as uncovered below.
      for (const auto& named : Routes()) {
        if (std::string(named.name) == c.route) covered.insert(&named);
      }
    }
  }
  // EXPECT and not ASSERT, so that one run names each route that still lacks a case.
  for (const auto& route : Routes()) {
    EXPECT_TRUE(covered.count(&route))
        << route.name << " " << route.method << " " << route.pattern << " has no golden answer";
  }
}

}  // namespace
}  // namespace server::testing
