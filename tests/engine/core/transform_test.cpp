/*
 * Checks where transforms end up in the world, how reparenting changes that, and how children are
 * ordered, found and moved between scenes. Expected placements are worked out by hand from the
 * parent's scale, rotation and position. The later tests destroy children and go on using the
 * parent in the same frame: a destroyed child must drop out of walks, look-ups and indices at
 * once, and the Tick that finally frees it must change nothing more.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Allows a small error because the rotations go through float sines and cosines, which do not give
// exact zeros at 90 degrees.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
 protected:
  Engine engine;
  // The game object owns the returned transform, so the reference is good only until that object
  // is destroyed. A null parent makes a root.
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
  // The local depth of 7 is multiplied by the parent's z scale of 0, so the child's world z is
  // just the parent's 5.
  child.SetLocalPosition({1, 1, 7});
  // x axis of the parent points up (scaled 2), y axis points left (scaled 3).
  ExpectNear(child.position(), {10 - 3, 2, 5});
  EXPECT_FLOAT_EQ(child.rotation(), 90);
  ExpectNear(child.lossy_scale(), {2, 3, 0});
  // Depth cannot be recovered through a scale of 0: the inverse gives z 0, not the original 7 and
  // not an infinity.
  ExpectNear(parent.InverseTransformPoint(child.position()), {1, 1, 0});

  // Under this parent z 5 is the only depth a child can have, which is why the target uses it.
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
  // Keeping the world placement means recomputing the local one: under a parent turned by 30 and
  // scaled by 2, the child needs a local rotation of 15 and a local x and y scale of 0.5.
  stays.SetParent(&parent, true);
  ExpectNear(stays.position(), {1, 2, 3});
  EXPECT_NEAR(stays.rotation(), 45, 1e-4f);
  ExpectNear(stays.lossy_scale(), {1, 1, 1});

  Transform& local = Make("Local");
  local.SetLocalPosition({1, 0, 0});
  // Here the local values stay as they are, and the object moves in the world to wherever the
  // parent puts them.
  local.SetParent(&parent, false);
  ExpectNear(local.local_position(), {1, 0, 0});
  ExpectNear(local.position(), parent.TransformPoint({1, 0, 0}));
}

TEST_F(TransformTest, ChildrenOrderFindAndCycleRefused) {
  Transform& root = Make("Root");
  Transform& a = Make("A", &root);
  Transform& b = Make("B", &root);
  Transform& leaf = Make("Leaf", &b);
  // A path is relative to the transform it is called on, with a slash for each level.
  EXPECT_EQ(root.Find("B/Leaf"), &leaf);
  EXPECT_EQ(root.Find("B/Nope"), nullptr);
  EXPECT_EQ(root.GetChild(5), nullptr);

  b.SetAsFirstSibling();
  EXPECT_EQ(root.GetChild(0), &b);
  EXPECT_EQ(a.sibling_index(), 1);
  // An index past the end is clamped to the last place, which is 1 for two children.
  b.SetSiblingIndex(10);
  EXPECT_EQ(b.sibling_index(), 1);

  LogCapture capture;
  // Leaf is a grandchild of root, so accepting this would close a loop that walks up or down the
  // tree could not leave. The call is refused with an error and the old parent is kept.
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
  // The object takes on its new parent's scene, so it now belongs to Persistent.
  visitor->transform().SetParent(&keeper->transform());
  EXPECT_EQ(visitor->scene(), keeper->scene());
  // An unload takes down what belongs to the scene at that time, and Visitor has left Game by
  // then.
  engine.scenes().UnloadSceneAsync("Game");
  engine.Tick(1.0f / 32);
  EXPECT_EQ(GameObject::Find("Visitor"), visitor);  // survived with its new parent
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Marks the list cells, so that counting components shows how many live cells a search reaches.
class Tag : public Component {};

std::string Names(const Transform& parent) {
  std::string out;
  for (Transform* child : parent.children()) out += child->game_object().name();
  return out;
}

// Reaches the children through child_count() and GetChild(), a second route that has to skip
// destroyed ones in just the same way as children() does.
std::string NamesByIndex(const Transform& parent) {
  std::string out;
  for (size_t i = 0; i < parent.child_count(); ++i) {
    out += parent.GetChild(i)->game_object().name();
  }
  return out;
}

// A list rebuilt in one frame (old cells destroyed, new ones made) is walked before the
// end of the frame frees the old ones: no walk or look-up may see them.
struct RebuildCase {
  const char* name;
  std::vector<const char*> destroy;  // children of "List" made as A, B, C, each with a Tag
  std::vector<const char*> add;
  // Expected names in order. Each name is one letter, so the length of the string is also the
  // expected child count.
  std::string children;
  size_t tags;
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case name instead of raw
// bytes.
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class DestroyedChildTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(DestroyedChildTest, WalksAndLookUpsSkipThemFromTheDestroyOn) {
  const RebuildCase& c = GetParam();
  Engine engine;
  Transform& list = GameObject::Create("List")->transform();
  for (const char* name : {"A", "B", "C"}) {
    GameObject::Create(name, &list)->AddComponent<Tag>();
  }
  // Has no Tag and sits one level deeper, so cases that destroy C take a whole subtree with it and
  // the tag count stays one per cell.
  GameObject::Create("Leaf", list.Find("C"));
  for (const char* name : c.destroy) GameObject::Destroy(&list.Find(name)->game_object());
  // New cells go behind the survivors: replacing A by D gives "BCD".
  for (const char* name : c.add) GameObject::Create(name, &list)->AddComponent<Tag>();

  // The first pass looks before any Tick, while the destroyed cells still await freeing, and the
  // second after it. Both must see the same list.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "same frame" : "after the frame");
    EXPECT_EQ(Names(list), c.children);
    EXPECT_EQ(NamesByIndex(list), c.children);
    EXPECT_EQ(list.child_count(), c.children.size());
    EXPECT_EQ(list.GetChild(c.children.size()), nullptr);
    EXPECT_EQ(list.game_object().GetComponentsInChildren<Tag>().size(), c.tags);
    for (const char* name : c.destroy) {
      bool made_again =
          std::find(c.add.begin(), c.add.end(), std::string_view(name)) != c.add.end();
      // A name that was made again has to be found; the loop below checks that the hit is the new
      // cell.
      if (made_again) continue;
      EXPECT_EQ(list.Find(name), nullptr) << name;
      EXPECT_EQ(GameObject::Find(std::string("List/") + name), nullptr) << name;
    }
    for (size_t i = 0; i < c.children.size(); ++i) {
      Transform* child = list.GetChild(i);
      EXPECT_EQ(child->sibling_index(), static_cast<int>(i));
      // In AllRebuilt two cells briefly share each name, and Find must return the live one even
      // though the destroyed one was made first.
      EXPECT_EQ(list.Find(child->game_object().name()), child);
    }
    engine.Tick(1.0f / 32);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rebuilds, DestroyedChildTest,
    ::testing::Values(RebuildCase{"Middle", {"B"}, {}, "AC", 2},
                      RebuildCase{"WithGrandchild", {"C"}, {}, "AB", 2},
                      RebuildCase{"AllRebuilt", {"A", "B", "C"}, {"A", "B", "C"}, "ABC", 3},
                      RebuildCase{"AllGone", {"A", "B", "C"}, {}, "", 0},
                      RebuildCase{"FirstReplaced", {"A"}, {"D"}, "BCD", 3}),
    [](const ::testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

TEST_F(TransformTest, SiblingIndicesCountOnlyLiveSiblings) {
  Transform& root = Make("Root");
  Transform& a = Make("A", &root);
  Transform& b = Make("B", &root);
  Transform& c = Make("C", &root);
  GameObject::Destroy(&a.game_object());
  EXPECT_EQ(b.sibling_index(), 0);
  c.SetAsFirstSibling();
  EXPECT_EQ(Names(root), "CB");
  // Index 1 means behind B. If the destroyed A still took up a slot, the same index could leave C
  // in front of B.
  c.SetSiblingIndex(1);
  EXPECT_EQ(Names(root), "BC");
  c.SetAsFirstSibling();
  c.SetAsLastSibling();
  EXPECT_EQ(Names(root), "BC");
  // Freeing A must not shift the order or the indices that were already reported without it.
  engine.Tick(1.0f / 32);
  EXPECT_EQ(Names(root), "BC");
  EXPECT_EQ(c.sibling_index(), 1);
}

}  // namespace
}  // namespace engine
