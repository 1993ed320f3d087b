#pragma once
#include <span>
#include <string_view>

namespace gscope::standin {

// Where a league plays: picks its team names and the hours its matches kick off.
enum class region {
  england,
  spain,
  italy,
  germany,
  france,
  europe,
  netherlands,
  portugal,
  brazil,
  argentina,
  japan,
  korea,
  usa,
  china,
  sweden,
  norway,
  denmark,
  belgium,
  turkey,
  scotland,
  australia,
  saudi,
  egypt,
  finland,
  india,
  ireland,
};

struct league_spec {
  std::string_view name;        // the plain (English) name
  std::string_view name_i18n;   // the Chinese name; empty for leagues known by English name only
  std::string_view alias_i18n;  // the short Chinese name users search by, where it differs
  region where;
  int tier;  // 1 top flight or continental, 2 second level, 3 minor
  int teams;
  double goals_per_match;
  double matches_per_day;
  bool lottery;  // sold in the sports-lottery games
};

// Mainstream leagues (by their Chinese names and by English names), second levels and minor
// leagues, in a fixed order: league ids follow it.
std::span<const league_spec> league_catalogue();

// The UTC hours [first, last] in which the region's matches kick off; last may pass 24 for
// leagues that play into the next UTC day.
struct kickoff_window {
  double first_hour;
  double last_hour;
};
kickoff_window kickoff_hours(region where);

}  // namespace gscope::standin
