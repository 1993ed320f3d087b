#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "matchday/match_timeline.hpp"
#include "matchday/match_world.hpp"

namespace gscope::standin {

// Changes the test controls make to a match's script at the simulated moment `now`. Each
// writes into the script itself, so the lists, the records, the odds and the feeds all read
// the same change; none reaches back before `now` except a correction, which takes goals
// away the way a platform's data fix would.

struct edit_refusal {
  std::string message;
};

// Goals scored now, `home` and `away` of them (both at the same second, so a client polling
// or listening sees them in one update). The match must be in a half.
std::variant<std::vector<match_event>, edit_refusal> score_goals(match_world& world, match_plan& m,
                                                                 sim_seconds now, int home,
                                                                 int away);

// Lowers the score to `target` without an event of its own: the latest goals of each side
// that stand above it are taken back. The match must be in play or at half-time, and no side
// may go up.
std::optional<edit_refusal> correct_score(match_plan& m, sim_seconds now, score_pair target);

// From now on the bookmaker quotes the market with its first selection `price` dearer (the
// second as much cheaper) and its line moved by `line`. The bookmaker must be pricing the
// match at this moment.
std::optional<edit_refusal> move_price(match_plan& m, sim_seconds now, const bookmaker& b,
                                       market which, double price, double line);

}  // namespace gscope::standin
