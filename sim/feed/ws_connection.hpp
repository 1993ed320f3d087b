#pragma once
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "feed/feed_hub.hpp"
#include "net/asio_compat.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

namespace websocket = beast::websocket;

// One WebSocket connection of the feeds. Pushes go through one bounded queue with at most one
// write in flight; a peer that lets the queue fill up is cut off rather than served stale
// prices late (its client reconnects and resubscribes). Frames from the peer are limited in
// size, the handshake in time, and an idle peer that no longer answers pings is dropped.
class ws_connection : public std::enable_shared_from_this<ws_connection>, public feed_listener {
 public:
  // Above the largest burst of one clock tick (every price of every match in view, about
  // forty matches at peak times at the highest speed), so only a peer that stops reading
  // reaches it.
  static constexpr std::size_t max_queued = 8192;
  static constexpr std::size_t max_frame_bytes = 64 * 1024;
  static constexpr std::chrono::seconds handshake_timeout{10};
  static constexpr std::chrono::seconds idle_timeout{60};

  explicit ws_connection(beast::tcp_stream stream);

  // Completes the opening handshake; false when it failed.
  asio::awaitable<bool> accept(const request& req);
  // Sends one text frame and closes (a refusal).
  asio::awaitable<void> refuse(std::string_view text);
  // Hands every text frame to on_text until the connection ends.
  asio::awaitable<void> read_until_closed(std::function<void(std::string_view)> on_text);

  void deliver(shared_text message) override;
  // Cuts the transport, as a network failure would: the peer sees the connection end
  // without a close frame and reconnects.
  void cut() override { abandon(); }

 private:
  asio::awaitable<void> drain(std::shared_ptr<ws_connection> keep_alive);
  void abandon();

  websocket::stream<beast::tcp_stream> ws_;
  std::deque<shared_text> queue_;
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace gscope::standin
