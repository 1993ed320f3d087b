#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

inline constexpr std::string_view role_user = "USER";
inline constexpr std::string_view role_certified_expert = "CERTIFIED_EXPERT";

struct account {
  std::int64_t id = 0;
  std::string username;
  std::string nickname;
  std::optional<std::string> email;
  std::string password_hash;
  std::string client_role;      // USER or CERTIFIED_EXPERT
  std::string cert_level;       // NONE, CERTIFIED or EXPERT
  std::int64_t created_at = 0;  // ms since the epoch
};

class account_store {
 public:
  explicit account_store(database& db);

  // Sign-in accepts the user name or the e-mail address (the latter in any letter case).
  std::optional<account> find_by_login(std::string_view name_or_email) const;
  std::optional<account> find_by_username(std::string_view username) const;
  // Addresses are compared without regard to letter case.
  std::optional<account> find_by_email(std::string_view email) const;
  std::optional<account> find(std::int64_t id) const;

  // Inserts the account (its id is ignored) and returns the new id.
  std::int64_t create(const account& a);
  void set_password_hash(std::int64_t id, const std::string& hash);
  void set_email(std::int64_t id, const std::string& email);
  void set_role(std::int64_t id, std::string_view client_role, std::string_view cert_level);

 private:
  std::optional<account> find_where(std::string_view condition, std::string_view value) const;

  database& db_;
};

}  // namespace gscope::standin
