/*
 * Checks how one alpha value is found and changed on canvas groups, images and sprites, through
 * tweens, through animator curves and through resolvers looked up by object. The resolvers live in
 * a registry outside the fixture, so each test starts by clearing it and adding the standard ones,
 * and clears it again at the end.
 */
#include "engine/anim/bindings/alpha_bindings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 32.0f;

class AlphaBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before adding, so resolvers registered elsewhere can't answer first or be counted.
    ClearAlphaResolvers();
    AddStandardAlphaResolvers();
  }
  void TearDown() override { ClearAlphaResolvers(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
  }

  Engine engine_;
};

TEST_F(AlphaBindingsTest, FadesEachKindOfGraphic) {
  GameObject* panel = GameObject::Create("panel");
  auto* group = panel->AddComponent<CanvasGroup>();
  GameObject* icon = GameObject::Create("icon");
  auto* image = icon->AddComponent<Image>();
  GameObject* box = GameObject::Create("box");
  auto* sprite = box->AddComponent<SpriteRenderer>();
  // Distinct color channels, so a fade that touched more than alpha would show.
  sprite->SetColor({1, 0.5f, 0.25f, 1});

  Fade(*group, 0, 4 * kFrame).SetEase(Ease::kLinear);
  Fade(*image, 0.5f, 4 * kFrame).SetEase(Ease::kLinear);
  Fade(*sprite, 0, 4 * kFrame).SetEase(Ease::kLinear);
  // Halfway through 4 linear frames: the image goes from 1 to 0.5 and so stands at 0.75, while the
  // others go from 1 to 0 and stand at 0.5.
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
  EXPECT_FLOAT_EQ(image->color().a, 0.75f);
  EXPECT_FLOAT_EQ(sprite->color().a, 0.5f);
  EXPECT_FLOAT_EQ(sprite->color().g, 0.5f) << "only alpha changes";
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  EXPECT_FLOAT_EQ(image->color().a, 0.5f);
}

TEST_F(AlphaBindingsTest, ObjectsResolveToTheirFadingGroupFirst) {
  GameObject* window = GameObject::Create("window");
  auto* image = window->AddComponent<Image>();
  auto* group = window->AddComponent<CanvasGroup>();
  // The group is chosen even though the image was added first, and the image keeps its own alpha
  // of 1.
  StandardAlphaOf(*window).Set(0.25f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(image->color().a, 1);

  GameObject* bare = GameObject::Create("bare");
  // An object without a graphic gives an empty target that tests false.
  EXPECT_FALSE(StandardAlphaOf(*bare));
}

TEST_F(AlphaBindingsTest, WindowControllerFadesTheGroup) {
  AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
  GameObject* window = GameObject::Create("window");
  // Kept inactive while it is put together, so activation happens once with the group and the
  // controller both in place. Alpha is 0 straight after it, before a frame has run.
  window->SetActive(false);
  auto* group = window->AddComponent<CanvasGroup>();
  auto* animator = window->AddComponent<Animator>();
  ASSERT_TRUE(animator->SetController("Animators/Window"));
  window->SetActive(true);
  EXPECT_FLOAT_EQ(group->alpha(), 0);
  animator->SetTrigger("Opened");
  Frames(10);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
}

TEST_F(AlphaBindingsTest, FadeOfADestroyedGraphicStops) {
  GameObject* icon = GameObject::Create("icon");
  auto* image = icon->AddComponent<Image>();
  Tween t = Fade(*image, 0, 8 * kFrame);
  Frames(1);
  // Destroying the component must end the tween at once. The frames that follow run past its 8
  // frame length, so a tween still holding the image would write to it.
  GameObject::Destroy(image);
  EXPECT_FALSE(t.is_active());
  Frames(10);
}

TEST_F(AlphaBindingsTest, InstallingTwiceLeavesOneResolver) {
  AddStandardAlphaResolvers();  // the game's start-up may run again after a log-out
  int calls = 0;
  // Only the address of this variable matters: it is the key under which the resolver is
  // registered. Being static, both passes of the loop use the same address.
  static const char kKey = 0;
  for (int i = 0; i < 2; ++i) {
    AddAlphaResolver(
        [&calls](GameObject&) {
          ++calls;
          return AlphaTarget{};
        },
        &kKey);
  }
  GameObject* bare = GameObject::Create("bare");
  EXPECT_FALSE(ResolveAlphaTarget(*bare));
  // Two registrations under one key, but a single call for one lookup.
  EXPECT_EQ(calls, 1);
  GameObject* icon = GameObject::Create("icon");
  icon->AddComponent<Image>();
  EXPECT_TRUE(ResolveAlphaTarget(*icon));
}

}  // namespace
}  // namespace engine
