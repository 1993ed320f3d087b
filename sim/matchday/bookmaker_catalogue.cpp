/*
 * Holds the fixed table of bookmakers, each with its margins, in-play flag, opening delay, tick
 * phase and a bitmask of the markets it prices, and answers market questions from the enum alone.
 * `offers` tests one bit per market enumerator, so the masks below and the order of `market` must
 * agree: reordering the enum would silently change every bookmaker's markets. The phase offsets in
 * the table are all distinct, so no two bookmakers share one.
 */
#include "matchday/bookmaker_catalogue.hpp"

namespace gscope::standin {

namespace {

// The enumerator's ordinal picks the bit; the six markets use bits 0 to 5, which fit the uint8_t.
// For example over_under, ordinal 3, gives 1 << 3 = 8.
constexpr std::uint8_t bit(market m) {
  return static_cast<std::uint8_t>(1u << static_cast<int>(m));
}

// Every market but over_under, the half markets included.
constexpr std::uint8_t asian = bit(market::match_winner) | bit(market::asian_handicap) |
                               bit(market::goal_line) | bit(market::asian_handicap_half) |
                               bit(market::goal_line_half);
// The main markets plus over_under, but no half markets.
constexpr std::uint8_t european = bit(market::match_winner) | bit(market::asian_handicap) |
                                  bit(market::goal_line) | bit(market::over_under);
// Together the two sets cover all six bits.
constexpr std::uint8_t every = asian | european;
constexpr std::uint8_t full_match_only =
    bit(market::match_winner) | bit(market::asian_handicap) | bit(market::goal_line);

// The first six are the default set; Bet365, Crown, Macauslot and Pinnacle are the ones the
// clients prefer, in that order.
constexpr std::array<bookmaker, 13> bookmakers{{
    {"Bet365", 0.055, 0.050, true, true, 30, 7, every},
    {"Crown", 0.040, 0.030, true, true, 0, 13, asian},
    {"Macauslot", 0.085, 0.070, true, true, 60, 23, asian},
    {"Pinnacle", 0.025, 0.020, true, true, 10, 31, asian},
    {"William Hill", 0.065, 0.055, true, true, 90, 41, european},
    {"Ladbrokes", 0.065, 0.055, true, true, 120, 47, european},
    {"1xBet", 0.045, 0.045, false, true, 40, 3, every},
    {"Bwin", 0.070, 0.060, false, true, 100, 19, european},
    {"Interwetten", 0.080, 0.065, false, true, 150, 29, european},
    {"Vcbet", 0.050, 0.045, false, true, 50, 37, asian},
    {"Easybets", 0.050, 0.045, false, true, 70, 43, asian},
    {"HKJC", 0.110, 0.080, false, true, 200, 53, full_match_only},
    {"China Sports Lottery", 0.110, 0.110, false, false, 240, 59, bit(market::match_winner)},
}};

}  // namespace

std::string_view market_name(market m) {
  switch (m) {
    case market::match_winner:
      return "Match Winner";
    case market::asian_handicap:
      return "Asian Handicap";
    case market::goal_line:
      return "Goal Line";
    case market::over_under:
      return "Over/Under";
    case market::asian_handicap_half:
      return "Asian Handicap Half";
    case market::goal_line_half:
      return "Goal Line Half";
  }
  // Reached only when m holds a value outside the enumerators.
  return "";
}

bool is_main_market(market m) {
  return m == market::match_winner || m == market::asian_handicap || m == market::goal_line;
}

bool is_half_market(market m) {
  return m == market::asian_handicap_half || m == market::goal_line_half;
}

bool closes_at_kickoff(market m) { return m == market::over_under; }

std::span<const bookmaker> bookmaker_catalogue() { return bookmakers; }

// A mask of bit 0 alone, as in the last table row, answers true for match_winner only.
bool offers(const bookmaker& b, market m) { return (b.markets & bit(m)) != 0; }

}  // namespace gscope::standin
