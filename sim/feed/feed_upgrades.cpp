/*
 * Decides what each WebSocket upgrade request gets, in a fixed order: the relay route at /stream,
 * a plain 404 for other unknown paths, a plain 503 while the feeds are dropped, then the
 * handshake, the token check and finally the global feed or one match stream. Refusals after the
 * handshake go as a JSON error message over the socket; those before it as ordinary HTTP replies
 * that close the connection.
 */
#include "feed/feed_upgrades.hpp"

#include <chrono>

#include "feed/feed_sessions.hpp"
#include "net/reply.hpp"
#include "net/request_context.hpp"
#include "net/shared_state.hpp"

namespace gscope::standin {

namespace {

constexpr std::string_view unauthorized = R"({"error":"unauthorized"})";
constexpr std::string_view invalid_path = R"({"error":"invalid path"})";

// Where an upgrade request points.
struct ws_address {
  bool feed = false;
  std::string match_id;  // per-match stream
  std::string kind;      // "odds", "live" or anything else (refused after the handshake)
};

// Example: "/ws/matches/42/odds" gives id "42" and kind "odds"; "/ws/matches/42" or
// "/ws/matches//live" gives nothing, and "/ws/matches/42/live/x" the kind "live/x", refused after
// the handshake.
std::optional<ws_address> address_of(std::string_view path) {
  if (path == "/ws/feed") return ws_address{true, "", ""};
  constexpr std::string_view prefix = "/ws/matches/";
  if (!path.starts_with(prefix)) return std::nullopt;
  std::string_view rest = path.substr(prefix.size());
  auto slash = rest.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  return ws_address{false, std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))};
}

asio::awaitable<void> answer_plainly(beast::tcp_stream& stream, const request& req, reply res) {
  res.version(req.version());
  res.keep_alive(false);
  res.prepare_payload();
  // Thirty seconds bound the write; its error lands in ec and is not acted on, since the
  // connection ends either way.
  stream.expires_after(std::chrono::seconds(30));
  beast::error_code ec;
  co_await http::async_write(stream, static_cast<http::response<http::string_body>&>(res),
                             asio::redirect_error(asio::use_awaitable, ec));
}

bool token_valid(const request_target& target, shared_state& state) {
  auto token = target.param("token");
  // An empty token is refused without a lookup, as is any whose check is not valid.
  return token && !token->empty() && state.tokens.check_access(*token).state == token_state::valid;
}

asio::awaitable<void> take_upgrade(beast::tcp_stream stream, request req, shared_state& state) {
  auto target = parse_target(std::string_view(req.target().data(), req.target().size()));
  auto address = target ? address_of(target->path) : std::nullopt;
  if (!address && target && target->path == "/stream") {
    // The cloud agent's relay socket is a route of its own that takes the connection over.
    beast::error_code ec;
    auto peer = stream.socket().remote_endpoint(ec);
    // A peer whose address cannot be read is passed on as "unknown" rather than failing the
    // request.
    request_context ctx{state,   req,
                        *target, ec ? std::string("unknown") : peer.address().to_string(),
                        {},      std::nullopt};
    reply res = co_await state.routes.dispatch(ctx);
    if (res.write_self)
      co_await res.write_self(stream);
    else
      co_await answer_plainly(stream, req, std::move(res));
    co_return;
  }
  if (!address) {
    co_await answer_plainly(stream, req,
                            envelope_error(http::status::not_found, 404, "接口不存在"));
    co_return;
  }
  if (state.feed.mode() == feed_mode::dropped) {
    // Turned away before the handshake: the client counts it as a failed connection and
    // retries with its back-off, as it would while the service is down.
    co_await answer_plainly(
        stream, req, envelope_error(http::status::service_unavailable, 503, "实时服务暂不可用"));
    co_return;
  }
  auto connection = std::make_shared<ws_connection>(std::move(stream));
  if (!co_await connection->accept(req)) co_return;
  // The token is checked after the handshake so that the refusal reaches the client as a WebSocket
  // message.
  if (!token_valid(*target, state)) {
    co_await connection->refuse(unauthorized);
    co_return;
  }
  if (address->feed) {
    co_await serve_feed(connection, state);
    co_return;
  }
  bool known_kind = address->kind == "odds" || address->kind == "live";
  if (!known_kind || !state.matchday.find(address->match_id)) {
    co_await connection->refuse(invalid_path);
    co_return;
  }
  co_await serve_match_stream(connection, state, address->match_id,
                              address->kind == "live" ? feed_channel::live : feed_channel::odds);
}

}  // namespace

void install_feed_upgrades(shared_state& state) {
  // state is captured by reference, so it must outlive every upgrade served.
  state.upgrades = [&state](beast::tcp_stream stream, request req) {
    return take_upgrade(std::move(stream), std::move(req), state);
  };
}

}  // namespace gscope::standin
