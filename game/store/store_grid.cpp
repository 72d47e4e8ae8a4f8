/*
 * Builds the grid of cells that a store's furniture stands on and decides where a dragged thing
 * may be dropped. The grid creates its cells once and answers lookups by row and column; placing a
 * shelf turns the wanted coordinates into an anchor cell, and that cell then marks the block the
 * shelf covers as occupied. During a drag, a cell the pointer enters asks the grid to check and
 * tint the cells, then leaves the outcome in static drop fields shared by all cells. Those fields
 * mean something only between a pointer entry and the next reset, and the occupancy flags behind
 * them hold only if shelves are placed and freed through the cells.
 */
#include "game/store/store_grid.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/pointer_event_data.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/store/store_shelf.h"

namespace game::store {

namespace {
// Set by Awake and cleared by OnDestroy, so Instance returns null outside that span and callers
// check for it.
StoreGrid* g_grid = nullptr;
constexpr int kCellLayer = 8;  // the input layer "Cell"
}  // namespace

// Maps each channel from 0..255 to 0..1; the alpha of 175 in ColorBlocked becomes about 0.69.
engine::Color ToColor(engine::Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// ---- StoreCell ------------------------------------------------------------------------------

bool StoreCell::DropAllowed = false;
// -1 stands for no cell, since 0 is a valid row and column.
int32_t StoreCell::DropGridX = -1;
int32_t StoreCell::DropGridY = -1;
engine::Ref<StoreShelf> StoreCell::DropShelf;
int32_t StoreCell::GoodXPositionOnGrid = 0;
std::optional<DraggedThing> StoreCell::Dragged;

// Forgets the dragged thing along with the target; with Dragged empty, OnPointerEnter returns at
// once and records nothing more.
void StoreCell::ResetDropState() {
  DropAllowed = false;
  DropGridX = -1;
  DropGridY = -1;
  DropShelf = nullptr;
  GoodXPositionOnGrid = 0;
  Dragged.reset();
}

// The top margin sits in Padding.z, not y. Rows run downward, so y falls as the row grows: row 6,
// column 20 gives x = 20 * 62 + 80 = 1320 and y = 0 - 7 * 62 = -434.
engine::Vector3 StoreCell::GetPosition(int32_t row, int32_t column) {
  return {column * StoreGrid::CellWidth + StoreGrid::Padding.x,
          StoreGrid::Padding.z - (row + 1) * StoreGrid::CellHeight, 1};
}

// Floor cells get 0.61 - 0.14 = 0.47, all others 0.61.
engine::Vector3 StoreCell::GetOffset(StoreCellType type) {
  float y = CellOffset + (type == StoreCellType::Floor ? FloorOffsetY : 0.0f);
  return {0, y, 0};
}

std::string_view StoreCell::TypeName(StoreCellType type) {
  switch (type) {
    case StoreCellType::Ceiling:
      return "Ceiling";
    case StoreCellType::Wall:
      return "Wall";
    case StoreCellType::Floor:
      return "Floor";
    default:
      return "None";
  }
}

// The row alone fixes the zone: 0 is ceiling, 6 is floor, 1 to 5 are wall. The coordinate checks
// and the forced rows in StoreGrid::SetShelf use the same numbers, so they have to change
// together.
void StoreCell::Init(int32_t row_val, int32_t column_val) {
  storeCellType = row_val == 0   ? StoreCellType::Ceiling
                  : row_val == 6 ? StoreCellType::Floor
                                 : StoreCellType::Wall;
  row = row_val;
  column = column_val;
  game_object().SetLayer(kCellLayer);
  transform().SetLocalScale({1, 1, 1});
  // Grid-local: the grid carries the floor's world scale.
  engine::Vector3 position = GetPosition(row, column);
  // Needs storeCellType, which is why the type is worked out first.
  position.y += GetOffset(storeCellType).y;
  transform().SetLocalPosition(position);
  game_object().SetName("[" + std::to_string(row) + ", " + std::to_string(column) +
                        "] : " + std::string(TypeName(storeCellType)));
}

void StoreCell::Visualize(bool state) {
  if (sRenderer) sRenderer->SetEnabled(state);
  if (hitBox) hitBox->SetEnabled(state);
}

void StoreCell::SetColor(engine::Color colour) {
  if (sRenderer) sRenderer->SetColor(colour);
}

// Hangs the shelf on this cell, its anchor, at the cell's own origin. The shelf field must be
// assigned before Occupy, which reads the size from it, and shelfItem must already be set or no
// cell gets marked.
void StoreCell::SetShelf(StoreShelf* store_shelf) {
  if (!store_shelf) return;
  store_shelf->transform().SetParent(&transform(), false);
  store_shelf->transform().SetLocalPosition({0, 0, 0});
  store_shelf->transform().SetLocalScale({1, 1, 1});
  shelf = store_shelf;
  // A counter does not mark its cells, so other furniture is not blocked by it, and
  // TryHighlightStoreGood passes over cells that nothing else occupies.
  if (!store_shelf->shelfItem || store_shelf->shelfItem->Category != category::COUNTER) {
    Occupy(true);
  }
}

// Treats this cell as the top-left corner of the block. An item 2 high and 3 wide anchored at row
// 2, column 4 covers rows 2-3 and columns 4-6. Cells past the edge come back null and are skipped.
// Only the flag changes: the shelf reference stays on the anchor, and the other covered cells have
// none.
void StoreCell::Occupy(bool state) {
  StoreShelf* held = shelf.get();
  StoreGrid* grid = StoreGrid::Instance();
  if (!held || !held->shelfItem || !grid) return;
  for (int32_t r = row; r < row + held->shelfItem->GridSlotsHeight; ++r) {
    for (int32_t c = column; c < column + held->shelfItem->GridSlotsWidth; ++c) {
      if (StoreCell* cell = grid->CellAt(r, c)) cell->occupied = state;
    }
  }
}

// Extents are half the picture's size, so the shift is half the scaled width to the right and half
// the scaled height down. Extents of 3 by 2 at scale 0.5 give (1.5, -1, 0).
engine::Vector3 StoreCell::PivotFromCenterToTopLeft(const engine::SpriteRenderer& picture,
                                                    const engine::Transform& placement) {
  engine::Vector3 extents = picture.local_bounds().extents();
  engine::Vector3 scale = placement.local_scale();
  return {extents.x * scale.x, -extents.y * scale.y, 0};
}

void StoreCell::OnPointerEnter(engine::PointerEventData&) {
  if (!Dragged) return;
  StoreGrid* grid = StoreGrid::Instance();
  if (!grid) return;
  const DraggedThing& dragged = *Dragged;
  if (dragged.itemType == model::Item::ItemType::StoreItem) {
    int32_t cell_row = row;
    int32_t cell_column = column;
    // The pointer is taken as the middle of the item, so the anchor moves up and left by half its
    // size, rounded down. With the pointer on column 10, an item 3 wide covers 9-11 and one 2 wide
    // covers 9-10.
    if (dragged.gridSlotsHeight >= 2) cell_row -= dragged.gridSlotsHeight / 2;
    if (dragged.gridSlotsWidth >= 2) cell_column -= dragged.gridSlotsWidth / 2;
    if (grid->TryHighlightStoreItem(cell_row, cell_column, dragged.gridSlotsHeight,
                                    dragged.gridSlotsWidth, dragged.category)) {
      DropAllowed = true;
      DropGridX = cell_column;
      DropGridY = cell_row;
    } else {
      DropAllowed = false;
      DropGridX = DropGridY = -1;
    }
  } else if (dragged.itemType == model::Item::ItemType::PlayerGoods) {
    StoreShelf* target = grid->TryHighlightStoreGood(row, column, dragged.category);
    if (!target) {
      DropAllowed = false;
      DropShelf = nullptr;
    } else if (target->shelfItem && target->shelfItem->MaxGoods != 0) {
      DropAllowed = true;
      DropShelf = target;
      // Counted from 1, unlike DropGridX; ResetDropState puts it back to 0.
      GoodXPositionOnGrid = column + 1;
    }
  }
}

// ---- StoreGrid ------------------------------------------------------------------------------

StoreGrid* StoreGrid::Instance() {
  if (!g_grid) engine::Log("QLGrid has not been created yet.");
  return g_grid;
}

// Creates all 7 * 21 = 147 cells as children, so their positions follow the grid's world scale.
// cellSprite must be set by then, because each renderer takes it here.
void StoreGrid::Awake() {
  g_grid = this;
  transform().SetLocalScale({WorldScale, WorldScale, 1});
  for (int32_t r = 0; r < GridRows; ++r) {
    for (int32_t c = 0; c < GridColumns; ++c) {
      engine::GameObject* object = engine::GameObject::Create("Cell", &transform());
      auto* cell = object->AddComponent<StoreCell>();
      auto* renderer = object->AddComponent<engine::SpriteRenderer>();
      renderer->SetSprite(cellSprite);
      // One below the dragged picture, so tinted cells lie above the shelves and goods but under
      // the thing being dragged.
      renderer->SetSortingOrder(sorting::Dragged - 1);
      auto* box = object->AddComponent<engine::BoxCollider>();
      box->SetSize({CellWidth, CellHeight, 1});
      // Shifts the box right and down by half a cell, which makes the cell's origin its top-left
      // corner.
      box->SetCenter({CellWidth / 2, -CellHeight / 2, 0});
      cell->sRenderer = renderer;
      cell->hitBox = box;
      cell->Init(r, c);
      Grid[r][c] = cell;
    }
  }
}

// Hides the cells and switches off their hit boxes until something calls Visualize with true.
void StoreGrid::Start() { Visualize(false, category::NONE, model::Item::ItemType::None); }

void StoreGrid::OnDestroy() {
  // If another grid has already registered itself, destroying this one must not clear that
  // pointer.
  if (g_grid == this) g_grid = nullptr;
}

StoreCell* StoreGrid::CellAt(int32_t row, int32_t column) const {
  if (row < 0 || row >= GridRows || column < 0 || column >= GridColumns) return nullptr;
  return Grid[row][column].get();
}

// These checks take x (column) before y (row), the reverse of CellAt.
bool StoreGrid::IsGeneralGridCoordinateValid(int32_t x, int32_t y) {
  return x >= 0 && x < GridColumns && y >= 0 && y < GridRows;
}
bool StoreGrid::IsCeilingGridCoordinateValid(int32_t x, int32_t y) {
  return x >= 0 && x < GridColumns && y == 0;
}
bool StoreGrid::IsWallGridCoordinateValid(int32_t x, int32_t y) {
  return x >= 0 && x < GridColumns && y >= 1 && y <= 5;
}
bool StoreGrid::IsFloorGridCoordinateValid(int32_t x, int32_t y) {
  return x >= 0 && x < GridColumns && y == 6;
}

// Whatever is not listed counts as wall, including shelves, racks and NONE.
StoreCell::StoreCellType StoreGrid::CellTypeFromCategory(int32_t c) {
  switch (c) {
    case category::COUNTER:
    case category::DISPLAYS:
    case category::RUGS:
    case category::PLANTS:
    case category::TABLES:
    case category::DECORATIVES:
      return StoreCell::StoreCellType::Floor;
    case category::CEILING:
    case category::LIGHTING:
      return StoreCell::StoreCellType::Ceiling;
    default:
      return StoreCell::StoreCellType::Wall;
  }
}

// Goods of these categories fit only shelves whose isHanger is true, and all other goods only the
// rest; TryHighlightStoreGood compares the two.
bool StoreGrid::IsHangerItem(int32_t c) {
  switch (c) {
    case 504:
    case 505:
    case 506:
    case 513:
    case 514:
    case 515:
    case 516:
    case 521:
    case 524:
      return true;
    default:
      return false;
  }
}

// For ceiling and floor items last_row is a fixed valid row, so their grid_y is not moved, only
// checked at the end. Wall items use the real bottom row.
std::optional<std::pair<int32_t, int32_t>> StoreGrid::AnchorFor(int32_t grid_x, int32_t grid_y,
                                                                const model::Item& item,
                                                                int32_t item_category) {
  int32_t width = item.GridSlotsWidth;
  int32_t height = item.GridSlotsHeight;
  StoreCell::StoreCellType type = CellTypeFromCategory(item_category);
  int32_t last_row = type == StoreCell::StoreCellType::Ceiling ? 0
                     : type == StoreCell::StoreCellType::Floor ? GridRows - 1
                                                               : grid_y + height - 1;
  // Pushes an item that sticks out back to the right edge: width 3 at x 19 would end at column 21,
  // so x becomes 20 - 2 = 18. An item wider than the grid still fails: width 22 gives x = -1.
  if (grid_x + width - 1 < 0 || grid_x + width - 1 >= GridColumns) {
    grid_x = (GridColumns - 1) - (width - 1);
  }
  // The same for rows: height 2 at y 6 would end at row 7, so y becomes 5.
  if (last_row < 0 || last_row >= GridRows) grid_y = (GridRows - 1) - (height - 1);
  // Checked here: an index outside the grid is a failure, never a read past the array.
  if (!IsGeneralGridCoordinateValid(grid_x, grid_y)) return std::nullopt;
  // Row first, then column, the order CellAt expects.
  return std::pair{grid_y, grid_x};
}

StoreCell* StoreGrid::GetCell(int32_t grid_x, int32_t grid_y, const model::Item& item,
                              int32_t item_category) {
  auto anchor = AnchorFor(grid_x, grid_y, item, item_category);
  if (anchor) return CellAt(anchor->first, anchor->second);
  // AnchorFor works on copies, so the message holds the coordinates that were asked for, not the
  // moved ones.
  std::string message =
      "Index was outside the bounds of the array. Details storeId:" +
      std::to_string(net::Auth::StoreId()) + ", floor: " + std::to_string(net::Auth::StoreFloor()) +
      ", gridX: " + std::to_string(grid_x) + ", gridY: " + std::to_string(grid_y) +
      ", item: " + std::to_string(item.Id) + " (Method: GetCell";
  StartRoutine(net::Net::RequestLog("StoreGrid.GetCell", std::move(message)));
  return nullptr;
}

// The category overrides grid_y for ceiling and floor items: a plant asked for at row 3 lands on
// row 6. If no cell is found, Init is not called and the shelf stays unplaced.
void StoreGrid::SetShelf(int32_t grid_x, int32_t grid_y, StoreShelf* shelf,
                         const std::shared_ptr<model::Item>& item, const std::string& identifier) {
  if (!shelf || !item) return;
  StoreCell::StoreCellType type = CellTypeFromCategory(item->Category);
  int32_t row = type == StoreCell::StoreCellType::Ceiling ? 0
                : type == StoreCell::StoreCellType::Floor ? 6
                                                          : grid_y;
  if (StoreCell* cell = GetCell(grid_x, row, *item, item->Category)) {
    shelf->Init(item, identifier, cell);
  }
}

void StoreGrid::ResetColors() { SetColor(ToColor(ColorDefault)); }

void StoreGrid::SetColor(engine::Color colour) {
  for (auto& row : Grid) {
    for (auto& cell : row) {
      if (cell) cell->SetColor(colour);
    }
  }
}

// Hit boxes follow visibility, so only shown cells receive pointer entries. Furniture shows just
// its own zone, which for category NONE matches no cell; other item types show the whole grid.
void StoreGrid::Visualize(bool state, int32_t c, model::Item::ItemType item_type) {
  ResetColors();
  StoreCell::StoreCellType target =
      state && c != category::NONE ? CellTypeFromCategory(c) : StoreCell::StoreCellType::None;
  for (auto& row : Grid) {
    for (auto& cell : row) {
      if (!cell) continue;
      bool on = state;
      if (item_type == model::Item::ItemType::StoreItem) {
        on = state && cell->storeCellType == target;
      }
      cell->Visualize(on);
    }
  }
}

// Retints the whole grid on each call, which wipes the previous highlight. Ceiling and floor items
// are checked by column only; wall items need both corners within rows 1 to 5, so height 2 at row
// 5 is refused.
bool StoreGrid::TryHighlightStoreItem(int32_t cell_row, int32_t cell_column, int32_t grid_rows,
                                      int32_t grid_columns, int32_t c) {
  bool valid = true;
  int32_t last_column = cell_column + grid_columns - 1;
  switch (CellTypeFromCategory(c)) {
    case StoreCell::StoreCellType::Ceiling:
      valid = IsCeilingGridCoordinateValid(cell_column, 0) &&
              IsCeilingGridCoordinateValid(last_column, 0);
      break;
    case StoreCell::StoreCellType::Wall:
      valid = IsWallGridCoordinateValid(cell_column, cell_row) &&
              IsWallGridCoordinateValid(last_column, cell_row + grid_rows - 1);
      break;
    case StoreCell::StoreCellType::Floor:
      valid =
          IsFloorGridCoordinateValid(cell_column, 6) && IsFloorGridCoordinateValid(last_column, 6);
      break;
    case StoreCell::StoreCellType::None:
      break;
  }
  // The counter ignores occupied cells, in line with StoreCell::SetShelf, which does not mark its
  // own.
  bool counter = c == category::COUNTER;
  bool blocked_inside = false;
  for (int32_t r = 0; r < GridRows; ++r) {
    for (int32_t col = 0; col < GridColumns; ++col) {
      StoreCell* cell = Grid[r][col].get();
      if (!cell) continue;
      bool blocks = cell->occupied && !counter;
      bool inside =
          r >= cell_row && r < cell_row + grid_rows && col >= cell_column && col <= last_column;
      if (inside) {
        blocked_inside = blocked_inside || blocks;
        cell->SetColor(ToColor(!valid || blocks ? ColorBlocked : ColorAllowed));
      } else {
        cell->SetColor(ToColor(blocks ? ColorOccupied : ColorDefault));
      }
    }
  }
  // Both tests are needed: the loop visits only existing cells, so a part hanging over the edge
  // shows up in valid alone.
  return valid && !blocked_inside;
}

// Returns the shelf under the pointer that matches the good's hanger kind and has a free spot, or
// null. All shelves are tinted along the way, not just that one.
StoreShelf* StoreGrid::TryHighlightStoreGood(int32_t pointer_row, int32_t pointer_column,
                                             int32_t c) {
  bool hanger_good = IsHangerItem(c);
  StoreShelf* result = nullptr;
  for (int32_t r = 0; r < GridRows; ++r) {
    for (int32_t col = 0; col < GridColumns; ++col) {
      StoreCell* cell = Grid[r][col].get();
      if (!cell) continue;
      if (!cell->occupied) {
        bool pointer = r == pointer_row && col == pointer_column;
        cell->SetColor(ToColor(pointer ? ColorOccupied : ColorDefault));
        continue;
      }
      StoreShelf* shelf = cell->shelf.get();
      if (!shelf || !shelf->shelfItem) continue;  // part of a shelf: its anchor tints it
      const model::Item& item = *shelf->shelfItem;
      bool fits = shelf->isHanger == hanger_good;
      int32_t spot = shelf->GetFreeSpotIndex(0);
      bool inside = pointer_row >= r && pointer_row < r + item.GridSlotsHeight &&
                    pointer_column >= col && pointer_column < col + item.GridSlotsWidth;
      if (inside && spot >= 0 && fits) result = shelf;
      engine::Color32 tint = ColorDefault;
      // Green means there is room, red means full; a shelf of the wrong kind or one that holds no
      // goods keeps the default tint.
      if (fits && item.MaxGoods != 0) tint = spot == -1 ? ColorBlocked : ColorAllowed;
      // Paints the whole block from its anchor. The anchor is its top-left cell, so the loop
      // reaches it first; the remaining cells are occupied without a shelf and get skipped later,
      // which keeps this tint.
      for (int32_t sr = r; sr < r + item.GridSlotsHeight; ++sr) {
        for (int32_t sc = col; sc < col + item.GridSlotsWidth; ++sc) {
          if (StoreCell* covered = CellAt(sr, sc)) covered->SetColor(ToColor(tint));
        }
      }
    }
  }
  return result;
}

// Restores the colour while the reference is still held, then clears reference and flag. The else
// branches lower a flag that is still up although its object is gone.
void StoreGrid::DeselectStoreItem() {
  if (StoreShelf* shelf = StoreShelf::SelectedShelf.get()) {
    shelf->RestoreColor();
    StoreShelf::SelectedShelf = nullptr;
    StoreShelf::SetIsShelfSelected(false);
  } else if (StoreShelf::IsShelfSelected()) {
    StoreShelf::SetIsShelfSelected(false);
  }
  if (StoreItem* good = StoreItem::SelectedStoreItem.get()) {
    good->RestoreColor();
    StoreItem::SelectedStoreItem = nullptr;
    StoreItem::SetIsStoreItemSelected(false);
  } else if (StoreItem::IsStoreItemSelected()) {
    StoreItem::SetIsStoreItemSelected(false);
  }
}

// Resets flag and reference directly, which also works when a shelf no longer exists and Occupy
// could not read its size. The shelf objects themselves are not destroyed here.
void StoreGrid::ClearOccupancy() {
  for (auto& row : Grid) {
    for (auto& cell : row) {
      if (!cell) continue;
      cell->occupied = false;
      cell->shelf = nullptr;
    }
  }
}

}  // namespace game::store
