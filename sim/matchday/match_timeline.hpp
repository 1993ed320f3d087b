#pragma once
#include <optional>
#include <string_view>

#include "matchday/world_records.hpp"

namespace gscope::standin {

enum class match_phase {
  not_started,
  first_half,
  half_time,
  second_half,
  finished,
  kickoff_unconfirmed,
};

inline constexpr int half_time_break = 15 * 60;
// A result held back is published this long after the final whistle.
inline constexpr int result_confirmation_delay = 90 * 60;

// Seconds after kick-off at which the phases change.
int half_time_start(const match_plan& m);
int second_half_start(const match_plan& m);
int full_time(const match_plan& m);
// Seconds after kick-off at which minute of play `index` (0-based over both halves) starts.
int minute_start(const match_plan& m, int index);

match_phase phase_at(const match_plan& m, sim_seconds t);
bool is_live(match_phase p);
// Minutes of play completed at t: the running statistics are those of minute count − 1.
int minutes_played(const match_plan& m, sim_seconds t);

struct score_pair {
  int home = 0;
  int away = 0;
  bool operator==(const score_pair&) const = default;
};
// Goals up to `offset` seconds after kick-off.
score_pair score_until(const match_plan& m, int offset);
score_pair half_time_score(const match_plan& m);
int red_cards_until(const match_plan& m, int offset, side s);

// What the lists show of a match at t.
struct status_reading {
  std::string_view status;                     // NS, IN_PLAY, PAUSED, FINISHED, UNKNOWN
  std::optional<std::string_view> short_code;  // NS, 1H, HT, 2H, FT
  std::optional<std::string_view> reason;      // with UNKNOWN only
  std::optional<int> elapsed;
  bool has_score = false;
  bool half_time_known = false;
};
status_reading status_at(const match_plan& m, sim_seconds t);

}  // namespace gscope::standin
