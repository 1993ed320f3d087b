/*
 * Matches request paths against route patterns and runs the first route whose pattern and method
 * both fit, in the order add() stored them. Path parameters are captured only for the chosen
 * route, and guarded applies the budget and the session check before the handler runs. The
 * body-limit queries use the same matcher without capturing anything.
 */
#include "net/router.hpp"

#include <iostream>

#include "auth/request_guards.hpp"

namespace gscope::standin {

namespace {

// Empty segments are kept: "/a/b" gives "", "a", "b", and "/a/" gives "", "a", "". A trailing
// slash therefore changes the segment count and so the match.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return out;
}

bool match(std::string_view pattern, std::string_view path,
           std::map<std::string, std::string>* params) {
  auto want = segments(pattern);
  auto got = segments(path);
  bool rest = !want.empty() && want.back().starts_with("{*") && want.back().ends_with("}");
  if (rest) {
    // "{*name}" as the last segment takes one or more remaining segments.
    if (got.size() < want.size()) return false;
    std::size_t first = want.size() - 1;
    std::string_view name = want.back().substr(2, want.back().size() - 3);
    // The tail is cut from the original path at the first remaining segment, so inner slashes
    // survive: "/f/{*p}" on "/f/x/y" captures "x/y".
    std::string_view tail = path.substr(got[first].data() - path.data());
    if (params) (*params)[std::string(name)] = tail;
    want.pop_back();
    got.resize(first);
  }
  if (want.size() != got.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    bool capture = want[i].size() > 2 && want[i].front() == '{' && want[i].back() == '}';
    // An empty segment never fills a capture and must then equal the pattern text, which "{id}"
    // never does, so "/u/" fails "/u/{id}".
    if (capture && !got[i].empty()) {
      if (params) (*params)[std::string(want[i].substr(1, want[i].size() - 2))] = got[i];
    } else if (want[i] != got[i]) {
      return false;
    }
  }
  return true;
}

asio::awaitable<reply> guarded(const route& r, request_context& ctx) {
  if (r.throttled)
    if (auto refused = check_budget(ctx)) co_return std::move(*refused);
  // For guest_or_signed_in, the session is checked only when bearer_token finds a token in the
  // request; open routes skip the check.
  bool check = r.access == route_access::signed_in ||
               (r.access == route_access::guest_or_signed_in && bearer_token(ctx.req));
  if (check)
    if (auto refused = check_session(ctx)) co_return std::move(*refused);
  co_return co_await r.handle(ctx);
}

}  // namespace

void router::add(route r) { routes_.push_back(std::move(r)); }

std::size_t router::body_limit_for(std::string_view path) const {
  std::optional<std::size_t> limit;
  // Among the matching routes the largest limit wins, whatever their methods. With no match, the
  // default route limit applies.
  for (const auto& r : routes_)
    if (match(r.pattern, path, nullptr)) limit = std::max(limit.value_or(0), r.body_limit);
  return limit.value_or(route{}.body_limit);
}

std::size_t router::largest_body_limit() const {
  std::size_t limit = route{}.body_limit;
  for (const auto& r : routes_) limit = std::max(limit, r.body_limit);
  return limit;
}

asio::awaitable<reply> router::dispatch(request_context& ctx) const {
  bool path_known = false;
  for (const auto& r : routes_) {
    if (!match(r.pattern, ctx.target.path, nullptr)) continue;
    path_known = true;
    if (r.method && *r.method != ctx.req.method()) continue;
    // Parameters are captured only once the method fits, so a route skipped for its method leaves
    // none in ctx.
    match(r.pattern, ctx.target.path, &ctx.path_params);
    try {
      co_return co_await guarded(r, ctx);
    } catch (const std::exception& e) {
      std::cerr << "goalscope-standin: " << ctx.req.method_string() << " " << ctx.target.path
                << " failed: " << e.what() << std::endl;
    }
    // This is reached only when the handler threw: the exception is logged and the caller gets a
    // 500.
    co_return envelope_error(http::status::internal_server_error, 500, "服务器内部错误");
  }
  if (path_known) co_return envelope_error(http::status::method_not_allowed, 405, "请求方法不支持");
  co_return envelope_error(http::status::not_found, 404, "接口不存在");
}

}  // namespace gscope::standin
