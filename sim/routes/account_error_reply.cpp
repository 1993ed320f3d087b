/*
 * Maps each account_error to an HTTP status, a platform code and a Chinese message, and wraps them
 * in the error envelope. The listed codes run from 101061 to 101072. The statuses are 400, 403,
 * 409, 502 and 503.
 */
#include "routes/account_error_reply.hpp"

namespace gscope::standin {

namespace {

struct refusal_text {
  http::status status;
  int code;
  std::string_view message;
};

// The switch returns for every listed enumerator. The line after it covers any other value,
// answering 400 with code 400.
refusal_text describe(account_error error) {
  using s = http::status;
  switch (error) {
    case account_error::email_required:
      return {s::bad_request, 101062, "注册必须绑定邮箱，请填写邮箱"};
    case account_error::code_sent_too_often:
      return {s::bad_request, 101063, "验证码发送过频，请 60s 后再试"};
    case account_error::code_invalid:
      return {s::bad_request, 101064, "验证码无效或已过期，请重填/重发"};
    case account_error::code_attempts_exceeded:
      return {s::bad_request, 101065, "验证码错误次数过多，请重新发码"};
    case account_error::mail_unavailable:
      // A mail channel that is down answers 503, while a send that failed answers 502, so clients
      // can tell the two apart.
      return {s::service_unavailable, 101066, "邮件通道不可用，请稍后再试"};
    case account_error::mail_failed:
      return {s::bad_gateway, 101067, "验证码邮件发送失败，请稍后再试"};
    case account_error::email_taken:
      return {s::conflict, 101068, "邮箱已被他人绑定，请换邮箱"};
    case account_error::email_malformed:
      return {s::bad_request, 101069, "邮箱格式不正确"};
    case account_error::username_taken:
      return {s::conflict, 101061, "用户名已被注册，请换一个"};
    case account_error::invite_code_invalid:
      return {s::bad_request, 101070, "专家邀请码无效或已被使用"};
    case account_error::activation_code_invalid:
      return {s::bad_request, 101071, "激活码无效或已过期"};
    case account_error::not_certified_expert:
      return {s::forbidden, 101072, "仅认证专家可使用此功能"};
  }
  return {s::bad_request, 400, "请求无效"};
}

}  // namespace

// account_refusal keeps no state, so any route can call it with any account_error.
reply account_refusal(account_error error) {
  auto text = describe(error);
  return envelope_error(text.status, text.code, text.message);
}

}  // namespace gscope::standin
