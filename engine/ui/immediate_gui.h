#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"

namespace engine {

// Text drawn for one frame only, above the canvases: call Label every frame it should show
// (debug read-outs, captions). Positions are screen pixels, the text's top-left corner. Drawn
// while at least one canvas is enabled (labels ride on the UI pass).
class ImmediateGui {
 public:
  static void Label(Vector2 top_left, std::string text, Color color = Color::White(),
                    float font_size = 14);
  // Labels asked for this frame.
  static size_t pending_count();
  // Appends this frame's labels (the UI pass calls it).
  static void DrawPending(DrawList& list);
};

}  // namespace engine
