#pragma once
#include "matchday/match_json.hpp"
#include "matchday/odds_model.hpp"

namespace gscope::standin {

// What the feeds push. A live update: {matchId, status, statusShort, score, elapsed,
// capturedAt}, the score as the document's JSON text (null before kick-off).
json live_payload(const match_plan& m, sim_seconds now);

// An odds update of one bookmaker and market: {matchId, market, bookmaker, handicapLine,
// odds, capturedAt}, the odds as the selection list's JSON text.
json odds_payload(const match_plan& m, const bookmaker& b, sim_seconds captured_at,
                  const market_quote& q);

}  // namespace gscope::standin
