#include "websocket_session.hpp"

#include "bridge_message.hpp"
#include "browser_shell.hpp"

namespace gscope {
namespace {

// A page that stops reading must not make the host hold events without bound, neither in
// number nor in bytes (a capture frame is megabytes).
constexpr std::size_t max_queued_messages = 4096;
constexpr std::size_t max_queued_bytes = 32 * 1024 * 1024;
// A page over the byte limit whose pending write has not ended for this long has stopped
// reading.
constexpr auto stall_limit = std::chrono::seconds(10);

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
  ws_.read_message_max(bridge_frame_limit);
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
    close_stalled();
    return;
  }
  queued_bytes_ += text->size();
  queue_.push_back(std::move(text));
  // Only behind a write in flight: a lone large reply is simply written.
  if (queued_bytes_ > max_queued_bytes && queue_.size() > 1) {
    if (std::chrono::steady_clock::now() - write_started_ > stall_limit) {
      close_stalled();
      return;
    }
    drop_stale_frames();
  }
  if (queue_.size() == 1) write_next();
}

void WebSocketSession::drop_stale_frames() {
  // The front is being written and stays.
  for (auto it = std::next(queue_.begin()); it != queue_.end() && queued_bytes_ > max_queued_bytes;) {
    if (is_frame_event_text(**it)) {
      queued_bytes_ -= (*it)->size();
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
}

void WebSocketSession::close_stalled() {
  closing_ = true;
  queue_.clear();
  queued_bytes_ = 0;
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().close(ignored);
}

void WebSocketSession::write_next() {
  // The handler keeps the text alive: a session closed meanwhile clears its queue.
  auto text = queue_.front();
  write_started_ = std::chrono::steady_clock::now();
  ws_.text(true);
  ws_.async_write(net::buffer(*text), [self = shared_from_this(), text](beast::error_code error, std::size_t) {
    if (error || self->closing_) {
      self->queue_.clear();
      self->queued_bytes_ = 0;
      return;
    }
    self->queued_bytes_ -= text->size();
    self->queue_.pop_front();
    if (!self->queue_.empty()) self->write_next();
  });
}

}  // namespace gscope
