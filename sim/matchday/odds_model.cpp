/*
 * Prices each bookmaker's markets at a tick from a view of the goals still expected. Before
 * kick-off the view drifts from the plan's opening bias toward its expected goals. In play it
 * scales those goals by the time left, the score and red cards so far. All noise comes from
 * normals hashed from the match key, side, bookmaker, a tag and a time bucket, so the same tick
 * always yields the same quote. Quoting ticks lie on a pre-match grid and an in-play grid, with
 * the test controls' price moves added as extra ticks.
 */
#include "matchday/odds_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "matchday/goal_model.hpp"
#include "matchday/match_timeline.hpp"
#include "matchday/random_source.hpp"

namespace gscope::standin {

namespace {

constexpr sim_seconds pre_match_hold = hour_seconds;      // a pre-match view lasts this long
constexpr sim_seconds in_play_hold = 3 * minute_seconds;  // an in-play view lasts this long
constexpr sim_seconds drift_knot = 6 * hour_seconds;
constexpr double half_share = 0.45;    // of the goals, in the first half
constexpr int nominal_play = 94 * 60;  // seconds bookmakers expect a match to last
constexpr int nominal_half = 46 * 60;

// A fresh generator is seeded from the hashed keys, so equal keys always give the same normal and
// no state is shared between calls.
double hashed_normal(std::initializer_list<std::uint64_t> keys) {
  return random_source(hash_keys(keys)).normal();
}

// The bookmaker's view of a match: remaining expected goals of the match and of its first
// half, the score so far and whether the first half is still open.
struct view {
  double home = 0, away = 0;
  double half_home = 0, half_away = 0;
  score_pair score;
  bool half_open = true;
  bool started = false;
};

// The bookmaker index goes into bits 8 and up, the side into the low bits, and the tag is XORed in
// from bit 32. Example: side 1, bookmaker 3 and tag 2 give (768 | 1) ^ (2 << 32).
std::uint64_t key_of(int side_index, int bookmaker_index, std::uint64_t tag) {
  return (static_cast<std::uint64_t>(bookmaker_index) << 8 |
          static_cast<std::uint64_t>(side_index)) ^
         (tag << 32);
}

// The bias has no time key, so it stays fixed for a match, bookmaker and side through the whole
// market. A spread of 0 makes every bookmaker agree.
double bookmaker_bias(const match_plan& m, int b, int s) {
  return m.bookmaker_spread * hashed_normal({m.key, key_of(s, b, 1)});
}

view pre_match_view(const match_plan& m, int b, sim_seconds tick) {
  sim_seconds open = m.kickoff - market_lead;
  // The tick is rounded down to whole hours after the opening. Example: 150 minutes after opening
  // is held at 120 minutes, so quotes stay the same within each hour.
  sim_seconds held = open + (tick - open) / pre_match_hold * pre_match_hold;
  double progress = std::clamp(static_cast<double>(held - open) / market_lead, 0.0, 1.0);
  // The wander moves linearly between normals drawn at 6-hour knots. Example: 9 hours after
  // opening gives knot 1 and within 0.5, an even mix of the normals at knots 1 and 2.
  auto knot = static_cast<std::uint64_t>((held - open) / drift_knot);
  double within = static_cast<double>((held - open) % drift_knot) / drift_knot;
  auto hold = static_cast<std::uint64_t>((held - open) / pre_match_hold);
  // The opening bias shrinks linearly to 0 by kick-off. It raises the log of one side's goals by
  // the amount it lowers the other's.
  double shift = m.opening_bias * (1 - progress);
  view v;
  for (int s = 0; s < 2; ++s) {
    // The wander uses bookmaker 0's key, so every bookmaker shares it. Only the fixed bias and the
    // hourly 0.015 noise differ between bookmakers.
    double wander = (1 - within) * hashed_normal({m.key, key_of(s, 0, 2), knot}) +
                    within * hashed_normal({m.key, key_of(s, 0, 2), knot + 1});
    double log_shift = (s == 0 ? shift : -shift) + 0.05 * wander * (1 - progress) +
                       bookmaker_bias(m, b, s) +
                       0.015 * hashed_normal({m.key, key_of(s, b, 3), hold});
    double lambda = (s == 0 ? m.lambda_home : m.lambda_away) * std::exp(log_shift);
    (s == 0 ? v.home : v.away) = lambda;
    (s == 0 ? v.half_home : v.half_away) = lambda * half_share;
  }
  return v;
}

// Seconds of play by the tick, counted as bookmakers expect them (a 45-minute half).
int nominal_played(const match_plan& m, int offset) {
  // Added first-half time is not counted beyond 46 minutes. Example: with a 48-minute half, an
  // offset of 47 minutes counts as 46.
  if (offset < half_time_start(m)) return std::min(offset, nominal_half);
  if (offset < second_half_start(m)) return nominal_half;
  // Second-half seconds count in full, so long added time can use up the whole nominal 94 minutes.
  return nominal_half + (offset - second_half_start(m));
}

view in_play_view(const match_plan& m, int b, sim_seconds tick) {
  int offset = static_cast<int>(tick - m.kickoff);
  // Time left and noise use the offset rounded down to 3 minutes. The score and red cards use the
  // exact offset, so a goal shows up in the next quote at once.
  int held = offset - offset % static_cast<int>(in_play_hold);
  view v;
  v.started = true;
  v.score = score_until(m, offset);
  v.half_open = offset < half_time_start(m);
  // A floor of 60 seconds keeps the remaining share from reaching 0: it is at least 60/5640 of a
  // match, and likewise at least 60/2760 of a half.
  double full_left = std::max(60, nominal_play - nominal_played(m, held)) / double(nominal_play);
  double half_left = std::max(60, nominal_half - held) / double(nominal_half);
  int lead = v.score.home - v.score.away;
  for (int s = 0; s < 2; ++s) {
    side me = s == 0 ? side::home : side::away;
    int ahead = s == 0 ? lead : -lead;
    // Example: trailing by one multiplies the side's goals by 1.12, and trailing by two or more by
    // 1.24. Leading by one gives 0.94, and leading by two or more gives 0.88.
    double chase = ahead < 0   ? 1 + 0.12 * std::min(-ahead, 2)
                   : ahead > 0 ? 1 - 0.06 * std::min(ahead, 2)
                               : 1;
    double cards = std::pow(0.7, red_cards_until(m, offset, me)) *
                   std::pow(1.25, red_cards_until(m, offset, other(me)));
    double noise = 0.03 * hashed_normal({m.key, key_of(s, b, 4),
                                         static_cast<std::uint64_t>(held / in_play_hold)});
    double lambda = (s == 0 ? m.lambda_home : m.lambda_away) *
                    std::exp(bookmaker_bias(m, b, s) + noise) * chase * cards;
    (s == 0 ? v.home : v.away) = lambda * full_left;
    (s == 0 ? v.half_home : v.half_away) = lambda * half_share * half_left;
  }
  return v;
}

std::string number_text(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", x);
  std::string s(text);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string signed_line(double line) {
  // Positive lines get a '+' sign, negative ones keep the '-' from number_text, and zero is shown
  // unsigned.
  if (std::abs(line) < 1e-9) return "0";
  return (line > 0 ? "+" : "") + number_text(line);
}

std::string odd_text(double price) {
  char text[16];
  // Prices always keep two decimals, unlike lines, so 1.9 prints as "1.90".
  std::snprintf(text, sizeof text, "%.2f", price);
  return text;
}

struct selection {
  std::string value;
  double odd;
};

std::string selection_list(const std::vector<selection>& items) {
  std::string text = "[";
  for (const auto& item : items) {
    if (text.size() > 1) text += ',';
    // Each selection becomes a JSON object with its value text and its price as a string,
    // separated by commas after the first.
    text += R"({"value":")" + item.value + R"(","odd":")" + odd_text(item.odd) + "\"}";
  }
  return text + "]";
}

// What the test controls' price moves add to a market's quote.
struct shift {
  double price = 0;
  double line = 0;
};

constexpr double lowest_price = 1.01;

market_quote two_sided(market which, const two_way& w, const char* first, const char* second,
                       double margin, bool signed_values, shift moved = {}) {
  double at = w.line + moved.line;
  std::string line = signed_values ? signed_line(at) : number_text(at);
  // A price move raises the first selection's price by the amount it lowers the second's, and both
  // stay at 1.01 or above. Both labels carry the same shifted line text, for example "Home +0.25"
  // and "Away +0.25".
  double first_price = std::max(lowest_price, price_with_margin(w.first, margin) + moved.price);
  double second_price = std::max(lowest_price, price_with_margin(w.second, margin) - moved.price);
  return {which, at,
          selection_list({{std::string(first) + " " + line, first_price},
                          {std::string(second) + " " + line, second_price}})};
}

shift moves_until(const match_plan& m, const bookmaker& b, market which, sim_seconds tick) {
  shift total;
  for (const auto& move : m.price_moves) {
    // Stopping here assumes the price moves are stored in time order. Moves of other bookmakers or
    // markets are passed over and do not end the scan.
    if (move.at > tick) break;
    if (move.bookmaker != b.name || move.which != which) continue;
    total.price += move.price;
    total.line += move.line;
  }
  return total;
}

std::optional<market_quote> price_market(market which, const view& v, const bookmaker& b,
                                         shift moved) {
  int goals = v.score.home + v.score.away;
  switch (which) {
    case market::match_winner: {
      auto r = result_probabilities(make_outlook(v.home, v.away), v.score);
      return market_quote{which, std::nullopt,
                          selection_list({{"Home", price_with_margin(r.home, b.margin_result)},
                                          {"Draw", price_with_margin(r.draw, b.margin_result)},
                                          {"Away", price_with_margin(r.away, b.margin_result)}})};
    }
    case market::asian_handicap:
      return two_sided(which, balanced_handicap(make_outlook(v.home, v.away)), "Home", "Away",
                       b.margin_asian, true, moved);
    case market::goal_line:
      return two_sided(which, balanced_total(make_outlook(v.home, v.away), goals), "Over", "Under",
                       b.margin_asian, false, moved);
    case market::over_under: {
      // The over/under line is 2.5 before kick-off. In play it is goals + 0.5 once that passes
      // 2.5, so three goals give a 3.5 line. Price moves are not applied to this market or to the
      // half markets.
      double line = v.started ? std::max(2.5, goals + 0.5) : 2.5;
      return two_sided(which, total_at(make_outlook(v.home, v.away), goals, line), "Over", "Under",
                       b.margin_asian, false);
    }
    case market::asian_handicap_half:
      // Both half markets stop being quoted once the first half is over.
      if (!v.half_open) return std::nullopt;
      return two_sided(which, balanced_handicap(make_outlook(v.half_home, v.half_away)), "Home",
                       "Away", b.margin_asian, true);
    case market::goal_line_half:
      if (!v.half_open) return std::nullopt;
      return two_sided(which, balanced_total(make_outlook(v.half_home, v.half_away), goals), "Over",
                       "Under", b.margin_asian, false);
  }
  return std::nullopt;
}

sim_seconds pricing_end(const match_plan& m, const bookmaker& b) {
  // Bookmakers that do not trade in play, and matches whose kick-off is unconfirmed, stop pricing
  // at kick-off. Otherwise pricing runs to full time.
  if (!b.in_play || m.kickoff_unconfirmed) return m.kickoff;
  return m.kickoff + full_time(m);
}

}  // namespace

sim_seconds opening_time(const match_plan& m, const bookmaker& b) {
  return m.kickoff - market_lead + b.open_delay_minutes * minute_seconds;
}

namespace {

// The last regular tick at or before `last`, which is at or after the opening.
sim_seconds regular_tick(const match_plan& m, const bookmaker& b, sim_seconds last) {
  sim_seconds open = opening_time(m, b);
  sim_seconds live_from = m.kickoff + b.phase_seconds;
  // In-play ticks lie on a grid from kickoff + phase_seconds in steps of in_play_tick. Any earlier
  // moment, including the stretch just after kick-off, falls back to the last pre-match grid tick
  // before kick-off.
  if (last >= live_from) return live_from + (last - live_from) / in_play_tick * in_play_tick;
  sim_seconds before_kickoff = std::min(last, m.kickoff - 1);
  return open + (before_kickoff - open) / pre_match_tick * pre_match_tick;
}

// A price move is a tick of its own: the bookmaker quotes anew at that moment.
bool moves_at(const price_move& move, const match_plan& m, const bookmaker& b, sim_seconds last) {
  return move.bookmaker == b.name && move.at >= opening_time(m, b) && move.at <= last;
}

}  // namespace

bool prices_at(const match_plan& m, const bookmaker& b, sim_seconds t) {
  return t >= opening_time(m, b) && t < pricing_end(m, b);
}

std::optional<sim_seconds> latest_tick(const match_plan& m, const bookmaker& b, sim_seconds t) {
  // Capping at pricing_end - 1 keeps the last tick at the final quote once pricing has ended. A
  // time before the opening has no tick.
  sim_seconds last = std::min(t, pricing_end(m, b) - 1);
  if (last < opening_time(m, b)) return std::nullopt;
  sim_seconds tick = regular_tick(m, b, last);
  for (const auto& move : m.price_moves)
    if (moves_at(move, m, b, last)) tick = std::max(tick, move.at);
  return tick;
}

std::vector<sim_seconds> ticks_until(const match_plan& m, const bookmaker& b, sim_seconds t) {
  std::vector<sim_seconds> ticks;
  auto last = latest_tick(m, b, t);
  if (!last) return ticks;
  // The pre-match grid stops before kick-off, and the in-play grid starts at kickoff +
  // phase_seconds. Both stop at the latest tick.
  for (sim_seconds tick = opening_time(m, b); tick < m.kickoff && tick <= *last;
       tick += pre_match_tick)
    ticks.push_back(tick);
  for (sim_seconds tick = m.kickoff + b.phase_seconds; tick <= *last; tick += in_play_tick)
    ticks.push_back(tick);
  // Without price moves, the two grids are already in order and need no sort.
  if (m.price_moves.empty()) return ticks;
  for (const auto& move : m.price_moves)
    if (moves_at(move, m, b, *last)) ticks.push_back(move.at);
  std::sort(ticks.begin(), ticks.end());
  // The list is sorted and duplicates removed, because a move can fall exactly on a grid tick.
  ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
  return ticks;
}

bookmaker_quote quote_at(const match_plan& m, int bookmaker_index, sim_seconds tick) {
  const bookmaker& b = bookmaker_catalogue()[bookmaker_index];
  // A tick at kick-off or later is priced from the in-play view.
  view v = tick < m.kickoff ? pre_match_view(m, bookmaker_index, tick)
                            : in_play_view(m, bookmaker_index, tick);
  bookmaker_quote q{tick, {}};
  for (market which : all_markets) {
    // Markets that close at kick-off are skipped once play has begun. price_market can still
    // return nothing, as it does for the half markets after the first half.
    if (!offers(b, which) || (closes_at_kickoff(which) && tick >= m.kickoff)) continue;
    if (auto priced = price_market(which, v, b, moves_until(m, b, which, tick)))
      q.markets.push_back(std::move(*priced));
  }
  return q;
}

}  // namespace gscope::standin
