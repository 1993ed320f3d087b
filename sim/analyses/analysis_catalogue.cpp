/*
 * Builds each match's expert analyses from the match's key and serial, so the same world gives the
 * same authors, market types, prices and publication times on every call without storing them.
 * Both analyses_of and find_analysis go through draw_analysis, which seeds a random_source from
 * the match key and the analysis index; find_analysis reverses the id arithmetic to recover that
 * serial and index. analysis_record turns one analysis into its JSON record. It draws the pick
 * from a second source seeded from the key and index. The pick, line, reason and, once the match
 * is finished, the settled outcome appear only when the view is unlocked.
 */
#include "analyses/analysis_catalogue.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "matchday/match_timeline.hpp"
#include "matchday/random_source.hpp"

// The experts' analyses are drawn from the match's own key, so a seed gives the same
// analyses, prices and authors on every run; the pick follows the match's expected goals,
// and a finished match settles it against the real score.

namespace gscope::standin {

namespace {

// Ids are id_base + serial * 100 + index, so the index has to stay below 100. For example, serial
// 3 and index 2 give 880000000302.
constexpr std::int64_t id_base = 880'000'000'000;
// Applied in both analyses_of and find_analysis, so a lookup by id cannot reach an analysis the
// list never shows.
constexpr int max_per_match = 12;

// An entry whose label and code are both empty is dropped by tags_record; an empty label alone is
// sent as a null tagLabel.
struct author_tag {
  std::string_view label, code, scope;
  int confidence;
};

// settled, won and streak feed highlight_record; a settled count of zero sends only zero counts.
struct author_profile {
  analysis_author who;
  std::array<author_tag, 5> tags;
  int settled, won, streak;
  bool league_record;  // the highlight is the author's record in the match's league
};

// Index 0 is the platform's own host, whose analyses are free.
const std::array<author_profile, 7> roster{{
    {{"7000000000000000901", "GOALSCOPE 主理人", "OFFICIAL", 6120},
     {{{"官方主理", "HOST", "ACTIVITY", 99},
       {"让球", "HANDICAP", "PREDICTION_TYPE", 90},
       {"数据驱动", "DATA", "PLAYSTYLE", 85},
       {"", "", "LOCALE", 70},
       {"全联赛", "ALL", "LOCALE", 30}}},
     120,
     73,
     2,
     false},
    {{"7000000000000001201", "老炮看球", "EXPERT", 6250},
     {{{"英超通", "EPL", "LOCALE", 40},
       {"亚盘专精", "ASIAN_HANDICAP", "PREDICTION_TYPE", 80},
       {"连红达人", "STREAK", "PERFORMANCE", 90},
       {"稳健派", "STEADY", "PLAYSTYLE", 95},
       {"日更", "DAILY", "ACTIVITY", 99}}},
     10,
     7,
     3,
     true},
    {{"7000000000000001202", "数据派阿杰", "CERTIFIED", 5830},
     {{{"大小球", "TOTAL_GOALS", "PREDICTION_TYPE", 88},
       {"", "XG", "PLAYSTYLE", 75},
       {"近30天命中高", "HOT", "PERFORMANCE", 66},
       {"夜盘", "NIGHT", "ACTIVITY", 20},
       {"西甲", "LALIGA", "LOCALE", 55}}},
     46,
     27,
     0,
     false},
    {{"7000000000000001203", "北看台", "CERTIFIED", 5520},
     {{{"德甲", "BUNDESLIGA", "LOCALE", 91},
       {"胜平负", "WDW", "PREDICTION_TYPE", 72},
       {"冷门", "UPSET", "SPECIAL", 64},
       {"周更", "WEEKLY", "ACTIVITY", 58},
       {"激进派", "BOLD", "PLAYSTYLE", 45}}},
     25,
     14,
     2,
     true},
    {{"7000000000000001204", "角球猎手", "EXPERT", 6010},
     {{{"角球", "CORNERS", "PREDICTION_TYPE", 97},
       {"盘中", "IN_PLAY", "PLAYSTYLE", 81},
       {"连红达人", "STREAK", "PERFORMANCE", 77},
       {"意甲", "SERIE_A", "LOCALE", 49},
       {"日更", "DAILY", "ACTIVITY", 99}}},
     64,
     39,
     4,
     false},
    {{"7000000000000001205", "夜猫子盘路", "NONE", 5140},
     {{{"双方进球", "BTTS", "PREDICTION_TYPE", 60},
       {"新人", "NEW", "ACTIVITY", 52},
       {"", "", "PLAYSTYLE", 90},
       {"法甲", "LIGUE_1", "LOCALE", 35},
       {"欧冠", "UCL", "LOCALE", 51}}},
     8,
     4,
     0,
     false},
    {{"7000000000000001206", "冷门侦探", "NONE", 4870},
     {{{"冷门", "UPSET", "PLAYSTYLE", 83},
       {"让球", "HANDICAP", "PREDICTION_TYPE", 61},
       {"", "", "ACTIVITY", 10},
       {"", "", "ACTIVITY", 10},
       {"", "", "ACTIVITY", 10}}},
     0,
     0,
     0,
     false},
}};

// Index 0 always takes the first entry; other analyses pick uniformly by r.next() % 5, and
// draw_pick treats any type outside the first four like the last.
constexpr std::array<std::string_view, 5> types{"HANDICAP", "TOTAL_GOALS", "WIN_DRAW_WIN",
                                                "CORNERS", "BTTS"};
// Gold prices in cents; one of them is beyond the demo expert's balance.
constexpr std::array<std::int64_t, 7> prices{880, 1050, 1800, 2800, 600, 0, 66600};

// Prefers the localised name and falls back to the plain one when it is empty.
std::string display_name(const team& t) { return t.name.i18n.empty() ? t.name.plain : t.name.i18n; }

// Requires l.spec to be non-null; the localised league name wins when present.
std::string league_display(const league& l) {
  return std::string(l.spec->name_i18n.empty() ? l.spec->name : l.spec->name_i18n);
}

// Rounds to the nearest quarter: 1.13 * 4 = 4.52 rounds to 5, giving 1.25.
double quarter(double x) { return std::round(x * 4) / 4; }

// %g drops trailing zeros, so 0.5 prints "0.5" and 1 prints "1"; only positive lines get the plus
// sign, and only when signed_line is set.
std::string line_text(double line, bool signed_line) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, signed_line && line > 0 ? "+%g" : "%g", line);
  return buffer;
}

// An empty string becomes JSON null.
json nullable(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// The pick of an analysis: which side, on which line, and how it settles on a final score.
struct pick {
  // The text shown to an unlocking viewer, naming the side and, where there is one, its own line.
  std::string label;
  std::string line;  // empty when the market has none
  // For the handicap this is the home side's line, for totals and corners the goal or corner line;
  // it stays 0 for the other markets.
  double value = 0;  // the line as a number
  int choice = 0;    // 0 home / over / yes, 1 draw, 2 away / under / no
};

// The order of r's draws matters, because settle keeps using the same source afterwards for
// corners, so adding or moving a draw here changes both picks and corner outcomes.
pick draw_pick(const match_world& world, const expert_analysis& a, random_source& r) {
  const match_plan& m = *a.match;
  std::string home = display_name(world.home_of(m));
  std::string away = display_name(world.away_of(m));
  pick p;
  if (a.type == "HANDICAP") {
    // Home's handicap is 0.9 times the expected-goal gap, rounded to a quarter and negated. With
    // 1.8 against 1.0 the gap is 0.8, times 0.9 gives 0.72, which rounds to 0.75, so home gets
    // -0.75.
    p.value = -quarter((m.lambda_home - m.lambda_away) * 0.9);
    p.choice = r.chance(0.55) ? 0 : 2;
    // The picked side's own line: the away side takes the opposite sign, so the same match reads
    // away +0.75.
    double own = p.choice == 0 ? p.value : -p.value;
    p.line = line_text(p.value, true);
    p.label = (p.choice == 0 ? home : away) + " " + line_text(own, true);
  } else if (a.type == "TOTAL_GOALS") {
    // The line sits half a goal above the whole part of the expected total: 1.8 + 1.0 = 2.8 gives
    // 2.5.
    p.value = std::floor(m.lambda_home + m.lambda_away) + 0.5;
    p.choice = r.chance(0.5) ? 0 : 2;
    p.line = line_text(p.value, false);
    p.label = std::string(p.choice == 0 ? "大 " : "小 ") + p.line;
  } else if (a.type == "WIN_DRAW_WIN") {
    // The side with the larger or equal expected goals is picked 70% of the time, otherwise a
    // draw; the weaker side is never picked.
    p.choice = m.lambda_home >= m.lambda_away ? (r.chance(0.7) ? 0 : 1) : (r.chance(0.7) ? 2 : 1);
    p.line = "0";
    p.label = p.choice == 0 ? home + "胜" : p.choice == 2 ? away + "胜" : "平局";
  } else if (a.type == "CORNERS") {
    p.value = 9.5;
    p.choice = r.chance(0.5) ? 0 : 2;
    p.line = "9.5";
    p.label = std::string("角球") + (p.choice == 0 ? "大 " : "小 ") + p.line;
  } else {
    p.choice = r.chance(0.6) ? 0 : 2;
    p.label = std::string("双方进球：") + (p.choice == 0 ? "是" : "否");
  }
  return p;
}

// 1 win, 0.5 push, 0 loss of a margin over a half or whole line.
double settle_plain(double x) { return x > 1e-9 ? 1 : x < -1e-9 ? 0 : 0.5; }

// Averages the two half-stakes: 1 and 1 make WON, 1 and 0.5 make 0.75 (HALF_WON), 0.5 and 0 make
// 0.25 (HALF_LOST), and 0.5 and 0.5 make VOID.
std::string_view outcome_text(double first, double second) {
  double share = (first + second) / 2;
  if (share >= 1) return "WON";
  if (share <= 0) return "LOST";
  if (share == 0.5) return "VOID";
  return share > 0.5 ? "HALF_WON" : "HALF_LOST";
}

// The margin is the picked side's lead over the line. Quarter lines (|value| * 4 is odd) are split
// into halves at line ±0.25. For home -0.75 and a 1-0 score, the margin is 0.25: one half pushes
// at 0 and the other wins at 0.5, so the result is HALF_WON.
std::string settle(const expert_analysis& a, const pick& p, score_pair s, random_source& r) {
  if (a.type == "HANDICAP" || a.type == "TOTAL_GOALS") {
    double margin =
        a.type == "HANDICAP" ? (s.home - s.away) + p.value : (s.home + s.away) - p.value;
    if (p.choice == 2) margin = -margin;
    bool quarter_line = std::abs(std::fmod(std::abs(p.value) * 4, 2.0) - 1) < 1e-9;
    if (quarter_line)
      return std::string(outcome_text(settle_plain(margin - 0.25), settle_plain(margin + 0.25)));
    return std::string(outcome_text(settle_plain(margin), settle_plain(margin)));
  }
  if (a.type == "WIN_DRAW_WIN") {
    // 0 home win, 1 draw, 2 away win, matching the pick's choice codes.
    int result = s.home > s.away ? 0 : s.home == s.away ? 1 : 2;
    return result == p.choice ? "WON" : "LOST";
  }
  // Choice 0 backs "both score"; the pick wins when that matches whether both sides scored.
  if (a.type == "BTTS") return ((s.home > 0 && s.away > 0) == (p.choice == 0)) ? "WON" : "LOST";
  return r.chance(0.55) ? "WON" : "LOST";  // corners: the catalogue keeps no corner count
}

// Expected goals go into a fixed template with one decimal each, and the pick's label is quoted.
std::string reason_text(const match_world& world, const expert_analysis& a, const pick& p) {
  const match_plan& m = *a.match;
  char goals[64];
  std::snprintf(goals, sizeof goals, "%.1f : %.1f", m.lambda_home, m.lambda_away);
  return display_name(world.home_of(m)) + "近期主场进攻稳定，" + display_name(world.away_of(m)) +
         "客场防线轮换频繁。按两队近况估算的预期进球约为 " + goals +
         "，初盘到即时盘的走势与基本面一致，没有明显诱盘迹象。本场选择「" + p.label +
         "」，临场请留意首发名单与天气变化。";
}

// Returns an array with one object per kept tag, in roster order.
json tags_record(const author_profile& profile) {
  json tags = json::array();
  for (const auto& t : profile.tags) {
    if (t.label.empty() && t.code.empty()) continue;
    tags.push_back({{"tagLabel", nullable(std::string(t.label))},
                    {"tagCode", std::string(t.code)},
                    {"scope", std::string(t.scope)},
                    {"confidence", t.confidence}});
  }
  return tags;
}

// With a league record the highlight carries kind LEAGUE and the league's display name; otherwise
// it carries kind ALL and a null leagueName.
json highlight_record(const author_profile& profile, const std::string& league_name) {
  if (profile.settled == 0) return json{{"settled", 0}, {"won", 0}};
  return json{{"settled", profile.settled},
              {"won", profile.won},
              {"kind", profile.league_record ? "LEAGUE" : "ALL"},
              {"leagueName", profile.league_record ? json(league_name) : json(nullptr)},
              {"streak", profile.streak}};
}

// Draws run in a fixed order: type, price, sold_out, legacy_flags, minutes, base_sold. Index 0
// skips the type and price draws because the ternaries never evaluate r.next() for it. Reordering
// the draws changes every generated analysis.
expert_analysis draw_analysis(const match_plan& m, int index) {
  random_source r(hash_keys({m.key, 0xA11A'1E5ULL, static_cast<std::uint64_t>(index)}));
  expert_analysis a;
  a.id = std::to_string(id_base + static_cast<std::int64_t>(m.serial) * 100 + index);
  a.match = &m;
  a.index = index;
  a.author =
      index == 0 ? 0 : 1 + static_cast<int>((m.key + static_cast<std::uint64_t>(index) * 5) % 6);
  a.type = std::string(index == 0 ? types[0] : types[r.next() % types.size()]);
  a.price_cents = index == 0 ? 0 : prices[r.next() % prices.size()];
  // Only paid analyses can be sold out, 12% of them.
  a.sold_out = a.price_cents > 0 && r.chance(0.12);
  a.legacy_flags = r.chance(0.2);
  // Later indexes publish later: index 2 publishes 24 hours before kick-off, minus up to 50
  // further minutes.
  a.published = m.kickoff - (30 - 3 * index) * hour_seconds - r.between(0, 50) * minute_seconds;
  // Paid analyses start with 0 to 60 copies sold, free ones with 20 to 300.
  a.base_sold = a.price_cents > 0 ? r.between(0, 60) : r.between(20, 300);
  return a;
}

}  // namespace

// Returns analyses in index order, which is oldest first; a prediction_count of zero or less gives
// an empty list.
std::vector<expert_analysis> analyses_of(const match_world&, const match_plan& m) {
  std::vector<expert_analysis> list;
  int count = std::min(m.prediction_count, max_per_match);
  for (int i = 0; i < count; ++i) list.push_back(draw_analysis(m, i));
  return list;
}

// Rejects non-digits, trailing text, values that overflow int64 and values below id_base.
// "880000000302" yields serial 3 and index 2, which must still name an existing match and an index
// below its capped count.
std::optional<expert_analysis> find_analysis(const match_world& world, std::string_view id) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc() || end != id.data() + id.size() || value < id_base) return std::nullopt;
  std::int64_t serial = (value - id_base) / 100;
  int index = static_cast<int>((value - id_base) % 100);
  const auto& matches = world.matches();
  if (serial >= static_cast<std::int64_t>(matches.size())) return std::nullopt;
  const match_plan& m = matches[static_cast<std::size_t>(serial)];
  if (index >= std::min(m.prediction_count, max_per_match)) return std::nullopt;
  return draw_analysis(m, index);
}

// a.author is always a roster index from 0 to 6, as set by draw_analysis.
const analysis_author& author_of(const expert_analysis& a) { return roster[a.author].who; }

// Any phase other than not_started counts as closed, a finished match included.
bool sales_closed(const expert_analysis& a, sim_seconds now) {
  return phase_at(*a.match, now) != match_phase::not_started;
}

// Free analyses are never sold out, so they show only LOCKED or UNLOCKED; SALES_CLOSED is reached
// only by locked paid ones.
json analysis_record(const match_world& world, const expert_analysis& a, sim_seconds now,
                     const analysis_view& view) {
  const match_plan& m = *a.match;
  const author_profile& profile = roster[a.author];
  const team& home = world.home_of(m);
  const team& away = world.away_of(m);
  const league& l = world.league_of(m);
  bool closed = a.price_cents > 0 && sales_closed(a, now);
  bool unavailable = !view.unlocked && (a.sold_out || closed);
  std::string state = view.unlocked ? "UNLOCKED" : unavailable ? "SALES_CLOSED" : "LOCKED";

  json record{{"id", a.id},
              {"matchId", m.id},
              {"type", a.type},
              {"authorId", std::string(profile.who.id)},
              {"authorNickname", std::string(profile.who.nickname)},
              {"authorAvatar", nullptr},
              {"certLevel", std::string(profile.who.cert_level)},
              {"authorWinRateBps", profile.who.win_rate_bps},
              {"authorTags", tags_record(profile)},
              {"authorHighlight", highlight_record(profile, league_display(l))},
              {"homeTeamName", home.name.plain},
              {"homeTeamNameI18n", nullable(home.name.i18n)},
              {"awayTeamName", away.name.plain},
              {"awayTeamNameI18n", nullable(away.name.i18n)},
              {"leagueName", std::string(l.spec->name)},
              {"leagueNameI18n", nullable(std::string(l.spec->name_i18n))},
              {"priceCents", a.price_cents},
              {"publishedAt", a.published},
              {"soldCount", view.sold}};
  // Older records carry only the flags; the page reads them when accessState is absent.
  if (!a.legacy_flags) record["accessState"] = state;
  record["canViewFullContent"] = view.unlocked;
  record["answerLocked"] = !view.unlocked;
  // Reported only to viewers who have not unlocked, and only for paid analyses.
  record["salesClosed"] = !view.unlocked && closed;
  record["soldOut"] = a.sold_out;

  // A different constant from draw_analysis's seed, so the pick is its own stream. It is drawn
  // even when locked and used only when unlocked, so it comes out the same for every viewer.
  random_source r(hash_keys({m.key, 0x9'1C'C5ULL, static_cast<std::uint64_t>(a.index)}));
  pick p = draw_pick(world, a, r);
  if (view.unlocked) {
    record["selectionLabel"] = p.label;
    record["handicapLine"] = p.line.empty() ? json(nullptr) : json(p.line);
    record["reason"] = reason_text(world, a, p);
    // Settles against the full-time score only once the match is finished, continuing with the
    // same source the pick used.
    if (phase_at(m, now) == match_phase::finished)
      record["outcome"] = settle(a, p, score_until(m, full_time(m)), r);
  }
  return record;
}

}  // namespace gscope::standin
