// The fixed 7 x 21 grid of a store floor: where an item of a category may stand, which cells are
// taken, where a cell lies, and the drop target recorded while something is dragged over it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "game/model/catalogue/catalogue.h"

namespace game::store {

class StoreShelf;

// Category numbers the floor tells apart.
namespace category {
inline constexpr int32_t NONE = 0;
inline constexpr int32_t SHELVES = 101;
inline constexpr int32_t RACKS = 102;
inline constexpr int32_t COUNTER = 103;
inline constexpr int32_t REGISTER = 104;
inline constexpr int32_t DECORATIONS = 105;
inline constexpr int32_t DISPLAYS = 106;
inline constexpr int32_t RUGS = 107;
inline constexpr int32_t PLANTS = 108;
inline constexpr int32_t TABLES = 109;
inline constexpr int32_t DECORATIVES = 110;
inline constexpr int32_t CEILING = 111;
inline constexpr int32_t FLOOR = 201;
inline constexpr int32_t WALLPAPER = 202;
inline constexpr int32_t LIGHTING = 205;
inline constexpr int32_t HAIR = 601;
inline constexpr int32_t INVENTORY = 992;
inline constexpr int32_t STORAGE = 993;
inline constexpr int32_t SCENES = 994;
}  // namespace category

// Drawing orders of the floor's pictures.
namespace sorting {
inline constexpr int32_t Wall = -1007;
inline constexpr int32_t Floor = -1006;
inline constexpr int32_t Shelf = -1005;
inline constexpr int32_t Display = -1004;
inline constexpr int32_t Trempel = -1003;
inline constexpr int32_t Item = -1002;
inline constexpr int32_t Counter = 3000;
inline constexpr int32_t Register = 3001;
inline constexpr int32_t CoinBalanceCollector = 3002;
inline constexpr int32_t Dragged = 4000;
}  // namespace sorting

// A drawn decoration (wallpaper or floor picture, counter, register), found again by category.
struct StoreEntity {
  int64_t Id = 0;
  int32_t SubCategory = 0;
  engine::Ref<engine::SpriteRenderer> Renderer;
};

// The hanger drawn for one goods slot of a rack.
class StoreHanger : public engine::Component {
 public:
  engine::Ref<engine::GameObject> hangerTransform;
  engine::Ref<engine::SpriteRenderer> hangerSpriteRenderer;
};

// What the dragged object tells the grid about itself (filled by the drag of edit mode).
struct DraggedThing {
  model::Item::ItemType itemType = model::Item::ItemType::None;
  int32_t category = 0;
  int32_t gridSlotsWidth = 1;
  int32_t gridSlotsHeight = 1;
};

class StoreCell : public engine::Component, public engine::PointerEnterHandler {
 public:
  enum class StoreCellType : int32_t { Ceiling = 0, Wall = 1, Floor = 2, None = 3 };

  static constexpr float CellOffset = 0.61f;
  static constexpr float FloorOffsetY = -0.14f;

  // Drop state shared by all cells, read when a drag ends.
  static bool DropAllowed;
  static int32_t DropGridX;
  static int32_t DropGridY;
  static engine::Ref<StoreShelf> DropShelf;
  static int32_t GoodXPositionOnGrid;
  // The thing being dragged, none while nothing is.
  static std::optional<DraggedThing> Dragged;
  static void ResetDropState();

  engine::Ref<engine::SpriteRenderer> sRenderer;
  engine::Ref<engine::BoxCollider> hitBox;
  int32_t row = 0;
  int32_t column = 0;
  StoreCellType storeCellType = StoreCellType::Wall;
  engine::Ref<StoreShelf> shelf;
  bool occupied = false;

  void Init(int32_t row_val, int32_t column_val);
  static engine::Vector3 GetPosition(int32_t row, int32_t column);
  static engine::Vector3 GetOffset(StoreCellType type);
  static std::string_view TypeName(StoreCellType type);
  void Visualize(bool state);
  void SetColor(engine::Color colour);
  void SetShelf(StoreShelf* store_shelf);
  void Occupy(bool state);
  void RemoveShelf() { Occupy(false); }
  // Moves a centre-pivot picture so its top-left corner sits on the parent's origin.
  static engine::Vector3 PivotFromCenterToTopLeft(const engine::SpriteRenderer& picture,
                                                  const engine::Transform& placement);

  void OnPointerEnter(engine::PointerEventData& data) override;
};

class StoreGrid : public engine::Component {
 public:
  static constexpr int32_t GridRows = 7;
  static constexpr int32_t GridColumns = 21;
  static constexpr float CellWidth = 62.0f;
  static constexpr float CellHeight = 62.0f;
  static constexpr float PositionScale = 100.0f;
  static constexpr float Scale = 0.33333334f;
  // x is the left margin, z the top margin.
  struct Vector4 {
    float x, y, z, w;
  };
  static constexpr Vector4 Padding{80, 80, 0, 0};
  static constexpr engine::Vector3 GraphicsScale{0.33333334f, 0.33333334f, 1};
  // The grid's own scale in the world: a cell of 62 grid units is one third of a 200-pixel
  // picture at 100 pixels per unit, the size the catalogue's furniture is drawn at.
  static constexpr float WorldScale = 1.0f / 93.0f;
  static constexpr engine::Color32 ColorDefault{255, 255, 255, 25};
  static constexpr engine::Color32 ColorOccupied{255, 255, 255, 175};
  static constexpr engine::Color32 ColorBlocked{255, 0, 0, 175};
  static constexpr engine::Color32 ColorAllowed{0, 255, 0, 175};

  // Set in the scene: the cell picture.
  std::shared_ptr<engine::Sprite> cellSprite;

  static StoreGrid* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // None outside 0..6 x 0..20.
  StoreCell* CellAt(int32_t row, int32_t column) const;

  // The anchor for an item, moved inside the grid; none (and one remote-log post) when even
  // then it lies outside.
  StoreCell* GetCell(int32_t grid_x, int32_t grid_y, const model::Item& item,
                     int32_t item_category);
  // The row and column GetCell would use, or none; no side effects.
  static std::optional<std::pair<int32_t, int32_t>> AnchorFor(int32_t grid_x, int32_t grid_y,
                                                              const model::Item& item,
                                                              int32_t item_category);
  void SetShelf(int32_t grid_x, int32_t grid_y, StoreShelf* shelf,
                const std::shared_ptr<model::Item>& item, const std::string& identifier);

  static bool IsGeneralGridCoordinateValid(int32_t grid_x, int32_t grid_y);
  static bool IsCeilingGridCoordinateValid(int32_t grid_x, int32_t grid_y);
  static bool IsWallGridCoordinateValid(int32_t grid_x, int32_t grid_y);
  static bool IsFloorGridCoordinateValid(int32_t grid_x, int32_t grid_y);
  static StoreCell::StoreCellType CellTypeFromCategory(int32_t category);
  static bool IsHangerItem(int32_t category);

  void Visualize(bool state, int32_t category, model::Item::ItemType item_type);
  void ResetColors();
  void SetColor(engine::Color colour);
  bool TryHighlightStoreItem(int32_t cell_row, int32_t cell_column, int32_t grid_rows,
                             int32_t grid_columns, int32_t category);
  StoreShelf* TryHighlightStoreGood(int32_t pointer_row, int32_t pointer_column, int32_t category);
  static void DeselectStoreItem();

  // Frees every cell (the floor is drawn again from the record).
  void ClearOccupancy();

 private:
  std::array<std::array<engine::Ref<StoreCell>, GridColumns>, GridRows> Grid{};
};

engine::Color ToColor(engine::Color32 colour);

}  // namespace game::store
