/*
 * Turns a register request body into a registration_form, checking the fields in a fixed order.
 * The result holds either the filled form or the reply for the first field that fails, so later
 * fields are not looked at. is_acceptable_password is also exported for other forms.
 */
#include "routes/registration_form.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "accounts/email_address.hpp"
#include "net/json_body.hpp"
#include "routes/account_error_reply.hpp"

namespace gscope::standin {

namespace {

// nickname_max is counted in characters by character_count, while utm_max_bytes counts bytes.
constexpr std::size_t nickname_max = 30;
constexpr std::size_t utm_max_bytes = 200;

reply bad_field(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

// Letters, digits and "_": a user name must never look like an e-mail address, since sign-in
// accepts either.
bool is_acceptable_username(std::string_view name) {
  // Only 3–32 ASCII letters, digits or "_" are allowed, so "@" and "." can never appear.
  return name.size() >= 3 && name.size() <= 32 &&
         std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A calendar date written YYYY-MM-DD, from 1900 up to today.
bool is_acceptable_birth_date(const std::string& text) {
  // The shape is checked first, so stoi sees only digits. "2000-02-30" passes the shape but fails
  // date.ok().
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  using namespace std::chrono;
  year_month_day date{year(std::stoi(text.substr(0, 4))),
                      month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
                      day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
  // Today is taken from system_clock in UTC, so a birth date equal to today is accepted.
  auto today = year_month_day{floor<days>(system_clock::now())};
  return date.ok() && date.year() >= year(1900) && sys_days(date) <= sys_days(today);
}

bool is_residence_region(std::string_view region) {
  return region == "HK" || region == "MO" || region == "TW" || region == "OTHER";
}

std::optional<std::string> utm_member(const json& body, std::string_view key) {
  auto text = trimmed_text_member(body, key);
  // A UTM value over 200 bytes is dropped, not refused, and the form goes on.
  if (!text || text->size() > utm_max_bytes) return std::nullopt;
  return text;
}

}  // namespace

bool is_acceptable_password(std::string_view password) {
  auto length = character_count(password);
  return length >= 6 && length <= 64;
}

std::variant<registration_form, reply> read_registration_form(const json& body) {
  registration_form form;
  auto username = trimmed_text_member(body, "username");
  if (!username) return bad_field("请填写用户名");
  if (!is_acceptable_username(*username)) return bad_field("用户名需为 3–32 位字母、数字或下划线");
  form.username = *username;

  // With no nickname the username stands in. The length limit is applied either way.
  form.nickname = trimmed_text_member(body, "nickname").value_or(form.username);
  if (character_count(form.nickname) > nickname_max) return bad_field("昵称最多 30 个字");

  auto email = trimmed_text_member(body, "email");
  if (!email) return account_refusal(account_error::email_required);
  if (!is_valid_email(*email)) return account_refusal(account_error::email_malformed);
  form.email = *email;

  auto code = trimmed_text_member(body, "emailCode");
  if (!code) return bad_field("请填写邮箱验证码");
  form.email_code = *code;

  // Not trimmed, so leading and trailing spaces count toward the 6–64 length.
  auto password = text_member(body, "password");
  if (!password || !is_acceptable_password(*password)) return bad_field("密码需为 6–64 位");
  form.password = *password;

  auto birth_date = trimmed_text_member(body, "birthDate");
  if (!birth_date) return bad_field("请选择出生日期");
  if (!is_acceptable_birth_date(*birth_date)) return bad_field("出生日期不正确");
  form.birth_date = *birth_date;

  auto region = trimmed_text_member(body, "residenceRegion");
  if (!region || !is_residence_region(*region)) return bad_field("请选择常住国家/地区");
  form.residence_region = *region;

  // Must be present and equal to JSON true.
  auto terms = body.find("termsAccepted");
  if (terms == body.end() || *terms != true)
    return bad_field("请先阅读并同意《隐私政策》与《平台服务协议》");

  // The invite code is only read here; register_account checks that it is still open.
  form.invite_code = trimmed_text_member(body, "inviteCode");
  form.utm_source = utm_member(body, "utmSource");
  form.utm_medium = utm_member(body, "utmMedium");
  form.utm_campaign = utm_member(body, "utmCampaign");
  return form;
}

}  // namespace gscope::standin
