/*
 * Stores only a digest of each token, with its kind, account, family and expiry, in the tokens
 * table. Tokens are issued in access/refresh pairs that share a family: issue starts a new family,
 * rotate revokes the refresh token used and issues a fresh pair in the same family, and
 * revoke_family ends the whole chain at once. check reports a token as valid, revoked or expired,
 * or gives the default result when no row of that kind matches.
 */
#include "auth/token_store.hpp"

#include "auth/token_text.hpp"

namespace gscope::standin {

namespace {

using namespace std::chrono_literals;

// Expired tokens stay a while so that their holders hear "expired" rather than "unknown".
constexpr std::chrono::seconds expired_kept_for = std::chrono::hours(24 * 7);

// Wall-clock milliseconds since the epoch, the unit of expires_at.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t ms(std::chrono::seconds s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
}

}  // namespace

token_store::token_store(database& db, std::chrono::seconds access_ttl,
                         std::chrono::seconds refresh_ttl)
    : db_(db), access_ttl_(access_ttl), refresh_ttl_(refresh_ttl) {
  // An account's tokens go with it through ON DELETE CASCADE; the family index serves
  // revoke_family.
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS tokens (
      digest     TEXT PRIMARY KEY,
      kind       TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
      account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      family     TEXT NOT NULL,
      expires_at INTEGER NOT NULL,
      revoked    INTEGER NOT NULL DEFAULT 0
    );
    CREATE INDEX IF NOT EXISTS tokens_by_family ON tokens(family);
  )sql");
}

token_pair token_store::issue(std::int64_t account_id) {
  database::transaction tx(db_);
  // A fresh random family per issue, so each sign-in can be revoked on its own.
  token_pair pair = issue_in_family(account_id, random_hex(16));
  tx.commit();
  return pair;
}

token_check token_store::check_access(std::string_view token) const {
  return check(token, "access");
}

token_check token_store::check_refresh(std::string_view token) const {
  return check(token, "refresh");
}

token_rotation token_store::rotate(std::string_view refresh_token) {
  database::transaction tx(db_);
  token_check found = check(refresh_token, "refresh");
  // A refresh token that is not valid yields no new pair, only its state.
  if (found.state != token_state::valid) return {found.state, found.account_id, {}};
  // The used refresh token is revoked rather than deleted, so presenting it again reads as
  // revoked; revocation and the new pair commit together.
  db_.prepare("UPDATE tokens SET revoked = 1 WHERE digest = ?")
      .bind_all(token_digest(refresh_token))
      .run();
  token_pair fresh = issue_in_family(found.account_id, found.family);
  tx.commit();
  return {token_state::valid, found.account_id, std::move(fresh)};
}

void token_store::revoke_family(const std::string& family) {
  db_.prepare("UPDATE tokens SET revoked = 1 WHERE family = ?").bind_all(family).run();
}

token_check token_store::check(std::string_view token, std::string_view kind) const {
  // An empty token is answered without a query.
  if (token.empty()) return {};
  auto stmt = db_.prepare(
      "SELECT account_id, family, expires_at, revoked FROM tokens WHERE digest = ? AND kind = ?");
  stmt.bind_all(token_digest(token), kind);
  // No row, or a row of the other kind, gives the default token_check.
  if (!stmt.step()) return {};
  token_check found{token_state::valid, stmt.integer(0), stmt.text(1)};
  // Revoked is reported before expired, so a revoked token never reads as merely expired.
  if (stmt.integer(3) != 0)
    found.state = token_state::revoked;
  else if (now_ms() >= stmt.integer(2))
    found.state = token_state::expired;
  return found;
}

token_pair token_store::issue_in_family(std::int64_t account_id, const std::string& family) {
  // Each issue purges tokens expired more than seven days ago; younger expired ones stay so that
  // check can still say expired.
  db_.prepare("DELETE FROM tokens WHERE expires_at < ?")
      .bind_all(now_ms() - ms(expired_kept_for))
      .run();
  token_pair pair{random_token(), random_token(), access_ttl_, refresh_ttl_};
  store(pair.access_token, "access", account_id, family, access_ttl_);
  store(pair.refresh_token, "refresh", account_id, family, refresh_ttl_);
  return pair;
}

void token_store::store(std::string_view token, std::string_view kind, std::int64_t account_id,
                        const std::string& family, std::chrono::seconds ttl) {
  // expires_at is now plus the lifetime in milliseconds: a 900 s lifetime stores now + 900000.
  db_.prepare(
         "INSERT INTO tokens (digest, kind, account_id, family, expires_at) VALUES (?, ?, ?, ?, ?)")
      .bind_all(token_digest(token), kind, account_id, family, now_ms() + ms(ttl))
      .run();
}

}  // namespace gscope::standin
