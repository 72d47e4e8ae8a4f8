// The catalogue: every item, collection and mall of the game and the index of items by category.
// Records are shared by reference: the store owns them and queries hand out the stored objects.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/model/catalogue/item_asset_piece_id.h"
#include "game/model/catalogue/ordered_map.h"
#include "game/model/enums.h"

namespace game::model {

class UserAvatar;

struct ItemAsset {
  enum class ItemAssetDisplayType : uint16_t { ST = 0, AP = 1, SP = 2, SR = 3, DR = 4, RS = 5 };
#define QUILLORA_PIECE_VALUE(name, number) name = number,
  enum class ItemAssetPieceId : int32_t { QUILLORA_ITEM_ASSET_PIECE_ID(QUILLORA_PIECE_VALUE) };
#undef QUILLORA_PIECE_VALUE

  int32_t Id = 0;
  ItemAssetDisplayType DisplayType = ItemAssetDisplayType::ST;
  ItemAssetPieceId PieceId = ItemAssetPieceId::UNDEFINED;
  int32_t Version = 0;
  float OffsetX = 0;
  float OffsetY = 0;
  uint32_t AssetVersion = 0;

  // The picture's preview path on the content server: "/qlm/items/1.0/<item>/l/<asset>.png".
  std::string GetAssetValue(int32_t item_id) const;
};

struct HairVersion {
  int32_t Version = 0;
  std::optional<std::string> Name;
  std::optional<std::string> Type;  // "Credit": priced in credits; anything else: coins
  int32_t Cost = 0;
  std::optional<std::string> Hex;
  std::optional<std::string> Url;
};

// Same members as HairVersion; no catalogue member holds one.
struct HairVersionInfo {
  int32_t Version = 0;
  std::optional<std::string> Name;
  std::optional<std::string> Type;
  int32_t Cost = 0;
  std::optional<std::string> Hex;
  std::optional<std::string> Url;
};

// A polymorphic-allocator vector: a decoded catalogue keeps these buffers with its records;
// lists made elsewhere use the ordinary heap.
using ItemAssetList = std::pmr::vector<std::shared_ptr<ItemAsset>>;
using HairVersionList = std::vector<std::shared_ptr<HairVersion>>;

struct Item {
  enum class ItemType : uint16_t {
    None = 0,
    GameplayItem = 1,
    PlayerGoods = 2,
    StoreItem = 3,
    AvatarPart = 4,
    Collection = 5,
    PuppyPart = 6,
    PuppyClothing = 7,
    Miscellaneous = 8,
    EnergyItem = 9,
    KittyPart = 10,
    KittyClothing = 11,
  };
  enum class ItemGoodsOrientation : uint16_t { Undefined = 0, Shelf = 1, Hanger = 2 };

  int32_t Id = 0;
  std::optional<std::string> Name;
  ItemType Type = ItemType::None;
  int32_t Status = 0;
  int32_t Category = 0;
  int32_t CostInCredits = 0;
  int32_t OriginalCostInCredits = 0;
  int32_t CostInCoins = 0;
  int32_t OriginalCostInCoins = 0;
  int32_t RequiredLevel = 0;
  float Markup = 0;
  // Flags: exactly 1 is set, any other value is not.
  int32_t IsPurchasable = 0;
  int32_t IsVip = 0;
  int32_t IsVipGift = 0;
  int32_t IsVipStore = 0;
  int32_t IsVipDecor = 0;
  int32_t IsVipCollection = 0;
  int32_t IsPdd = 0;
  int32_t MaxGoods = 0;
  ItemGoodsOrientation GoodsOrientation = ItemGoodsOrientation::Undefined;
  int32_t GraphicXAnchor = 0;
  int32_t GraphicYAnchor = 0;
  int32_t GridSlotsWidth = 0;
  int32_t GridSlotsHeight = 0;
  int32_t GoodsContainerWidth = 0;
  int32_t GoodsContainerHeight = 0;
  float GoodsContainerX = 0;
  float GoodsContainerY = 0;
  std::shared_ptr<HairVersionList> HairVersionInfo;  // absent for items without colour versions
  std::optional<std::string> SearchText;

  // The asset list; an item without one gets an empty list, stored, so later reads give it again.
  const std::shared_ptr<ItemAssetList>& Assets() {
    if (!assets_) assets_ = std::make_shared<ItemAssetList>();
    return assets_;
  }
  void SetAssets(std::shared_ptr<ItemAssetList> assets) { assets_ = std::move(assets); }
  // The backing list as stored, absent when the file had none.
  const std::shared_ptr<ItemAssetList>& assets_backing() const { return assets_; }

 private:
  std::shared_ptr<ItemAssetList> assets_;
};

struct Collection {
  enum class CollectionType : uint16_t { Regular = 1, Premium = 2, Vip = 3 };

  int32_t Id = 0;
  std::optional<std::string> Name;
  CollectionType Type = static_cast<CollectionType>(0);
  int32_t RequiredLevel = 0;
  bool ForceUnlock = false;
  int32_t CostInCoins = 0;
  int32_t CostInCredits = 0;
  std::optional<std::string> Avatar;  // JSON text of the outfit

  // The outfit read from Avatar by the general JSON reader, a new object at every read, with both
  // pet lists empty. An absent, empty or unreadable text gives an empty outfit.
  std::shared_ptr<UserAvatar> AvatarObject() const;
};

struct Mall {
  enum class MallType : uint16_t {
    Store = 0,
    PremiumStore = 1,
    VipStore = 2,
    CheapStore = 3,
    RainbowStore = 4
  };
  enum class MallStatus : uint16_t {
    None = 0,
    Updated = 1,
    Sale = 2,
    LimitedItems = 3,
    Closing = 4,
    ComingSoon = 5,
    Recommended = 6
  };

  std::optional<std::string> Id;
  std::optional<std::string> Name;
  MallType Type = MallType::Store;
  MallStatus Status = MallStatus::None;
  bool Closed = false;
  bool Overlay = false;
  std::optional<std::string> Asset;
};

using ItemMap = OrderedMap<int32_t, std::shared_ptr<Item>>;
using CollectionMap = OrderedMap<int32_t, std::shared_ptr<Collection>>;
using MallList = std::vector<std::shared_ptr<Mall>>;
using CategoryIds = std::vector<int32_t>;
using CategoryMap = OrderedMap<int32_t, std::shared_ptr<CategoryIds>>;

struct Catalogue {
  static constexpr float CATALOGUE_FORMAT_VERSION = 1.0f;

  // Each absent when the file lacked it.
  std::shared_ptr<ItemMap> items;
  std::shared_ptr<CollectionMap> collections;
  std::shared_ptr<MallList> malls;
  std::shared_ptr<CategoryMap> categories;
};

// Records of the item editor: maps with text keys, in no catalogue.
struct EditorItemAsset {
#define QUILLORA_PIECE_VALUE(name, number) name = number,
  enum class ItemAssetPieceId : int32_t {
    QUILLORA_ITEM_ASSET_PIECE_ID_AVATAR(QUILLORA_PIECE_VALUE)
  };
#undef QUILLORA_PIECE_VALUE

  int32_t Id = 0;
  std::optional<std::string> Url;
  ItemAsset::ItemAssetDisplayType DisplayType = ItemAsset::ItemAssetDisplayType::ST;
  ItemAssetPieceId PieceId = ItemAssetPieceId::UNDEFINED;
  int32_t Version = 0;
};

struct EditorItem {
  int32_t Id = 0;
  std::optional<std::string> Name;
  int32_t Type = 0;
  int32_t Category = 0;
  std::shared_ptr<std::vector<std::shared_ptr<EditorItemAsset>>> Assets;
};

// Name tables, so EnumName / EnumFromName / IsDefined of enums.h serve these too.
std::span<const EnumEntry> EnumEntries(Item::ItemType);
std::span<const EnumEntry> EnumEntries(Item::ItemGoodsOrientation);
std::span<const EnumEntry> EnumEntries(ItemAsset::ItemAssetDisplayType);
std::span<const EnumEntry> EnumEntries(ItemAsset::ItemAssetPieceId);
std::span<const EnumEntry> EnumEntries(EditorItemAsset::ItemAssetPieceId);
std::span<const EnumEntry> EnumEntries(Collection::CollectionType);
std::span<const EnumEntry> EnumEntries(Mall::MallType);
std::span<const EnumEntry> EnumEntries(Mall::MallStatus);

}  // namespace game::model
