// Item previews and remote images against the scripted transport: one fetch per asset or address,
// recycled cells, failures, and the periodic release of unused assets.
#include "game/shell/pictures/item_preview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "tests/support/shell_world.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;
using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// Checks how item previews and remote images fetch, share, show and release their pictures, with a
// scripted transport in place of the network. Small helpers paint solid textures and pack them as
// PNG bytes or bundles, which a test routes to an address; it then starts a download, ticks the
// world and looks at the requests sent, the sprites shown and the events raised. The lists of
// running downloads and the loaded bundles are static, so the base fixture empties them before and
// after a test. The release counters are static too but are not reset, so the tests that use them
// start from their current value.
std::shared_ptr<engine::Texture2D> Solid(int w, int h, engine::Color32 colour) {
  auto texture = engine::Texture2D::Create(w, h);
  texture->Fill(colour);
  return texture;
}

// Built from the iterators because PNG data contains zero bytes, at which a string made from a
// plain pointer would end.
std::string Png(engine::Color32 colour, int w = 4, int h = 2) {
  std::vector<uint8_t> bytes = Solid(w, h, colour)->EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

// A bundle holding one picture per asset id.
std::string Bundle(std::string kind, int32_t item, std::vector<int32_t> asset_ids) {
  engine::BundleWriter writer(std::move(kind), std::to_string(item));
  // Pictures get different reds in the order of their ids: 40, 100, 160, 220. A fifth would wrap
  // round to 24.
  uint8_t shade = 40;
  for (int32_t id : asset_ids) {
    writer.AddTexture(std::to_string(id), *Solid(4, 4, engine::Color32(shade, 0, 0)));
    shade = static_cast<uint8_t>(shade + 60);
  }
  std::vector<uint8_t> bytes = writer.Write();
  return std::string(bytes.begin(), bytes.end());
}

// The defaults describe a list picture of version 1; a test passes another display type to reach
// the store's road or to find no match.
std::shared_ptr<model::ItemAsset> Asset(int32_t id, DisplayType type = DisplayType::ST,
                                        uint32_t version = 1) {
  auto asset = std::make_shared<model::ItemAsset>();
  asset->Id = id;
  asset->DisplayType = type;
  asset->AssetVersion = version;
  return asset;
}

// Shared by the preview and the remote image tests. It holds the world whose transport answers the
// requests, and helpers to build cells and count what was sent.
class PicturesTest : public ::testing::Test {
 protected:
  // The lists of running downloads are cleared first, so a mark left by an earlier test cannot
  // make a new cell wait for a fetch that nobody runs.
  PicturesTest() {
    ItemPreview::Processing.clear();
    RemoteImage::BundlesInProgress.clear();
    Release();
  }
  ~PicturesTest() override {
    Release();
    ItemPreview::Processing.clear();
    RemoteImage::BundlesInProgress.clear();
  }
  void Release() {
    // UnloadAll is a routine, so it needs the ticks that follow to run to its end.
    engine::RoutineHandle handle = world_.engine_.StartRoutine(AssetBundleManager::UnloadAll());
    world_.Tick(2);
  }

  // One preview with its picture, its loader and a record of its events. The pointers are borrowed
  // from the scene; the struct owns just the list of ids.
  struct Cell {
    ItemPreview* preview;
    engine::Image* image;
    engine::Image* loader;
    std::vector<std::string> ready;  // asset ids of its SpriteReady
  };
  // Returned by unique_ptr because the event handler keeps the cell's raw address: moving the
  // pointer leaves the Cell where it is. The caller has to hold on to it for as long as the
  // preview can raise SpriteReady.
  std::unique_ptr<Cell> MakeCell(const std::string& name) {
    auto cell = std::make_unique<Cell>();
    engine::RectTransform* root = engine::RectTransform::Create(name, nullptr);
    cell->image = engine::RectTransform::Create("Image", &root->transform())
                      ->game_object()
                      .AddComponent<engine::Image>();
    cell->loader = engine::RectTransform::Create("Loader", &root->transform())
                       ->game_object()
                       .AddComponent<engine::Image>();
    cell->preview = root->game_object().AddComponent<ItemPreview>();
    cell->preview->itemImage = cell->image;
    cell->preview->loadingImage = cell->loader;
    Cell* raw = cell.get();
    cell->preview->SpriteReady.Subscribe([raw](ItemPreview*, const ItemPreviewEventArgs& args) {
      raw->ready.push_back(args.AssetId);
    });
    return cell;
  }
  std::string BundleUrl(int32_t item,
                        model::AssetBundleType type = model::AssetBundleType::Preview) {
    return net::UrlManager::Instance().BuildAssetBundleUrl(item, type);
  }
  // Matches a part of the address, so a caller can count one picture or everything under a common
  // path such as "/qlm/".
  int Sent(std::string_view part) const {
    int count = 0;
    for (const auto& request : world_.transport->sent()) {
      count += request.url.find(part) != std::string::npos;
    }
    return count;
  }

  testing::ShellWorld world_;
};

TEST_F(PicturesTest, TwoCellsOfOneAssetMakeOneFetchAndBothShowIt) {
  world_.transport->Route(BundleUrl(7), FakeHttpAnswer::Ok(Bundle("preview", 7, {70}), 2));
  auto a = MakeCell("A"), b = MakeCell("B");
  // Both cells ask before the first tick, so the second finds the fetch of the first still running
  // and has to share it.
  a->preview->InitWithItemAndAsset(7, Asset(70));
  b->preview->InitWithItemAndAsset(7, Asset(70));
  // Checked before a tick: the loader replaces the picture as soon as the request is made.
  EXPECT_TRUE(a->loader->enabled());
  EXPECT_FALSE(a->image->enabled());
  world_.Tick(8);
  EXPECT_EQ(Sent(BundleUrl(7)), 1);
  for (Cell* cell : {a.get(), b.get()}) {
    EXPECT_EQ(cell->ready, std::vector<std::string>{"70"});
    EXPECT_NE(cell->image->sprite(), nullptr);
    EXPECT_TRUE(cell->image->enabled());
    EXPECT_FALSE(cell->loader->enabled());
  }
  // The very same sprite object, not two equal copies made from one bundle.
  EXPECT_EQ(a->image->sprite(), b->image->sprite());
  EXPECT_TRUE(ItemPreview::Processing.empty());
  // The same item and asset again changes nothing.
  a->preview->InitWithItemAndAsset(7, Asset(70));
  world_.Tick(4);
  EXPECT_EQ(Sent(BundleUrl(7)), 1);
}

TEST_F(PicturesTest, ARecycledCellIgnoresTheLatePictureAndLeavesNoMarkBehind) {
  // The delays put the answers in the wrong order: item 7 is asked for first but takes 6, item 8
  // only 1, so the picture of item 7 arrives when the cell already shows item 8.
  world_.transport->Route(BundleUrl(7), FakeHttpAnswer::Ok(Bundle("preview", 7, {70}), 6));
  world_.transport->Route(BundleUrl(8), FakeHttpAnswer::Ok(Bundle("preview", 8, {80}), 1));
  auto cell = MakeCell("Cell");
  cell->preview->InitWithItemAndAsset(7, Asset(70));
  world_.Tick(1);
  // Scrolled: the cell shows another item before the first picture came.
  cell->preview->InitWithItemAndAsset(8, Asset(80));
  world_.Tick(12);
  EXPECT_EQ(cell->ready, std::vector<std::string>{"80"});
  std::shared_ptr<engine::Sprite> shown = cell->image->sprite();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->texture()->GetPixel32(0, 0), engine::Color32(40, 0, 0));
  // Both bundles paint their first picture in the same red of 40, so it is this comparison that
  // tells the sprite of item 8 from that of item 7.
  EXPECT_EQ(shown, AssetBundleManager::GetAsset("80"));
  // The first asset is not left marked for the rest of the run: a new cell of it fetches.
  EXPECT_TRUE(ItemPreview::Processing.empty());
  // A bundle that is still loaded is served without a transfer. The tables and the list of sent
  // requests are emptied, so that a count of 1 means a new fetch.
  Release();
  world_.transport->ClearSent();
  auto later = MakeCell("Later");
  later->preview->InitWithItemAndAsset(7, Asset(70));
  world_.Tick(10);
  EXPECT_EQ(Sent(BundleUrl(7)), 1);
  EXPECT_EQ(later->ready, std::vector<std::string>{"70"});
}

TEST_F(PicturesTest, AStoreAssetAsksForTheStoreBundle) {
  // Only the store address is routed, so the picture can arrive only if display type SR picks the
  // store bundle.
  world_.transport->Route(BundleUrl(9, model::AssetBundleType::Store),
                          FakeHttpAnswer::Ok(Bundle("store", 9, {90})));
  auto cell = MakeCell("Cell");
  cell->preview->InitWithItemAndAsset(9, Asset(90, DisplayType::SR));
  world_.Tick(6);
  EXPECT_EQ(cell->ready, std::vector<std::string>{"90"});
}

TEST_F(PicturesTest, NoAssetOfTheDisplayTypeOrAnInactiveCellChangesNothing) {
  model::Item item;
  item.Id = 7;
  // The item has an asset, but of another display type than the one asked for, so the lookup finds
  // nothing and the cell keeps no asset.
  item.Assets()->push_back(Asset(70, DisplayType::AP));
  auto cell = MakeCell("Cell");
  cell->preview->InitWithItemAndAssetDisplayType(item, DisplayType::ST);
  EXPECT_EQ(cell->preview->asset(), nullptr);
  // A matching asset this time; being inactive is all that keeps the cell from taking it.
  cell->preview->game_object().SetActive(false);
  cell->preview->InitWithItemAndAsset(7, Asset(70));
  EXPECT_EQ(cell->preview->asset(), nullptr);
  world_.Tick(3);
  EXPECT_EQ(Sent("/qlm/"), 0);
}

// One way for a picture to fail. The warning is the text expected after the common prefix; where
// it is empty, as for the 404, just the prefix is checked.
struct PngCase {
  const char* name;
  FakeHttpAnswer answer;
  const char* warning;
};

// Runs the previews on the "webgl" platform, where they load single PNG files instead of bundles.
// It serves parameterised and plain tests alike; a plain one must not call GetParam, since it has
// no parameter.
class PngPreviewTest : public PicturesTest, public ::testing::WithParamInterface<PngCase> {
 protected:
  PngPreviewTest() {
    net::ClientConfig config = net::testing::TestConfig();
    config.platform = "webgl";
    // The configuration has to be in place before the UrlManager is reset, so that the next
    // instance is made under the new platform.
    config_ = std::make_unique<net::ScopedClientConfig>(config);
    net::UrlManager::ResetInstance();
  }
  std::unique_ptr<net::ScopedClientConfig> config_;
};

TEST_P(PngPreviewTest, AFailedPictureWarnsHidesTheLoaderAndRaisesNothing) {
  world_.transport->Route("/qlm/items/1.0/7/l/70.png", GetParam().answer);
  engine::LogCapture log;
  auto cell = MakeCell("Cell");
  cell->preview->InitWithItemAndAsset(7, Asset(70));
  world_.Tick(4);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning,
                           std::string("error during loading sprite: ") + GetParam().warning))
      << GetParam().name;
  EXPECT_TRUE(cell->ready.empty());
  EXPECT_FALSE(cell->loader->enabled());
  EXPECT_FALSE(cell->image->enabled());
  // A failure has to take its mark away too, or later cells of this asset would go on waiting for
  // a picture that never comes.
  EXPECT_TRUE(ItemPreview::Processing.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PngPreviewTest,
    ::testing::Values(PngCase{"404", FakeHttpAnswer::Status(404), ""},
                      PngCase{"empty", FakeHttpAnswer::Ok(""),
                              "got empty image data for: http://cdn.test/qlm/items/1.0/7/l/70.png"},
                      PngCase{"not an image", FakeHttpAnswer::Ok("<html>not a picture</html>"),
                              "failed to get texture from image data for: "
                              "http://cdn.test/qlm/items/1.0/7/l/70.png"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "not an image" becomes
      // "not_an_image".
      std::string name = info.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(PngPreviewTest, APngPreviewIsCentredOnlyForTheListPicture) {
  world_.transport->Route("/l/70.png", FakeHttpAnswer::Ok(Png(engine::Color32(1, 2, 3))));
  world_.transport->Route("/l/71.png", FakeHttpAnswer::Ok(Png(engine::Color32(1, 2, 3))));
  auto list = MakeCell("List"), store = MakeCell("Store");
  // The two cells differ in display type and picture number alone, so the different pivots come
  // from the display type: centre for ST, top left for SR.
  list->preview->InitWithItemAndAsset(7, Asset(70, DisplayType::ST));
  store->preview->InitWithItemAndAsset(7, Asset(71, DisplayType::SR));
  world_.Tick(4);
  ASSERT_NE(list->image->sprite(), nullptr);
  ASSERT_NE(store->image->sprite(), nullptr);
  EXPECT_EQ(list->image->sprite()->pivot(), ItemPreview::PivotCenter);
  EXPECT_EQ(store->image->sprite()->pivot(), ItemPreview::PivotTopLeft);
  // The width of 4 is the default of Png, so the sprite covers the whole picture.
  EXPECT_EQ(list->image->sprite()->rect().width, 4.0f);
  EXPECT_EQ(Sent("/qlm/items/1.0/7/l/70.png"), 1);
}

TEST_F(PicturesTest, EveryFifteenthReleasedPictureFreesUnusedAssets) {
  world_.transport->Route("/qlm/", FakeHttpAnswer::Ok(Bundle("preview", 7, {70, 71})));
  auto cell = MakeCell("Cell");
  cell->preview->InitWithItemAndAsset(7, Asset(70));
  world_.Tick(6);
  ASSERT_NE(cell->image->sprite(), nullptr);
  int before = ItemPreview::unused_asset_releases();
  int counted = ItemPreview::unused_textures_counter();
  // The counter is shared by the whole run, so the loop starts from wherever it stands: at 3 it
  // makes 11 calls to reach 14. The call after the loop is the fifteenth, which frees the assets
  // and sets the counter back to 0.
  for (int i = counted; i < 14; ++i) cell->preview->StopLoadingAndCleanupMemory();
  EXPECT_EQ(ItemPreview::unused_textures_counter(), 14);
  EXPECT_EQ(ItemPreview::unused_asset_releases(), before);
  cell->preview->StopLoadingAndCleanupMemory();
  EXPECT_EQ(ItemPreview::unused_textures_counter(), 0);
  EXPECT_EQ(ItemPreview::unused_asset_releases(), before + 1);
}

// ---- remote images ---------------------------------------------------------------------------

class RemoteImageTest : public PicturesTest {
 protected:
  // The image is added before the RemoteImage, which is expected to find it on its own object;
  // only the loader is assigned by hand.
  RemoteImageTest() {
    holder_ = engine::GameObject::Create("Holder");
    engine::RectTransform* rt = engine::RectTransform::Create("Picture", nullptr);
    loader_ = engine::RectTransform::Create("Loader", nullptr)
                  ->game_object()
                  .AddComponent<engine::Image>();
    image_ = rt->game_object().AddComponent<engine::Image>();
    remote_ = rt->game_object().AddComponent<RemoteImage>();
    remote_->loadingImage = loader_;
    remote_->SpriteReady.Subscribe(
        [this](RemoteImage*, std::shared_ptr<engine::Sprite> sprite) { ready_.push_back(sprite); });
  }
  // The caller starts the routine on its own object.
  void Start(engine::Routine routine) {
    // A fresh Runner per call, on an object apart from the picture, so switching the picture off
    // does not disable the component that runs the download.
    holder_->AddComponent<Runner>()->StartRoutine(std::move(routine));
  }
  // Has no behaviour of its own; it is there because routines are started on a component.
  struct Runner : engine::Component {};

  engine::GameObject* holder_ = nullptr;
  engine::Image* image_ = nullptr;
  engine::Image* loader_ = nullptr;
  RemoteImage* remote_ = nullptr;
  std::vector<std::shared_ptr<engine::Sprite>> ready_;
};

TEST_F(RemoteImageTest, TheSameAddressTwiceIsOneFetchUntilTheImageIsDisabled) {
  world_.transport->Route("/banner.png", FakeHttpAnswer::Ok(Png(engine::Color32(9, 9, 9))));
  ASSERT_EQ(remote_->image, image_);
  Start(remote_->DownloadImage("http://cdn.test/banner.png", true));
  Start(remote_->DownloadImage("http://cdn.test/banner.png", true));
  world_.Tick(4);
  EXPECT_EQ(Sent("/banner.png"), 1);
  ASSERT_EQ(ready_.size(), 1u);
  EXPECT_EQ(image_->sprite(), ready_[0]);
  EXPECT_TRUE(image_->preserve_aspect());
  EXPECT_EQ(ready_[0]->pivot(), RemoteImage::PivotCenter);
  // Switching the object off makes the image forget its address, so the same one is fetched again
  // afterwards; without that the third call would be taken for a repeat like the second.
  remote_->game_object().SetActive(false);
  remote_->game_object().SetActive(true);
  Start(remote_->DownloadImage("http://cdn.test/banner.png", true));
  world_.Tick(4);
  EXPECT_EQ(Sent("/banner.png"), 2);
}

TEST_F(RemoteImageTest, BadBytesShowABlankPictureAndLogTheAddressWithoutTheToken) {
  const std::string url = "http://graph.test/v15.0/42/picture?type=normal&access_token=secret-77";
  for (const auto& [answer, warning] :
       {std::pair{FakeHttpAnswer::Ok("not a picture"), "problematic texture for:  "},
        std::pair{FakeHttpAnswer::Ok(""), "empty texture for:  "}}) {
    world_.transport->Route("/42/picture", answer, false);
    engine::LogCapture log;
    ready_.clear();
    // Both rounds use the same address, so the image is switched off and on in between; otherwise
    // the second round would count as a repeat and fetch nothing.
    remote_->game_object().SetActive(false);
    remote_->game_object().SetActive(true);
    Start(remote_->DownloadImage(url, false));
    world_.Tick(4);
    ASSERT_EQ(ready_.size(), 1u) << warning;
    EXPECT_EQ(ready_[0]->rect().width, 1.0f);
    EXPECT_TRUE(log.Contains(
        engine::LogLevel::kWarning,
        std::string(warning) + "http://graph.test/v15.0/42/picture?type=normal&access_token="));
    // Looks through the whole log, not just the expected warning, since any other message could
    // carry the token as well.
    for (const auto& entry : log.entries())
      EXPECT_EQ(entry.message.find("secret-77"), std::string::npos);
  }
}

TEST_F(RemoteImageTest, ATransferErrorHidesTheLoaderAndRaisesNothing) {
  world_.transport->Route("/gone.png", FakeHttpAnswer::Status(404));
  engine::LogCapture log;
  Start(remote_->DownloadImage("http://cdn.test/gone.png", true));
  // The loader is on before the first tick, so finding it off below shows that the error path hid
  // it.
  EXPECT_TRUE(loader_->enabled());
  world_.Tick(4);
  EXPECT_TRUE(log.Contains("error during loading: "));
  EXPECT_FALSE(loader_->enabled());
  EXPECT_FALSE(image_->enabled());
  EXPECT_TRUE(ready_.empty());
}

TEST_F(RemoteImageTest, ALateAnswerForAnAddressNoLongerWantedIsNotShown) {
  // The older request takes 5 and the newer one 1, so the unwanted answer comes last; eight ticks
  // are enough for both to arrive.
  world_.transport->Route("/old.png", FakeHttpAnswer::Ok(Png(engine::Color32(200, 0, 0)), 5));
  world_.transport->Route("/new.png", FakeHttpAnswer::Ok(Png(engine::Color32(0, 200, 0)), 1));
  Start(remote_->DownloadImage("http://cdn.test/old.png", true));
  Start(remote_->DownloadImage("http://cdn.test/new.png", true));
  world_.Tick(8);
  ASSERT_EQ(ready_.size(), 1u);
  EXPECT_EQ(image_->sprite()->texture()->GetPixel32(0, 0), engine::Color32(0, 200, 0));
}

TEST_F(RemoteImageTest, TwoMallCellsOnOneBundleFetchOneAfterTheOther) {
  std::string url = BundleUrl(1000001, model::AssetBundleType::MallPreview);
  world_.transport->Route(url, FakeHttpAnswer::Ok(Bundle("mall-preview", 1000001, {1000001}), 2));
  engine::RectTransform* other_rt = engine::RectTransform::Create("Other", nullptr);
  other_rt->game_object().AddComponent<engine::Image>();
  RemoteImage* other = other_rt->game_object().AddComponent<RemoteImage>();
  Start(remote_->DownloadAssetBundle("1000001", url, 1, true));
  Start(other->DownloadAssetBundle("1000001", url, 1, true));
  // After one tick only the first image has sent its request; the second finds the address in
  // BundlesInProgress and waits.
  world_.Tick(1);
  EXPECT_EQ(Sent(url), 1);
  EXPECT_EQ(RemoteImage::BundlesInProgress.size(), 1u);
  world_.Tick(10);
  // Unlike two item previews, the images do not share a transfer: the second sends its own once
  // the first is done, which makes two.
  EXPECT_EQ(Sent(url), 2);
  EXPECT_LT(world_.transport->sent()[0].index, world_.transport->sent()[1].index);
  EXPECT_NE(image_->sprite(), nullptr);
  EXPECT_NE(other->image->sprite(), nullptr);
  EXPECT_TRUE(RemoteImage::BundlesInProgress.empty());
  // A bundle without the named sprite goes down the error road.
  engine::LogCapture log;
  // The bundle arrives but holds no sprite of this name. The address has to leave
  // BundlesInProgress on this road as well, or the next image to ask for it would wait without
  // end.
  Start(remote_->DownloadAssetBundle("777", url, 1, true));
  world_.Tick(6);
  EXPECT_TRUE(log.Contains("error during loading: Empty texture for asset: 777 in url: " + url));
  EXPECT_TRUE(RemoteImage::BundlesInProgress.empty());
}

TEST_F(RemoteImageTest, EveryTenthReleasedPictureFreesUnusedAssets) {
  // Gives the image a sprite, so there is a picture to release.
  image_->SetSprite(RemoteImage::GetEmptySprite());
  int before = RemoteImage::unused_asset_releases();
  // Starts from the shared counter's present value: at 4 it takes five calls to reach 9. The
  // tenth, after the loop, frees the assets and returns the counter to 0.
  for (int i = RemoteImage::unused_textures_counter(); i < 9; ++i) {
    remote_->StopLoadingAndCleanupMemory();
  }
  EXPECT_EQ(RemoteImage::unused_asset_releases(), before);
  remote_->StopLoadingAndCleanupMemory();
  EXPECT_EQ(RemoteImage::unused_textures_counter(), 0);
  EXPECT_EQ(RemoteImage::unused_asset_releases(), before + 1);
}

}  // namespace
}  // namespace game::shell
