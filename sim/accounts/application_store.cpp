/*
 * Keeps at most one application per account and kind (HOST or EXPERT), keyed by that pair in an
 * `applications` table created on construction. `put` writes the whole row, `find` reads it back
 * and `remove` deletes it. Status is limited by CHECK to PENDING, RESUBMITTED, REJECTED or
 * APPROVED.
 */
#include "accounts/application_store.hpp"

#include <chrono>

namespace gscope::standin {

application_store::application_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS applications (
      account_id     INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      kind           TEXT NOT NULL CHECK (kind IN ('HOST', 'EXPERT')),
      status         TEXT NOT NULL
                     CHECK (status IN ('PENDING', 'RESUBMITTED', 'REJECTED', 'APPROVED')),
      reason         TEXT,
      material_url   TEXT,
      review_comment TEXT,
      updated_at     INTEGER NOT NULL,
      PRIMARY KEY (account_id, kind)
    );
  )sql");
}

// INSERT OR REPLACE overwrites the whole row for the pair, so an empty optional in `a` clears the
// stored reason, material or comment, and `updated_at` is always reset to now.
void application_store::put(const application& a) {
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  db_.prepare(
         "INSERT OR REPLACE INTO applications (account_id, kind, status, reason, material_url, "
         "review_comment, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind_all(a.account_id, a.kind, a.status, a.reason, a.material_url, a.review_comment,
                static_cast<std::int64_t>(now))
      .run();
}

// Columns are read in SELECT order; indices 3 to 5 are nullable and become empty optionals.
std::optional<application> application_store::find(std::int64_t account_id,
                                                   std::string_view kind) const {
  auto stmt = db_.prepare(
      "SELECT account_id, kind, status, reason, material_url, review_comment, updated_at "
      "FROM applications WHERE account_id = ? AND kind = ?");
  stmt.bind_all(account_id, kind);
  if (!stmt.step()) return std::nullopt;
  return application{stmt.integer(0),       stmt.text(1),          stmt.text(2),
                     stmt.optional_text(3), stmt.optional_text(4), stmt.optional_text(5),
                     stmt.integer(6)};
}

// Deleting a pair that has no row is not an error.
void application_store::remove(std::int64_t account_id, std::string_view kind) {
  db_.prepare("DELETE FROM applications WHERE account_id = ? AND kind = ?")
      .bind_all(account_id, kind)
      .run();
}

}  // namespace gscope::standin
