// Identity tokens as Sign in with Apple issues them, signed with Ed25519: the stand-in of the
// sign-in service signs with a private key from its settings, the game server checks with the
// public key alone. Depends on nothing of the server, so the client's sign-in stand-in can use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::identity {

// What a verified token says.
struct AppleIdentity {
  std::string user_id;   // "sub"
  std::string audience;  // "aud": the app the token was issued to
  int64_t expires = 0;   // "exp", unix seconds
};

// The public key (64 hex digits) of the signing key made from a 32-byte seed given in hex; empty
// when the seed is not 64 hex digits.
std::string ApplePublicKeyFromSeed(std::string_view seed_hex);

// "<header>.<claims>.<signature>", each base64url without padding; the signature covers the
// first two parts. Empty when the seed is not 64 hex digits.
std::string SignAppleIdentityToken(std::string_view seed_hex, std::string_view user_id,
                                   std::string_view audience, int64_t expires_unix);

// The identity of a token whose signature checks with `public_key_hex`, that was issued to
// `audience` and has not expired at `now_unix`; nullopt with the reason (never the token) else.
std::optional<AppleIdentity> VerifyAppleIdentityToken(std::string_view public_key_hex,
                                                      std::string_view token,
                                                      std::string_view audience, int64_t now_unix,
                                                      std::string* error = nullptr);

}  // namespace server::identity
