/*
 * Handles sign-in, token refresh and sign-out over the shared token service and account store.
 * login checks the password hash and issues a token pair. refresh rotates a refresh token and
 * gives each failure state its own 401 code. logout revokes whole token families. Successful login
 * and refresh both answer through session_data, so the client role travels with the tokens.
 */
#include "auth/password_hash.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

namespace gscope::standin {

namespace {

// The data of a successful sign-in or refresh.
json session_data(const token_pair& tokens, const account& a) {
  // The two expiry values are the counts of the token_pair's durations, in whatever unit those
  // durations use.
  return json{{"accessToken", tokens.access_token},
              {"refreshToken", tokens.refresh_token},
              {"tokenType", "Bearer"},
              {"expiresIn", tokens.expires_in.count()},
              {"refreshExpiresIn", tokens.refresh_expires_in.count()},
              {"clientRole", a.client_role}};
}

asio::awaitable<reply> login(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto name = body ? text_member(*body, "account") : std::nullopt;
  auto password = body ? text_member(*body, "password") : std::nullopt;
  // An empty account or password is treated the same as a missing one.
  if (!name || !password || name->empty() || password->empty())
    co_return envelope_error(http::status::bad_request, 400, "请输入账号和密码");
  auto found = ctx.state.accounts.find_by_login(*name);
  // An unknown account and a wrong password get the same code, 101001, and the same message, so
  // the reply does not say which failed.
  if (!found || !verify_password(found->password_hash, *password))
    co_return envelope_error(http::status::bad_request, 101001, "账号或密码错误");
  co_return envelope_ok(session_data(ctx.state.tokens.issue(found->id), *found));
}

asio::awaitable<reply> refresh(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto token = body ? text_member(*body, "refreshToken") : std::nullopt;
  if (!token || token->empty())
    co_return envelope_error(http::status::bad_request, 400, "缺少 refreshToken");
  // rotate reports a state, plus the new tokens and owning account id, which are used only when
  // the state is valid.
  token_rotation rotated = ctx.state.tokens.rotate(*token);
  // Only valid breaks out of the switch. Every other state returns its own 401 code.
  switch (rotated.state) {
    case token_state::valid:
      break;
    case token_state::expired:
      co_return envelope_error(http::status::unauthorized, 100002, "登录已过期，请重新登录");
    case token_state::revoked:
      co_return envelope_error(http::status::unauthorized, 101010, "登录状态已失效，请重新登录");
    case token_state::unknown:
      co_return envelope_error(http::status::unauthorized, 401, "登录凭证无效，请重新登录");
  }
  // A valid token whose account no longer exists still gets 401.
  auto owner = ctx.state.accounts.find(rotated.account_id);
  if (!owner) co_return envelope_error(http::status::unauthorized, 401, "账号不存在");
  co_return envelope_ok(session_data(rotated.tokens, *owner));
}

// Ends the sign-in of the access token, and that of the refresh token in the body when it
// belongs to the same account (a client may hold tokens of an older sign-in).
asio::awaitable<reply> logout(request_context& ctx) {
  // The access token's family is revoked before the body is read, so logout succeeds even with no
  // body or an unparsable one.
  ctx.state.tokens.revoke_family(ctx.user->token_family);
  auto body = json_object_body(ctx.req);
  if (auto refresh_token = body ? text_member(*body, "refreshToken") : std::nullopt) {
    token_check other = ctx.state.tokens.check_refresh(*refresh_token);
    // An unknown token, or a token of another account, is left alone, and the reply is still a
    // success.
    if (other.state != token_state::unknown && other.account_id == ctx.user->account_id)
      ctx.state.tokens.revoke_family(other.family);
  }
  co_return envelope_ok(nullptr);
}

}  // namespace

// Login and refresh are open. Logout needs a signed-in user, because it reads ctx.user.
void add_auth_routes(router& routes) {
  constexpr std::size_t small = 64 * 1024;
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/login"),
              .body_limit = small,
              .handle = login});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/refresh"),
              .body_limit = small,
              .handle = refresh});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/logout"),
              .access = route_access::signed_in,
              .body_limit = small,
              .handle = logout});
}

}  // namespace gscope::standin
