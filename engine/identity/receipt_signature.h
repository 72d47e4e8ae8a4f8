// The purchase receipt the stand-in store signs and the stand-in server checks.
#pragma once

#include <string>
#include <string_view>

namespace engine::identity {

// Hex HMAC-SHA256 of "<transaction>|<product>" under the shared key; empty when libsodium
// cannot start.
std::string SignReceipt(std::string_view key, std::string_view transaction_id,
                        std::string_view product_id);

}  // namespace engine::identity
