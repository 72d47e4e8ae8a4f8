/*
 * Tests loading assets by path through the static Resources calls, which act on the newest
 * ResourceLibrary still alive. The base fixture writes pictures, a text and bundles into two
 * temporary folders and mounts both on its own library, so a test can load through Resources and
 * check or change the same library directly. Loaded objects are shared with later loads until a
 * release finds no other holder, while registered objects stay until they are cleared. The frame
 * tests add an Engine, because an asynchronous release is carried out by a later Tick.
 */
#include "engine/assets/resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "tests/engine/assets/asset_test_util.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_assets::PatternPng;
using testing_assets::PatternTexel;

// Plain writes: the fixture's files need no flush to disk.
void WriteText(const fs::path& path, std::string_view text) {
  // An ofstream does not create missing folders, so they must exist before the file is opened;
  // folders already there are left as they are.
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // test loads it.
  std::ofstream(path, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

// The view is built with an explicit length, so zero bytes inside a picture or bundle do not cut
// the file short.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  WriteText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WriteBundle(const BundleWriter& writer, const fs::path& path) {
  WriteBytes(path, writer.Write());
}

// The shipped folder and a generated one, as the client mounts them.
class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    shipped_ = temp_.path() / "assets";
    generated_ = temp_.path() / "generated";
    WriteBytes(shipped_ / "Sprites" / "Trophy" / "trophy-1.png", PatternPng(5, 3, 1));
    // The decoder goes by the bytes, so PNG bytes serve under the JPEG name too.
    WriteBytes(shipped_ / "Sprites" / "SnapshotBackground.jpg", PatternPng(4, 4, 2));
    WriteText(shipped_ / "Text" / "testAvatar.json", "{\"Skin\":41}");
    WriteBytes(shipped_ / "Texture" / "Shadow.png", PatternPng(2, 2, 3));

    // Sprite 9001 gets a pivot of its own and 9002 is added without one, which lets the atlas test
    // check that a stored pivot survives the round trip.
    BundleWriter atlas("atlas", "41_item");
    atlas.AddSprite("9001", PatternPng(4, 4, 4), {0.5f, 0.0f});
    atlas.AddSprite("9002", PatternPng(6, 2, 5));
    WriteBundle(atlas, generated_ / "Sprites" / "Items" / "41_item.atlas");
    // The pivot and the 300 pixels per unit differ from the (0.5, 0.5) and 100 that plain picture
    // files load with, so a test can tell that these values came out of the bundle.
    BundleWriter single("sprite", "1313/5001");
    single.AddSprite("5001", PatternPng(3, 3, 6), {0.0f, 1.0f}, 300.0f);
    WriteBundle(single, generated_ / "Sprites" / "Items" / "1313" / "5001.sprite");
    // The shipped copy wins over a generated one of the same path.
    WriteBytes(generated_ / "Sprites" / "Trophy" / "trophy-1.png", PatternPng(9, 9, 7));

    // With the folders mounted in this order, trophy-1 loads as the shipped 5x3 picture and not as
    // the generated 9x9 one.
    library_.Mount(shipped_);
    library_.Mount(generated_);
  }

  // Members are destroyed in reverse order, so the library goes before the folder its files live
  // in.
  testing_assets::TempFolder temp_;
  fs::path shipped_;
  fs::path generated_;
  // Constructing it makes it the current library, which is how the static Resources calls in the
  // tests reach the two folders.
  ResourceLibrary library_;
};

TEST_F(ResourcesTest, LoadsByPathFromEveryMountedFolder) {
  struct Case {
    const char* path;
    int width, height;
    Vector2 pivot;
    float ppu;
    uint8_t seed;
  };
  // Width, height and seed tie a row to one PatternPng call in the fixture. The trophy rows expect
  // 5, 3 and seed 1; had the generated copy been picked, they would see 9, 9 and seed 7.
  const Case cases[] = {
      {"Sprites/Trophy/trophy-1", 5, 3, {0.5f, 0.5f}, 100.0f, 1},
      {"Sprites/SnapshotBackground", 4, 4, {0.5f, 0.5f}, 100.0f, 2},
      {"Sprites/Items/1313/5001", 3, 3, {0.0f, 1.0f}, 300.0f, 6},
      {"sprites/trophy/Trophy-1", 5, 3, {0.5f, 0.5f}, 100.0f, 1},  // case differs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto sprite = Resources::Load<Sprite>(c.path);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), Rect(0, 0, float(c.width), float(c.height)));
    EXPECT_EQ(sprite->pivot(), c.pivot);
    EXPECT_EQ(sprite->pixels_per_unit(), c.ppu);
    // Texel (1, 2) lies inside the smallest of these pictures: with a height of 3, row 2 is the
    // last one. A shorter picture in the table would need another texel.
    EXPECT_EQ(sprite->texture()->GetPixel32(1, 2), PatternTexel(1, 2, c.seed));
  }

  auto texture = Resources::Load<Texture2D>("Texture/Shadow");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(texture->GetPixel32(1, 0), PatternTexel(1, 0, 3));

  auto text = Resources::Load<TextAsset>("Text/testAvatar");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "{\"Skin\":41}");
}

TEST_F(ResourcesTest, MissingOrUnsafePathsGiveNothing) {
  // A real picture lies beside the mounted folders, exactly where "../outside" and
  // "Sprites/../../outside" lead from the shipped one. A null result therefore shows that the path
  // was refused, not merely that no file was there.
  WriteBytes(temp_.path() / "outside.png", PatternPng(2, 2));
  LogCapture log;
  // The list mixes a near miss, a folder, an atlas asked for as a sprite, paths that climb out,
  // and odd spellings of trophy-1. The plain spelling of that path does load, so it is the leading
  // slash, double slash, backslash or dot that makes the load fail.
  for (const char* path :
       {"Sprites/Trophy/trophy-15", "Sprites/Trophy", "Sprites/Items/41_item", "../outside",
        "Sprites/../../outside", "/Sprites/Trophy/trophy-1", "Sprites//Trophy/trophy-1",
        "Sprites\\Trophy\\trophy-1", "Sprites/./Trophy/trophy-1", ""}) {
    EXPECT_EQ(Resources::Load<Sprite>(path), nullptr) << path;
  }
  EXPECT_EQ(Resources::Load<SpriteAtlas>("Sprites/Trophy/trophy-1"), nullptr) << "wrong kind";
  EXPECT_EQ(Resources::Load<TextAsset>("Text/nothing"), nullptr);
  EXPECT_TRUE(log.entries().empty()) << "a missing resource is no error";
}

TEST_F(ResourcesTest, AtlasesHandOutPicturesByName) {
  auto atlas = Resources::Load<SpriteAtlas>("Sprites/Items/41_item");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->name(), "41_item");
  EXPECT_EQ(atlas->GetSpriteNames(), (std::vector<std::string>{"9001", "9002"}));
  auto sprite = atlas->GetSprite("9001");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->name(), "9001");
  EXPECT_EQ(sprite->pivot(), Vector2(0.5f, 0.0f));
  // Picture 9001 is 4x4 with seed 4, so (3, 3) is the corner texel farthest from the origin.
  EXPECT_EQ(sprite->texture()->GetPixel32(3, 3), PatternTexel(3, 3, 4));
  EXPECT_EQ(atlas->GetSprite("9003"), nullptr);
  EXPECT_EQ(Resources::Load<SpriteAtlas>("Sprites/Items/41_item"), atlas) << "loaded once";
}

TEST_F(ResourcesTest, KeptUntilNobodyElseHoldsThem) {
  auto held = Resources::Load<Sprite>("Sprites/Trophy/trophy-1");
  // The returned shared_ptr is a temporary that dies with this statement, so from here on the
  // library is the only owner. The weak_ptr watches the object without keeping it alive.
  std::weak_ptr<Sprite> dropped = Resources::Load<Sprite>("Sprites/SnapshotBackground");
  std::weak_ptr<SpriteAtlas> atlas = Resources::Load<SpriteAtlas>("Sprites/Items/41_item");
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), held);
  EXPECT_FALSE(dropped.expired()) << "kept for the next load";
  // The trophy, the background and the atlas make three; loading the trophy a second time adds no
  // entry.
  EXPECT_EQ(library_.kept_count(), 3u);

  // The background and the atlas have no owner outside the library and go. The trophy is still
  // held by the test, which leaves a kept count of 1.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);
  EXPECT_TRUE(dropped.expired());
  EXPECT_TRUE(atlas.expired());
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), held);
  EXPECT_EQ(library_.kept_count(), 1u);
}

TEST_F(ResourcesTest, RegisteredAssetsComeFirstAndStay) {
  auto made = Sprite::Create(testing_assets::PatternTexture(2, 2, 9));
  // The path is that of a shipped file on purpose, so the load below has to choose between the
  // two.
  ASSERT_TRUE(library_.RegisterSprite("Sprites/Trophy/trophy-1", made));
  EXPECT_FALSE(library_.RegisterSprite("../x", made));
  auto atlas = std::make_shared<SpriteAtlas>("8343_item");
  atlas->Add("1", made);
  ASSERT_TRUE(library_.RegisterAtlas("Sprites/Items/8343_item", atlas));

  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), made);
  EXPECT_EQ(Resources::Load<SpriteAtlas>("Sprites/Items/8343_item")->GetSprite("1"), made);
  std::weak_ptr<SpriteAtlas> weak = atlas;
  // The library now holds the last strong reference to the atlas. A loaded atlas would be released
  // in this state; a registered one must not be.
  atlas.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(weak.expired());

  library_.ClearRegistered();
  EXPECT_NE(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), made) << "the file again";
}

TEST_F(ResourcesTest, OversizedPicturesAreRefusedByTheLibraryLimits) {
  BundleLimits small;
  small.image.max_width = 8;
  small.image.max_height = 8;
  small.image.max_pixels = 64;
  // Limits are set before the first load in this test, so no picture has been accepted under other
  // limits.
  library_.SetLimits(small);
  // The bytes are those of a 4x4 picture altered to claim 60000 by 60000, so the refusal must come
  // from the claimed size.
  WriteBytes(shipped_ / "Sprites" / "Huge.png",
             testing_assets::PngClaimingSize(PatternPng(4, 4), 60000, 60000));
  // A 9x2 picture has only 18 pixels, far below the 64 allowed, so it is the width limit of 8 that
  // refuses it.
  WriteBytes(shipped_ / "Sprites" / "Wide.png", PatternPng(9, 2));
  // The same 9x2 picture wrapped in a bundle shows that the limits also hold for pictures inside
  // bundles.
  BundleWriter wide("sprite", "Wide");
  wide.AddSprite("WideSprite", PatternPng(9, 2));
  WriteBundle(wide, shipped_ / "Sprites" / "WideSprite.sprite");
  for (const char* path : {"Sprites/Huge", "Sprites/Wide", "Sprites/WideSprite"}) {
    EXPECT_EQ(Resources::Load<Sprite>(path), nullptr) << path;
    EXPECT_EQ(Resources::Load<Texture2D>(path), nullptr) << path;
  }
  EXPECT_TRUE(Resources::Load<Sprite>("Sprites/Trophy/trophy-1")) << "5x3 fits";
  EXPECT_EQ(library_.kept_count(), 1u) << "refusals are not kept";
}

// A plain type declared only in this test, to show that registration is not tied to the engine's
// own asset kinds.
struct SceneData {
  int value = 0;
};

TEST_F(ResourcesTest, AnyKindCanBeRegisteredUnderAPath) {
  int built = 0;
  // The prefab builds nothing and only counts its calls, so calling what Load returned proves that
  // it is this very object.
  auto clouds = std::make_shared<Prefab>([&built](Transform*) -> GameObject* {
    ++built;
    return nullptr;
  });
  auto sprite = Sprite::Create(testing_assets::PatternTexture(2, 2, 9));
  auto text = std::make_shared<TextAsset>(TextAsset{"testAvatar", "{\"Skin\":422}"});
  // Three kinds share one path here. The type is part of the lookup, so a later registration of
  // another kind does not replace an earlier one.
  ASSERT_TRUE(Resources::Register<Prefab>("Prefabs/Clouds", clouds));
  ASSERT_TRUE(Resources::Register<Sprite>("Prefabs/Clouds", sprite));
  ASSERT_TRUE(Resources::Register<SceneData>("Prefabs/Clouds", std::make_shared<SceneData>(7)));
  ASSERT_TRUE(Resources::Register<TextAsset>("Text/testAvatar", text));

  auto found = Resources::Load<Prefab>("Prefabs/Clouds");
  ASSERT_TRUE(found);
  (*found)(nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Resources::Load<Sprite>("Prefabs/Clouds"), sprite) << "one path, several kinds";
  EXPECT_EQ(Resources::Load<SceneData>("Prefabs/Clouds")->value, 7);
  EXPECT_EQ(Resources::Load<TextAsset>("Text/testAvatar"), text) << "ahead of the shipped file";

  struct Refused {
    const char* name;
    bool registered;
  };
  // All three Register calls run while this array is initialised, before the loop checks their
  // results.
  const Refused refused[] = {
      {"unsafe path", Resources::Register<Prefab>("../Prefabs/Clouds", clouds)},
      {"empty path", Resources::Register<Prefab>("", clouds)},
      {"no object", Resources::Register<Prefab>("Prefabs/Shelf", nullptr)},
  };
  for (const Refused& r : refused) EXPECT_FALSE(r.registered) << r.name;
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Shelf"), nullptr);
  // Only the case of one letter differs from the registered path. File lookup ignores such a
  // difference, as the path test shows, but registered lookup does not.
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/clouds"), nullptr) << "registered names are exact";
  EXPECT_EQ(Resources::Load<SceneData>("Sprites/Trophy/trophy-1"), nullptr) << "no file kind";

  std::weak_ptr<Prefab> weak = clouds;
  clouds.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(weak.expired()) << "registered objects stay";

  // Nothing on disk backs the prefab, so it is gone afterwards. The text falls back to the shipped
  // file, which is why Skin reads 41 again and not 422.
  library_.ClearRegistered();
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Clouds"), nullptr);
  EXPECT_EQ(Resources::Load<TextAsset>("Text/testAvatar")->text, "{\"Skin\":41}");
}

TEST_F(ResourcesTest, TheNewestLibraryIsCurrent) {
  EXPECT_EQ(&ResourceLibrary::Current(), &library_);
  {
    // This library has no folders mounted, so the null load below shows that a miss is not passed
    // on to the older library. When the block ends, the fixture's library becomes current again.
    ResourceLibrary empty;
    EXPECT_EQ(&ResourceLibrary::Current(), &empty);
    EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), nullptr);
  }
  EXPECT_EQ(&ResourceLibrary::Current(), &library_);
  EXPECT_TRUE(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"));
}

TEST_F(ResourcesTest, AFileAddedLaterIsFound) {
  // The miss comes first on purpose: if failed lookups were remembered, the load after the write
  // would still give null.
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-2"), nullptr);
  WriteBytes(generated_ / "Sprites" / "Trophy" / "trophy-2.png", PatternPng(2, 2));
  EXPECT_TRUE(Resources::Load<Sprite>("Sprites/Trophy/trophy-2"));
}

class ResourcesInFramesTest : public ResourcesTest {
 protected:
  // A power of two is exact in binary floating point, so adding up steps brings no rounding drift.
  static constexpr float kDt = 1.0f / 32.0f;
  Engine engine_;
};

// Lives outside the routine, so the test can read it while the routine is suspended and after it
// has ended.
struct ReleaseLog {
  std::vector<uint64_t> frames;
  size_t released = 0;
};

// Notes the frame count before and after the wait. The routine keeps only the pointer across its
// suspension, so the log must outlive it.
Routine AwaitRelease(ReleaseLog* log) {
  log->frames.push_back(Engine::Current().time().frame_count());
  auto release = Resources::UnloadUnusedAssetsAsync();
  co_await release;
  log->frames.push_back(Engine::Current().time().frame_count());
  // The count is read only after the wait, since the release has not run before that.
  log->released = release.released();
}

TEST_F(ResourcesInFramesTest, ReleaseCompletesInTheNextFrame) {
  engine_.Tick(kDt);
  {
    std::weak_ptr<Sprite> dropped = Resources::Load<Sprite>("Sprites/SnapshotBackground");
    auto release = Resources::UnloadUnusedAssetsAsync();
    EXPECT_FALSE(release.is_done());
    EXPECT_EQ(library_.kept_count(), 1u) << "nothing goes within the frame";
    engine_.Tick(kDt);
    EXPECT_TRUE(release.is_done());
    EXPECT_EQ(release.released(), 1u);
    EXPECT_TRUE(dropped.expired());
  }
  {
    // Asked for and not waited on: it still happens.
    std::weak_ptr<Sprite> dropped = Resources::Load<Sprite>("Sprites/SnapshotBackground");
    (void)Resources::UnloadUnusedAssetsAsync();
    engine_.Tick(kDt);
    EXPECT_TRUE(dropped.expired());
  }

  auto held = Resources::Load<Sprite>("Sprites/Trophy/trophy-1");
  // The result is dropped at once, so the text is the one object the release may take; the sprite
  // above is still held.
  Resources::Load<TextAsset>("Text/testAvatar");
  ReleaseLog log;
  // The routine runs up to its co_await inside this call, which is why one frame number is already
  // logged before the next Tick.
  engine_.StartRoutine(AwaitRelease(&log));
  ASSERT_EQ(log.frames.size(), 1u) << "the routine waits";
  engine_.Tick(kDt);
  ASSERT_EQ(log.frames.size(), 2u);
  EXPECT_EQ(log.frames[1], log.frames[0] + 1);
  EXPECT_EQ(log.released, 1u) << "the text went, the held sprite stays";
  EXPECT_EQ(Resources::Load<Sprite>("Sprites/Trophy/trophy-1"), held);
}

TEST_F(ResourcesInFramesTest, ReleaseOfALibraryGoneMeanwhileEndsEmpty) {
  // Declared outside the block so that the operation outlives the library it was requested from.
  UnloadUnusedAssetsOperation release;
  {
    // As the newest library it receives both the load and the release request, and it is destroyed
    // before a frame can carry the release out. The operation must still finish, with a count of
    // 0, or a routine waiting on it would hang.
    ResourceLibrary other({shipped_});
    std::weak_ptr<Sprite> sprite = Resources::Load<Sprite>("Sprites/Trophy/trophy-1");
    release = Resources::UnloadUnusedAssetsAsync();
  }
  engine_.Tick(kDt);
  EXPECT_TRUE(release.is_done());
  EXPECT_EQ(release.released(), 0u);
}

}  // namespace
}  // namespace engine
