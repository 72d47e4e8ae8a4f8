// The credential file as the store loads it. The first byte picks the form: the bytes as the
// whole file (header and integrity checks), or the rest sealed under the store's key, so the
// decrypted contents are fuzzed too.
#include "engine/io/credential_store.h"

#include <sodium.h>

#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/store_files.h"

namespace {

constexpr std::string_view kMagic = "QLCS\x01";

const std::string& Key() {
  static const std::string kKey = [] {
    if (sodium_init() < 0) std::abort();
    std::string key(crypto_secretbox_KEYBYTES, '\x2a');
    fuzz::WriteWhole(fuzz::StoreFolder() / "credentials.key", key);
    std::filesystem::permissions(
        fuzz::StoreFolder() / "credentials.key",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return key;
  }();
  return kKey;
}

std::string Sealed(std::string_view plain) {
  std::string file(kMagic);
  file.resize(kMagic.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
              plain.size());
  auto* nonce = reinterpret_cast<unsigned char*>(file.data() + kMagic.size());
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        reinterpret_cast<const unsigned char*>(Key().data()));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  if (size == 0) return 0;
  const std::string& key = Key();
  (void)key;
  std::string_view rest = fuzz::Text(data + 1, size - 1);
  const auto folder = fuzz::StoreFolder();
  fuzz::WriteWhole(folder / "credentials.bin", (data[0] & 1) ? Sealed(rest) : std::string(rest));
  engine::CredentialStore store = engine::CredentialStore::InFolder(folder);
  (void)store.GetString("ql_access_token");
  (void)store.HasKey("ql_password");
  (void)store.last_error();
  return 0;
}
