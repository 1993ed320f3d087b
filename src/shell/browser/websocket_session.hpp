// One page's bridge connection: reads its messages, queues what the host sends back.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "beast.hpp"
#include "bridge_message.hpp"

namespace gscope {

// Past the bridge's message limit a message is answered with an error and the connection
// stays; past this one the frame is refused unread and the connection closes with 1009.
inline constexpr std::size_t bridge_frame_limit = 2 * max_bridge_message_bytes;

class BrowserShell;

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(beast::tcp_stream stream, std::string label, BrowserShell& shell);

  // Completes the handshake on `upgrade`, then reads messages until the page goes away.
  net::awaitable<void> run(http::request<http::string_body> upgrade);

  // Queues one text for the page. Event thread only.
  void send(std::shared_ptr<const std::string> text);

  const std::string& label() const { return label_; }

 private:
  void write_next();
  void handle(std::string text);
  // A page that falls behind loses its oldest frame events first (a later frame replaces
  // them anyway); replies and other events are never dropped.
  void drop_stale_frames();
  void close_stalled();

  websocket::stream<beast::tcp_stream> ws_;
  std::string label_;
  BrowserShell& shell_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::size_t queued_bytes_ = 0;
  std::chrono::steady_clock::time_point write_started_;
  bool closing_ = false;
};

}  // namespace gscope
