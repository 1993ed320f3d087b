#pragma once
#include "matchday/match_json.hpp"

namespace gscope::standin {

// {home: [Match], away: [Match]}: each team's last ten finished matches before the match
// (or before now, when it is under way), most recent first; fewer, or none, for a team the
// platform has held results of only for a short while.
json recent_form_record(const match_world& world, const match_plan& m, sim_seconds now);

// How many matches recent_form_record lists for one side, without writing the records.
std::size_t recent_form_count(const match_world& world, const match_plan& m, side s,
                              sim_seconds now);

// Earlier meetings of the two teams, most recent first, counted for the home side: league
// results, matches of the simulated days and older meetings of past seasons (one now and
// then postponed, without a score).
json head_to_head_record(const match_world& world, const match_plan& m, sim_seconds now);

// {home: [segment], away: [segment]}: in how many of each team's last `window` matches it
// scored and conceded in each fifteen-minute segment, as percentages.
json goal_timing_record(const match_world& world, const match_plan& m, int window);

}  // namespace gscope::standin
