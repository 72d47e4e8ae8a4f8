/*
 * Generates a complete content folder and reads it back with the same readers the client uses for
 * catalogues, bundles, pictures and sounds. The suite generates twice with one seed before its
 * first test; most tests inspect folder "a", and one compares it with "b" file by file. The
 * decoded catalogue and the summary are shared by the tests, which look up items there and turn
 * client addresses into files through ResolveContentPath. Separate tests cover category colours,
 * the command-line flags, the refusal to overwrite a foreign folder and the address rules.
 */
#include "server/content/content_generator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/resources.h"
#include "engine/audio/wav.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/model/catalogue/catalogue_writer.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/pictures/colours/swatch_tables.h"
#include "server/content/catalogue_plan.h"
#include "server/content/layout/content_layout.h"
#include "server/content/placeholder_art.h"

namespace server::content {
namespace {

namespace fs = std::filesystem;
namespace model = game::model;
using DisplayType = model::ItemAsset::ItemAssetDisplayType;
using model::AssetBundleType;

// An unreadable file and an empty path both give an empty vector, so callers notice a missing file
// when the bytes are checked or parsed.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  auto text = engine::ReadFileToString(path);
  if (!text) return {};
  return std::vector<uint8_t>(text->begin(), text->end());
}

// Two generations with the same seed: the second over a folder that an earlier run left behind
// (our index and a stale file), so it also shows that a rerun replaces the old content.
class GeneratedContent : public ::testing::Test {
 protected:
  static constexpr uint64_t kSeed = 7;

  // Runs once for the suite, because generating is far more work than any single check. Outcomes
  // are stored here and asserted in SetUp, where a failure is tied to a test.
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    root_ = new fs::path(fs::temp_directory_path() /
                         ("quillora-content-test-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    summary_ = new ContentSummary();
    error_ = new std::string();
    ContentOptions options;
    options.catalogue.seed = kSeed;
    options.catalogue.items_per_category = 1;
    options.out = *root_ / "a";
    generated_ = GenerateContent(options, summary_, error_);

    fs::create_directories(*root_ / "b");
    // The index file marks the folder as the generator's own. Without it the second run would be
    // refused, as the foreign folder test below shows.
    engine::WriteFileAtomic(*root_ / "b" / std::string(kIndexFile),
                            "{\n  \"format\": \"quillora-content\"\n}\n");
    engine::WriteFileAtomic(*root_ / "b" / "stale.bin", "old");
    options.out = *root_ / "b";
    ContentSummary second;
    regenerated_ = GenerateContent(options, &second, error_);

    if (generated_) {
      std::vector<uint8_t> gz = ReadBytes(A() / *ResolveContentPath(summary_->catalogue_path));
      // The fixed part of a gzip header is ten bytes; the minimum guards against a shorter file.
      gzip_header_.assign(gz.begin(), gz.begin() + std::min<size_t>(10, gz.size()));
      std::vector<uint8_t> body;
      std::string error;
      // If decompression fails catalogue_ stays null, and SetUp reports that before a test can use
      // it.
      if (engine::GzipDecompress(gz, &body, &error)) {
        catalogue_ = new model::CatalogueDecodeResult(model::DecodeCatalogue(body));
      }
    }
  }

  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete root_;
    delete summary_;
    delete error_;
    delete catalogue_;
    // Cleared after the delete so that the static does not keep a dangling pointer.
    catalogue_ = nullptr;
  }

  // A fatal failure here keeps the test body from running, so the tests may use Catalogue()
  // without checking it again.
  void SetUp() override {
    ASSERT_TRUE(generated_) << *error_;
    ASSERT_NE(catalogue_, nullptr);
    ASSERT_TRUE(catalogue_->ok()) << catalogue_->error;
  }

  static fs::path A() { return *root_ / "a"; }
  static const model::Catalogue& Catalogue() { return *catalogue_->catalogue; }
  // An address that the layout rejects becomes an empty path rather than an error, so a caller
  // that cares has to check for it.
  static fs::path FileFor(std::string_view address_path) {
    auto relative = ResolveContentPath(address_path);
    return relative ? A() / *relative : fs::path();
  }

  // Static because every test gets a fresh fixture object while the generated content is shared.
  // The suite hooks above create and delete what these point to.
  static inline fs::path* root_ = nullptr;
  static inline ContentSummary* summary_ = nullptr;
  static inline std::string* error_ = nullptr;
  static inline bool generated_ = false;
  static inline bool regenerated_ = false;
  static inline std::vector<uint8_t> gzip_header_;
  static inline model::CatalogueDecodeResult* catalogue_ = nullptr;
};

TEST_F(GeneratedContent, CatalogueDecodesWithOurReaderAndItsIndexIsConsistent) {
  // A gzip stream without a time stamp, so reruns give the same bytes.
  ASSERT_EQ(gzip_header_.size(), 10u);
  // 0x1f 0x8b are the two bytes that open every gzip stream.
  EXPECT_EQ(gzip_header_[0], 0x1f);
  EXPECT_EQ(gzip_header_[1], 0x8b);
  // Bytes 4 to 7 hold the modification time, and zero means none is recorded.
  EXPECT_EQ(gzip_header_[4] | gzip_header_[5] | gzip_header_[6] | gzip_header_[7], 0);

  const model::Catalogue& catalogue = Catalogue();
  ASSERT_TRUE(catalogue.items && catalogue.collections && catalogue.malls && catalogue.categories);
  for (int32_t category : AllCategoryNumbers()) {
    EXPECT_TRUE(catalogue.categories->Contains(category)) << category;
  }
  // Counts how often each item id appears across all category lists.
  std::map<int32_t, int> listed;
  for (const auto& [category, ids] : *catalogue.categories) {
    for (int32_t id : *ids) {
      ++listed[id];
      // Find returns a pointer to the stored smart pointer, hence the double dereference; null
      // means the id is unknown.
      const auto* item = catalogue.items->Find(id);
      ASSERT_NE(item, nullptr) << "category " << category << " lists unknown item " << id;
      EXPECT_EQ((*item)->Category, category) << id;
    }
  }
  for (const auto& [id, item] : *catalogue.items) {
    EXPECT_EQ(item->Id, id);
    // Indexing inserts 0 for an id that no list mentioned, so orphaned items fail here just as
    // doubly listed ones do.
    EXPECT_EQ(listed[id], 1) << "item " << id << " must stand under exactly one category";
    EXPECT_FALSE(item->Assets()->empty()) << id;
    EXPECT_TRUE(item->Name && !item->Name->empty()) << id;
  }
  for (const auto& [id, collection] : *catalogue.collections) EXPECT_EQ(collection->Id, id);

  // The fixed name the server used before is a link to the same file.
  EXPECT_EQ(ReadBytes(FileFor(kFixedCataloguePath)), ReadBytes(FileFor(summary_->catalogue_path)));
  EXPECT_EQ(summary_->items, catalogue.items->size());
}

TEST_F(GeneratedContent, EveryCategoryTheScreensListHasItems) {
  const int32_t kListed[] = {// closet: clothes, jewellery, character, kitty, puppy
                             506, 504, 505, 503, 509, 515, 516, 513, 520, 514, 522, 502, 501, 510,
                             512, 519, 517, 518, 523, 524, 521, 605, 602, 604, 601, 1101, 1103,
                             1104, 1102, 1001, 702, 704, 705, 703, 901,
                             // store edit menus: furniture and decorations
                             101, 102, 205, 106, 105, 110, 108, 202, 201, 103, 104};
  for (int32_t category : kListed) {
    const auto* ids = Catalogue().categories->Find(category);
    ASSERT_NE(ids, nullptr) << category;
    EXPECT_FALSE((*ids)->empty()) << category;
  }
  // Lipstick and eye shadow are versions of the worn mouth and eyes: listed, with no items.
  for (int32_t category : {1606, 1607}) {
    const auto* ids = Catalogue().categories->Find(category);
    // Only the presence of the list is required, unlike the loop above, which also wants it
    // filled.
    ASSERT_NE(ids, nullptr) << category;
  }
}

TEST_F(GeneratedContent, BuiltinItemsStandUnderTheirCategories) {
  struct Case {
    std::span<const int32_t> ids;
    int32_t category;
  };
  // Pairs each group of built-in ids with the category that its items must carry.
  const Case kCases[] = {{BuiltinSkinItems(), 605},
                         {BuiltinKittySkinItems(), 1001},
                         {BuiltinPuppySkinItems(), 901},
                         {BuiltinEyesItems(), 602},
                         {BuiltinMouthItems(), 604}};
  for (const Case& c : kCases) {
    for (int32_t id : c.ids) {
      const auto* item = Catalogue().items->Find(id);
      ASSERT_NE(item, nullptr) << id;
      EXPECT_EQ((*item)->Category, c.category) << id;
    }
  }
}

TEST_F(GeneratedContent, ColourVersionsHavePiecesForEveryVersion) {
  // Looks for an AP picture with this piece and colour version; a picture of another display type
  // does not count.
  auto has_piece = [](model::Item& item, int32_t piece, int32_t version) {
    for (const auto& asset : *item.Assets()) {
      if (asset->DisplayType == DisplayType::AP && static_cast<int32_t>(asset->PieceId) == piece &&
          asset->Version == version) {
        return true;
      }
    }
    return false;
  };
  int hair = 0;
  for (int32_t id : **Catalogue().categories->Find(601)) {
    model::Item& item = **Catalogue().items->Find(id);
    ASSERT_TRUE(item.HairVersionInfo && !item.HairVersionInfo->empty()) << id;
    // The conditional below yields one of these two variables itself, so the assignment sets
    // whichever fits the version's cost.
    bool free = false, paid = false;
    for (const auto& version : *item.HairVersionInfo) {
      (version->Cost == 0 ? free : paid) = true;
      EXPECT_TRUE(has_piece(item, 104, version->Version)) << id << " v" << version->Version;
      EXPECT_TRUE(has_piece(item, 105, version->Version)) << id << " v" << version->Version;
    }
    EXPECT_TRUE(free && paid) << "hair " << id << " needs a free and a paid colour";
    ++hair;
  }
  // The suite asks for one item per category, so this also requires hair to get more than that.
  EXPECT_GE(hair, 2);
  for (int32_t id : BuiltinEyesItems()) {
    model::Item& item = **Catalogue().items->Find(id);
    // Piece 109 is needed in version 1 alone, while 103 and 110 must exist in every makeup
    // version.
    EXPECT_TRUE(has_piece(item, 109, 1)) << id;
    for (int32_t v = 1; v <= kMakeupVersions; ++v) {
      EXPECT_TRUE(has_piece(item, 103, v) && has_piece(item, 110, v)) << id << " v" << v;
    }
  }
  for (int32_t id : BuiltinMouthItems()) {
    model::Item& item = **Catalogue().items->Find(id);
    for (int32_t v = 1; v <= kMakeupVersions; ++v) EXPECT_TRUE(has_piece(item, 101, v)) << id;
  }
}

TEST_F(GeneratedContent, CollectionsAndMallsCoverEveryKindTheScreensShow) {
  std::set<model::Collection::CollectionType> types;
  for (const auto& [id, collection] : *Catalogue().collections) {
    types.insert(collection->Type);
    auto outfit = collection->AvatarObject();
    ASSERT_NE(outfit, nullptr);
    EXPECT_FALSE(outfit->Items->empty()) << id;
    for (int32_t item : *outfit->Items) EXPECT_TRUE(Catalogue().items->Contains(item)) << item;
  }
  // A set keeps distinct values, so this asks for three different collection types, however many
  // collections there are.
  EXPECT_EQ(types.size(), 3u);
  int vip = 0, regular = 0;
  for (const auto& mall : *Catalogue().malls) {
    // Closed malls are skipped, so the counts below require an open mall of both types.
    if (mall->Closed) continue;
    // The comparison adds 1 when it is true and 0 otherwise.
    vip += mall->Type == model::Mall::MallType::VipStore;
    regular += mall->Type == model::Mall::MallType::PremiumStore;
  }
  EXPECT_GT(vip, 0);
  EXPECT_GT(regular, 0);
}

TEST_F(GeneratedContent, EveryBundleAddressOfEveryItemAndMallResolves) {
  struct Kind {
    AssetBundleType type;
    std::string_view name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*wanted)(DisplayType);  // pictures the client asks this kind of bundle for
  };
  const Kind kKinds[] = {
      {AssetBundleType::Item, "item", [](DisplayType d) { return d == DisplayType::AP; }},
      {AssetBundleType::Store, "store", [](DisplayType d) { return d == DisplayType::SR; }},
      {AssetBundleType::Preview, "preview", [](DisplayType d) { return d != DisplayType::SR; }},
  };
  // The three platform names and a platform without one (an empty segment).
  for (std::string platform : {"android", "ios", "webgl", ""}) {
    // Adds the platform to every failure message in this pass, which the address alone may not
    // show.
    SCOPED_TRACE("platform '" + platform + "'");
    game::net::ClientConfig config;
    config.platform = platform;
    // Applies the configuration for this pass of the loop only.
    game::net::ScopedClientConfig scoped(config);
    game::net::UrlManager urls(config.default_app_id);
    // A fatal assertion in this lambda leaves just the lambda, so one bad address does not keep
    // the rest from being checked.
    auto check = [&](const std::string& url, std::string_view kind, const std::string& id,
                     const std::vector<std::string>& sprites) {
      ASSERT_TRUE(url.starts_with(urls.cdnHost())) << url;
      // Cuts off the host and maps the remaining path to a file, the way a request would reach it.
      fs::path file = FileFor(url.substr(urls.cdnHost().size()));
      ASSERT_FALSE(file.empty()) << url;
      std::vector<uint8_t> bytes = ReadBytes(file);
      ASSERT_FALSE(bytes.empty()) << url;
      engine::BundleContents contents;
      std::string error;
      ASSERT_TRUE(engine::ParseBundle(bytes, engine::BundleLimits{}, &contents, &error))
          << url << ": " << error;
      // The bundle names its own kind and id, so a valid bundle stored under the wrong address is
      // caught.
      EXPECT_EQ(contents.kind, kind);
      EXPECT_EQ(contents.id, id);
      for (const std::string& sprite : sprites) {
        EXPECT_NE(contents.Find(sprite), nullptr) << url << " lacks " << sprite;
      }
    };
    for (const auto& [id, item] : *Catalogue().items) {
      for (const Kind& kind : kKinds) {
        std::vector<std::string> sprites;
        for (const auto& asset : *item->Assets()) {
          // Sprites inside a bundle are named by the asset's id.
          if (kind.wanted(asset->DisplayType)) sprites.push_back(std::to_string(asset->Id));
        }
        // Items are addressed by a 64-bit number, while malls below use their text id, which is
        // also the name of their single sprite.
        check(urls.BuildAssetBundleUrl(int64_t{id}, kind.type), kind.name, std::to_string(id),
              sprites);
      }
    }
    for (const auto& mall : *Catalogue().malls) {
      check(urls.BuildAssetBundleUrl(*mall->Id, AssetBundleType::MallPreview), "mall-preview",
            *mall->Id, {*mall->Id});
    }
  }
}

TEST_F(GeneratedContent, PreviewPicturesAreTransparentSizedAndDistinct) {
  game::net::UrlManager urls(game::net::Settings::Config().default_app_id);
  // Holds whole PNG files, so two pictures count as equal only when they match byte for byte.
  std::set<std::vector<uint8_t>> list_pictures;
  for (const auto& [id, item] : *Catalogue().items) {
    for (const auto& asset : *item->Assets()) {
      std::string url = urls.GetPngPreviewURLForAsset(id, *asset);
      std::vector<uint8_t> png = ReadBytes(FileFor(url.substr(urls.cdnHost().size())));
      auto texture = engine::Texture2D::FromImage(png);
      ASSERT_NE(texture, nullptr) << url;
      // The expected size comes from the same function the generator's side exposes, so this
      // checks that the file on disk agrees with it.
      PictureSize size = PictureSizeFor(*item, *asset);
      EXPECT_EQ(texture->width(), size.width) << url;
      EXPECT_EQ(texture->height(), size.height) << url;
      // The corner pixel stands for the background: alpha 0 there means that the picture is not
      // drawn on an opaque sheet.
      EXPECT_EQ(texture->GetPixel32(0, 0).a, 0) << url << " needs a transparent background";
      // Distinct looks are required of ST pictures only; insert reports false when the same bytes
      // were seen before.
      if (asset->DisplayType == DisplayType::ST) {
        EXPECT_TRUE(list_pictures.insert(png).second) << "item " << id << " looks like another";
      }
    }
  }
  for (const auto& mall : *Catalogue().malls) {
    // A mall's picture address is stored in the catalogue itself and has no host to cut off.
    auto texture = engine::Texture2D::FromImage(ReadBytes(FileFor(*mall->Asset)));
    EXPECT_NE(texture, nullptr) << *mall->Asset;
  }
}

TEST_F(GeneratedContent, BuiltinSpritesAndSoundsLoadAsTheClientLoadsThem) {
  engine::ResourceLibrary library({A() / std::string(kClientFolder)});
  // Skins have one atlas per item with a sprite for each asset, whereas eyes and mouths below have
  // a separate sprite resource for each asset.
  for (auto ids : {BuiltinSkinItems(), BuiltinKittySkinItems(), BuiltinPuppySkinItems()}) {
    for (int32_t id : ids) {
      auto atlas = library.Load<engine::SpriteAtlas>(BuiltinAtlasResource(id));
      ASSERT_NE(atlas, nullptr) << id;
      for (const auto& asset : *(*Catalogue().items->Find(id))->Assets()) {
        EXPECT_NE(atlas->GetSprite(std::to_string(asset->Id)), nullptr) << id << "/" << asset->Id;
      }
    }
  }
  for (auto ids : {BuiltinEyesItems(), BuiltinMouthItems()}) {
    for (int32_t id : ids) {
      for (const auto& asset : *(*Catalogue().items->Find(id))->Assets()) {
        EXPECT_NE(library.Load<engine::Sprite>(BuiltinSpriteResource(id, asset->Id)), nullptr)
            << id << "/" << asset->Id;
      }
    }
  }
  for (std::string_view clip : SoundClipNames()) {
    auto info = engine::ReadWavInfo(ReadBytes(A() / SoundFile(clip)));
    ASSERT_TRUE(info.has_value()) << clip;
    // Background music must last over 2 seconds and any other clip over 0.05, so a file with a
    // valid header but next to no sound fails.
    EXPECT_GT(info->length_seconds, clip == "backgroundMusic" ? 2.0f : 0.05f) << clip;
  }
}

TEST_F(GeneratedContent, InterfacePicturesLoadByTheirResourcePaths) {
  engine::ResourceLibrary library({A() / std::string(kClientFolder)});
  // Trophies are numbered from 1, so the last one is kTrophyCount itself.
  for (int years = 1; years <= kTrophyCount; ++years) {
    EXPECT_NE(library.Load<engine::Sprite>(TrophyResource(years)), nullptr) << years;
  }
  auto club = library.Load<engine::SpriteAtlas>(kClubIconsResource);
  ASSERT_NE(club, nullptr);
  EXPECT_NE(club->GetSprite("VipClubEnabled"), nullptr);
  EXPECT_NE(club->GetSprite("VipClubDisabled"), nullptr);
  for (const char* type : {"Credit", "Coins", "Spins", "Experience", "Energy", "Tokens"}) {
    EXPECT_NE(library.Load<engine::Sprite>(ResourceIconResource(type)), nullptr) << type;
  }
  // Matched to kSwatchAtlases by index: the order must agree, and a new atlas needs a table here
  // or the loop below reads past the end.
  const std::span<const game::shell::SwatchEntry> tables[] = {game::shell::HairSwatches(),
                                                              game::shell::LipstickSwatches(),
                                                              game::shell::EyeShadowSwatches()};
  for (size_t i = 0; i < kSwatchAtlases.size(); ++i) {
    auto atlas = library.Load<engine::SpriteAtlas>(SwatchAtlasResource(kSwatchAtlases[i]));
    ASSERT_NE(atlas, nullptr) << kSwatchAtlases[i];
    // Every atlas needs this sprite in addition to the ones its table lists.
    EXPECT_NE(atlas->GetSprite("Default"), nullptr);
    for (const auto& entry : tables[i]) {
      EXPECT_NE(atlas->GetSprite(entry.sprite), nullptr)
          << kSwatchAtlases[i] << " " << entry.sprite;
    }
  }
  for (std::string_view type : kBannerTypes) {
    auto banner = engine::Texture2D::FromImage(ReadBytes(FileFor(BannerPath(type))));
    ASSERT_NE(banner, nullptr) << type;
    EXPECT_EQ(banner->width(), 640);
  }
}

TEST(PlaceholderArt, CategoriesHaveDistinctColours) {
  std::set<std::tuple<int, int, int>> seen;
  for (int32_t category : StockedCategoryNumbers()) {
    engine::Color32 c = CategoryColour(category);
    // The insert fails when an earlier category already has the same red, green and blue; alpha is
    // ignored.
    EXPECT_TRUE(seen.insert({c.r, c.g, c.b}).second) << category;
  }
}

// Every file, folder and link of a tree: relative path -> contents or link target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Keys are relative to the root, so two trees in different folders can be compared.
    std::string key = fs::relative(entry.path(), root).string();
    // Links are tested first because is_directory follows them and would hide a link to a folder.
    // The target is recorded as written, so a link holding the absolute path of its own tree would
    // differ between two runs.
    if (entry.is_symlink()) {
      tree[key] = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[key] = "dir";
    } else {
      tree[key] = engine::ReadFileToString(entry.path()).value_or("unreadable");
    }
  }
  return tree;
}

TEST_F(GeneratedContent, TheSameSeedGivesIdenticalFilesAndAnotherSeedDiffers) {
  ASSERT_TRUE(regenerated_) << *error_;
  std::map<std::string, std::string> a = Snapshot(A());
  std::map<std::string, std::string> b = Snapshot(*root_ / "b");
  EXPECT_EQ(b.count("stale.bin"), 0u) << "a rerun must replace the old content";
  // Equal sizes, together with every path of `a` being found in `b`, mean that both trees have
  // exactly the same entries.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, contents] : a) {
    auto it = b.find(path);
    ASSERT_NE(it, b.end()) << path;
    // Compared inside EXPECT_TRUE so that a failure prints the path and not the contents of both
    // files.
    EXPECT_TRUE(it->second == contents) << path << " differs";
  }

  // The other seed is checked on the plan and on one picture in memory, which avoids a third full
  // generation.
  CatalogueOptions other;
  other.seed = kSeed + 1;
  other.items_per_category = 1;
  PlannedCatalogue changed = PlanCatalogue(other);
  // The encoded bytes are compared, so a difference anywhere in the catalogue is enough.
  EXPECT_NE(model::EncodeCatalogue(changed.catalogue),
            model::EncodeCatalogue(PlanCatalogue({kSeed, 1}).catalogue));
  model::Item& item = **changed.catalogue.items->Find(BuiltinSkinItems()[0]);
  const model::ItemAsset& st = *item.Assets()->front();
  // The item and asset are the same in both calls, so only the seed passed to the drawing can make
  // the pixels differ.
  EXPECT_NE(DrawItemPicture(item, st, kSeed)->GetPixels32(),
            DrawItemPicture(item, st, kSeed + 1)->GetPixels32());
}

TEST(ContentGenerator, RefusesToReplaceAFolderItDidNotWrite) {
  fs::path dir =
      fs::temp_directory_path() / ("quillora-content-foreign-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A folder with a file but no index of the generator, so it must be taken for someone else's.
  engine::WriteFileAtomic(dir / "notes.txt", "mine");
  ContentOptions options;
  options.out = dir;
  std::string error;
  // A null summary is passed because nothing is to be reported for a refused run.
  EXPECT_FALSE(GenerateContent(options, nullptr, &error));
  EXPECT_NE(error.find("refusing"), std::string::npos) << error;
  EXPECT_EQ(engine::ReadFileToString(dir / "notes.txt").value_or(""), "mine");
  // The user's file is still the only entry, so the refusal came before anything was written.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(ContentGenerator, ParsesItsFlags) {
  struct Case {
    std::vector<std::string_view> args;
    bool ok;
    uint64_t seed;
    int per_category;
    std::string_view error_part;
  };
  // Flags may be written as "--seed 42" or "--seed=42", in any order. Leaving them out gives seed
  // 1 and 4 items per category, while --out is required. The largest seed is 2^64 - 1, and one
  // more is refused rather than wrapped to 0.
  const Case kCases[] = {
      {{"--out", "x"}, true, 1, 4, ""},
      {{"--out=x", "--seed=42", "--items-per-category", "200"}, true, 42, 200, ""},
      {{"--seed", "3", "--out", "x"}, true, 3, 4, ""},
      {{"--seed", "3"}, false, 0, 0, "--out"},
      {{"--out"}, false, 0, 0, "needs a value"},
      {{"--out", "x", "--seed", "-1"}, false, 0, 0, "--seed"},
      {{"--out", "x", "--seed", "12ab"}, false, 0, 0, "--seed"},
      {{"--out", "x", "--seed", "+5"}, false, 0, 0, "--seed"},
      {{"--out", "x", "--seed", ""}, false, 0, 0, "--seed"},
      {{"--out", "x", "--seed", "18446744073709551616"}, false, 0, 0, "--seed"},
      {{"--out", "x", "--seed", "18446744073709551615"}, true, 18446744073709551615u, 4, ""},
      {{"--out", "x", "--items-per-category", "-4"}, false, 0, 0, "--items-per-category"},
      {{"--out", "x", "--items-per-category", "0"}, false, 0, 0, "--items-per-category"},
      {{"--out", "x", "--colour", "red"}, false, 0, 0, "unknown flag"},
  };
  for (const Case& c : kCases) {
    ContentOptions options;
    std::string error;
    bool ok = ParseContentArguments(c.args, &options, &error);
    ASSERT_EQ(ok, c.ok) << (c.args.empty() ? "" : c.args.back()) << ": " << error;
    if (c.ok) {
      EXPECT_EQ(options.out, fs::path("x"));
      EXPECT_EQ(options.catalogue.seed, c.seed);
      EXPECT_EQ(options.catalogue.items_per_category, c.per_category);
    } else {
      // The message has to name the offending flag or the kind of mistake, not just report a
      // failure.
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    }
  }
}

TEST(ContentLayout, ResolvesAddressPathsToPlainFilesOnly) {
  struct Case {
    std::string_view address;
    // nullopt means that the address must be refused.
    std::optional<std::string_view> file;
  };
  // A leading slash is optional and a query is dropped, so "7.png?v=2" finds 7.png. In a bundle
  // address an empty platform segment, as in "l//15-mall-preview", becomes android, while the
  // empty segment in "/qlm//items" is refused. Dot segments and backslashes are refused outright
  // rather than normalised.
  const Case kCases[] = {
      {"/qlm/items/1.0/15/l/ios/15-item", "qlm/items/1.0/15/l/ios/15-item"},
      {"/qlm/malls/1.0/15/l//15-mall-preview", "qlm/malls/1.0/15/l/android/15-mall-preview"},
      {"/qlm/items/1.0/1001/l/7.png?v=2", "qlm/items/1.0/1001/l/7.png"},
      {"qlm/msgpack/ab.mp.gz", "qlm/msgpack/ab.mp.gz"},
      {"/qlm/items/1.0/../../etc/passwd", std::nullopt},
      {"/qlm/items/./1.0", std::nullopt},
      {"/qlm//items", std::nullopt},
      {"/qlm/items\\1.0", std::nullopt},
      {"/", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    auto file = ResolveContentPath(c.address);
    // Both sides must agree on whether there is a file before the names are compared, since the
    // expected one is dereferenced below.
    ASSERT_EQ(file.has_value(), c.file.has_value()) << c.address;
    if (file) {
      EXPECT_EQ(file->string(), *c.file) << c.address;
    }
  }
  // The opposite direction: the builders must produce addresses of the same shape as those
  // resolved above.
  EXPECT_EQ(BundleAddressPath("15", AssetBundleType::MallPreview, "android"),
            "/qlm/malls/1.0/15/l/android/15-mall-preview");
  EXPECT_EQ(PngPreviewPath(1001, 7), "/qlm/items/1.0/1001/l/7.png");
}

}  // namespace
}  // namespace server::content
