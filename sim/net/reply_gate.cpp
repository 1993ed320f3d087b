/*
 * Holds replies behind per-caller timers: wait() parks each caller on a timer of its own, tracked
 * only weakly in waiting_, and release() cancels the live timers so every parked coroutine
 * resumes.
 */
#include "net/reply_gate.hpp"

#include <algorithm>

namespace gscope::standin {

void reply_gate::release() {
  holding_ = false;
  for (auto& held : waiting_)
    if (auto timer = held.lock()) timer->cancel();
  waiting_.clear();
}

std::size_t reply_gate::waiting() const {
  return static_cast<std::size_t>(std::count_if(waiting_.begin(), waiting_.end(),
                                                [](const auto& held) { return !held.expired(); }));
}

asio::awaitable<void> reply_gate::wait() {
  if (!holding_) co_return;
  auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor);
  timer->expires_after(max_hold);
  std::erase_if(waiting_, [](const auto& held) { return held.expired(); });
  waiting_.push_back(timer);
  beast::error_code ec;
  // The error is ignored on purpose: a cancel from release() and the max_hold expiry both simply
  // resume the caller.
  co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

}  // namespace gscope::standin
