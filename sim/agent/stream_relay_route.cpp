#include <boost/beast/websocket/rfc6455.hpp>

#include "agent/stream_relay.hpp"
#include "agent/stream_routes.hpp"
#include "net/shared_state.hpp"

// The relay socket is a route like the others so that it sits with the agent's stream routes;
// its upgrade request is handed to the route table and the reply takes the connection over.

namespace gscope::standin {
namespace {

asio::awaitable<void> serve(beast::tcp_stream& stream, std::shared_ptr<stream_desk> desk,
                            request req, shared_state& state) {
  auto relay = std::make_shared<stream_relay>(stream, std::move(desk));
  co_await relay->run(req, state);
}

}  // namespace

void add_stream_relay_route(router& routes, std::shared_ptr<stream_desk> desk) {
  routes.add({.method = http::verb::get,
              .pattern = "/stream",
              .throttled = false,
              .body_limit = 0,
              .handle = [desk](request_context& ctx) -> asio::awaitable<reply> {
                if (!beast::websocket::is_upgrade(ctx.req))
                  co_return envelope_error(http::status::upgrade_required, 426,
                                           "请用 WebSocket 连接中转服务");
                reply r = bytes_reply(http::status::switching_protocols, "text/plain", "");
                r.write_self = [desk, req = ctx.req,
                                &state = ctx.state](beast::tcp_stream& stream) {
                  return serve(stream, desk, req, state);
                };
                co_return r;
              }});
}

}  // namespace gscope::standin
