// Pets: the breed table, bodies made by skins, clothes drawn again on a new body.
#include <gtest/gtest.h>

#include "tests/game/avatar/avatar_test_support.h"

namespace game::avatar {
namespace {

// Checks pets in two steps: first the table that maps skin items to a breed and to part
// placements, then the pet controllers reached through an avatar. The avatar passes pet items on
// to its puppy or kitty controller. A skin makes the body, and clothes need that body to be drawn;
// when a puppy's breed changes, the body is replaced and the remembered clothes are drawn again.
// The tests read the result from GetItems, BodyAssets and the body object itself.
TEST(PuppyBreedTest, SkinItemsChooseTheirBreedBodyAndPlacement) {
  struct Case {
    int32_t item;
    PuppyBreed body;
    bool in_table;
  };
  for (const Case& c : {Case{728, PuppyBreed::Chihuahua, true},
                        {1705, PuppyBreed::Chihuahua, true},
                        {730, PuppyBreed::Pug, true},
                        {1331, PuppyBreed::Pug, true},
                        {1706, PuppyBreed::Yorkie, true},
                        {2169, PuppyBreed::Poodle, true},
                        {2172, PuppyBreed::Pom, true},
                        {2905, PuppyBreed::Dalmatian, true},
                        {2921, PuppyBreed::Retriever, true},
                        {5555, PuppyBreed::Pom, false}}) {
    EXPECT_EQ(PuppyBodyForItem(c.item), c.body) << c.item;
    EXPECT_EQ(PuppyPartPlacementFor(c.item, 1210).has_value(), c.in_table) << c.item;
  }
  // Without a rotation the entry leaves it unset, which is not the same as 0: item 2921 sets 0 for
  // piece 1208, while item 728 sets none for 1201.
  struct Entry {
    int32_t item, piece;
    float x, y;
    std::optional<float> rotation;
  };
  for (const Entry& e :
       {Entry{728, 1201, 0.026f, -0.032f, std::nullopt}, Entry{1704, 1201, 0.013f, -0.188f, 40.0f},
        Entry{1705, 1208, 0.026f, -0.014f, 12.0f}, Entry{730, 1201, -0.07f, -0.022f, 20.0f},
        Entry{2146, 1201, 0.398f, 0.526f, -40.0f}, Entry{2909, 1204, 0.062f, 0.015f, -9.75f},
        Entry{2921, 1208, 0.154f, -0.136f, 0.0f}, Entry{1192, 1213, -0.2f, 0.415f, std::nullopt}}) {
    auto placement = PuppyPartPlacementFor(e.item, e.piece);
    ASSERT_TRUE(placement) << e.item << "/" << e.piece;
    EXPECT_FLOAT_EQ(placement->x, e.x) << e.item << "/" << e.piece;
    EXPECT_FLOAT_EQ(placement->y, e.y) << e.item << "/" << e.piece;
    EXPECT_EQ(placement->rotation, e.rotation) << e.item << "/" << e.piece;
  }
  // The chihuahua's tail differs by item; the brows have no entry.
  EXPECT_NE(PuppyPartPlacementFor(728, 1201)->y, PuppyPartPlacementFor(1705, 1201)->y);
  EXPECT_FALSE(PuppyPartPlacementFor(730, 1215));
}

// Wears pet items through the avatar, as the player would, and looks at the pet controllers. The
// two controller pointers are borrowed from the avatar and are valid as long as it is.
class PetTest : public testing::AvatarWorld {
 protected:
  void SetUp() override {
    avatar = MakeAvatar();
    puppy = avatar->puppyDressingController.get();
    kitty = avatar->kittyDressingController.get();
  }
  // Skins differ only by id here, since it is the id that selects breed and placements.
  std::shared_ptr<model::Item> PuppySkin(int32_t id) {
    return AddItem(id, 901, {{1210, 1}, {1213, 1}, {1201, 1}}, testing::Type::PuppyPart);
  }
  DressingController* avatar = nullptr;
  PuppyDressingController* puppy = nullptr;
  KittyDressingController* kitty = nullptr;
};

TEST_F(PetTest, APuppySkinChangeReplacesTheBodyAndDrawsTheClothesAgain) {
  auto pug = PuppySkin(1331);
  auto poodle = PuppySkin(2147);
  auto shirt = AddItem(900201, 702, {{1310, 1}}, testing::Type::PuppyClothing);
  auto collar = AddItem(900202, 705, {{1311, 1}, {1312, 1}}, testing::Type::PuppyClothing);
  avatar->Dress(pug, 1);
  ASSERT_TRUE(puppy->_puppyBodyController);
  // Kept as a plain pointer to tell later whether the body was replaced; after the change it is
  // only compared or wrapped, not used.
  PuppyBodyController* pug_body = puppy->_puppyBodyController.get();
  EXPECT_EQ(pug_body->game_object().name(), "PuppyBodyPug");
  avatar->Dress(shirt, 1);
  avatar->Dress(collar, 1);
  // The skin comes first, then the clothes in the order they were put on.
  EXPECT_EQ(puppy->GetItems(), (std::vector<int32_t>{1331, 900201, 900202}));
  // Neck and neck accessory share the neck anchor, each its own group: one order.
  auto order_of = [&](int32_t item, int32_t piece) {
    for (const auto& p : puppy->BodyAssets) {
      if (p->itemId == item && static_cast<int32_t>(p->assetPieceId) == piece)
        return p->spriteRenderer->sorting_order();
    }
    // A piece that is not found gives a value that the check against 1350 cannot pass.
    return INT32_MIN;
  };
  EXPECT_EQ(order_of(900202, 1311), order_of(900202, 1312));
  EXPECT_EQ(order_of(900202, 1311), 1350);

  avatar->Dress(poodle, 1);
  ASSERT_TRUE(puppy->_puppyBodyController);
  EXPECT_NE(puppy->_puppyBodyController.get(), pug_body);
  EXPECT_EQ(puppy->_puppyBodyController->game_object().name(), "PuppyBodyPoodle");
  // A reference made from the old pointer tests false once the engine has destroyed the object.
  EXPECT_FALSE(engine::Ref<PuppyBodyController>(pug_body));  // the pug body went
  // Only the skin's id changes; the clothes keep their places and need not be put on again.
  EXPECT_EQ(puppy->GetItems(), (std::vector<int32_t>{2147, 900201, 900202}));
  // The shirt hangs on the poodle's body anchor now.
  AvatarSubBone* body_anchor = puppy->GetAvatarSubBone(static_cast<PieceId>(1310));
  int shirts = 0;
  for (const auto& p : puppy->BodyAssets) {
    if (p->itemId != shirt->Id) continue;
    ++shirts;
    EXPECT_EQ(p->game_object().transform().parent(), &body_anchor->game_object().transform());
    EXPECT_EQ(p->spriteRenderer->sorting_layer_name(), "Pet");
  }
  // Exactly one: redrawing must not leave the copy from the pug body in the list.
  EXPECT_EQ(shirts, 1);
  // The skin's parts are placed by the poodle's table entries.
  for (const auto& p : puppy->BodyAssets) {
    if (p->itemId == poodle->Id && static_cast<int32_t>(p->assetPieceId) == 1201) {
      // Skin 2147 places part 1201 at x 0.398 with a turn of -40, so these values show that the
      // part was not left at the body's own place.
      EXPECT_FLOAT_EQ(p->game_object().transform().local_position().x, 0.398f);
      EXPECT_FLOAT_EQ(p->game_object().transform().local_rotation(), -40.0f);
    }
  }
  // Saved looks carry the pets only as empty lists.
  EXPECT_TRUE(avatar->GetAvatar()->PuppyItems.get()->empty());
}

TEST_F(PetTest, AKittySkinChangeKeepsTheBodyAndASkinOutsideTheGroupsDrawsThePom) {
  auto first = AddItem(8343, 1001, {{1401, 1}, {1403, 1}}, testing::Type::KittyPart);
  auto second = AddItem(8342, 1001, {{1401, 1}, {1403, 1}}, testing::Type::KittyPart);
  avatar->Dress(first, 1);
  KittyBodyController* body = kitty->_kittyBodyController.get();
  ASSERT_NE(body, nullptr);
  avatar->Dress(second, 1);
  // The same pointer as before: a kitty skin is exchanged on the existing body, unlike a puppy's
  // change of breed.
  EXPECT_EQ(kitty->_kittyBodyController.get(), body);
  EXPECT_EQ(kitty->GetItems(), (std::vector<int32_t>{8342}));
  // An id outside the breed table, which falls back to the Pom body and has no placements.
  auto odd = PuppySkin(7777);
  avatar->Dress(odd, 1);
  EXPECT_EQ(puppy->breed(), PuppyBreed::Pom);
  EXPECT_EQ(puppy->_puppyBodyController->game_object().name(), "PuppyBodyPom");
  // Outside the table, every part keeps the place the breed body gives it.
  int parts = 0;
  for (const auto& p : puppy->BodyAssets) {
    if (p->itemId != odd->Id) continue;
    ++parts;
    engine::Vector3 at = p->game_object().transform().local_position();
    // With no table entry no offset is applied, so the part stays at the origin of its parent.
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
  }
  // Without this count the loop would pass even if no part had been drawn.
  EXPECT_EQ(parts, 3);
}

TEST_F(PetTest, UndressKeepsTheSkinAndTakeOffRemovesOneCategory) {
  auto pug = PuppySkin(730);
  auto shirt = AddItem(900211, 702, {{1310, 1}}, testing::Type::PuppyClothing);
  auto hat = AddItem(900212, 704, {{1314, 1}, {1316, 1}}, testing::Type::PuppyClothing);
  avatar->Dress(pug, 1);
  avatar->Dress(shirt, 1);
  avatar->Dress(hat, 1);  // the brow piece has no anchor and is skipped
  avatar->TakeOffClothes(702);
  // Only category 702 left; the skin and the hat of category 704 stay.
  EXPECT_EQ(puppy->GetItems(), (std::vector<int32_t>{730, 900212}));
  avatar->Undress();
  // The skin survives because the body depends on it.
  EXPECT_EQ(puppy->GetItems(), (std::vector<int32_t>{730}));
  EXPECT_EQ(puppy->BodyAssets.size(), 19u);
}

TEST_F(PetTest, ClothesBeforeAnySkinWaitForTheBodyAndAreDrawnOnIt) {
  auto shirt = AddItem(900221, 1101, {{1503, 1}}, testing::Type::KittyClothing);
  // The controller remembers the shirt although there is no body to hang it on yet.
  avatar->Dress(shirt, 1);
  EXPECT_FALSE(kitty->_kittyBodyController);
  EXPECT_TRUE(kitty->GetItems().empty());  // nothing to report without a skin
  auto skin = AddItem(8334, 1001, {{1403, 1}}, testing::Type::KittyPart);
  avatar->Dress(skin, 1);
  // The skin is listed first even though it was put on after the shirt.
  EXPECT_EQ(kitty->GetItems(), (std::vector<int32_t>{8334, 900221}));
  int drawn = 0;
  // The comparison adds 1 for each match, so the sum is the number of shirt pieces.
  for (const auto& piece : kitty->BodyAssets) drawn += piece->itemId == shirt->Id;
  EXPECT_EQ(drawn, 1);
}

}  // namespace
}  // namespace game::avatar
