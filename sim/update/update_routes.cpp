/*
 * Serves update files from one folder and lets test routes script how they are sent. serve_file
 * answers GET {root}/{name}. A policy.json request first waits on a shared gate, and names must be
 * plain. JSON files go out whole with no-cache. Packages follow the process-wide serving mode:
 * they may be altered in one byte, then sent as a normal reply or written by send_paced straight
 * onto the connection. set_serving replaces the mode and hold_policy holds or releases the gate;
 * like the redirect routes, both exist only with test routes on.
 */
#include "update/update_routes.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "net/json_body.hpp"
#include "net/reply_gate.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

namespace gscope::standin {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view update_root = "/update/assistant-cn";
// 512 << 20 is 512 MiB. A larger file is answered as not found rather than read into memory.
constexpr std::uintmax_t max_served_file = 512u << 20;

// How packages go out; the test controls change it. The server runs on one thread.
struct serving_mode {
  bool send_length = true;
  long long bytes_per_second = 0;  // 0: all at once
  bool alter = false;
};

// A function-local static, so every handler shares one mode, which only set_serving changes.
serving_mode& mode() {
  static serving_mode current;
  return current;
}

// policy.json replies held back by the test control (the page's start-up check waits on it).
reply_gate& policy_gate() {
  static reply_gate gate;
  return gate;
}

// A plain file name inside the folder: no separators, no parent, nothing hidden.
bool plain_name(std::string_view name) {
  // A leading dot rules out ".", ".." and hidden files. Since neither '/' nor '\\' is in the
  // allowed set, the name cannot point outside the folder.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file makes is_regular_file false before file_size runs. If file_size fails it
  // returns the largest uintmax_t, which also exceeds the limit.
  if (!std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) > max_served_file) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

reply not_found() { return json_reply(http::status::not_found, json{{"error", "not found"}}); }

// The head and then the body in slices at the scripted pace; without a length the end of the
// body is the end of the connection.
asio::awaitable<void> send_paced(beast::tcp_stream& stream, std::shared_ptr<const std::string> body,
                                 serving_mode how) {
  std::ostringstream head;
  // Connection: close is always sent because a client given no Content-Length can only find the
  // body's end when the connection closes.
  head << "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  if (how.send_length) head << "Content-Length: " << body->size() << "\r\n";
  head << "\r\n";
  beast::error_code ec;
  auto token = asio::redirect_error(asio::use_awaitable, ec);
  std::string head_text = head.str();
  // Each write gets its own 60 s deadline, so a slow pace never runs out the stream's time as a
  // whole.
  stream.expires_after(60s);
  co_await asio::async_write(stream, asio::buffer(head_text), token);
  // Ten slices a second when paced.
  std::size_t slice =
      how.bytes_per_second > 0 ? std::max<std::size_t>(1, how.bytes_per_second / 10) : body->size();
  asio::steady_timer timer(co_await asio::this_coro::executor);
  // Slices are bytes_per_second / 10 bytes (at least 1) sent every 100 ms. For example, 25000 B/s
  // gives 2500-byte slices, while 5 B/s rounds down to 0 and is raised to 1. Unpaced, the one
  // slice is the whole body. An error from any write or wait stops the loop through ec.
  for (std::size_t at = 0; !ec && at < body->size(); at += slice) {
    // The first slice does not wait, so it follows the head at once.
    if (at > 0 && how.bytes_per_second > 0) {
      timer.expires_after(100ms);
      co_await timer.async_wait(token);
    }
    stream.expires_after(60s);
    co_await asio::async_write(
        stream, asio::buffer(body->data() + at, std::min(slice, body->size() - at)), token);
  }
  // Closing the sending side marks the end of the body for clients that got no length. A shutdown
  // error is ignored.
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

route_handler serve_file(std::string folder) {
  return [folder = std::move(folder)](request_context& ctx) -> asio::awaitable<reply> {
    std::string name = ctx.path_params["name"];
    // With no update folder, the manifest is answered from a built-in object instead of a file.
    if (name == "manifest.json" && folder.empty()) {
      co_return json_reply(
          http::status::ok,
          json{{"version", "0.6.0"}, {"notes", nullptr}, {"platforms", json::object()}});
    }
    // The wait comes before the folder and name checks, so a held policy.json request stays held
    // even when it will end as not found.
    if (name == "policy.json") co_await policy_gate().wait();
    if (folder.empty() || !plain_name(name)) co_return not_found();
    auto contents = read_file(std::filesystem::path(folder) / name);
    if (!contents) co_return not_found();
    // JSON files are never paced or altered.
    if (name.ends_with(".json")) {
      reply res = bytes_reply(http::status::ok, "application/json", std::move(*contents));
      res.set(http::field::cache_control, "no-cache");
      co_return res;
    }
    // The mode is copied at request time, so a later set_serving does not change a transfer
    // already under way.
    serving_mode how = mode();
    // Flips the lowest bit of the middle byte; for example, byte 5 of an 11-byte package.
    if (how.alter && !contents->empty()) (*contents)[contents->size() / 2] ^= 0x01;
    // With a length and no pacing, the ordinary reply path sends the package.
    if (how.send_length && how.bytes_per_second == 0) {
      co_return bytes_reply(http::status::ok, "application/octet-stream", std::move(*contents));
    }
    // The empty body is only a placeholder. write_self is given the stream and returns
    // send_paced's coroutine, and the shared_ptr it captures keeps the body alive for the whole
    // send.
    reply res = bytes_reply(http::status::ok, "application/octet-stream", "");
    auto body = std::make_shared<const std::string>(std::move(*contents));
    res.write_self = [body, how](beast::tcp_stream& stream) {
      return send_paced(stream, body, how);
    };
    co_return res;
  };
}

// {length?: bool (default true), bytesPerSecond?: 0–100000000 (0: at once), alter?: bool}
asio::awaitable<reply> set_serving(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return test_bad_request("请求体须为 JSON 对象");
  auto pace = whole_member(*body, "bytesPerSecond", 0, 0, 100'000'000);
  if (!pace) co_return test_bad_request("bytesPerSecond 须为 0–100000000 的整数");
  // next starts from serving_mode's defaults, so a field left out goes back to its default rather
  // than keeping the previous setting.
  serving_mode next;
  next.bytes_per_second = *pace;
  if (auto length = body->find("length"); length != body->end()) {
    if (!length->is_boolean()) co_return test_bad_request("length 须为布尔值");
    next.send_length = length->get<bool>();
  }
  if (auto alter = body->find("alter"); alter != body->end()) {
    if (!alter->is_boolean()) co_return test_bad_request("alter 须为布尔值");
    next.alter = alter->get<bool>();
  }
  // The mode is replaced only after every field has passed its check, so a rejected request leaves
  // the old mode in force.
  mode() = next;
  co_return envelope_ok(json{{"length", next.send_length},
                             {"bytesPerSecond", next.bytes_per_second},
                             {"alter", next.alter}});
}

// {hold: bool}: true holds every policy.json reply until a false lets them go.
asio::awaitable<reply> hold_policy(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  // When there is no object body, a default iterator fills the slot. The !body test runs first, so
  // that iterator is never compared.
  auto hold = body ? body->find("hold") : json::iterator{};
  if (!body || hold == body->end() || !hold->is_boolean())
    co_return test_bad_request("hold 须为布尔值");
  if (hold->get<bool>())
    policy_gate().hold();
  else
    policy_gate().release();
  // The reply reports the gate's state after the change and how many requests are waiting on it.
  co_return envelope_ok(
      json{{"hold", policy_gate().holding()}, {"waiting", policy_gate().waiting()}});
}

// A server that moved its files: moved/{name} answers 302 to the file itself; loop/{name}
// answers 302 to itself, for ever.
reply moved_to(std::string location) {
  reply res = bytes_reply(http::status::found, "text/plain; charset=utf-8", "moved");
  res.set(http::field::location, location);
  return res;
}

asio::awaitable<reply> moved(request_context& ctx) {
  co_return moved_to(std::string(update_root) + "/" + ctx.path_params["name"]);
}

asio::awaitable<reply> redirect_loop(request_context& ctx) {
  // Every answer points at the same loop address, so a client that follows redirects never reaches
  // a file.
  co_return moved_to(std::string(update_root) + "/loop/" + ctx.path_params["name"]);
}

}  // namespace

void add_update_routes(router& routes, const standin_options& options) {
  // The file route is always registered, unthrottled and with no request body allowed. The routes
  // below exist only with --test-routes.
  routes.add({.method = http::verb::get,
              .pattern = std::string(update_root) + "/{name}",
              .throttled = false,
              .body_limit = 0,
              .handle = serve_file(options.update_dir)});
  if (!options.test_routes) return;
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/update/serving"),
              .throttled = false,
              .handle = loopback_only(set_serving)});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/update/hold-policy"),
              .throttled = false,
              .handle = loopback_only(hold_policy)});
  routes.add({.method = http::verb::get,
              .pattern = std::string(update_root) + "/moved/{name}",
              .throttled = false,
              .body_limit = 0,
              .handle = moved});
  routes.add({.method = http::verb::get,
              .pattern = std::string(update_root) + "/loop/{name}",
              .throttled = false,
              .body_limit = 0,
              .handle = redirect_loop});
}

}  // namespace gscope::standin
