/*
 * Builds the whole simulated world from a seed and a start time. world_writer runs fixed steps in
 * order: leagues and teams from the catalogue, weekly past results before the simulated days, each
 * day's fixtures within 72 hours of the start, a cluster of matches at set offsets around the
 * start, and finally sorting, numbering and scripting every match. The shared generator random_ is
 * consumed in that order, so moving a step or adding a draw changes everything after it. kickoffs_
 * keeps each team's fixtures so that no team plays twice within 48 hours.
 */
#include "matchday/world_builder.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "matchday/lottery_numbers.hpp"
#include "matchday/match_script.hpp"
#include "matchday/match_tags.hpp"
#include "matchday/random_source.hpp"

namespace gscope::standin {

namespace {

// Leagues, teams, matches and past results each count up from their own base, in creation or
// kick-off order.
constexpr int first_league_id = 101;
constexpr int first_team_id = 10001;
constexpr int first_match_id = 3'000'001;
constexpr int first_past_id = 9'000'001;
constexpr sim_seconds window = 72 * hour_seconds;  // the simulated days reach this far each way
constexpr sim_seconds rest_between_matches = 48 * hour_seconds;
constexpr int earlier_rounds = 16;
// Minutes from the start at which the cluster kicks off: most are in play at once, the rest
// follow within the first hour.
constexpr int cluster_offsets[] = {-135, -108, -96, -84, -71, -60, -52, -38, -27, -16, -7,
                                   -2,   1,    3,   6,   10,  15,  22,  30,  45,  60};

class world_writer {
 public:
  world_writer(std::uint64_t seed, sim_seconds start)
      : seed_(seed),
        start_(start),
        random_(hash_keys({seed, 0x5eed})),
        xg_(hash_keys({seed, 0x96c2})) {}

  // The order matters: make_leagues sizes kickoffs_ before any add_match, and the cluster comes
  // after the days, so its teams must also be rested from the day fixtures.
  world_contents build() {
    make_leagues();
    make_history();
    make_days();
    make_cluster();
    finish_matches();
    return std::move(world_);
  }

 private:
  void make_leagues() {
    int index = 0;
    for (const auto& spec : league_catalogue()) {
      league l{first_league_id + index, &spec, {}};
      auto names = make_team_names(spec.where, spec.teams, !spec.name_i18n.empty(), random_);
      for (auto& name : names) {
        int t = static_cast<int>(world_.teams.size());
        world_.teams.push_back({first_team_id + t, index, std::move(name),
                                std::exp(0.22 * random_.normal()), std::exp(0.2 * random_.normal()),
                                random_.next()});
        l.teams.push_back(t);
      }
      world_.leagues.push_back(std::move(l));
      ++index;
    }
    kickoffs_.resize(world_.teams.size());
  }

  std::pair<double, double> expected_goals(int league, int home, int away) const {
    // Half the league's goals per match, scaled by strengths, with home raised and away lowered.
    // At 2.6 goals, home attack 1.1 and away defence 1.0 give 1.3 × 1.1 × 1.0 × 1.12 ≈ 1.60; both
    // means are held within [0.25, 3.8].
    double half = world_.leagues[league].spec->goals_per_match / 2;
    const team& h = world_.teams[home];
    const team& a = world_.teams[away];
    return {std::clamp(half * h.attack * a.defence * 1.12, 0.25, 3.8),
            std::clamp(half * a.attack * h.defence * 0.9, 0.25, 3.8)};
  }

  // Weekly rounds before the simulated days: every team plays once a round.
  void make_history() {
    for (std::size_t l = 0; l < world_.leagues.size(); ++l) {
      auto hours = kickoff_hours(world_.leagues[l].spec->where);
      auto teams = world_.leagues[l].teams;
      for (int round = 1; round <= earlier_rounds; ++round) {
        // Midnight UTC of the day holding start - window, less whole weeks, so even round 1 lies a
        // week before the simulated days. Past results never enter kickoffs_, so they do not limit
        // rest.
        sim_seconds day = (start_ - window) / day_seconds * day_seconds - round * 7 * day_seconds;
        shuffle(teams);
        // Pairs neighbours after the shuffle; with an odd team count the last team sits the round
        // out.
        for (std::size_t i = 0; i + 1 < teams.size(); i += 2) {
          sim_seconds kickoff = day + quarter_hour_in(hours);
          add_past_result(static_cast<int>(l), teams[i], teams[i + 1], kickoff);
        }
      }
    }
    std::sort(world_.history.begin(), world_.history.end(),
              [](const past_result& a, const past_result& b) { return a.kickoff < b.kickoff; });
    // Ids are given after sorting, so the oldest result gets the lowest id.
    for (std::size_t i = 0; i < world_.history.size(); ++i)
      world_.history[i].id = std::to_string(first_past_id + static_cast<int>(i));
  }

  void add_past_result(int league, int home, int away, sim_seconds kickoff) {
    auto [lh, la] = expected_goals(league, home, away);
    past_result r{"", league, home, away, kickoff, random_.poisson(lh), random_.poisson(la), 0, 0};
    for (int g = 0; g < r.home_goals; ++g) r.home_half += random_.chance(0.45);
    for (int g = 0; g < r.away_goals; ++g) r.away_half += random_.chance(0.45);
    world_.history.push_back(r);
  }

  sim_seconds quarter_hour_in(kickoff_window hours) {
    // Rounds inward to whole quarter hours: a window of 12.2 to 20.9 hours gives 12:15 to 20:45,
    // as seconds after midnight.
    int first = static_cast<int>(std::ceil(hours.first_hour * 4));
    int last = static_cast<int>(std::floor(hours.last_hour * 4));
    return static_cast<sim_seconds>(random_.between(first, last)) * 15 * minute_seconds;
  }

  void make_days() {
    sim_seconds today = start_ / day_seconds * day_seconds;
    // Eight days around today's UTC midnight cover the window on both sides; kick-offs outside it
    // are dropped below.
    for (int day = -4; day <= 3; ++day) {
      for (std::size_t l = 0; l < world_.leagues.size(); ++l) {
        const auto& spec = *world_.leagues[l].spec;
        int count = random_.poisson(spec.matches_per_day * 1.2);
        // A league's matches of a day share two or three kick-off times.
        std::vector<sim_seconds> slots;
        for (int s = random_.between(2, 3); s > 0; --s)
          slots.push_back(quarter_hour_in(kickoff_hours(spec.where)));
        for (int i = 0; i < count; ++i) {
          sim_seconds kickoff = today + day * day_seconds + slots[random_.next() % slots.size()];
          if (kickoff < start_ - window || kickoff >= start_ + window) continue;
          // The provider tracks expected goals for most matches; drawn apart from the rest
          // so that the day's fixtures do not depend on it.
          if (add_match(static_cast<int>(l), kickoff))
            world_.matches.back().live_xg = xg_.chance(0.75);
        }
      }
    }
  }

  void make_cluster() {
    std::vector<int> order;
    for (std::size_t l = 0; l < world_.leagues.size(); ++l)
      if (world_.leagues[l].spec->tier <= 2) order.push_back(static_cast<int>(l));
    shuffle(order);
    std::size_t next = 0;
    // A separate generator keyed on the seed picks the first xg state without consuming random_.
    bool with_xg = random_source(hash_keys({seed_, 0x96c1})).chance(0.5);
    for (int minutes : cluster_offsets) {
      sim_seconds kickoff = start_ + minutes * minute_seconds;
      // Try leagues in turn until one has two rested teams.
      for (std::size_t tries = 0; tries < order.size(); ++tries) {
        // next keeps counting across offsets, so successive kick-offs start with different
        // leagues. If no league has two rested teams, the offset gets no match.
        if (!add_match(order[next++ % order.size()], kickoff)) continue;
        // Neighbouring kick-offs alternate, so that whenever the cluster is in play some
        // matches past half an hour carry expected goals and some do not.
        world_.matches.back().live_xg = with_xg;
        with_xg = !with_xg;
        break;
      }
    }
  }

  bool rested(int t, sim_seconds kickoff) const {
    return std::all_of(kickoffs_[t].begin(), kickoffs_[t].end(), [&](sim_seconds k) {
      return std::llabs(k - kickoff) >= rest_between_matches;
    });
  }

  bool add_match(int league, sim_seconds kickoff) {
    auto teams = world_.leagues[league].teams;
    shuffle(teams);
    std::vector<int> picked;
    for (int t : teams) {
      // Teams are taken in shuffled order, and the first rested one plays at home.
      if (rested(t, kickoff)) picked.push_back(t);
      if (picked.size() == 2) break;
    }
    if (picked.size() < 2) return false;
    match_plan m;
    m.league = league;
    m.home = picked[0];
    m.away = picked[1];
    m.kickoff = kickoff;
    for (int t : picked) kickoffs_[t].push_back(kickoff);
    world_.matches.push_back(std::move(m));
    return true;
  }

  void finish_matches() {
    auto& matches = world_.matches;
    // Ties on kick-off fall to league, then home team, so serials and ids follow kick-off order
    // repeatably.
    std::stable_sort(matches.begin(), matches.end(), [](const match_plan& a, const match_plan& b) {
      return std::tie(a.kickoff, a.league, a.home) < std::tie(b.kickoff, b.league, b.home);
    });
    int next_event_id = 1;
    for (std::size_t i = 0; i < matches.size(); ++i) {
      auto& m = matches[i];
      m.serial = static_cast<int>(i);
      m.id = std::to_string(first_match_id + m.serial);
      // A per-match generator keyed on seed and serial, so what a match draws does not depend on
      // random_. The calls below share it, so their order fixes what each of them draws.
      random_source own(hash_keys({seed_, 0x3a7c4, static_cast<std::uint64_t>(m.serial)}));
      m.key = own.next();
      shape_match(m, own);
      write_match_script(m, world_.teams[m.home], world_.teams[m.away], own, next_event_id);
      m.tags = draw_match_tags(m, own);
      m.prediction_count = draw_prediction_count(*world_.leagues[m.league].spec, own);
    }
    assign_lottery_numbers(matches, world_.leagues);
  }

  void shape_match(match_plan& m, random_source& own) const {
    std::tie(m.lambda_home, m.lambda_away) = expected_goals(m.league, m.home, m.away);
    // Added time: the first half runs 46 to 49 minutes, the second 47 to 52.
    m.first_half_minutes = 45 + own.between(1, 4);
    m.second_half_minutes = 45 + own.between(2, 7);
    m.kickoff_unconfirmed = own.chance(0.015);
    m.result_unconfirmed = own.chance(0.03);
    m.half_time_unrecorded = own.chance(0.06);
    // Most markets open close to where they settle; some open well away and move.
    m.opening_bias = own.chance(0.12) ? (own.chance(0.5) ? 1 : -1) * own.uniform(0.15, 0.3)
                                      : 0.05 * own.normal();
    m.bookmaker_spread = own.chance(0.08) ? 0.1 : 0.03;
    // The cluster around the start shows both unconfirmed states for certain.
    sim_seconds from_start = m.kickoff - start_;
    // Matches kicking off exactly 16 or 135 minutes before the start, both cluster offsets, are
    // forced into the unconfirmed states.
    if (from_start == -16 * minute_seconds) m.kickoff_unconfirmed = true;
    if (from_start == -135 * minute_seconds) m.result_unconfirmed = true;
  }

  static int draw_prediction_count(const league_spec& spec, random_source& own) {
    // Tier 1 has a 60% chance of 1 + Poisson(2.5) predictions, other tiers 20% of 1 +
    // Poisson(1.0); otherwise none.
    if (spec.tier == 1) return own.chance(0.6) ? 1 + own.poisson(2.5) : 0;
    return own.chance(0.2) ? 1 + own.poisson(1.0) : 0;
  }

  void shuffle(std::vector<int>& list) {
    // Fisher–Yates on random_; every shuffle advances it, so an extra shuffle moves all later
    // draws.
    for (std::size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[random_.next() % i]);
  }

  std::uint64_t seed_;
  sim_seconds start_;
  random_source random_;
  random_source xg_;
  world_contents world_;
  std::vector<std::vector<sim_seconds>> kickoffs_;  // per team, for the rest between matches
};

}  // namespace

world_contents build_world(std::uint64_t seed, sim_seconds start) {
  return world_writer(seed, start).build();
}

}  // namespace gscope::standin
