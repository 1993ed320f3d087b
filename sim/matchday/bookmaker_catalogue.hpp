#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace gscope::standin {

enum class market : std::uint8_t {
  match_winner,
  asian_handicap,
  goal_line,
  over_under,
  asian_handicap_half,
  goal_line_half,
};
inline constexpr std::array<market, 6> all_markets{
    market::match_winner, market::asian_handicap,      market::goal_line,
    market::over_under,   market::asian_handicap_half, market::goal_line_half};

std::string_view market_name(market m);
// Result, handicap and goal line: what the history of the main markets holds.
bool is_main_market(market m);
// Markets on the first half alone; they close at half-time.
bool is_half_market(market m);
// The fixed-line totals are not traded in play: their last pre-match price stands.
bool closes_at_kickoff(market m);

struct bookmaker {
  std::string_view name;
  double margin_result;    // overround of the three-way result market
  double margin_asian;     // overround of the two-way handicap and total markets
  bool main;               // in the default set; the rest only with bookmakers=all
  bool in_play;            // keeps pricing after kick-off
  int open_delay_minutes;  // after the market opens, when this bookmaker first prices
  int phase_seconds;       // offset of its ticks, so bookmakers do not all move at once
  std::uint8_t markets;    // bit per market
};

std::span<const bookmaker> bookmaker_catalogue();
bool offers(const bookmaker& b, market m);

}  // namespace gscope::standin
