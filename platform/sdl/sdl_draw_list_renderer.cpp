/*
 * Draws engine draw lists through an SDL_Renderer, keeping a cache of SDL textures that mirror the
 * engine's. Draw walks the passes in order and hands their items to DrawItem, which fetches a
 * texture through Acquire and then picks a rotated copy, a plain fill or raw triangles. Draw ends
 * by pruning entries whose engine texture has died; DrawToTexture runs the same item code on a
 * temporary target and doesn't prune. The engine's y points up and SDL's down, so the target's
 * height travels along to flip positions.
 */
#include "platform/sdl/sdl_draw_list_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"

namespace platform {

using engine::Color32;

SdlDrawListRenderer::SdlDrawListRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

// The cached textures belong to the SDL_Renderer, so this must run while that renderer is still
// alive.
SdlDrawListRenderer::~SdlDrawListRenderer() {
  for (auto& [key, cached] : cache_) SDL_DestroyTexture(cached.texture);
}

SDL_Texture* SdlDrawListRenderer::Acquire(const std::shared_ptr<engine::Texture2D>& texture,
                                          bool greyscale, engine::FilterMode filter) {
  // The colour and grey copies of one texture get neighbouring keys, so both can be cached at
  // once: id 7 gives 14 for colour and 15 for grey.
  uint64_t key = texture->id() * 2 + (greyscale ? 1 : 0);
  Cached& c = cache_[key];
  // An SDL texture can't be resized, so a change of size drops it and the next block makes a new
  // one.
  if (c.texture && (c.width != texture->width() || c.height != texture->height())) {
    SDL_DestroyTexture(c.texture);
    c.texture = nullptr;
  }
  if (!c.texture) {
    c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  texture->width(), texture->height());
    if (!c.texture) {
      engine::LogWarning(std::string("SDL: cannot create a texture: ") + SDL_GetError());
      // The lookup above has already added an entry; left in place, it would be counted as a
      // cached texture.
      cache_.erase(key);
      return nullptr;
    }
    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    c.source = texture;
    c.width = texture->width();
    c.height = texture->height();
    // Any texture version other than 0 now counts as new, so the check below fills the fresh SDL
    // texture.
    c.version = 0;
    c.scale_mode = SDL_ScaleModeNearest;
    SDL_SetTextureScaleMode(c.texture, c.scale_mode);
  }
  if (c.version != texture->version()) {
    auto pixels = texture->pixels();
    if (greyscale) {
      std::vector<Color32> grey(pixels.begin(), pixels.end());
      for (Color32& p : grey) {
        // The weights add up to 256 and 128 rounds to nearest, so white stays 255 and pure red
        // becomes (77 * 255 + 128) >> 8 = 77. Alpha is kept.
        uint8_t l = uint8_t((77u * p.r + 150u * p.g + 29u * p.b + 128u) >> 8);
        p.r = p.g = p.b = l;
      }
      SDL_UpdateTexture(c.texture, nullptr, grey.data(), texture->width() * 4);
    } else {
      SDL_UpdateTexture(c.texture, nullptr, pixels.data(), texture->width() * 4);
    }
    c.version = texture->version();
    ++uploads_;
  }
  SDL_ScaleMode mode =
      filter == engine::FilterMode::kBilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  // The filter is a setting of the SDL texture, not of the draw, so items that share a texture but
  // differ in filter switch it back and forth.
  if (mode != c.scale_mode) {
    SDL_SetTextureScaleMode(c.texture, mode);
    c.scale_mode = mode;
  }
  return c.texture;
}

void SdlDrawListRenderer::DrawItem(const engine::DrawItem& item, int output_height) {
  SDL_Texture* tex = nullptr;
  // Stays 1 without a texture, so the texture coordinates below never divide by zero.
  float tw = 1, th = 1;
  if (item.texture) {
    if (item.texture->width() == 0 || item.texture->height() == 0) return;
    tex = Acquire(item.texture, item.greyscale, item.filter);
    if (!tex) return;
    tw = float(item.texture->width());
    th = float(item.texture->height());
  }
  Color32 tint = Color32::FromColor(item.color);
  if (tint.a == 0) return;
  if (item.clip_enabled) {
    // SDL wants the top edge, measured downwards: with an output height of 720, a clip from y 100
    // to 300 starts at 720 - 300 = 420.
    SDL_Rect clip{item.clip.x, output_height - item.clip.y_max(), item.clip.width,
                  item.clip.height};
    if (clip.w <= 0 || clip.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  const engine::Affine2D& m = item.transform;
  // Rotation, non-uniform scale and mirroring map onto RenderCopyEx (its fast,
  // well-trodden path); only a sheared quad needs raw geometry.
  float ex = std::hypot(m.a, m.b), ey = std::hypot(m.c, m.d);
  // The dot product over both lengths is the cosine of the angle between the axes; up to 0.0001
  // counts as a right angle. An axis of length zero fails the test and goes to the geometry path.
  bool orthogonal = ex > 0 && ey > 0 && std::fabs(m.a * m.c + m.b * m.d) <= 1e-4f * ex * ey;
  if (orthogonal) {
    engine::Vector2 centre = m.Apply({0.5f, 0.5f});
    // SDL turns a rectangle about its own centre, so the box is placed unrotated around the
    // transformed middle of the unit square.
    SDL_FRect dst{centre.x - ex / 2, float(output_height) - centre.y - ey / 2, ex, ey};
    // SDL's angles run clockwise, the engine's counterclockwise: a quarter turn with m.a = 0 and
    // m.b = 1 gives -90.
    double angle = -std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
    // The angle follows the x axis, so a vertical flip covers every mirroring: a mirror in x (m.a
    // = -1, m.d = 1) becomes a half turn plus this flip.
    SDL_RendererFlip flip = m.Determinant() < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    if (tex) {
      // The tint sticks to the cached texture, so it is set on every draw, or the previous item's
      // would show.
      SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
      SDL_SetTextureAlphaMod(tex, tint.a);
      // The source counts from the lower left, SDL from the top: in a texture 64 high, y 0 with
      // height 16 starts at row 48.
      SDL_Rect src{int(std::lround(item.source.x)),
                   int(std::lround(th - item.source.y - item.source.height)),
                   int(std::lround(item.source.width)), int(std::lround(item.source.height))};
      SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, flip);
    } else if (angle == 0) {
      SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
      SDL_RenderFillRectF(renderer_, &dst);
    } else {
      // SDL's rectangle fill takes no angle, so a turned item without a texture is drawn as
      // triangles.
      orthogonal = false;
    }
  }
  if (!orthogonal) {
    // The corners go round from the lower left, and the indices split the quad along the diagonal
    // from corner 0 to corner 2.
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
      engine::Vector2 p = m.Apply({us[i], vs[i]});
      v[i].position = {p.x, float(output_height) - p.y};
      v[i].color = {tint.r, tint.g, tint.b, tint.a};
      float s = item.source.x + us[i] * item.source.width;
      float t = item.source.y + vs[i] * item.source.height;  // lower-left origin
      v[i].tex_coord = {s / tw, (th - t) / th};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
  }
  // The clip is renderer state; left on, it would cut the next item that has none.
  if (item.clip_enabled) SDL_RenderSetClipRect(renderer_, nullptr);
}

// A texture that is still alive stays cached even when nothing draws it any more. Erasing hands
// back the next entry, so the loop can go on while entries disappear.
void SdlDrawListRenderer::Prune() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlDrawListRenderer::Draw(const engine::DrawList& list) {
  // Items are in the list's pixels; the window keeps it at the output size.
  int w = 0, h = list.screen_height();
  // SDL is asked for the height only when the list has none; if that fails too, nothing is
  // cleared, drawn or pruned.
  if (h <= 0 && SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  for (const engine::DrawPass& pass : list.passes()) {
    if (pass.target) continue;
    if (pass.clear) {
      Color32 c = Color32::FromColor(pass.clear_color);
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderClear(renderer_);
    }
    for (const engine::DrawItem& item : pass.items) DrawItem(item, h);
  }
  Prune();
}

bool SdlDrawListRenderer::DrawToTexture(const engine::DrawPass& pass, engine::Texture2D& target) {
  const int w = target.width(), h = target.height();
  if (w <= 0 || h <= 0) return false;
  SDL_Texture* rt =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!rt) {
    engine::LogWarning(std::string("SDL: cannot create a render target: ") + SDL_GetError());
    return false;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  bool ok = SDL_SetRenderTarget(renderer_, rt) == 0;
  if (ok) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (pass.clear) {
      Color32 c = Color32::FromColor(pass.clear_color);
      SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
      SDL_RenderClear(renderer_);
    } else {
      SDL_UpdateTexture(rt, nullptr, target.pixels().data(), w * 4);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The flip uses the target's own height here, not the window's.
    for (const engine::DrawItem& item : pass.items) DrawItem(item, h);
    // SDL reads rows top-down, which is the texture's storage order: the flip
    // to our lower-left origin is the storage convention itself.
    std::vector<Color32> pixels(size_t(w) * size_t(h));
    // Read into a separate buffer, so a failed read can't leave the target half overwritten.
    ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) == 0;
    if (ok) {
      std::copy(pixels.begin(), pixels.end(), target.mutable_pixels().begin());
      target.MarkChanged();
    }
  }
  // Logged before the clean-up calls, which could replace SDL's error text.
  if (!ok) engine::LogWarning(std::string("SDL: cannot draw into a target: ") + SDL_GetError());
  SDL_SetRenderTarget(renderer_, previous);
  SDL_DestroyTexture(rt);
  return ok;
}

}  // namespace platform
