#pragma once
#include <optional>
#include <string_view>

#include "net/reply.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

// The token of an "Authorization: Bearer <token>" header; nothing when absent or empty.
std::optional<std::string_view> bearer_token(const request& req);

// Counts the request against its caller's budget (the bearer token, else the peer address);
// a spent budget gives 429 with Retry-After in the header and retryAfter in the body. A
// refusal that tests arranged for the path comes first.
std::optional<reply> check_budget(request_context& ctx);

// Requires a valid access token and records the caller in ctx.user. Refusals, all HTTP 401:
// code 401 for a missing or unknown token, 100002 for an expired one, 101010 for a revoked one.
std::optional<reply> check_session(request_context& ctx);

}  // namespace gscope::standin
