/*
 * Sizes and places UI rectangles in nested rows, columns and grids, and resizes rectangles to fit
 * their content or keep an aspect ratio. RunLayouts drives it: Collect lists the objects
 * concerned, parents before children, then each axis gets a bottom-up measuring pass and a
 * top-down placing pass. Measuring leaves totals in each group through SetTotals, and a parent
 * group or a ContentSizeFitter reads them back through LayoutSizesOf. A group's SetLayout
 * therefore needs CalculateLayoutInput to have run for the same axis first. Components are found
 * through ObjectIndex, which they join when enabled and leave when disabled.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/object_index.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// One object's request on one axis. The helpers below keep preferred at or above min, which the
// interpolation in SetLayout relies on.
struct ChildSizes {
  float min = 0, preferred = 0, flexible = 0;
};

// Gives null when the object has no registered T, so callers test the result before using it.
template <class T>
T* Enabled(const GameObject& object) {
  return ObjectIndex<T>::First(&object);
}

// What a child asks for on an axis, as groups, texts and images report it, with a
// LayoutElement's overrides on top.
ChildSizes LayoutSizesOf(RectTransform& rt, int axis) {
  // A group takes precedence over a graphic on the same object. Its figures are the ones stored by
  // its last CalculateLayoutInput, so children must be measured before their parents.
  ChildSizes s;
  GameObject& object = rt.game_object();
  if (LayoutGroup* group = Enabled<LayoutGroup>(object)) {
    s.min = group->min_size(axis);
    s.preferred = group->preferred_size(axis);
    s.flexible = group->flexible_size(axis);
  } else if (Graphic* graphic = Enabled<Graphic>(object)) {
    Vector2 p = graphic->PreferredSize();
    float v = axis == 0 ? p.x : p.y;
    // A negative value means the graphic has no preference on this axis, and preferred stays 0.
    if (v >= 0) s.preferred = v;
  }
  // Each override replaces its own figure independently, and 0 counts as set. An element with only
  // min_width still takes its preferred width from the group or graphic.
  if (LayoutElement* e = Enabled<LayoutElement>(object)) {
    float min_v = axis == 0 ? e->min_width : e->min_height;
    float pref_v = axis == 0 ? e->preferred_width : e->preferred_height;
    float flex_v = axis == 0 ? e->flexible_width : e->flexible_height;
    if (min_v >= 0) s.min = min_v;
    if (pref_v >= 0) s.preferred = pref_v;
    if (flex_v >= 0) s.flexible = flex_v;
  }
  // A minimum above the preferred size lifts it: min 50 with preferred 30 gives 50 for both.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// With control_size the child is asked what it wants. Otherwise its current size serves as both
// min and preferred, so the group reserves that much room and leaves the size alone. Forced
// expansion raises flexible to at least 1 but keeps a larger share, such as 3.
ChildSizes ChildSizesFor(RectTransform& child, int axis, bool control_size, bool force_expand) {
  ChildSizes s;
  if (control_size) {
    s = LayoutSizesOf(child, axis);
  } else {
    float current = axis == 0 ? child.size().x : child.size().y;
    s.min = s.preferred = current;
    s.flexible = 0;
  }
  if (force_expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

// Adds a node before its descendants, an order both passes of RunLayouts depend on. An inactive or
// destroyed object cuts off its whole subtree, while an active one without layout components is
// left out but still searched below.
void Collect(Transform& node, std::vector<GameObject*>& out) {
  GameObject& object = node.game_object();
  if (!object.active_in_hierarchy() || object.is_destroyed()) return;
  if (Enabled<LayoutGroup>(object) || Enabled<ContentSizeFitter>(object) ||
      Enabled<AspectRatioFitter>(object)) {
    out.push_back(&object);
  }
  for (Transform* child : node.children()) Collect(*child, out);
}

}  // namespace

void LayoutElement::OnEnable() { ObjectIndex<LayoutElement>::Add(&game_object(), this); }
void LayoutElement::OnDisable() { ObjectIndex<LayoutElement>::Remove(&game_object(), this); }
// Registers under the base type, so a single lookup of LayoutGroup finds rows, columns and grids
// alike.
void LayoutGroup::OnEnable() { ObjectIndex<LayoutGroup>::Add(&game_object(), this); }
void LayoutGroup::OnDisable() { ObjectIndex<LayoutGroup>::Remove(&game_object(), this); }
void ContentSizeFitter::OnEnable() { ObjectIndex<ContentSizeFitter>::Add(&game_object(), this); }
void ContentSizeFitter::OnDisable() {
  ObjectIndex<ContentSizeFitter>::Remove(&game_object(), this);
}

// Direct children only, in hierarchy order, which is also the order of placement. Measuring and
// placing both use this list, so they agree on which children count. A disabled LayoutElement is
// not in the index, so its ignore_layout has no effect.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : transform().children()) {
    GameObject& object = child->game_object();
    if (!object.active_in_hierarchy() || object.is_destroyed()) continue;
    RectTransform* rt = RectTransform::Of(object);
    if (!rt) continue;
    if (LayoutElement* e = Enabled<LayoutElement>(object); e && e->ignore_layout) continue;
    out.push_back(rt);
  }
  return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(child_alignment);
  if (axis == 0) return (a % 3) * 0.5f;  // left, centre, right
  return (a / 3) * 0.5f;                 // upper, middle, lower (from the top)
}

// `required` must exclude padding, which is subtracted here. With size 200, padding 10 on both
// sides and required 100, the surplus is 80 and a centred block starts at 10 + 40 = 50. A block
// that is too large gives a negative surplus: required 220 starts at -10 when centred and spills
// out equally at both ends.
float LayoutGroup::StartOffset(int axis, float required) const {
  RectTransform* rt = RectTransform::Of(game_object());
  float size = rt ? (axis == 0 ? rt->size().x : rt->size().y) : 0.0f;
  float padding_total = axis == 0 ? padding.horizontal() : padding.vertical();
  float start = axis == 0 ? padding.left : padding.top;
  float surplus = size - padding_total - required;
  return start + surplus * AlignmentOnAxis(axis);
}

// A negative size keeps the child's current one, so only its place changes.
void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
  float s = size >= 0 ? size : (axis == 0 ? child.size().x : child.size().y);
  child.SetInsetAndSizeFromParentEdge(
      axis == 0 ? RectTransform::Edge::kLeft : RectTransform::Edge::kTop, position, s);
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
  min_[axis] = min;
  preferred_[axis] = preferred;
  flexible_[axis] = flexible;
}

// ---- Horizontal / vertical -------------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(int axis) {
  // True when the axis is the one the children are lined up on: horizontal for a row, vertical for
  // a column.
  bool main = (axis == 1) == vertical_;
  bool control = axis == 0 ? child_control_width : child_control_height;
  bool force = axis == 0 ? child_force_expand_width : child_force_expand_height;
  float padding_total = axis == 0 ? padding.horizontal() : padding.vertical();
  float total_min = padding_total, total_pref = padding_total, total_flex = 0;
  std::vector<RectTransform*> children = LayoutChildren();
  bool first = true;
  for (RectTransform* child : children) {
    ChildSizes s = ChildSizesFor(*child, axis, control, force);
    // Along the line sizes add up with gaps between them; across it the largest child decides.
    // With padding 20 in total, spacing 10 and preferred sizes 50 and 30, the line needs 20 + 50 +
    // 10 + 30 = 110, while the same sizes across it need 50 + 20 = 70.
    if (main) {
      float gap = first ? 0.0f : spacing;
      total_min += s.min + gap;
      total_pref += s.preferred + gap;
      total_flex += s.flexible;
    } else {
      total_min = std::max(total_min, s.min + padding_total);
      total_pref = std::max(total_pref, s.preferred + padding_total);
      total_flex = std::max(total_flex, s.flexible);
    }
    first = false;
  }
  total_pref = std::max(total_min, total_pref);
  SetTotals(axis, total_min, total_pref, total_flex);
}

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
  RectTransform* rt = RectTransform::Of(game_object());
  if (!rt) return;
  float size = axis == 0 ? rt->size().x : rt->size().y;
  bool main = (axis == 1) == vertical_;
  bool control = axis == 0 ? child_control_width : child_control_height;
  bool force = axis == 0 ? child_force_expand_width : child_force_expand_height;
  float alignment = AlignmentOnAxis(axis);
  float padding_total = axis == 0 ? padding.horizontal() : padding.vertical();
  std::vector<RectTransform*> children = LayoutChildren();
  // Across the line each child is placed on its own, without regard to its siblings or to the
  // stored totals.
  if (!main) {
    float inner = size - padding_total;
    for (RectTransform* child : children) {
      ChildSizes s = ChildSizesFor(*child, axis, control, force);
      // The child gets the inner room, but no less than its minimum and, unless flexible, no more
      // than its preferred size. With inner 180, min 20 and preferred 60 it gets 60, or 180 when
      // flexible is above 0.
      float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
      float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        // The child keeps its size and is aligned inside the room reserved for it; the difference
        // is non-zero only when expansion made that room larger than the child.
        float current = axis == 0 ? child->size().x : child->size().y;
        SetChildAlongAxis(*child, axis, start + (required - current) * alignment);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  // These totals come from CalculateLayoutInput on this axis and include padding and gaps, so they
  // compare directly with the full size of the rect.
  float total_min = min_[axis], total_pref = preferred_[axis], total_flex = flexible_[axis];
  float flexible_multiplier = 0;
  float surplus = size - total_pref;
  if (surplus > 0) {
    // Room beyond the preferred total is either left around the block or shared out. With no
    // flexible child the block moves as a whole by the alignment; padding is taken off because
    // StartOffset accounts for it itself. Otherwise children grow by their share: surplus 60 over
    // flexible 1 and 2 gives a multiplier of 20, so they gain 20 and 40.
    if (total_flex == 0) {
      pos = StartOffset(axis, total_pref - padding_total);
    } else {
      flexible_multiplier = surplus / total_flex;
    }
  }
  float min_max_lerp = 0;
  // How far children grow from min towards preferred. Size 150 between totals of 100 and 200 gives
  // 0.5, so a child with min 40 and preferred 100 gets 70. Below the minimum total the factor
  // stays 0 and the children overflow. Equal totals would divide by zero, and then every child's
  // min equals its preferred size, so 0 serves as well.
  if (total_min != total_pref)
    min_max_lerp = Clamp01((size - total_min) / (total_pref - total_min));
  for (RectTransform* child : children) {
    ChildSizes s = ChildSizesFor(*child, axis, control, force);
    float child_size =
        LerpUnclamped(s.min, s.preferred, min_max_lerp) + s.flexible * flexible_multiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, child_size);
    } else {
      // Aligned within its slot without resizing: a child of 40 in a slot of 100 moves by 30 when
      // centred.
      float current = axis == 0 ? child->size().x : child->size().y;
      SetChildAlongAxis(*child, axis, pos + (child_size - current) * alignment);
    }
    // Advances by the slot rather than the child's own size, so uncontrolled children still keep
    // to the shared spacing.
    pos += child_size + spacing;
  }
}

// ---- Grid -----------------------------------------------------------------------------------

void GridLayoutGroup::CalculateLayoutInput(int axis) {
  int n = static_cast<int>(LayoutChildren().size());
  int count = std::max(1, constraint_count);
  if (axis == 0) {
    int min_columns = 0, preferred_columns = 0;
    if (constraint == Constraint::kFixedColumnCount) {
      min_columns = preferred_columns = count;
    } else if (constraint == Constraint::kFixedRowCount) {
      // Rounds up so a partly filled column counts: 7 cells in 3 rows need (7 + 2) / 3 = 3
      // columns.
      min_columns = preferred_columns = (n + count - 1) / count;
    } else {
      // Free to wrap, the grid can shrink to one column but prefers a roughly square block: 10
      // cells give ceil(3.16) = 4 columns.
      min_columns = 1;
      preferred_columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    }
    auto width = [&](int columns) {
      // Each column carries one spacing, and the last one is taken off again: 3 columns of 100
      // with spacing 10 take 330 - 10 = 320 plus padding.
      return padding.horizontal() + (cell_size.x + spacing.x) * columns - spacing.x;
    };
    SetTotals(0, width(min_columns), width(preferred_columns), 0);
    return;
  }
  // The number of rows can depend on the width, so the horizontal placing must be finished before
  // this axis is measured.
  RectTransform* rt = RectTransform::Of(game_object());
  float width = rt ? rt->size().x : 0.0f;
  int rows = 0;
  if (constraint == Constraint::kFixedColumnCount) {
    rows = (n + count - 1) / count;
  } else if (constraint == Constraint::kFixedRowCount) {
    rows = count;
  } else {
    // Adding one spacing makes up for the last column having none after it. The 0.001 keeps an
    // exact fit from being lost to rounding: 320 of inner width with cells of 100 and spacing 10
    // gives 330.001 / 110, so 3 columns.
    int columns = std::max(
        1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                       (cell_size.x + spacing.x))));
    rows = (n + columns - 1) / columns;
  }
  float height = padding.vertical() + (cell_size.y + spacing.y) * rows - spacing.y;
  SetTotals(1, height, height, 0);
}

void GridLayoutGroup::SetLayout(int axis) {
  RectTransform* rt = RectTransform::Of(game_object());
  if (!rt) return;
  std::vector<RectTransform*> children = LayoutChildren();
  int n = static_cast<int>(children.size());
  // Past this point n is at least 1, which the clamps below need for their upper bounds not to
  // fall under 1.
  if (n == 0) return;
  Vector2 size = rt->size();
  int count = std::max(1, constraint_count);
  int cells_x = 1, cells_y = 1;
  if (constraint == Constraint::kFixedColumnCount) {
    cells_x = count;
    cells_y = (n + cells_x - 1) / cells_x;
  } else if (constraint == Constraint::kFixedRowCount) {
    cells_y = count;
    cells_x = (n + cells_y - 1) / cells_y;
  } else {
    // A pitch of zero or less cannot be divided by, so as many cells as there are children are
    // allowed on that side.
    cells_x = cell_size.x + spacing.x <= 0
                  ? n
                  : std::max(1, static_cast<int>(std::floor(
                                    (size.x - padding.horizontal() + spacing.x + 0.001f) /
                                    (cell_size.x + spacing.x))));
    cells_y = cell_size.y + spacing.y <= 0
                  ? n
                  : std::max(1, static_cast<int>(
                                    std::floor((size.y - padding.vertical() + spacing.y + 0.001f) /
                                               (cell_size.y + spacing.y))));
  }
  // The corners are numbered so that odd values are on the right and values from 2 up are at the
  // bottom.
  int corner = static_cast<int>(start_corner);
  bool from_right = corner % 2 == 1;
  bool from_bottom = corner / 2 == 1;
  // per_main is how many cells go in before wrapping; actual_x and actual_y are the columns and
  // rows really occupied. Alignment uses the occupied block, so 3 children in a grid with room for
  // 5 columns are centred as 3 columns.
  int per_main = 0, actual_x = 0, actual_y = 0;
  if (start_axis == StartAxis::kHorizontal) {
    per_main = cells_x;
    actual_x = std::clamp(cells_x, 1, n);
    actual_y = std::clamp(cells_y, 1, (n + per_main - 1) / per_main);
  } else {
    per_main = cells_y;
    actual_y = std::clamp(cells_y, 1, n);
    actual_x = std::clamp(cells_x, 1, (n + per_main - 1) / per_main);
  }
  float required_x = actual_x * cell_size.x + (actual_x - 1) * spacing.x;
  float required_y = actual_y * cell_size.y + (actual_y - 1) * spacing.y;
  float start = axis == 0 ? StartOffset(0, required_x) : StartOffset(1, required_y);
  for (int i = 0; i < n; ++i) {
    int px, py;
    if (start_axis == StartAxis::kHorizontal) {
      px = i % per_main;
      py = i / per_main;
    } else {
      px = i / per_main;
      py = i % per_main;
    }
    // Mirrors within the occupied block: with 3 columns, a cell in column 0 goes to column 2.
    if (from_right) px = actual_x - 1 - px;
    if (from_bottom) py = actual_y - 1 - py;
    if (axis == 0) {
      // The cell size is imposed on the child; min, preferred and flexible sizes of children play
      // no part in a grid.
      SetChildAlongAxis(*children[i], 0, start + (cell_size.x + spacing.x) * px, cell_size.x);
    } else {
      SetChildAlongAxis(*children[i], 1, start + (cell_size.y + spacing.y) * py, cell_size.y);
    }
  }
}

// ---- Content size fitter --------------------------------------------------------------------

void ContentSizeFitter::Apply(int axis) {
  FitMode mode = axis == 0 ? horizontal_fit : vertical_fit;
  if (mode == FitMode::kUnconstrained) return;
  RectTransform* rt = RectTransform::Of(game_object());
  if (!rt) return;
  ChildSizes s = LayoutSizesOf(*rt, axis);
  float target = mode == FitMode::kMinSize ? s.min : s.preferred;
  float current = axis == 0 ? rt->size().x : rt->size().y;
  if (target == current) return;
  rt->SetSizeWithCurrentAnchors(
      axis == 0 ? RectTransform::Axis::kHorizontal : RectTransform::Axis::kVertical, target);
}

// ---- Aspect ratio fitter --------------------------------------------------------------------

void AspectRatioFitter::OnEnable() { ObjectIndex<AspectRatioFitter>::Add(&game_object(), this); }
void AspectRatioFitter::OnDisable() {
  ObjectIndex<AspectRatioFitter>::Remove(&game_object(), this);
}

void AspectRatioFitter::Apply(int axis) {
  RectTransform* rt = RectTransform::Of(game_object());
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // ratios.
  if (!rt || !(aspect_ratio > 0)) return;
  switch (aspect_mode) {
    case AspectMode::kNone:
      return;
    case AspectMode::kWidthControlsHeight:
      // Acts in the vertical pass only, when the width has been settled by the horizontal one:
      // width 320 at ratio 1.6 gives height 200.
      if (axis == 1) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::kVertical, rt->size().x / aspect_ratio);
      }
      return;
    case AspectMode::kHeightControlsWidth:
      if (axis == 0) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::kHorizontal,
                                      rt->size().y * aspect_ratio);
      }
      return;
    case AspectMode::kFitInParent:
    case AspectMode::kEnvelopeParent: {
      // Sets both sides in either pass, so the vertical pass picks up a parent height that changed
      // after the horizontal one.
      Rect parent = rt->ParentRect();
      if (parent.width <= 0 || parent.height <= 0) return;
      bool parent_wider = parent.width / parent.height > aspect_ratio;
      // Fitting inside follows the parent's shorter side; covering it, the longer.
      bool follow_height = (aspect_mode == AspectMode::kFitInParent) == parent_wider;
      // In a 200 by 100 parent at ratio 1, fitting follows the height and gives 100 by 100;
      // covering follows the width and gives 200 by 200.
      Vector2 size = follow_height ? Vector2{parent.height * aspect_ratio, parent.height}
                                   : Vector2{parent.width, parent.width / aspect_ratio};
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetAnchoredPosition({0, 0});
      // With anchors on the parent's corners the size delta is the difference from the parent's
      // size, here (-100, 0) when fitting and (0, 100) when covering.
      rt->SetSizeDelta({size.x - parent.width, size.y - parent.height});
      return;
    }
  }
}

void RunLayouts(RectTransform& root) {
  std::vector<GameObject*> nodes;
  Collect(root.transform(), nodes);
  if (nodes.empty()) return;
  // The horizontal axis is finished completely before the vertical one starts, because grid rows
  // and width-driven heights are worked out from final widths.
  for (int axis = 0; axis < 2; ++axis) {
    // Bottom-up: a fitted child takes its size before its parent measures it.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      // The group measures first because the fitter on the same object reads the totals it has
      // just stored.
      if (LayoutGroup* group = Enabled<LayoutGroup>(**it)) group->CalculateLayoutInput(axis);
      if (ContentSizeFitter* fitter = Enabled<ContentSizeFitter>(**it)) fitter->Apply(axis);
    }
    // Parents come first, since a group's SetLayout may resize children that then arrange their
    // own content within the new size.
    for (GameObject* node : nodes) {
      // Applied again because a parent group may have resized this object since the measuring
      // pass. Both fitters run before SetLayout so that the group divides up the final size.
      if (ContentSizeFitter* fitter = Enabled<ContentSizeFitter>(*node)) fitter->Apply(axis);
      if (AspectRatioFitter* fitter = Enabled<AspectRatioFitter>(*node)) fitter->Apply(axis);
      if (LayoutGroup* group = Enabled<LayoutGroup>(*node)) group->SetLayout(axis);
    }
  }
}

}  // namespace engine
