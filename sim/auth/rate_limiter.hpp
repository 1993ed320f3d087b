#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

namespace gscope::standin {

// A fixed-window request budget per caller key (the bearer token, or the peer address for
// calls without one). A limit of 0 turns throttling off.
class rate_limiter {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds window{10};

  explicit rate_limiter(unsigned limit) : limit_(limit) {}

  // Changing the budget starts every window afresh.
  void set_limit(unsigned limit);
  unsigned limit() const { return limit_; }

  // Counts one request. Returns how long the caller must wait (whole seconds, at least 1)
  // when its budget for the current window is spent.
  std::optional<std::chrono::seconds> take(const std::string& key, clock::time_point now);

 private:
  struct bucket {
    clock::time_point window_start;
    unsigned used = 0;
  };
  void forget_finished_windows(clock::time_point now);

  unsigned limit_;
  std::unordered_map<std::string, bucket> buckets_;
};

}  // namespace gscope::standin
