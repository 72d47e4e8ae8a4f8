/*
 * Runs the render phase of each frame: cameras and then overlays fill one draw list, the
 * rasteriser handles texture targets and optionally the screen, and listeners receive the finished
 * list. The newest instance becomes the global current one, which cameras ask for the screen size.
 */
#include "engine/gfx/graphics.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/guard.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/rasteriser.h"

namespace engine {
namespace {
Graphics* current_graphics = nullptr;
}

Graphics::Graphics(Engine& engine, GraphicsOptions options)
    : engine_(engine), options_(options), previous_(current_graphics) {
  // Instances nest: the destructor puts the previous one back, so they must be destroyed in
  // reverse order of creation.
  current_graphics = this;
  system_id_ = engine_.AddSystem(
      FramePhase::kRender, [this] { RenderFrame(); }, "render");
}

Graphics::~Graphics() {
  // The registered callback captures this, so it has to go before the object does.
  engine_.RemoveSystem(system_id_);
  if (current_graphics == this) current_graphics = previous_;
}

Graphics* Graphics::CurrentOrNull() { return current_graphics; }

void Graphics::SetScreenSize(int width, int height) {
  options_.screen_width = std::max(width, 0);
  options_.screen_height = std::max(height, 0);
}

void Graphics::SetSortingLayers(std::vector<std::string> names) {
  // A list that already names Default keeps it where it stands; otherwise it becomes the lowest
  // layer.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) {
    names.insert(names.begin(), "Default");
  }
  sorting_layers_ = std::move(names);
}

int Graphics::SortingLayerIndex(std::string_view name) const {
  // Unknown names take Default's index: with Back, Default, Front, the name Fog gives 1.
  int fallback = 0;
  for (size_t i = 0; i < sorting_layers_.size(); ++i) {
    if (sorting_layers_[i] == name) return int(i);
    if (sorting_layers_[i] == "Default") fallback = int(i);
  }
  return fallback;
}

int Graphics::AddOverlay(int order, OverlayBuilder builder) {
  int id = next_overlay_id_++;
  overlays_.push_back({order, id, std::move(builder)});
  // Overlays of equal order stay in the order they were added.
  std::stable_sort(overlays_.begin(), overlays_.end(),
                   [](const Overlay& a, const Overlay& b) { return a.order < b.order; });
  return id;
}

void Graphics::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void Graphics::BuildDrawList(DrawList& list) {
  list.Clear();
  list.SetScreenSize(options_.screen_width, options_.screen_height);
  for (Camera* camera : Camera::AllCameras()) BuildCameraPass(*camera, list);
  // A builder may add or remove overlays; run over a copy.
  std::vector<Overlay> overlays = overlays_;
  for (const Overlay& overlay : overlays) {
    if (overlay.builder) GuardedCall("A render overlay", [&] { overlay.builder(list); });
  }
}

const std::shared_ptr<Texture2D>& Graphics::RasteriseScreenNow() {
  if (!screen_) screen_ = Texture2D::Create(options_.screen_width, options_.screen_height);
  // A size change takes effect here, at the next rasterisation, not in SetScreenSize.
  if (screen_->width() != options_.screen_width || screen_->height() != options_.screen_height) {
    screen_->Reinitialize(options_.screen_width, options_.screen_height);
  }
  // Like a display, the screen starts black where no camera clears it.
  Rasteriser::Clear(*screen_, Color::Black());
  for (const DrawPass& pass : draw_list_.passes()) {
    if (!pass.target) Rasteriser::RunPass(*screen_, pass);
  }
  return screen_;
}

void Graphics::RenderFrame() {
  BuildDrawList(draw_list_);
  // Texture targets come first because screen passes may sample them.
  Rasteriser::RenderTargets(draw_list_);
  if (options_.rasterise_screen) RasteriseScreenNow();
  ++frames_rendered_;
  // Raised last, so listeners see this frame's list, with the frame already counted.
  frame_ready.RaiseGuarded("Frame ready", draw_list_);
}

}  // namespace engine
