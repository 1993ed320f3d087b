/*
 * Draws a match's pre-match tags. Three codes follow from the plan: close expected goals (with a
 * 40% draw), a large opening bias, or a bookmaker spread above 0.05. Six more codes are drawn at
 * fixed chances. Each code is then stored either in its own form or, one time in ten, in lower
 * case with hyphens, and six in ten get a priority from 1 to 20.
 */
#include "matchday/match_tags.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace gscope::standin {

namespace {

struct tag_chance {
  std::string_view code;
  double chance;
};

constexpr tag_chance plain_chances[] = {
    {"H2H_DOMINANCE", 0.08}, {"FORM_TURNING", 0.08},       {"ODDS_ANOMALY", 0.05},
    {"LINEUP_SHOCK", 0.05},  {"FIXTURE_CONGESTION", 0.05}, {"SAME_ODDS_HISTORY", 0.06},
};

std::string stored_form(std::string_view code, random_source& random) {
  std::string text(code);
  // Example of the rewrite: "LINE_MOVE" becomes "line-move".
  if (!random.chance(0.1)) return text;
  for (char& c : text)
    c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<match_tag> draw_match_tags(const match_plan& m, random_source& random) {
  std::vector<std::string_view> codes;
  // The 0.4 draw is taken only for close matches, so whether it happens shifts every later draw
  // from the random source.
  if (std::abs(m.lambda_home - m.lambda_away) < 0.3 && random.chance(0.4))
    codes.push_back("WEAK_FAVORITE");
  if (std::abs(m.opening_bias) > 0.12) codes.push_back("LINE_MOVE");
  if (m.bookmaker_spread > 0.05) codes.push_back("BOOKMAKER_DIVERGENCE");
  for (const auto& [code, chance] : plain_chances)
    if (random.chance(chance)) codes.push_back(code);
  std::vector<match_tag> tags;
  for (auto code : codes) {
    match_tag tag{stored_form(code, random), std::nullopt};
    if (random.chance(0.6)) tag.priority = random.between(1, 20);
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace gscope::standin
