// Standard Base64 (RFC 4648 alphabet, "=" padding), as the bridge carries binary data.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace gscope {

std::string base64_encode(std::string_view bytes);

struct Base64Error {
  std::string description;
};

// Strict: canonical padding is required and the unused bits of the last symbol must be zero,
// so that every accepted text has exactly one decoding.
std::variant<std::string, Base64Error> base64_decode(std::string_view text);

}  // namespace gscope
