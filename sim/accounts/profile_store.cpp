/*
 * Stores each account's registration profile in account_profiles, one row per account, deleted
 * along with the account.
 */
#include "accounts/profile_store.hpp"

namespace gscope::standin {

profile_store::profile_store(database& db) : db_(db) {
  db_.execute_script(R"sql(
    CREATE TABLE IF NOT EXISTS account_profiles (
      account_id        INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
      birth_date        TEXT NOT NULL,
      residence_region  TEXT NOT NULL CHECK (residence_region IN ('HK', 'MO', 'TW', 'OTHER')),
      terms_accepted_at INTEGER NOT NULL,
      utm_source        TEXT,
      utm_medium        TEXT,
      utm_campaign      TEXT
    );
  )sql");
}

// INSERT OR REPLACE keyed by account_id overwrites an earlier profile as a whole; a
// residence_region other than HK, MO, TW or OTHER is refused by the table's CHECK.
void profile_store::put(const account_profile& p) {
  db_.prepare(
         "INSERT OR REPLACE INTO account_profiles (account_id, birth_date, residence_region, "
         "terms_accepted_at, utm_source, utm_medium, utm_campaign) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind_all(p.account_id, p.birth_date, p.residence_region, p.terms_accepted_at, p.utm_source,
                p.utm_medium, p.utm_campaign)
      .run();
}

}  // namespace gscope::standin
