/*
 * Gives each match its sports-lottery numbers. Random draws per match decide which games list it,
 * and counters per business day number it within that day in the order of `matches`. The seed
 * depends only on the match's serial and event count.
 */
#include "matchday/lottery_numbers.hpp"

#include <array>
#include <cstdio>
#include <ctime>
#include <map>

#include "matchday/random_source.hpp"

namespace gscope::standin {

namespace {

constexpr std::array<const char*, 7> weekdays{"周日", "周一", "周二", "周三",
                                              "周四", "周五", "周六"};

// Days since the epoch of the Beijing business day (UTC+8, turning at noon).
sim_seconds business_day(sim_seconds kickoff) {
  // Adding 8 hours and taking 12 back moves the day boundary to noon in Beijing: a kick-off at
  // 03:00 UTC (11:00 in Beijing) falls on the previous business day.
  return (kickoff + 8 * hour_seconds - 12 * hour_seconds) / day_seconds;
}

std::string issue_of(sim_seconds day) {
  std::time_t t = static_cast<std::time_t>(day * day_seconds);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char text[16];
  // A two-digit year, then the day of the year: 1 February of a '24 year gives "24032".
  std::snprintf(text, sizeof text, "%02d%03d", tm.tm_year % 100, tm.tm_yday + 1);
  return text;
}

std::string three_digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

struct day_counters {
  int jingcai = 0;
  int beidan = 0;
  int traditional = 0;
};

}  // namespace

void assign_lottery_numbers(std::vector<match_plan>& matches, const std::vector<league>& leagues) {
  std::map<sim_seconds, day_counters> counters;
  for (auto& m : matches) {
    const league_spec& spec = *leagues[m.league].spec;
    random_source draw(hash_keys({0x10771, static_cast<std::uint64_t>(m.serial), m.events.size()}));
    // Without `lottery` no chance is drawn here, so the beidan draw below takes the source's first
    // value.
    bool jingcai = spec.lottery && draw.chance(spec.tier == 1 ? 0.8 : 0.5);
    bool beidan =
        (spec.lottery || !spec.name_i18n.empty()) && draw.chance(spec.lottery ? 0.85 : 0.4);
    // A match in neither game gets no issue and advances no counter.
    if (!jingcai && !beidan) continue;
    sim_seconds day = business_day(m.kickoff);
    auto& count = counters[day];
    m.lottery_issue = issue_of(day);
    if (jingcai) {
      // Day 0 of the epoch was a Thursday, so adding 4 maps it to index 4, 周四.
      m.jingcai_number = std::string(weekdays[(day + 4) % 7]) + three_digits(++count.jingcai);
      if (spec.tier == 1 && count.traditional < 14)
        m.traditional_number = std::to_string(++count.traditional);
    }
    if (beidan) m.beidan_number = three_digits(++count.beidan);
  }
}

}  // namespace gscope::standin
