#include "matchday/official_predictions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "matchday/match_timeline.hpp"
#include "matchday/odds_model.hpp"
#include "matchday/random_source.hpp"

// The official model's picks: it reads the match's expected goals through a Poisson grid
// (with an error of its own, so that it is sometimes right against the market and sometimes
// not), compares them with the Crown prices at publication, and picks the side of each line
// it rates higher than the market does. Settlement follows Asian rules: quarter lines split
// the stake, so a half win counts as a hit and a half loss as a miss.

namespace gscope::standin {

namespace {

constexpr double minor_covered_share = 0.5;  // minor-league matches the model picks for
constexpr int crown = 1;                     // index in the bookmaker catalogue
constexpr int goals_in_grid = 12;

// Rounded to 1/`per` (a division, so that 0.573 stays 0.573 in the JSON).
double round_to(double x, double per) { return std::round(x * per) / per; }

std::vector<double> poisson(double lambda) {
  std::vector<double> p(goals_in_grid + 1);
  p[0] = std::exp(-lambda);
  for (int k = 1; k <= goals_in_grid; ++k) p[k] = p[k - 1] * lambda / k;
  return p;
}

// Win 1, push 0.5, loss 0 of a bet whose margin over the line is `x` (half lines never push).
double settle_half_or_whole(double x) { return x > 1e-9 ? 1 : x < -1e-9 ? 0 : 0.5; }

// The stake's share won: quarter lines are half on each neighbouring line.
double settle(double margin_plus_line, double line) {
  if (std::abs(std::fmod(std::abs(line) * 4, 2.0) - 1) < 1e-9)
    return 0.5 * (settle_half_or_whole(margin_plus_line - 0.25) +
                  settle_half_or_whole(margin_plus_line + 0.25));
  return settle_half_or_whole(margin_plus_line);
}

// The model's chance of the first selection of a line (home on the handicap, over on the
// totals), pushes counted as half.
double model_chance(double lambda_home, double lambda_away, bool handicap, double line) {
  auto home = poisson(lambda_home);
  auto away = poisson(lambda_away);
  double chance = 0;
  for (int i = 0; i <= goals_in_grid; ++i)
    for (int j = 0; j <= goals_in_grid; ++j) {
      double x = handicap ? i - j + line : i + j - line;
      chance += home[i] * away[j] * settle(x, line);
    }
  return chance;
}

struct quoted_line {
  double line = 0;
  double first_fair = 0.5;  // the market's fair chance of the first selection
};

std::optional<quoted_line> crown_line(const match_plan& m, market which, sim_seconds at) {
  auto tick = latest_tick(m, bookmaker_catalogue()[crown], at);
  if (!tick) return std::nullopt;
  for (const auto& q : quote_at(m, crown, *tick).markets) {
    if (q.which != which || !q.line) continue;
    auto list = json::parse(q.odds);
    double first = 1 / std::stod(list.at(0).at("odd").get<std::string>());
    double second = 1 / std::stod(list.at(1).at("odd").get<std::string>());
    return quoted_line{*q.line, first / (first + second)};
  }
  return std::nullopt;
}

std::string number_text(double x, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

const char* settled_result(const match_plan& m, bool handicap, bool first, double own_line) {
  score_pair s = score_until(m, full_time(m));
  double x = handicap ? (first ? s.home - s.away : s.away - s.home) + own_line
                      : (first ? 1 : -1) * (s.home + s.away - own_line);
  double won = settle(x, own_line);
  return won > 0.5 ? "HIT" : won < 0.5 ? "MISS" : "PUSH";
}

struct pick_context {
  const match_plan& m;
  double lambda_home, lambda_away;
  bool final_result;
};

json pick(const pick_context& c, int number, bool handicap, const quoted_line& q,
          random_source& draw) {
  double model_first = model_chance(c.lambda_home, c.lambda_away, handicap, q.line);
  bool first = model_first - q.first_fair >= 0;
  double model = round_to(first ? model_first : 1 - model_first, 1000);
  double market_chance = round_to(first ? q.first_fair : 1 - q.first_fair, 1000);
  // A handicap pick carries its own side's line; a totals pick the total.
  double own_line = handicap && !first ? -q.line : q.line;
  const char* selection = handicap ? (first ? "HOME" : "AWAY") : (first ? "OVER" : "UNDER");
  double edge = round_to(model - market_chance, 1000);
  std::string reason;
  if (!draw.chance(0.1)) {
    reason = "模型预期进球 主 " + number_text(c.lambda_home, "%.2f") + " / 客 " +
             number_text(c.lambda_away, "%.2f") + "，";
    reason += handicap ? (first ? "主队" : "客队") + std::string("让球方向")
                       : (first ? std::string("大球方向") : std::string("小球方向"));
    reason += edge > 0 ? "概率高于市场隐含 " + number_text(edge * 100, "%.1f") + " 个百分点。"
                       : "与市场判断一致。";
  }
  json row{{"id", std::to_string(50'000'000 + c.m.serial * 10 + number)},
           {"market", handicap ? "HANDICAP" : "TOTAL_GOALS"},
           {"handicapLine", own_line == 0 ? 0.0 : own_line},
           {"selection", selection},
           {"modelProb", model},
           {"marketProb", market_chance},
           {"valueEdge", edge}};
  if (c.final_result) row["settledResult"] = settled_result(c.m, handicap, first, own_line);
  row["reason"] = reason;
  return row;
}

}  // namespace

json official_predictions_record(const match_world& world, const match_plan& m, sim_seconds now) {
  json rows = json::array();
  random_source draw(hash_keys({m.key, 0x0ff1c1a1}));
  // Every match of the top two levels, half of the minor leagues' ones.
  bool covered = world.league_of(m).spec->tier <= 2 || draw.chance(minor_covered_share);
  sim_seconds published = m.kickoff - prediction_lead;
  if (!covered || m.kickoff_unconfirmed || now < published) return rows;
  // The model's own view of the match, a little off the truth.
  pick_context c{m, std::clamp(m.lambda_home * std::exp(0.15 * draw.normal()), 0.2, 4.0),
                 std::clamp(m.lambda_away * std::exp(0.15 * draw.normal()), 0.2, 4.0),
                 status_at(m, now).status == "FINISHED"};
  bool with_totals = draw.chance(0.75);
  if (auto q = crown_line(m, market::asian_handicap, published))
    rows.push_back(pick(c, 1, true, *q, draw));
  if (auto q = with_totals ? crown_line(m, market::goal_line, published) : std::nullopt)
    rows.push_back(pick(c, 2, false, *q, draw));
  return rows;
}

json league_hit_rate_record(const match_world& world, const league& l, sim_seconds now) {
  int hit = 0, miss = 0, push = 0;
  for (const auto& m : world.matches()) {
    if (&world.league_of(m) != &l || m.kickoff > now) continue;
    for (const auto& row : official_predictions_record(world, m, now)) {
      auto settled = row.value("settledResult", std::string());
      hit += settled == "HIT";
      miss += settled == "MISS";
      push += settled == "PUSH";
    }
  }
  json rate = hit + miss > 0 ? json(round_to(double(hit) / (hit + miss), 10000)) : json(nullptr);
  return json{{"rate", rate}, {"hit", hit}, {"miss", miss}, {"push", push}};
}

}  // namespace gscope::standin
