/*
 * Keeps simulated time as a base reading plus the real steady-clock time elapsed since origin_,
 * multiplied by the speed. advance only moves the base forward, while set_speed first folds the
 * time elapsed at the old speed into the base and then restarts from the present moment, so
 * readings never jump back.
 */
#include "matchday/matchday_clock.hpp"

#include <cmath>
#include <stdexcept>

namespace gscope::standin {

namespace {

sim_seconds start_of(const matchday_options& options) {
  if (options.start_time.empty()) {
    auto now = std::chrono::system_clock::now();
    sim_seconds seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // Without a configured start, the current wall-clock time is rounded down to a multiple of
    // minute_seconds.
    return seconds - seconds % minute_seconds;
  }
  auto parsed = parse_utc_text(options.start_time);
  if (!parsed) throw std::invalid_argument("unreadable start time: " + options.start_time);
  return *parsed;
}

}  // namespace

matchday_clock::matchday_clock(const matchday_options& options)
    : start_(start_of(options)),
      speed_(options.speed),
      base_(static_cast<double>(start_)),
      origin_(std::chrono::steady_clock::now()) {}

double matchday_clock::exact_now() const {
  std::chrono::duration<double> real = std::chrono::steady_clock::now() - origin_;
  return base_ + real.count() * speed_;
}

sim_seconds matchday_clock::now() const {
  // The reading is rounded down with floor, so a fractional reading falls to the second it lies
  // in.
  return static_cast<sim_seconds>(std::floor(exact_now()));
}

void matchday_clock::advance(sim_seconds seconds) {
  if (seconds < 0) throw std::invalid_argument("the match-day clock cannot go back");
  base_ += static_cast<double>(seconds);
}

void matchday_clock::set_speed(double speed) {
  // The negated test also rejects NaN, which fails any comparison.
  if (!(speed >= 0))
    throw std::invalid_argument("the match-day clock's speed must not be negative");
  // The reading must be taken with the old origin and speed before either is replaced. Otherwise
  // the time elapsed at the old speed would be lost or counted at the new speed.
  base_ = exact_now();
  origin_ = std::chrono::steady_clock::now();
  speed_ = speed;
}

}  // namespace gscope::standin
