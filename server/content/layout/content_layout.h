// Where every piece of generated content lies, as an address path on the content server and as
// a file under the content folder. All path shapes live here so the generator, the server and the
// tests agree.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/model/enums.h"

namespace server::content {

// The version segment of bundle addresses; picture paths carry a fixed "1.0" of their own.
inline constexpr std::string_view kBundleVersion = "1.0";
// Platform segments the client puts into bundle addresses. Bundle files are written once under
// kFilePlatform; the other platform folders are links to it.
inline constexpr std::array<std::string_view, 3> kPlatforms = {"android", "ios", "webgl"};
inline constexpr std::string_view kFilePlatform = "android";

// Names of files at the top of the content folder.
inline constexpr std::string_view kIndexFile = "index.json";
// The fixed name the stand-in server has served the catalogue under (a link to the real file).
inline constexpr std::string_view kFixedCataloguePath = "/catalogue/catalogue-v1.msgpack.gz";
// Resources that ship with the client (built-in sprites, sounds): a folder to mount.
inline constexpr std::string_view kClientFolder = "client";

// "/qlm/<items|malls>/1.0/<id>/l/<platform>/<id>-<kind>", the path part of an asset-bundle
// address.
std::string BundleAddressPath(std::string_view id, game::model::AssetBundleType type,
                              std::string_view platform);
// "/qlm/items/1.0/<item>/l/<asset>.png": an item picture's PNG preview.
std::string PngPreviewPath(int64_t item_id, int64_t asset_id);
// "/qlm/malls/1.0/<mall>/l/<mall>.png": the picture a mall's `Asset` names.
std::string MallPicturePath(std::string_view mall_id);
// "/qlm/msgpack/<name>.mp.gz": the catalogue file. The name changes with the contents, because
// the client caches a catalogue by its file name.
std::string CataloguePath(std::string_view name);

// Resource paths of the built-in item sprites ("Sprites/Items/<id>_item", an atlas, and
// "Sprites/Items/<id>/<asset>", a single sprite) and the file each is written to under the
// client folder.
std::string BuiltinAtlasResource(int64_t item_id);
std::string BuiltinSpriteResource(int64_t item_id, int64_t asset_id);
std::filesystem::path BuiltinAtlasFile(int64_t item_id);
std::filesystem::path BuiltinSpriteFile(int64_t item_id, int64_t asset_id);
// "client/sounds/<clip>.wav".
std::filesystem::path SoundFile(std::string_view clip_name);

// Pictures of the user interface that ship with the client, by resource path (loaded with
// Resources::Load) and the file each is written to under the client folder:
//   "Sprites/Trophy/trophy-<n>"       a store's membership trophy, n = 1 to 14 (PNG)
//   "Sprites/Icons/VipClubIcons"      atlas with "VipClubEnabled" and "VipClubDisabled"
//   "Sprites/Icons/InAppPurchasePacks" atlas of the shop's packages by key name
//   "Sprites/Icons/SubCategories"     atlas of the closet's category icons (and "...Selected")
//   "Sprites/Resources/<type>"        a counter's icon, <type> a GameResourceType name (PNG)
//   "Sprites/Swatches/<kind>"         atlas of colour swatches named by the swatch tables, plus
//                                     "Default"; <kind> HairColorPreviews, LipstickColorPreviews
//                                     or EyeShadowColorPreviews
inline constexpr int kTrophyCount = 14;
inline constexpr std::string_view kClubIconsResource = "Sprites/Icons/VipClubIcons";
// Atlas of the shop's package pictures, one per package key name, plus "WatchAndEarn".
inline constexpr std::string_view kPackPicturesResource = "Sprites/Icons/InAppPurchasePacks";
// Atlas of the closet's category icons: each name, and each name followed by "Selected".
inline constexpr std::string_view kSubCategoryIconsResource = "Sprites/Icons/SubCategories";
inline constexpr std::array<std::string_view, 33> kSubCategoryIcons = {
    "Headdresses", "Bags",      "FlatShoes",  "Shirts",    "Pants",     "Dresses",
    "Boots",       "Necklaces", "Sunglasses", "Swimsuits", "Intimates", "Outerwear",
    "Skirts",      "Rings",     "Bracelets",  "Earrings",  "Stockings", "BackAccessories",
    "Wigs",        "Belts",     "Tattoos",    "Hair",      "Eyes",      "Lips",
    "Skin",        "PetCoat",   "PetShoes",   "PetHat",    "PetCollar", "PuppySkin",
    "KittySkin",   "Lipstick",  "Eyeshadow"};
inline constexpr std::array<std::string_view, 3> kSwatchAtlases = {
    "HairColorPreviews", "LipstickColorPreviews", "EyeShadowColorPreviews"};
std::string TrophyResource(int years);
std::string ResourceIconResource(std::string_view type_name);
std::string SwatchAtlasResource(std::string_view kind);
// The file of a resource path: ".png" for a picture, ".atlas" for an atlas.
std::filesystem::path ClientPictureFile(std::string_view resource);
std::filesystem::path ClientAtlasFile(std::string_view resource);

// "/qlm/banners/<type>.png": the calendar banner of a daily-story type ("WheelOfFashion",
// "MysteryBox", "Store", "VipStore", "Collection", "NavSelect"), a JsonDailyStory's Image.
inline constexpr std::array<std::string_view, 6> kBannerTypes = {
    "WheelOfFashion", "MysteryBox", "Store", "VipStore", "Collection", "NavSelect"};
std::string BannerPath(std::string_view story_type);

// The file (relative to the content folder) that serves an address path such as
// "/qlm/items/1.0/15/l/android/15-item". A bundle address with an empty platform segment
// ("/l//") is served from kFilePlatform. nullopt for a path that is not a plain path inside the
// folder (empty, ".", ".." or backslash segments, a NUL).
std::optional<std::filesystem::path> ResolveContentPath(std::string_view address_path);

}  // namespace server::content
