#include "ledger/signal_book.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "matchday/random_source.hpp"

// An analyst's record is made up, not stored: every signal is drawn from the world the stand-in
// already simulates (its leagues, teams and results), keyed by the seed and the account, so that
// a run shows the same season however often it is asked and whatever was asked before.

namespace gscope::standin {

namespace {

constexpr sim_seconds season_days = 300;
constexpr int first_signal_id = 7'000'001;
constexpr int first_synthetic_match_id = 8'000'001;

// A match a signal may be about.
struct fixture {
  std::string id;
  int league = 0, home = 0, away = 0;
  sim_seconds kickoff = 0;
  std::optional<std::pair<int, int>> score;  // none while still to play
};

std::uint64_t text_key(std::string_view text) {  // FNV-1a: the same on every standard library
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

// Analysts follow the big leagues most, and one of them above all: enough signals a week in
// their own league for its win rate to mean something (the ledger ranks a league from ten).
bool big_five(const league_spec& spec) {
  return spec.tier == 1 && (spec.where == region::england || spec.where == region::spain ||
                            spec.where == region::italy || spec.where == region::germany ||
                            spec.where == region::france);
}

struct interest {
  int favourite = 0;  // index into the world's leagues
  double of(const match_world& world, int league) const {
    const league_spec& spec = *world.leagues()[league].spec;
    if (league == favourite) return 6.0;
    if (big_five(spec)) return 1.0;
    return spec.tier == 1 ? 0.3 : spec.tier == 2 ? 0.12 : 0.05;
  }
};

interest interest_of(const match_world& world, std::uint64_t key) {
  std::vector<int> big;
  for (std::size_t l = 0; l < world.leagues().size(); ++l)
    if (big_five(*world.leagues()[l].spec)) big.push_back(static_cast<int>(l));
  return {big.empty() ? 0 : big[hash_keys({key, 0xfa7}) % big.size()]};
}

// A league drawn in proportion to the analyst's interest.
int draw_league(const match_world& world, const interest& follow, random_source& r) {
  double total = 0;
  for (std::size_t l = 0; l < world.leagues().size(); ++l)
    total += follow.of(world, static_cast<int>(l));
  double pick = r.uniform() * total;
  for (std::size_t l = 0; l < world.leagues().size(); ++l) {
    pick -= follow.of(world, static_cast<int>(l));
    if (pick < 0) return static_cast<int>(l);
  }
  return static_cast<int>(world.leagues().size()) - 1;
}

std::pair<double, double> expected_goals(const match_world& world, int league, int home, int away) {
  double half = world.leagues()[league].spec->goals_per_match / 2;
  const team& h = world.teams()[home];
  const team& a = world.teams()[away];
  return {std::clamp(half * h.attack * a.defence * 1.12, 0.25, 3.8),
          std::clamp(half * a.attack * h.defence * 0.9, 0.25, 3.8)};
}

double to_quarter(double x) { return std::round(x * 4) / 4; }
double two_decimals(double x) { return std::round(x * 100) / 100; }

std::string line_text(double line, bool signed_form) {
  if (line == 0) return "0";
  char text[16];
  std::snprintf(text, sizeof text, signed_form ? "%+g" : "%g", line);
  return text;
}

enum class half_outcome { win, push, lose };

half_outcome outcome_of(double margin) {
  return margin > 0 ? half_outcome::win : margin < 0 ? half_outcome::lose : half_outcome::push;
}

// A bet on "margin + line > 0": quarter lines are two half stakes on the lines either side.
settlement settle_line(double margin, double line) {
  bool quarter = std::fmod(std::abs(line) * 4, 2) == 1;
  half_outcome a = outcome_of(margin + (quarter ? line - 0.25 : line));
  half_outcome b = outcome_of(margin + (quarter ? line + 0.25 : line));
  if (a == b)
    return a == half_outcome::win    ? settlement::win
           : a == half_outcome::push ? settlement::push
                                     : settlement::lose;
  bool has_win = a == half_outcome::win || b == half_outcome::win;
  return has_win ? settlement::win_half : settlement::lose_half;
}

double profit_of(settlement s, double odds) {
  switch (s) {
    case settlement::win:
      return two_decimals(odds - 1);
    case settlement::win_half:
      return two_decimals((odds - 1) / 2);
    case settlement::lose_half:
      return -0.5;
    case settlement::lose:
      return -1;
    default:
      return 0;
  }
}

bool wins(settlement s) { return s == settlement::win || s == settlement::win_half; }

// One choice of selection with its line (from that selection's side) and how it settles.
struct pick {
  std::string selection;
  std::optional<double> line;
  double odds = 0;
  settlement result = settlement::pending;
};

std::vector<pick> choices(const fixture& f, const std::string& market, double lh, double la,
                          random_source& r) {
  std::optional<std::pair<int, int>> s = f.score;
  auto settle = [&](auto&& rule) { return s ? rule(s->first, s->second) : settlement::pending; };
  std::vector<pick> picks;
  if (market == "HANDICAP") {
    double home_line = std::clamp(-to_quarter(lh - la), -2.5, 2.5);
    double price = two_decimals(r.uniform(1.8, 2.06));
    picks.push_back({"HOME", home_line, price,
                     settle([&](int h, int a) { return settle_line(h - a, home_line); })});
    picks.push_back({"AWAY", -home_line, two_decimals(3.86 - price),
                     settle([&](int h, int a) { return settle_line(a - h, -home_line); })});
  } else if (market == "TOTAL_GOALS") {
    double line = std::clamp(to_quarter(lh + la), 1.75, 4.0);
    double price = two_decimals(r.uniform(1.8, 2.06));
    picks.push_back(
        {"OVER", line, price, settle([&](int h, int a) { return settle_line(h + a, -line); })});
    picks.push_back({"UNDER", line, two_decimals(3.86 - price),
                     settle([&](int h, int a) { return settle_line(-(h + a), line); })});
  } else if (market == "1X2") {
    double home = std::clamp(0.45 + 0.18 * (lh - la), 0.12, 0.78), draw = 0.26;
    double away = std::max(0.08, 1 - home - draw);
    double sum = home + draw + away;
    auto odds = [&](double p) { return two_decimals(0.95 * sum / p); };
    auto result = [&](int sign) {
      return settle([&](int h, int a) {
        return (h > a ? 1 : h < a ? -1 : 0) == sign ? settlement::win : settlement::lose;
      });
    };
    picks.push_back({"HOME", std::nullopt, odds(home), result(1)});
    picks.push_back({"DRAW", std::nullopt, odds(draw), result(0)});
    picks.push_back({"AWAY", std::nullopt, odds(away), result(-1)});
  } else {  // BTTS
    double price = two_decimals(r.uniform(1.7, 2.1));
    auto both = [](int h, int a) { return h > 0 && a > 0; };
    picks.push_back({"YES", std::nullopt, price, settle([&](int h, int a) {
                       return both(h, a) ? settlement::win : settlement::lose;
                     })});
    picks.push_back({"NO", std::nullopt, two_decimals(3.8 - price), settle([&](int h, int a) {
                       return both(h, a) ? settlement::lose : settlement::win;
                     })});
  }
  return picks;
}

signal_record make_signal(const match_world& world, const fixture& f, std::uint64_t key,
                          sim_seconds start) {
  random_source r(key);
  auto [lh, la] = expected_goals(world, f.league, f.home, f.away);
  double m = r.uniform();
  std::string market = m < 0.45 ? "HANDICAP" : m < 0.8 ? "TOTAL_GOALS" : m < 0.92 ? "1X2" : "BTTS";
  std::vector<pick> picks = choices(f, market, lh, la, r);
  // The analyst has an edge: a pick that came good is taken somewhat more often than chance.
  std::size_t chosen = r.next() % picks.size();
  if (f.score && r.chance(0.12)) {
    auto good =
        std::find_if(picks.begin(), picks.end(), [](const pick& p) { return wins(p.result); });
    if (good != picks.end()) chosen = static_cast<std::size_t>(good - picks.begin());
  }
  const pick& p = picks[chosen];

  signal_record s;
  s.match_id = f.id;
  s.league = f.league;
  s.league_name = std::string(world.leagues()[f.league].spec->name);
  s.home_name = world.teams()[f.home].name.plain;
  s.away_name = world.teams()[f.away].name.plain;
  s.market = market;
  s.selection = p.selection;
  bool handicap = market == "HANDICAP";
  if (p.line) s.publish_line = line_text(*p.line, handicap);
  s.publish_odds = p.odds;
  if (f.kickoff > start) {
    s.published =
        std::min(f.kickoff - 2 * hour_seconds, start - r.between(10, 600) * minute_seconds);
    return s;  // still to play: no close, no score, no result
  }
  s.published = f.kickoff - r.between(2, 30) * hour_seconds - r.between(0, 3) * 15 * minute_seconds;

  // The close: the line moves a quarter now and then, the price drifts, a little more often
  // away from the analyst's pick than towards it.
  double gain = 0;
  std::optional<double> closing_line = p.line;
  if (p.line && r.chance(0.2)) {
    double step = r.chance(0.6) ? 0.25 : -0.25;  // in the pick's favour when positive
    // A higher line is better for a handicap side and for "under", a lower one for "over".
    closing_line = *p.line + (p.selection == "OVER" ? step : -step);
    gain = step;
  }
  if (closing_line) s.closing_line = line_text(*closing_line, handicap);
  double closing = std::max(1.05, two_decimals(p.odds * std::exp(0.045 * r.normal() - 0.012)));
  s.closing_odds = closing;
  s.clv = std::round((p.odds / closing - 1 + gain * 0.4) * 1000) / 1000;

  if (r.chance(0.012)) {  // abandoned: the stakes are returned
    s.status = settlement::void_;
    s.profit = 0;
    return s;
  }
  s.final_home = f.score->first;
  s.final_away = f.score->second;
  s.status = p.result;
  s.profit = profit_of(p.result, p.odds);
  return s;
}

std::pair<int, int> final_score(const match_plan& m) {
  std::pair<int, int> score{0, 0};
  for (const auto& e : m.events)
    if (is_goal(e.kind)) (e.team == side::home ? score.first : score.second) += 1;
  return score;
}

// Takes each fixture with a chance that gives about `expected` signals in all, the leagues
// the analyst follows more often.
void take(const match_world& world, const interest& follow, const std::vector<fixture>& from,
          double expected, std::uint64_t key,
          std::vector<std::pair<const fixture*, std::uint64_t>>& taken) {
  double weights = 0;
  for (const auto& f : from) weights += follow.of(world, f.league);
  if (weights == 0) return;
  for (const auto& f : from) {
    std::uint64_t k = hash_keys({key, text_key(f.id)});
    double p = expected * follow.of(world, f.league) / weights;
    if (static_cast<double>(k >> 11) * 0x1.0p-53 < p)
      taken.emplace_back(&f, hash_keys({k, 0x51'9a1}));
  }
}

}  // namespace

const char* settlement_code(settlement s) {
  switch (s) {
    case settlement::win:
      return "WIN";
    case settlement::win_half:
      return "WIN_HALF";
    case settlement::push:
      return "PUSH";
    case settlement::lose_half:
      return "LOSE_HALF";
    case settlement::lose:
      return "LOSE";
    case settlement::void_:
      return "VOID";
    default:
      return "PENDING";
  }
}

std::vector<signal_record> season_of_signals(const match_world& world, std::int64_t account_id) {
  const sim_seconds start = world.start();
  const std::uint64_t key =
      hash_keys({world.seed(), static_cast<std::uint64_t>(account_id), 0x1ed9e7});
  std::vector<fixture> earlier, history, recent, coming;

  for (const auto& h : world.history())
    history.push_back(
        {h.id, h.league, h.home, h.away, h.kickoff, std::pair{h.home_goals, h.away_goals}});
  for (const auto& m : world.matches()) {
    if (m.kickoff + 3 * hour_seconds <= start)
      recent.push_back({m.id, m.league, m.home, m.away, m.kickoff, final_score(m)});
    else if (m.kickoff > start && m.kickoff <= start + 36 * hour_seconds)
      coming.push_back({m.id, m.league, m.home, m.away, m.kickoff, std::nullopt});
  }

  // Where the world knows no matches (before its earlier rounds, and between them and the
  // simulated days), matches of the same leagues and teams are made up.
  sim_seconds season_start = start - season_days * day_seconds;
  sim_seconds first_known = history.empty() ? start : history.front().kickoff;
  sim_seconds last_known = history.empty() ? start : history.back().kickoff;
  sim_seconds next_known = recent.empty() ? start : recent.front().kickoff;
  random_source r(hash_keys({key, 0xea71}));
  int synthetic = 0;
  auto unknown = [&](sim_seconds day) {
    return day + day_seconds <= first_known ||
           (day > last_known && day + day_seconds <= next_known);
  };
  const interest follow = interest_of(world, key);
  for (sim_seconds day = season_start; day < start; day += day_seconds)
    for (int i = r.between(3, 6); i > 0 && unknown(day); --i) {
      int l = draw_league(world, follow, r);
      const auto& teams = world.leagues()[l].teams;
      int h = teams[r.between(0, static_cast<int>(teams.size()) - 1)];
      int a = h;
      while (a == h) a = teams[r.between(0, static_cast<int>(teams.size()) - 1)];
      auto [lh, la] = expected_goals(world, l, h, a);
      sim_seconds kickoff = day + r.between(11 * 4, 21 * 4) * 15 * minute_seconds;
      earlier.push_back({std::to_string(first_synthetic_match_id + synthetic++), l, h, a, kickoff,
                         std::pair{r.poisson(lh), r.poisson(la)}});
    }

  auto days = [](const std::vector<fixture>& f) {
    return f.empty() ? 0.0
                     : static_cast<double>(f.back().kickoff - f.front().kickoff) / day_seconds + 1;
  };
  std::sort(earlier.begin(), earlier.end(),
            [](const fixture& a, const fixture& b) { return a.kickoff < b.kickoff; });
  std::vector<std::pair<const fixture*, std::uint64_t>> taken;
  // The made-up matches are the analyst's own picks already; of the known ones a share.
  for (const auto& f : earlier) taken.emplace_back(&f, hash_keys({key, 1, text_key(f.id)}));
  take(world, follow, history, 1.6 * days(history), hash_keys({key, 2}), taken);
  take(world, follow, recent, 8.0 * days(recent), hash_keys({key, 3}), taken);
  take(world, follow, coming, 5.0, hash_keys({key, 4}), taken);

  std::vector<signal_record> signals;
  signals.reserve(taken.size());
  for (const auto& [f, k] : taken) signals.push_back(make_signal(world, *f, k, start));
  std::stable_sort(
      signals.begin(), signals.end(),
      [](const signal_record& a, const signal_record& b) { return a.published < b.published; });
  for (std::size_t i = 0; i < signals.size(); ++i)
    signals[i].id = std::to_string(first_signal_id + static_cast<int>(i));
  return signals;
}

}  // namespace gscope::standin
