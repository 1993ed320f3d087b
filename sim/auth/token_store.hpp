#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

struct token_pair {
  std::string access_token;
  std::string refresh_token;
  std::chrono::seconds expires_in;
  std::chrono::seconds refresh_expires_in;
};

enum class token_state { valid, unknown, expired, revoked };

struct token_check {
  token_state state = token_state::unknown;
  std::int64_t account_id = 0;
  std::string family;  // the sign-in the token belongs to; logout ends the whole family
};

struct token_rotation {
  token_state state = token_state::unknown;
  std::int64_t account_id = 0;
  token_pair tokens;  // only set when state is valid
};

// Access and refresh tokens of every sign-in. Tokens are kept as digests only; a sign-in is a
// family of tokens that refreshes extend and logout revokes as a whole.
class token_store {
 public:
  token_store(database& db, std::chrono::seconds access_ttl, std::chrono::seconds refresh_ttl);

  token_pair issue(std::int64_t account_id);
  token_check check_access(std::string_view token) const;
  // A refresh token is used once: the valid one is revoked and a new pair takes its place.
  token_rotation rotate(std::string_view refresh_token);
  void revoke_family(const std::string& family);
  token_check check_refresh(std::string_view token) const;

 private:
  token_check check(std::string_view token, std::string_view kind) const;
  token_pair issue_in_family(std::int64_t account_id, const std::string& family);
  void store(std::string_view token, std::string_view kind, std::int64_t account_id,
             const std::string& family, std::chrono::seconds ttl);

  database& db_;
  std::chrono::seconds access_ttl_;
  std::chrono::seconds refresh_ttl_;
};

}  // namespace gscope::standin
