/*
 * Hashes and checks passwords with libsodium's crypto_pwhash_str at its interactive cost limits.
 */
#include "auth/password_hash.hpp"

#include <sodium.h>

#include <stdexcept>

namespace gscope::standin {

std::string hash_password(std::string_view password) {
  // Sized for the full encoded string, salt and parameters included, with its terminating null.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("crypto_pwhash_str: out of memory");
  return out;
}

bool verify_password(const std::string& stored_hash, std::string_view password) {
  // A wrong password and a malformed stored text both give false.
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace gscope::standin
