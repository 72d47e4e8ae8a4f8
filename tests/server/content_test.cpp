/*
 * Runs a server against a content folder built on disk, and checks both the files it serves and
 * the item data it loads. The fixture's Options writes a small compressed catalogue, a bundle and
 * one file outside the folder, then points the server options at the folder; TearDown deletes them
 * again. The tests look at the result from two sides, through HTTP requests and through the World
 * handed out by WithWorld. The ids, prices and offsets they expect are those written in Options,
 * so the two must change together. The last test needs a start that fails, so it builds its own
 * folder and server.
 */
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_writer.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class ContentTest : public ServerTest {
 protected:
  ServerOptions Options() override {
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the path, so it is emptied before it is filled.
    folder_ = std::filesystem::temp_directory_path() /
              ("quillora-server-content-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "catalogue");
    std::filesystem::create_directories(folder_ / "qlm/items/1.0/15/l/android");
    // A catalogue of three items and one mall; the server prices from it.
    game::model::Catalogue catalogue;
    // The map must exist before add runs, because add stores through this pointer.
    catalogue.items = std::make_shared<game::model::ItemMap>();
    // Items are keyed by their own id, and later lines look them up by that id to set more fields,
    // so an item has to be added before it is amended.
    auto add = [&](int32_t id, game::model::Item::ItemType type, int32_t coins, int32_t credits) {
      auto item = std::make_shared<game::model::Item>();
      item->Id = id;
      item->Name = "Item " + std::to_string(id);
      item->Type = type;
      item->CostInCoins = coins;
      item->CostInCredits = credits;
      (*catalogue.items)[id] = item;
    };
    // 501 costs nothing, 502 is priced in coins and 503 in credits. 601 and 701 have other types,
    // which the world should report as kGoods and kFurniture.
    add(501, game::model::Item::ItemType::AvatarPart, 0, 0);
    add(502, game::model::Item::ItemType::AvatarPart, 777, 0);
    add(503, game::model::Item::ItemType::AvatarPart, 0, 9);
    add(601, game::model::Item::ItemType::PlayerGoods, 30, 0);
    add(701, game::model::Item::ItemType::StoreItem, 900, 0);
    // A hair item with colour versions priced in coins ("Dollar") and credits.
    add(801, game::model::Item::ItemType::AvatarPart, 0, 0);
    (*catalogue.items)[801]->Category = 601;
    // Version 2 costs 120 coins and version 3 costs 4 credits. Version 4 has a cost but names
    // neither currency, so buying it should be refused.
    auto versions = std::make_shared<game::model::HairVersionList>();
    for (auto [number, type, cost] : {std::tuple{1, "Dollar", 0}, std::tuple{2, "Dollar", 120},
                                      std::tuple{3, "Credit", 4}, std::tuple{4, "Other", 50}}) {
      auto version = std::make_shared<game::model::HairVersion>();
      version->Version = number;
      version->Type = type;
      version->Cost = cost;
      versions->push_back(version);
    }
    (*catalogue.items)[801]->HairVersionInfo = versions;
    // A list picture and a piece drawn on the avatar, for the item-asset tool.
    auto assets = std::make_shared<game::model::ItemAssetList>();
    // The loop variable drives the differences: 1 gives asset 5011, type ST, piece 0 and x offset
    // 1.5; 2 gives asset 5012, type AP, piece 4 and x offset 3.
    for (int32_t a : {1, 2}) {
      auto asset = std::make_shared<game::model::ItemAsset>();
      asset->Id = 5010 + a;
      asset->DisplayType = a == 1 ? game::model::ItemAsset::ItemAssetDisplayType::ST
                                  : game::model::ItemAsset::ItemAssetDisplayType::AP;
      asset->PieceId = static_cast<game::model::ItemAsset::ItemAssetPieceId>(a == 1 ? 0 : 4);
      asset->Version = a;
      asset->OffsetX = 1.5f * a;
      asset->OffsetY = -2.25f;
      asset->AssetVersion = 3;
      assets->push_back(asset);
    }
    (*catalogue.items)[501]->SetAssets(assets);
    // A skin everyone may wear, and one withdrawn.
    (*catalogue.items)[503]->Category = 605;
    (*catalogue.items)[503]->Status = 1;
    (*catalogue.items)[502]->Category = 605;
    catalogue.malls = std::make_shared<game::model::MallList>();
    // Only a whole decimal id names a mall: no sign, blank, junk or overflow.
    for (const char* id : {"42", "-7", "+8", "9x", "", " 10", "99999999999999999999", "0"}) {
      auto mall = std::make_shared<game::model::Mall>();
      mall->Id = id;
      catalogue.malls->push_back(mall);
    }
    auto body = game::model::EncodeCatalogue(catalogue);
    // Kept in a member so that a test can compare the served body with the exact bytes on disk.
    gzip_ = engine::GzipCompress(body);
    engine::WriteFileAtomic(folder_ / "catalogue/catalogue-v1.msgpack.gz",
                            std::string(gzip_.begin(), gzip_.end()));
    engine::WriteFileAtomic(folder_ / "qlm/items/1.0/15/l/android/15-item", "bundle");
    // This lies one level above the content folder, where a path that climbs out with ".." would
    // find it.
    engine::WriteFileAtomic(folder_.parent_path() / "quillora-secret.txt", "secret");
    // Starts from the base fixture's options and changes just the content folder.
    ServerOptions options = ServerTest::Options();
    options.content_dir = folder_;
    return options;
  }
  void TearDown() override {
    // The base teardown goes first, so anything it still has to shut down finds the files in
    // place.
    ServerTest::TearDown();
    std::filesystem::remove_all(folder_);
    std::filesystem::remove(folder_.parent_path() / "quillora-secret.txt");
  }
  std::filesystem::path folder_;
  std::vector<uint8_t> gzip_;
};

TEST_F(ContentTest, ServesFilesUnderTheContentFolderOnly) {
  auto catalogue = Get("/catalogue/catalogue-v1.msgpack.gz");
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(catalogue->status, 200);
  // The body must be the compressed bytes themselves; unpacking them on the way would fail here.
  EXPECT_EQ(catalogue->body, std::string(gzip_.begin(), gzip_.end()));
  EXPECT_EQ(catalogue->get_header_value("Content-Type"), "application/gzip");
  auto bundle = Get("/qlm/items/1.0/15/l/android/15-item");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->body, "bundle");

  struct Case {
    const char* path;
    int status;
  };
  // %2e is an encoded dot and %2f an encoded slash, so escaped climbs must be refused just like
  // the plain one. From /qlm, two steps up lead past the content folder to the directory holding
  // the secret file.
  const Case cases[] = {
      {"/qlm/items/1.0/16/l/android/16-item", 404},
      {"/qlm/items", 404},  // a folder is not a file
      {"/../quillora-secret.txt", 400},
      {"/%2e%2e/quillora-secret.txt", 400},
      {"/qlm/%2e%2e/%2e%2e/quillora-secret.txt", 400},
      {"/qlm/..%2f..%2fquillora-secret.txt", 400},
      {"/catalogue/%00x", 400},
  };
  for (const Case& c : cases) {
    auto result = Get(c.path);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, c.status) << c.path;
    // Checked apart from the status, since an error answer must not carry the file's text either.
    EXPECT_NE(result->body, "secret") << c.path;
  }
}

TEST_F(ContentTest, PricesComeFromTheServedCatalogue) {
  server_->WithWorld([&](World& world) {
    // A failed ASSERT leaves the lambda but not the test body, which would still go on to the
    // purchase.
    ASSERT_TRUE(world.FindItem(502));
    EXPECT_EQ(world.FindItem(502)->coins, 777);
    EXPECT_EQ(world.FindItem(503)->credits, 9);
    EXPECT_EQ(world.FindItem(601)->kind, ItemInfo::Kind::kGoods);
    EXPECT_EQ(world.FindItem(701)->kind, ItemInfo::Kind::kFurniture);
    EXPECT_FALSE(world.FindItem(1001));  // the built-in table is not used
    EXPECT_TRUE(world.IsMall(42));
    // These are the numbers a lax parser could make of the bad ids: "-7" as -7 or 7, "+8" as 8,
    // "9x" as 9 and " 10" as 10. A mall id of "0" does not count either.
    for (int64_t not_mall : {-7, 7, 8, 9, 10, 0}) EXPECT_FALSE(world.IsMall(not_mall)) << not_mall;
  });
  std::string id = std::to_string(guest_.user_id);
  int32_t credits = ReadUser()->Stats->Credit;  // a new player owns 501 and 502 already
  // The purchase travels inside a batch: the outer request carries the token, and the form field
  // holds a JSON array with the inner call.
  auto bought =
      Post("/api/v1?api_token=" + guest_.token,
           {{"batch", "[{\"method\":\"POST\",\"relative_url\":\"api/v1/user/" + id +
                          "/store/42/item/503?buildVersion=1\",\"request_id\":\"BuyItem\"}]"}});
  ASSERT_TRUE(bought && bought->status == 200);
  // The status above is that of the batch, so the balance is what shows that the inner purchase
  // took its 9 credits.
  EXPECT_EQ(ReadUser()->Stats->Credit, credits - 9);
}

// Each colour version costs its own price in its own currency; a version the catalogue does not
// price is not sold.
TEST_F(ContentTest, HairVersionsCostTheirOwnPrice) {
  struct Case {
    int version;
    int status;
    int64_t coins_paid;
    int32_t credits_paid;
  };
  // Version 9 is absent from the catalogue, while version 4 is present without a usable currency;
  // both should cost nothing and leave the wardrobe alone.
  const Case cases[] = {{2, 200, 120, 0}, {3, 200, 0, 4}, {4, 400, 0, 0}, {9, 400, 0, 0}};
  server_->WithWorld([&](World& world) {
    // Enough for every row, so a 400 cannot come from a lack of funds.
    world.FindUser(guest_.user_id)->Stats->Coins = 1000;
    world.FindUser(guest_.user_id)->Stats->Credit = 10;
  });
  for (const Case& c : cases) {
    // Balances carry over between rows, so each is measured from its own start: coins go from 1000
    // to 880 and then stay there.
    const auto before = ReadUser();
    auto answer = Post(Path("/api/v1/user/{id}/hair"),
                       {{"itemId", "801"}, {"version", std::to_string(c.version)}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << c.version;
    const auto after = ReadUser();
    EXPECT_EQ(after->Stats->Coins, before->Stats->Coins - c.coins_paid) << c.version;
    EXPECT_EQ(after->Stats->Credit, before->Stats->Credit - c.credits_paid) << c.version;
    const auto* owned = after->Wardrobe->Makeup->ItemMakeup->get("801");
    // There may be no entry for the item, or an empty pointer in it, so both are tested before the
    // list is searched.
    const bool has = owned && *owned &&
                     std::find((*owned)->begin(), (*owned)->end(), c.version) != (*owned)->end();
    EXPECT_EQ(has, c.status == 200) << c.version;
  }
}

TEST_F(ContentTest, TheToolAndTheOutfitRulesReadTheServedCatalogue) {
  server_->WithWorld([&](World& world) {
    // 503 has category 605 and status 1, 502 has the category but is never given a status, and 501
    // is given neither.
    EXPECT_TRUE(world.FindItem(503)->free_part);
    EXPECT_FALSE(world.FindItem(502)->free_part) << "withdrawn";
    EXPECT_FALSE(world.FindItem(501)->free_part) << "not a character part";
  });
  std::string tool = std::string("?accessToken=") + kToolToken;
  // EXPECT is used because ASSERT cannot return from a lambda that yields a value. Callers must
  // therefore assert the parsed item before using it.
  auto read = [&] {
    auto answer = Get("/api/v2/item/501" + tool);
    EXPECT_TRUE(answer && answer->status == 200);
    return game::model::FromJsonStrict<game::model::JsonItem>(answer ? answer->body : "");
  };
  auto item = read();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->item_id, 501);
  EXPECT_EQ(item->item_name, "Item 501");
  ASSERT_EQ(item->assets->size(), 2u);
  // Both references point into the first answer, so they must not be used once item is assigned
  // again below.
  const auto& list = *(*item->assets)[0];
  const auto& piece = *(*item->assets)[1];
  EXPECT_EQ(list.item_asset_id, 5011);
  EXPECT_EQ(list.display_type, "ST");
  EXPECT_EQ(piece.item_asset_id, 5012);
  EXPECT_EQ(piece.display_type, "AP");
  EXPECT_EQ(piece.asset_piece_id, 4);
  EXPECT_EQ(piece.version_id, 2);
  EXPECT_EQ(piece.mobile_asset_version, 3);
  EXPECT_FLOAT_EQ(piece.x_pos, 3);
  EXPECT_FLOAT_EQ(piece.y_pos, -2.25f);
  // A saved offset is answered from then on, for that piece alone.
  ASSERT_EQ(
      Post("/api/v2/item/501/assets/5012" + tool, {{"x_pos", "0.5"}, {"y_pos", "0.25"}})->status,
      200);
  item = read();
  ASSERT_TRUE(item);
  EXPECT_FLOAT_EQ((*item->assets)[1]->x_pos, 0.5f);
  EXPECT_FLOAT_EQ((*item->assets)[1]->y_pos, 0.25f);
  EXPECT_FLOAT_EQ((*item->assets)[0]->x_pos, 1.5f);
}

TEST(ContentStartTest, ADamagedCatalogueStopsTheStartWithAClearMessage) {
  auto folder = std::filesystem::temp_directory_path() /
                ("quillora-server-bad-catalogue-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "catalogue");
  engine::WriteFileAtomic(folder / "catalogue/catalogue-v1.msgpack.gz", "not gzip");
  ServerOptions options;
  options.content_dir = folder;
  Server server(options);
  std::string error;
  // EXPECT lets the test carry on after a failure, so the folder is still removed at the end.
  EXPECT_FALSE(server.Start(0, &error));
  EXPECT_NE(error.find("catalogue-v1.msgpack.gz"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace server::testing
