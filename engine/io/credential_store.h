#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

// Secrets at rest (password, stored access token). All values are kept in one file,
// encrypted and authenticated with libsodium's secretbox under a random key that lives
// in an owner-only (0600) key file. This is not a hardware keystore: it keeps the values
// out of plain files and logs, not away from someone who can read the user's files.
//
// Every change is written at once. A file that is damaged, tampered with or encrypted
// under another key is reported (error log, last_error) and read as empty; the next
// change replaces it.
class CredentialStore {
 public:
  CredentialStore(std::filesystem::path store_path, std::filesystem::path key_path);
  // "credentials.bin" and "credentials.key" in `folder`.
  static CredentialStore InFolder(const std::filesystem::path& folder);
  ~CredentialStore();

  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;
  CredentialStore(CredentialStore&&) = default;
  CredentialStore& operator=(CredentialStore&&) = default;

  bool HasKey(std::string_view key) const;
  // Empty text when nothing is stored under the key.
  std::string GetString(std::string_view key) const;
  // These return false (and log) when the change could not be written.
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  // Why the last load or write failed; empty when it worked.
  const std::string& last_error() const { return last_error_; }

  const std::filesystem::path& store_path() const { return store_path_; }
  const std::filesystem::path& key_path() const { return key_path_; }

 private:
  void Load();
  bool LoadKey(bool create);
  bool Write();
  void Wipe();

  std::filesystem::path store_path_;
  std::filesystem::path key_path_;
  std::string key_;  // secretbox key bytes; empty until loaded or made
  std::map<std::string, std::string, std::less<>> values_;
  std::string last_error_;
};

}  // namespace engine
