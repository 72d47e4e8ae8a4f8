/*
 * Signs identity tokens with Ed25519 through libsodium and checks them. Signing derives the key
 * pair from a hex seed, writes the claims as JSON and signs the encoded header and claims;
 * checking verifies that signature first and only then decodes and reads the claims. Both
 * directions share the header and issuer constants, so changing either one makes tokens issued
 * earlier fail.
 */
#include "server/identity/apple_identity.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sodium.h>

#include <array>
#include <vector>

namespace server::identity {

namespace {

// Checked before the token is split or decoded, which bounds the work spent on a token whose
// signature is not yet known to match.
constexpr size_t kMaxTokenBytes = 4096;
// Compared as exact text after decoding, so the same members in another order or with spaces are
// refused.
constexpr char kHeader[] = R"({"alg":"EdDSA","typ":"JWT"})";
constexpr char kIssuer[] = "https://appleid.apple.com";

// sodium_init gives 1 when the library was already set up, hence the test for 0 or more. The
// result is kept, so a failure lasts for the life of the process.
bool Ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Accepts exactly N * 2 hex digits. Given an end pointer, the decoder stops at the first other
// character without failing, so the length and the end position are checked as well.
template <size_t N>
bool FromHex(std::string_view hex, std::array<unsigned char, N>& out) {
  size_t length = 0;
  const char* end = nullptr;
  return hex.size() == N * 2 &&
         sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &length, &end) == 0 &&
         length == N && end == hex.data() + hex.size();
}

std::string ToHex(const unsigned char* data, size_t size) {
  // One character more than the digits, for the zero byte sodium_bin2hex writes; it is dropped
  // below.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

std::string Base64Url(std::string_view bytes) {
  constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), kVariant), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), kVariant);
  // The encoded length includes a closing zero byte, which must not reach the token. A 64-byte
  // signature ends up as 86 characters.
  text.resize(text.size() - 1);
  return text;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  // Four characters decode to three bytes, so the text's own length is always enough room.
  std::string bytes(text.size(), '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// Whoever receives a pair has to wipe secret_key after use, as both callers below do.
struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key;
};

std::optional<KeyPair> KeysFromSeed(std::string_view seed_hex) {
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed;
  if (!Ready() || !FromHex(seed_hex, seed)) return std::nullopt;
  KeyPair keys;
  crypto_sign_seed_keypair(keys.public_key.data(), keys.secret_key.data(), seed.data());
  // A plain memset of a buffer that is not read again may be optimised away; sodium_memzero is
  // not.
  sodium_memzero(seed.data(), seed.size());
  return keys;
}

}  // namespace

std::string ApplePublicKeyFromSeed(std::string_view seed_hex) {
  auto keys = KeysFromSeed(seed_hex);
  if (!keys) return {};
  sodium_memzero(keys->secret_key.data(), keys->secret_key.size());
  return ToHex(keys->public_key.data(), keys->public_key.size());
}

// Signs what it is given: an empty user id or a past expiry still yields a token, which the check
// below then refuses.
std::string SignAppleIdentityToken(std::string_view seed_hex, std::string_view user_id,
                                   std::string_view audience, int64_t expires_unix) {
  auto keys = KeysFromSeed(seed_hex);
  if (!keys) return {};
  rapidjson::StringBuffer claims;
  rapidjson::Writer<rapidjson::StringBuffer> writer(claims);
  writer.StartObject();
  writer.Key("iss");
  writer.String(kIssuer);
  writer.Key("aud");
  writer.String(audience.data(), static_cast<rapidjson::SizeType>(audience.size()));
  writer.Key("sub");
  writer.String(user_id.data(), static_cast<rapidjson::SizeType>(user_id.size()));
  writer.Key("exp");
  writer.Int64(expires_unix);
  writer.EndObject();
  // The signature covers the encoded text with its dot, so it can be checked before anything is
  // decoded.
  std::string signed_part =
      Base64Url(kHeader) + "." + Base64Url({claims.GetString(), claims.GetSize()});
  std::array<unsigned char, crypto_sign_BYTES> signature;
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(signed_part.data()),
                       signed_part.size(), keys->secret_key.data());
  sodium_memzero(keys->secret_key.data(), keys->secret_key.size());
  return signed_part + "." +
         Base64Url({reinterpret_cast<const char*>(signature.data()), signature.size()});
}

// Stops at the first failed check and reports that reason; on success the error text is left
// untouched.
std::optional<AppleIdentity> VerifyAppleIdentityToken(std::string_view public_key_hex,
                                                      std::string_view token,
                                                      std::string_view audience, int64_t now_unix,
                                                      std::string* error) {
  auto fail = [error](const char* reason) -> std::optional<AppleIdentity> {
    if (error) *error = reason;
    return std::nullopt;
  };
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key;
  if (!Ready() || !FromHex(public_key_hex, public_key)) return fail("no identity key is set");
  if (token.size() > kMaxTokenBytes) return fail("the identity token is too long");
  size_t first = token.find('.');
  size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  // Exactly two dots are required, so a fourth part is refused too.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return fail("the identity token is not a signed token");
  }
  // For "a.b.c" the dots are at 1 and 3: the signed part is "a.b", the claims are "b" and the
  // signature is "c".
  std::string_view signed_part = token.substr(0, second);
  auto signature = FromBase64Url(token.substr(second + 1));
  // The size is tested first because the verification reads a full signature's length from the
  // buffer.
  if (!signature || signature->size() != crypto_sign_BYTES ||
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(signed_part.data()),
                                  signed_part.size(), public_key.data()) != 0) {
    return fail("the identity token's signature does not check");
  }
  // Signed by the key's holder from here on, so the parts are its own texts: flat and small.
  auto header = FromBase64Url(token.substr(0, first));
  auto claims_text = FromBase64Url(token.substr(first + 1, second - first - 1));
  if (!header || *header != kHeader || !claims_text) return fail("the identity token is damaged");
  rapidjson::Document claims;
  claims.Parse(claims_text->data(), claims_text->size());
  if (claims.HasParseError() || !claims.IsObject()) return fail("the identity token is damaged");
  // A claim that is missing or not a string gives nullopt, so an "aud" given as a list counts as
  // lacking.
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto it = claims.FindMember(name);
    if (it == claims.MemberEnd() || !it->value.IsString()) return std::nullopt;
    return std::string(it->value.GetString(), it->value.GetStringLength());
  };
  auto expires = claims.FindMember("exp");
  auto issuer = text("iss"), aud = text("aud"), sub = text("sub");
  if (!issuer || *issuer != kIssuer || !aud || !sub || sub->empty() ||
      expires == claims.MemberEnd() || !expires->value.IsInt64()) {
    return fail("the identity token lacks a claim");
  }
  if (*aud != audience) return fail("the identity token was issued to another app");
  // There is no leeway: a token that expires at 1000 passes at 999 and fails at 1000.
  if (expires->value.GetInt64() <= now_unix) return fail("the identity token has expired");
  return AppleIdentity{*sub, *aud, expires->value.GetInt64()};
}

}  // namespace server::identity
