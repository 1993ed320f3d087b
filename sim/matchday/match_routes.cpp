/*
 * Registers the GET routes for match lists and per-match records, each answered from the shared
 * matchday world at the clock's current simulated time. Per-match routes go through per_match,
 * which looks up the id, reads the clock and wraps the reader's result in the ok envelope or turns
 * a query_error into a 400. record_of adapts the record builders that take no parameters to that
 * reader shape. The parameter helpers return nullopt on bad text, so each reader can name the
 * parameter in its refusal.
 */
#include <charconv>
#include <functional>

#include "matchday/form_records.hpp"
#include "matchday/match_list_query.hpp"
#include "matchday/odds_replies.hpp"
#include "matchday/preview_records.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

// The match catalogue: lists, the match record and the records that hang off a match, all
// read from the simulated day at the moment of the call. Guests read it too (their board
// works from these snapshots); a token that is sent is still checked.

namespace gscope::standin {

namespace {

reply bad_query(std::string_view message) {
  // Passes 400 both as the HTTP status and as the envelope code.
  return envelope_error(http::status::bad_request, 400, message);
}

asio::awaitable<reply> list_matches(request_context& ctx) {
  auto query = read_list_query(ctx.target);
  // A bad query is answered before the clock is read or any match selected.
  if (auto* error = std::get_if<query_error>(&query)) co_return bad_query(error->message);
  const auto& world = ctx.state.matchday;
  // The clock is read once, so every record on the page describes the same moment.
  sim_seconds now = ctx.state.matchday_time.now();
  auto page = select_matches(world, std::get<match_list_query>(query), now);
  json records = json::array();
  for (const match_plan* m : page.records) records.push_back(match_record(world, *m, now));
  // total counts the whole filtered list, not just this page.
  co_return envelope_ok(json{{"records", std::move(records)}, {"total", page.total}});
}

// An absent parameter gives the fallback; present text must be a whole number within [low, high],
// or the result is nullopt.
std::optional<int> whole_param(const request_context& ctx, std::string_view name, int fallback,
                               int low, int high) {
  auto text = ctx.target.param(name);
  if (!text) return fallback;
  int value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Only the exact lowercase words are accepted; "1" or "True" gives nullopt.
std::optional<bool> flag_param(const request_context& ctx, std::string_view name, bool fallback) {
  auto text = ctx.target.param(name);
  if (!text) return fallback;
  if (*text == "true") return true;
  if (*text == "false") return false;
  return std::nullopt;
}

// What a per-match record is made of: the world, the match and the moment; or the message of
// a refused query.
using match_reader = std::function<std::variant<json, query_error>(request_context&,
                                                                   const match_plan&, sim_seconds)>;

route_handler per_match(match_reader read) {
  return [read = std::move(read)](request_context& ctx) -> asio::awaitable<reply> {
    // An unknown id is answered with 404 before any parameter is checked.
    const match_plan* m = ctx.state.matchday.find(ctx.path_params.at("id"));
    if (!m) co_return envelope_error(http::status::not_found, 404, "比赛不存在");
    auto result = read(ctx, *m, ctx.state.matchday_time.now());
    if (auto* error = std::get_if<query_error>(&result)) co_return bad_query(error->message);
    co_return envelope_ok(std::move(std::get<json>(result)));
  };
}

std::variant<json, query_error> read_odds(request_context& ctx, const match_plan& m,
                                          sim_seconds now) {
  // Defaults are every market and the default bookmakers. The two words become the flags
  // bookmakers=all and scope=main for current_odds_reply.
  auto scope = ctx.target.param("scope").value_or("all");
  auto books = ctx.target.param("bookmakers").value_or("default");
  if (scope != "all" && scope != "main") return query_error{"scope 须为 all 或 main"};
  if (books != "all" && books != "default") return query_error{"bookmakers 须为 all 或 default"};
  return current_odds_reply(m, {books == "all", scope == "main"}, now);
}

std::variant<json, query_error> read_history(request_context& ctx, const match_plan& m,
                                             sim_seconds now) {
  // Both parameters are read before either is checked, and a bad limit is reported first.
  auto limit = whole_param(ctx, "limit", 100, 1, 1000);
  auto main_only = flag_param(ctx, "mainOnly", true);
  if (!limit) return query_error{"limit 须为 1–1000 的整数"};
  if (!main_only) return query_error{"mainOnly 须为 true 或 false"};
  return odds_history_reply(m, *main_only, static_cast<std::size_t>(*limit), now);
}

std::variant<json, query_error> read_goal_timing(request_context& ctx, const match_plan& m,
                                                 sim_seconds) {
  auto window = whole_param(ctx, "window", 30, 1, 100);
  if (!window) return query_error{"window 须为 1–100 的整数"};
  // The moment is not used; the timing record depends on the world, the match and the window
  // alone.
  return goal_timing_record(ctx.state.matchday, m, *window);
}

using record_maker = json (*)(const match_world&, const match_plan&, sim_seconds);

// A per-match record that takes no query parameters.
route_handler record_of(record_maker make) {
  // The builder is a plain function pointer, so only free functions or lambdas without captures
  // fit, as in the registrations below.
  return per_match([make](request_context& ctx, const match_plan& m,
                          sim_seconds now) -> std::variant<json, query_error> {
    return make(ctx.state.matchday, m, now);
  });
}

}  // namespace

void add_match_routes(router& routes) {
  add_catalogue_read(routes, "/matches", list_matches);
  add_catalogue_read(routes, "/matches/{id}", record_of(match_record));
  add_catalogue_read(routes, "/matches/{id}/events", record_of(events_record));
  add_catalogue_read(routes, "/matches/{id}/h2h", record_of(head_to_head_record));
  add_catalogue_read(routes, "/matches/{id}/recent-form", record_of(recent_form_record));
  add_catalogue_read(routes, "/matches/{id}/lineups", record_of(lineups_record));
  add_catalogue_read(routes, "/matches/{id}/intel-brief", record_of(intel_record));
  // live-stats and statistics share one builder; only statistics adds matchId.
  add_catalogue_read(routes, "/matches/{id}/live-stats",
                     record_of([](const match_world&, const match_plan& m, sim_seconds now) {
                       return live_stats_record(m, now, false);
                     }));
  add_catalogue_read(routes, "/matches/{id}/statistics",
                     record_of([](const match_world&, const match_plan& m, sim_seconds now) {
                       return live_stats_record(m, now, true);
                     }));
  add_catalogue_read(routes, "/matches/{id}/opening-snapshot",
                     record_of([](const match_world&, const match_plan& m, sim_seconds now) {
                       return opening_snapshot_reply(m, now);
                     }));
  add_catalogue_read(routes, "/matches/{id}/ht-snapshot",
                     record_of([](const match_world&, const match_plan& m, sim_seconds now) {
                       return half_time_snapshot_reply(m, now);
                     }));
  add_catalogue_read(routes, "/matches/{id}/goal-timing", per_match(read_goal_timing));
  add_catalogue_read(routes, "/matches/{id}/odds-history", per_match(read_history));
  add_catalogue_read(routes, "/matches/{id}/odds", per_match(read_odds));
}

}  // namespace gscope::standin
