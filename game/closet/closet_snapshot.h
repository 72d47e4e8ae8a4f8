// The closet's snapshot: the avatar's picture laid over the snapshot background and written
// where only this user can read it, for the share sheet.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

namespace game::closet {

// The avatar picture centred on the background (each half rounded down to a pixel).
std::shared_ptr<engine::Texture2D> ComposeSnapshot(const engine::Texture2D& background,
                                                   const engine::Texture2D& avatar);

// The user's own snapshot folder below `root`: created owner-only, refused when it is a link
// or belongs to someone else. Empty (with the reason) when it cannot be had.
std::filesystem::path SnapshotFolder(const std::filesystem::path& root, std::string* error);

// Writes the PNG as "shared-img.png" in the folder through a temporary name and a rename,
// readable by the owner only. Empty path (with the reason) on failure.
std::filesystem::path WriteSnapshot(const std::filesystem::path& folder, const std::string& png,
                                    std::string* error);

// Where snapshots go: below the system's temporary folder unless set (the app's temporary cache).
void SetSnapshotRoot(std::filesystem::path root);
std::filesystem::path SnapshotRoot();

}  // namespace game::closet
