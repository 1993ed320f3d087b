#pragma once
#include <cstdint>
#include <vector>

#include "matchday/world_records.hpp"

namespace gscope::standin {

struct world_contents {
  std::vector<league> leagues;
  std::vector<team> teams;
  std::vector<match_plan> matches;   // in kick-off order
  std::vector<past_result> history;  // league matches before the simulated days
};

// Everything of the simulated days, from the seed and the start alone: leagues and their
// teams, sixteen earlier rounds of each league, the matches from three days before the start
// to three days after it (with a cluster around the start itself, so that several matches are
// in play at once and more kick off soon), and each match's full script.
world_contents build_world(std::uint64_t seed, sim_seconds start);

}  // namespace gscope::standin
