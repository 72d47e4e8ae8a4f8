// A grid of item previews filled from the generated bundles that the stand-in content server
// serves, drawn and written to the build folder as item_preview_grid.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "engine/gfx/graphics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/pictures/item_preview.h"
#include "tests/game/shell/pictures/picture_test_support.h"

namespace game::shell {
namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// Lays out fifteen white cells on a canvas, lets an ItemPreview in each one load its picture
// through the fixture's HTTP client, then rasterises the screen. The items are chosen first,
// frames are ticked until each preview shows a sprite, and only then are pixels taken. The layout
// numbers appear twice, once in canvas units for placing the cells and once in pixels for sampling
// them, so both have to change together.
class PreviewGridScreenshotTest : public testing::PictureServerTest {};

TEST_F(PreviewGridScreenshotTest, GeneratedItemPicturesFillTheGrid) {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  // Being a local, the graphics object is destroyed before the fixture's TearDown runs and before
  // engine_ goes away.
  engine::Graphics graphics(engine_, options);
  engine::GameObject* root_object = engine::GameObject::Create("Canvas");
  engine::RectTransform* root = root_object->AddComponent<engine::RectTransform>();
  engine::Canvas* canvas = root_object->AddComponent<engine::Canvas>();
  // The reference size equals the screen size, so one canvas unit is one pixel; the sampling at
  // the end of the test depends on that.
  canvas->SetReferenceResolution({1280, 720});
  canvas->Refresh();
  auto rect = [&](const char* name, engine::Transform* parent, engine::Vector2 at,
                  engine::Vector2 size) {
    engine::RectTransform* rt = engine::RectTransform::Create(name, parent);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(at);
    return rt;
  };
  rect("Background", &root->transform(), {0, 0}, {1280, 720})
      ->game_object()
      .AddComponent<engine::Image>()
      ->SetColor(engine::Color::FromBytes(236, 232, 244, 255));

  // Items with a list picture, from as many categories as the grid holds.
  std::vector<std::shared_ptr<model::Item>> items;
  std::set<int32_t> categories;
  // The walk is in id order, so each category is represented by its lowest id that has an ST
  // picture.
  for (const auto& item : testing::GeneratedContent::Shared().ItemsWithAssets(1)) {
    bool has_list_picture = false;
    for (const auto& asset : *item->Assets())
      has_list_picture |= asset->DisplayType == DisplayType::ST;
    // The picture test comes first, so an item without an ST picture does not use up its category;
    // insert().second is false for a category already taken.
    if (has_list_picture && categories.insert(item->Category).second) items.push_back(item);
    if (items.size() == 15) break;
  }
  // Stops here when the content yields fewer than fifteen such categories, since the grid is meant
  // to be full.
  ASSERT_EQ(items.size(), 15u);

  std::vector<ItemPreview*> previews;
  for (size_t i = 0; i < items.size(); ++i) {
    // Five columns 250 apart and three rows 230 apart, measured from the canvas centre with y
    // upwards: i = 7 is column 2, row 1, so it lands at (0, 0).
    float x = -500.0f + static_cast<float>(i % 5) * 250.0f;
    float y = 230.0f - static_cast<float>(i / 5) * 230.0f;
    engine::RectTransform* cell = rect("Cell", &root->transform(), {x, y}, {220, 210});
    cell->game_object().AddComponent<engine::Image>()->SetColor(engine::Color::White());
    engine::Image* picture = rect("Picture", &cell->transform(), {0, 0}, {180, 180})
                                 ->game_object()
                                 .AddComponent<engine::Image>();
    engine::Image* loader = rect("Loader", &cell->transform(), {0, 0}, {40, 40})
                                ->game_object()
                                .AddComponent<engine::Image>();
    loader->SetColor(engine::Color::FromBytes(180, 180, 190, 255));
    ItemPreview* preview = cell->game_object().AddComponent<ItemPreview>();
    preview->itemImage = picture;
    preview->loadingImage = loader;
    preview->InitWithItemAndAssetDisplayType(*items[i], DisplayType::ST);
    previews.push_back(preview);
  }
  ASSERT_TRUE(TickUntil([&] {
    for (ItemPreview* preview : previews) {
      // A sprite alone is not enough: the image must also be enabled, or the cell would be drawn
      // without it.
      if (!preview->itemImage->sprite() || !preview->itemImage->enabled()) return false;
    }
    return true;
  }));
  // One transfer per item's preview bundle.
  for (const auto& item : items)
    EXPECT_EQ(transport_->Transfers(PreviewUrl(item->Id)), 1) << item->Id;

  Tick();
  const std::shared_ptr<engine::Texture2D>& screen = graphics.RasteriseScreenNow();
  ASSERT_NE(screen, nullptr);
  std::filesystem::path out = std::filesystem::path(QUILLORA_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(out);
  std::vector<uint8_t> png = screen->EncodeToPNG();
  // The temporary stream closes at the end of this statement. Writing comes before the pixel
  // checks, so a failed check still leaves the image to look at.
  std::ofstream(out / "item_preview_grid.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  // Each cell shows its item's picture: its middle is no longer the cell's white.
  for (size_t i = 0; i < items.size(); ++i) {
    // The same grid in pixels, with the canvas centre at (640, 360): i = 7 gives (640, 360), i = 0
    // gives (140, 590).
    int cx = 640 - 500 + static_cast<int>(i % 5) * 250;
    int cy = 360 + 230 - static_cast<int>(i / 5) * 230;
    int coloured = 0;
    // Samples 21 by 21 points, 441 in all, within 40 pixels of the middle and so inside the 180
    // pixel picture. More than 100 of them must differ from near-white, which leaves room for
    // pictures with pale areas.
    for (int dy = -40; dy <= 40; dy += 4) {
      for (int dx = -40; dx <= 40; dx += 4) {
        engine::Color32 c = screen->GetPixel32(cx + dx, cy + dy);
        coloured += !(c.r > 245 && c.g > 245 && c.b > 245);
      }
    }
    EXPECT_GT(coloured, 100) << "cell " << i << " (item " << items[i]->Id << ")";
  }
}

}  // namespace
}  // namespace game::shell
