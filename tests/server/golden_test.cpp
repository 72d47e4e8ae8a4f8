// Each route's answer against the keys and shapes the client reads, written out here by hand (not
// by the client's writer), so that a wire name renamed on one side fails here.
#include <algorithm>
#include <cctype>

#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// A shape is JSON written by hand: an object names the members that must be there (extra ones are
// allowed), a list of one element gives every element's shape, and a text names a type: "int"
// (32-bit), "int64", "number", "string", "bool", "object", "list" or "any".
enum class Names { kExact, kAnyCase };  // the strict reader, the general reader

void ExpectShape(const rapidjson::Value& value, const rapidjson::Value& shape, Names names,
                 const std::string& path) {
  if (shape.IsString()) {
    std::string type = shape.GetString();
    bool ok = type == "any" || (type == "int" && value.IsInt()) ||
              (type == "int64" && value.IsInt64()) || (type == "number" && value.IsNumber()) ||
              (type == "string" && value.IsString()) || (type == "bool" && value.IsBool()) ||
              (type == "object" && value.IsObject()) || (type == "list" && value.IsArray());
    EXPECT_TRUE(ok) << path << " should be " << type;
    return;
  }
  if (shape.IsArray()) {
    ASSERT_TRUE(value.IsArray()) << path << " should be a list";
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      ExpectShape(value[i], shape[0], names, path + "[" + std::to_string(i) + "]");
    }
    return;
  }
  ASSERT_TRUE(value.IsObject()) << path << " should be an object";
  for (const auto& expected : shape.GetObject()) {
    std::string name = expected.name.GetString();
    auto same = [&](const auto& member) {
      std::string have = member.name.GetString();
      if (names == Names::kExact) return have == name;
      return std::equal(have.begin(), have.end(), name.begin(), name.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
    };
    auto found = std::find_if(value.MemberBegin(), value.MemberEnd(), same);
    if (found == value.MemberEnd()) {
      ADD_FAILURE() << path << " lacks " << name;
      continue;
    }
    ExpectShape(found->value, expected.value, names, path + "." + name);
  }
}

void ExpectShape(const std::string& answer, const std::string& shape_text, Names names,
                 const std::string& what) {
  rapidjson::Document document, shape;
  document.Parse(answer.c_str(), answer.size());
  shape.Parse(shape_text.c_str(), shape_text.size());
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
const std::string kChange = R"({"ChangeItems":)" + kStats + R"(,"SoldItems":["int64"]})";
const std::string kAvatar = R"({"Items":["int"],"Makeup":"object"})";
const std::string kUser = R"({"Info":{"user_id":"int64","user_name":"string"},"Stats":)" + kStats +
                          R"(,"Avatar":)" + kAvatar +
                          R"(,"Wardrobe":"object","Stockroom":"object","Floors":"int",
                              "IsVip":"bool","FiveDayGiftsData":"object"})";
const std::string kStore = R"({"Identifiers":"object","Positions":"object","Goods":"object",
                              "Merchandise":"object"})";
const std::string kStringList = R"({"success":"bool","data":["string"]})";
const std::string kShow = R"({"Id":"int","Name":"string","Status":"string","Participants":[
                             {"Id":"int64","UserId":"int64","Avatar":"object","Votes":"int"}]})";

class GoldenTest : public ServerTest {
 protected:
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
  int64_t FirstEntry(int32_t show) {
    return server_->WithWorld([&](World& world) {
      auto* found = world.FindShow(show);
      return found && found->Participants && !found->Participants->empty()
                 ? (*found->Participants)[0]->Id
                 : int64_t{0};
    });
  }
  struct Case {
    const char* route;
    const char* method;
    std::string path;
    httplib::Params form;
    Names names;
    std::string shape;
  };
  void Check(const Case& c) {
    SCOPED_TRACE(c.route);
    httplib::Result result = std::string(c.method) == "GET" ? Get(c.path) : Post(c.path, c.form);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body.substr(0, 300);
    ExpectShape(result->body, c.shape, c.names, c.route);
  }
};

TEST_F(GoldenTest, AccountAndPlayerReads) {
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, StoreFloorAndEconomy) {
  auto user = ReadUser();
  ASSERT_TRUE(user && !user->Stockroom->Storage->empty());
  std::string shelf = std::to_string(user->Stockroom->Storage->begin()->first);
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, SideGamesAndCloset) {
  const std::string mall = "1";
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, ShowsGiftsAndLookBooks) {
  const std::string neighbour = "100000000001";
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, ConfigurationClearanceSubscriptionsAndTheStartUpBatch) {
  const std::string id = std::to_string(guest_.user_id);
  const std::string v = "buildVersion=1";
  const std::string batch =
      R"([{"method":"GET","relative_url":"api/v2/app/android?)" + v +
      R"(","request_id":"game"},{"method":"GET","relative_url":"api/v1/user/)" + id + "?" + v +
      R"(","request_id":"user"},{"method":"GET","relative_url":"api/v1/user/)" + id + "/store/" +
      id + "/floor/1?" + v +
      R"(","request_id":"store"},{"method":"GET","relative_url":"api/v1/user/)" + id +
      "/relations?" + v + R"(","request_id":"relations"}])";
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, ToolMallsClosetShowsAndClearanceHelp) {
  const std::string neighbour = "100000000001";
  // A piece of clothing the player owns and the neighbour does not.
  const std::string owned = std::to_string(server_->WithWorld([&](World& world) {
    const auto& theirs = *world.FindUser(100000000001LL)->Wardrobe->Closet;
    for (const auto& [id, item] : world.state().items) {
      if (item.kind != ItemInfo::Kind::kClothing ||
          std::find(theirs.begin(), theirs.end(), id) != theirs.end()) {
        continue;
      }
      world.FindUser(guest_.user_id)->Wardrobe->Closet->push_back(item.id);
      return item.id;
    }
    return 0;
  }));
  const Case cases[] = {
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
  for (const Case& c : cases) Check(c);
}

TEST_F(GoldenTest, PhotoUpload) {
  httplib::MultipartFormDataItems png = {
      {"photo", std::string("\x89PNG\r\n\x1a\n", 8) + "rest", "photo.png", "image/png"}};
  auto uploaded = client_->Post(Path("/api/v1/user/{id}/photo").c_str(), png);
  ASSERT_TRUE(uploaded);
  EXPECT_LT(uploaded->status, 400);  // the client decodes any answer below 400
  ExpectShape(uploaded->body, R"({"success":"bool","photoId":"int","shareURL":"string"})",
              Names::kExact, "UserPhoto");
}

}  // namespace
}  // namespace server::testing
