#pragma once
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

}  // namespace gscope::standin
