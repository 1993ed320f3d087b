#include "matchday/team_coverage.hpp"

#include <algorithm>
#include <functional>

#include "matchday/match_timeline.hpp"
#include "matchday/random_source.hpp"

// Short records are what a quantitative model must cope with (a promoted side, a league the
// platform has only just started to collect), so the simulated world keeps some on purpose.

namespace gscope::standin {

namespace {

constexpr double newly_covered_share = 0.03;
constexpr int short_record = 3;

class coverage_writer {
 public:
  coverage_writer(const world_contents& world, const std::vector<std::vector<int>>& matches,
                  const std::vector<std::vector<int>>& history)
      : world_(world),
        matches_(matches),
        history_(history),
        from_(world.teams.size(), always_covered) {}

  // Kick-offs of the team's results known before `cutoff`, newest first.
  std::vector<sim_seconds> results_before(int team, sim_seconds cutoff) const {
    std::vector<sim_seconds> out;
    for (int i : history_[team])
      if (world_.history[i].kickoff < cutoff) out.push_back(world_.history[i].kickoff);
    for (int i : matches_[team]) {
      const auto& m = world_.matches[i];
      if (!m.kickoff_unconfirmed && m.kickoff + full_time(m) <= cutoff) out.push_back(m.kickoff);
    }
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
  }

  void newly_covered(std::uint64_t seed) {
    random_source draw(hash_keys({seed, 0xc0de5}));
    for (std::size_t t = 0; t < from_.size(); ++t)
      if (draw.chance(newly_covered_share) && !matches_[t].empty())
        from_[t] = world_.matches[matches_[t].front()].kickoff;
  }

  // The first match (kick-off order) within [from, to] of the start that passes `wanted`.
  const match_plan* first_between(sim_seconds from, sim_seconds to,
                                  const std::function<bool(const match_plan&)>& wanted) const {
    for (const auto& m : world_.matches)
      if (m.kickoff >= from && m.kickoff <= to && !m.kickoff_unconfirmed && wanted(m)) return &m;
    return nullptr;
  }

  void without_record(sim_seconds start) {
    // Prefer a team whose first match of the days this is, so its earlier days stay whole.
    auto first_of_its_days = [&](int team, const match_plan& m) {
      return world_.matches[matches_[team].front()].id == m.id;
    };
    const match_plan* m = first_between(
        start + minute_seconds, start + 60 * minute_seconds, [&](const match_plan& c) {
          return first_of_its_days(c.home, c) || first_of_its_days(c.away, c);
        });
    int team = 0;
    if (m) {
      team = first_of_its_days(m->home, *m) ? m->home : m->away;
    } else {
      m = first_between(start + minute_seconds, start + 60 * minute_seconds,
                        [](const match_plan&) { return true; });
      if (!m) return;
      team = m->home;
    }
    from_[team] = m->kickoff;
  }

  void short_of_record(sim_seconds start) {
    // A match past half an hour at the start whose away side has a record to shorten.
    const match_plan* m = first_between(
        start - 100 * minute_seconds, start - 31 * minute_seconds, [&](const match_plan& c) {
          return from_[c.away] == always_covered &&
                 results_before(c.away, c.kickoff).size() > short_record;
        });
    if (!m) return;
    from_[m->away] = results_before(m->away, m->kickoff)[short_record - 1];
  }

  std::vector<sim_seconds> finish() { return std::move(from_); }

 private:
  const world_contents& world_;
  const std::vector<std::vector<int>>& matches_;
  const std::vector<std::vector<int>>& history_;
  std::vector<sim_seconds> from_;
};

}  // namespace

std::vector<sim_seconds> records_start(const world_contents& world,
                                       const std::vector<std::vector<int>>& matches_by_team,
                                       const std::vector<std::vector<int>>& history_by_team,
                                       std::uint64_t seed, sim_seconds start) {
  coverage_writer writer(world, matches_by_team, history_by_team);
  writer.newly_covered(seed);
  writer.without_record(start);
  writer.short_of_record(start);
  return writer.finish();
}

}  // namespace gscope::standin
