#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gscope::standin {

// Simulated time: whole seconds since the Unix epoch, UTC.
using sim_seconds = std::int64_t;

inline constexpr sim_seconds minute_seconds = 60;
inline constexpr sim_seconds hour_seconds = 3600;
inline constexpr sim_seconds day_seconds = 86400;

// "2025-05-10T12:30:00Z": the one form of every time the stand-in sends. Clients compare
// capture times as texts, which only sorts by time when every text has the same form.
std::string utc_text(sim_seconds t);

// "YYYY-MM-DD" of the UTC date.
std::string utc_date_text(sim_seconds t);

// Reads YYYY-MM-DDTHH:MM[:SS] (a blank may stand for "T") with an optional "Z" or ±HH:MM;
// without a designator the time is UTC.
std::optional<sim_seconds> parse_utc_text(std::string_view text);

// The same form, but without a designator the time is a wall-clock time of this machine's
// zone. Clients send list ranges in their computer's zone, and over loopback that computer is
// this one.
std::optional<sim_seconds> parse_local_text(std::string_view text);

// [start, end) of a calendar date YYYY-MM-DD in this machine's zone.
std::optional<std::pair<sim_seconds, sim_seconds>> local_day(std::string_view date);

}  // namespace gscope::standin
