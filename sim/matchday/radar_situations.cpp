#include "matchday/radar_situations.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "matchday/bookmaker_catalogue.hpp"
#include "matchday/match_timeline.hpp"
#include "matchday/odds_model.hpp"

namespace gscope::standin {

namespace {

// Offsets from the start, in minutes, of the cluster matches that carry a situation. The
// late draws reach their hour of play some 25 and 40 minutes after the start, not at it: a
// client that has just opened sees no alert card it did not ask for.
constexpr int late_draw_offsets[] = {-52, -38};
// Matches of the days that would be in their late phase within half an hour of the start are
// left alone for the same reason.
constexpr sim_seconds calm_from = -95 * minute_seconds, calm_until = -45 * minute_seconds;
constexpr int line_cut_offsets[] = {22, 30};
constexpr int goal_line_cut_offset = -27;
// Through the days: the match's serial modulo this picks its situation.
constexpr int spread = 10;
constexpr int late_draw_serial = 7, line_cut_serial = 3, goal_line_cut_serial = 5;

constexpr int quiet_until_minute = 80;  // of play: no goal before it
constexpr int winner_minute = 86;
constexpr double most_expected_goals = 2.0;
constexpr sim_seconds line_cut_before_kickoff = 20 * minute_seconds;
constexpr sim_seconds goal_line_cut_after_kickoff = 75 * minute_seconds;  // about 60' of play

// Index of the minute of play shown as `minute` (1-based, second half from 46).
int minute_index(const match_plan& m, int minute) {
  return minute <= 45 ? minute - 1 : m.first_half_minutes + (minute - 46);
}

void press_late(match_plan& m, int& next_event_id) {
  int last = static_cast<int>(m.minutes.size());
  if (last <= minute_index(m, winner_minute)) return;
  // The side already ahead on dangerous attacks by the hour is the one that presses.
  const auto& hour = m.minutes[minute_index(m, 60)];
  int press = hour.dangerous[0] >= hour.dangerous[1] ? 0 : 1;
  for (int i = 0; i < last; ++i) {
    auto& s = m.minutes[i];
    auto extra_dangerous = static_cast<std::uint16_t>((i + 1) * 3 / 5);  // 36 more by the hour
    auto extra_on_target = static_cast<std::uint16_t>((i + 1) / 8);      // 7 more by the hour
    s.dangerous[press] += extra_dangerous;
    s.attacks[press] += extra_dangerous;
    s.on_target[press] += extra_on_target;
    s.shots[press] += extra_on_target;
    s.xg[press] += 0.07f * extra_on_target;
  }
  int quiet_until = minute_start(m, minute_index(m, quiet_until_minute));
  std::erase_if(m.events,
                [&](const match_event& e) { return is_goal(e.kind) && e.at < quiet_until; });
  int winner_at = minute_start(m, minute_index(m, winner_minute)) + 20;
  match_event winner{next_event_id++, event_kind::goal, press == 0 ? side::home : side::away,
                     winner_at,       winner_minute,    0};
  m.events.insert(std::upper_bound(m.events.begin(), m.events.end(), winner_at,
                                   [](int t, const match_event& e) { return t < e.at; }),
                  winner);
  // Few goals expected, so that a goalless hour leaves a low goal line.
  double total = m.lambda_home + m.lambda_away;
  if (total > most_expected_goals) {
    m.lambda_home *= most_expected_goals / total;
    m.lambda_away *= most_expected_goals / total;
  }
}

void cut_lines(match_plan& m, market which, sim_seconds at, double price, double line) {
  if (m.kickoff_unconfirmed && at >= m.kickoff) return;
  for (const auto& b : bookmaker_catalogue()) {
    if (!offers(b, which) || !prices_at(m, b, at)) continue;
    m.price_moves.push_back({at, b.name, which, price, line});
  }
  std::stable_sort(m.price_moves.begin(), m.price_moves.end(),
                   [](const price_move& a, const price_move& b) { return a.at < b.at; });
}

void cut_handicap(match_plan& m) {
  // The home side gives a quarter goal more and its price shortens.
  cut_lines(m, market::asian_handicap, m.kickoff - line_cut_before_kickoff, -0.2, -0.25);
}

void cut_goal_line(match_plan& m) {
  cut_lines(m, market::goal_line, m.kickoff + goal_line_cut_after_kickoff, 0, -0.5);
}

bool at_offset(const match_plan& m, sim_seconds start, int minutes) {
  return m.kickoff - start == minutes * minute_seconds;
}

}  // namespace

void arrange_radar_situations(world_contents& world, sim_seconds start) {
  int next_event_id = 1;
  for (const auto& m : world.matches)
    for (const auto& e : m.events) next_event_id = std::max(next_event_id, e.id + 1);
  for (auto& m : world.matches) {
    if (m.kickoff_unconfirmed) continue;
    auto near_start = [&](std::span<const int> offsets) {
      return std::any_of(offsets.begin(), offsets.end(),
                         [&](int o) { return at_offset(m, start, o); });
    };
    bool calm = m.kickoff - start >= calm_from && m.kickoff - start <= calm_until;
    if (near_start(late_draw_offsets) || (m.serial % spread == late_draw_serial && !calm))
      press_late(m, next_event_id);
    if (near_start(line_cut_offsets) || m.serial % spread == line_cut_serial) cut_handicap(m);
    if (at_offset(m, start, goal_line_cut_offset) || m.serial % spread == goal_line_cut_serial) {
      // Around the start the cut comes a few minutes after it, rather than at the hour mark.
      if (at_offset(m, start, goal_line_cut_offset))
        cut_lines(m, market::goal_line, start + 6 * minute_seconds, 0, -0.5);
      else
        cut_goal_line(m);
    }
  }
}

}  // namespace gscope::standin
