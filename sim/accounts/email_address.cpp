#include "accounts/email_address.hpp"

#include <algorithm>
#include <cctype>

namespace gscope::standin {

namespace {

constexpr std::size_t max_email_bytes = 254;  // RFC 5321's limit on a forward path

}  // namespace

bool is_valid_email(std::string_view text) {
  if (text.empty() || text.size() > max_email_bytes) return false;
  if (std::count(text.begin(), text.end(), '@') != 1) return false;
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
    return false;
  auto at = text.find('@');
  std::string_view domain = text.substr(at + 1);
  // One or more characters on each side of some dot of the domain.
  for (auto dot = domain.find('.'); dot != std::string_view::npos; dot = domain.find('.', dot + 1))
    if (at > 0 && dot > 0 && dot + 1 < domain.size()) return true;
  return false;
}

std::string mailbox_key(std::string_view email) {
  std::string key(email);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

}  // namespace gscope::standin
