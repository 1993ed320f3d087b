#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace gscope::standin {

// Who unlocked which analysis and how, the unlock coupons, the card payments and the gold
// top-ups. The analyses themselves come from the catalogue; what was paid for goes into the
// account's order history (purchase_orders).
class analysis_store {
 public:
  explicit analysis_store(database& db);

  bool unlocked(std::int64_t account, const std::string& prediction) const;
  void unlock(std::int64_t account, const std::string& prediction, const std::string& via);
  // Copies sold through this stand-in (gold, card and coupon unlocks).
  int sold(const std::string& prediction) const;

  // A new order number with this prefix ("GO", "CP", "RC"): the prefix and 14 digits.
  std::string next_number(const std::string& prefix);

  struct coupon {
    std::string coupon_no, template_name;
    int remaining = 0;
  };
  // The account's coupons with uses left; an account gets its welcome coupons on first look.
  std::vector<coupon> coupons(std::int64_t account);
  // Takes one use of the coupon; false when the account has no such coupon with uses left.
  bool use_coupon(std::int64_t account, const std::string& coupon_no);

  struct payment {
    std::string number;  // payNo or orderNo
    std::int64_t account = 0;
    std::string prediction;  // empty for a top-up
    std::int64_t amount_cents = 0;
    std::string status;  // PENDING, PAID, FAILED, EXPIRED; top-ups also CREDITED
    std::string fail_reason;
    int polls = 0;
    std::int64_t created_ms = 0;
  };
  void add_payment(const payment& p);
  std::optional<payment> find_payment(const std::string& number) const;
  void update_payment(const payment& p);

  // What the test controls script for the confirmations of one kind of payment: the first
  // `after_polls` answer "not yet", the next one `outcome` ("succeed", "expire", "fail";
  // "pending" leaves it to the payment page).
  struct payment_script {
    std::string outcome = "pending";
    int after_polls = 0;
    std::string fail_reason;
  };
  payment_script content_script, recharge_script;

  // Forgets what the account bought, unlocked and paid, and gives its coupons back.
  void reset_account(std::int64_t account);

 private:
  database& db_;
  std::int64_t serial_ = 0;
};

}  // namespace gscope::standin
