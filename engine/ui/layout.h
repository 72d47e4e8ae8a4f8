#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/text.h"

namespace engine {

class RectTransform;

// Overrides of the sizes a layout group reads from a child; negative values are unset.
class LayoutElement : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  bool ignore_layout = false;
  float min_width = -1, min_height = -1;
  float preferred_width = -1, preferred_height = -1;
  float flexible_width = -1, flexible_height = -1;
};

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// Base of the layout groups. Groups place their active children (those not ignoring layout)
// every frame: children are anchored to the group's top-left corner.
class LayoutGroup : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  RectOffset padding;
  TextAnchor child_alignment = TextAnchor::kUpperLeft;

  // What the group needs, filled in by the layout pass (axis 0 horizontal, 1 vertical).
  float min_size(int axis) const { return min_[axis]; }
  float preferred_size(int axis) const { return preferred_[axis]; }
  float flexible_size(int axis) const { return flexible_[axis]; }

  virtual void CalculateLayoutInput(int axis) = 0;
  virtual void SetLayout(int axis) = 0;

 protected:
  std::vector<RectTransform*> LayoutChildren() const;
  // Start of a block of `required` along the axis, by padding and alignment.
  float StartOffset(int axis, float required) const;
  float AlignmentOnAxis(int axis) const;
  // Anchors the child to the top-left and sets its place (and size when size >= 0).
  static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size = -1);
  void SetTotals(int axis, float min, float preferred, float flexible);

  float min_[2] = {0, 0};
  float preferred_[2] = {0, 0};
  float flexible_[2] = {0, 0};
};

// A row (horizontal) or a column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool child_control_width = false;
  bool child_control_height = false;
  bool child_force_expand_width = false;
  bool child_force_expand_height = false;

  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of a fixed size in rows (or columns); the column count may be fixed. The cell size may
// change every frame: the next layout pass uses it.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner : uint8_t { kUpperLeft, kUpperRight, kLowerLeft, kLowerRight };
  enum class StartAxis : uint8_t { kHorizontal, kVertical };
  enum class Constraint : uint8_t { kFlexible, kFixedColumnCount, kFixedRowCount };

  Vector2 cell_size{100, 100};
  Vector2 spacing;
  Corner start_corner = Corner::kUpperLeft;
  StartAxis start_axis = StartAxis::kHorizontal;
  Constraint constraint = Constraint::kFlexible;
  int constraint_count = 2;

  void CalculateLayoutInput(int axis) override;
  void SetLayout(int axis) override;
};

// Resizes its own rect to the preferred (or minimum) size of its content: the layout group
// on the same object, else its text or image.
class ContentSizeFitter : public Component {
 public:
  enum class FitMode : uint8_t { kUnconstrained, kMinSize, kPreferredSize };
  FitMode horizontal_fit = FitMode::kUnconstrained;
  FitMode vertical_fit = FitMode::kUnconstrained;

  void OnEnable() override;
  void OnDisable() override;

  void Apply(int axis);
};

// Keeps its own rect at an aspect ratio (width / height): one side follows the other, or the
// rect fits inside or covers its parent's rect, centred.
class AspectRatioFitter : public Component {
 public:
  enum class AspectMode : uint8_t {
    kNone,
    kWidthControlsHeight,
    kHeightControlsWidth,
    kFitInParent,
    kEnvelopeParent,
  };
  AspectMode aspect_mode = AspectMode::kNone;
  float aspect_ratio = 1;

  void OnEnable() override;
  void OnDisable() override;

  // Sets what the mode controls on that axis (0 horizontal, 1 vertical).
  void Apply(int axis);
};

// Runs the layout groups and fitters at and below `root` now: sizes are gathered bottom-up,
// then set top-down, first horizontally, then vertically.
void RunLayouts(RectTransform& root);

class LayoutRebuilder {
 public:
  // "Recompute the content layout" now rather than at the end of the frame.
  static void ForceRebuildLayoutImmediate(RectTransform& root) { RunLayouts(root); }
};

}  // namespace engine
