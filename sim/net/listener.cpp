#include "net/listener.hpp"

#include <iostream>

#include "net/http_session.hpp"

namespace gscope::standin {

namespace {

// Completion of a detached coroutine: nothing to do unless it ended by an exception.
auto log_exit(const char* what) {
  return [what](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      std::cerr << "goalscope-standin: " << what << ": " << ex.what() << std::endl;
    }
  };
}

}  // namespace

listener::listener(asio::io_context& ioc, unsigned short port)
    : acceptor_(ioc, tcp::endpoint(asio::ip::address_v4::loopback(), port)) {}

unsigned short listener::port() const { return acceptor_.local_endpoint().port(); }

void listener::start(shared_state& state) {
  asio::co_spawn(acceptor_.get_executor(), accept_loop(state), log_exit("listener stopped"));
}

asio::awaitable<void> listener::accept_loop(shared_state& state) {
  for (;;) {
    beast::error_code ec;
    tcp::socket socket =
        co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec) {
      // Out of descriptors and the like: pause instead of spinning on the same failure.
      asio::steady_timer pause(acceptor_.get_executor(), std::chrono::milliseconds(100));
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      continue;
    }
    asio::co_spawn(acceptor_.get_executor(), run_http_session(std::move(socket), state),
                   log_exit("session ended"));
  }
}

}  // namespace gscope::standin
