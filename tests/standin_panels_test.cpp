// What the match detail panels and the quant panel read of the stand-in, over loopback: every
// per-match record with the fields the panels use, the cases the quant model must cope with
// (live matches past half an hour with and without tracked expected goals, sides with a short
// or empty record) whatever the start, and the official model's picks and league record.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::call_api;
using gscope::test::standin_process;
using nlohmann::json;

std::vector<std::string> frozen_at(const std::string& start, const std::string& seed = "1") {
  return {"--test-routes", "--start-time", start, "--speed", "0", "--seed", seed};
}

// Fails the test on a non-200 status or a body code other than 0, with -1 standing in for a
// missing code. Parsing does not throw on bad text, and data is returned only when the body is an
// object, otherwise an empty json.
json data_of(const standin_process& s, const std::string& path) {
  auto r = call_api(s, "GET", path);
  EXPECT_EQ(r.status, 200u) << path << ": " << r.body;
  json body = json::parse(r.body, nullptr, false);
  EXPECT_EQ(body.value("code", -1), 0) << path;
  return body.is_object() ? body["data"] : json();
}

// Lists, per case kind, the match ids or the match, side and played count the later tests pick
// from. This route needs --test-routes.
json cases_of(const standin_process& s) { return data_of(s, "/__test/matchday/cases"); }

// An ASSERT here returns only from this helper, so the caller's remaining checks still run after a
// non-object record.
void expect_keys(const json& record, const std::vector<std::string>& keys, const std::string& where) {
  ASSERT_TRUE(record.is_object()) << where << ": " << record.dump();
  for (const auto& key : keys) EXPECT_TRUE(record.contains(key)) << where << " lacks " << key << ": " << record.dump();
}

// A selection list as the odds fields carry it: JSON text of [{value, odd}].
void expect_selection_list(const json& odds, const std::string& where) {
  // The odds field is a string holding JSON text, so it is parsed a second time before the items
  // are checked.
  ASSERT_TRUE(odds.is_string()) << where;
  json list = json::parse(odds.get<std::string>(), nullptr, false);
  ASSERT_TRUE(list.is_array() && !list.empty()) << where << ": " << odds;
  for (const auto& item : list) expect_keys(item, {"value", "odd"}, where);
}

// {markets: [{market, bookmakers: [{bookmaker, capturedAt, handicapLine, odds, …extra}]}]}
void expect_snapshot(const json& reply, const std::vector<std::string>& extra, const std::string& where) {
  // Every bookmaker entry needs the four base keys plus any extra the caller names, such as
  // htSource for the half-time snapshot.
  ASSERT_TRUE(reply["markets"].is_array() && !reply["markets"].empty()) << where << ": " << reply.dump();
  for (const auto& m : reply["markets"]) {
    ASSERT_TRUE(m["market"].is_string() && !m["bookmakers"].empty()) << where;
    for (const auto& b : m["bookmakers"]) {
      auto keys = std::vector<std::string>{"bookmaker", "capturedAt", "handicapLine", "odds"};
      keys.insert(keys.end(), extra.begin(), extra.end());
      expect_keys(b, keys, where);
      expect_selection_list(b["odds"], where);
    }
  }
}

// Each name expands to a home and an away key: "Shots" gives homeShots and awayShots, so the 11
// names give 22 keys.
const std::vector<std::string> stat_pairs{"Possession", "Shots",       "ShotsOnTarget", "Attacks", "DangerousAttacks",
                                          "Corners",    "YellowCards", "RedCards",      "Fouls",   "Offsides",
                                          "Xg"};

void expect_stats(const json& stats, bool with_xg, const std::string& where) {
  for (const auto& name : stat_pairs)
    for (const char* side : {"home", "away"}) {
      std::string key = side + name;
      ASSERT_TRUE(stats.contains(key)) << where << " lacks " << key;
      // Xg must be a number exactly when the case tracks expected goals. Without tracking, the key
      // must still be present but hold a non-number.
      if (name == "Xg")
        EXPECT_EQ(stats[key].is_number(), with_xg) << where << " " << key << ": " << stats[key];
      else
        EXPECT_TRUE(stats[key].is_number()) << where << " " << key;
    }
  // firstHalf is JSON text with snake_case keys, unlike the camelCase top level. This parse throws
  // on bad text.
  json first_half = json::parse(stats["firstHalf"].get<std::string>());
  for (const char* key : {"possession", "shots_on_target", "attacks", "dangerous_attacks"})
    expect_keys(first_half[key], {"home", "away"}, where + " firstHalf");
}

TEST(StandinPanels, EveryPanelRecordCarriesItsFields) {
  standin_process standin(frozen_at("2025-05-10T14:00:00Z"));
  json cases = cases_of(standin);
  ASSERT_FALSE(cases["liveWithXg"].empty()) << cases.dump();
  std::string id = cases["liveWithXg"][0];
  std::string base = "/matches/" + id;
  // The kick-off time separates live rows from pre-match rows in the odds check below.
  std::string kickoff = data_of(standin, base)["kickoffTime"];

  // Pairs a path under /matches/{id} with the check run on its data. The check also receives the
  // full path, which is used to label failures.
  struct panel_read {
    std::string path;
    std::function<void(const json&, const std::string&)> check;
  };
  const std::set<std::string> main_markets{"Match Winner", "Asian Handicap", "Goal Line"};
  std::vector<panel_read> reads{
      {"/odds?scope=all",
       [&](const json& d, const std::string& w) {
         expect_snapshot(d, {}, w);
         // In play the odds tab shows both sections: live prices and markets closed at kick-off.
         std::set<bool> phases;
         for (const auto& m : d["markets"])
           for (const auto& b : m["bookmakers"]) phases.insert(b["capturedAt"].get<std::string>() >= kickoff);
         EXPECT_EQ(phases.size(), 2u) << "live and pre-match rows";
       }},
      {"/odds?scope=all&bookmakers=all", [](const json& d, const std::string& w) { expect_snapshot(d, {}, w); }},
      {"/opening-snapshot", [](const json& d, const std::string& w) { expect_snapshot(d, {}, w); }},
      {"/ht-snapshot",
       [](const json& d, const std::string& w) {
         expect_snapshot(d, {"htSource"}, w);
         EXPECT_TRUE(d["reason"] == "not_paused_yet" || d["reason"] == "paused_passed" ||
                     d["reason"] == "no_paused_record")
             << d["reason"];
         for (const auto& m : d["markets"])
           for (const auto& b : m["bookmakers"])
             EXPECT_TRUE(b["htSource"] == "pre_ht_last_tick" || b["htSource"] == "current_snapshot") << b.dump();
       }},
      {"/odds-history?limit=100&mainOnly=true",
       [&](const json& d, const std::string& w) {
         ASSERT_TRUE(d["points"].is_array());
         // limit=100 caps the points, and a live match has more changes than that, so the count
         // must be exactly 100.
         EXPECT_EQ(d["points"].size(), 100u) << "a match in play has more than 100 changes";
         for (const auto& p : d["points"]) {
           expect_keys(p, {"capturedAt", "bookmaker", "market", "handicapLine", "odds", "htSource"}, w);
           EXPECT_TRUE(main_markets.contains(p["market"].get<std::string>())) << p.dump();
           // History points carry htSource as null, unlike the half-time snapshot, which sets it
           // on every bookmaker.
           EXPECT_TRUE(p["htSource"].is_null());
           expect_selection_list(p["odds"], w);
         }
       }},
      {"/statistics",
       [&](const json& d, const std::string& w) {
         EXPECT_EQ(d["matchId"], id);
         expect_stats(d, true, w);
       }},
      {"/live-stats",
       [](const json& d, const std::string& w) {
         EXPECT_FALSE(d.contains("matchId"));
         expect_stats(d, true, w);
       }},
      {"/recent-form",
       [](const json& d, const std::string& w) {
         for (const char* side : {"home", "away"}) {
           ASSERT_TRUE(d[side].is_array()) << w;
           EXPECT_FALSE(d[side].empty()) << "both sides of a liveWithXg match have a form";
           EXPECT_LE(d[side].size(), 10u);
           for (const auto& m : d[side]) {
             expect_keys(m, {"id", "kickoffTime", "homeTeamId", "awayTeamId", "homeTeamName", "awayTeamName"}, w);
             json score = json::parse(m["score"].get<std::string>());
             EXPECT_TRUE(score["fulltime"]["home"].is_number() && score["fulltime"]["away"].is_number()) << m.dump();
           }
         }
       }},
      {"/h2h",
       [](const json& d, const std::string& w) {
         ASSERT_TRUE(d.is_array() && !d.empty()) << w;
         for (const auto& row : d) {
           expect_keys(row,
                       {"id", "matchKickoffTime", "homeTeamName", "homeTeamNameI18n", "awayTeamName",
                        "awayTeamNameI18n", "homeScore", "awayScore", "winner", "referenceTeamIsHome"},
                       w);
           if (row["homeScore"].is_number())
             EXPECT_TRUE(row["winner"] == "HOME" || row["winner"] == "AWAY" || row["winner"] == "DRAW");
         }
       }},
      {"/lineups",
       [](const json& d, const std::string& w) {
         for (const char* side : {"home", "away"}) {
           expect_keys(d[side], {"teamName", "formation", "coach", "startXI"}, w);
           // Both sides must list exactly 11 starters at this start time.
           ASSERT_EQ(d[side]["startXI"].size(), 11u) << "announced an hour before kick-off";
           for (const auto& p : d[side]["startXI"]) {
             expect_keys(p, {"name", "number", "pos"}, w);
             // Each position must be found within the text "GDMF".
             EXPECT_NE(std::string("GDMF").find(p["pos"].get<std::string>()), std::string::npos);
           }
         }
       }},
      {"/intel-brief",
       [](const json& d, const std::string& w) {
         const std::set<std::string> kinds{"FORM", "STANDING", "ODDS", "H2H", "INJURY", "LINEUP", "NEWS"};
         ASSERT_TRUE(d.is_array() && !d.empty()) << w;
         for (const auto& item : d) {
           EXPECT_TRUE(kinds.contains(item["kind"].get<std::string>())) << item.dump();
           EXPECT_FALSE(item["text"].get<std::string>().empty());
         }
       }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.path);
    // SCOPED_TRACE labels any failure inside the check with the path being read.
    read.check(data_of(standin, base + read.path), base + read.path);
  }
}

// The live set changes with the clock and the start; the cases must not.
TEST(StandinPanels, XgAndShortFormCasesExistAtAnyStart) {
  // Three unrelated starts and seeds, so a case list that comes out empty under any of them fails
  // the test.
  for (auto [start, seed] : std::vector<std::pair<std::string, std::string>>{
           {"2025-05-10T14:00:00Z", "1"}, {"2025-11-02T03:17:00Z", "2"}, {"2026-02-28T21:45:00Z", "99"}}) {
    SCOPED_TRACE(start + " seed " + seed);
    standin_process standin(frozen_at(start, seed));
    json cases = cases_of(standin);
    ASSERT_FALSE(cases["liveWithXg"].empty()) << cases.dump();
    ASSERT_FALSE(cases["liveWithoutXg"].empty()) << cases.dump();
    ASSERT_FALSE(cases["noHistory"].empty()) << cases.dump();
    ASSERT_FALSE(cases["thinHistory"].empty()) << cases.dump();

    // The first id of each live list must be past minute 30, with Xg numeric in both stat routes
    // only for liveWithXg.
    for (const auto& [list, with_xg] : {std::pair{"liveWithXg", true}, std::pair{"liveWithoutXg", false}}) {
      std::string id = cases[list][0];
      json match = data_of(standin, "/matches/" + id);
      EXPECT_TRUE(match["status"] == "IN_PLAY" || match["status"] == "PAUSED") << match.dump();
      EXPECT_GT(match["elapsed"].get<int>(), 30);
      expect_stats(data_of(standin, "/matches/" + id + "/live-stats"), with_xg, list);
      expect_stats(data_of(standin, "/matches/" + id + "/statistics"), with_xg, list);
    }

    for (const char* list : {"noHistory", "thinHistory"})
      for (const auto& c : cases[list]) {
        std::string path = "/matches/" + c["matchId"].get<std::string>();
        json form = data_of(standin, path + "/recent-form")[c["side"].get<std::string>()];
        // The form list must be as long as the case's played count and under 6. It must be empty
        // for noHistory and non-empty for thinHistory.
        EXPECT_EQ(form.size(), c["played"].get<std::size_t>()) << path;
        EXPECT_LT(form.size(), 6u) << path;
        EXPECT_EQ(form.empty(), std::string(list) == "noHistory") << path;
        // A side with no results must also have no head-to-head rows.
        if (form.empty()) EXPECT_TRUE(data_of(standin, path + "/h2h").empty()) << "no meetings without results";
        EXPECT_NE(data_of(standin, path)["status"], "FINISHED");
      }
  }
}

TEST(StandinPanels, TheOfficialModelPicksAndItsLeagueRecordAnswer) {
  auto args = frozen_at("2025-05-10T14:00:00Z", "5");
  standin_process standin(args);
  const std::set<std::string> handicap_sides{"HOME", "AWAY"}, total_sides{"OVER", "UNDER"};
  const std::set<std::string> settled{"HIT", "MISS", "PUSH"};

  std::size_t live_with_picks = 0, settled_rows = 0;
  std::string settled_league, everything;
  std::vector<std::string> ids;
  for (const char* status : {"IN_PLAY", "FINISHED"}) {
    // Takes up to 40 matches per status. Each match's picks are checked, and their dumps are
    // appended in a fixed order for the repeat check at the end.
    json list = data_of(standin, std::string("/matches?status=") + status + "&pageSize=40");
    for (const auto& m : list["records"]) {
      std::string id = m["id"];
      ids.push_back(id);
      json rows = data_of(standin, "/official-ai/matches/" + id + "/predictions");
      everything += rows.dump();
      ASSERT_TRUE(rows.is_array()) << id;
      // The bool adds 0 or 1, counting live matches with at least one pick.
      live_with_picks += std::string(status) == "IN_PLAY" && !rows.empty();
      for (const auto& row : rows) {
        SCOPED_TRACE(row.dump());
        expect_keys(
            row, {"id", "market", "handicapLine", "selection", "modelProb", "marketProb", "valueEdge", "reason"}, id);
        // HANDICAP rows must pick HOME or AWAY, and any other market is checked against OVER and
        // UNDER.
        const auto& sides = row["market"] == "HANDICAP" ? handicap_sides : total_sides;
        EXPECT_TRUE(row["market"] == "HANDICAP" || row["market"] == "TOTAL_GOALS");
        EXPECT_TRUE(sides.contains(row["selection"].get<std::string>()));
        for (const char* p : {"modelProb", "marketProb"})
          EXPECT_TRUE(row[p].get<double>() > 0 && row[p].get<double>() < 1) << p;
        // valueEdge must equal modelProb - marketProb: for example, 0.55 - 0.48 = 0.07.
        EXPECT_NEAR(row["valueEdge"].get<double>(), row["modelProb"].get<double>() - row["marketProb"].get<double>(),
                    1e-9);
        // The line times 4 must be whole: -0.75 gives 3.0, which passes, while 0.3 gives 1.2,
        // which leaves 0.2 and fails.
        EXPECT_EQ(std::fmod(std::abs(row["handicapLine"].get<double>()) * 4, 1.0), 0.0) << "a quarter line";
        bool finished = m["status"] == "FINISHED";
        EXPECT_EQ(row.contains("settledResult"), finished);
        if (finished) {
          EXPECT_TRUE(settled.contains(row["settledResult"].get<std::string>()));
          ++settled_rows;
          // Keeps the league of the last finished match with a settled pick, whose hit-rate is
          // read below.
          settled_league = std::to_string(m["leagueId"].get<int>());
        }
      }
    }
  }
  EXPECT_GT(live_with_picks, 0u) << "matches in play carry picks";
  // ASSERT stops the test here when nothing settled, which also guarantees ids is non-empty for
  // ids[0] below.
  ASSERT_GT(settled_rows, 0u) << "finished matches carry settled picks";

  json record = data_of(standin, "/official-ai/leagues/" + settled_league + "/hit-rate");
  int hit = record["hit"], miss = record["miss"], push = record["push"];
  EXPECT_GT(hit + miss + push, 0) << record.dump();
  if (hit + miss > 0)
    EXPECT_NEAR(record["rate"].get<double>(), static_cast<double>(hit) / (hit + miss), 1e-4) << "pushes left out";

  // Unknown ids are refused; a bad token is refused as on every match read.
  for (std::string path : {"/official-ai/matches/404404/predictions", "/official-ai/leagues/9999/hit-rate"})
    EXPECT_EQ(call_api(standin, "GET", path).status, 404u) << path;
  // A malformed bearer token on a known match's picks must get 401.
  auto refused = call_api(standin, "GET", "/official-ai/matches/" + ids[0] + "/predictions", "",
                          gscope::test::bearer("not-a-token"));
  EXPECT_EQ(refused.status, 401u);

  // The same seed and start publish the same picks.
  standin_process again(args);
  std::string repeated;
  // A second process with the same arguments must reproduce the concatenated dumps exactly, in the
  // same id order.
  for (const auto& id : ids) repeated += data_of(again, "/official-ai/matches/" + id + "/predictions").dump();
  EXPECT_EQ(repeated, everything);
}

TEST(StandinPanels, TheCasesRouteNeedsTestRoutes) {
  // Without --test-routes, the test-only cases route answers 404.
  standin_process standin({"--speed", "0"});
  EXPECT_EQ(call_api(standin, "GET", "/__test/matchday/cases").status, 404u);
}

}  // namespace
