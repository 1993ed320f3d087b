// The page's one connection to a WHIP push: the opening handshake with the same Origin rule as
// the local push (any web page can open a loopback WebSocket, so the Origin is the check that
// the peer is the application's page), then the local push's messages: type 0 frames of
// exactly the announced size, type 1 sound, anything else ignored.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "beast.hpp"

namespace gscope::whip {

namespace net = localpush::net;
namespace beast = localpush::beast;
namespace http = localpush::http;
namespace websocket = localpush::websocket;
using tcp = localpush::tcp;

struct FeedTarget {
  std::size_t frame_bytes;  // width × height × 4
  std::function<void(const std::uint8_t*, std::size_t)> frame;
  std::function<void(const std::uint8_t*, std::size_t)> sound;
};

struct FeedContext {
  const std::vector<std::string>& allowed_origins;
  const std::atomic<bool>& stop;
  const FeedTarget& target;
};

enum class FeedEnd {
  Refused,   // not the page: the push keeps waiting for it
  PageGone,  // the page closed its socket or stopped answering
  BadFrame,  // a frame of another size than announced
  Stopped,   // the push was stopped
};

net::awaitable<FeedEnd> run_feed_session(tcp::socket socket, const FeedContext& context);

}  // namespace gscope::whip
