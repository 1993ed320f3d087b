#pragma once
#include <cstddef>

#include "matchday/match_json.hpp"

namespace gscope::standin {

struct odds_selection {
  bool all_bookmakers = false;  // every collected bookmaker, not only the default six
  bool main_markets = false;    // result, handicap and goal line only
};

// {markets: [{market, bookmakers: [{bookmaker, capturedAt, handicapLine, odds}]}]}: each
// bookmaker's latest snapshot of each market it still prices, and in play the last pre-match
// snapshot of a market closed at kick-off (the odds panel's pre-match rows of a live match).
json current_odds_reply(const match_plan& m, odds_selection which, sim_seconds now);

// The same shape with each bookmaker's first prices.
json opening_snapshot_reply(const match_plan& m, sim_seconds now);

// The full-match prices at half-time, each with `htSource`, and a top-level `reason`:
// "paused_passed" with the last prices before the pause ("pre_ht_last_tick"),
// "not_paused_yet" or "no_paused_record" with the last known prices ("current_snapshot").
json half_time_snapshot_reply(const match_plan& m, sim_seconds now);

// {points: [SnapshotPoint]}: the newest `limit` price changes of the default bookmakers, in
// time order; `main_only` keeps the main markets.
json odds_history_reply(const match_plan& m, bool main_only, std::size_t limit, sim_seconds now);

}  // namespace gscope::standin
