/*
 * Splits a request target into its path and its percent-decoded query pairs. parse_target runs
 * each name and value through percent_decode and rejects the whole target if either has a bad
 * escape. param then returns the first matching name from the parsed list.
 */
#include "net/request_target.hpp"

namespace gscope::standin {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> request_target::param(std::string_view name) const {
  for (const auto& [key, value] : query)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the '%': for "a%4" (size 3) at i = 1, i + 2 = 3 is not
    // below 3, so it is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = hex_value(text[i + 1]);
    int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two hex digits give one byte, so "%4F" becomes 4 * 16 + 15 = 79.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<request_target> parse_target(std::string_view target) {
  request_target parsed;
  auto question = target.find('?');
  parsed.path = std::string(target.substr(0, question));
  if (question == std::string_view::npos) return parsed;
  std::string_view rest = target.substr(question + 1);
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // Empty pairs, such as the one in "a=1&&b=2" or after a trailing '&', are skipped rather than
    // stored.
    if (pair.empty()) continue;
    auto eq = pair.find('=');
    auto name = percent_decode(pair.substr(0, eq));
    // A name with no '=' gets an empty value, so "?flag" yields ("flag", "").
    auto value =
        percent_decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    parsed.query.emplace_back(std::move(*name), std::move(*value));
  }
  return parsed;
}

}  // namespace gscope::standin
