/*
 * Drives the scene manager one Tick at a time and checks which scenes are loaded, which one is
 * active and in what order things happen. The fixture registers a boot scene and three game scenes
 * whose roots write their lifecycle calls into one journal, where the loaded and unloaded events
 * land too, so a single list shows how they interleave. A load or unload call only makes a
 * request: the tests issue it, tick, and then read the operation handle, the scene list or the
 * journal.
 */
#include "engine/core/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "tests/engine/core/recorder.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;
// A power of two, so repeated steps add up without rounding error.
constexpr float kStep = 1.0f / 32.0f;

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    engine.scenes().Register("Persistent", [](Scene&) { GameObject::Create("PersistentRoot"); });
    // The loader runs later, inside a Tick, so name is captured by value. The pointer stays valid
    // because it refers to a string literal.
    for (const char* name : {"Login", "Home", "Shop"}) {
      engine.scenes().Register(name, [this, name](Scene&) {
        GameObject::Create(std::string(name) + "Root")->AddComponent<testing::Recorder>(&journal);
      });
    }
    engine.scenes().LoadBoot("Persistent");
    // Checked inside the event as well as after a Tick, since two game scenes that overlap only in
    // the middle of a frame would go unseen from outside.
    engine.scenes().scene_loaded.Subscribe([this](Scene& s) {
      journal.push_back("loaded " + s.name());
      EXPECT_LE(GameScenes().size(), 1u);
    });
    engine.scenes().scene_unloaded.Subscribe(
        [this](Scene& s) { journal.push_back("unloaded " + s.name()); });
    journal.clear();
  }

  // Leaves out the boot scene, which stays loaded next to whichever game scene is current.
  std::vector<std::string> GameScenes() {
    std::vector<std::string> names;
    for (Scene* scene : engine.scenes().loaded_scenes()) {
      if (!scene->is_boot()) names.push_back(scene->name());
    }
    return names;
  }

  // Declared before engine and so destroyed after it: the recorders hold a pointer to the journal,
  // which must outlive any callback run while the engine shuts down.
  Journal journal;
  Engine engine;
};

TEST_F(SceneTest, LoadAndUnloadTakeAtLeastOneFrame) {
  auto load = engine.scenes().LoadSceneAsync("Login");
  EXPECT_FALSE(load->is_done());
  EXPECT_EQ(engine.scenes().GetSceneByName("Login"), nullptr);
  engine.Tick(kStep);
  ASSERT_TRUE(load->succeeded());
  Scene* login = engine.scenes().GetSceneByName("Login");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(engine.scenes().active_scene(), login);
  EXPECT_EQ(login->root_objects().size(), 1u);

  auto unload = engine.scenes().UnloadSceneAsync("Login");
  EXPECT_FALSE(unload->is_done());
  EXPECT_NE(engine.scenes().GetSceneByName("Login"), nullptr);
  engine.Tick(kStep);
  EXPECT_TRUE(unload->succeeded());
  EXPECT_EQ(engine.scenes().GetSceneByName("Login"), nullptr);
  EXPECT_EQ(engine.scenes().active_scene(), engine.scenes().boot_scene());
  // The load frame already runs Start, Update and LateUpdate. The unload frame adds no second
  // Update, so the old scene goes before components are updated.
  EXPECT_EQ(journal, (Journal{"LoginRoot.Awake", "LoginRoot.OnEnable", "loaded Login",
                              "LoginRoot.Start", "LoginRoot.Update", "LoginRoot.LateUpdate",
                              "LoginRoot.OnDisable", "LoginRoot.OnDestroy", "unloaded Login"}));
}

TEST_F(SceneTest, SecondLoadBeforeFirstCompletesLeavesOneGameScene) {
  auto first = engine.scenes().LoadSceneAsync("Login");
  auto second = engine.scenes().LoadSceneAsync("Home");
  for (int i = 0; i < 4; ++i) {
    engine.Tick(kStep);
    EXPECT_LE(GameScenes().size(), 1u);
  }
  // Only completion is required of the first load; whether it succeeded or was overtaken is left
  // open.
  EXPECT_TRUE(first->is_done());
  EXPECT_TRUE(second->succeeded());
  EXPECT_EQ(GameScenes(), (std::vector<std::string>{"Home"}));
  EXPECT_EQ(engine.scenes().active_scene()->name(), "Home");
  EXPECT_EQ(GameObject::Find("LoginRoot"), nullptr);
  EXPECT_NE(GameObject::Find("PersistentRoot"), nullptr);
}

TEST_F(SceneTest, SceneChangeUnloadsOldBeforeNewWakes) {
  engine.scenes().LoadSceneAsync("Login");
  engine.Tick(kStep);
  journal.clear();
  engine.scenes().LoadSceneAsync("Shop");
  engine.Tick(kStep);
  // Must stop the test here, because begin() + 5 below would run past the end of a shorter
  // journal.
  ASSERT_GE(journal.size(), 5u);
  EXPECT_EQ(Journal(journal.begin(), journal.begin() + 5),
            (Journal{"LoginRoot.OnDisable", "LoginRoot.OnDestroy", "unloaded Login",
                     "ShopRoot.Awake", "ShopRoot.OnEnable"}));
}

TEST_F(SceneTest, BadRequestsFailWithoutTouchingLoadedScenes) {
  LogCapture capture;
  auto boot_unload = engine.scenes().UnloadSceneAsync("Persistent");
  auto unknown = engine.scenes().LoadSceneAsync("Nowhere");
  auto not_loaded = engine.scenes().UnloadSceneAsync("Home");
  for (int i = 0; i < 3; ++i) engine.Tick(kStep);
  for (const auto& op : {boot_unload, unknown, not_loaded}) {
    EXPECT_TRUE(op->is_done());
    EXPECT_FALSE(op->succeeded());
  }
  EXPECT_NE(engine.scenes().GetSceneByName("Persistent"), nullptr);
  // One error for each of the three bad requests; the handles still complete, so a caller waiting
  // on them is not left hanging.
  EXPECT_EQ(capture.Count(LogLevel::kError), 3u);
}

class SceneSwitcher : public Component {};

// The operation handle and the journal pointer live in the coroutine frame across the wait, so the
// journal must outlive the routine.
Routine SwitchScene(Journal* journal) {
  auto op = Engine::Current().scenes().LoadSceneAsync("Home");
  co_await WaitForSceneOperation(op);
  journal->push_back("switched to " + Engine::Current().scenes().active_scene()->name());
}

TEST_F(SceneTest, RoutineWaitsForSceneOperation) {
  GameObject* object = GameObject::Create("Switcher");
  GameObject::DontDestroyOnLoad(object);
  object->AddComponent<SceneSwitcher>()->StartRoutine(SwitchScene(&journal));
  // One Tick is enough for both the load and the resumed routine, so the routine must continue in
  // the same frame in which the operation completes.
  engine.Tick(kStep);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "switched to Home"), journal.end());
  EXPECT_EQ(object->scene(), engine.scenes().boot_scene());
}

// With no scene registered or loaded, a new object still gets a non-null scene, and Find can reach
// it there.
TEST(SceneDefault, ObjectsWithoutAnySceneGoToAnUntitledActiveScene) {
  Engine engine;
  GameObject* object = GameObject::Create("Loose");
  ASSERT_NE(object->scene(), nullptr);
  EXPECT_EQ(engine.scenes().active_scene(), object->scene());
  EXPECT_EQ(GameObject::Find("Loose"), object);
}

}  // namespace
}  // namespace engine
