// Our CPU rasteriser against SDL's software renderer on the same sprites, and
// a store-like scene frame. Run a Release build:
//   build/<dir>/bench/render/bench_render
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "demo/gfx_demo_scene.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/rasteriser.h"

namespace {

// The draw list, the target texture and SDL's surface all take this size, so both renderers fill
// the same number of pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// texture is an index into Workload::textures. y counts upwards from the bottom of the screen,
// which is why Frame has to flip it for SDL.
struct Sprite {
  int texture;
  float x, y, w, h;
  engine::Color32 tint;
};

struct Workload {
  std::vector<std::shared_ptr<engine::Texture2D>> textures;
  std::vector<Sprite> sprites;
};

// 2,000 tinted sprites of 32-64 px scaled from 32/48/64 px pictures.
const Workload& Sprites() {
  // Built once, on the first call, from a fixed seed, so the benchmarks in a run draw the same
  // sprites in the same order.
  static const Workload w = [] {
    Workload out;
    for (int k = 0; k < 3; ++k) out.textures.push_back(engine::MakeDemoTexture(k, 32 + 16 * k));
    uint64_t s = 12345;
    auto next = [&s](uint32_t n) {
      // A linear congruential generator whose unsigned overflow wraps modulo 2^64. The shift keeps
      // the top 31 bits, because the low bits of such a generator repeat quickly. The result lies
      // in 0 to n - 1, so n must not be 0.
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      return uint32_t(s >> 33) % n;
    };
    for (int i = 0; i < 2000; ++i) {
      Sprite sp;
      sp.texture = int(next(3));
      sp.w = float(32 + next(33));
      sp.h = float(32 + next(33));
      // x reaches at most 1247, so a sprite 64 wide placed there would end at 1311, past the 1280
      // edge. Some sprites can thus overhang the right or top edge and need clipping.
      sp.x = float(next(kWidth - 32));
      sp.y = float(next(kHeight - 32));
      // Colour channels fall in 100 to 255 and alpha in 160 to 255, so no tint is fully
      // transparent and the sums still fit a byte.
      sp.tint = engine::Color32(uint8_t(100 + next(156)), uint8_t(100 + next(156)),
                                uint8_t(100 + next(156)), uint8_t(160 + next(96)));
      out.sprites.push_back(sp);
    }
    return out;
  }();
  return w;
}

engine::DrawList OurList(engine::FilterMode filter = engine::FilterMode::kPoint) {
  const Workload& w = Sprites();
  engine::DrawList list;
  list.SetScreenSize(kWidth, kHeight);
  list.AddPass("bench", nullptr, true, engine::Color(0.1f, 0.1f, 0.15f, 1));
  for (const Sprite& sp : w.sprites) {
    engine::DrawItem item;
    item.texture = w.textures[size_t(sp.texture)];
    item.source = engine::Rect(0, 0, float(item.texture->width()), float(item.texture->height()));
    // The transform carries the unit square onto the sprite's rectangle, while source picks the
    // part of the texture, here all of it, in texture pixels.
    item.transform = engine::Affine2D::FromRect(engine::Rect(sp.x, sp.y, sp.w, sp.h));
    item.color = sp.tint.ToColor();
    item.filter = filter;
    list.Add(std::move(item));
  }
  return list;
}

// Owns an SDL session that draws into a surface in memory, with no window. The destructor calls
// SDL_Quit, which shuts down all of SDL, so the lifetimes of two objects must not overlap.
class SdlSoftware {
 public:
  SdlSoftware() {
    // SDL picks its video driver inside SDL_Init, so the hint has to come first. The dummy driver
    // needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_Init(SDL_INIT_VIDEO);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Textures are added in workload order, so Sprite::texture indexes textures_ as well.
    for (const auto& t : Sprites().textures) {
      SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, t->width(), t->height());
      SDL_UpdateTexture(tex, nullptr, t->pixels().data(), t->width() * 4);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      textures_.push_back(tex);
    }
  }
  ~SdlSoftware() {
    // Destroying a renderer also frees its textures, so they go first. The surface goes after the
    // renderer that draws into it.
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    SDL_Quit();
  }
  bool ok() const { return renderer_ != nullptr && textures_.size() == 3; }
  void Frame() {
    // The background of OurList in bytes: 0.1 * 255 is 25.5 and 0.15 * 255 is 38.25, cut to 25 and
    // 38.
    SDL_SetRenderDrawColor(renderer_, 25, 25, 38, 255);
    SDL_RenderClear(renderer_);
    for (const Sprite& sp : Sprites().sprites) {
      SDL_Texture* tex = textures_[size_t(sp.texture)];
      // The tint is state of the texture, not of the copy. Sprites share three textures, so it
      // must be set again before each copy.
      SDL_SetTextureColorMod(tex, sp.tint.r, sp.tint.g, sp.tint.b);
      SDL_SetTextureAlphaMod(tex, sp.tint.a);
      // SDL measures y down from the top. A sprite with y 100 and h 40 gets its top at 720 - 100 -
      // 40 = 580.
      SDL_Rect dst{int(sp.x), kHeight - int(sp.y) - int(sp.h), int(sp.w), int(sp.h)};
      SDL_RenderCopy(renderer_, tex, nullptr, &dst);
    }
    // SDL may queue draw calls. Flushing makes it finish the pixels inside the timed frame.
    SDL_RenderFlush(renderer_);
  }
  const void* pixels() const { return surface_->pixels; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
};

void BM_Ours2000Sprites(benchmark::State& state) {
  // The list is built before the loop, so only the rasterising is timed.
  engine::DrawList list = OurList();
  engine::Texture2D target(kWidth, kHeight);
  for (auto _ : state) {
    engine::Rasteriser::Render(list, &target);
    benchmark::DoNotOptimize(target.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Ours2000Sprites)->Unit(benchmark::kMillisecond);

// The same sprites sampled bilinearly (SDL's software renderer has no such mode).
void BM_Ours2000SpritesBilinear(benchmark::State& state) {
  engine::DrawList list = OurList(engine::FilterMode::kBilinear);
  engine::Texture2D target(kWidth, kHeight);
  for (auto _ : state) {
    engine::Rasteriser::Render(list, &target);
    benchmark::DoNotOptimize(target.pixels().data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Ours2000SpritesBilinear)->Unit(benchmark::kMillisecond);

void BM_SdlSoftware2000Sprites(benchmark::State& state) {
  SdlSoftware sdl;
  if (!sdl.ok()) {
    // SkipWithError does not leave the function, so the return is needed to keep Frame from using
    // a null renderer.
    state.SkipWithError("SDL software renderer unavailable");
    return;
  }
  for (auto _ : state) {
    sdl.Frame();
    benchmark::DoNotOptimize(sdl.pixels());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SdlSoftware2000Sprites)->Unit(benchmark::kMillisecond);

// Both in the same loop: ms per frame of each and ours / SDL.
void BM_OursVsSdlRatio(benchmark::State& state) {
  SdlSoftware sdl;
  if (!sdl.ok()) {
    state.SkipWithError("SDL software renderer unavailable");
    return;
  }
  engine::DrawList list = OurList();
  engine::Texture2D target(kWidth, kHeight);
  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    engine::Rasteriser::Render(list, &target);
    benchmark::DoNotOptimize(target.pixels().data());
    // One clock reading ends our share and starts SDL's, so no time falls between the two.
    auto t1 = Clock::now();
    sdl.Frame();
    benchmark::DoNotOptimize(sdl.pixels());
    auto t2 = Clock::now();
    ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
    theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["sdl_ms"] = theirs / n;
  // Below 1 means ours is faster: 2 ms against 4 ms gives 0.5.
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_OursVsSdlRatio)->Unit(benchmark::kMillisecond);

// A store-like frame: 300 sprites and text, update + draw list + rasterise.
void BM_StoreLikeSceneFrame(benchmark::State& state) {
  engine::Engine engine;
  engine::GraphicsOptions options;
  options.rasterise_screen = true;
  engine::Graphics graphics(engine, options);
  engine::GfxDemoOptions demo;
  demo.sprite_count = 300;
  engine::CreateGfxDemo(demo);
  // One frame runs before timing starts, which keeps first-frame work out of the figures.
  engine.Tick(1.0f / 60.0f);
  for (auto _ : state) {
    // The step is a fixed 1/60 s of scene time, however long the frame really takes.
    engine.Tick(1.0f / 60.0f);
    benchmark::DoNotOptimize(graphics.screen_texture()->pixels().data());
  }
  state.counters["items"] = double(graphics.draw_list().item_count());
}
BENCHMARK(BM_StoreLikeSceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
