#pragma once
#include <vector>

#include "matchday/world_records.hpp"

namespace gscope::standin {

// Numbers of the matches in the three sports-lottery games. The games run on Beijing business
// days that turn at noon; within one, 竞彩 numbers read "周六001" and count up in kick-off
// order, 北单 numbers are three digits, and the 传足 ticket holds the day's first fourteen
// matches of top leagues. The issue number is the business day as YYDDD.
void assign_lottery_numbers(std::vector<match_plan>& matches, const std::vector<league>& leagues);

}  // namespace gscope::standin
