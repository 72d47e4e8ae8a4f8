/*
 * Places, names and orders the drawn pieces of avatars and pets. Init chooses one of three
 * placement rules by category: scaled catalogue offsets, the puppy breed table, or plain catalogue
 * offsets. The names it gives are how other code finds a piece again, so PieceObjectName is shared
 * by both sides. The remaining functions are lookups without state of their own, over tables fixed
 * at build time.
 */
#include "game/avatar/avatar_parts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace game::avatar {
namespace {

struct PieceName {
  int32_t id;
  std::string_view name;
};
// Each pair of the enumeration list becomes one table row with the name turned into text, so
// PieceIdName follows the list without a second copy.
#define QUILLORA_PIECE_NAME(name, number) {number, #name},
constexpr PieceName kPieceNames[] = {QUILLORA_ITEM_ASSET_PIECE_ID(QUILLORA_PIECE_NAME)};
#undef QUILLORA_PIECE_NAME

// Pet pieces are placed in body units, a third of the catalogue's.
constexpr float kPetOffsetScale = 33.3333f;

bool IsPetPlacedCategory(int32_t category) {
  return (category >= 702 && category <= 705) || category == 1001 ||
         (category >= 1101 && category <= 1104);
}

// One row of the breed table: where a part goes for a breed, either for one item or for several.
struct BreedEntry {
  PuppyBreed breed;
  int32_t piece;
  // 0: every item of the breed; -1: the items without an entry of their own; else that item.
  int32_t item;
  PuppyPartPlacement placement;
};

// clang-format off
const BreedEntry kBreedTable[] = {
#include "game/avatar/puppy_breed_table.inc"
};
// clang-format on

}  // namespace

void AvatarAsset::Awake() {
  if (!spriteRenderer) spriteRenderer = game_object().GetComponent<engine::SpriteRenderer>();
}

void AvatarAsset::Init(std::shared_ptr<engine::Sprite> sprite, const model::ItemAsset& item_asset,
                       int32_t item_category, int32_t item_id) {
  if (spriteRenderer) spriteRenderer->SetSprite(std::move(sprite));
  itemCategory = item_category;
  assetPieceId = item_asset.PieceId;
  itemId = item_id;
  engine::Transform& transform = game_object().transform();
  transform.SetLocalRotation(0);
  if (IsPetPlacedCategory(item_category)) {
    // Offsets of 100 and 50 give x = 3 and y = -1.5; the negative divisor flips y, since the
    // catalogue counts it the other way.
    transform.SetLocalPosition(
        {item_asset.OffsetX / kPetOffsetScale, item_asset.OffsetY / -kPetOffsetScale, 0});
    transform.SetLocalScale({1, 1, 0});
  } else if (item_category == 901) {
    // A part without a placement keeps the local position it has, while its rotation was already
    // reset above.
    if (auto placement = PuppyPartPlacementFor(item_id, static_cast<int32_t>(assetPieceId))) {
      transform.SetLocalPosition({placement->x, placement->y, 0});
      if (placement->rotation) transform.SetLocalRotation(*placement->rotation);
    }
  } else {
    transform.SetLocalPosition({item_asset.OffsetX, -item_asset.OffsetY, 0});
  }
  game_object().SetName(PieceObjectName(item_id, static_cast<int32_t>(assetPieceId)));
}

void AvatarAsset::ClearSprite() {
  if (spriteRenderer) spriteRenderer->SetSprite(nullptr);
}

std::string PieceObjectName(int64_t item_id, int32_t piece_id) {
  return "item-" + std::to_string(item_id) + "-assetPieceId-" + std::to_string(piece_id);
}

std::string PieceIdName(int32_t piece_id) {
  for (const PieceName& entry : kPieceNames) {
    if (entry.id == piece_id) return std::string(entry.name);
  }
  return std::to_string(piece_id);
}

std::string CamelCase(std::string_view upper_snake) {
  std::string out;
  bool upper = true;
  for (char c : upper_snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // The first letter of a word is copied as it stands, so the input has to be upper case
    // already.
    out += upper ? c : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    upper = false;
  }
  return out;
}

int32_t ConcatSortingOrder(int32_t parent_priority, int32_t priority, int32_t k) {
  // Priorities 12 and 3 with k = 4 give "1234". A negative priority or k puts a minus sign inside
  // the text, where parsing stops, and the result is 0.
  const std::string text =
      std::to_string(parent_priority) + std::to_string(priority) + std::to_string(k);
  int32_t order = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), order);
  // The error catches numbers beyond 32 bits; the end check catches text that was read only in
  // part.
  if (error != std::errc() || end != text.data() + text.size()) {
    engine::LogWarning("sorting order does not fit: " + text + "; drawing at 0");
    return 0;
  }
  return order;
}

std::optional<PuppyBreed> PuppyBreedOfItem(int32_t id) {
  switch (id) {
    case 728:
    case 1704:
    case 1705:
      return PuppyBreed::Chihuahua;
    case 730:
    case 1331:
      return PuppyBreed::Pug;
    case 1192:
    case 1706:
      return PuppyBreed::Yorkie;
    case 2146:
    case 2147:
    case 2157:
    case 2163:
    case 2169:
      return PuppyBreed::Poodle;
    case 2170:
    case 2172:
      return PuppyBreed::Pom;
    case 2899:
    case 2905:
    case 2909:
      return PuppyBreed::Dalmatian;
    case 2921:
      return PuppyBreed::Retriever;
    default:
      return std::nullopt;
  }
}

PuppyBreed PuppyBodyForItem(int32_t skin_item_id) {
  return PuppyBreedOfItem(skin_item_id).value_or(PuppyBreed::Pom);
}

std::string_view PuppyBreedName(PuppyBreed breed) {
  // Indexed by the enumeration value, so the names must stay in the order of PuppyBreed.
  constexpr std::array<std::string_view, 7> kNames = {
      "Chihuahua", "Pug", "Yorkie", "Poodle", "Pom", "Dalmatian", "Retriever"};
  return kNames[static_cast<size_t>(breed)];
}

std::optional<PuppyPartPlacement> PuppyPartPlacementFor(int32_t skin_item_id, int32_t piece_id) {
  std::optional<PuppyBreed> breed = PuppyBreedOfItem(skin_item_id);
  if (!breed) return std::nullopt;
  const BreedEntry* fallback = nullptr;
  for (const BreedEntry& entry : kBreedTable) {
    if (entry.breed != *breed || entry.piece != piece_id) continue;
    if (entry.item == skin_item_id || entry.item == 0) return entry.placement;
    // Remembered but not returned yet, because a later row may name this very item. A row with
    // item 0 ends the search at once, so rows for single items must stand before it.
    if (entry.item == -1) fallback = &entry;
  }
  if (fallback) return fallback->placement;
  return std::nullopt;
}

}  // namespace game::avatar
