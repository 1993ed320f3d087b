#pragma once
#include "matchday/world_builder.hpp"

namespace gscope::standin {

// Shapes some scripts of the simulated days into the situations a radar watches for, so that
// alerts can be seen and tested at any start:
//  - late draws under pressure: no goal before the 80th minute, one side far ahead in
//    dangerous attacks and shots on target, few goals expected (a low goal line), and a late
//    winner for the side that pressed;
//  - handicap lines cut (and the home price shortened) twenty minutes before kick-off;
//  - goal lines cut by half a goal in the second half.
// Within the first hour after the start (the matches that kick off 52 and 38 minutes before
// it, 22 and 30 minutes after it, and 27 minutes before it) and, through the days, every
// tenth match; none is in its late phase during the first half hour.
// Matches about to kick off need no shaping: the start's cluster brings several.
void arrange_radar_situations(world_contents& world, sim_seconds start);

}  // namespace gscope::standin
