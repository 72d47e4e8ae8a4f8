/*
 * Renders small scenes and checks the resulting pixels, draw lists or coordinates. Tests on the
 * fixture place objects in front of its camera, change them through their components, then tick
 * the engine, which builds a draw list to inspect or rasterise. The tick has to come first, since
 * passes and pixels describe the last frame built. Textures whose colours encode their own
 * coordinates show which texel landed where once the screen is turned into text. One test outside
 * the fixture builds its own engine to check that throwing callbacks don't stop a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/renderer.h"

namespace engine {
namespace {

constexpr float kStep = 1.0f / 32.0f;

// (x, y) -> (10 + x, 20 + y, 0), opaque.
std::shared_ptr<Texture2D> Numbered(int w, int h) {
  auto t = Texture2D::Create(w, h);
  // Point sampling keeps the exact byte values under scaling and rotation; blended texels could
  // not be read back as coordinates.
  t->SetFilterMode(FilterMode::kPoint);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t->SetPixel32(x, y, Color32(uint8_t(10 + x), uint8_t(20 + y), 0));
  }
  return t;
}

// Prints the top row first, as y = 0 is the bottom one. A pixel takes three characters: a space
// and two digits with Numbered's offsets taken off, so (11, 20, 0) prints as 10. This reads well
// only for coordinates up to 9. With the newline, a row of the 8-pixel screen is 25 characters
// long.
std::string Dump(const Texture2D& t) {
  std::string s;
  for (int y = t.height() - 1; y >= 0; --y) {
    for (int x = 0; x < t.width(); ++x) {
      Color32 c = t.GetPixel32(x, y);
      if (c == Color32(0, 0, 0, 255)) {
        s += " ..";
      } else {
        s += ' ';
        s += char('0' + c.r - 10);
        s += char('0' + c.g - 20);
      }
    }
    s += '\n';
  }
  return s;
}

// An 8x8 screen where one world unit is one pixel and world (0,0) is the
// screen's centre.
class SceneRenderTest : public ::testing::Test {
 protected:
  SceneRenderTest() : graphics_(engine_, Options()) {
    GameObject* cam = GameObject::Create("CAMERA_MAIN");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    camera_ = cam->AddComponent<Camera>();
    // The size is half the visible height, so 4 gives 8 units over 8 pixels.
    camera_->SetOrthographicSize(4);
  }
  static GraphicsOptions Options() {
    GraphicsOptions o;
    o.screen_width = 8;
    o.screen_height = 8;
    return o;
  }
  // The returned pointer is not for deleting; a sprite leaves the scene when its game object is
  // destroyed. A null sprite is accepted and gives a renderer with nothing to draw.
  SpriteRenderer* AddSprite(std::string name, std::shared_ptr<Sprite> sprite, Vector3 at = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<SpriteRenderer>();
    r->SetSprite(std::move(sprite));
    return r;
  }
  const Texture2D& Frame() {
    engine_.Tick(kStep);
    return *graphics_.RasteriseScreenNow();
  }
  // Finds the first pass without a target texture, which is one drawn to the screen. If there is
  // none the test fails but runs on, so an empty static pass keeps the returned reference valid.
  const DrawPass& ScreenPass() {
    for (const DrawPass& p : graphics_.draw_list().passes()) {
      if (!p.target) return p;
    }
    ADD_FAILURE() << "no screen pass";
    static DrawPass none;
    return none;
  }

  // Must stay above graphics_, which is constructed from it and destroyed before it.
  Engine engine_;
  Graphics graphics_;
  Camera* camera_ = nullptr;
};

// World (0,0) is the corner between pixels 3 and 4. A 2x2 sprite with pivot (0,0) therefore fills
// pixels 4 and 5 on both axes, a centre pivot moves it to 3 and 4, and an x scale of 2 prints each
// column twice. Rotation is counter-clockwise: 90 degrees takes (x, y) to (-y, x), so texel (1,0),
// covering x 1 to 2 and y 0 to 1, lands on pixel (3,5).
TEST_F(SceneRenderTest, PivotRotationScaleAndFlipPlacePixels) {
  struct Case {
    const char* name;
    Vector2 pivot;
    Vector3 position;
    float rotation;
    Vector3 scale;
    bool flip_x;
    const char* expected;
  };
  const Case cases[] = {
      {"bottom-left pivot at origin",
       {0, 0},
       {0, 0, 1},
       0,
       {1, 1, 1},
       false,
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. 01 11 .. ..\n"
       " .. .. .. .. 00 10 .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"},
      {"centre pivot, z scale 0",
       {0.5f, 0.5f},
       {0, 0, 1},
       0,
       {1, 1, 0},
       false,
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " .. .. .. 01 11 .. .. ..\n .. .. .. 00 10 .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"},
      {"non-uniform scale",
       {0, 0},
       {-4, -4, 1},
       0,
       {2, 1, 1},
       false,
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " 01 01 11 11 .. .. .. ..\n 00 00 10 10 .. .. .. ..\n"},
      {"rotated 90 about the pivot",
       {0, 0},
       {0, 0, 1},
       90,
       {1, 1, 1},
       false,
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. 11 10 .. .. .. ..\n"
       " .. .. 01 00 .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
       " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteRenderer* r = AddSprite("s", Sprite::Create(Numbered(2, 2), c.pivot, 1), c.position);
    r->transform().SetLocalRotation(c.rotation);
    r->transform().SetLocalScale(c.scale);
    r->SetFlipX(c.flip_x);
    EXPECT_EQ(Dump(Frame()), c.expected);
    // The sprite has to be gone before the next case, whose expected picture holds only its own.
    GameObject::Destroy(&r->game_object());
    engine_.Tick(kStep);
  }
}

// The pivot is on the left edge, so mirroring moves the sprite from x 0..2 to x -2..0: it fills
// pixels 2 and 3 with its columns swapped.
TEST_F(SceneRenderTest, FlipXMirrorsAboutThePivot) {
  SpriteRenderer* r = AddSprite("s", Sprite::Create(Numbered(2, 2), {0, 0}, 1), {0, 0, 1});
  r->SetFlipX(true);
  EXPECT_EQ(Dump(Frame()),
            " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. 11 01 .. .. .. ..\n"
            " .. .. 10 00 .. .. .. ..\n .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n"
            " .. .. .. .. .. .. .. ..\n .. .. .. .. .. .. .. ..\n");
  EXPECT_FLOAT_EQ(r->bounds().center.x, -1);
}

TEST_F(SceneRenderTest, TiledModeRepeatsAndCutsTheLastTile) {
  SpriteRenderer* r = AddSprite("wall", Sprite::Create(Numbered(2, 1), {0, 0}, 1), {-4, 0, 1});
  r->SetDrawMode(SpriteDrawMode::kTiled);
  // Five units hold two whole tiles of width 2 and half of a third, which is cut, not squeezed.
  // Two units of height hold the 1-pixel-high tile twice.
  r->SetSize({5, 2});
  const Texture2D& f = Frame();
  std::string rows = Dump(f);
  // Dump row n shows y = 7 - n, so rows 3 and 2 are y 4 and 5, the tiled area, and row 4 is the
  // empty line below it.
  EXPECT_EQ(rows.substr(3 * 25, 25), " 00 10 00 10 00 .. .. ..\n");
  EXPECT_EQ(rows.substr(2 * 25, 25), " 00 10 00 10 00 .. .. ..\n");
  EXPECT_EQ(rows.substr(4 * 25, 25), " .. .. .. .. .. .. .. ..\n");
  EXPECT_FLOAT_EQ(r->bounds().size.x, 5);
  EXPECT_FLOAT_EQ(r->bounds().size.y, 2);
}

// The layer outranks the order number, so "back" with 3000 comes first and "pet" with -100 last.
// At order 5, "far" precedes "near" because z 3 is farther from the camera at -10, while "near"
// and "tie_a" are equal and keep creation order. The unlisted layer "Nope" sorts as Default, where
// order 6 puts it after "tie_a".
TEST_F(SceneRenderTest, DrawOrderIsLayerThenOrderThenFartherZThenCreation) {
  graphics_.SetSortingLayers({"Back", "Default", "Pet"});
  struct Drawn {
    const char* name;
    const char* layer;
    int order;
    float z;
  };
  // Created in this order.
  const Drawn specs[] = {
      {"pet", "Pet", -100, 1},         {"near", "Default", 5, 0},    {"far", "Default", 5, 3},
      {"tie_a", "Default", 5, 0},      {"low", "Default", -1005, 1}, {"back", "Back", 3000, 1},
      {"unknown_layer", "Nope", 6, 1},
  };
  auto solid = Texture2D::Create(1, 1);
  solid->Fill(Color32(255, 255, 255, 255));
  for (const Drawn& s : specs) {
    auto sprite = Sprite::Create(solid, {0.5f, 0.5f}, 1);
    SpriteRenderer* r = AddSprite(s.name, sprite, {0, 0, s.z});
    r->SetSortingLayerName(s.layer);
    r->SetSortingOrder(s.order);
    // The red byte carries the index in specs, which later turns a draw item back into its name.
    // The pointer difference is that index only while the loop takes s by reference.
    r->SetColor(Color::FromBytes(uint8_t(&s - specs), 0, 0));
  }
  engine_.Tick(kStep);
  std::vector<std::string> order;
  for (const DrawItem& item : ScreenPass().items) {
    order.push_back(specs[Color32::FromColor(item.color).r].name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"back", "low", "far", "near", "tie_a", "unknown_layer",
                                             "pet"}));
}

TEST_F(SceneRenderTest, DestroyedMissingOrCulledSpritesDrawNothing) {
  auto sprite = Sprite::Create(Numbered(2, 2), {0.5f, 0.5f}, 1);
  SpriteRenderer* kept = AddSprite("kept", sprite, {0, 0, 1});
  AddSprite("none", nullptr, {0, 0, 1});
  SpriteRenderer* masked = AddSprite("masked", Sprite::Create(Numbered(2, 2)), {0, 0, 1});
  masked->game_object().SetLayer(5);
  // Clears bit 5 alone, so this camera skips layer 5 and still draws the other layers.
  camera_->SetCullingMask(~(1u << 5));
  SpriteRenderer* disabled = AddSprite("disabled", Sprite::Create(Numbered(2, 2)), {0, 0, 1});
  disabled->SetEnabled(false);
  engine_.Tick(kStep);
  EXPECT_EQ(ScreenPass().items.size(), 1u);
  // The renderer still holds the sprite object, which now has no texture, so it must skip it
  // rather than draw it.
  sprite->Destroy();
  EXPECT_EQ(sprite->texture(), nullptr);
  EXPECT_FALSE(kept->has_drawable_sprite());
  const Texture2D& f = Frame();
  EXPECT_TRUE(ScreenPass().items.empty());
  for (Color32 c : f.pixels()) EXPECT_EQ(c, Color32(0, 0, 0, 255));
}

TEST_F(SceneRenderTest, OffscreenCameraTargetIsDrawnAndReadBack) {
  auto target = Texture2D::Create(4, 4);
  GameObject* go = GameObject::Create("AvatarCamera");
  go->transform().SetPosition({100, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  // On a square 4x4 target, size 2 shows x 98 to 102 and y -2 to 2, one unit per pixel. The sprite
  // at (100,0) starts at pixel (2,2), and its texel (1,1) lands on (3,3). The main camera ends at
  // x = 4 and doesn't see it.
  cam->SetOrthographicSize(2);
  cam->SetTargetTexture(target);
  // Uncovered pixels keep alpha 0, which the PNG round trip below has to preserve too.
  cam->SetBackgroundColor(Color::Clear());
  AddSprite("avatar", Sprite::Create(Numbered(2, 2), {0, 0}, 1), {100, 0, 1});
  uint64_t v = target->version();
  engine_.Tick(kStep);
  EXPECT_GT(target->version(), v);
  ASSERT_EQ(graphics_.draw_list().passes().front().target, target);  // targets first
  EXPECT_EQ(target->GetPixel32(2, 2), Color32(10, 20, 0, 255));
  EXPECT_EQ(target->GetPixel32(3, 3), Color32(11, 21, 0, 255));
  EXPECT_EQ(target->GetPixel32(0, 0), Color32(0, 0, 0, 0));
  // Read back as PNG and decode again.
  auto copy = Texture2D::FromImage(target->EncodeToPNG());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPixels32(), target->GetPixels32());
  // On-demand rendering into another texture.
  Texture2D other(4, 4);
  // Draws without a tick, into the given texture instead of the camera's own target.
  cam->Render(&other);
  EXPECT_EQ(other.GetPixels32(), target->GetPixels32());
}

TEST_F(SceneRenderTest, OrthographicScreenWorldConversions) {
  EXPECT_EQ(Camera::main(), camera_);
  struct Case {
    Vector3 world;
    Vector3 screen;
  };
  // Screen points count pixels from the bottom-left corner, with the distance ahead of the camera
  // as z. Here that is (x + 4, y + 4, z + 10), so (-4, -4, 1) gives (0, 0, 11).
  const Case cases[] = {
      {{0, 0, 0}, {4, 4, 10}},
      {{-4, -4, 1}, {0, 0, 11}},
      {{4, 4, 0}, {8, 8, 10}},
      {{1.5f, -2, 0}, {5.5f, 2, 10}},
  };
  for (const Case& c : cases) {
    Vector3 s = camera_->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.screen.x, 1e-4);
    EXPECT_NEAR(s.y, c.screen.y, 1e-4);
    EXPECT_NEAR(s.z, c.screen.z, 1e-4);
    Vector3 w = camera_->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
  }
  // A rotated, moved camera still round-trips.
  camera_->transform().SetPosition({10, 20, -5});
  camera_->transform().SetRotation(30);
  // Now 600 units span 8 pixels, 75 to a pixel, so rounding errors weigh more and the tolerance is
  // wider.
  camera_->SetOrthographicSize(300);
  Vector3 w = camera_->ScreenToWorldPoint({1, 7, 5});
  Vector3 back = camera_->WorldToScreenPoint(w);
  EXPECT_NEAR(back.x, 1, 1e-3);
  EXPECT_NEAR(back.y, 7, 1e-3);
}

TEST_F(SceneRenderTest, PerspectiveRayMeetsAPlane) {
  graphics_.SetScreenSize(200, 100);
  camera_->SetOrthographic(false);
  // The angle is vertical: 45 degrees each way makes the visible half-height equal to the
  // distance, whatever the screen's width.
  camera_->SetFieldOfView(90);
  camera_->transform().SetPosition({0, 0, -10});
  // Screen centre looks straight ahead.
  Ray centre = camera_->ScreenPointToRay({100, 50});
  EXPECT_NEAR(centre.direction.z, 1, 1e-5);
  // Top edge at 45 degrees: at distance 10 it is 10 up.
  Ray top = camera_->ScreenPointToRay({100, 100});
  Plane plane({0, 0, -1}, Vector3(0, 0, 0));
  float enter = 0;
  ASSERT_TRUE(plane.Raycast(top, &enter));
  Vector3 hit = top.GetPoint(enter);
  EXPECT_NEAR(hit.y, 10, 1e-3);
  EXPECT_NEAR(hit.z, 0, 1e-3);
  Vector3 s = camera_->WorldToScreenPoint(hit);
  EXPECT_NEAR(s.y, 100, 1e-3);
  // Behind the camera: no hit.
  Plane behind({0, 0, -1}, Vector3(0, 0, -20));
  EXPECT_FALSE(behind.Raycast(top, &enter));
  // Sprites nearer twice as close draw twice as large.
  auto white = Texture2D::Create(1, 1);
  white->Fill(Color32(255, 255, 255, 255));
  // One pixel at 0.1 pixels per unit is 10 units tall. At distance 10 the view is 20 units tall,
  // so the sprite takes half of the 100 screen pixels.
  AddSprite("near", Sprite::Create(white, {0.5f, 0.5f}, 0.1f), {0, 0, 0});
  engine_.Tick(kStep);
  ASSERT_EQ(ScreenPass().items.size(), 1u);
  EXPECT_NEAR(ScreenPass().items[0].transform.d, 50, 1e-3);  // 10 units of 20 visible
}

TEST_F(SceneRenderTest, BoundsFollowPivotScaleAndPixelsPerUnit) {
  auto tex = Numbered(300, 150);
  auto sprite = Sprite::Create(tex, {0, 1}, 100);  // top-left pivot
  // 300x150 pixels at 100 per unit are 3 x 1.5 units. They reach right and down from the top-left
  // pivot, which puts the centre at (1.5, -0.75).
  Bounds local = sprite->bounds();
  EXPECT_FLOAT_EQ(local.size.x, 3);
  EXPECT_FLOAT_EQ(local.size.y, 1.5f);
  EXPECT_FLOAT_EQ(local.center.x, 1.5f);
  EXPECT_FLOAT_EQ(local.center.y, -0.75f);
  SpriteRenderer* r = AddSprite("counter", sprite, {10, 0, 1});
  r->transform().SetLocalScale({100, 100, 1});
  Bounds world = r->bounds();
  EXPECT_FLOAT_EQ(world.size.x, 300);
  EXPECT_FLOAT_EQ(world.min().x, 10);
  EXPECT_FLOAT_EQ(world.max().y, 0);
  // A rect outside the texture is clamped into it.
  auto cut = Sprite::Create(tex, Rect(250, 100, 100, 100), {0.5f, 0.5f}, 100);
  // Both spans stop at the texture's edge: x 250 to 350 at 300, and y 100 to 200 at 150.
  EXPECT_EQ(cut->rect(), Rect(250, 100, 50, 50));
}

TEST_F(SceneRenderTest, CamerasByDepthThenOverlaysByOrder) {
  GameObject* second = GameObject::Create("Second");
  auto* front = second->AddComponent<Camera>();
  front->SetDepth(5);
  // Keeps what the first camera drew on the screen; the pass carries this as a false clear flag.
  front->SetClearFlags(CameraClearFlags::kNothing);
  camera_->SetDepth(1);
  std::vector<std::string> calls;
  // Added before the overlay with order 10, so registration order alone would give the wrong
  // result. The returned handle is what RemoveOverlay needs.
  int late = graphics_.AddOverlay(20, [&calls](DrawList& l) {
    calls.push_back("ui20");
    l.AddPass("ui20", nullptr, false, Color::Clear());
  });
  graphics_.AddOverlay(10, [&calls](DrawList& l) {
    calls.push_back("ui10");
    l.AddPass("ui10", nullptr, false, Color::Clear());
  });
  engine_.Tick(kStep);
  std::vector<std::string> passes;
  for (const DrawPass& p : graphics_.draw_list().passes()) passes.push_back(p.name);
  EXPECT_EQ(passes, (std::vector<std::string>{"CAMERA_MAIN", "Second", "ui10", "ui20"}));
  EXPECT_FALSE(graphics_.draw_list().passes()[1].clear);
  graphics_.RemoveOverlay(late);
  calls.clear();
  engine_.Tick(kStep);
  EXPECT_EQ(calls, (std::vector<std::string>{"ui10"}));
}

TEST_F(SceneRenderTest, ScreenWithoutCamerasIsBlack) {
  // A disabled camera adds no pass and no longer counts as Camera::main(), but the screen can
  // still be rasterised.
  camera_->SetEnabled(false);
  const Texture2D& f = Frame();
  EXPECT_TRUE(graphics_.draw_list().passes().empty());
  for (Color32 c : f.pixels()) EXPECT_EQ(c, Color32(0, 0, 0, 255));
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(SceneRenderTest, WorldTextIsSortedWithSprites) {
  GameObject* go = GameObject::Create("amount");
  go->transform().SetPosition({0, 0, 1});
  auto* text = go->AddComponent<TextRenderer>();
  text->SetText("<color=red>8</color>");
  text->SetFontSize(8);
  text->SetSortingOrder(3003);
  auto white = Texture2D::Create(1, 1);
  white->Fill(Color32(255, 255, 255, 255));
  SpriteRenderer* bubble = AddSprite("bubble", Sprite::Create(white, {0.5f, 0.5f}, 1), {0, 0, 1});
  bubble->SetSortingOrder(3002);
  bubble->SetColor(Color(0, 0, 1, 1));
  // Covers all 8x8 pixels in blue, so red ones can only come from text drawn over it.
  bubble->transform().SetLocalScale({8, 8, 1});
  const Texture2D& f = Frame();
  ASSERT_GE(ScreenPass().items.size(), 2u);
  // The bubble was created last but has the lower order, 3002 against 3003, so it must come first.
  EXPECT_EQ(ScreenPass().items[0].texture, white);
  int red = 0;
  for (Color32 c : f.pixels()) red += c.r > 128 ? 1 : 0;
  EXPECT_GT(red, 2);
  EXPECT_GT(text->bounds().size.x, 0);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The throwing callbacks are registered ahead of the working ones, so "overlay" and "shown" appear
// only if the same frame goes on after each exception. The second tick checks that later frames
// are unaffected as well. No camera is needed for a frame to be counted and shown.
TEST(RenderGuard, AThrowingOverlayOrPresenterIsLoggedAndTheFrameIsStillDrawnAndShown) {
  LogCapture log;
  Engine engine;
  Graphics graphics(engine);
  std::vector<std::string> seen;
  graphics.AddOverlay(0, [](DrawList&) { throw std::runtime_error("boom"); });
  graphics.AddOverlay(1, [&](DrawList&) { seen.push_back("overlay"); });
  graphics.frame_ready.Subscribe([](const DrawList&) { throw std::runtime_error("boom"); });
  graphics.frame_ready.Subscribe([&](const DrawList&) { seen.push_back("shown"); });
  for (int i = 0; i < 2; ++i) ASSERT_NO_THROW(engine.Tick(kStep));
  EXPECT_EQ(graphics.frames_rendered(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"overlay", "shown", "overlay", "shown"}));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "A render overlay failed: boom"));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Frame ready listener failed: boom"));
}

}  // namespace
}  // namespace engine
