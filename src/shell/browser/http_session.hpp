// One browser connection: serves the embedded page to whoever holds the run's key and
// hands bridge upgrades over to a WebSocket session.
#pragma once

#include "beast.hpp"

namespace gscope {

class BrowserShell;

net::awaitable<void> run_http_session(beast::tcp_stream stream, BrowserShell& shell);

}  // namespace gscope
