/*
 * Builds the JSON records the match routes reply with, each read from a match's script at a
 * simulated moment `now`. Status and score come from the timeline functions, events are filtered
 * by their offset from kick-off, and statistics mix the snapshots in `m.minutes` with counts over
 * the events. Live and past match records both start from the same fixture fields, so they share
 * one shape. The score and the first-half statistics are embedded as JSON text strings, not as
 * nested objects.
 */
#include "matchday/match_json.hpp"

#include <algorithm>
#include <cmath>

#include "matchday/match_timeline.hpp"

namespace gscope::standin {

namespace {

// Empty text stands for a missing value and is sent as null.
json nullable(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

json pair_of(int home, int away) { return json{{"home", home}, {"away", away}}; }

const char* event_type(event_kind k) {
  switch (k) {
    case event_kind::goal:
      return "GOAL";
    case event_kind::penalty:
      return "PENALTY";
    case event_kind::own_goal:
      return "OWN_GOAL";
    case event_kind::corner:
      return "CORNER";
    case event_kind::yellow_card:
      return "YELLOW_CARD";
    case event_kind::red_card:
      return "RED_CARD";
    case event_kind::substitution:
      return "SUBSTITUTION";
    case event_kind::var:
      return "VAR";
  }
  // Reached only for a value outside the listed kinds, which then gets an empty type string.
  return "";
}

json tags_record(const match_plan& m) {
  json tags = json::array();
  for (const auto& tag : m.tags) {
    // A tag with a priority becomes an object, and one without stays a bare code string, so one
    // array can mix both forms.
    if (tag.priority)
      tags.push_back(json{{"code", tag.code}, {"priority", *tag.priority}});
    else
      tags.push_back(tag.code);
  }
  return tags;
}

// Scans the whole list instead of stopping at the first later event, so it does not depend on the
// events being sorted. An event at exactly `offset` counts.
int count_events(const match_plan& m, int offset, event_kind kind, side s) {
  return static_cast<int>(std::count_if(
      m.events.begin(), m.events.end(),
      [&](const match_event& e) { return e.at <= offset && e.kind == kind && e.team == s; }));
}

// Rounds to two places: 1.236 gives 1.24.
double two_decimals(double x) { return std::round(x * 100) / 100; }

template <class Value>
void put_pair(json& record, const char* name, Value home, Value away) {
  // Field names are built from a prefix and the name: "Shots" gives homeShots and awayShots.
  record[std::string("home") + name] = home;
  record[std::string("away") + name] = away;
}

// Same names and order as the pairs written in live_stats_record, so a record before kick-off has
// the same keys, all null.
const char* stat_names[] = {
    "Possession", "Shots", "ShotsOnTarget", "Attacks", "DangerousAttacks", "Corners", "YellowCards",
    "RedCards",   "Fouls", "Offsides",      "Xg"};

std::string first_half_document(const minute_stats& s) {
  // Only the home possession is stored; away is the rest of 100, so 58 gives 42.
  json doc{{"possession", pair_of(s.possession_home, 100 - s.possession_home)},
           {"shots_on_target", pair_of(s.on_target[0], s.on_target[1])},
           {"attacks", pair_of(s.attacks[0], s.attacks[1])},
           {"dangerous_attacks", pair_of(s.dangerous[0], s.dangerous[1])}};
  return doc.dump();
}

}  // namespace

std::optional<std::string> score_document(const match_plan& m, sim_seconds now) {
  auto reading = status_at(m, now);
  // Without a score the match record's score field is null.
  if (!reading.has_score) return std::nullopt;
  int offset = static_cast<int>(now - m.kickoff);
  score_pair full = score_until(m, offset);
  // The half-time pair is always computed, but it is sent only once the reading says it is known;
  // until then both sides are null.
  score_pair half = half_time_score(m);
  json halftime = reading.half_time_known ? pair_of(half.home, half.away)
                                          : json{{"home", nullptr}, {"away", nullptr}};
  return json{{"fulltime", pair_of(full.home, full.away)}, {"halftime", halftime}}.dump();
}

namespace {

// The fields every match record opens with: who plays whom, where and when.
json fixture_fields(const std::string& id, const team& home, const team& away, const league& l,
                    sim_seconds kickoff) {
  // ordered_json keeps keys in insertion order, so every record begins with these fields in this
  // order.
  return json{
      {"id", id},
      {"homeTeamId", home.id},
      {"awayTeamId", away.id},
      {"homeTeamName", home.name.plain},
      {"homeTeamNameI18n", nullable(home.name.i18n)},
      {"awayTeamName", away.name.plain},
      {"awayTeamNameI18n", nullable(away.name.i18n)},
      {"leagueId", l.id},
      {"leagueName", l.spec->name},
      {"leagueNameI18n", nullable(std::string(l.spec->name_i18n))},
      {"kickoffTime", utc_text(kickoff)},
  };
}

}  // namespace

json match_record(const match_world& world, const match_plan& m, sim_seconds now) {
  auto reading = status_at(m, now);
  auto score = score_document(m, now);
  json record =
      fixture_fields(m.id, world.home_of(m), world.away_of(m), world.league_of(m), m.kickoff);
  record["status"] = reading.status;
  record["statusShort"] = reading.short_code ? json(*reading.short_code) : json(nullptr);
  record["statusReason"] = reading.reason ? json(*reading.reason) : json(nullptr);
  record["elapsed"] = reading.elapsed ? json(*reading.elapsed) : json(nullptr);
  // The score is the document's text, so clients receive a JSON string inside the record, not an
  // object.
  record["score"] = score ? json(*score) : json(nullptr);
  record["tags"] = tags_record(m);
  record["jingcaiNumber"] = nullable(m.jingcai_number);
  record["beidanNumber"] = nullable(m.beidan_number);
  record["traditionalNumber"] = nullable(m.traditional_number);
  record["lotteryIssueNo"] = nullable(m.lottery_issue);
  record["predictionCount"] = m.prediction_count;
  return record;
}

// A past result has no timeline, so status, minute and lottery fields are fixed for a finished
// match. The score document is built here from the stored goals instead of by score_document.
json past_match_record(const match_world& world, const past_result& r) {
  json score{{"fulltime", pair_of(r.home_goals, r.away_goals)},
             {"halftime", pair_of(r.home_half, r.away_half)}};
  json record = fixture_fields(r.id, world.team_at(r.home), world.team_at(r.away),
                               world.leagues()[r.league], r.kickoff);
  record["status"] = "FINISHED";
  record["statusShort"] = "FT";
  record["statusReason"] = nullptr;
  record["elapsed"] = 90;
  record["score"] = score.dump();
  record["tags"] = json::array();
  record["jingcaiNumber"] = nullptr;
  record["beidanNumber"] = nullptr;
  record["traditionalNumber"] = nullptr;
  record["lotteryIssueNo"] = nullptr;
  record["predictionCount"] = 0;
  return record;
}

json events_record(const match_world& world, const match_plan& m, sim_seconds now) {
  json events = json::array();
  // Before kick-off the offset would be negative, so the empty list is returned at once.
  if (now < m.kickoff) return events;
  auto offset = now - m.kickoff;
  for (const auto& e : m.events) {
    // Stops at the first event still to come, which relies on m.events being sorted by `at`; the
    // edits insert by upper_bound to keep that order.
    if (e.at > offset) break;
    const team& t = e.team == side::home ? world.home_of(m) : world.away_of(m);
    // Added time of zero is sent as null, not 0.
    events.push_back(json{{"id", e.id},
                          {"type", event_type(e.kind)},
                          {"minute", e.minute},
                          {"extra", e.extra > 0 ? json(e.extra) : json(nullptr)},
                          {"teamId", t.id},
                          {"side", e.team == side::home ? "home" : "away"}});
  }
  return events;
}

json live_stats_record(const match_plan& m, sim_seconds now, bool with_match_id) {
  json record = json::object();
  if (with_match_id) record["matchId"] = m.id;
  int played = minutes_played(m, now);
  auto phase = phase_at(m, now);
  // Both not_started and kickoff_unconfirmed count as not started; every pair and firstHalf are
  // then null.
  bool started = phase != match_phase::not_started && phase != match_phase::kickoff_unconfirmed;
  if (!started) {
    for (const char* name : stat_names) put_pair(record, name, nullptr, nullptr);
    record["firstHalf"] = nullptr;
    return record;
  }
  // Entry played-1 belongs to the last minute played. With no minute played, every figure comes
  // from default-constructed stats.
  minute_stats s = played > 0 ? m.minutes[played - 1] : minute_stats{};
  int offset = static_cast<int>(now - m.kickoff);
  auto count = [&](event_kind k, side who) { return count_events(m, offset, k, who); };
  put_pair(record, "Possession", int(s.possession_home), 100 - int(s.possession_home));
  put_pair(record, "Shots", s.shots[0], s.shots[1]);
  put_pair(record, "ShotsOnTarget", s.on_target[0], s.on_target[1]);
  put_pair(record, "Attacks", s.attacks[0], s.attacks[1]);
  put_pair(record, "DangerousAttacks", s.dangerous[0], s.dangerous[1]);
  // Corners and cards are counted from the events up to now, not taken from the minute stats, so
  // they agree with the events record and with score edits.
  put_pair(record, "Corners", count(event_kind::corner, side::home),
           count(event_kind::corner, side::away));
  put_pair(record, "YellowCards", count(event_kind::yellow_card, side::home),
           count(event_kind::yellow_card, side::away));
  put_pair(record, "RedCards", count(event_kind::red_card, side::home),
           count(event_kind::red_card, side::away));
  put_pair(record, "Fouls", s.fouls[0], s.fouls[1]);
  put_pair(record, "Offsides", s.offsides[0], s.offsides[1]);
  // Xg stays null after kick-off for matches without live_xg.
  if (m.live_xg)
    put_pair(record, "Xg", two_decimals(s.xg[0]), two_decimals(s.xg[1]));
  else
    put_pair(record, "Xg", nullptr, nullptr);
  // Capped at the first half's length, so after the break the document stays on the last
  // first-half minute: with 70 played and 46 first-half minutes it reads minutes[45].
  int first_half = std::min(played, m.first_half_minutes);
  record["firstHalf"] =
      first_half > 0 ? json(first_half_document(m.minutes[first_half - 1])) : json(nullptr);
  return record;
}

}  // namespace gscope::standin
