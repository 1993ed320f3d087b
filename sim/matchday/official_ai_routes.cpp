#include "matchday/official_predictions.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

// The platform's official model: its picks for a match and its record in a league. Read like
// the rest of the match catalogue: guests too, a token that is sent still checked.

namespace gscope::standin {

namespace {

asio::awaitable<reply> match_predictions(request_context& ctx) {
  const match_plan* m = ctx.state.matchday.find(ctx.path_params.at("matchId"));
  if (!m) co_return envelope_error(http::status::not_found, 404, "比赛不存在");
  co_return envelope_ok(
      official_predictions_record(ctx.state.matchday, *m, ctx.state.matchday_time.now()));
}

asio::awaitable<reply> league_hit_rate(request_context& ctx) {
  const auto& id = ctx.path_params.at("leagueId");
  for (const auto& l : ctx.state.matchday.leagues())
    if (std::to_string(l.id) == id)
      co_return envelope_ok(
          league_hit_rate_record(ctx.state.matchday, l, ctx.state.matchday_time.now()));
  co_return envelope_error(http::status::not_found, 404, "联赛不存在");
}

}  // namespace

void add_official_ai_routes(router& routes) {
  add_catalogue_read(routes, "/official-ai/matches/{matchId}/predictions", match_predictions);
  add_catalogue_read(routes, "/official-ai/leagues/{leagueId}/hit-rate", league_hit_rate);
}

}  // namespace gscope::standin
