/*
 * Keeps named secrets in memory and mirrors them in one encrypted file. The constructor loads that
 * file; each change then edits the map and has Write serialise the whole map as JSON, encrypt it
 * and replace the file. Load and Write both get the key through LoadKey, but only Write may make a
 * new one. The file holds the magic, the nonce and then the box (authentication tag and
 * ciphertext), and both sides must agree on that layout.
 */
#include "engine/io/credential_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/io/json/json.h"
#include "rapidjson/document.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace engine {
namespace {

// Five bytes. The view's length is found by looking for the terminator, so the magic must not
// contain a zero byte.
constexpr std::string_view kMagic = "QLCS\x01";

bool SodiumReady() {
  // The static runs sodium_init once, even with several threads. It returns 1 when the library was
  // already initialised, so only a negative result is a failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Overwrites a buffer that held clear text before it is freed.
void WipeString(std::string& text) {
  // sodium_memzero is not optimised away, as a plain memset just before a free may be.
  if (!text.empty()) sodium_memzero(text.data(), text.size());
  text.clear();
}

// Wipes on every return path. It holds a reference, so declare it after the string it guards; it
// is then destroyed first.
struct WipeOnExit {
  std::string& text;
  ~WipeOnExit() { WipeString(text); }
};

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path store_path, std::filesystem::path key_path)
    : store_path_(std::move(store_path)), key_path_(std::move(key_path)) {
  Load();
}

CredentialStore CredentialStore::InFolder(const std::filesystem::path& folder) {
  return CredentialStore(folder / "credentials.bin", folder / "credentials.key");
}

CredentialStore::~CredentialStore() { Wipe(); }

void CredentialStore::Wipe() {
  WipeString(key_);
  for (auto& [name, value] : values_) WipeString(value);
  values_.clear();
}

bool CredentialStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

std::string CredentialStore::GetString(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string() : it->second;
}

bool CredentialStore::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::string(value));
  } else {
    // Wiped before assigning, because a longer value may move to a new buffer and free the old one
    // with the secret still in it.
    WipeString(it->second);
    it->second.assign(value);
  }
  // When this fails, the new value still stays in memory, and the next successful Write stores it.
  return Write();
}

bool CredentialStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A missing key counts as deleted and costs no write.
  if (it == values_.end()) return true;
  WipeString(it->second);
  values_.erase(it);
  return Write();
}

bool CredentialStore::DeleteAll() {
  for (auto& [name, value] : values_) WipeString(value);
  values_.clear();
  return Write();
}

bool CredentialStore::LoadKey(bool create) {
  // Once loaded or made, the key is kept, and the key file is not read again by this object.
  if (!key_.empty()) return true;
  if (!SodiumReady()) {
    last_error_ = "the crypto library could not be initialised";
    return false;
  }
  struct stat info {};
  if (::stat(key_path_.c_str(), &info) == 0) {
    // The mask covers the group and other bits: mode 0644 leaves 044 and is narrowed, 0600 leaves
    // 0 and passes.
    if ((info.st_mode & 0077) != 0) {
      LogWarning("credential key file " + key_path_.string() +
                 " was readable by others; restricting it to its owner");
      ::chmod(key_path_.c_str(), 0600);
    }
    std::string error;
    std::optional<std::string> key = ReadFileToString(key_path_, &error);
    if (key && key->size() == crypto_secretbox_KEYBYTES) {
      key_ = std::move(*key);
      return true;
    }
    // WipeString empties the text but leaves the optional engaged, so the test of `key` below
    // still tells a wrong length from a failed read.
    if (key) WipeString(*key);
    if (!create) {
      last_error_ = key ? "credential key file " + key_path_.string() + " is damaged"
                        : "credential key file cannot be read: " + error;
      return false;
    }
    LogWarning("credential key file " + key_path_.string() + " is unusable; making a new key");
  } else if (!create) {
    last_error_ = "credential key file " + key_path_.string() + " is missing";
    return false;
  }
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  randombytes_buf(key.data(), key.size());
  std::string error;
  // The key reaches the disk before key_ is set, so Write cannot encrypt a store under a key that
  // was never saved.
  if (!WriteFileAtomic(key_path_, key, &error, 0600)) {
    WipeString(key);
    last_error_ = "credential key could not be written: " + error;
    return false;
  }
  key_ = std::move(key);
  return true;
}

void CredentialStore::Load() {
  last_error_.clear();
  std::error_code ec;
  // No store yet is the normal first run: no error is set and no key is made.
  if (!std::filesystem::exists(store_path_, ec)) return;
  auto fail = [this](std::string why) {
    last_error_ = std::move(why);
    LogError("credential store " + store_path_.string() + ": " + last_error_ +
             "; stored credentials are ignored");
  };
  std::string error;
  std::optional<std::string> file = ReadFileToString(store_path_, &error);
  if (!file) return fail("cannot be read (" + error + ")");
  // Load never makes a key, since a new one could not open the existing store. `fail` takes its
  // text by value, so passing last_error_ to it is fine.
  if (!LoadKey(/*create=*/false)) return fail(last_error_);
  const size_t header = kMagic.size() + crypto_secretbox_NONCEBYTES;
  // The shortest valid file has 5 + 24 + 16 = 45 bytes. Without this check the size subtractions
  // below could wrap around.
  if (file->size() < header + crypto_secretbox_MACBYTES ||
      std::string_view(*file).substr(0, kMagic.size()) != kMagic) {
    return fail("the file is damaged (unknown format)");
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(file->data() + kMagic.size());
  const auto* box = reinterpret_cast<const unsigned char*>(file->data() + header);
  size_t box_size = file->size() - header;
  std::string plain(box_size - crypto_secretbox_MACBYTES, '\0');
  WipeOnExit wipe{plain};
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, box_size,
                                 nonce, reinterpret_cast<const unsigned char*>(key_.data())) != 0) {
    return fail("the file failed its integrity check (damaged, tampered with or another key)");
  }
  rapidjson::Document doc;
  std::string parse_error;
  if (!json::ParseDocument(plain, doc, parse_error) || !doc.IsObject()) {
    return fail("the file's contents are damaged");
  }
  // Filled on the side and moved in last, so a bad member halfway leaves values_ untouched.
  std::map<std::string, std::string, std::less<>> values;
  for (const auto& member : doc.GetObject()) {
    if (!member.value.IsString()) return fail("the file's contents are damaged");
    // The last of several members with the same name wins. Explicit lengths keep zero characters
    // inside names and values.
    values.insert_or_assign(std::string(member.name.GetString(), member.name.GetStringLength()),
                            std::string(member.value.GetString(), member.value.GetStringLength()));
  }
  // Overwrite the DOM's copies of the values before it is freed.
  for (auto& member : doc.GetObject()) {
    if (member.value.GetStringLength() > 0) {
      sodium_memzero(const_cast<char*>(member.value.GetString()), member.value.GetStringLength());
    }
  }
  values_ = std::move(values);
}

bool CredentialStore::Write() {
  last_error_.clear();
  if (!LoadKey(/*create=*/true)) {
    LogError("credential store could not be written: " + last_error_);
    return false;
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const auto& [name, value] : values_) {
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  }
  writer.EndObject();
  std::string plain(buffer.GetString(), buffer.GetSize());
  WipeOnExit wipe{plain};
  sodium_memzero(const_cast<char*>(buffer.GetString()), buffer.GetSize());

  std::string file(kMagic);
  // Sized once, before `nonce` points into the buffer; a later resize could leave that pointer
  // dangling. For 20 bytes of JSON the file has 5 + 24 + 16 + 20 = 65 bytes.
  file.resize(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
              plain.size());
  auto* nonce = reinterpret_cast<unsigned char*>(file.data() + kMagic.size());
  // Each write draws a fresh nonce, because secretbox loses its secrecy when a nonce is reused
  // under the same key.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        reinterpret_cast<const unsigned char*>(key_.data()));
  std::string error;
  if (!WriteFileAtomic(store_path_, file, &error, 0600)) {
    last_error_ = "cannot write: " + error;
    LogError("credential store could not be written: " + error);
    return false;
  }
  return true;
}

}  // namespace engine
