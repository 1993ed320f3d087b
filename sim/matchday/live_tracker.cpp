/*
 * Follows the matches near play and turns their changes into feed updates. take_new walks the
 * match list with the next_ cursor and stops at the first match more than ten minutes before
 * kickoff, so the matches must be in kickoff order for none to be skipped. Each watch keeps the
 * last live key and, per bookmaker slot, the last tick and odds per market; read compares against
 * them and records the new values. A watch is dropped two minutes after full time, later when the
 * result still awaits confirmation.
 */
#include "matchday/live_tracker.hpp"

#include <algorithm>

#include "matchday/live_payloads.hpp"
#include "matchday/match_timeline.hpp"

namespace gscope::standin {

namespace {

constexpr sim_seconds view_lead = 10 * minute_seconds;
constexpr sim_seconds view_tail = 2 * minute_seconds;

// When the match's last change has been reported.
sim_seconds out_of_view(const match_plan& m) {
  // With an unconfirmed kickoff the match leaves view two minutes after its scheduled kickoff.
  if (m.kickoff_unconfirmed) return m.kickoff + view_tail;
  sim_seconds end = m.kickoff + full_time(m) + view_tail;
  return m.result_unconfirmed ? end + result_confirmation_delay : end;
}

std::string live_key(const match_plan& m, sim_seconds now) {
  auto reading = status_at(m, now);
  // Status, short code, elapsed (−1 when none) and score text joined; a difference in any of them
  // gives a live update.
  return std::string(reading.status) + "|" + std::string(reading.short_code.value_or("")) + "|" +
         std::to_string(reading.elapsed.value_or(-1)) + "|" + score_document(m, now).value_or("");
}

}  // namespace

std::string_view channel_name(feed_channel c) { return c == feed_channel::live ? "live" : "odds"; }

void live_tracker::take_new(sim_seconds now) {
  const auto& matches = world_.matches();
  for (; next_ < matches.size() && matches[next_].kickoff - view_lead <= now; ++next_) {
    const match_plan& m = matches[next_];
    // A match already out of view is passed over for good, as the cursor moves on.
    if (out_of_view(m) < now) continue;
    watch w;
    w.match = &m;
    // Read with no output to prime the keys, so joining a match under way emits no burst; only
    // later changes are reported.
    read(w, now, nullptr);
    watched_.push_back(std::move(w));
  }
}

// Brings the watch up to `now`, appending to `out` what changed (nothing when out is null).
void live_tracker::read(watch& w, sim_seconds now, std::vector<live_update>* out) const {
  const match_plan& m = *w.match;
  std::string key = live_key(m, now);
  if (key != w.live_key) {
    w.live_key = std::move(key);
    if (out) out->push_back({m.id, feed_channel::live, live_payload(m, now)});
  }
  // When the match's price moves have grown, every bookmaker's quotes are re-read even if its tick
  // is unchanged.
  bool moved = m.price_moves.size() != w.price_moves;
  w.price_moves = m.price_moves.size();
  auto books = bookmaker_catalogue();
  for (std::size_t b = 0; b < bookmaker_slots && b < books.size(); ++b) {
    auto tick = latest_tick(m, books[b], now);
    auto& seen = w.books[b];
    // No tick means the bookmaker has not priced yet.
    if (!tick || (tick == seen.tick && !moved)) continue;
    seen.tick = tick;
    for (auto& q : quote_at(m, static_cast<int>(b), *tick).markets) {
      auto& last = seen.odds[static_cast<std::size_t>(q.which)];
      // seen.odds is indexed by market ordinal; only changed odds go out.
      if (last == q.odds) continue;
      if (out) out->push_back({m.id, feed_channel::odds, odds_payload(m, books[b], *tick, q)});
      last = std::move(q.odds);
    }
  }
}

std::vector<live_update> live_tracker::advance(sim_seconds now) {
  take_new(now);
  std::vector<live_update> updates;
  for (auto& w : watched_) read(w, now, &updates);
  // Removed after the read, so the last change before leaving view is still reported.
  std::erase_if(watched_, [&](const watch& w) { return out_of_view(*w.match) < now; });
  return updates;
}

}  // namespace gscope::standin
