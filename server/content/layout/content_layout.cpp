/*
 * Builds the address and file paths of generated content by joining strings, and turns a requested
 * address back into a file path. The builders check nothing: ids, names and platforms go in as
 * given. Paths that begin with a slash are addresses, and ResolveContentPath drops that slash to
 * get a relative file. Resource names have no leading slash and become files by gaining the client
 * folder and an extension. The bundle shape must stay in step with ResolveContentPath, which
 * recognises it by its segment count.
 */
#include "server/content/layout/content_layout.h"

#include <vector>

namespace server::content {

namespace {

std::string_view FolderOf(game::model::AssetBundleType type) {
  return type == game::model::AssetBundleType::MallPreview ? "malls" : "items";
}

std::string_view KindOf(game::model::AssetBundleType type) {
  switch (type) {
    case game::model::AssetBundleType::Item:
      return "item";
    case game::model::AssetBundleType::Store:
      return "store";
    case game::model::AssetBundleType::Preview:
      return "preview";
    case game::model::AssetBundleType::MallPreview:
      return "mall-preview";
  }
  return "preview";
}

}  // namespace

// An empty platform leaves "/l//" in the result, which is the one empty segment ResolveContentPath
// accepts.
std::string BundleAddressPath(std::string_view id, game::model::AssetBundleType type,
                              std::string_view platform) {
  std::string path = "/qlm/";
  path += FolderOf(type);
  path += "/";
  path += kBundleVersion;
  path += "/";
  path += id;
  path += "/l/";
  path += platform;
  path += "/";
  path += id;
  path += "-";
  path += KindOf(type);
  return path;
}

std::string PngPreviewPath(int64_t item_id, int64_t asset_id) {
  return "/qlm/items/1.0/" + std::to_string(item_id) + "/l/" + std::to_string(asset_id) + ".png";
}

std::string MallPicturePath(std::string_view mall_id) {
  std::string id(mall_id);
  return "/qlm/malls/1.0/" + id + "/l/" + id + ".png";
}

std::string CataloguePath(std::string_view name) {
  return "/qlm/msgpack/" + std::string(name) + ".mp.gz";
}

std::string BuiltinAtlasResource(int64_t item_id) {
  return "Sprites/Items/" + std::to_string(item_id) + "_item";
}

std::string BuiltinSpriteResource(int64_t item_id, int64_t asset_id) {
  return "Sprites/Items/" + std::to_string(item_id) + "/" + std::to_string(asset_id);
}

std::filesystem::path BuiltinAtlasFile(int64_t item_id) {
  return std::filesystem::path(kClientFolder) / (BuiltinAtlasResource(item_id) + ".atlas");
}

std::filesystem::path BuiltinSpriteFile(int64_t item_id, int64_t asset_id) {
  return std::filesystem::path(kClientFolder) /
         (BuiltinSpriteResource(item_id, asset_id) + ".sprite");
}

std::filesystem::path SoundFile(std::string_view clip_name) {
  return std::filesystem::path(kClientFolder) / "sounds" / (std::string(clip_name) + ".wav");
}

std::string TrophyResource(int years) { return "Sprites/Trophy/trophy-" + std::to_string(years); }

std::string ResourceIconResource(std::string_view type_name) {
  return "Sprites/Resources/" + std::string(type_name);
}

std::string SwatchAtlasResource(std::string_view kind) {
  return "Sprites/Swatches/" + std::string(kind);
}

// The resource must not start with a slash: joining an absolute path with "/" discards the left
// side, so the client folder would be lost.
std::filesystem::path ClientPictureFile(std::string_view resource) {
  return std::filesystem::path(kClientFolder) / (std::string(resource) + ".png");
}

std::filesystem::path ClientAtlasFile(std::string_view resource) {
  return std::filesystem::path(kClientFolder) / (std::string(resource) + ".atlas");
}

std::string BannerPath(std::string_view story_type) {
  return "/qlm/banners/" + std::string(story_type) + ".png";
}

std::optional<std::filesystem::path> ResolveContentPath(std::string_view address_path) {
  if (size_t query = address_path.find_first_of("?#"); query != std::string_view::npos) {
    address_path = address_path.substr(0, query);
  }
  // Just one slash is dropped, so "//qlm" still starts with an empty segment and is refused below.
  if (address_path.starts_with('/')) address_path.remove_prefix(1);
  std::vector<std::string_view> segments;
  while (true) {
    size_t slash = address_path.find('/');
    segments.push_back(address_path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    address_path.remove_prefix(slash + 1);
  }
  // A bundle address built without a platform name: qlm/<folder>/<version>/<id>/l//<file>.
  if (segments.size() == 7 && segments[0] == "qlm" && segments[4] == "l" && segments[5].empty()) {
    // For "/qlm/items/1.0/15/l//15-item" the seven segments have an empty one at index 5, which
    // becomes "android".
    segments[5] = kFilePlatform;
  }
  std::filesystem::path path;
  for (std::string_view segment : segments) {
    // A trailing slash or an empty address also yields an empty segment and ends here. The
    // explicit length 2 keeps the NUL in the searched set; a plain literal would stop before it.
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
      return std::nullopt;
    }
    path /= std::filesystem::path(std::string(segment));
  }
  return path;
}

}  // namespace server::content
