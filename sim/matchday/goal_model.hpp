#pragma once
#include <array>

#include "matchday/match_timeline.hpp"

namespace gscope::standin {

inline constexpr int most_goals = 10;  // per side; the tail beyond is negligible

// The distribution of each side's remaining goals: independent Poisson processes.
struct goal_outlook {
  std::array<double, most_goals + 1> home{};
  std::array<double, most_goals + 1> away{};
};
goal_outlook make_outlook(double lambda_home, double lambda_away);

struct three_way {
  double home = 0, draw = 0, away = 0;
};
// Final result from the current score and the remaining goals.
three_way result_probabilities(const goal_outlook& o, score_pair now);

// A two-sided Asian price: the line and the fair shares of the two sides (home or over first),
// which sum to 1. Pushes and the half stakes of quarter lines are taken into account.
struct two_way {
  double line = 0;
  double first = 0.5;
  double second = 0.5;
};
// The handicap on the remaining goals whose two sides are closest to even (Asian in-play
// handicaps count only goals from now on).
two_way balanced_handicap(const goal_outlook& o);
// The total line (goals so far included) whose two sides are closest to even.
two_way balanced_total(const goal_outlook& o, int goals_so_far);
two_way total_at(const goal_outlook& o, int goals_so_far, double line);

// A decimal price with the bookmaker's margin on a fair share, kept within 1.01 … 51.
double price_with_margin(double share, double margin);

}  // namespace gscope::standin
