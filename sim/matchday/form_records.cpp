/*
 * Builds the form lists, head-to-head rows and goal-timing segments of a match. Form and meetings
 * gather played_match entries from two sources, the world's simulated days that had finished by
 * the cutoff and the stored history, each dropping matches before the platform holds the team's
 * records. They are then sorted newest first and cut to a fixed length. Head-to-head also adds
 * meetings of earlier seasons drawn from a seed of the pair, and goal timing draws its percentages
 * from a seed of the team. The cutoff is the earlier of now and kickoff.
 */
#include "matchday/form_records.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "matchday/match_timeline.hpp"
#include "matchday/random_source.hpp"

namespace gscope::standin {

namespace {

// Form lists stop at ten matches, head-to-head at twenty.
constexpr std::size_t form_length = 10;
constexpr std::size_t meetings_shown = 20;

// A finished match as the form and meeting lists need it.
struct played_match {
  sim_seconds kickoff = 0;
  int home = 0;  // team indices
  int away = 0;
  std::optional<score_pair> score;  // none: postponed
  // Left empty when the caller asks for no records, as counts and meetings do.
  json record;                      // the Match record (form lists only)
  std::string id;
};

// Kickoff 1000 and now 500 give 500; now 5000 gives 1000, so a match under way sees only what
// finished before now.
sim_seconds cutoff_of(const match_plan& m, sim_seconds now) { return std::min(now, m.kickoff); }

// Matches of the simulated days that had finished by the cutoff.
void add_finished_days(const match_world& world, int team, sim_seconds cutoff, sim_seconds now,
                       std::vector<played_match>& out, bool with_records) {
  for (int index : world.matches_of(team)) {
    const auto& other = world.matches()[index];
    // A match counts only once its full time has passed by the cutoff; those with an unconfirmed
    // kickoff never count.
    if (other.kickoff_unconfirmed || other.kickoff + full_time(other) > cutoff) continue;
    if (other.kickoff < world.records_from(team)) continue;
    // The score is read at full time, so it is final.
    played_match p{other.kickoff, other.home, other.away, score_until(other, full_time(other)), {},
                   other.id};
    // The record is stamped with now, not with the cutoff.
    if (with_records) p.record = match_record(world, other, now);
    out.push_back(std::move(p));
  }
}

void add_history(const match_world& world, int team, std::vector<played_match>& out,
                 bool with_records) {
  for (int index : world.history_of(team)) {
    const auto& r = world.history()[index];
    if (r.kickoff < world.records_from(team)) continue;
    played_match p{r.kickoff, r.home, r.away, score_pair{r.home_goals, r.away_goals}, {}, r.id};
    if (with_records) p.record = past_match_record(world, r);
    out.push_back(std::move(p));
  }
}

void newest_first(std::vector<played_match>& list) {
  // stable_sort keeps equal kickoffs in insertion order: matches of the simulated days before
  // history, because add_finished_days runs first.
  std::stable_sort(list.begin(), list.end(), [](const played_match& a, const played_match& b) {
    return a.kickoff > b.kickoff;
  });
}

// Records are built for every match found, then only the ten newest are kept.
json form_of(const match_world& world, int team, sim_seconds cutoff, sim_seconds now) {
  std::vector<played_match> list;
  add_finished_days(world, team, cutoff, now, list, true);
  add_history(world, team, list, true);
  newest_first(list);
  json records = json::array();
  for (std::size_t i = 0; i < list.size() && i < form_length; ++i)
    records.push_back(std::move(list[i].record));
  return records;
}

// Meetings of earlier seasons, drawn from the pair alone so that both teams tell the same
// story whichever of them is at home.
void add_old_meetings(const match_world& world, int a, int b, std::vector<played_match>& out) {
  // Ordering by index makes (a, b) and (b, a) give the same pair, hence the same seed, league and
  // meetings.
  const team& first = world.team_at(std::min(a, b));
  const team& second = world.team_at(std::max(a, b));
  random_source draw(hash_keys({first.key, second.key, 0x4242}));
  // Count, dates, venue, ids and scores all come from this one seeded stream in turn, so
  // reordering the draws below changes every meeting.
  int count = draw.between(1, 7);
  // Goals per side: half of the league's goals per match, taken from the first team's league.
  double average = world.leagues()[first.league].spec->goals_per_match / 2;
  for (int i = 0; i < count; ++i) {
    // The i-th meeting lies about (i + 1) × 190 days before the world's start, moved by up to 20
    // days either way; i = 0 lands 170 to 210 days back.
    sim_seconds when =
        world.start() - (i + 1) * 190 * day_seconds + draw.between(-20, 20) * day_seconds;
    // Rounded down to a quarter-hour.
    when -= when % (15 * minute_seconds);
    bool first_home = draw.chance(0.5);
    const team& h = first_home ? first : second;
    const team& w = first_home ? second : first;
    played_match p{when,
                   first_home ? std::min(a, b) : std::max(a, b),
                   first_home ? std::max(a, b) : std::min(a, b),
                   std::nullopt,
                   {},
                   std::to_string(70'000'000 + draw.next() % 9'000'000)};
    // About one meeting in twelve stays without a score (postponed); the Poisson draws happen only
    // for scored ones. Home goals use the home attack against the away defence scaled by 1.12,
    // away goals the reverse by 0.9.
    if (!draw.chance(1.0 / 12))
      p.score = score_pair{draw.poisson(average * h.attack * w.defence * 1.12),
                           draw.poisson(average * w.attack * h.defence * 0.9)};
    out.push_back(std::move(p));
  }
}

json meeting_row(const match_world& world, const played_match& p, int reference_team) {
  const team& home = world.team_at(p.home);
  const team& away = world.team_at(p.away);
  // Stays null for a meeting without a score.
  json winner = nullptr;
  if (p.score)
    winner = p.score->home > p.score->away   ? "HOME"
             : p.score->home < p.score->away ? "AWAY"
                                             : "DRAW";
  return json{{"id", p.id},
              {"matchKickoffTime", utc_text(p.kickoff)},
              {"homeTeamName", home.name.plain},
              {"homeTeamNameI18n", home.name.i18n.empty() ? json(nullptr) : json(home.name.i18n)},
              {"awayTeamName", away.name.plain},
              {"awayTeamNameI18n", away.name.i18n.empty() ? json(nullptr) : json(away.name.i18n)},
              {"homeScore", p.score ? json(p.score->home) : json(nullptr)},
              {"awayScore", p.score ? json(p.score->away) : json(nullptr)},
              {"winner", winner},
              {"referenceTeamIsHome", p.home == reference_team}};
}

json timing_of(const team& t, const league_spec& spec, int window, bool home) {
  static constexpr std::array<const char*, 6> labels{"0-15",  "16-30", "31-45",
                                                     "46-60", "61-75", "76-90"};
  static constexpr std::array<double, 6> weights{0.85, 0.95, 1.05, 0.95, 1.05, 1.2};
  random_source draw(hash_keys({t.key, static_cast<std::uint64_t>(window), home}));
  double per_segment = spec.goals_per_match / 2 / 6;
  json segments = json::array();
  for (std::size_t s = 0; s < labels.size(); ++s) {
    auto percent = [&](double rate) {
      double p = 1 - std::exp(-rate * weights[s]);
      int hits = 0;
      for (int i = 0; i < window; ++i) hits += draw.chance(p);
      return std::round(1000.0 * hits / window) / 10;
    };
    segments.push_back(json{{"seg", labels[s]},
                            {"scoredPct", percent(per_segment * t.attack)},
                            {"concededPct", percent(per_segment * t.defence)}});
  }
  return segments;
}

}  // namespace

// Both lists share one cutoff.
json recent_form_record(const match_world& world, const match_plan& m, sim_seconds now) {
  sim_seconds cutoff = cutoff_of(m, now);
  return json{{"home", form_of(world, m.home, cutoff, now)},
              {"away", form_of(world, m.away, cutoff, now)}};
}

// Candidates come from the home team's matches alone; those against the away team are kept, then
// older meetings are added.
json head_to_head_record(const match_world& world, const match_plan& m, sim_seconds now) {
  sim_seconds cutoff = cutoff_of(m, now);
  std::vector<played_match> meetings;
  std::vector<played_match> candidates;
  add_finished_days(world, m.home, cutoff, now, candidates, false);
  add_history(world, m.home, candidates, false);
  // History is not bounded by the cutoff when gathered, so this check drops history after it.
  for (auto& p : candidates)
    if ((p.home == m.away || p.away == m.away) && p.kickoff < cutoff)
      meetings.push_back(std::move(p));
  add_old_meetings(world, m.home, m.away, meetings);
  // Only meetings the platform holds for both sides.
  sim_seconds known_from = std::max(world.records_from(m.home), world.records_from(m.away));
  // Drawn old meetings are filtered too, so a pair held only recently may show none.
  std::erase_if(meetings, [&](const played_match& p) { return p.kickoff < known_from; });
  newest_first(meetings);
  json rows = json::array();
  for (std::size_t i = 0; i < meetings.size() && i < meetings_shown; ++i)
    rows.push_back(meeting_row(world, meetings[i], m.home));
  return rows;
}

// Uses the same sources, cutoff and cap as form_of without building records, so it equals the
// length of that side's form list.
std::size_t recent_form_count(const match_world& world, const match_plan& m, side s,
                              sim_seconds now) {
  std::vector<played_match> list;
  int team = s == side::home ? m.home : m.away;
  add_finished_days(world, team, cutoff_of(m, now), now, list, false);
  add_history(world, team, list, false);
  return std::min(list.size(), form_length);
}

// Both sides use the match's league; the side flag gives the home and away lists different seeds.
json goal_timing_record(const match_world& world, const match_plan& m, int window) {
  const league_spec& spec = *world.league_of(m).spec;
  return json{{"home", timing_of(world.home_of(m), spec, window, true)},
              {"away", timing_of(world.away_of(m), spec, window, false)}};
}

}  // namespace gscope::standin
