/*
 * Drives a real Engine through short scripts that create, activate, reparent and destroy objects,
 * and checks the exact order in which component hooks fire. Components write into a string
 * journal, and the scripts add markers such as "--tick" between steps, so a comparison also shows
 * which step caused which hook. The table cases share one parameterised test that gives each a
 * fresh World, runs its script and compares the whole journal while the engine is still alive. The
 * tests after it cover engine teardown, reparenting, lookup by name and type, queries through
 * parents and children, and prefabs. Objects are created without naming an engine, so each test
 * constructs its Engine first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "tests/engine/core/recorder.h"

namespace engine {
namespace {

using testing::Recorder;
using Journal = std::vector<std::string>;

// A power of two, so float holds it exactly and adding up steps brings no rounding error.
constexpr float kStep = 1.0f / 32.0f;

// Built anew for each table case, so no object or entry carries over. With the members swapped,
// the journal would die first and the teardown hooks would write through a dangling pointer.
struct World {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
};

struct LifecycleCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters that gtest accepts there.
  const char* name;
  // Builds the situation; returns after the action under test.
  std::function<void(World&)> act;
  // The complete journal, not a selection: an extra hook fails the case just as a missing one
  // does. Where the script clears the journal midway, only what follows is listed.
  Journal expected;
};

// Shows whether Awake ran before or after the caller filled in the fields. The caller sets value
// once AddComponent has returned, so "Awake sees 0" would mean that Awake ran inside AddComponent.
class SeesFieldsInAwake : public Component {
 public:
  explicit SeesFieldsInAwake(Journal* journal) : journal_(journal) {}
  void Awake() override { journal_->push_back("Awake sees " + std::to_string(value)); }
  int value = 0;

 private:
  Journal* journal_;
};

const LifecycleCase kCases[] = {
    {"CreatedInsideSceneBuilderWakesAfterBuilderThenStartsOnFirstFrame",
     [](World& w) {
       w.engine.scenes().Register("Boot", [&w](Scene&) {
         GameObject* a = GameObject::Create("A");
         a->AddComponent<Recorder>(&w.journal);
         w.journal.push_back("builder made A");
         GameObject* b = GameObject::Create("B", &a->transform());
         b->AddComponent<Recorder>(&w.journal);
         // The assignment comes after AddComponent returns, yet Awake must report 7. That works
         // only because waking is put off until the builder is done.
         b->AddComponent<SeesFieldsInAwake>(&w.journal)->value = 7;
         w.journal.push_back("builder done");
       });
       // Runs the builder and the waking before it returns, so Awake and OnEnable come before
       // "--tick", object by object with the parent first. Start, Update and LateUpdate are then
       // separate passes over both objects.
       w.engine.scenes().LoadBoot("Boot");
       w.journal.push_back("--tick");
       w.engine.Tick(kStep);
     },
     {"builder made A", "builder done", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
      "Awake sees 7", "--tick", "A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
      "B.LateUpdate"}},
    {"ActivationWakesInactiveObjectAndItsChildren",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       // Must come before the recorder is added: on an active object outside a scene builder,
       // AddComponent wakes the component at once.
       a->SetActive(false);
       a->AddComponent<Recorder>(&w.journal);
       // B's own flag is on, but it counts as inactive through its parent, so its recorder stays
       // asleep too.
       GameObject* b = GameObject::Create("B", &a->transform());
       b->AddComponent<Recorder>(&w.journal);
       // Must leave no entry, since the expected list begins with "--activate".
       w.engine.Tick(kStep);
       w.journal.push_back("--activate");
       // Wakes the tree inside the call. Only Start is left for the next tick.
       a->SetActive(true);
       w.journal.push_back("--tick");
       w.engine.Tick(kStep);
     },
     {"--activate", "A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "--tick", "A.Start",
      "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
    {"DeactivationDisablesDownTheTreeAndStopsUpdates",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       a->AddComponent<Recorder>(&w.journal);
       GameObject* b = GameObject::Create("B", &a->transform());
       b->AddComponent<Recorder>(&w.journal);
       GameObject* c = GameObject::Create("C", &b->transform());
       // C is switched off by its own flag, so switching A off and on again must give no C entry
       // at all.
       c->SetActive(false);
       c->AddComponent<Recorder>(&w.journal);
       w.engine.Tick(kStep);
       // Drops the waking and the first frame, leaving only what the deactivation causes.
       w.journal.clear();
       a->SetActive(false);
       w.journal.push_back("--tick");
       w.engine.Tick(kStep);
       w.journal.push_back("--reactivate");
       // Only OnEnable comes back, since Awake has already run once for these components. No tick
       // follows, so the case ends before another Update.
       a->SetActive(true);
     },
     {"A.OnDisable", "B.OnDisable", "--tick", "--reactivate", "A.OnEnable", "B.OnEnable"}},
    {"DestroyRunsHooksAtEndOfFrameTreeDisabledFirst",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       a->AddComponent<Recorder>(&w.journal);
       GameObject* b = GameObject::Create("B", &a->transform());
       b->AddComponent<Recorder>(&w.journal);
       GameObject* other = GameObject::Create("Other");
       // Created last, so its Update runs after those of A and B in the same pass.
       Recorder* destroyer = other->AddComponent<Recorder>(&w.journal);
       w.engine.Tick(kStep);
       w.journal.clear();
       // Set after the first tick, so the destruction falls in the middle of the second one. The
       // hooks still wait for Other.LateUpdate, then OnDisable runs for the whole tree before the
       // first OnDestroy.
       destroyer->on_update = [a] { GameObject::Destroy(a); };
       w.journal.push_back("--tick");
       w.engine.Tick(kStep);
     },
     // A and B are updated before Other destroys them; no LateUpdate after the call.
     {"--tick", "A.Update", "B.Update", "Other.Update", "Other.LateUpdate", "A.OnDisable",
      "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}},
    {"DeactivatedInsideItsOwnOnEnable",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       a->SetActive(false);
       // A1 switches its object off while the activation is still going through the components.
       // OnDisable therefore runs nested in OnEnable, and the activation must then stop: neither
       // A2 nor Child may wake.
       a->AddComponent<Recorder>(&w.journal, "A1")->deactivate_in_on_enable = true;
       a->AddComponent<Recorder>(&w.journal, "A2");
       GameObject* child = GameObject::Create("Child", &a->transform());
       child->AddComponent<Recorder>(&w.journal);
       a->SetActive(true);
       // std::to_string turns each bool into 0 or 1, so "active=00" means that A's own flag is off
       // and Child is inactive through it.
       w.journal.push_back("active=" + std::to_string(a->active_self()) +
                           std::to_string(child->active_in_hierarchy()));
       w.journal.push_back("--tick");
       w.engine.Tick(kStep);
     },
     {"A1.Awake", "A1.OnEnable", "A1.OnDisable", "active=00", "--tick"}},
    {"ComponentAddedDuringUpdateWakesAtOnceAndStartsNextFrame",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       GameObject* b = GameObject::Create("B");
       Recorder* ra = a->AddComponent<Recorder>(&w.journal);
       w.engine.Tick(kStep);
       w.journal.clear();
       // Owned by the callback, which stays in the component after this script has returned.
       auto added = std::make_shared<bool>(false);
       ra->on_update = [&w, b, added] {
         if (*added) return;
         *added = true;
         // B2 wakes inside A.Update. Although B comes after A, B2 gets no Start, Update or
         // LateUpdate in this frame; all three come in the second tick.
         b->AddComponent<Recorder>(&w.journal, "B2");
       };
       w.journal.push_back("--tick1");
       w.engine.Tick(kStep);
       w.journal.push_back("--tick2");
       w.engine.Tick(kStep);
     },
     {"--tick1", "A.Update", "B2.Awake", "B2.OnEnable", "A.LateUpdate", "--tick2", "B2.Start",
      "A.Update", "B2.Update", "A.LateUpdate", "B2.LateUpdate"}},
    {"DisabledComponentWaitsForStartUntilEnabled",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       Recorder* r = a->AddComponent<Recorder>(&w.journal);
       // The component woke when it was added, so this gives OnDisable before Start has ever run.
       // The tick that follows must add nothing.
       r->SetEnabled(false);
       w.engine.Tick(kStep);
       w.journal.push_back("--enable");
       // OnEnable runs at once; the delayed Start comes in the next tick, ahead of the first
       // Update.
       r->SetEnabled(true);
       w.engine.Tick(kStep);
     },
     {"A.Awake", "A.OnEnable", "A.OnDisable", "--enable", "A.OnEnable", "A.Start", "A.Update",
      "A.LateUpdate"}},
    {"DestroyBeforeWakingRunsNoHooks",
     [](World& w) {
       GameObject* a = GameObject::Create("A");
       a->SetActive(false);
       a->AddComponent<Recorder>(&w.journal);
       // The recorder never woke, so OnDisable and OnDestroy are left out as well: a component
       // that had no Awake gets no farewell hooks.
       GameObject::Destroy(a);
       w.engine.Tick(kStep);
       w.journal.push_back("--done");
     },
     {"--done"}},
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, HooksRunInOrder) {
  World world;
  GetParam().act(world);
  // Compared before world goes out of scope, so the teardown hooks of objects still alive are not
  // part of the expected lists.
  EXPECT_EQ(world.journal, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LifecycleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LifecycleShutdown, EngineDestructorDisablesAndDestroysEverything) {
  Journal journal;
  {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>(&journal);
    engine.Tick(kStep);
    // Leaves only what the engine's destructor writes at the closing brace.
    journal.clear();
  }
  EXPECT_EQ(journal, (Journal{"A.OnDisable", "A.OnDestroy"}));
}

TEST(LifecycleSetParent, MovingUnderInactiveParentDisablesAndBackEnables) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  GameObject* parent = GameObject::Create("P");
  parent->SetActive(false);
  GameObject* child = GameObject::Create("C");
  child->AddComponent<Recorder>(&journal);
  // Drops the Awake and OnEnable of adding the recorder to an active object.
  journal.clear();
  child->transform().SetParent(&parent->transform());
  EXPECT_FALSE(child->active_in_hierarchy());
  // Makes the child a root again. Its own flag was on all along, so leaving the inactive parent is
  // enough to enable it, without a tick.
  child->transform().SetParent(nullptr);
  EXPECT_TRUE(child->active_in_hierarchy());
  EXPECT_EQ(journal, (Journal{"C.OnDisable", "C.OnEnable"}));
}

TEST(LifecycleFind, ByNameInCreationOrderAndByTypeAcrossScenes) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  engine.scenes().Register("Persistent", [&journal](Scene&) {
    GameObject::Create("Twin")->AddComponent<Recorder>(&journal, "first");
  });
  engine.scenes().Register("Game", [&journal](Scene&) {
    GameObject::Create("Twin")->AddComponent<Recorder>(&journal, "second");
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    hidden->AddComponent<SeesFieldsInAwake>(&journal);
  });
  engine.scenes().LoadBoot("Persistent");
  engine.scenes().LoadSceneAsync("Game");
  // One tick completes the load. The first scene stays loaded beside the new one, so there are now
  // two objects named "Twin".
  engine.Tick(kStep);

  GameObject* twin = GameObject::Find("Twin");
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->scene()->name(), "Persistent");
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr);  // inactive objects are not found
  EXPECT_EQ(GameObject::Find("Nobody"), nullptr);

  // One recorder from each scene.
  EXPECT_EQ(GameObject::FindObjectsOfType<Recorder>().size(), 2u);
  EXPECT_EQ(GameObject::FindObjectOfType<SeesFieldsInAwake>(), nullptr);
  // The argument true includes components on inactive objects.
  EXPECT_NE(GameObject::FindObjectOfType<SeesFieldsInAwake>(true), nullptr);

  // Takes effect for lookups at once: without a tick, the next Find must pass over this object and
  // return the later twin.
  GameObject::Destroy(twin);
  GameObject* next = GameObject::Find("Twin");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->scene()->name(), "Game");
}

TEST(LifecycleGetComponent, InChildrenAndParentHonourActiveFlag) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  GameObject* root = GameObject::Create("Root");
  GameObject* mid = GameObject::Create("Mid", &root->transform());
  GameObject* leaf = GameObject::Create("Leaf", &mid->transform());
  Recorder* on_leaf = leaf->AddComponent<Recorder>(&journal);
  Recorder* on_root = root->AddComponent<Recorder>(&journal);

  // The search begins with the object itself, so root finds its own recorder even though the one
  // on leaf was added first.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), on_root);
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), on_leaf);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), on_leaf);
  // Mid has no recorder, so the search goes up to root and never looks down at leaf.
  EXPECT_EQ(mid->GetComponentInParent<Recorder>(), on_root);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);

  // Hides leaf as well, whose own flag is still on. From root only on_root is then counted, so the
  // result drops from 2 to 1.
  mid->SetActive(false);
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), on_leaf);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);

  // The component is no longer found from here on, before a tick has run.
  GameObject::Destroy(on_root);
  EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
}

TEST(LifecycleInstantiate, PrefabFieldsSeenInAwakeAndPlacedUnderParent) {
  Journal journal;  // outlives the engine: teardown hooks write to it
  Engine engine;
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  // A prefab is a function that builds its object under the given parent. It sets value after
  // adding the component, so Instantiate has to hold back Awake until the function has returned.
  Prefab prefab = [&journal](Transform* under) {
    GameObject* made = GameObject::Create("Made", under);
    made->transform().SetLocalPosition({1, 2, 0});
    made->AddComponent<SeesFieldsInAwake>(&journal)->value = 3;
    return made;
  };

  GameObject* kept_local = Instantiate(prefab, &parent->transform());
  EXPECT_EQ(kept_local->transform().parent(), &parent->transform());
  // The position set by the prefab counts as local: 10 + 1, 0 + 2, 0.
  EXPECT_EQ(kept_local->transform().position(), Vector3(11, 2, 0));

  // With true, the prefab's position is kept as the world position, so the result is (1, 2, 0) and
  // not (11, 2, 0).
  GameObject* kept_world = Instantiate(prefab, &parent->transform(), true);
  EXPECT_EQ(kept_world->transform().parent(), &parent->transform());
  EXPECT_EQ(kept_world->transform().position(), Vector3(1, 2, 0));
  EXPECT_EQ(journal, (Journal{"Awake sees 3", "Awake sees 3"}));
}

}  // namespace
}  // namespace engine
