#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

// The rectangle of a UI object inside its parent's rectangle. It places the object's
// Transform: the local position is the pivot's place in the parent's rect, so Transform reads
// (position, TransformPoint) stay meaningful and a Transform write moves the anchored position.
// Under a screen-space Canvas world units are screen pixels.
class RectTransform : public Component {
 public:
  enum class Axis { kHorizontal, kVertical };
  enum class Edge { kLeft, kRight, kTop, kBottom };

  // The RectTransform of an object, or nullptr.
  static RectTransform* Of(const GameObject& object);
  static RectTransform* Of(const Transform* transform) {
    return transform ? Of(transform->game_object()) : nullptr;
  }
  // Makes an object with a RectTransform under `parent`.
  static RectTransform* Create(std::string_view name, Transform* parent);

  ~RectTransform() override;
  void Awake() override;

  Vector2 anchor_min() const { return anchor_min_; }
  Vector2 anchor_max() const { return anchor_max_; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);
  Vector2 anchored_position() const;
  void SetAnchoredPosition(Vector2 v);
  Vector2 size_delta() const { return size_delta_; }
  void SetSizeDelta(Vector2 v);
  // The lower-left corner relative to the lower-left anchor, and the upper-right one relative
  // to the upper-right anchor.
  Vector2 offset_min() const;
  Vector2 offset_max() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  // Sets size_delta so that the size on that axis becomes `size`.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to a parent edge, `inset` from it, with `size` along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  float local_rotation() const;
  void SetLocalRotation(float degrees);

  // In local space (the pivot at the origin).
  Rect rect() const;
  Vector2 size() const;
  float width() const { return size().x; }
  float height() const { return size().y; }
  // The parent's rect in its local space; an empty rect at the origin without a parent rect.
  Rect ParentRect() const;
  // Bottom-left, top-left, top-right, bottom-right, in world space.
  void GetWorldCorners(Vector3 corners[4]) const;
  // The axis-aligned bounds of the world corners.
  Rect WorldRect() const;
  // Whether a world (screen) point lies inside the rect, rotation included.
  bool ContainsWorldPoint(Vector2 point) const;

  // Places the Transform from the parent's rect now; children follow when the size changed.
  void Apply();
  // Places this and every RectTransform below it.
  void ApplyTree();

 private:
  void SyncFromTransform() const;
  void Changed(bool size_may_change);

  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchored_position_;
  Vector2 size_delta_{100, 100};
  mutable Vector2 written_local_;
  mutable bool written_ = false;
};

}  // namespace engine
