// The index the content generator writes at the top of a content folder: where the catalogue
// file lies.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace server {

struct ContentIndex {
  std::string catalogue_path;            // address path, e.g. "/qlm/msgpack/<hash>.mp.gz"
  std::filesystem::path catalogue_file;  // that file, under the content folder
};

// Reads `<content_dir>/index.json`. nullopt without error when there is no index; nullopt with
// the reason in `error` when it is damaged or names a catalogue that is not a plain file inside
// the folder.
std::optional<ContentIndex> ReadContentIndex(const std::filesystem::path& content_dir,
                                             std::string* error);

}  // namespace server
