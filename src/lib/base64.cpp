/*
 * Encodes bytes as Base64 text and decodes such text back, refusing any text that is not in its
 * one canonical form. Encoding packs each run of up to three bytes into a 24-bit group and writes
 * four symbols, using padding for the symbols past the input. Decoding first strips trailing
 * padding and checks every remaining byte against a lookup table built at compile time. It then
 * checks the symbol count and padding length. Finally it shifts six bits per symbol into an
 * accumulator and emits a byte whenever eight are available.
 */
#include "base64.hpp"

#include <array>
#include <cstdint>

namespace gscope {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char pad = '=';
constexpr std::uint8_t not_a_symbol = 0xFF;

constexpr std::array<std::uint8_t, 256> decoding_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(not_a_symbol);
  // Each alphabet symbol maps to its index 0 to 63; every other byte value keeps not_a_symbol,
  // including the padding character.
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}

constexpr auto symbol_value = decoding_table();

Base64Error invalid_symbol(std::size_t offset, unsigned char byte) {
  return {"Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + "."};
}

// The first byte that is neither a symbol nor trailing padding, if any.
std::variant<std::size_t, Base64Error> count_symbols(std::string_view text) {
  std::size_t symbols = text.size();
  while (symbols > 0 && text[symbols - 1] == pad) --symbols;
  for (std::size_t i = 0; i < symbols; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (symbol_value[byte] == not_a_symbol) return invalid_symbol(i, byte);
  }
  return symbols;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Four symbols per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // With n input bytes, symbols 0 to n carry data and the rest are padding: "A" gives group
      // 0x410000, so "QQ==".
      out.push_back(k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3F] : pad);
    }
  }
  return out;
}

std::variant<std::string, Base64Error> base64_decode(std::string_view text) {
  auto counted = count_symbols(text);
  if (auto* error = std::get_if<Base64Error>(&counted)) return *error;
  std::size_t symbols = std::get<std::size_t>(counted);
  // One leftover symbol holds 6 bits, too few for a byte, so no padding can make it valid.
  if (symbols % 4 == 1) return Base64Error{"Encoded text cannot have a 6-bit remainder."};
  // The padding must bring the length to a multiple of four: 6 symbols need exactly two "=", and 8
  // need none, so "QQ===" and "QQ=" are both refused.
  if (text.size() % 4 != 0 || text.size() - symbols != (4 - symbols % 4) % 4) {
    return Base64Error{"Invalid padding"};
  }

  std::string out;
  out.reserve(symbols / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < symbols; ++i) {
    // Only the low bit_count + 8 bits are ever read, so high bits pushed out of the 32-bit
    // accumulator do not matter.
    bits = (bits << 6) | symbol_value[static_cast<unsigned char>(text[i])];
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // Leftover bits of the last symbol must be zero, or two texts would decode alike.
  if (bit_count > 0 && (bits & ((1u << bit_count) - 1)) != 0) {
    // "QR==" is refused here: Q and R give 12 bits, 8 become the byte "A", and the 4 left over are
    // 1, not 0.
    auto last = static_cast<unsigned char>(text[symbols - 1]);
    return Base64Error{"Invalid last symbol " + std::to_string(last) + ", offset " + std::to_string(symbols - 1) + "."};
  }
  return out;
}

}  // namespace gscope
