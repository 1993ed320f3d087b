#pragma once
#include <string>
#include <vector>

#include "accounts/account_store.hpp"
#include "accounts/application_store.hpp"
#include "accounts/wallet_store.hpp"

namespace gscope::standin {

struct demo_passwords {
  std::string user;
  std::string expert;
};

struct demo_account {
  std::string account;  // what to type at sign-in
  std::string password;
  std::string role;
};

// Makes sure the two demo accounts exist and sign in with the configured passwords: a plain
// user, and a certified expert whose streaming-host application is approved; both start
// with some gold. A database kept from an earlier run is brought in step with the passwords
// of this run and keeps its balances.
std::vector<demo_account> seed_demo_accounts(database& db, account_store& accounts,
                                             application_store& applications, wallet_store& wallets,
                                             const demo_passwords& passwords);

}  // namespace gscope::standin
