#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matchday/match_world.hpp"
#include "net/reply.hpp"

namespace gscope::standin {

// An expert's analysis of one match. The catalogue draws them from the match's key, so they
// need no storage: what is stored is only who bought or unlocked what (analysis_store).
struct expert_analysis {
  std::string id;
  const match_plan* match = nullptr;
  int index = 0;   // position among the match's analyses
  int author = 0;  // index into the roster
  std::string type;
  std::int64_t price_cents = 0;  // 0: free
  bool sold_out = false;         // the author's copies are all sold
  bool legacy_flags = false;     // an older record: the access flags without accessState
  sim_seconds published = 0;
  int base_sold = 0;  // copies sold before the stand-in started
};

struct analysis_author {
  std::string_view id;
  std::string_view nickname;
  std::string_view cert_level;  // "NONE" for an author not yet certified
  int win_rate_bps;
};

// The analyses of a match, as many as the match record's predictionCount, in publication
// order (newest last); an analysis becomes visible at its publication time.
std::vector<expert_analysis> analyses_of(const match_world& world, const match_plan& m);
std::optional<expert_analysis> find_analysis(const match_world& world, std::string_view id);
const analysis_author& author_of(const expert_analysis& a);

// Sales close at kick-off.
bool sales_closed(const expert_analysis& a, sim_seconds now);

// What the viewer may see of the analysis.
struct analysis_view {
  bool unlocked = false;
  int sold = 0;
};

// The Prediction record of the list and the detail: the pick and the text only when unlocked.
json analysis_record(const match_world& world, const expert_analysis& a, sim_seconds now,
                     const analysis_view& view);

}  // namespace gscope::standin
