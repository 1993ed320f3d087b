#include "feed_session.hpp"

#include <algorithm>
#include <chrono>

#include "push_wire.hpp"

namespace gscope::whip {
namespace {

using namespace std::chrono_literals;
namespace wire = localpush::wire;

constexpr auto request_timeout = 10s;
constexpr auto stop_poll = 50ms;

class FeedSession : public std::enable_shared_from_this<FeedSession> {
 public:
  FeedSession(tcp::socket socket, const FeedContext& context) : ws_(std::move(socket)), context_(context) {}

  net::awaitable<FeedEnd> run() {
    net::co_spawn(ws_.get_executor(), watch_stop(shared_from_this()), net::detached);
    FeedEnd end = FeedEnd::Refused;
    try {
      if (co_await open()) {
        end = FeedEnd::PageGone;
        end = co_await serve();
      }
    } catch (const boost::system::system_error& error) {
      // The page went away, sent more than a frame, or the stop closed the socket.
      if (error.code() == websocket::error::message_too_big) end = FeedEnd::BadFrame;
    }
    finished_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    if (end != FeedEnd::Refused && context_.stop.load()) end = FeedEnd::Stopped;
    co_return end;
  }

 private:
  net::awaitable<bool> open() {
    beast::tcp_stream& stream = beast::get_lowest_layer(ws_);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8 * 1024);
    stream.expires_after(request_timeout);
    beast::flat_buffer buffer;
    co_await http::async_read(stream, buffer, parser, net::use_awaitable);
    http::request<http::empty_body> request = parser.release();
    const auto origin = request[http::field::origin];
    if (!websocket::is_upgrade(request) || !origin_allowed(std::string_view(origin.data(), origin.size()))) {
      http::response<http::string_body> refusal{http::status::forbidden, request.version()};
      refusal.set(http::field::content_type, "text/plain; charset=utf-8");
      refusal.body() = "forbidden: not the application's page";
      refusal.keep_alive(false);
      refusal.prepare_payload();
      co_await http::async_write(stream, refusal, net::use_awaitable);
      co_return false;
    }
    stream.expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = 2s;
    // A page that stops answering pings counts as gone within a few seconds.
    timeouts.idle_timeout = 6s;
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    // Nothing larger than a frame with its type byte is read.
    ws_.read_message_max(std::min(context_.target.frame_bytes + 1, wire::max_message));
    co_await ws_.async_accept(request, net::use_awaitable);
    co_return true;
  }

  net::awaitable<FeedEnd> serve() {
    for (;;) {
      co_await ws_.async_read(buffer_, net::use_awaitable);
      const bool taken = !ws_.got_binary() || hand_on(buffer_.data());
      buffer_.consume(buffer_.size());
      if (context_.stop.load()) break;
      if (!taken) {
        co_await ws_.async_close({websocket::close_code::policy_error, "frame size"}, net::use_awaitable);
        co_return FeedEnd::BadFrame;
      }
    }
    if (ws_.is_open()) co_await ws_.async_close(websocket::close_code::normal, net::use_awaitable);
    co_return FeedEnd::Stopped;
  }

  // False for a frame of another size than announced.
  bool hand_on(net::const_buffer message) {
    if (message.size() == 0) return true;
    const auto* bytes = static_cast<const std::uint8_t*>(message.data());
    const std::size_t size = message.size() - 1;
    if (bytes[0] == wire::video_frame) {
      if (size != context_.target.frame_bytes) return false;
      context_.target.frame(bytes + 1, size);
    } else if (bytes[0] == wire::sound_block) {
      context_.target.sound(bytes + 1, size - size % 4);
    }
    return true;
  }

  static net::awaitable<void> watch_stop(std::shared_ptr<FeedSession> self) {
    net::steady_timer timer(self->ws_.get_executor());
    while (!self->finished_) {
      timer.expires_after(stop_poll);
      co_await timer.async_wait(net::use_awaitable);
      if (!self->finished_ && self->context_.stop.load()) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
        co_return;
      }
    }
  }

  bool origin_allowed(std::string_view origin) const {
    const auto& allowed = context_.allowed_origins;
    return !origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  const FeedContext& context_;
  bool finished_ = false;
};

}  // namespace

net::awaitable<FeedEnd> run_feed_session(tcp::socket socket, const FeedContext& context) {
  auto session = std::make_shared<FeedSession>(std::move(socket), context);
  co_return co_await session->run();
}

}  // namespace gscope::whip
