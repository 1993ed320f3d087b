/*
 * Serves one loopback connection as a loop of request and response exchanges. Each request is
 * parsed under size limits and a deadline, then checked for Host, Origin and key. It is then
 * either upgraded to a bridge WebSocket, which takes over the stream and ends this coroutine, or
 * answered with an embedded asset or a plain-text error. The first request that passes the checks
 * releases the connection from the shell's waiting set and lengthens its read deadline from 10 to
 * 30 seconds. When a read or write fails or keep-alive ends, the connection is released and its
 * sending side shut down.
 */
#include "http_session.hpp"

#include "browser_shell.hpp"
#include "page_assets.hpp"
#include "websocket_session.hpp"
#include "window_request.hpp"

namespace gscope {
namespace {

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

// Read deadline for a connection that has already shown the key.
constexpr auto read_timeout = std::chrono::seconds(30);
// A page sends its key with its first request at once; a connection that has shown none by
// then only holds a descriptor.
constexpr auto key_timeout = std::chrono::seconds(10);

// Keeps the client's keep-alive choice and sets Content-Length from the body via prepare_payload.
Response plain(const Request& request, http::status status, std::string text) {
  Response response{status, request.version()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(request.keep_alive());
  response.body() = std::move(text);
  response.prepare_payload();
  return response;
}

// The checks every request passes before anything else: loopback Host, our own Origin
// when one is sent, and the run's key.
std::optional<Response> refusal(const Request& request, const BrowserAccess& access) {
  // The checks run in a fixed order, so the first one that fails decides the message.
  if (!access.host_allowed(request[http::field::host])) {
    return plain(request, http::status::forbidden, "forbidden: unexpected Host");
  }
  // Origin is checked only when sent; plain page loads omit it.
  if (request.count(http::field::origin) != 0 && !access.origin_allowed(request[http::field::origin])) {
    return plain(request, http::status::forbidden, "forbidden: foreign Origin");
  }
  if (!access.key_presented(request.target(), request[http::field::cookie])) {
    return plain(request, http::status::forbidden, "forbidden: missing or wrong key");
  }
  return std::nullopt;
}

// For "/bridge?key=x&label=y" this gives "/bridge"; with no '?', find returns npos and substr
// keeps the whole target.
std::string_view target_path(std::string_view target) { return target.substr(0, target.find('?')); }

Response serve_asset(const Request& request, BrowserShell& shell) {
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    return plain(request, http::status::method_not_allowed, "method not allowed");
  }
  auto asset = find_page_asset(request.target());
  if (!asset) return plain(request, http::status::not_found, "not found");

  Response response{http::status::ok, request.version()};
  response.set(http::field::content_type, asset->mime);
  response.set("Content-Security-Policy", shell.content_security_policy());
  response.set("X-Content-Type-Options", "nosniff");
  response.set(http::field::cache_control, "no-store");
  // Remember the key for the page's own asset requests, which carry no query.
  if (query_value(request.target(), "key")) {
    response.set(http::field::set_cookie, std::string(BrowserAccess::cookie_name) + "=" + shell.access().secret() +
                                              "; Path=/; HttpOnly; SameSite=Strict");
  }
  response.keep_alive(request.keep_alive());
  // HEAD receives the same headers without the asset bytes.
  if (request.method() == http::verb::get) response.body().assign(asset->bytes);
  response.prepare_payload();
  return response;
}

}  // namespace

net::awaitable<void> run_http_session(std::shared_ptr<beast::tcp_stream> connection, BrowserShell& shell) {
  beast::tcp_stream& stream = *connection;
  beast::flat_buffer buffer;
  bool key_shown = false;
  try {
    for (;;) {
      // A parser handles one message, so each request gets a fresh one; buffer persists so bytes
      // already read past the last request are kept.
      http::request_parser<http::string_body> parser;
      parser.header_limit(16 * 1024);
      parser.body_limit(64 * 1024);
      // The deadline covers the whole read of one request.
      stream.expires_after(key_shown ? read_timeout : key_timeout);
      co_await http::async_read(stream, buffer, parser, net::use_awaitable);
      Request request = parser.release();

      std::optional<Response> response = refusal(request, shell.access());
      // Only a request that passes all three checks releases the connection; a refused one leaves
      // it waiting under the short deadline.
      if (!response && !key_shown) {
        key_shown = true;
        shell.waiting_connections().release(connection);
      }
      if (!response && websocket::is_upgrade(request)) {
        // A WebSocket upgrade must be for /bridge and carry an Origin; any other upgrade is
        // answered 403.
        if (target_path(request.target()) == "/bridge" && request.count(http::field::origin) != 0) {
          // A missing label falls back to "main".
          std::string label = window_label_for_view(query_value(request.target(), "label").value_or("main"));
          auto session = std::make_shared<WebSocketSession>(std::move(stream), std::move(label), shell);
          // The stream now belongs to the session, so this coroutine ends without the release and
          // shutdown below.
          co_await session->run(std::move(request));
          co_return;
        }
        response = plain(request, http::status::forbidden, "forbidden: not a bridge connection");
      }
      if (!response) response = serve_asset(request, shell);
      // Read before the write; a response without keep-alive ends the loop after it is sent.
      bool keep_alive = response->keep_alive();
      co_await http::async_write(stream, *response, net::use_awaitable);
      if (!keep_alive) break;
    }
  } catch (const beast::system_error&) {
    // Timed out, closed by the browser, or a request over the limits: drop the connection.
  }
  // Covers connections that never showed the key. For one already released, release only prunes
  // expired entries.
  shell.waiting_connections().release(connection);
  beast::error_code ignored;
  // Shutting down only the send side signals the end after the last response.
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace gscope
