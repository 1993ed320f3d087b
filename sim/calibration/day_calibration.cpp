/*
 * Builds a match world for each seed, settles every confirmed match on its full-time score and
 * reads back each bookmaker's prices half an hour before kick-off from the JSON selection lists. A
 * collector accumulates result counts, goal totals, per-bookmaker overround sums and bands of fair
 * implied probability against outcomes; finish turns the overround sums into means and hands the
 * figures over. check_figures sets the headline shares beside fixed real-league ranges.
 */
#include "calibration/day_calibration.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "matchday/match_timeline.hpp"
#include "matchday/match_world.hpp"
#include "matchday/odds_model.hpp"

// The prices are read back from the quotes the clients receive (the JSON selection lists), so
// that what is measured is what an analyst sees, rounding of the prices included.

namespace gscope::standin {

namespace {

constexpr int band_count = 10;
constexpr sim_seconds price_lead = 30 * minute_seconds;  // before the late pre-match moves

struct selection {
  std::string value;
  double odd = 0;
};

// Text that does not parse as a JSON array gives no selections, which the selection-count checks
// in add_quote then pass over.
std::vector<selection> selections_of(const std::string& odds) {
  std::vector<selection> out;
  auto list = nlohmann::json::parse(odds, nullptr, false);
  if (!list.is_array()) return out;
  for (const auto& item : list)
    out.push_back({item.value("value", ""), std::stod(item.value("odd", "0"))});
  return out;
}

// The book with its margin taken off in proportion, and the margin.
std::vector<double> fair_shares(const std::vector<selection>& items, double& overround) {
  double sum = 0;
  for (const auto& s : items) sum += 1 / s.odd;
  // Example: two prices of 1.90 sum to about 1.0526, so the overround is 0.0526 and each fair
  // share is 0.5.
  overround = sum - 1;
  std::vector<double> shares;
  for (const auto& s : items) shares.push_back(1 / s.odd / sum);
  return shares;
}

double line_of(const std::string& value) {
  auto blank = value.find(' ');
  return blank == std::string::npos ? 0 : std::stod(value.substr(blank + 1));
}

// A bet on "margin + line > 0", a quarter line as two half stakes: stakes won and decided.
std::pair<double, double> settle(int margin, double line) {
  // Quarter lines are those whose four-fold size is odd, such as 0.25 or 1.75; margin 0 on line
  // −0.25 splits into −0.5 (decided, lost) and 0 (push), giving won 0 and decided 0.5.
  bool quarter = std::fmod(std::abs(line) * 4, 2.0) == 1.0;
  double won = 0, decided = 0;
  for (double part : quarter ? std::array{line - 0.25, line + 0.25} : std::array{line, line}) {
    double result = margin + part;
    if (result != 0) decided += 0.5;
    if (result > 0) won += 0.5;
  }
  return {won, decided};
}

class collector {
 public:
  collector() {
    for (const char* name : {"1X2", "Asian Handicap (home)", "Goal Line (over)"}) {
      price_calibration p{name, {}};
      for (int b = 0; b < band_count; ++b)
        p.bands.push_back({double(b) / band_count, double(b + 1) / band_count, 0, 0, 0});
      figures_.prices.push_back(std::move(p));
    }
  }

  void add_day(const match_world& world) {
    ++figures_.days;
    for (const auto& m : world.matches())
      if (!m.kickoff_unconfirmed) add_match(m);
  }

  day_figures finish() {
    for (const auto& b : bookmaker_catalogue()) {
      // operator[] yields zero sums for a bookmaker that quoted nothing, and max(1, …) keeps its
      // mean at 0 instead of dividing by zero.
      const auto& s = margins_[std::string(b.name)];
      figures_.margins.push_back({std::string(b.name), s.result / std::max(1, s.results),
                                  s.asian / std::max(1, s.asians)});
    }
    return std::move(figures_);
  }

 private:
  struct margin_sums {
    double result = 0, asian = 0;
    int results = 0, asians = 0;
  };

  void add_match(const match_plan& m) {
    score_pair s = score_until(m, full_time(m));
    ++figures_.matches;
    int total = s.home + s.away;
    figures_.goals += total;
    // Totals of 7 or more all fall into the last column.
    ++figures_.by_total[std::min(total, goal_columns - 1)];
    figures_.goalless += total == 0;
    (s.home > s.away   ? figures_.home_wins
     : s.home < s.away ? figures_.away_wins
                       : figures_.draws)++;
    auto books = bookmaker_catalogue();
    for (std::size_t b = 0; b < books.size(); ++b) {
      auto tick = latest_tick(m, books[b], m.kickoff - price_lead);
      // A match without a tick for this book still counts in the results but adds no prices of it.
      if (!tick) continue;
      for (const auto& q : quote_at(m, static_cast<int>(b), *tick).markets)
        add_quote(books[b].name, q, s);
    }
  }

  void add_quote(std::string_view bookmaker, const market_quote& q, score_pair s) {
    auto items = selections_of(q.odds);
    double overround = 0;
    auto fair = fair_shares(items, overround);
    auto& margin = margins_[std::string(bookmaker)];
    if (q.which == market::match_winner && items.size() == 3) {
      margin.result += overround;
      ++margin.results;
      // Outcome indices are compared with selection positions, so the three selections are taken
      // as home, draw, away.
      int outcome = s.home > s.away ? 0 : s.home == s.away ? 1 : 2;
      for (int i = 0; i < 3; ++i) add_band(0, fair[i], i == outcome ? 1 : 0, 1);
    } else if ((q.which == market::asian_handicap || q.which == market::goal_line) &&
               items.size() == 2) {
      margin.asian += overround;
      ++margin.asians;
      double line = line_of(items[0].value);
      bool handicap = q.which == market::asian_handicap;
      auto [won, decided] =
          handicap ? settle(s.home - s.away, line) : settle(s.home + s.away, -line);
      if (decided > 0) add_band(handicap ? 1 : 2, fair[0], won, decided);
    }
  }

  void add_band(int which, double implied, double won, double stakes) {
    // Example: fair 0.47 goes to band 4 (0.4 to 0.5); the clamp keeps exactly 1.0 in band 9.
    int band = std::clamp(static_cast<int>(implied * band_count), 0, band_count - 1);
    auto& b = figures_.prices[which].bands[band];
    b.stakes += stakes;
    b.implied += implied * stakes;
    b.won += won;
  }

  day_figures figures_;
  std::map<std::string, margin_sums> margins_;
};

}  // namespace

day_figures measure_days(std::span<const std::uint64_t> seeds, sim_seconds start) {
  collector c;
  // Every day starts at the same time and differs only in its seed.
  for (auto seed : seeds) c.add_day(match_world(seed, start));
  return c.finish();
}

std::vector<figure_check> check_figures(const day_figures& f) {
  return {
      {{"mean goals", 2.6, 2.9, "2.6-2.9"}, f.mean_goals()},
      {{"home wins", 0.42, 0.48, "about 0.45"}, f.share(f.home_wins)},
      {{"draws", 0.23, 0.28, "about 0.25"}, f.share(f.draws)},
      {{"away wins", 0.27, 0.33, "about 0.30"}, f.share(f.away_wins)},
      {{"0:0", 0.06, 0.09, "7-8 %"}, f.share(f.goalless)},
      {{"7+ goals", 0.005, 0.025, "about 1.5 %"}, f.seven_or_more()},
  };
}

}  // namespace gscope::standin
