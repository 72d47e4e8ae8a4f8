/*
 * Builds a complete content folder: the catalogue planned from a seed, placeholder pictures,
 * sprite bundles, sound clips and a JSON index describing the result. GenerateContent fills a
 * staging folder beside the target and swaps it in by renaming, so a failed build leaves the
 * previous content as it was. Inside the build the catalogue comes first, then items, malls,
 * avatar defaults, interface art and sounds, and the index last. File output goes through one
 * Writer, which remembers the first error, and one map shared by items and malls records which
 * platform links exist. Success travels back as plain bools, with the message taken from the
 * Writer at the end. A separate parser turns command line arguments into the options for such a
 * run.
 */
#include "server/content/content_generator.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <system_error>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/audio/wav.h"
#include "engine/core/parse_decimal.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_writer.h"
#include "game/model/json_records.h"
#include "game/shell/pictures/colours/swatch_tables.h"
#include "server/content/layout/content_layout.h"
#include "server/content/placeholder_art.h"
#include "server/content/png_writer.h"
#include "server/content/side_games_art.h"

namespace server::content {

namespace fs = std::filesystem;
namespace model = game::model;
using DisplayType = model::ItemAsset::ItemAssetDisplayType;

namespace {

// IndexJson writes this value and MayReplace looks for the same text spelled out in its own
// literal. The two have to change together, or a folder made by an earlier run would be refused.
constexpr std::string_view kIndexFormat = "quillora-content";

// The position in this list is also the clip's number in MakeClip, which derives the pitch from
// it, so reordering or inserting names changes how the clips behind that point sound.
constexpr std::string_view kSoundClips[] = {
    "backgroundMusic",      "clickSound",          "clickMenuSound",
    "storeShelfClickSound", "storeItemClickSound", "resourceValueChangeSound",
    "putOnClothesSound",    "removeClothesSound",  "storeStartDragSound",
    "storeEndDragSound",    "orderItemSound",      "levelUpSound",
    "winPrizeSound"};

// 64-bit FNV-1a. The multiplication is meant to wrap, which is well defined for unsigned integers;
// an empty input gives the starting constant.
uint64_t Fnv1a(std::span<const uint8_t> bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  return hash;
}

// Sixteen digits plus the terminating zero fill the buffer exactly. Small values are padded, so
// 255 becomes 00000000000000ff and names have a fixed length.
std::string Hex16(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The server's pricing kinds: 0 worn (closet), 1 goods (stockroom), 2 furniture, 3 decoration.
int ServerKindOf(const model::Item& item) {
  // The category is tested before the type, so an item in one of these four categories is
  // decoration even when its type is StoreItem.
  switch (item.Category) {
    case 103:
    case 104:
    case 201:
    case 202:
      return 3;
    default:
      break;
  }
  // Types not named here count as worn, which makes 0 the fallback for a newly added type too.
  switch (item.Type) {
    case model::Item::ItemType::StoreItem:
      return 2;
    case model::Item::ItemType::PlayerGoods:
    case model::Item::ItemType::GameplayItem:
      return 1;
    default:
      return 0;
  }
}

// A short tone per clip: a triangle wave made with integers so every machine writes the same
// samples; the music is a slow arpeggio that loops cleanly.
std::vector<uint8_t> MakeClip(size_t index, std::string_view name) {
  constexpr int kRate = 22050;
  std::vector<int16_t> samples;
  // Appends count samples to the clip, so successive calls play one after the other. The wave
  // starts at -amplitude, reaches +amplitude at half a period and falls back again.
  auto tone = [&](int frequency, int count, int amplitude) {
    // Working in thousandths of a sample keeps the pitch close without floating point: 440 Hz
    // gives 22050000 / 440 = 50113, that is 50.113 samples per cycle, where whole samples would
    // round to 50.
    int64_t period = kRate * 1000 / frequency;  // milli-samples per cycle
    // The fade lasts 220 samples, about 10 ms, but at most a quarter of the tone, so the ramps at
    // both ends can't overlap.
    int fade = std::min(count / 4, kRate / 100);
    for (int i = 0; i < count; ++i) {
      int64_t phase = (static_cast<int64_t>(i) * 1000) % period;
      int64_t tri = phase < period / 2 ? (4 * phase * amplitude) / period - amplitude
                                       : 3 * amplitude - (4 * phase * amplitude) / period;
      // The distance to the nearer end, capped at fade, scales the wave. The first and last
      // samples are therefore 0, which avoids a click where two notes meet or the clip loops.
      int envelope = std::min({i, count - 1 - i, fade});
      samples.push_back(static_cast<int16_t>(fade > 0 ? tri * envelope / fade : tri));
    }
  };
  if (name == "backgroundMusic") {
    // Twelve notes of 7350 samples each make 88200 samples, exactly four seconds.
    constexpr int kNotes[] = {262, 330, 392, 523, 392, 330, 294, 349, 440, 349, 294, 247};
    for (int note : kNotes) tone(note, kRate / 3, 4000);
  } else {
    // Each clip sits 73 Hz above its predecessor in the list: clickSound, at index 1, gets 513 Hz.
    // The length is 3307 samples, about 0.15 s.
    int frequency = 440 + static_cast<int>(index) * 73;
    int length = kRate * 3 / 20;
    if (name == "levelUpSound" || name == "winPrizeSound" || name == "orderItemSound") {
      tone(frequency, length, 6000);
      // The second tone is a fifth higher. For levelUpSound, at index 11, that is 1243 Hz followed
      // by 1864 Hz.
      tone(frequency * 3 / 2, length, 6000);
    } else {
      tone(frequency, length, 6000);
    }
  }
  return engine::EncodeWav(samples, kRate, 1);
}

// Creates files and links below one root folder, making parent folders as needed. Its methods
// return false on failure and leave the reason in error(), so callers only have to pass the bool
// on.
class Writer {
 public:
  explicit Writer(fs::path root) : root_(std::move(root)) {}

  bool File(const fs::path& relative, std::span<const uint8_t> bytes) {
    fs::path path = root_ / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Fail("cannot create " + path.parent_path().string() + ": " + ec.message());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream is tested afterwards. Testing before the
    // close could miss a full disk.
    file.close();
    if (!file) return Fail("cannot write " + path.string());
    return true;
  }
  bool Text(const fs::path& relative, std::string_view text) {
    return File(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  // A relative link at `relative` pointing to `target` (relative to the link's folder).
  bool Link(const fs::path& relative, const fs::path& target, bool directory) {
    // Creating a link fails when something already has that name, unlike File, which overwrites.
    // Callers must ask for each link once.
    fs::path path = root_ / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!ec) {
      if (directory) {
        fs::create_directory_symlink(target, path, ec);
      } else {
        fs::create_symlink(target, path, ec);
      }
    }
    if (ec) return Fail("cannot link " + path.string() + ": " + ec.message());
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message) {
    // Only the first message is kept, since it names the cause; later failures may just follow
    // from it.
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  fs::path root_;
  std::string error_;
};

// An address that can't be resolved becomes an empty path. Writer then tries to open the root
// folder itself as a file, which fails, so a bad address ends up as a normal write error.
fs::path FileOf(std::string_view address_path) {
  return ResolveContentPath(address_path).value_or(fs::path());
}

// Bundle files under the file platform, and links for the other platform folders.
bool WriteBundle(Writer& writer, const engine::BundleWriter& bundle, std::string_view id,
                 model::AssetBundleType type, std::map<std::string, bool>* linked) {
  // An item calls this three times with the same id, once per bundle type. The file is written on
  // each call, the platform links only on the first.
  std::vector<uint8_t> bytes = bundle.Write();
  if (!writer.File(FileOf(BundleAddressPath(id, type, kFilePlatform)), bytes)) return false;
  // Item, store and preview bundles share one key such as "12/i", while a mall preview with the
  // same id has its own, "12/m". The suffix keeps the two from suppressing each other's links.
  std::string key = std::string(id) + (type == model::AssetBundleType::MallPreview ? "/m" : "/i");
  // Looking up a new key inserts false, so the first call for a key falls through and goes on to
  // make the links.
  if ((*linked)[key]) return true;
  (*linked)[key] = true;
  // The first parent is the platform's folder and the second the folder holding all platforms,
  // where the links belong.
  fs::path folder = FileOf(BundleAddressPath(id, type, kFilePlatform)).parent_path().parent_path();
  for (std::string_view platform : kPlatforms) {
    if (platform == kFilePlatform) continue;
    // The target is a bare folder name, resolved from where the link stands. It stays valid when
    // the staging folder is renamed.
    if (!writer.Link(folder / std::string(platform), std::string(kFilePlatform), true)) {
      return false;
    }
  }
  return true;
}

// These items get one extra atlas holding all their pictures, in contrast to the eyes and mouths
// below, which get one file per picture. WriteItem tests this group first.
bool IsBuiltinAtlasItem(int32_t id) {
  for (auto list : {BuiltinSkinItems(), BuiltinKittySkinItems(), BuiltinPuppySkinItems()}) {
    if (std::find(list.begin(), list.end(), id) != list.end()) return true;
  }
  return false;
}

// Tells WriteItem to write a separate one-sprite bundle for each picture of the item.
bool IsBuiltinSingleSpriteItem(int32_t id) {
  for (auto list : {BuiltinEyesItems(), BuiltinMouthItems()}) {
    if (std::find(list.begin(), list.end(), id) != list.end()) return true;
  }
  return false;
}

// All three conditions have to hold: the SR display type, version 3 and category 201 or 202. Other
// versions of the same item stay a single sprite.
bool IsWideStorePicture(const model::Item& item, const model::ItemAsset& asset) {
  return asset.DisplayType == model::ItemAsset::ItemAssetDisplayType::SR && asset.Version == 3 &&
         (item.Category == 201 || item.Category == 202);
}

// A drawn picture with the asset it shows. The asset is borrowed from the item, so a Picture must
// not outlive the item or a change to its asset list.
struct Picture {
  const model::ItemAsset* asset;
  std::vector<uint8_t> png;
};

// Draws and encodes each asset once, then reuses those PNG bytes for the preview file, the bundles
// and any built-in file. The summary counts the pictures and the three bundles, but not the extra
// built-in files.
bool WriteItem(Writer& writer, model::Item& item, uint64_t seed,
               std::map<std::string, bool>* linked, ContentSummary* summary) {
  std::vector<Picture> pictures;
  for (const auto& asset : *item.Assets()) {
    auto texture = DrawItemPicture(item, *asset, seed);
    Picture picture{asset.get(), EncodePng(*texture)};
    // No Writer error exists in this case, so BuildInto reports its general message instead.
    if (picture.png.empty()) return false;
    if (!writer.File(FileOf(PngPreviewPath(item.Id, asset->Id)), picture.png)) return false;
    pictures.push_back(std::move(picture));
    ++summary->pictures;
  }
  std::string id = std::to_string(item.Id);
  // What each kind of bundle holds: the avatar pieces, the store pictures, and everything for
  // the previews. The list picture (ST) goes into all three.
  auto holds = [](model::AssetBundleType type, DisplayType display) {
    // An AP picture lands in the item and preview bundles, an SR picture in the store and preview
    // bundles.
    switch (type) {
      case model::AssetBundleType::Item:
        return display == DisplayType::AP || display == DisplayType::ST;
      case model::AssetBundleType::Store:
        return display == DisplayType::SR || display == DisplayType::DR ||
               display == DisplayType::RS || display == DisplayType::ST;
      default:
        return true;
    }
  };
  constexpr std::pair<model::AssetBundleType, std::string_view> kKinds[] = {
      {model::AssetBundleType::Item, "item"},
      {model::AssetBundleType::Store, "store"},
      {model::AssetBundleType::Preview, "preview"}};
  // Each item gets all three bundles, even when no picture matches a type and the bundle has no
  // sprites.
  for (const auto& [type, kind] : kKinds) {
    engine::BundleWriter bundle(std::string(kind), id);
    for (const Picture& picture : pictures) {
      if (!holds(type, picture.asset->DisplayType)) continue;
      std::string name = std::to_string(picture.asset->Id);
      if (IsWideStorePicture(item, *picture.asset)) {
        // A wide wallpaper or floor comes as two halves, side by side on the floor.
        bundle.AddSprite(name + "_0", picture.png, PivotFor(item, *picture.asset));
        bundle.AddSprite(name + "_1", picture.png, PivotFor(item, *picture.asset));
      } else {
        bundle.AddSprite(name, picture.png, PivotFor(item, *picture.asset));
      }
    }
    if (!WriteBundle(writer, bundle, id, type, linked)) return false;
    ++summary->bundles;
  }
  // Built-in items receive these files in addition to their normal bundles, and here each picture
  // keeps its plain asset id as its name, with no filter on display type.
  if (IsBuiltinAtlasItem(item.Id)) {
    engine::BundleWriter atlas("atlas", id + "_item");
    for (const Picture& picture : pictures) {
      atlas.AddSprite(std::to_string(picture.asset->Id), picture.png,
                      PivotFor(item, *picture.asset));
    }
    if (!writer.File(BuiltinAtlasFile(item.Id), atlas.Write())) return false;
  } else if (IsBuiltinSingleSpriteItem(item.Id)) {
    for (const Picture& picture : pictures) {
      engine::BundleWriter single("sprite", std::to_string(picture.asset->Id));
      single.AddSprite(std::to_string(picture.asset->Id), picture.png,
                       PivotFor(item, *picture.asset));
      if (!writer.File(BuiltinSpriteFile(item.Id, picture.asset->Id), single.Write())) return false;
    }
  }
  return true;
}

// A swatch's colour from the colour words in its name, else from the name itself.
engine::Color32 SwatchColour(std::string_view name) {
  static constexpr std::pair<std::string_view, engine::Color32> kWords[] = {
      {"Black", {30, 30, 34}},     {"Blonde", {236, 206, 120}}, {"Blue", {60, 110, 220}},
      {"Brunette", {110, 70, 40}}, {"Coffee", {120, 80, 50}},   {"Fuchsia", {220, 40, 160}},
      {"Fuschia", {220, 40, 160}}, {"Green", {60, 170, 80}},    {"Pink", {240, 140, 180}},
      {"Purple", {130, 60, 170}},  {"Red", {210, 40, 50}},      {"Silver", {190, 195, 205}},
      {"Gold", {222, 180, 60}},    {"Plum", {120, 50, 100}},    {"Violet", {140, 90, 200}},
      {"Ice", {180, 220, 240}},    {"Olive", {120, 130, 50}},   {"Orange", {240, 140, 40}},
      {"Bronze", {180, 120, 60}},  {"Chocolate", {90, 50, 30}}, {"Burgundy", {120, 20, 40}},
      {"Nude", {220, 180, 160}},   {"Lime", {170, 220, 60}},    {"Sapphire", {40, 60, 170}},
      {"Magenta", {200, 30, 140}}, {"Zombie", {120, 160, 110}}, {"Peach", {250, 180, 140}},
  };
  // The order of the table decides, not the order of words in the name: a name containing both
  // Blue and Black gets black, because Black is listed first. The match is case sensitive.
  for (const auto& [word, colour] : kWords) {
    if (name.find(word) != std::string_view::npos) return colour;
  }
  // A name without a known word still gets the same colour on each run. Three different parts of a
  // 32-bit FNV hash give the channels, each between 60 and 239, so the result is neither black nor
  // white.
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return engine::Color32(static_cast<uint8_t>(60 + hash % 180),
                         static_cast<uint8_t>(60 + (hash >> 8) % 180),
                         static_cast<uint8_t>(60 + (hash >> 16) % 180));
}

// The pictures the fixed pieces of the avatar and pet rigs show before any item is drawn on
// them: the first built-in skin, eyes and mouth, version 1, as "Sprites/Avatar/<rig>/<piece>".
bool WriteAvatarDefaults(Writer& writer, model::ItemMap& items, uint64_t seed,
                         ContentSummary* summary) {
  // Taking the first element requires each of these built-in lists to be non-empty.
  const std::pair<int32_t, std::string_view> kDefaults[] = {{BuiltinSkinItems()[0], "Human"},
                                                            {BuiltinEyesItems()[0], "Human"},
                                                            {BuiltinMouthItems()[0], "Human"},
                                                            {BuiltinKittySkinItems()[0], "Kitty"},
                                                            {BuiltinPuppySkinItems()[0], "Puppy"}};
  for (const auto& [id, rig] : kDefaults) {
    std::shared_ptr<model::Item>* item = items.Find(id);
    // A default item absent from the catalogue is skipped without an error, so its rig pieces
    // simply get no picture.
    if (!item || !*item) continue;
    for (const auto& asset : *(*item)->Assets()) {
      if (asset->DisplayType != DisplayType::AP || asset->Version != 1) continue;
      // The file is named after the number of the piece, not the asset, so two version 1 AP assets
      // for the same piece would write to the same file.
      std::string resource = "Sprites/Avatar/" + std::string(rig) + "/" +
                             std::to_string(static_cast<int32_t>(asset->PieceId));
      if (!writer.File(ClientPictureFile(resource),
                       EncodePng(*DrawItemPicture(**item, *asset, seed))))
        return false;
      ++summary->pictures;
    }
  }
  return true;
}

// The pictures of the user interface that ship with the client, and the calendar's banners.
bool WriteInterfaceArt(Writer& writer, ContentSummary* summary) {
  // Once this is false it stays false. The remaining pictures are still drawn, but the short
  // circuit skips encoding and writing them.
  bool ok = true;
  auto png = [&](const fs::path& file, const engine::Texture2D& texture) {
    ok = ok && writer.File(file, EncodePng(texture));
    // Only single picture files are counted; the atlases written in this function add nothing to
    // the summary.
    ++summary->pictures;
  };
  for (int years = 1; years <= kTrophyCount; ++years) {
    // Bronze, then silver, then gold as the years go by.
    engine::Color32 metal = years <= 4   ? engine::Color32(205, 127, 50)
                            : years <= 9 ? engine::Color32(192, 192, 200)
                                         : engine::Color32(232, 190, 50);
    png(ClientPictureFile(TrophyResource(years)),
        *DrawPlaceholder(128, 128, metal, 1,
                         std::to_string(years) + (years == 1 ? " year" : " years")));
  }
  // The store floor's own pieces.
  struct StorePiece {
    std::string_view name;
    int width, height;
    engine::Color32 colour;
    std::string_view text;
  };
  constexpr StorePiece kStorePieces[] = {
      {"Hanger", 120, 60, {150, 150, 165}, "hanger"},
      {"Clouds", 200, 140, {235, 235, 245}, "sold!"},
      {"CoinBubble", 150, 60, {255, 236, 170}, ""},
      {"GiftBox", 110, 110, {220, 60, 90}, "gift"},
      {"Trophy", 128, 128, {205, 127, 50}, "1 year"},
  };
  for (const StorePiece& piece : kStorePieces) {
    png(ClientPictureFile("Sprites/Store/" + std::string(piece.name)),
        *DrawPlaceholder(piece.width, piece.height, piece.colour, 0, piece.text));
  }
  engine::BundleWriter club("atlas", "VipClubIcons");
  club.AddTexture("VipClubEnabled", *DrawPlaceholder(128, 128, {232, 190, 50}, 2, "VIP"));
  club.AddTexture("VipClubDisabled", *DrawPlaceholder(128, 128, {150, 150, 150}, 2, "VIP"));
  ok = ok && writer.File(ClientAtlasFile(kClubIconsResource), club.Write());
  // The closet's category icons: the name's first letters on a disc, brighter when selected.
  engine::BundleWriter categories("atlas", "SubCategories");
  // Each icon gives two textures in the atlas, the plain name and the name with Selected appended.
  for (std::string_view name : kSubCategoryIcons) {
    std::string letters(name.substr(0, 2));
    categories.AddTexture(std::string(name),
                          *DrawPlaceholder(72, 72, {236, 226, 244}, 1, letters, 30));
    categories.AddTexture(std::string(name) + "Selected",
                          *DrawPlaceholder(72, 72, {255, 214, 96}, 1, letters, 30));
  }
  ok = ok && writer.File(ClientAtlasFile(kSubCategoryIconsResource), categories.Write());
  // The shop's packages: the colour of what they hold, their name, and more of it the bigger
  // the package.
  {
    struct PackKind {
      std::string_view suffix;
      engine::Color32 colour;
      char symbol;
    };
    constexpr PackKind kKinds[] = {{"Credits", {70, 180, 90}, 'C'},
                                   {"Coins", {236, 190, 40}, '$'},
                                   {"Spins", {150, 90, 210}, 'S'},
                                   {"Tokens", {235, 100, 160}, 'T'}};
    constexpr std::string_view kSizes[] = {"Fistful", "Wallet",   "Clutch", "Purse",
                                           "Bag",     "Suitcase", "Sack"};
    engine::BundleWriter packs("atlas", "InAppPurchasePacks");
    // The names come from the enum itself, so a new package key gets a picture without a change
    // here, as an energy package unless its suffix is in kKinds.
    for (const model::EnumEntry& entry :
         model::EnumEntries(model::JsonInGameCurrency::PackageKey{})) {
      std::string name(entry.name);
      engine::Color32 colour{245, 130, 40};  // energy treats, by their initial
      char symbol = name[0];
      for (const PackKind& kind : kKinds) {
        if (name.ends_with(kind.suffix)) {
          colour = kind.colour;
          symbol = kind.symbol;
        }
      }
      // The size is the one-based place of the name's prefix in kSizes, and 1 when no prefix
      // matches. That makes the order of kSizes significant.
      int size = 1;
      for (size_t i = 0; i < std::size(kSizes); ++i) {
        if (name.starts_with(kSizes[i])) size = static_cast<int>(i) + 1;
      }
      // Bigger packages are brighter and rounder.
      engine::Color32 fill{uint8_t(std::min(255, colour.r + size * 8)),
                           uint8_t(std::min(255, colour.g + size * 8)),
                           uint8_t(std::min(255, colour.b + size * 8)), 255};
      // The symbol once per size step, up to four.
      packs.AddTexture(name, *DrawPlaceholder(160, 160, fill, size % 3,
                                              std::string(size_t(std::min(size, 4)), symbol), 52));
    }
    // This picture has no package key in the loop above and is added by hand to the same atlas.
    packs.AddTexture("WatchAndEarn", *DrawPlaceholder(160, 160, {90, 170, 220}, 2, "Watch", 28));
    ok = ok && writer.File(ClientAtlasFile(kPackPicturesResource), packs.Write());
  }
  for (const auto& picture : WheelOfFashionPictures())
    png(ClientPictureFile(picture.name), *picture.texture);
  for (const auto& picture : SlotMachinePictures())
    png(ClientPictureFile(picture.name), *picture.texture);
  engine::BundleWriter symbols("atlas", "SlotMachineSymbols");
  for (const auto& symbol : SlotMachineSymbols()) symbols.AddTexture(symbol.name, *symbol.texture);
  ok = ok && writer.File(ClientAtlasFile(kSlotMachineAtlasResource), symbols.Write());
  // Counter icons carry a symbol only: the experience icon shows the level over it.
  struct Counter {
    model::GameResourceType type;
    engine::Color32 colour;
    std::string_view symbol;
  };
  constexpr Counter kCounters[] = {
      {model::GameResourceType::Credit, {70, 180, 90}, "C"},
      {model::GameResourceType::Coins, {236, 190, 40}, "$"},
      {model::GameResourceType::Spins, {150, 90, 210}, "S"},
      {model::GameResourceType::Experience, {70, 140, 230}, ""},
      {model::GameResourceType::Energy, {245, 130, 40}, "E"},
      {model::GameResourceType::Tokens, {235, 100, 160}, "T"},
  };
  for (const Counter& counter : kCounters) {
    // The enum's name for the resource forms the file name, so renaming an enumerator also moves
    // its icon.
    std::string name(model::EnumName(counter.type));
    png(ClientPictureFile(ResourceIconResource(name)),
        *DrawPlaceholder(96, 96, counter.colour, 1, counter.symbol, 56));
  }
  // Matched to kSwatchAtlases by position. The atlas names must keep the order hair, lipstick, eye
  // shadow and must not outnumber these tables, or colours land in the wrong atlas or the loop
  // reads past the end.
  const std::span<const game::shell::SwatchEntry> tables[] = {game::shell::HairSwatches(),
                                                              game::shell::LipstickSwatches(),
                                                              game::shell::EyeShadowSwatches()};
  for (size_t i = 0; i < kSwatchAtlases.size(); ++i) {
    engine::BundleWriter atlas("atlas", std::string(kSwatchAtlases[i]));
    // Several swatch entries may name the same sprite. This map lets each name into the atlas
    // once.
    std::map<std::string_view, bool> written;
    for (const auto& entry : tables[i]) {
      if (written[entry.sprite]) continue;
      written[entry.sprite] = true;
      atlas.AddTexture(std::string(entry.sprite),
                       *DrawPlaceholder(96, 96, SwatchColour(entry.sprite), 1, entry.sprite));
    }
    // Each atlas also gets the default swatch, whatever its table holds.
    atlas.AddTexture(std::string(game::shell::kDefaultSwatch),
                     *DrawPlaceholder(96, 96, {245, 245, 245}, 1, "?"));
    ok = ok && writer.File(ClientAtlasFile(SwatchAtlasResource(kSwatchAtlases[i])), atlas.Write());
  }
  for (size_t i = 0; i < kBannerTypes.size(); ++i) {
    // Banner colours come from the category palette at 1000, 1007, 1014 and so on, which gives
    // each banner type a fixed input.
    engine::Color32 colour = CategoryColour(static_cast<int32_t>(1000 + i * 7));
    png(FileOf(BannerPath(kBannerTypes[i])),
        *DrawPlaceholder(640, 200, colour, 0, std::string(kBannerTypes[i]) + " story"));
  }
  return ok;
}

// Appends the text as a quoted JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8
// text stays intact.
void AppendJsonString(std::string* out, std::string_view text) {
  *out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
      *out += escaped;
    } else {
      *out += c;
    }
  }
  *out += '"';
}

// Writes the JSON by hand, with commas placed before each element except the first, so empty lists
// come out as valid JSON. The prices and limits are those of the planned items, so index and
// catalogue agree.
std::string IndexJson(const PlannedCatalogue& planned, const std::string& catalogue_path) {
  // The format key has to stay first and keep the single space after its colon, because MayReplace
  // searches only the start of the file for exactly this text.
  std::string out = "{\n  \"format\": ";
  AppendJsonString(&out, kIndexFormat);
  out += ",\n  \"seed\": " + std::to_string(planned.seed);
  out += ",\n  \"catalogue_path\": ";
  AppendJsonString(&out, catalogue_path);
  out += ",\n  \"fixed_catalogue_path\": ";
  AppendJsonString(&out, kFixedCataloguePath);
  out += ",\n  \"bundle_version\": ";
  AppendJsonString(&out, kBundleVersion);
  out += ",\n  \"platforms\": [";
  for (size_t i = 0; i < kPlatforms.size(); ++i) {
    if (i) out += ", ";
    AppendJsonString(&out, kPlatforms[i]);
  }
  out += "],\n  \"makeup_versions\": " + std::to_string(kMakeupVersions);
  out += ",\n  \"malls\": [";
  bool first = true;
  for (const auto& mall : *planned.catalogue.malls) {
    if (!first) out += ", ";
    first = false;
    // A mall without an id is listed as an empty string, the same fallback BuildInto uses for its
    // files.
    AppendJsonString(&out, mall->Id.value_or(""));
  }
  out += "],\n  \"collections\": [";
  first = true;
  for (const auto& [id, collection] : *planned.catalogue.collections) {
    out += (first ? "" : ", ") + std::to_string(id);
    first = false;
  }
  out += "],\n  \"items\": [";
  first = true;
  for (const auto& [id, item] : *planned.catalogue.items) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    out += "{\"id\": " + std::to_string(id) + ", \"kind\": " + std::to_string(ServerKindOf(*item)) +
           ", \"coins\": " + std::to_string(item->CostInCoins) +
           ", \"credits\": " + std::to_string(item->CostInCredits) +
           ", \"max_goods\": " + std::to_string(item->MaxGoods) + "}";
  }
  out += "\n  ]\n}\n";
  return out;
}

// Fills an existing, empty root folder. On failure it returns false with a message and leaves the
// partial files for GenerateContent to remove.
bool BuildInto(const fs::path& root, const ContentOptions& options, ContentSummary* summary,
               std::string* error) {
  Writer writer(root);
  PlannedCatalogue planned = PlanCatalogue(options.catalogue);
  std::vector<uint8_t> body = model::EncodeCatalogue(planned.catalogue);
  std::vector<uint8_t> gz = engine::GzipCompress(body, 9);
  if (gz.empty()) {
    *error = "cannot compress the catalogue";
    return false;
  }
  // The name is a hash of the uncompressed bytes, so it changes with the catalogue's content and
  // not with how gzip happens to pack it.
  summary->catalogue_path = CataloguePath(Hex16(Fnv1a(body)));
  summary->items = planned.catalogue.items->size();
  bool ok = writer.File(FileOf(summary->catalogue_path), gz);
  // The link is relative and climbs one level first, so the fixed path must lie exactly one folder
  // below the root. Being relative, it survives the rename from staging to the final folder.
  ok = ok && writer.Link(FileOf(kFixedCataloguePath),
                         fs::path("..") / FileOf(summary->catalogue_path), false);

  // Lives for the whole build, because links made for one bundle must be remembered when the next
  // bundle of the same id is written.
  std::map<std::string, bool> linked;
  for (auto& [id, item] : *planned.catalogue.items) {
    if (!ok) break;
    ok = WriteItem(writer, *item, planned.seed, &linked, summary);
  }
  for (const auto& mall : *planned.catalogue.malls) {
    if (!ok) break;
    std::string id = mall->Id.value_or("");
    auto texture = DrawMallPicture(*mall, planned.seed);
    std::vector<uint8_t> png = EncodePng(*texture);
    ok = writer.File(FileOf(MallPicturePath(id)), png);
    engine::BundleWriter bundle("mall-preview", id);
    // No pivot is passed for a mall picture, unlike the item sprites, so the bundle writer's
    // default applies.
    bundle.AddSprite(id, png);
    ok = ok && WriteBundle(writer, bundle, id, model::AssetBundleType::MallPreview, &linked);
    ++summary->pictures;
    ++summary->bundles;
  }
  ok = ok && WriteAvatarDefaults(writer, *planned.catalogue.items, planned.seed, summary);
  ok = ok && WriteInterfaceArt(writer, summary);
  for (size_t i = 0; ok && i < std::size(kSoundClips); ++i) {
    ok = writer.File(SoundFile(kSoundClips[i]), MakeClip(i, kSoundClips[i]));
  }
  // Written after everything else and only if all of it succeeded, so the index never describes
  // content whose writing reported an error.
  ok = ok && writer.Text(std::string(kIndexFile), IndexJson(planned, summary->catalogue_path));
  // The fallback covers failures that did not pass through the Writer, such as a picture that
  // could not be encoded.
  if (!ok) *error = writer.error().empty() ? "cannot write the content" : writer.error();
  return ok;
}

// Ours to replace: missing, empty, or holding our index file.
bool MayReplace(const fs::path& out, std::string* error) {
  std::error_code ec;
  // symlink_status looks at the link itself. A symbolic link in place of the folder, even one
  // pointing nowhere, therefore counts as existing and is refused below as not being a folder.
  if (!fs::exists(fs::symlink_status(out, ec))) return true;
  if (!fs::is_directory(fs::symlink_status(out, ec))) {
    *error = out.string() + " exists and is not a folder";
    return false;
  }
  if (fs::is_empty(out, ec)) return true;
  auto index = fs::path(out) / std::string(kIndexFile);
  std::ifstream file(index, std::ios::binary);
  // The first 256 bytes are enough because the format key opens the index. If the index can't be
  // opened, nothing is read, the text stays empty and the folder is refused.
  std::string head(256, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  if (head.find("\"format\": \"quillora-content\"") != std::string::npos) return true;
  *error = out.string() + " holds other files; refusing to replace it";
  return false;
}

// Leaves the target untouched when the text doesn't parse, so a previous or default value
// survives.
bool ParseNumber(std::string_view text, uint64_t* value) {
  auto parsed = engine::ParseDecimal<uint64_t>(text);
  if (parsed) *value = *parsed;
  return parsed.has_value();
}

}  // namespace

// The span refers to a constant table and stays valid for the whole run.
std::span<const std::string_view> SoundClipNames() { return kSoundClips; }

bool GenerateContent(const ContentOptions& options, ContentSummary* summary, std::string* error) {
  ContentSummary local;
  if (!summary) summary = &local;
  std::string ignored;
  if (!error) error = &ignored;
  if (options.out.empty()) {
    *error = "no output folder";
    return false;
  }
  fs::path out = fs::absolute(options.out).lexically_normal();
  // A path such as /data/content/ keeps its trailing slash when normalised and has an empty file
  // name. Dropping the slash makes the name content and the parent /data; otherwise staging would
  // land inside the target.
  if (!out.has_filename()) out = out.parent_path();
  if (!MayReplace(out, error)) return false;
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  std::string suffix = std::to_string(::getpid());
  // Staging and backup are siblings of the target, because a rename can't cross file systems. For
  // the folder content and process 42 they are .content.new-42 and .content.old-42, so runs at the
  // same time don't share names.
  fs::path staging = out.parent_path() / ("." + out.filename().string() + ".new-" + suffix);
  fs::path old = out.parent_path() / ("." + out.filename().string() + ".old-" + suffix);
  // Clears what an earlier run with the same process number may have left. Its error code is
  // overwritten by the next call, whose result is the one that counts.
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) {
    *error = "cannot create " + staging.string() + ": " + ec.message();
    return false;
  }
  // The target has not been touched up to this point, so removing the staging folder is all the
  // clean-up needed.
  if (!BuildInto(staging, options, summary, error)) {
    fs::remove_all(staging, ec);
    return false;
  }
  bool had_old = fs::exists(fs::symlink_status(out, ec));
  if (had_old) {
    // A folder can't be renamed onto one that has files in it, so the old content has to move
    // aside before the new one takes its name.
    fs::rename(out, old, ec);
    if (ec) {
      *error = "cannot move the old content aside: " + ec.message();
      fs::remove_all(staging, ec);
      return false;
    }
  }
  fs::rename(staging, out, ec);
  if (ec) {
    *error = "cannot put the new content in place: " + ec.message();
    std::error_code ignored_ec;
    // Tries to put the old content back under its name. A failure here is ignored, and the error
    // already stored describes the original problem.
    if (had_old) fs::rename(old, out, ignored_ec);
    fs::remove_all(staging, ignored_ec);
    return false;
  }
  // The new content is in place by now, so failing to delete the backup doesn't fail the run.
  if (had_old) fs::remove_all(old, ec);
  return true;
}

// Accepts both --seed=5 and --seed 5. A repeated flag overrides the earlier one, and after a
// failure the options may already hold values from the arguments before it.
bool ParseContentArguments(std::span<const std::string_view> arguments, ContentOptions* options,
                           std::string* error) {
  bool have_out = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view flag = arguments[i];
    std::string_view value;
    bool inline_value = false;
    // The split is at the first equals sign, so --out=a=b yields the folder a=b.
    if (size_t eq = flag.find('='); flag.starts_with("--") && eq != std::string_view::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inline_value = true;
    }
    // Checked before looking for a value, so an unknown flag at the end is reported as unknown and
    // not as lacking a value.
    if (flag != "--out" && flag != "--seed" && flag != "--items-per-category") {
      *error = "unknown flag " + std::string(flag);
      return false;
    }
    if (!inline_value) {
      if (i + 1 >= arguments.size()) {
        *error = std::string(flag) + " needs a value";
        return false;
      }
      // Moves the index past the value, so the loop doesn't read it as the next flag.
      value = arguments[++i];
    }
    if (flag == "--out") {
      if (value.empty()) {
        *error = "--out needs a folder";
        return false;
      }
      options->out = fs::path(std::string(value));
      have_out = true;
    } else if (flag == "--seed") {
      if (!ParseNumber(value, &options->catalogue.seed)) {
        *error = "--seed needs a non-negative whole number, not '" + std::string(value) + "'";
        return false;
      }
    } else {
      uint64_t count = 0;
      // The range is checked while the number is still 64 bits wide, so a huge value is rejected
      // here and can't be cut down to a valid-looking int by the cast.
      if (!ParseNumber(value, &count) || count < 1 || count > 10000) {
        *error = "--items-per-category needs a number from 1 to 10000";
        return false;
      }
      options->catalogue.items_per_category = static_cast<int>(count);
    }
  }
  // The output folder is the only required flag; seed and item count keep what the caller's
  // options hold.
  if (!have_out) {
    *error = "--out DIR is required";
    return false;
  }
  return true;
}

}  // namespace server::content
