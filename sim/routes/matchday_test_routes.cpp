/*
 * Test-only handlers that read and change the simulated match day. The read routes walk the
 * matches of state.matchday at the match-day clock's current time. The write routes parse a JSON
 * body, find the match through named_match, apply one edit (score_goals, correct_score or
 * move_price) and answer with the score or quotes read back at that same moment. Bad input answers
 * 400, an unknown match 404, and an edit_refusal from the edit function 409. Every route is
 * registered through add_test_route, so each is loopback-only and unthrottled.
 */
#include <algorithm>
#include <cmath>
#include <variant>

#include "matchday/form_records.hpp"
#include "matchday/match_edits.hpp"
#include "matchday/match_json.hpp"
#include "matchday/odds_model.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

// Routes with which the end-to-end tests direct the match day: where its clock stands and
// how fast it runs, a goal or two when the test wants one, a score corrected downwards, and
// a bookmaker's headline prices moved. Every change goes into the match's script, so the
// lists, the records, the odds replies and the feeds report it alike (the feeds within a
// clock tick, a quarter of a second). Present only with --test-routes.

namespace gscope::standin {

namespace {

// Upper bound for `advance` in set_clock, in simulated seconds.
constexpr long long max_jump = 7 * day_seconds;
constexpr double max_speed = 3600;
// Bounds for move_odds: a price move and a line move may each go up to this far in either
// direction, and a line must also be a multiple of 0.25.
constexpr double max_price_move = 2;
constexpr double max_line_move = 3;

json score_json(score_pair s) { return json{{"home", s.home}, {"away", s.away}}; }

// Before kick-off this is a default score_pair. From kick-off on it uses the seconds since
// kick-off: now = kickoff + 1800 asks score_until(m, 1800).
score_pair score_now(const match_plan& m, sim_seconds now) {
  return now < m.kickoff ? score_pair{} : score_until(m, static_cast<int>(now - m.kickoff));
}

// Shared by matchday_state and set_clock, so both report the clock in the same shape.
json clock_json(const shared_state& state) {
  return json{{"now", utc_text(state.matchday_time.now())}, {"speed", state.matchday_time.speed()}};
}

// The match a body names by `matchId` (text or number).
std::optional<std::string> match_id_member(const json& body) {
  // An integer id is turned into text, so 12 and "12" find the same match. Any other type gives
  // nothing, which named_match reports as a missing matchId.
  auto found = body.find("matchId");
  if (found == body.end()) return std::nullopt;
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return std::to_string(found->get<long long>());
  return std::nullopt;
}

// The body and the match it names, or the reply that refuses the call.
struct match_call {
  // `match` points into state.matchday through edit(), so use it only within the handler call that
  // got it.
  json body;
  match_plan* match = nullptr;
};
// The checks run in order (body, then id, then existence), and the first one that fails is the
// reply.
std::variant<match_call, reply> named_match(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) return test_bad_request("请求体须为 JSON 对象");
  auto id = match_id_member(*body);
  if (!id) return test_bad_request("缺少 matchId");
  match_plan* m = ctx.state.matchday.edit(*id);
  if (!m) return envelope_error(http::status::not_found, 404, "比赛不存在");
  return match_call{std::move(*body), m};
}

// Every edit_refusal becomes 409, carrying the refusal's own message.
reply conflict(const edit_refusal& refusal) {
  return envelope_error(http::status::conflict, 409, refusal.message);
}

// Lists only matches whose phase at `now` is live. statusShort and elapsed are null when the
// reading has none, and the reply also carries the clock and the feed mode.
asio::awaitable<reply> matchday_state(request_context& ctx) {
  const auto& state = ctx.state;
  sim_seconds now = state.matchday_time.now();
  json live = json::array();
  for (const auto& m : state.matchday.matches()) {
    if (!is_live(phase_at(m, now))) continue;
    auto reading = status_at(m, now);
    live.push_back(
        json{{"id", m.id},
             {"status", reading.status},
             {"statusShort", reading.short_code ? json(*reading.short_code) : json(nullptr)},
             {"elapsed", reading.elapsed ? json(*reading.elapsed) : json(nullptr)},
             {"score", score_json(score_now(m, now))},
             {"homeTeamName", state.matchday.home_of(m).name.plain},
             {"awayTeamName", state.matchday.away_of(m).name.plain}});
  }
  json out = clock_json(state);
  out["feed"] = feed_mode_name(state.feed.mode());
  out["live"] = std::move(live);
  co_return envelope_ok(std::move(out));
}

// Matches the panels' tests look for, as the day stands now: live past half an hour with and
// without tracked expected goals whose sides both have a recent form (latest kick-off first, so
// the first lasts longest), and
// matches not yet over with a side whose recent form is empty or short (under six).
constexpr std::size_t thin_form = 6;

// The loop runs over matches() back to front, so both xg lists come out in reverse catalogue
// order. A live match counts only once its elapsed is strictly above 30; a missing elapsed counts
// as 0.
asio::awaitable<reply> matchday_cases(request_context& ctx) {
  const auto& world = ctx.state.matchday;
  sim_seconds now = ctx.state.matchday_time.now();
  json with_xg = json::array(), without_xg = json::array();
  json no_history = json::array(), thin_history = json::array();
  for (auto it = world.matches().rbegin(); it != world.matches().rend(); ++it) {
    const match_plan& m = *it;
    auto phase = phase_at(m, now);
    bool both_have_form = recent_form_count(world, m, side::home, now) > 0 &&
                          recent_form_count(world, m, side::away, now) > 0;
    if (is_live(phase) && status_at(m, now).elapsed.value_or(0) > 30 && both_have_form)
      (m.live_xg ? with_xg : without_xg).push_back(m.id);
    // Skipped only after the xg check, so finished and unconfirmed matches never reach the form
    // cases.
    if (phase == match_phase::finished || phase == match_phase::kickoff_unconfirmed) continue;
    for (side s : {side::home, side::away}) {
      std::size_t played = recent_form_count(world, m, s, now);
      // Each side is judged on its own, so one match can add two entries. Played 0 goes to
      // noHistory, played 4 to thinHistory, and played 6 or more to neither.
      if (played >= thin_form) continue;
      const team& t = s == side::home ? world.home_of(m) : world.away_of(m);
      (played == 0 ? no_history : thin_history)
          .push_back(json{{"matchId", m.id},
                          {"side", s == side::home ? "home" : "away"},
                          {"teamId", t.id},
                          {"played", played},
                          {"status", status_at(m, now).status}});
    }
  }
  // Nearest kick-off first for the form cases, as a board lists them.
  for (json* list : {&no_history, &thin_history}) std::reverse(list->begin(), list->end());
  co_return envelope_ok(json{{"now", utc_text(now)},
                             {"liveWithXg", std::move(with_xg)},
                             {"liveWithoutXg", std::move(without_xg)},
                             {"noHistory", std::move(no_history)},
                             {"thinHistory", std::move(thin_history)}});
}

// `advance` defaults to 0.
asio::awaitable<reply> set_clock(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return test_bad_request("请求体须为 JSON 对象");
  auto advance = whole_member(*body, "advance", 0, 0, max_jump);
  // A missing speed yields -1 without the range check, but it is only applied when the body
  // contains "speed".
  auto speed = number_member(*body, "speed", -1, 0, max_speed);
  if (!advance) co_return test_bad_request("advance 须为 0–604800 的整数秒");
  if (!speed) co_return test_bad_request("speed 须为 0–3600");
  // The body must name at least one of the two; giving both is allowed.
  if (!body->contains("advance") && !body->contains("speed"))
    co_return test_bad_request("须给出 advance 或 speed");
  auto& clock = ctx.state.matchday_time;
  // The new speed is set before the clock jumps forward.
  if (body->contains("speed")) clock.set_speed(*speed);
  clock.advance(*advance);
  co_return envelope_ok(clock_json(ctx.state));
}

// home and away are each 0–2, and a missing one counts as 0. The sum must be 1 or 2: {"home":1}
// scores one home goal, while {"home":2,"away":1} is refused. The reply lists the events the edit
// created, with extra set to null when it is 0.
asio::awaitable<reply> score_goals_now(request_context& ctx) {
  auto call = named_match(ctx);
  if (auto* refused = std::get_if<reply>(&call)) co_return std::move(*refused);
  // References into `call`, which stays alive for the rest of the handler.
  auto& [body, m] = std::get<match_call>(call);
  auto home = whole_member(body, "home", 0, 0, 2);
  auto away = whole_member(body, "away", 0, 0, 2);
  if (!home || !away || *home + *away < 1 || *home + *away > 2)
    co_return test_bad_request("home 与 away 须为 0–2 的整数，合计 1 或 2 球");
  sim_seconds now = ctx.state.matchday_time.now();
  auto scored =
      score_goals(ctx.state.matchday, *m, now, static_cast<int>(*home), static_cast<int>(*away));
  if (auto* refusal = std::get_if<edit_refusal>(&scored)) co_return conflict(*refusal);
  json events = json::array();
  for (const auto& e : std::get<std::vector<match_event>>(scored))
    events.push_back(json{{"id", e.id},
                          {"minute", e.minute},
                          {"extra", e.extra > 0 ? json(e.extra) : json(nullptr)},
                          {"side", e.team == side::home ? "home" : "away"}});
  co_return envelope_ok(
      json{{"matchId", m->id}, {"score", score_json(score_now(*m, now))}, {"events", events}});
}

asio::awaitable<reply> correct_score_now(request_context& ctx) {
  auto call = named_match(ctx);
  if (auto* refused = std::get_if<reply>(&call)) co_return std::move(*refused);
  auto& [body, m] = std::get<match_call>(call);
  // The fallback of -1 makes a missing home or away fail the < 0 check below, so both are
  // required, each within 0–99.
  auto home = whole_member(body, "home", -1, 0, 99);
  auto away = whole_member(body, "away", -1, 0, 99);
  if (!home || !away || *home < 0 || *away < 0)
    co_return test_bad_request("home 与 away 须为非负整数");
  sim_seconds now = ctx.state.matchday_time.now();
  if (auto refusal = correct_score(*m, now, {static_cast<int>(*home), static_cast<int>(*away)}))
    co_return conflict(*refusal);
  co_return envelope_ok(json{{"matchId", m->id}, {"score", score_json(score_now(*m, now))}});
}

// The bookmakers the feeds carry: a move of any other would show in the odds replies only.
std::optional<int> pushed_bookmaker(std::string_view name) {
  // Returns the catalogue index of the first main bookmaker with this exact name. That index is
  // later passed to quote_at.
  auto books = bookmaker_catalogue();
  for (std::size_t i = 0; i < books.size(); ++i)
    if (books[i].main && books[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<std::vector<market>> moved_markets(const json& body) {
  // An absent "market" means both markets. Any value other than the three names returns nothing.
  auto name =
      body.contains("market") ? text_member(body, "market") : std::optional<std::string>("both");
  if (name == "handicap") return std::vector{market::asian_handicap};
  if (name == "goalLine") return std::vector{market::goal_line};
  if (name == "both") return std::vector{market::asian_handicap, market::goal_line};
  return std::nullopt;
}

asio::awaitable<reply> move_odds(request_context& ctx) {
  auto call = named_match(ctx);
  if (auto* refused = std::get_if<reply>(&call)) co_return std::move(*refused);
  auto& [body, m] = std::get<match_call>(call);
  auto name = text_member(body, "bookmaker");
  auto index = name ? pushed_bookmaker(*name) : std::nullopt;
  if (!index)
    co_return test_bad_request(
        "bookmaker 须为 Bet365、Crown、Macauslot、Pinnacle、William Hill 或 Ladbrokes");
  auto markets = moved_markets(body);
  if (!markets) co_return test_bad_request("market 须为 handicap、goalLine 或 both");
  auto price = number_member(body, "price", 0, -max_price_move, max_price_move);
  auto line = number_member(body, "line", 0, -max_line_move, max_line_move);
  if (!price) co_return test_bad_request("price 须为 -2–2 的数");
  if (!line || std::fmod(std::abs(*line) * 4, 1.0) != 0)
    co_return test_bad_request("line 须为 0.25 的整数倍，-3–3");
  if (*price == 0 && *line == 0) co_return test_bad_request("price 与 line 不能都为 0");
  const bookmaker& b = bookmaker_catalogue()[*index];
  sim_seconds now = ctx.state.matchday_time.now();
  // Markets are moved one at a time. If the second refuses, the first move stays in place and the
  // reply is 409.
  for (market which : *markets)
    if (auto refusal = move_price(*m, now, b, which, *price, *line)) co_return conflict(*refusal);
  json quotes = json::array();
  // Quotes are read back for this bookmaker at `now` and filtered to the markets just moved.
  for (const auto& q : quote_at(*m, *index, now).markets)
    if (std::find(markets->begin(), markets->end(), q.which) != markets->end())
      quotes.push_back(json{{"market", market_name(q.which)},
                            {"handicapLine", q.line ? json(*q.line) : json(nullptr)},
                            {"odds", q.odds}});
  co_return envelope_ok(json{{"matchId", m->id},
                             {"bookmaker", b.name},
                             {"capturedAt", utc_text(now)},
                             {"markets", std::move(quotes)}});
}

}  // namespace

// Each path is registered with its verb, so a GET to a POST path does not reach these handlers.
void add_matchday_test_routes(router& routes) {
  add_test_route(routes, http::verb::get, "/__test/matchday", matchday_state);
  add_test_route(routes, http::verb::get, "/__test/matchday/cases", matchday_cases);
  add_test_route(routes, http::verb::post, "/__test/matchday/clock", set_clock);
  add_test_route(routes, http::verb::post, "/__test/matchday/goal", score_goals_now);
  add_test_route(routes, http::verb::post, "/__test/matchday/score", correct_score_now);
  add_test_route(routes, http::verb::post, "/__test/matchday/odds", move_odds);
}

}  // namespace gscope::standin
