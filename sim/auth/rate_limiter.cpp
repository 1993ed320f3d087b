#include "auth/rate_limiter.hpp"

namespace gscope::standin {

namespace {
// Beyond this many callers, buckets whose window has ended are dropped so that a stream of
// made-up tokens cannot grow the table without bound.
constexpr std::size_t bucket_sweep_size = 4096;
}  // namespace

void rate_limiter::set_limit(unsigned limit) {
  limit_ = limit;
  buckets_.clear();
}

std::optional<std::chrono::seconds> rate_limiter::take(const std::string& key,
                                                       clock::time_point now) {
  if (limit_ == 0) return std::nullopt;
  if (buckets_.size() >= bucket_sweep_size) forget_finished_windows(now);
  bucket& b = buckets_[key];
  if (b.used == 0 || now - b.window_start >= window) b = bucket{now, 0};
  if (b.used < limit_) {
    ++b.used;
    return std::nullopt;
  }
  auto left = b.window_start + window - now;
  auto whole = std::chrono::ceil<std::chrono::seconds>(left);
  return std::max(whole, std::chrono::seconds(1));
}

void rate_limiter::forget_finished_windows(clock::time_point now) {
  std::erase_if(buckets_,
                [&](const auto& entry) { return now - entry.second.window_start >= window; });
}

}  // namespace gscope::standin
