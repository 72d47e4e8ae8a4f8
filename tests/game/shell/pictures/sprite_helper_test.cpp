// Colour codes, the snapshot's watermark and downscale, the swatch tables and the built-in item
// sprites.
#include "game/shell/pictures/colours/sprite_helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "game/shell/pictures/colours/swatch_tables.h"
#include "game/shell/pictures/sprite_manager.h"

namespace game::shell {
namespace {

// Checks the picture helpers against small textures and sprites built in memory, with no server or
// image files. Colour codes run as a table of HexCase rows, while the watermark, downscale and
// swatch lookups are plain tests on SpriteHelper. The SpriteManager tests share a fixture that
// registers atlases and single sprites in a resource library and forgets the kept atlases around
// each test, because those outlive a single call. Fallbacks are checked through captured log
// messages as well as through the returned values.
struct HexCase {
  const char* code;
  int r, g, b, a;  // bytes; -1: the fallback colour
};

class HexToColorTest : public ::testing::TestWithParam<HexCase> {};

// A negative r alone marks a row as invalid, and its other channels are then ignored. The log is
// checked both ways: a bad code must warn, and a good one must not.
TEST_P(HexToColorTest, ReadsTheCodeOrFallsBack) {
  const HexCase& c = GetParam();
  engine::LogCapture log;
  engine::Color colour = SpriteHelper::HexToColor(c.code);
  if (c.r < 0) {
    EXPECT_EQ(colour, SpriteHelper::FallbackColor) << c.code;
    EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "not a colour code")) << c.code;
    return;
  }
  // Compared as bytes, since the float channels of a colour need not match a code's value exactly.
  EXPECT_EQ(engine::Color32::FromColor(colour), engine::Color32(c.r, c.g, c.b, c.a)) << c.code;
  EXPECT_FALSE(log.Contains("not a colour code")) << c.code;
}

// Either prefix may stand before the digits, or "#" followed by "0x", but an upper-case "0X" is
// refused. Six digits give an opaque colour and eight carry alpha last, so 80 reads as 128.
// Lengths of 0, 5, 7 and 10 and the non-hex digit G all fall back.
INSTANTIATE_TEST_SUITE_P(
    Codes, HexToColorTest,
    ::testing::Values(
        HexCase{"63AD5E", 0x63, 0xAD, 0x5E, 255}, HexCase{"#63AD5E", 0x63, 0xAD, 0x5E, 255},
        HexCase{"0x63AD5E", 0x63, 0xAD, 0x5E, 255}, HexCase{"63ad5e", 0x63, 0xAD, 0x5E, 255},
        HexCase{"63AD5E80", 0x63, 0xAD, 0x5E, 128}, HexCase{"3C393EFF", 0x3C, 0x39, 0x3E, 255},
        HexCase{"#0x000000", 0, 0, 0, 255}, HexCase{"", -1, 0, 0, 0}, HexCase{"#", -1, 0, 0, 0},
        HexCase{"63AD5", -1, 0, 0, 0}, HexCase{"63AD5E8", -1, 0, 0, 0},
        HexCase{"63AD5G", -1, 0, 0, 0}, HexCase{"0X63AD5E", -1, 0, 0, 0},
        HexCase{"63AD5E80FF", -1, 0, 0, 0}));

std::shared_ptr<engine::Texture2D> Filled(int w, int h, engine::Color32 c) {
  auto texture = engine::Texture2D::Create(w, h);
  texture->Fill(c);
  return texture;
}

// Uses three kinds of watermark pixel: opaque ones replace the background, a transparent one
// leaves it, and a half-transparent one mixes with it. Each pixel of the result is visited, so a
// spill outside the box would show up too.
TEST(SpriteHelperTest, AWatermarkCoversExactlyItsOwnBoxBlendedByItsAlpha) {
  const engine::Color32 back(10, 20, 30, 255);
  auto background = Filled(40, 50, back);
  auto watermark = engine::Texture2D::Create(6, 4);
  watermark->Fill(engine::Color32(250, 240, 230, 255));
  watermark->SetPixel32(0, 0, engine::Color32(0, 0, 0, 0));          // alpha 0: background kept
  watermark->SetPixel32(1, 0, engine::Color32(110, 120, 130, 128));  // about the midpoint
  auto result = SpriteHelper::AddWatermark(*background, *watermark, 10, 20);
  ASSERT_EQ(result->width(), 40);
  ASSERT_EQ(result->height(), 50);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The 6 by 4 watermark placed at (10, 20) covers x 10 to 15 and y 20 to 23.
      bool inside = x >= 10 && x < 16 && y >= 20 && y < 24;
      engine::Color32 got = result->GetPixel32(x, y);
      if (!inside || (x == 10 && y == 20)) {
        EXPECT_EQ(got, back) << x << "," << y;
      } else if (x == 11 && y == 20) {
        // With weight 128/255, about 0.502, red becomes 10 * 0.498 + 110 * 0.502, about 60.
        EXPECT_NEAR(got.r, 60, 1);
        // Alpha is mixed by the same weight instead of staying opaque: 255 * 0.498 + 128 * 0.502
        // is about 191.
        EXPECT_NEAR(got.a, 191, 1);
      } else {
        EXPECT_EQ(got, engine::Color32(250, 240, 230, 255)) << x << "," << y;
      }
    }
  }
  // A watermark partly outside the background is cut, never read or written out of bounds.
  auto cut = SpriteHelper::AddWatermark(*background, *watermark, 37, -2);
  // Placed at (37, -2), the watermark keeps only x 37 to 39 and y 0 to 1. Pixel (39, 1) is
  // therefore its own pixel (2, 3), an opaque one, and (36, 1) lies just left of it.
  EXPECT_EQ(cut->GetPixel32(39, 1), engine::Color32(250, 240, 230, 255));
  EXPECT_EQ(cut->GetPixel32(36, 1), back);
}

TEST(SpriteHelperTest, TheDownscaleDividesBothSidesByOnePointFourTruncated) {
  // Truncation shows in 701 / 1.4 = 500.7, which gives 500, and in 3 / 1.4 = 2.1, which gives 2. A
  // 1 by 1 source shrinks to 0.7 and so to an empty texture, which must still come back as an
  // object.
  for (auto [w, h, ew, eh] : {std::tuple{700, 350, 500, 250}, std::tuple{701, 351, 500, 250},
                              std::tuple{1, 1, 0, 0}, std::tuple{14, 3, 10, 2}}) {
    auto result = SpriteHelper::TextureToTexture2D(*Filled(w, h, engine::Color32(5, 6, 7)));
    EXPECT_EQ(result->width(), ew) << w;
    EXPECT_EQ(result->height(), eh) << h;
    EXPECT_EQ(result->format(), engine::TextureFormat::kRGBA32);
    // An empty result has no pixel to read. Otherwise the source is a single colour, so resampling
    // must leave the middle unchanged.
    if (ew > 0 && eh > 0) {
      EXPECT_EQ(result->GetPixel32(ew / 2, eh / 2), engine::Color32(5, 6, 7));
    }
  }
}

TEST(SpriteHelperTest, FixedColoursAndSpritesAtOneHundredPixelsPerUnit) {
  EXPECT_EQ(engine::Color32::FromColor(SpriteHelper::ColorRed), engine::Color32(255, 136, 131));
  EXPECT_EQ(engine::Color32::FromColor(SpriteHelper::ColorGreen), engine::Color32(192, 238, 35));
  EXPECT_EQ(engine::Color32::FromColor(SpriteHelper::ColorYellow), engine::Color32(249, 223, 125));
  EXPECT_EQ(engine::Color32::FromColor(SpriteHelper::ColorGrey), engine::Color32(48, 48, 48));
  EXPECT_EQ(engine::Color32::FromColor(SpriteHelper::ColorLocked),
            engine::Color32(204, 204, 204, 128));
  auto sprite = SpriteHelper::TextureToSprite(Filled(8, 4, {}), {0, 1});
  EXPECT_EQ(sprite->pixels_per_unit(), 100.0f);
  EXPECT_EQ(sprite->rect().width, 8.0f);
  EXPECT_EQ(sprite->pivot().y, 1.0f);
}

TEST(SwatchTablesTest, CountsUniqueNamesAndLookups) {
  struct Table {
    std::span<const SwatchEntry> entries;
    size_t count;
  };
  // The sizes are pinned, so adding or removing a swatch means changing the count here as well.
  for (const Table& table : {Table{HairSwatches(), 26}, Table{LipstickSwatches(), 77},
                             Table{EyeShadowSwatches(), 102}}) {
    EXPECT_EQ(table.entries.size(), table.count);
    std::set<std::string_view> names;
    for (const SwatchEntry& entry : table.entries) {
      // insert().second is false for a repeated name, which would make a lookup by name ambiguous.
      EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
      EXPECT_FALSE(entry.sprite.empty());
      // An entry naming the default swatch could not be told apart from a failed lookup.
      EXPECT_NE(entry.sprite, kDefaultSwatch);
    }
  }
  // The sprite name cannot be worked out from the item name by one rule: "with" turns into "And"
  // here, while "in" is kept in the lipstick case below.
  EXPECT_EQ(SpriteHelper::HairColorPreview("Coffee with Red"), "CoffeeAndRed");
  EXPECT_EQ(SpriteHelper::HairColorPreview("Black & Magenta"), "BlackAndMagenta");
  EXPECT_EQ(SpriteHelper::HairColorPreview("Silver"), "Silver");
  EXPECT_EQ(SpriteHelper::LipstickColorPreview("MAKEUP_ZOMBIE"), "Zombie");
  EXPECT_EQ(SpriteHelper::LipstickColorPreview("Color Sensational in Pink Wink"),
            "SensationalInPinkWink");
  EXPECT_EQ(SpriteHelper::EyeShadowColorPreview("Violet Shine Eyeshadow"), "VioletShine");
  EXPECT_EQ(SpriteHelper::EyeShadowColorPreview("MAKEUP_BLUE_EYESHADOW"), "Blue");
  engine::LogCapture log;
  // Lookups are case-sensitive: the same words in lower case miss the table, give "Default" and
  // log the name that was asked for.
  EXPECT_EQ(SpriteHelper::HairColorPreview("coffee with red"), "Default");
  EXPECT_TRUE(log.Contains("warning: no hair color for: coffee with red"));
  // "Zombie" is a sprite name, not a key; only "MAKEUP_ZOMBIE" leads to it.
  EXPECT_EQ(SpriteHelper::LipstickColorPreview("Zombie"), "Default");
  EXPECT_TRUE(log.Contains("warning: no lipstick color for: Zombie"));
  EXPECT_EQ(SpriteHelper::EyeShadowColorPreview(""), "Default");
  EXPECT_TRUE(log.Contains("warning: no eye shadow color for: "));
}

// ---- built-in item sprites -------------------------------------------------------------------

class SpriteManagerTest : public ::testing::Test {
 protected:
  // The library gets an empty list of paths, so the tests work with what they register themselves.
  // Atlases kept from an earlier test are dropped first, or they would be used in place of the
  // ones registered here.
  SpriteManagerTest() : library_(std::vector<std::filesystem::path>{}) {
    SpriteManager::ForgetAtlases();
  }
  // Runs before library_ is destroyed, so no atlas kept from this test is carried into the next.
  ~SpriteManagerTest() override { SpriteManager::ForgetAtlases(); }

  // The shade only sets the fill; the tests tell sprites apart by comparing pointers.
  static std::shared_ptr<engine::Sprite> Sprite(uint8_t shade) {
    return engine::Sprite::Create(Filled(2, 2, engine::Color32(shade, 0, 0)));
  }
  std::shared_ptr<engine::SpriteAtlas> Atlas(
      std::vector<std::pair<std::string, uint8_t>> pictures) {
    auto atlas = std::make_shared<engine::SpriteAtlas>();
    for (auto& [name, shade] : pictures) atlas->Add(name, Sprite(shade));
    return atlas;
  }

  // Never passed to SpriteManager, yet its static calls find what is registered here, so it has to
  // exist for the whole test.
  engine::ResourceLibrary library_;
};

TEST_F(SpriteManagerTest, TheListsSayWhichItemsShipWithTheClient) {
  EXPECT_EQ(SpriteManager::Skin.size(), 15u);
  EXPECT_EQ(SpriteManager::KittySkin.size(), 3u);
  EXPECT_EQ(SpriteManager::PuppySkin.size(), 7u);
  EXPECT_EQ(SpriteManager::Eyes.size(), 18u);
  EXPECT_EQ(SpriteManager::Mouth.size(), 20u);
  for (int64_t id : {41, 26211, 8334, 2170, 1313, 28354, 1330, 43021}) {
    EXPECT_TRUE(SpriteManager::IsSpriteExistInClient(id)) << id;
  }
  EXPECT_TRUE(SpriteManager::IsItemWithAtlas(8343));
  // Shipping with the client and having an atlas are separate questions: 1313 passes the check
  // above but has no atlas.
  EXPECT_FALSE(SpriteManager::IsItemWithAtlas(1313));
  EXPECT_FALSE(SpriteManager::IsSpriteExistInClient(42));
}

TEST_F(SpriteManagerTest, EyesTakeSingleSpritesAndNeverAnAtlas) {
  auto single = Sprite(1);
  // Both sources offer an asset "5", so getting the single sprite back shows that the atlas was
  // passed over even though it was there.
  library_.RegisterAtlas("Sprites/Items/1313_item", Atlas({{"5", 2}}));
  library_.RegisterSprite("Sprites/Items/1313/5", single);
  std::vector<std::string> ids = {"5"};
  auto sprites = SpriteManager::GetSpritesForAssets(1313, ids);
  // The size is asserted first because operator[] below would quietly insert an empty entry for a
  // missing key.
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites["5"], single);
}

TEST_F(SpriteManagerTest, ASkinTakesItsAtlasOnceAndFallsBackToSingleSprites) {
  auto atlas = Atlas({{"1", 10}, {"2", 20}});
  auto single = Sprite(30);
  library_.RegisterAtlas("Sprites/Items/41_item", atlas);
  library_.RegisterSprite("Sprites/Items/41/3", single);
  engine::LogCapture log;
  // One asset for each outcome: "1" is in the atlas, "3" exists only as a single sprite, and "4"
  // is in neither, so it is left out of the result and logged.
  std::vector<std::string> ids = {"1", "3", "4"};
  auto sprites = SpriteManager::GetSpritesForAssets(41, ids);
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites["1"], atlas->GetSprite("1"));
  EXPECT_EQ(sprites["3"], single);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning,
                           "WARNING! Not using bundled atlas as it need to be updated for item: 41 "
                           "(asset: 4)"));
  // The atlas is kept: a changed resource does not replace it.
  library_.ClearRegistered();
  library_.RegisterAtlas("Sprites/Items/41_item", Atlas({{"1", 99}}));
  // The newly registered atlas also has a "1", with another shade; getting the first atlas's
  // sprite shows that the kept one answered.
  EXPECT_EQ(SpriteManager::GetSpritesForAssets(41, std::vector<std::string>{"1"})["1"],
            atlas->GetSprite("1"));
}

// A failed search must not be remembered the way a found atlas is: two misses log twice, and once
// the atlas is registered the third call finds it without ForgetAtlases.
TEST_F(SpriteManagerTest, AMissingAtlasIsLoggedOnEveryCallAndLookedForAgain) {
  engine::LogCapture log;
  std::vector<std::string> ids = {"1"};
  EXPECT_TRUE(SpriteManager::GetSpritesForAssets(8343, ids).empty());
  EXPECT_TRUE(SpriteManager::GetSpritesForAssets(8343, ids).empty());
  size_t nulls = 0;
  // Matches the whole message and adds 1 per match, so other log entries do not disturb the count.
  for (const auto& entry : log.entries()) nulls += entry.message == "got null atlas for item: 8343";
  EXPECT_EQ(nulls, 2u);
  library_.RegisterAtlas("Sprites/Items/8343_item", Atlas({{"1", 5}}));
  EXPECT_EQ(SpriteManager::GetSpritesForAssets(8343, ids).size(), 1u);
}

}  // namespace
}  // namespace game::shell
