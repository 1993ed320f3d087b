#pragma once
#include "net/asio_compat.hpp"

namespace gscope::standin {

struct shared_state;

// Owns the listening socket on 127.0.0.1. The port is bound at construction (so it can be
// announced before serving); start() accepts connections, one session coroutine each.
class listener {
 public:
  listener(asio::io_context& ioc, unsigned short port);

  unsigned short port() const;
  void start(shared_state& state);

 private:
  asio::awaitable<void> accept_loop(shared_state& state);

  tcp::acceptor acceptor_;
};

}  // namespace gscope::standin
