/*
 * Answers small questions about the store's menus, list cells, drops and window titles from the
 * arguments it is given, and keeps no state between calls. PriceForPlayer lets ChargesCoins pick
 * the currency before it reads an amount, and SaleCell gets its dollar figure from
 * MallDollarPrice. DispatchDrop is the one function with an outside effect: it turns a release
 * into a call on the controller it receives. The functions need no setup and no order of calls.
 */
#include "game/store/store_list_rules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/io/json/date_time.h"
#include "game/shell/format/number_formatting.h"
#include "game/store/store_grid.h"

namespace game::store {

namespace {

constexpr int32_t kStockroom[] = {category::INVENTORY, category::STORAGE, 995};
constexpr int32_t kFurniture[] = {category::SHELVES,  category::RACKS,       category::LIGHTING,
                                  category::DISPLAYS, category::DECORATIONS, category::DECORATIVES,
                                  category::PLANTS};
constexpr int32_t kDecorations[] = {category::WALLPAPER, category::SCENES, category::FLOOR,
                                    category::COUNTER, category::REGISTER};

}  // namespace

// The span views a constant array that lives for the whole run, so a caller may keep it. A menu
// without tabs gives an empty span, so test for that before taking the first tab.
std::span<const int32_t> MenuCategories(model::HomeSceneCategory menu) {
  switch (menu) {
    case model::HomeSceneCategory::STOCKROOM:
      return kStockroom;
    case model::HomeSceneCategory::FURNITURE:
      return kFurniture;
    case model::HomeSceneCategory::DECORATIONS:
      return kDecorations;
    default:
      return {};
  }
}

std::optional<std::string_view> CategoryTabLabel(int32_t c) {
  switch (c) {
    case 101:
      return "Shelves";
    case 102:
      return "Racks";
    case 103:
      return "Counters";
    case 104:
      return "Registers";
    case 105:
      return "Wall Decor";
    case 106:
      return "Displays";
    case 108:
      return "Plants";
    case 110:
      return "Floor Decor";
    case 201:
      return "Floors";
    case 202:
      return "Wallpapers";
    case 205:
      return "Lighting";
    case 992:
      return "Inventory";
    case 993:
      return "Storage";
    case 994:
      return "Scenes";
    case 995:
      return "Deliveries";
    default:
      return std::nullopt;
  }
}

std::string_view GetMessageForEmptyItemsPool(int32_t c) {
  switch (c) {
    case category::INVENTORY:
      return "You have nothing to stock in your Store at the moment! Hurry to the Catalog to order "
             "fashionable clothes and sell them to customers for a profit.";
    case category::STORAGE:
      return "Your Storage is empty now! Choose the items to your taste in the Furniture Section "
             "to redecorate your Store with ease.";
    case 995:
      return "All delivery slots are currently free. Order more items in the Catalog and stock "
             "your Store faster!";
    default:
      return "";
  }
}

bool IsItemAvailable(const model::Item& item) {
  bool ignored = std::find(kIgnoredItems.begin(), kIgnoredItems.end(), int64_t{item.Id}) !=
                 kIgnoredItems.end();
  return !ignored && item.Status != 0;
}

// With a required level of 5, 100 coins and 3 credits, a level 4 player pays 3 credits and a level
// 5 player pays 100 coins. If both prices are 0 the item costs 0 either way, counted as coins once
// the level is reached and as credits before.
bool ChargesCoins(const model::Item& item, int32_t level) {
  bool reached = level >= item.RequiredLevel;
  if (reached) return item.CostInCoins != 0 || item.CostInCredits == 0;
  return item.CostInCredits == 0 && item.CostInCoins != 0;
}

ShownPrice PriceForPlayer(const model::Item& item, int32_t level, int64_t coins, int64_t credit) {
  ShownPrice price;
  price.coins = ChargesCoins(item, level);
  price.amount = price.coins ? item.CostInCoins : item.CostInCredits;
  // The comparison is strict: a balance of 100 against a price of 100 is enough. The balance must
  // be in the currency chosen above.
  price.short_of = (price.coins ? coins : credit) < price.amount;
  return price;
}

std::string ChangeTextFormat(int64_t value) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic avoids signed overflow for the lowest int64_t, whose magnitude
  // does not fit in the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits left to write are a multiple of three: in 1234567 that is
    // before the 2 (six left) and before the 5 (three left). The test on i keeps 123 from starting
    // with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
    out.push_back(digits[i]);
  }
  return negative ? "-" + out : out;
}

std::string TimeFormatting(int32_t t) {
  if (t < 0) return "";
  // From one hour up the seconds are dropped without rounding, so 7325 gives "2h 2m". Exactly 0
  // passes all these tests and reads as delivered.
  if (t >= 3600) return std::to_string(t / 3600) + "h " + std::to_string((t % 3600) / 60) + "m";
  if (t >= 60) return std::to_string(t / 60) + "m " + std::to_string(t % 60) + "s";
  if (t >= 1) return std::to_string(t) + "s";
  return "delivered";
}

model::DraggedDirection GetDragDirection(engine::Vector2 v) {
  float length = std::sqrt(v.x * v.x + v.y * v.y);
  // A vector this short has no usable direction, and dividing by its length could divide by zero,
  // so it counts as Down.
  if (length < 0.00001f) return model::DraggedDirection::Down;
  float x = v.x / length;
  float y = v.y / length;
  // An exact diagonal is not greater on x, so it counts as vertical: (1, 1) is Up and (1, -1) is
  // Down.
  if (std::fabs(x) > std::fabs(y)) {
    return x > 0 ? model::DraggedDirection::Right : model::DraggedDirection::Left;
  }
  return y > 0 ? model::DraggedDirection::Up : model::DraggedDirection::Down;
}

bool DispatchDrop(model::StockroomDragSource source, model::HomeSceneCategory menu,
                  model::Item::ItemType type, const DropState& drop, DropController& controller) {
  using Type = model::Item::ItemType;
  if (!drop.allowed) return false;
  // good_x already carries a plus 1, so slots count from 1, as StoreShelf::SetItem expects. A
  // shelf at column 4 with the pointer on column 6 has good_x 7 and gives slot 3.
  int32_t slot = drop.good_x - drop.shelf_column;
  if (source == model::StockroomDragSource::Store) {
    if (type == Type::PlayerGoods) {
      controller.DropMoveGood(drop.shelf, slot);
      return true;
    }
    if (type == Type::StoreItem) {
      controller.DropMoveFurniture(drop.grid_x, drop.grid_y);
      return true;
    }
    return false;
  }
  if (source != model::StockroomDragSource::UI) return false;
  // In the furniture menu the item's type is not looked at. A true result means that a controller
  // method was called, not that the edit succeeded.
  if (menu == model::HomeSceneCategory::FURNITURE) {
    controller.DropBuyFurniture(drop.grid_x, drop.grid_y);
    return true;
  }
  if (menu != model::HomeSceneCategory::STOCKROOM) return false;
  if (type == Type::PlayerGoods) {
    controller.DropAddGood(drop.shelf, slot);
    return true;
  }
  if (type == Type::StoreItem) {
    controller.DropAddFurniture(drop.grid_x, drop.grid_y - 1);
    return true;
  }
  return false;
}

int32_t MallDollarPrice(int32_t cost_in_coins, float markup) {
  float product = markup * static_cast<float>(cost_in_coins);
  // With the default rounding mode ties go to the even number: a markup of 1.5 turns 3 coins into
  // 4 (from 4.5) and 5 coins into 8 (from 7.5). A float holds whole numbers exactly only up to
  // 16777216, so larger prices can lose their last digits.
  return static_cast<int32_t>(std::nearbyint(product));
}

SaleCellLook SaleCell(const SaleCellInput& in) {
  SaleCellLook look;
  if (in.amount > 0) look.amount_text = "x" + std::to_string(in.amount);
  // Hair leaves before any price is set, so its cell has at most an amount text and no price tag.
  if (in.hair) return look;
  // The mall's amount of -1 passes this test but not the one for the amount text, so a mall cell
  // shows a price and no count.
  if (in.amount != 0 && in.status != 0) {
    if (!in.owned) {
      look.price_tag = !in.slot_machine_open;
      int32_t dollars = MallDollarPrice(in.cost_coins, in.markup);
      bool use_dollars = in.required_level != 0 && in.player_level >= in.required_level;
      // Once a nonzero required level is reached, dollars show unless they round to 0; in the
      // other cases they show only when there is no credit price. With 100 coins, 4 credits,
      // markup 1.2 and required level 3, level 3 sees 120 dollars and level 2 sees 4 credits.
      bool show_dollars = use_dollars ? dollars != 0 : in.cost_credits == 0;
      if (show_dollars) {
        look.credit_icon = false;
        look.price = "$" + shell::NumberFormatting::ToDecimal(dollars);
        look.colour = kColorDollars;
      } else {
        look.credit_icon = true;
        look.price = std::to_string(in.cost_credits);
        look.colour = kColorCredits;
      }
    } else {
      look.price_tag = true;
      look.price = "OWN";
      look.colour = kColorCredits;
    }
  } else {
    look.price_tag = true;
    look.price = "Sold Out!";
    look.colour = kSoldOutColor;
  }
  return look;
}

std::string MallWindowTitle(std::string_view name) {
  std::string lower(name);
  // tolower takes an int that must fit an unsigned char, so the lambda's parameter type keeps
  // bytes above 127 from arriving as negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The suffix matches in any letter case and needs no space before it: "Toy Store" and
  // "Bookstore" stay as they are, while "Toys" becomes "Toys Store".
  if (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, "store") == 0) {
    return std::string(name);
  }
  return std::string(name) + " Store";
}

std::string FriendWindowTitle(const std::optional<std::string>& name) {
  if (!name) return "Facebook Friend's Store";
  return *name + "'s Store";
}

std::optional<std::string> TrophyPictureFor(std::string_view create_date, int64_t now_unix) {
  using namespace std::chrono;
  auto created = engine::json::ParseUtcDateTime(create_date);
  if (!created) return std::nullopt;
  auto now = system_clock::time_point(seconds(now_unix));
  year_month_day from{floor<days>(*created)}, to{floor<days>(now)};
  // The year difference is one too high until the anniversary, down to the second. Joined
  // 2015-06-10 12:00:00, an owner has 4 years at 11:59:59 on 2020-06-10 and 5 a second later. A
  // join date of 29 February falls on 1 March in a year without that day.
  int years = static_cast<int>(to.year()) - static_cast<int>(from.year());
  // Not yet the anniversary this year.
  auto from_in_year = (*created - floor<days>(*created)) +
                      sys_days{year_month_day{to.year(), from.month(), from.day()}};
  if (now < from_in_year) --years;
  if (years < 1 || years > 14) return std::nullopt;
  return "Sprites/Trophy/trophy-" + std::to_string(years);
}

// None only leads in: from there the states cycle Hidden, Normal, Expanded and back to Hidden.
ExpanderState GetNextExpanderState(ExpanderState state) {
  switch (state) {
    case ExpanderState::None:
      return ExpanderState::Hidden;
    case ExpanderState::Hidden:
      return ExpanderState::Normal;
    case ExpanderState::Normal:
      return ExpanderState::Expanded;
    default:
      return ExpanderState::Hidden;
  }
}

}  // namespace game::store
