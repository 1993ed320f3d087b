/*
 * Serves one HTTP connection as a coroutine. run_http_session loops over requests: it reads one
 * with read_request, records it when test routes are on, and hands WebSocket upgrades to
 * state.upgrades. Otherwise it parses the target, dispatches to the route table, then finishes and
 * writes the reply. read_request first allows the largest body of any route, then the limit for
 * the request's own path, and answers 100-continue before reading the body. Input that Beast
 * reports as malformed gets a 400 or 413 refusal; other errors end the connection without a reply.
 */
#include "net/http_session.hpp"

#include <boost/beast/websocket/rfc6455.hpp>

#include <chrono>
#include <sstream>

#include "net/reply.hpp"
#include "net/request_target.hpp"
#include "net/shared_state.hpp"

namespace gscope::standin {

namespace {

using namespace std::chrono_literals;

constexpr auto read_timeout = 30s;  // also the idle time allowed between keep-alive requests
constexpr auto write_timeout = 30s;
// Headers over 16 KiB fail with Beast's header_limit error, which counts as a parse error and is
// answered with 400.
constexpr std::uint32_t header_limit = 16 * 1024;

using parser_type = http::request_parser<http::string_body>;

// These are Beast's own HTTP error codes, except the two that mean the peer closed early; those
// end the session without a reply.
bool is_parse_error(const beast::error_code& ec) {
  return ec.category() == beast::error_code(http::error::bad_target).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Status, version, keep-alive and framing, which no handler should have to think about.
void finish(reply& res, unsigned version, bool keep_alive, bool head_request) {
  res.version(version);
  res.keep_alive(keep_alive);
  auto status = res.result();
  // 204 and 304 replies must not carry a body.
  bool bodyless = status == http::status::no_content || status == http::status::not_modified;
  if (bodyless) res.body().clear();
  res.prepare_payload();
  if (bodyless) res.erase(http::field::content_length);  // these statuses carry no length
  // A HEAD reply states the length the body would have had, but sends none of it.
  if (head_request) {
    auto length = res.body().size();
    res.body().clear();
    res.content_length(length);
  }
}

// The reply as bytes, with its verbatim fields added to Beast's own header text.
std::string wire_text(const reply& res) {
  std::ostringstream head;
  head << res.base();
  std::string text = head.str();
  // Beast's header text ends with a blank line. Dropping its last CRLF lets the verbatim fields go
  // in before that CRLF is restored below.
  if (text.ends_with("\r\n\r\n")) text.resize(text.size() - 2);  // reopen the header block
  for (const auto& [name, value] : res.verbatim_fields) text += name + ": " + value + "\r\n";
  return text + "\r\n" + res.body();
}

asio::awaitable<void> write(beast::tcp_stream& stream, reply& res, beast::error_code& ec) {
  stream.expires_after(write_timeout);
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  // Without verbatim fields Beast serialises the reply itself; with them the whole message is
  // built as one string.
  if (res.verbatim_fields.empty()) {
    co_await http::async_write(stream, static_cast<http::response<http::string_body>&>(res), token);
  } else {
    std::string text = wire_text(res);
    co_await asio::async_write(stream, asio::buffer(text), token);
  }
}

// Answers a request that cannot be served and ends the connection.
asio::awaitable<void> refuse(beast::tcp_stream& stream, http::status status, int code,
                             std::string_view message) {
  reply res = envelope_error(status, code, message);
  // HTTP/1.1 with keep-alive off, so the refusal tells the peer the connection closes.
  finish(res, 11, false, false);
  beast::error_code ec;
  // The write error is ignored because the connection ends either way.
  co_await write(stream, res, ec);
}

std::string peer_address(const beast::tcp_stream& stream) {
  beast::error_code ec;
  auto endpoint = stream.socket().remote_endpoint(ec);
  // A peer that has already gone gives "unknown" rather than an exception.
  return ec ? std::string("unknown") : endpoint.address().to_string();
}

// Reads one request within the limits; false when the connection is to end (a refusal has
// then been written where the peer can still read it).
asio::awaitable<bool> read_request(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                   parser_type& parser, const shared_state& state) {
  parser.header_limit(header_limit);
  // The target is not known yet, so the first limit is the largest of any route. Beast checks a
  // declared Content-Length against it while reading the header.
  parser.body_limit(state.routes.largest_body_limit());
  beast::error_code ec;
  stream.expires_after(read_timeout);
  co_await http::async_read_header(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
  // The declared length exceeds even the largest route limit.
  if (ec == http::error::body_limit) {
    co_await refuse(stream, http::status::payload_too_large, 413, "请求体过大");
    co_return false;
  }
  if (ec) {
    if (is_parse_error(ec)) co_await refuse(stream, http::status::bad_request, 400, "请求格式错误");
    co_return false;
  }
  const auto& head = parser.get();
  std::string_view target(head.target().data(), head.target().size());
  // The query string is cut off, so the limit is looked up by path alone.
  std::size_t limit = state.routes.body_limit_for(target.substr(0, target.find('?')));
  // A declared length over the route's limit is refused before any body is read. Bodies without a
  // declared length are held to the limit set next.
  if (parser.content_length() && *parser.content_length() > limit) {
    co_await refuse(stream, http::status::payload_too_large, 413, "请求体过大");
    co_return false;
  }
  parser.body_limit(limit);
  // A client that asked for this interim reply waits for it before sending the body.
  if (beast::iequals(head[http::field::expect], "100-continue")) {
    http::response<http::empty_body> go_on{http::status::continue_, head.version()};
    co_await http::async_write(stream, go_on, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return false;
  }
  co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec == http::error::body_limit) {
    co_await refuse(stream, http::status::payload_too_large, 413, "请求体过大");
    co_return false;
  }
  if (ec) {
    if (is_parse_error(ec)) co_await refuse(stream, http::status::bad_request, 400, "请求格式错误");
    co_return false;
  }
  co_return true;
}

}  // namespace

asio::awaitable<void> run_http_session(tcp::socket socket, shared_state& state) {
  beast::tcp_stream stream(std::move(socket));
  const std::string peer = peer_address(stream);
  beast::flat_buffer buffer;
  for (;;) {
    parser_type parser;
    // Each request gets a fresh parser, while the buffer keeps any bytes already read of the next
    // pipelined request.
    if (!co_await read_request(stream, buffer, parser, state)) break;
    request req = parser.release();
    if (state.options.test_routes)
      state.requests.record(
          std::string_view(req.method_string().data(), req.method_string().size()),
          std::string_view(req.target().data(), req.target().size()));
    // When no upgrade handler is set, an upgrade request is served like any other.
    if (state.upgrades && beast::websocket::is_upgrade(req)) {
      // The WebSocket side owns the connection from here on.
      co_await state.upgrades(std::move(stream), std::move(req));
      co_return;
    }
    auto target = parse_target(std::string_view(req.target().data(), req.target().size()));
    if (!target) {
      co_await refuse(stream, http::status::bad_request, 400, "请求地址格式错误");
      break;
    }
    request_context ctx{state, req, std::move(*target), peer, {}, std::nullopt};
    reply res = co_await state.routes.dispatch(ctx);
    // Both cut_unanswered and write_self end the connection, and neither gets the ordinary finish
    // and write.
    if (res.cut_unanswered) break;
    if (res.write_self) {
      co_await res.write_self(stream);
      break;
    }
    finish(res, req.version(), req.keep_alive(), req.method() == http::verb::head);
    beast::error_code ec;
    co_await write(stream, res, ec);
    // A failed write, or a request that did not ask for keep-alive, ends the loop.
    if (ec || !res.keep_alive()) break;
  }
  beast::error_code ignored;
  // Half-closes the connection so the peer sees the end of data after the last reply. Errors are
  // ignored because the peer may already be gone.
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace gscope::standin
