#include "feed/live_service.hpp"

#include <chrono>
#include <iostream>

#include "feed/feed_upgrades.hpp"
#include "net/shared_state.hpp"

namespace gscope::standin {

namespace {

constexpr auto tick_period = std::chrono::milliseconds(250);

asio::awaitable<void> run_clock(shared_state& state) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    timer.expires_after(tick_period);
    co_await timer.async_wait(asio::use_awaitable);
    for (const auto& update : state.matchday_live.advance(state.matchday_time.now()))
      state.feed.publish(update);
  }
}

}  // namespace

void start_live_service(asio::io_context& ioc, shared_state& state) {
  install_feed_upgrades(state);
  // The matches already in view are read now, before any client can change them through the
  // test controls: a change made before the first tick would otherwise be read as how things
  // always were, and never pushed.
  state.matchday_live.advance(state.matchday_time.now());
  asio::co_spawn(ioc, run_clock(state), [](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      std::cerr << "goalscope-standin: match clock stopped: " << ex.what() << std::endl;
    }
  });
}

}  // namespace gscope::standin
