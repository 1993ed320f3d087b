/*
 * Maps seconds after kick-off onto match phases: a first half of first_half_minutes, a fixed
 * 15-minute break, then a second half of second_half_minutes. The score and red-card queries read
 * the plan's events, and score_until needs those events sorted by their at offset because it stops
 * at the first later one. status_at turns the phase into the status texts shown in lists, and it
 * holds a result back as UNKNOWN for a delay after the final whistle.
 */
#include "matchday/match_timeline.hpp"

#include <algorithm>

namespace gscope::standin {

int half_time_start(const match_plan& m) { return m.first_half_minutes * 60; }
int second_half_start(const match_plan& m) { return half_time_start(m) + half_time_break; }
int full_time(const match_plan& m) { return second_half_start(m) + m.second_half_minutes * 60; }

int minute_start(const match_plan& m, int index) {
  if (index < m.first_half_minutes) return index * 60;
  // Example with first_half_minutes 47: index 47 starts at 3720 seconds, which is 47 × 60 plus the
  // 900-second break.
  return second_half_start(m) + (index - m.first_half_minutes) * 60;
}

match_phase phase_at(const match_plan& m, sim_seconds t) {
  if (t < m.kickoff) return match_phase::not_started;
  // An unconfirmed kick-off reads as not started until the kick-off time has passed, and after
  // that it never moves on to a later phase.
  if (m.kickoff_unconfirmed) return match_phase::kickoff_unconfirmed;
  auto offset = t - m.kickoff;
  if (offset < half_time_start(m)) return match_phase::first_half;
  if (offset < second_half_start(m)) return match_phase::half_time;
  if (offset < full_time(m)) return match_phase::second_half;
  return match_phase::finished;
}

bool is_live(match_phase p) {
  return p == match_phase::first_half || p == match_phase::half_time ||
         p == match_phase::second_half;
}

int minutes_played(const match_plan& m, sim_seconds t) {
  switch (phase_at(m, t)) {
    case match_phase::not_started:
    case match_phase::kickoff_unconfirmed:
      return 0;
    case match_phase::first_half:
      // The number of whole minutes completed since kick-off, so the first 59 seconds give 0.
      return static_cast<int>((t - m.kickoff) / 60);
    case match_phase::half_time:
      return m.first_half_minutes;
    case match_phase::second_half:
      return m.first_half_minutes + static_cast<int>((t - m.kickoff - second_half_start(m)) / 60);
    case match_phase::finished:
      break;
  }
  return m.first_half_minutes + m.second_half_minutes;
}

score_pair score_until(const match_plan& m, int offset) {
  score_pair s;
  for (const auto& e : m.events) {
    // Stopping here is correct only while events are in ascending time order.
    if (e.at > offset) break;
    if (!is_goal(e.kind)) continue;
    (e.team == side::home ? s.home : s.away) += 1;
  }
  return s;
}

// The -1 counts only goals strictly before the start of half-time.
score_pair half_time_score(const match_plan& m) { return score_until(m, half_time_start(m) - 1); }

int red_cards_until(const match_plan& m, int offset, side s) {
  return static_cast<int>(
      std::count_if(m.events.begin(), m.events.end(), [&](const match_event& e) {
        return e.at <= offset && e.team == s && e.kind == event_kind::red_card;
      }));
}

status_reading status_at(const match_plan& m, sim_seconds t) {
  int offset = static_cast<int>(t - m.kickoff);
  switch (phase_at(m, t)) {
    case match_phase::not_started:
      return {"NS", "NS", std::nullopt, std::nullopt, false, false};
    case match_phase::kickoff_unconfirmed:
      return {"UNKNOWN", std::nullopt, "kickoff_unconfirmed", std::nullopt, false, false};
    case match_phase::first_half:
      // Offset 0–59 shows minute 1, and first-half added time stays at 45.
      return {"IN_PLAY", "1H", std::nullopt, std::min(45, offset / 60 + 1), true, false};
    case match_phase::half_time:
      return {"PAUSED", "HT", std::nullopt, 45, true, true};
    case match_phase::second_half: {
      int into = (offset - second_half_start(m)) / 60;
      // The second half shows from 46, and its added time stays at 90.
      return {"IN_PLAY", "2H", std::nullopt, std::min(90, 46 + into), true, true};
    }
    case match_phase::finished:
      break;
  }
  // A held-back result reads UNKNOWN for result_confirmation_delay seconds after full time, and
  // FINISHED after that.
  if (m.result_unconfirmed && offset < full_time(m) + result_confirmation_delay)
    return {"UNKNOWN", "FT", "result_unconfirmed", 90, true, true};
  return {"FINISHED", "FT", std::nullopt, 90, true, true};
}

}  // namespace gscope::standin
