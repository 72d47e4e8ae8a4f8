/*
 * Checks the two stages of destruction: references read as empty as soon as Destroy is called,
 * while the memory stays valid until the engine's tick ends the frame. Components that set a flag
 * in their destructor tell the stages apart. A last test destroys and creates objects from inside
 * OnDestroy.
 */
#include "engine/core/ref.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

class Tracked : public Component {
 public:
  explicit Tracked(bool* freed) : freed_(freed) {}
  ~Tracked() override { *freed_ = true; }

 private:
  bool* freed_;
};

TEST(Ref, ReadsNoneAtOnceButObjectIsFreedAtEndOfFrame) {
  Engine engine;
  bool parent_freed = false, child_freed = false;
  GameObject* parent = GameObject::Create("Parent");
  GameObject* child = GameObject::Create("Child", &parent->transform());
  Tracked* on_parent = parent->AddComponent<Tracked>(&parent_freed);
  child->AddComponent<Tracked>(&child_freed);
  Ref<GameObject> parent_ref(parent), child_ref(child);
  Ref<Tracked> component_ref(on_parent);
  // A reference to a derived component converts to one of its base and must go empty together with
  // it.
  Ref<Component> base_ref = component_ref;
  EXPECT_EQ(component_ref.get(), on_parent);

  // Destroying the parent takes the child and the components along, so all four references go
  // empty in this one call.
  GameObject::Destroy(parent);
  EXPECT_FALSE(parent_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(component_ref);
  EXPECT_FALSE(base_ref);
  EXPECT_TRUE(component_ref == nullptr);
  EXPECT_TRUE(parent->is_destroyed());  // memory still valid
  EXPECT_EQ(GameObject::Find("Parent"), nullptr);
  EXPECT_FALSE(parent_freed);
  EXPECT_FALSE(child_freed);

  engine.Tick(1.0f / 32);
  EXPECT_TRUE(parent_freed);
  EXPECT_TRUE(child_freed);
  EXPECT_FALSE(parent_ref);
}

TEST(Ref, DestroyingOneComponentLeavesTheObject) {
  Engine engine;
  bool freed = false;
  GameObject* object = GameObject::Create("O");
  Ref<Tracked> ref(object->AddComponent<Tracked>(&freed));
  Ref<GameObject> object_ref(object);
  GameObject::Destroy(ref.get());
  // The reference is already empty, so this passes a null pointer.
  GameObject::Destroy(ref.get());  // none: ignored
  EXPECT_FALSE(ref);
  EXPECT_TRUE(object_ref);
  engine.Tick(1.0f / 32);
  EXPECT_TRUE(freed);
  EXPECT_TRUE(object->components().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class DestroysOnDestroy : public Component {
 public:
  GameObject* victim = nullptr;
  int* destroyed = nullptr;
  void OnDestroy() override {
    ++*destroyed;
    // Runs while the engine is already working through this frame's destroyed objects, so victim
    // joins a list in use.
    if (victim) GameObject::Destroy(victim);
    // Made while going away: a child of a destroyed object goes too.
    GameObject* late = GameObject::Create("Late", &transform());
    EXPECT_TRUE(late->is_destroyed());
  }
};

TEST(DestroyChain, DestroyFromOnDestroyIsHandledInTheSameFrame) {
  int destroyed = 0;
  Engine engine;
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* on_a = a->AddComponent<DestroysOnDestroy>();
  on_a->victim = b;
  on_a->destroyed = &destroyed;
  b->AddComponent<DestroysOnDestroy>()->destroyed = &destroyed;
  GameObject::Destroy(a);
  engine.Tick(1.0f / 32);
  // A's hook destroys B, and B's own hook must still run in the same tick.
  EXPECT_EQ(destroyed, 2);
  // The two "Late" objects made during the hooks are gone as well; one left over would show here.
  EXPECT_TRUE(engine.objects().empty());
}

}  // namespace
}  // namespace engine
