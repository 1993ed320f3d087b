// The cloud agent's stream egress for the streaming studio: the REST routes of the WHIP route
// (/stream/start, /stream/status, /stream/stop, /stream/turn, /stream/whip, /stream/player),
// the relay socket /stream that records the page's WebM chunks, and their test controls.
#pragma once
#include <memory>

#include "agent/stream_desk.hpp"
#include "net/router.hpp"

namespace gscope::standin {

void add_stream_egress_routes(router& routes, std::shared_ptr<stream_desk> desk);
void add_stream_relay_route(router& routes, std::shared_ptr<stream_desk> desk);
void add_stream_test_routes(router& routes, std::shared_ptr<stream_desk> desk);

}  // namespace gscope::standin
