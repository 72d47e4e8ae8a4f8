/*
 * Reads the folder's index step by step, each check relying on the one before, and returns the
 * catalogue both as an address and as a file path.
 */
#include "server/lib/content_index.h"

#include <rapidjson/document.h>

#include "engine/io/file_util.h"
#include "server/content/layout/content_layout.h"
#include "server/lib/routes.h"

namespace server {

std::optional<ContentIndex> ReadContentIndex(const std::filesystem::path& content_dir,
                                             std::string* error) {
  // Both outcomes without an index return nullopt, so an empty error is what tells "absent" from
  // "damaged".
  if (error) error->clear();
  std::filesystem::path file = content_dir / std::string(content::kIndexFile);
  // With an error code `exists` doesn't throw; a failed lookup counts as no index.
  std::error_code exists_error;
  if (content_dir.empty() || !std::filesystem::exists(file, exists_error)) return std::nullopt;
  auto fail = [&](const std::string& reason) {
    if (error) *error = file.string() + ": " + reason;
    return std::nullopt;
  };
  std::string reason;
  auto text = engine::ReadFileToString(file, &reason);
  if (!text) return fail("cannot read: " + reason);
  // Must come before Parse, which by default recurses for each nesting level and could run out of
  // stack.
  if (!JsonDepthWithin(*text)) return fail("nested too deeply");
  rapidjson::Document document;
  document.Parse(text->data(), text->size());
  if (document.HasParseError() || !document.IsObject()) return fail("not a JSON object");
  auto format = document.FindMember("format");
  if (format == document.MemberEnd() || !format->value.IsString() ||
      std::string_view(format->value.GetString()) != "quillora-content") {
    return fail("not a content index");
  }
  auto path = document.FindMember("catalogue_path");
  if (path == document.MemberEnd() || !path->value.IsString()) {
    return fail("no catalogue_path");
  }
  ContentIndex index;
  index.catalogue_path.assign(path->value.GetString(), path->value.GetStringLength());
  // The client fetches it from the content host: it must be a plain absolute path there.
  auto relative = content::ResolveContentPath(index.catalogue_path);
  // "?" and "#" would end the path part of an address and "%" would start an escape, so the
  // address and the file could differ. `relative` is dereferenced below only because this check
  // has passed.
  if (!index.catalogue_path.starts_with('/') ||
      index.catalogue_path.find_first_of("?#%") != std::string::npos || !relative) {
    return fail("bad catalogue_path");
  }
  index.catalogue_file = content_dir / *relative;
  return index;
}

}  // namespace server
