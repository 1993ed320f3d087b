#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/reply.hpp"
#include "net/request_context.hpp"
#include "net/router.hpp"
#include "routes/routes.hpp"

namespace gscope::standin {

// The test controls change what every client sees, so they answer only callers on this
// machine, whatever address the server may one day listen on.
inline bool loopback_peer(std::string_view address) {
  return address.starts_with("127.") || address == "::1" || address.starts_with("::ffff:127.");
}

inline route_handler loopback_only(route_handler handle) {
  return [handle = std::move(handle)](request_context& ctx) -> asio::awaitable<reply> {
    if (!loopback_peer(ctx.peer_address))
      co_return envelope_error(http::status::forbidden, 403, "测试接口只对本机开放");
    co_return co_await handle(ctx);
  };
}

// A test control under the platform prefix: loopback only, and kept out of the request budget
// so the controls never eat into what the client under test may spend.
inline void add_test_route(router& routes, http::verb method, std::string_view path,
                           route_handler handle) {
  routes.add({.method = method,
              .pattern = api_path(path),
              .throttled = false,
              .handle = loopback_only(std::move(handle))});
}

inline reply test_bad_request(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

// A whole number member within [low, high]; `fallback` when absent; nothing when present but
// not such a number.
inline std::optional<long long> whole_member(const json& body, std::string_view key,
                                             long long fallback, long long low, long long high) {
  auto found = body.find(key);
  if (found == body.end()) return fallback;
  if (!found->is_number_integer()) return std::nullopt;
  auto value = found->get<long long>();
  if (value < low || value > high) return std::nullopt;
  return value;
}

// A finite number member within [low, high], with the same rules.
inline std::optional<double> number_member(const json& body, std::string_view key, double fallback,
                                           double low, double high) {
  auto found = body.find(key);
  if (found == body.end()) return fallback;
  if (!found->is_number()) return std::nullopt;
  auto value = found->get<double>();
  if (!std::isfinite(value) || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace gscope::standin
