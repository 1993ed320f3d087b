// What the live board needs of the stand-in, over loopback: guests read the match catalogue
// while a token that is sent is still checked, and the test controls (clock, goals, score
// corrections, price moves, a silent or dropped feed, the request log) show up alike in the
// REST replies and on a subscribed feed.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/feed_client.hpp"
#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::call_api;
using gscope::test::feed_client;
using gscope::test::post_json;
using gscope::test::standin_process;
using nlohmann::json;
using namespace std::chrono_literals;

// A stopped clock at a moment with several matches in play: nothing moves unless a test
// moves it.
const std::vector<std::string> frozen_day{"--test-routes", "--start-time", "2025-05-10T14:00:00Z", "--speed", "0"};

std::string sign_in_user(const standin_process& s) {
  const auto& user = s.account_with_role("USER");
  return gscope::test::sign_in(s, user.account, user.password)["accessToken"];
}

// Checks both layers of a reply: HTTP 200 and an envelope code of 0, where a missing code reads as
// -1 and fails. The body is parsed without throwing, and a non-object body yields a null value.
// The checks are EXPECTs, so the test goes on and fails again at whatever later reads the null.
json data_of(const gscope::test::http_reply& r) {
  EXPECT_EQ(r.status, 200u) << r.body;
  json body = json::parse(r.body, nullptr, false);
  EXPECT_EQ(body.value("code", -1), 0) << r.body;
  return body.is_object() ? body["data"] : json();
}

json get_data(const standin_process& s, const std::string& path) { return data_of(call_api(s, "GET", path)); }
// POSTs a control with an empty JSON object as the default body and unwraps the reply the same way
// as a GET.
json control(const standin_process& s, const std::string& path, const json& body = json::object()) {
  return data_of(post_json(s, path, body));
}

// Live matches in a half (where a goal may be scored), from the test controls' own view.
std::vector<json> matches_in_a_half(const standin_process& s) {
  // Reads the live list from the test controls rather than the catalogue, and keeps only
  // statusShort 1H or 2H. Half-time matches are left out because a goal cannot be scored in them.
  std::vector<json> out;
  json state = get_data(s, "/__test/matchday");
  for (const auto& m : state["live"])
    if (m["statusShort"] == "1H" || m["statusShort"] == "2H") out.push_back(m);
  return out;
}

// A match record carries its score as a JSON string holding an object, so it is parsed a second
// time. Only its fulltime part is returned, for comparison with {home, away} objects.
json fulltime_of(const json& match_record) { return json::parse(match_record["score"].get<std::string>())["fulltime"]; }

// Pumps the feed until a frame from index `from` on satisfies `wanted`, or the deadline.
const json* wait_for(feed_client& feed, std::size_t from, const std::function<bool(const json&)>& wanted,
                     std::chrono::milliseconds limit = 5s) {
  // Each round scans from `from` before it checks for a close or the deadline, so frames that
  // arrived in the last pump are still examined. Frames before `from` are never matched, which
  // lets callers ignore what came before their action.
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (std::size_t i = from; i < feed.frames.size(); ++i)
      if (wanted(feed.frames[i])) return &feed.frames[i];
    if (feed.closed || std::chrono::steady_clock::now() >= deadline) return nullptr;
    feed.pump(50ms);
  }
}

// True only for a live-channel frame for this match whose data.score is a string. The string check
// comes before the parse, so a frame with an object or null score is rejected without parsing.
bool live_frame_with(const json& f, const std::string& id, const json& fulltime) {
  if (f["channel"] != "live" || f["matchId"] != id || !f["data"]["score"].is_string()) return false;
  return json::parse(f["data"]["score"].get<std::string>())["fulltime"] == fulltime;
}

// A signed-in feed subscribed to `id`, after the match's first state has arrived.
struct subscribed_feed {
  // The token goes in the query string, and the subscription names a one-element id array. A
  // missing first state is recorded as a failure, but the object is still built, so callers can
  // inspect the frames.
  subscribed_feed(const standin_process& s, const std::string& token, const std::string& id)
      : feed(s.port(), "/ws/feed?token=" + token) {
    feed.send({{"op", "sub"}, {"ids", {id}}});
    EXPECT_NE(wait_for(feed, 0, [&](const json& f) { return f["matchId"] == id; }), nullptr)
        << "no first state of " << id;
  }
  feed_client feed;
};

TEST(StandinBoard, GuestsReadTheCatalogueAndASentTokenIsStillChecked) {
  // Starts without --test-routes, since catalogue reads need no controls. The token lifetime of 1
  // is short enough that the wait at the end of this test sees the token run out.
  standin_process standin({"--start-time", "2025-05-10T14:00:00Z", "--speed", "0", "--token-ttl", "1"});
  std::string id = get_data(standin, "/matches?status=IN_PLAY&pageSize=1")["records"][0]["id"];
  std::string token = sign_in_user(standin);
  // The empty suffix reads the match record itself; each of the other suffixes reads one
  // sub-resource of the same match.
  for (std::string sub :
       {"", "/events", "/statistics", "/live-stats", "/odds?scope=all", "/odds?scope=main",
        "/odds?scope=all&bookmakers=all", "/opening-snapshot", "/ht-snapshot", "/odds-history?limit=50&mainOnly=true",
        "/h2h", "/recent-form", "/lineups", "/intel-brief", "/goal-timing?window=30"}) {
    std::string path = "/matches/" + id + sub;
    SCOPED_TRACE(path);
    EXPECT_FALSE(get_data(standin, path).is_null());
    // A malformed bearer is refused with 401 in both the HTTP status and the envelope code, even
    // though a guest without a token reads the same path.
    auto refused = call_api(standin, "GET", path, "", gscope::test::bearer("not-a-token"));
    EXPECT_EQ(refused.status, 401u);
    EXPECT_EQ(refused.json()["code"], 401);
  }
  for (std::string list : {"/matches?status=NS", "/matches?status=FINISHED&pageSize=5", "/matches?date=2025-05-10"})
    EXPECT_FALSE(get_data(standin, list)["records"].empty()) << list;
  // Account endpoints still want a session.
  for (std::string path : {"/users/me", "/gold"}) EXPECT_EQ(call_api(standin, "GET", path).status, 401u) << path;

  // A signed-in client whose token has run out learns so instead of reading as a guest.
  auto expired = [&] {
    // Expiry is told apart from a bad token by the envelope code 100002. The check polls every 100
    // ms for up to 5 s, and the final EXPECT asks once more.
    auto r = gscope::test::get_signed_in(standin, "/matches?status=IN_PLAY", token);
    return r.status == 401u && r.json()["code"] == 100002;
  };
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!expired() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(expired());
}

TEST(StandinBoard, TestControlsExistOnlyWithTestRoutes) {
  // Without --test-routes, each control path answers 404, just as an unknown route does.
  standin_process standin({"--speed", "0"});
  for (std::string path : {"/__test/matchday/goal", "/__test/feed/drop", "/__test/requests/mark"})
    EXPECT_EQ(post_json(standin, path, json::object()).status, 404u) << path;
}

TEST(StandinBoard, ScriptedGoalsAndCorrectionsReachTheListAndTheFeed) {
  standin_process standin(frozen_day);
  auto live = matches_in_a_half(standin);
  ASSERT_FALSE(live.empty());
  std::string id = live[0]["id"];
  // In the matchday state the score is an object with integer home and away, unlike the string
  // score of a match record.
  json before = live[0]["score"];
  subscribed_feed sub(standin, sign_in_user(standin), id);
  feed_client& feed = sub.feed;

  // For the goal route, home and away are goals to add. For the score route, they are the absolute
  // corrected score.
  struct step {
    const char* route;
    int home, away;  // goals to score, or the corrected score
    bool correction;
  };
  // Worked through from 1-0: one home goal gives 2-0, one goal each gives 3-1, and the correction
  // sets 2-0. That correction removes one goal from each side.
  int home = before["home"], away = before["away"];
  // One goal, then two at once (one push carries both), then a correction back down.
  for (step s : {step{"/__test/matchday/goal", 1, 0, false}, step{"/__test/matchday/goal", 1, 1, false},
                 step{"/__test/matchday/score", home + 1, away, true}}) {
    SCOPED_TRACE(s.route + std::string(s.correction ? " correction" : " goals"));
    int want_home = s.correction ? s.home : home + s.home;
    int want_away = s.correction ? s.away : away + s.away;
    json want{{"home", want_home}, {"away", want_away}};
    // The frame count is taken before the control call, so only pushes caused by this step are
    // searched.
    std::size_t seen = feed.frames.size();
    json reply = control(standin, s.route, {{"matchId", id}, {"home", s.home}, {"away", s.away}});
    EXPECT_EQ(reply["score"], want);
    const json* pushed = wait_for(feed, seen, [&](const json& f) { return live_frame_with(f, id, want); });
    ASSERT_NE(pushed, nullptr) << "no live push with " << want;
    // Every frame between the snapshot and the matching push must be on another channel. A
    // two-goal step therefore cannot show up as two live pushes with a score in between.
    for (std::size_t i = seen; pushed != &feed.frames[i]; ++i)
      EXPECT_NE(feed.frames[i]["channel"], "live") << "an in-between score: " << feed.frames[i].dump();
    EXPECT_EQ(fulltime_of(get_data(standin, "/matches/" + id)), want);
    bool listed = false;
    // If the id appears more than once, the last record seen decides `listed`.
    json list = get_data(standin, "/matches?status=IN_PLAY&pageSize=100");
    for (const auto& m : list["records"])
      if (m["id"] == id) listed = fulltime_of(m) == want;
    EXPECT_TRUE(listed) << "the live list shows " << want;
    int goal_events = 0;
    // Goals are counted from GOAL, PENALTY and OWN_GOAL events. A correction downward must
    // therefore remove events as well, or the count would stay above the score.
    for (const auto& e : get_data(standin, "/matches/" + id + "/events"))
      goal_events += e["type"] == "GOAL" || e["type"] == "PENALTY" || e["type"] == "OWN_GOAL";
    EXPECT_EQ(goal_events, want_home + want_away) << "events agree with the score";
    home = want_home;
    away = want_away;
  }

  struct refusal {
    const char* route;
    json body;
    unsigned status;
  };
  // These run against the corrected score. A correction upward and a correction to the current
  // score are both refused with 409. Two home goals in one call, or a goal call naming no side,
  // get 400, though one goal each was accepted above. An unknown match gets 404.
  for (const auto& r : {refusal{"/__test/matchday/score", {{"matchId", id}, {"home", home + 1}, {"away", away}}, 409},
                        refusal{"/__test/matchday/score", {{"matchId", id}, {"home", home}, {"away", away}}, 409},
                        refusal{"/__test/matchday/goal", {{"matchId", id}, {"home", 2}, {"away", 1}}, 400},
                        refusal{"/__test/matchday/goal", {{"matchId", id}}, 400},
                        refusal{"/__test/matchday/goal", {{"matchId", "404404"}, {"home", 1}}, 404}})
    EXPECT_EQ(post_json(standin, r.route, r.body).status, r.status) << r.route << " " << r.body.dump();
  std::string upcoming = get_data(standin, "/matches?status=NS&pageSize=1")["records"][0]["id"];
  // A match that has not kicked off refuses a goal with 409 rather than 400.
  EXPECT_EQ(post_json(standin, "/__test/matchday/goal", {{"matchId", upcoming}, {"home", 1}}).status, 409u);
}

TEST(StandinBoard, APriceMoveIsPushedAndRead) {
  standin_process standin(frozen_day);
  auto live = matches_in_a_half(standin);
  ASSERT_FALSE(live.empty());
  std::string id = live[0]["id"];
  subscribed_feed sub(standin, sign_in_user(standin), id);
  feed_client& feed = sub.feed;

  // Two moves within one simulated second are two pushes.
  for (json move : {json{{"market", "handicap"}, {"price", 0.2}}, json{{"market", "handicap"}, {"line", 0.25}},
                    json{{"market", "goalLine"}, {"price", -0.15}}}) {
    // Covers a price move and a line move on the handicap market and a price move on the goal
    // line. Each body gets the match id and bookmaker added below.
    SCOPED_TRACE(move.dump());
    move["matchId"] = id;
    move["bookmaker"] = "Bet365";
    std::size_t seen = feed.frames.size();
    json reply = control(standin, "/__test/matchday/odds", move);
    // The reply carries exactly one market quote, and the push and the REST read are both compared
    // against it.
    ASSERT_EQ(reply["markets"].size(), 1u);
    json quote = reply["markets"][0];
    // Waits for an odds frame from the same bookmaker and market. Odds, line and capture time must
    // then equal the reply's values.
    const json* pushed = wait_for(feed, seen, [&](const json& f) {
      return f["channel"] == "odds" && f["data"]["bookmaker"] == "Bet365" && f["data"]["market"] == quote["market"];
    });
    ASSERT_NE(pushed, nullptr) << "no odds push";
    EXPECT_EQ((*pushed)["data"]["odds"], quote["odds"]);
    EXPECT_EQ((*pushed)["data"]["handicapLine"], quote["handicapLine"]);
    EXPECT_EQ((*pushed)["data"]["capturedAt"], reply["capturedAt"]);

    // `current` starts as null, and when several entries match, the last one wins. With no match,
    // the two comparisons below fail.
    json current, odds = get_data(standin, "/matches/" + id + "/odds?scope=all");
    for (const auto& m : odds["markets"])
      for (const auto& b : m["bookmakers"])
        if (m["market"] == quote["market"] && b["bookmaker"] == "Bet365") current = b;
    EXPECT_EQ(current["odds"], quote["odds"]);
    EXPECT_EQ(current["capturedAt"], reply["capturedAt"]);
  }

  std::string finished = get_data(standin, "/matches?status=FINISHED&pageSize=1")["records"][0]["id"];
  // A bookmaker the feeds do not carry is refused with 400, as are a line of 0.3 and a move with
  // neither price nor line. A move on a finished match is refused with 409.
  for (const auto& [body, status] : std::vector<std::pair<json, unsigned>>{
           {{{"matchId", id}, {"bookmaker", "HKJC"}, {"price", 0.1}}, 400},  // not carried by the feeds
           {{{"matchId", id}, {"bookmaker", "Crown"}, {"line", 0.3}}, 400},
           {{{"matchId", id}, {"bookmaker", "Crown"}}, 400},
           {{{"matchId", finished}, {"bookmaker", "Crown"}, {"price", 0.1}}, 409}})
    EXPECT_EQ(post_json(standin, "/__test/matchday/odds", body).status, status) << body.dump();
}

TEST(StandinBoard, TheClockJumpsAndChangesSpeed) {
  standin_process standin(frozen_day);
  json start = get_data(standin, "/__test/matchday");
  // at(0) throws when no match is in a half, and gtest reports the throw as a failure.
  std::string id = matches_in_a_half(standin).at(0)["id"];
  int elapsed = get_data(standin, "/matches/" + id)["elapsed"];

  // An advance of 120 moves the clock's now by two minutes and leaves the speed at 0.
  json jumped = control(standin, "/__test/matchday/clock", {{"advance", 120}});
  EXPECT_EQ(jumped["speed"], 0.0);
  EXPECT_EQ(jumped["now"], "2025-05-10T14:02:00Z") << "from " << start["now"];
  int now_elapsed = get_data(standin, "/matches/" + id)["elapsed"];
  // A running match gains two minutes of elapsed time. A match that reached the end of a half
  // stays at 45 or 90.
  EXPECT_TRUE(now_elapsed == elapsed + 2 || now_elapsed == 45 || now_elapsed == 90) << elapsed << " → " << now_elapsed;

  control(standin, "/__test/matchday/clock", {{"speed", 600}});
  auto deadline = std::chrono::steady_clock::now() + 5s;
  std::string now = jumped["now"];
  // Polls until now changes or 5 s pass. The timestamps have a fixed-width format, so comparing
  // the strings compares the times.
  while (now == jumped["now"] && std::chrono::steady_clock::now() < deadline)
    now = get_data(standin, "/__test/matchday")["now"];
  EXPECT_GT(now, jumped["now"].get<std::string>()) << "the clock runs at the new speed";

  // A negative advance, a negative speed, a fractional advance and an empty body are each refused
  // with 400.
  for (json bad : {json{{"advance", -1}}, json{{"speed", -2}}, json{{"advance", 1.5}}, json::object()})
    EXPECT_EQ(post_json(standin, "/__test/matchday/clock", bad).status, 400u) << bad.dump();
}

TEST(StandinBoard, ASilentFeedStaysOpenAndCarriesNothing) {
  standin_process standin(frozen_day);
  auto live = matches_in_a_half(standin);
  ASSERT_FALSE(live.empty());
  std::string id = live[0]["id"];
  json score = live[0]["score"];
  subscribed_feed sub(standin, sign_in_user(standin), id);
  feed_client& feed = sub.feed;

  // The feed is silenced before the goal, so the goal changes the state while no push goes out.
  EXPECT_EQ(control(standin, "/__test/feed/silence")["feed"], "silent");
  std::size_t seen = feed.frames.size();
  control(standin, "/__test/matchday/goal", {{"matchId", id}, {"home", 1}});
  // An absence can only be watched for a while: a second is four clock ticks.
  feed.pump(1s);
  // The connection remains open; the silence shows only as no new frames.
  EXPECT_EQ(feed.frames.size(), seen) << feed.frames.back().dump();
  EXPECT_FALSE(feed.closed);
  EXPECT_EQ(get_data(standin, "/__test/matchday")["feed"], "silent");

  // Open again, the feed carries what changes from now on; the swallowed goal is not replayed.
  EXPECT_EQ(control(standin, "/__test/feed/restore")["feed"], "open");
  control(standin, "/__test/matchday/goal", {{"matchId", id}, {"away", 1}});
  // Both goals count: the goal scored during the silence changed the score even though it was
  // never pushed.
  json want{{"home", score["home"].get<int>() + 1}, {"away", score["away"].get<int>() + 1}};
  // Takes the first live frame since the silence began. It must already carry both goals, which
  // shows that no frame from the silent period was delivered late.
  const json* pushed = wait_for(feed, seen, [&](const json& f) { return f["channel"] == "live"; });
  ASSERT_NE(pushed, nullptr);
  EXPECT_TRUE(live_frame_with(*pushed, id, want)) << pushed->dump();
}

TEST(StandinBoard, ADroppedFeedIsCutAndTurnsNewConnectionsAway) {
  standin_process standin(frozen_day);
  std::string token = sign_in_user(standin);
  std::string id = matches_in_a_half(standin).at(0)["id"];
  subscribed_feed sub(standin, token, id);
  feed_client stream(standin.port(), "/ws/matches/" + id + "/live?token=" + token);
  // Waits for the stream's first frame, so the connection is known to be open before the drop.
  stream.pump_until(1, 5s);
  ASSERT_EQ(stream.frames.size(), 1u);

  // `cut` counts the connections the drop closed: the subscribed feed and the per-match stream.
  EXPECT_EQ(control(standin, "/__test/feed/drop"), json({{"feed", "dropped"}, {"cut", 2}}));
  for (feed_client* f : {&sub.feed, &stream}) {
    // Pumps until a new frame arrives or the connection closes; only the close is checked.
    f->pump_until(f->frames.size() + 1, 5s);
    EXPECT_TRUE(f->closed);
  }
  // While the feed is dropped, a new feed connection fails during construction.
  EXPECT_ANY_THROW(feed_client(standin.port(), "/ws/feed?token=" + token));
  EXPECT_FALSE(get_data(standin, "/matches/" + id).is_null()) << "REST still answers";

  // After a restore, a fresh subscription receives its first state again.
  control(standin, "/__test/feed/restore");
  subscribed_feed again(standin, token, id);
  EXPECT_FALSE(again.feed.closed);
}

TEST(StandinBoard, TheRequestLogCountsWhatClientsAsked) {
  standin_process standin(frozen_day);
  std::string token = sign_in_user(standin);
  std::string id = matches_in_a_half(standin).at(0)["id"];
  // The mark is a position in the log, and each `since` query counts only requests after it.
  auto mark = control(standin, "/__test/requests/mark")["mark"].get<std::uint64_t>();
  auto since = [&](const std::string& prefix) {
    return get_data(standin, "/__test/requests?since=" + std::to_string(mark) + "&prefix=" + prefix);
  };
  // Neither the mark call nor this query is counted, so the count is 0.
  EXPECT_EQ(since("")["count"], 0) << "the controls themselves are not counted";

  // Three REST calls plus one feed connection opened and closed at once make four entries. The
  // unauthenticated /users/me is logged even though it is refused.
  call_api(standin, "GET", "/matches?status=IN_PLAY");
  call_api(standin, "GET", "/matches/" + id + "/odds?scope=all");
  call_api(standin, "GET", "/users/me");
  { feed_client feed(standin.port(), "/ws/feed?token=" + token); }

  json everything = since("");
  EXPECT_EQ(everything["count"], 4) << everything.dump();
  EXPECT_TRUE(everything["complete"]);
  // The prefix filter matches the logged path, which includes the API base, so only the two
  // catalogue calls count here.
  EXPECT_EQ(since("/api/predictx/matches")["count"], 2);
  json feeds = since("/ws/feed");
  EXPECT_EQ(feeds["count"], 1);
  // The token's value in the logged query is replaced by an ellipsis.
  EXPECT_EQ(feeds["requests"], json({"GET /ws/feed?token=…"})) << "tokens stay out of the log";
  // The log answers only GET, refusing POST with 405, and a non-numeric `since` gets 400.
  EXPECT_EQ(post_json(standin, "/__test/requests?since=x", json::object()).status, 405u);
  EXPECT_EQ(call_api(standin, "GET", "/__test/requests?since=x").status, 400u);
}

}  // namespace
