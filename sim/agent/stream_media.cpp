/*
 * Turns a test-named loopback WHIP address into a port and offer path, passes one HTTP request per
 * call on to that server, and maps a session's Location back to a path on it.
 * loopback_media_server parses the address, media_request forwards the page's content type,
 * Authorization and POST body and reads a bounded reply, and media_resource_path resolves that
 * reply's Location against the same server.
 */
#include "agent/stream_media.hpp"

#include <charconv>
#include <chrono>

// One plain HTTP/1.1 exchange per call on a fresh connection: offers and session ends are
// rare, and a stale kept-alive connection would only add a failure case.

namespace gscope::standin {
namespace {

constexpr std::string_view loopback_origin = "http://127.0.0.1:";
// A reply body over 256 KiB makes the read fail, so media_request throws rather than returning it.
constexpr std::size_t reply_limit = 256 * 1024;
constexpr std::chrono::seconds exchange_limit{10};

std::string origin_of(const media_server& server) {
  return std::string(loopback_origin) + std::to_string(server.port);
}

}  // namespace

std::optional<media_server> loopback_media_server(std::string_view url) {
  if (!url.starts_with(loopback_origin)) return std::nullopt;
  url.remove_prefix(loopback_origin.size());
  auto slash = url.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  unsigned port = 0;
  auto digits = url.substr(0, slash);
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The end check rejects trailing characters such as "8080x", and from_chars fails on values too
  // large for unsigned.
  if (error != std::errc{} || end != digits.data() + digits.size() || port == 0 || port > 65535)
    return std::nullopt;
  std::string_view path = url.substr(slash);
  for (char c : path)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '#') return std::nullopt;
  return media_server{static_cast<unsigned short>(port), std::string(path)};
}

asio::awaitable<media_reply> media_request(const media_server& server, http::verb method,
                                           const std::string& target, const request& from) {
  beast::tcp_stream stream(co_await asio::this_coro::executor);
  // One deadline set here covers connect, write and read together.
  stream.expires_after(exchange_limit);
  co_await stream.async_connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), server.port),
                                asio::use_awaitable);
  http::request<http::string_body> out{method, target, 11};
  out.set(http::field::host, "127.0.0.1:" + std::to_string(server.port));
  out.set(http::field::connection, "close");
  for (auto field : {http::field::content_type, http::field::authorization})
    if (auto value = from[field]; !value.empty()) out.set(field, value);
  // Only POST carries the page's body; other verbs send none.
  if (method == http::verb::post) out.body() = from.body();
  out.prepare_payload();
  co_await http::async_write(stream, out, asio::use_awaitable);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(reply_limit);
  co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
  auto& in = parser.get();
  beast::error_code ignored;
  // The reply is already read, so a failed shutdown changes nothing.
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return media_reply{in.result_int(), std::string(in[http::field::content_type]),
                        std::string(in[http::field::location]), std::move(in.body())};
}

std::optional<std::string> media_resource_path(const media_server& server,
                                               std::string_view location) {
  if (location.empty()) return std::nullopt;
  std::string origin = origin_of(server);
  if (location.starts_with(origin + "/")) return std::string(location.substr(origin.size()));
  if (location.starts_with("/") && !location.starts_with("//")) return std::string(location);
  if (location.find(':') != std::string_view::npos) return std::nullopt;  // another origin
  std::string_view base = server.path;
  // Resolves against the offer path's directory: path "/rtc/whip" and Location "session/1" give
  // "/rtc/session/1".
  return std::string(base.substr(0, base.rfind('/') + 1)) + std::string(location);
}

}  // namespace gscope::standin
