/*
 * Collects text labels in one process-wide state and draws the ones asked for in the current
 * frame. Both Label overloads end in Add, which empties the list when the frame number has moved
 * on; readers compare the same number, so old labels can linger unseen. DrawPending runs the pass
 * callbacks first if they have not run this frame, because they may add labels, then lays out and
 * appends each label.
 */
#include "engine/ui/immediate_gui.h"

#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/text.h"

namespace engine {
namespace {
struct LabelRequest {
  ImmediateGui::LabelInfo info;
  bool wrap = false;
};
struct LabelState {
  std::vector<LabelRequest> labels;
  // Matches no real frame, whereas 0 is what CurrentFrame gives without an engine.
  uint64_t frame = UINT64_MAX;
  Event<> passes;
  uint64_t passes_frame = UINT64_MAX;
};
LabelState& Labels() {
  static LabelState state;
  return state;
}
uint64_t CurrentFrame() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->time().frame_count() : 0;
}
void Add(LabelRequest request) {
  LabelState& state = Labels();
  uint64_t frame = CurrentFrame();
  if (state.frame != frame) {
    state.labels.clear();
    state.frame = frame;
  }
  state.labels.push_back(std::move(request));
}
}  // namespace

void ImmediateGui::Label(Vector2 top_left, std::string text, Color color, float font_size) {
  TextSettings settings;
  settings.font_size = font_size;
  Vector2 size = MeasureText(text, settings);
  // Y points up, so the rect hangs below its top: text of 50 x 16 at (10, 700) gives y 684 and
  // width 51, one pixel spare.
  Rect rect{top_left.x, top_left.y - size.y, size.x + 1, size.y};
  Add({{rect, std::move(text), color, font_size}, false});
}

void ImmediateGui::Label(const Rect& rect, std::string text, Color color, float font_size) {
  Add({{rect, std::move(text), color, font_size}, true});
}

EventToken ImmediateGui::AddGuiPass(std::function<void()> pass) {
  return Labels().passes.Subscribe(std::move(pass));
}

void ImmediateGui::RemoveGuiPass(EventToken token) { Labels().passes.Unsubscribe(token); }

void ImmediateGui::RunGuiPasses() {
  LabelState& state = Labels();
  // Marked before raising, so a callback that reaches DrawPending does not start the passes again.
  state.passes_frame = CurrentFrame();
  state.passes.Raise();
}

size_t ImmediateGui::pending_count() {
  LabelState& state = Labels();
  return state.frame == CurrentFrame() ? state.labels.size() : 0;
}

std::vector<ImmediateGui::LabelInfo> ImmediateGui::pending() {
  std::vector<LabelInfo> out;
  LabelState& state = Labels();
  if (state.frame != CurrentFrame()) return out;
  for (const LabelRequest& label : state.labels) out.push_back(label.info);
  return out;
}

void ImmediateGui::DrawPending(DrawList& list) {
  LabelState& state = Labels();
  // Once per frame, even when several draws happen (screenshots).
  if (state.passes_frame != CurrentFrame()) RunGuiPasses();
  // Checked after the passes, which may have added this frame's first label.
  if (state.frame != CurrentFrame()) return;
  for (const LabelRequest& label : state.labels) {
    TextSettings settings;
    settings.font_size = label.info.font_size;
    settings.color = label.info.color;
    settings.alignment = TextAnchor::kUpperLeft;
    settings.wrap = label.wrap;
    TextLayout layout = LayoutText(label.info.text, settings, label.info.rect);
    AppendText(list, layout, Affine2D::Identity());
  }
}

}  // namespace engine
