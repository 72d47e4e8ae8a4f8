// A dressed avatar and its pets drawn by our rasteriser from the generated pictures: a golden
// image compared byte for byte, and screenshots in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "tests/game/avatar/avatar_test_support.h"

namespace game::avatar {
namespace {

namespace fs = std::filesystem;

class AvatarImageTest : public testing::AvatarWorld {
 protected:
  void SetUp() override {
    engine::GameObject* object = engine::GameObject::Create("CAMERA_MAIN");
    camera_ = object->AddComponent<engine::Camera>();
    camera_->SetOrthographicSize(340);
    camera_->SetBackgroundColor(engine::Color::FromBytes(236, 232, 244, 255));
    avatar_ = MakeAvatar(true);
    // The avatar brings the pets' layer along.
    EXPECT_EQ(graphics_.sorting_layers(), (std::vector<std::string>{"Default", "Pet"}));
  }

  // The generated items of the look: skin, eyes and mouth from the client, the rest from
  // bundles.
  std::vector<int32_t> Look() const {
    const testing::Content& content = testing::Content::Shared();
    std::vector<int32_t> ids = {41, 1313, 1330};
    for (int32_t category : {601, 504, 516, 520, 503, 510, 519, 512, 502, 521, 515})
      ids.push_back(content.First(category)->Id);
    return ids;
  }

  void DressEveryone() {
    auto look = Avatar(Look());
    // Lipstick 4, eye shadow 3, eye colour 2.
    for (auto [piece, version] : {std::pair{"101", 4}, {"110", 3}, {"103", 2}}) {
      auto entry = std::make_shared<model::Map<std::string, int64_t>>();
      entry->insert_or_assign("version", version);
      entry->insert_or_assign("expires", -1);
      look->Makeup->insert_or_assign(piece, entry);
    }
    avatar_->DressAll(look);
    const testing::Content& content = testing::Content::Shared();
    for (int32_t id : {8343}) avatar_->Dress(content.Item(id), 1);
    for (int32_t category : {1101, 1103}) avatar_->Dress(content.First(category), 1);
    avatar_->Dress(content.Item(730), 1);
    for (int32_t category : {702, 704, 705}) avatar_->Dress(content.First(category), 1);
    pipeline.Serve();
    Tick(2);  // still idle: the first pose waits a quarter of a second
  }

  std::shared_ptr<engine::Texture2D> Shot(engine::Vector2 centre, int width, int height,
                                          float half_height) {
    graphics_.SetScreenSize(width, height);
    camera_->SetOrthographicSize(half_height);
    camera_->game_object().transform().SetPosition({centre.x, centre.y, -10});
    Tick();
    return graphics_.RasteriseScreenNow();
  }

  static void Write(const fs::path& file, const engine::Texture2D& texture) {
    fs::create_directories(file.parent_path());
    std::vector<uint8_t> png = texture.EncodeToPNG();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  engine::Graphics graphics_{engine_, engine::GraphicsOptions{}};
  engine::Camera* camera_ = nullptr;
  DressingController* avatar_ = nullptr;
};

TEST_F(AvatarImageTest, DressedAvatarMatchesTheGoldenImage) {
  DressEveryone();
  auto image = Shot({0, 48}, 240, 400, 330);
  ASSERT_NE(image, nullptr);
  fs::path golden = fs::path(QUILLORA_SOURCE_DIR) / "tests/game/avatar/golden/dressed_avatar.png";
  fs::path actual = golden.parent_path() / "dressed_avatar.actual.png";
  // Pixel bytes, not file bytes: the same picture may be written by another PNG encoder.
  std::shared_ptr<engine::Texture2D> expected;
  if (auto file = engine::ReadFileToString(golden)) {
    expected = engine::Texture2D::FromImage(
        {reinterpret_cast<const uint8_t*>(file->data()), file->size()});
  }
  bool same = expected && expected->width() == image->width() &&
              expected->height() == image->height() &&
              expected->GetPixels32() == image->GetPixels32();
  if (!same) Write(actual, *image);
  EXPECT_TRUE(same) << "the drawn avatar differs from " << golden << "; see " << actual;
  if (same) fs::remove(actual);
}

TEST_F(AvatarImageTest, ScreenshotsOfTheDressedAvatarAndItsPets) {
  DressEveryone();
  fs::path out = fs::path(QUILLORA_BINARY_DIR) / "screenshots";
  Write(out / "avatar_human.png", *Shot({0, 48}, 480, 800, 340));
  Write(out / "avatar_kitty.png", *Shot({-255, -180}, 400, 260, 72));
  Write(out / "avatar_puppy.png", *Shot({228, -172}, 400, 260, 72));
  Write(out / "avatar_with_pets.png", *Shot({-10, 40}, 1000, 760, 350));
  // A pose's legs: both side versions, the clothes on them too.
  avatar_->SwitchLegs(0);
  Write(out / "avatar_human_side_legs.png", *Shot({0, 48}, 480, 800, 340));
  avatar_->SwitchLegs(10);
  // Every worn item drew all its pictures.
  for (const auto& piece : avatar_->_bodyAssets) {
    EXPECT_NE(piece->spriteRenderer->sprite(), nullptr) << piece->game_object().name();
  }
  for (PetDressingController* pet :
       {static_cast<PetDressingController*>(avatar_->kittyDressingController.get()),
        static_cast<PetDressingController*>(avatar_->puppyDressingController.get())}) {
    for (const auto& piece : pet->BodyAssets)
      EXPECT_NE(piece->spriteRenderer->sprite(), nullptr) << piece->game_object().name();
  }
}

}  // namespace
}  // namespace game::avatar
