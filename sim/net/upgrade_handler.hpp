#pragma once
#include <functional>

#include "net/asio_compat.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

// Takes over a connection whose request asks for a WebSocket upgrade: the HTTP session hands
// it the stream and the request and ends its own loop.
using upgrade_handler = std::function<asio::awaitable<void>(beast::tcp_stream, request)>;

}  // namespace gscope::standin
