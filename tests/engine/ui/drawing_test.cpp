/*
 * Checks what the UI turns into draw items and pointer hits: images, text, masks, sorted canvases,
 * fades, immediate labels and particles. The drawing tests build objects in a UiWorld, move it on
 * with Tick, let BuildDrawList fill a DrawList and compare the quads of the pass named "UI".
 * Expected positions are pixels with y up, around a screen centre of (640, 360), and a frame lasts
 * 1/32 s. Immediate labels need care with the order, because a tick discards the pending ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/particle_emitter.h"
#include "tests/engine/ui/ui_world.h"

namespace engine {
namespace {

using testing::UiWorld;

// GoogleTest builds a new fixture for each test, so objects made in world_ do not carry over.
// ImmediateGui is reached through static functions and not through world_, which is why a pass
// added there needs its own cleanup.
class UiDrawingTest : public ::testing::Test {
 protected:
  // The items of the UI pass of this frame's list.
  std::vector<DrawItem> UiItems() {
    // The tick comes before the build so that the list shows the state after a whole frame. It
    // also moves fades and other clocks on by that frame.
    world_.Tick();
    DrawList list;
    world_.graphics().BuildDrawList(list);
    for (const DrawPass& pass : list.passes()) {
      if (pass.name == "UI") return pass.items;
    }
    // A list without a UI pass and a UI pass without items both come back empty.
    return {};
  }
  Image* MakeImage(std::string_view name, Vector2 position, Vector2 size,
                   Transform* parent = nullptr) {
    // Without a parent, position is an offset from the screen centre: {0, 0} with size 200x100
    // puts the lower-left corner at (640 - 100, 360 - 50) = (540, 310).
    RectTransform* rt = world_.Rect(name, position, size, parent);
    return rt->game_object().AddComponent<Image>();
  }
  static void ExpectQuad(const DrawItem& item, Rect pixels, const char* what) {
    // The transform stretches a unit quad: tx and ty are its lower-left corner, a and d its width
    // and height. b and c are 0 as long as nothing is rotated or skewed.
    EXPECT_NEAR(item.transform.tx, pixels.x, 0.01f) << what;
    EXPECT_NEAR(item.transform.ty, pixels.y, 0.01f) << what;
    EXPECT_NEAR(item.transform.a, pixels.width, 0.01f) << what;
    EXPECT_NEAR(item.transform.d, pixels.height, 0.01f) << what;
    EXPECT_NEAR(item.transform.b, 0, 0.01f) << what;
    EXPECT_NEAR(item.transform.c, 0, 0.01f) << what;
  }

  UiWorld world_;
};

TEST_F(UiDrawingTest, ImagesDrawInHierarchyOrderWithGroupAlphaAndFill) {
  Image* back = MakeImage("Back", {0, 0}, {200, 100});
  back->SetColor(Color::Red());
  // The group on Back reaches its child Bar too, which is why both items are expected at alpha
  // 0.5.
  auto* group = back->game_object().AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  Image* bar = MakeImage("Bar", {0, 0}, {200, 20}, &back->transform());
  bar->SetType(Image::Type::kFilled);
  bar->SetFillAmount(0.25f);
  bar->SetFillOrigin(Image::kFillOriginEnd);
  // An inactive object and a disabled component are separate switches. Either one must keep its
  // image out, leaving two items from four images.
  Image* hidden = MakeImage("Hidden", {0, 0}, {10, 10});
  hidden->game_object().SetActive(false);
  Image* disabled = MakeImage("Disabled", {0, 0}, {10, 10});
  disabled->SetEnabled(false);

  std::vector<DrawItem> items = UiItems();
  ASSERT_EQ(items.size(), 2u);
  ExpectQuad(items[0], {540, 310, 200, 100}, "back");
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(items[0].color.r, 1.0f);
  // Bar is centred in Back, so its full rect starts at x 540, y 360 - 10 = 350. A quarter of 200
  // is 50 wide, and filling from the end moves it to 540 + 200 - 50 = 690.
  ExpectQuad(items[1], {540 + 150, 350, 50, 20}, "bar filled from the right");
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
}

TEST_F(UiDrawingTest, SpritesPreserveAspectAndADestroyedOneDrawsNothing) {
  auto texture = Texture2D::Create(40, 20);
  auto sprite = Sprite::Create(texture);
  Image* image = MakeImage("Pic", {0, 0}, {100, 100});
  image->SetSprite(sprite);
  image->SetPreserveAspect(true);
  std::vector<DrawItem> items = UiItems();
  ASSERT_EQ(items.size(), 1u);
  // The 40x20 texture has aspect 2, so it fills the 100 across and is 50 high. The spare 50 is
  // split above and below: y = 310 + 25 = 335.
  ExpectQuad(items[0], {590, 335, 100, 50}, "aspect kept, centred");
  EXPECT_EQ(items[0].texture, texture);
  EXPECT_EQ(items[0].source, (Rect{0, 0, 40, 20}));
  // An image that never had a sprite draws a plain quad, as Back does in the test above. One whose
  // sprite was destroyed must not fall back to that.
  sprite->Destroy();
  EXPECT_TRUE(UiItems().empty());
}

TEST_F(UiDrawingTest, SlicedKeepsTheEdgesAndTiledRepeatsFromTheCorner) {
  auto texture = Texture2D::Create(30, 30);
  auto sprite = Sprite::Create(texture);
  Image* sliced = MakeImage("Sliced", {0, 0}, {200, 100});
  sliced->SetSprite(sprite);
  sliced->SetType(Image::Type::kSliced);
  sliced->SetSliceBorder({10, 5, 10, 5});
  std::vector<DrawItem> items = UiItems();
  // The nine quads run row by row from the lower left, so 4 is the middle and 8 the upper right.
  // Borders keep their size and the middle takes the rest: 200 - 20 = 180 by 100 - 10 = 90, from a
  // source of 30 - 20 = 10 by 30 - 10 = 20.
  ASSERT_EQ(items.size(), 9u);
  ExpectQuad(items[0], {540, 310, 10, 5}, "lower-left corner");
  EXPECT_EQ(items[0].source, (Rect{0, 0, 10, 5}));
  ExpectQuad(items[4], {550, 315, 180, 90}, "middle");
  EXPECT_EQ(items[4].source, (Rect{10, 5, 10, 20}));
  ExpectQuad(items[8], {730, 405, 10, 5}, "upper-right corner");

  sliced->SetType(Image::Type::kTiled);
  // Resizing about the centre moves the corner to (640 - 35, 360 - 20) = (605, 340), where the
  // tiling starts. The slice border is still set, yet each full tile is the whole 30x30 sprite.
  sliced->rect_transform()->SetSizeDelta({70, 40});
  items = UiItems();
  ASSERT_EQ(items.size(), 6u);  // 3 across (30, 30, 10) by 2 up (30, 10)
  // The third tile has 70 - 60 = 10 pixels left. Its source is cut to 10 as well, so the texture
  // is cropped and not squeezed.
  ExpectQuad(items[2], {605 + 60, 340, 10, 30}, "cut on the right");
  EXPECT_EQ(items[2].source, (Rect{0, 0, 10, 30}));
  ExpectQuad(items[5], {605 + 60, 370, 10, 10}, "cut corner");
}

TEST_F(UiDrawingTest, MasksClipDrawingAndThePointer) {
  Image* mask_image = MakeImage("Mask", {0, 0}, {100, 100});
  mask_image->game_object().AddComponent<RectMask>();
  // Moved up by 50, Inner spans y 360 to 460 while the mask spans 310 to 410. Just the overlap
  // from 360 to 410 may show or be hit.
  Image* inner = MakeImage("Inner", {0, 50}, {100, 100}, &mask_image->transform());
  (void)inner;
  std::vector<DrawItem> items = UiItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[1].clip_enabled);
  EXPECT_EQ(items[1].clip, (RectInt{590, 310, 100, 100}));
  // The part of the inner image outside the mask does not take the pointer.
  PointerEventData data;
  std::vector<RaycastResult> hits;
  data.position = {640, 440};
  world_.events().RaycastAll(data, hits);
  EXPECT_TRUE(hits.empty());
  data.position = {640, 400};
  world_.events().RaycastAll(data, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &inner->game_object());  // drawn later: in front
}

TEST_F(UiDrawingTest, CanvasesDrawAndTakeThePointerBySortOrder) {
  // A second canvas drawn above the fixture's one, whatever the order they were made in.
  GameObject* top_object = GameObject::Create("Top");
  top_object->AddComponent<RectTransform>();
  Canvas* top = top_object->AddComponent<Canvas>();
  top->SetSortOrder(5);
  RectTransform* over = RectTransform::Create("Over", &top_object->transform());
  over->SetSizeDelta({100, 100});
  over->game_object().AddComponent<Image>()->SetColor(Color::Green());
  Image* under = MakeImage("Under", {0, 0}, {100, 100});
  under->SetColor(Color::Red());
  // Items run from back to front and hits from front to back, so Over is last in one list and
  // first in the other.
  std::vector<DrawItem> items = UiItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].color, Color::Red());
  EXPECT_EQ(items[1].color, Color::Green());
  PointerEventData data;
  data.position = {640, 360};
  std::vector<RaycastResult> hits;
  world_.events().RaycastAll(data, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &over->game_object());
  // Same sort order: the later canvas draws last and is in front.
  top->SetSortOrder(0);
  // hits still holds two results from the call before. Expecting two and not four means RaycastAll
  // must replace the old content. There is no tick in between, so the new sort order has to count
  // at once.
  world_.events().RaycastAll(data, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].game_object, &over->game_object());
}

TEST_F(UiDrawingTest, TextDrawsGlyphsInsideItsRect) {
  RectTransform* rt = world_.Rect("Text", {0, 0}, {300, 50});
  Text* text = rt->game_object().AddComponent<Text>();
  text->SetText("Hello");
  text->SetFontSize(20);
  text->SetColor(Color::Blue());
  std::vector<DrawItem> items = UiItems();
  // One item per glyph. The rect is 300 wide around x 640, which gives the limits 490 and 790; tx
  // + a is a glyph's right edge.
  ASSERT_EQ(items.size(), 5u);
  for (const DrawItem& item : items) {
    EXPECT_GE(item.transform.tx, 490.0f);
    EXPECT_LE(item.transform.tx + item.transform.a, 790.0f);
    EXPECT_EQ(item.color.b, 1.0f);
  }
  EXPECT_GT(text->PreferredSize().x, 30.0f);
}

TEST_F(UiDrawingTest, ImmediateLabelsLastOneFrame) {
  ImmediateGui::Label({10, 700}, "fps");
  EXPECT_EQ(ImmediateGui::pending_count(), 1u);
  DrawList list;
  // UiItems() is no use here: its tick would drop the label before it was drawn.
  world_.graphics().BuildDrawList(list);
  size_t glyphs = 0;
  for (const DrawPass& pass : list.passes()) {
    if (pass.name == "UI") glyphs = pass.items.size();
  }
  EXPECT_EQ(glyphs, 3u);
  world_.Tick();
  EXPECT_EQ(ImmediateGui::pending_count(), 0u);
}

TEST(CrossFadeTest, MovesTheAlphaMultiplierOnItsClock) {
  struct Row {
    const char* name;
    bool ignore_time_scale;
    float time_scale;
    float duration;
    float after_8_frames;  // 8 frames of 1/32 s
  };
  const Row rows[] = {
      {"scaled, half way", false, 1, 0.5f, 0.5f},
      {"scaled, frozen while paused", false, 0, 0.5f, 1.0f},
      {"unscaled runs while paused", true, 0, 0.5f, 0.5f},
      {"past the end stays at the target", false, 1, 0.125f, 0.0f},
      {"zero duration at once", false, 1, 0, 0.0f},
  };
  for (const Row& r : rows) {
    UiWorld world;
    Image* image = world.Rect("Panel", {0, 0}, {100, 100})->game_object().AddComponent<Image>();
    image->SetColor(Color::White().WithAlpha(0.8f));
    world.Tick();
    // Scale 0 stops scaled time while frames still pass, so a fade that ignores the scale keeps
    // moving. 8 frames are 0.25 s: half of a 0.5 s fade, and past the end of a 0.125 s one.
    world.engine().time().SetTimeScale(r.time_scale);
    image->CrossFadeAlpha(0, r.duration, r.ignore_time_scale);
    world.Tick(8);
    EXPECT_NEAR(image->alpha_multiplier(), r.after_8_frames, 1e-4f) << r.name;
    // The colour keeps its own alpha; the drawn one is the product.
    EXPECT_FLOAT_EQ(image->color().a, 0.8f) << r.name;
    DrawList list;
    world.graphics().BuildDrawList(list);
    // No alpha is negative, so -1 marks a pass that drew nothing.
    float drawn = -1;
    for (const DrawPass& pass : list.passes()) {
      if (pass.name == "UI" && !pass.items.empty()) drawn = pass.items[0].color.a;
    }
    if (r.after_8_frames > 0) {
      EXPECT_NEAR(drawn, 0.8f * r.after_8_frames, 1e-4f) << r.name;
    } else {
      EXPECT_EQ(drawn, -1) << r.name << ": fully faded draws nothing";
    }
  }
}

TEST_F(UiDrawingTest, FadeBackFromWhereItIsAndGreyscale) {
  Image* image = MakeImage("Picture", {0, 0}, {50, 50});
  image->CrossFadeAlpha(0, 1, false);
  world_.Tick(16);  // half way
  // A new fade starts from the multiplier of that moment and takes its full duration: 0.5 + (1 -
  // 0.5) * 8 / 32 = 0.625. Starting again from 0 would give 0.25.
  image->CrossFadeAlpha(1, 1, false);
  world_.Tick(8);  // a quarter of the way back from 0.5
  EXPECT_NEAR(image->alpha_multiplier(), 0.625f, 1e-4f);
  EXPECT_TRUE(image->cross_fading());
  image->SetGreyscale(true);
  std::vector<DrawItem> items = UiItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].greyscale);
}

TEST_F(UiDrawingTest, GuiPassCallbacksRunEachDrawAndLabelInARect) {
  int runs = 0;
  // A failed ASSERT returns early from the test. Without this guard the callback would stay
  // registered and later draws would write to a dead runs. It is declared after runs, so it is
  // destroyed first.
  struct PassGuard {
    EventToken token;
    ~PassGuard() { ImmediateGui::RemoveGuiPass(token); }
  } guard{ImmediateGui::AddGuiPass([&] {
    ++runs;
    ImmediateGui::Label(Rect{20, 600, 200, 40}, "60 FPS", Color::Green(), 20);
  })};
  EventToken pass = guard.token;
  world_.Tick();
  DrawList list;
  world_.graphics().BuildDrawList(list);
  EXPECT_EQ(runs, 1);
  // Drawing does not use the labels up; they stay pending until the next tick.
  std::vector<ImmediateGui::LabelInfo> labels = ImmediateGui::pending();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "60 FPS");
  EXPECT_EQ(labels[0].font_size, 20);
  size_t glyphs = 0;
  for (const DrawPass& p : list.passes()) {
    if (p.name != "UI") continue;
    for (const DrawItem& item : p.items) {
      ++glyphs;
      // Inside the rect, from its top-left corner.
      EXPECT_GE(item.transform.tx, 20 - 0.01f);
      EXPECT_LE(item.transform.ty + item.transform.d, 640 + 0.01f);
      EXPECT_GE(item.transform.ty, 600 - 0.01f);
    }
  }
  EXPECT_EQ(glyphs, 5u);  // the space draws nothing
  // A second draw in the same frame does not run the passes again.
  world_.graphics().BuildDrawList(list);
  EXPECT_EQ(runs, 1);
  // The guard removes the same token again on leaving the test, so RemoveGuiPass has to accept one
  // that is already gone.
  ImmediateGui::RemoveGuiPass(pass);
  world_.Tick();
  world_.graphics().BuildDrawList(list);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ImmediateGui::pending_count(), 0u);
}

TEST(ParticleTest, BurstRateLifetimeAndColourOverLife) {
  UiWorld world;
  RectTransform* rt = world.Rect("Fx", {0, 0}, {10, 10});
  auto* fx = rt->game_object().AddComponent<ParticleEmitter>();
  // At 1/32 s a frame this is half a particle per frame, so the fraction must carry over: one
  // particle per two frames, 16 after 32.
  fx->rate = 16;
  fx->lifetime = 2;
  fx->speed = 32;
  fx->spread_degrees = 0;
  fx->direction = {1, 0};
  fx->start_color = Color::White();
  fx->end_color = Color::Black().WithAlpha(0);
  world.Tick(32);  // one second: 16 from the rate
  EXPECT_EQ(fx->particle_count(), 16u);
  fx->Emit(5);
  EXPECT_EQ(fx->particle_count(), 21u);
  // The first one is 1 s old (half its life), 1 s of travel at 32 units/s to the right.
  const auto& first = fx->particles().front();
  // Born in frame 2, it moves for the other 30 frames by 32 / 32 = 1 unit each. Positions are
  // relative to the emitter, hence 30 and not a screen coordinate.
  EXPECT_NEAR(first.position.x, 32 - 2, 0.01f);  // made on the second frame's step
  EXPECT_NEAR(first.position.y, 0, 0.01f);
  // Live particles go on ageing when emission stops. 64 frames are the full 2 s lifetime, so even
  // the five just emitted are gone.
  fx->emitting = false;
  world.Tick(64);
  EXPECT_EQ(fx->particle_count(), 0u);
  // Same seed, same spread: a fresh world repeats it exactly.
  auto spray = [] {
    UiWorld w;
    RectTransform* r = w.Rect("Fx", {0, 0}, {10, 10});
    auto* e = r->game_object().AddComponent<ParticleEmitter>();
    e->emitting = false;
    e->spread_degrees = 90;
    e->Emit(4);
    std::vector<float> out;
    for (const auto& p : e->particles()) out.push_back(p.velocity.x);
    return out;
  };
  std::vector<float> one = spray();
  EXPECT_EQ(one, spray());
  // Without this, a spread that was ignored would pass too, since equal velocities also repeat
  // exactly.
  EXPECT_NE(one[0], one[1]);
}

}  // namespace
}  // namespace engine
