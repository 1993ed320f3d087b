#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matchday/world_builder.hpp"

namespace gscope::standin {

// The simulated football world. Its matches are scripted in full, so what a client sees
// depends only on the seed, the start and the simulated time of the call, unless the test
// controls rewrite a match's script through edit().
class match_world {
 public:
  match_world(std::uint64_t seed, sim_seconds start);

  std::uint64_t seed() const { return seed_; }
  sim_seconds start() const { return start_; }

  const std::vector<league>& leagues() const { return contents_.leagues; }
  const std::vector<team>& teams() const { return contents_.teams; }
  const std::vector<match_plan>& matches() const { return contents_.matches; }   // kick-off order
  const std::vector<past_result>& history() const { return contents_.history; }  // kick-off order

  const match_plan* find(std::string_view id) const;
  // The same match for the test controls to change; the vector never grows, so pointers that
  // readers hold stay valid.
  match_plan* edit(std::string_view id);
  // An id no event of the world has yet.
  int new_event_id() { return ++last_event_id_; }
  const league& league_of(const match_plan& m) const { return leagues()[m.league]; }
  const team& home_of(const match_plan& m) const { return teams()[m.home]; }
  const team& away_of(const match_plan& m) const { return teams()[m.away]; }
  const team& team_at(int index) const { return teams()[index]; }

  // Indices of the team's matches of the simulated days, and of its earlier results, both in
  // kick-off order.
  std::span<const int> matches_of(int team) const { return matches_by_team_[team]; }
  std::span<const int> history_of(int team) const { return history_by_team_[team]; }
  // The platform holds a team's results from this moment on (recent form and meetings count
  // nothing older): newly covered or promoted teams have a short record or none.
  sim_seconds records_from(int team) const { return records_from_[team]; }

 private:
  std::uint64_t seed_;
  sim_seconds start_;
  world_contents contents_;
  std::unordered_map<std::string, int> by_id_;
  std::vector<std::vector<int>> matches_by_team_;
  std::vector<std::vector<int>> history_by_team_;
  std::vector<sim_seconds> records_from_;
  int last_event_id_ = 0;
};

}  // namespace gscope::standin
