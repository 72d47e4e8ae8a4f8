// The stand-in server in front of a generated content folder, read through a real HTTP client
// at the addresses the client builds.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "server/content/content_generator.h"
#include "server/content/layout/content_layout.h"
#include "server/lib/server.h"

namespace server {
namespace {

namespace fs = std::filesystem;
namespace model = game::model;

constexpr const char* kFixedPath = "/catalogue/catalogue-v1.msgpack.gz";

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::shared_ptr<model::Catalogue> DecodeGzipCatalogue(const std::string& gz, std::string* error) {
  std::vector<uint8_t> body;
  if (!engine::GzipDecompress(Bytes(gz), &body, error)) return nullptr;
  auto decoded = model::DecodeCatalogue(body);
  *error = decoded.error;
  return decoded.ok() ? decoded.catalogue : nullptr;
}

fs::path TempFolder(const std::string& name) {
  return fs::temp_directory_path() /
         ("quillora-serving-" + name + "-" + std::to_string(::getpid()));
}

// One small generated folder and one server for the whole suite: generating is the slow part.
class ContentServingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(TempFolder("content"));
    fs::remove_all(*root_);
    content::ContentOptions options;
    options.out = *root_ / "content";
    options.catalogue.seed = 3;
    options.catalogue.items_per_category = 1;
    summary_ = new content::ContentSummary();
    std::string error;
    ASSERT_TRUE(content::GenerateContent(options, summary_, &error)) << error;
    engine::WriteFileAtomic(*root_ / "outside.txt", "secret");
    fs::create_symlink(*root_ / "outside.txt", options.out / "qlm" / "escape.txt");

    ServerOptions server_options;
    server_options.content_dir = options.out;
    server_options.fast_password_hashing = true;
    server_ = new Server(server_options);
    ASSERT_TRUE(server_->Start(0, &error)) << error;
  }
  static void TearDownTestSuite() {
    if (server_) server_->Stop();
    delete server_;
    server_ = nullptr;
    delete summary_;
    summary_ = nullptr;
    if (root_) fs::remove_all(*root_);
    delete root_;
    root_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(server_ && server_->running());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_keep_alive(true);
    client_->set_decompress(false);  // see the bytes as sent
  }

  static std::string CdnHost() { return "http://127.0.0.1:" + std::to_string(server_->port()); }
  static fs::path ContentDir() { return *root_ / "content"; }

  // The path part of one of our server's absolute addresses.
  static std::string PathOf(const std::string& url) {
    EXPECT_TRUE(url.starts_with(CdnHost())) << url;
    return url.substr(CdnHost().size());
  }

  httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
    return client_->Get(path.c_str(), headers);
  }

  std::shared_ptr<model::Catalogue> ServedCatalogue() {
    auto config = Get("/api/v2/app/android");
    EXPECT_TRUE(config && config->status == 200);
    if (!config) return nullptr;
    auto game = model::FromJson<model::JsonGame>(config->body);
    EXPECT_TRUE(game);
    if (!game) return nullptr;
    auto file = Get(game->v2CatalogPath);
    EXPECT_TRUE(file && file->status == 200) << game->v2CatalogPath;
    if (!file) return nullptr;
    std::string error;
    auto catalogue = DecodeGzipCatalogue(file->body, &error);
    EXPECT_TRUE(catalogue && catalogue->items && !catalogue->items->empty()) << error;
    return catalogue;
  }

  static fs::path* root_;
  static content::ContentSummary* summary_;
  static Server* server_;
  std::unique_ptr<httplib::Client> client_;
};

fs::path* ContentServingTest::root_ = nullptr;
content::ContentSummary* ContentServingTest::summary_ = nullptr;
Server* ContentServingTest::server_ = nullptr;

TEST_F(ContentServingTest, ConfigurationNamesTheIndexedCatalogueServedAsRawGzip) {
  ASSERT_NE(summary_->catalogue_path, kFixedPath);
  EXPECT_EQ(server_->catalogue_path(), summary_->catalogue_path);
  auto file_bytes = engine::ReadFileToString(
      ContentDir() / *content::ResolveContentPath(summary_->catalogue_path));
  ASSERT_TRUE(file_bytes);

  game::net::ScopedClientConfig scoped([] {
    game::net::ClientConfig config;
    config.default_cdn_host = CdnHost();
    return config;
  }());
  game::net::UrlManager urls("");
  for (const char* platform : {"android", "ios", "webgl"}) {
    SCOPED_TRACE(platform);
    auto config = Get(std::string("/api/v2/app/") + platform);
    ASSERT_TRUE(config && config->status == 200);
    auto game = model::FromJson<model::JsonGame>(config->body);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->v2CatalogPath, summary_->catalogue_path);

    // The client inflates the file itself: a client that accepts encodings must still get the
    // stored bytes, with no Content-Encoding.
    auto file = Get(PathOf(urls.BuildCdnUrl(game->v2CatalogPath)),
                    {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->get_header_value("Content-Type"), "application/gzip");
    EXPECT_FALSE(file->has_header("Content-Encoding"));
    EXPECT_EQ(file->body, *file_bytes);
    std::string error;
    auto catalogue = DecodeGzipCatalogue(file->body, &error);
    ASSERT_TRUE(catalogue && catalogue->items) << error;
    EXPECT_EQ(catalogue->items->size(), summary_->items);
  }
}

TEST_F(ContentServingTest, ItemsArePricedFromTheServedCatalogue) {
  auto catalogue = ServedCatalogue();
  ASSERT_TRUE(catalogue);
  server_->WithWorld([&](World& world) {
    for (const auto& [id, item] : *catalogue->items) {
      const ItemInfo* info = world.FindItem(id);
      ASSERT_TRUE(info) << id;
      EXPECT_EQ(info->coins, std::max(0, item->CostInCoins)) << id;
      if (item->CostInCoins <= 0) {
        EXPECT_EQ(info->credits, std::max(0, item->CostInCredits)) << id;
      }
    }
    EXPECT_FALSE(world.FindItem(1001));  // the built-in table is not mixed in
  });
}

TEST_F(ContentServingTest, MakeupColumnsMatchTheGeneratedVersions) {
  auto config = Get("/api/v2/app/ios");
  ASSERT_TRUE(config && config->status == 200);
  auto game = model::FromJson<model::JsonGame>(config->body);
  ASSERT_TRUE(game && game->makeup);
  int price_columns = 0;
  for (const auto& column : *game->makeup) {
    SCOPED_TRACE(column->key);
    EXPECT_LE(column->value->size(), 8u);
    if (column->key.ends_with("-mc") || column->key.ends_with("-md")) {
      ++price_columns;
      EXPECT_EQ(column->value->size(), 8u);
    }
  }
  EXPECT_EQ(price_columns, 4);

  // Every listed version can be bought; one past the list is refused rather than given away.
  auto guest = server_->CreateGuest();
  server_->WithWorld([&](World& world) {
    world.FindUser(guest.user_id)->Stats->Credit = 1000;
    world.FindUser(guest.user_id)->Stats->Coins = 100000;
  });
  std::string path = "/api/v1/user/" + std::to_string(guest.user_id) +
                     "/makeup?api_token=" + guest.token + "&buildVersion=1";
  struct Case {
    const char* asset;
    const char* version;
    int status;
  };
  const Case cases[] = {{"101", "8", 200}, {"110", "8", 200}, {"101", "9", 400}, {"110", "9", 400}};
  for (const Case& c : cases) {
    auto result =
        client_->Post(path.c_str(), httplib::Params{{"assetId", c.asset}, {"version", c.version}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << c.asset << " v" << c.version;
  }
  server_->WithWorld(
      [&](World& world) { EXPECT_EQ(world.FindUser(guest.user_id)->Stats->Credit, 1000 - 2 * 7); });
}

TEST_F(ContentServingTest, EveryBundleAndPreviewAddressTheClientBuildsIsServed) {
  auto catalogue = ServedCatalogue();
  ASSERT_TRUE(catalogue && catalogue->malls && !catalogue->malls->empty());
  struct Kind {
    model::AssetBundleType type;
    const char* name;
  };
  const Kind kItemKinds[] = {{model::AssetBundleType::Item, "item"},
                             {model::AssetBundleType::Store, "store"},
                             {model::AssetBundleType::Preview, "preview"}};
  auto expect_bundle = [&](const std::string& url, const std::string& kind, const std::string& id) {
    auto result = Get(PathOf(url));
    ASSERT_TRUE(result) << url;
    ASSERT_EQ(result->status, 200) << url;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/octet-stream") << url;
    EXPECT_FALSE(result->has_header("Content-Encoding")) << url;
    engine::BundleContents bundle;
    std::string error;
    ASSERT_TRUE(engine::ParseBundle(Bytes(result->body), {}, &bundle, &error)) << url << error;
    EXPECT_EQ(bundle.kind, kind) << url;
    EXPECT_EQ(bundle.id, id) << url;
    EXPECT_FALSE(bundle.sprites.empty()) << url;
  };
  // "" is a run without a platform name: the address has an empty segment.
  for (const char* platform : {"android", "ios", "webgl", ""}) {
    SCOPED_TRACE(std::string("platform '") + platform + "'");
    game::net::ClientConfig config;
    config.platform = platform;
    config.default_cdn_host = CdnHost();
    game::net::ScopedClientConfig scoped(config);
    game::net::UrlManager urls("");
    if (*platform == '\0') {
      ASSERT_NE(urls.BuildAssetBundleUrl(1, model::AssetBundleType::Item).find("/l//"),
                std::string::npos);
    }
    for (const auto& [id, item] : *catalogue->items) {
      for (const Kind& kind : kItemKinds) {
        expect_bundle(urls.BuildAssetBundleUrl(id, kind.type), kind.name, std::to_string(id));
      }
    }
    for (const auto& mall : *catalogue->malls) {
      ASSERT_TRUE(mall->Id);
      expect_bundle(urls.BuildAssetBundleUrl(*mall->Id, model::AssetBundleType::MallPreview),
                    "mall-preview", *mall->Id);
    }
  }

  game::net::ClientConfig config;
  config.default_cdn_host = CdnHost();
  game::net::ScopedClientConfig scoped(config);
  game::net::UrlManager urls("");
  size_t previews = 0;
  for (const auto& [id, item] : *catalogue->items) {
    for (const auto& asset : *item->Assets()) {
      std::string url = urls.GetPngPreviewURLForAsset(id, *asset);
      auto result = Get(PathOf(url));
      ASSERT_TRUE(result) << url;
      ASSERT_EQ(result->status, 200) << url;
      EXPECT_EQ(result->get_header_value("Content-Type"), "image/png") << url;
      EXPECT_TRUE(result->body.starts_with("\x89PNG\r\n\x1a\n")) << url;
      ++previews;
    }
  }
  EXPECT_GT(previews, 0u);
}

// A new player with the first-run tutorial ahead finds what its steps need: coins over the
// counter to collect, a good the floor does not offer yet, room for it on every shelf, and the
// tutorial's shelf in the catalogue but on no floor or in no stockroom. A player past the
// tutorial has no coins waiting.
TEST_F(ContentServingTest, ANewPlayerWithTheTutorialAheadFindsWhatItsStepsNeed) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "tutorial skipped" : "tutorial ahead");
    ServerOptions options;
    options.content_dir = ContentDir();
    options.fast_password_hashing = true;
    options.new_players_skip_tutorial = skip;
    Server server(options);
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    const int64_t id = server.CreateGuest().user_id;
    server.WithWorld([&](World& world) {
      const model::User& user = *world.FindUser(id);
      const model::Store& floor = *world.FindStore(id, 1)->store;
      EXPECT_EQ(user.Stats->CoinBalance, skip ? 0 : 10000);
      size_t shelves = 0, with_room = 0;
      for (const auto& [shelf, slots] : *floor.Goods) {
        const int32_t* item = floor.Identifiers->get(shelf);
        ASSERT_TRUE(item && slots);
        ++shelves;
        with_room += int32_t(slots->size()) < world.FindItem(*item)->max_goods ? 1 : 0;
      }
      EXPECT_GT(shelves, 0u);
      if (!skip) {
        EXPECT_EQ(with_room, shelves);
      }
      size_t new_goods = 0;
      for (const auto& [good, count] : *user.Stockroom->Inventory) {
        new_goods += floor.Merchandise->contains(std::to_string(good)) ? 0 : 1;
      }
      if (!skip) {
        EXPECT_GE(new_goods, 1u);
      }
      const ItemInfo* tutorial_shelf = world.FindItem(34);
      ASSERT_NE(tutorial_shelf, nullptr);
      EXPECT_EQ(tutorial_shelf->kind, ItemInfo::Kind::kFurniture);
      EXPECT_GT(tutorial_shelf->max_goods, 0);
      EXPECT_FALSE(user.Stockroom->Storage->contains(34));
      for (const auto& [piece, item] : *floor.Identifiers) EXPECT_NE(item, 34) << piece;
    });
    server.Stop();
  }
}

TEST_F(ContentServingTest, PathsOutsideThePlainLayoutAreRefused) {
  auto catalogue = ServedCatalogue();
  ASSERT_TRUE(catalogue);
  const std::string id = std::to_string(catalogue->items->begin()->first);
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {
      {"/qlm/items/1.0/" + id + "/l//" + id + "-item", 200},
      {"/qlm/items/1.0/999999/l//999999-item", 404},
      {"/qlm/items/1.0/" + id + "/l", 404},  // a folder
      {"/qlm/escape.txt", 404},              // a link leading out of the folder
      {"/", 404},
      {"/qlm//items/1.0/" + id + "/l/android/" + id + "-item", 400},
      {"/qlm/items/1.0/%2e%2e/l//x-item", 400},
      {"/qlm/items/1.0/" + id + "/l/..//" + id + "-item", 400},
      {"/qlm/items/1.0/" + id + "/l/android%2f..%2f..%2f..%2f..%2f../outside.txt", 400},
      {"/qlm/items/1.0/" + id + "/l/%5c/" + id + "-item", 400},
      {"/qlm/items/1.0/" + id + "/l/android/" + id + "-item%00", 400},
      {"/qlm/items/1.0/" + id + "/l/android/" + id + "-item%3Fx", 400},
      {"/../outside.txt", 400},
      {"/%2e%2e/outside.txt", 400},
      {"/qlm/./msgpack", 400},
  };
  for (const Case& c : cases) {
    auto result = Get(c.path);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, c.status) << c.path;
    EXPECT_NE(result->body, "secret") << c.path;
  }
}

// Without an index the configuration keeps naming the fixed path, and a damaged index stops the
// start with a message naming it.
TEST(ContentIndexStartTest, FixedPathWithoutAnIndexAndClearFailuresForADamagedOne) {
  const fs::path folder = TempFolder("index");
  struct Case {
    const char* name;
    const char* index;  // nullptr: no index file
    bool starts;
    const char* error_part;
  };
  const Case cases[] = {
      {"no index", nullptr, true, ""},
      {"not json", "{", false, "index.json"},
      {"another format", R"({"format":"other","catalogue_path":"/a.gz"})", false, "index.json"},
      {"no catalogue", R"({"format":"quillora-content"})", false, "catalogue_path"},
      {"climbing path", R"({"format":"quillora-content","catalogue_path":"/qlm/../../x.gz"})",
       false, "catalogue_path"},
      {"missing file", R"({"format":"quillora-content","catalogue_path":"/qlm/msgpack/x.mp.gz"})",
       false, "x.mp.gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.index) engine::WriteFileAtomic(folder / "index.json", c.index);
    ServerOptions options;
    options.content_dir = folder;
    Server server(options);
    std::string error;
    ASSERT_EQ(server.Start(0, &error), c.starts) << error;
    if (!c.starts) {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      continue;
    }
    httplib::Client client("127.0.0.1", server.port());
    auto config = client.Get("/api/v2/app/webgl");
    ASSERT_TRUE(config && config->status == 200);
    auto game = model::FromJson<model::JsonGame>(config->body);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->v2CatalogPath, kFixedPath);
    server.WithWorld([](World& world) { EXPECT_TRUE(world.FindItem(1001)); });
    server.Stop();
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace server
