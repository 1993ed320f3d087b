#pragma once
#include "matchday/match_json.hpp"

namespace gscope::standin {

// The platform's own model publishes its picks for a match this long before kick-off.
inline constexpr sim_seconds prediction_lead = 12 * hour_seconds;

// [{id, market, handicapLine, selection, modelProb, marketProb, valueEdge, settledResult?,
// reason}] for the match as it stands at `now`: empty before publication and for the few
// matches the model leaves out; settled once the result is final.
json official_predictions_record(const match_world& world, const match_plan& m, sim_seconds now);

// {rate, hit, miss, push} over the settled picks of the league's matches by `now`; the rate
// leaves pushes out and is null while nothing is settled.
json league_hit_rate_record(const match_world& world, const league& l, sim_seconds now);

}  // namespace gscope::standin
