#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "matchday/utc_time.hpp"

namespace gscope::standin {

// What many simulated days show of their results and of the prices quoted on them, measured so
// that they can be set beside what real top leagues show.

inline constexpr int goal_columns = 8;  // 0 … 6 goals, then 7 or more

// Prices against outcomes in one band of implied probability: `stakes` bets, the mean fair
// probability the prices implied, and the share of them that won (half stakes counted half,
// pushes left out).
struct calibration_band {
  double low = 0, high = 0;
  double stakes = 0;
  double implied = 0;  // sum; divide by stakes
  double won = 0;      // sum; divide by stakes
};

struct price_calibration {
  std::string market;  // "1X2", "Asian Handicap (home)", "Goal Line (over)"
  std::vector<calibration_band> bands;
};

struct bookmaker_margin {
  std::string name;
  double result = 0;  // mean overround of the result market
  double asian = 0;   // mean overround of the handicap and goal-line markets
};

struct day_figures {
  int days = 0;
  int matches = 0;
  int home_wins = 0, draws = 0, away_wins = 0, goals = 0;
  std::array<int, goal_columns> by_total{};  // matches by total goals
  int goalless = 0;                          // 0:0
  std::vector<price_calibration> prices;
  std::vector<bookmaker_margin> margins;

  double share(int count) const { return matches == 0 ? 0 : double(count) / matches; }
  double mean_goals() const { return matches == 0 ? 0 : double(goals) / matches; }
  double seven_or_more() const { return share(by_total[goal_columns - 1]); }
};

// The played matches (every one whose kick-off was confirmed, in play and still to come
// included: their scripts are written in full) of the days of `seeds` from `start`, and the
// prices each bookmaker quoted half an hour before kick-off.
day_figures measure_days(std::span<const std::uint64_t> seeds, sim_seconds start);

// A figure of real top leagues: the range the simulated days should fall in and the text
// naming the real figure.
struct real_range {
  std::string_view name;
  double low, high;
  std::string_view real;
};
struct figure_check {
  real_range range;
  double value;
  bool within() const { return value >= range.low && value <= range.high; }
};
// Mean goals, the result shares, 0:0 and seven or more goals, each with its real range.
std::vector<figure_check> check_figures(const day_figures& f);

// Shares of matches by total goals in real top leagues (0 … 6, 7 or more), for the report.
inline constexpr std::array<double, goal_columns> real_goal_shares{0.075, 0.17, 0.24, 0.22,
                                                                   0.15,  0.08, 0.04, 0.015};

}  // namespace gscope::standin
