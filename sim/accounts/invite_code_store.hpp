#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "store/database.hpp"

namespace gscope::standin {

// One-time expert invitation codes: registering with one makes the new account a certified
// expert at once. Kept as digests; a used code stays recorded with the account that used it.
class invite_code_store {
 public:
  static constexpr std::size_t code_length = 10;

  explicit invite_code_store(database& db);

  std::string issue();
  bool is_open(std::string_view code) const;
  void use_up(std::string_view code, std::int64_t account_id);

 private:
  database& db_;
};

}  // namespace gscope::standin
