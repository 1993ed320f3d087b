#include "matchday/matchday_clock.hpp"

#include <cmath>
#include <stdexcept>

namespace gscope::standin {

namespace {

sim_seconds start_of(const matchday_options& options) {
  if (options.start_time.empty()) {
    auto now = std::chrono::system_clock::now();
    sim_seconds seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return seconds - seconds % minute_seconds;
  }
  auto parsed = parse_utc_text(options.start_time);
  if (!parsed) throw std::invalid_argument("unreadable start time: " + options.start_time);
  return *parsed;
}

}  // namespace

matchday_clock::matchday_clock(const matchday_options& options)
    : start_(start_of(options)), speed_(options.speed), origin_(std::chrono::steady_clock::now()) {}

sim_seconds matchday_clock::now() const {
  std::chrono::duration<double> real = std::chrono::steady_clock::now() - origin_;
  return start_ + static_cast<sim_seconds>(std::floor(real.count() * speed_));
}

}  // namespace gscope::standin
