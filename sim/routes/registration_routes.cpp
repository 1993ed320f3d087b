/*
 * Serves the two registration calls. email-code sends a registration code to an address. register
 * reads the form, then checks the username, the address, the invite code and finally the e-mail
 * code. After that, create_registered writes the account, profile, wallet and, with an invitation,
 * the code's use and an approved expert application inside one database transaction. The reply is
 * the stored account as user_record builds it.
 */
#include "accounts/email_verification.hpp"
#include "auth/password_hash.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/account_error_reply.hpp"
#include "routes/registration_form.hpp"
#include "routes/routes.hpp"
#include "routes/user_record.hpp"
#include "store/epoch_clock.hpp"

// Registration: an e-mail code first, then the register form with that code. The page signs
// in with the new account itself afterwards.

namespace gscope::standin {

namespace {

// Built fresh for each call from the state's accounts, code store and mail sender.
email_verification verification(shared_state& state) {
  return {state.accounts, state.email_codes, state.mail};
}

asio::awaitable<reply> send_register_code(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto email = body ? trimmed_text_member(*body, "email") : std::nullopt;
  if (!email) co_return account_refusal(account_error::email_required);
  if (auto refused = verification(ctx.state).send_code(*email, code_purpose::registration, 0))
    co_return account_refusal(*refused);
  // Tells the page how long the code stays valid and how long to wait before asking again.
  co_return envelope_ok(json{{"expiresIn", ctx.state.email_codes.ttl().count()},
                             {"resendAfter", email_code_store::resend_interval.count()}});
}

// The account as the form describes it; an invitation code makes it a certified expert.
account new_account(const registration_form& form, bool invited) {
  // Id 0 here; the real id comes from accounts.create. The password is stored only as a hash, and
  // the role and certification follow from `invited`.
  return account{0,
                 form.username,
                 form.nickname,
                 form.email,
                 hash_password(form.password),
                 std::string(invited ? role_certified_expert : role_user),
                 invited ? "CERTIFIED" : "NONE",
                 0};
}

std::int64_t create_registered(shared_state& state, const registration_form& form) {
  bool invited = form.invite_code.has_value();
  account wanted = new_account(form, invited);
  // All writes up to commit belong to one transaction. The new wallet starts at a balance of 0.
  database::transaction tx(state.db);
  std::int64_t id = state.accounts.create(wanted);
  state.profiles.put({id, form.birth_date, form.residence_region, epoch_ms_now(), form.utm_source,
                      form.utm_medium, form.utm_campaign});
  state.wallets.open_with(id, 0);
  if (invited) {
    state.invite_codes.use_up(*form.invite_code, id);
    state.applications.put({id, std::string(application_expert), "APPROVED", "专家邀请码注册",
                            std::nullopt, "专家邀请码直通认证", 0});
  }
  tx.commit();
  return id;
}

asio::awaitable<reply> register_account(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return envelope_error(http::status::bad_request, 400, "请求体须为 JSON 对象");
  auto read = read_registration_form(*body);
  if (auto* refused = std::get_if<reply>(&read)) co_return std::move(*refused);
  const auto& form = std::get<registration_form>(read);

  // Username first, then address availability, then the invite code.
  if (ctx.state.accounts.find_by_username(form.username))
    co_return account_refusal(account_error::username_taken);
  auto verify = verification(ctx.state);
  if (!verify.available_to(form.email, 0)) co_return account_refusal(account_error::email_taken);
  if (form.invite_code && !ctx.state.invite_codes.is_open(*form.invite_code))
    co_return account_refusal(account_error::invite_code_invalid);
  // Last, so that a mistake elsewhere in the form does not cost a code attempt.
  if (auto refused = verify.check_code(form.email, code_purpose::registration, 0, form.email_code))
    co_return account_refusal(*refused);

  // The account is read back by the new id, so the reply shows what was stored.
  auto created = ctx.state.accounts.find(create_registered(ctx.state, form));
  co_return envelope_ok(user_record(*created, ctx.state));
}

}  // namespace

void add_registration_routes(router& routes) {
  // Both routes share a 64 KiB body limit and set no access field.
  constexpr std::size_t small = 64 * 1024;
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/email-code"),
              .body_limit = small,
              .handle = send_register_code});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/auth/register"),
              .body_limit = small,
              .handle = register_account});
}

}  // namespace gscope::standin
