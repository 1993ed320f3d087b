/*
 * Seeds the two demo accounts in one transaction and returns their sign-in details. ensure_account
 * reuses an account found by username and otherwise creates one. approve records an approved
 * application unless one is already approved. wallets.open_with gives starting gold only to
 * accounts that have no wallet yet.
 */
#include "accounts/demo_accounts.hpp"

#include "auth/password_hash.hpp"

namespace gscope::standin {

namespace {

// 1,288 and 520.5 gold coins: one balance of whole coins, one with a fraction to show.
constexpr std::int64_t demo_user_gold_cents = 128'800;
constexpr std::int64_t demo_expert_gold_cents = 52'050;

// For an existing username only the password is brought in step; the other fields of wanted, such
// as the display name, are not written over the stored account.
std::int64_t ensure_account(account_store& accounts, account wanted, const std::string& password) {
  if (auto existing = accounts.find_by_username(wanted.username)) {
    // Checking first leaves a still-matching hash untouched instead of rehashing on every start.
    if (!verify_password(existing->password_hash, password))
      accounts.set_password_hash(existing->id, hash_password(password));
    return existing->id;
  }
  wanted.password_hash = hash_password(password);
  return accounts.create(wanted);
}

void approve(application_store& applications, std::int64_t account_id, std::string_view kind) {
  auto current = applications.find(account_id, kind);
  // Any other status, or no application at all, is replaced through put with APPROVED.
  if (current && current->status == "APPROVED") return;
  applications.put({account_id, std::string(kind), "APPROVED", "演示账号", std::nullopt,
                    "资料齐全，审核通过", 0});
}

}  // namespace

std::vector<demo_account> seed_demo_accounts(database& db, account_store& accounts,
                                             application_store& applications, wallet_store& wallets,
                                             const demo_passwords& passwords) {
  // Everything up to commit runs in the one transaction: both accounts, the expert's applications
  // and both wallets.
  database::transaction tx(db);
  std::int64_t user = ensure_account(
      accounts, {0, "demo", "演示用户", std::nullopt, "", std::string(role_user), "NONE", 0},
      passwords.user);
  wallets.open_with(user, demo_user_gold_cents);
  std::int64_t expert = ensure_account(accounts,
                                       {0, "expert", "演示分析师", "expert@example.com", "",
                                        std::string(role_certified_expert), "EXPERT", 0},
                                       passwords.expert);
  // The expert gets both the EXPERT and the HOST application approved, so it may also stream as a
  // host.
  approve(applications, expert, application_expert);
  approve(applications, expert, application_host);
  wallets.open_with(expert, demo_expert_gold_cents);
  tx.commit();
  return {{"demo", passwords.user, std::string(role_user)},
          {"expert", passwords.expert, std::string(role_certified_expert)}};
}

}  // namespace gscope::standin
