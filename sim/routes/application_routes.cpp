#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/application_record.hpp"
#include "routes/routes.hpp"

// The signed-in user's two applications, to stream as a host and to be a certified expert.
// Filing one makes it PENDING, filing again after a rejection RESUBMITTED; the platform's
// reviewers move it on from there (in the stand-in, a test route does).

namespace gscope::standin {

namespace {

constexpr std::size_t reason_min = 5;
constexpr std::size_t reason_max = 500;
constexpr std::size_t material_url_max_bytes = 2048;

reply refuse(http::status status, int code, std::string_view message) {
  return envelope_error(status, code, message);
}

asio::awaitable<reply> show(request_context& ctx, std::string_view kind) {
  auto found = ctx.state.applications.find(ctx.user->account_id, kind);
  // No application yet: the record is null, which clients read as NONE.
  co_return envelope_ok(found ? application_record(*found) : json(nullptr));
}

// Why the account may not file this application now, if it may not.
std::optional<reply> filing_refusal(const account& me, std::string_view kind,
                                    const std::optional<application>& current) {
  bool expert = me.client_role == role_certified_expert;
  if (kind == application_host && !expert)
    return refuse(http::status::forbidden, 101072, "仅认证专家可申请主播认证");
  if (kind == application_expert && expert)
    return refuse(http::status::conflict, 101083, "你已是认证专家，无需申请");
  if (current && (current->status == "PENDING" || current->status == "RESUBMITTED"))
    return refuse(http::status::conflict, 101081, "申请正在审核中，请勿重复提交");
  if (current && current->status == "APPROVED")
    return refuse(http::status::conflict, 101082, "申请已通过，无需重复提交");
  return std::nullopt;
}

asio::awaitable<reply> file(request_context& ctx, std::string_view kind) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return refuse(http::status::bad_request, 400, "请求体须为 JSON 对象");
  auto reason = trimmed_text_member(*body, "reason");
  if (!reason || character_count(*reason) < reason_min)
    co_return refuse(http::status::bad_request, 400, "申请说明至少 5 个字");
  if (character_count(*reason) > reason_max)
    co_return refuse(http::status::bad_request, 400, "申请说明最多 500 个字");
  auto material_url = trimmed_text_member(*body, "materialUrl");
  if (material_url && material_url->size() > material_url_max_bytes)
    co_return refuse(http::status::bad_request, 400, "材料链接过长");

  auto me = ctx.state.accounts.find(ctx.user->account_id);
  if (!me) co_return refuse(http::status::not_found, 404, "账号不存在");
  auto current = ctx.state.applications.find(me->id, kind);
  if (auto refused = filing_refusal(*me, kind, current)) co_return std::move(*refused);

  std::string status = current && current->status == "REJECTED" ? "RESUBMITTED" : "PENDING";
  ctx.state.applications.put(
      {me->id, std::string(kind), status, *reason, material_url, std::nullopt, 0});
  co_return envelope_ok(application_record(*ctx.state.applications.find(me->id, kind)));
}

void add_kind(router& routes, std::string_view path, std::string_view kind) {
  routes.add({.method = http::verb::get,
              .pattern = api_path(path),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = [kind](request_context& ctx) { return show(ctx, kind); }});
  routes.add({.method = http::verb::post,
              .pattern = api_path(path),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = [kind](request_context& ctx) { return file(ctx, kind); }});
}

}  // namespace

void add_application_routes(router& routes) {
  add_kind(routes, "/users/me/host-apply", application_host);
  add_kind(routes, "/users/me/expert-apply", application_expert);
}

}  // namespace gscope::standin
