#pragma once

#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/layout_math.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_event.h"

namespace engine {

// Implemented by a cell's components: told which data item the cell shows now. Recycled cells
// are told again, so they must set every value they show. Every enabled one is told, even
// before its Awake (a cell made while a scene is being built wakes when the builder returns).
class RecyclingListCell {
 public:
  virtual ~RecyclingListCell() = default;
  virtual void ScrollCellIndex(int index) = 0;
};

// A virtualised scrolling list: rows of `cells_per_row` cells, one fixed row size, and views
// only for the rows that intersect the viewport. Cells come from templates (Prefabs) with a
// pool each; a cell scrolled out is deactivated into its pool and reused. Row r shows items
// r * cells_per_row onward; a last row that is partly filled has no cells past the data.
// With `loop` the rows repeat without end (data row = row mod row count).
//
// It is a ScrollRect: give it the content rect (a child of the viewport); drags, the wheel and
// inertia move it, and other components may hand it their drag and scroll events.
class RecyclingList : public ScrollRect {
 public:
  enum class Axis : uint8_t { kVertical, kHorizontal };

  struct CellInfo {
    GameObject* view;
    int data_index;
    int64_t row;
    int column;
  };

  // Settings; call Reload() after changing them.
  Axis axis = Axis::kVertical;
  int cells_per_row = 1;
  float row_size = 100;       // along the scroll axis
  float cell_cross_size = 0;  // across; 0 splits the viewport evenly
  float row_spacing = 0;
  float cell_spacing = 0;
  float padding_start = 0, padding_end = 0;  // along the scroll axis
  float padding_cross = 0;                   // both sides, across
  bool loop = false;
  // Snapping: this point of the viewport (0 = start, 1 = end) meets this point of the cell.
  float snap_viewport_point = 0.5f;
  float snap_cell_point = 0.5f;
  // Where Snap() picks its row: the row under this point of the viewport (0 = start, 1 =
  // end). Negative: the row nearest the snap point above. At 1 a list moving forward picks the
  // row it made last.
  float snap_pick_point = -1;
  float snap_duration = 0.25f;  // unscaled seconds; 0 jumps

  void Awake() override;

  // Template ids count from 0 in adding order.
  int AddTemplate(Prefab prefab);
  int template_count() const { return static_cast<int>(templates_.size()); }
  // The template used for an item when no chooser is set.
  void SetDefaultTemplate(int id) { default_template_ = id; }
  int default_template() const { return default_template_; }
  void SetTemplateChooser(std::function<int(int data_index)> chooser) {
    template_chooser_ = std::move(chooser);
  }
  // When set, views come from here instead of the templates (it may take pooled ones with
  // DequeueCell). Returning nullptr leaves the slot empty and logs a warning.
  void SetCellProvider(std::function<GameObject*(RecyclingList&, int data_index)> provider) {
    provider_ = std::move(provider);
  }
  // Called for every cell given an index, before its RecyclingListCell components.
  void SetCellBinder(std::function<void(GameObject& view, int data_index)> binder) {
    binder_ = std::move(binder);
  }
  // Rows of their own sizes (along the scroll axis), asked for every row on Reload and
  // SetItemCount; nullptr goes back to row_size. Not used with loop.
  void SetRowSizeProvider(std::function<float(int64_t row)> provider) {
    row_size_provider_ = std::move(provider);
  }
  // A pooled view of the template (activated), or a new one.
  GameObject* DequeueCell(int template_id);

  int item_count() const { return item_count_; }
  void SetItemCount(int count);
  int row_count() const { return ui_math::RowCount(item_count_, cells_per_row); }
  // Along the scroll axis, in content units from the content's start.
  double RowStart(int64_t row) const;
  float RowSize(int64_t row) const;
  double content_length() const;
  // The data index the list last made a cell for (-1 before any): cells are made in scroll
  // order, so while moving forward it is the item that came into view last.
  int last_created_index() const { return last_created_index_; }

  // Back to the first row, every cell given its index again.
  void Reload() { Reload(0); }
  // Rebuilds the cells with the list at `scroll_position_factor` of its range (0 = first
  // row at the start, 1 = the end).
  void Reload(float scroll_position_factor);
  // The names the horizontal strips use: count, refill from the first cell, clear.
  void SetCount(int count) { SetItemCount(count); }
  void Refill() { Reload(0); }
  void Clear() { ClearCells(); }
  // The visible cells are given their indices again where they are (and filled or emptied
  // when the count changed).
  void RefreshVisible();
  // Every cell back to its pool; the count becomes 0.
  void ClearCells();
  // Puts the row's start at the viewport's start, without animation (clamped to the range
  // unless looping).
  void JumpToRow(int64_t row);
  void JumpToItem(int data_index) { JumpToRow(data_index / std::max(1, cells_per_row)); }

  // Distance scrolled from the first row's start position (0 at the top / left).
  double scroll_offset() const;
  void SetScrollOffset(double offset);
  // Along the scroll axis: positive = towards later rows.
  float scroll_velocity() const;
  void SetScrollVelocity(float velocity);

  // Glides so that the nearest row sits at the snap point.
  void Snap();
  // Glides to a row showing the item; with loop, the next one in the direction of motion.
  void SnapToItem(int data_index);
  bool snapping() const { return snapping_; }
  // The first item of the row the list came to rest on.
  UiEvent<int>& on_snapped() { return on_snapped_; }

  std::vector<CellInfo> active_cells() const;
  size_t active_cell_count() const { return cells_.size(); }
  size_t pooled_cell_count() const;
  // The view showing an item now, or nullptr.
  GameObject* GetCellView(int data_index) const;
  ui_math::RowWindow visible_rows() const;

  void OnBeginDrag(PointerEventData& data) override;

 protected:
  void OnContentMoved() override;

 private:
  struct Cell {
    Ref<GameObject> view;
    int template_id = -1;
    int64_t row = 0;
    int column = 0;
    int data_index = 0;
  };

  void Configure();
  float viewport_length() const;
  float cross_cell_size() const;
  void UpdateCells();
  void UpdateCellsOnce();
  void Place(Cell& cell);
  void Bind(const Cell& cell);
  void Recycle(Cell& cell);
  void RecycleAll();
  bool CreateCell(int64_t row, int column, int data_index);
  void StartSnap(int64_t row);
  double SnapOffsetForRow(int64_t row) const;
  double RowAtOffset(double offset) const;
  void WrapLoopOffset();
  bool variable_rows() const { return !row_starts_.empty(); }
  int64_t RowUnder(double offset) const;

  std::vector<Prefab> templates_;
  std::vector<std::vector<Ref<GameObject>>> pools_;
  int default_template_ = 0;
  std::function<int(int)> template_chooser_;
  std::function<GameObject*(RecyclingList&, int)> provider_;
  std::function<void(GameObject&, int)> binder_;
  std::function<float(int64_t)> row_size_provider_;
  // With row sizes of their own: each row's start and size (empty otherwise).
  std::vector<double> row_starts_;
  std::vector<float> row_sizes_;
  int last_created_index_ = -1;
  // A cell callback that scrolls, snaps or reloads asks for another pass after this one.
  bool updating_ = false;
  bool update_again_ = false;
  int pending_snapped_ = -1;
  int item_count_ = 0;
  std::vector<Cell> cells_;
  bool snapping_ = false;
  double snap_from_ = 0, snap_to_ = 0;
  float snap_time_ = 0;
  int64_t snap_row_ = 0;
  UiEvent<int> on_snapped_;
};

// A looping vertical reel: it glides at the speed it is given without slowing down, and snaps
// to a cell on request, reporting the snapped cell's data index.
class ReelList : public RecyclingList {
 public:
  ReelList();
  // Content units per second; positive moves towards later items.
  void Spin(float speed);
  void Stop() { SetScrollVelocity(0); }
};

// Marks a view made from a list template, so it goes back to that template's pool.
class RecyclingListCellTag : public Component {
 public:
  int template_id = -1;
  const RecyclingList* owner = nullptr;
};

}  // namespace engine
