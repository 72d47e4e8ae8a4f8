#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"

namespace engine {

// Text drawn for one frame only, above the canvases: call Label every frame it should show
// (debug read-outs, captions), from anywhere or from a GUI pass callback, which runs once per
// frame in the UI pass after the canvases are drawn. Positions are screen pixels, origin
// bottom-left. Drawn while at least one canvas is enabled (labels ride on the UI pass).
class ImmediateGui {
 public:
  struct LabelInfo {
    Rect rect;  // screen pixels; the text starts at its top-left corner
    std::string text;
    Color color;
    float font_size = 14;
  };

  // The text's top-left corner at `top_left`, as wide as it needs.
  static void Label(Vector2 top_left, std::string text, Color color = Color::White(),
                    float font_size = 14);
  // The text in `rect` from its top-left corner, wrapped to its width.
  static void Label(const Rect& rect, std::string text, Color color = Color::White(),
                    float font_size = 14);

  // A callback run in every GUI pass, in the order added.
  static EventToken AddGuiPass(std::function<void()> pass);
  static void RemoveGuiPass(EventToken token);
  // Runs the GUI pass callbacks now (the UI pass does it; headless checks may too).
  static void RunGuiPasses();

  // Labels asked for this frame.
  static size_t pending_count();
  static std::vector<LabelInfo> pending();
  // Runs the GUI passes, then appends this frame's labels (the UI pass calls it).
  static void DrawPending(DrawList& list);
};

}  // namespace engine
