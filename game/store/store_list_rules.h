// The rules the edit menus, the list cells, the drop and the visited stores' list follow, kept
// apart from the components so each reads as one table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/gfx/texture.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"

namespace game::store {

// The tabs of each edit menu, in order; the first one opens selected.
std::span<const int32_t> MenuCategories(model::HomeSceneCategory menu);
// The tab's caption, none for a category that keeps the template's caption.
std::optional<std::string_view> CategoryTabLabel(int32_t category);
std::string_view GetMessageForEmptyItemsPool(int32_t category);

// Ids that never show in a catalogue tab.
inline constexpr std::array<int64_t, 4> kIgnoredItems = {15506, 15507, 15508, 8515};
bool IsItemAvailable(const model::Item& item);

// The one rule for which price an item costs a player: once the player's level reaches the
// item's required level (0 counts as reached) the coin price, else the credit price; a missing
// price falls back to the other one. The buy check and every price label use it.
bool ChargesCoins(const model::Item& item, int32_t player_level);
struct ShownPrice {
  int64_t amount = 0;
  bool coins = false;
  bool short_of = false;  // the player's balance is below it (drawn red)
};
ShownPrice PriceForPlayer(const model::Item& item, int32_t player_level, int64_t coins,
                          int64_t credit);

// 1234567 -> "1 234 567".
std::string ChangeTextFormat(int64_t value);
// A delivery's time left: "1h 1m", "30m 0s", "30s", "delivered", "" when negative.
std::string TimeFormatting(int32_t seconds);
model::DraggedDirection GetDragDirection(engine::Vector2 vector);

// ---- the drop of the dragged object ------------------------------------------------------------

class StoreShelf;

// What a drop may start; the store floor object implements it.
class DropController {
 public:
  virtual ~DropController() = default;
  virtual void DropMoveGood(StoreShelf* shelf, int32_t slot) = 0;
  virtual void DropMoveFurniture(int32_t grid_x, int32_t grid_y) = 0;
  virtual void DropBuyFurniture(int32_t grid_x, int32_t grid_y) = 0;
  virtual void DropAddGood(StoreShelf* shelf, int32_t slot) = 0;
  virtual void DropAddFurniture(int32_t grid_x, int32_t grid_y) = 0;
};

struct DropState {
  bool allowed = false;
  int32_t grid_x = -1;
  int32_t grid_y = -1;
  StoreShelf* shelf = nullptr;
  int32_t shelf_column = 0;  // the column of the shelf's own cell
  int32_t good_x = 0;        // the column under the pointer, plus 1
};

// Picks the edit for a release; false when nothing starts.
bool DispatchDrop(model::StockroomDragSource source, model::HomeSceneCategory menu,
                  model::Item::ItemType type, const DropState& drop, DropController& controller);

// ---- the visited stores' list -------------------------------------------------------------------

// The coin price with the mall's mark-up, rounded half to even in single precision.
int32_t MallDollarPrice(int32_t cost_in_coins, float markup);

struct SaleCellLook {
  std::string amount_text;  // "x3", or empty and hidden
  bool price_tag = false;
  bool credit_icon = false;
  bool price_text = true;
  std::string price;
  engine::Color32 colour{255, 255, 255, 255};
};
struct SaleCellInput {
  int32_t amount = 0;  // on sale in a friend's store; -1 in a mall
  bool hair = false;
  bool owned = false;
  int32_t status = 1;
  int32_t cost_credits = 0;
  int32_t cost_coins = 0;
  int32_t required_level = 0;
  int32_t player_level = 1;
  bool slot_machine_open = false;
  float markup = 1.2f;
};
inline constexpr engine::Color32 kColorCredits{214, 64, 185, 255};
inline constexpr engine::Color32 kColorDollars{70, 170, 43, 255};
inline constexpr engine::Color32 kSoldOutColor{255, 99, 71, 255};
SaleCellLook SaleCell(const SaleCellInput& in);

// The purchase window's title.
std::string MallWindowTitle(std::string_view mall_name);
std::string FriendWindowTitle(const std::optional<std::string>& friend_name);

// The membership trophy's picture for an owner who joined at `create_date`
// ("yyyy-MM-dd HH:mm:ss", UTC): "Sprites/Trophy/trophy-<n>" for 1 to 14 whole years, none
// (the picture stays) for an unreadable date or any other count.
std::optional<std::string> TrophyPictureFor(std::string_view create_date, int64_t now_unix);

enum class ExpanderState : int32_t { None = 0, Hidden = 1, Normal = 2, Expanded = 3 };
ExpanderState GetNextExpanderState(ExpanderState state);

}  // namespace game::store
