#pragma once

namespace gscope::standin {

// Why an account operation was refused; routes turn each into the platform's code, HTTP
// status and Chinese message.
enum class account_error {
  email_required,          // registration without an e-mail address
  code_sent_too_often,     // a new code for the same address within the resend interval
  code_invalid,            // no code, a wrong one, or an expired one
  code_attempts_exceeded,  // too many wrong codes: a new one must be sent
  mail_unavailable,        // the mail channel is down
  mail_failed,             // the mail channel took the message but could not deliver it
  email_taken,             // the address belongs to another account
  email_malformed,
  username_taken,
  invite_code_invalid,
  activation_code_invalid,
  not_certified_expert,  // the operation is for certified experts only
};

}  // namespace gscope::standin
