// The rig as its data builds it: anchors by piece id, bones, priorities and their sorting orders.
#include <gtest/gtest.h>

#include <set>

#include "tests/game/avatar/avatar_test_support.h"

namespace game::avatar {
namespace {

// Takes MakeAvatar and Tick from AvatarWorld. The RigDataTest cases further down work on plain
// numbers and parsed text, so they do without this fixture.
class RigTest : public testing::AvatarWorld {};

// Looks up the anchor of each listed id, compares its object's name with the field name for that
// id, and gathers the pointers in a set. If two ids shared one anchor under one field name, the
// name check would still pass; only the set, ending with fewer than 66 entries, would show it.
TEST_F(RigTest, EveryAnchoredPieceIdHasItsOwnNamedAnchorAndNoOtherIdHasOne) {
  DressingController* avatar = MakeAvatar();
  ASSERT_NE(avatar, nullptr);
  const BodyController& body = *avatar->bodyController;
  ASSERT_EQ(BodyController::AnchoredPieceIds().size(), 66u);
  std::set<AvatarSubBone*> distinct;
  for (int32_t id : BodyController::AnchoredPieceIds()) {
    AvatarSubBone* anchor = body.GetSubBone(static_cast<PieceId>(id));
    ASSERT_NE(anchor, nullptr) << id;
    EXPECT_EQ(anchor->game_object().name(), BodyController::SubBoneFieldFor(id)) << id;
    distinct.insert(anchor);
  }
  EXPECT_EQ(distinct.size(), 66u);
  // The loop above compares the rig with SubBoneFieldFor itself, so a wrong name present in both
  // would pass there. These literals pin three entries independently.
  EXPECT_EQ(BodyController::SubBoneFieldFor(403), "subBoneRightShoeHighFwd");
  EXPECT_EQ(BodyController::SubBoneFieldFor(110), "subBoneEyeMake");
  EXPECT_EQ(BodyController::SubBoneFieldFor(414), "subBoneMediumLeftShoeSide");
  // Having a picture does not imply having an anchor: 101 and 624 are fixed pieces in the next
  // test, yet their lookup gives null, while 110 is a fixed piece and has an anchor too.
  for (int32_t id : {0, 101, 601, 612, 624, 1201, 1311, 1401, 1501})
    EXPECT_EQ(body.GetSubBone(static_cast<PieceId>(id)), nullptr) << id;
  // The high shoe anchors hang on the shins, the others on the feet.
  EXPECT_EQ(body.GetSubBone(static_cast<PieceId>(403))->game_object().transform().parent(),
            &body.GetBodyPart(AvatarBone::BoneType::ShinRightFwd)->game_object().transform());
  EXPECT_EQ(body.GetSubBone(static_cast<PieceId>(401))->game_object().transform().parent(),
            &body.GetBodyPart(AvatarBone::BoneType::FootRightFwd)->game_object().transform());
}

TEST_F(RigTest, BonesFixedPiecesAndTheirDataCategories) {
  DressingController* avatar = MakeAvatar();
  const BodyController& body = *avatar->bodyController;
  int bones = 0;
  // Probes 25 type values and expects 22 bones, so three values in the range give null. Code that
  // walks the types has to allow for that.
  for (int type = 0; type <= 24; ++type) {
    if (body.GetBodyPart(static_cast<AvatarBone::BoneType>(type))) ++bones;
  }
  EXPECT_EQ(bones, 22);
  EXPECT_EQ(body.GetBodyPart(AvatarBone::BoneType::Hair), nullptr);
  // Positions in this list carry meaning: 0 must be the face and 24 the mouth, so inserting or
  // reordering pieces breaks the checks by index.
  ASSERT_EQ(avatar->_bodyAssets.size(), 28u);
  EXPECT_EQ(avatar->_bodyAssets[0]->game_object().name(), "assetSkinFace");
  EXPECT_EQ(avatar->_bodyAssets[24]->game_object().name(), "assetMouth");
  struct Case {
    BodyController::FixedPiece piece;
    int32_t id;
    int32_t category;
  };
  // The category cannot be computed from the piece id: 101 belongs to 604, 103 and 110 share 602,
  // and 603 and 624 share 605.
  for (const Case& c :
       {Case{BodyController::assetMouth, 101, 604}, Case{BodyController::assetEyes, 103, 602},
        Case{BodyController::assetEyeMakeup, 110, 602},
        Case{BodyController::assetSkinArmLeft, 603, 605},
        Case{BodyController::assetSkinFootRightSideHigh, 624, 605}}) {
    AvatarAsset* asset = body.asset(c.piece);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(static_cast<int32_t>(asset->assetPieceId), c.id);
    EXPECT_EQ(asset->itemCategory, c.category);
    EXPECT_NE(asset->spriteRenderer->sprite(), nullptr) << "default picture of " << c.id;
  }
}

TEST(RigDataTest, SortingOrdersAreTheDigitsSideBySideAndOverflowFallsBack) {
  // The three numbers are joined as text: "12", "5" and "0" make 1250. The last part is not
  // padded, so 12 makes the five-digit 18612 below.
  EXPECT_EQ(ConcatSortingOrder(12, 5, 0), 1250);
  EXPECT_EQ(ConcatSortingOrder(12, 5, 1), 1251);
  EXPECT_EQ(ConcatSortingOrder(18, 6, 12), 18612);
  EXPECT_EQ(ConcatSortingOrder(999999, 9, 999), 0);  // beyond 32 bits
  EXPECT_EQ(ConcatSortingOrder(12, -1, 0), 0);       // "12-10" is no number
}

// Fixed widths keep the joined sorting orders unambiguous: a parent of 12 with priority 5 and a
// parent of 1 with priority 25 would both begin with 125. Hence a parent priority has two digits
// and an anchor's own at most one.
TEST(RigDataTest, TheShippedRigsKeepFixedWidthPrioritiesAndOtherWidthsAreRefused) {
  for (const char* name : {"Human", "Kitty", "PuppyPug", "PuppyPoodle", "PuppyRetriever"}) {
    auto text = engine::ReadFileToString(testing::SourceAssets() / "avatar" /
                                         (std::string(name) + ".json"));
    ASSERT_TRUE(text) << name;
    std::string error;
    auto rig = RigData::Parse(*text, &error);
    ASSERT_TRUE(rig) << name << ": " << error;
    for (const auto& anchor : rig->anchors) {
      EXPECT_GE(anchor.parent_priority, 10);
      EXPECT_LE(anchor.parent_priority, 99);
      EXPECT_LE(anchor.priority, 9);
    }
  }
  // The parent priority of 12 is within its range, so only the anchor's own two-digit priority is
  // out of width. Checking the message for the field name proves that the refusal has this cause
  // and not, say, the empty bone.
  std::string bad = R"({"name":"x","anchors":[{"field":"a","bone":"","at":[0,0],"priority":12,
                        "parent_priority":12}],"pieces":[]})";
  std::string error;
  EXPECT_FALSE(RigData::Parse(bad, &error));
  EXPECT_NE(error.find("priorities of a"), std::string::npos) << error;
  EXPECT_FALSE(RigData::Parse("[1]", &error));
  EXPECT_FALSE(RigData::Parse(R"({"name":"x","anchors":[],"pieces":[{"field":"p"}]})", &error));
}

TEST_F(RigTest, SwitchLegsShowsFrontOrSideByTheTwoFrontFlagsOnly) {
  DressingController* avatar = MakeAvatar();
  const BodyController& body = *avatar->bodyController;
  using T = AvatarBone::BoneType;
  struct Case {
    int32_t legs;
    bool left_fwd;
    bool right_fwd;
  };
  // Flag 2 turns the left leg to the front and 8 the right; 10 is both. Flags 4 and 16 change
  // nothing here, so 4 | 16 shows both sides and 30 (2 + 4 + 8 + 16) looks like 10.
  for (const Case& c :
       {Case{0, false, false}, Case{2, true, false}, Case{8, false, true}, Case{10, true, true},
        Case{4 | 16, false, false}, Case{2 | 16, true, false}, Case{30, true, true}}) {
    // The same avatar goes through all cases in turn, so each call must also undo the previous
    // one: after 10 shows both fronts, 4 | 16 has to bring the side bones back.
    avatar->SwitchLegs(c.legs);
    auto shown = [&](T type) { return body.GetBodyPart(type)->game_object().active_self(); };
    for (T type : {T::ThighLeftFwd, T::ShinLeftFwd, T::FootLeftFwd}) {
      EXPECT_EQ(shown(type), c.left_fwd) << c.legs;
    }
    for (T type : {T::ThighLeftSide, T::ShinLeftSide, T::FootLeftSide}) {
      EXPECT_EQ(shown(type), !c.left_fwd) << c.legs;
    }
    for (T type : {T::ThighRightFwd, T::ShinRightFwd, T::FootRightFwd}) {
      EXPECT_EQ(shown(type), c.right_fwd) << c.legs;
    }
    for (T type : {T::ThighRightSide, T::ShinRightSide, T::FootRightSide}) {
      EXPECT_EQ(shown(type), !c.right_fwd) << c.legs;
    }
  }
}

TEST_F(RigTest, PosesComeFromTheShippedAnimatorWhenIdle) {
  DressingController* avatar = MakeAvatar();
  ASSERT_TRUE(avatar->animator);
  // A full redraw ends with a pose, started only from the idle state.
  avatar->DressAll(Avatar({}));
  Tick(4);
  EXPECT_EQ(avatar->animator->current_state_name(), "Idle");
  Tick(8);  // the pose waits a quarter of a second
  int pose = avatar->animator->GetInteger("Pose");
  // The number is not fixed, so the test checks its range and then builds the state name from it:
  // a 3 must have led to "Pose3".
  EXPECT_GE(pose, 1);
  EXPECT_LE(pose, 8);
  EXPECT_EQ(avatar->animator->current_state_name(), "Pose" + std::to_string(pose));
  // Not idle: no new pose is started.
  avatar->PlayNewPose();
  // Waits as long as was enough for the first pose to start, so a pose wrongly begun by the second
  // call would have had time to show.
  Tick(8);
  EXPECT_EQ(avatar->animator->GetInteger("Pose"), pose);
}

}  // namespace
}  // namespace game::avatar
