/*
 * Parses header values of the form token; name=value; name="quoted" into a lower-cased token and
 * an ordered list of parameters, with quoted values unescaped. parse_header_value walks the text
 * once, semicolon by semicolon, calling read_quoted for quoted values; header_value::parameter
 * then looks a parameter up by name.
 */
#include "net/header_parameters.hpp"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

namespace gscope::standin {

namespace {

std::string trimmed_lower(std::string_view text) {
  std::string s(text);
  boost::algorithm::trim(s);
  boost::algorithm::to_lower(s);
  return s;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> read_quoted(std::string_view text, std::size_t& pos) {
  std::string out;
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    // A backslash takes the next byte literally. A backslash as the very last byte is kept, but
    // the string then has no closing quote and fails.
    if (c == '\\' && pos + 1 < text.size()) c = text[++pos];
    out += c;
  }
  // The text ended before the closing quote.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> header_value::parameter(std::string_view name) const {
  // A linear search where the first match wins when a name repeats. Stored names are lower-cased,
  // so `name` must be lower-case to match.
  for (const auto& [key, value] : parameters)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<header_value> parse_header_value(std::string_view text) {
  header_value parsed;
  auto semi = text.find(';');
  parsed.token = trimmed_lower(text.substr(0, semi));
  // Parameters start after the first semicolon; with no semicolon there are none.
  std::size_t pos = semi == std::string_view::npos ? text.size() : semi + 1;
  while (pos < text.size()) {
    auto eq = text.find('=', pos);
    auto next_semi = text.find(';', pos);
    // No "=" before the next semicolon, as with "x" in "form-data; x; name=a", so the word is
    // skipped.
    if (eq == std::string_view::npos || next_semi < eq) {
      // A bare word without "=" carries nothing we use; skip it.
      pos = next_semi == std::string_view::npos ? text.size() : next_semi + 1;
      continue;
    }
    std::string name = trimmed_lower(text.substr(pos, eq - pos));
    if (name.empty()) return std::nullopt;
    pos = eq + 1;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    std::string value;
    if (pos < text.size() && text[pos] == '"') {
      auto quoted = read_quoted(text, pos);
      if (!quoted) return std::nullopt;
      value = std::move(*quoted);
      // Anything between the closing quote and the next semicolon is dropped: name="a"b keeps "a".
      // pos may become npos, which is handled below.
      pos = text.find(';', pos);
    } else {
      auto end = text.find(';', pos);
      value = std::string(text.substr(pos, end - pos));
      boost::algorithm::trim(value);
      pos = end;
    }
    parsed.parameters.emplace_back(std::move(name), std::move(value));
    // npos means this was the last parameter.
    pos = pos == std::string_view::npos ? text.size() : pos + 1;
  }
  return parsed;
}

}  // namespace gscope::standin
