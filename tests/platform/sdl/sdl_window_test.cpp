/*
 * Renders the same draw lists with SDL and with the software rasteriser and compares the pixels,
 * so the rasteriser is the reference for what SDL must show. One test goes through a window's
 * Present and ReadPixels, as a headless surface and then as a dummy-driver window. The other draws
 * single passes into a texture through a second draw-list renderer that shares the window's SDL
 * renderer, then checks that the window itself still draws correctly.
 */
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/gfx/rasteriser.h"

namespace platform {
namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  // SDL picks its drivers when it starts, so these must be set before a window opens. The last
  // argument, 0, keeps a value the environment already has.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Clears to blue, puts a red square in the lower left and stretches 2x2 texels over 4x4 pixels
  // at (8, 4), so each texel covers 2x2 pixels.
  static engine::DrawList Scene(std::shared_ptr<engine::Texture2D> texture) {
    engine::DrawList list;
    list.SetScreenSize(16, 8);
    list.AddPass("world", nullptr, true, engine::Color(0, 0, 1, 1));
    list.AddRect(engine::Rect(0, 0, 4, 4), engine::Color(1, 0, 0, 1));
    engine::DrawItem item;
    item.texture = std::move(texture);
    item.source = engine::Rect(0, 0, 2, 2);
    item.transform = engine::Affine2D::FromRect(engine::Rect(8, 4, 4, 4));
    list.Add(item);
    return list;
  }
};

// Four colour quadrants (yellow, green / white, black) of `block` texels each.
std::shared_ptr<engine::Texture2D> TwoByTwo(int block = 1) {
  auto t = engine::Texture2D::Create(2 * block, 2 * block);
  const engine::Color32 colours[2][2] = {
      {engine::Color32(255, 255, 0, 255), engine::Color32(0, 255, 0, 255)},
      {engine::Color32(255, 255, 255, 255), engine::Color32(0, 0, 0, 255)}};
  for (int y = 0; y < 2 * block; ++y) {
    // Integer division picks the quadrant: with a block of 8, x from 0 to 7 gives column 0 and 8
    // to 15 gives column 1.
    for (int x = 0; x < 2 * block; ++x) t->SetPixel32(x, y, colours[y / block][x / block]);
  }
  return t;
}

TEST_F(SdlWindowTest, HeadlessAndDummyWindowsDrawWhatTheRasteriserDraws) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless surface" : "dummy-driver window");
    SdlWindowOptions options;
    options.width = 16;
    options.height = 8;
    options.headless = headless;
    options.vsync = false;
    // Declared before the window so that it outlives the sink, which holds a reference to it.
    std::vector<engine::InputEvent> events;
    auto window = SdlWindow::Open(options);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    window->SetEventSink([&events](engine::InputEvent e) { events.push_back(std::move(e)); });
    EXPECT_TRUE(window->PumpEvents());
    EXPECT_EQ(window->width(), 16);
    EXPECT_EQ(window->height(), 8);

    auto texture = TwoByTwo();
    engine::DrawList list = Scene(texture);
    window->Present(list);
    auto sdl = window->ReadPixels();
    ASSERT_NE(sdl, nullptr);
    engine::Texture2D ours(16, 8);
    engine::Rasteriser::Render(list, &ours);
    // Axis-aligned, opaque, whole-pixel quads: both agree exactly.
    EXPECT_EQ(sdl->GetPixels32(), ours.GetPixels32());
    EXPECT_EQ(sdl->GetPixel32(1, 1), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(sdl->GetPixel32(8, 4), engine::Color32(255, 255, 0, 255));

    // Uploaded once per version; freed once the texture is gone.
    window->Present(list);
    EXPECT_EQ(window->draw_list_renderer().upload_count(), 1u);
    texture->SetPixel32(0, 0, engine::Color32(1, 2, 3, 255));
    window->Present(list);
    EXPECT_EQ(window->draw_list_renderer().upload_count(), 2u);
    // The old list holds a reference to the texture too, so both it and the local pointer must go
    // before the next present can drop the cached copy.
    list = Scene(nullptr);
    texture.reset();
    window->Present(list);
    EXPECT_EQ(window->draw_list_renderer().cached_texture_count(), 0u);

    // Rotated and mirrored quads land the same texels in each quadrant.
    struct Turn {
      const char* name;
      engine::Affine2D transform;
    };
    // Products apply from right to left to the unit square. In the last row (0, 0) goes to (0,
    // -1), (0, 8), (0, -8) and ends at (8, 0), the same corner the plain x mirror gives.
    const Turn turns[] = {
        {"rotated 90", engine::Affine2D::Translate(8, 0) * engine::Affine2D::Rotate(90) *
                           engine::Affine2D::Scale(8, 8)},
        {"mirrored x", engine::Affine2D{-8, 0, 0, 8, 8, 0}},
        {"sheared", engine::Affine2D{8, 0, 2, 8, 4, 0}},
        {"mirrored y, rotated 180",
         engine::Affine2D::Translate(8, 8) * engine::Affine2D::Rotate(180) *
             engine::Affine2D::Scale(8, -8) * engine::Affine2D::Translate(0, -1)},
    };
    for (const Turn& turn : turns) {
      SCOPED_TRACE(turn.name);
      engine::DrawList turned;
      turned.SetScreenSize(16, 8);
      turned.AddPass("world", nullptr, true, engine::Color(0, 0, 1, 1));
      engine::DrawItem item;
      // SDL's software triangles mis-sample very small textures; 16x16 is safe.
      item.texture = TwoByTwo(8);
      item.source = engine::Rect(0, 0, 16, 16);
      item.transform = turn.transform;
      turned.Add(item);
      window->Present(turned);
      auto got = window->ReadPixels();
      engine::Texture2D want(16, 8);
      engine::Rasteriser::Render(turned, &want);
      // For the rotated and mirrored quads, which end at x = 8, (12, 4) checks the background; the
      // other four points fall one in each quadrant.
      for (auto [x, y] : {std::pair{2, 2}, {5, 2}, {2, 5}, {5, 5}, {12, 4}}) {
        EXPECT_EQ(got->GetPixel32(x, y), want.GetPixel32(x, y)) << x << "," << y;
      }
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit must leave the queue here, since the next window's first pump expects true.
    EXPECT_FALSE(window->PumpEvents());
  }
}

TEST_F(SdlWindowTest, DrawsAPassIntoATargetAndReadsItBackLowerLeftFirst) {
  SdlWindowOptions options;
  options.width = 16;
  options.height = 8;
  options.headless = true;
  options.vsync = false;
  auto window = SdlWindow::Open(options);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // Declared after the window whose SDL renderer it borrows, so it is destroyed first.
  SdlDrawListRenderer renderer(window->sdl_renderer());

  struct Case {
    const char* name;
    bool clear;
    bool greyscale;
  };
  const Case cases[] = {
      {"cleared", true, false},
      {"drawn over the target's pixels", false, false},
      {"greyscale texture", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DrawPass pass;
    pass.clear = c.clear;
    pass.clear_color = engine::Color(0, 0, 1, 1);
    engine::DrawItem red;
    red.color = engine::Color(1, 0, 0, 1);
    red.transform = engine::Affine2D::FromRect(engine::Rect(0, 0, 2, 1));
    pass.items.push_back(red);
    engine::DrawItem quad;
    quad.texture = TwoByTwo(8);
    quad.source = engine::Rect(0, 0, 16, 16);
    quad.transform = engine::Affine2D::FromRect(engine::Rect(4, 0, 4, 4));
    quad.greyscale = c.greyscale;
    pass.items.push_back(quad);

    engine::Texture2D sdl(8, 4), ours(8, 4);
    // Both targets start green, so a pass that does not clear must leave green where nothing is
    // drawn.
    sdl.Fill(engine::Color32(0, 255, 0, 255));
    ours.Fill(engine::Color32(0, 255, 0, 255));
    ASSERT_TRUE(renderer.DrawToTexture(pass, sdl)) << SDL_GetError();
    engine::Rasteriser::RunPass(ours, pass);
    EXPECT_EQ(sdl.GetPixels32(), ours.GetPixels32());
    // The bottom-left row holds the red bar: read-back rows are not upside down.
    EXPECT_EQ(sdl.GetPixel32(0, 0), engine::Color32(255, 0, 0, 255));
    // (0, 3) is the top-left pixel, above the one-pixel-high bar and left of the quad, so it shows
    // only the background.
    EXPECT_EQ(sdl.GetPixel32(0, 3),
              c.clear ? engine::Color32(0, 0, 255, 255) : engine::Color32(0, 255, 0, 255));
  }

  // The screen is still the renderer's target afterwards.
  auto texture = TwoByTwo();
  engine::DrawList list = Scene(texture);
  window->Present(list);
  engine::Texture2D want(16, 8);
  engine::Rasteriser::Render(list, &want);
  EXPECT_EQ(window->ReadPixels()->GetPixels32(), want.GetPixels32());
}

}  // namespace
}  // namespace platform
