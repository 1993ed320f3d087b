#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "accounts/account_error.hpp"
#include "accounts/account_store.hpp"
#include "accounts/email_code_store.hpp"
#include "accounts/mail_channel.hpp"

namespace gscope::standin {

// Proving that a person reads an e-mail address: a six-digit code is sent to it and typed back.
// account_id is the account binding the address, or 0 for a registration.
struct email_verification {
  const account_store& accounts;
  email_code_store& codes;
  mail_channel& mail;

  // Sends a fresh code. Refused for a malformed address, one that belongs to another account,
  // a resend within the interval, and when the mail channel is down or fails.
  std::optional<account_error> send_code(std::string_view email, code_purpose purpose,
                                         std::int64_t account_id);
  // Uses up the code when it is right.
  std::optional<account_error> check_code(std::string_view email, code_purpose purpose,
                                          std::int64_t account_id, std::string_view code);
  // The address is free for this account (0: for a new account).
  bool available_to(std::string_view email, std::int64_t account_id) const;
};

}  // namespace gscope::standin
