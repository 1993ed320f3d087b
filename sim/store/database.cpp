/*
 * Wraps the SQLite C API in owning types that throw database_error on failure. database owns one
 * connection, opened read-write and created if missing, with foreign keys and a 2 s busy timeout
 * turned on at open. statement owns one prepared statement and keeps the raw connection pointer
 * only to read error text, so it must not outlive its database. transaction starts with BEGIN
 * IMMEDIATE and rolls back in its destructor unless commit succeeded.
 */
#include "store/database.hpp"

#include <sqlite3.h>

namespace gscope::standin {

namespace {

// Reads the connection's latest error text, so it must be called right after the failing call.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw database_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

void statement_finalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

statement::statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  // The explicit length lets a string_view that is not NUL-terminated be used. Any text after the
  // first statement is ignored.
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
    fail(db, "prepare");
  stmt_.reset(raw);
}

statement& statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

statement& statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer need not outlive the
  // call.
  if (sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

statement& statement::bind(int index, const std::optional<std::string>& value) {
  // An empty optional binds SQL NULL, and a filled one binds as text.
  if (value) return bind(index, std::string_view(*value));
  if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) fail(db_, "bind");
  return *this;
}

statement& statement::bind_blob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob64(stmt_.get(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    fail(db_, "bind");
  return *this;
}

bool statement::step() {
  switch (sqlite3_step(stmt_.get())) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      // fail never returns, so nothing follows the switch. SQLITE_BUSY after the busy timeout also
      // ends here.
      fail(db_, "step");
  }
}

void statement::run() {
  while (step()) {
  }
}

bool statement::is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::int64_t statement::integer(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

std::string statement::text(int column) const {
  auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  // A NULL column gives a null pointer and reads as an empty string, so optional_text is needed to
  // tell the two apart. The length is read after the text call, so embedded NUL bytes are kept.
  return chars ? std::string(chars, sqlite3_column_bytes(stmt_.get(), column)) : std::string();
}

std::optional<std::string> statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::string statement::blob(int column) const {
  auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_.get(), column));
  // A NULL or zero-length blob comes back as an empty string.
  return bytes ? std::string(bytes, sqlite3_column_bytes(stmt_.get(), column)) : std::string();
}

void database::closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

database::database(const std::string& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The handle is owned before rc is checked because SQLite can return a handle even when opening
  // fails, and that handle must still be closed.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    std::string reason = raw ? sqlite3_errmsg(raw) : "out of memory";
    throw database_error("open " + path + ": " + reason);
  }
  execute_script("PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 2000;");
}

statement database::prepare(std::string_view sql) { return statement(db_.get(), sql); }

void database::execute_script(std::string_view sql) {
  const char* rest = sql.data();
  const char* end = sql.data() + sql.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), rest, static_cast<int>(end - rest), &raw, &tail) != SQLITE_OK)
      fail(db_.get(), "prepare");
    std::unique_ptr<sqlite3_stmt, statement_finalizer> stmt(raw);
    // tail points just past the statement just prepared, so each pass of the loop runs one
    // statement of the script.
    rest = tail;
    if (!stmt) continue;  // only white space or a comment was left
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    // Any result other than done, for example a constraint error, stops the script at this
    // statement and throws.
    if (rc != SQLITE_DONE) fail(db_.get(), "step");
  }
}

std::int64_t database::last_insert_id() const { return sqlite3_last_insert_rowid(db_.get()); }

int database::changes() const { return sqlite3_changes(db_.get()); }

// IMMEDIATE takes the write lock at BEGIN, so a busy database fails here rather than at the first
// write.
database::transaction::transaction(database& db) : db_(db) { db_.prepare("BEGIN IMMEDIATE").run(); }

database::transaction::~transaction() {
  if (done_) return;
  try {
    // Errors are swallowed here because a destructor must not throw.
    db_.prepare("ROLLBACK").run();
  } catch (const database_error&) {
    // The connection already ended the transaction (for example after a full disk).
  }
}

void database::transaction::commit() {
  // done_ is set only once COMMIT succeeds, so a failed commit is still rolled back by the
  // destructor.
  db_.prepare("COMMIT").run();
  done_ = true;
}

}  // namespace gscope::standin
