/*
 * Builds the JSON for the analyst's ledger from signal records that arrive sorted oldest first by
 * publication time. `tally` counts one group of signals. `ledger_summary` walks the signals
 * forward within the window, feeding one overall tally and one per league index, and tracks
 * streaks and the cumulative profit curve along the way. `ledger_signals_page` walks them
 * backward, so the newest come first, and emits only the slice belonging to the requested page.
 */
#include "ledger/ledger_records.hpp"

#include <algorithm>
#include <cmath>
#include <map>

// The figures are the platform's: the page only formats them, so they are computed here the
// way an analyst's record is usually kept (one unit staked per signal, half results counting
// half, pushes and void signals neither won nor lost).

namespace gscope::standin {

namespace {

// Rounds to the nearest hundredth, e.g. 3.14159 → 314.159 → 314 → 3.14.
json two_decimals(double x) { return std::round(x * 100) / 100; }

// An empty base yields null instead of a division by zero; 3 of 8 gives 37.5.
json rate(int part, int whole) {
  return whole == 0 ? json(nullptr) : two_decimals(100.0 * part / whole);
}

bool won(settlement s) { return s == settlement::win || s == settlement::win_half; }
bool lost(settlement s) { return s == settlement::lose || s == settlement::lose_half; }
// What a signal stakes: a void one is returned, a pending one is not yet counted.
bool staked(settlement s) { return s != settlement::void_ && s != settlement::pending; }

// total counts pending signals too and settled excludes them. decided holds only wins and losses,
// half results included, so pushes and voids count as settled but stay out of the win rate. stakes
// leaves out voids for the ROI. Example: a win at 1.9 (+0.9), a push (0) and a loss (−1) give
// settled 3, decided 2, winRate 50, stakes 3, profit −0.1 and roi −3.33.
struct tally {
  int total = 0, settled = 0, wins = 0, decided = 0, stakes = 0;
  double profit = 0;
  void add(const signal_record& s) {
    ++total;
    if (s.status == settlement::pending) return;
    ++settled;
    if (won(s.status)) ++wins;
    if (won(s.status) || lost(s.status)) ++decided;
    if (staked(s.status)) ++stakes;
    profit += s.profit.value_or(0);
  }
  json win_rate() const { return rate(wins, decided); }
  json roi() const { return stakes == 0 ? json(nullptr) : two_decimals(100.0 * profit / stakes); }
};

// Any tier other than 1 or 2 is reported as TIER3.
const char* tier_code(int tier) { return tier == 1 ? "TIER1" : tier == 2 ? "TIER2" : "TIER3"; }

json optional_value(const auto& v) { return v ? json(*v) : json(nullptr); }

}  // namespace

std::string business_text(sim_seconds t) {
  // Shifting by eight hours gives business time; the 'T' at index 10 becomes a space and the
  // trailing 'Z' is dropped.
  std::string text = utc_text(t + 8 * hour_seconds);  // 2025-05-10T12:30:00Z
  text[10] = ' ';
  text.pop_back();
  return text;
}

json ledger_summary(const match_world& world, const std::vector<signal_record>& signals,
                    sim_seconds now, int days) {
  // Both ends of the window are inclusive: a signal published exactly at `from` or at `now`
  // counts.
  const sim_seconds from = now - static_cast<sim_seconds>(days) * day_seconds;
  tally all;
  std::map<int, tally> by_league;
  int clv_known = 0, clv_positive = 0, win_run = 0, lose_run = 0, max_win = 0, max_lose = 0;
  double cumulative = 0;
  json curve = json::array();
  for (const auto& s : signals) {  // oldest first
    if (s.published < from || s.published > now) continue;
    all.add(s);
    by_league[s.league].add(s);
    if (s.clv) {
      ++clv_known;
      clv_positive += *s.clv > 0;
    }
    // A push, void or pending signal neither extends nor breaks a run, so win, push, win is a win
    // streak of 2.
    if (won(s.status)) {
      max_win = std::max(max_win, ++win_run);
      lose_run = 0;
    } else if (lost(s.status)) {
      max_lose = std::max(max_lose, ++lose_run);
      win_run = 0;
    }
    // Each settled signal adds one curve point, a void one included with zero profit; pending
    // signals add none.
    if (s.status != settlement::pending) {
      cumulative += s.profit.value_or(0);
      curve.push_back({{"cumProfit", two_decimals(cumulative)}});
    }
  }
  json ranking = json::array();
  // by_league is an ordered map on league index, so the ranking follows index order; sampleCount
  // is the settled count.
  for (const auto& [index, t] : by_league) {
    const league& l = world.leagues()[index];
    ranking.push_back({{"leagueId", l.id},
                       {"leagueName", l.spec->name},
                       {"tier", tier_code(l.spec->tier)},
                       {"sampleCount", t.settled},
                       {"winRate", t.win_rate()},
                       {"roi", t.roi()},
                       {"profit", two_decimals(t.profit)}});
  }
  return {{"total", all.total},
          {"settled", all.settled},
          {"winRate", all.win_rate()},
          {"roi", all.roi()},
          {"profit", two_decimals(all.profit)},
          {"clvPositiveRate", rate(clv_positive, clv_known)},
          {"maxWinStreak", max_win},
          {"maxLoseStreak", max_lose},
          {"roiCurve", std::move(curve)},
          {"leagueRanking", std::move(ranking)},
          {"dataAsOf", business_text(now)}};
}

json ledger_signals_page(const match_world& world, const std::vector<signal_record>& signals,
                         const signal_filter& filter) {
  auto passes = [&](const signal_record& s) {
    // The league filter accepts either the stored league name or the league's numeric id written
    // as text.
    if (filter.match_id && s.match_id != *filter.match_id) return false;
    if (filter.league && s.league_name != *filter.league &&
        std::to_string(world.leagues()[s.league].id) != *filter.league)
      return false;
    return true;
  };
  json records = json::array();
  long total = 0;
  // The zero-based position of the page's first record among the signals that pass: page 3 of size
  // 20 starts at 40 and takes 40 to 59.
  const long first = static_cast<long>(filter.page - 1) * filter.page_size;
  for (auto it = signals.rbegin(); it != signals.rend(); ++it) {  // newest first
    if (!passes(*it)) continue;
    if (total >= first && total < first + filter.page_size) {
      const signal_record& s = *it;
      records.push_back({{"id", s.id},
                         {"matchId", s.match_id},
                         {"leagueName", s.league_name},
                         {"homeName", s.home_name},
                         {"awayName", s.away_name},
                         {"market", s.market},
                         {"selection", s.selection},
                         {"publishLine", optional_value(s.publish_line)},
                         {"publishOdds", s.publish_odds},
                         {"closingLine", optional_value(s.closing_line)},
                         {"closingOdds", optional_value(s.closing_odds)},
                         {"clvPositive", s.clv ? json(*s.clv > 0) : json(nullptr)},
                         {"clvValue", optional_value(s.clv)},
                         {"finalHome", optional_value(s.final_home)},
                         {"finalAway", optional_value(s.final_away)},
                         {"settleStatus", settlement_code(s.status)},
                         {"profit", optional_value(s.profit)},
                         {"publishedAt", business_text(s.published)}});
    }
    // total counts every passing signal, not just the page, so the loop always walks the whole
    // list.
    ++total;
  }
  return {{"records", std::move(records)}, {"total", total}};
}

}  // namespace gscope::standin
