/*
 * Builds the world's contents from the seed and start, arranges its radar situations, and then
 * indexes them. The indexes are a map from match id to position, per-team lists of match and
 * history positions in stored order, the highest event id already present so new_event_id
 * continues above it, and each team's records start. All the indexes hold positions into vectors
 * that are never resized afterwards.
 */
#include "matchday/match_world.hpp"

#include <algorithm>

#include "matchday/radar_situations.hpp"
#include "matchday/team_coverage.hpp"

namespace gscope::standin {

match_world::match_world(std::uint64_t seed, sim_seconds start)
    : seed_(seed), start_(start), contents_(build_world(seed, start)) {
  arrange_radar_situations(contents_, start);
  // Both per-team lists are sized to the team count. Each match and past result is added under
  // both its home and its away team.
  matches_by_team_.resize(contents_.teams.size());
  history_by_team_.resize(contents_.teams.size());
  for (std::size_t i = 0; i < contents_.matches.size(); ++i) {
    const auto& m = contents_.matches[i];
    by_id_.emplace(m.id, static_cast<int>(i));
    matches_by_team_[m.home].push_back(static_cast<int>(i));
    matches_by_team_[m.away].push_back(static_cast<int>(i));
    // Every event id in the world is scanned, so ids given out later cannot collide with scripted
    // ones.
    for (const auto& e : m.events) last_event_id_ = std::max(last_event_id_, e.id);
  }
  for (std::size_t i = 0; i < contents_.history.size(); ++i) {
    history_by_team_[contents_.history[i].home].push_back(static_cast<int>(i));
    history_by_team_[contents_.history[i].away].push_back(static_cast<int>(i));
  }
  records_from_ = records_start(contents_, matches_by_team_, history_by_team_, seed, start);
}

const match_plan* match_world::find(std::string_view id) const {
  // The map is keyed by std::string, so the view is copied into a string for the lookup.
  auto found = by_id_.find(std::string(id));
  return found == by_id_.end() ? nullptr : &contents_.matches[found->second];
}

match_plan* match_world::edit(std::string_view id) {
  auto found = by_id_.find(std::string(id));
  // This is the same lookup as find, but it returns a writable match.
  return found == by_id_.end() ? nullptr : &contents_.matches[found->second];
}

}  // namespace gscope::standin
