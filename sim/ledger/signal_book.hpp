#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "matchday/match_world.hpp"

namespace gscope::standin {

// How a settled signal came out, as the platform names it.
enum class settlement : std::uint8_t { win, win_half, push, lose_half, lose, void_, pending };
const char* settlement_code(settlement s);

// One published signal (a prediction) of an analyst, with its match as it was stored then.
struct signal_record {
  std::string id;
  std::string match_id;
  int league = 0;  // index into the world's leagues
  std::string league_name, home_name, away_name;
  std::string market;                                     // HANDICAP, TOTAL_GOALS, 1X2, BTTS
  std::string selection;                                  // HOME, AWAY, DRAW, OVER, UNDER, YES, NO
  std::optional<std::string> publish_line, closing_line;  // "-0.25", "2.5"; none without a line
  double publish_odds = 0;
  std::optional<double> closing_odds;
  std::optional<double> clv;  // closing-line value; none while the market has not closed
  std::optional<int> final_home, final_away;
  settlement status = settlement::pending;
  std::optional<double> profit;  // in stakes of one unit; none while pending
  sim_seconds published = 0;
};

// A season of an analyst's signals, oldest first, a pure function of the world (its seed and
// start) and the account: about three hundred days of earlier matches up to the start, a few
// matches of the simulated days still to play (pending), one abandoned (void) now and then.
// Recent matches are those of the world, so their ids resolve to the match records.
std::vector<signal_record> season_of_signals(const match_world& world, std::int64_t account_id);

}  // namespace gscope::standin
