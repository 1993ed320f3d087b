#pragma once
#include <chrono>

#include "matchday/matchday_options.hpp"
#include "matchday/utc_time.hpp"

namespace gscope::standin {

// The simulated clock: starts at the configured moment and runs `speed` times as fast as the
// real one. Every reading of the match day goes through it, so a run is repeatable from its
// seed, its start and how long it has run.
class matchday_clock {
 public:
  explicit matchday_clock(const matchday_options& options);

  sim_seconds start() const { return start_; }
  double speed() const { return speed_; }
  sim_seconds now() const;

 private:
  sim_seconds start_;
  double speed_;
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace gscope::standin
