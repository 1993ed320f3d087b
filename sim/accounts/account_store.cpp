#include "accounts/account_store.hpp"

#include <chrono>

namespace gscope::standin {

namespace {

// Ends in a space so that a WHERE condition can be appended directly.
constexpr std::string_view select_columns =
    "SELECT id, username, nickname, email, password_hash, client_role, cert_level, created_at "
    "FROM accounts ";

// Indices follow `select_columns`: 0 id, 1 username, 2 nickname, 3 email (may be NULL, hence
// optional), 4 password_hash, 5 client_role, 6 cert_level, 7 created_at; they also follow the
// field order of `account`.
account read_account(const statement& row) {
  return account{row.integer(0), row.text(1), row.text(2), row.optional_text(3),
                 row.text(4),    row.text(5), row.text(6), row.integer(7)};
}

}  // namespace

account_store::account_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS accounts (
      id            INTEGER PRIMARY KEY,
      username      TEXT NOT NULL UNIQUE,
      nickname      TEXT NOT NULL,
      email         TEXT UNIQUE COLLATE NOCASE,
      password_hash TEXT NOT NULL,
      client_role   TEXT NOT NULL CHECK (client_role IN ('USER', 'CERTIFIED_EXPERT')),
      cert_level    TEXT NOT NULL DEFAULT 'NONE',
      created_at    INTEGER NOT NULL
    );
  )sql");
}

std::optional<account> account_store::find_by_login(std::string_view name_or_email) const {
  // `?1` appears twice, so the one bound value is tested against both columns; the email test uses
  // the column's NOCASE collation, the username test does not.
  return find_where("WHERE username = ?1 OR email = ?1", name_or_email);
}

std::optional<account> account_store::find_by_username(std::string_view username) const {
  return find_where("WHERE username = ?1", username);
}

std::optional<account> account_store::find_by_email(std::string_view email) const {
  return find_where("WHERE email = ?1", email);
}

std::optional<account> account_store::find(std::int64_t id) const {
  auto stmt = db_.prepare(std::string(select_columns) + "WHERE id = ?");
  stmt.bind_all(id);
  // No row gives nullopt; only the first row is read, and the id primary key allows at most one.
  if (!stmt.step()) return std::nullopt;
  return read_account(stmt);
}

std::optional<account> account_store::find_where(std::string_view condition,
                                                 std::string_view value) const {
  auto stmt = db_.prepare(std::string(select_columns) + std::string(condition));
  stmt.bind_all(value);
  if (!stmt.step()) return std::nullopt;
  return read_account(stmt);
}

// Neither `a.id` nor `a.created_at` is used: the table assigns the id and the time is taken here.
std::int64_t account_store::create(const account& a) {
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  db_.prepare(
         "INSERT INTO accounts (username, nickname, email, password_hash, client_role, cert_level, "
         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind_all(a.username, a.nickname, a.email, a.password_hash, a.client_role, a.cert_level,
                static_cast<std::int64_t>(now))
      .run();
  return db_.last_insert_id();
}

void account_store::set_password_hash(std::int64_t id, const std::string& hash) {
  db_.prepare("UPDATE accounts SET password_hash = ? WHERE id = ?").bind_all(hash, id).run();
}

void account_store::set_email(std::int64_t id, const std::string& email) {
  db_.prepare("UPDATE accounts SET email = ? WHERE id = ?").bind_all(email, id).run();
}

void account_store::set_role(std::int64_t id, std::string_view client_role,
                             std::string_view cert_level) {
  db_.prepare("UPDATE accounts SET client_role = ?, cert_level = ? WHERE id = ?")
      .bind_all(client_role, cert_level, id)
      .run();
}

}  // namespace gscope::standin
