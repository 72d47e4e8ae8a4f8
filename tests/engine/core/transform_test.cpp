#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
  Transform& Make(const char* name, Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->transform();
  }
};

TEST_F(TransformTest, WorldPlacementComposesParentRotationScaleAndDepth) {
  Transform& parent = Make("P");
  parent.SetLocalPosition({10, 0, 5});
  parent.SetLocalRotation(90);
  parent.SetLocalScale({2, 3, 0});  // z scale 0 is allowed
  Transform& child = Make("C", &parent);
  child.SetLocalPosition({1, 1, 7});
  // x axis of the parent points up (scaled 2), y axis points left (scaled 3).
  ExpectNear(child.position(), {10 - 3, 2, 5});
  EXPECT_FLOAT_EQ(child.rotation(), 90);
  ExpectNear(child.lossy_scale(), {2, 3, 0});
  ExpectNear(parent.InverseTransformPoint(child.position()), {1, 1, 0});

  child.SetPosition({0, 0, 5});
  ExpectNear(child.position(), {0, 0, 5});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  Transform& parent = Make("P");
  parent.SetLocalPosition({5, 5, 0});
  parent.SetLocalScale({2, 2, 1});
  parent.SetLocalRotation(30);

  Transform& stays = Make("Stays");
  stays.SetLocalPosition({1, 2, 3});
  stays.SetLocalRotation(45);
  stays.SetParent(&parent, true);
  ExpectNear(stays.position(), {1, 2, 3});
  EXPECT_NEAR(stays.rotation(), 45, 1e-4f);
  ExpectNear(stays.lossy_scale(), {1, 1, 1});

  Transform& local = Make("Local");
  local.SetLocalPosition({1, 0, 0});
  local.SetParent(&parent, false);
  ExpectNear(local.local_position(), {1, 0, 0});
  ExpectNear(local.position(), parent.TransformPoint({1, 0, 0}));
}

TEST_F(TransformTest, ChildrenOrderFindAndCycleRefused) {
  Transform& root = Make("Root");
  Transform& a = Make("A", &root);
  Transform& b = Make("B", &root);
  Transform& leaf = Make("Leaf", &b);
  EXPECT_EQ(root.Find("B/Leaf"), &leaf);
  EXPECT_EQ(root.Find("B/Nope"), nullptr);
  EXPECT_EQ(root.GetChild(5), nullptr);

  b.SetAsFirstSibling();
  EXPECT_EQ(root.GetChild(0), &b);
  EXPECT_EQ(a.sibling_index(), 1);
  b.SetSiblingIndex(10);
  EXPECT_EQ(b.sibling_index(), 1);

  LogCapture capture;
  root.SetParent(&leaf);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::kError, "below itself"));
}

TEST_F(TransformTest, ReparentingMovesObjectToParentScene) {
  engine.scenes().Register("Persistent", [](Scene&) { GameObject::Create("Keeper"); });
  engine.scenes().Register("Game", [](Scene&) { GameObject::Create("Visitor"); });
  engine.scenes().LoadBoot("Persistent");
  engine.scenes().LoadSceneAsync("Game");
  engine.Tick(1.0f / 32);
  GameObject* keeper = GameObject::Find("Keeper");
  GameObject* visitor = GameObject::Find("Visitor");
  ASSERT_NE(visitor, nullptr);
  visitor->transform().SetParent(&keeper->transform());
  EXPECT_EQ(visitor->scene(), keeper->scene());
  engine.scenes().UnloadSceneAsync("Game");
  engine.Tick(1.0f / 32);
  EXPECT_EQ(GameObject::Find("Visitor"), visitor);  // survived with its new parent
}

}  // namespace
}  // namespace engine
