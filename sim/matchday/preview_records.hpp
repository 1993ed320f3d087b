#pragma once
#include "matchday/match_json.hpp"

namespace gscope::standin {

// Line-ups are announced this long before kick-off.
inline constexpr sim_seconds lineup_notice = 60 * minute_seconds;

// {home: TeamLineup, away: TeamLineup}; before the announcement the formation is unknown and
// the starting eleven empty.
json lineups_record(const match_world& world, const match_plan& m, sim_seconds now);

// The intelligence items of a match: [{kind, text}] in Chinese, drawn from its form, table
// positions, odds, meetings, injuries, line-ups and news.
json intel_record(const match_world& world, const match_plan& m, sim_seconds now);

}  // namespace gscope::standin
