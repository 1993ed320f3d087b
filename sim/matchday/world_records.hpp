#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "matchday/bookmaker_catalogue.hpp"
#include "matchday/league_catalogue.hpp"
#include "matchday/team_names.hpp"
#include "matchday/utc_time.hpp"

namespace gscope::standin {

enum class side : std::uint8_t { home = 0, away = 1 };
constexpr side other(side s) { return s == side::home ? side::away : side::home; }
constexpr int index_of(side s) { return static_cast<int>(s); }

struct league {
  int id = 0;
  const league_spec* spec = nullptr;
  std::vector<int> teams;  // indices into the world's teams
};

struct team {
  int id = 0;
  int league = 0;  // index into the world's leagues
  team_name name;
  double attack = 1.0;    // goals scored relative to the league's average
  double defence = 1.0;   // goals conceded relative to the average (lower is better)
  std::uint64_t key = 0;  // seeds what is derived on demand: squad, coach, goal timing
};

enum class event_kind : std::uint8_t {
  goal,
  penalty,
  own_goal,
  corner,
  yellow_card,
  red_card,
  substitution,
  var,
};

// Goals of every kind count for `team`; an own goal counts for the side it benefits.
constexpr bool is_goal(event_kind k) {
  return k == event_kind::goal || k == event_kind::penalty || k == event_kind::own_goal;
}

struct match_event {
  int id = 0;
  event_kind kind = event_kind::goal;
  side team = side::home;
  int at = 0;      // seconds after kick-off on the wall clock, half-time break included
  int minute = 0;  // minute of play as shown (45 and 90 at most)
  int extra = 0;   // added-time minute, 0 when none
};

// Running totals at the end of one minute of play.
struct minute_stats {
  std::array<std::uint16_t, 2> shots{}, on_target{}, attacks{}, dangerous{}, fouls{}, offsides{};
  std::array<float, 2> xg{};
  std::uint8_t possession_home = 50;
};

// A pre-match tag as the platform stores it: a code text (not always in canonical form) with
// or without its own priority.
struct match_tag {
  std::string code;
  std::optional<int> priority;
};

// A price move arranged by the test controls: from `at` on, the bookmaker quotes the market
// with the first selection `price` dearer, the second as much cheaper, and the line moved.
struct price_move {
  sim_seconds at = 0;
  std::string_view bookmaker;  // a name of the bookmaker catalogue
  market which = market::asian_handicap;
  double price = 0;
  double line = 0;
};

// One match of the day, scripted in full at start: the clock only reveals it. Only the test
// controls change a script once it is written (a goal, a correction, a price move).
struct match_plan {
  std::string id;
  int serial = 0;         // position in kick-off order
  std::uint64_t key = 0;  // keys the draws made on demand (prices of a tick, line-ups)
  int league = 0;
  int home = 0;
  int away = 0;
  sim_seconds kickoff = 0;
  int first_half_minutes = 45;  // with added time
  int second_half_minutes = 45;
  double lambda_home = 1.3;  // expected goals before the match
  double lambda_away = 1.1;
  bool kickoff_unconfirmed = false;     // never confirmed as started
  bool result_unconfirmed = false;      // result held back for a while after the final whistle
  bool half_time_unrecorded = false;    // the odds collector missed the half-time pause
  bool live_xg = true;                  // the data provider tracks expected goals for it
  double opening_bias = 0;              // how far the market opens from its final view (log scale)
  double bookmaker_spread = 0.03;       // how far bookmakers' views differ from each other
  std::vector<match_event> events;      // in time order
  std::vector<minute_stats> minutes;    // one per minute of play
  std::vector<price_move> price_moves;  // in time order
  std::vector<match_tag> tags;
  std::string jingcai_number, beidan_number, traditional_number, lottery_issue;
  int prediction_count = 0;
};

// A finished league match from before the simulated days, for recent form and meetings.
struct past_result {
  std::string id;
  int league = 0;
  int home = 0;
  int away = 0;
  sim_seconds kickoff = 0;
  int home_goals = 0, away_goals = 0, home_half = 0, away_half = 0;
};

}  // namespace gscope::standin
