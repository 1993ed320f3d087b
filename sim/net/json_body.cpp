/*
 * Reads request bodies as JSON objects, takes text members from them, and counts UTF-8 characters
 * for length limits.
 */
#include "net/json_body.hpp"

#include <algorithm>

namespace gscope::standin {

std::optional<json> json_object_body(const request& req) {
  // The non-throwing parse returns a discarded value for bad input, and that is not an object.
  json body = json::parse(req.body(), nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::optional<std::string> text_member(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> trimmed_text_member(const json& object, std::string_view key) {
  auto text = text_member(object, key);
  if (!text) return std::nullopt;
  constexpr std::string_view blanks = " \t\r\n\f\v";
  auto first = text->find_first_not_of(blanks);
  if (first == std::string::npos) return std::nullopt;
  auto last = text->find_last_not_of(blanks);
  // For "  ab \n", first is 2 and last is 3, so substr(2, 2) gives "ab".
  return text->substr(first, last - first + 1);
}

std::size_t character_count(std::string_view utf8) {
  // Every character has exactly one byte that is not a continuation byte (10xxxxxx).
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // For example, "é" is stored as C3 A9. Only C3 is not a continuation byte, so it counts as one
    // character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace gscope::standin
