/*
 * Turns a client's global-feed text frame into a subscribe or unsubscribe request with a capped
 * list of match ids.
 */
#include "feed/feed_frames.hpp"

#include <nlohmann/json.hpp>

namespace gscope::standin {

std::optional<feed_request> read_feed_request(std::string_view text, std::size_t max_ids) {
  auto frame = nlohmann::json::parse(text, nullptr, false);
  if (!frame.is_object()) return std::nullopt;
  auto op = frame.find("op");
  auto ids = frame.find("ids");
  if (op == frame.end() || !op->is_string() || ids == frame.end() || !ids->is_array())
    return std::nullopt;
  feed_request request;
  if (*op == "sub")
    request.subscribe = true;
  else if (*op == "unsub")
    request.subscribe = false;
  else
    return std::nullopt;
  // Ids past max_ids are dropped without notice; a whole number such as 42 becomes "42", while
  // fractions, booleans and objects are skipped.
  for (const auto& id : *ids) {
    if (request.ids.size() == max_ids) break;
    if (id.is_string())
      request.ids.push_back(id.get<std::string>());
    else if (id.is_number_integer())
      request.ids.push_back(std::to_string(id.get<long long>()));
  }
  return request;
}

}  // namespace gscope::standin
