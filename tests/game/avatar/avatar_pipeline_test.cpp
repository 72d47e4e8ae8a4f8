// The avatar against the real picture road: GameManager's bundle requests to the stand-in
// content server in this process, the client's own sprites for skins.
#include <gtest/gtest.h>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/shell/pictures/sprite_manager.h"
#include "tests/game/shell/pictures/picture_test_support.h"

namespace game::avatar {
namespace {

using shell::testing::GeneratedContent;

// Runs the avatar against pictures that really travel over a transport, so dressing, arrival and
// transfer counts are checked together. SetUp starts the base fixture first, hands its manager the
// generated catalogue and only then builds the avatar. The test dresses it, ticks until the pieces
// of each bundled item have sprites, and reads the transfer count for each bundle URL.
class AvatarPipelineTest : public shell::testing::PictureServerTest {
 protected:
  void SetUp() override {
    PictureServerTest::SetUp();
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    // Atlases are static state shared by the whole program, so they are dropped before the avatar
    // is built and again in TearDown.
    shell::SpriteManager::ForgetAtlases();
    manager_->CatalogueController()->SetCatalogue(GeneratedContent::Shared().catalogue);
    avatar_ = InstantiateAvatar(nullptr);
    ASSERT_NE(avatar_, nullptr);
  }
  void TearDown() override {
    shell::SpriteManager::ForgetAtlases();
    PictureServerTest::TearDown();
  }
  // Gives the first match in the map's own order, or null; the test uses the result unchecked, so
  // the generated catalogue must fill each category asked for.
  std::shared_ptr<model::Item> First(int32_t category) const {
    for (const auto& [id, item] : *GeneratedContent::Shared().catalogue->items) {
      if (item->Category == category) return item;
    }
    return nullptr;
  }
  std::string ItemBundle(int32_t id) const {
    return net::UrlManager::Instance().BuildAssetBundleUrl(id, model::AssetBundleType::Item);
  }
  // An item without pieces counts as not drawn; otherwise a wait on this would end before the item
  // was ever put on.
  bool AllDrawn(int32_t item_id) const {
    bool any = false;
    for (const auto& piece : avatar_->_bodyAssets) {
      if (piece->itemId != item_id) continue;
      any = true;
      if (!piece->spriteRenderer->sprite()) return false;
    }
    return any;
  }

  engine::ResourceLibrary library_{
      std::vector<std::filesystem::path>{std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
                                         GeneratedContent::Shared().root / "client"}};
  DressingController* avatar_ = nullptr;
};

TEST_F(AvatarPipelineTest, BundlesForClothesClientSpritesForTheSkinOneTransferPerItem) {
  auto top = First(504);
  auto skirt = First(516);
  auto hair = First(601);
  auto record = std::make_shared<model::UserAvatar>();
  record->Items = std::make_shared<model::List<int32_t>>(
      std::vector<int32_t>{41, top->Id, skirt->Id, hair->Id});
  // Checked right after DressAll, which shows the callback ran before the call returned and its
  // expectation was not skipped.
  bool called = false;
  avatar_->DressAll(record, [&] {
    called = true;
    // The pieces exist, their bundle pictures not yet.
    EXPECT_FALSE(AllDrawn(top->Id));
  });
  EXPECT_TRUE(called);
  EXPECT_TRUE(AllDrawn(41));  // the skin ships with the client
  ASSERT_TRUE(
      TickUntil([&] { return AllDrawn(top->Id) && AllDrawn(skirt->Id) && AllDrawn(hair->Id); }));
  // The count is per item, not per piece: one bundle brings all pictures of an item.
  EXPECT_EQ(transport_->Transfers(ItemBundle(41)), 0);
  for (const auto& item : {top, skirt, hair})
    EXPECT_EQ(transport_->Transfers(ItemBundle(item->Id)), 1);

  // Shoes put on and taken off before their pictures come: nothing of them is drawn.
  auto shoes = First(503);
  avatar_->Dress(shoes, 1);
  avatar_->TakeOffClothes(503);
  // The absence below means something only once the answer had its chance to land, hence the wait
  // and then Settle.
  ASSERT_TRUE(TickUntil([&] { return transport_->Transfers(ItemBundle(shoes->Id)) == 1; }));
  Settle();
  for (const auto& piece : avatar_->_bodyAssets) EXPECT_NE(piece->itemId, shoes->Id);
  EXPECT_EQ(engine::GameObject::Find("item-" + std::to_string(shoes->Id) + "-assetPieceId-401"),
            nullptr);
}

}  // namespace
}  // namespace game::avatar
