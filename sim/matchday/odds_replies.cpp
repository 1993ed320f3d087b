/*
 * Builds the JSON replies for a match's odds: current prices, opening prices, half-time prices and
 * the history of price changes. Each reply walks the bookmaker catalogue through each_bookmaker,
 * asks the odds model for a tick at the time that matters and the quote at that tick, and turns
 * each market quote into a snapshot entry. markets_writer groups the entries by market, so markets
 * come out in ascending enum order whatever order the bookmakers are visited in. Nothing is kept
 * between calls; every reply is worked out again from the match plan and `now`.
 */
#include "matchday/odds_replies.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "matchday/match_timeline.hpp"
#include "matchday/odds_model.hpp"

namespace gscope::standin {

namespace {

json snapshot_entry(std::string_view bookmaker, sim_seconds at, const market_quote& q) {
  return json{{"bookmaker", bookmaker},
              {"capturedAt", utc_text(at)},
              {"handicapLine", q.line ? json(*q.line) : json(nullptr)},
              {"odds", q.odds}};
}

// Collects snapshot entries by market and writes them in the fixed market order.
class markets_writer {
 public:
  void add(market which, json entry) {
    // Keyed by the enum's integer value, so the map iterates markets in ascending enum order;
    // within a market, entries keep the order in which bookmakers were visited.
    by_market_[static_cast<int>(which)].push_back(std::move(entry));
  }

  // Moves each market's entry list into the reply, which leaves the writer's lists moved-from once
  // this returns.
  json finish() {
    json markets = json::array();
    for (auto& [which, entries] : by_market_)
      markets.push_back(json{{"market", market_name(static_cast<market>(which))},
                             {"bookmakers", std::move(entries)}});
    return json{{"markets", std::move(markets)}};
  }

 private:
  std::map<int, json> by_market_;
};

template <class Visit>
void each_bookmaker(bool all, Visit visit) {
  auto books = bookmaker_catalogue();
  // The index passed to `visit` is the catalogue position, which quote_at expects. Without `all`,
  // only bookmakers flagged main are visited.
  for (std::size_t i = 0; i < books.size(); ++i)
    if (all || books[i].main) visit(static_cast<int>(i), books[i]);
}

bool full_match_market(market which) { return !is_half_market(which); }

// The checks run in order. A match that has not reached the pause gives "not_paused_yet" even when
// its half-time is unrecorded. Only later phases can give "no_paused_record", and every other case
// counts as past the pause.
const char* half_time_reason(const match_plan& m, sim_seconds now) {
  auto phase = phase_at(m, now);
  if (phase == match_phase::not_started || phase == match_phase::first_half)
    return "not_paused_yet";
  if (phase == match_phase::kickoff_unconfirmed || m.half_time_unrecorded)
    return "no_paused_record";
  return "paused_passed";
}

}  // namespace

json current_odds_reply(const match_plan& m, odds_selection which, sim_seconds now) {
  markets_writer out;
  each_bookmaker(which.all_bookmakers, [&](int index, const bookmaker& b) {
    auto tick = latest_tick(m, b, now);
    if (!tick) return;
    for (const auto& q : quote_at(m, index, *tick).markets)
      if (!which.main_markets || is_main_market(q.which))
        out.add(q.which, snapshot_entry(b.name, *tick, q));
    // In play, a market closed at kick-off still shows its last pre-match price.
    auto pre_match = *tick >= m.kickoff ? latest_tick(m, b, m.kickoff - 1) : std::nullopt;
    // A pre-match tick is looked up only when the current tick is at or after kick-off. Asking at
    // kickoff - 1 returns the last tick strictly before kick-off, for example the last
    // quarter-hour tick before the whistle.
    if (!pre_match) return;
    for (const auto& q : quote_at(m, index, *pre_match).markets)
      if (closes_at_kickoff(q.which) && (!which.main_markets || is_main_market(q.which)))
        out.add(q.which, snapshot_entry(b.name, *pre_match, q));
  });
  return out.finish();
}

json opening_snapshot_reply(const match_plan& m, sim_seconds now) {
  markets_writer out;
  each_bookmaker(false, [&](int index, const bookmaker& b) {
    sim_seconds open = opening_time(m, b);
    // Bookmakers that have not opened by `now` are skipped, so before the first opening the reply
    // holds an empty markets list.
    if (open > now) return;
    for (const auto& q : quote_at(m, index, open).markets)
      out.add(q.which, snapshot_entry(b.name, open, q));
  });
  return out.finish();
}

json half_time_snapshot_reply(const match_plan& m, sim_seconds now) {
  const char* reason = half_time_reason(m, now);
  bool paused = std::string_view(reason) == "paused_passed";
  markets_writer out;
  each_bookmaker(false, [&](int index, const bookmaker& b) {
    // Once the pause has passed, the lookup asks for the last tick strictly before half-time
    // starts rather than the latest one.
    auto tick =
        paused ? latest_tick(m, b, m.kickoff + half_time_start(m) - 1) : latest_tick(m, b, now);
    // That tick counts as pre-pause only if it falls in play. A bookmaker whose last tick before
    // the pause is pre-match falls back to its latest tick at `now` and is labelled
    // "current_snapshot".
    bool before_pause = paused && tick && *tick >= m.kickoff;
    if (paused && !before_pause) tick = latest_tick(m, b, now);  // priced before kick-off only
    if (!tick) return;
    for (const auto& q : quote_at(m, index, *tick).markets) {
      // Half markets are dropped; only full-match prices are reported here.
      if (!full_match_market(q.which)) continue;
      json entry = snapshot_entry(b.name, *tick, q);
      entry["htSource"] = before_pause ? "pre_ht_last_tick" : "current_snapshot";
      out.add(q.which, std::move(entry));
    }
  });
  json reply = out.finish();
  reply["reason"] = reason;
  return reply;
}

json odds_history_reply(const match_plan& m, bool main_only, std::size_t limit, sim_seconds now) {
  struct point {
    sim_seconds at;
    int bookmaker;
    market which;
    std::optional<double> line;
    std::string odds;
  };
  std::vector<point> points;
  each_bookmaker(false, [&](int index, const bookmaker& b) {
    // Each bookmaker gets its own map, so a price is compared with the same bookmaker's previous
    // odds text for that market. The handicap line is not part of the comparison.
    std::map<market, std::string> last;
    for (sim_seconds tick : ticks_until(m, b, now)) {
      for (auto& q : quote_at(m, index, tick).markets) {
        if (main_only && !is_main_market(q.which)) continue;
        auto& previous = last[q.which];
        if (previous == q.odds) continue;  // only changes are recorded
        previous = q.odds;
        // `previous` already holds a copy of the text, so the quote's odds can be moved into the
        // point.
        points.push_back({tick, index, q.which, q.line, std::move(q.odds)});
      }
    }
  });
  // Points are appended one bookmaker after another, so they are sorted into time order, with
  // bookmaker index and then market breaking ties.
  std::sort(points.begin(), points.end(), [](const point& a, const point& b) {
    return std::tie(a.at, a.bookmaker, a.which) < std::tie(b.at, b.bookmaker, b.which);
  });
  // Keeps the newest `limit` points. For example, 250 points with a limit of 100 keep indices 150
  // to 249, and a limit of 0 gives an empty list.
  std::size_t first = points.size() > limit ? points.size() - limit : 0;
  json list = json::array();
  for (std::size_t i = first; i < points.size(); ++i) {
    const auto& p = points[i];
    list.push_back(json{{"capturedAt", utc_text(p.at)},
                        {"bookmaker", bookmaker_catalogue()[p.bookmaker].name},
                        {"market", market_name(p.which)},
                        {"handicapLine", p.line ? json(*p.line) : json(nullptr)},
                        {"odds", p.odds},
                        {"htSource", nullptr}});
  }
  return json{{"points", std::move(list)}};
}

}  // namespace gscope::standin
