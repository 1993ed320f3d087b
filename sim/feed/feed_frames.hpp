#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gscope::standin {

// A client frame of the global feed: {"op": "sub" | "unsub", "ids": [match ids]}.
struct feed_request {
  bool subscribe = true;
  std::vector<std::string> ids;  // as texts; numbers are accepted and turned into text
};

// Nothing for a frame that is not such an object. Ids that are neither texts nor whole
// numbers are skipped, and at most `max_ids` are read.
std::optional<feed_request> read_feed_request(std::string_view text, std::size_t max_ids);

}  // namespace gscope::standin
