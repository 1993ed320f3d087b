// The thread that keeps a capture going: it runs one step at a fixed pace (a picture for the
// window capture, a look at the window for the audio source) until it is stopped or the
// window goes away, which it reports once. A late step is not made up: the pace only slows.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace gscope::capture {

class WindowStream {
 public:
  // Returns the reason when the window is gone; the stream then ends.
  using Step = std::function<std::optional<std::string>()>;
  using StopSink = std::function<void(const std::string& description)>;

  // Starts the thread; throws std::system_error when it cannot.
  WindowStream(Step step, std::chrono::nanoseconds interval, StopSink on_stop);
  // Stops and joins: no step runs after this returns.
  ~WindowStream() = default;
  WindowStream(const WindowStream&) = delete;
  WindowStream& operator=(const WindowStream&) = delete;

 private:
  void run(std::stop_token stop);

  Step step_;
  std::chrono::nanoseconds interval_;
  StopSink on_stop_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace gscope::capture
