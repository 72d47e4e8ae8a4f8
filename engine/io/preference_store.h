#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Key-value preferences kept in one JSON file. Each key holds a text, an int or a float;
// a getter of another type than the stored one returns its default. Changes reach the
// file only through Save, which replaces the file atomically. A damaged file is reported
// once (error log) and read as empty; it is replaced by the next Save.
class PreferenceStore {
 public:
  // Loads `path` if it exists.
  explicit PreferenceStore(std::filesystem::path path);

  std::string GetString(std::string_view key, std::string_view default_value = "") const;
  void SetString(std::string_view key, std::string_view value);
  int32_t GetInt(std::string_view key, int32_t default_value = 0) const;
  void SetInt(std::string_view key, int32_t value);
  float GetFloat(std::string_view key, float default_value = 0.0f) const;
  void SetFloat(std::string_view key, float value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value; false (and an error log line) when the file cannot be written.
  bool Save();
  // Drops unsaved changes and reads the file again.
  void Reload();

  const std::filesystem::path& path() const { return path_; }
  bool dirty() const { return dirty_; }

 private:
  using Value = std::variant<std::string, int32_t, float>;

  std::filesystem::path path_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace engine
