/*
 * Provides two signed-in routes for binding an e-mail address. send_bind_code asks
 * email_verification to mail a binding code, then reports the code's lifetime and the resend
 * interval. bind checks the address format and whether the address is free for this account. It
 * then checks the typed code for the binding purpose and this account, and only then stores the
 * address. Every refusal goes through account_refusal.
 */
#include "accounts/email_address.hpp"
#include "accounts/email_verification.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/account_error_reply.hpp"
#include "routes/routes.hpp"

// Binding an e-mail address to the signed-in account (or changing it): a code is sent to the
// new address and typed back.

namespace gscope::standin {

namespace {

// A new email_verification is built for each call over the account store, the e-mail code store
// and the mail channel.
email_verification verification(shared_state& state) {
  return {state.accounts, state.email_codes, state.mail};
}

asio::awaitable<reply> send_bind_code(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto email = body ? trimmed_text_member(*body, "email") : std::nullopt;
  // A missing address is reported as malformed. Format checks on a present address are left to
  // send_code.
  if (!email) co_return account_refusal(account_error::email_malformed);
  std::int64_t me = ctx.user->account_id;
  // The code is tied to the binding purpose and this account id, the same pair bind checks
  // against.
  if (auto refused = verification(ctx.state).send_code(*email, code_purpose::binding, me))
    co_return account_refusal(*refused);
  co_return envelope_ok(json{{"expiresIn", ctx.state.email_codes.ttl().count()},
                             {"resendAfter", email_code_store::resend_interval.count()}});
}

asio::awaitable<reply> bind(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto email = body ? trimmed_text_member(*body, "email") : std::nullopt;
  auto code = body ? trimmed_text_member(*body, "code") : std::nullopt;
  if (!email || !is_valid_email(*email)) co_return account_refusal(account_error::email_malformed);
  if (!code) co_return account_refusal(account_error::code_invalid);
  std::int64_t me = ctx.user->account_id;
  auto verify = verification(ctx.state);
  // Whether the address is free is checked before the code, so an address taken by someone else
  // answers email_taken whatever code was typed.
  if (!verify.available_to(*email, me)) co_return account_refusal(account_error::email_taken);
  if (auto refused = verify.check_code(*email, code_purpose::binding, me, *code))
    co_return account_refusal(*refused);
  // The address is written only after both checks have passed.
  ctx.state.accounts.set_email(me, *email);
  co_return envelope_ok(json{{"email", *email}});
}

}  // namespace

void add_email_routes(router& routes) {
  constexpr std::size_t small = 64 * 1024;
  routes.add({.method = http::verb::post,
              .pattern = api_path("/users/me/email/code"),
              .access = route_access::signed_in,
              .body_limit = small,
              .handle = send_bind_code});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/users/me/email"),
              .access = route_access::signed_in,
              .body_limit = small,
              .handle = bind});
}

}  // namespace gscope::standin
