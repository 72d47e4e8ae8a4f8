/*
 * Checks how long the things a bundle hands out stay usable, using small pattern bundles built in
 * memory. The fixture owns the engine, and tests move time on by calling its Tick, because an
 * asynchronous sprite load is answered in a later frame and not inside the call. Between load and
 * unload the tests hold sprites, requests or a renderer, then look at what became of them, of the
 * static list of loaded bundles and of the log.
 */
#include "engine/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/renderer.h"
#include "tests/engine/assets/asset_test_util.h"

namespace engine {
namespace {

// Exactly 0.03125 in binary floating point, so adding up ticks brings in no rounding.
constexpr float kDt = 1.0f / 32.0f;

class AssetBundleTest : public ::testing::Test {
 protected:
  std::shared_ptr<AssetBundle> Load(int sprites = 2) {
    auto bundle = AssetBundle::LoadFromMemory(testing_assets::SmallBundle("item", "15", sprites));
    EXPECT_TRUE(bundle);
    return bundle;
  }

  Engine engine_;
};

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysTheSpritesMadeFromIt) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "unload with objects" : "unload keeping objects");
    auto bundle = Load();
    auto sprite = bundle->LoadSprite("a0");
    ASSERT_TRUE(sprite);
    GameObject* object = GameObject::Create("shown");
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(sprite);
    ASSERT_TRUE(renderer->has_drawable_sprite());

    bundle->Unload(destroy);

    EXPECT_TRUE(bundle->is_unloaded());
    // Destroyed is a state of the sprite and not a freed pointer: the test's shared_ptr keeps the
    // object readable in both passes, while its texture becomes null only when destroy is true.
    EXPECT_EQ(sprite->is_destroyed(), destroy);
    EXPECT_EQ(sprite->texture() == nullptr, destroy);
    EXPECT_EQ(renderer->has_drawable_sprite(), !destroy);
    if (!destroy) {
      // "a0" is drawn with seed 0, so this texel is (10, 10, 0, 255) and the pixels must have
      // outlived the bundle.
      EXPECT_EQ(sprite->texture()->GetPixel32(1, 1), testing_assets::PatternTexel(1, 1, 0));
    }
    // Nothing more comes out of an unloaded bundle, and a second unload is harmless.
    EXPECT_EQ(bundle->LoadSprite("a1"), nullptr);
    EXPECT_FALSE(bundle->Contains("a0"));
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_EQ(bundle->byte_size(), 0u);
    bundle->Unload(true);
    engine_.Tick(kDt);  // a frame with the renderer on screen does not trip over it
  }
}

TEST_F(AssetBundleTest, UnloadWithObjectsDestroysEverySpriteHandedOut) {
  auto bundle = Load(3);
  auto a0 = bundle->LoadSprite("a0");
  auto a1 = bundle->LoadSprite("a1");
  // The returned shared_ptr is a temporary that dies at the end of this statement, so Unload(true)
  // below also has to cope with a sprite that is already gone.
  std::weak_ptr<Sprite> dropped = bundle->LoadSprite("a2");
  EXPECT_TRUE(dropped.expired()) << "the bundle does not keep sprites alive";
  bundle->Unload(true);
  EXPECT_TRUE(a0->is_destroyed());
  EXPECT_TRUE(a1->is_destroyed());
}

TEST_F(AssetBundleTest, LoadedBundlesAreListedUntilUnloaded) {
  // The list is static and outlives a single test, so it is emptied first to make the exact
  // comparisons below hold.
  AssetBundle::UnloadAllAssetBundles(false);
  auto first = Load();
  auto second = Load();
  auto kept = first->LoadSprite("a0");
  auto lost = second->LoadSprite("a0");
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(),
            (std::vector<std::shared_ptr<AssetBundle>>{first, second}));
  // Leaves the list here, which is why UnloadAllAssetBundles(true) further down no longer reaches
  // the sprite in lost.
  second->Unload(false);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(),
            (std::vector<std::shared_ptr<AssetBundle>>{first}));
  { auto gone = Load(); }
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "freed bundles drop out";
  AssetBundle::UnloadAllAssetBundles(true);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  EXPECT_TRUE(kept->is_destroyed());
  EXPECT_FALSE(lost->is_destroyed()) << "released earlier, keeping its objects";
}

TEST_F(AssetBundleTest, AsyncLoadCompletesInTheNextFrame) {
  auto bundle = Load();
  SpriteLoadRequest request = bundle->LoadSpriteAsync("a1");
  EXPECT_FALSE(request.is_done());
  EXPECT_EQ(request.sprite(), nullptr);
  engine_.Tick(kDt);
  ASSERT_TRUE(request.is_done());
  ASSERT_TRUE(request.sprite());
  // Both ways of loading share the live sprite that the request still holds, hence the same
  // pointer.
  EXPECT_EQ(request.sprite(), bundle->LoadSprite("a1"));

  // A name the bundle lacks must still complete, with a null sprite, or a routine awaiting it
  // would never resume.
  SpriteLoadRequest missing = bundle->LoadSpriteAsync("nope");
  engine_.Tick(kDt);
  EXPECT_TRUE(missing.is_done());
  EXPECT_EQ(missing.sprite(), nullptr);
}

TEST_F(AssetBundleTest, AsyncLoadAfterUnloadYieldsNothing) {
  auto bundle = Load();
  SpriteLoadRequest request = bundle->LoadSpriteAsync("a0");
  bundle->Unload(false);
  engine_.Tick(kDt);
  EXPECT_TRUE(request.is_done());
  EXPECT_EQ(request.sprite(), nullptr);
}

TEST_F(AssetBundleTest, RefusedSpritesAreLoggedWithoutTheAccessToken) {
  BundleLimits small;
  // The sprites are 4x4, so a width limit of 2 refuses them. The bundle itself still loads,
  // because the limit takes effect in LoadSprite.
  small.image.max_width = 2;
  auto bundle = AssetBundle::LoadFromMemory(testing_assets::SmallBundle("item", "15"), small);
  ASSERT_TRUE(bundle);
  bundle->SetName("http://cdn.test/15-item?access_token=SECRET7&v=1");
  LogCapture log;
  EXPECT_EQ(bundle->LoadSprite("a0"), nullptr);
  ASSERT_TRUE(log.Contains(LogLevel::kWarning, "too large"));
  EXPECT_TRUE(log.Contains("15-item?access_token=&v=1"));
  EXPECT_FALSE(log.Contains("SECRET7"));
}

struct AwaitLog {
  std::vector<uint64_t> frames;
  std::shared_ptr<Sprite> sprite;
};

// The bundle is taken by value so that the suspended coroutine owns a reference to it. The log is
// a plain pointer and must outlive the routine.
Routine AwaitSprite(std::shared_ptr<AssetBundle> bundle, AwaitLog* log) {
  log->frames.push_back(Engine::Current().time().frame_count());
  SpriteLoadRequest request = bundle->LoadSpriteAsync("a0");
  co_await request;
  log->frames.push_back(Engine::Current().time().frame_count());
  log->sprite = request.sprite();
}

TEST_F(AssetBundleTest, RoutineAwaitsTheLoadForOneFrame) {
  auto bundle = Load();
  engine_.Tick(kDt);
  AwaitLog log;
  engine_.StartRoutine(AwaitSprite(bundle, &log));
  // StartRoutine runs the body up to its first co_await at once, so one frame number is there
  // before the next Tick.
  ASSERT_EQ(log.frames.size(), 1u);
  engine_.Tick(kDt);
  ASSERT_EQ(log.frames.size(), 2u);
  EXPECT_EQ(log.frames[1], log.frames[0] + 1);
  ASSERT_TRUE(log.sprite);
  EXPECT_EQ(log.sprite->name(), "a0");
}

}  // namespace
}  // namespace engine
