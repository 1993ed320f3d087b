/*
 * Carries out the send-and-check flow for e-mail codes over the account store, the code store and
 * the mail channel. send_code checks, in order, the address format, its owner, the resend throttle
 * and the channel, then sends a six-digit code and stores it. check_code turns the code store's
 * verdict into success or an account error.
 */
#include "accounts/email_verification.hpp"

#include "accounts/email_address.hpp"
#include "auth/token_text.hpp"

namespace gscope::standin {

std::optional<account_error> email_verification::send_code(std::string_view email,
                                                           code_purpose purpose,
                                                           std::int64_t account_id) {
  if (!is_valid_email(email)) return account_error::email_malformed;
  // The owner is tested before the throttle, so an address held by another account reports taken
  // even within the resend interval.
  if (!available_to(email, account_id)) return account_error::email_taken;
  if (codes.resend_wait(email, purpose, account_id) > 0) return account_error::code_sent_too_often;
  // A down channel gets its own error before any code is made; a failing one shows only when
  // mail.send_code returns false.
  if (mail.current_mode() == mail_channel::mode::down) return account_error::mail_unavailable;
  // Six decimal digits kept as text, so leading zeros such as 004170 survive.
  std::string code = random_characters("0123456789", 6);
  std::string_view subject =
      purpose == code_purpose::registration ? "注册验证码" : "绑定邮箱验证码";
  if (!mail.send_code(email, subject, code)) return account_error::mail_failed;
  // Kept only once delivered: a failed delivery must not hold up the next attempt.
  codes.put(email, purpose, account_id, code);
  return std::nullopt;
}

std::optional<account_error> email_verification::check_code(std::string_view email,
                                                            code_purpose purpose,
                                                            std::int64_t account_id,
                                                            std::string_view code) {
  // A wrong code and an expired or missing one both end as code_invalid after the switch.
  switch (codes.check(email, purpose, account_id, code)) {
    case email_code_store::check_result::accepted:
      return std::nullopt;
    case email_code_store::check_result::locked:
      return account_error::code_attempts_exceeded;
    case email_code_store::check_result::wrong:
      break;
  }
  return account_error::code_invalid;
}

// Any owner other than this account makes the address unavailable; for a registration (account_id
// 0) any owner at all does.
bool email_verification::available_to(std::string_view email, std::int64_t account_id) const {
  auto owner = accounts.find_by_email(email);
  return !owner || owner->id == account_id;
}

}  // namespace gscope::standin
