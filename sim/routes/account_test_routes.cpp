/*
 * Registers four unthrottled test routes over shared_state. They read the latest mailed code, set
 * an application's review status, issue invite codes, and switch the mail channel's mode. The
 * review route finds the account by login and maps "host" or "expert" to an application kind. It
 * writes the change through apply_review, then answers with the stored record, or null when none
 * remains.
 */
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/application_record.hpp"
#include "routes/routes.hpp"

// Routes with which the tests play the platform's people: the mailbox that reads a code, the
// reviewer who moves an application on, the staff who hand out expert invitations, and a
// failing mail channel. Present only with --test-routes. Their replies are plain JSON
// without the envelope, whose "code" would clash with the codes they return.

namespace gscope::standin {

namespace {

reply bad_request(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

asio::awaitable<reply> latest_email_code(request_context& ctx) {
  // The address comes from the query string. A missing or empty address is refused before the
  // mailbox is read.
  auto email = ctx.target.param("email");
  if (!email || email->empty()) co_return bad_request("缺少 email");
  auto code = ctx.state.mail.latest_code(*email);
  if (!code) co_return envelope_error(http::status::not_found, 404, "该邮箱没有收到验证码");
  co_return json_reply(http::status::ok, json{{"email", *email}, {"code", *code}});
}

// Only the exact lowercase names match. Any other name, including an empty one, gives nullopt and
// a 400 from the caller.
std::optional<std::string_view> application_kind(std::string_view name) {
  if (name == "host") return application_host;
  if (name == "expert") return application_expert;
  return std::nullopt;
}

// NONE is accepted as a status even though it is never stored: apply_review deletes the
// application instead.
bool is_review_status(std::string_view s) {
  return s == "NONE" || s == "PENDING" || s == "RESUBMITTED" || s == "REJECTED" || s == "APPROVED";
}

// An approved expert application is what makes a user a certified expert.
void apply_review(shared_state& state, const account& who, std::string_view kind,
                  const std::string& status, const std::optional<std::string>& comment) {
  if (status == "NONE") {
    state.applications.remove(who.id, kind);
    return;
  }
  // The stored reason and material URL are carried over from any existing application.
  // reviewComment is always replaced, and becomes nullopt when the body omits it.
  auto current = state.applications.find(who.id, kind);
  state.applications.put({who.id, std::string(kind), status,
                          current ? current->reason : std::nullopt,
                          current ? current->material_url : std::nullopt, comment, 0});
  // Only an approved expert application changes the role, and only for a user not already
  // certified. A cert_level of NONE becomes CERTIFIED, while any other level, such as EXPERT, is
  // kept. A later rejection does not demote.
  if (kind == application_expert && status == "APPROVED" &&
      who.client_role != role_certified_expert)
    state.accounts.set_role(who.id, role_certified_expert,
                            who.cert_level == "NONE" ? "CERTIFIED" : who.cert_level);
}

asio::awaitable<reply> review_application(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return bad_request("请求体须为 JSON 对象");
  auto name = text_member(*body, "account");
  // A missing account name gets the same 404 as an unknown one.
  auto who = name ? ctx.state.accounts.find_by_login(*name) : std::nullopt;
  if (!who) co_return envelope_error(http::status::not_found, 404, "账号不存在");
  auto kind = application_kind(text_member(*body, "kind").value_or(""));
  if (!kind) co_return bad_request("kind 须为 host 或 expert");
  auto status = text_member(*body, "status");
  if (!status || !is_review_status(*status))
    co_return bad_request("status 须为 NONE、PENDING、RESUBMITTED、REJECTED 或 APPROVED");
  auto comment = text_member(*body, "reviewComment");

  apply_review(ctx.state, *who, *kind, *status, comment);
  // The application is read back after the write, so the reply shows what was stored.
  auto now = ctx.state.applications.find(who->id, *kind);
  co_return json_reply(http::status::ok, now ? application_record(*now) : json(nullptr));
}

asio::awaitable<reply> new_invite_code(request_context& ctx) {
  // Every call issues a new code.
  co_return json_reply(http::status::ok, json{{"code", ctx.state.invite_codes.issue()}});
}

asio::awaitable<reply> set_mail_channel(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  // A missing body or mode leaves nullopt. It equals none of the three names and falls through to
  // the 400.
  auto mode = body ? text_member(*body, "mode") : std::nullopt;
  if (mode == "working")
    ctx.state.mail.set_mode(mail_channel::mode::working);
  else if (mode == "down")
    ctx.state.mail.set_mode(mail_channel::mode::down);
  else if (mode == "failing")
    ctx.state.mail.set_mode(mail_channel::mode::failing);
  else
    co_return bad_request("mode 须为 working、down 或 failing");
  // Only the three matched branches reach this line, so mode holds a value here.
  co_return json_reply(http::status::ok, json{{"mode", *mode}});
}

}  // namespace

void add_account_test_routes(router& routes) {
  routes.add({.method = http::verb::get,
              .pattern = api_path("/__test/email-codes"),
              .throttled = false,
              .handle = latest_email_code});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/applications"),
              .throttled = false,
              .handle = review_application});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/invite-codes"),
              .throttled = false,
              .handle = new_invite_code});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/mail-channel"),
              .throttled = false,
              .handle = set_mail_channel});
}

}  // namespace gscope::standin
