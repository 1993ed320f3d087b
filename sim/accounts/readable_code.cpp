/*
 * Makes hand-copied codes from the readable alphabet and turns a typed code back into its issued
 * form.
 */
#include "accounts/readable_code.hpp"

#include <algorithm>
#include <cctype>

#include "auth/token_text.hpp"

namespace gscope::standin {

std::string new_readable_code(std::size_t length) {
  return random_characters(readable_code_alphabet, length);
}

// Example: " abcd23 " becomes "ABCD23". Only the ends are trimmed, so a space typed inside a code
// remains and the code will not match.
std::string normalise_readable_code(std::string_view typed) {
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.front())))
    typed.remove_prefix(1);
  while (!typed.empty() && std::isspace(static_cast<unsigned char>(typed.back())))
    typed.remove_suffix(1);
  std::string code(typed);
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return code;
}

}  // namespace gscope::standin
