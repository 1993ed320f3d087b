/*
 * Prices matches from two Poisson goal rates. Each side's remaining goals become a table cut at
 * most_goals, and the two tables combine into distributions of the goal difference or the goal
 * total. Three-way results come from the difference added to the current score. Asian lines are
 * settled with settle, which splits quarter lines into two half stakes and leaves pushes out of
 * the shares. The balanced functions scan lines in quarter steps and keep the one whose first
 * share is nearest one half.
 */
#include "matchday/goal_model.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gscope::standin {

namespace {

// Differences run from −10 to +10 and totals from 0 to 20, 21 slots each.
constexpr int spread = 2 * most_goals;

std::array<double, most_goals + 1> poisson_table(double lambda) {
  std::array<double, most_goals + 1> p{};
  p[0] = std::exp(-std::max(lambda, 0.0));
  // Recurrence p[k] = p[k−1]·λ/k; λ = 1.5 gives 0.223, 0.335, 0.251. Goals beyond ten are dropped,
  // so a table sums to slightly under 1.
  for (int k = 1; k <= most_goals; ++k) p[k] = p[k - 1] * lambda / k;
  return p;
}

// Distribution of (home − away) remaining goals, index d + most_goals.
std::array<double, spread + 1> differences(const goal_outlook& o) {
  std::array<double, spread + 1> d{};
  for (int i = 0; i <= most_goals; ++i)
    for (int j = 0; j <= most_goals; ++j) d[i - j + most_goals] += o.home[i] * o.away[j];
  return d;
}

// Distribution of the remaining goals of both sides together.
std::array<double, spread + 1> totals(const goal_outlook& o) {
  std::array<double, spread + 1> t{};
  for (int i = 0; i <= most_goals; ++i)
    for (int j = 0; j <= most_goals; ++j) t[i + j] += o.home[i] * o.away[j];
  return t;
}

struct stakes {
  double win = 0;
  double lose = 0;
};

// A quarter line is two half stakes on the lines a quarter either side.
template <class Outcome>
two_way settle(double line, Outcome outcome) {
  stakes s;
  // True for odd multiples of 0.25: −0.75 gives 3 mod 2 = 1 and splits into −1.0 and −0.5; −0.5
  // gives 0, and the whole line is played twice, with the same shares as once.
  bool quarter = std::fmod(std::abs(line) * 4, 2.0) == 1.0;
  for (double part : quarter ? std::array{line - 0.25, line + 0.25} : std::array{line, line}) {
    stakes half = outcome(part);
    s.win += half.win;
    s.lose += half.lose;
  }
  double decided = s.win + s.lose;
  // All stakes pushed leaves even shares.
  if (decided < 1e-9) return {line, 0.5, 0.5};
  // Pushed stakes are left out, so the shares are of decided stakes and sum to 1.
  return {line, s.win / decided, s.lose / decided};
}

template <class Candidates>
two_way most_even(Candidates candidates) {
  two_way best;
  // Any gap beats 2; the 1e-12 makes a later candidate win only when strictly closer, so ties keep
  // the earlier one.
  double best_gap = 2;
  for (const two_way& c : candidates) {
    double gap = std::abs(c.first - 0.5);
    if (gap < best_gap - 1e-12) {
      best = c;
      best_gap = gap;
    }
  }
  return best;
}

}  // namespace

goal_outlook make_outlook(double lambda_home, double lambda_away) {
  return {poisson_table(lambda_home), poisson_table(lambda_away)};
}

three_way result_probabilities(const goal_outlook& o, score_pair now) {
  auto d = differences(o);
  three_way r;
  for (int k = 0; k <= spread; ++k) {
    // k − most_goals is the remaining difference, added to the current one.
    int final_difference = now.home - now.away + k - most_goals;
    (final_difference > 0 ? r.home : final_difference < 0 ? r.away : r.draw) += d[k];
  }
  double sum = r.home + r.draw + r.away;
  // Normalised because the truncated tables sum to slightly under 1.
  return {r.home / sum, r.draw / sum, r.away / sum};
}

two_way balanced_handicap(const goal_outlook& o) {
  auto d = differences(o);
  auto at = [&](double line) {
    return settle(line, [&](double x) {
      stakes s;
      for (int k = 0; k <= spread; ++k) {
        // With line −0.5 and one more home goal, margin 0.5: the home side wins.
        double margin = (k - most_goals) + x;
        if (margin > 0) s.win += d[k];
        if (margin < 0) s.lose += d[k];
      }
      return s;
    });
  };
  // Candidates nearest to level first, so that ties keep the smaller handicap.
  std::vector<two_way> candidates{at(0)};
  // Lines from −4 to +4 in quarters, 33 candidates in the order 0, −0.25, +0.25, −0.5 and so on.
  for (int q = 1; q <= 16; ++q) {
    candidates.push_back(at(-0.25 * q));
    candidates.push_back(at(0.25 * q));
  }
  return most_even(candidates);
}

two_way total_at(const goal_outlook& o, int goals_so_far, double line) {
  auto t = totals(o);
  return settle(line, [&](double x) {
    stakes s;
    for (int k = 0; k <= spread; ++k) {
      // Over wins when all goals exceed the line, under when they fall short, and equal pushes.
      double margin = goals_so_far + k - x;
      if (margin > 0) s.win += t[k];
      if (margin < 0) s.lose += t[k];
    }
    return s;
  });
}

two_way balanced_total(const goal_outlook& o, int goals_so_far) {
  std::vector<two_way> candidates;
  // Lines from goals so far + 0.5 (q = 2) to + 7 (q = 28) in quarter steps.
  for (int q = 2; q <= 28; ++q)
    candidates.push_back(total_at(o, goals_so_far, goals_so_far + 0.25 * q));
  return most_even(candidates);
}

double price_with_margin(double share, double margin) {
  // Share 0.5 with margin 0.05 gives 1 / 0.525 ≈ 1.905; shares below 1e-6 are raised to it so the
  // division stays finite.
  double price = 1.0 / (std::max(share, 1e-6) * (1.0 + margin));
  return std::clamp(price, 1.01, 51.0);
}

}  // namespace gscope::standin
