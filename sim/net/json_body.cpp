#include "net/json_body.hpp"

namespace gscope::standin {

std::optional<json> json_object_body(const request& req) {
  json body = json::parse(req.body(), nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::optional<std::string> text_member(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace gscope::standin
