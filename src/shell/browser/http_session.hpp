// One browser connection: serves the embedded page to whoever holds the run's key and
// hands bridge upgrades over to a WebSocket session.
#pragma once

#include <memory>

#include "beast.hpp"

namespace gscope {

class BrowserShell;

// `stream` counts among the shell's waiting connections until a request shows the key.
net::awaitable<void> run_http_session(std::shared_ptr<beast::tcp_stream> stream, BrowserShell& shell);

}  // namespace gscope
