/*
 * Keeps account orders in the account_orders table, with two helper tables that hand out order
 * numbers and one-time seed claims. Every query selects the shared column list and read_row maps
 * it by position, so the two must stay in the same order. add inserts a row and then, if it has an
 * application time, lets set_refund write the refund fields.
 */
#include "orders/order_store.hpp"

#include <algorithm>

#include "store/epoch_clock.hpp"

namespace gscope::standin {

namespace {

constexpr std::string_view columns =
    "order_no, account_id, kind, title, amount_cents, channel, status, created_ms, "
    "refund_category, refund_reason, refund_applied_ms, review_comment";

order_row read_row(statement& stmt) {
  order_row row;
  row.order_no = stmt.text(0);
  row.account_id = stmt.integer(1);
  row.kind = stmt.text(2);
  row.title = stmt.text(3);
  row.amount_cents = stmt.integer(4);
  row.channel = stmt.text(5);
  row.status = stmt.text(6);
  row.created_ms = stmt.integer(7);
  row.refund_category = stmt.optional_text(8);
  row.refund_reason = stmt.optional_text(9);
  // A NULL application time leaves the field empty, which callers read as no refund applied.
  if (!stmt.is_null(10)) row.refund_applied_ms = stmt.integer(10);
  row.review_comment = stmt.optional_text(11);
  return row;
}

}  // namespace

order_store::order_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS account_orders (
      order_no          TEXT PRIMARY KEY,
      account_id        INTEGER NOT NULL,
      kind              TEXT NOT NULL CHECK (kind IN ('CONTENT', 'RECHARGE')),
      title             TEXT NOT NULL,
      amount_cents      INTEGER NOT NULL CHECK (amount_cents > 0),
      channel           TEXT NOT NULL,
      status            TEXT NOT NULL,
      created_ms        INTEGER NOT NULL,
      refund_category   TEXT,
      refund_reason     TEXT,
      refund_applied_ms INTEGER,
      review_comment    TEXT
    );
    CREATE INDEX IF NOT EXISTS account_orders_by_account
      ON account_orders (account_id, kind, created_ms);
    CREATE TABLE IF NOT EXISTS account_order_seeds (account_id INTEGER PRIMARY KEY);
    CREATE TABLE IF NOT EXISTS account_order_numbers (
      id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL);
  )sql");
}

order_page order_store::list(std::int64_t account_id, std::string_view kind, std::int64_t page_num,
                             std::int64_t page_size) const {
  order_page page;
  auto count = db_.prepare("SELECT COUNT(*) FROM account_orders WHERE account_id = ? AND kind = ?");
  count.bind_all(account_id, kind);
  // total counts all of the account's orders of this kind, not just those on the page.
  if (count.step()) page.total = count.integer(0);
  auto stmt = db_.prepare(std::string("SELECT ") + std::string(columns) +
                          " FROM account_orders WHERE account_id = ? AND kind = ?"
                          " ORDER BY created_ms DESC, order_no DESC LIMIT ? OFFSET ?");
  // Pages start at 1, and any page_num below 1 reads as 1. Page 3 with size 20 skips 40 rows.
  stmt.bind_all(account_id, kind, page_size, (std::max<std::int64_t>(page_num, 1) - 1) * page_size);
  while (stmt.step()) page.records.push_back(read_row(stmt));
  return page;
}

std::optional<order_row> order_store::find(std::int64_t account_id,
                                           std::string_view order_no) const {
  auto found = find_any(order_no);
  // An order that belongs to another account is treated as absent.
  if (!found || found->account_id != account_id) return std::nullopt;
  return found;
}

std::optional<order_row> order_store::find_any(std::string_view order_no) const {
  auto stmt = db_.prepare(std::string("SELECT ") + std::string(columns) +
                          " FROM account_orders WHERE order_no = ?");
  stmt.bind_all(order_no);
  if (!stmt.step()) return std::nullopt;
  return read_row(stmt);
}

void order_store::add(const order_row& row) {
  db_.prepare(std::string("INSERT INTO account_orders (") + std::string(columns) +
              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)")
      .bind_all(row.order_no, row.account_id, row.kind, row.title, row.amount_cents, row.channel,
                row.status, row.created_ms, row.refund_category, row.refund_reason,
                row.review_comment)
      .run();
  // The insert always writes NULL for the application time, so a seeded row that has one gets it,
  // together with the other refund fields again, through set_refund.
  if (row.refund_applied_ms) set_refund(row);
}

void order_store::set_refund(const order_row& row) {
  auto stmt = db_.prepare(
      "UPDATE account_orders SET status = ?, refund_category = ?, refund_reason = ?,"
      " refund_applied_ms = ?, review_comment = ? WHERE order_no = ?");
  stmt.bind(1, row.status).bind(2, row.refund_category).bind(3, row.refund_reason);
  // With no application time, parameter 4 stays unbound, which SQLite treats as NULL.
  if (row.refund_applied_ms) stmt.bind(4, *row.refund_applied_ms);
  stmt.bind(5, row.review_comment).bind(6, row.order_no).run();
}

bool order_store::claim_seed(std::int64_t account_id) {
  db_.prepare("INSERT OR IGNORE INTO account_order_seeds (account_id) VALUES (?)")
      .bind_all(account_id)
      .run();
  // changes() is positive only when INSERT OR IGNORE actually added a row, so only the first claim
  // for an account returns true.
  return db_.changes() > 0;
}

std::string order_store::next_order_no(std::string_view kind) {
  // Each call inserts a row just to take the next AUTOINCREMENT id, so serials rise across both
  // kinds and are never reused.
  db_.prepare("INSERT INTO account_order_numbers (kind) VALUES (?)").bind_all(kind).run();
  std::string serial = std::to_string(db_.last_insert_id());
  std::string prefix = kind == order_content ? "CO" : "RC";
  // The number is the prefix, then the epoch seconds, then the serial padded to 6 digits. Serial
  // 42 for a top-up gives "RC", the seconds and "000042"; a serial longer than 6 digits is kept
  // whole, and any kind other than CONTENT gets "RC".
  return prefix + std::to_string(epoch_ms_now() / 1000) +
         std::string(6 - std::min<std::size_t>(6, serial.size()), '0') + serial;
}

}  // namespace gscope::standin
