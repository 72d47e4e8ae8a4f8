/*
 * Centres one picture on another, finds a per-user folder and writes a finished PNG into it.
 * SnapshotRoot supplies a root, SnapshotFolder turns a root into a checked folder, and
 * WriteSnapshot expects that folder. The only state kept between calls is the root override.
 */
#include "game/closet/closet_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "engine/gfx/texture.h"
#include "engine/io/file_util.h"
#include "game/shell/pictures/colours/sprite_helper.h"

namespace game::closet {
namespace {
std::filesystem::path g_root;
}  // namespace

std::shared_ptr<engine::Texture2D> ComposeSnapshot(const engine::Texture2D& background,
                                                   const engine::Texture2D& avatar) {
  // Each size is halved before subtracting, so widths 101 and 50 give 50 - 25 = 25. An avatar
  // larger than the background gives a negative offset.
  int x = background.width() / 2 - avatar.width() / 2;
  int y = background.height() / 2 - avatar.height() / 2;
  return shell::SpriteHelper::AddWatermark(background, avatar, x, y);
}

void SetSnapshotRoot(std::filesystem::path root) { g_root = std::move(root); }

std::filesystem::path SnapshotRoot() {
  if (!g_root.empty()) return g_root;
  // The error_code overload reports failure here instead of throwing, which lets /tmp stand in.
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : tmp;
}

std::filesystem::path SnapshotFolder(const std::filesystem::path& root, std::string* error) {
  // A shared temporary folder is anyone's: the user's own folder is named by the user id and
  // must be a real folder of ours that nobody else can enter.
  std::filesystem::path folder = root / ("quillora-snapshots-" + std::to_string(::getuid()));
  std::string why;
  if (!engine::CreateFolders(folder, true, &why)) {
    if (error) *error = why;
    return {};
  }
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link fails S_ISDIR instead of being followed.
  // The mask 077 covers all group and other bits, so mode 0750 is refused.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    if (error) *error = "the snapshot folder " + folder.string() + " is not the user's own";
    return {};
  }
  return folder;
}

std::filesystem::path WriteSnapshot(const std::filesystem::path& folder, const std::string& png,
                                    std::string* error) {
  std::filesystem::path target = folder / "shared-img.png";
  if (!engine::WriteFileAtomic(target, png, error, 0600)) return {};
  return target;
}

}  // namespace game::closet
