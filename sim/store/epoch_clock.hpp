#pragma once
#include <chrono>
#include <cstdint>

namespace gscope::standin {

// Wall-clock time in milliseconds since the epoch: what the database keeps for times, so
// that a database file kept from an earlier run still reads correctly.
inline std::int64_t epoch_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

inline std::int64_t to_ms(std::chrono::seconds s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
}

}  // namespace gscope::standin
