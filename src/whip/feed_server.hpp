// The loopback WebSocket of one WHIP push, bound before the push answers its start (so the
// port can be returned) and served on a thread of its own: it waits for the application's
// page, serves exactly one connection and says how the feed ended, so the push can end too.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed_session.hpp"

namespace gscope::whip {

class FeedServer {
 public:
  // Binds 127.0.0.1 on a free port. Throws CommandError with the studio's text.
  FeedServer(std::vector<std::string> allowed_origins, std::shared_ptr<const std::atomic<bool>> stop);

  unsigned short port() const { return port_; }

  // Serves the page until its connection ends or the stop flag is seen; a page that has not
  // connected within `connect_wait` counts as gone.
  FeedEnd run(const FeedTarget& target, std::chrono::milliseconds connect_wait);

 private:
  std::optional<tcp::socket> accept_next(std::chrono::steady_clock::time_point deadline);

  net::io_context io_;
  tcp::acceptor acceptor_;
  std::vector<std::string> allowed_origins_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  unsigned short port_ = 0;
};

}  // namespace gscope::whip
