#include "auth/password_hash.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/account_error_reply.hpp"
#include "routes/registration_form.hpp"
#include "routes/routes.hpp"

// The cross-side account code. The platform runs one deployment per region and a person may
// hold an account on each; a certified expert signed in on one side takes a code from it and
// sets the other side's password with it. The stand-in plays both sides with one account
// table, so activating sets the password of the account that took the code.

namespace gscope::standin {

namespace {

// Who may take a code: certified experts, also those whose platform certification is known
// before the role is.
bool may_take_code(const account& a) {
  return a.client_role == role_certified_expert || a.cert_level == "CERTIFIED" ||
         a.cert_level == "EXPERT";
}

asio::awaitable<reply> take_code(request_context& ctx) {
  auto me = ctx.state.accounts.find(ctx.user->account_id);
  if (!me) co_return envelope_error(http::status::not_found, 404, "账号不存在");
  if (!may_take_code(*me)) co_return account_refusal(account_error::not_certified_expert);
  auto& codes = ctx.state.activation_codes;
  co_return envelope_ok(json{{"code", codes.issue(me->id)}, {"expiresIn", codes.ttl().count()}});
}

asio::awaitable<reply> activate(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto username = body ? trimmed_text_member(*body, "username") : std::nullopt;
  auto code = body ? trimmed_text_member(*body, "code") : std::nullopt;
  auto password = body ? text_member(*body, "newPassword") : std::nullopt;
  if (!username) co_return envelope_error(http::status::bad_request, 400, "请填写本侧账号");
  if (!code) co_return account_refusal(account_error::activation_code_invalid);
  if (!password || !is_acceptable_password(*password))
    co_return envelope_error(http::status::bad_request, 400, "密码需为 6–64 位");

  auto owner_id = ctx.state.activation_codes.owner(*code);
  auto owner = owner_id ? ctx.state.accounts.find(*owner_id) : std::nullopt;
  // A code for another user name gets the same answer as a wrong code: the reply must not
  // tell whether a guessed code exists.
  if (!owner || owner->username != *username)
    co_return account_refusal(account_error::activation_code_invalid);
  std::string hash = hash_password(*password);
  database::transaction tx(ctx.state.db);
  ctx.state.activation_codes.use_up(*code);
  ctx.state.accounts.set_password_hash(owner->id, hash);
  tx.commit();
  co_return envelope_ok(json{{"username", owner->username}});
}

}  // namespace

void add_cross_side_routes(router& routes) {
  constexpr std::size_t small = 64 * 1024;
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/analyst/activation-code"),
              .access = route_access::signed_in,
              .body_limit = small,
              .handle = take_code});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/analyst/activate"),
              .body_limit = small,
              .handle = activate});
}

}  // namespace gscope::standin
