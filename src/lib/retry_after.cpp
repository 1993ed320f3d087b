/*
 * Turns a Retry-After value into whole seconds through three filters: printable text, trimmed
 * digits with one optional leading "+", and a std::from_chars conversion that must consume every
 * digit.
 */
#include "retry_after.hpp"

#include <algorithm>
#include <charconv>

namespace gscope {
namespace {

// What a header value may carry to be read as text at all: printable ASCII, space and tab.
bool is_header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b < 0x7F);
  });
}

std::string_view trim_blanks(std::string_view value) {
  constexpr std::string_view blanks = " \t";
  auto first = value.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // The last non-blank always exists once a first one did; for " 7\t" first and last are both 1,
  // giving "7".
  return value.substr(first, value.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::uint64_t> parse_retry_after(std::string_view value) {
  if (!is_header_text(value)) return std::nullopt;
  std::string_view number = trim_blanks(value);
  if (number.starts_with('+')) number.remove_prefix(1);
  if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t seconds = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // A run of digits past 2^64−1, such as twenty nines, makes from_chars report
  // result_out_of_range, and the value counts as absent.
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return seconds;
}

}  // namespace gscope
