#include "feed/ws_connection.hpp"

namespace gscope::standin {

ws_connection::ws_connection(beast::tcp_stream stream) : ws_(std::move(stream)) {
  // The websocket stream keeps its own timers; the HTTP read deadline must not cut it.
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = handshake_timeout;
  limits.idle_timeout = idle_timeout;
  limits.keep_alive_pings = true;  // clients send no keep-alive of their own
  ws_.set_option(limits);
  ws_.read_message_max(max_frame_bytes);
  ws_.text(true);
}

asio::awaitable<bool> ws_connection::accept(const request& req) {
  beast::error_code ec;
  co_await ws_.async_accept(req, asio::redirect_error(asio::use_awaitable, ec));
  closed_ = static_cast<bool>(ec);
  co_return !ec;
}

asio::awaitable<void> ws_connection::refuse(std::string_view text) {
  closed_ = true;
  beast::error_code ec;
  co_await ws_.async_write(asio::buffer(text.data(), text.size()),
                           asio::redirect_error(asio::use_awaitable, ec));
  if (!ec)
    co_await ws_.async_close(websocket::close_code::policy_error,
                             asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> ws_connection::read_until_closed(
    std::function<void(std::string_view)> on_text) {
  beast::flat_buffer buffer;
  for (;;) {
    beast::error_code ec;
    co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;  // closed by the peer, idle, oversize (closed with 1009) or cut off
    if (ws_.got_text()) {
      auto data = buffer.cdata();
      on_text(std::string_view(static_cast<const char*>(data.data()), data.size()));
    }
    buffer.consume(buffer.size());
  }
  closed_ = true;
  queue_.clear();
}

void ws_connection::deliver(shared_text message) {
  if (closed_) return;
  if (queue_.size() >= max_queued) {
    abandon();
    return;
  }
  queue_.push_back(std::move(message));
  if (writing_) return;
  writing_ = true;
  asio::co_spawn(ws_.get_executor(), drain(shared_from_this()), asio::detached);
}

// The shared pointer keeps the connection alive while a write is in flight.
asio::awaitable<void> ws_connection::drain(std::shared_ptr<ws_connection>) {
  while (!queue_.empty() && !closed_) {
    shared_text message = queue_.front();
    beast::error_code ec;
    co_await ws_.async_write(asio::buffer(*message), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      abandon();
      break;
    }
    if (!queue_.empty()) queue_.pop_front();
  }
  writing_ = false;
}

// Cutting the transport ends the pending read, and with it the session.
void ws_connection::abandon() {
  closed_ = true;
  queue_.clear();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(ws_).close();
}

}  // namespace gscope::standin
