#pragma once
#include <chrono>

#include "matchday/matchday_options.hpp"
#include "matchday/utc_time.hpp"

namespace gscope::standin {

// The simulated clock: starts at the configured moment and runs `speed` times as fast as the
// real one. Every reading of the match day goes through it, so a run is repeatable from its
// seed, its start and how long it has run. Tests may move it on and change its speed; it
// never goes back, since what the feeds have already reported cannot be taken back.
class matchday_clock {
 public:
  explicit matchday_clock(const matchday_options& options);

  sim_seconds start() const { return start_; }
  double speed() const { return speed_; }
  sim_seconds now() const;

  // Jumps `seconds` (not negative) ahead of where the clock stands.
  void advance(sim_seconds seconds);
  // Runs on from the present reading at the new speed (0 stops the clock).
  void set_speed(double speed);

 private:
  double exact_now() const;

  sim_seconds start_;
  double speed_;
  double base_;  // the reading at origin_
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace gscope::standin
