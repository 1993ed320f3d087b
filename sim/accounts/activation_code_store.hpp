#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

// Cross-side activation codes: a certified expert signed in on one side asks for a code and
// types it, with the user name and a new password, into the other side's login view. One live
// code per account (a new one replaces it), valid for the ttl, used once; kept as a digest.
class activation_code_store {
 public:
  static constexpr std::size_t code_length = 8;

  activation_code_store(database& db, std::chrono::seconds ttl);

  std::chrono::seconds ttl() const { return ttl_; }

  // A new code for the account, replacing its previous one.
  std::string issue(std::int64_t account_id);
  // The account the code was issued to, if the code is live; the code is not used up here.
  std::optional<std::int64_t> owner(std::string_view code) const;
  void use_up(std::string_view code);

 private:
  database& db_;
  std::chrono::seconds ttl_;
};

}  // namespace gscope::standin
