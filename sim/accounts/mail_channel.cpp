#include "accounts/mail_channel.hpp"

#include <iostream>

#include "accounts/email_address.hpp"

namespace gscope::standin {

bool mail_channel::send_code(std::string_view email, std::string_view subject,
                             std::string_view code) {
  // Both down and failing refuse delivery here.
  if (mode_ != mode::working) return false;
  std::cerr << "goalscope-standin: mail to " << email << ": " << subject << " " << code
            << std::endl;
  // Keying by mailbox_key lets a test read the code back using any letter case of the address.
  if (keep_for_tests_) latest_[mailbox_key(email)] = code;
  return true;
}

std::optional<std::string> mail_channel::latest_code(std::string_view email) const {
  auto found = latest_.find(mailbox_key(email));
  if (found == latest_.end()) return std::nullopt;
  return found->second;
}

}  // namespace gscope::standin
