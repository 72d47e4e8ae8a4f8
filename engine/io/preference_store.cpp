/*
 * Keeps typed preferences in a sorted in-memory map and moves them to and from a JSON file as a
 * whole. Construction and Reload fill the map from the file, getters and setters touch only the
 * map, and Save writes it all back. The dirty flag ties these together: edits raise it, and a
 * reload or a successful save lowers it. The value's type is not stored separately but recovered
 * from the form of the JSON number or string.
 */
#include "engine/io/preference_store.h"

#include <cerrno>
#include <cmath>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/json/json.h"
#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace engine {

PreferenceStore::PreferenceStore(std::filesystem::path path) : path_(std::move(path)) { Reload(); }

std::string PreferenceStore::GetString(std::string_view key, std::string_view default_value) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // A key stored with another type counts as missing here; nothing is converted, so an int 5 is
    // not returned as "5".
    if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  }
  return std::string(default_value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  // Replaces the value along with its type, so a key that held a number becomes a text. The flag
  // is raised even when the new value equals the old.
  values_.insert_or_assign(std::string(key), Value(std::string(value)));
  dirty_ = true;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t default_value) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* number = std::get_if<int32_t>(&it->second)) return *number;
  }
  return default_value;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

float PreferenceStore::GetFloat(std::string_view key, float default_value) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* number = std::get_if<float>(&it->second)) return *number;
  }
  return default_value;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting an absent key changes nothing, so it must not mark the store as needing a save.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

// Empties the map only; the file keeps its old content until Save.
void PreferenceStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

bool PreferenceStore::Save() {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const auto& [key, value] : values_) {
    // Passing explicit sizes keeps keys and texts with embedded zero bytes whole.
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    if (const auto* text = std::get_if<std::string>(&value)) {
      writer.String(text->data(), static_cast<rapidjson::SizeType>(text->size()));
    } else if (const auto* number = std::get_if<int32_t>(&value)) {
      writer.Int(*number);
    } else {
      // The last alternative left in the variant. Double writes a decimal point or exponent even
      // for whole numbers, so 2.0f is saved as 2.0 and Reload sees a float again, not an int.
      float f = std::get<float>(value);
      // JSON has no infinities or NaN; such a value cannot survive a save.
      writer.Double(std::isfinite(f) ? static_cast<double>(f) : 0.0);
    }
  }
  writer.EndObject();
  std::string error;
  if (!WriteFileAtomic(path_, std::string_view(buffer.GetString(), buffer.GetSize()), &error)) {
    LogError("preferences could not be saved: " + error);
    // Returns with the dirty flag still set, so the caller can tell that the changes are unsaved
    // and try again.
    return false;
  }
  dirty_ = false;
  return true;
}

void PreferenceStore::Reload() {
  // Clearing first means that each early return below leaves an empty, unmodified store.
  values_.clear();
  dirty_ = false;
  std::error_code ec;
  // A file that does not exist yet is normal and not logged. The error_code overload keeps a
  // failed lookup from throwing; it then counts as absent.
  if (!std::filesystem::exists(path_, ec)) return;
  std::string error;
  std::optional<std::string> text = ReadFileToString(path_, &error);
  if (!text) {
    LogError("preferences could not be read, starting empty: " + error);
    return;
  }
  rapidjson::Document doc;
  std::string reason;
  bool parsed = json::ParseDocument(*text, doc, reason);
  if (!parsed || !doc.IsObject()) {
    // ParseDocument supplies the reason only for a failed parse; a valid document such as [1]
    // needs its own.
    if (parsed) reason = "the top level is not an object";
    LogError("preferences file " + path_.string() + " is damaged (" + reason + "), starting empty");
    return;
  }
  for (const auto& member : doc.GetObject()) {
    std::string key(member.name.GetString(), member.name.GetStringLength());
    const auto& value = member.value;
    if (value.IsString()) {
      values_.insert_or_assign(key, Value(std::string(value.GetString(), value.GetStringLength())));
    } else if (value.IsInt()) {
      values_.insert_or_assign(key, Value(static_cast<int32_t>(value.GetInt())));
    } else if (value.IsDouble()) {
      values_.insert_or_assign(key, Value(static_cast<float>(value.GetDouble())));
    } else {
      LogError("preferences file " + path_.string() + ": key \"" + key +
               "\" has a value of an unknown kind and was skipped");
    }
  }
}

}  // namespace engine
