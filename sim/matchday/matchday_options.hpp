#pragma once
#include <string>

namespace gscope::standin {

// How the simulated match day runs.
struct matchday_options {
  std::string start_time;  // UTC text of the simulated start; empty: now, to the minute
  double speed = 1.0;      // simulated seconds per real second; 0 stops the clock
};

}  // namespace gscope::standin
