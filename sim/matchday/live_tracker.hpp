#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matchday/match_json.hpp"
#include "matchday/match_world.hpp"

namespace gscope::standin {

enum class feed_channel { live, odds };
std::string_view channel_name(feed_channel c);

struct live_update {
  std::string match_id;
  feed_channel channel = feed_channel::live;
  json data;
};

// Turns the running clock into pushes. It watches the matches from shortly before kick-off
// until their result stands, and on each advance reports what changed since the last one:
// a new status, score or minute, and new prices of the default bookmakers. A match is first
// read silently when it comes into view, so nothing is reported for what was already so.
// Work per advance is bounded by the matches in view (tens), not the whole day.
class live_tracker {
 public:
  explicit live_tracker(const match_world& world) : world_(world) {}

  std::vector<live_update> advance(sim_seconds now);
  std::size_t watched() const { return watched_.size(); }

 private:
  static constexpr std::size_t market_count = 6;
  static constexpr std::size_t bookmaker_slots = 6;  // the default set comes first in the catalogue

  struct prices {
    std::optional<sim_seconds> tick;
    std::array<std::string, market_count> odds;
  };
  struct watch {
    const match_plan* match = nullptr;
    std::string live_key;
    std::array<prices, bookmaker_slots> books;
    std::size_t price_moves = 0;  // of the script, when last read: a move within a tick re-reads it
  };

  void take_new(sim_seconds now);
  void read(watch& w, sim_seconds now, std::vector<live_update>* out) const;

  const match_world& world_;
  std::size_t next_ = 0;  // first match (in kick-off order) not yet taken into view
  std::vector<watch> watched_;
};

}  // namespace gscope::standin
