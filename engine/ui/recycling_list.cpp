/*
 * Shows a long list with cell views only for the rows in the viewport. Configure sizes the content
 * and builds the row tables; the scroll offset then gives a window of rows, and UpdateCells
 * recycles cells outside it and creates and binds those it lacks. Row numbers are positions and,
 * with loop, may run below zero or past the data, so they are wrapped before they become item
 * indices. Callbacks may re-enter the list at many points, which is why state is settled before
 * they are called. Snapping glides the offset until a chosen row is in place.
 */
#include "engine/ui/recycling_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

void RecyclingList::Awake() { Configure(); }

int RecyclingList::AddTemplate(Prefab prefab) {
  templates_.push_back(std::move(prefab));
  // Template ids index both vectors, so the two must grow together.
  pools_.emplace_back();
  return static_cast<int>(templates_.size()) - 1;
}

// Reuses the view pooled last for this template, or instantiates one. The tag is added once, at
// creation, and later tells Recycle which pool the view goes back to. Returns null for an unknown
// id.
GameObject* RecyclingList::DequeueCell(int template_id) {
  if (template_id < 0 || template_id >= static_cast<int>(templates_.size())) return nullptr;
  auto& pool = pools_[static_cast<size_t>(template_id)];
  while (!pool.empty()) {
    GameObject* view = pool.back().get();
    pool.pop_back();
    if (!view) continue;  // destroyed while pooled
    view->SetActive(true);
    return view;
  }
  RectTransform* parent = content();
  GameObject* view = Instantiate(templates_[static_cast<size_t>(template_id)],
                                 parent ? &parent->transform() : &transform());
  if (!view) return nullptr;
  auto* tag = view->AddComponent<RecyclingListCellTag>();
  tag->template_id = template_id;
  tag->owner = this;
  return view;
}

size_t RecyclingList::pooled_cell_count() const {
  size_t n = 0;
  for (const auto& pool : pools_) {
    for (const auto& ref : pool) n += ref ? 1 : 0;
  }
  return n;
}

void RecyclingList::SetItemCount(int count) {
  item_count_ = std::max(0, count);
  Configure();
}

float RecyclingList::viewport_length() const {
  RectTransform* view = viewport();
  if (!view) return 0;
  return axis == Axis::kVertical ? view->size().y : view->size().x;
}

float RecyclingList::cross_cell_size() const {
  if (cell_cross_size > 0) return cell_cross_size;
  RectTransform* view = viewport();
  float cross = view ? (axis == Axis::kVertical ? view->size().x : view->size().y) : 0.0f;
  int k = std::max(1, cells_per_row);
  // Shares out what padding and gaps leave: 320 across with padding 10, three cells and spacing 6
  // gives (320 - 20 - 12) / 3 = 96.
  return std::max(0.0f, (cross - 2 * padding_cross - (k - 1) * cell_spacing) / k);
}

void RecyclingList::Configure() {
  horizontal = axis == Axis::kHorizontal;
  vertical = axis == Axis::kVertical;
  if (loop) movement_type = MovementType::kUnrestricted;
  row_starts_.clear();
  row_sizes_.clear();
  // Looping ignores the size provider, because wrapping by whole turns needs every row to have the
  // same pitch.
  if (row_size_provider_ && !loop) {
    int64_t rows = row_count();
    row_starts_.reserve(static_cast<size_t>(rows));
    row_sizes_.reserve(static_cast<size_t>(rows));
    double at = padding_start;
    for (int64_t r = 0; r < rows; ++r) {
      // Negative sizes become 0, so with spacing of zero or more the starts never run backwards,
      // which the binary searches need. Padding 10, sizes 40 and 60 and spacing 5 give starts 10
      // and 55.
      float size = std::max(0.0f, row_size_provider_(r));
      row_starts_.push_back(at);
      row_sizes_.push_back(size);
      at += static_cast<double>(size) + row_spacing;
    }
  }
  RectTransform* c = content();
  if (!c) return;
  double length = content_length();
  if (axis == Axis::kVertical) {
    // Pins the content to the top edge with its pivot there, so that its anchored y is the scroll
    // offset itself. Setting anchors or pivot places every child again, so it is done only when
    // they differ.
    if (c->anchor_min() != Vector2{0, 1} || c->anchor_max() != Vector2{1, 1}) {
      c->SetAnchors({0, 1}, {1, 1});
    }
    if (c->pivot() != Vector2{0.5f, 1}) c->SetPivot({0.5f, 1});
    c->SetSizeDelta({0, static_cast<float>(length)});
  } else {
    if (c->anchor_min() != Vector2{0, 0} || c->anchor_max() != Vector2{0, 1}) {
      c->SetAnchors({0, 0}, {0, 1});
    }
    if (c->pivot() != Vector2{0, 0.5f}) c->SetPivot({0, 0.5f});
    c->SetSizeDelta({static_cast<float>(length), 0});
  }
  UpdateBounds();
}

double RecyclingList::RowStart(int64_t row) const {
  if (variable_rows()) {
    int64_t n = static_cast<int64_t>(row_starts_.size());
    if (row < n && row >= 0) return row_starts_[static_cast<size_t>(row)];
    // Past either end: as if the rows went on at row_size.
    double pitch = static_cast<double>(row_size) + row_spacing;
    if (row < 0) return padding_start + static_cast<double>(row) * pitch;
    // Row n begins one spacing after the last real row, and later ones follow at the uniform
    // pitch.
    return row_starts_.back() + row_sizes_.back() + row_spacing +
           static_cast<double>(row - n) * pitch;
  }
  return ui_math::RowStart(row, row_size, row_spacing, padding_start);
}

float RecyclingList::RowSize(int64_t row) const {
  if (variable_rows() && row >= 0 && row < static_cast<int64_t>(row_sizes_.size())) {
    return row_sizes_[static_cast<size_t>(row)];
  }
  return row_size;
}

double RecyclingList::content_length() const {
  if (variable_rows()) {
    return row_starts_.back() + row_sizes_.back() + padding_end;
  }
  return ui_math::ContentLength(row_count(), row_size, row_spacing, padding_start, padding_end);
}

int64_t RecyclingList::RowUnder(double offset) const {
  if (variable_rows()) {
    // Finds the first row starting after the offset and steps back one. A gap thus belongs to the
    // row before it, and anything ahead of the first row counts as row 0.
    auto it = std::upper_bound(row_starts_.begin(), row_starts_.end(), offset);
    return std::max<int64_t>(0, (it - row_starts_.begin()) - 1);
  }
  double pitch = static_cast<double>(row_size) + row_spacing;
  if (pitch <= 0) return 0;
  // Rounds down rather than towards zero, so an offset just before row 0 gives -1. The result
  // isn't limited to the data; the caller clamps or wraps it.
  return static_cast<int64_t>(std::floor((offset - padding_start) / pitch));
}

double RecyclingList::scroll_offset() const {
  RectTransform* c = content();
  if (!c) return 0;
  Vector2 p = c->anchored_position();
  // Scrolling on moves vertical content up and horizontal content left, hence the sign: on both
  // axes the offset grows towards later rows.
  return axis == Axis::kVertical ? p.y : -p.x;
}

// Moves the content without choosing cells; callers follow it with UpdateCells.
void RecyclingList::SetScrollOffset(double offset) {
  RectTransform* c = content();
  if (!c) return;
  Vector2 p = c->anchored_position();
  if (axis == Axis::kVertical) {
    p.y = static_cast<float>(offset);
  } else {
    p.x = static_cast<float>(-offset);
  }
  c->SetAnchoredPosition(p);
  UpdateBounds();
}

float RecyclingList::scroll_velocity() const {
  Vector2 v = velocity();
  return axis == Axis::kVertical ? v.y : -v.x;
}

void RecyclingList::SetScrollVelocity(float v) {
  SetVelocity(axis == Axis::kVertical ? Vector2{0, v} : Vector2{-v, 0});
}

ui_math::RowWindow RecyclingList::visible_rows() const {
  if (variable_rows()) {
    ui_math::RowWindow window;
    double from = scroll_offset();
    double to = from + viewport_length();
    if (to <= from) return window;
    // A row shows when it starts before the window's end and ends after its start.
    auto end = std::lower_bound(row_starts_.begin(), row_starts_.end(), to);
    // A row starting exactly at the window's end is left out. If every row starts later, last
    // becomes -1 and the window is empty.
    window.last = (end - row_starts_.begin()) - 1;
    int64_t first = RowUnder(from);
    // RowUnder may return a row that has already ended, when the offset lies in the gap after it.
    // With starts 10 and 55, sizes 40 and 60 and an offset of 50, row 0 ends at 50 and is skipped.
    while (first <= window.last &&
           row_starts_[static_cast<size_t>(first)] + row_sizes_[static_cast<size_t>(first)] <=
               from) {
      ++first;
    }
    window.first = first;
    return window;
  }
  return ui_math::VisibleRows(scroll_offset(), viewport_length(), row_size, row_spacing,
                              padding_start, row_count(), loop);
}

void RecyclingList::Place(Cell& cell) {
  GameObject* view = cell.view.get();
  if (!view) return;
  RectTransform* rt = RectTransform::Of(*view);
  if (!rt) return;
  // Uses the unwrapped row, so with loop each repetition of an item gets its own place.
  float along = static_cast<float>(RowStart(cell.row));
  float size = RowSize(cell.row);
  float cross_size = cross_cell_size();
  float cross = padding_cross + cell.column * (cross_size + cell_spacing);
  if (axis == Axis::kVertical) {
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::kTop, along, size);
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::kLeft, cross, cross_size);
  } else {
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::kLeft, along, size);
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::kTop, cross, cross_size);
  }
}

void RecyclingList::Bind(const Cell& cell) {
  // Copies: the callbacks may change the cell list (scroll, snap, reload).
  Ref<GameObject> view = cell.view;
  int index = cell.data_index;
  if (!view.get()) return;
  if (binder_) binder_(*view.get(), index);
  // The binder may have destroyed the view.
  if (!view.get()) return;
  // Not through the event helpers: they skip components that have not woken yet, and a cell
  // made while a scene is being built wakes only when the builder returns.
  std::vector<Ref<Component>> targets;
  // Targets are collected before any is called, since a callback could change the component list
  // during the walk.
  for (const auto& component : view->components()) {
    if (component->is_destroyed() || !component->enabled()) continue;
    if (dynamic_cast<RecyclingListCell*>(component.get())) targets.emplace_back(component.get());
  }
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->enabled()) continue;  // a callback may destroy or disable the others
    dynamic_cast<RecyclingListCell*>(c)->ScrollCellIndex(index);
  }
}

void RecyclingList::Recycle(Cell& cell) {
  GameObject* view = cell.view.get();
  // The cell lets go of its view before SetActive can run hooks.
  cell.view.Reset();
  if (!view) return;
  auto* tag = view->GetComponent<RecyclingListCellTag>();
  // Only views that this list made from a template return to a pool. Others, such as ones a
  // provider built itself, are destroyed.
  if (tag && tag->owner == this && tag->template_id >= 0 &&
      tag->template_id < static_cast<int>(pools_.size())) {
    view->SetActive(false);
    // Pooled only after deactivation, so a hook that asks for a cell can't be handed this one.
    pools_[static_cast<size_t>(tag->template_id)].emplace_back(view);
  } else {
    GameObject::Destroy(view);
  }
}

void RecyclingList::RecycleAll() {
  for (Cell& cell : cells_) Recycle(cell);
  cells_.clear();
}

bool RecyclingList::CreateCell(int64_t row, int column, int data_index) {
  GameObject* view = nullptr;
  last_created_index_ = data_index;
  // A provider takes precedence over the templates; it receives the list and so can call
  // DequeueCell itself.
  if (provider_) {
    view = provider_(*this, data_index);
  } else {
    int t = template_chooser_ ? template_chooser_(data_index) : default_template_;
    view = DequeueCell(t);
  }
  // The place stays empty, and a later UpdateCells that still has the row in view tries again.
  if (!view) {
    LogWarning("RecyclingList: no cell view for item " + std::to_string(data_index));
    return false;
  }
  if (RectTransform* c = content(); c && view->transform().parent() != &c->transform()) {
    view->transform().SetParent(&c->transform(), false);
  }
  if (!view->active_self()) view->SetActive(true);
  Cell cell;
  cell.view = view;
  cell.row = row;
  cell.column = column;
  cell.data_index = data_index;
  // Placed and listed before binding, so the callbacks see the final rect and find the cell in the
  // list.
  Place(cell);
  cells_.push_back(cell);
  Bind(cells_.back());
  return true;
}

void RecyclingList::UpdateCells() {
  // A call from inside a cell callback only leaves a request; the outer call then runs another
  // pass, so cells_ is not rebuilt by two passes at once.
  if (updating_) {
    update_again_ = true;
    return;
  }
  updating_ = true;
  // A few passes at most: a callback that keeps asking would otherwise never let go.
  for (int pass = 0; pass < 4; ++pass) {
    update_again_ = false;
    UpdateCellsOnce();
    if (!update_again_) break;
  }
  updating_ = false;
  // Sent after updating_ is cleared, so a listener that scrolls gets a real update. The slot is
  // emptied first so that a new request isn't lost or repeated.
  if (pending_snapped_ >= 0) {
    int item = pending_snapped_;
    pending_snapped_ = -1;
    on_snapped_.Invoke(item);
  }
}

// One pass: split the cells into kept and dropped, recycle the dropped ones, then fill holes among
// the kept rows and extend them to both ends of the window.
void RecyclingList::UpdateCellsOnce() {
  RectTransform* c = content();
  if (!c) return;
  int64_t rows = row_count();
  int k = std::max(1, cells_per_row);
  ui_math::RowWindow window = visible_rows();
  // Out of view (or past the data) goes back to the pools.
  int64_t have_min = INT64_MAX, have_max = INT64_MIN;
  std::vector<Cell> kept, dropped;
  for (const Cell& cell : cells_) {
    bool keep = cell.view && !window.empty() && cell.row >= window.first &&
                cell.row <= window.last && cell.data_index < item_count_;
    (keep ? kept : dropped).push_back(cell);
  }
  cells_ = std::move(kept);
  for (const Cell& cell : cells_) {
    have_min = std::min(have_min, cell.row);
    have_max = std::max(have_max, cell.row);
  }
  // Deactivation hooks run after the list is consistent again.
  for (Cell& cell : dropped) Recycle(cell);
  // A hook moved the list, so the window computed above is out of date.
  if (update_again_) return;
  if (window.empty() || rows == 0) return;
  // The last row may be short: 10 items at 4 a row leave 10 - 8 = 2 for row 2. Rows past the data
  // give 0.
  auto cells_in_row = [&](int64_t row) {
    int64_t data_row = loop ? ui_math::WrapIndex(row, rows) : row;
    int64_t remaining = static_cast<int64_t>(item_count_) - data_row * k;
    return static_cast<int>(std::clamp<int64_t>(remaining, 0, k));
  };
  auto fill_row = [&](int64_t row, bool check) {
    int64_t data_row = loop ? ui_math::WrapIndex(row, rows) : row;
    int n = cells_in_row(row);
    for (int col = 0; col < n; ++col) {
      if (update_again_) return;  // a cell callback moved the list: start over
      if (check && std::any_of(cells_.begin(), cells_.end(),
                               [&](const Cell& c) { return c.row == row && c.column == col; })) {
        continue;
      }
      // The cell keeps the unwrapped row, but its item comes from the wrapped one: with 3 rows of
      // 4, row -1 shows items from 8 on.
      CreateCell(row, col, static_cast<int>(data_row * k + col));
    }
  };
  // Nothing was kept, as on the first fill or after a long jump.
  if (have_min > have_max) {
    for (int64_t row = window.first; row <= window.last; ++row) fill_row(row, false);
    return;
  }
  // Rows between the ones we have may miss cells (a grown count, a view that wasn't given).
  size_t expected = 0;
  for (int64_t row = have_min; row <= have_max; ++row) expected += cells_in_row(row);
  // Comparing counts is cheap, so the search for each single cell runs only when some are missing.
  if (expected != cells_.size()) {
    for (int64_t row = have_min; row <= have_max; ++row) fill_row(row, true);
  }
  // New rows appear at the edges; make them outwards so the last made is at the moving edge.
  for (int64_t row = std::min(have_min - 1, window.last); row >= window.first; --row) {
    fill_row(row, false);
  }
  for (int64_t row = std::max(have_max + 1, window.first); row <= window.last; ++row) {
    fill_row(row, false);
  }
}

// Starts over: every cell is recycled and bound again. Configure has to run before the range is
// computed, because it rebuilds the row tables behind content_length. With content 1000 and
// viewport 400, a factor of 0.5 gives offset 300; a factor that isn't finite counts as 0, and so
// does any factor with loop.
void RecyclingList::Reload(float scroll_position_factor) {
  snapping_ = false;
  StopMovement();
  RecycleAll();
  Configure();
  double range = std::max(0.0, content_length() - viewport_length());
  double factor = std::isfinite(scroll_position_factor) ? Clamp01(scroll_position_factor) : 0.0;
  SetScrollOffset(loop ? 0.0 : range * factor);
  UpdateCells();
}

// Keeps the scroll position and the views, and binds again those that stay.
void RecyclingList::RefreshVisible() {
  int k = std::max(1, cells_per_row);
  int64_t rows = row_count();
  Configure();
  // With loop, a changed row count changes what a row shows: row 5 is data row 1 of 4 rows, but
  // data row 2 of 3.
  for (Cell& cell : cells_) {
    int64_t data_row = loop ? ui_math::WrapIndex(cell.row, rows) : cell.row;
    cell.data_index = static_cast<int>(data_row * k + cell.column);
  }
  // Cells past the (new) end go; missing ones are made; the rest are told their index again.
  std::vector<Cell> before = cells_;
  UpdateCells();
  // Bind may change cells_, so the walk goes over a copy.
  std::vector<Cell> now = cells_;
  for (const Cell& cell : now) {
    bool existed = std::any_of(before.begin(), before.end(), [&](const Cell& b) {
      return b.view.get() == cell.view.get() && b.view.get();
    });
    // Cells made by UpdateCells have just been bound, so only views present before it are told
    // again.
    if (existed) Bind(cell);
  }
}

// Empties the list but keeps the pools, so template views can be used again.
void RecyclingList::ClearCells() {
  snapping_ = false;
  StopMovement();
  RecycleAll();
  item_count_ = 0;
  Configure();
}

void RecyclingList::JumpToRow(int64_t row) {
  snapping_ = false;
  StopMovement();
  double target = RowStart(row);
  if (!loop) {
    double max_offset = std::max(0.0, content_length() - viewport_length());
    // Late rows may stop short of the viewport's start: a row starting at 800 in content 1000 with
    // viewport 400 ends up at offset 600.
    target = std::clamp(target, 0.0, max_offset);
  }
  SetScrollOffset(target);
  UpdateCells();
}

// The offset at which the row's snap_cell_point meets the viewport's snap_viewport_point. With
// start 500, size 100, viewport 400 and both points 0.5, that is 500 + 50 - 200 = 350.
double RecyclingList::SnapOffsetForRow(int64_t row) const {
  return RowStart(row) + static_cast<double>(RowSize(row)) * snap_cell_point -
         static_cast<double>(viewport_length()) * snap_viewport_point;
}

// The inverse of SnapOffsetForRow for uniform rows, with a fraction between two rows: 350 in that
// example, with no padding or spacing, gives 5.
double RecyclingList::RowAtOffset(double offset) const {
  double pitch = static_cast<double>(row_size) + row_spacing;
  if (pitch <= 0) return 0;
  return (offset + static_cast<double>(viewport_length()) * snap_viewport_point - padding_start -
          static_cast<double>(row_size) * snap_cell_point) /
         pitch;
}

void RecyclingList::Snap() {
  int64_t rows = row_count();
  if (rows == 0) return;
  double offset = scroll_offset();
  double length = viewport_length();
  int64_t row;
  // A negative pick point turns this choice off. At 1 the point stays just inside the far edge, so
  // a row that begins exactly there isn't picked.
  if (snap_pick_point >= 0) {
    // The row under the pick point, kept inside the viewport.
    double into = std::clamp(static_cast<double>(snap_pick_point) * length, 0.0,
                             std::max(0.0, length - 1e-3));
    row = RowUnder(offset + into);
  } else if (variable_rows()) {
    double point = offset + length * snap_viewport_point;
    row = RowUnder(point);
    auto distance = [&](int64_t r) {
      return std::fabs(RowStart(r) + RowSize(r) * snap_cell_point - point);
    };
    // The next row may be nearer: with snap_cell_point 0, a row that began 80 before the point
    // loses to one starting 20 after it.
    if (row + 1 < rows && distance(row + 1) < distance(row)) ++row;
  } else {
    row = static_cast<int64_t>(std::llround(RowAtOffset(offset)));
  }
  // With loop any row number is valid, and clamping would send the list back over many turns.
  if (!loop) row = std::clamp<int64_t>(row, 0, rows - 1);
  StartSnap(row);
}

void RecyclingList::SnapToItem(int data_index) {
  int64_t rows = row_count();
  if (rows == 0 || data_index < 0 || data_index >= item_count_) return;
  int64_t data_row = data_index / std::max(1, cells_per_row);
  if (!loop) {
    StartSnap(data_row);
    return;
  }
  double at = RowAtOffset(scroll_offset());
  float v = scroll_velocity();
  // The nearest rows showing the item at or after, and at or before, the current place.
  int64_t ceil_at = static_cast<int64_t>(std::ceil(at - 1e-6));
  // The small tolerance absorbs rounding; without it, an item already in place could count as just
  // passed and cost a whole turn.
  int64_t floor_at = static_cast<int64_t>(std::floor(at + 1e-6));
  // With 10 rows, a place of 23.4 and data row 2, forward is 32 and backward is 22. A moving list
  // keeps its direction; at rest the nearer one, 22, wins.
  int64_t forward = ceil_at + ui_math::WrapIndex(data_row - ceil_at, rows);
  int64_t backward = floor_at - ui_math::WrapIndex(floor_at - data_row, rows);
  int64_t row;
  if (v > 0) {
    row = forward;
  } else if (v < 0) {
    row = backward;
  } else {
    row = (static_cast<double>(forward) - at) <= (at - static_cast<double>(backward)) ? forward
                                                                                      : backward;
  }
  StartSnap(row);
}

void RecyclingList::StartSnap(int64_t row) {
  // Ends any running movement, so it doesn't compete with the glide.
  StopMovement();
  snap_row_ = row;
  snap_from_ = scroll_offset();
  snap_to_ = SnapOffsetForRow(row);
  snap_time_ = 0;
  snapping_ = true;
  if (snap_duration <= 0) {
    SetScrollOffset(snap_to_);
    // Cleared before any callback runs, so a snap started from one isn't cancelled here.
    snapping_ = false;
    int64_t rows = row_count();
    int64_t data_row = loop ? ui_math::WrapIndex(row, rows) : row;
    // Listeners get the first item of the row: data row 3 at 4 a row reports 12.
    int item = static_cast<int>(data_row * std::max(1, cells_per_row));
    if (updating_) {
      // Asked from a cell callback: tell the listeners once the cells are in place.
      pending_snapped_ = item;
      // Being nested, this only requests another pass; the outer UpdateCells sends the event.
      UpdateCells();
      return;
    }
    UpdateCells();
    on_snapped_.Invoke(item);
  }
}

void RecyclingList::OnBeginDrag(PointerEventData& data) {
  if (!is_active_and_enabled()) return;
  // Otherwise the glide would go on setting the offset against the pointer.
  snapping_ = false;
  ScrollRect::OnBeginDrag(data);
}

// Takes whole turns off a large offset, which is stored as a float and loses precision as it
// grows. It waits while a snap runs, because snap_from_ and snap_to_ are absolute offsets.
void RecyclingList::WrapLoopOffset() {
  int64_t rows = row_count();
  if (!loop || rows == 0 || dragging() || snapping_) return;
  double period = static_cast<double>(rows) * (static_cast<double>(row_size) + row_spacing);
  if (period <= 0) return;
  double offset = scroll_offset();
  if (std::fabs(offset) < 4 * period) return;
  // Rounding down leaves an offset within the first turn: with period 500, 2100 becomes 100 and
  // -2100 becomes 400.
  int64_t turns = static_cast<int64_t>(std::floor(offset / period));
  SetScrollOffset(offset - static_cast<double>(turns) * period);
  for (Cell& cell : cells_) {
    // Rows shift by the same turns as the offset, so each cell stays where it is on screen, shows
    // the same item and needs no new binding.
    cell.row -= turns * rows;
    Place(cell);
  }
}

void RecyclingList::OnContentMoved() {
  if (snapping_) {
    snap_time_ += UnscaledDelta();
    float u = snap_duration > 0 ? std::min(1.0f, snap_time_ / snap_duration) : 1.0f;
    // Ease out: the glide slows into its place.
    double eased = 1.0 - (1.0 - u) * (1.0 - u);
    StopMovement();
    // Computed from the fixed start and end rather than added up, so it lands exactly on snap_to_.
    // Halfway through the time, u = 0.5 has covered 0.75 of the way.
    SetScrollOffset(snap_from_ + (snap_to_ - snap_from_) * eased);
    if (u >= 1.0f) {
      snapping_ = false;
      // The cells at the final place are made before listeners hear of the snap.
      UpdateCells();
      int64_t rows = row_count();
      int64_t data_row = loop ? ui_math::WrapIndex(snap_row_, rows) : snap_row_;
      on_snapped_.Invoke(static_cast<int>(data_row * std::max(1, cells_per_row)));
      return;
    }
  }
  WrapLoopOffset();
  UpdateCells();
}

std::vector<RecyclingList::CellInfo> RecyclingList::active_cells() const {
  std::vector<CellInfo> out;
  for (const Cell& cell : cells_) {
    if (GameObject* view = cell.view.get()) {
      out.push_back({view, cell.data_index, cell.row, cell.column});
    }
  }
  // Cells are stored in the order they were made, which differs from row order once the list has
  // scrolled back.
  std::sort(out.begin(), out.end(), [](const CellInfo& a, const CellInfo& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  });
  return out;
}

// With loop an item can be in view more than once; the cell that comes first in the list is
// returned. Gives null for an item without a cell.
GameObject* RecyclingList::GetCellView(int data_index) const {
  for (const Cell& cell : cells_) {
    if (cell.data_index == data_index) return cell.view.get();
  }
  return nullptr;
}

ReelList::ReelList() {
  loop = true;
  axis = Axis::kVertical;
  movement_type = MovementType::kUnrestricted;
  inertia = true;
  deceleration_rate = 1.0f;
}

void ReelList::Spin(float speed) {
  // A glide in progress is left to finish.
  if (snapping()) return;
  // A positive speed runs towards later rows.
  SetScrollVelocity(speed);
}

}  // namespace engine
