/*
 * Keeps a rect's anchors, pivot, anchored position and size delta, and writes the resulting pivot
 * position into the object's Transform. Sizes are computed on demand by walking up the parents,
 * while positions are pushed down through Apply and Changed. The link to the Transform runs both
 * ways: Apply remembers what it wrote, and SyncFromTransform turns a different value found there
 * into a new anchored position. Setters therefore have to sync before they change a field.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/ui/layout_math.h"

namespace engine {

namespace {
// Looked up for every rect on every frame: remember each object's RectTransform.
std::unordered_map<const GameObject*, RectTransform*>& Cache() {
  // The pointers don't own anything, so the destructor has to take its entry out.
  static std::unordered_map<const GameObject*, RectTransform*> cache;
  return cache;
}
}  // namespace

RectTransform::~RectTransform() {
  auto& cache = Cache();
  auto it = cache.find(&game_object());
  // The entry may already belong to another RectTransform that Of found on the same object; that
  // one stays.
  if (it != cache.end() && it->second == this) cache.erase(it);
}

RectTransform* RectTransform::Of(const GameObject& object) {
  auto& cache = Cache();
  auto it = cache.find(&object);
  // A destroyed component can still be in the map, so a hit counts only while it is alive;
  // otherwise the lookup below replaces or erases the entry.
  if (it != cache.end() && !it->second->is_destroyed()) return it->second;
  RectTransform* found = object.GetComponent<RectTransform>();
  if (found) {
    cache[&object] = found;
  } else if (it != cache.end()) {
    cache.erase(it);
  }
  return found;
}

RectTransform* RectTransform::Create(std::string_view name, Transform* parent) {
  GameObject* object = GameObject::Create(name, parent);
  return object->AddComponent<RectTransform>();
}

void RectTransform::Awake() { Apply(); }

Rect RectTransform::ParentRect() const {
  if (RectTransform* parent = Of(transform().parent())) return parent->rect();
  return {};
}

Vector2 RectTransform::size() const {
  // With both anchors on one point the parent has no say, which also ends the walk up the parents.
  // Otherwise the anchor span is added: anchors 0 to 1 in an 800 wide parent with a delta of -20
  // give 780.
  if (anchor_min_ == anchor_max_) return size_delta_;
  Rect parent = ParentRect();
  return (anchor_max_ - anchor_min_) * parent.size() + size_delta_;
}

Rect RectTransform::rect() const { return ui_math::LocalRect(size(), pivot_); }

void RectTransform::SyncFromTransform() const {
  // Before the first Apply there is no written position to compare with, so the Transform's value
  // isn't taken as a move.
  if (!written_) return;
  Vector3 local = transform().local_position();
  Vector2 now{local.x, local.y};
  if (now == written_local_) return;
  // Someone moved the Transform itself: the anchored position follows it.
  anchored_position_ = ui_math::AnchoredPositionFor(ParentRect(), anchor_min_, anchor_max_, pivot_,
                                                    now, size_delta_);
  written_local_ = now;
}

Vector2 RectTransform::anchored_position() const {
  SyncFromTransform();
  return anchored_position_;
}

void RectTransform::Apply() {
  SyncFromTransform();
  ui_math::RectPlacement placement = ui_math::PlaceRect(ParentRect(), anchor_min_, anchor_max_,
                                                        pivot_, anchored_position_, size_delta_);
  // Only x and y come from the layout; the z that the Transform already has is kept.
  Vector3 local = transform().local_position();
  local.x = placement.local_position.x;
  local.y = placement.local_position.y;
  transform().SetLocalPosition(local);
  written_local_ = placement.local_position;
  written_ = true;
}

void RectTransform::ApplyTree() {
  Apply();
  for (Transform* child : transform().children()) {
    if (RectTransform* rt = Of(child)) {
      rt->ApplyTree();
    } else {
      // A plain object between rects: its children measure against an empty rect.
      for (Transform* grandchild : child->children()) {
        if (RectTransform* g = Of(grandchild)) g->ApplyTree();
      }
    }
  }
}

void RectTransform::Changed(bool size_may_change) {
  Apply();
  if (!size_may_change) return;
  // Children hang off this rect: re-place them, and theirs when they stretch with it.
  for (Transform* child : transform().children()) {
    RectTransform* rt = Of(child);
    if (!rt) continue;
    // A child anchored to a point keeps its size when this rect changes, so its own children stay
    // put and placing it alone is enough. A stretched child changes size too and has to pass the
    // change on.
    if (rt->anchor_min_ != rt->anchor_max_) {
      rt->Changed(true);
    } else {
      rt->Apply();
    }
  }
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // A pending Transform move must be converted with the old anchors. Left until Apply, it would be
  // measured against the new ones and give another anchored position.
  SyncFromTransform();
  anchor_min_ = v;
  Changed(true);
}

void RectTransform::SetAnchorMax(Vector2 v) {
  SyncFromTransform();
  anchor_max_ = v;
  Changed(true);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  SyncFromTransform();
  anchor_min_ = min;
  anchor_max_ = max;
  Changed(true);
}

void RectTransform::SetPivot(Vector2 v) {
  SyncFromTransform();
  pivot_ = v;
  Changed(true);
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Without this, the sync inside Apply could see an earlier Transform move and overwrite the
  // position set here.
  SyncFromTransform();
  anchored_position_ = v;
  Changed(false);
}

void RectTransform::SetSizeDelta(Vector2 v) {
  SyncFromTransform();
  size_delta_ = v;
  Changed(true);
}

Vector2 RectTransform::offset_min() const { return anchored_position() - size_delta_ * pivot_; }

Vector2 RectTransform::offset_max() const {
  return anchored_position() + size_delta_ * (Vector2{1, 1} - pivot_);
}

// Moves the lower-left corner while the upper-right one holds still, so size and pivot position
// change together. With delta 100, pivot 0.5 and position 0, going from -50 to -30 gives delta 80
// and position 10, and the upper offset is still 50. Reading offset_min also does the sync.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - offset_min();
  size_delta_ -= offset;
  anchored_position_ += offset * (Vector2{1, 1} - pivot_);
  Changed(true);
}

// The mirror case: the lower-left corner holds, so the pivot moves by its own share of the offset.
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offset_max();
  size_delta_ += offset;
  anchored_position_ += offset * pivot_;
  Changed(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size_value) {
  SyncFromTransform();
  Rect parent = ParentRect();
  if (axis == Axis::kHorizontal) {
    // Takes off what the anchors already contribute: for 300 wide with anchors 0 to 0.5 in an 800
    // wide parent, the delta is -100.
    size_delta_.x = size_value - (anchor_max_.x - anchor_min_.x) * parent.width;
  } else {
    size_delta_.y = size_value - (anchor_max_.y - anchor_min_.y) * parent.height;
  }
  Changed(true);
}

// Collapses both anchors onto the edge on one axis and leaves the other axis alone, so two calls
// can settle both. The position is that of the pivot: 10 from the right edge with size 100 and
// pivot 0.5 gives -10 - 50 = -60.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size_value) {
  SyncFromTransform();
  bool horizontal = edge == Edge::kLeft || edge == Edge::kRight;
  bool far_edge = edge == Edge::kRight || edge == Edge::kTop;
  float anchor = far_edge ? 1.0f : 0.0f;
  if (horizontal) {
    anchor_min_.x = anchor_max_.x = anchor;
    size_delta_.x = size_value;
    anchored_position_.x =
        far_edge ? -inset - size_value * (1 - pivot_.x) : inset + size_value * pivot_.x;
  } else {
    anchor_min_.y = anchor_max_.y = anchor;
    size_delta_.y = size_value;
    anchored_position_.y =
        far_edge ? -inset - size_value * (1 - pivot_.y) : inset + size_value * pivot_.y;
  }
  Changed(true);
}

float RectTransform::local_rotation() const { return transform().local_rotation(); }
void RectTransform::SetLocalRotation(float degrees) { transform().SetLocalRotation(degrees); }

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = rect();
  Affine m = transform().local_to_world();
  corners[0] = m.Apply({r.x_min(), r.y_min(), 0});
  corners[1] = m.Apply({r.x_min(), r.y_max(), 0});
  corners[2] = m.Apply({r.x_max(), r.y_max(), 0});
  corners[3] = m.Apply({r.x_max(), r.y_min(), 0});
}

Rect RectTransform::WorldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Rotation or a negative scale can make a different corner the extreme one, so all four are
  // compared.
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return Rect::MinMax(x0, y0, x1, y1);
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
  Affine m = transform().local_to_world();
  double det = static_cast<double>(m.m00) * m.m11 - static_cast<double>(m.m01) * m.m10;
  // A Transform flattened to zero area has no inverse, so it contains no point.
  if (std::fabs(det) < 1e-12) return false;
  double dx = point.x - m.tx;
  double dy = point.y - m.ty;
  double lx = (m.m11 * dx - m.m01 * dy) / det;
  double ly = (-m.m10 * dx + m.m00 * dy) / det;
  Rect r = rect();
  // The upper edges are excluded, so two rects that share an edge don't both claim a point on it.
  return lx >= r.x_min() && lx < r.x_max() && ly >= r.y_min() && ly < r.y_max();
}

}  // namespace engine
