#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"

namespace platform {

// Draws a DrawList's screen passes with an SDL_Renderer. A texture is uploaded
// once per version (again only after it changes) and freed after its
// Texture2D is gone. Draw() leaves passes with a target texture to the CPU
// rasteriser; DrawToTexture() draws one on SDL's side and reads it back.
class SdlDrawListRenderer {
 public:
  explicit SdlDrawListRenderer(SDL_Renderer* renderer);
  ~SdlDrawListRenderer();
  SdlDrawListRenderer(const SdlDrawListRenderer&) = delete;
  SdlDrawListRenderer& operator=(const SdlDrawListRenderer&) = delete;

  // Draws onto the renderer's current target; its output height flips y.
  void Draw(const engine::DrawList& list);
  // Draws `pass` into an SDL render target of `target`'s size (starting from
  // target's pixels unless the pass clears), then reads the whole area back
  // into `target`. The renderer's own target is restored. False (logged, target
  // unchanged) when SDL can't make or read the target.
  bool DrawToTexture(const engine::DrawPass& pass, engine::Texture2D& target);
  uint64_t upload_count() const { return uploads_; }
  size_t cached_texture_count() const { return cache_.size(); }

 private:
  struct Cached {
    std::weak_ptr<engine::Texture2D> source;
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
    int width = 0, height = 0;
    SDL_ScaleMode scale_mode = SDL_ScaleModeNearest;
  };
  SDL_Texture* Acquire(const std::shared_ptr<engine::Texture2D>& texture, bool greyscale,
                       engine::FilterMode filter);
  void DrawItem(const engine::DrawItem& item, int output_height);
  void Prune();

  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Cached> cache_;  // key: texture id * 2 + greyscale
  uint64_t uploads_ = 0;
};

}  // namespace platform
