// The radar situations of the stand-in's match day, over loopback and at several starts: a
// goalless late draw with one side pressing and a low goal line, a handicap cut before a
// kick-off that is less than half an hour away, and a goal line cut by half a goal in play,
// each as the radar's presets would see it in the replies.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::call_api;
using gscope::test::post_json;
using gscope::test::standin_process;
using nlohmann::json;

json data_of(const gscope::test::http_reply& r) {
  EXPECT_EQ(r.status, 200u) << r.body;
  json body = json::parse(r.body, nullptr, false);
  return body.is_object() ? body["data"] : json();
}

json get_data(const standin_process& s, const std::string& path) { return data_of(call_api(s, "GET", path)); }

void advance(const standin_process& s, int seconds) {
  data_of(post_json(s, "/__test/matchday/clock", {{"advance", seconds}}));
}

struct headline {
  double line = 0;
  double first_odd = 0;
};

// The line and first price of a market as the board picks it: the first of its preferred
// bookmakers that quotes it.
std::optional<headline> preferred(const standin_process& s, const std::string& id, const std::string& market) {
  json odds = get_data(s, "/matches/" + id + "/odds?scope=all");
  for (const char* name : {"Bet365", "Crown", "Macauslot", "Pinnacle"})
    for (const auto& m : odds["markets"]) {
      if (m["market"] != market) continue;
      for (const auto& b : m["bookmakers"]) {
        if (b["bookmaker"] != name) continue;
        json list = json::parse(b["odds"].get<std::string>());
        std::string value = list[0]["value"];
        return headline{std::stod(value.substr(value.find(' ') + 1)), std::stod(list[0]["odd"].get<std::string>())};
      }
    }
  return std::nullopt;
}

int stat(const json& stats, const char* key) { return stats[key].is_number() ? stats[key].get<int>() : -1; }

class StandinRadar : public ::testing::TestWithParam<const char*> {
 protected:
  standin_process standin{{"--test-routes", "--start-time", GetParam(), "--speed", "0"}};
};

TEST_P(StandinRadar, ALateDrawUnderPressureIsInPlayHalfAnHourOn) {
  advance(standin, 30 * 60);
  std::vector<std::string> seen;
  json state = get_data(standin, "/__test/matchday");
  for (const auto& m : state["live"]) {
    int elapsed = m["elapsed"].is_number() ? m["elapsed"].get<int>() : 0;
    if (m["status"] != "IN_PLAY" || elapsed < 60 || elapsed > 75 || m["score"]["home"] != m["score"]["away"]) continue;
    std::string id = m["id"];
    json stats = get_data(standin, "/matches/" + id + "/live-stats");
    auto goals = preferred(standin, id, "Goal Line");
    int danger = std::abs(stat(stats, "homeDangerousAttacks") - stat(stats, "awayDangerousAttacks"));
    int on_target = stat(stats, "homeShotsOnTarget") + stat(stats, "awayShotsOnTarget");
    seen.push_back(id + ": " + std::to_string(danger) + " " + std::to_string(on_target));
    if (danger >= 25 && on_target >= 6 && goals && goals->line <= 0.75) return;
  }
  ADD_FAILURE() << "no late draw under pressure; level matches at 60-75': " << testing::PrintToString(seen);
}

TEST_P(StandinRadar, AHandicapIsCutBeforeAKickOffAndAGoalLineInPlay) {
  json upcoming = get_data(standin, "/matches?status=NS&pageSize=100")["records"];
  json live = get_data(standin, "/__test/matchday")["live"];
  std::vector<std::pair<std::string, headline>> handicaps, goal_lines;
  for (const auto& m : upcoming)
    if (auto h = preferred(standin, m["id"], "Asian Handicap")) handicaps.emplace_back(m["id"], *h);
  for (const auto& m : live)
    if (m["status"] == "IN_PLAY")
      if (auto h = preferred(standin, m["id"], "Goal Line")) goal_lines.emplace_back(m["id"], *h);

  advance(standin, 9 * 60);
  bool handicap_cut = false, goal_line_cut = false;
  for (const auto& [id, before] : handicaps) {
    json match = get_data(standin, "/matches/" + id);
    auto after = preferred(standin, id, "Asian Handicap");
    if (match["status"] != "NS" || !after) continue;
    handicap_cut |= before.line - after->line >= 0.25 - 1e-9 && before.first_odd - after->first_odd >= 0.15 - 1e-9;
  }
  for (const auto& [id, before] : goal_lines) {
    auto after = preferred(standin, id, "Goal Line");
    goal_line_cut |= after && before.line - after->line >= 0.5 - 1e-9;
  }
  EXPECT_TRUE(handicap_cut) << "no handicap cut of a quarter goal with a shorter home price within nine minutes";
  EXPECT_TRUE(goal_line_cut) << "no goal line cut by half a goal within nine minutes";
}

INSTANTIATE_TEST_SUITE_P(Starts, StandinRadar,
                         ::testing::Values("2025-05-10T14:00:00Z", "2025-11-03T03:10:00Z", "2026-02-21T19:45:00Z"));

}  // namespace
