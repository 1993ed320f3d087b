// The stand-in's ledger as the ledger view reads it, over loopback: a certified expert's
// summary agrees with itself (curve, league records, streaks) and with the signals it counts,
// the signals page newest first with settlements that match their prices and scores, the
// season is the same for the same seed, a plain user has an empty ledger, and bad parameters
// are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::get_signed_in;
using gscope::test::sign_in;
using gscope::test::standin_process;
using nlohmann::json;

// A stopped clock with test routes and a chosen seed; the seed defaults to "1".
std::vector<std::string> frozen_at(const std::string& start, const std::string& seed = "1") {
  return {"--test-routes", "--start-time", start, "--speed", "0", "--seed", seed};
}

std::string token_of(const standin_process& s, const std::string& role) {
  const auto& who = s.account_with_role(role);
  return sign_in(s, who.account, who.password)["accessToken"].get<std::string>();
}

// Reads with the token and checks HTTP 200 and envelope code 0. A body that is not an object
// yields null.
json data_of(const standin_process& s, const std::string& path, const std::string& token) {
  auto r = get_signed_in(s, path, token);
  EXPECT_EQ(r.status, 200u) << path << ": " << r.body;
  json body = json::parse(r.body, nullptr, false);
  EXPECT_EQ(body.value("code", -1), 0) << path;
  return body.is_object() ? body["data"] : json();
}

// Rates are percentages from 0 to 100 inclusive, or null when there is nothing settled to rate.
bool is_rate(const json& v) { return v.is_null() || (v.is_number() && v.get<double>() >= 0 && v.get<double>() <= 100); }

TEST(StandinLedger, SummaryAgreesWithItselfAndWithTheSignals) {
  standin_process s(frozen_at("2025-05-10T14:00:00Z"));
  std::string token = token_of(s, "CERTIFIED_EXPERT");
  // The data time is in the form "YYYY-MM-DD hh:mm:ss", with a space and no zone.
  const std::regex business(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  for (int days : {1, 7, 90}) {
    json sum = data_of(s, "/ledger/summary?window=" + std::to_string(days), token);
    SCOPED_TRACE(sum.dump().substr(0, 400));
    EXPECT_TRUE(std::regex_match(sum["dataAsOf"].get<std::string>(), business));
    // Total includes pending signals, so it can exceed the settled count but never fall below it.
    EXPECT_GE(sum["total"].get<int>(), sum["settled"].get<int>());
    for (const char* key : {"winRate", "clvPositiveRate"}) EXPECT_TRUE(is_rate(sum[key])) << key;
    // One curve point per settled signal, ending at the profit.
    ASSERT_EQ(sum["roiCurve"].size(), sum["settled"].get<std::size_t>());
    if (!sum["roiCurve"].empty())
      EXPECT_NEAR(sum["roiCurve"].back()["cumProfit"].get<double>(), sum["profit"].get<double>(), 0.011);
    int samples = 0, signals_in_leagues = 0;
    double profit = 0;
    for (const auto& l : sum["leagueRanking"]) {
      EXPECT_TRUE(l["tier"] == "TIER1" || l["tier"] == "TIER2" || l["tier"] == "TIER3") << l;
      EXPECT_TRUE(is_rate(l["winRate"])) << l;
      samples += l["sampleCount"].get<int>();
      profit += l["profit"].get<double>();
      ++signals_in_leagues;
    }
    EXPECT_EQ(samples, sum["settled"].get<int>());
    // Each league's profit may be rounded to a cent, so the tolerance grows by 0.01 per league.
    // With four leagues it is 0.051.
    EXPECT_NEAR(profit, sum["profit"].get<double>(), 0.01 * signals_in_leagues + 0.011);
  }
  json week = data_of(s, "/ledger/summary", token);  // the window defaults to 7 days
  EXPECT_EQ(week, data_of(s, "/ledger/summary?window=7", token));
  // A 90-day window must hold more signals than the 7-day one.
  EXPECT_GT(data_of(s, "/ledger/summary?window=90", token)["total"].get<int>(), week["total"].get<int>());
}

TEST(StandinLedger, SignalsComeNewestFirstAndSettleByTheirScores) {
  standin_process s(frozen_at("2025-05-10T14:00:00Z"));
  std::string token = token_of(s, "CERTIFIED_EXPERT");
  json first = data_of(s, "/ledger/signals?page=1&pageSize=100", token);
  const int total = first["total"].get<int>();
  ASSERT_GT(total, 300);  // a season
  std::vector<json> all;
  // Pages continue while earlier pages hold fewer than the total. A total of 345 reads pages 1 to
  // 4.
  for (int page = 1; (page - 1) * 100 < total; ++page) {
    json reply = data_of(s, "/ledger/signals?page=" + std::to_string(page) + "&pageSize=100", token);
    for (const auto& r : reply["records"]) all.push_back(r);
  }
  ASSERT_EQ(static_cast<int>(all.size()), total);

  std::set<std::string> ids;
  std::map<std::string, int> statuses;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const json& r = all[i];
    SCOPED_TRACE(r.dump());
    EXPECT_TRUE(ids.insert(r["id"].get<std::string>()).second);
    // Order is newest first. publishedAt values have a fixed width, so string order is time order.
    if (i > 0) EXPECT_LE(r["publishedAt"].get<std::string>(), all[i - 1]["publishedAt"].get<std::string>());
    std::string status = r["settleStatus"];
    ++statuses[status];
    double odds = r["publishOdds"];
    // A pending signal has no profit, score or CLV yet.
    if (status == "PENDING") {
      EXPECT_TRUE(r["profit"].is_null() && r["finalHome"].is_null() && r["clvValue"].is_null());
      continue;
    }
    EXPECT_EQ(r["clvPositive"].get<bool>(), r["clvValue"].get<double>() > 0);
    // Profit is per unit stake. At odds 2.10, a WIN pays round(110)/100 = 1.1 and a WIN_HALF pays
    // round(55)/100 = 0.55. Half a loss is -0.5.
    const std::map<std::string, double> expected{{"WIN", std::round((odds - 1) * 100) / 100},
                                                 {"WIN_HALF", std::round((odds - 1) * 50) / 100},
                                                 {"PUSH", 0},
                                                 {"LOSE_HALF", -0.5},
                                                 {"LOSE", -1},
                                                 {"VOID", 0}};
    // Any settlement status outside this table fails here.
    ASSERT_TRUE(expected.contains(status));
    EXPECT_NEAR(r["profit"].get<double>(), expected.at(status), 1e-9);
    if (status == "VOID") continue;
    int h = r["finalHome"], a = r["finalAway"];
    // Only markets whose rule the test knows are checked against the scores. For a 1X2 signal the
    // selection wins only if it names the outcome.
    if (r["market"] == "1X2") {
      std::string outcome = h > a ? "HOME" : h < a ? "AWAY" : "DRAW";
      EXPECT_EQ(status, r["selection"] == outcome ? "WIN" : "LOSE");
    } else if (r["market"] == "TOTAL_GOALS" && r["publishLine"] == "2.5") {
      // On the 2.5 line, three or more goals are over; a push cannot happen.
      bool over = h + a > 2;
      EXPECT_EQ(status, (r["selection"] == "OVER") == over ? "WIN" : "LOSE");
    } else if (r["market"] == "HANDICAP" && r["publishLine"] == "0") {
      // On level handicap, a draw is a push.
      int margin = r["selection"] == "HOME" ? h - a : a - h;
      EXPECT_EQ(status, margin > 0 ? "WIN" : margin < 0 ? "LOSE" : "PUSH");
    }
  }
  // The season must hold at least one win, one loss and one pending signal.
  for (const char* status : {"WIN", "LOSE", "PENDING"}) EXPECT_GT(statuses[status], 0) << status;

  // Filters: one match, one league (by name or id).
  const json& sample = all[all.size() / 2];
  // The record in the middle of the list serves as the sample for the match filter.
  json one = data_of(s, "/ledger/signals?matchId=" + sample["matchId"].get<std::string>(), token);
  ASSERT_GE(one["total"].get<int>(), 1);
  for (const auto& r : one["records"]) EXPECT_EQ(r["matchId"], sample["matchId"]);
  // The league name is URL-encoded, with %20 for its space.
  json league = data_of(s, "/ledger/signals?league=Serie%20A&page=1&pageSize=100", token);
  ASSERT_GT(league["total"].get<int>(), 0);
  for (const auto& r : league["records"]) EXPECT_EQ(r["leagueName"], "Serie A");
  EXPECT_EQ(data_of(s, "/ledger/signals?league=103&page=1&pageSize=100", token), league);  // Serie A's id
}

TEST(StandinLedger, AWeekHoldsEnoughSignalsInALeagueToRankIt) {
  // Whatever the seed and the hour of the start, the analyst's main league fills a week.
  const std::vector<std::pair<std::string, std::string>> days{
      {"1", "2025-05-10T14:00:00Z"}, {"11", "2025-11-02T03:30:00Z"}, {"42", "2026-02-17T21:45:00Z"}};
  for (const auto& [seed, start] : days) {
    SCOPED_TRACE(seed + " " + start);
    standin_process s(frozen_at(start, seed));
    json week = data_of(s, "/ledger/summary?window=7", token_of(s, "CERTIFIED_EXPERT"));
    int best = 0;
    // The largest sampleCount over all leagues in the week must be at least 10.
    for (const auto& l : week["leagueRanking"]) best = std::max(best, l["sampleCount"].get<int>());
    EXPECT_GE(best, 10) << week["leagueRanking"].dump();
  }
}

TEST(StandinLedger, TheSeasonDependsOnlyOnTheSeedAndTheStart) {
  // Each call starts a new process, so equal pages can only come from the same seed and start.
  // Page 3 is read with the default page size.
  auto page_of = [](const std::string& seed) {
    standin_process s(frozen_at("2025-05-10T14:00:00Z", seed));
    return data_of(s, "/ledger/signals?page=3", token_of(s, "CERTIFIED_EXPERT"));
  };
  json one = page_of("7");
  EXPECT_EQ(one["records"].size(), 20u);  // pageSize defaults to 20
  EXPECT_EQ(page_of("7"), one);
  EXPECT_NE(page_of("8"), one);
}

TEST(StandinLedger, APlainUserHasAnEmptyLedgerAndBadParametersAreRefused) {
  standin_process s(frozen_at("2025-05-10T14:00:00Z"));
  std::string user = token_of(s, "USER");
  // For a plain user, rates are null rather than 0 because nothing is settled.
  json sum = data_of(s, "/ledger/summary?window=30", user);
  EXPECT_EQ(sum["total"], 0);
  EXPECT_TRUE(sum["winRate"].is_null() && sum["roi"].is_null() && sum["clvPositiveRate"].is_null());
  EXPECT_TRUE(sum["roiCurve"].empty() && sum["leagueRanking"].empty());
  EXPECT_EQ(data_of(s, "/ledger/signals", user), (json{{"records", json::array()}, {"total", 0}}));

  std::string expert = token_of(s, "CERTIFIED_EXPERT");
  // A window of 0 or 366 and the non-numeric 7d are refused, while 1, 7 and 90 were accepted
  // above. A page of 0, a pageSize of 101 and a non-numeric page are also refused.
  for (const char* path : {"/ledger/summary?window=0", "/ledger/summary?window=366", "/ledger/summary?window=7d",
                           "/ledger/signals?page=0", "/ledger/signals?pageSize=101", "/ledger/signals?page=x"}) {
    auto r = get_signed_in(s, path, expert);
    EXPECT_EQ(r.status, 400u) << path;
    EXPECT_EQ(json::parse(r.body)["code"], 400) << path;
  }
  // Without a token the ledger answers 401: it is read only in a session.
  EXPECT_EQ(gscope::test::call_api(s, "GET", "/ledger/summary").status, 401u);
}

}  // namespace
