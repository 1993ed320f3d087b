#include "matchday/match_edits.hpp"

#include <algorithm>
#include <array>

#include "matchday/odds_model.hpp"

namespace gscope::standin {

namespace {

// The minute a goal scored `offset` seconds after kick-off is shown at (with added time).
std::pair<int, int> shown_minute(const match_plan& m, int offset) {
  if (offset < half_time_start(m)) {
    int n = offset / 60 + 1;
    return {std::min(n, 45), std::max(0, n - 45)};
  }
  int n = (offset - second_half_start(m)) / 60 + 1;
  return {45 + std::min(n, 45), std::max(0, n - 45)};
}

}  // namespace

std::variant<std::vector<match_event>, edit_refusal> score_goals(match_world& world, match_plan& m,
                                                                 sim_seconds now, int home,
                                                                 int away) {
  auto phase = phase_at(m, now);
  if (phase != match_phase::first_half && phase != match_phase::second_half)
    return edit_refusal{"比赛不在进行中（上半场或下半场）"};
  int offset = static_cast<int>(now - m.kickoff);
  auto [minute, extra] = shown_minute(m, offset);
  std::vector<match_event> added;
  for (side s : {side::home, side::away})
    for (int n = s == side::home ? home : away; n > 0; --n)
      added.push_back({world.new_event_id(), event_kind::goal, s, offset, minute, extra});
  // After every event up to this second, before the ones still to come.
  auto at = std::upper_bound(m.events.begin(), m.events.end(), offset,
                             [](int t, const match_event& e) { return t < e.at; });
  m.events.insert(at, added.begin(), added.end());
  return added;
}

std::optional<edit_refusal> correct_score(match_plan& m, sim_seconds now, score_pair target) {
  if (!is_live(phase_at(m, now))) return edit_refusal{"比赛不在进行中"};
  int offset = static_cast<int>(now - m.kickoff);
  score_pair current = score_until(m, offset);
  if (target.home < 0 || target.away < 0 || target.home > current.home ||
      target.away > current.away)
    return edit_refusal{"更正只能调低比分"};
  if (target == current) return edit_refusal{"比分未变"};
  std::array<int, 2> excess{current.home - target.home, current.away - target.away};
  // Walk back from the latest goal that has been scored.
  for (auto e = m.events.rbegin(); e != m.events.rend();) {
    int& left = excess[index_of(e->team)];
    if (e->at <= offset && is_goal(e->kind) && left > 0) {
      --left;
      e = decltype(e)(m.events.erase(std::next(e).base()));
    } else {
      ++e;
    }
  }
  return std::nullopt;
}

std::optional<edit_refusal> move_price(match_plan& m, sim_seconds now, const bookmaker& b,
                                       market which, double price, double line) {
  if (!prices_at(m, b, now)) return edit_refusal{"该书商此刻未对本场开盘"};
  if (!offers(b, which)) return edit_refusal{"该书商不开此盘"};
  // The quotes read the moves in time order and stop at the first one still to come, so
  // the move goes after those made up to now and before the script's later ones.
  auto at = std::upper_bound(m.price_moves.begin(), m.price_moves.end(), now,
                             [](sim_seconds t, const price_move& p) { return t < p.at; });
  m.price_moves.insert(at, {now, b.name, which, price, line});
  return std::nullopt;
}

}  // namespace gscope::standin
