// The stand-in's simulated match day over loopback: the catalogue's lists and records, the
// clock that moves live matches on, and the WebSocket feeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/feed_client.hpp"
#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::feed_client;
using gscope::test::get_signed_in;
using gscope::test::standin_process;
using nlohmann::json;
using namespace std::chrono_literals;

// Asks again every 100 ms until `done()` holds or the time is up: the stand-in's clock runs
// in real time, so a test waits for what it needs to see rather than for a fixed time.
template <typename Done>
bool poll_until(std::chrono::milliseconds limit, Done done) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

constexpr const char* fixed_start = "2025-05-10T14:00:00Z";

std::string standin_token(const standin_process& s) {
  const auto& user = s.account_with_role("USER");
  return gscope::test::sign_in(s, user.account, user.password)["accessToken"];
}

struct api_reply {
  unsigned status;
  json body;
};

api_reply standin_get(const standin_process& s, const std::string& path, const std::string& token) {
  auto r = token.empty() ? gscope::test::call_api(s, "GET", path) : get_signed_in(s, path, token);
  return {r.status, r.json()};
}

json data_of(const standin_process& s, const std::string& path, const std::string& token) {
  auto r = standin_get(s, path, token);
  EXPECT_EQ(r.status, 200u) << path << ": " << r.body.dump();
  EXPECT_EQ(r.body["code"], 0) << path;
  return r.body["data"];
}

// Every record of a list, page by page, checking that the pages add up to the total (on a
// stopped clock, where the list cannot change between pages).
std::vector<json> all_pages(const standin_process& s, const std::string& path, const std::string& token,
                            int page_size) {
  std::vector<json> records;
  std::set<std::string> ids;
  json first;
  for (int page = 1; page <= 1000; ++page) {
    json data = data_of(s, path + "&pageSize=" + std::to_string(page_size) + "&pageNum=" + std::to_string(page), token);
    EXPECT_TRUE(data["total"].is_number_unsigned()) << data.dump();
    if (page == 1) first = data["total"];
    EXPECT_EQ(data["total"], first) << "the total changed between pages";
    EXPECT_LE(data["records"].size(), static_cast<std::size_t>(page_size));
    if (data["records"].empty()) break;
    for (auto& r : data["records"]) {
      EXPECT_TRUE(ids.insert(r["id"].get<std::string>()).second) << "repeated " << r["id"];
      records.push_back(r);
    }
  }
  EXPECT_EQ(records.size(), first.get<std::size_t>()) << path;
  return records;
}

std::vector<json> live_matches(const standin_process& s, const std::string& token) {
  json records = data_of(s, "/matches?status=IN_PLAY&pageSize=100", token)["records"];
  return {records.begin(), records.end()};
}

// Matches in play with at least twenty minutes left, so that they keep changing for a while.
std::vector<json> well_under_way(const std::vector<json>& live) {
  std::vector<json> out;
  for (const auto& m : live)
    if (m["status"] == "IN_PLAY" && m["elapsed"].is_number() && m["elapsed"].get<int>() <= 70) out.push_back(m);
  return out;
}

// Everything the catalogue says about a day, as one text.
std::string whole_day(const standin_process& s) {
  std::string token = standin_token(s);
  std::string text;
  std::vector<std::string> sample;
  for (const char* status : {"IN_PLAY", "NS", "FINISHED", "UNKNOWN"}) {
    auto records = all_pages(s, std::string("/matches?status=") + status, token, 100);
    for (const auto& r : records) text += r.dump();
    if (!records.empty()) sample.push_back(records.front()["id"]);
  }
  for (const auto& id : sample)
    for (const char* sub : {"", "/events", "/statistics", "/h2h", "/recent-form", "/lineups", "/intel-brief",
                            "/goal-timing?window=30", "/opening-snapshot", "/ht-snapshot",
                            "/odds-history?limit=100&mainOnly=true", "/odds?scope=all&bookmakers=all"})
      text += data_of(s, "/matches/" + id + sub, token).dump();
  return text;
}

TEST(StandinMatchday, TheSameSeedAndStartGiveTheSameDay) {
  std::vector<std::string> frozen{"--start-time", fixed_start, "--speed", "0"};
  auto with_seed = [&](const char* seed) {
    auto args = frozen;
    args.insert(args.end(), {"--seed", seed});
    return args;
  };
  standin_process first(with_seed("7")), second(with_seed("7")), other(with_seed("8"));
  std::string day = whole_day(first);
  EXPECT_GT(day.size(), 100'000u);
  EXPECT_EQ(day, whole_day(second));
  EXPECT_NE(day, whole_day(other));
}

TEST(StandinMatchday, ListPagesAddUpToTheirTotals) {
  standin_process standin({"--start-time", fixed_start, "--speed", "0"});
  std::string token = standin_token(standin);
  // Several matches are in play from the first second, half-time ones among the live list.
  auto live = live_matches(standin, token);
  EXPECT_GE(live.size(), 5u);
  for (const auto& m : live) EXPECT_TRUE(m["status"] == "IN_PLAY" || m["status"] == "PAUSED") << m.dump();
  std::size_t dated = 0;
  for (const char* date :
       {"2025-05-07", "2025-05-08", "2025-05-09", "2025-05-10", "2025-05-11", "2025-05-12", "2025-05-13", "2025-05-14"})
    dated += all_pages(standin, std::string("/matches?date=") + date, token, 7).size();
  std::size_t by_status = 0;
  for (const char* status : {"NS", "IN_PLAY", "FINISHED", "UNKNOWN"})
    by_status += all_pages(standin, std::string("/matches?status=") + status, token, 13).size();
  EXPECT_GT(dated, 300u);
  EXPECT_EQ(dated, by_status) << "every match has one date and one status";
  auto finished =
      all_pages(standin, "/matches?status=FINISHED&from=2025-05-09T14:00:00&to=2025-05-10T14:00:00", token, 50);
  for (std::size_t i = 1; i < finished.size(); ++i)
    EXPECT_GE(finished[i - 1]["kickoffTime"], finished[i]["kickoffTime"]) << "finished matches come newest first";

  for (const char* bad : {"/matches?pageSize=0", "/matches?pageSize=abc", "/matches?date=2025-02-30",
                          "/matches?status=LIVE", "/matches?from=yesterday"})
    EXPECT_EQ(standin_get(standin, bad, token).status, 400u) << bad;
  EXPECT_EQ(standin_get(standin, "/matches?status=NS", "").status, 200u) << "guests read the catalogue";
  EXPECT_EQ(standin_get(standin, "/matches?status=NS", "not-a-token").status, 401u) << "a sent token is checked";
  EXPECT_EQ(standin_get(standin, "/matches/404404/events", token).status, 404u);
}

TEST(StandinMatchday, ThePageNumberComesUnderEitherName) {
  standin_process standin({"--start-time", fixed_start, "--speed", "0"});
  std::string token = standin_token(standin);
  auto ids_of = [&](const std::string& query) {
    std::vector<std::string> ids;
    // The reply is held in a variable: a range-for over a member of a temporary would read it
    // after it was destroyed.
    json data = data_of(standin, "/matches?status=NS&pageSize=10&" + query, token);
    for (const auto& r : data["records"]) ids.push_back(r["id"]);
    return ids;
  };
  auto second = ids_of("pageNum=2");
  ASSERT_EQ(second.size(), 10u);
  EXPECT_NE(second, ids_of("pageNum=1"));
  EXPECT_EQ(ids_of("page=2"), second);
  EXPECT_EQ(ids_of("page=3&pageNum=2"), second) << "pageNum wins when both come";
  for (const char* bad : {"page=0", "page=two"})
    EXPECT_EQ(standin_get(standin, std::string("/matches?status=NS&") + bad, token).status, 400u) << bad;
}

TEST(StandinMatchday, TheSearchKnowsTheShortChineseLeagueNames) {
  standin_process standin({"--start-time", fixed_start, "--speed", "0"});
  std::string token = standin_token(standin);
  // The short name finds the league whatever form its Chinese name takes in the record.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"%E8%8B%B1%E8%B6%85", "Premier League"},  // 英超
      {"%E8%A5%BF%E7%94%B2", "La Liga"},         // 西甲
      {"%E5%BE%B7%E7%94%B2", "Bundesliga"},      // 德甲
      {"%E6%84%8F%E7%94%B2", "Serie A"},         // 意甲
      {"%E6%B3%95%E7%94%B2", "Ligue 1"},         // 法甲
  };
  for (const auto& [keyword, league] : cases) {
    SCOPED_TRACE(league);
    auto found = all_pages(standin, "/matches?status=NS&keyword=" + keyword, token, 100);
    ASSERT_FALSE(found.empty());
    for (const auto& m : found) EXPECT_EQ(m["leagueName"], league) << m.dump();
  }
}

TEST(StandinMatchday, TheClockMovesLiveMatchesOn) {
  standin_process standin({"--speed", "60"});  // a minute of play each second
  std::string token = standin_token(standin);
  auto live = live_matches(standin, token);
  auto running = std::find_if(live.begin(), live.end(),
                              [](const json& m) { return m["statusShort"] == "1H" && m["elapsed"].get<int>() < 40; });
  ASSERT_NE(running, live.end()) << "no first half under way";
  std::string id = (*running)["id"];
  int elapsed = (*running)["elapsed"];
  json stats = data_of(standin, "/matches/" + id + "/live-stats", token);

  // Three simulated minutes take three seconds at this speed; the deadline only bounds a
  // machine too busy to keep up.
  json now;
  poll_until(30s, [&] {
    now = data_of(standin, "/matches/" + id, token);
    return now["elapsed"].get<int>() >= elapsed + 3;
  });
  EXPECT_GE(now["elapsed"].get<int>(), elapsed + 3) << now.dump();
  EXPECT_NE(data_of(standin, "/matches/" + id + "/live-stats", token), stats);
}

TEST(StandinMatchday, TheNextMatchesKickOffAsTheClockRuns) {
  // The next kick-off may be an hour or two of match time away, depending on the wall clock
  // the day starts from: ten minutes of play each second gets there within seconds. One
  // match in a few dozen has a kick-off the platform never confirms, so the next few are
  // watched: each one that leaves NS is either under way or says why it is not.
  standin_process standin({"--speed", "600"});
  std::string token = standin_token(standin);
  auto upcoming = data_of(standin, "/matches?status=NS&pageSize=5", token)["records"];
  ASSERT_EQ(upcoming.size(), 5u);
  std::vector<json> left_ns;
  auto one_in_play = [&] {
    left_ns.clear();
    for (const auto& m : upcoming) {
      json now = data_of(standin, "/matches/" + m["id"].get<std::string>(), token);
      if (now["status"] != "NS") left_ns.push_back(now);
    }
    return std::any_of(left_ns.begin(), left_ns.end(), [](const json& m) { return m["status"] == "IN_PLAY"; });
  };
  EXPECT_TRUE(poll_until(60s, one_in_play)) << "none of the next five matches kicked off";
  for (const auto& m : left_ns) {
    if (m["status"] == "UNKNOWN") {
      EXPECT_EQ(m["statusReason"], "kickoff_unconfirmed") << m.dump();
      continue;
    }
    EXPECT_EQ(m["status"], "IN_PLAY") << m.dump();
    EXPECT_EQ(m["statusShort"], "1H") << m.dump();
    EXPECT_TRUE(m["score"].is_string()) << m.dump();
  }
}

TEST(StandinMatchday, TheFeedCarriesOnlySubscribedMatches) {
  standin_process standin({"--speed", "60"});
  std::string token = standin_token(standin);
  auto live = well_under_way(live_matches(standin, token));
  ASSERT_GE(live.size(), 3u);
  std::string a = live[0]["id"], b = live[1]["id"], c = live[2]["id"];

  feed_client feed(standin.port(), "/ws/feed?token=" + token);
  feed.send({{"op", "sub"}, {"ids", {a}}});
  std::set<std::string> channels;
  auto both_channels = [&] {
    channels.clear();
    for (const auto& f : feed.frames) channels.insert(f["channel"].get<std::string>());
    return channels.size() >= 2;
  };
  feed.wait_until(both_channels, 30s);
  for (const auto& f : feed.frames) {
    ASSERT_EQ(f["matchId"], a) << f.dump();
    ASSERT_EQ(f["data"]["matchId"], a) << f.dump();
  }
  EXPECT_EQ(channels, (std::set<std::string>{"live", "odds"}));

  // Frames are handled in order: once b's first state arrives, a's unsubscription is done.
  feed.send({{"op", "unsub"}, {"ids", {a}}});
  feed.send({{"op", "sub"}, {"ids", {b}}});
  std::size_t before = feed.frames.size();
  auto frames_for_b = [&] {
    return std::count_if(feed.frames.begin() + before, feed.frames.end(),
                         [&](const json& f) { return f["matchId"] == b; });
  };
  feed.wait_until([&] { return frames_for_b() > 3; }, 30s);
  auto first_b =
      std::find_if(feed.frames.begin() + before, feed.frames.end(), [&](const json& f) { return f["matchId"] == b; });
  ASSERT_NE(first_b, feed.frames.end()) << "nothing for the new subscription";
  EXPECT_EQ((*first_b)["channel"], "live");
  std::size_t for_b = 0;
  for (auto f = first_b; f != feed.frames.end(); ++f) {
    ASSERT_NE((*f)["matchId"], a) << "after unsub: " << f->dump();
    for_b += (*f)["matchId"] == b;
  }
  EXPECT_GT(for_b, 3u);
  for (const auto& f : feed.frames) EXPECT_NE(f["matchId"], c) << "never subscribed";
  EXPECT_FALSE(feed.closed);
}

TEST(StandinMatchday, TheFeedRefusesAMissingOrUnknownToken) {
  standin_process standin({"--speed", "60"});
  for (std::string target : {"/ws/feed?token=not-a-token", "/ws/feed"}) {
    SCOPED_TRACE(target);
    feed_client feed(standin.port(), target);
    feed.pump_until(2, 10s);  // ends at the close that follows the one refusal
    ASSERT_EQ(feed.frames.size(), 1u);
    EXPECT_EQ(feed.frames[0], json({{"error", "unauthorized"}}));
    EXPECT_TRUE(feed.closed);
  }
}

TEST(StandinMatchday, MatchStreamsCarryTheirMatchAlone) {
  standin_process standin({"--speed", "60"});
  std::string token = standin_token(standin);
  auto live = well_under_way(live_matches(standin, token));
  ASSERT_FALSE(live.empty());
  std::string id = live[0]["id"];

  feed_client status(standin.port(), "/ws/matches/" + id + "/live?token=" + token);
  feed_client odds(standin.port(), "/ws/matches/" + id + "/odds?token=" + token);
  status.pump_until(3, 30s);
  odds.pump_until(3, 30s);
  ASSERT_GE(status.frames.size(), 3u);
  ASSERT_GE(odds.frames.size(), 3u);
  for (const auto& f : status.frames) {
    EXPECT_EQ(f["matchId"], id);
    EXPECT_TRUE(f["status"].is_string() && f.contains("score")) << f.dump();
  }
  for (const auto& f : odds.frames) {
    EXPECT_EQ(f["matchId"], id);
    EXPECT_TRUE(f["market"].is_string() && f["odds"].is_string()) << f.dump();
  }

  feed_client unknown(standin.port(), "/ws/matches/404404/odds?token=" + token);
  unknown.pump_until(2, 10s);
  ASSERT_EQ(unknown.frames.size(), 1u);
  EXPECT_EQ(unknown.frames[0], json({{"error", "invalid path"}}));
  EXPECT_TRUE(unknown.closed);
}

}  // namespace
