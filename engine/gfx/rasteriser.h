#pragma once

#include <span>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"

namespace engine {

// Our deterministic CPU rasteriser: integer blending (straight-alpha "over"),
// nearest or bilinear sampling, any affine quad, clip rectangles. Results are
// byte-identical across runs, build types and thread counts.
class Rasteriser {
 public:
  static void Clear(Texture2D& target, Color color);
  static void Draw(Texture2D& target, const DrawItem& item);
  static void DrawItems(Texture2D& target, std::span<const DrawItem> items);
  // Runs a pass into `target` (its clear, then its items).
  static void RunPass(Texture2D& target, const DrawPass& pass);
  // Runs every pass of the list: passes with a target texture draw into it;
  // screen passes draw into `screen` (skipped when it is null; resized to the
  // list's screen size when that differs).
  static void Render(const DrawList& list, Texture2D* screen);
  // Only the off-screen passes.
  static void RenderTargets(const DrawList& list);
  // Replaces all of `target` with `source` stretched over it (texel centres
  // mapped onto pixel centres, edges clamped): the scaled copy a GPU blit
  // makes. An empty source clears the target to transparent black.
  static void Blit(const Texture2D& source, Texture2D& target,
                   FilterMode filter = FilterMode::kBilinear);

  // Big targets are drawn in row bands on worker threads (the caller waits, so a draw still ends
  // before it returns); the bytes are the same for any count. One thread per core up to 8.
  static int Threads();
  static void SetThreads(int threads);
};

}  // namespace engine
