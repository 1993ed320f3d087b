/*
 * Stores one-time invitation codes as digests with a used flag. issue makes a readable code and
 * returns its plain text only then. is_open and use_up first normalise a typed code to the issued
 * form before hashing, so surrounding spaces and letter case do not matter.
 */
#include "accounts/invite_code_store.hpp"

#include "accounts/readable_code.hpp"
#include "auth/token_text.hpp"

namespace gscope::standin {

invite_code_store::invite_code_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS invite_codes (
      digest  TEXT PRIMARY KEY,
      used_by INTEGER REFERENCES accounts(id) ON DELETE SET NULL,
      used    INTEGER NOT NULL DEFAULT 0
    );
  )sql");
}

std::string invite_code_store::issue() {
  std::string code = new_readable_code(code_length);
  // Only the digest is saved, so the plain code cannot be read back later.
  db_.prepare("INSERT INTO invite_codes (digest) VALUES (?)").bind_all(token_digest(code)).run();
  return code;
}

bool invite_code_store::is_open(std::string_view code) const {
  auto stmt = db_.prepare("SELECT 1 FROM invite_codes WHERE digest = ? AND used = 0");
  stmt.bind_all(token_digest(normalise_readable_code(code)));
  return stmt.step();
}

void invite_code_store::use_up(std::string_view code, std::int64_t account_id) {
  // The update matches by digest alone and does not test used; an unknown code changes no row.
  db_.prepare("UPDATE invite_codes SET used = 1, used_by = ? WHERE digest = ?")
      .bind_all(account_id, token_digest(normalise_readable_code(code)))
      .run();
}

}  // namespace gscope::standin
