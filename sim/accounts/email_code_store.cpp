/*
 * Keeps e-mail verification codes in an email_codes table keyed by lower-cased mailbox, purpose
 * and account id, storing only a digest of each code. put records a code once it has been sent and
 * purges expired rows. resend_wait reads the send time to throttle resends. check compares a typed
 * code's digest, deletes the row on success and counts failures otherwise. All times are epoch
 * milliseconds.
 */
#include "accounts/email_code_store.hpp"

#include "accounts/email_address.hpp"
#include "auth/token_text.hpp"
#include "store/epoch_clock.hpp"

namespace gscope::standin {

namespace {

// Maps the enum to text the CHECK constraint allows; any value other than registration becomes
// BIND.
std::string_view purpose_name(code_purpose p) {
  return p == code_purpose::registration ? "REGISTER" : "BIND";
}

}  // namespace

email_code_store::email_code_store(database& db, std::chrono::seconds ttl) : db_(db), ttl_(ttl) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS email_codes (
      mailbox    TEXT NOT NULL,
      purpose    TEXT NOT NULL CHECK (purpose IN ('REGISTER', 'BIND')),
      account_id INTEGER NOT NULL,
      digest     TEXT NOT NULL,
      sent_at    INTEGER NOT NULL,
      expires_at INTEGER NOT NULL,
      wrong      INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (mailbox, purpose, account_id)
    );
  )sql");
}

std::int64_t email_code_store::resend_wait(std::string_view email, code_purpose purpose,
                                           std::int64_t account_id) const {
  auto stmt = db_.prepare(
      "SELECT sent_at FROM email_codes WHERE mailbox = ? AND purpose = ? AND account_id = ?");
  stmt.bind_all(mailbox_key(email), purpose_name(purpose), account_id);
  // With no row, nothing was sent or the code was used up, so there is nothing to wait for.
  if (!stmt.step()) return 0;
  // Example: with a code sent at 10,000 ms and the 60 s interval, at 15,200 ms left_ms is 54,800
  // and rounds up to 55 s; at 70,500 ms it is -500, so 0.
  std::int64_t left_ms = stmt.integer(0) + to_ms(resend_interval) - epoch_ms_now();
  return left_ms <= 0 ? 0 : (left_ms + 999) / 1000;
}

void email_code_store::put(std::string_view email, code_purpose purpose, std::int64_t account_id,
                           std::string_view code) {
  auto now = epoch_ms_now();
  // Expired rows of every address are purged here. A stale row that is still left is refused by
  // the expiry test in check.
  db_.prepare("DELETE FROM email_codes WHERE expires_at < ?").bind_all(now).run();
  // Replacing on the primary key drops the earlier digest and its wrong count, so a new code
  // starts with fresh attempts.
  db_.prepare(
         "INSERT OR REPLACE INTO email_codes (mailbox, purpose, account_id, digest, sent_at, "
         "expires_at) VALUES (?, ?, ?, ?, ?, ?)")
      .bind_all(mailbox_key(email), purpose_name(purpose), account_id, token_digest(code), now,
                now + to_ms(ttl_))
      .run();
}

email_code_store::check_result email_code_store::check(std::string_view email, code_purpose purpose,
                                                       std::int64_t account_id,
                                                       std::string_view code) {
  const std::string mailbox = mailbox_key(email);
  std::string digest;
  std::int64_t wrong = 0;
  {
    auto stmt = db_.prepare(
        "SELECT digest, expires_at, wrong FROM email_codes "
        "WHERE mailbox = ? AND purpose = ? AND account_id = ?");
    stmt.bind_all(mailbox, purpose_name(purpose), account_id);
    // A missing row and an expired one both answer wrong, not locked.
    if (!stmt.step() || epoch_ms_now() >= stmt.integer(1)) return check_result::wrong;
    digest = stmt.text(0);
    wrong = stmt.integer(2);
  }
  // Once the attempts are spent, even the right digest is refused and the row is left as it is.
  if (wrong >= max_wrong_attempts) return check_result::locked;
  if (digest == token_digest(code)) {
    db_.prepare("DELETE FROM email_codes WHERE mailbox = ? AND purpose = ? AND account_id = ?")
        .bind_all(mailbox, purpose_name(purpose), account_id)
        .run();
    return check_result::accepted;
  }
  db_.prepare(
         "UPDATE email_codes SET wrong = wrong + 1 "
         "WHERE mailbox = ? AND purpose = ? AND account_id = ?")
      .bind_all(mailbox, purpose_name(purpose), account_id)
      .run();
  // wrong holds the count before this attempt: with a limit of 5, the fifth wrong try reads 4,
  // stores 5 and already answers locked.
  return wrong + 1 >= max_wrong_attempts ? check_result::locked : check_result::wrong;
}

}  // namespace gscope::standin
