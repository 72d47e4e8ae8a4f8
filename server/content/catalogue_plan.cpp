/*
 * Builds a whole game catalogue (items with their pictures, collections, malls and category lists)
 * from a seed and a few options. A static rule table drives the run: each rule yields items, and
 * each item draws its values from its own random stream, derived from the seed and its id. Planner
 * holds the growing catalogue, the item names already used and the two id counters, so the order
 * of its steps decides ids and name suffixes. Items have to exist before collections, which pick
 * from the category lists and mark some of the picked items. The size and pivot functions at the
 * end describe the pictures, and the planner uses the sizes to place them.
 */
#include "server/content/catalogue_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string_view>

#include "server/content/layout/content_layout.h"

namespace server::content {

namespace model = game::model;
using Item = model::Item;
using ItemAsset = model::ItemAsset;
using ItemType = Item::ItemType;
using DisplayType = ItemAsset::ItemAssetDisplayType;
using PieceId = ItemAsset::ItemAssetPieceId;

namespace {

// The ids in this list and the four after it are fixed: Planner makes one item for each, and a
// category with such a list gets no generated ids.
constexpr int32_t kSkinItems[] = {41,    422,   701,   731,   732,   733,   11859, 11860,
                                  11861, 11862, 11863, 11864, 15959, 26210, 26211};
constexpr int32_t kKittySkinItems[] = {8343, 8342, 8334};
constexpr int32_t kPuppySkinItems[] = {728, 730, 1192, 2899, 2146, 2921, 2170};
constexpr int32_t kEyesItems[] = {1313, 1317, 1318, 1319, 1320,  1321,  1322,  1323,  1324,
                                  1325, 1326, 1327, 1328, 11736, 23471, 23479, 38253, 28354};
constexpr int32_t kMouthItems[] = {1330,  1337,  1338,  1339,  1340,  1341,  1342,
                                   1345,  1346,  1347,  11741, 25434, 25435, 25436,
                                   38922, 38967, 42966, 42967, 42968, 43021};

// Sub-categories, the category-table keys and the numbers the category tables hold as numbers.
constexpr int32_t kAllCategories[] = {
    0,   100, 101, 102, 103,  104,  105,  106,  107,  108,  109,  110, 111, 199, 201,
    202, 205, 299, 501, 502,  503,  504,  505,  506,  507,  508,  509, 510, 511, 512,
    513, 514, 515, 516, 517,  518,  519,  520,  521,  522,  523,  524, 525, 601, 602,
    603, 604, 605, 606, 701,  702,  703,  704,  705,  706,  707,  801, 901, 990, 991,
    992, 993, 994, 995, 1001, 1101, 1102, 1103, 1104, 1105, 1606, 1607};

// Generated item ids start above every built-in id.
constexpr int32_t kFirstItemId = 60001;
// Lies below kFirstItemId and in none of the fixed lists, so it cannot collide with another item.
constexpr int32_t kTutorialShelf = 34;
// Picture ids count up from here on a counter of their own, one for each NewAsset call.
constexpr int32_t kFirstAssetId = 200001;

// Chooses the pictures AddItem makes: furniture and decor get a list and a store picture, gameplay
// items only the list picture, avatar parts their own mix of pieces and versions, and the rest one
// picture per piece. It also decides which items are purchasable.
enum class Kind { kFurniture, kDecor, kClothing, kAvatarPart, kPet, kPetSkin, kGameplay };

// One row for each stocked category. `nouns` must not be empty, because UniqueName indexes into
// it; `pieces` may be. A `max_goods` above 0 also makes AddItem work out a goods container.
struct CategoryRule {
  int32_t category;
  Kind kind;
  ItemType type;
  std::vector<int32_t> pieces;  // avatar pieces of one item (AP pictures)
  std::vector<std::string_view> nouns;
  // Size in floor cells, at least 1 each way; PictureSizeFor turns a cell into 186 pixels.
  int grid_w = 1;
  int grid_h = 1;
  int max_goods = 0;
  Item::ItemGoodsOrientation orientation = Item::ItemGoodsOrientation::Undefined;
};

// Both ends are included: PieceRange(417, 424) gives eight pieces.
std::vector<int32_t> PieceRange(int32_t first, int32_t last) {
  std::vector<int32_t> pieces;
  for (int32_t p = first; p <= last; ++p) pieces.push_back(p);
  return pieces;
}

const std::vector<CategoryRule>& CategoryRules() {
  using O = Item::ItemGoodsOrientation;
  // Row order matters, since Planner hands out ids while walking the table. With one item per
  // category, 101 gets 60001 and 102 gets 60002; a row inserted between them would shift the id,
  // and with it the random values, of each generated item after it. A new category must also be
  // added to kAllCategories.
  static const std::vector<CategoryRule> rules = {
      // Store furniture and decorations.
      {101,
       Kind::kFurniture,
       ItemType::StoreItem,
       {},
       {"Shelf", "Ledge", "Bookcase"},
       2,
       1,
       4,
       O::Shelf},
      {102,
       Kind::kFurniture,
       ItemType::StoreItem,
       {},
       {"Rack", "Rail", "Hanger Stand"},
       2,
       1,
       4,
       O::Hanger},
      {103, Kind::kDecor, ItemType::StoreItem, {}, {"Counter", "Desk"}, 3, 1},
      {104, Kind::kDecor, ItemType::StoreItem, {}, {"Register", "Till"}, 1, 1},
      {105, Kind::kFurniture, ItemType::StoreItem, {}, {"Vase", "Statue", "Mirror"}, 1, 1},
      {106,
       Kind::kFurniture,
       ItemType::StoreItem,
       {},
       {"Display", "Podium", "Mannequin"},
       1,
       1,
       1,
       O::Shelf},
      {107, Kind::kFurniture, ItemType::StoreItem, {}, {"Rug", "Mat"}, 2, 2},
      {108, Kind::kFurniture, ItemType::StoreItem, {}, {"Fern", "Palm", "Cactus"}, 1, 1},
      {109, Kind::kFurniture, ItemType::StoreItem, {}, {"Table", "Bench"}, 2, 1, 2, O::Shelf},
      {110, Kind::kFurniture, ItemType::StoreItem, {}, {"Lantern", "Sign", "Clock"}, 1, 1},
      {111, Kind::kFurniture, ItemType::StoreItem, {}, {"Garland", "Banner"}, 2, 1},
      {201, Kind::kDecor, ItemType::StoreItem, {}, {"Floor", "Tiles", "Parquet"}, 1, 1},
      {202, Kind::kDecor, ItemType::StoreItem, {}, {"Wallpaper", "Wall"}, 1, 1},
      {205, Kind::kFurniture, ItemType::StoreItem, {}, {"Lamp", "Chandelier", "Spotlight"}, 1, 1},
      // Clothing and accessories (goods of the stores, worn by the avatar).
      {501, Kind::kClothing, ItemType::PlayerGoods, {108}, {"Hat", "Beret", "Headband"}},
      {502, Kind::kClothing, ItemType::PlayerGoods, {507}, {"Bag", "Clutch", "Tote"}},
      // Flat, medium and high heels by turns (see ShoePieces).
      {503,
       Kind::kClothing,
       ItemType::PlayerGoods,
       {401, 402, 405, 406},
       {"Flats", "Pumps", "Heels"}},
      {504,
       Kind::kClothing,
       ItemType::PlayerGoods,
       {201, 202, 203, 204, 205},
       {"Tee", "Blouse", "Top"}},
      {505,
       Kind::kClothing,
       ItemType::PlayerGoods,
       {301, 302, 303, 304, 305, 306, 307, 308, 309},
       {"Jeans", "Trousers", "Leggings"}},
      {506, Kind::kClothing, ItemType::PlayerGoods, {201, 311}, {"Dress", "Gown", "Sundress"}},
      {509, Kind::kClothing, ItemType::PlayerGoods, PieceRange(417, 424), {"Boots", "Booties"}},
      {510, Kind::kClothing, ItemType::PlayerGoods, {502}, {"Necklace", "Pendant"}},
      {511, Kind::kClothing, ItemType::PlayerGoods, {508}, {"Shopping Bag"}},
      {512, Kind::kClothing, ItemType::PlayerGoods, {107}, {"Sunglasses", "Shades"}},
      {513, Kind::kClothing, ItemType::PlayerGoods, {206, 310}, {"Swimsuit", "Bikini"}},
      {514, Kind::kClothing, ItemType::PlayerGoods, {206, 310}, {"Lingerie", "Slip"}},
      {515,
       Kind::kClothing,
       ItemType::PlayerGoods,
       {201, 202, 203, 204, 205},
       {"Jacket", "Coat", "Cardigan"}},
      {516, Kind::kClothing, ItemType::PlayerGoods, {311}, {"Skirt", "Miniskirt"}},
      {517, Kind::kClothing, ItemType::PlayerGoods, {506}, {"Ring", "Band"}},
      {518, Kind::kClothing, ItemType::PlayerGoods, {503}, {"Bracelet", "Bangle"}},
      {519, Kind::kClothing, ItemType::PlayerGoods, {106}, {"Earrings", "Studs"}},
      {520, Kind::kClothing, ItemType::PlayerGoods, PieceRange(302, 309), {"Stockings", "Tights"}},
      {521, Kind::kClothing, ItemType::PlayerGoods, {207}, {"Wings", "Backpack", "Cape"}},
      {522, Kind::kClothing, ItemType::PlayerGoods, {104, 105}, {"Wig", "Hairpiece"}},
      {523, Kind::kClothing, ItemType::PlayerGoods, {501}, {"Belt", "Sash"}},
      {524, Kind::kClothing, ItemType::PlayerGoods, {505}, {"Tattoo", "Henna"}},
      {525, Kind::kClothing, ItemType::PlayerGoods, {201, 301}, {"Jumpsuit", "Romper"}},
      // Avatar parts.
      {601, Kind::kAvatarPart, ItemType::AvatarPart, {104, 105}, {"Bob", "Curls", "Ponytail"}},
      {602, Kind::kAvatarPart, ItemType::AvatarPart, {103, 109, 110}, {"Eyes"}},
      {603, Kind::kAvatarPart, ItemType::AvatarPart, {102}, {"Nose"}},
      {604, Kind::kAvatarPart, ItemType::AvatarPart, {101}, {"Lips", "Smile"}},
      {605, Kind::kAvatarPart, ItemType::AvatarPart, PieceRange(601, 624), {"Skin"}},
      {606, Kind::kAvatarPart, ItemType::AvatarPart, PieceRange(601, 624), {"Custom Skin"}},
      // Pets.
      {701, Kind::kPet, ItemType::PuppyClothing, {1312}, {"Leash"}},
      {702, Kind::kPet, ItemType::PuppyClothing, {1310, 1311}, {"Puppy Sweater", "Puppy Tee"}},
      {703, Kind::kPet, ItemType::PuppyClothing, {1303, 1305, 1307, 1309}, {"Puppy Booties"}},
      {704, Kind::kPet, ItemType::PuppyClothing, {1314}, {"Puppy Cap", "Puppy Bow"}},
      {705, Kind::kPet, ItemType::PuppyClothing, {1311, 1323}, {"Puppy Collar"}},
      {706, Kind::kPet, ItemType::PuppyClothing, {1323}, {"Puppy Tag"}},
      {707, Kind::kPet, ItemType::PuppyClothing, {1302, 1304}, {"Puppy Pants"}},
      {801, Kind::kGameplay, ItemType::GameplayItem, {}, {"Puppy Treat", "Biscuit"}},
      {901, Kind::kPetSkin, ItemType::PuppyPart, PieceRange(1201, 1221), {"Puppy"}},
      {1001, Kind::kPetSkin, ItemType::KittyPart, PieceRange(1401, 1422), {"Kitty"}},
      {1101, Kind::kPet, ItemType::KittyClothing, {1503, 1502}, {"Kitty Sweater", "Kitty Tee"}},
      {1102, Kind::kPet, ItemType::KittyClothing, {1509, 1512, 1515, 1518}, {"Kitty Booties"}},
      {1103, Kind::kPet, ItemType::KittyClothing, {1501}, {"Kitty Hat", "Kitty Bow"}},
      {1104, Kind::kPet, ItemType::KittyClothing, {1502}, {"Kitty Collar"}},
  };
  return rules;
}

// Item names and mall names both draw an index within this list's length, so adding or removing a
// word changes names across the catalogue.
constexpr std::string_view kAdjectives[] = {
    "Sunny",  "Velvet", "Coral",  "Misty",   "Golden", "Ruby",   "Denim",  "Lunar",
    "Maple",  "Pastel", "Neon",   "Ivory",   "Cosmic", "Breezy", "Satin",  "Amber",
    "Frosty", "Jade",   "Mellow", "Sparkle", "Cherry", "Dusky",  "Lavish", "Peachy",
    "Rustic", "Silky",  "Tropic", "Urban",   "Vivid",  "Wild",   "Zesty",  "Retro",
    "Poppy",  "Cozy",   "Bold",   "Glossy",  "Minty",  "Plush",  "Sleek",  "Starry"};

// Indexed by hair version minus one; the three versions made use Natural, Ebony and Honey.
constexpr std::string_view kColourNames[] = {"Natural",  "Ebony", "Honey", "Copper",
                                             "Platinum", "Rose",  "Azure", "Violet"};

// Keeps the low 24 bits, so the result is six digits with leading zeros (0x12AB gives 0012AB) and
// fits the buffer with its terminator.
std::string HexOf(uint64_t bits) {
  char text[8];
  std::snprintf(text, sizeof(text), "%06X", static_cast<unsigned>(bits & 0xffffff));
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A one-shot builder: Run moves the finished catalogue out, so a Planner can be run only once.
class Planner {
 public:
  explicit Planner(const CatalogueOptions& options) : options_(options) {
    catalogue_.items = std::make_shared<model::ItemMap>();
    catalogue_.collections = std::make_shared<model::CollectionMap>();
    catalogue_.malls = std::make_shared<model::MallList>();
    catalogue_.categories = std::make_shared<model::CategoryMap>();
  }

  PlannedCatalogue Run() {
    // Every known category gets a list, even one that stays empty. AddItem dereferences the lookup
    // of its category without a check and relies on this having run first.
    for (int32_t category : kAllCategories) {
      catalogue_.categories->Set(category, std::make_shared<model::CategoryIds>());
    }
    for (const CategoryRule& rule : CategoryRules()) {
      for (int32_t id : FixedIds(rule.category)) AddItem(rule, id);
      // A category with built-in ids is complete at this point, and next_item_id_ has not moved
      // for it.
      if (!FixedIds(rule.category).empty()) continue;
      // An option of zero or less still gives one item, so no category of the table stays empty.
      int count = std::max(1, options_.items_per_category);
      if (rule.category == 601) count += 2;  // the hair salon lists several hairstyles
      // The position goes along as the ordinal, which picks the heel height of shoes and the scene
      // and wide pictures. Items with built-in ids keep ordinal 0.
      for (int i = 0; i < count; ++i) AddItem(rule, next_item_id_++, i);
    }
    // Last, so every other item keeps its ids.
    for (const CategoryRule& rule : CategoryRules()) {
      // Coming after the others also leaves their picture ids and name suffixes unchanged.
      if (rule.category == 101) AddTutorialShelf(rule);
    }
    AddCollections();
    AddMalls();
    PlannedCatalogue planned;
    planned.catalogue = std::move(catalogue_);
    planned.seed = options_.seed;
    return planned;
  }

 private:
  // An empty span means that the category's ids are generated. The spans point at static arrays,
  // so they stay valid after the call.
  static std::span<const int32_t> FixedIds(int32_t category) {
    switch (category) {
      case 605:
        return kSkinItems;
      case 1001:
        return kKittySkinItems;
      case 901:
        return kPuppySkinItems;
      case 602:
        return kEyesItems;
      case 604:
        return kMouthItems;
      default:
        return {};
    }
  }

  // Draws the noun first, then the adjective. Names are unique across all categories: a second
  // Sunny Shelf becomes Sunny Shelf 2, a third Sunny Shelf 3.
  std::string UniqueName(Stream& stream, const CategoryRule& rule) {
    std::string_view noun = rule.nouns[static_cast<size_t>(
        stream.Range(0, static_cast<int32_t>(rule.nouns.size()) - 1))];
    std::string_view adjective = kAdjectives[static_cast<size_t>(
        stream.Range(0, static_cast<int32_t>(std::size(kAdjectives)) - 1))];
    std::string base = std::string(adjective) + " " + std::string(noun);
    std::string name = base;
    // insert both tests and reserves the name, so the loop ends with a name that is already taken
    // for this item.
    for (int n = 2; !names_.insert(name).second; ++n) name = base + " " + std::to_string(n);
    return name;
  }

  // Takes the next picture id on every call, so the order of calls fixes the ids. `version` is the
  // variant of the picture, such as a hair colour; AssetVersion is a separate field and stays 1.
  // Pictures that are not avatar pieces pass piece 0.
  std::shared_ptr<ItemAsset> NewAsset(DisplayType type, int32_t piece, int32_t version) {
    auto asset = std::make_shared<ItemAsset>();
    asset->Id = next_asset_id_++;
    asset->DisplayType = type;
    asset->PieceId = static_cast<PieceId>(piece);
    asset->Version = version;
    asset->AssetVersion = 1;
    return asset;
  }

  // Shoes take turns: flat, medium and high heels.
  static std::vector<int32_t> ShoePieces(int ordinal) {
    // Ordinals 0 and 3 are flat, 1 and 4 medium, 2 and 5 high. The high set shares its piece
    // numbers with the boots of category 509.
    switch (ordinal % 3) {
      case 1:
        return {409, 410, 413, 414};
      case 2:
        return {417, 418, 421, 422};
      default:
        return {401, 402, 405, 406};
    }
  }

  // Builds one item and files it both under its id and in its category's list. Level and price
  // depend only on the seed, the id and the rule, so they hold when other items change; the number
  // after a repeated name and the picture ids depend on what was made before.
  void AddItem(const CategoryRule& rule, int32_t id, int ordinal = 0) {
    // All draws for the item come from this one stream in a fixed order. Adding, dropping or
    // moving a draw changes each value drawn after it.
    Stream stream(MixSeed(options_.seed, static_cast<uint64_t>(id)));
    auto item = std::make_shared<Item>();
    item->Id = id;
    item->Name = UniqueName(stream, rule);
    item->SearchText = Lower(*item->Name);
    item->Type = rule.type;
    item->Status = 1;
    item->Category = rule.category;
    item->RequiredLevel = stream.Range(1, 12);
    // Range includes both ends, so 0 to 3 gives one chance in four of no markup.
    item->Markup = stream.Range(0, 3) == 0 ? 0.0f : 1.2f;
    // About a quarter of the items cost credits, from 5 to 60; the others cost coins, from 50 to
    // 2000. Only the chosen currency's two fields are written.
    bool credits = stream.Range(0, 3) == 0;
    if (credits) {
      item->CostInCredits = stream.Range(1, 12) * 5;
      // One time in three the original cost is 10 higher, so a cost of 40 comes with an original
      // cost of 50; otherwise the two are equal.
      item->OriginalCostInCredits = item->CostInCredits + (stream.Range(0, 2) == 0 ? 10 : 0);
    } else {
      item->CostInCoins = stream.Range(2, 80) * 25;
      item->OriginalCostInCoins = item->CostInCoins + (stream.Range(0, 2) == 0 ? 100 : 0);
    }
    // Decor, avatar parts, pet items and gameplay items get 0 here.
    item->IsPurchasable = rule.kind == Kind::kClothing || rule.kind == Kind::kFurniture ? 1 : 0;
    // The kind is tested first, so only clothing spends a draw: about one in six is set. IsPdd
    // below works the same way with one in eight.
    item->IsVipStore = rule.kind == Kind::kClothing && stream.Range(0, 5) == 0 ? 1 : 0;
    item->IsVip = item->IsVipStore;
    item->IsPdd = rule.kind == Kind::kClothing && stream.Range(0, 7) == 0 ? 1 : 0;
    item->MaxGoods = rule.max_goods;
    item->GoodsOrientation = rule.orientation;
    item->GridSlotsWidth = rule.grid_w;
    item->GridSlotsHeight = rule.grid_h;

    auto assets = std::make_shared<model::ItemAssetList>();
    // The list picture has to stay first and the store picture second, because the container step
    // below reads index 1.
    assets->push_back(NewAsset(DisplayType::ST, 0, 1));
    switch (rule.kind) {
      case Kind::kFurniture:
      case Kind::kDecor:
        // Every other wallpaper is a scene and every third floor a wide one: their store
        // picture is version 3, drawn in two halves.
        if ((rule.category == 202 && ordinal % 2 == 1) ||
            (rule.category == 201 && ordinal % 3 == 2)) {
          // Wallpapers with ordinal 1, 3 and 5 and floors with ordinal 2, 5 and 8 come here.
          // Version 3 makes PictureSizeFor answer 2048 pixels of width instead of 512.
          assets->push_back(NewAsset(DisplayType::SR, 0, 3));
        } else {
          assets->push_back(NewAsset(DisplayType::SR, 0, 1));
        }
        break;
      case Kind::kGameplay:
        break;
      case Kind::kAvatarPart:
        AddAvatarPartAssets(rule, *item, stream, *assets);
        break;
      default:
        // The condition yields a temporary vector in both cases, which the loop keeps alive until
        // it ends.
        for (int32_t piece : rule.category == 503 ? ShoePieces(ordinal) : rule.pieces)
          assets->push_back(NewAsset(DisplayType::AP, piece, 1));
        break;
    }
    // Runs over the full list, but PlaceAsset moves only avatar pieces and leaves list and store
    // pictures alone.
    for (const auto& asset : *assets) PlaceAsset(*item, *asset);
    // The counter holds the register in its container.
    if (item->MaxGoods > 0 || rule.category == 103) {
      // Index 1 exists for each item that gets here: the rules with goods and the counter are
      // furniture or decor, which add a store picture.
      PictureSize size = PictureSizeFor(*item, *(*assets)[1]);
      // In hundredths of a unit of the drawn furniture, a third of its picture.
      int drawn_width = size.width / 3;
      int drawn_height = size.height / 3;
      // For a 2 by 1 shelf the picture is 372 by 186, drawn as 124 by 62. The container is then
      // 114 wide, which leaves 5 on each side, and 37 high, at X 5 and Y 12. All divisions are on
      // integers and round down.
      item->GoodsContainerWidth = drawn_width - 10;
      // The lower bound keeps a usable height for very low furniture.
      item->GoodsContainerHeight = std::max(10, drawn_height * 6 / 10);
      item->GoodsContainerX = 5;
      item->GoodsContainerY = static_cast<float>(drawn_height / 5);
    }
    // Moves the list away, so this has to follow the container step, which still reads it.
    item->SetAssets(std::move(assets));
    catalogue_.items->Set(id, item);
    (*catalogue_.categories->Find(rule.category))->push_back(id);
  }

  // The shelf the first-run tutorial's furniture list offers, and only it: cheap and open at
  // the first level.
  void AddTutorialShelf(const CategoryRule& rule) {
    // Goes through AddItem for its name, pictures and container, then overwrites the drawn level
    // and price. Both currencies are set because either may have been drawn.
    AddItem(rule, kTutorialShelf);
    // The map holds a shared pointer, so changes through this reference reach the catalogue.
    Item& shelf = **catalogue_.items->Find(kTutorialShelf);
    shelf.RequiredLevel = 1;
    shelf.CostInCredits = shelf.OriginalCostInCredits = 0;
    shelf.CostInCoins = shelf.OriginalCostInCoins = 100;
  }

  // Hair, eyes and mouth make their pictures by version and do not read `rule.pieces`; the other
  // parts do. Hair also fills the item's version list and goes on drawing from the item's stream.
  void AddAvatarPartAssets(const CategoryRule& rule, Item& item, Stream& stream,
                           model::ItemAssetList& assets) {
    switch (rule.category) {
      case 601: {  // hair: colour versions, the first one free
        auto versions = std::make_shared<model::HairVersionList>();
        // Three colours: one free, one for dollars, one for credits.
        constexpr int count = 3;
        // The value is not used, but the draw moves the stream on by one. Without it the costs and
        // colours below would all change.
        stream.Range(3, 5);
        for (int v = 1; v <= count; ++v) {
          auto version = std::make_shared<model::HairVersion>();
          version->Version = v;
          version->Name = std::string(kColourNames[static_cast<size_t>(v - 1)]);
          version->Type = v % 2 == 0 ? "Credit" : "Dollar";
          // Version 1 costs 0 and spends no draw, version 2 costs 5 to 20 credits, and version 3
          // costs 100 to 400 with type Dollar.
          version->Cost =
              v == 1 ? 0 : (v % 2 == 0 ? stream.Range(1, 4) * 5 : stream.Range(2, 8) * 50);
          version->Hex = HexOf(stream.Next());
          version->Url = "";
          versions->push_back(version);
          // Each colour has its own picture of both hair pieces, so three versions give six
          // pictures.
          assets.push_back(NewAsset(DisplayType::AP, 104, v));
          assets.push_back(NewAsset(DisplayType::AP, 105, v));
        }
        item.HairVersionInfo = std::move(versions);
        break;
      }
      case 602:  // eyes: eye colours and eye shadows in versions, one pair of eyebrows
        // Pictures are grouped by piece: all versions of 103, the single 109, then all versions of
        // 110. Their ids follow that order.
        for (int v = 1; v <= kMakeupVersions; ++v) {
          assets.push_back(NewAsset(DisplayType::AP, 103, v));
        }
        assets.push_back(NewAsset(DisplayType::AP, 109, 1));
        for (int v = 1; v <= kMakeupVersions; ++v) {
          assets.push_back(NewAsset(DisplayType::AP, 110, v));
        }
        break;
      case 604:  // mouth: one picture per lipstick version
        for (int v = 1; v <= kMakeupVersions; ++v) {
          assets.push_back(NewAsset(DisplayType::AP, 101, v));
        }
        break;
      default:
        // Nose and skins come here, with one picture for each piece of the rule.
        for (int32_t piece : rule.pieces) assets.push_back(NewAsset(DisplayType::AP, piece, 1));
        break;
    }
  }

  // Offsets that centre a top-left-pivoted piece on its anchor (pets use a third of the scale).
  static void PlaceAsset(const Item& item, ItemAsset& asset) {
    // Other pictures keep the offsets they were created with.
    if (asset.DisplayType != DisplayType::AP) return;
    PictureSize size = PictureSizeFor(item, asset);
    // The range covers pet clothes and kitty skins. Category 801 falls inside it too but has no
    // avatar pieces, and 901 is kept at full scale.
    bool pet = item.Category >= 701 && item.Category <= 1104 && item.Category != 901;
    float scale = pet ? 0.333333f : 1.0f;
    // Half the picture's size, negated: a hat piece 108 of 180 by 64 gets -90 and -32. A puppy cap
    // of 140 by 66 is scaled down to about -23.3 and -11.
    asset.OffsetX = -static_cast<float>(size.width / 2) * scale;
    asset.OffsetY = -static_cast<float>(size.height / 2) * scale;
    // Pet hats sit on top of the head rather than over the face.
    int32_t piece = static_cast<int32_t>(asset.PieceId);
    // With the pet scale this adds -15, so the puppy cap ends at about -26 in Y.
    if (piece == 1314 || piece == 1501) asset.OffsetY -= 45 * scale;
  }

  // Returns a copy, and an empty list for a number that has no entry.
  std::vector<int32_t> IdsOf(int32_t category) const {
    const auto* ids = catalogue_.categories->Find(category);
    return ids ? **ids : std::vector<int32_t>{};
  }

  void AddCollections() {
    constexpr std::string_view kThemes[] = {"Seaside Stroll", "City Lights", "Garden Party",
                                            "Winter Chalet",  "Disco Night", "Desert Bloom",
                                            "Royal Ball",     "Campus Days", "Rainy Sunday"};
    // The order counts: each collection steps through this list two places at a time.
    const int32_t outfit_categories[] = {504, 505, 503, 501, 502, 510, 506, 516, 509, 512};
    // One item per category gives 6 collections, five give 7, and seven or more give 9. The upper
    // bound equals the number of themes, which are indexed by `i` without a check.
    int count = std::clamp(options_.items_per_category + 2, 6, 9);
    for (int i = 0; i < count; ++i) {
      // The high offset keeps these salts apart from item ids; malls use another one for the same
      // reason.
      Stream stream(MixSeed(options_.seed, 0x10000000u + static_cast<uint64_t>(i)));
      auto collection = std::make_shared<model::Collection>();
      collection->Id = i + 1;
      collection->Name = std::string(kThemes[i]);
      // The type values 1, 2 and 3 take turns, starting with 1 for the first collection.
      collection->Type = static_cast<model::Collection::CollectionType>(1 + i % 3);
      // Drawn for the first collection as well, although its level is fixed below, so the draw
      // sequence is the same for all of them.
      const int32_t level = stream.Range(1, 10);
      // The first one is open to everyone and comes first by level: the first-run tutorial
      // orders from it.
      collection->ForceUnlock = i == 0;
      collection->RequiredLevel = i == 0 ? 1 : level;
      // Regular collections cost 400 to 3000 coins, the others 10 to 60 credits.
      if (collection->Type == model::Collection::CollectionType::Regular) {
        collection->CostInCoins = stream.Range(4, 30) * 100;
      } else {
        collection->CostInCredits = stream.Range(2, 12) * 5;
      }
      // The JSON text is put together by hand; only numbers are inserted, so nothing needs
      // escaping.
      std::string avatar = "{\"Items\":[";
      bool first = true;
      for (size_t c = 0; c < 5; ++c) {
        // A step of 2 over ten entries gives five different categories. Collection 0 takes 504,
        // 503, 502, 506 and 509, collection 1 takes 505, 501, 510, 516 and 512.
        int32_t category =
            outfit_categories[(static_cast<size_t>(i) + c * 2) % std::size(outfit_categories)];
        std::vector<int32_t> ids = IdsOf(category);
        if (ids.empty()) continue;
        int32_t id =
            ids[static_cast<size_t>(stream.Range(0, static_cast<int32_t>(ids.size()) - 1))];
        // The mark is set on the shared item itself, so it shows wherever the item is used, even
        // in a collection of another type. The lookup succeeds because AddItem files each id in
        // both the map and its category list.
        if (collection->Type == model::Collection::CollectionType::Vip) {
          (*catalogue_.items->Find(id))->IsVipCollection = 1;
        }
        // The flag rather than the loop index decides on the comma, so a skipped category leaves
        // no stray one.
        avatar += (first ? "" : ",") + std::to_string(id);
        first = false;
      }
      avatar += "],\"PuppyItems\":[],\"KittyItems\":[]}";
      collection->Avatar = std::move(avatar);
      catalogue_.collections->Set(collection->Id, collection);
    }
  }

  void AddMalls() {
    using MallType = model::Mall::MallType;
    using MallStatus = model::Mall::MallStatus;
    struct MallEntry {
      std::string_view name;
      MallType type;
      MallStatus status;
      bool closed;
      bool overlay;
    };
    // Row order decides both the id and the random stream: the first row becomes mall 1000001 and
    // the ninth 1000009. Moving a row therefore changes its id and may change its name.
    constexpr MallEntry kMalls[] = {
        {"Velvet Club", MallType::VipStore, MallStatus::Sale, false, true},
        {"Diamond Lounge", MallType::VipStore, MallStatus::LimitedItems, false, true},
        {"Sunny Boulevard", MallType::PremiumStore, MallStatus::Updated, false, false},
        {"Coral Arcade", MallType::PremiumStore, MallStatus::None, false, false},
        {"Maple Market", MallType::PremiumStore, MallStatus::Recommended, false, false},
        {"Old Pier", MallType::PremiumStore, MallStatus::Closing, true, false},
        {"Corner Shop", MallType::Store, MallStatus::None, false, false},
        {"Bargain Barn", MallType::CheapStore, MallStatus::Sale, false, false},
        {"Rainbow Row", MallType::RainbowStore, MallStatus::ComingSoon, false, false},
    };
    for (size_t i = 0; i < std::size(kMalls); ++i) {
      auto mall = std::make_shared<model::Mall>();
      mall->Id = std::to_string(1000001 + i);
      Stream stream(MixSeed(options_.seed, 0x20000000u + i));
      // The drawn adjective goes after the fixed name, as in Old Pier Jade. Mall names are not
      // entered in `names_`, so they never affect item names.
      mall->Name = std::string(kMalls[i].name) + " " +
                   std::string(kAdjectives[static_cast<size_t>(
                       stream.Range(0, static_cast<int32_t>(std::size(kAdjectives)) - 1))]);
      mall->Type = kMalls[i].type;
      mall->Status = kMalls[i].status;
      mall->Closed = kMalls[i].closed;
      mall->Overlay = kMalls[i].overlay;
      // The path is made from the id, which has to be set before this.
      mall->Asset = MallPicturePath(*mall->Id);
      catalogue_.malls->push_back(mall);
    }
    // The hair salon: its sale list also offers hair in colours.
    auto salon = std::make_shared<model::Mall>();
    // A fixed id outside the numbered series, and no random draw: the salon is the same for every
    // seed.
    salon->Id = "58";
    salon->Name = "Hair Salon";
    salon->Type = MallType::Store;
    salon->Status = MallStatus::None;
    salon->Asset = MallPicturePath(*salon->Id);
    catalogue_.malls->push_back(salon);
  }

  CatalogueOptions options_;
  model::Catalogue catalogue_;
  // Item names used so far in this run, across all categories.
  std::set<std::string> names_;
  // The next free generated id; built-in ids and the tutorial shelf do not advance it.
  int32_t next_item_id_ = kFirstItemId;
  int32_t next_asset_id_ = kFirstAssetId;
};

// Sizes that fit the rig under assets/avatar: each piece is centred on its anchor and covers its
// body part. Pet pieces are drawn at three times their size on screen.
PictureSize AvatarPieceSize(int32_t piece) {
  // `first` and `last` are both included, so one row can serve several pieces of equal size.
  struct Entry {
    int32_t first, last, width, height;
  };
  static constexpr Entry kSizes[] = {
      {101, 101, 40, 16},
      {102, 102, 18, 22},
      {103, 103, 84, 22},
      {104, 104, 150, 56},
      {105, 105, 176, 230},
      {106, 106, 24, 28},
      {107, 107, 112, 30},
      {108, 108, 180, 64},
      {109, 109, 84, 10},
      {110, 110, 86, 12},
      {196, 196, 140, 160},
      {197, 197, 54, 100},
      {198, 198, 50, 60},
      {199, 199, 54, 100},
      {200, 200, 50, 60},
      {201, 201, 142, 164},
      {202, 202, 56, 104},
      {203, 203, 52, 96},
      {204, 204, 56, 104},
      {205, 205, 52, 96},
      {206, 206, 120, 44},
      {207, 207, 240, 180},
      {208, 208, 110, 44},
      {300, 300, 160, 110},
      {301, 301, 134, 56},
      {302, 303, 62, 122},
      {304, 305, 54, 118},
      {306, 307, 62, 122},
      {308, 309, 54, 118},
      {310, 310, 112, 36},
      {311, 311, 176, 120},
      {501, 501, 140, 18},
      {502, 502, 70, 36},
      {503, 503, 48, 16},
      {504, 504, 22, 22},
      {505, 505, 48, 16},
      {506, 506, 22, 22},
      {507, 507, 80, 80},
      {508, 508, 80, 90},
      {601, 601, 124, 150},
      {602, 602, 130, 150},
      {603, 603, 46, 110},
      {604, 604, 42, 104},
      {605, 605, 40, 40},
      {606, 606, 46, 110},
      {607, 607, 42, 104},
      {608, 608, 40, 40},
      {609, 610, 58, 120},
      {611, 612, 50, 116},
      {613, 613, 60, 28},
      {614, 614, 74, 28},
      {615, 616, 58, 120},
      {617, 618, 50, 116},
      {619, 619, 60, 28},
      {620, 620, 74, 28},
      {621, 621, 66, 32},
      {622, 622, 56, 36},
      {623, 623, 66, 32},
      {624, 624, 56, 36},
      // Puppy parts and clothes.
      {1201, 1201, 30, 78},
      {1202, 1202, 42, 78},
      {1203, 1203, 48, 24},
      {1204, 1204, 42, 78},
      {1205, 1205, 48, 24},
      {1206, 1206, 36, 78},
      {1207, 1207, 48, 24},
      {1208, 1208, 36, 78},
      {1209, 1209, 48, 24},
      {1210, 1210, 240, 108},
      {1211, 1211, 66, 78},
      {1212, 1212, 42, 66},
      {1213, 1213, 138, 120},
      {1214, 1217, 21, 21},
      {1218, 1218, 48, 18},
      {1219, 1219, 24, 24},
      {1220, 1220, 54, 24},
      {1221, 1221, 42, 66},
      {1301, 1301, 36, 60},
      {1302, 1302, 48, 84},
      {1303, 1303, 54, 30},
      {1304, 1304, 48, 84},
      {1305, 1309, 54, 30},
      {1310, 1310, 250, 112},
      {1311, 1311, 72, 36},
      {1312, 1312, 60, 30},
      {1314, 1314, 140, 66},
      {1323, 1323, 30, 30},
      // Kitty parts and clothes.
      {1401, 1401, 150, 132},
      {1402, 1402, 78, 90},
      {1403, 1403, 270, 120},
      {1404, 1404, 120, 120},
      {1405, 1406, 42, 48},
      {1407, 1407, 42, 66},
      {1408, 1408, 36, 54},
      {1409, 1409, 48, 18},
      {1410, 1410, 42, 66},
      {1411, 1411, 36, 54},
      {1412, 1412, 48, 18},
      {1413, 1413, 54, 72},
      {1414, 1414, 36, 54},
      {1415, 1415, 48, 18},
      {1416, 1416, 54, 72},
      {1417, 1417, 36, 54},
      {1418, 1418, 48, 18},
      {1419, 1419, 30, 90},
      {1420, 1420, 30, 78},
      {1421, 1422, 24, 24},
      {1501, 1501, 150, 70},
      {1502, 1502, 84, 40},
      {1503, 1503, 280, 126},
      {1509, 1509, 54, 30},
      {1512, 1512, 54, 30},
      {1515, 1515, 54, 30},
      {1518, 1518, 54, 30},
  };
  // The first matching row wins, so ranges should not overlap.
  for (const Entry& entry : kSizes) {
    if (piece >= entry.first && piece <= entry.last) return {entry.width, entry.height};
  }
  // Footwear repeats in groups of four. Piece 413 is 12 past 401, remainder 0, and gets 66 by 32;
  // 414 gets 80 by 32; 415 and 416 get the tall 60 by 84. ShoePieces uses only the first two of a
  // group, boots use all four.
  if (piece >= 401 && piece <= 424) {
    int within = (piece - 401) % 4;  // FWD, SIDE, HIGH_FWD, HIGH_SIDE
    if (within == 0) return {66, 32};
    if (within == 1) return {80, 32};
    return {60, 84};
  }
  // Pieces without a row, such as 1313, get this square size.
  return {64, 64};
}

}  // namespace

// The SplitMix64 generator: the state moves by a fixed odd step and the rest scrambles it into the
// result. Unsigned arithmetic wraps by definition, so a seed gives the same sequence on every
// platform. Changing a constant would change the whole catalogue.
uint64_t Stream::Next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Includes both ends: Range(1, 12) has a span of 12 and adds a remainder of 0 to 11 to 1.
int32_t Stream::Range(int32_t min, int32_t max) {
  // No draw is spent when there is nothing to choose, as for a category with a single noun.
  if (max <= min) return min;
  // Widened to 64 bits first, because the difference of two int32_t values can overflow; the full
  // range gives a span of 2 to the power of 32.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
  return static_cast<int32_t>(min + static_cast<int64_t>(Next() % span));
}

// Takes the top 24 bits, which a float holds exactly, so the result runs from 0 to just below 1.
float Stream::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24); }

uint64_t MixSeed(uint64_t seed, uint64_t salt) {
  // Multiplying the seed first keeps seed and salt from being interchangeable: with a plain
  // exclusive or, seed 1 with salt 2 would equal seed 2 with salt 1. One step of the generator
  // then spreads nearby salts, such as consecutive item ids, far apart.
  Stream stream(seed * 0x2545f4914f6cdd1dull ^ salt);
  return stream.Next();
}

// This and the next accessors return views of static arrays, valid for the whole run without a
// copy.
std::span<const int32_t> BuiltinSkinItems() { return kSkinItems; }
std::span<const int32_t> BuiltinKittySkinItems() { return kKittySkinItems; }
std::span<const int32_t> BuiltinPuppySkinItems() { return kPuppySkinItems; }
std::span<const int32_t> BuiltinEyesItems() { return kEyesItems; }
std::span<const int32_t> BuiltinMouthItems() { return kMouthItems; }
std::span<const int32_t> AllCategoryNumbers() { return kAllCategories; }

// Lists the categories in the rule table's order, which is a subset of AllCategoryNumbers.
std::vector<int32_t> StockedCategoryNumbers() {
  std::vector<int32_t> categories;
  for (const CategoryRule& rule : CategoryRules()) categories.push_back(rule.category);
  return categories;
}

// AddItem and PlaceAsset take their measures from here, so changing a size also moves piece
// offsets and goods containers.
PictureSize PictureSizeFor(const Item& item, const ItemAsset& asset) {
  switch (asset.DisplayType) {
    case DisplayType::ST:
      // Furniture stands on the floor's grid from its list picture: one cell is 186 pixels.
      if (item.Type == Item::ItemType::StoreItem && item.Category != 201 && item.Category != 202 &&
          item.Category != 104) {
        // A grid size below 1 counts as one cell. The counter, 3 by 1, gets a list picture of 558
        // by 186, while its store picture below is 300 by 160.
        return {std::max(1, item.GridSlotsWidth) * 186, std::max(1, item.GridSlotsHeight) * 186};
      }
      // Floors, wallpapers, registers and everything that is not a store item share one square
      // list picture.
      return {160, 160};
    case DisplayType::AP:
      return AvatarPieceSize(static_cast<int32_t>(asset.PieceId));
    default:
      break;
  }
  // Only store pictures are left here. Floors and wallpapers depend on the version, the counter
  // and the register have fixed sizes, and other furniture follows its grid.
  switch (item.Category) {
    case 202:
      return asset.Version == 3 ? PictureSize{2048, 920} : PictureSize{512, 320};
    case 201:
      return asset.Version == 3 ? PictureSize{2048, 460} : PictureSize{512, 256};
    case 103:
      return {300, 160};
    case 104:
      return {110, 120};
    default:
      return {std::max(1, item.GridSlotsWidth) * 186, std::max(1, item.GridSlotsHeight) * 186};
  }
}

engine::Vector2 PivotFor(const ItemAsset& asset) {
  // List pictures turn on their middle, all others on the top left corner, which the half-size
  // offsets of PlaceAsset assume.
  return asset.DisplayType == DisplayType::ST ? engine::Vector2{0.5f, 0.5f}
                                              : engine::Vector2{0.0f, 1.0f};
}

engine::Vector2 PivotFor(const Item& item, const ItemAsset& asset) {
  // Puppy skins are placed by their breed's table, which positions each part's middle.
  if (item.Category == 901 && asset.DisplayType == DisplayType::AP) return {0.5f, 0.5f};
  // Everything but puppy skin pieces follows the general rule, so callers that know the item
  // should use this overload.
  return PivotFor(asset);
}

// Each call starts a new Planner, so ids and names begin afresh and nothing carries over from an
// earlier plan.
PlannedCatalogue PlanCatalogue(const CatalogueOptions& options) { return Planner(options).Run(); }

}  // namespace server::content
