/*
 * Shapes match states and odds quotes into the JSON objects the feeds push, empty optional fields
 * becoming null. live_payload reads status and score at the same `now` that stamps capturedAt;
 * odds_payload stamps the given tick time instead.
 */
#include "matchday/live_payloads.hpp"

#include "matchday/match_timeline.hpp"

namespace gscope::standin {

json live_payload(const match_plan& m, sim_seconds now) {
  auto reading = status_at(m, now);
  auto score = score_document(m, now);
  return json{{"matchId", m.id},
              {"status", reading.status},
              {"statusShort", reading.short_code ? json(*reading.short_code) : json(nullptr)},
              {"score", score ? json(*score) : json(nullptr)},
              {"elapsed", reading.elapsed ? json(*reading.elapsed) : json(nullptr)},
              {"capturedAt", utc_text(now)}};
}

// capturedAt is the bookmaker's tick, not the present moment.
json odds_payload(const match_plan& m, const bookmaker& b, sim_seconds captured_at,
                  const market_quote& q) {
  return json{{"matchId", m.id},     {"market", market_name(q.which)},
              {"bookmaker", b.name}, {"handicapLine", q.line ? json(*q.line) : json(nullptr)},
              {"odds", q.odds},      {"capturedAt", utc_text(captured_at)}};
}

}  // namespace gscope::standin
