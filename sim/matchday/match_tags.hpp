#pragma once
#include <vector>

#include "matchday/random_source.hpp"
#include "matchday/world_records.hpp"

namespace gscope::standin {

// Pre-match tags of a match, drawn to agree with its plan (a market that opens far from where
// it settles moves its line; one whose bookmakers disagree shows divergence). About half the
// matches have none. Codes come as the platform stores them: mostly objects with a priority,
// some bare texts, a few in lower case with hyphens.
std::vector<match_tag> draw_match_tags(const match_plan& m, random_source& random);

}  // namespace gscope::standin
