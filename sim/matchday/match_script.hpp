#pragma once
#include "matchday/random_source.hpp"
#include "matchday/world_records.hpp"

namespace gscope::standin {

// Plays the match out in advance, minute by minute: goals from a Poisson process on the
// plan's expected goals (red cards and the late game shift the rates), shots and expected
// goals consistent with the goals, corners, cards, fouls, offsides, possession, attacks and
// substitutions. Fills plan.events (in time order, ids from `next_event_id`) and plan.minutes.
void write_match_script(match_plan& plan, const team& home, const team& away, random_source& random,
                        int& next_event_id);

}  // namespace gscope::standin
