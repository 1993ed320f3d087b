#pragma once
#include <string>
#include <vector>

#include "matchday/league_catalogue.hpp"
#include "matchday/random_source.hpp"

namespace gscope::standin {

struct team_name {
  std::string plain;  // "Bristol Rovers"
  std::string i18n;   // "布里斯托尔流浪者"; empty when the team has no Chinese name
};

// `count` distinct club names of the region: a city and a club word ("United", "Real" …),
// with Chinese names when `with_i18n` (a few clubs still lack one, as on the platform).
std::vector<team_name> make_team_names(region where, int count, bool with_i18n,
                                       random_source& random);

}  // namespace gscope::standin
