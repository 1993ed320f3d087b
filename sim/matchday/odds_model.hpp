#pragma once
#include <optional>
#include <string>
#include <vector>

#include "matchday/bookmaker_catalogue.hpp"
#include "matchday/world_records.hpp"

namespace gscope::standin {

// Bookmakers price a match from this long before kick-off, every quarter of an hour until
// kick-off and every minute while it is played. Each price is a pure function of the match's
// script and the tick, so the history, the current prices and the live pushes always agree.
inline constexpr sim_seconds market_lead = 60 * hour_seconds;
inline constexpr sim_seconds pre_match_tick = 15 * minute_seconds;
inline constexpr sim_seconds in_play_tick = minute_seconds;

struct market_quote {
  market which = market::match_winner;
  std::optional<double> line;  // the handicap (home side's) or the total; none for results
  std::string odds;            // JSON text of the selection list [{value, odd}]
};

struct bookmaker_quote {
  sim_seconds captured_at = 0;
  std::vector<market_quote> markets;  // those the bookmaker offers and still prices
};

sim_seconds opening_time(const match_plan& m, const bookmaker& b);
// Whether the bookmaker quotes the match at t (from its opening to kick-off, or to the final
// whistle when it prices in play).
bool prices_at(const match_plan& m, const bookmaker& b, sim_seconds t);
// The bookmaker's last tick at or before t; nothing before it opens.
std::optional<sim_seconds> latest_tick(const match_plan& m, const bookmaker& b, sim_seconds t);
// Every tick of the bookmaker up to t, oldest first. A price move of the test controls is a
// tick of its own.
std::vector<sim_seconds> ticks_until(const match_plan& m, const bookmaker& b, sim_seconds t);

// The bookmaker's prices at one of its ticks (index into the bookmaker catalogue). Half
// markets are left out from half-time on, markets closed at kick-off from kick-off on.
bookmaker_quote quote_at(const match_plan& m, int bookmaker_index, sim_seconds tick);

}  // namespace gscope::standin
