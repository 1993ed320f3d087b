/*
 * Keeps each account's avatar image in an avatars table, where the UNIQUE account_id allows one
 * row per account and rows go with their account. replace swaps the row inside a transaction,
 * id_for_account maps an account to its current id, and find serves the image by that id.
 */
#include "accounts/avatar_store.hpp"

#include "auth/token_text.hpp"

namespace gscope::standin {

avatar_store::avatar_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS avatars (
      id         TEXT PRIMARY KEY,
      account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE,
      media_type TEXT NOT NULL,
      bytes      BLOB NOT NULL
    );
  )sql");
}

// The delete and the insert share one transaction, and the delete must come first because the
// UNIQUE account_id would refuse a second row. Each call mints a fresh random id, so the old id
// stops finding any image.
std::string avatar_store::replace(std::int64_t account_id, const avatar_image& image) {
  std::string id = random_hex(16);
  database::transaction tx(db_);
  db_.prepare("DELETE FROM avatars WHERE account_id = ?").bind_all(account_id).run();
  // bind_all fills the first three parameters, and the bytes go in as a blob at position 4.
  db_.prepare("INSERT INTO avatars (id, account_id, media_type, bytes) VALUES (?, ?, ?, ?)")
      .bind_all(id, account_id, image.media_type)
      .bind_blob(4, image.bytes)
      .run();
  tx.commit();
  return id;
}

std::optional<std::string> avatar_store::id_for_account(std::int64_t account_id) const {
  auto stmt = db_.prepare("SELECT id FROM avatars WHERE account_id = ?");
  stmt.bind_all(account_id);
  if (!stmt.step()) return std::nullopt;
  return stmt.text(0);
}

std::optional<avatar_image> avatar_store::find(std::string_view id) const {
  auto stmt = db_.prepare("SELECT media_type, bytes FROM avatars WHERE id = ?");
  stmt.bind_all(id);
  if (!stmt.step()) return std::nullopt;
  return avatar_image{stmt.text(0), stmt.blob(1)};
}

}  // namespace gscope::standin
