#include "engine/ui/immediate_gui.h"

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/text.h"

namespace engine {
namespace {
struct LabelRequest {
  Vector2 top_left;
  std::string text;
  Color color;
  float font_size;
};
struct LabelState {
  std::vector<LabelRequest> labels;
  uint64_t frame = UINT64_MAX;
};
LabelState& Labels() {
  static LabelState state;
  return state;
}
uint64_t CurrentFrame() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->time().frame_count() : 0;
}
}  // namespace

void ImmediateGui::Label(Vector2 top_left, std::string text, Color color, float font_size) {
  LabelState& state = Labels();
  uint64_t frame = CurrentFrame();
  if (state.frame != frame) {
    state.labels.clear();
    state.frame = frame;
  }
  state.labels.push_back({top_left, std::move(text), color, font_size});
}

size_t ImmediateGui::pending_count() {
  LabelState& state = Labels();
  return state.frame == CurrentFrame() ? state.labels.size() : 0;
}

void ImmediateGui::DrawPending(DrawList& list) {
  LabelState& state = Labels();
  if (state.frame != CurrentFrame()) return;
  for (const LabelRequest& label : state.labels) {
    TextSettings settings;
    settings.font_size = label.font_size;
    settings.color = label.color;
    Vector2 size = MeasureText(label.text, settings);
    Rect box{label.top_left.x, label.top_left.y - size.y, size.x + 1, size.y};
    TextLayout layout = LayoutText(label.text, settings, box);
    AppendText(list, layout, Affine2D::Identity());
  }
}

}  // namespace engine
