/*
 * Two guards run before handlers and return either a reply to send instead of the handler or
 * nothing to go on. check_budget tries the test-armed throttle for the path first, then the rate
 * limiter keyed by bearer token or peer address; check_session resolves the bearer token through
 * the token store and, only when it is valid, records the caller in ctx.user.
 */
#include "auth/request_guards.hpp"

#include <boost/algorithm/string/predicate.hpp>

#include "net/shared_state.hpp"

namespace gscope::standin {

std::optional<std::string_view> bearer_token(const request& req) {
  auto header = req.find(http::field::authorization);
  if (header == req.end()) return std::nullopt;
  std::string_view value(header->value().data(), header->value().size());
  // Matched without regard to case; a header that is no longer than "bearer " has no token and is
  // refused.
  constexpr std::string_view scheme = "bearer ";
  if (value.size() <= scheme.size() || !boost::algorithm::istarts_with(value, scheme))
    return std::nullopt;
  value.remove_prefix(scheme.size());
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  return value;
}

namespace {

// The wait goes into the header and into the body, as clients read either; a refusal without
// a wait names none anywhere.
reply too_many_requests(std::optional<std::chrono::seconds> wait) {
  json body{{"code", 429}, {"message", "请求过于频繁，请稍后再试"}, {"data", nullptr}};
  if (wait) {
    body["data"] = {{"retryAfter", wait->count()}};
    body["retryAfter"] = wait->count();
  }
  reply r = json_reply(http::status::too_many_requests, body);
  if (wait) r.set(http::field::retry_after, std::to_string(wait->count()));
  return r;
}

}  // namespace

std::optional<reply> check_budget(request_context& ctx) {
  // A forced refusal returns before the limiter, so it spends nothing of the caller's budget.
  if (auto forced = ctx.state.throttles.take(ctx.target.path)) return too_many_requests(*forced);
  auto token = bearer_token(ctx.req);
  // The prefixes keep token keys and peer addresses apart; the token is not checked here, so any
  // bearer text gets a budget of its own.
  std::string key = token ? "token:" + std::string(*token) : "peer:" + ctx.peer_address;
  auto wait = ctx.state.limiter.take(key, rate_limiter::clock::now());
  if (!wait) return std::nullopt;
  return too_many_requests(*wait);
}

std::optional<reply> check_session(request_context& ctx) {
  auto token = bearer_token(ctx.req);
  if (!token) return envelope_error(http::status::unauthorized, 401, "未登录，请先登录");
  token_check found = ctx.state.tokens.check_access(*token);
  switch (found.state) {
    case token_state::valid:
      // Only a valid token fills ctx.user; the handlers behind a session check rely on it.
      ctx.user = caller{found.account_id, found.family};
      return std::nullopt;
    case token_state::expired:
      return envelope_error(http::status::unauthorized, 100002, "登录已过期，请重新登录");
    case token_state::revoked:
      return envelope_error(http::status::unauthorized, 101010, "登录状态已失效，请重新登录");
    // An unknown token falls through to the generic 401 below.
    case token_state::unknown:
      break;
  }
  return envelope_error(http::status::unauthorized, 401, "登录凭证无效，请重新登录");
}

}  // namespace gscope::standin
