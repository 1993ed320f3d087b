#pragma once
#include <cstdint>

#include "store/database.hpp"

namespace gscope::standin {

// Each account's gold balance in cents (100 cents make one gold coin); an account without a
// wallet row has 0.
class wallet_store {
 public:
  explicit wallet_store(database& db);

  std::int64_t balance_cents(std::int64_t account_id) const;
  void set_balance_cents(std::int64_t account_id, std::int64_t cents);
  // Gives the account this balance unless it already has a wallet (a kept database keeps
  // what was spent or bought).
  void open_with(std::int64_t account_id, std::int64_t cents);

 private:
  database& db_;
};

}  // namespace gscope::standin
