/*
 * Keeps gold balances in a wallets table with one row per account, whose CHECK refuses negative
 * balances. balance_cents reads 0 when there is no row, set_balance_cents creates or overwrites
 * the row, and open_with creates it only if it is absent.
 */
#include "accounts/wallet_store.hpp"

namespace gscope::standin {

wallet_store::wallet_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS wallets (
      account_id    INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
      balance_cents INTEGER NOT NULL CHECK (balance_cents >= 0)
    );
  )sql");
}

std::int64_t wallet_store::balance_cents(std::int64_t account_id) const {
  auto stmt = db_.prepare("SELECT balance_cents FROM wallets WHERE account_id = ?");
  stmt.bind_all(account_id);
  return stmt.step() ? stmt.integer(0) : 0;
}

void wallet_store::set_balance_cents(std::int64_t account_id, std::int64_t cents) {
  // A negative amount fails the CHECK instead of being stored.
  db_.prepare("INSERT OR REPLACE INTO wallets (account_id, balance_cents) VALUES (?, ?)")
      .bind_all(account_id, cents)
      .run();
}

void wallet_store::open_with(std::int64_t account_id, std::int64_t cents) {
  // INSERT OR IGNORE leaves an existing row, so seeding on every start keeps earlier balances.
  db_.prepare("INSERT OR IGNORE INTO wallets (account_id, balance_cents) VALUES (?, ?)")
      .bind_all(account_id, cents)
      .run();
}

}  // namespace gscope::standin
