#pragma once
#include <string>
#include <string_view>

namespace gscope::standin {

// Argon2id through libsodium's crypto_pwhash_str: the stored text carries its own salt and
// cost parameters, so no password is ever kept in clear.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& stored_hash, std::string_view password);

}  // namespace gscope::standin
