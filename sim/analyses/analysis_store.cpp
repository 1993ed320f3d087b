/*
 * Keeps per-account analysis state in the database: unlocks, unlock coupons, the accounts already
 * given welcome coupons, and payment rows. The constructor creates the tables only if absent, so a
 * kept database carries its rows across runs. Welcome coupons are granted lazily by the first
 * coupons() call for an account, which callers make before use_coupon. Every method prepares its
 * own statement on the shared database.
 */
#include "analyses/analysis_store.hpp"

#include <cstdio>

#include "store/epoch_clock.hpp"

namespace gscope::standin {

namespace {

// Every account starts with these coupons.
struct welcome_coupon {
  // Coupon numbers are "UC", the account id and this suffix, so account 42 gets UC42A and UC42B.
  const char* suffix;
  const char* template_name;
  // The starting remaining count of the coupon.
  int uses;
};
constexpr welcome_coupon welcome_coupons[] = {{"A", "新人免费解锁券", 2}, {"B", "", 1}};

}  // namespace

// The primary key on account and prediction makes an unlock happen at most once, and the CHECK on
// remaining backs use_coupon's remaining > 0 guard.
analysis_store::analysis_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS analysis_unlocks (
      account_id    INTEGER NOT NULL,
      prediction_id TEXT NOT NULL,
      via           TEXT NOT NULL,
      at_ms         INTEGER NOT NULL,
      PRIMARY KEY (account_id, prediction_id)
    );
    CREATE TABLE IF NOT EXISTS unlock_coupons (
      coupon_no     TEXT PRIMARY KEY,
      account_id    INTEGER NOT NULL,
      template_name TEXT NOT NULL,
      remaining     INTEGER NOT NULL CHECK (remaining >= 0)
    );
    CREATE TABLE IF NOT EXISTS coupon_grants (account_id INTEGER PRIMARY KEY);
    CREATE TABLE IF NOT EXISTS payments (
      number        TEXT PRIMARY KEY,
      account_id    INTEGER NOT NULL,
      prediction_id TEXT NOT NULL,
      amount_cents  INTEGER NOT NULL CHECK (amount_cents > 0),
      status        TEXT NOT NULL,
      fail_reason   TEXT NOT NULL,
      polls         INTEGER NOT NULL,
      created_ms    INTEGER NOT NULL
    );
  )sql");
}

// True when a row exists for this account and analysis, whatever way it was unlocked.
bool analysis_store::unlocked(std::int64_t account, const std::string& prediction) const {
  auto stmt =
      db_.prepare("SELECT 1 FROM analysis_unlocks WHERE account_id = ? AND prediction_id = ?");
  stmt.bind_all(account, prediction);
  return stmt.step();
}

// INSERT OR IGNORE keeps the first way and time of unlocking; a repeat unlock changes nothing.
void analysis_store::unlock(std::int64_t account, const std::string& prediction,
                            const std::string& via) {
  db_.prepare(
         "INSERT OR IGNORE INTO analysis_unlocks (account_id, prediction_id, via, at_ms) VALUES (?, ?, ?, ?)")
      .bind_all(account, prediction, via, epoch_ms_now())
      .run();
}

// Counts unlocks by any account in any way except FREE, so gold and coupon unlocks both count as
// sold.
int analysis_store::sold(const std::string& prediction) const {
  auto stmt = db_.prepare(
      "SELECT COUNT(*) FROM analysis_unlocks WHERE prediction_id = ? AND via <> 'FREE'");
  stmt.bind_all(prediction);
  return stmt.step() ? static_cast<int>(stmt.integer(0)) : 0;
}

// Eleven digits of epoch milliseconds modulo 10^11, then a three-digit serial that wraps every
// 1000 numbers, e.g. "GO" followed by 14 digits.
std::string analysis_store::next_number(const std::string& prefix) {
  // Milliseconds keep numbers apart across runs on a kept database; the serial within one.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%011lld%03lld",
                static_cast<long long>(epoch_ms_now() % 100'000'000'000LL),
                static_cast<long long>(++serial_ % 1000));
  return prefix + digits;
}

std::vector<analysis_store::coupon> analysis_store::coupons(std::int64_t account) {
  db_.prepare("INSERT OR IGNORE INTO coupon_grants (account_id) VALUES (?)")
      .bind_all(account)
      .run();
  // The grant row is inserted only on an account's first call, so changes() is nonzero exactly
  // then, and only then are the welcome coupons written.
  if (db_.changes() > 0) {
    for (const auto& c : welcome_coupons)
      db_.prepare(
             "INSERT OR REPLACE INTO unlock_coupons (coupon_no, account_id, template_name, remaining) VALUES (?, ?, ?, ?)")
          .bind_all("UC" + std::to_string(account) + c.suffix, account, c.template_name, c.uses)
          .run();
  }
  // Used-up coupons are left out; the rest come back in coupon-number order.
  auto stmt = db_.prepare(
      "SELECT coupon_no, template_name, remaining FROM unlock_coupons WHERE account_id = ? AND remaining > 0 ORDER BY coupon_no");
  stmt.bind_all(account);
  std::vector<coupon> list;
  while (stmt.step())
    list.push_back({stmt.text(0), stmt.text(1), static_cast<int>(stmt.integer(2))});
  return list;
}

// Decrements only a coupon owned by this account with uses left; changes() tells whether such a
// row existed.
bool analysis_store::use_coupon(std::int64_t account, const std::string& coupon_no) {
  db_.prepare(
         "UPDATE unlock_coupons SET remaining = remaining - 1 WHERE coupon_no = ? AND account_id = ? AND remaining > 0")
      .bind_all(coupon_no, account)
      .run();
  return db_.changes() > 0;
}

// A plain INSERT, so a repeated number or an amount of zero or less violates the table's
// constraints.
void analysis_store::add_payment(const payment& p) {
  db_.prepare(
         "INSERT INTO payments (number, account_id, prediction_id, amount_cents, status, fail_reason, polls, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind_all(p.number, p.account, p.prediction, p.amount_cents, p.status, p.fail_reason,
                static_cast<std::int64_t>(p.polls), p.created_ms)
      .run();
}

std::optional<analysis_store::payment> analysis_store::find_payment(
    const std::string& number) const {
  auto stmt = db_.prepare(
      "SELECT number, account_id, prediction_id, amount_cents, status, fail_reason, polls, created_ms FROM payments WHERE number = ?");
  stmt.bind_all(number);
  if (!stmt.step()) return std::nullopt;
  return payment{stmt.text(0),
                 stmt.integer(1),
                 stmt.text(2),
                 stmt.integer(3),
                 stmt.text(4),
                 stmt.text(5),
                 static_cast<int>(stmt.integer(6)),
                 stmt.integer(7)};
}

// Only status, fail_reason and polls are written; the other payment fields are left as stored.
void analysis_store::update_payment(const payment& p) {
  db_.prepare("UPDATE payments SET status = ?, fail_reason = ?, polls = ? WHERE number = ?")
      .bind_all(p.status, p.fail_reason, static_cast<std::int64_t>(p.polls), p.number)
      .run();
}

// Deleting the grant row means the next coupons() call hands this account its welcome coupons
// again.
void analysis_store::reset_account(std::int64_t account) {
  database::transaction tx(db_);
  for (const char* table : {"analysis_unlocks", "unlock_coupons", "coupon_grants", "payments"})
    db_.prepare(std::string("DELETE FROM ") + table + " WHERE account_id = ?")
        .bind_all(account)
        .run();
  tx.commit();
}

}  // namespace gscope::standin
