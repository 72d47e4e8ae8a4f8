// Dressing rules: what replaces what, which pictures are drawn, colour versions, makeup and the
// draw order, on an avatar built from the shipped rig with items written by the test.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/message_handlers.h"
#include "engine/core/log.h"
#include "game/avatar/avatar_draggable_asset.h"
#include "tests/game/avatar/avatar_test_support.h"

namespace game::avatar {
namespace {

using testing::OrderOf;
using testing::PiecesOf;

// Pins down the dressing rules by putting handwritten items on an avatar and reading back its
// pieces, worn lists, draw orders and picture requests. SetUp makes the avatar first and each test
// adds its items afterwards, which works because both use one catalogue controller. Requests stay
// in the pipeline, so pieces can be checked before any picture exists, and a test plays an answer
// by calling a keeper's callback itself. Worn shows the ordered list of ids, IsWorn the separate
// set of dressed ones.
class DressingTest : public testing::AvatarWorld {
 protected:
  void SetUp() override { avatar = MakeAvatar(); }
  std::vector<int32_t> Worn() const { return *avatar->_userAvatarItems; }
  bool IsWorn(int32_t id) const { return avatar->_dressedItems.contains(id); }
  DressingController* avatar = nullptr;
};

TEST_F(DressingTest, FixedOrdersAndTheHairEarringsGlassesGroupRenumberedAfterARemoval) {
  auto hat = AddItem(900001, 501, {{108, 1}, {105, 1}});
  auto dress = AddItem(900002, 506, {{105, 1}, {207, 1}});
  auto wings = AddItem(900003, 521, {{207, 1}});
  auto coat = AddItem(900004, 515, {{502, 1}, {207, 1}});
  auto necklace = AddItem(900005, 510, {{502, 1}});
  auto hair = AddItem(900006, 601, {{104, 1}, {105, 1}}, testing::Type::AvatarPart);
  auto earrings = AddItem(900007, 519, {{106, 1}});
  auto glasses = AddItem(900008, 512, {{107, 1}});
  auto top = AddItem(900009, 504, {{207, 1}, {201, 1}});
  avatar->DressAll(
      Avatar({900001, 900002, 900003, 900004, 900005, 900006, 900007, 900008, 900009}));

  // The order depends on the wearer's category as well as on the piece: piece 105 lies at -2 for
  // the hat, -3 for the dress and -1 for the hair, and 207 differs in the same way between dress,
  // wings and coat.
  EXPECT_EQ(OrderOf(*avatar, hat->Id, 108), 2003);
  EXPECT_EQ(OrderOf(*avatar, hat->Id, 105), -2);
  EXPECT_EQ(OrderOf(*avatar, dress->Id, 105), -3);
  EXPECT_EQ(OrderOf(*avatar, hair->Id, 105), -1);
  EXPECT_EQ(OrderOf(*avatar, dress->Id, 207), -1);
  EXPECT_EQ(OrderOf(*avatar, wings->Id, 207), -4);
  EXPECT_EQ(OrderOf(*avatar, coat->Id, 207), 0);
  EXPECT_EQ(OrderOf(*avatar, coat->Id, 502), 1790);
  // The same piece id as the coat's 502 above, yet far below it, so a necklace is covered by the
  // coat.
  EXPECT_EQ(OrderOf(*avatar, necklace->Id, 502), 1300);
  // Face anchors: parent 18; hair front 6, earrings 5, glasses 7; k in wearing order.
  EXPECT_EQ(OrderOf(*avatar, hair->Id, 104), 1860);
  EXPECT_EQ(OrderOf(*avatar, earrings->Id, 106), 1851);
  EXPECT_EQ(OrderOf(*avatar, glasses->Id, 107), 1872);
  // Torso: garment top 7, the first of its group.
  EXPECT_EQ(OrderOf(*avatar, top->Id, 201), 1270);

  avatar->TakeOffClothes(519);
  EXPECT_TRUE(PiecesOf(*avatar, earrings->Id).empty());
  EXPECT_FALSE(IsWorn(earrings->Id));
  // With the earrings gone the glasses move from k = 2 to k = 1, so 1872 becomes 1871. The hair
  // was first already and keeps its number.
  EXPECT_EQ(OrderOf(*avatar, glasses->Id, 107), 1871);
  EXPECT_EQ(OrderOf(*avatar, hair->Id, 104), 1860);
}

TEST_F(DressingTest, BootsReplaceFlatsAndTheSideFeetFollowTheHeel) {
  auto flats = AddItem(900011, 503, {{401, 1}, {402, 1}, {405, 1}, {406, 1}});
  // Both pairs of boots share category 509 and differ in their pieces: this set leads to the High
  // side feet, 410 and 411 below to the Medium ones.
  auto boots = AddItem(900012, 509, {{417, 1}, {418, 1}, {419, 1}, {421, 1}, {422, 1}});
  auto other_boots = AddItem(900013, 509, {{410, 1}, {411, 1}});
  auto stockings = AddItem(900014, 520, {{304, 1}, {410, 1}});
  const BodyController& body = *avatar->bodyController;
  auto shown = [&](BodyController::FixedPiece piece) {
    return body.asset(piece)->game_object().active_self();
  };
  // Dressing an empty record gives the starting point, the flat side feet, against which the later
  // switches are compared.
  avatar->DressAll(Avatar({}));
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSide));
  EXPECT_FALSE(shown(BodyController::assetSkinFootRightSideHigh));

  avatar->Dress(flats, 1);
  avatar->Dress(boots, 1);
  // Categories 503 and 509 exclude each other, so the flats must leave both the drawn pieces and
  // the set of worn ids.
  EXPECT_TRUE(PiecesOf(*avatar, flats->Id).empty());
  EXPECT_FALSE(IsWorn(flats->Id));
  EXPECT_EQ(PiecesOf(*avatar, boots->Id).size(), 5u);
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSideHigh));
  EXPECT_TRUE(shown(BodyController::assetSkinFootLeftSideHigh));
  EXPECT_FALSE(shown(BodyController::assetSkinFootRightSide));

  // Stockings leave the feet alone while boots are worn...
  avatar->Dress(stockings, 1);
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSideHigh));
  // ...other boots replace the first pair, pieces and list.
  avatar->Dress(other_boots, 1);
  EXPECT_TRUE(PiecesOf(*avatar, boots->Id).empty());
  EXPECT_FALSE(IsWorn(boots->Id));
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSideMedium));
  // Without shoes the stockings choose the feet.
  avatar->TakeOffClothes(509);
  avatar->Undress();
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSide));
  avatar->Dress(stockings, 1);
  // The stockings hold piece 410 like the second boots, and so choose the same Medium feet.
  EXPECT_TRUE(shown(BodyController::assetSkinFootRightSideMedium));
  EXPECT_FALSE(shown(BodyController::assetSkinFootRightSide));
}

TEST_F(DressingTest, HairAndWigClearEachOtherAndARecordWithBothDrawsOnlyTheWig) {
  auto hair = AddItem(900021, 601, {{104, 1}, {105, 1}}, testing::Type::AvatarPart);
  auto wig = AddItem(900022, 522, {{104, 1}, {105, 1}});
  // The record keeps both ids although only the wig is drawn: what is worn and what is visible are
  // separate, and a saved look must not lose the hair under a wig.
  avatar->DressAll(Avatar({900021, 900022}));
  EXPECT_TRUE(PiecesOf(*avatar, hair->Id).empty());
  EXPECT_EQ(PiecesOf(*avatar, wig->Id).size(), 2u);
  EXPECT_EQ(*avatar->GetAvatar()->Items, (std::vector<int32_t>{900021, 900022}));

  // The two directions differ on purpose in what they forget: this one drops the wig's id, the
  // next one only hides the hair.
  avatar->Dress(hair, 1);  // hair takes the wig off, lists and pieces
  EXPECT_TRUE(PiecesOf(*avatar, wig->Id).empty());
  EXPECT_FALSE(IsWorn(wig->Id));
  EXPECT_EQ(PiecesOf(*avatar, hair->Id).size(), 2u);

  avatar->Dress(wig, 1);  // a wig keeps the hair's id and removes only its pieces
  EXPECT_TRUE(IsWorn(hair->Id));
  EXPECT_TRUE(PiecesOf(*avatar, hair->Id).empty());
  EXPECT_EQ(PiecesOf(*avatar, wig->Id).size(), 2u);
  // The hair's id never left the list, so the wig is appended behind it.
  EXPECT_EQ(Worn(), (std::vector<int32_t>{900021, 900022}));
}

TEST_F(DressingTest, SelectAssetKeysByCategoryAndVersion) {
  auto wig = AddItem(900031, 522, {{104, 1}, {105, 2}, {108, 1}});
  auto hair = AddItem(900032, 601, {{104, 1}, {105, 1}, {104, 2}, {105, 2}, {105, 3}});
  auto eyes = AddItem(900033, 602, {{103, 1}, {103, 2}, {109, 1}, {110, 1}, {110, 2}});
  auto mouth = AddItem(900034, 604, {{101, 1}, {101, 2}, {102, 2}});
  auto top = AddItem(900035, 504, {{201, 1}, {202, 4}});
  auto list_only = AddItem(900036, 504, {});
  // Turns the numbers of the pictures, counted from 1 as written in AddItem, into asset ids:
  // number 3 of the hair 900032 is "90003203", its piece 104 in version 2.
  auto keys = [&](const std::shared_ptr<model::Item>& item, std::vector<int> ordinals) {
    std::vector<std::string> expected;
    for (int n : ordinals) expected.push_back(std::to_string(item->Id * 100 + n));
    return expected;
  };
  struct Case {
    const char* makeup;  // versions of 101, 103, 104, 105, 110 (0: no entry)
    int v101, v103, v104, v105, v110;
    std::shared_ptr<model::Item> item;
    std::vector<int> ordinals;
  };
  // With front 2 and back 3, the front matches number 3. A back must match both versions, and
  // neither (105, 2) nor (105, 3) does, so none is chosen. For the eyes, 109 comes along in
  // version 1 although the eyes are at 2, and 110 appears only when it has an entry. The wig
  // ignores versions and leaves out its 108 picture.
  const Case cases[] = {
      {"wig: every front and back", 0, 0, 2, 3, 0, wig, {1, 2}},
      {"hair, no entries: version 1", 0, 0, 0, 0, 0, hair, {1, 2}},
      {"hair 2/2", 0, 0, 2, 2, 0, hair, {3, 4}},
      {"hair front 2, back 3: back by both", 0, 0, 2, 3, 0, hair, {3}},
      {"eyes without shadow", 0, 2, 0, 0, 0, eyes, {2, 3}},
      {"eyes with shadow 2", 0, 2, 0, 0, 2, eyes, {2, 3, 5}},
      {"mouth version 2, any piece", 2, 0, 0, 0, 0, mouth, {2, 3}},
      {"default: every AP", 0, 0, 0, 0, 0, top, {1, 2}},
      {"no AP: nothing", 0, 0, 0, 0, 0, list_only, {}},
  };
  for (const Case& c : cases) {
    // The rows share one avatar, so entries of the row before have to go first.
    avatar->_userAvatarMakeup->clear();
    for (auto [piece, version] :
         {std::pair{101, c.v101}, {103, c.v103}, {104, c.v104}, {105, c.v105}, {110, c.v110}}) {
      // Zero adds no entry at all, which is the case the rows without entries are about.
      if (version) avatar->UpdateAvatarLook(piece, version, -1);
    }
    EXPECT_EQ(avatar->SelectAssetKeys(*c.item), keys(c.item, c.ordinals)) << c.makeup;
  }
  // An item without keys draws nothing and leaves its category's pieces.
  avatar->Dress(top, 1);
  avatar->Dress(list_only, 1);
  // The empty item has the same category as the top, which would otherwise be replaced.
  EXPECT_EQ(PiecesOf(*avatar, top->Id).size(), 2u);
}

TEST_F(DressingTest, WashOffAddsBareFaceEntriesThatGetAvatarCarries) {
  AddItem(900041, 602, {{103, 1}, {109, 1}, {110, 1}, {110, 3}}, testing::Type::AvatarPart);
  AddItem(900042, 604, {{101, 1}, {101, 3}}, testing::Type::AvatarPart);
  avatar->DressAll(Avatar({900041, 900042}));
  // The record came without makeup, so the entries found below were added by washing off.
  avatar->WashOff();
  auto saved = avatar->GetAvatar();
  for (const char* piece : {"101", "110"}) {
    const auto* entry = saved->Makeup->get(piece);
    // Two levels are checked: the key has to exist and the entry stored under it must not be null.
    ASSERT_TRUE(entry && *entry) << piece;
    EXPECT_EQ(*(*entry)->get("version"), 1) << piece;
    EXPECT_EQ(*(*entry)->get("expires"), -1) << piece;
  }
  // Lipstick 3 redraws the mouth on its fixed piece with the version 3 picture.
  avatar->DoMakeup(1606, 3, false);
  // The mouth is one of the body's fixed pieces; it is given the item's id and a new picture
  // instead of a second piece being made.
  AvatarAsset* mouth = avatar->bodyController->asset(BodyController::assetMouth);
  EXPECT_EQ(mouth->itemId, 900042);
  ASSERT_FALSE(pipeline.requests.empty());
  // Version 3 is the item's second picture, hence the ending 02.
  EXPECT_EQ(pipeline.requests.back()->AssetsIds, (std::vector<std::string>{"90004202"}));
  // Trying a lipstick moves only the new value. The origin stays at the bare version 1, which is
  // what the reset goes back to.
  EXPECT_EQ(avatar->_newLipstick, 3);
  EXPECT_EQ(avatar->_originLipstick, 1);
  avatar->ResetLipstickToOriginState();
  EXPECT_EQ(avatar->GetLipsVersion(), 1);
}

TEST_F(DressingTest, HairColourVersionsAndTheirReset) {
  auto hair =
      AddItem(900051, 601, {{104, 3}, {105, 3}, {104, 5}, {105, 5}}, testing::Type::AvatarPart);
  hair->HairVersionInfo = std::make_shared<model::HairVersionList>();
  // The listed versions include 1, for which the item has no picture; only 3 and 5 are drawn here.
  for (int v : {1, 3, 5}) {
    auto version = std::make_shared<model::HairVersion>();
    version->Version = v;
    hair->HairVersionInfo->push_back(version);
  }
  auto avatar_record = Avatar({900051});
  for (const char* piece : {"104", "105"}) {
    // A new entry for each piece, so that front and back do not share one map.
    auto entry = std::make_shared<model::Map<std::string, int64_t>>();
    entry->insert_or_assign("version", 3);
    entry->insert_or_assign("expires", -1);
    avatar_record->Makeup->insert_or_assign(piece, entry);
  }
  avatar->DressAll(avatar_record);
  // Dressing from a record sets origin and new colour together; Dress with a version then changes
  // only the new one.
  EXPECT_EQ(avatar->_originHairColor, 3);
  EXPECT_EQ(avatar->_newHairColor, 3);
  EXPECT_EQ(avatar->GetItemClosestVersion(*hair), 3);
  avatar->Dress(hair, 5);
  EXPECT_EQ(avatar->_newHairColor, 5);
  EXPECT_EQ(avatar->_originHairColor, 3);
  // Colour 5 is written third and fourth in the item, so the keys end in 03 and 04; the reset asks
  // for 01 and 02 again.
  EXPECT_EQ(pipeline.requests.back()->AssetsIds,
            (std::vector<std::string>{"90005103", "90005104"}));
  // One piece per piece id whatever the number of colours.
  EXPECT_EQ(PiecesOf(*avatar, hair->Id).size(), 2u);
  avatar->ResetHairColorToOriginState();
  EXPECT_EQ(avatar->_newHairColor, 3);
  EXPECT_EQ(pipeline.requests.back()->AssetsIds,
            (std::vector<std::string>{"90005101", "90005102"}));
  // The record handed in is never changed.
  EXPECT_EQ(*(*avatar_record->Makeup->get("104"))->get("version"), 3);
  // A hair item without versions is put on in version 1.
  auto plain = AddItem(900052, 601, {{104, 1}});
  EXPECT_EQ(avatar->GetItemClosestVersion(*plain), 1);
}

TEST_F(DressingTest, GetAvatarHandsOutCopiesThatLaterChangesNeverReach) {
  auto top = AddItem(900061, 504, {{201, 1}});
  auto skirt = AddItem(900062, 516, {{311, 1}});
  AddItem(900063, 505, {{301, 1}});
  // The same id twice on purpose: the worn list keeps the repeat, while the origin list checked
  // below drops it.
  avatar->DressAll(Avatar({900061, 900061}));
  avatar->Dress(skirt, 1);
  // Taken before the changes below, so any sharing with the avatar's own lists or makeup would
  // show up in this copy.
  auto look = avatar->GetAvatar();
  // The worn list is the record's as it was (a repeated id included).
  ASSERT_EQ(*look->Items, (std::vector<int32_t>{900061, 900061, 900062}));
  avatar->UpdateAvatarLook(101, 4, -1);
  avatar->ResetItemsToOrigin();
  avatar->TakeOffClothes(504);
  EXPECT_EQ(*look->Items, (std::vector<int32_t>{900061, 900061, 900062}));
  EXPECT_FALSE(look->Makeup->contains("101"));
  // The origin list holds each id once.
  EXPECT_EQ(avatar->_originItems, (std::vector<int32_t>{900061}));
  // A look without pets has an empty list, not a null one.
  EXPECT_TRUE(look->KittyItems.get()->empty());
  (void)top;
}

TEST_F(DressingTest, ALatePictureForAnItemTakenOffIsDropped) {
  auto top = AddItem(900071, 504, {{201, 1}});
  avatar->DressAll(Avatar({}));
  avatar->Dress(top, 1);
  ASSERT_EQ(pipeline.requests.size(), 1u);
  // Held past the removal, so the old answer can still be delivered by hand once the top is gone.
  auto keeper = pipeline.requests[0];
  avatar->TakeOffClothes(504);
  keeper->Assets["90007101"] = engine::Sprite::Create(engine::Texture2D::Create(2, 2));
  // The answer arrives complete and with a valid sprite; it still must not bring a piece back.
  keeper->Callback(*keeper);
  for (const auto& piece : avatar->_bodyAssets) EXPECT_NE(piece->itemId, top->Id);
  // Worn again: the answer of the new request lands on the new piece only.
  avatar->Dress(top, 1);
  // Putting the top on again sends a second request with a keeper of its own, which is the one
  // that fills the new piece.
  auto again = pipeline.requests.back();
  again->Assets["90007101"] = engine::Sprite::Create(engine::Texture2D::Create(2, 2));
  again->Callback(*again);
  ASSERT_EQ(PiecesOf(*avatar, top->Id).size(), 1u);
  EXPECT_NE(PiecesOf(*avatar, top->Id)[0]->spriteRenderer->sprite(), nullptr);
  EXPECT_EQ(PiecesOf(*avatar, top->Id)[0]->game_object().name(), "item-900071-assetPieceId-201");
}

TEST_F(DressingTest, ClientSpritesWhenEveryKeyShipsWithTheClientElseTheBundle) {
  auto* skin_ptr = testing::Content::Shared().catalogue->items->Find(41);
  ASSERT_TRUE(skin_ptr);
  auto skin = *skin_ptr;
  // Borrowed from the generated content, because the check needs an item whose sprites lie in the
  // client folder.
  catalogue->Catalogue()->items->Set(41, skin);
  avatar->DressAll(Avatar({41}));
  // The sprites were found in the client folder, so no bundle is asked for and the torso has its
  // picture at once, without an answer from the pipeline.
  EXPECT_TRUE(pipeline.requests.empty());
  AvatarAsset* torso = avatar->bodyController->asset(BodyController::assetSkinTorso);
  EXPECT_EQ(torso->itemId, 41);
  EXPECT_NE(torso->spriteRenderer->sprite(), nullptr);
  // Reused fixed pieces: a skin creates no piece of its own.
  EXPECT_EQ(avatar->_bodyAssets.size(), 28u);
  // A skin the client does not ship goes to the bundle.
  auto other = AddItem(900081, 605, {{602, 1}}, testing::Type::AvatarPart);
  avatar->Dress(other, 1);
  EXPECT_EQ(pipeline.requests.size(), 1u);
}

TEST_F(DressingTest, PiecesWithoutAnAnchorAreSkippedAndOutsideCategoriesGoAtTheNextRedraw) {
  auto odd = AddItem(900091, 504, {{101, 1}, {612, 1}, {201, 1}});
  auto jumpsuit = AddItem(900092, 525, {{201, 1}});
  avatar->DressAll(Avatar({900091, 900092}));
  EXPECT_EQ(PiecesOf(*avatar, odd->Id).size(), 1u);  // only the garment top has an anchor
  // A jumpsuit does not push out the item of category 504, even though both have piece 201.
  EXPECT_EQ(PiecesOf(*avatar, jumpsuit->Id).size(), 1u);
  avatar->DressAll(Avatar({}));
  EXPECT_TRUE(PiecesOf(*avatar, jumpsuit->Id).empty());
  // The piece has left the avatar's list already; the tick lets its object go before the scene is
  // searched by name.
  Tick();
  EXPECT_EQ(engine::GameObject::Find("item-900092-assetPieceId-201"), nullptr);
}

TEST_F(DressingTest, SavedMakeupGoesIntoThePlayersRecordWithTheTimeOfSaving) {
  // The clock is held still so that the saved time can be compared exactly.
  engine_.SetWallClock(engine::ManualWallClock::AtUnixSeconds(1'700'000'000));
  AddItem(900101, 604, {{101, 1}, {101, 2}});
  avatar->DressAll(Avatar({900101}));
  avatar->DoMakeup(1606, 2, false);
  // Until here the lipstick is only tried on. Saving makes it the new origin, so a later reset
  // would return to 2, and writes it into the player's record.
  avatar->SaveMakeupState(1606);
  EXPECT_EQ(avatar->_originLipstick, 2);
  const auto* entry = manager->User()->Avatar->Makeup->get("101");
  ASSERT_TRUE(entry && *entry);
  EXPECT_EQ(*(*entry)->get("version"), 2);
  // In a saved entry this field holds the moment of saving, unlike the -1 used for entries set by
  // washing off.
  EXPECT_EQ(*(*entry)->get("expires"), 1'700'000'000);
  EXPECT_FALSE(manager->User()->Avatar->Makeup->contains("110"));  // no eyeshadow entry yet
}

TEST_F(DressingTest, TheOffsetToolMakesOnePieceDraggableAndReportsItsOffsets) {
  auto top = AddItem(900111, 504, {{201, 1}, {202, 1}});
  engine::GameObject* zoom_object = engine::GameObject::Create("Zoom");
  // The zoom only has to be a component that can be switched off, so a plain one stands in for it.
  auto* zoom = zoom_object->AddComponent<engine::MessageHandlers>();
  avatar->avatarZoom = zoom;
  avatar->DressAll(Avatar({900111}));
  std::vector<std::tuple<int32_t, int32_t, float, float>> reported;
  // The scoped subscription has to stay in a variable: the handler is only called while that
  // object lives.
  auto subscription = avatar->ItemAssetOffsetsChanged.SubscribeScoped(
      [&](int32_t item, int32_t asset, float x, float y) {
        reported.emplace_back(item, asset, x, y);
      });
  // Index 0 is the asset without a piece and index 1 is piece 201, so index 2 is the one with
  // piece 202.
  const model::ItemAsset& sleeve = *(*top->Assets())[2];
  avatar->MakeDraggable(*top, sleeve);
  AvatarAsset* piece = PiecesOf(*avatar, top->Id, 202)[0];
  auto* drag = piece->game_object().GetComponent<AvatarDraggableAsset>();
  ASSERT_NE(drag, nullptr);
  EXPECT_NE(piece->game_object().GetComponent<engine::BoxCollider2D>(), nullptr);
  EXPECT_EQ(PiecesOf(*avatar, top->Id, 201)[0]->game_object().GetComponent<AvatarDraggableAsset>(),
            nullptr);
  // Zooming is off while a piece can be dragged and comes back when dragging ends.
  EXPECT_FALSE(zoom->enabled());
  avatar->OnItemDragged(top->Id, sleeve.Id, 1.5f, -2.25f);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], std::make_tuple(top->Id, sleeve.Id, 1.5f, -2.25f));
  avatar->MakeNonDraggable(*top, sleeve);
  // The component goes away with the tick, so it is looked for only afterwards.
  Tick();
  EXPECT_EQ(piece->game_object().GetComponent<AvatarDraggableAsset>(), nullptr);
  EXPECT_TRUE(zoom->enabled());
}

TEST_F(DressingTest, UndressTakesOffEveryClothingPieceAndKeepsTheBodyFaceHairAndWig) {
  auto hair = AddItem(900131, 601, {{104, 1}, {105, 1}}, testing::Type::AvatarPart);
  auto top = AddItem(900132, 504, {{201, 1}, {202, 1}, {204, 1}});
  auto skirt = AddItem(900133, 516, {{311, 1}});
  auto boots = AddItem(900134, 509, {{417, 1}, {418, 1}, {419, 1}});
  avatar->DressAll(Avatar({900131, 900132, 900133, 900134}));
  // 28 fixed pieces, then 2 for the hair, 3 for the top, 1 for the skirt and 3 for the boots: 37
  // in all.
  ASSERT_EQ(avatar->_bodyAssets.size(), 28u + 2 + 3 + 1 + 3);
  avatar->Undress();
  for (const auto& item : {top, skirt, boots}) {
    EXPECT_TRUE(PiecesOf(*avatar, item->Id).empty()) << item->Id;
    EXPECT_FALSE(IsWorn(item->Id)) << item->Id;
  }
  EXPECT_EQ(PiecesOf(*avatar, hair->Id).size(), 2u);
  // 28 fixed pieces and the 2 of the hair are left.
  EXPECT_EQ(avatar->_bodyAssets.size(), 30u);
  // A piece reference turns false once its object is destroyed, so this catches entries left
  // behind in the list.
  for (const auto& piece : avatar->_bodyAssets) EXPECT_TRUE(piece) << "a destroyed piece listed";
  EXPECT_TRUE(avatar->bodyController->asset(BodyController::assetSkinFootRightSide)
                  ->game_object()
                  .active_self());
}

TEST_F(DressingTest, OnlyThePlayersOwnAvatarFollowsSavesAndMakeup) {
  AddItem(900121, 504, {{201, 1}});
  AddItem(900122, 604, {{101, 1}, {101, 6}});
  // Both avatars read the same catalogue and wear the same record; the user flag is the only
  // difference, so it alone explains what follows.
  DressingController* own = MakeAvatar(false, true);
  own->DressAll(Avatar({900122}));
  avatar->DressAll(Avatar({900122}));
  manager->EmitAfterAvatarSaved(Avatar({900121, 900122}));
  EXPECT_EQ(PiecesOf(*own, 900121).size(), 1u);
  EXPECT_TRUE(PiecesOf(*avatar, 900121).empty());
  // Category 1606 is the one the lipstick tests use, so the version is read back through
  // GetLipsVersion.
  manager->EmitAfterAvatarMakeupApplied(1606, 6);
  EXPECT_EQ(own->GetLipsVersion(), 6);
  EXPECT_EQ(avatar->GetLipsVersion(), 1);
  // Inactive, it stops following.
  own->game_object().SetActive(false);
  manager->EmitAfterAvatarMakeupApplied(1606, 1);
  // Version 1 was sent while the avatar was inactive, so 6 remains.
  EXPECT_EQ(own->GetLipsVersion(), 6);
}

}  // namespace
}  // namespace game::avatar
