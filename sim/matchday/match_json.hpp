#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "matchday/match_world.hpp"

namespace gscope::standin {

using json = nlohmann::ordered_json;

// The score document {"fulltime":{home,away},"halftime":{home,away}} as JSON text, or nothing
// before kick-off. While the first half runs its half-time pair is still null.
std::optional<std::string> score_document(const match_plan& m, sim_seconds now);

// The Match record of the lists and of GET /matches/{id}, as the match stands at `now`.
json match_record(const match_world& world, const match_plan& m, sim_seconds now);
// An earlier league match in the same form (recent form lists).
json past_match_record(const match_world& world, const past_result& r);

// The events so far, in match order: {id, type, minute, extra, teamId, side}.
json events_record(const match_world& world, const match_plan& m, sim_seconds now);

// Live statistics so far: home/away pairs (null before kick-off), expected goals (null for
// matches the provider does not track them for) and the first-half document as JSON text. GET
// /statistics adds the match id.
json live_stats_record(const match_plan& m, sim_seconds now, bool with_match_id);

}  // namespace gscope::standin
