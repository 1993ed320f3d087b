#include "websocket_session.hpp"

#include "bridge_message.hpp"
#include "browser_shell.hpp"

namespace gscope {
namespace {

// Past the soft limit a message is answered with an error and the connection stays; past
// the hard one the frame is refused unread and the connection closes with 1009.
constexpr std::size_t hard_message_limit = 2 * max_bridge_message_bytes;
// A page that stops reading must not make the host hold events without bound.
constexpr std::size_t max_queued_messages = 4096;

}  // namespace

WebSocketSession::WebSocketSession(beast::tcp_stream stream, std::string label, BrowserShell& shell)
    : ws_(std::move(stream)), label_(std::move(label)), shell_(shell) {}

net::awaitable<void> WebSocketSession::run(http::request<http::string_body> upgrade) {
  auto self = shared_from_this();
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeout.idle_timeout = std::chrono::seconds(60);
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.read_message_max(hard_message_limit);
  co_await ws_.async_accept(upgrade, net::use_awaitable);
  shell_.attach(self);
  try {
    beast::flat_buffer buffer;
    for (;;) {
      co_await ws_.async_read(buffer, net::use_awaitable);
      handle(beast::buffers_to_string(buffer.data()));
      buffer.consume(buffer.size());
    }
  } catch (const beast::system_error&) {
    // The page closed, reloaded, went silent or sent a frame over the hard limit.
  }
  shell_.detach(self);
}

void WebSocketSession::handle(std::string text) {
  std::weak_ptr<WebSocketSession> weak = shared_from_this();
  shell_.router().handle(text, label_, [weak, &shell = shell_](std::string reply) {
    shell.post([weak, reply = std::make_shared<const std::string>(std::move(reply))] {
      if (auto session = weak.lock()) session->send(reply);
    });
  });
}

void WebSocketSession::send(std::shared_ptr<const std::string> text) {
  if (closing_) return;
  if (queue_.size() >= max_queued_messages) {
    closing_ = true;
    beast::get_lowest_layer(ws_).socket().close();
    return;
  }
  queue_.push_back(std::move(text));
  if (queue_.size() == 1) write_next();
}

void WebSocketSession::write_next() {
  ws_.text(true);
  ws_.async_write(net::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) {
      self->queue_.clear();
      return;
    }
    self->queue_.pop_front();
    if (!self->queue_.empty()) self->write_next();
  });
}

}  // namespace gscope
