/*
 * Registers GET /users/me for signed-in callers. Its handler looks up the caller's account and
 * returns its user record in an ok envelope.
 */
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "routes/user_record.hpp"

namespace gscope::standin {

namespace {

asio::awaitable<reply> me(request_context& ctx) {
  auto found = ctx.state.accounts.find(ctx.user->account_id);
  // If the session's account no longer exists, the caller gets a 404 envelope instead of a record.
  if (!found) co_return envelope_error(http::status::not_found, 404, "账号不存在");
  co_return envelope_ok(user_record(*found, ctx.state));
}

}  // namespace

void add_user_routes(router& routes) {
  routes.add({.method = http::verb::get,
              .pattern = api_path("/users/me"),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = me});
}

}  // namespace gscope::standin
