#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "matchday/world_builder.hpp"

namespace gscope::standin {

// A team whose results the platform has always held.
inline constexpr sim_seconds always_covered = std::numeric_limits<sim_seconds>::min();

// From when the platform holds each team's results. Most teams: always. A few teams, drawn
// from the seed, were covered only from their first match of the simulated days; and around
// the start two teams are chosen for certain: one playing within the first hour without any
// earlier result, one in play with only three, so that short and empty records always exist.
std::vector<sim_seconds> records_start(const world_contents& world,
                                       const std::vector<std::vector<int>>& matches_by_team,
                                       const std::vector<std::vector<int>>& history_by_team,
                                       std::uint64_t seed, sim_seconds start);

}  // namespace gscope::standin
