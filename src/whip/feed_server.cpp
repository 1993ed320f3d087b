#include "feed_server.hpp"

#include <thread>

#include "command.hpp"

namespace gscope::whip {
namespace {

constexpr auto accept_poll = std::chrono::milliseconds(50);

}  // namespace

FeedServer::FeedServer(std::vector<std::string> allowed_origins, std::shared_ptr<const std::atomic<bool>> stop)
    : acceptor_(io_), allowed_origins_(std::move(allowed_origins)), stop_(std::move(stop)) {
  beast::error_code error;
  const tcp::endpoint loopback(net::ip::make_address_v4("127.0.0.1"), 0);
  acceptor_.open(loopback.protocol(), error);
  if (!error) acceptor_.bind(loopback, error);
  if (!error) acceptor_.listen(net::socket_base::max_listen_connections, error);
  if (error) throw CommandError("本地 WS 绑定失败：" + error.message());
  port_ = acceptor_.local_endpoint().port();
  acceptor_.non_blocking(true, error);
  if (error) throw CommandError(error.message());
}

std::optional<tcp::socket> FeedServer::accept_next(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    tcp::socket socket(io_);
    beast::error_code error;
    acceptor_.accept(socket, error);
    if (!error) {
      socket.non_blocking(false, error);
      socket.set_option(net::socket_base::receive_buffer_size(4 << 20), error);
      return socket;
    }
    if (error == net::error::would_block || error == net::error::try_again) {
      std::this_thread::sleep_for(accept_poll);
      if (stop_->load() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    } else if (error != net::error::interrupted) {
      return std::nullopt;
    }
  }
}

FeedEnd FeedServer::run(const FeedTarget& target, std::chrono::milliseconds connect_wait) {
  FeedContext context{allowed_origins_, *stop_, target};
  const auto deadline = std::chrono::steady_clock::now() + connect_wait;
  FeedEnd end = FeedEnd::PageGone;
  while (std::optional<tcp::socket> socket = accept_next(deadline)) {
    end = FeedEnd::PageGone;
    io_.restart();
    net::co_spawn(io_, run_feed_session(std::move(*socket), context),
                  [&end](std::exception_ptr failure, FeedEnd result) {
                    if (!failure) end = result;
                  });
    io_.run();
    if (end != FeedEnd::Refused) break;
  }
  beast::error_code ignored;
  acceptor_.close(ignored);
  if (stop_->load()) return FeedEnd::Stopped;
  return end == FeedEnd::Refused ? FeedEnd::PageGone : end;
}

}  // namespace gscope::whip
