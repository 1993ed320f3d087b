/*
 * Builds the random texts the server hands out as bearer tokens, public identifiers and typed
 * codes, and the hex digest kept in place of a token, all on libsodium's random source and its
 * BLAKE2b hash.
 */
#include "auth/token_text.hpp"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gscope::standin {

std::string random_token() {
  std::array<unsigned char, 32> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The encoded length includes the terminating NUL, so 32 bytes give 43 characters plus one;
  // returning data() copies up to that NUL.
  std::vector<char> text(sodium_base64_ENCODED_LEN(bytes.size(), variant));
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
  return text.data();
}

std::string random_hex(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  randombytes_buf(bytes.data(), bytes.size());
  // Two hex characters per byte plus one for the NUL that sodium_bin2hex writes: 16 bytes need 33
  // chars.
  std::vector<char> text(count * 2 + 1);
  sodium_bin2hex(text.data(), text.size(), bytes.data(), bytes.size());
  return text.data();
}

std::string random_characters(std::string_view alphabet, std::size_t count) {
  std::string text;
  text.reserve(count);
  // randombytes_uniform avoids the bias of taking a random byte modulo the alphabet size.
  for (std::size_t i = 0; i < count; ++i)
    text += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
  return text;
}

std::string token_digest(std::string_view token) {
  std::array<unsigned char, crypto_generichash_BYTES> digest;
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  std::array<char, crypto_generichash_BYTES * 2 + 1> hex;
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return hex.data();
}

}  // namespace gscope::standin
