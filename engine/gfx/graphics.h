#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"

namespace engine {

class Engine;

struct GraphicsOptions {
  int screen_width = 1280;
  int screen_height = 720;
  float dpi = 96;
  // Draw the screen's passes with the CPU rasteriser every frame (headless
  // screenshots, tests). Off-screen camera targets are always drawn.
  bool rasterise_screen = false;
};

// The render module of one Engine: each frame (render phase) it builds the
// draw list (off-screen cameras, screen cameras, then overlays such as the
// UI), draws camera targets with the CPU rasteriser, optionally the screen too,
// then raises frame_ready for a backend to present.
class Graphics {
 public:
  explicit Graphics(Engine& engine, GraphicsOptions options = {});
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The live instance (the last constructed), or nullptr.
  static Graphics* CurrentOrNull();

  int screen_width() const { return options_.screen_width; }
  int screen_height() const { return options_.screen_height; }
  void SetScreenSize(int width, int height);
  float dpi() const { return options_.dpi; }
  void SetDpi(float dpi) { options_.dpi = dpi; }

  // Sorting layers in drawing order; "Default" is added at the front when missing.
  void SetSortingLayers(std::vector<std::string> names);
  const std::vector<std::string>& sorting_layers() const { return sorting_layers_; }
  // Unknown names give the index of "Default".
  int SortingLayerIndex(std::string_view name) const;

  bool rasterise_screen() const { return options_.rasterise_screen; }
  void SetRasteriseScreen(bool on) { options_.rasterise_screen = on; }

  // Called in order (then by adding order) after the cameras; each appends its
  // own pass(es) to the list. Returns an id for RemoveOverlay.
  using OverlayBuilder = std::function<void(DrawList&)>;
  int AddOverlay(int order, OverlayBuilder builder);
  void RemoveOverlay(int id);

  // One frame's rendering; the engine calls it in its render phase.
  void RenderFrame();
  // Builds the list without drawing anything.
  void BuildDrawList(DrawList& list);

  const DrawList& draw_list() const { return draw_list_; }
  // The screen as the CPU rasteriser drew it (with rasterise_screen on, or
  // after RasteriseScreenNow()).
  const std::shared_ptr<Texture2D>& screen_texture() const { return screen_; }
  // Draws the current frame's screen passes into screen_texture() now, over
  // opaque black.
  const std::shared_ptr<Texture2D>& RasteriseScreenNow();
  uint64_t frames_rendered() const { return frames_rendered_; }

  // Raised after each frame's list is built and its targets drawn.
  Event<const DrawList&> frame_ready;

 private:
  struct Overlay {
    int order;
    int id;
    OverlayBuilder builder;
  };

  Engine& engine_;
  uint64_t system_id_ = 0;
  GraphicsOptions options_;
  std::vector<std::string> sorting_layers_{"Default"};
  std::vector<Overlay> overlays_;
  int next_overlay_id_ = 1;
  DrawList draw_list_;
  std::shared_ptr<Texture2D> screen_;
  uint64_t frames_rendered_ = 0;
  Graphics* previous_ = nullptr;
};

}  // namespace engine
