#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/reply.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

// The request body as a JSON object; nothing when it is not one.
std::optional<json> json_object_body(const request& req);

// A text member of a JSON object; nothing when absent or not text.
std::optional<std::string> text_member(const json& object, std::string_view key);

// The same with white space trimmed at both ends; nothing also when only white space is left.
std::optional<std::string> trimmed_text_member(const json& object, std::string_view key);

// The number of characters of UTF-8 text (the JSON reader has already refused invalid UTF-8),
// for the limits that forms state in characters.
std::size_t character_count(std::string_view utf8);

}  // namespace gscope::standin
