#pragma once
#include "net/asio_compat.hpp"

namespace gscope::standin {

struct shared_state;

// Starts the live side of the match day on the server's io_context: installs the WebSocket
// feeds and runs the clock, publishing each quarter-second what the simulated time changed.
void start_live_service(asio::io_context& ioc, shared_state& state);

}  // namespace gscope::standin
