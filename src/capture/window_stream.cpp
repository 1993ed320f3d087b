/*
 * Runs `step_` on its own thread at a fixed pace, until a stop is requested or a step reports the
 * window gone.
 */
#include "window_stream.hpp"

namespace gscope::capture {

WindowStream::WindowStream(Step step, std::chrono::nanoseconds interval, StopSink on_stop)
    : step_(std::move(step)),
      interval_(interval),
      on_stop_(std::move(on_stop)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void WindowStream::run(std::stop_token stop) {
  auto next = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    lock.unlock();
    std::optional<std::string> gone = step_();
    lock.lock();
    if (gone) {
      on_stop_(*gone);
      return;
    }
    // With a 66 ms interval and a 100 ms step, `next` becomes now and the next step starts at
    // once.
    next = std::max(next + interval_, std::chrono::steady_clock::now());
    // The predicate is never true, so only the deadline or a stop request ends the wait.
    wake_.wait_until(lock, stop, next, [] { return false; });
  }
}

}  // namespace gscope::capture
