// Writes the content the stand-in server serves and the client ships: the catalogue file, asset
// bundles and PNG previews of every item and mall, the client's built-in sprites and placeholder
// sounds, and an index for the server. See server/content/README.md for the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "server/content/catalogue_plan.h"

namespace server::content {

struct ContentOptions {
  std::filesystem::path out;
  CatalogueOptions catalogue;
};

struct ContentSummary {
  std::string catalogue_path;  // address path of the catalogue file
  size_t items = 0;
  size_t pictures = 0;
  size_t bundles = 0;
};

// The whole folder is built next to `out` and then put in its place, so a reader sees either the
// old or the new content. An existing `out` is replaced only when it is empty or was written by
// this generator (it holds our index file); anything else is refused and left alone.
bool GenerateContent(const ContentOptions& options, ContentSummary* summary, std::string* error);

// The names of the placeholder sound clips (the sound manager's clips).
std::span<const std::string_view> SoundClipNames();

// Command line: --out DIR, --seed N, --items-per-category N. Returns false with a message for a
// missing or bad value or an unknown flag.
bool ParseContentArguments(std::span<const std::string_view> arguments, ContentOptions* options,
                           std::string* error);

}  // namespace server::content
