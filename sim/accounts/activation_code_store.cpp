/*
 * Stores activation codes only as digests, one row per account, each with an expiry in
 * milliseconds since the epoch. `issue` makes a readable code and, in one transaction, drops the
 * account's previous code and every expired one before inserting the new digest; only the caller
 * ever sees the plain code. `owner` and `use_up` normalise a typed code before digesting it, so it
 * matches the digest of the code as generated.
 */
#include "accounts/activation_code_store.hpp"

#include "accounts/readable_code.hpp"
#include "auth/token_text.hpp"
#include "store/epoch_clock.hpp"

namespace gscope::standin {

activation_code_store::activation_code_store(database& db, std::chrono::seconds ttl)
    : db_(db), ttl_(ttl) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS activation_codes (
      digest     TEXT PRIMARY KEY,
      account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
      expires_at INTEGER NOT NULL
    );
  )sql");
}

std::string activation_code_store::issue(std::int64_t account_id) {
  std::string code = new_readable_code(code_length);
  auto now = epoch_ms_now();
  database::transaction tx(db_);
  // Sweeps expired codes of all accounts as well; removing the account's own row is needed because
  // `account_id` is UNIQUE and the insert would otherwise fail.
  db_.prepare("DELETE FROM activation_codes WHERE account_id = ? OR expires_at <= ?")
      .bind_all(account_id, now)
      .run();
  db_.prepare("INSERT INTO activation_codes (digest, account_id, expires_at) VALUES (?, ?, ?)")
      .bind_all(token_digest(code), account_id, now + to_ms(ttl_))
      .run();
  tx.commit();
  return code;
}

std::optional<std::int64_t> activation_code_store::owner(std::string_view code) const {
  auto stmt =
      db_.prepare("SELECT account_id FROM activation_codes WHERE digest = ? AND expires_at > ?");
  // `expires_at > now` treats a code as dead at its expiry millisecond, the same boundary the
  // sweep in `issue` uses with `<=`.
  stmt.bind_all(token_digest(normalise_readable_code(code)), epoch_ms_now());
  if (!stmt.step()) return std::nullopt;
  return stmt.integer(0);
}

// Checks neither expiry nor owner; a code with no row deletes nothing.
void activation_code_store::use_up(std::string_view code) {
  db_.prepare("DELETE FROM activation_codes WHERE digest = ?")
      .bind_all(token_digest(normalise_readable_code(code)))
      .run();
}

}  // namespace gscope::standin
