/*
 * Builds a match's line-ups and intelligence items. Squads, coaches and elevens come from random
 * sources seeded by hashing team and match keys, so repeated calls give the same output.
 * lineups_record shows the formation and eleven only from lineup_notice before a confirmed
 * kick-off. intel_record puts together Chinese text items from a strength-based table position,
 * the recent form count, the Asian handicap line of catalogue bookmaker 1 at its opening and now,
 * an injury, line-ups and canned news. Any item whose text comes out empty is skipped.
 */
#include "matchday/preview_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "matchday/form_records.hpp"
#include "matchday/odds_model.hpp"
#include "matchday/people_names.hpp"
#include "matchday/random_source.hpp"

namespace gscope::standin {

namespace {

constexpr std::array<const char*, 7> formations{"4-3-3", "4-2-3-1", "4-4-2",  "3-5-2",
                                                "3-4-3", "5-3-2",   "4-1-4-1"};

struct player {
  std::string name;
  int number;
  char pos;
};

// A team's squad: two goalkeepers, seven defenders, seven midfielders and four forwards,
// the same on every call.
std::vector<player> squad_of(const team& t) {
  // The seed depends only on the team, so the squad is the same for every match.
  random_source draw(hash_keys({t.key, 0x5a0d}));
  std::vector<player> squad;
  std::vector<int> numbers;
  // Shirt numbers 2 to 40 (39 of them) are shuffled with a Fisher-Yates pass. The 19 players other
  // than the first goalkeeper each take one, so the pool never runs out.
  for (int n = 2; n <= 40; ++n) numbers.push_back(n);
  for (std::size_t i = numbers.size(); i > 1; --i)
    std::swap(numbers[i - 1], numbers[draw.next() % i]);
  std::size_t next = 0;
  auto add = [&](char pos, int count) {
    for (int i = 0; i < count; ++i) {
      // The first goalkeeper always wears 1, which starting_eleven relies on to pick its keeper.
      int number = pos == 'G' && i == 0 ? 1 : numbers[next++];
      squad.push_back({transliterated_surname(draw), number, pos});
    }
  };
  add('G', 2);
  add('D', 7);
  add('M', 7);
  add('F', 4);
  return squad;
}

const char* formation_of(const team& t) { return formations[t.key % formations.size()]; }

std::string coach_of(const team& t) {
  random_source draw(hash_keys({t.key, 0xc0ac4}));
  return transliterated_full_name(draw);
}

// The eleven for this match: the formation's numbers of each position, rotated by the match.
json starting_eleven(const team& t, const match_plan& m) {
  std::string formation = formation_of(t);
  // The first and last digits of the formation give defenders and forwards, and midfield gets the
  // rest of ten. For example, "4-2-3-1" gives 4, 5 and 1. No listed formation needs more of a
  // position than the squad holds.
  int defenders = formation.front() - '0';
  int forwards = formation.back() - '0';
  std::array<std::pair<char, int>, 4> wanted{
      {{'G', 1}, {'D', defenders}, {'M', 10 - defenders - forwards}, {'F', forwards}}};
  auto squad = squad_of(t);
  // Seeded by both the match and the team, so the rotation changes from match to match but stays
  // stable within one.
  random_source draw(hash_keys({m.key, t.key}));
  json eleven = json::array();
  for (auto [pos, count] : wanted) {
    std::vector<const player*> group;
    for (const auto& p : squad)
      if (p.pos == pos) group.push_back(&p);
    for (std::size_t i = group.size(); i > 1; --i) std::swap(group[i - 1], group[draw.next() % i]);
    // After the shuffle, the number 1 keeper is swapped into the first slot, so the first-choice
    // goalkeeper always starts. find_if always finds one because squad_of hands number 1 to a
    // goalkeeper.
    if (pos == 'G')
      std::swap(group[0], *std::find_if(group.begin(), group.end(),
                                        [](const player* p) { return p->number == 1; }));
    for (int i = 0; i < count; ++i)
      eleven.push_back(json{
          {"name", group[i]->name}, {"number", group[i]->number}, {"pos", std::string(1, pos)}});
  }
  return eleven;
}

json lineup_of(const team& t, const match_plan& m, bool announced) {
  return json{{"teamName", t.name.i18n.empty() ? t.name.plain : t.name.i18n},
              {"formation", announced ? json(formation_of(t)) : json(nullptr)},
              {"coach", coach_of(t)},
              {"startXI", announced ? starting_eleven(t, m) : json::array()}};
}

std::string display_name(const team& t) { return t.name.i18n.empty() ? t.name.plain : t.name.i18n; }

// Ranks teams by attack/defence ratio: the position is 1 plus the number of league members
// strictly stronger, so tied teams share a position. For example, ratios 1.5, 1.2, 1.2 and 0.9 put
// both 1.2 teams second.
int table_position(const match_world& world, const team& t) {
  const auto& members = world.leagues()[t.league].teams;
  auto strength = [&](int index) {
    return world.team_at(index).attack / world.team_at(index).defence;
  };
  double mine = t.attack / t.defence;
  return 1 + static_cast<int>(std::count_if(members.begin(), members.end(),
                                            [&](int i) { return strength(i) > mine; }));
}

// "主让0.5", "主受让0.25" or "平手" for a home handicap line.
std::string handicap_words(double line) {
  // A negative line means the home side gives goals. A line of -0.5 reads "主让0.5" and +0.25 reads
  // "主受让0.25", because %g drops trailing zeros.
  if (std::abs(line) < 1e-9) return "平手";
  char text[16];
  std::snprintf(text, sizeof text, "%g", std::abs(line));
  return std::string(line < 0 ? "主让" : "主受让") + text;
}

// Returns the Asian handicap line from catalogue bookmaker 1's latest tick at t. It returns
// nothing before that bookmaker opens or when it has no such market.
std::optional<double> crown_line(const match_plan& m, sim_seconds t) {
  constexpr int crown = 1;
  const auto& b = bookmaker_catalogue()[crown];
  auto tick = latest_tick(m, b, t);
  if (!tick) return std::nullopt;
  for (const auto& q : quote_at(m, crown, *tick).markets)
    if (q.which == market::asian_handicap) return q.line;
  return std::nullopt;
}

std::string odds_text(const match_plan& m, sim_seconds now) {
  auto opening = crown_line(m, opening_time(m, bookmaker_catalogue()[1]));
  auto current = crown_line(m, now);
  // An empty text makes intel_record's add drop the ODDS item.
  if (!opening || !current) return "";
  std::string text =
      "皇冠亚盘初盘" + handicap_words(*opening) + "，即时" + handicap_words(*current);
  // A lower current line means the home side gives more. For example, an opening of -0.25 moving
  // to -0.5 adds "主队升盘".
  if (std::abs(*current - *opening) > 1e-9)
    text += *current < *opening ? "，主队升盘" : "，主队降盘";
  return text + "。";
}

const char* news_lines[] = {
    "{h}主帅赛前表示全队状态良好，目标全取三分。", "{a}近期连续客场作战，体能储备受关注。",
    "{h}本场主场门票已售罄，球迷助威氛围浓厚。",   "{a}更衣室传出不和声音，主帅出面澄清。",
    "比赛当地天气预报有雨，场地湿滑或影响传控。",
};

std::string fill_names(std::string text, const std::string& home, const std::string& away) {
  // Only the first occurrence of each placeholder is replaced; the 3 is the length of "{h}" and
  // "{a}".
  for (auto [key, value] : {std::pair{"{h}", &home}, std::pair{"{a}", &away}}) {
    auto at = text.find(key);
    if (at != std::string::npos) text.replace(at, 3, *value);
  }
  return text;
}

}  // namespace

json lineups_record(const match_world& world, const match_plan& m, sim_seconds now) {
  // A match with an unconfirmed kick-off never shows its formation or eleven.
  bool announced = !m.kickoff_unconfirmed && now >= m.kickoff - lineup_notice;
  return json{{"home", lineup_of(world.home_of(m), m, announced)},
              {"away", lineup_of(world.away_of(m), m, announced)}};
}

json intel_record(const match_world& world, const match_plan& m, sim_seconds now) {
  const team& home = world.home_of(m);
  const team& away = world.away_of(m);
  std::string h = display_name(home);
  std::string a = display_name(away);
  random_source draw(hash_keys({m.key, 0x1e7e1}));
  json items = json::array();
  auto add = [&](const char* kind, std::string text) {
    if (!text.empty()) items.push_back(json{{"kind", kind}, {"text", std::move(text)}});
  };
  add("STANDING", h + "联赛排名第" + std::to_string(table_position(world, home)) + "，" + a +
                      "排名第" + std::to_string(table_position(world, away)) + "。");
  // A team the platform has no results of yet gets no verdict on its form.
  auto form_known = [&](side s) { return recent_form_count(world, m, s, now) > 0; };
  const char* unknown_form = "为新近收录球队，暂无近期比赛数据。";
  // The verdicts are chosen from the team's attack above 1.1 or defence below 0.9, not from its
  // recent results; the form count only decides whether any verdict is given.
  add("FORM", h + (!form_known(side::home) ? unknown_form
                   : home.attack > 1.1 ? "近期进攻火力十足，场均进球超过两球。"
                                       : "近期进攻效率一般，多场比赛仅进一球。"));
  add("FORM", a + (!form_known(side::away) ? unknown_form
                   : away.defence < 0.9    ? "防线稳固，近况失球很少。"
                                           : "防守端漏洞较多，客场失球偏多。"));
  add("ODDS", odds_text(m, now));
  add("H2H", "两队近年交锋" + std::string(home.attack / home.defence > away.attack / away.defence
                                              ? "，" + h + "占据上风。"
                                              : "互有胜负，难分伯仲。"));
  // `draw` is used in a fixed order: the injury chance, the position chance, then the news index.
  // Adding or reordering draws changes every later one. The injured player's name comes from a
  // separate source seeded by the away team and the match.
  if (draw.chance(0.6)) {
    random_source names(hash_keys({away.key, m.key}));
    add("INJURY", a + "主力" + (draw.chance(0.5) ? "后卫" : "中场") +
                      transliterated_surname(names) + "因伤缺阵。");
  }
  if (now >= m.kickoff - lineup_notice)
    add("LINEUP",
        h + "首发排出" + formation_of(home) + "阵型，" + a + "以" + formation_of(away) + "应对。");
  // The news line is picked by the draw modulo the number of canned lines, with team names filled
  // in.
  add("NEWS", fill_names(news_lines[draw.next() % std::size(news_lines)], h, a));
  return items;
}

}  // namespace gscope::standin
