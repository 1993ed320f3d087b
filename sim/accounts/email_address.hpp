#pragma once
#include <string>
#include <string_view>

namespace gscope::standin {

// The page's rule, so that the platform refuses exactly what the page would: something, an
// at sign, something, a dot, something, none of them white space or "@"; at most 254 bytes.
bool is_valid_email(std::string_view text);

// The address as a mailbox key: ASCII letters lower-cased (the accounts table compares
// addresses without regard to letter case, too).
std::string mailbox_key(std::string_view email);

}  // namespace gscope::standin
