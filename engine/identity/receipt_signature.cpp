/*
 * Signs a purchase receipt by joining its two ids into one message and returning the message's
 * keyed hash as lowercase hex.
 */
#include "engine/identity/receipt_signature.h"

#include <sodium.h>

namespace engine::identity {

std::string SignReceipt(std::string_view key, std::string_view transaction_id,
                        std::string_view product_id) {
  if (sodium_init() < 0) return {};
  unsigned char key_bytes[crypto_auth_hmacsha256_KEYBYTES];
  // The HMAC call takes a key of one fixed size, so a shared key of whatever length is first
  // hashed to that size.
  crypto_generichash(key_bytes, sizeof key_bytes,
                     reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
  std::string message = std::string(transaction_id) + "|" + std::string(product_id);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), key_bytes);
  char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

}  // namespace engine::identity
