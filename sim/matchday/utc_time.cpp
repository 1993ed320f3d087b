/*
 * Converts between simulated seconds and ISO-style date texts. A hand-written reader splits a text
 * into a wall_clock, which is then turned into seconds either as UTC through timegm or in this
 * machine's zone through mktime; the writers format seconds back as fixed-width UTC. Dates that
 * the C calls would roll into another month are refused by checking the fields afterwards.
 */
#include "matchday/utc_time.hpp"

#include <cstdio>
#include <ctime>

namespace gscope::standin {

namespace {

struct wall_clock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<int> offset_seconds;  // nothing: no zone designator
};

// Reads `count` digits at `pos`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& pos, std::size_t count) {
  // Fails without moving pos when the text is too short or a character is not a digit; every
  // caller then gives up on the whole text.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return value;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

std::optional<int> zone_offset(std::string_view text, std::size_t& pos) {
  if (pos == text.size()) return std::nullopt;
  if (text[pos] == 'Z') {
    ++pos;
    return 0;
  }
  // Only "Z", "+HH:MM" and "-HH:MM" are read: "+05:30" yields 19800 and "-03:00" yields -10800;
  // hours above 14 are refused.
  int sign = text[pos] == '+' ? 1 : text[pos] == '-' ? -1 : 0;
  if (sign == 0) return std::nullopt;
  ++pos;
  auto hours = digits(text, pos, 2);
  if (!hours || !expect(text, pos, ':')) return std::nullopt;
  auto minutes = digits(text, pos, 2);
  if (!minutes || *hours > 14 || *minutes > 59) return std::nullopt;
  return sign * (*hours * 3600 + *minutes * 60);
}

std::optional<wall_clock> read_date(std::string_view text, std::size_t& pos) {
  wall_clock w;
  auto year = digits(text, pos, 4);
  if (!year || !expect(text, pos, '-')) return std::nullopt;
  auto month = digits(text, pos, 2);
  if (!month || !expect(text, pos, '-')) return std::nullopt;
  auto day = digits(text, pos, 2);
  // Only the ranges are checked here; 31 April passes and is caught later by same_date.
  if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  w.year = *year;
  w.month = *month;
  w.day = *day;
  return w;
}

std::optional<wall_clock> read_wall_clock(std::string_view text) {
  std::size_t pos = 0;
  auto w = read_date(text, pos);
  if (!w || pos == text.size() || (text[pos] != 'T' && text[pos] != ' ')) return std::nullopt;
  ++pos;
  auto hour = digits(text, pos, 2);
  if (!hour || !expect(text, pos, ':')) return std::nullopt;
  auto minute = digits(text, pos, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  // Seconds are optional, so a text ending in T12:30 reads as 12:30:00.
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    auto s = digits(text, pos, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
  w->hour = *hour;
  w->minute = *minute;
  w->second = second;
  // Anything after the time must be a complete zone designator; other trailing text fails.
  if (pos < text.size()) {
    w->offset_seconds = zone_offset(text, pos);
    if (!w->offset_seconds || pos != text.size()) return std::nullopt;
  }
  return w;
}

std::tm as_tm(const wall_clock& w) {
  std::tm tm{};
  tm.tm_year = w.year - 1900;
  tm.tm_mon = w.month - 1;
  tm.tm_mday = w.day;
  tm.tm_hour = w.hour;
  tm.tm_min = w.minute;
  tm.tm_sec = w.second;
  // -1 lets mktime work out daylight saving itself; timegm ignores the field.
  tm.tm_isdst = -1;
  return tm;
}

// timegm and mktime carry an impossible date (30 February) into the next month; such a date
// is refused instead.
bool same_date(const std::tm& tm, const wall_clock& w) {
  return tm.tm_year == w.year - 1900 && tm.tm_mon == w.month - 1 && tm.tm_mday == w.day;
}

std::optional<sim_seconds> as_utc(const wall_clock& w) {
  std::tm tm = as_tm(w);
  // timegm normalises tm in place, so comparing its fields with the wall clock afterwards exposes
  // a rolled-over date. The offset is then subtracted: 12:00 at +02:00 becomes 10:00 UTC.
  sim_seconds t = ::timegm(&tm);
  if (!same_date(tm, w)) return std::nullopt;
  return t - w.offset_seconds.value_or(0);
}

std::optional<sim_seconds> as_local(wall_clock w) {
  if (w.offset_seconds) return as_utc(w);
  std::tm tm = as_tm(w);
  // mktime also normalises tm in place, and returns -1 when the time cannot be represented.
  sim_seconds t = std::mktime(&tm);
  if (t == -1 || !same_date(tm, w)) return std::nullopt;
  return t;
}

std::tm utc_fields(sim_seconds t) {
  std::time_t value = static_cast<std::time_t>(t);
  std::tm tm{};
  ::gmtime_r(&value, &tm);
  return tm;
}

}  // namespace

std::string utc_text(sim_seconds t) {
  std::tm tm = utc_fields(t);
  char text[64];
  // Fixed field widths keep every text the same length, which ordering times as texts relies on.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string utc_date_text(sim_seconds t) { return utc_text(t).substr(0, 10); }

std::optional<sim_seconds> parse_utc_text(std::string_view text) {
  auto w = read_wall_clock(text);
  return w ? as_utc(*w) : std::nullopt;
}

std::optional<sim_seconds> parse_local_text(std::string_view text) {
  auto w = read_wall_clock(text);
  return w ? as_local(*w) : std::nullopt;
}

std::optional<std::pair<sim_seconds, sim_seconds>> local_day(std::string_view date) {
  std::size_t pos = 0;
  auto w = read_date(date, pos);
  if (!w || pos != date.size()) return std::nullopt;
  auto start = as_local(*w);
  // The next midnight, found by date rather than by adding 24 hours (daylight saving).
  std::tm next = as_tm(*w);
  // mktime carries day 32 into the next month, so a month's last day ends at midnight on the first
  // of the next.
  next.tm_mday += 1;
  sim_seconds end = std::mktime(&next);
  if (!start || end == -1) return std::nullopt;
  return std::pair{*start, end};
}

}  // namespace gscope::standin
