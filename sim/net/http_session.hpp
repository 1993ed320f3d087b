#pragma once
#include "net/asio_compat.hpp"

namespace gscope::standin {

struct shared_state;

// Serves one connection: reads requests (keep-alive) within the time and size limits, hands
// each to the route table and writes its reply. Ends quietly when the peer goes away.
asio::awaitable<void> run_http_session(tcp::socket socket, shared_state& state);

}  // namespace gscope::standin
