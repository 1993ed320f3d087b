#pragma once
#include <string>
#include <string_view>

namespace gscope::standin {

// A fresh bearer secret: 32 random bytes in URL-safe Base64 without padding.
std::string random_token();

// Random lower-case hex of the given byte count, for public identifiers (avatar files).
std::string random_hex(std::size_t bytes);

// count characters drawn uniformly from alphabet (at most 256 characters), for codes that
// people read and type: e-mail codes, activation and invitation codes.
std::string random_characters(std::string_view alphabet, std::size_t count);

// What the database keeps instead of a token: its BLAKE2b-256 digest in hex, so a copy of
// the database file hands out no usable session.
std::string token_digest(std::string_view token);

}  // namespace gscope::standin
