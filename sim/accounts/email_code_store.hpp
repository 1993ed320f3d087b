#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

// What an e-mail code is for. A binding code also belongs to the account that asked for it,
// so that nobody else can bind the address with it.
enum class code_purpose { registration, binding };

// The e-mail verification codes: one live code per address, purpose and account, kept as a
// digest with its expiry, send time and wrong attempts.
class email_code_store {
 public:
  static constexpr std::chrono::seconds resend_interval{60};
  static constexpr int max_wrong_attempts = 5;

  email_code_store(database& db, std::chrono::seconds ttl);

  std::chrono::seconds ttl() const { return ttl_; }

  // Seconds until a new code may be sent to this address; 0 when it may be sent now.
  std::int64_t resend_wait(std::string_view email, code_purpose purpose,
                           std::int64_t account_id) const;
  // Keeps the code as the live one, replacing any earlier code.
  void put(std::string_view email, code_purpose purpose, std::int64_t account_id,
           std::string_view code);

  enum class check_result { accepted, wrong, locked };
  // An accepted code is used up; a wrong one counts against the attempts, and once they are
  // spent even the right code is refused until a new one is sent.
  check_result check(std::string_view email, code_purpose purpose, std::int64_t account_id,
                     std::string_view code);

 private:
  database& db_;
  std::chrono::seconds ttl_;
};

}  // namespace gscope::standin
