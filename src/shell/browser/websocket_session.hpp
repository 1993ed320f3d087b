// One page's bridge connection: reads its messages, queues what the host sends back.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "beast.hpp"

namespace gscope {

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

  websocket::stream<beast::tcp_stream> ws_;
  std::string label_;
  BrowserShell& shell_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool closing_ = false;
};

}  // namespace gscope
