#include <charconv>
#include <chrono>

#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

// Routes for the tests of the host's platform proxy: they show exactly what the proxy sent and
// make the replies (status, Retry-After, HTML bodies, slow answers) that the proxy must cope with.
// Present only with --test-routes.

namespace gscope::standin {

namespace {

constexpr unsigned max_delay_ms = 120'000;

std::optional<unsigned> unsigned_param(const request_context& ctx, std::string_view name,
                                       unsigned fallback) {
  auto text = ctx.target.param(name);
  if (!text) return fallback;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

json received(const request_context& ctx) {
  json headers = json::array();
  for (const auto& field : ctx.req)
    headers.push_back({std::string(field.name_string()), std::string(field.value())});
  return json{{"method", std::string(ctx.req.method_string())},
              {"target", std::string(ctx.req.target())},
              {"headers", std::move(headers)},
              {"body", ctx.req.body()}};
}

reply bad_param(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

asio::awaitable<reply> echo(request_context& ctx) {
  auto status = unsigned_param(ctx, "status", 200);
  if (!status || *status < 200 || *status > 999) co_return bad_param("status 须为 200–999");
  auto delay = unsigned_param(ctx, "delayMs", 0);
  if (!delay || *delay > max_delay_ms) co_return bad_param("delayMs 须为 0–120000");
  auto retry_after = ctx.target.param("retryAfter");
  // Any byte may be sent back except those that would end the header line.
  if (retry_after && retry_after->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    co_return bad_param("retryAfter 不能包含换行");

  if (*delay > 0) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    timer.expires_after(std::chrono::milliseconds(*delay));
    co_await timer.async_wait(asio::use_awaitable);
  }
  reply r = ctx.target.param("html") == "1"
                ? bytes_reply(http::status::ok, "text/html; charset=utf-8",
                              "<html><body>server error</body></html>")
                : json_reply(http::status::ok, received(ctx));
  r.result(*status);
  if (retry_after) r.verbatim_fields.emplace_back("Retry-After", *retry_after);
  co_return r;
}

asio::awaitable<reply> set_rate_limit(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto limit = body ? body->find("limit") : json::iterator{};
  if (!body || limit == body->end() || !limit->is_number_unsigned())
    co_return bad_param("limit 须为非负整数");
  ctx.state.limiter.set_limit(limit->get<unsigned>());
  co_return envelope_ok(json{{"limit", ctx.state.limiter.limit()}});
}

// The next `count` requests of `path` (as the client names it below the API base, or in
// full) answer 429; with `retryAfter` (seconds) the refusals name that wait, without it none.
asio::awaitable<reply> force_throttle(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto path = body ? text_member(*body, "path") : std::nullopt;
  if (!path || !path->starts_with('/')) co_return bad_param("path 须以 / 开头");
  auto count = body->find("count");
  if (count == body->end() || !count->is_number_unsigned() || count->get<unsigned>() > 10'000)
    co_return bad_param("count 须为 0–10000");
  forced_throttle::hint wait;
  if (auto retry = body->find("retryAfter"); retry != body->end() && !retry->is_null()) {
    if (!retry->is_number_unsigned() || retry->get<unsigned>() > 3600)
      co_return bad_param("retryAfter 须为 0–3600");
    wait = std::chrono::seconds(retry->get<unsigned>());
  }
  std::string bare = path->substr(0, path->find('?'));
  std::string full = bare.starts_with(api_prefix) ? bare : api_path(bare);
  ctx.state.throttles.arm(full, count->get<unsigned>(), wait);
  co_return envelope_ok(json{{"path", full}, {"count", count->get<unsigned>()}});
}

}  // namespace

void add_test_routes(router& routes) {
  // The echo also answers below its own path, so that a proxy whose base points at it can
  // append any path (as the avatar upload does).
  for (const char* path : {"/__test/echo", "/__test/echo/{*rest}"})
    routes.add(
        {.method = std::nullopt, .pattern = api_path(path), .throttled = false, .handle = echo});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/rate-limit"),
              .throttled = false,
              .handle = set_rate_limit});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/throttle"),
              .throttled = false,
              .handle = force_throttle});
}

}  // namespace gscope::standin
